// Settings of the control data sets B, H, I, K, L, M, N, P, S, T and W, with their defaults.
#pragma once

extern int    NoMDataSets;                   // M: data sets read (0)
constexpr int MaxGrainDistributions = 20, MaxSizeSlots = 51;
extern double GrainFraction[MaxGrainDistributions][MaxSizeSlots];   // N: bed fractions; size 1 = 1
extern int    NoNDataSets;                   // N: data sets read; -1 when fracres gives the fractions (0)
constexpr int TitleLength = 80;
extern char   Title[TitleLength];            // T: title in positions 1..69
extern double InitialWaterLevel;             // W 1 third value: water level, m (1)
extern int    W1Read;                        // 1 once a W 1 data set was read

// Gives every setting above its default.
void SetDefaultsLetters();
