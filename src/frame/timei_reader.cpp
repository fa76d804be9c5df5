// Reader of timei: each upper-case C, D, H, I, J, M, N, O or Q starts a data set wherever it
// stands; H, I, J, M and N append a row, D defines rows or fills them, Q and C fill them, O adds a
// monitoring event. The first data set that fails ends the reading with its code.
#include "frame/timei_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

namespace {

constexpr int GroupSlots = 9;                        // discharge groups 1..9 of a row
constexpr int RowConcentrations = 20;                // entries of a TimeiConcentrations row
constexpr int MaxSizeGroupConcentrations = RowConcentrations - 1;   // I, J and C store from index 1
constexpr int MaxMConcentrations = 20;               // M and N store from index 0
constexpr double SameTime = 1e-4;                    // s: D, Q and C repeat the time of their row
constexpr int CodeTooManyConcentrations = 19;        // G x NoSizes beyond a row

bool IrradianceProcess(int type)
{
    for (int t : {42, 51, 132, 151, 152, 161, 162, 272, 281, 282, 6100})
        if (type == t) return true;
    return false;
}

// What shapes the rows of this call, and the state of the data set being read.
struct TimeiReading {
    std::FILE* f = nullptr;
    int groups = 0;                      // G: inflow groups with surfaces
    int concentrations = 0;              // G x NoSizes of I, J and C
    int mValues = 0;                     // inflow concentrations of M and N
    bool irradiance = false, process1060 = false, wind = false;
    bool dKnown = false, dDefinesRows = false;
    int dqRows = 0, cRows = 0;           // D and Q share a row counter, C has its own
    int code = 0;                        // of the data set being read
    bool stop = false;                   // a check that ends the data set at once
    char refused = 0;                    // letter of a CodeTooManyConcentrations data set

    void Fail(int c) { code = c; }
    void FailAtOnce(int c) { code = c; stop = true; }
    // A number that stands there but cannot be held (not finite, beyond 1e30, beyond 32 bits) and
    // the words nan and inf end the run naming the line; other text fails the data set.
    bool Real(double& v) { return ReadFileReal(f, "timei", v); }
    bool Int(int& v) { return ReadFileInt(f, "timei", v); }
    // n numbers into v[0..n-1]; false at the first that cannot be read.
    bool Reals(double* v, int n)
    {
        for (int k = 0; k < n; ++k)
            if (!Real(v[k])) return false;
        return true;
    }
};

void Prepare(TimeiReading& t)
{
    for (int g = 1; g <= GroupSlots; ++g)
        if (DischargeGroups[g].type == 1 && DischargeGroups[g].noSurfaces > 0) ++t.groups;
    t.concentrations = t.groups * NoSizes;
    t.mValues = std::min(NoMDataSets, MaxMConcentrations);
    for (int p = 0; p < QProcessNo && p < MaxQProcesses; ++p) {
        if (IrradianceProcess(QProcess[p].type)) t.irradiance = true;
        if (QProcess[p].type == 1060) t.process1060 = true;
    }
    t.wind = TimeStep > 1e-8 && Wind[0] > 1e-10;
}

// ---- pieces shared by the row data sets ----

// The time and the values after it, `n` in all; `code` when one is missing or the time is
// negative, 9 when the time is below that of the previous row. True when all were read.
bool ReadLeadingValues(TimeiReading& t, int r, double* const* targets, int n, int code)
{
    int read = 0;
    while (read < n && t.Real(*targets[read])) ++read;
    if (read < n || TimeiTimes[r] < 0.0) t.Fail(code);
    if (read > 0 && r > 0 && TimeiTimes[r] < TimeiTimes[r - 1]) t.Fail(9);
    return read == n;
}

void CheckStep(TimeiReading& t, int r, bool read)
{
    if (read && TimeiTimeStep[r] < 0.0) t.Fail(12);
}

// G x NoSizes concentrations, by group and within it by size, into entries 1.. of the row.
void ReadSizeGroupConcentrations(TimeiReading& t, double* row, int code)
{
    for (int g = 0; g < t.groups; ++g)
        for (int s = 1; s <= NoSizes; ++s)
            if (!t.Real(row[s + g * NoSizes])) {
                t.Fail(code);
                return;
            }
}

void ReadWind(TimeiReading& t, int r)
{
    if (t.wind && !t.Reals(TimeiWind[r], 3)) t.FailAtOnce(12);
}

void ReadIrradiance(TimeiReading& t, int r)
{
    if (t.irradiance && !t.Real(TimeiIrradiance[r])) t.FailAtOnce(13);
}

void ReadProcess1060(TimeiReading& t, int r)
{
    if (t.process1060 && !t.Real(TimeiProcess1060Value[r])) t.FailAtOnce(14);
}

void ReadMConcentrations(TimeiReading& t, int r)
{
    if (!t.Reals(TimeiConcentrations[r], t.mValues)) t.Fail(10);
}

// What M and N have after their time step (and N its discharges and water level): wind, the
// inflow concentrations of the M data sets of the control file, irradiance, the process-1060 value.
void ReadMAndNTail(TimeiReading& t, int r)
{
    ReadWind(t, r);
    if (t.stop) return;
    ReadMConcentrations(t, r);
    ReadIrradiance(t, r);
    if (!t.stop) ReadProcess1060(t, r);
}

// I, J and C store G x NoSizes values from index 1 of a row of 20: more are refused before
// anything of the data set is stored.
bool ConcentrationsFit(TimeiReading& t, char letter)
{
    if (t.concentrations <= MaxSizeGroupConcentrations) return true;
    t.refused = letter;
    t.FailAtOnce(CodeTooManyConcentrations);
    return false;
}

// ---- data sets that append a row at NoTimeiSteps ----

void ReadH(TimeiReading& t, int r)
{
    double* v[] = {&TimeiTimes[r], &TimeiWaterLevel2[r], &TimeiWaterLevel[r]};
    ReadLeadingValues(t, r, v, 3, 65);
    TimeiStepFromFile = 0;
}

void ReadI(TimeiReading& t, int r)
{
    if (FlagTSC > 0 && !ConcentrationsFit(t, 'I')) return;
    double* v[] = {&TimeiTimes[r], &TimeiDischarges[r][0], &TimeiDischarges[r][1], &TimeiWaterLevel2[r],
                   &TimeiWaterLevel[r]};
    ReadLeadingValues(t, r, v, 5, 8);
    if (FlagTSC > 0) ReadSizeGroupConcentrations(t, TimeiConcentrations[r], 101);
    ReadWind(t, r);
    if (t.stop) return;
    ReadIrradiance(t, r);
    TimeiStepFromFile = 0;
}

void ReadJ(TimeiReading& t, int r)
{
    if (FlagTSC > 0 && !ConcentrationsFit(t, 'J')) return;
    double* v[] = {&TimeiTimes[r], &TimeiDischarges[r][0], &TimeiDischarges[r][1], &TimeiWaterLevel2[r],
                   &TimeiWaterLevel[r], &TimeiTimeStep[r]};
    CheckStep(t, r, ReadLeadingValues(t, r, v, 6, 8));
    if (FlagTSC > 0) ReadSizeGroupConcentrations(t, TimeiConcentrations[r], 103);
    ReadIrradiance(t, r);
    TimeiStepFromFile = 1;
}

void ReadM(TimeiReading& t, int r)
{
    double* v[] = {&TimeiTimes[r], &TimeiTimeStep[r]};
    CheckStep(t, r, ReadLeadingValues(t, r, v, 2, 8));
    ReadMAndNTail(t, r);
    TimeiStepFromFile = 1;
}

void ReadN(TimeiReading& t, int r)
{
    double* v[] = {&TimeiTimes[r], &TimeiTimeStep[r]};
    CheckStep(t, r, ReadLeadingValues(t, r, v, 2, 8));
    if (!t.Reals(&TimeiDischarges[r][1], GroupSlots)) t.Fail(10);
    if (ReferenceCell > 0 && !t.Real(TimeiWaterLevel[r])) return t.FailAtOnce(14);
    ReadMAndNTail(t, r);
    TimeiStepFromFile = 1;
    if (TimeStep > 1e-8) TimeiDischargesInUse = 1;
}

// ---- data sets that fill the rows in order ----

// The row that the next D, Q or C fills, and whether its time is the one given: values for a
// row that does not exist or whose time differs (code 15) are read into a scratch row, so that
// no row read before is changed. A row past the tables ends the data set at once (code 11), and
// so does a missing time, after which nothing can be placed (a comment word such as "Discharge"
// ends in code 8).
struct FilledRow {
    int r = -1;                          // -1: past the tables
    bool matches = false;
};

FilledRow RowToFill(TimeiReading& t, int r)
{
    if (r <= MaxTimeiSteps) return {r, false};
    t.FailAtOnce(11);
    return {};
}

void CompareTime(TimeiReading& t, FilledRow& row, double time)
{
    row.matches = row.r < NoTimeiSteps && std::fabs(time - TimeiTimes[row.r]) <= SameTime;
    if (!row.matches) t.Fail(15);
}

void ReadD(TimeiReading& t)
{
    if (!t.dKnown) {
        t.dKnown = true;
        t.dDefinesRows = NoTimeiSteps == 0;
    }
    double scratch[GroupSlots + 1] = {};
    double level = 0.0, time = 0.0;
    double* discharges = scratch;
    double* levelTarget = &level;
    int r = NoTimeiSteps;
    if (t.dDefinesRows) {
        if (!t.Real(TimeiTimes[r])) return t.FailAtOnce(8);
        if (r > 0 && TimeiTimes[r] < TimeiTimes[r - 1]) t.Fail(9);
        discharges = TimeiDischarges[r];
        levelTarget = &TimeiWaterLevel[r];
    }
    else {
        FilledRow row = RowToFill(t, t.dqRows);
        if (row.r < 0) return;
        r = row.r;
        if (!t.Real(time)) return t.FailAtOnce(8);
        CompareTime(t, row, time);
        if (row.matches) {
            discharges = TimeiDischarges[r];
            levelTarget = &TimeiWaterLevel[r];
        }
    }
    ++t.dqRows;
    if (!t.Reals(&discharges[1], GroupSlots)) t.Fail(102);
    if (ReferenceCell > 0 && !t.Real(*levelTarget)) return t.FailAtOnce(14);
    if (t.code == 0 && TimeStep > 1e-8) TimeiDischargesInUse = 1;
}

void ReadQ(TimeiReading& t)
{
    FilledRow row = RowToFill(t, t.dqRows);
    if (row.r < 0) return;
    ++t.dqRows;
    double time = 0.0, scratch[GroupSlots + 1] = {};
    if (!t.Real(time)) return t.FailAtOnce(63);
    CompareTime(t, row, time);
    double* discharges = row.matches ? TimeiDischarges[row.r] : scratch;
    if (!t.Reals(&discharges[1], GroupSlots)) t.Fail(30);
    if (t.code == 0 && TimeStep > 1e-8) TimeiDischargesInUse = 1;
}

void ReadC(TimeiReading& t)
{
    if (!ConcentrationsFit(t, 'C')) return;
    FilledRow row = RowToFill(t, t.cRows);
    if (row.r < 0) return;
    ++t.cRows;
    double time = 0.0, scratch[RowConcentrations] = {};
    if (!t.Real(time)) return t.FailAtOnce(64);
    if (time < 0.0) t.Fail(64);
    else CompareTime(t, row, time);
    ReadSizeGroupConcentrations(t, row.matches ? TimeiConcentrations[row.r] : scratch, 20);
}

// ---- monitoring events ----

constexpr const char* EventLetters = "cdefkmpqtuvwhzQ";

void ReadEventItem(TimeiReading& t, TimeiOutputEvent& e, int q)
{
    char letter = ' ';
    int number = 0;
    e.gridI[q] = e.gridJ[q] = e.reserved[q] = e.index[q] = 0;
    if (!ScanLetter(t.f, letter) || !t.Int(number)) return t.Fail(4);
    e.letter[q] = letter;
    e.number[q] = number;
    if (number < 0) t.Fail(4);
    if (letter == '\0' || !std::strchr(EventLetters, letter)) t.Fail(5);
    if (letter == 'h' || letter == 'z') {
        int j = 0;
        if (!t.Int(j)) return t.Fail(6);
        e.gridI[q] = number;
        e.gridJ[q] = j;
        // the column's levels are read by the timeo writer: i and j must name a grid column
        if (number < 1 || number > NoGridLinesI || j < 1 || j > NoGridLinesJ) {
            AppendToLog("Error in timei: item %d ('%c') of O data set %d names column i = %d, j = %d, "
                        "accepted 1 to %d and 1 to %d\n",
                        q + 1, letter, NoOutputEvents + 1, number, j, NoGridLinesI, NoGridLinesJ);
            t.Fail(6);
        }
    }
    else if (letter == 'c') {
        int size = 0;
        if (!t.Int(size) || size < 0 || size > NoSizes) return t.Fail(6);
        e.index[q] = size;
    }
    else if (letter == 'q') {
        int component = 0;
        if (!t.Int(component) || component < 0 || component > NoComponents - 1) return t.Fail(17);
        e.index[q] = component;
    }
}

void ReadO(TimeiReading& t)
{
    if (NoOutputEvents >= MaxOutputEvents) return t.FailAtOnce(7);
    TimeiOutputEvent& e = TimeiOutputEvents[NoOutputEvents];
    double time = 0.0;
    int count = 0;
    if (!t.Real(time) || !t.Int(count) || count < 0 || count > MaxEventItems) return t.FailAtOnce(1);
    e.time = time;
    e.count = count;
    if (time < 0.0) t.Fail(2);
    if (NoOutputEvents > 0 && time < TimeiOutputEvents[NoOutputEvents - 1].time) t.Fail(3);
    for (int q = 0; q < count; ++q) ReadEventItem(t, e, q);
    if (t.code == 0) ++NoOutputEvents;
}

// ---- the data set and its report ----

int ReadDataSet(TimeiReading& t, char letter)
{
    t.code = 0;
    t.stop = false;
    const int r = NoTimeiSteps;          // the row that H, I, J, M and N append
    bool appends = true;
    switch (letter) {
    case 'H': ReadH(t, r); break;
    case 'I': ReadI(t, r); break;
    case 'J': ReadJ(t, r); break;
    case 'M': ReadM(t, r); break;
    case 'N': ReadN(t, r); break;
    case 'D':
        ReadD(t);
        appends = t.dDefinesRows;
        break;
    case 'Q': ReadQ(t); appends = false; break;
    case 'C': ReadC(t); appends = false; break;
    case 'O': ReadO(t); appends = false; break;
    default: appends = false; break;
    }
    if (t.code != 0 || !appends) return t.code;
    if (++NoTimeiSteps > MaxTimeiSteps) return 11;
    return 0;
}

const char* MessageOf(int code)
{
    switch (code) {
    case 8: return "Have not read five floats on the I data set, or the time is negative\n";
    case 9: return "The times on the data set are not in increasing order\n";
    case 10: return "Not read enough numbers on the data set\n";
    case 11:
        return "Too many time steps given in the timei file. Use F 81 in the control file or increase its "
               "existing value";
    case 12: return "Have not read three wind parameters on the I data set\n";
    case 13: return "Have not read irradiance parameter on the I data set\n";
    case 15: return "The times on the I/J and D data sets are not the same\n";
    case 20: return "Not read enough concentration numbers on the C data set\n";
    case 30: return "Not read enough discharge numbers on the Q data set\n";
    case 63: return "Have not read time step on the Q data set\n";
    case 64: return "Have not read time step on the C data set\n";
    case 65: return "Have not read three numbers on the H data set\n";
    case 101: return "Not read enough sediment concentrations on the I data set\n";
    case 102: return "Have not read 9 discharges on the D data set\n";
    case 103: return "Not read enough sediment concentrations on the J data set\n";
    default: return "";
    }
}

void ReportTimeiError(const TimeiReading& t, int code)
{
    AppendToLog("Error in timei file: code %d\n%s", code, MessageOf(code));
    if (code == 101 || code == 103)
        AppendToLog("The number of floats should be %d * %d (sediment sizes * number of inflow groups)\n", NoSizes,
                    t.groups);
    if (code == CodeTooManyConcentrations)
        AppendToLog("The %c data set would store %d * %d concentrations (sediment sizes * number of inflow "
                    "groups), a timei row holds at most %d\n",
                    t.refused, NoSizes, t.groups, MaxSizeGroupConcentrations);
    if (code == 11) SetStatusLine("Error in 'timei': use F 81 or increase its value");
    else SetStatusLine("Error in 'timei' file: code %d ", code);
    AppendToLog("Have read %d data sets from timei file: \n", NoTimeiSteps);
    const int rows = std::min(NoTimeiSteps, MaxTimeiSteps + 1);
    for (int r = 0; r < rows; ++r) {
        char line[32 * (GroupSlots + 1)];
        int n = std::snprintf(line, sizeof line, "%lf ", TimeiTimes[r]);
        for (int g = 1; g <= GroupSlots && n >= 0 && n < int(sizeof line); ++g)
            n += std::snprintf(line + n, sizeof line - n, " %lf", TimeiDischarges[r][g]);
        AppendToLog("%s\n", line);
    }
}

}  // namespace

int ReadTimeiFile()
{
    NoTimeiSteps = 0;
    NoOutputEvents = 0;
    TimeiReading t;
    Prepare(t);
    LetterInputFile f(std::fopen("timei", "r"));
    if (!f) {
        SetStatusLine("have not used 'timei' file ");
        return 0;
    }
    // the tables exist only in a transient run
    if (!TimeiTimes || !TimeiDischarges || !TimeiConcentrations) return 0;
    for (int s = 0; s <= std::min(NoSizes, RowConcentrations - 1); ++s) TimeiConcentrations[0][s] = 0.0;
    if (MaxTimeiSteps <= 0) return 0;
    t.f = f.get();
    for (int ch; (ch = std::fgetc(t.f)) != EOF;) {
        if (ch == 0 || !std::strchr("CDHIJMNOQ", ch)) continue;
        const int code = ReadDataSet(t, char(ch));
        if (code == 0) continue;
        f.reset();
        ReportTimeiError(t, code);
        return code;
    }
    return 0;
}
