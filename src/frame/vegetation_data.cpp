// Reader of vegdata and the vegetation drag. The upper-case letters T, U, A, V and C start data
// sets wherever they stand: T the next time step, U the sizes of F 201, A and V the levels and
// values of a column, C a column's whole table. Reading happens once; the interpolation in time
// and in the vertical and the drag at every call.
#include "frame/vegetation_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

constexpr int MaxVegLevels = 22;         // levels of one column that the read buffers hold

// What the file said, kept between calls.
struct VegetationState {
    bool areaForm = false;               // A or C data sets and no V: drag times the bottom area
    int timeSteps = 0;                   // T data sets read
    int columns = 0;                     // A and V data sets read
    bool uSeen = false;
    char last = ' ';                     // last character read, and the last column named
    int lastI = 0, lastJ = 0;
};
VegetationState State;

// A failure reported in boogie: the same text reaches the process log, then the process ends.
[[noreturn]] void FailInBoogie(int code, const char* text)
{
    AppendToBoogie("%s", text);
    FatalExit(code, nullptr, "%s", text);
}

int CurrentTimeStep() { return std::max(State.timeSteps - 1, 0); }

// The bed cell of structured column (i, j), 0 for a dry column or one without a bed cell.
int BedCellOfColumn(int i, int j)
{
    const int c = int(ColumnLevels[i][j][0]);
    if (c < 1 || c > NoCells) return 0;
    const int b = Cbedcell[c];
    return (b >= 1 && b <= NoBedCells) ? b : 0;
}

bool VegReal(std::FILE* f, double& v) { return ReadFileReal(f, "vegdata", v); }
bool VegInt(std::FILE* f, int& v) { return ReadFileInt(f, "vegdata", v); }

// The column indices of an A, V or C data set, which must lie on the structured grid.
void ReadColumn(std::FILE* f, char letter, int& i, int& j)
{
    if (!VegInt(f, i) || !VegInt(f, j))
        FatalExit(-4, nullptr, "Error in Vegdata file: the %c data set does not give its column indices i and j\n",
                  letter);
    State.lastI = i;
    State.lastJ = j;
    if (i < 0 || i > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1)
        FatalExit(-4, nullptr,
                  "Error in Vegdata file: the %c data set names column i = %d, j = %d, accepted 0 to %d and 0 to %d\n",
                  letter, i, j, NoGridLinesI + 1, NoGridLinesJ + 1);
}

void ReadTime(std::FILE* f)
{
    if (State.timeSteps >= NoVegTimes)
        FatalExit(-4, nullptr, "Error in Vegdata file: number of time steps is larger than what is given on the "
                               "F 201 data set\n");
    double time = 0.0;
    if (!VegReal(f, time))
        FatalExit(-8, nullptr, "Error in Vegdata file: the time of T data set %d could not be read\n",
                  State.timeSteps + 1);
    VegTimes[State.timeSteps++] = time;
}

void ReadSizes(std::FILE* f)
{
    int v = 0, l = 0, t = 0;
    const bool read = VegInt(f, v) && VegInt(f, l) && VegInt(f, t);
    if (!read || v != NoVegVariables || l != NoVegLevels || t != NoVegTimes)
        FailInBoogie(-5, "Error in Vegdata file: U data set does not correspond with F 201 data set in control file\n");
    State.uSeen = true;
}

// "Error for cell (i,j) at time n" (the time step counted from 1) and the lines after it, in
// boogie; with a code the process then ends.
void ColumnError(int code, int i, int j, const char* detail)
{
    char text[320];
    std::snprintf(text, sizeof text, "Error for cell (%d,%d) at time %d\n%s", i, j, CurrentTimeStep() + 1, detail);
    if (code != 0) FailInBoogie(code, text);
    AppendToBoogie("%s", text);
}

// A or V: NoVegLevels rising levels, then as many values of variable 1.
void ReadColumnLevels(std::FILE* f, char letter)
{
    int i, j;
    ReadColumn(f, letter, i, j);
    double level[MaxVegLevels] = {}, value[MaxVegLevels] = {};
    int n = 0;
    while (n < NoVegLevels && VegReal(f, level[n])) ++n;
    if (n < NoVegLevels) ColumnError(0, i, j, "Have not read sufficient number of levels\n");
    n = 0;
    while (n < NoVegLevels && VegReal(f, value[n])) ++n;
    if (n < NoVegLevels) ColumnError(-8, i, j, "Have not read sufficient number of vegparam values\n");
    for (int l = 1; l < NoVegLevels; ++l) {
        if (level[l] - level[l - 1] > 1e-10) continue;
        char detail[160];
        std::snprintf(detail, sizeof detail, "Levels must be given in rising order\nLev[%d] = %lf, Lev[%d] = %lf\n",
                      l - 1, level[l - 1], l, level[l]);
        ColumnError(-8, i, j, detail);
    }
    ++State.columns;
    if (letter == 'A') State.areaForm = true;
    const int b = BedCellOfColumn(i, j);
    if (b == 0) return;                  // a dry column is read and not stored
    double** table = Bveg[b][CurrentTimeStep()];
    for (int l = 0; l < NoVegLevels; ++l) {
        table[0][l] = level[l];
        table[1][l] = value[l];
    }
}

// C: the levels and every variable of a column, NoVegLevels numbers each.
void ReadColumnTable(std::FILE* f)
{
    int i, j;
    ReadColumn(f, 'C', i, j);
    const int b = BedCellOfColumn(i, j), t = CurrentTimeStep();
    for (int v = 0; v <= NoVegVariables; ++v)
        for (int l = 0; l < NoVegLevels; ++l) {
            double x = 0.0;
            if (!VegReal(f, x)) {
                char text[160];
                std::snprintf(text, sizeof text, "Error in Vegdata file, line i=%d, j=%d, timestep=%d, var=%d, level=%d\n",
                              i, j, t, v, l);
                FailInBoogie(-7, text);
            }
            if (b != 0) Bveg[b][t][v][l] = x;
        }
    State.areaForm = true;
}

void ReadVegdataFile()
{
    if (NoVegLevels > MaxVegLevels)
        FatalExit(-4, nullptr, "Error for F 201 in control: %d vegetation levels, vegdata columns hold at most %d\n",
                  NoVegLevels, MaxVegLevels);
    LetterInputFile f(std::fopen("vegdata", "r"));
    if (!f) FatalExit(-4, nullptr, "Error: cannot open the vegdata file that F 115 %d asks for\n", VegetationMode);
    for (int c = 0; c <= NoCells; ++c) Cveg[c] = 0.0;
    State = VegetationState{};
    bool volumeForm = false;
    if (long(NoGridLinesI) * NoVegTimes >= 1) {
        for (int ch; (ch = std::fgetc(f.get())) != EOF;) {
            State.last = char(ch);
            switch (ch) {
            case 'T': ReadTime(f.get()); break;
            case 'U': ReadSizes(f.get()); break;
            case 'A': ReadColumnLevels(f.get(), 'A'); break;
            case 'V': ReadColumnLevels(f.get(), 'V'); volumeForm = true; break;
            case 'C': ReadColumnTable(f.get()); break;
            default: break;
            }
        }
    }
    f.reset();
    if (volumeForm) State.areaForm = false;
    VegdataRead = 1;
    if (!State.uSeen && !(NoVegVariables == 1 && NoVegLevels == 4 && NoVegTimes == 1))
        FatalExit(-6, nullptr, "Error in Vegdata file, U data set is missing\n");
    if (NoVegTimes > 1 && State.timeSteps != NoVegTimes)
        FatalExit(-8, nullptr,
                  "Error in vegdata file: %d time steps given, while the\n"
                  "F 201 data set in the control file specifies %d data sets\n",
                  State.timeSteps, NoVegTimes);
    if (DebugLetter == 'D') {
        AppendToLog("Have read %d data sets from vegdata file\n", State.columns);
        AppendToLog("Last parameters: %c %d %d\n", State.last, State.lastI, State.lastJ);
    }
}

// The time step t and the weight of t against t - 1 at stime; before the first time the first
// step's values, at or after the last time the last step's.
void TimeWeight(int& t, double& weight)
{
    const int n = NoVegTimes;
    t = 0;
    weight = 1.0;
    if (n <= 1) return;
    if (stime >= VegTimes[n - 1]) {
        t = n - 1;
        return;
    }
    if (stime < VegTimes[0]) {
        t = 1;
        weight = 0.0;
        return;
    }
    t = 1;
    while (t < n - 1 && !(stime < VegTimes[t])) ++t;
    weight = (stime - VegTimes[t - 1]) / (VegTimes[t] - VegTimes[t - 1] + 1e-20);
}

// Variable 1 of a column table at level z: the first level's value below it, 0 at or above the
// last level, linear in between.
double ValueAt(double** table, double z)
{
    const double* lev = table[0];
    const double* val = table[1];
    const int n = NoVegLevels;
    if (z < lev[0]) return val[0];
    if (z >= lev[n - 1]) return 0.0;
    int l = 1;
    while (l < n - 1 && !(z < lev[l])) ++l;   // z < lev[n - 1] here, unless z is NaN
    const double w = std::max(lev[l] - z, 0.0) / (lev[l] - lev[l - 1] + 1e-20);
    return w * val[l - 1] + (1.0 - w) * val[l];
}

void InterpolateCveg(int t, double weight)
{
    const int ni = NoGridLinesI, nj = NoGridLinesJ, cells = NoCells;
    #pragma omp parallel for collapse(2) schedule(static)
    for (int i = 2; i <= ni; ++i)
        for (int j = 2; j <= nj; ++j) {
            const int b = BedCellOfColumn(i, j);
            if (b == 0) continue;
            int c = int(ColumnLevels[i][j][0]);
            for (int n = 0; c > 0 && n < cells; c = Ccellt[c], ++n) {
                const double z = Czcenter[c];
                const double now = ValueAt(Bveg[b][t], z);
                Cveg[c] = NoVegTimes <= 1 ? now : weight * now + (1.0 - weight) * ValueAt(Bveg[b][t - 1], z);
            }
        }
}

// F 1 D: values far outside what a vegetation value can be are reported, the run goes on.
void ReportOutlandishValues(int t, double weight)
{
    for (int i = 2; i <= NoGridLinesI; ++i)
        for (int j = 2; j <= NoGridLinesJ; ++j) {
            const int b = BedCellOfColumn(i, j);
            if (b == 0) continue;
            int c = int(ColumnLevels[i][j][0]);
            for (int n = 0; c > 0 && n < NoCells; c = Ccellt[c], ++n) {
                if (Cveg[c] >= -1e7 && Cveg[c] <= 1e6) continue;
                AppendToLog("Error in setting porosity: value (%d) = %le \n", c, Cveg[c]);
                AppendToLog("i=%d,j=%d,b=%d,nx=%d,ny=%d,iTime=%d\n", i, j, b, NoGridLinesI, NoGridLinesJ, t);
                AppendToLog("midt = %le,\n", weight);
                for (int l = 0; l < std::min(4, NoVegLevels); ++l) {
                    AppendToLog("Bveg[b][iTime][0][%d] = %le,Bveg[b][iTime][1][%d] = %le\n", l, Bveg[b][t][0][l], l,
                                Bveg[b][t][1][l]);
                    if (t > 0)
                        AppendToLog("Bveg[b][iTime-1][0][%d] = %le,Bveg[b][iTime-1][1][%d] = %le\n", l,
                                    Bveg[b][t - 1][0][l], l, Bveg[b][t - 1][1][l]);
                }
            }
        }
}

// D = 1000 Ckdist Cveg (times the bottom area in the area form); F 115 1 adds D |u| to Cap,
// F 115 2 takes D u |u| from Csource of the horizontal components: both forms retard the flow.
void AddVegetationDrag()
{
    const int eq = Equation;
    const bool onCap = VegetationMode == 1 && eq >= 1 && eq <= 3;
    const bool onSource = VegetationMode == 2 && (eq == 1 || eq == 2);
    if (!onCap && !onSource) return;
    const double* u = eq == 1 ? Cu : eq == 2 ? Cv : Cw;
    const bool area = State.areaForm;
    const int cells = NoCells;
    #pragma omp parallel for schedule(static)
    for (int k = 1; k <= cells; ++k) {
        double d = 1000.0 * Ckdist[k] * Cveg[k];
        if (area) d *= Csurfb[k] > 0 ? Farea[Csurfb[k]] : 0.0;
        if (onCap) Cap[k] += d * std::fabs(u[k]);
        else Csource[k] -= d * u[k] * std::fabs(u[k]);
    }
}

}  // namespace

void ReadVegetationData()
{
    if (VegdataRead == 0) ReadVegdataFile();
    int t;
    double weight;
    TimeWeight(t, weight);
    InterpolateCveg(t, weight);
    if (DebugLetter == 'D') ReportOutlandishValues(t, weight);
    AddVegetationDrag();
}
