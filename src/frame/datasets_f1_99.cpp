// Control data sets F 1 to F 99: values, settings and checks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/settings.h"
#include "frame/control_datasets.h"
#include "grid/grid_generator.h"
#include "frame/log.h"

// Tables that these data sets fill by index hold every entry they can name.
static_assert(BedConcentrationFlagCount >= 6, "F 30 stores six flags");
// The highest slot SetScalarSchemes writes is ConvectionScheme[9], so ten slots are the least that
// will do. Without this bound the assignment there would run past the end of the array.
static_assert(EquationSlots > 9, "F 63 sets convection schemes 8 and 9");
// Ten components take the indexes 0 to 9, with index 0 being the one F 67 turns into temperature.
// Whoever raises the upper limit in the F 50 row has to keep it within MaxWQComponents.
static_assert(MaxWQComponents >= 10, "F 50 allows ten components");
// The comparison is strict so that index 50 exists next to index 0 when all fifty sizes are used.
// The limit it guards is the one on NoSizes in the F 79 row.
static_assert(MaxSizeSlots > 50, "F 79 allows fifty sediment sizes");
// The F 52 row writes Wind[0], Wind[1] and Wind[2] through fixed addresses, and CheckWindDirection
// takes the last two as the direction.
static_assert(WindValueCount == 3, "F 52 reads three wind values");

// The range test of one value, for the data sets read by hand.
static bool ValueHolds(const DataSetValue& v)
{
    // The target is an untyped pointer, so the type letter alone decides the cast. It must agree
    // with the variable behind the pointer, or the bytes are read as the wrong type.
    if (v.type == 'd') return v.range.Holds(*static_cast<const int*>(v.target));
    // Everything that is not 'd' is read as a double, so only integer and real values may be
    // passed in; a letter setting is a single character and does not fit here.
    return v.range.Holds(*static_cast<const double*>(v.target));
}

// F 2: the characters after the number up to the line end, at most 20; position 0 is normally
// the separating blank.
static void ReadTaskLetters(DataSetContext& ctx)
{
    // Blanking first means that a shorter string leaves blanks behind it and no letters of an
    // earlier F 2. The sizeof covers the whole buffer only while RunChoice is declared as an
    // array; for a pointer it would be the size of the pointer.
    std::memset(RunChoice, ' ', sizeof RunChoice);
    ReadCharacterString(ctx.file, RunChoice, 0, RunChoiceLength - 1);
}

// F 5: an angle in degrees, kept as its sine.
static void ReadAngleSine(DataSetContext& ctx)
{
    // The angle goes into a local variable, because the setting holds the sine and must keep its
    // old value when no number can be read.
    double angle = 0.0;
    // An end of input, which scanf-like calls report as a negative number, is turned into 0 here,
    // so valuesRead is either 0 or 1.
    ctx.valuesRead = ctx.Scan("%lf", &angle) == 1 ? 1 : 0;
    // std::sin expects radians, hence the factor pi/180. With F 5 30 the argument is about 0.5236
    // and the stored sine about 0.5.
    if (ctx.valuesRead == 1) F5AngleSine = std::sin(3.1415926535897 * angle / 180.0);
}

// F 7: option letters in positions 1 to 8; each stored letter sets its flag, F and S are refused.
static void ReadOptionLetters(DataSetContext& ctx)
{
    // Letters are kept from position 1 on, so position 0 of RunOptions is left alone. Only the
    // letters are blanked: a flag set by an earlier F 7 stays set, and several F 7 data sets
    // therefore add up.
    std::memset(RunOptions + 1, ' ', 8);
    // The result is the last position filled, which bounds the loop below; when nothing is stored
    // the loop must not find a position to look at.
    const int last = ReadCharacterString(ctx.file, RunOptions, 1, 8);
    bool refused = false;
    for (int p = 1; p <= last; ++p) {
        switch (RunOptions[p]) {
        case 'N': RunOptionN = 1; break;
        case 'B': ConcRijnVariant = 1; break;
        case 'V': RunOptionV = 1; break;
        case 'I': RunOptionI = 1; break;
        // A and C work the other way round from most letters here: they clear a flag to 0, so
        // leaving the letter out keeps whatever value the flag has.
        case 'A': RunOptionA = 0; break;
        case 'Z': RunOptionZ = 1; break;
        case 'X': RunOptionX = 1; break;
        case 'C': RunOptionC = 0; break;
        // P and G write the same setting, and the letters are taken from left to right, so the
        // later one counts: "PG" ends with mode 2, "GP" with mode 1.
        case 'P': ExtraFrictionMode = 1; break;
        case 'G': ExtraFrictionMode = 2; break;
        case 'E': FlowDirectionRepair = 1; break;
        // The refusal is only noted here and acted on after the loop, so the position of F or S
        // among the other letters makes no difference.
        case 'F': case 'S': refused = true; break;
        // Blanks and letters without a meaning are passed over without a message.
        default: break;
        }
    }
    if (refused) FatalExit(-1, nullptr, "Error for F 7 data set in control file\n");
}

// F 16: the bed roughness is also that of the logarithmic inflow profile (F 202 may change it).
static void CopyInflowRoughness(DataSetContext& ctx)
{
    // Without a number on the data set the inflow roughness must not change. The copy is made at
    // the moment F 16 is read, so an F 202 read earlier loses its roughness to this one, while one
    // read later replaces it.
    if (ctx.valuesRead == 1) LogInflowRoughness = Roughness;
}

static void ReportSedimentSOU(DataSetContext&)
{
    AppendToLog("Using SOU scheme for sediment calculations\n");
}

// F 33: both values are needed; the ranges are tested once both are known.
static void CheckTimeStepAndIterations(DataSetContext&)
{
    // The lower limit differs from that of F 17, which sets the same TimeStep but wants at least
    // 1e-10. Zero inner iterations are accepted; only a negative number ends the run.
    if (!AtLeast(1e-20).Holds(TimeStep) || InnerIterations < 0)
        FatalExit(1, nullptr, "Error for F 33 in control");
}

// F 36: the free-surface methods 1 and 11 to 17 need the gravity term; 11 its flux correction.
static void SetFreeSurfaceOptions(DataSetContext& ctx)
{
    // FreeSurfaceMethod may still hold a value from before when nothing was read, and the settings
    // below must not be derived from that.
    if (ctx.valuesRead < 1) return;
    const int m = FreeSurfaceMethod;
    // Methods outside these ranges leave GravityTermMode as it is, and nothing here sets it back.
    // F 36 1 followed by F 36 2 thus keeps the gravity term on.
    if (m == 1 || (m >= 11 && m <= 17)) GravityTermMode = 1;
    // Method 11 passes both tests: it gets the gravity term from the line above and the flux
    // correction from this one, whereas method 12 gets the gravity term alone.
    if (m == 11) FluxCorrectionVariant = 30;
}

// F 41 and F 42: of the depth below the bed and the fixed level, the one read last decides.
static void UseNonErodibleDepth(DataSetContext& ctx)
{
    // The mode carries the number of the data set that supplied the value. It changes only after a
    // successful read, so an F 41 without a number does not take over from an F 42 given before.
    if (ctx.valuesRead == 1) NonErodibleLevelMode = 41;
}
static void UseNonErodibleLevel(DataSetContext& ctx)
{
    if (ctx.valuesRead == 1) NonErodibleLevelMode = 42;
}

// F 47: the search range follows when it can be read.
static void ReadOptionalSearchRange(DataSetContext& ctx)
{
    // The order of the two tests matters, because Scan consumes input: the second number may only
    // be looked for once the first has been found. A missing range is no error, and valuesRead
    // then stays at 1.
    if (ctx.valuesRead == 1 && ctx.Scan("%lf", &GeodataSearchRange) == 1) ctx.valuesRead = 2;
}

// F 51 and F 80: a Coriolis parameter switches the Coriolis sources on.
static void SwitchCoriolisOn(DataSetContext& ctx)
{
    // The test is for at least one value since F 51 supplies one and F 80 two. The value itself is
    // not looked at, so a parameter of 0 turns the flag on as well.
    if (ctx.valuesRead >= 1) CoriolisFlag = 1;
}

// F 52: the wind direction vector has abs(x) + abs(y) at most 2.
static void CheckWindDirection(DataSetContext& ctx)
{
    // The comparison is negated, and not written as a test for more than 2, so that a NaN is
    // refused too: every comparison with NaN is false. A direction of 0.7 and 0.7 gives 1.4 and
    // passes; 1.5 and -1 gives 2.5 and fails.
    if (!(std::fabs(Wind[1]) + std::fabs(Wind[2]) <= 2.0)) ctx.Fail();
}

// F 58: ten values, more than one row holds.
static void ReadGridCornerOptions(DataSetContext& ctx)
{
    // Reading stops at the first number that cannot be read. The settings after it keep their
    // earlier values, which is why a shorter data set is possible here.
    const int n = ctx.Scan("%d %d %d %d %lf %lf %lf %lf %lf %lf", &F58Integer1, &F58Integer2,
                              &F58Integer3, &SurfaceCornerInterpolation, &F58Value5, &F58Value6, &F58Value7,
                              &F58Value8, &F58Value9, &F58Value10);
    // A negative result means the end of the input came before any number; it is counted as no
    // values read.
    ctx.valuesRead = n < 0 ? 0 : n;
    // The order follows the ten targets of the Scan call, each paired with its range. A value
    // added to one of the two lists has to be added to the other, or it is stored untested.
    const DataSetValue values[] = {
        Int(&F58Integer1, Closed(0, 1)), Int(&F58Integer2, Closed(0, 1)), Int(&F58Integer3, Closed(0, 1)),
        Int(&SurfaceCornerInterpolation, Closed(0, 1)), Real(&F58Value5, AtLeast(0)),
        Real(&F58Value6, Closed(0, 5)), Real(&F58Value7, Closed(0, 5)), Real(&F58Value8, Closed(-1e-4, 5)),
        Real(&F58Value9, Closed(-1e-4, 5)), Real(&F58Value10, AtLeast(0))};
    // All ten settings are tested, also those the data set did not reach. Their present values
    // therefore have to lie in the ranges as well.
    for (const DataSetValue& v : values)
        if (!ValueHolds(v)) ctx.Fail();
}

// F 63: second-order scalars 1 also convect equations 8 and 9 second order.
static void SetScalarSchemes(DataSetContext& ctx)
{
    // Other values of F 63, such as 0 or 2, leave both schemes as they stand. The test of
    // valuesRead keeps a 1 from earlier input from acting again after a failed read.
    if (ctx.valuesRead == 1 && SecondOrderScalars == 1) ConvectionScheme[8] = ConvectionScheme[9] = 1;
}

// F 64: a value that no generator family builds is refused; the algorithms that build no top
// cell clear its flag.
static void SetTopCellFlag(DataSetContext& ctx)
{
    const int a = GridAlgorithm;
    // The row already limits the value to 0 to 500, but there are gaps inside that range, for
    // instance 16 to 29. Those are caught here, before a grid is built with them.
    if (ctx.valuesRead == 1 && !GridAlgorithmBuildsCells(a))
        FatalExit(1, nullptr,
                  "Error for F 64 in control: the grid algorithm %d does not exist, accepted are 0 to 15, 30 to 33,"
                  " 35 to 38 and 100 to 500\n", a);
    // F 64 11 clears the flag, F 64 2 leaves it. The flag is never set back to 1 here, so it stays
    // cleared when a second F 64 names another algorithm.
    if (ctx.valuesRead == 1 && (a == 3 || a == 4 || a == 8 || (a >= 10 && a <= 13) || a == 33 || a == 38 ||
                                (a >= 100 && a <= 500)))
        TopCellFlag = 0;
}

// F 65: the nest-link and connecting-surface capacities are at least 2.
static void RaiseLinkCapacities(DataSetContext&)
{
    // These two capacities have no range in the F 65 row, since a low number is raised and not
    // refused: 0 becomes 2, 5 stays 5. The first three numbers of the row have minimum values that
    // are enforced as ranges.
    if (MaxNestLinks < 2) MaxNestLinks = 2;
    if (MaxConnectingSurfaces < 2) MaxConnectingSurfaces = 2;
}

// F 67: component 0 becomes the water temperature, so at least one component exists.
static void MakeTemperatureComponent(DataSetContext& ctx)
{
    // With F 67 0, or without a number, neither the name nor the count of components is touched.
    if (ctx.valuesRead < 1 || TemperatureComponent != 1) return;
    // snprintf writes at most WQComponentNameLength characters including the terminating zero, so
    // the blank-padded name cannot overrun its entry.
    std::snprintf(WQComponentName[0], WQComponentNameLength, "%s", "Temperature        ");
    // A larger count is kept: with F 50 4 it stays at 4. An F 50 read after F 67 stores its own
    // count over this one.
    if (NoComponents < 1) NoComponents = 1;
}

// Giving a reference temperature in F 75 is enough to request the buoyancy; no separate switch is
// needed on that data set.
static void SwitchTemperatureBuoyancyOn(DataSetContext&) { TemperatureBuoyancy = 1; }

// F 86 and F 94 set each other's depth limits.
static void SetDepthLimitsFromDry(DataSetContext&)
{
    // The two data sets overwrite each other, so the later one decides. F 86 0.04 gives a shallow
    // limit of 0.04 and a minimum depth of 0.01, replacing both numbers of an F 94 read before it.
    ShallowDepthLimit = DryDepthLimit;
    MinimumDepth = 0.25 * DryDepthLimit;
}
static void SetDryDepthFromShallow(DataSetContext&) { DryDepthLimit = ShallowDepthLimit; }

static void SwitchSupercriticalAveragingOn(DataSetContext&) { SupercriticalAveraging = 1; }

static void UseShallowFriction(DataSetContext&)
{
    // A mode chosen with F 92 before F 95 is respected unless it was 0. An F 92 that comes after F
    // 95 stores its own value over the 2 set here.
    if (ShallowWallMode == 0) ShallowWallMode = 2;
}

// A row either names a read function that does its own scanning, or a format whose conversions
// must match the values in number, order and type. Some settings appear in more than one row, and
// the data set read last decides: F 17 and F 33 share TimeStep, F 22 and F 25 the first two
// values, F 51 and F 80 the Coriolis parameter. The designated initializers have to keep the order
// in which the members are declared.
static const DataSetRow Rows[] = {
    {.letter = 'F', .number = 1, .format = " %c", .values = {Letter(&DebugLetter)}},
    {.letter = 'F', .number = 2, .read = ReadTaskLetters},
    {.letter = 'F', .number = 3, .format = "%lf", .values = {Real(&F3Value)}},
    {.letter = 'F', .number = 4, .format = "%lf %d %lf",
     .values = {Real(&MorphologyFactor), Int(&SedimentIterations), Real(&MorphologyTolerance)}},
    {.letter = 'F', .number = 5, .read = ReadAngleSine},
    {.letter = 'F', .number = 6, .format = "%lf %lf %lf",
     .values = {Real(&RijnRefConcCoef), Real(&RijnShearExponent), Real(&RijnParticleExponent)}},
    {.letter = 'F', .number = 7, .read = ReadOptionLetters},
    {.letter = 'F', .number = 8, .format = "%lf", .values = {Real(&F8Value, Closed(0, 1))}},
    {.letter = 'F', .number = 9, .format = "%lf", .values = {Real(&F9Value, Closed(0.1, 10))}},
    {.letter = 'F', .number = 10, .format = " %c", .values = {Letter(&SedimentFormula, "AEIMRSXY")}},
    {.letter = 'F', .number = 11, .format = "%lf %lf",
     .values = {Real(&SedimentDensity, Closed(1, 10)), Real(&CriticalShields, AtMost(1))}},
    {.letter = 'F', .number = 12, .format = "%lf", .values = {Real(&F12Value, AboveAtMost(0, 5))}},
    {.letter = 'F', .number = 13, .format = "%lf", .values = {Real(&F13Value, Closed(0, 5))}},
    {.letter = 'F', .number = 14, .format = "%lf", .values = {Real(&ArtificialViscosity, Closed(0, 5e10))}},
    {.letter = 'F', .number = 15, .format = "%d", .values = {Int(&WallLawType, Closed(0, 20))}},
    {.letter = 'F', .number = 16, .format = "%lf", .values = {Real(&Roughness, Closed(-3, 10))},
     .after = CopyInflowRoughness},
    {.letter = 'F', .number = 17, .format = "%lf", .values = {Real(&TimeStep, AtLeast(1e-10))}},
    {.letter = 'F', .number = 18, .format = "%lf", .values = {Real(&SedimentBuoyancyFactor, Closed(1e-4, 100))}},
    {.letter = 'F', .number = 19, .format = "%lf", .values = {Real(&F19Value, Closed(0, 10))}},
    {.letter = 'F', .number = 20, .format = "%d", .values = {Int(&RunChoicePasses, Above(0))}},
    {.letter = 'F', .number = 21, .format = "%lf", .values = {Real(&RhieChowRelaxation, Closed(-1, 20))}},
    {.letter = 'F', .number = 22, .format = "%lf %lf",
     .values = {Real(&F25Fraction1, Closed(0.001, 1)), Real(&F25Value2, Closed(-1, 10))}},
    {.letter = 'F', .number = 23, .format = "%lf %lf",
     .values = {Real(&AcceleratedDeposition, Closed(0, 1)), Real(&AcceleratedDepositionValue, AtLeast(0))}},
    {.letter = 'F', .number = 24, .format = "%d", .values = {Int(&TurbulenceModel, Closed(0, 20))}},
    {.letter = 'F', .number = 25, .format = "%lf %lf %lf %lf %d",
     .values = {Real(&F25Fraction1, Closed(0.001, 1)), Real(&F25Value2, Closed(-1, 10)),
                Real(&F25Fraction3, Closed(0.001, 1)), Real(&F25Fraction4, Closed(0.001, 1)),
                Int(&F25Integer, Closed(0, 7))}},
    {.letter = 'F', .number = 26, .format = "%lf", .values = {Real(&SolidFraction, Closed(0, 15))}},
    {.letter = 'F', .number = 27, .format = "%d", .values = {Int(&SedimentSOU, Closed(0, 10))},
     .after = ReportSedimentSOU},
    {.letter = 'F', .number = 28, .format = "%d %d %d %lf",
     .values = {Int(&F28Integer1, Closed(0, 1)), Int(&F28Integer2, AtLeast(0)), Int(&F28Integer3, AtLeast(0)),
                Real(&F28Value, Closed(0, 100))}},
    {.letter = 'F', .number = 30, .format = "%d %d %d %d %d %d ",
     .values = {Int(&BedConcentrationFlags[0], Closed(0, 6)), Int(&BedConcentrationFlags[1], Closed(0, 6)),
                Int(&BedConcentrationFlags[2], Closed(0, 6)), Int(&BedConcentrationFlags[3], Closed(0, 6)),
                Int(&BedConcentrationFlags[4], Closed(0, 6)), Int(&BedConcentrationFlags[5], Closed(0, 6))}},
    {.letter = 'F', .number = 31, .format = "%lf %lf ",
     .values = {Real(&F31Value1, Closed(0, 10)), Real(&F31Value2, Closed(0, 10))}},
    {.letter = 'F', .number = 32, .format = "%lf ", .values = {Real(&F32Value, Closed(0, 1000))}},
    {.letter = 'F', .number = 33, .format = "%lf %d", .values = {Real(&TimeStep), Int(&InnerIterations)},
     .count = 2, .message = "Two numbers are required on F 33 data set\n", .after = CheckTimeStepAndIterations},
    {.letter = 'F', .number = 34, .format = "%lf", .values = {Real(&ArtEddyVisc, AtLeast(0))}},
    {.letter = 'F', .number = 35, .format = "%lf", .values = {Real(&F35Value, Closed(0, 1))}},
    {.letter = 'F', .number = 36, .format = "%d", .values = {Int(&FreeSurfaceMethod, Closed(0, 200))},
     .after = SetFreeSurfaceOptions},
    {.letter = 'F', .number = 37, .format = "%d", .values = {Int(&FlagTSC, Closed(0, 3))}},
    {.letter = 'F', .number = 38, .format = "%lf", .values = {Real(&LargeResidualFactor, AtLeast(0))}},
    {.letter = 'F', .number = 39, .format = "%lf", .values = {Real(&F39Value, AtLeast(0))}},
    {.letter = 'F', .number = 40, .format = "%lf", .values = {Real(&DensityDampingFactor, Closed(0, 10))}},
    {.letter = 'F', .number = 41, .format = "%lf", .values = {Real(&NonErodibleDepth, Closed(0, 10000))},
     .after = UseNonErodibleDepth},
    {.letter = 'F', .number = 42, .format = "%lf", .values = {Real(&NonErodibleLevel, Closed(-10000, 10000))},
     .after = UseNonErodibleLevel},
    {.letter = 'F', .number = 47, .format = "%lf", .values = {Real(&GeodataSnapDistance, AtLeast(0))},
     .after = ReadOptionalSearchRange},
    {.letter = 'F', .number = 48, .format = "%d", .values = {Int(&OutputCode, Closed(0, 100))}},
    {.letter = 'F', .number = 50, .format = "%d", .values = {Int(&NoComponents, Closed(0, 10))}},
    {.letter = 'F', .number = 51, .format = "%lf", .values = {Real(&CoriolisParameter, Closed(-2, 2))},
     .after = SwitchCoriolisOn},
    {.letter = 'F', .number = 52, .format = "%lf %lf %lf",
     .values = {Real(&Wind[0], Closed(1e-7, 1000)), Real(&Wind[1]), Real(&Wind[2])}, .count = 3,
     .after = CheckWindDirection},
    {.letter = 'F', .number = 53, .format = "%d %d %d %d",
     .values = {Int(&ResultsInterval, Above(0)), Int(&F53Integer2), Int(&F53Integer3, Above(0)),
                Int(&TimeoInterval, Above(0))},
     .count = 4},
    {.letter = 'F', .number = 54, .format = "%lf", .values = {Real(&TransientConvergence, AtLeast(0))}},
    {.letter = 'F', .number = 56, .format = "%d %lf",
     .values = {Int(&BedSlopePasses, AtLeast(0)), Real(&CriticalBedSlope, Closed(0.01, 50))}, .count = 2},
    {.letter = 'F', .number = 58, .read = ReadGridCornerOptions},
    {.letter = 'F', .number = 60, .format = "%d %d",
     .values = {Int(&RijnReferenceLevelMode, Closed(0, 10)), Int(&F60Integer2, Closed(0, 10))}, .count = 2},
    {.letter = 'F', .number = 61, .format = "%lf", .values = {Real(&TimeAveragingFactor, Closed(0, 1))}},
    {.letter = 'F', .number = 62, .format = "%d", .values = {Int(&CopyComponentsEachStep, Closed(0, 1))}},
    {.letter = 'F', .number = 63, .format = "%d", .values = {Int(&SecondOrderScalars, Closed(0, 10))},
     .after = SetScalarSchemes},
    {.letter = 'F', .number = 64, .format = "%d", .values = {Int(&GridAlgorithm, Closed(0, 500))},
     .after = SetTopCellFlag},
    {.letter = 'F', .number = 65, .format = "%d %d %d %d %d",
     .values = {Int(&MaxCeller, AtLeast(1)), Int(&MaxFlater, AtLeast(6)), Int(&MaxPoints, AtLeast(6)),
                Int(&MaxNestLinks), Int(&MaxConnectingSurfaces)},
     .message = "Error for F 65 in control: too low numbers", .after = RaiseLinkCapacities},
    {.letter = 'F', .number = 66, .format = "%lf", .values = {Real(&NestingRelaxation, Closed(0, 1))}},
    {.letter = 'F', .number = 67, .format = "%d", .values = {Int(&TemperatureComponent, Closed(0, 1))},
     .after = MakeTemperatureComponent},
    {.letter = 'F', .number = 68, .format = "%d", .values = {Int(&Hydrostatic, Closed(0, 10))}},
    {.letter = 'F', .number = 69, .format = "%d %d %d %d %d %d %d",
     .values = {Int(&DensityProfileSource), Int(&DensitySource), Int(&NoBedFluxCorrection),
                Int(&VerticalVelocityMode), Int(&PressureGradientSourceMode), Int(&RhieChowVariant),
                Int(&InitialTemperatureMode)},
     .count = 7},
    {.letter = 'F', .number = 70, .format = "%d", .values = {Int(&WallMode, Closed(0, 100))}, .count = 1},
    {.letter = 'F', .number = 71, .format = "%d", .values = {Int(&TurbDensFlag, Closed(0, 100))}, .count = 1},
    {.letter = 'F', .number = 72, .format = "%lf", .values = {Real(&MinGamma, Closed(0, 100))}, .count = 1},
    {.letter = 'F', .number = 73, .format = "%d", .values = {Int(&WindMode, Closed(0, 100))}, .count = 1},
    {.letter = 'F', .number = 74, .format = "%d", .values = {Int(&TransientTermOrder, Closed(0, 2))}, .count = 1},
    {.letter = 'F', .number = 75, .format = "%lf", .values = {Real(&ReferenceTemperature, Closed(-0.5, 40))},
     .count = 1, .after = SwitchTemperatureBuoyancyOn},
    {.letter = 'F', .number = 76, .format = "%lf %lf %lf",
     .values = {Real(&HorizontalDiffusionFactor, Closed(0, 1000)), Real(&VerticalDiffusionFactor, Closed(0, 1000)),
                Real(&DampingExponent, Closed(0, 1))},
     .count = 3},
    {.letter = 'F', .number = 77, .format = "%lf %lf",
     .values = {Real(&ConstantViscosityHorizontal, AtLeast(0)), Real(&ConstantViscosityVertical, AtLeast(0))},
     .count = 2},
    {.letter = 'F', .number = 78, .format = "%d %lf",
     .values = {Int(&SlopeTransportMode, AtLeast(0)), Real(&SlopeTransportFactor)}, .count = 2},
    {.letter = 'F', .number = 79, .format = "%d %d",
     .values = {Int(&NoWQSourceFields, Closed(0, 10)), Int(&NoSizes, Closed(0, 50))}, .count = 2},
    {.letter = 'F', .number = 80, .format = "%lf %lf",
     .values = {Real(&CoriolisParameter, Closed(-2, 2)), Real(&CoriolisImplicitFactor, AtLeast(0))}, .count = 2,
     .after = SwitchCoriolisOn},
    {.letter = 'F', .number = 81, .format = "%d", .values = {Int(&MaxTimeiSteps, Above(0))}, .count = 1},
    {.letter = 'F', .number = 82, .format = "%lf %lf %lf %lf",
     .values = {Real(&StratViscosityExponent, AtMost(0)), Real(&StratViscosityCoef, AtLeast(0)),
                Real(&StratDiffusivityExponent, AtMost(0)), Real(&StratDiffusivityCoef, AtLeast(0))},
     .count = 4},
    {.letter = 'F', .number = 83, .format = "%lf %lf %lf %lf",
     .values = {Real(&RijnBedloadCoef), Real(&RijnBedloadShearExponent), Real(&RijnBedloadParticleExponent),
                Real(&RijnBedloadDiameterExponent)},
     .count = 4},
    {.letter = 'F', .number = 84, .format = "%d", .values = {Int(&RijnMode, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 85, .format = "%d", .values = {Int(&IgnoreContinuityError, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 86, .format = "%lf", .values = {Real(&DryDepthLimit, Closed(0, 10))}, .count = 1,
     .after = SetDepthLimitsFromDry},
    {.letter = 'F', .number = 87, .format = "%lf", .values = {Real(&VerticalDistributionExponent, Closed(0, 10))},
     .count = 1},
    {.letter = 'F', .number = 88, .format = "%lf", .values = {Real(&EddyViscosityMax, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 89, .format = "%lf", .values = {Real(&CornerInterpolationWeight, Closed(0.001, 1))},
     .count = 1},
    {.letter = 'F', .number = 90, .format = "%d", .values = {Int(&RoughnessMode, Closed(0, 10))}, .count = 1},
    {.letter = 'F', .number = 91, .format = "%d %d", .values = {Int(&iPres, AtLeast(0)), Int(&jPres, AtLeast(0))},
     .count = 2},
    {.letter = 'F', .number = 92, .format = "%d", .values = {Int(&ShallowWallMode, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 93, .format = "%lf", .values = {Real(&F93Value, Closed(0, 1000))}, .count = 1,
     .after = SwitchSupercriticalAveragingOn},
    {.letter = 'F', .number = 94, .format = "%lf %lf",
     .values = {Real(&MinimumDepth), Real(&ShallowDepthLimit, AtLeast(0))}, .count = 2,
     .after = SetDryDepthFromShallow},
    {.letter = 'F', .number = 95, .format = "%lf %lf",
     .values = {Real(&ShallowFrictionDepth, AtLeast(0)), Real(&ShallowFrictionFactor, AtLeast(0))}, .count = 2,
     .after = UseShallowFriction},
    {.letter = 'F', .number = 96, .format = "%d", .values = {Int(&ExtraDiagonalFlag, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 98, .format = "%d", .values = {Int(&BlockCorrectionFlag, AtLeast(0))}, .count = 1},
    {.letter = 'F', .number = 99, .format = "%d", .values = {Int(&GridRegenerationInterval, Above(0))}, .count = 1},
};

// F 91 names a column of the final grid: G 1 may come after it.
static void CheckReferenceColumn()
{
    // One more than the number of grid lines is still accepted in each direction: with 50 lines in
    // i, iPres may be 51, and 52 ends the run. The lower limit of 0 is already part of the F 91
    // row.
    if (long(iPres) > long(NoGridLinesI) + 1 || long(jPres) > long(NoGridLinesJ) + 1)
        FatalExit(1, nullptr, "Error for F 91 in control");
}

// The row count is taken from the array, so a new row needs no change here. The last member is the
// check that has to wait until the grid size is final.
const DataSetTable DataSetsF1to99 = {Rows, std::size(Rows), CheckReferenceColumn};
