// Control files written by the program: control.new, the settings in force when the grid
// generator's arrays overflow, and a minimal default control. Comments stay in lower case so
// that the control reader takes none of their letters for a data set.
#include "frame/control_writer.h"

#include <algorithm>
#include <cstdio>

#include "common/run_state.h"
#include "common/settings.h"
#include "frame/log.h"

// Records 1..n of a table with `capacity` entries: a count beyond the table is cut to its end.
static int Bounded(int n, int capacity) { return std::clamp(n, 0, capacity - 1); }

static bool Outside(double v, double lo, double hi) { return v < lo || v > hi; }

// Opens a control file for writing; one that cannot be opened ends the process with -4.
static FILE* OpenForWriting(const char* name)
{
    FILE* f = std::fopen(name, "w");
    if (!f) {
        char status[StatusLineLength];
        std::snprintf(status, sizeof status, "cannot open file '%s' ", name);
        FatalExit(-4, status, "Error, cannot open file '%s'\n", name);
    }
    return f;
}

// Positions first..last of a letter buffer, a blank for every NUL, line end or other
// unprintable character, so that the line keeps its width and the reader takes back the letters.
static void WriteLetters(FILE* f, const char* letters, int first, int last)
{
    for (int p = first; p <= last; ++p) {
        const char c = letters[p];
        std::fputc(c >= 32 && c <= 126 ? c : ' ', f);
    }
}

// The title from position 1; at most 66 characters, so that the T data set of the reader
// (positions 1..69, three of them the blanks after the letter) takes the whole title back.
static void WriteTitle(FILE* f)
{
    std::fprintf(f, "T   %.66s                              title field\n", Title + 1);
}

// F data sets: the task and option letters and every option that differs from its default.
static void WriteFDataSets(FILE* f)
{
    if (DebugLetter == 'C' || DebugLetter == 'D') std::fprintf(f, "F 1 %c\n", DebugLetter);
    // Position 0 follows the number directly: the reader stores the character after "F 2" there.
    std::fputs("F 2", f);
    WriteLetters(f, RunChoice, 0, RunChoiceLength - 1);
    std::fputs("        run choice\n", f);
    if (Outside(MorphologyFactor, 0.499, 0.501) || SedimentIterations != 500 ||
        Outside(MorphologyTolerance, 0.0099, 0.0101))
        std::fprintf(f, "F 4 %lf %d %lf    morphology data\n", MorphologyFactor, SedimentIterations,
                     MorphologyTolerance);
    if (Outside(RijnRefConcCoef, 0.0149, 0.0151) || Outside(RijnShearExponent, 1.49, 1.51) ||
        Outside(RijnParticleExponent, 0.29, 0.31))
        std::fprintf(f, "F 6 %lf %lf %lf\n", RijnRefConcCoef, RijnShearExponent, RijnParticleExponent);
    std::fputs("F 7", f);
    WriteLetters(f, RunOptions, 1, 8);
    std::fputs("   run options\n", f);
    if (Outside(F8Value, 0.09, 0.11)) std::fprintf(f, "F 8 %lf\n", F8Value);
    if (Outside(F9Value, 0.99, 1.01)) std::fprintf(f, "F 9 %lf\n", F9Value);
    if (SedimentFormula != 'R') std::fprintf(f, "F 10 %c   sediment formula\n", SedimentFormula);
    if (Outside(SedimentDensity, 2.64, 2.66) || Outside(CriticalShields, 0.046, 0.048))
        std::fprintf(f, "F 11 %lf %lf\n", SedimentDensity, CriticalShields);
    if (Outside(F12Value, 0.99, 1.01)) std::fprintf(f, "F 12 %lf\n", F12Value);
    std::fprintf(f, "F 16 %lf   roughness in meters\n", Roughness);
    // No line end: F 33, written whenever F 17 is, ends the line.
    if (TimeStep > 1e-10) std::fprintf(f, "F 17 %lf time step in seconds", TimeStep);
    if (Outside(RhieChowRelaxation, 0.99, 1.01)) std::fprintf(f, "F 21 %lf rhiechow relaxation\n", RhieChowRelaxation);
    if (AcceleratedDeposition > 0)
        std::fprintf(f, "F 23 %lf %lf accellerated deposition\n", AcceleratedDeposition, AcceleratedDepositionValue);
    if (ExtraFrictionMode == 1)
        std::fprintf(f, "F 25 %lf %lf %lf %lf %d\n", F25Fraction1, F25Value2, F25Fraction3, F25Fraction4, F25Integer);
    if (Outside(SolidFraction, 0.499, 0.501)) std::fprintf(f, "F 26 %lf\n", SolidFraction);
    if (SedimentSOU == 1) std::fputs("F 27 1\n", f);
    const int* b = BedConcentrationFlags;
    if (b[0] && b[1] && b[2] && b[3] && b[4] && b[5])
        std::fprintf(f, "F 30 %d %d %d %d %d %d\n", b[0], b[1], b[2], b[3], b[4], b[5]);
    if (TimeStep > 1e-20) std::fprintf(f, "F 33 %lf %d\n", TimeStep, InnerIterations);
    if (FreeSurfaceMethod != 0) std::fprintf(f, "F 36 %d free surface option\n", FreeSurfaceMethod);
    if (FlagTSC != 0) std::fprintf(f, "F 37 %d transient sediment computation\n", FlagTSC);
}

// G data sets: grid sizes, vertical distribution, reference cell and the record tables.
static void WriteGDataSets(FILE* f)
{
    std::fprintf(f, "G 1 %d %d %d %d    grid and array sizes\n", NoGridLinesI, NoGridLinesJ, NoLevels, NoSizes);
    std::fputs("G 3", f);
    for (int k = 1; k <= Bounded(NoLevels, ZdistribLength); ++k) std::fprintf(f, " %lf", zdistrib[k]);
    std::fputs("  vertical grid distribution\n", f);
    if (ReferenceCell > 0)
        std::fprintf(f, "G 6 %d %d %d %lf %lf free surface parameters\n", ReferenceCell, ReferenceCell2,
                     ReferenceGroup, PointLevelRelaxation, LevelUpdateResidual);
    for (int r = 1; r <= Bounded(NoG7Records, MaxG7Records); ++r) {
        const G7Record& g = G7Records[r];
        std::fprintf(f, "G 7 %d %d %d %d %d %d %d %d %lf %lf %lf %lf\n", g.integers[0], g.integers[1],
                     g.integers[2], g.integers[3], g.integers[4], g.integers[5], g.integers[6], g.integers[7],
                     g.values[0], g.values[1], g.values[2], g.values[3]);
    }
    for (int r = 1; r <= Bounded(NoInitialValues, MaxInitialValues); ++r) {
        const InitialValueRecord& v = InitialValues[r];
        std::fprintf(f, "G 18 %lf %lf %lf %lf %lf %lf\n", v.u, v.v, v.w, v.p, v.k, v.epsilon);
    }
    for (int r = 1; r <= Bounded(NoGroupSedimentInflow, MaxGroupSedimentInflow); ++r) {
        const GroupSedimentInflowRecord& g = GroupSedimentInflow[r];
        std::fprintf(f, "G 12 %d", g.group);
        for (int s = 1; s <= Bounded(NoSizes, G12SizeSlots); ++s) std::fprintf(f, " %lf", g.conc[s]);
        std::fputs("\n", f);
    }
    for (int r = 1; r <= Bounded(NoBlockingRegions, MaxBlockingRegions); ++r) {
        const BlockingRegion& g = BlockingRegions[r];
        std::fprintf(f, "G 13 %d %d %d %d %d %d %d\n", g.type, g.i1, g.i2, g.j1, g.j2, g.k1, g.k2);
    }
}

// P, S and I data sets; S and I only for the sizes that have a grain size.
static void WritePSIDataSets(FILE* f)
{
    std::fprintf(f, "P 2 %lf %lf %lf %lf %lf\n", P2Value1, P2Value2, P2Value3, P2Value4, P2Value5);
    std::fprintf(f, "P 3 %d %d %d %d \n", P3Integer1, PlanNumber, PlanLevel, GraphicsSize);
    const int sizes = Bounded(NoSizes, MaxSizeSlots);
    for (int s = 1; s <= sizes; ++s)
        if (GrainSize[s] > 1e-9) std::fprintf(f, "S %d %lf %lf\n", s, GrainSize[s], FallVelocity[s]);
    for (int s = 1; s <= sizes; ++s)
        if (GrainSize[s] > 1e-9) std::fprintf(f, "I %d %lf\n", s, InflowConcI[s]);
}

// W data sets: water level, grid lines, walls, fixed points and attraction points.
static void WriteWDataSets(FILE* f)
{
    std::fprintf(f, "W 1 %lf %lf %lf\n", StricklerCoefficient, W1Value2, InitialWaterLevel);
    std::fprintf(f, "W 2 %d", NoW2Lines);
    for (int n = 1; n <= Bounded(NoW2Lines, MaxW2Lines); ++n) std::fprintf(f, " %d", W2Lines[n]);
    std::fputs("\n", f);
    for (int r = 1; r <= Bounded(MWallNo, MaxMWalls); ++r) {
        const MWallRecord& w = MWall[r];
        std::fprintf(f, "W 4 %d %d %d %d %d %d %d\n", w.dir, w.posneg, w.node, w.a1, w.a2, w.b1, w.b2);
    }
    for (int p = 1; p <= Bounded(NoMovePointCount, MaxMovePoints); ++p)
        std::fprintf(f, "W 6 %d %d\n", NoMovePointI[p], NoMovePointJ[p]);
    for (int r = 1; r <= Bounded(NoAttractionRecords, MaxAttractionRecords); ++r) {
        const AttractionRecord& a = AttractionRecords[r];
        std::fprintf(f, "W 7 %d %d %d %lf %lf\n", a.type, a.i, a.j, a.value1, a.value2);
    }
}

// K data sets: iteration counts and the solver settings of equations 1..6.
static void WriteKDataSets(FILE* f)
{
    std::fprintf(f, "K 1 %d %d\n", iterGlobalMax, LevelUpdateInterval);
    std::fprintf(f, "K 2 %d %d\n", K2Integer1, SurfaceUpdateFlag);
    std::fputs("K 3 ", f);
    for (int e = 1; e <= 6; ++e) std::fprintf(f, "%lf ", RelaxationFactor[e]);
    std::fputs("\nK 4 ", f);
    for (int e = 1; e <= 6; ++e) std::fprintf(f, "%d ", SolverIterations[e]);
    std::fputs("\nK 5 ", f);
    for (int e = 1; e <= 6; ++e) std::fprintf(f, "%d ", SolverAcceleration[e]);
    std::fputs("\nK 6 ", f);
    for (int e = 1; e <= 6; ++e) std::fprintf(f, "%d ", ConvectionScheme[e]);
    std::fputs("\n", f);
}

std::string ControlNewFileName()
{
    if (ProcessCount <= 1 || ProcessRank == 0) return "control.new";
    char name[64];
    std::snprintf(name, sizeof name, "control.mpi%d.new", ProcessRank + 1);
    return name;
}

int WriteControlNew()
{
    const std::string name = ControlNewFileName();
    FILE* f = OpenForWriting(name.c_str());
    WriteTitle(f);
    WriteFDataSets(f);
    WriteGDataSets(f);
    WritePSIDataSets(f);
    WriteWDataSets(f);
    WriteKDataSets(f);
    const int closed = std::fclose(f);
    // The messages of the grid generator name control.new; a process's own copy is named here.
    if (name != "control.new") AppendToLog("The control data sets are written to the %s file.\n", name.c_str());
    return closed;
}

int WriteDefaultControl()
{
    const int levels = Bounded(NoLevels, ZdistribLength);
    for (int k = 1; k <= levels; ++k) zdistrib[k] = levels > 1 ? 100.0 * (k - 1) / (levels - 1) : 0.0;
    NoW2Lines = 3;
    W2Lines[1] = 1;
    W2Lines[2] = NoGridLinesI / 2;
    W2Lines[3] = NoGridLinesI;

    FILE* f = OpenForWriting("control");
    std::fprintf(f, "T   %.66s                             title field \n", Title + 1);
    std::fprintf(f, "G 1 %d %d %d %d     grid and array sizes\n", NoGridLinesI, NoGridLinesJ, NoLevels, NoSizes);
    std::fputs("G 3", f);
    for (int k = 1; k <= levels; ++k) std::fprintf(f, " %lf", zdistrib[k]);
    std::fputs("      vertical grid distribution\n", f);
    std::fprintf(f, "W 1 %lf %lf %lf\n", StricklerCoefficient, W1Value2, InitialWaterLevel);
    std::fprintf(f, "W 2 %d", NoW2Lines);
    for (int n = 1; n <= 3; ++n) std::fprintf(f, " %d", W2Lines[n]);
    std::fputs("\n", f);
    std::fprintf(f, "K 1 %d %d\n", 40000, 60000);
    std::fputs("K 2 0 1\n", f);
    return std::fclose(f);
}
