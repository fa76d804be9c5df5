// Settings of the control data sets G, with their defaults.
#pragma once

extern int    NoGridLinesI;                  // G 1: structured grid lines in i (300)
extern int    NoGridLinesJ;                  // G 1: structured grid lines in j (300)
extern int    NoLevels;                      // G 1: vertical grid levels (11)
extern int    SubrangeI1, SubrangeI2, SubrangeJ1, SubrangeJ2;   // G 2: grid subrange, unused (0 0 0 0)

constexpr int ZdistribLength = 1000;
extern double zdistrib[ZdistribLength];      // G 3, G 30: vertical grid distribution in 1..NoLevels (0, 0.1 .. 1)

extern int    G5RangeI1, G5RangeJ1, G5RangeK1;   // G 4, G 5: first indexes, unused (0 0 0)
extern int    G5RangeI2, G5RangeJ2, G5RangeK2;   // G 5: second indexes, unused (0 0 0)
constexpr int G5ValuesLength = 20;
extern double G5Values[G5ValuesLength];      // G 4, G 5: one value per size in 1..19, unused (all 0)

extern int    ReferenceCell;                 // G 6, G 62: cell whose water level is controlled (0)
extern int    ReferenceCell2;                // G 6, G 62: second reference cell (0)
extern int    ReferenceGroup;                // G 6, G 62: discharge group carrying the reference level (0)
extern double PointLevelRelaxation;          // G 6, G 62: relaxation of the reference level (0.1)
extern double LevelUpdateResidual;           // G 6, G 62: residual below which the level is updated (0.01)

// G 7: integers[0] non-zero makes the group of the record's number count as an outflow.
struct G7Record {
    int integers[8];
    double values[4];
};
constexpr int MaxG7Records = 20;
extern G7Record G7Records[MaxG7Records];     // G 7: records 1..19 (all 0)
extern int    NoG7Records;                   // G 7: records read (0)

extern int    G9GridLine;                    // G 9: grid line in i, unused (0)

struct RegionValueRecord {
    int i1, i2, j1, j2, k1, k2;
    double value1, value2;
};
constexpr int MaxRegionValues = 20;
extern RegionValueRecord RegionValues[MaxRegionValues];   // G 10, G 11: records 1..19, unused (all 0)
extern int    NoRegionValues;                // G 10, G 11: records read (0)

constexpr int G12SizeSlots = 51;             // sizes 1 to 50
struct GroupSedimentInflowRecord {
    int group;
    double conc[G12SizeSlots];
};
constexpr int MaxGroupSedimentInflow = 20;
extern GroupSedimentInflowRecord GroupSedimentInflow[MaxGroupSedimentInflow];   // G 12: records 1..19 (all 0)
extern int    NoGroupSedimentInflow;         // G 12: records read (0)

// G 13: a box of the structured grid that grid generation takes out of or marks in the grid.
struct BlockingRegion {
    int type;                                // 0 to 4
    int i1, i2, j1, j2, k1, k2;
};
constexpr int MaxBlockingRegions = 500;
extern BlockingRegion BlockingRegions[MaxBlockingRegions];   // G 13: records 1..499 (all 0)
extern int    NoBlockingRegions;             // G 13: records read (0)

struct G14Record {
    int side;                                // 1 to 6
    int i, j, k;
};
constexpr int MaxG14Records = 30;
extern G14Record G14Records[MaxG14Records];  // G 14: records 1..29, unused (all 0)
extern int    NoG14Records;                  // G 14: records read (0)

// G 18: start values of every cell; the solver set-up takes the last record, p only above 0.
struct InitialValueRecord {
    double unused;
    double u, v, w, p, k, epsilon;
};
constexpr int MaxInitialValues = 20;
extern InitialValueRecord InitialValues[MaxInitialValues];   // G 18: records 1..19 (all 0)
extern int    NoInitialValues;               // G 18: records read (0)

// G 24: one variable of the graphics files.
struct OutputVariable {
    int level;                               // 0 to NoLevels
    int size;                                // 0 to NoSizes
    char letter;
};
constexpr int MaxOutputVariables = 300;
extern OutputVariable OutputVariables[MaxOutputVariables];   // G 24: entries 0..count - 1 (all 0)
extern int    NoOutputVariables;             // G 24: variables read, at most 299 (0)

constexpr int MaxBlockPassEntries = 100;
extern int    NoBlockPassEntries;            // G 25: entries read (0)
extern int    BlockPass[MaxBlockPassEntries];   // G 25: pass in which block 1..99 is solved (all 0)

constexpr int MaxFreeSurfaceBlockEntries = 100;
extern int    NoFreeSurfaceBlockEntries;     // G 26: entries read (0)
extern int    FreeSurfaceBlocks[MaxFreeSurfaceBlockEntries];   // G 26: 1 = block in the free-surface routines (1 in 1..98)

constexpr int DivisionMPILength = 1000;
extern int    divisionMPI[DivisionMPILength];   // G 27: rising grid lines dividing the grid among processes (-1 in entry 1)

constexpr int MaxTemperatureProfilePoints = 50;
extern double TemperatureProfile[MaxTemperatureProfilePoints][2];   // G 40: (level, temperature) in 0..count - 1 (all 0)
extern int    NoTemperatureProfilePoints;    // G 40: points read (0)

constexpr int MaxComponentProfiles = 10, MaxComponentProfilePoints = 50;
extern double ComponentProfiles[MaxComponentProfiles][MaxComponentProfilePoints][2];   // G 41: (level, value) pairs (all 0)
extern int    ComponentProfileIndex[MaxComponentProfiles];   // G 41: component of each profile (all 0)
extern int    ComponentProfileCount[MaxComponentProfiles];   // G 41: points of each profile (all 0)
extern int    NoComponentProfiles;           // G 41: profiles read (0)

constexpr int MaxG42Pairs = 20;
extern int    G42Pairs[MaxG42Pairs][2];      // G 42: integer pairs in 0..19, unused (all 0)
extern int    NoG42Pairs;                    // G 42: pairs read (0)

// Gives every setting above its default.
void SetDefaultsG();
