// Records and working state that the control reader clears before it reads the data sets.
#pragma once

// Discharge groups: inflow and outflow boundaries with their surfaces; groups 1..9 used.
constexpr int MaxDischargeGroups = 10;
constexpr int MaxGroupPoints = 5000;
constexpr int GroupSurfaceSlots = 2000000;
constexpr int GroupSurfaceLevelOffset = 1000000;   // surfaces[offset + n]: level of the cell behind surface n

struct DischargeGroup {
    int type;                            // 1 inflow, 0 outflow
    int bcKind;                          // 0 Dirichlet, 1 zero gradient
    int component;
    int lowLevel, topLevel;              // range of cell levels, counted from the bed
    int noSurfaces;
    int xyno;                            // defining points in x, y
    double discharge;                    // l/s
    double value;                        // inflow concentration
    double k, epsilon;
    double area;                         // m2
    double x[MaxGroupPoints], y[MaxGroupPoints];
    int surfaces[GroupSurfaceSlots];     // 0..noSurfaces - 1 surface numbers, then the levels
};

extern DischargeGroup DischargeGroups[MaxDischargeGroups];   // type 1, bcKind 0, levels 1..151, no surfaces
constexpr int MaxGroupDischarges = 20;
extern double GroupDischarge[MaxGroupDischarges];   // discharge in force per group, l/s; -1 none yet

// One O data set of the timei file: the items monitored from its time on.
constexpr int MaxOutputEvents = 20, MaxEventItems = 25;
struct TimeiOutputEvent {
    double time;                         // s
    int count;                           // items, at most 25
    char letter[MaxEventItems];
    int number[MaxEventItems];           // cell, component or node i of the item
    int gridI[MaxEventItems], gridJ[MaxEventItems];
    int reserved[MaxEventItems];
    int index[MaxEventItems];            // component or size of the item
};
extern TimeiOutputEvent TimeiOutputEvents[MaxOutputEvents];
extern int NoOutputEvents;               // O data sets of timei in use (0)

// Working state of the tasks, reset by the reader.
extern int NoNestLinks;                  // links of nested blocks (0)
extern int NoConnections;                // grid connections between blocks (0)
extern int NoInspaceTimes;               // times of the inspace file (0)
extern int NumGeodataPoints;             // points read from geodata (0)
extern int UnstrucVersion;               // version of the unstruc file read (0)
extern int CurrentGridLevel;             // grid level being solved (0)
extern int FlowInitialised;              // 1 once the flow fluxes have been set up (0)
extern int StopFlag;                     // 1 after a divergence or continuity stop (0)
extern int TimeiStepFromFile;            // 1 when the last timei row carries a time step (0)
extern int SurfaceUpdateFailures;        // free-surface updates that failed (0)
extern int SurfaceUpdates;               // free-surface updates that passed (0)
extern double SurfaceUpdateTime;         // time of the last surface update, s (0)
extern double SurfaceUpdateTimeOld;      // time of the one before, s (0)
extern int ResultsReadFlag;              // 1 once results were read back (0)
extern int CyclicRead;                   // 1 once the cyclic file has given its profiles (0)
extern int VegdataRead;                  // 1 once vegdata has been read (0)
extern int FracresRead;                  // 1 once fracres has been read (0)
extern int UpstreamBoundaryCellCount;    // cells on the upstream interface (0)
extern int DownstreamBoundaryCellCount;  // cells on the downstream interface (0)
constexpr int TrekantErrorCodes = 27;
extern int NoErrorsTrekant[TrekantErrorCodes];   // largest-defect cells per corner code (all 0)
extern double GlobZRef;                  // global reference level of the free surface, m (-1e20)
extern double ZRef;                      // reference level of the surface update driver, m (-1e20)
extern int SurfaceSeriesHeaderWritten;   // 1 once the header line of boogie-t is written (0)
extern int RegeneratingSeriesHeaderWritten;   // the same for the regenerating update (0)
extern int ReleaseWarningWritten;        // 1 once a steady run has warned that it applies no release (0)
extern int SurfaceRefGroup;              // outflow group holding the reference cell (-1)
extern int FluxRefreshFlag;              // 1: recompute face fluxes before the coefficients (0)
extern double MaxDepth;                  // largest depth of the grid generations, m (0)
extern double NetGroupDischarge;         // net discharge of the discharge groups, l/s (0)
extern double WaterVolumeChange;         // stored water lost at the last surface update, m3 (0)

// Profiles of the auxiliary files cyclic and inflow.
constexpr int CyclicProfileLength = 500;
extern double CyclicU[CyclicProfileLength];      // cyclic inflow U per level 1..NoLevels
extern double CyclicK[CyclicProfileLength];      // k
extern double CyclicEps[CyclicProfileLength];    // epsilon
constexpr int InflowPointSlots = 501, InflowLevelSlots = 51;
extern double InflowU[InflowPointSlots][InflowLevelSlots];   // [point 0..499][level 0..49], m/s
extern double InflowV[InflowPointSlots][InflowLevelSlots];
extern double InflowThird[InflowPointSlots][InflowLevelSlots];   // third value of a line, unused
extern double InflowK[InflowPointSlots][InflowLevelSlots];
extern double InflowEps[InflowPointSlots][InflowLevelSlots];
extern int NoInflowPoints;               // largest point index read (0)
extern int NoInflowLevels;               // largest level index read (0)

// inspace file: concentration polynomials per size, coefficients 1..10.
constexpr int InspaceRows = 20, InspaceCoefficients = 20;
extern double InspaceProfiles[InspaceRows][InspaceCoefficients];   // B items, sizes 1..19 (all 0)
extern int InspaceFlag;                  // A item: 1 takes group concentrations from the polynomial (0)

// Clears the records that data sets fill and the working state of the tasks.
void ClearReaderState();
// Clears the timei output events; the reader repeats it after the first pass.
void ClearTimeiOutputEvents();
