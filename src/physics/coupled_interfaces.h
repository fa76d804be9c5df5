// Block interfaces of the coupled flow solver (F 170) on several processes.
#pragma once

// The cells of a shared cross-section take their missing outer neighbour's U, V, W, k and epsilon
// from the neighbouring block (tags 1, 2, 3, 5, 6), with the coefficient that block assembled
// towards it (tag 7, sent with U), as known values in the five coupled rows: CapCoupled[k] += a,
// CsourceSize[k] += a value. No messages with one process.
void CoupleCoupledRowInterfaces();
