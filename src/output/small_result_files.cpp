// The small result files of the dispatcher. None carries a block number, so with several
// processes rank 0 alone writes them, from its own block.
#include "output/small_result_files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/file_names.h"

namespace {

constexpr int HabitatClasses = 20;
constexpr double SlopingAngleLimit = 0.2967;   // 17 degrees, rad

// Index 0 stands for "no neighbour" in the link arrays, so this test also ends the walks along
// columns and rows.
bool IsCell(int c) { return c >= 1 && c <= NoCells; }

// Follows the upward links from c, which must itself be a valid cell because its link is read
// first. The counter stops after NoCells steps, so links that form a ring cannot hang the run.
int TopOf(int c)
{
    for (int n = 0; IsCell(Ccellt[c]) && n < NoCells; ++n) c = Ccellt[c];
    return c;
}

// Horizontal speed only; the vertical component Cw is left out.
double Speed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

// Opens a file whose failure stops the dispatcher's call; false, with a warning, when it cannot.
bool OpenOrWarn(ReplacingOutputFile& file, const char* name)
{
    if (file.Open(name, false)) return true;
    AppendToLog("Warning: cannot open file '%s'; no further results are written in this call\n", name);
    return false;
}

// A false result passes through the calling writer to WriteAreaFiles, which then skips the outputs
// after it.
bool CommitOrWarn(ReplacingOutputFile& file)
{
    if (file.Commit()) return true;
    AppendToLog("Warning: writing file '%s' failed; no further results are written in this call\n",
                file.Name().c_str());
    return false;
}

// Class of value v among 20 equal classes up to the largest value; class 0 while it is 0.
int HabitatClass(double v, double largest)
{
    if (!(largest > 0.0)) return 0;
    // The 0.01 puts a value on a class limit into the lower class: half the largest gives
    // int(9.99) = 9, the largest itself int(19.99) = 19. For v = 0 the cast truncates -0.01 to 0.
    return std::clamp(int(20.0 * v / largest - 0.01), 0, HabitatClasses - 1);
}

}  // namespace

void WritePointDump()
{
    const bool series = ResultSeriesMode();
    if (!WritesFile(false, series ? "ketro_NNNNN.dat" : "KetroPkt.dat")) return;
    // The free number is looked up only after WritesFile has agreed, so a process that does not
    // write never searches for one.
    const std::string name = series ? NextFreeSeriesFileName("ketro_", 5, ".dat") : "KetroPkt.dat";
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, series ? name.c_str() : "KetroPtk.dat");
    for (int c = 1; c <= NoCells; ++c)
        std::fprintf(file.Handle(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %le\n", Cxcenter[c], Cycenter[c],
                     Czcenter[c], Cu[c], Cv[c], Cw[c], Pres[c], Ck[c], Ceps[c], Cnut[c], conc[0][c]);
    CommitOutputOrExit(file);
}

void WriteBedData()
{
    if (!WritesFile(false, "beddata.sim")) return;
    ReplacingOutputFile file;
    if (!file.Open("beddata.sim", false)) return;
    // Only cells with no cell below are written. Ckdist is half the cell height, so a centre at
    // 2.5 with 0.5 gives the bed level 2.0.
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellb[c] == 0) std::fprintf(file.Handle(), "%lf %lf %lf\n", Cxcenter[c], Cycenter[c], Czcenter[c] - Ckdist[c]);
    file.Commit();
}

void WriteWallOutline()
{
    if (!WritesFile(false, "pelkor")) return;
    ReplacingOutputFile file;
    if (!file.Open("pelkor", false)) return;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] != 0) continue;
        // The three arrays run in step: side n lies between points from[n] and to[n] and faces
        // neighbour[n]. Reordering one means reordering all.
        const int neighbour[4] = {Ccells[c], Ccelle[c], Ccelln[c], Ccellw[c]};
        const int from[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
        const int to[4] = {Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint1[c]};
        for (int side = 0; side < 4; ++side)
            if (neighbour[side] == 0)
                std::fprintf(file.Handle(), "%lf %lf\n", 0.5 * (Px[from[side]] + Px[to[side]]),
                             0.5 * (Py[from[side]] + Py[to[side]]));
    }
    file.Commit();
}

bool WriteHabitat()
{
    // True here means "nothing to do", so the dispatcher goes on; false is kept for a failed
    // write.
    if (!WritesFile(false, "habitat")) return true;
    struct Column {
        double depth, speed, area;
    };
    std::vector<Column> columns;
    double largestDepth = 0.0, largestSpeed = 0.0;
    for (int c = std::max(FirstCell, 1); c <= LastCell && c <= NoCells; ++c) {
        if (Ccellb[c] != 0) continue;
        double halfHeights = 0.0, weighted = 0.0;
        // Climbs the column from its bed cell, weighting speed by cell height. Half heights 0.5
        // and 0.25 with speeds 1 and 2 give depth 1.5 and mean speed 1.0 / 0.75 = 1.33.
        for (int k = c, n = 0; IsCell(k) && n < NoCells; k = Ccellt[k], ++n) {
            halfHeights += Ckdist[k];
            weighted += Ckdist[k] * Speed(k);
        }
        const Column col = {2.0 * halfHeights, halfHeights > 0.0 ? weighted / halfHeights : 0.0, Farea[Csurfb[c]]};
        largestDepth = std::max(largestDepth, col.depth);
        largestSpeed = std::max(largestSpeed, col.speed);
        columns.push_back(col);
    }
    double depthArea[HabitatClasses] = {}, speedArea[HabitatClasses] = {};
    // A second pass is needed because the classes depend on the largest values of all columns.
    for (const Column& col : columns) {
        depthArea[HabitatClass(col.depth, largestDepth)] += col.area;
        speedArea[HabitatClass(col.speed, largestSpeed)] += col.area;
    }
    ReplacingOutputFile file;
    if (!OpenOrWarn(file, "habitat")) return false;
    std::fprintf(file.Handle(), "Depth (m), area (m2), velocity (m/s), area(m2)\n");
    for (int n = 1; n <= HabitatClasses; ++n)
        std::fprintf(file.Handle(), "%lf %lf %lf %lf\n", n * largestDepth / 20.0, depthArea[n - 1],
                     largestSpeed * n / 20.0, speedArea[n - 1]);
    return CommitOrWarn(file);
}

bool WriteSlopingAreaFraction()
{
    if (!WritesFile(false, "boogie.spe")) return true;
    double sloping = 0.0, other = 0.0;
    bool any = false;
    for (int c = std::max(FirstCell, 1); c <= LastCell && c <= NoCells;) {
        if (Ccellb[c] != 0) {
            ++c;
            continue;
        }
        any = true;
        const int top = TopOf(c), s = Csurfb[c];
        const double u = Cu[top], v = Cv[top];
        const double nx = Fnormalx[s], ny = Fnormaly[s], nz = Fnormalz[s];
        // Cosine of the angle between the surface flow and the horizontal part of the bed normal.
        // The 1e-20 keeps still water or a flat bed from dividing by zero.
        const double along = (u * nx + v * ny) / std::sqrt((u * u + v * v) * (nx * nx + ny * ny) + 1e-20);
        // The bed's tilt is scaled by that cosine: a 20 degree slope (0.349 rad) counts when the
        // flow follows the normal, but not at 45 degrees to it (0.247). Flow against the normal
        // gives a negative product and counts as other. The clamp keeps rounding in nz from making
        // acos return NaN.
        if (along * std::acos(std::clamp(nz, -1.0, 1.0)) > SlopingAngleLimit) sloping += Farea[s];
        else other += Farea[s];
        // Taking the larger index guarantees progress even if the top cell has a lower number than
        // c. Cells numbered between the two are not examined.
        c = std::max(c, top) + 1;        // the scan resumes above the column's top cell
    }
    ReplacingOutputFile file;
    if (!OpenOrWarn(file, "boogie.spe")) return false;
    std::fprintf(file.Handle(), "Fraction of sloping area: %lf\n", any ? sloping / (sloping + other + 1e-20) : 0.0);
    return CommitOrWarn(file);
}

bool WriteDischargeCheck()
{
    if (!WritesFile(false, "boogie.spe")) return true;
    const BlockRecord& r = BlockRecords[1];
    // Indices near the middle of block 1, by integer division: i2 = 42 gives i = 20. If they fall
    // outside the grid, c stays 0 and both sums are written as 0.
    const int i = r.i2 / 2 - 1, j = r.j2 / 2 - 1;
    int c = 0;
    if (NoBlocks >= 1 && i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1)
        c = int(ColumnLevels[i][j][0]);
    double flux = 0.0, velocityArea = 0.0;
    if (IsCell(c)) {
        c = TopOf(c);
        for (int n = 0; IsCell(Ccells[c]) && n < NoCells; ++n) c = TopOf(Ccells[c]);   // southernmost column
        // Goes north from top cell to top cell and down each column, summing over the east
        // surfaces, so the cross-section is complete only if the walk south came first.
        for (int column = 0; IsCell(c) && column < NoCells; ++column, c = IsCell(Ccelln[c]) ? TopOf(Ccelln[c]) : 0)
            for (int k = c, n = 0; IsCell(k) && n < NoCells; k = Ccellb[k], ++n) {
                const int s = Csurfe[k];
                flux += Fflux[s];
                velocityArea += Cu[k] * Farea[s];
            }
    }
    ReplacingOutputFile file;
    if (!OpenOrWarn(file, "boogie.spe")) return false;
    // Mass flux in kg/s equals l/s at a density of 1000 kg/m3, so only the velocity sum, in m3/s,
    // needs the factor 1000.
    std::fprintf(file.Handle(), "Discharge (l/s): flux: %lf, velocity*area: %lf\n", flux, 1000.0 * velocityArea);
    return CommitOrWarn(file);
}
