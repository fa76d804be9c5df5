// Storage and defaults of the settings of the data sets B, H, I, K, L, M, N, P, S, T and W.
#include "common/settings_letters.h"

#include <cstring>

// Stores the settings of the lettered data sets and gives them their defaults, with two helpers
// for the tables that need more than a plain value. Where zero is itself a valid index or input, a
// -1 or a separate flag marks that nothing was read. The defaults function can be repeated, since
// it overwrites what an earlier control file left, apart from the inflow concentration records.
BlockDefinition BlockDefinitions[MaxBlockDefinitions];
int LastBlockDefinition;
HTable HTables[MaxHTables];
double InflowConcI[MaxSizeSlots];
int iterGlobalMax;
int LevelUpdateInterval;
int K2Integer1;
int SurfaceUpdateFlag;
double RelaxationFactor[EquationSlots];
int SolverIterations[EquationSlots];
int SolverAcceleration[EquationSlots];
double LValues[MaxLValues];
int NoLValues;
InflowConcentrationRecord InflowConcentration[MaxInflowConcentrationGroups];
int NoMDataSets;
double GrainFraction[MaxGrainDistributions][MaxSizeSlots];
int NoNDataSets;
double P2Value1, P2Value2, P2Value3, P2Value4, P2Value5;
int P3Integer1;
int PlanNumber;
int PlanLevel;
int GraphicsSize;
char GraphicsLetter;
int P5Value;
double P6Min, P6Max;
int P6Given;
char P7Letter;
int P8Value;
int NumberedResultFiles;
int ResultSeriesInterval;
int MonitorOutput;
int P12Value;
int NoP12Items;
int P12Items[MaxPItems];
int P13Value;
int NoP13Items;
int P13Items[MaxPItems];
double P14Value;
int IntermediateResultsStart;
int P16Integer1, P16Integer2, P16Integer3, P16Integer4;
double GrainSize[MaxSizeSlots];
double FallVelocity[MaxSizeSlots];
char Title[TitleLength];
double StricklerCoefficient;
double W1Value2;
double InitialWaterLevel;
int W1Read;
int W2Lines[MaxW2Lines];
int NoW2Lines;
MWallRecord MWall[MaxMWalls];
int MWallNo;
int NoMovePointI[MaxMovePoints];
int NoMovePointJ[MaxMovePoints];
int NoMovePointCount;
AttractionRecord AttractionRecords[MaxAttractionRecords];
int NoAttractionRecords;

// Table 14 holds the only default entries of the H tables.
static void SetDefaultHTables()
{
    // Clearing everything first gives tables 0 to 13 a count of 0 and leaves entries 7 to 19 of
    // table 14 zero.
    std::memset(HTables, 0, sizeof HTables);
    const double values[] = {-1.0, -0.1, -0.01, 0.01, 0.1, 1.0, 100.0};
    const int codes[] = {3, 1, 2, 4, 8, 5, 7};
    HTable& t = HTables[14];
    t.count = 7;
    // Pairs the two arrays by position with a second code of 2: entry 0 becomes {-1.0, 3, 2} and
    // entry 6 {100.0, 7, 2}. Both arrays, the count and this bound have to keep the same length.
    for (int e = 0; e < 7; ++e) t.entries[e] = {values[e], codes[e], 2};
}

// Solver settings per equation; entries 1 to 6 are U, V, W, pressure correction, k and epsilon.
static void SetDefaultEquationSettings()
{
    const double relaxation[] = {0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
    for (int e = 0; e < EquationSlots; ++e) {
        // Equations count from 1 but the array from 0, hence e - 1: equation 4 takes
        // relaxation[3], which is 0.2. Slots outside 1 to 6 get 0.
        RelaxationFactor[e] = (e >= 1 && e <= 6) ? relaxation[e - 1] : 0.0;
        SolverIterations[e] = 1;
        SolverAcceleration[e] = 0;
    }
    // Has to follow the loop, which would set the pressure correction back to 1 sweep.
    SolverIterations[4] = 5;
}

void SetDefaultsLetters()
{
    std::memset(BlockDefinitions, 0, sizeof BlockDefinitions);
    // Record 0 is valid, so -1 stands for no record; a 0 would claim one.
    LastBlockDefinition = -1;
    SetDefaultHTables();
    std::memset(InflowConcI, 0, sizeof InflowConcI);
    iterGlobalMax = 40000;
    // Longer than the 40000 iterations of iterGlobalMax, so with both defaults the iteration count
    // ends before one interval is complete.
    LevelUpdateInterval = 50000;
    K2Integer1 = 0;
    SurfaceUpdateFlag = 1;
    SetDefaultEquationSettings();
    std::memset(LValues, 0, sizeof LValues);
    NoLValues = 0;
    // Only the count is reset here. The InflowConcentration records keep their contents until
    // ClearReaderState runs, so calling this function alone does not clear them.
    NoMDataSets = 0;
    std::memset(GrainFraction, 0, sizeof GrainFraction);
    // Distribution 0 consists wholly of size 1, so its fractions sum to 1; distributions 1 to 19
    // stay all zero.
    GrainFraction[0][1] = 1.0;
    NoNDataSets = 0;
    P2Value1 = P2Value2 = P2Value3 = 1.0;
    P2Value4 = P2Value5 = 0.0;
    P3Integer1 = 2;
    PlanNumber = 2;
    PlanLevel = 2;
    GraphicsSize = 1;
    GraphicsLetter = 'g';
    P5Value = 0;
    P6Min = P6Max = 0.0;
    // Limits of 0 and 0 could also come from the control file, so this flag tells read values from
    // defaults.
    P6Given = 0;
    P7Letter = 0;
    P8Value = 0;
    NumberedResultFiles = 0;
    ResultSeriesInterval = 0;
    MonitorOutput = 0;
    P12Value = 0;
    NoP12Items = 0;
    std::memset(P12Items, 0, sizeof P12Items);
    P13Value = 0;
    NoP13Items = 0;
    std::memset(P13Items, 0, sizeof P13Items);
    P14Value = 0.0;
    IntermediateResultsStart = 0;
    P16Integer1 = P16Integer2 = P16Integer3 = P16Integer4 = 0;
    std::memset(GrainSize, 0, sizeof GrainSize);
    std::memset(FallVelocity, 0, sizeof FallVelocity);
    std::memset(Title, 0, sizeof Title);
    StricklerCoefficient = 50.0;
    W1Value2 = 1.0;
    InitialWaterLevel = 1.0;
    W1Read = 0;
    std::memset(W2Lines, 0, sizeof W2Lines);
    NoW2Lines = 0;
    std::memset(MWall, 0, sizeof MWall);
    MWallNo = 0;
    // Despite the prefix, NoMovePointI and NoMovePointJ hold the indexes of the points; their
    // number is in NoMovePointCount.
    std::memset(NoMovePointI, 0, sizeof NoMovePointI);
    std::memset(NoMovePointJ, 0, sizeof NoMovePointJ);
    NoMovePointCount = 0;
    std::memset(AttractionRecords, 0, sizeof AttractionRecords);
    NoAttractionRecords = 0;
}
