// Settings of the water-quality data sets Q and their process records, with their defaults.
#pragma once

// Q 0: the names of the water-quality components, one word each.
constexpr int MaxWQComponents = 40, WQComponentNameLength = 40;
extern char   WQComponentName[MaxWQComponents][WQComponentNameLength];   // Q 0, F 67: component names (all empty)

// One water-quality process; the water-quality sources evaluate it by its type.
struct QProcessRecord {
    int component;                           // component the process belongs to
    int type;                                // the Q number
    int comp[6];                             // components the process refers to
    double coef[10];
};
constexpr int MaxQProcesses = 200;
extern QProcessRecord QProcess[MaxQProcesses];   // Q: records 0..QProcessNo - 1 in reading order (all 0)
extern int    QProcessNo;                    // Q: process records read (0)

// Gives every setting above its default.
void SetDefaultsQ();
