// Every setting of the control file, grouped by data set; SetDefaultSettings gives each its default.
#pragma once

#include "common/settings_f1_99.h"
#include "common/settings_f100_199.h"
#include "common/settings_f200_337.h"
#include "common/settings_g.h"
#include "common/settings_letters.h"
#include "common/settings_q.h"

void SetDefaultSettings();
