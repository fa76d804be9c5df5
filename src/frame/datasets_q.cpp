// Control data sets Q, the water-quality processes: values, settings and checks.
#include "common/settings.h"
#include "frame/control_datasets.h"

const DataSetTable DataSetsQ = {nullptr, 0};
