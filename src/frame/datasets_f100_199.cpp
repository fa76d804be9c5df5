// Control data sets F 100 to F 199: values, settings and checks.
#include "common/settings.h"
#include "frame/control_datasets.h"

const DataSetTable DataSetsF100to199 = {nullptr, 0};
