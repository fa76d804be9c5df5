// The OpenFOAM case of the current grid: the block-mesh dictionary (one hex block per cell and the
// boundary patches), the initial fields alpha1, U, k, epsilon, nut and p_rgh, and the cell levels.
#pragma once

#include <string>

// Writes blockMeshDict, alpha1, U, k, epsilon, nut, p_rgh and levels into the working directory,
// in that order, each replacing an earlier file only once it is complete. F 298 chooses the
// patches: mode 2 takes inlet and outlets from discharge groups 1 and 2 and the walls from all
// wall surfaces, any other mode walks the columns of the first block, and mode 1 adds the side
// patch freeSides (then the first block's sides are no wall); the inlet and outlet levels split
// the end faces. The water surface and the free sides are symmetry patches (a computed surface is
// not planar), and the surfaces of the discharge groups count as open ends whether or not a flow
// task has opened them. A file that cannot be opened ends the process with -3; with several
// processes only rank 0 writes (the names carry no block number). No task calls it.
void WriteOpenFoamCase();

// The run title as the files' first comment line holds it: Title from its second character, with
// every "*/" written as "* /" so that the title cannot end the comment.
std::string OpenFoamTitleText();
