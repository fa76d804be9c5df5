// Surfaces of the discharge groups: the outer column faces of the structured block grid nearest
// to each group's defining points, listed after every grid read or grid change.
#pragma once

// Appends to group g (1..9) the side surfaces of the column nearest to each defining point, from
// the top cell down within the group's level range, marks their cells in Cgroup (+g inflow, -g
// otherwise) and sets the group's area. Returns g when the list is non-empty, else 0 (with a
// warning in the log). The caller empties the list (noSurfaces = 0) first.
int AssignDischargeGroupSurfaces(int g);
