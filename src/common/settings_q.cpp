// Storage and defaults of the settings of the Q data sets.
#include "common/settings_q.h"

#include <cstring>

char WQComponentName[MaxWQComponents][WQComponentNameLength];
QProcessRecord QProcess[MaxQProcesses];
int QProcessNo;

void SetDefaultsQ()
{
    std::memset(WQComponentName, 0, sizeof WQComponentName);
    std::memset(QProcess, 0, sizeof QProcess);
    QProcessNo = 0;
}
