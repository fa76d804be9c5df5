/*
 * Keeps the slide-body table and the groundwater start-up state between calls, and puts both back
 * to their initial values on reset.
 */
#include "common/bed_stability_state.h"

int BVal[MaxSlideBodies];
int kNoCells[MaxSlideBodies];
double kHeight[MaxSlideBodies];
double kLength[MaxSlideBodies];
double kLevel[MaxSlideBodies];
int kMidCell[MaxSlideBodies];
double kSafetyFactor[MaxSlideBodies];
double kFactor[MaxSlideBodies];
int SandSlideCalled = 0;
int GroundwaterCalled = 0;
int GroundwaterWlinit = WlinitNotTried;
int GroundwaterBlock = 0;
int GroundwaterPasses = 0;

void ResetBedStabilityState()
{
    // Clears all 30 slots, not just the UsedSlideBodies, so label 0 marks each one as empty.
    for (int k = 0; k < MaxSlideBodies; ++k) {
        BVal[k] = kNoCells[k] = kMidCell[k] = 0;
        kHeight[k] = kLength[k] = kLevel[k] = kSafetyFactor[k] = kFactor[k] = 0.0;
    }
    SandSlideCalled = GroundwaterCalled = GroundwaterBlock = GroundwaterPasses = 0;
    GroundwaterWlinit = WlinitNotTried;
}
