// Inflow and outflow conditions of the discharge groups for the equation being assembled: the
// discharge in force of every group, the outflow rating, the Cgroup marks, the cyclic profiles
// and the standard, coarse-level, cyclic, measured and logarithmic inflow treatments. The flow
// drivers call boundary once per equation and inner iteration, in their serial part.
#include "physics/boundary.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "physics/block_exchange.h"
#include "physics/discharge_groups.h"
#include "solver/equation_system.h"

double stime = 0.0;

namespace {

constexpr int NoGroups = 9;

// Position from the bed of the cell behind surface n of the list (1 = bottom cell).
int SurfaceLevel(const DischargeGroup& d, int n) { return d.surfaces[GroupSurfaceLevelOffset + n]; }

// The inflow value of the equation being assembled among those a treatment gives; W, the
// pressure correction and the transported quantities take 0.
double EquationValue(double u, double v, double k, double eps)
{
    switch (Equation) {
    case 1: return u;
    case 2: return v;
    case 5: return k;
    case 6: return eps;
    default: return 0.0;
    }
}

// A face of known inflow value: the mass flow qA (kg/s) on the diagonal, qA times the value in the source.
void AddInflow(int c, int g, double qa, double value)
{
    Cgroup[c] = g;
    Cap[c] += qa;
    Csource[c] += qa * value;
}

// Fine cell c followed `steps` times along its coarse-cell link; 0 when a link leads nowhere.
int CoarseCell(int c, int steps)
{
    for (int n = 0; n < steps && c > 0; ++n) {
        const int up = Cmultigrid[c][0];
        c = (up >= 1 && up < MaxCeller) ? up : 0;
    }
    return c;
}

// Cells of an outflow group, or of an inflow group with a negative discharge, take -g.
void MarkOutflowCells(const DischargeGroup& d, int g, int coarseSteps)
{
    const int n = GroupSurfaceCount(d);
    for (int k = 0; k < n; ++k) {
        const int c = CoarseCell(GroupSurfaceCell(d.surfaces[k]), coarseSteps);
        if (c > 0) Cgroup[c] = -g;
    }
}

// Whether group g acts as an inflow in the standard-type treatments; marks it as an outflow
// when it is one (type 0 or a negative discharge). Groups of other types, groups without
// surfaces and inflow groups of discharge 0 take nothing.
bool TakesInflow(const DischargeGroup& d, int g, int coarseSteps)
{
    if (GroupSurfaceCount(d) == 0 || (d.type != 0 && d.type != 1)) return false;
    if (d.type == 0 || GroupDischarge[g] < 0.0) {
        MarkOutflowCells(d, g, coarseSteps);
        return false;
    }
    return GroupDischarge[g] != 0.0;
}

// Discharges in force from the timei series (m3/s), linear in time between its rows; after the
// last row the last row holds. Before the first row the first two are extrapolated unless the
// weight of the earlier row is capped at 1.
void InterpolateTimeiDischarges(double weightCap)
{
    const int rows = std::min(NoTimeiSteps, MaxTimeiSteps + 1);
    int m = 0;
    double w = 0.0;                                  // weight of row m - 1
    if (rows >= 2) {
        int a = 1;
        while (a < rows && !(TimeiTimes[a] > stime)) ++a;
        m = std::min(a, rows - 1);
        w = std::max(0.0, TimeiTimes[m] - stime) / (TimeiTimes[m] - TimeiTimes[m - 1] + 1e-20);
        w = std::min(w, weightCap);
    }
    for (int g = 1; g <= NoGroups; ++g) {
        if (DischargeGroups[g].noSurfaces <= 0 && g > 2) continue;
        const double before = (rows >= 2) ? TimeiDischarges[m - 1][g] : 0.0;
        GroupDischarge[g] = 1000.0 * (w * before + (1.0 - w) * TimeiDischarges[m][g]);   // m3/s -> l/s
    }
}

// The discharge rule (F 287) of every outflow group with surfaces.
void ApplyOutflowRating()
{
    if (DischargeRatingMode < 2 || DischargeRatingMode > 7) return;
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.type != 0 || d.noSurfaces <= 0) continue;
        const double q = GroupDischarge[g];
        const double b = ComputeBalancingDischarge(g);
        switch (DischargeRatingMode) {
        case 2: GroupDischarge[g] = b; break;
        case 3: case 7: GroupDischarge[g] = std::max(q, b); break;
        case 4: GroupDischarge[g] = std::min(q, b); break;
        default: GroupDischarge[g] = std::min(std::max(b, RatingLowerFactor * q), RatingUpperFactor * q); break;
        }
    }
}

// Cross-sections of block record 1: column line i, j from j1 to j2, each column bottom-up.

bool BlockOneOnGrid()
{
    const BlockRecord& r = BlockRecords[1];
    return NoBlocks >= 1 && r.j2 >= r.j1 && r.i2 >= r.i1 && r.i1 >= 1 && r.i2 <= NoGridLinesI + 1 && r.j1 >= 1 &&
           r.j2 <= NoGridLinesJ + 1;
}

// Bottom cell of column (i, j), 0 for a dry column or a slot that names no cell.
int BottomCell(int i, int j)
{
    const double slot = ColumnLevels[i][j][0];
    return (slot >= 1.0 && slot < NoCells + 1.0) ? int(slot) : 0;
}

int TopCell(int c)
{
    for (int n = 0; c > 0 && Ccellt[c] != 0 && n < NoCells; ++n) c = Ccellt[c];
    return c;
}

int ColumnCellCount(int i, int j)
{
    int n = 0;
    for (int c = BottomCell(i, j); c != 0 && n < NoCells; c = Ccellt[c]) ++n;
    return n;
}

// The first iteration and every CyclicInterval-th one (CyclicInterval > 0).
bool IsAveragingIteration()
{
    return Iter <= 1 || std::fabs(std::fmod(double(Iter), double(CyclicInterval))) < 0.001;
}

// Cyclic inflow: the profiles of the last cross-section, averaged over its columns, dry ones included.
void AverageCyclicProfiles()
{
    if (!BlockOneOnGrid()) return;
    const BlockRecord& r = BlockRecords[1];
    std::fill(CyclicU, CyclicU + NoLevels + 2, 0.0);
    std::fill(CyclicK, CyclicK + NoLevels + 2, 0.0);
    std::fill(CyclicEps, CyclicEps + NoLevels + 2, 0.0);
    for (int j = r.j1; j <= r.j2; ++j)
        for (int c = BottomCell(r.i2, j), l = 1; c != 0 && l <= NoLevels + 1; c = Ccellt[c], ++l) {
            CyclicU[l] += Cu[c];
            CyclicK[l] += Ck[c];
            CyclicEps[l] += Ceps[c];
        }
    const double f = 1.0 / (r.j2 - r.j1 + 1);
    for (int l = 1; l <= NoLevels + 1; ++l) {
        CyclicU[l] *= f;
        CyclicK[l] *= f;
        CyclicEps[l] *= f;
    }
    AppendToLog("Cyclic values, stime = %lf\n", stime);
    for (int l = 1; l <= NoLevels; ++l)
        AppendToLog("U, K, E (%d) = %lf %lf %lf\n", l, CyclicU[l], CyclicK[l], CyclicEps[l]);
}

// The inflow treatments.

// Standard treatment, on the fine cells (coarseSteps 0) or on the coarse cells of the level
// being solved: q = Q / area (kg m-2 s-1 from l/s and m2), inflow velocity 0.001 q along the normal.
void ApplyStandardInflow(int coarseSteps)
{
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (!TakesInflow(d, g, coarseSteps)) continue;
        const double q = GroupDischarge[g] / (d.area + 1e-30);
        const int n = GroupSurfaceCount(d);
        for (int k = 0; k < n; ++k) {
            const int s = d.surfaces[k];
            const int c = CoarseCell(GroupSurfaceCell(s), coarseSteps);
            if (c == 0) continue;
            const double u = 0.001 * q * Fnormalx[s] * Fsign[s], v = 0.001 * q * Fnormaly[s] * Fsign[s];   // m/s
            AddInflow(c, g, q * Farea[s], EquationValue(u, v, d.k, d.epsilon));
        }
    }
}

// Cyclic treatment: the record discharge with the profiles of the cyclic file or of the last
// cross-section, by the level of each surface's cell; only outflow groups are marked as such.
void ApplyCyclicInflow()
{
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        const int n = GroupSurfaceCount(d);
        if (n == 0) continue;
        if (d.type == 0) MarkOutflowCells(d, g, 0);
        if (d.type != 1) continue;
        const double q = d.discharge / (d.area + 1e-30);
        for (int k = 0; k < n; ++k) {
            const int s = d.surfaces[k];
            const int c = GroupSurfaceCell(s);
            if (c == 0) continue;
            const int l = SurfaceLevel(d, k);
            const bool onProfile = l >= 0 && l <= NoLevels + 1;
            const double u = onProfile ? CyclicU[l] * Fnormalx[s] * Fsign[s] : 0.0;
            const double kv = onProfile ? CyclicK[l] : 0.0, eps = onProfile ? CyclicEps[l] : 0.0;
            AddInflow(c, g, q * Farea[s], EquationValue(u, 0.0, kv, eps));
        }
    }
}

// Measured profiles of the inflow file on group 1: a new point at every column top (the lists
// run from the top cell down), file level = level of the cell from the bed; the group ends
// where the file's points end.
void ApplyInflowFileGroup(const DischargeGroup& d)
{
    const double q = d.discharge / (d.area + 1e-30);
    const int n = GroupSurfaceCount(d);
    int p = 1;
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k];
        const int c = GroupSurfaceCell(s);
        if (c == 0) continue;
        if (Ccellt[c] == 0) ++p;
        if (p > NoInflowPoints) return;
        const double a = Farea[s];
        const int l = SurfaceLevel(d, k);
        if (l < 0 || l > NoInflowLevels || !(a > 0.0)) {
            AddInflow(c, 1, q * a, 0.0);
            continue;
        }
        const double u = InflowU[p][l] * Fareax[s] * Fsign[s] / a, v = InflowV[p][l] * Fareay[s] * Fsign[s] / a;
        AddInflow(c, 1, q * a, EquationValue(u, v, InflowK[p][l], InflowEps[p][l]));
    }
}

void ApplyInflowFile()
{
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (GroupSurfaceCount(d) == 0) continue;
        if (d.type == 0 || (g == 1 && d.type == 1 && GroupDischarge[1] < 0.0)) MarkOutflowCells(d, g, 0);
        else if (g == 1 && d.type == 1 && GroupDischarge[1] > 0.0) ApplyInflowFileGroup(d);
    }
}

// Logarithmic treatment of one group: the list from its last entry to its first, once to sum
// A u+, once to impose q = s_g u+ so that the group carries its discharge.
void ApplyLogarithmicGroup(const DischargeGroup& d, int g)
{
    const int n = GroupSurfaceCount(d);
    const double ks = LogInflowRoughness;
    double zb = GroupBedLevel(d);                      // m
    double sum = 0.0;                                // sum of A u+, m2
    for (int k = n - 1; k >= 0; --k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        if (LogInflowMode == 2 && Ccellb[c] == 0) zb = Czcenter[c] - Ckdist[c];
        sum += Farea[s] * LogProfileUplus(Czcenter[c], zb, ks);
    }
    const double scale = GroupDischarge[g] / (sum + 1e-30);
    double q = 0.0, a = 0.0;
    int last = 0;
    for (int k = n - 1; k >= 0; --k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        if (LogInflowMode == 2 && Ccellb[c] == 0) zb = Czcenter[c] - Ckdist[c];
        q = scale * LogProfileUplus(Czcenter[c], zb, ks);
        a = Farea[s];
        const double u = 0.001 * q * Fnormalx[s] * Fsign[s], v = 0.001 * q * Fnormaly[s] * Fsign[s];   // m/s
        AddInflow(c, g, q * a, EquationValue(u, v, d.k, d.epsilon));
        last = c;
    }
    if (Iter == 1 && DebugLetter == 'R') {
        AppendToLog("Boundary condition, logarithmic inflow. uplus = %lf\n", q);
        AppendToLog("levbed = %lf, k = %d, Vel = %lf, Area = %lf\n", zb, -1, 0.001 * q, a);
        AppendToLog("source = %lf, Equation = %d\n", Csource[last], Equation);
    }
}

void ApplyLogarithmicInflow()
{
    if (!(LogInflowRoughness > 0.0))
        FatalExit(1, nullptr,
                  "Error: the logarithmic inflow profile of F 202 needs a roughness above 0 (F 16 or the "
                  "second value of F 202), given %g\n",
                  LogInflowRoughness);
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (TakesInflow(d, g, 0)) ApplyLogarithmicGroup(d, g);
    }
}

void ApplyInflowTreatments()
{
    const bool cyclic = CyclicInterval > 0 && CurrentGridLevel <= 1 &&
                        (Iter > 1 || ResultsReadFlag == 1 || CyclicRead == 1);
    if (cyclic) {
        ApplyCyclicInflow();
        return;
    }
    if (NoInflowPoints >= 1) ApplyInflowFile();
    else if (CurrentGridLevel <= 1 && LogInflowMode == 0) ApplyStandardInflow(0);

    if (CurrentGridLevel > 1) {
        if (!Cmultigrid)
            FatalExit(1, nullptr, "Error: grid level %d is solved, but the grid holds no multigrid links\n",
                      CurrentGridLevel);
        ApplyStandardInflow(CurrentGridLevel - 1);
    } else if (LogInflowMode > 0 && CyclicInterval == 0) {
        ApplyLogarithmicInflow();
    }
}

// Diagnostics of the cross-sections (F 1 'D').

void ReportCrossSection(int i, const char* side)
{
    const BlockRecord& r = BlockRecords[1];
    for (int j = r.j1; j <= r.j2; ++j) {
        const int bottom = BottomCell(i, j), top = TopCell(bottom);
        AppendToLog("Vertical bed values %s cell %d: %lf %lf %lf %lf\n", side, j, Pz[Cpoint1[bottom]],
                    Pz[Cpoint2[bottom]], Pz[Cpoint3[bottom]], Pz[Cpoint4[bottom]]);
        AppendToLog("zval[1]: %lf %lf %lf %lf\n", ColumnLevels[i - 1][j - 1][1], ColumnLevels[i][j - 1][1],
                    ColumnLevels[i][j][1], ColumnLevels[i - 1][j][1]);
        AppendToLog("Vertical surface values %s cell %d: %lf %lf %lf %lf\n", side, j, Pz[Cpoint5[top]],
                    Pz[Cpoint6[top]], Pz[Cpoint7[top]], Pz[Cpoint8[top]]);
        AppendToLog("zval[surf]: %lf %lf %lf %lf\n", ColumnLevels[i - 1][j - 1][NoLevels],
                    ColumnLevels[i][j - 1][NoLevels], ColumnLevels[i][j][NoLevels], ColumnLevels[i - 1][j][NoLevels]);
        AppendToLog("Number of cells for j=%d: %d\n", j, ColumnCellCount(i, j));
    }
}

void ReportCrossSections()
{
    if (DebugLetter != 'D' || DebugLevel <= 4 || !BlockOneOnGrid()) return;
    const BlockRecord& r = BlockRecords[1];
    int upstream = 0, downstream = 0;
    for (int j = r.j1; j <= r.j2; ++j) {
        const int nu = ColumnCellCount(r.i1, j), nd = ColumnCellCount(r.i2, j);
        if (DebugLevel > 5) AppendToLog("Boundary: %d %d %d\n", j, nu, nd);
        upstream += nu;
        downstream += nd;
    }
    AppendToLog("In boundary, number of cells upstream and downstream is %d %d\n", upstream, downstream);
    ReportCrossSection(r.i1, "upstream");
    ReportCrossSection(r.i2, "downstream");
}

// Interface coupling: the cells of a shared cross-section take their missing outer neighbour,
// with that neighbour's coefficient as the other block sees it, as a known value. Only U, V, W,
// k and epsilon exchange; the coefficients travel with U and serve the other four.

// The value of each listed cell's neighbour on one side (0 where it has none).
void GatherNeighbourValues(const double* v, const int* cells, int n, const int* neighbour, double* out)
{
    for (int m = 0; m < n; ++m) {
        const int c = neighbour[cells[m]];
        out[m] = c > 0 ? v[c] : 0.0;
    }
}

void AddKnownNeighbours(const int* cells, int n, const double* values, const double* coef)
{
    for (int m = 0; m < n; ++m) {
        const int c = cells[m];
        Csource[c] += values[m] * coef[m];
        Cap[c] += coef[m];
    }
}

void CoupleInterfaces()
{
    const double* v = FlowField(Equation);
    if (ProcessCount <= 1 || !v) return;
    const bool up = ProcessRank > 0, down = ProcessRank < ProcessCount - 1;
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    const bool coefficients = Equation == 1;
    double* toDown = BlockSendRow(0, nDown);
    double* toDownCoef = BlockSendRow(1, nDown);
    double* toUp = BlockSendRow(2, nUp);
    double* toUpCoef = BlockSendRow(3, nUp);
    if (down) {
        GatherNeighbourValues(v, DownstreamBoundaryCells, nDown, Ccellw, toDown);
        for (int m = 0; m < nDown; ++m) toDownCoef[m] = Caw[DownstreamBoundaryCells[m]];
    }
    if (up) {
        GatherNeighbourValues(v, UpstreamBoundaryCells, nUp, Ccelle, toUp);
        for (int m = 0; m < nUp; ++m) toUpCoef[m] = Cae[UpstreamBoundaryCells[m]];
    }
    const int tag = Equation;
    ExchangeInterfaceRows(tag, coefficients);
    if (up) AddKnownNeighbours(UpstreamBoundaryCells, nUp, UpstreamInterfaceValues[tag], UpstreamInterfaceCoef);
    if (down) AddKnownNeighbours(DownstreamBoundaryCells, nDown, DownstreamInterfaceValues[tag], DownstreamInterfaceCoef);
}

}  // namespace

void SetUnratedGroupDischarges(double weightCap)
{
    if (TimeiDischargesInUse == 1 && NoTimeiSteps >= 1 && TimeiTimes && TimeiDischarges) {
        InterpolateTimeiDischarges(weightCap);
    } else {
        for (int g = 1; g <= NoGroups; ++g) GroupDischarge[g] = DischargeGroups[g].discharge;
    }
}

void SetGroupDischarges()
{
    SetUnratedGroupDischarges(HUGE_VAL);
    ApplyOutflowRating();
}

double ComputeBalancingDischarge(int g)
{
    double sum = 0.0;                                // l/s
    for (int j = 1; j <= NoGroups; ++j) {
        if (j == g) continue;
        sum += (G7Records[j].integers[0] != 0) ? -GroupDischarge[j] : GroupDischarge[j];
    }
    const double dt = std::max(TimeStep, SurfaceUpdateTime - SurfaceUpdateTimeOld);   // s
    const double released = dt > 0.0 ? 1000.0 * WaterVolumeChange / dt : 0.0;           // l/s from m3
    return std::fmax(0.0, sum + released);
}

void boundary()
{
    if (CyclicInterval > 0 && NoLevels + 2 > CyclicProfileLength)
        FatalExit(1, nullptr, "Error: cyclic inflow (F 174) holds profiles of at most %d levels, G 1 gives %d\n",
                  CyclicProfileLength - 2, NoLevels);
    SetGroupDischarges();
    ClearSetEntries(Cgroup + 1, std::size_t(std::max(NoCells, 0)));
    if (CyclicInterval > 0 && CyclicRead == 0 && Equation == 1 && IsAveragingIteration()) AverageCyclicProfiles();
    ApplyInflowTreatments();
    ReportCrossSections();
    CoupleInterfaces();
}
