// The services of the morphology loop that other parts of the program provide: the bed-slope
// transport, the grid updates after a bed change and the sediment output files. A null entry is a
// service this build does not hold; the loop refuses the setting that asks for it by name, and
// tests put doubles in its place. BuiltInSedimentSteps() fills the entries whose routines exist.
#pragma once

struct SedimentSteps {
    // Bed-slope effects
    void (*applyTransverseSlopeTransport)(int n);   // F 78 1 and 3: transverse slope transport of size n

    // Nested blocks
    void (*restrictNestedSolution)();               // F 261 2 and 12: nested solution onto the outer grid

    // Grid update after the bed change of a step (F 255)
    void (*updateBedGridPoints)();                  // F 255 0
    void (*updateBedGridPointsByLines)();           // F 255 1
    void (*updateBedGridPointsAveraged)();          // F 255 3

    // Output
    int (*writeCon2resFile)();                      // con2res: 0 written, 1 not opened
    void (*writeNumberedUnstruc)();                 // F 101: grid snapshot unstruc.%d
};

extern SedimentSteps SedimentServices;
// The routines of this build; the services not built yet (the nested restriction) are null.
SedimentSteps BuiltInSedimentSteps();

// Ends the run naming the routine and the data set that asks for it.
[[noreturn]] void SedimentStepNotAvailable(const char* routine, const char* dataSet);
