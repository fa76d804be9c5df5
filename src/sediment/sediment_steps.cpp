// The table of the morphology loop's outside services.
#include "sediment/sediment_steps.h"

#include <cstdio>

#include "frame/log.h"

SedimentSteps SedimentServices = BuiltInSedimentSteps();

SedimentSteps BuiltInSedimentSteps()
{
    return SedimentSteps{};
}

void SedimentStepNotAvailable(const char* routine, const char* dataSet)
{
    char what[160];
    std::snprintf(what, sizeof what, "%s (%s, task S)", dataSet, routine);
    NotAvailableInThisBuild(what);
}
