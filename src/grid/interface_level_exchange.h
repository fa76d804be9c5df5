// The exchange of the node level counts of the shared grid lines between neighbouring processes
// (F 319), so that a river cut into blocks gets matching grids at the interfaces.
#pragma once

// With several processes: all agree on the number of layered blocks the generator builds; a
// difference ends the job naming F 319 and the smallest and largest count.
void AgreeOnLayeredBlockCount(int layeredBlocks);

// Rows B1.j1 - 1..B1.j2 of block record 1: the first two node lines go to rank - 1, the last two
// take those of rank + 1; then a barrier of all processes, and with F 319 2 the log lines of both
// sides. A message of another length ends the job naming the tag, the neighbour and both counts.
void ExchangeInterfaceNodeLevels();
