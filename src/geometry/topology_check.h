// Consistency check of the grid topology: mutual neighbours, surfaces on their proper side and
// surface corners in the order of the cell builder.
#pragma once

// Checks the cells FirstCell..LastCell and appends "Error %d in grid for cell %d\n" to the shared
// log boogie for every failed test; changes nothing, and the run goes on.
void CheckGridTopology();
