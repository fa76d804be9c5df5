// Joins of water columns that meet along a vertical face but were built apart (blocks joined by
// grid connections, column blocks): neighbour links, surface links and the connecting-surface pairs.
#pragma once

// Joins the top cell `cell`, whose open side `side` (1 south, 2 east, 3 north, 4 west) has the
// lower edge pa-pb, with the first top cell of FirstCell..LastCell whose open side has the same
// edge, and pairs the cells below down both columns. 1 when joined, 0 when no partner was found.
// A full ConnectingSurfaces table ends the process after its message.
int ConnectColumnCell(int pa, int pb, int cell, int side);
