// Velocities of the cells of a porous block that the fill-ratio free-surface methods mark as dry
// or partly filled.
#pragma once

// F 289 fourth value 1..6 on the cells of block 1 (when its porous flag is above 0, else of block 2
// when its flag is): 1 CwetStatus <= 0, 2 CfillRatio < 0, 3 CfillRatio < 1 and 6 the water level
// of the column above the cell centre zero Cu, Cv, Cw; 4 scales them by min(CfillRatio, 1), 5 by
// the fourth power of that ratio lowered to the upstream and the south and north neighbours' ratios.
void ReduceBlockedVelocities();
