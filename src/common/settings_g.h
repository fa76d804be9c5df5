// Settings of the control data sets G, with their defaults.
#pragma once

extern int    NoGridLinesI;                  // G 1: structured grid lines in i (300)
extern int    NoGridLinesJ;                  // G 1: structured grid lines in j (300)
extern int    NoLevels;                      // G 1: vertical grid levels (11)
extern int    NoSizes;                       // G 1, F 79: sediment sizes (1)
constexpr int MaxBlockPassEntries = 100;
extern int    NoBlockPassEntries;            // G 25: entries read (0)
extern int    BlockPass[MaxBlockPassEntries];   // G 25: 1 = block computed in this pass (all 0)

constexpr int ZdistribLength = 1000;
extern double zdistrib[ZdistribLength];      // G 3, G 30: vertical grid distribution in 1..NoLevels (0, 0.1 .. 1)

// Gives every setting above its default.
void SetDefaultsG();
