// Storage and defaults of the settings of the Q data sets.
#include "common/settings_q.h"

void SetDefaultsQ()
{
}
