// State of the bed-stability routines kept between calls: the slide bodies of the sand slide and
// the start-up state of the groundwater computation.
#pragma once

constexpr int MaxSlideBodies = 30;       // slots held; the sand slide uses 0..19
constexpr int UsedSlideBodies = 20;

extern int    BVal[MaxSlideBodies];           // label of body k, 0 = empty slot
extern int    kNoCells[MaxSlideBodies];       // bed cells of body k
extern double kHeight[MaxSlideBodies];        // highest minus lowest column top, m
extern double kLength[MaxSlideBodies];        // horizontal distance between those columns, m
extern double kLevel[MaxSlideBodies];         // mean of the two tops less kLength times the F 325 factor, m
extern int    kMidCell[MaxSlideBodies];       // bed cell halfway between the highest and the lowest column
extern double kSafetyFactor[MaxSlideBodies];  // safety factor of the previous iteration
extern double kFactor[MaxSlideBodies];        // multiplier of the body's source

extern int SandSlideCalled;              // 1 after the first sand-slide call of the run

enum WlinitState { WlinitNotTried = 0, WlinitRead = 1, WlinitMissing = 2 };
extern int GroundwaterCalled;            // 1 after the first groundwater call
extern int GroundwaterWlinit;            // WlinitState of the wlinit file
extern int GroundwaterBlock;             // block record of the groundwater block
extern int GroundwaterPasses;            // passes of each call: K 1 with F 262 1, else 20

// Back to the state of a new process.
void ResetBedStabilityState();
