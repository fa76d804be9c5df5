// Continuity defect of the pressure-correction equation, once per pressure-correction step: the
// mass balance of every cell from the face fluxes, the sinks and storage of a moving water surface,
// and the discharges that the inflow and outflow groups put into their boundary cells.
#include "flow/continuity_defect.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/solver_setup.h"
#include "frame/log.h"
#include "physics/discharge_groups.h"
#include "geometry/metric.h"
#include "physics/block_exchange.h"
#include "physics/boundary.h"

namespace {

constexpr int NoGroups = 9;

constexpr int MaxInletPressureBlock = 98;   // F 317 holds blocks 1..98

bool IsCell(int c) { return c >= 1 && c <= NoCells; }

inline double FluxOf(int s) { return s > 0 ? Fflux[s] : 0.0; }

// Negated net mass outflow of every cell, kg/s; each cell gathers its own six faces.
void SetCellDefects()
{
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c)
        Csource[c] = -(FluxOf(Csurfe[c]) - FluxOf(Csurfw[c]) + FluxOf(Csurfn[c]) - FluxOf(Csurfs[c]) +
                       FluxOf(Csurft[c]) - FluxOf(Csurfb[c]));
}

// Adds v to every cell of the column that starts at bottom cell c (on Cap or Csource).
inline void AddToColumn(double* a, int c, double v)
{
    for (int n = 0; IsCell(c) && n < NoCells; c = Ccellt[c], ++n) a[c] += v;
}

int ColumnCells(int c)
{
    int n = 0;
    for (; IsCell(c) && n < NoCells; c = Ccellt[c]) ++n;
    return n;
}

// F 271: the water-level change of the pressure corrections leaves the column as a sink, kg/s.
void SubtractLevelChange()
{
    if (!BLevelCorrection) return;
    const double dt = std::max(TimeStep, SurfaceUpdateTime - SurfaceUpdateTimeOld);   // s
    const int beds = NoBedCells;
    #pragma omp parallel for schedule(static)
    for (int b = 1; b <= beds; ++b) {
        const int bottom = Bcellt[b];
        if (!IsCell(bottom)) continue;
        const double t = 1000.0 * BLevelCorrection[b] * Barea[b] / (std::max(Bnocells[b], 1) * dt);
        AddToColumn(Csource, bottom, -t);
    }
}

// F 287 7: the last surface change of the four corner nodes of a column (plane 4, m) leaves it as
// a sink; 250 is 1000 kg/m3 times the mean of the four corners.
void SubtractSurfaceChange()
{
    if (!NodePlanes || !ColumnLevels) return;
    for (int r = 1; r <= NoBlocks && r < MaxBlockRecords; ++r) {
        const BlockRecord& k = BlockRecords[r];
        if (k.mgLevel != 0 || r >= MaxFreeSurfaceBlockEntries || FreeSurfaceBlocks[r] != 1) continue;
        for (int i = std::max(k.i1 - 1, 1); i <= std::min(k.i2, NoGridLinesI + 1); ++i)
            for (int j = std::max(k.j1 - 1, 1); j <= std::min(k.j2, NoGridLinesJ + 1); ++j) {
                const double slot = ColumnLevels[i][j][0];
                const int bottom = slot >= 1.0 && slot < NoCells + 1.0 ? int(slot) : 0;
                if (bottom == 0) continue;
                const double* const* p = NodePlanes[4];
                const double D = p[i][j] + p[i - 1][j] + p[i][j - 1] + p[i - 1][j - 1];   // m
                const double t = 250.0 * D * Barea[Cbedcell[bottom]] / (SurfaceUpdateInterval * TimeStep) /
                                 std::max(ColumnCells(bottom), 1);
                AddToColumn(Csource, bottom, -t);
            }
    }
}

// Net discharge of the groups with surfaces, inflows counted positive, l/s.
void SetNetGroupDischarge()
{
    NetGroupDischarge = 0.0;
    if (FileBlockNumber != 0) return;
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.noSurfaces <= 0 || !(GroupDischarge[g] > 1e-8)) continue;
        NetGroupDischarge += d.type != 0 ? GroupDischarge[g] : -GroupDischarge[g];
    }
}

// Fine blocks of the grid: 3D blocks of nesting level 0, records 1..NoBlocks - 1.
template <class F>
void ForEachFineBlockCell(F&& f)
{
    for (int r = 1; r <= NoBlocks - 1 && r < MaxBlockRecords; ++r) {
        const BlockRecord& k = BlockRecords[r];
        if (k.nestLevel != 0 || k.kind != 0) continue;
        for (int c = std::max(k.firstCell, 1); c <= std::min(k.lastCell, NoCells); ++c) f(c);
    }
}

// The group treatments on the finest level. Each adds (inflow) or subtracts (outflow) the
// group's discharge, kg/s, spread over the cells of its surfaces.

// Outflow of the velocity through each surface, 1000 (u . n) A outwards.
void VelocityOutflow(const DischargeGroup& d)
{
    for (int k = 0; k < GroupSurfaceCount(d); ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        const double o = -1000.0 * (Cu[c] * Fnormalx[s] + Cv[c] * Fnormaly[s]) * Fsign[s] * Farea[s];
        Csource[c] -= std::max(o, 0.0);
    }
}

// Outflow rated by the wave speed of the outlet section against its record discharge.
void WaveSpeedOutflow(const DischargeGroup& d)
{
    const int n = GroupSurfaceCount(d);
    double area = 1e-20;
    for (int k = 0; k < n; ++k) area += d.surfaces[k] >= 1 && d.surfaces[k] <= NoSurfaces ? Farea[d.surfaces[k]] : 0.0;
    const int a = GroupSurfaceCell(d.surfaces[n - 1]), b = GroupSurfaceCell(d.surfaces[0]);
    const double dx = Cxcenter[b] - Cxcenter[a], dy = Cycenter[b] - Cycenter[a];
    const double width = std::sqrt(dx * dx + dy * dy) + 1e-20 + Cjdist[a] + Cjdist[b];   // m
    const double v = std::sqrt(9.81 * area / width);                                    // m/s
    const double qr = d.discharge;
    const double r = 1000.0 * v / qr;
    const double q = r > 3.0 ? 1.316 * qr : (r >= 0.3 ? qr * std::pow(r, 0.25) : 0.74 * qr);
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c != 0) Csource[c] -= Farea[s] * q / area;
    }
}

// Logarithmic inflow: the group discharge in proportion to A u+ of each surface, the list walked
// from its last entry to its first (with F 202 2 each column from its own bed level).
void LogarithmicInflow(const DischargeGroup& d, double q)
{
    const int n = GroupSurfaceCount(d);
    const double ks = LogInflowRoughness;
    double zb = GroupBedLevel(d);                      // m
    double sum = 0.0;                                // m2
    for (int k = n - 1; k >= 0; --k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        if (LogInflowMode == 2 && Ccellb[c] == 0) zb = Czcenter[c] - Ckdist[c];
        sum += Farea[s] * LogProfileUplus(Czcenter[c], zb, ks);
    }
    const double scale = q / (sum + 1e-30);          // kg/(m2 s)
    for (int k = n - 1; k >= 0; --k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        if (LogInflowMode == 2 && Ccellb[c] == 0) zb = Czcenter[c] - Ckdist[c];
        Csource[c] += scale * LogProfileUplus(Czcenter[c], zb, ks) * Farea[s];
    }
}

inline double CyclicProfile(int l) { return l >= 0 && l < CyclicProfileLength ? CyclicU[l] : 0.0; }

// Cyclic inflow: the record discharge in proportion to A U of the cyclic profile at each level.
void CyclicInflow(const DischargeGroup& d)
{
    const int n = GroupSurfaceCount(d);
    double sum = 1e-30;                              // m3/s
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k];
        if (GroupSurfaceCell(s) != 0) sum += Farea[s] * CyclicProfile(d.surfaces[GroupSurfaceLevelOffset + k]);
    }
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c != 0) Csource[c] += Farea[s] * CyclicProfile(d.surfaces[GroupSurfaceLevelOffset + k]) * d.discharge / sum;
    }
}

// Weights of the measured inflow profiles: a new point at every column top, the level of the
// surface's cell plus one; the walk ends after the surface at which the points run out.
template <class F>
void WalkInflowFile(const DischargeGroup& d, F&& f)
{
    int p = 1;
    for (int k = 0; k < GroupSurfaceCount(d); ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        if (Ccellt[c] == 0) ++p;
        const int l = d.surfaces[GroupSurfaceLevelOffset + k] + 1;
        const bool onFile = l >= 0 && l <= NoInflowLevels && l < InflowLevelSlots && p < InflowPointSlots;
        f(c, onFile ? Fareax[s] * InflowU[p][l] + Fareay[s] * InflowV[p][l] : 0.0);
        if (p > NoInflowPoints) return;
    }
}

void InflowFileInflow(const DischargeGroup& d)
{
    double sum = 1e-30;                              // m3/s
    WalkInflowFile(d, [&](int, double w) { sum += w; });
    const double q = DischargeGroups[1].discharge;
    WalkInflowFile(d, [&](int c, double w) { Csource[c] += w * q / sum; });
}

// The discharge spread over the surfaces by area: added for an inflow, subtracted otherwise.
void UniformGroup(const DischargeGroup& d, double q)
{
    const int n = GroupSurfaceCount(d);
    double area = 0.0;                               // m2
    for (int k = 0; k < n; ++k)
        if (d.surfaces[k] >= 1 && d.surfaces[k] <= NoSurfaces) area += Farea[d.surfaces[k]];
    const double sign = d.type == 1 ? 1.0 : -1.0;
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c != 0) Csource[c] += sign * Farea[s] * q / (area + 1e-30);
    }
}

// Zero-gradient outflow: a share w of the discharge in proportion to the outgoing volume flux of
// each surface's cell, the rest by area.
void WeightedOutflow(const DischargeGroup& d, double q)
{
    const int n = GroupSurfaceCount(d);
    auto outgoing = [](int s, int c) {
        return std::max(0.0, -(Cu[c] * Fareax[s] + Cv[c] * Fareay[s] + 1e-20) * Fsign[s]);   // m3/s
    };
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c != 0) sum += outgoing(s, c);
    }
    const double w = InflowDefectWeight;
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c == 0) continue;
        Csource[c] -= w * outgoing(s, c) * q / (sum + 1e-40) + (1.0 - w) * Farea[s] * q / (d.area + 1e-30);
    }
}

void CorrectGroupOnFinestLevel(const DischargeGroup& d, int g)
{
    const int T = d.type, K = d.bcKind;
    const double q = GroupDischarge[g];
    const bool freeOutflow = T == 0 && (FreeSurfaceMethod == 1 || (FreeSurfaceMethod >= 15 && FreeSurfaceMethod <= 17));
    if (freeOutflow && ContinuityDefectVariant == 3) VelocityOutflow(d);
    else if (freeOutflow && ContinuityDefectVariant == 1) WaveSpeedOutflow(d);
    else if (T == 1 && LogInflowMode > 0 && q > 0.0) LogarithmicInflow(d, q);
    else if (T == 1 && CyclicInterval > 1 && (Iter > 1 || ResultsReadFlag == 1 || CyclicRead == 1)) CyclicInflow(d);
    else if (g == 1 && T == 1 && NoInflowPoints > 0) InflowFileInflow(d);
    else if (K == 0 || T == 1) UniformGroup(d, q);
    else if (K == 1 && T == 0) WeightedOutflow(d, q);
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

// On a coarse level the fine surfaces feed the coarse cells: by area, or for a zero-gradient
// outflow in proportion to the outgoing velocity of the coarse cell (scaled by the fine ones).
void CorrectGroupOnCoarseLevel(const DischargeGroup& d, int g)
{
    if (!Cmultigrid)
        FatalExit(1, nullptr, "Error: grid level %d is solved, but the grid holds no multigrid links\n",
                  CurrentGridLevel);
    const int n = GroupSurfaceCount(d), steps = CurrentGridLevel - 1;
    const double q = GroupDischarge[g];
    auto outgoing = [](int s, int c) {
        return std::max(0.0, -(Cu[c] * Fnormalx[s] + Cv[c] * Fnormaly[s]) * Fsign[s]) * Farea[s];   // m3/s
    };
    if (d.bcKind == 0 || d.type == 1) {
        double area = 0.0;
        for (int k = 0; k < n; ++k)
            if (d.surfaces[k] >= 1 && d.surfaces[k] <= NoSurfaces) area += Farea[d.surfaces[k]];
        const double sign = d.type == 1 ? 1.0 : -1.0;
        for (int k = 0; k < n; ++k) {
            const int s = d.surfaces[k], c = CoarseCell(GroupSurfaceCell(s), steps);
            if (c > 0) Csource[c] += sign * Farea[s] * q / (area + 1e-30);
        }
        return;
    }
    if (d.bcKind != 1 || d.type != 0) return;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s);
        if (c != 0) sum += outgoing(s, c);
    }
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = CoarseCell(GroupSurfaceCell(s), steps);
        if (c > 0) Csource[c] -= outgoing(s, c) * q / (sum + 1e-20);
    }
}

// The fine columns, top cell down, summed into the coarse cells FirstCell, FirstCell + 1, ...
void GatherFineColumns()
{
    int k = FirstCell;
    ForEachFineBlockCell([&](int c) {
        if (Ccellt[c] != 0) return;
        double sum = 0.0;
        for (int a = c, n = 0; IsCell(a) && n < NoCells; a = Ccellb[a], ++n) sum += Csource[a];
        if (k >= 1 && k < MaxCeller) Csource[k] += sum;
        ++k;
    });
}

// F 181 with F 234: the outflow cells carry no defect, with 1 also the hydrostatic pressure of
// the depth of the cell centre below the column top, Pa.
void ClearOutflowColumns()
{
    if (InflowDefectMode != 1 && InflowDefectMode != 2) return;
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.noSurfaces <= 0 || d.type != 0) continue;
        for (int k = 0; k < GroupSurfaceCount(d); ++k) {
            const int c = GroupSurfaceCell(d.surfaces[k]);
            if (c == 0) continue;
            Csource[c] = 0.0;
            if (InflowDefectMode != 1) continue;
            double h = Ckdist[c];                    // m
            for (int a = Ccellt[c], n = 0; IsCell(a) && n < NoCells; a = Ccellt[a], ++n) h += 2.0 * Ckdist[a];
            Pres[c] = 9810.0 * h;
        }
    }
}

// Interface exchange (tag 4): the flux profile that crosses each shared cross-section, scaled to
// the discharge of group 1 on the way in and of group 2 on the way out.

// The F 317 column of this block when its table has one: a grid index checked against the block.
int InletPressureColumn()
{
    const int block = ProcessRank + 1;
    if (block < 1 || block > MaxInletPressureBlock) return 0;
    const int j = BlockInletPressureColumn[block];
    if (j == 0) return 0;
    const BlockRecord& r = BlockRecords[1];
    if (j < r.j1 || j > r.j2)
        FatalExit(1, nullptr, "Error for F 317 in control: column %d of block %d lies outside its columns %d to %d\n", j,
                  block, r.j1, r.j2);
    return j;
}

// Reference pressure of the inflow cross-section, Pa: the bottom cell of the F 317 column, or
// else the fastest upstream cell whose pressure is below 50000 Pa (the first on ties).
double InletReferencePressure()
{
    const int j = InletPressureColumn();
    if (j > 0) {
        const double slot = ColumnLevels[BlockRecords[1].i1][j][0];
        const int bottom = slot >= 1.0 && slot < NoCells + 1.0 ? int(slot) : 0;
        if (bottom > 0) return Pres[bottom];
    }
    double fastest = 0.0, u = 0.0;
    for (int m = 0; m < UpstreamBoundaryCellCount; ++m) {
        const int c = UpstreamBoundaryCells[m];
        const double speed = Cu[c] * Cu[c] + Cv[c] * Cv[c];
        if (std::fabs(Pres[c]) < 50000.0 && speed > fastest) fastest = speed, u = Pres[c];
    }
    return u;
}

double Sum(const double* v, int n)
{
    double sum = 0.0;
    for (int m = 0; m < n; ++m) sum += v[m];
    return sum;
}

// A sum outside 0.1..10 times the discharge is taken for a profile gone wrong: its values are
// pushed to the right sign first. The profile is then scaled to the discharge (a zero sum with
// a zero discharge scales by 0).
template <class Clamp>
void ScaleToDischarge(double* f, int n, double q, Clamp&& clamp)
{
    double sum = Sum(f, n);
    if (sum > 10.0 * q || sum < 0.1 * q) {
        for (int m = 0; m < n; ++m) f[m] = clamp(m, f[m]);
        sum = Sum(f, n);
    }
    const double scale = sum != 0.0 ? q / sum : 0.0;
    for (int m = 0; m < n; ++m) f[m] *= scale;
}

void ExchangeInterfaceFluxes()
{
    const bool up = ProcessRank > 0, down = ProcessRank < ProcessCount - 1;
    const int nUp = UpstreamBoundaryCellCount, nDown = DownstreamBoundaryCellCount;
    const double u = up ? InletReferencePressure() : 0.0;    // Pa
    double* toUp = BlockSendRow(0, nUp);
    double* toDown = BlockSendRow(1, nDown);
    for (int m = 0; m < nUp; ++m) toUp[m] = FluxOf(Csurfe[UpstreamBoundaryCells[m]]);
    for (int m = 0; m < nDown; ++m) toDown[m] = FluxOf(Csurfw[DownstreamBoundaryCells[m]]);
    ExchangeWithNeighbours({{ProcessRank - 1, 4, toUp, nUp}, {ProcessRank + 1, 4, toDown, nDown}},
                           {{ProcessRank - 1, 4, UpstreamInterfaceFluxes, nUp},
                            {ProcessRank + 1, 4, DownstreamInterfaceFluxes, nDown}});
    if (up) {
        double* f = UpstreamInterfaceFluxes;
        if (InterfacePressureCoupling == 7 || InterfacePressureCoupling == 8)
            for (int m = 0; m < nUp; ++m)
                if (Pres[UpstreamBoundaryCells[m]] > u + 98100.0) f[m] = 0.0;
        ScaleToDischarge(f, nUp, GroupDischarge[1], [u](int m, double v) {
            const double p = Pres[UpstreamBoundaryCells[m]];
            if (p < u + 9810.0) return std::max(v, 1e-7);
            if (p > u + 49050.0) return std::min(v, -1e-7);
            return v;
        });
        for (int m = 0; m < nUp; ++m) Csource[UpstreamBoundaryCells[m]] += f[m];
    }
    if (down) {
        double* f = DownstreamInterfaceFluxes;
        ScaleToDischarge(f, nDown, GroupDischarge[2], [](int, double v) { return std::max(v, 1e-7); });
        for (int m = 0; m < nDown; ++m) Csource[DownstreamBoundaryCells[m]] -= f[m];
    }
}

}  // namespace

void RefuseLevelChangeWithoutTimeStep()
{
    if (WaterLevelChangeMode > 0 && !(TimeStep > 1e-8))
        FatalExit(1, nullptr,
                  "Error for F 271 in control: the water-level change %d needs a time step (F 17, F 33) above "
                  "1e-8 s, given %g\n",
                  WaterLevelChangeMode, TimeStep);
}

void AddSurfaceStorage()
{
    if (!(FreeSurfaceMethod > 0 && TimeStep > 1e-8)) return;
    const int mode = SurfaceStorageMode > 0 ? SurfaceStorageMode : FreeSurfaceMethod == 50 ? 2 : 0;
    if (mode < 1 || mode > 3) return;
    const int beds = NoBedCells;
    const double relax = RelaxPressure;
    #pragma omp parallel for schedule(static)
    for (int b = 1; b <= beds; ++b) {
        const int bottom = Bcellt[b];
        if (!IsCell(bottom)) continue;
        const double area = Barea[b];
        if (mode == 1) {
            AddToColumn(Cap, bottom, area * relax * InnerIterations / (std::max(Bnocells[b], 1) * 9.81 * TimeStep));
            continue;
        }
        int top = bottom;
        for (int n = 0; IsCell(Ccellt[top]) && n < NoCells; ++n) {
            if (mode == 3) Cap[top] += area * area * 1000.0 * CinvAp[top];
            top = Ccellt[top];
        }
        Cap[top] += area * area * 1000.0 * CinvAp[top];
    }
}

void ComputeContinuityDefect()
{
    SetCellDefects();
    if (WaterLevelChangeMode > 0) {
        RefuseLevelChangeWithoutTimeStep();
        SubtractLevelChange();
    }
    if (FreeSurfaceMethod > 0 && DischargeRatingMode == 7) SubtractSurfaceChange();

    SetGroupDischarges();
    SetNetGroupDischarge();
    const bool coarseRange = IsCell(FirstCell) && Ckind && Ckind[FirstCell] == 1;
    if (coarseRange) ForEachFineBlockCell([](int c) { Csource[c] = 0.0; });
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.noSurfaces <= 0) continue;
        if (CurrentGridLevel < 2) CorrectGroupOnFinestLevel(d, g);
        else CorrectGroupOnCoarseLevel(d, g);
    }
    if (coarseRange) GatherFineColumns();
    if (GravityTermMode > 0) ClearOutflowColumns();

    if (ProcessCount > 1) ExchangeInterfaceFluxes();
}
