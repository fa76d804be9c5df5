// The table of the morphology loop's outside services.
#include "sediment/sediment_steps.h"

#include <cstdio>

#include "frame/log.h"
#include "geometry/bed_grid_update.h"
#include "output/concentration_files.h"
#include "output/divergence_report.h"
#include "physics/nested_blocks.h"
#include "sediment/bed_change_grid.h"

// Filled during static initialization, so a static initializer in another source file may still
// see null entries.
SedimentSteps SedimentServices = BuiltInSedimentSteps();

SedimentSteps BuiltInSedimentSteps()
{
    // The empty braces null every pointer, so an entry added to the struct but not assigned here
    // reads as null, not garbage.
    SedimentSteps s{};
    s.applyTransverseSlopeTransport = ApplyTransverseSlopeTransport;
    s.updateBedGridPoints = UpdateBedGridPoints;
    s.updateBedGridPointsByLines = UpdateBedGridPointsByLines;
    s.updateBedGridPointsAveraged = UpdateBedGridPointsAveraged;
    s.writeCon2resFile = WriteCon2resFile;
    s.writeNumberedUnstruc = WriteNumberedUnstruc;
    s.restrictNestedSolution = RestrictNestedSolution;
    return s;
}

void SedimentStepNotAvailable(const char* routine, const char* dataSet)
{
    char what[160];
    // Data set first, unlike the parameter order: "UpdateBedGridPoints" and "F 255 0" give "F 255
    // 0 (UpdateBedGridPoints, task S)"; longer text is cut at 159 characters.
    std::snprintf(what, sizeof what, "%s (%s, task S)", dataSet, routine);
    // This call must not return, since the function is declared noreturn.
    NotAvailableInThisBuild(what);
}
