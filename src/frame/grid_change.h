// Grid-change data sets: the Z data sets of control redistribute the vertical levels of a
// rectangle of structured columns between bed and surface; P 3 is read again. No task calls it.
#pragma once

// Re-reads control for Z and P 3 data sets and applies them; 0, the result of closing the log.
int gridchange();
