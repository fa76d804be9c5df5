// Control data sets G: grid sizes, levels, free-surface reference, record tables of regions and
// initial values, output variables, block passes, the division among processes and thread switches.
#include <climits>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "common/run_state.h"
#include "common/settings.h"
#include "frame/control_datasets.h"
#include "frame/log.h"

// A count that does not fit its table: the data set's message, then the value and the limit.
[[noreturn]] static void RefuseCount(const char* message, const char* what, int value, int limit)
{
    FatalExit(1, nullptr, "%s\n%d %s do not fit the table, at most %d\n", message, value, what, limit);
}

// A record table that is full: its two-line message, before anything is stored.
[[noreturn]] static void RefuseRecord(int number, int limit)
{
    FatalExit(1, nullptr, "Input error for G %d in control\nData sets must not exceed %d\n", number, limit);
}

// Limits past a G 1 size are taken in 64 bits: G 1 accepts sizes up to INT_MAX.
static bool Within(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// G 2: the subrange lies inside the grid of G 1 in force, second indexes not below the first.
static void CheckSubrange(DataSetContext& ctx)
{
    if (!Within(SubrangeI2, SubrangeI1, NoGridLinesI) || !Within(SubrangeJ2, SubrangeJ1, NoGridLinesJ))
        ctx.Fail();
}

// G 3, G 30: NoLevels rising values from 0 up into zdistrib 1..NoLevels, every one readable.
static void ReadVerticalDistribution(DataSetContext& ctx)
{
    if (NoLevels >= ZdistribLength) RefuseCount(ctx.row.message, "levels", NoLevels, ZdistribLength - 1);
    for (int k = 1; k <= NoLevels; ++k) {
        if (ctx.Scan("%lf", &zdistrib[k]) != 1) ctx.Fail();
        if (!(zdistrib[k] >= (k == 1 ? 0.0 : zdistrib[k - 1]))) ctx.Fail();
    }
}

// G 4, G 5: one value per sediment size into G5Values 1..NoSizes, at most 19 sizes.
static void ReadSizeValues(DataSetContext& ctx)
{
    if (NoSizes > G5ValuesLength - 1) ctx.Fail();
    for (int s = 1; s <= NoSizes; ++s) ctx.Scan("%lf", &G5Values[s]);
}

static bool G5IndexesAccepted(int i, int j, int k)
{
    return Within(i, 0, NoGridLinesI + 4LL) && Within(j, 0, NoGridLinesJ + 4LL) && Within(k, 0, NoLevels + 4LL);
}

static void CheckG4AndReadValues(DataSetContext& ctx)
{
    if (!G5IndexesAccepted(G5RangeI1, G5RangeJ1, G5RangeK1)) ctx.Fail();
    ReadSizeValues(ctx);
}

static void CheckG5AndReadValues(DataSetContext& ctx)
{
    if (!G5IndexesAccepted(G5RangeI1, G5RangeJ1, G5RangeK1))
        FatalExit(1, nullptr, "Input error for G 5 in control\nWrong first indexes");
    if (!G5IndexesAccepted(G5RangeI2, G5RangeJ2, G5RangeK2))
        FatalExit(1, nullptr, "Input error for G 5 in control\nWrong second indexes");
    if (G5RangeI2 < G5RangeI1 || G5RangeJ2 < G5RangeJ1 || G5RangeK2 < G5RangeK1)
        FatalExit(1, nullptr, "Input error for G 5 in control\nWrong match beween indexes");
    ReadSizeValues(ctx);
}

// G 6, G 62: the message of the data set that set the reference last, for the check after the
// first pass (a later F 65 can make the cells stale).
static const char* ReferenceMessage = "Input error for G 6 in control\n";
static const char* const G62RangeMessage =
    "Input error for one of the values on the G 62 data set in the in control file\n";

static bool ReferenceCellsFit() { return ReferenceCell < MaxCeller && ReferenceCell2 < MaxCeller; }

static void CheckReferenceCells(DataSetContext& ctx)
{
    ReferenceMessage = ctx.row.message;
    if (!ReferenceCellsFit()) ctx.Fail();
}

static void CheckSecondReference(DataSetContext&)
{
    ReferenceMessage = G62RangeMessage;
    const bool ok = ReferenceCell >= 0 && ReferenceCell2 >= 0 && ReferenceCellsFit() && Within(ReferenceGroup, 0, 9) &&
                    Within(SecondReferenceGroup, 0, 9) && Closed(1e-5, 10).Holds(PointLevelRelaxation) &&
                    Closed(1e-10, 10).Holds(LevelUpdateResidual);
    if (!ok) FatalExit(1, nullptr, "%s", G62RangeMessage);
}

// G 7: a new record of eight integers and four doubles; no check of the values.
static void ReadG7Record(DataSetContext& ctx)
{
    if (NoG7Records >= MaxG7Records - 1) RefuseRecord(7, MaxG7Records - 1);
    G7Record& r = G7Records[++NoG7Records];
    int* n = r.integers;
    double* v = r.values;
    ctx.Scan("%d %d %d %d %d %d %d %d  %lf %lf %lf %lf", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5],
                &n[6], &n[7], &v[0], &v[1], &v[2], &v[3]);
}

static void CheckGridLine(DataSetContext& ctx)
{
    if (G9GridLine > NoGridLinesI) ctx.Fail();
}

// A box i1..i2, j1..j2, k1..k2 of the grid of G 1 in force: first indexes above 1, second ones at
// most one past the last line or level.
static bool BoxAccepted(int i1, int i2, int j1, int j2, int k1, int k2)
{
    return i1 > 1 && j1 > 1 && k1 > 1 && i2 <= NoGridLinesI + 1LL && j2 <= NoGridLinesJ + 1LL && k2 <= NoLevels + 1LL;
}

// G 10, G 11: a new record of RegionValues (shared count); G 10 reads one double and sets the
// second to 2, G 11 reads both.
static void ReadRegionValues(DataSetContext& ctx)
{
    if (NoRegionValues >= MaxRegionValues - 1) RefuseRecord(ctx.number, MaxRegionValues - 1);
    RegionValueRecord& r = RegionValues[++NoRegionValues];
    ctx.Scan("%d%d%d%d%d%d", &r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2);
    ctx.Scan("%lf", &r.value1);
    if (ctx.number == 10) r.value2 = 2.0;
    else ctx.Scan("%lf", &r.value2);
    if (!BoxAccepted(r.i1, r.i2, r.j1, r.j2, r.k1, r.k2))
        FatalExit(1, nullptr, "Input error for G %d in control", ctx.number);
}

// G 12: a new record of a discharge group and one concentration (0 to 1) per sediment size.
static void ReadGroupSedimentInflow(DataSetContext& ctx)
{
    if (NoGroupSedimentInflow >= MaxGroupSedimentInflow - 1) RefuseRecord(12, MaxGroupSedimentInflow - 1);
    if (NoSizes >= G12SizeSlots)
        RefuseCount("Input error for G 12 in control", "sediment sizes", NoSizes, G12SizeSlots - 1);
    GroupSedimentInflowRecord& r = GroupSedimentInflow[++NoGroupSedimentInflow];
    ctx.Scan("%d", &r.group);
    if (!Within(r.group, 1, 9)) FatalExit(1, nullptr, "Input error for G 12, first parameter, in control");
    for (int s = 1; s <= NoSizes; ++s) {
        ctx.Scan("%lf", &r.conc[s]);
        if (!Closed(0, 1).Holds(r.conc[s])) FatalExit(1, nullptr, "Input error for G 12, concentration, in control");
    }
}

static bool BlockingRegionAccepted(const BlockingRegion& r)
{
    return Within(r.type, 0, 4) && BoxAccepted(r.i1, r.i2, r.j1, r.j2, r.k1, r.k2);
}

// G 13: a new blocked region of the structured grid.
static void ReadBlockingRegion(DataSetContext& ctx)
{
    if (NoBlockingRegions >= MaxBlockingRegions - 1) RefuseRecord(13, MaxBlockingRegions - 1);
    BlockingRegion& r = BlockingRegions[++NoBlockingRegions];
    ctx.Scan("%d%d%d%d%d%d%d", &r.type, &r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2);
    if (!BlockingRegionAccepted(r)) ctx.Fail();
}

// G 14: a new record of a cell side and its indexes.
static void ReadG14Record(DataSetContext& ctx)
{
    if (NoG14Records >= MaxG14Records - 1) RefuseRecord(14, MaxG14Records - 1);
    G14Record& r = G14Records[++NoG14Records];
    ctx.Scan("%d%d%d%d", &r.side, &r.i, &r.j, &r.k);
    if (!Within(r.side, 1, 6) || !Within(r.i, 2, NoGridLinesI + 1LL) || !Within(r.j, 2, NoGridLinesJ + 1LL) ||
        !Within(r.k, 2, NoLevels + 1LL))
        ctx.Fail();
}

// G 18: a new record of start values U, V, W, p, k, epsilon; no check of the values.
static void ReadInitialValues(DataSetContext& ctx)
{
    if (NoInitialValues >= MaxInitialValues - 1) FatalExit(-2, nullptr, "Increase array for G 18 and recompile\n");
    InitialValueRecord& r = InitialValues[++NoInitialValues];
    ctx.Scan("%lf %lf %lf %lf %lf %lf\n", &r.u, &r.v, &r.w, &r.p, &r.k, &r.epsilon);
}

static bool OutputVariableFits(const OutputVariable& v)
{
    return Within(v.level, 0, NoLevels) && Within(v.size, 0, NoSizes);
}

// G 24: after the count, per entry a letter (blanks passed over, at most ten characters, so a line
// end becomes the letter) followed by its level and size.
static void ReadOutputVariables(DataSetContext& ctx)
{
    if (NoOutputVariables > MaxOutputVariables - 1) FatalExit(1, nullptr, "Too many points in G 24 data set\n");
    for (int i = 0; i < NoOutputVariables; ++i) {
        OutputVariable& v = OutputVariables[i];
        int c = ' ';
        for (int n = 0; n < 10 && (c == ' ' || c == '\t'); ++n) c = std::fgetc(ctx.file);
        v.letter = char(c);
        if (ctx.Scan("%d %d", &v.level, &v.size) != 2 || !OutputVariableFits(v))
            FatalExit(1, nullptr, "Error in G 24 data set, variable no. %d\n", i);
        if (v.letter == 'N' && FlagTSC != 3)
            AppendToLog("Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n");
    }
}

// G 25: the pass (0 to 20) of blocks 1..count; the count is integer no. 1 of the message.
static void ReadBlockPasses(DataSetContext& ctx)
{
    for (int k = 1; k <= NoBlockPassEntries; ++k) {
        ctx.Scan("%d", &BlockPass[k]);
        if (!Within(BlockPass[k], 0, 20)) FatalExit(1, nullptr, "Error for integer no. %d on G 25 data set\n", k + 1);
    }
}

// G 26: 1 for the blocks 1..count that take part in the free-surface routines; every entry read.
static void ReadFreeSurfaceBlocks(DataSetContext& ctx)
{
    for (int b = 1; b <= NoFreeSurfaceBlockEntries; ++b)
        if (ctx.Scan("%d", &FreeSurfaceBlocks[b]) != 1 || !Within(FreeSurfaceBlocks[b], 0, 10))
            FatalExit(1, nullptr, "Error after reading %d integer in the G 26 data set\n", b + 1);
}

// G 27: one rising grid line per process, the pieces into which task A cuts block 1; the run must
// be a block run (F 308) of more than one process. The upper bound is tested after the first pass.
static void ReadDivisionLines(DataSetContext& ctx)
{
    const int n = ProcessCount;
    if (n < 2 || FileBlockNumber == 0)
        FatalExit(-1, nullptr, "Error for G 27 data set in control file. The F 308 data set\n"
                               "must be present in the control file and have an integer above 1\n\n");
    if (n > DivisionMPILength - 1)
        FatalExit(-1, nullptr, "Error for MPI parameters: recompile with increased divisionMPI array\n\n");
    for (int k = 1; k <= n; ++k) {
        if (ctx.Scan("%d", &divisionMPI[k]) != 1)
            FatalExit(-1, nullptr, "Error for G 27 data set: only %d integers are present."
                                   "Required number of integers are %d\n\n", k - 1, n);
        if (k > 1 && divisionMPI[k] < divisionMPI[k - 1])
            FatalExit(-1, nullptr, "Error in G 27 data set: integers have to be givein in rising order\n\n");
        if (divisionMPI[k] < 2) FatalExit(-1, nullptr, "Error for G 27 data set in control file\n");
    }
}

// G 40: count pairs of level and temperature into entries 0..count - 1.
static void ReadTemperatureProfile(DataSetContext& ctx)
{
    for (int p = 0; p < NoTemperatureProfilePoints; ++p)
        ctx.Scan(" %lf %lf", &TemperatureProfile[p][0], &TemperatureProfile[p][1]);
}

// G 41: a new profile (entries 0..9) of a water-quality component below NoComponents in force.
static void ReadComponentProfile(DataSetContext& ctx)
{
    if (NoComponentProfiles >= MaxComponentProfiles)
        FatalExit(1, nullptr, "Input error for G 41 in control - too many data sets");
    const int p = NoComponentProfiles;
    ctx.Scan("%d %d", &ComponentProfileIndex[p], &ComponentProfileCount[p]);
    if (!Within(ComponentProfileIndex[p], 0, NoComponents - 1) ||
        !Within(ComponentProfileCount[p], 1, MaxComponentProfilePoints - 1))
        ctx.Fail();
    for (int q = 0; q < ComponentProfileCount[p]; ++q)
        ctx.Scan(" %lf %lf", &ComponentProfiles[p][q][0], &ComponentProfiles[p][q][1]);
    ++NoComponentProfiles;
}

// G 42: a new pair of integers in entries 0..19.
static void ReadG42Pair(DataSetContext& ctx)
{
    if (NoG42Pairs >= MaxG42Pairs) FatalExit(1, nullptr, "Too many G 42 data sets\n");
    ctx.Scan("%d %d", &G42Pairs[NoG42Pairs][0], &G42Pairs[NoG42Pairs][1]);
    ++NoG42Pairs;
}

// G 50: ten thread switches 0 to 2; one that cannot be read or lies outside is refused.
static void ReadThreadSwitches(DataSetContext& ctx)
{
    for (int i = 0; i < 10; ++i) {
        int v = ThreadSwitches[i];
        if (ctx.Scan("%d", &v) != 1 || !Within(v, 0, 2))
            FatalExit(1, nullptr, "Error for G 50 data set in control file\nInteger no. %d = %d\n", i, v);
        ThreadSwitches[i] = v;
    }
}

// G 1: sizes whose structured arrays can be addressed, refused before anything is allocated.
static void CheckAddressableSizes(DataSetContext&)
{
    constexpr int MaxSize = INT_MAX / 4;
    const long long sizes[3] = {NoGridLinesI, NoGridLinesJ, NoLevels};
    std::size_t product = sizeof(double) * std::size_t(NoSizes + 2);
    bool fits = true;
    for (long long n : sizes)
        fits = fits && n <= MaxSize && !__builtin_mul_overflow(product, std::size_t(n + 2), &product);
    if (!fits)
        FatalExit(1, nullptr,
                  "Input error for G 1 in control\nSizes %d %d %d: each at most %d, their product with the "
                  "level count within %zu bytes\n",
                  NoGridLinesI, NoGridLinesJ, NoLevels, MaxSize, std::size_t(-1));
}

// Checks against sizes that a later G 1, F 50, F 65 or F 79 can change, repeated with the final ones.
static void CheckAfterFirstPass()
{
    if (!ReferenceCellsFit()) FatalExit(1, nullptr, "%s", ReferenceMessage);
    for (int r = 1; r <= NoBlockingRegions; ++r)
        if (!BlockingRegionAccepted(BlockingRegions[r])) FatalExit(1, nullptr, "Input error for G 13 in control");
    for (int i = 0; i < NoOutputVariables; ++i)
        if (!OutputVariableFits(OutputVariables[i]))
            FatalExit(1, nullptr, "Error in G 24 data set, variable no. %d\n", i);
    if (divisionMPI[1] != -1)            // G 27 read: its first line is at least 2
        for (int k = 1; k <= ProcessCount && k < DivisionMPILength; ++k)
            if (!Within(divisionMPI[k], 2, NoGridLinesI))
                FatalExit(-1, nullptr, "Error for G 27 data set in control file\n");
    for (int p = 0; p < NoComponentProfiles; ++p)
        if (ComponentProfileIndex[p] >= NoComponents) FatalExit(1, nullptr, "Input error for G 41 in control");
}

static const DataSetRow Rows[] = {
    {.letter = 'G', .number = 1, .format = "%d%d%d%d",
     .values = {Int(&NoGridLinesI, Above(3)), Int(&NoGridLinesJ, Above(3)), Int(&NoLevels, Above(1)),
                Int(&NoSizes, Closed(0, 50))},
     .message = "Input error for G 1 in control", .after = CheckAddressableSizes},
    {.letter = 'G', .number = 2, .format = "%d%d%d%d",
     .values = {Int(&SubrangeI1, Above(1)), Int(&SubrangeI2), Int(&SubrangeJ1, Above(1)), Int(&SubrangeJ2)},
     .message = "Input error for G 2 in control", .after = CheckSubrange},
    {.letter = 'G', .number = 3, .message = "Input error for G 3 in control", .read = ReadVerticalDistribution},
    {.letter = 'G', .number = 4, .format = "%d%d%d",
     .values = {Int(&G5RangeI1), Int(&G5RangeJ1), Int(&G5RangeK1)},
     .message = "Input error for G 4 in control", .after = CheckG4AndReadValues},
    {.letter = 'G', .number = 5, .format = "%d%d%d%d%d%d",
     .values = {Int(&G5RangeI1), Int(&G5RangeI2), Int(&G5RangeJ1), Int(&G5RangeJ2), Int(&G5RangeK1),
                Int(&G5RangeK2)},
     .message = "Input error for G 5 in control\n", .after = CheckG5AndReadValues},
    {.letter = 'G', .number = 6, .format = "%d %d %d %lf %lf\n",
     .values = {Int(&ReferenceCell, AtLeast(0)), Int(&ReferenceCell2, AtLeast(0)), Int(&ReferenceGroup, Closed(0, 9)),
                Real(&PointLevelRelaxation, Closed(1e-5, 10)), Real(&LevelUpdateResidual, Closed(1e-10, 10))},
     .message = "Input error for G 6 in control\n", .after = CheckReferenceCells},
    {.letter = 'G', .number = 7, .read = ReadG7Record},
    {.letter = 'G', .number = 9, .format = "%d", .values = {Int(&G9GridLine, AtLeast(1))},
     .message = "Error for G 9 in control", .after = CheckGridLine},
    {.letter = 'G', .number = 10, .read = ReadRegionValues},
    {.letter = 'G', .number = 11, .read = ReadRegionValues},
    {.letter = 'G', .number = 12, .read = ReadGroupSedimentInflow},
    {.letter = 'G', .number = 13, .message = "Input error for G 13 in control", .read = ReadBlockingRegion},
    {.letter = 'G', .number = 14, .message = "Input error for G 14 in control", .read = ReadG14Record},
    {.letter = 'G', .number = 18, .read = ReadInitialValues},
    {.letter = 'G', .number = 24, .format = "%d", .values = {Int(&NoOutputVariables, AtLeast(0))}, .count = 1,
     .message = "The G 24 data set has to include a positive integer first\n", .after = ReadOutputVariables},
    {.letter = 'G', .number = 25, .format = "%d", .values = {Int(&NoBlockPassEntries, Closed(1, 99))},
     .message = "Error first integer on G 25 data set\n", .after = ReadBlockPasses},
    {.letter = 'G', .number = 26, .format = "%d", .values = {Int(&NoFreeSurfaceBlockEntries, Closed(1, 90))},
     .message = "Error first integer on G 26 data set\n", .after = ReadFreeSurfaceBlocks},
    {.letter = 'G', .number = 27, .read = ReadDivisionLines},
    {.letter = 'G', .number = 30, .message = "Input error for G 30 in control", .read = ReadVerticalDistribution},
    {.letter = 'G', .number = 40, .format = "%d", .values = {Int(&NoTemperatureProfilePoints, Closed(1, 49))},
     .message = "Input error for G 40 in control", .after = ReadTemperatureProfile},
    {.letter = 'G', .number = 41, .message = "Input error for G 41 in control", .read = ReadComponentProfile},
    {.letter = 'G', .number = 42, .read = ReadG42Pair},
    {.letter = 'G', .number = 50, .message = "Error for G 50 data set in control file\n", .read = ReadThreadSwitches},
    {.letter = 'G', .number = 62, .format = "%d %d %d %d %lf %lf\n",
     .values = {Int(&ReferenceCell), Int(&ReferenceCell2), Int(&ReferenceGroup), Int(&SecondReferenceGroup),
                Real(&PointLevelRelaxation), Real(&LevelUpdateResidual)},
     .count = 6, .message = "Input error for G 62 in control. Have you provided 6 parameters?\n",
     .after = CheckSecondReference},
};

const DataSetTable DataSetsG = {Rows, std::size(Rows), CheckAfterFirstPass};
