// Settings of the control data sets B, H, I, K, L, M, N, P, S, T and W, with their defaults.
#pragma once

#include "common/settings_f1_99.h"   // EquationSlots

constexpr int MaxGrainDistributions = 20, MaxSizeSlots = 51;

struct BlockDefinition {
    int block;
    int i1, i2, j1, j2;
};
constexpr int MaxBlockDefinitions = 20;
extern BlockDefinition BlockDefinitions[MaxBlockDefinitions];   // B: records 0..19, unused (all 0)
extern int    LastBlockDefinition;           // B: index of the last record, -1 when none (-1)

// H: a value table of up to 20 entries, each a value and two codes 0 to 16.
constexpr int MaxHTableEntries = 20;
struct HTableEntry {
    double value;
    int code1, code2;
};
struct HTable {
    HTableEntry entries[MaxHTableEntries];
    int count;
};
constexpr int MaxHTables = 15;
extern HTable HTables[MaxHTables];           // H 0 to H 14: unused; 0..13 empty, 14 seven entries (see defaults)

extern double InflowConcI[MaxSizeSlots];     // I: inflow concentration per size 0..NoSizes, unused (all 0)

extern int    iterGlobalMax;                 // K 1: outer iterations, sediment time steps (40000)
extern int    LevelUpdateInterval;           // K 1: iterations between fixed-lid level updates (50000)
extern int    K2Integer1;                    // K 2 first value, unused (0)
extern int    SurfaceUpdateFlag;             // K 2: 1 enables the free-surface and fixed-lid updates (1)

// Per equation: 1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon; ConvectionScheme (K 6) stands with F 63.
extern double RelaxationFactor[EquationSlots];   // K 3: 0.8 0.8 0.8 0.2 0.5 0.5 in 1..6, others 0
extern int    SolverIterations[EquationSlots];   // K 4: solver sweeps (1, entry 4: 5)
extern int    SolverAcceleration[EquationSlots]; // K 5: solver acceleration (all 0)

constexpr int MaxLValues = 20;
extern double LValues[MaxLValues];           // L: values 0..count - 1, unused (all 0)
extern int    NoLValues;                     // L: values read (0)

// M: inflow concentrations of one discharge group; entry n is size n or component n.
constexpr int InflowConcentrationSlots = 20;
struct InflowConcentrationRecord {
    int order[InflowConcentrationSlots];     // reading order of the M data set, -1 not given
    double value[InflowConcentrationSlots];
};
constexpr int MaxInflowConcentrationGroups = 10;
extern InflowConcentrationRecord InflowConcentration[MaxInflowConcentrationGroups];   // M: groups 1..9 (cleared by ClearReaderState)
extern int    NoMDataSets;                   // M: data sets read (0)

extern double GrainFraction[MaxGrainDistributions][MaxSizeSlots];   // N: bed fractions; size 1 = 1
extern int    NoNDataSets;                   // N: data sets read; -1 when fracres gives the fractions (0)

extern double P2Value1, P2Value2, P2Value3, P2Value4, P2Value5;   // P 2: unused (1 1 1 0 0)
extern int    P3Integer1;                    // P 3 first value, unused (2)
extern int    PlanNumber;                    // P 3: plan number of the 2D Tecplot plan (2)
extern int    PlanLevel;                     // P 3: grid level of the plan velocities (2)
extern int    GraphicsSize;                  // P 3: sediment size shown in the graphics files (1)
extern char   GraphicsLetter;                // P 4: how the ParaView 2D writer takes bed quantities ('g')
extern int    P5Value;                       // P 5: unused (0)
extern double P6Min, P6Max;                  // P 6: unused (0 0)
extern int    P6Given;                       // P 6: 1 once read (0)
extern char   P7Letter;                      // P 7: unused (0)
extern int    P8Value;                       // P 8: unused (0)
extern int    NumberedResultFiles;           // P 9: concentration results to numbered series (0)
extern int    ResultSeriesInterval;          // P 10: iterations between numbered result series (0)
extern int    MonitorOutput;                 // P 11: monitor lines per iteration (0)
constexpr int MaxPItems = 51;
extern int    P12Value;                      // P 12 first value, unused (0)
extern int    NoP12Items;                    // P 12: items read, at most 50 (0)
extern int    P12Items[MaxPItems];           // P 12: items 1..count, unused (all 0)
extern int    P13Value;                      // P 13 first value, unused (0)
extern int    NoP13Items;                    // P 13: items read, at most 50 (0)
extern int    P13Items[MaxPItems];           // P 13: items 1..count, unused (all 0)
extern double P14Value;                      // P 14: unused (0)
extern int    IntermediateResultsStart;      // P 15: iteration after which intermediate results are written (0)
extern int    P16Integer1, P16Integer2, P16Integer3, P16Integer4;   // P 16: unused (0 0 0 0)

extern double GrainSize[MaxSizeSlots];       // S: grain diameter per size 1..NoSizes, coarsest first, m (all 0)
extern double FallVelocity[MaxSizeSlots];    // S: fall velocity per size, m/s (all 0)

constexpr int TitleLength = 80;
extern char   Title[TitleLength];            // T: title in positions 1..69

extern double StricklerCoefficient;          // W 1: Strickler coefficient (50)
extern double W1Value2;                      // W 1 second value, unused (1)
extern double InitialWaterLevel;             // W 1 third value: water level, m (1)
extern int    W1Read;                        // 1 once a W 1 data set was read

constexpr int MaxW2Lines = 300;
extern int    W2Lines[MaxW2Lines];           // W 2: grid lines in i in 1..count, unused (all 0)
extern int    NoW2Lines;                     // W 2: lines read (0)

// W 4: a wall normal to index direction dir (1 to 3) at node, over a1..a2 and b1..b2.
struct MWallRecord {
    int dir, posneg, node, a1, a2, b1, b2;
};
constexpr int MaxMWalls = 30;
extern MWallRecord MWall[MaxMWalls];         // W 4: records 1..29, unused (all 0)
extern int    MWallNo;                       // W 4: records read (0)

constexpr int MaxMovePoints = 20000;
extern int    NoMovePointI[MaxMovePoints];   // W 6: i of the fixed grid points 1..19999 (all 0)
extern int    NoMovePointJ[MaxMovePoints];   // W 6: j of the fixed grid points (all 0)
extern int    NoMovePointCount;              // W 6: fixed points read (0)

// W 7: an attraction point of the structured-grid smoothing.
struct AttractionRecord {
    int i, j;
    int type;                                // 0 to 3
    double value1, value2;
};
constexpr int MaxAttractionRecords = 2000;
extern AttractionRecord AttractionRecords[MaxAttractionRecords];   // W 7: records 1..199 (all 0)
extern int    NoAttractionRecords;           // W 7: records read (0)

// Gives every setting above its default.
void SetDefaultsLetters();
