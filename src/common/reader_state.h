// Records and working state that the control reader clears before it reads the data sets.
#pragma once

extern int CyclicRead;                   // 1 once the cyclic file has given its profiles

// Clears the records that data sets fill and the working state of the tasks.
void ClearReaderState();
