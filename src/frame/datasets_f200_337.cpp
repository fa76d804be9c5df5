// Control data sets F 200 to F 337: values, settings and checks.
#include "common/settings.h"
#include "frame/control_datasets.h"

const DataSetTable DataSetsF200to337 = {nullptr, 0};
