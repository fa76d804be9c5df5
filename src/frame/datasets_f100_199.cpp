// Control data sets F 100 to F 199: values, settings and checks. Failures of F 101 to F 130
// end without a line end, those of F 134 to F 198 with one.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "common/grid_records.h"
#include "common/settings.h"
#include "frame/control_datasets.h"
#include "frame/log.h"

// The failure text of the data sets from F 134 on: the usual words and a line end.
#define ERROR_LINE(n) "Error for F " #n " in control\n"

// F 101: entry 0 is the smallest interval above 0, 1000000 when none is.
static void SetSmallestUnstrucInterval(DataSetContext&)
{
    // The starting value doubles as the answer when no entry qualifies, and since the comparison
    // is strict, an interval of 1000000 or more never replaces it. With F 101 0 20 5 10 the value
    // goes from 1000000 to 20, then to 5, and stays there because 10 is not smaller.
    int smallest = 1000000;
    // The loop starts at 1 because entry 0 holds the result. Were it included, a second F 101 with
    // larger intervals would still find the minimum of the first one. Zero and negative entries
    // are passed over.
    for (int k = 1; k <= 4; ++k)
        if (UnstrucIntervals[k] > 0 && UnstrucIntervals[k] < smallest) smallest = UnstrucIntervals[k];
    // Entry 0 is written on every call, so a repeated F 101 leaves the minimum of its own four
    // values and nothing of the earlier ones.
    UnstrucIntervals[0] = smallest;
}

// F 106: the thickness is accepted by its absolute value, 1e-10 to 100000 m.
static void CheckActiveLayerThickness(DataSetContext& ctx)
{
    // The table row carries no range because a range there would test the signed number and refuse
    // every negative thickness. Only the test uses the absolute value; the setting keeps its sign.
    // So -0.05 is tested as 0.05 and stays stored as -0.05, while 0 lies below 1e-10 and ends the
    // run with the row's message.
    if (!Closed(1e-10, 100000).Holds(std::fabs(ActiveLayerThickness))) ctx.Fail();
}

// F 110: the Rouse limits apply only to the van Rijn reference level that F 60 selects.
static void RequireRijnReferenceLevel(DataSetContext& ctx)
{
    // The mode is tested as it stands when F 110 is read, and the check after the first pass does
    // not repeat it. A mode that becomes 1 only further down the control file therefore comes too
    // late for this data set.
    if (RijnReferenceLevelMode != 1) ctx.Fail();
}

// The copy is taken once per F 113, right after its number is stored. Code that changes
// RhieChowMode later leaves the copy at the number that was read.
static void CopyRhieChowMode(DataSetContext&) { RhieChowModeInput = RhieChowMode; }

// The number of F 120 plays no part here: every accepted value, 0 included, sets the type to 1000.
// A WallLawType set earlier is overwritten.
static void SwitchOffWallLaws(DataSetContext&) { WallLawType = 1000; }

// F 130: the refined range lies inside the structured grid of G 1 (its sizes in force).
static bool RefineRangeFitsGrid()
{
    // Four limits and two order tests are enough: with the first index above 1 and the last one
    // not below it, both ends are at least 2 and at most the grid size. For a grid of 50 by 20
    // lines, 2 50 2 20 is accepted, 1 50 2 20 fails on its first index and 2 51 2 20 on its
    // second. Equal ends, such as 10 10, are accepted.
    return RefineI1 > 1 && RefineI2 <= NoGridLinesI && RefineJ1 > 1 && RefineJ2 <= NoGridLinesJ &&
           RefineI2 >= RefineI1 && RefineJ2 >= RefineJ1;
}

// These limits cannot be ranges in the table, whose bounds are constants: they depend on the grid
// sizes at run time and on the other values of the same data set. The row therefore accepts any
// four integers and leaves the decision to this function.
static void CheckRefineRange(DataSetContext& ctx)
{
    // The sizes used are those known when F 130 is read. With 50 lines in force, an upper index of
    // 80 ends the run here, even if a later G 1 would raise the grid to 100 lines.
    if (!RefineRangeFitsGrid()) ctx.Fail();
}

// F 131: an index 1 to 20, then the cohesion of that sediment size.
static void ReadCohesion(DataSetContext& ctx)
{
    // A hand-written reader is needed because the first number chooses where the second is stored,
    // while a table row can only hold targets fixed beforehand.
    int index = 0;
    // The count is tested first, so the limits are applied only to an index that was really read.
    // They also guard the store into Cohesion below, so a change to them must stay within the size
    // of that array. A number too large for an int does not get this text: Scan itself then fails
    // the row with its default message.
    if (ctx.Scan("%d", &index) != 1 || index < 1 || index > 20)
        FatalExit(1, nullptr, "Error for F 131 in control - index\n");
    // The value goes into a local first, so the table entry is not touched until the cohesion has
    // passed its check.
    double cohesion = -1.0;
    // A missing or unreadable number ends with the same text as a negative one. Zero is accepted,
    // since the lower bound is closed.
    if (ctx.Scan("%lf", &cohesion) != 1 || !AtLeast(0).Holds(cohesion))
        FatalExit(1, nullptr, "Error for F 131 in control - negative cohesion\n");
    // Each F 131 sets one entry, so several sizes need several data sets; F 131 3 0.5 changes
    // Cohesion[3] alone. If an index is repeated, the last data set counts.
    Cohesion[index] = cohesion;
}

// F 139: the side bound first takes the bed bound, then its own second value.
static void ReadSideUplus(DataSetContext& ctx)
{
    WallUplusSide = WallUplusBed;
    // Reading goes on where the generic read of the bed bound stopped, so this must run after it.
    // The values are split over two reads so that each failure can name its own parameter: the
    // row's message speaks of the first, this text of the second. The second value is required,
    // and 0 is accepted.
    if (ctx.Scan("%lf", &WallUplusSide) != 1 || !AtLeast(0).Holds(WallUplusSide))
        FatalExit(1, nullptr, "Error for F 139 in control, 2nd. parameter\n");
}

// F 130 again once G 1 is final: a G 1 after F 130 may have made the grid smaller. RefineI1 is
// above 1 once F 130 was accepted and 0 without it.
static void CheckRefineRangeAgainstFinalGrid()
{
    // For example, F 130 2 40 2 10 passes while the grid has 50 lines in the first direction, but
    // if a later G 1 sets 30, then 40 exceeds 30 and the run ends here. The hook receives no
    // DataSetContext, so it cannot call Fail and spells out the row's default text and exit code
    // itself.
    if (RefineI1 != 0 && !RefineRangeFitsGrid()) FatalExit(1, nullptr, "Error for F 130 in control");
}

// Values are stored through untyped pointers, so the conversions in a format must match its values
// in number, order and type: %d for Int, %lf for Real. The count equals the number of values in
// each row with a format, which makes all of them required. A row without a message gets the
// default text without a line end. Designated initializers must follow the member order of
// DataSetRow, so message comes before read and after. A value without a range accepts any number
// its type can hold.
static const DataSetRow Rows[] = {
    {.letter = 'F', .number = 101, .format = "%d %d %d %d",
     .values = {Int(&UnstrucIntervals[1]), Int(&UnstrucIntervals[2]), Int(&UnstrucIntervals[3]),
                Int(&UnstrucIntervals[4])},
     .count = 4, .after = SetSmallestUnstrucInterval},
    {.letter = 'F', .number = 102, .format = "%d", .values = {Int(&MinimumDepthMode, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 103, .format = "%d", .values = {Int(&RoughnessLayerRule, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 104, .format = "%d", .values = {Int(&IsolatedCellDiagonal, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 105, .format = "%d", .values = {Int(&SurfaceUpdateInterval, Above(0))}, .count = 1},
    {.letter = 'F', .number = 106, .format = "%lf", .values = {Real(&ActiveLayerThickness)}, .count = 1,
     .after = CheckActiveLayerThickness},
    {.letter = 'F', .number = 109, .format = "%lf %lf %lf",
     .values = {Real(&SlopeParam1, AtLeast(0)), Real(&SlopeParam2, AtLeast(0)), Real(&SlopeParam3, Closed(0, 1))},
     .count = 3},
    {.letter = 'F', .number = 110, .format = "%lf %lf",
     .values = {Real(&RouseExponentLimit, AtLeast(0)), Real(&RouseFactorMin, Closed(0, 1))}, .count = 2,
     .after = RequireRijnReferenceLevel},
    {.letter = 'F', .number = 111, .format = "%d", .values = {Int(&FixedBedConcentration, Closed(0, 1))}, .count = 1},
    {.letter = 'F', .number = 112, .format = "%d", .values = {Int(&RegenerateGridOnRead, Closed(0, 100))}, .count = 1},
    {.letter = 'F', .number = 113, .format = "%d", .values = {Int(&RhieChowMode, Closed(0, 100))}, .count = 1,
     .after = CopyRhieChowMode},
    {.letter = 'F', .number = 114, .format = "%d", .values = {Int(&PressureGradientScheme, Closed(0, 100))}, .count = 1},
    {.letter = 'F', .number = 115, .format = "%d", .values = {Int(&VegetationMode, Closed(0, 500))}, .count = 1},
    {.letter = 'F', .number = 116, .format = "%d", .values = {Int(&Surface2DMethod, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 120, .format = "%d", .values = {Int(&NoWallLaws, AtLeast(0))}, .count = 1,
     .after = SwitchOffWallLaws},
    {.letter = 'F', .number = 121, .format = "%d", .values = {Int(&TurbulenceSourceVariant, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 125, .format = "%d", .values = {Int(&F125Value, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 126, .format = "%d", .values = {Int(&NoConnectionSources, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 128, .format = "%d", .values = {Int(&SurfacePressureMode)}, .count = 1},
    {.letter = 'F', .number = 129, .format = "%d", .values = {Int(&GeodataWeighting, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 130, .format = "%d %d %d %d",
     .values = {Int(&RefineI1), Int(&RefineI2), Int(&RefineJ1), Int(&RefineJ2)}, .count = 4,
     .after = CheckRefineRange},
    {.letter = 'F', .number = 131, .read = ReadCohesion},
    {.letter = 'F', .number = 132, .format = "%lf", .values = {Real(&SurfaceFroudeLimit, AtLeast(0))}, .count = 1,
     .message = "Error for F 132 in control - negative value\n"},
    {.letter = 'F', .number = 134, .format = "%d", .values = {Int(&NoBedLayers, Closed(2, 50))}, .count = 1,
     .message = ERROR_LINE(134)},
    {.letter = 'F', .number = 135, .format = "%d", .values = {Int(&SurfaceSlopeSource, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(135)},
    {.letter = 'F', .number = 136, .format = "%lf", .values = {Real(&SingleLayerPressureLimit, AtLeast(0))},
     .count = 1, .message = ERROR_LINE(136)},
    {.letter = 'F', .number = 137, .format = "%d", .values = {Int(&MultiNeighbourCells, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(137)},
    {.letter = 'F', .number = 138, .format = "%lf", .values = {Real(&MinimumK, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(138)},
    {.letter = 'F', .number = 139, .format = "%lf", .values = {Real(&WallUplusBed, AtLeast(0))}, .count = 1,
     .message = "Error for F 139 in control, 1st. parameter\n", .after = ReadSideUplus},
    {.letter = 'F', .number = 140, .format = "%d", .values = {Int(&F140Value, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(140)},
    {.letter = 'F', .number = 141, .format = "%lf", .values = {Real(&F141Value, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(141)},
    {.letter = 'F', .number = 143, .format = "%d", .values = {Int(&PressureStatisticsMode, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(143)},
    {.letter = 'F', .number = 144, .format = "%d %lf",
     .values = {Int(&BedSlopeCorrectionMode, AtLeast(0)), Real(&BedSlopeCorrectionCoef)}, .count = 2,
     .message = ERROR_LINE(144)},
    {.letter = 'F', .number = 147, .format = "%d %d %d %lf %lf %lf",
     .values = {Int(&ExtrapolationIterations, AtLeast(0)), Int(&GridChangeCopyMode), Int(&GridInterpolationMode),
                Real(&ExtrapolationFactorU, AtLeast(0)), Real(&ExtrapolationFactorK, AtLeast(0)),
                Real(&ExtrapolationFactorEps, AtLeast(0))},
     .count = 6, .message = ERROR_LINE(147)},
    {.letter = 'F', .number = 148, .format = "%lf", .values = {Real(&F148Value, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(148)},
    {.letter = 'F', .number = 149, .format = "%lf %lf",
     .values = {Real(&BedViscosityFactor, AtLeast(0)), Real(&ViscosityFactor, AtLeast(0))}, .count = 2,
     .message = ERROR_LINE(149)},
    {.letter = 'F', .number = 150, .format = "%d %d",
     .values = {Int(&F150Integer1, AtLeast(0)), Int(&F150Integer2, AtLeast(0))}, .count = 2,
     .message = ERROR_LINE(150)},
    {.letter = 'F', .number = 152, .format = "%d", .values = {Int(&CoarseGridLevels, Closed(0, 10))}, .count = 1,
     .message = ERROR_LINE(152)},
    {.letter = 'F', .number = 153, .format = "%d", .values = {Int(&ResidualFieldFlag, Closed(0, 10))}, .count = 1,
     .message = ERROR_LINE(153)},
    {.letter = 'F', .number = 154, .format = "%d %lf",
     .values = {Int(&PointLevelSmoothing, AtLeast(0)), Real(&PointLevelSmoothingFactor)}, .count = 2,
     .message = ERROR_LINE(154)},
    {.letter = 'F', .number = 156, .format = "%d", .values = {Int(&PauseFlag, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(156)},
    {.letter = 'F', .number = 157, .format = "%d", .values = {Int(&FluxCorrectionVariant, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(157)},
    {.letter = 'F', .number = 159, .format = "%d %d %d %d %d",
     .values = {Int(&WetMapCleaning, AtLeast(0)), Int(&ChannelDeepeningMode, AtLeast(0)),
                Int(&WetMapMaximum, AtLeast(0)), Int(&WetMapRepeat, AtLeast(0)), Int(&WetMapFinalPass, AtLeast(0))},
     .count = 5, .message = ERROR_LINE(159) "Default F 159: 1 0 0 1 0\n"},
    {.letter = 'F', .number = 160, .format = "%d", .values = {Int(&F160Option, AtLeast(0))}, .count = 1,
     .message = ERROR_LINE(160)},
    {.letter = 'F', .number = 162, .format = "%lf", .values = {Real(&MinimumColumnDepth)}, .count = 1,
     .message = ERROR_LINE(162)},
    {.letter = 'F', .number = 163, .format = "%d", .values = {Int(&ErosionLimitMode)}, .count = 1,
     .message = ERROR_LINE(163)},
    {.letter = 'F', .number = 164, .format = "%d", .values = {Int(&SolverType)}, .count = 1,
     .message = ERROR_LINE(164)},
    {.letter = 'F', .number = 165, .format = "%d", .values = {Int(&F165Option)}, .count = 1,
     .message = ERROR_LINE(165)},
    {.letter = 'F', .number = 166, .format = "%d", .values = {Int(&RegenerateAfterSurface)}, .count = 1,
     .message = ERROR_LINE(166)},
    {.letter = 'F', .number = 168, .format = "%d", .values = {Int(&MultigridMode)}, .count = 1,
     .message = ERROR_LINE(168)},
    {.letter = 'F', .number = 169, .format = "%d %lf", .values = {Int(&HidingMode), Real(&HidingExponent)},
     .count = 2, .message = ERROR_LINE(169)},
    {.letter = 'F', .number = 170, .format = "%d", .values = {Int(&CoupledSolverMode)}, .count = 1,
     .message = ERROR_LINE(170)},
    {.letter = 'F', .number = 171, .format = "%d", .values = {Int(&PressureCouplingMethod)}, .count = 1,
     .message = ERROR_LINE(171)},
    {.letter = 'F', .number = 172, .format = "%d %lf %lf",
     .values = {Int(&BedformShearMode, AtLeast(0)), Real(&BedformShearLimit), Real(&BedformShearExponent)},
     .count = 3, .message = ERROR_LINE(172)},
    {.letter = 'F', .number = 174, .format = "%d", .values = {Int(&CyclicInterval)}, .count = 1,
     .message = ERROR_LINE(174)},
    {.letter = 'F', .number = 175, .format = "%lf", .values = {Real(&SurfaceRelaxation)}, .count = 1,
     .message = ERROR_LINE(175)},
    {.letter = 'F', .number = 176, .format = "%d %lf", .values = {Int(&ExtraExchangeMode), Real(&ExtraExchangeCoef)},
     .count = 2, .message = ERROR_LINE(176)},
    {.letter = 'F', .number = 177, .format = "%d", .values = {Int(&F177Value)}, .count = 1,
     .message = ERROR_LINE(177)},
    {.letter = 'F', .number = 178, .format = "%d", .values = {Int(&SurfaceSmoothingMode)}, .count = 1,
     .message = ERROR_LINE(178)},
    {.letter = 'F', .number = 179, .format = "%d %d", .values = {Int(&SurfaceTfsOption1), Int(&SurfaceTfsOption2)},
     .count = 2, .message = ERROR_LINE(179)},
    {.letter = 'F', .number = 180, .format = "%d", .values = {Int(&ContinuityDefectVariant)}, .count = 1,
     .message = ERROR_LINE(180)},
    {.letter = 'F', .number = 181, .format = "%d", .values = {Int(&GravityTermMode)}, .count = 1,
     .message = ERROR_LINE(181)},
    {.letter = 'F', .number = 182, .format = "%d", .values = {Int(&ConcRijnVariant)}, .count = 1,
     .message = ERROR_LINE(182)},
    {.letter = 'F', .number = 183, .format = "%d", .values = {Int(&DebugDumpMode)}, .count = 1,
     .message = ERROR_LINE(183)},
    {.letter = 'F', .number = 184, .format = "%d", .values = {Int(&MinimumCouplingArea)}, .count = 1,
     .message = ERROR_LINE(184)},
    {.letter = 'F', .number = 185, .format = "%d %lf", .values = {Int(&WallFactorMode), Real(&WallFactor)},
     .count = 2, .message = ERROR_LINE(185)},
    {.letter = 'F', .number = 186, .format = "%d", .values = {Int(&EpsilonVerticalLines)}, .count = 1,
     .message = ERROR_LINE(186)},
    {.letter = 'F', .number = 187, .format = "%d", .values = {Int(&BoundaryLevelMode)}, .count = 1,
     .message = ERROR_LINE(187)},
    // -1 flagged blocks, 0 all, k the block record k
    {.letter = 'F', .number = 188, .format = "%d",
     .values = {Int(&MorphologyRegion, Closed(-1, MaxBlockRecords - 1))}, .count = 1,
     .message = ERROR_LINE(188)},
    {.letter = 'F', .number = 191, .format = "%lf", .values = {Real(&SegmentTolerance)}, .count = 1,
     .message = ERROR_LINE(191)},
    {.letter = 'F', .number = 192, .format = "%lf", .values = {Real(&GroundwaterDepthScale)}, .count = 1,
     .message = ERROR_LINE(192)},
    {.letter = 'F', .number = 193, .format = "%lf", .values = {Real(&MinimumSurfaceArea)}, .count = 1,
     .message = ERROR_LINE(193)},
    {.letter = 'F', .number = 198, .format = "%d", .values = {Int(&BedSlopeLimitFlag)}, .count = 1,
     .message = ERROR_LINE(198)},
};

// Taking the size from the array keeps it right when rows are added or removed. The hook repeats
// the F 130 check only, so another check that depends on a later data set has to be added to that
// function. A const object at namespace scope is local to its file unless an extern declaration
// precedes it, so other files can reach the table only through such a declaration.
const DataSetTable DataSetsF100to199 = {Rows, std::size(Rows), CheckRefineRangeAgainstFinalGrid};
