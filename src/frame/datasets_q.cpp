// Control data sets Q, the water-quality processes: Q 0 names a component, every other known
// type adds one record to QProcess for the water-quality sources; read in the first pass.
#include <cctype>
#include <cstring>
#include <iterator>

#include "common/settings.h"
#include "frame/control_datasets.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

constexpr int MaxQType = 10000;
constexpr int MaxNameCharacters = WQComponentNameLength - 1;   // the word, then its end mark

// What a process type reads: its comp values ("%d"), then its coef values ("%lf"). Every comp
// value names a component, so each must lie below NoComponents.
struct QProcessType {
    int type;
    int comps;
    int coefs;
};

static const QProcessType ProcessTypes[] = {
    {1, 0, 1},    {2, 1, 1},    {3, 2, 1},    {4, 2, 2},    {5, 0, 1},    {11, 0, 1},   {17, 1, 7},
    {42, 0, 4},   {51, 0, 5},   {81, 0, 8},   {113, 1, 1},  {120, 1, 2},  {121, 1, 2},  {122, 1, 2},
    {123, 1, 2},  {131, 1, 3},  {132, 1, 3},  {133, 1, 3},  {151, 1, 5},  {152, 1, 5},  {161, 1, 6},
    {162, 1, 6},  {221, 2, 2},  {230, 2, 3},  {251, 2, 5},  {252, 2, 5},  {261, 2, 6},  {272, 2, 7},
    {281, 2, 8},  {282, 2, 8},  {291, 2, 9},  {340, 3, 4},  {361, 3, 6},  {371, 3, 7},  {1001, 0, 1},
    {1002, 1, 1}, {1003, 2, 1}, {1004, 2, 2}, {1012, 1, 1}, {1060, 0, 6}, {1102, 0, 2}, {2001, 0, 1},
    {2002, 1, 1}, {2003, 2, 1}, {2004, 2, 2}, {2030, 0, 3}, {2149, 4, 9}, {6100, 6, 10},
};

static const QProcessType* FindProcessType(int type)
{
    for (const QProcessType& p : ProcessTypes)
        if (p.type == type) return &p;
    return nullptr;
}

// A component number that indexes the water-quality rows and the table of names.
static bool IsComponent(int c)
{
    return c >= 0 && c < NoComponents && c < MaxWQComponents;
}

[[noreturn]] static void RefuseType(int type)
{
    FatalExit(1, nullptr, "Input error for Q %d in control\n", type);
}

[[noreturn]] static void RefuseValues(int type, int component)
{
    FatalExit(1, nullptr, "Input error for Q %d %d in control\n", type, component);
}

// Q 0: one word of at most 39 characters names the component; a longer word is refused.
static void ReadComponentName(FILE* f, int component)
{
    char word[WQComponentNameLength] = {};
    if (std::fscanf(f, "%39s", word) != 1) RefuseValues(0, component);
    const int next = std::fgetc(f);
    if (next != EOF && !std::isspace(next))
        FatalExit(1, nullptr, "Input error for Q 0 %d in control: component name %s... longer than %d characters\n",
                  component, word, MaxNameCharacters);
    if (next != EOF) std::ungetc(next, f);
    std::memset(WQComponentName[component], 0, WQComponentNameLength);
    std::memcpy(WQComponentName[component], word, std::strlen(word));
}

// The comp values and coefficients of one process into the next record; counted only when all
// were read and every comp value is a component.
static void ReadProcessRecord(FILE* f, const QProcessType& p, int component)
{
    if (QProcessNo >= MaxQProcesses) RefuseValues(p.type, component);
    QProcessRecord r = {};
    for (int i = 0; i < p.comps; ++i)
        if (ScanInt32(f, r.comp[i]) != ScanOutcome::Read) RefuseValues(p.type, component);
    for (int i = 0; i < p.coefs; ++i)
        if (ScanNumber(f, r.coef[i]) != ScanOutcome::Read) RefuseValues(p.type, component);
    for (int i = 0; i < p.comps; ++i)
        if (!IsComponent(r.comp[i])) RefuseValues(p.type, component);
    r.component = component;
    r.type = p.type;
    QProcess[QProcessNo++] = r;
}

// Q: the type is the data-set number, the component follows it; types without a case within
// 0 to 10000 are passed over once their component has been tested.
static void ReadQDataSet(DataSetContext& ctx)
{
    const int type = ctx.number;
    int component = -1;
    const bool haveComponent = ctx.Scan("%d", &component) == 1;
    if (type < 0 || type > MaxQType || !haveComponent || !IsComponent(component)) RefuseType(type);
    if (type == 0) {
        ReadComponentName(ctx.file, component);
        return;
    }
    if (const QProcessType* p = FindProcessType(type)) ReadProcessRecord(ctx.file, *p, component);
}

// A later F 50 can lower the number of components: every record is tested again against it.
static void CheckProcessRecords()
{
    for (int n = 0; n < QProcessNo; ++n) {
        const QProcessRecord& r = QProcess[n];
        if (!IsComponent(r.component)) RefuseType(r.type);
        const QProcessType* p = FindProcessType(r.type);
        for (int i = 0; p && i < p->comps; ++i)
            if (!IsComponent(r.comp[i])) RefuseValues(r.type, r.component);
    }
}

static const DataSetRow Rows[] = {
    {.letter = 'Q', .number = AnyNumber, .read = ReadQDataSet},
};

const DataSetTable DataSetsQ = {Rows, std::size(Rows), CheckProcessRecords};
