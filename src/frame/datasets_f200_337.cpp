// Control data sets F 200 to F 337: values, settings and checks, among them the thread count
// (F 206), the per-block file names (F 308), the residual-history file (F 293) and the discharge
// and boundary kind of the discharge groups (F 237, F 263, F 337).
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <omp.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "frame/control_datasets.h"
#include "frame/log.h"

// The group number is used directly as an array index by F 237, F 263 and F 337, so this bound
// must not exceed the last entry of those arrays. F 250 shares it but also accepts 0.
constexpr int MaxGroupIndex = 9;                 // discharge groups 1..9
// The rows of F 317 and F 318 and the loop in CheckOutletPressureLines use the same bound, so that
// each entry F 318 can store is also tested again at the end.
constexpr int MaxPressureBlock = 98;             // F 317, F 318: blocks 1..98
// The block number is the row index, and row 0 is not used, which leaves one number fewer than
// there are entries. ReadBlockGroupDischarge combines this limit with the number of processes.
constexpr int MaxDischargeBlock = MaxBlockEntries - 1;   // F 337: rows 1..99 of BlockGroupDischarge
constexpr int OutputSwitchesRead = 20;           // F 329: entries 0..19
// Both ends are excluded because SetElasticConstants divides by nu and by 1 - 2 nu: a ratio of 0
// would make the first divisor zero, a ratio of 0.5 the second.
constexpr Range BelowHalf = {0.0, 0.5, true, true};      // F 247: Poisson ratio, open at both ends

// What an indexed data set reads before it is stored in the entry of its index.
static int EntryIndex;
// These variables are shared by F 237, F 263, F 317 and F 318, so they are valid only until the
// next such data set is read. The function named in the row has to copy them into the array
// straight away.
static int EntryInt;
static double EntryReal;

// F 200 mode 2: the residual norms follow the three values.
static void ReadResidualNorms(DataSetContext& ctx)
{
    // In the other modes the rest of the data set is not scanned and both norms keep their values.
    if (TurbulenceScaleMode != 2) return;
    const int n = ctx.Scan(" %lf %lf", &MomentumResidualNorm, &ContinuityResidualNorm);
    // The count is tested first, so the ranges are looked at only when both norms were read. A
    // negative count at the end of the input is below 2 as well. A norm of exactly 0 is accepted.
    if (n < 2 || !AtLeast(0).Holds(MomentumResidualNorm) || !AtLeast(0).Holds(ContinuityResidualNorm)) ctx.Fail();
}

// F 206: the OpenMP team is the smaller of the value and the maximum thread count, without
// dynamic adjustment; 0 leaves the runtime to the one thread set after the first pass.
static void SetThreadCount(DataSetContext&)
{
    // The maximum has to be asked for before omp_set_num_threads, which changes what this call
    // returns. For the same reason a second F 206 cannot go above the first: after F 206 2, a
    // later F 206 8 gives a team of 2.
    const int most = omp_get_max_threads();
    // The log line comes before the limit is applied, so it shows the number as written in the
    // control file and not the team that results.
    AppendToLog("Max. number of threads: %d, value F 206: %d\n", most, NumThreads);
    // With a maximum of 8, F 206 16 becomes 8 and F 206 4 stays 4. The setting itself is changed,
    // so later readers of NumThreads, such as the F 261 warning, see the reduced number.
    NumThreads = std::min(most, NumThreads);
    // omp_set_num_threads requires a positive number, so 0 must not reach it.
    if (NumThreads == 0) return;
    omp_set_num_threads(NumThreads);
    // With dynamic adjustment on, the runtime would be allowed to start parallel regions with
    // fewer threads than were set.
    omp_set_dynamic(0);
}

// F 218: the cell is optional and is 0 when it cannot be read.
static void ReadBugtrapCell(DataSetContext& ctx)
{
    // A failed read leaves the variable untouched, so a cell from an earlier F 218 would survive
    // without this assignment. Unlike the search range of F 47, the optional number is not added
    // to valuesRead.
    if (ctx.Scan("%d", &BugtrapCell) != 1) BugtrapCell = 0;
}

// F 235: the corner-cell modes other than 1, 5, 10 and 21 are not safe under threads.
static void WarnCornerCellMode(DataSetContext&)
{
    // F 245 stores its first integer in the same setting, so when both data sets are present, the
    // one read last decides the mode.
    if (CornerCellMode == 1 || CornerCellMode == 5 || CornerCellMode == 10 || CornerCellMode == 21) return;
    // The number of threads is not consulted, so the warning is logged for a run without F 206 as
    // well. It does not stop the run.
    AppendToLog("Warning: The F 235 %d data set will only work when\n"
                "not used in combination with the F 206 data set\n\n", CornerCellMode);
}

// F 237: a discharge of practically zero is refused with a message of its own.
static void StoreGroupDischarge(DataSetContext&)
{
    // The row lets values from 0 upward through, so what arrives here as too low lies between 0
    // and 1e-20. A negative discharge does not meet the range of the row and belongs to the
    // general F 237 message.
    if (EntryReal < 1e-20)
        FatalExit(1, nullptr, "Error for F 237, group %d: discharge is too low\n", EntryIndex);
    // The index is used without a further test; it relies on the range 1 to 9 that the row sets
    // for EntryIndex. A second F 237 for the same group replaces the first.
    GroupDischargeGiven[EntryIndex] = EntryReal;
}

// F 238: both values are needed; a missing one adds a second line to the message.
static void CheckNesting(DataSetContext& ctx)
{
    // The F 238 row has neither ranges nor a required count, so this line holds all its
    // conditions. Levels may be negative down to -20000. Testing the count first keeps values from
    // before the read from being taken as input.
    if (ctx.valuesRead == 2 && AtLeast(0).Holds(NestingMode) && AtLeast(-20000).Holds(NestingLevel)) return;
    // With two numbers read, a bad range is the only way to get here, so the hint about the
    // missing number would mislead and is left out.
    FatalExit(1, nullptr, "Error for F 238 in control\n%s",
              ctx.valuesRead < 2 ? "You have to give in two numbers: an integer and a float\n\n" : "");
}

// F 242: a missing integer and one of 0 or less have messages of their own.
static void CheckCornerIterations(DataSetContext& ctx)
{
    // The missing number must be handled first: BedCornerIterations would still hold its earlier
    // value, and the second test would then judge a number that is not on the data set.
    if (ctx.valuesRead < 1) FatalExit(1, nullptr, "Error for F 242 in control\nHave not read any integer\n");
    // At least one iteration is required, so F 242 0 ends the run here, and the message shows the
    // number that was read.
    if (BedCornerIterations <= 0)
        FatalExit(1, nullptr, "Error for F 242 in control\nInvalid number on data set: %d\n", BedCornerIterations);
}

// F 247: elastic constants of the bed from modulus E and Poisson ratio nu.
static void SetElasticConstants(DataSetContext&)
{
    // Both numbers are inside the ranges of the F 247 row at this point: the modulus from 1e7 to
    // 5e8, the ratio strictly between 0 and 0.5. The divisions below depend on that.
    const double e = YoungModulus, nu = PoissonRatio;
    ElasticFactor = e / (nu * (1.0 + nu));
    // This is the first Lamé parameter. For a modulus of 1e8 and a ratio of 0.25 the numerator is
    // 2.5e7 and the divisor 1.25 * 0.5 = 0.625, which gives 4e7. The result grows without limit as
    // the ratio approaches 0.5.
    LameLambda = nu * e / ((1.0 + nu) * (1.0 - 2.0 * nu));
}

// F 256: a missing number and a negative one have messages of their own.
static void CheckBedConcentrationMax(DataSetContext& ctx)
{
    // As in F 242, the count comes first, because the range test would otherwise look at the value
    // the setting had before.
    if (ctx.valuesRead < 1)
        FatalExit(1, nullptr, "Error for F 256 in control\nHave not read any floating point number\n");
    // A maximum of 0 passes; only values below it end the run.
    if (!AtLeast(0).Holds(BedConcentrationMax)) FatalExit(1, nullptr, "Error for F 256 in control\n");
}

// F 261: the restriction options 16 and 18 give wrong residuals under threads set before.
static void WarnNestingWithThreads(DataSetContext&)
{
    // NumThreads is compared at the moment F 261 is read, so the order of the two data sets in the
    // control file decides whether the warning appears. It is a message only, and the nesting
    // option stays in force.
    if ((NestingOption == 16 || NestingOption == 18) && NumThreads > 0)
        AppendToLog("Warning: The combination of F 206 and F 261 data sets in the control file will\n"
                    "give incorrect residuals\n");
}

// The kind may be any integer from 0 up, while the group index is held to 1 to 9 by the row. Both
// were read into the shared variables, and this copy gives them their lasting place.
static void StoreGroupBoundaryKind(DataSetContext&) { GroupBoundaryKind[EntryIndex] = EntryInt; }

// F 269: a single integer read adds the default to the message.
static void CheckThreadSwitches(DataSetContext& ctx)
{
    // The two integers go into entries 10 and 11 of the switches, not into the first two. Each may
    // be 0, and no upper limit is applied.
    if (ctx.valuesRead == 2 && ThreadSwitches[10] >= 0 && ThreadSwitches[11] >= 0) return;
    // The hint is for exactly one integer. A data set without any, or with a negative integer
    // among two, gets the first line of the message alone.
    FatalExit(1, nullptr, "Error for F 269 in control\n%s",
              ctx.valuesRead == 1 ? "The data set needs two integers. Default F 269 1 1\n" : "");
}

// F 287 mode 6: the lower and upper factor of the rating rule follow.
static void ReadRatingFactors(DataSetContext& ctx)
{
    // The factors are looked for only in mode 6; in any other mode they keep their values and the
    // numbers after the mode are not read by this function.
    if (DischargeRatingMode != 6) return;
    const int n = ctx.Scan("%lf %lf", &RatingLowerFactor, &RatingUpperFactor);
    // The lower factor must not be negative and must not exceed the upper one, so the upper needs
    // no sign test of its own. Equal factors are accepted. F 287 6 0.8 1.2 passes, F 287 6 1.2 0.8
    // ends the run. The negated comparison also refuses a NaN.
    if (n < 2 || !AtLeast(0).Holds(RatingLowerFactor) || !(RatingLowerFactor <= RatingUpperFactor))
        FatalExit(1, nullptr, "Error for F 287 6 in control\n");
}

// F 289: fewer than four integers add their count to the message.
static void CheckFillRatioIntegers(DataSetContext& ctx)
{
    // The count has to be complete before the values are tested, since the settings that were not
    // reached would still hold older numbers.
    if (ctx.valuesRead <= 3)
        FatalExit(1, nullptr,
                  "Error for F 289 in control\nThere should be four integers on the data set. Now there is %d\n",
                  ctx.valuesRead);
    // The four settings are separate variables; copying them into an array lets one test cover
    // them all. The copies serve only this test, and the settings themselves stay as read.
    const int v[4] = {FillRatioSurfaceMethod, GroundwaterBlockVariant, F289Integer3, VelocityBlanking};
    // One negative integer among the four is enough to end the run, while zeros are accepted.
    if (std::any_of(std::begin(v), std::end(v), [](int x) { return x < 0; }))
        FatalExit(1, nullptr, "Error for F 289 in control\n");
}

// F 291: its parameters are meant for sequential runs.
static void WarnSteepBedWithThreads(DataSetContext&)
{
    // The message depends neither on the three values nor on the thread count, so each F 291 logs
    // it, also when F 206 0 is already in force.
    AppendToLog("Warning: The F 291 data set parameters will mostly only work\n"
                "with F 206 0\n\n");
}

// F 293: the residual history starts empty with its header line; the flow solver appends to
// it. The name carries no block number, so only the process of rank 0 writes it.
static void CreateResidualFile(DataSetContext&)
{
    // Opening with "w" empties the file. If each process did so in a shared directory, one could
    // wipe out the header or the lines another had already written.
    if (ProcessRank != 0) return;
    // An existing file of that name, for instance from an earlier run, loses its contents here. A
    // second F 293 in the same control file starts the history again as well.
    FILE* f = std::fopen("vesmik", "w");
    // fputs and fclose below need a valid stream, so they rely on FatalExit ending the run when
    // the file could not be opened.
    if (!f) FatalExit(-4, nullptr, "Error, cannot open file 'vesmik'\n");
    // The six names after the iteration give the column order that the lines appended later have
    // to follow.
    std::fputs("Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n", f);
    // Closing writes the buffered header to the file, so lines appended through another stream
    // come after it.
    std::fclose(f);
}

// F 308: file names of this process carry its own block number, whatever the value read.
static void UseOwnBlockNumber(DataSetContext&) { FileBlockNumber = ProcessRank + 1; }

// The first integer of F 317 is the block and the second the column stored for it. The row keeps
// the block within 1 to 98 and the column above 0, and a repeated block takes the later column.
static void StoreInletPressureColumn(DataSetContext&) { BlockInletPressureColumn[EntryIndex] = EntryInt; }

// F 318: the value is a grid line in j, tested against the G 1 size in force.
static void StoreOutletPressureFlag(DataSetContext& ctx)
{
    // With 40 grid lines in j, values up to 41 are accepted. Since a G 1 further down can still
    // change the size, CheckOutletPressureLines repeats the comparison once reading has finished.
    if (EntryInt > NoGridLinesJ + 1LL) ctx.Fail();   // G 1 sizes go up to INT_MAX
    BlockOutletPressureFlag[EntryIndex] = EntryInt;
}

// F 329: integers 0..99 into the output switches until one cannot be read or lies outside;
// that one is dropped.
static void ReadOutputSwitches(DataSetContext& ctx)
{
    // This counter is both the next free entry and the number of integers stored, so the log line
    // needs no correction when the loop stops early.
    int n = 0;
    // The order of the conditions matters: the limit comes first, so that no integer beyond the
    // twentieth is consumed, and v is only compared after Scan has filled it. For "1 0 120 3" the
    // entries 0 and 1 are set, 120 ends the loop, and the 3 is not read. Entries that are not
    // reached keep their values.
    for (int v; n < OutputSwitchesRead && ctx.Scan("%d", &v) == 1 && v >= 0 && v <= 99; ++n)
        OutputSwitches[n] = v;
    AppendToLog("Have read %d integers from the F 329 data set\n", n);
}

// F 337: the discharge of one group on one block; only a block run (F 308 before) has blocks.
static void ReadBlockGroupDischarge(DataSetContext& ctx)
{
    // The hook of F 308 stores the rank plus one, which is at least 1, so 0 here means that no F
    // 308 has been read yet. That is why F 308 has to stand above F 337 in the control file.
    if (FileBlockNumber == 0)
        FatalExit(-1, nullptr, "Error in control file. The F 337 data set can only be used\n"
                               "when preceded by an F 308 (MPI) data set\n\n");
    // The numbers go into local variables first, because block and group must be tested before
    // they may be used as indexes.
    int block = 0, group = 0;
    double discharge = 0.0;
    // A result below 3 also covers the negative one at the end of the input. Later tests can
    // therefore assume that all three numbers come from the data set.
    if (ctx.Scan("%d %d %lf", &block, &group, &discharge) < 3)
        FatalExit(1, nullptr, "Error for F 337 in control: have not read three numbers\n");
    // The group is the second index of the table. A value outside 1 to 9 would address an entry
    // that belongs to no discharge group.
    if (group < 1 || group > MaxGroupIndex)
        FatalExit(1, nullptr, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
    if (block < 1) FatalExit(1, nullptr, "Error for F 337 in control: first integer below 1\n");
    // The smaller of two limits applies: blocks correspond to processes, and the table has a fixed
    // number of rows. With 4 processes block 5 is refused; with 200 processes the last block
    // accepted is 99.
    if (block > std::min(ProcessCount, MaxDischargeBlock))
        FatalExit(1, nullptr, "Error for F 337 in control: First integer larger than number of blocks\n");
    // A discharge of exactly 0 is allowed for a block, unlike in F 237, where anything below 1e-20
    // ends the run.
    if (!AtLeast(0).Holds(discharge))
        FatalExit(1, nullptr, "Error for F 337, group %d, block %d: discharge is too low\n", group, block);
    // The rank plays no part here, so a process stores the discharges of the other blocks along
    // with its own. The block comes first in the index, the group second. Repeating the same pair
    // replaces the earlier value.
    BlockGroupDischarge[block][group] = discharge;
}

// F 318 once the first pass is over: the outlet grid lines against the final G 1 size.
static void CheckOutletPressureLines()
{
    // A flag of 61 passes while G 1 gives 60 lines in j, but if a later G 1 sets 40, the limit
    // drops to 41 and the run ends here. The 1LL makes the sum a long long, so it cannot overflow
    // for the largest int.
    for (int b = 1; b <= MaxPressureBlock; ++b)
        if (BlockOutletPressureFlag[b] > NoGridLinesJ + 1LL) FatalExit(1, nullptr, "Error for F 318 in control\n");
}

// F 260 acts only with the sediment modes 2 and 3 of F 37, wherever F 37 stands: the run ends.
static void RefuseF260WithoutSediment()
{
    // F 260 0 counts as not requested and passes with any F 37. F 260 1 together with F 37 1 ends
    // the run, whereas with F 37 2 it goes on. Testing this while F 260 is being read would refuse
    // a control file whose F 37 comes further down.
    if (F260Value != 0 && FlagTSC <= 1)
        FatalExit(1, nullptr, "Error in control file. The F 260 data set will only work\n"
                              "when the F 37 data set is set to 2 or 3\n\n");
}

// The table below has room for one closing check, so this function bundles those of this group.
// Another check that needs the final values of several data sets can be added here.
static void CheckAfterFirstPass()
{
    // The two checks are independent of each other. Their order only decides which message appears
    // when both would fail, because the first failure ends the run.
    CheckOutletPressureLines();
    RefuseF260WithoutSediment();
}

// Rows without a count, such as F 238, F 242, F 256, F 269 and F 289, leave the handling of
// missing numbers to the function named in them. Settings shared with the lower data sets follow
// the one read last: F 227 and F 58 set SurfaceCornerInterpolation, F 270 and F 56 set
// BedSlopePasses and CriticalBedSlope. In F 270 the third number is CriticalBedSlope and the
// second CriticalBedSlope2, so the order of the targets must not be swapped.
static const DataSetRow Rows[] = {
    {.letter = 'F', .number = 200, .format = " %d %lf %lf",
     .values = {Int(&TurbulenceScaleMode, Above(0)), Real(&TurbulenceScaleK, AtLeast(0)),
                Real(&TurbulenceScaleEps, AtLeast(0))},
     .count = 3, .after = ReadResidualNorms},
    {.letter = 'F', .number = 201, .format = " %d %d %d",
     .values = {Int(&NoVegVariables, Closed(1, 5)), Int(&NoVegLevels, Above(0)), Int(&NoVegTimes, Above(0))},
     .count = 3},
    {.letter = 'F', .number = 202, .format = "%d %lf",
     .values = {Int(&LogInflowMode, AtLeast(0)), Real(&LogInflowRoughness, AtLeast(0))}, .count = 2},
    {.letter = 'F', .number = 203, .format = "%d", .values = {Int(&TopVelocityLimit)}, .count = 1},
    {.letter = 'F', .number = 204, .format = "%lf", .values = {Real(&SlopeAveragingLength)}, .count = 1},
    {.letter = 'F', .number = 205, .format = "%d", .values = {Int(&BedCornerWeighting)}, .count = 1},
    {.letter = 'F', .number = 206, .format = "%d", .values = {Int(&NumThreads, AtLeast(0))}, .count = 1,
     .after = SetThreadCount},
    {.letter = 'F', .number = 208, .format = "%d", .values = {Int(&ThreeLevelTime)}, .count = 1,
     .message = "Error for F 208 in control\n"},
    {.letter = 'F', .number = 209, .format = "%lf", .values = {Real(&MaxDepthGiven)}, .count = 1},
    {.letter = 'F', .number = 210, .format = "%d", .values = {Int(&F210Value)}, .count = 1},
    {.letter = 'F', .number = 212, .format = "%d", .values = {Int(&SpecialOutputCode, AtLeast(0))}, .count = 1,
     .message = "Error for F 212 in control\n"},
    {.letter = 'F', .number = 213, .format = "%d %lf", .values = {Int(&F213Integer, AtLeast(0)), Real(&F213Value)},
     .count = 2, .message = "Error for F 213 in control\n"},
    {.letter = 'F', .number = 214, .format = "%d %lf %lf %lf %lf",
     .values = {Int(&SlopeTransportIncrease, AtLeast(0)), Real(&SlopeTransportAngle), Real(&SlopeTransportCoef1),
                Real(&SlopeTransportCoef2), Real(&SlopeTransportCoef3)},
     .count = 5, .message = "Error for F 214 in control\n"},
    {.letter = 'F', .number = 215, .format = "%d %lf",
     .values = {Int(&FlowSlopeFactorMode, AtLeast(0)), Real(&FlowSlopeFactor)}, .count = 2,
     .message = "Error for F 215 in control\n"},
    {.letter = 'F', .number = 216, .format = "%d %lf",
     .values = {Int(&BankErosionMode, AtLeast(0)), Real(&BankErosionAngle)}, .count = 2,
     .message = "Error for F 216 in control\n"},
    {.letter = 'F', .number = 217, .format = "%d %lf %lf",
     .values = {Int(&BankErosion2Mode, AtLeast(0)), Real(&BankErosion2Coef), Real(&BankErosion2Angle)},
     .count = 3, .message = "Error for F 217 in control\n"},
    {.letter = 'F', .number = 218, .format = "%d", .values = {Int(&BugtrapIteration)}, .count = 1,
     .after = ReadBugtrapCell},
    {.letter = 'F', .number = 219, .format = "%d", .values = {Int(&MaxFlushes)}, .count = 1},
    {.letter = 'F', .number = 221, .format = "%d", .values = {Int(&ConvergeInTransient)}, .count = 1},
    {.letter = 'F', .number = 222, .format = "%d", .values = {Int(&LowerEdgeBed)}, .count = 1},
    {.letter = 'F', .number = 223, .format = "%d", .values = {Int(&CoefficientCheck)}, .count = 1},
    {.letter = 'F', .number = 224, .format = "%lf", .values = {Real(&SurfaceUpdateResidual)}, .count = 1},
    {.letter = 'F', .number = 225, .format = "%lf %lf", .values = {Real(&GeodataScale), Real(&GeodataOffset)},
     .count = 2},
    {.letter = 'F', .number = 226, .format = "%d", .values = {Int(&TopVelocityFlux)}, .count = 1},
    {.letter = 'F', .number = 227, .format = "%d", .values = {Int(&SurfaceCornerInterpolation)}, .count = 1},
    {.letter = 'F', .number = 229, .format = "%d", .values = {Int(&ManningOutflowLevels)}, .count = 1},
    {.letter = 'F', .number = 230, .format = "%d", .values = {Int(&VerticalSurfaceFix)}, .count = 1},
    {.letter = 'F', .number = 231, .format = "%d", .values = {Int(&F231Option)}, .count = 1},
    {.letter = 'F', .number = 232, .format = "%d %d %lf",
     .values = {Int(&F232Integer1), Int(&F232Integer2), Real(&F232Value)}, .count = 3},
    {.letter = 'F', .number = 233, .format = "%d", .values = {Int(&ReferencePressureMode)}, .count = 1},
    {.letter = 'F', .number = 234, .format = "%d", .values = {Int(&InflowDefectMode)}, .count = 1,
     .message = "Error for F 234 in control\n"},
    {.letter = 'F', .number = 235, .format = "%d", .values = {Int(&CornerCellMode)}, .count = 1,
     .message = "Error for F 235 in control\n", .after = WarnCornerCellMode},
    {.letter = 'F', .number = 236, .format = "%d %lf %lf %lf",
     .values = {Int(&PorousBlockMode), Real(&PorousBlockViscosity), Real(&FillRatioParam),
                Real(&FillRatioThreshold)},
     .count = 4, .message = "Error for F 236 in control\n"},
    {.letter = 'F', .number = 237, .format = "%d %lf",
     .values = {Int(&EntryIndex, Closed(1, MaxGroupIndex)), Real(&EntryReal, AtLeast(0))}, .count = 2,
     .message = "Error for F 237 in control\n", .after = StoreGroupDischarge},
    {.letter = 'F', .number = 238, .format = "%d %lf", .values = {Int(&NestingMode), Real(&NestingLevel)},
     .after = CheckNesting},
    {.letter = 'F', .number = 239, .format = "%d %d",
     .values = {Int(&BedSweeps, AtLeast(0)), Int(&BedLaplaceSweeps, AtLeast(0))}, .count = 2,
     .message = "Error for F 239 in control\n"},
    {.letter = 'F', .number = 241, .format = "%d", .values = {Int(&TopConnections, AtLeast(0))}, .count = 1,
     .message = "Error for F 241 in control\n"},
    {.letter = 'F', .number = 242, .format = "%d", .values = {Int(&BedCornerIterations)},
     .after = CheckCornerIterations},
    {.letter = 'F', .number = 244, .format = "%lf %lf",
     .values = {Real(&CornerRelaxation, Closed(0, 1)), Real(&CornerFluxRelaxation, Closed(0, 1))}, .count = 2,
     .message = "Error for F 244 in control\n"},
    {.letter = 'F', .number = 245, .format = "%d %d %d",
     .values = {Int(&CornerCellMode), Int(&ShorelineOption), Int(&F245Integer3)}, .count = 3,
     .message = "Error for F 245 in control\n"},
    {.letter = 'F', .number = 246, .format = "%d %d %d %lf",
     .values = {Int(&SurfaceOption7Mode), Int(&SurfaceOption7Integer2), Int(&SurfaceOption7Integer3),
                Real(&LevelSlopeLimit)},
     .count = 4, .message = "Error for F 246 in control, not correct number of parameters\n"},
    {.letter = 'F', .number = 247, .format = "%lf %lf",
     .values = {Real(&YoungModulus, Closed(1e7, 5e8)), Real(&PoissonRatio, BelowHalf)}, .count = 2,
     .message = "Error for F 247 in control\n", .after = SetElasticConstants},
    {.letter = 'F', .number = 248, .format = "%d", .values = {Int(&BedStabilityMode)}, .count = 1,
     .message = "Error for F 248 in control\n"},
    {.letter = 'F', .number = 249, .format = "%d", .values = {Int(&KoominAboveWarning)}, .count = 1,
     .message = "Error for F 249 in control\n"},
    {.letter = 'F', .number = 250, .format = "%d", .values = {Int(&SecondReferenceGroup, Closed(0, MaxGroupIndex))},
     .count = 1, .message = "Error for F 250 in control\n"},
    {.letter = 'F', .number = 251, .format = "%d", .values = {Int(&CriticalShieldsVariant, AtLeast(0))},
     .count = 1, .message = "Error for F 251 in control\n"},
    {.letter = 'F', .number = 252, .format = "%lf", .values = {Real(&InflowDefectWeight, AtLeast(0))}, .count = 1,
     .message = "Error for F 252 in control\n"},
    {.letter = 'F', .number = 253, .format = "%d", .values = {Int(&ImplicitBedExchange, AtLeast(0))}, .count = 1,
     .message = "Error for F 253 in control\n"},
    {.letter = 'F', .number = 254, .format = "%lf", .values = {Real(&SurfaceTfsFactor)}, .count = 1,
     .message = "Error for F 254 in control\n"},
    {.letter = 'F', .number = 255, .format = "%d", .values = {Int(&GridUpdateMethod, AtLeast(0))}, .count = 1,
     .message = "Error for F 255 in control\n"},
    {.letter = 'F', .number = 256, .format = "%lf", .values = {Real(&BedConcentrationMax)},
     .after = CheckBedConcentrationMax},
    {.letter = 'F', .number = 257, .format = "%d", .values = {Int(&DivergenceDumpFlag, AtLeast(0))}, .count = 1,
     .message = "Error for F 257 in control\n"},
    {.letter = 'F', .number = 258, .format = "%d", .values = {Int(&PressureCorrectionSpecial, AtLeast(0))},
     .count = 1, .message = "Error for F 258 in control\n"},
    {.letter = 'F', .number = 259, .format = "%d", .values = {Int(&StressCoefficientVariant, AtLeast(0))},
     .count = 1, .message = "Error for F 259 in control\n"},
    {.letter = 'F', .number = 260, .format = "%d", .values = {Int(&F260Value, AtLeast(0))}, .count = 1,
     .message = "Error for F 260 in control\n"},
    {.letter = 'F', .number = 261, .format = "%d %lf",
     .values = {Int(&NestingOption, AtLeast(0)), Real(&NestingParentRelaxation, AtLeast(0))}, .count = 2,
     .message = "Error for F 261 in control\n", .after = WarnNestingWithThreads},
    {.letter = 'F', .number = 262, .format = "%d %lf",
     .values = {Int(&GroundwaterMode, AtLeast(0)), Real(&GroundwaterConductivity, AtLeast(0))}, .count = 2,
     .message = "Error for F 262 in control\n"},
    {.letter = 'F', .number = 263, .format = "%d %d",
     .values = {Int(&EntryIndex, Closed(1, MaxGroupIndex)), Int(&EntryInt, AtLeast(0))}, .count = 2,
     .message = "Error for F 263 in control\n", .after = StoreGroupBoundaryKind},
    {.letter = 'F', .number = 264, .format = "%d", .values = {Int(&PorosityMode)}, .count = 1,
     .message = "Error for F 264 in control\n"},
    {.letter = 'F', .number = 265, .format = "%lf", .values = {Real(&GraphicsDepthFraction, Closed(0.001, 0.999))},
     .count = 1, .message = "Error for F 265 in control\n"},
    {.letter = 'F', .number = 266, .format = "%d %lf %lf",
     .values = {Int(&BankStabilityMode, AtLeast(0)), Real(&BankStabilityFactor, AtLeast(0)),
                Real(&BankStabilityCoef, AtLeast(0))},
     .count = 3, .message = "Error for F 266 in control\n"},
    {.letter = 'F', .number = 267, .format = "%d", .values = {Int(&F267Value, AtLeast(0))}, .count = 1,
     .message = "Error for F 267 in control\n"},
    {.letter = 'F', .number = 268, .format = "%d", .values = {Int(&GraphicsBlock, Closed(0, MaxBlockEntries - 1))},
     .count = 1, .message = "Error for F 268 in control\n"},
    {.letter = 'F', .number = 269, .format = "%d %d", .values = {Int(&ThreadSwitches[10]), Int(&ThreadSwitches[11])},
     .after = CheckThreadSwitches},
    {.letter = 'F', .number = 270, .format = "%d %lf %lf",
     .values = {Int(&BedSlopePasses, AtLeast(0)), Real(&CriticalBedSlope2, Closed(0.01, 70)),
                Real(&CriticalBedSlope, Closed(0.01, 70))},
     .count = 3},
    {.letter = 'F', .number = 271, .format = "%d", .values = {Int(&WaterLevelChangeMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 271 in control\n"},
    {.letter = 'F', .number = 272, .format = "%d", .values = {Int(&WallProductionMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 272 in control\n"},
    {.letter = 'F', .number = 273, .format = "%d", .values = {Int(&WallFaceMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 273 in control\n"},
    {.letter = 'F', .number = 274, .format = "%d", .values = {Int(&BedangleMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 274 in control\n"},
    {.letter = 'F', .number = 275, .format = "%lf %lf",
     .values = {Real(&KEpsC1, AtLeast(0)), Real(&KEpsC2, AtLeast(0))}, .count = 2,
     .message = "Error for F 275 in control\n"},
    {.letter = 'F', .number = 276, .format = "%d", .values = {Int(&RaiseGroupTopLevel, AtLeast(0))}, .count = 1,
     .message = "Error for F 276 in control\n"},
    {.letter = 'F', .number = 277, .format = "%d", .values = {Int(&BedAccumulator, AtLeast(0))}, .count = 1,
     .message = "Error for F 277 in control\n"},
    {.letter = 'F', .number = 278, .format = "%d", .values = {Int(&LevelDifferenceForm, AtLeast(0))}, .count = 1,
     .message = "Error for F 278 in control\n"},
    {.letter = 'F', .number = 279, .format = "%d", .values = {Int(&BedShearSource, AtLeast(0))}, .count = 1,
     .message = "Error for F 279 in control\n"},
    {.letter = 'F', .number = 280, .format = "%d", .values = {Int(&F280Option, AtLeast(0))}, .count = 1,
     .message = "Error for F 280 in control\n"},
    {.letter = 'F', .number = 281, .format = "%d %lf",
     .values = {Int(&BedformViscosityMode, AtLeast(0)), Real(&BedformViscosityFactor, AtLeast(0))}, .count = 2,
     .message = "Error for F 281 in control\n"},
    {.letter = 'F', .number = 282, .format = "%d", .values = {Int(&UpwindPointLevels, AtLeast(0))}, .count = 1,
     .message = "Error for F 282 in control\n"},
    {.letter = 'F', .number = 283, .format = "%d", .values = {Int(&F283Option, AtLeast(0))}, .count = 1,
     .message = "Error for F 283 in control\n"},
    {.letter = 'F', .number = 284, .format = "%d", .values = {Int(&SurfaceStorageMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 284 in control\n"},
    {.letter = 'F', .number = 285, .format = "%d %d",
     .values = {Int(&F285Integer1, AtLeast(0)), Int(&F285Integer2, AtLeast(0))}, .count = 2,
     .message = "Error for F 285 in control\n"},
    {.letter = 'F', .number = 287, .format = "%d", .values = {Int(&DischargeRatingMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 287 in control\n", .after = ReadRatingFactors},
    {.letter = 'F', .number = 289, .format = "%d %d %d %d",
     .values = {Int(&FillRatioSurfaceMethod), Int(&GroundwaterBlockVariant), Int(&F289Integer3),
                Int(&VelocityBlanking)},
     .after = CheckFillRatioIntegers},
    {.letter = 'F', .number = 290, .format = "%lf %lf",
     .values = {Real(&BedformDepthViscosityFactor, AtLeast(0)), Real(&F290Value2)}, .count = 2,
     .message = "Error for F 290 in control\n"},
    {.letter = 'F', .number = 291, .format = "%d %d %d",
     .values = {Int(&SteepBedRelaxation, AtLeast(0)), Int(&SteepBedDiagonal, AtLeast(0)),
                Int(&SteepBedCorrection, AtLeast(0))},
     .count = 3, .message = "Error for F 291 in control\n", .after = WarnSteepBedWithThreads},
    {.letter = 'F', .number = 292, .format = "%d %lf",
     .values = {Int(&PseudoTimeMode, AtLeast(0)), Real(&PseudoTimeStep, AtLeast(1e-20))}, .count = 2,
     .message = "Error for F 292 in control\n"},
    {.letter = 'F', .number = 293, .format = "%d", .values = {Int(&ResidualFileFlag, AtLeast(0))}, .count = 1,
     .message = "Error for F 293 in control\n", .after = CreateResidualFile},
    {.letter = 'F', .number = 294, .format = "%d", .values = {Int(&MaxInspaceTimes, AtLeast(0))}, .count = 1,
     .message = "Error for F 294 in control\n"},
    {.letter = 'F', .number = 295, .format = "%lf", .values = {Real(&RoughnessFactor, AtLeast(0))}, .count = 1,
     .message = "Error for F 295 in control\n"},
    {.letter = 'F', .number = 296, .format = "%d", .values = {Int(&SurfaceTermMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 296 in control\n"},
    {.letter = 'F', .number = 297, .format = "%d", .values = {Int(&UnstrucFormat, Closed(2, 4))}, .count = 1,
     .message = "Error for F 297 in control\n"},
    {.letter = 'F', .number = 298, .format = "%d %lf %lf",
     .values = {Int(&OpenFoamPatchMode, AtLeast(0)), Real(&OpenFoamInletLevel, AtMost(2e20)),
                Real(&OpenFoamOutletLevel, AtMost(2e20))},
     .count = 3, .message = "Error for F 298 in control\n"},
    {.letter = 'F', .number = 299, .format = "%d", .values = {Int(&PointCollapseFlag, AtLeast(0))}, .count = 1,
     .message = "Error for F 299 in control\n"},
    {.letter = 'F', .number = 301, .format = "%lf", .values = {Real(&DivergenceLimit, AtLeast(0))}, .count = 1,
     .message = "Error for F 301 in control\n"},
    {.letter = 'F', .number = 303, .format = "%d", .values = {Int(&F303Value, AtLeast(0))}, .count = 1,
     .message = "Error for F 303 in control\n"},
    {.letter = 'F', .number = 304, .format = "%d", .values = {Int(&F304Option, AtLeast(0))}, .count = 1,
     .message = "Error for F 304 in control\n"},
    {.letter = 'F', .number = 305, .format = "%d", .values = {Int(&SimpleWallLaws, AtLeast(0))}, .count = 1,
     .message = "Error for F 305 in control\n"},
    {.letter = 'F', .number = 306, .format = "%d", .values = {Int(&BedLayersGiven, AtLeast(0))}, .count = 1,
     .message = "Error for F 306 in control\n"},
    {.letter = 'F', .number = 308, .format = "%d", .values = {Int(&FileBlockNumber, AtLeast(0))}, .count = 1,
     .message = "Error for F 308 in control\n", .after = UseOwnBlockNumber},
    {.letter = 'F', .number = 309, .format = "%d", .values = {Int(&InterresMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 309 in control\n"},
    {.letter = 'F', .number = 310, .format = "%d", .values = {Int(&ThicknessCheckMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 310 in control\n"},
    {.letter = 'F', .number = 311, .format = "%d", .values = {Int(&ShallowWaterFlag, AtLeast(0))}, .count = 1,
     .message = "Error for F 311 in control\n"},
    {.letter = 'F', .number = 312, .format = "%d", .values = {Int(&F312Option, AtLeast(0))}, .count = 1,
     .message = "Error for F 312 in control\n"},
    {.letter = 'F', .number = 313, .format = "%d", .values = {Int(&DebugLevel, AtLeast(0))}, .count = 1,
     .message = "Error for F 313 in control\n"},
    {.letter = 'F', .number = 314, .format = "%d %d",
     .values = {Int(&AutoInflowGroup, Closed(0, 1)), Int(&AutoOutflowGroup, Closed(0, 1))}, .count = 2,
     .message = "Error for F 314 in control\n"},
    {.letter = 'F', .number = 315, .format = "%d", .values = {Int(&F315Option, AtLeast(0))}, .count = 1,
     .message = "Error for F 315 in control\n"},
    {.letter = 'F', .number = 316, .format = "%d", .values = {Int(&InterfacePressureCoupling, AtLeast(0))},
     .count = 1, .message = "Error for F 316 in control\n"},
    {.letter = 'F', .number = 317, .format = "%d %d",
     .values = {Int(&EntryIndex, Closed(1, MaxPressureBlock)), Int(&EntryInt, Above(0))}, .count = 2,
     .message = "Error for F 317 in control\n", .after = StoreInletPressureColumn},
    {.letter = 'F', .number = 318, .format = "%d %d",
     .values = {Int(&EntryIndex, Closed(1, MaxPressureBlock)), Int(&EntryInt, Above(0))}, .count = 2,
     .message = "Error for F 318 in control\n", .after = StoreOutletPressureFlag},
    {.letter = 'F', .number = 319, .format = "%d", .values = {Int(&InterfaceNodeLevelExchange, AtLeast(0))},
     .count = 1, .message = "Error for F 319 in control\n"},
    {.letter = 'F', .number = 320, .format = "%d", .values = {Int(&InflowKCopyMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 320 in control\n"},
    {.letter = 'F', .number = 321, .format = "%d", .values = {Int(&F321Value, AtLeast(0))}, .count = 1,
     .message = "Error for F 321 in control\n"},
    {.letter = 'F', .number = 322, .format = "%d %d",
     .values = {Int(&F322Option1, AtLeast(0)), Int(&F322Option2, AtLeast(0))}, .count = 2,
     .message = "Error for F 322 in control\n"},
    {.letter = 'F', .number = 323, .format = "%d", .values = {Int(&SurfaceRegenerateVariant, AtLeast(0))},
     .count = 1, .message = "Error for F 323 in control\n"},
    {.letter = 'F', .number = 324, .format = "%d", .values = {Int(&DivergenceStressFlag, AtLeast(0))}, .count = 1,
     .message = "Error for F 324 in control\n"},
    {.letter = 'F', .number = 325, .format = "%d", .values = {Int(&SlideStopMode, AtLeast(0))}, .count = 1,
     .message = "Error for F 325 in control\n"},
    {.letter = 'F', .number = 326, .format = "%d %lf",
     .values = {Int(&DTaskIterations, AtLeast(0)), Real(&DTaskTimeStep, AtLeast(0))}, .count = 2,
     .message = "Error for F 326 in control\n"},
    {.letter = 'F', .number = 327, .format = "%d", .values = {Int(&ColumnAveragedInvAp, AtLeast(0))}, .count = 1,
     .message = "Error for F 327 in control\n"},
    {.letter = 'F', .number = 328, .format = "%d", .values = {Int(&ModularSolver, AtLeast(0))}, .count = 1,
     .message = "Error for F 328 in control\n"},
    {.letter = 'F', .number = 329, .read = ReadOutputSwitches},
    {.letter = 'F', .number = 330, .format = "%lf %lf",
     .values = {Real(&SlideStrength[0], Closed(0, 1e8)), Real(&SlideStrength[1], Closed(-1e8, 1e8))}, .count = 2,
     .message = "Error for F 330 in control\n"},
    {.letter = 'F', .number = 337, .read = ReadBlockGroupDischarge},
};

// Rows is static, so it does not clash with the array of the same name that holds the lower data
// sets. Its length is taken from the array itself, and the closing check is handed over as a
// function pointer for use after the first pass.
const DataSetTable DataSetsF200to337 = {Rows, std::size(Rows), CheckAfterFirstPass};
