// Control data sets B, H, I, K, L, M, N, P, S, T and W: block definitions (read in the second
// pass), value tables, solver control, inflow concentrations, grain sizes and fractions, output
// switches, the title, and the walls, fixed points and attraction points of the structured grid.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "common/settings.h"
#include "frame/control_datasets.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"

// Tables that these data sets fill by index hold every entry they can name.
static_assert(MaxSizeSlots > 50, "S and I name sizes up to 50");
static_assert(EquationSlots > 6, "K 3 to K 6 fill equations 1 to 6");
static_assert(MaxInflowConcentrationGroups == 10, "M names groups 1 to 9");

constexpr int MaxAttractionRecordsUsed = 199;   // W 7: records 1..199 of AttractionRecords

// Limits past a G 1 size are taken in 64 bits: G 1 accepts sizes up to INT_MAX.
static bool Within(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// One integer after optional white space; false when none can be read (v unchanged). An integer
// beyond 32 bits, or a number that is no integer ("1e30", "3.5"), becomes the nearest 32-bit
// bound, so that it fails its range test instead of wrapping into range.
static bool ScanDataSetInt(FILE* f, int& v)
{
    long long w = 0;
    char text[65] = "";
    const ScanOutcome o = ScanInteger(f, w, LLONG_MIN, LLONG_MAX, &text);
    if (o == ScanOutcome::None) return false;
    if (o == ScanOutcome::Refused) w = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    v = int(std::clamp<long long>(w, INT_MIN, INT_MAX));
    return true;
}

// Integers in a row, as "%d %d ...": stops at the first that cannot be read; how many were stored.
static int ScanInts(FILE* f, std::initializer_list<int*> targets)
{
    int n = 0;
    for (int* p : targets) {
        if (!ScanDataSetInt(f, *p)) break;
        ++n;
    }
    return n;
}

// B (second pass): a new block definition. Block 0 covers the whole grid, 2..NoGridLinesI in i
// and 2..NoGridLinesJ in j, in place of the indexes read. A B without an integer is comment text.
void ReadBDataSet(FILE* control)
{
    BlockDefinition b{};
    if (ScanInts(control, {&b.block, &b.i1, &b.i2, &b.j1, &b.j2}) == 0) return;
    const bool fits = LastBlockDefinition < MaxBlockDefinitions - 1 && Within(b.block, 0, MaxBlockDefinitions - 1);
    if (fits && b.block == 0) b = {0, 2, NoGridLinesI, 2, NoGridLinesJ};
    if (!fits || !Within(b.i1, 0, NoGridLinesI) || b.i2 <= 1 || b.i2 < b.i1 || !Within(b.j1, 0, NoGridLinesJ) ||
        b.j2 < 2 || b.j2 < b.j1)
        FatalExit(1, nullptr, "Input error for B in control");
    BlockDefinitions[++LastBlockDefinition] = b;
}

// K 1: the iteration count (0: none) and the level-update interval are never negative.
static void CheckIterationCounts(DataSetContext& ctx)
{
    const int values[2] = {iterGlobalMax, LevelUpdateInterval};
    for (int i = 0; i < ctx.valuesRead && i < 2; ++i)
        if (values[i] < 0) ctx.RefuseValue(i, AtLeast(0));
}

// H n (n 0 to 14): a value table of up to 20 entries, each a value and two codes 0 to 16, read
// over the old one; other numbers are passed over.
static void ReadHTable(DataSetContext& ctx)
{
    const int n = ctx.number;
    if (!Within(n, 0, MaxHTables - 1)) return;
    HTable& t = HTables[n];
    int count = t.count;
    ScanDataSetInt(ctx.file, count);
    if (count > MaxHTableEntries)
        FatalExit(1, nullptr, "Input error for H %d in control\nData points must not exceed 20\n", n);
    if (count < 0) FatalExit(1, nullptr, "Input error for H %d in control\n", n);
    t.count = count;
    for (int e = 0; e < count; ++e) {
        HTableEntry& entry = t.entries[e];
        ctx.Scan("%lf", &entry.value);
        ScanInts(ctx.file, {&entry.code1, &entry.code2});
        if (!Within(entry.code1, 0, 16) || !Within(entry.code2, 0, 16))
            FatalExit(1, nullptr, "Input error for H %d in control\n", n);
    }
}

// I: an inflow concentration per sediment size, which no routine uses; the warning says so.
static void ReadInflowConcI(DataSetContext& ctx)
{
    const int size = ctx.number;
    if (!Within(size, 0, std::min(NoSizes, MaxSizeSlots - 1))) ctx.Fail();
    AppendToLog("Warning, the values on the I data set in the control file are not used in FLUMO 2\n"
                "Use the timei file or the M data set instead\n\n");
    ctx.Scan(" %lf ", &InflowConcI[size]);
}

// L: count values into LValues 0..count - 1, read over the old list.
static void ReadLValues(DataSetContext& ctx)
{
    if (!Within(ctx.number, 0, MaxLValues))
        FatalExit(1, nullptr, "Input error for L in control\nCount %d lies outside 0 to %d\n", ctx.number, MaxLValues);
    NoLValues = ctx.number;
    for (int v = 0; v < NoLValues; ++v) ctx.Scan("%lf", &LValues[v]);
}

// M: one inflow concentration of a discharge group, entry n being sediment size n or water-quality
// component n; the entry keeps the reading order of its M data set.
static void ReadInflowConcentration(DataSetContext& ctx)
{
    const int group = ctx.number;
    if (!Within(group, 1, MaxInflowConcentrationGroups - 1))
        FatalExit(1, nullptr, "Error for M %d data set\nFirst integer must be between 1 and 9\n", group);
    int index = -1;
    ScanDataSetInt(ctx.file, index);
    if (index < 0 || !(index < NoComponents || index <= NoSizes) || index >= InflowConcentrationSlots)
        FatalExit(1, nullptr,
                  "Error for M %d %d data set\n"
                  "Second integer less than zero, or larger than what is given on F 50 data set\n",
                  group, index);
    double value = 0.0;
    if (ctx.Scan("%lf", &value) != 1) FatalExit(1, nullptr, "Error for M %d %d data set\n", group, index);
    InflowConcentration[group].value[index] = value;
    InflowConcentration[group].order[index] = NoMDataSets++;
}

// N: the bed fraction of one sediment size in distribution 0, the only one in use; a data set of
// another distribution is reported and its fraction dropped. A fraction that cannot be read keeps
// the one in force.
static void ReadGrainFraction(DataSetContext& ctx)
{
    const int distribution = ctx.number;
    int size = 0;
    ScanDataSetInt(ctx.file, size);
    double fraction = Within(size, 1, MaxSizeSlots - 1) ? GrainFraction[0][size] : 0.0;
    ctx.Scan(" %lf", &fraction);
    if (distribution > 0) {
        AppendToLog("Input error for N data set in control file: in FLUMO 2 there is only\n"
                    "one grain size distribution for the N data sets, and it has number 0.\n"
                    "If you want a spatially varying grain size distribution, use the fracres file\n\n");
        ++NoNDataSets;
        return;
    }
    if (distribution < 0 || !Within(size, 1, 49) || !Closed(0, 1).Holds(fraction))
        FatalExit(1, nullptr, "Input error for N data set in control file, size %d, fraction %lf\n", size, fraction);
    GrainFraction[0][size] = fraction;
    ++NoNDataSets;
}

// P 3: the plan, its level and the sediment size shown, within the grid and sizes in force.
static void CheckPlanAndGraphics(DataSetContext& ctx)
{
    if (!Within(PlanNumber, 0, NoGridLinesJ + 1LL) || !Within(PlanLevel, 1, NoLevels + 1LL) ||
        !Within(GraphicsSize, 0, NoSizes))
        ctx.Fail();
}

static void CheckP6Range(DataSetContext& ctx)
{
    P6Given = 1;
    if (P6Min > P6Max) ctx.Fail();
}

// P 12, P 13: count items 1 to 10000 into entries 1..count, read over the old list.
static void ReadPItems(DataSetContext& ctx)
{
    int* items = ctx.number == 12 ? P12Items : P13Items;
    const int count = ctx.number == 12 ? NoP12Items : NoP13Items;
    for (int k = 1; k <= count; ++k)
        if (!ScanDataSetInt(ctx.file, items[k]) || !Within(items[k], 1, 10000))
            FatalExit(1, nullptr, "Error 2 reading P %d data set\n", ctx.number);
}

static void CheckP16Indexes(DataSetContext& ctx)
{
    if (P16Integer2 > NoGridLinesI + 1LL || P16Integer4 > NoGridLinesJ + 1LL) ctx.Fail();
}

// S: diameter (m) and fall velocity (m/s) of one sediment size; sizes go from the coarsest.
static void ReadGrainSize(DataSetContext& ctx)
{
    const int size = ctx.number;
    if (!Within(size, 1, std::min(NoSizes + 1, MaxSizeSlots - 1)))
        FatalExit(1, nullptr, "Input error for S in control: incorrect first integer\n");
    double diameter = 0.0, velocity = 0.0;
    const Range accepted = Closed(0, 1000000);
    if (ctx.Scan(" %lf %lf", &diameter, &velocity) != 2 || !accepted.Holds(diameter) ||
        !accepted.Holds(velocity))
        FatalExit(1, nullptr, "Input error for S in control in second or third float for i=%d\n", size);
    if (size >= 2 && diameter > GrainSize[size - 1])
        FatalExit(1, nullptr,
                  "Input error for S %d in control file: The coarsest sediment sizes have to be given first\n", size);
    GrainSize[size] = diameter;
    FallVelocity[size] = velocity;
}

// T: the rest of the line into positions 1 to 69; the last position stored becomes a blank.
static void ReadTitle(DataSetContext& ctx)
{
    const int last = ReadCharacterString(ctx.file, Title, 1, 69);
    if (last >= 1) Title[last] = ' ';
}

// W 1: without it the level range comes from geodata.
static void MarkW1Read(DataSetContext&) { W1Read = 1; }

// W 2: count rising grid lines in i into entries 1..count, read over the old list.
static void ReadW2Lines(DataSetContext& ctx)
{
    for (int k = 1; k <= NoW2Lines; ++k) {
        ScanDataSetInt(ctx.file, W2Lines[k]);
        if (!Within(W2Lines[k], std::max(1, W2Lines[k - 1]), NoGridLinesI)) ctx.Fail();
    }
}

// W 4: a new wall record, normal to direction dir at node, over a1..a2 and b1..b2 of the two
// other directions in index order; tested before it is stored.
static void ReadWall(DataSetContext& ctx)
{
    MWallRecord w{};
    ScanInts(ctx.file, {&w.dir, &w.posneg, &w.node, &w.a1, &w.a2, &w.b1, &w.b2});
    const int no = MWallNo + 1;
    if (no > MaxMWalls - 1) FatalExit(1, nullptr, "Input error for W 4 in control\nMWallNo = %d, too large\n", no);
    if (!Within(w.dir, 1, 3)) FatalExit(1, nullptr, "Input error for W 4 in control\nMWall(%d).dir = %d\n", no, w.dir);
    if (!Within(w.posneg, -1, 1))
        FatalExit(1, nullptr, "Input error for W 4 in control\nMWall(%d).posneg = %d\n", no, w.posneg);
    if (w.a1 <= 0 || w.b1 <= 0 || w.a2 < w.a1 || w.b2 < w.b1)
        FatalExit(1, nullptr, "Input error for W 4 in control\nA-MWall(%d)\n", no);
    const int extent[4] = {0, NoGridLinesI, NoGridLinesJ, NoLevels};
    if (!Within(w.node, 1, extent[w.dir]))
        FatalExit(1, nullptr, "Input error for W 4 in control\nA-MWall(%d).node = %d\n", no, w.node);
    const int aLimit = w.dir == 1 ? NoGridLinesJ : NoGridLinesI;
    const int bLimit = w.dir == 3 ? NoGridLinesJ : NoLevels;
    if (w.a2 > aLimit || w.b2 > bLimit) FatalExit(1, nullptr, "Input error for W 4 in control\nB-MWall(%d)\n", no);
    MWall[no] = w;
    MWallNo = no;
}

static bool GridPointFits(int i, int j) { return Within(i, 0, NoGridLinesI) && Within(j, 0, NoGridLinesJ); }

// W 6: a new fixed point of the structured grid.
static void ReadFixedPoint(DataSetContext& ctx)
{
    int i = 0, j = 0;
    ScanInts(ctx.file, {&i, &j});
    const int no = NoMovePointCount + 1;
    if (no > MaxMovePoints - 1) FatalExit(1, nullptr, "Error, too many W 6 data sets\n");
    if (!GridPointFits(i, j)) FatalExit(1, nullptr, "Error, for data set W 6, %d\n", no);
    NoMovePointI[no] = i;
    NoMovePointJ[no] = j;
    NoMovePointCount = no;
}

static bool AttractionFits(const AttractionRecord& a) { return Within(a.type, 0, 3) && GridPointFits(a.i, a.j); }

// W 7: a new attraction point of the grid smoothing; its two values are read after the test.
static void ReadAttractionRecord(DataSetContext& ctx)
{
    AttractionRecord a{};
    ScanInts(ctx.file, {&a.type, &a.i, &a.j});
    const int no = NoAttractionRecords + 1;
    if (no > MaxAttractionRecordsUsed) FatalExit(1, nullptr, "Error, too many W 7 data sets\n");
    if (!AttractionFits(a)) FatalExit(1, nullptr, "Integer error, for data set W 7, %d\n", no);
    ctx.Scan(" %lf %lf", &a.value1, &a.value2);
    AttractionRecords[no] = a;
    NoAttractionRecords = no;
}

// Fixed points and attraction points index the structured grid: tested again against the final
// grid, which a later G 1 can make smaller than the one in force when they were read.
static void CheckAfterFirstPass()
{
    for (int p = 1; p <= NoMovePointCount; ++p)
        if (!GridPointFits(NoMovePointI[p], NoMovePointJ[p])) FatalExit(1, nullptr, "Error, for data set W 6, %d\n", p);
    for (int r = 1; r <= NoAttractionRecords; ++r)
        if (!AttractionFits(AttractionRecords[r])) FatalExit(1, nullptr, "Integer error, for data set W 7, %d\n", r);
}

static const DataSetRow Rows[] = {
    {.letter = 'H', .number = AnyNumber, .read = ReadHTable},
    {.letter = 'I', .number = AnyNumber, .message = "Input error for I in control", .read = ReadInflowConcI},
    {.letter = 'K', .number = 1, .format = "%d %d",
     .values = {Int(&iterGlobalMax), Int(&LevelUpdateInterval)}, .message = "Input error for K 1 in control",
     .after = CheckIterationCounts},
    {.letter = 'K', .number = 2, .format = "%d %d",
     .values = {Int(&K2Integer1, Closed(0, 1)), Int(&SurfaceUpdateFlag, Closed(0, 1))},
     .message = "Input error for K 2 in control"},
    {.letter = 'K', .number = 3, .format = "%lf%lf%lf%lf%lf%lf",
     .values = {Real(&RelaxationFactor[1], Closed(0, 5)), Real(&RelaxationFactor[2], Closed(0, 5)),
                Real(&RelaxationFactor[3], Closed(0, 5)), Real(&RelaxationFactor[4], Closed(0, 5)),
                Real(&RelaxationFactor[5], Closed(0, 5)), Real(&RelaxationFactor[6], Closed(0, 5))},
     .count = 6, .message = "Input error for K 3 in control"},
    {.letter = 'K', .number = 4, .format = "%d%d%d%d%d%d",
     .values = {Int(&SolverIterations[1], Closed(0, 200)), Int(&SolverIterations[2], Closed(0, 200)),
                Int(&SolverIterations[3], Closed(0, 200)), Int(&SolverIterations[4], Closed(0, 200)),
                Int(&SolverIterations[5], Closed(0, 200)), Int(&SolverIterations[6], Closed(0, 200))},
     .message = "Input error for K 4 in control"},
    {.letter = 'K', .number = 5, .format = "%d%d%d%d%d%d",
     .values = {Int(&SolverAcceleration[1], Closed(0, 20)), Int(&SolverAcceleration[2], Closed(0, 20)),
                Int(&SolverAcceleration[3], Closed(0, 20)), Int(&SolverAcceleration[4], Closed(0, 20)),
                Int(&SolverAcceleration[5], Closed(0, 20)), Int(&SolverAcceleration[6], Closed(0, 20))},
     .message = "Input error for K 5 in control"},
    {.letter = 'K', .number = 6, .format = "%d%d%d%d%d%d",
     .values = {Int(&ConvectionScheme[1], Closed(0, 100)), Int(&ConvectionScheme[2], Closed(0, 100)),
                Int(&ConvectionScheme[3], Closed(0, 100)), Int(&ConvectionScheme[4], Closed(0, 100)),
                Int(&ConvectionScheme[5], Closed(0, 100)), Int(&ConvectionScheme[6], Closed(0, 100))},
     .message = "Input error for K 6 in control"},
    {.letter = 'L', .number = AnyNumber, .read = ReadLValues},
    {.letter = 'M', .number = AnyNumber, .read = ReadInflowConcentration},
    {.letter = 'N', .number = AnyNumber, .read = ReadGrainFraction},
    {.letter = 'P', .number = 2, .format = "%lf%lf%lf%lf%lf",
     .values = {Real(&P2Value1), Real(&P2Value2), Real(&P2Value3), Real(&P2Value4), Real(&P2Value5)}},
    {.letter = 'P', .number = 3, .format = "%d%d%d%d",
     .values = {Int(&P3Integer1, Above(0)), Int(&PlanNumber), Int(&PlanLevel), Int(&GraphicsSize)},
     .message = "Input error for P 3 in control", .after = CheckPlanAndGraphics},
    {.letter = 'P', .number = 4, .format = "%c", .values = {Letter(&GraphicsLetter)}},
    {.letter = 'P', .number = 5, .format = "%d", .values = {Int(&P5Value)}},
    {.letter = 'P', .number = 6, .format = "%lf %lf", .values = {Real(&P6Min), Real(&P6Max)}, .count = 2,
     .message = "Input error for P 6 in control", .after = CheckP6Range},
    {.letter = 'P', .number = 7, .format = "%c", .values = {Letter(&P7Letter)}},
    {.letter = 'P', .number = 8, .format = "%d", .values = {Int(&P8Value)}},
    {.letter = 'P', .number = 9, .format = "%d", .values = {Int(&NumberedResultFiles)}},
    {.letter = 'P', .number = 10, .format = "%d", .values = {Int(&ResultSeriesInterval)}},
    {.letter = 'P', .number = 11, .format = "%d", .values = {Int(&MonitorOutput)}},
    {.letter = 'P', .number = 12, .format = "%d %d",
     .values = {Int(&P12Value, Above(0)), Int(&NoP12Items, Closed(0, MaxPItems - 1))}, .count = 2,
     .message = "Error 1 reading P 12 data set\n", .after = ReadPItems},
    {.letter = 'P', .number = 13, .format = "%d %d",
     .values = {Int(&P13Value, Above(0)), Int(&NoP13Items, Closed(0, MaxPItems - 1))}, .count = 2,
     .message = "Error 1 reading P 13 data set\n", .after = ReadPItems},
    {.letter = 'P', .number = 14, .format = "%lf", .values = {Real(&P14Value, AtLeast(0))}, .count = 1,
     .message = "Error reading P 14 data set\n"},
    {.letter = 'P', .number = 15, .format = "%d", .values = {Int(&IntermediateResultsStart, AtLeast(0))}, .count = 1,
     .message = "Error reading P 15 data set\n"},
    {.letter = 'P', .number = 16, .format = "%d %d %d %d",
     .values = {Int(&P16Integer1, AtLeast(-1)), Int(&P16Integer2), Int(&P16Integer3, Above(0)), Int(&P16Integer4)},
     .count = 4, .message = "Error reading P 16 data set\n", .after = CheckP16Indexes},
    {.letter = 'S', .number = AnyNumber, .read = ReadGrainSize},
    {.letter = 'T', .number = AnyNumber, .read = ReadTitle},
    {.letter = 'W', .number = 1, .format = " %lf %lf %lf",
     .values = {Real(&StricklerCoefficient, Closed(1, 180)), Real(&W1Value2, Closed(1e-10, 1e15)),
                Real(&InitialWaterLevel, AtMost(10000))},
     .message = "Input error for W 1 in control", .after = MarkW1Read},
    {.letter = 'W', .number = 2, .format = " %d", .values = {Int(&NoW2Lines, Closed(0, MaxW2Lines - 1))},
     .message = "Input error for W 2 in control", .after = ReadW2Lines},
    {.letter = 'W', .number = 4, .read = ReadWall},
    {.letter = 'W', .number = 6, .read = ReadFixedPoint},
    {.letter = 'W', .number = 7, .read = ReadAttractionRecord},
};

const DataSetTable DataSetsLetters = {Rows, std::size(Rows), CheckAfterFirstPass};
