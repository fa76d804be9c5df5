// SIMPLE pressure correction of the flow drivers, once per inner iteration after the momentum
// step: the p' equation from the continuity defect (kg/s) with coefficients 1000 A^2 CinvAp, its
// solve, the corrections of fluxes, velocities and pressure that it drives, and the limiters.
#include "flow/pressure_correction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <omp.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/continuity_defect.h"
#include "flow/flow_steps.h"
#include "flow/solver_setup.h"
#include "flow/thread_switches.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "physics/block_interfaces.h"
#include "physics/blocked_velocities.h"
#include "physics/vertical_flux.h"
#include "physics/connection_sources.h"
#include "solver/block_correction.h"
#include "solver/debug_dumps.h"
#include "solver/equation_system.h"
#include "solver/multi_neighbour_coefficients.h"
#include "solver/multigrid_correction.h"
#include "solver/residuals.h"
#include "solver/surface_fluxes.h"

namespace {

bool IsCell(int c) { return c >= 1 && c <= NoCells; }

void Refuse(const char* format, int a, int b = 0)
{
    char what[160];
    std::snprintf(what, sizeof what, format, a, b);
    NotAvailableInThisBuild(what);
}

// Face coefficient 1000 A^2 CinvAp_f of the surface s between c1 and c2 (kg/s per Pa), CinvAp
// interpolated with the other cell's half width as weight.
inline double FaceCoefficient(int s, int c1, int c2, double area)
{
    const double d1 = Fdist1[s], d2 = Fdist2[s];
    return (d1 * CinvAp[c2] + d2 * CinvAp[c1]) / (d1 + d2) * 1000.0 * area * area;
}

// Difference of p' across a cell between its neighbours before and after it: central with both,
// one-sided with one, 0 with neither, Pa.
inline double Across(const double* p, int c, int before, int after)
{
    if (before > 0 && after > 0) return 0.5 * (p[after] - p[before]);
    if (before > 0) return p[c] - p[before];
    if (after > 0) return p[after] - p[c];
    return 0.0;
}

// Half heights of the cell and of every cell above and below it, m.
double ColumnHalfHeights(int c)
{
    double h = Ckdist[c];
    for (int a = Ccellt[c], n = 0; IsCell(a) && n < NoCells; a = Ccellt[a], ++n) h += Ckdist[a];
    for (int b = Ccellb[c], n = 0; IsCell(b) && n < NoCells; b = Ccellb[b], ++n) h += Ckdist[b];
    return h;
}

inline bool NearlyDry(int c)
{
    return Ckdist[c] < 0.5 * DryDepthLimit && Ccellt[c] == 0 && Ccellb[c] == 0 &&
           (Ccelle[c] == 0 || Ccellw[c] == 0 || Ccelln[c] == 0 || Ccells[c] == 0);
}

}  // namespace

void AssemblePressureCorrectionDiagonal()
{
    const int first = FirstCell, last = LastCell;
    const double extra = InterfacePressureCoupling == 4 ? 1e-6
                         : InterfacePressureCoupling == 5 ? 0.001
                         : InterfacePressureCoupling == 6 ? 1.0
                                                          : 0.0;
    if (StepThreaded(SwitchPressureAssembly)) {
        // a cell without any neighbour coefficient gets 1 on the threaded path
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            const double sum = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
            Cap[c] = (sum < 1e-30 ? 1.0 : sum) + extra;
        }
    } else {
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c)
            Cap[c] = std::max(Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c], 1e-20) + extra;
    }
    if (MultiNeighbourListsPresent()) {
        // the neighbours of a side with several cells stand in the lists, not in the six coefficients
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) Cap[c] += MultiNeighbourListSum(c, false);
    }
    AddSurfaceStorage();

    const int m = FreeSurfaceMethod;
    if (m >= 13 && m <= 19) {
        // p' of a top cell follows the cell below it
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            const int b = Ccellb[c];
            if (Ccellt[c] != 0 || b == 0) continue;
            Cap[c] = 1e20;
            Cab[c] = 1e20 * Ckdist[c] / (2.0 * Ckdist[c] + Ckdist[b]);
        }
    }
    if (m > 0 && SurfaceTermMode == 1) {
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) Csource[c] *= 0.5;
    }
    if (m > 1 && (SurfaceTermMode == 2 || SurfaceTermMode == 3) && Bdepth) {
        // storage of the surface: each column from its own bottom cell, kg/s per Pa per m
        const double intervals = SurfaceTermMode == 3 ? double(SurfaceUpdateInterval) * InnerIterations : 1.0;
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            if (Ccellb[c] != 0) continue;
            const double s = 2.0 * Fareaz[Csurfb[c]] / (9810.0 * TimeStep * Bdepth[Cbedcell[c]]) * intervals;
            for (int a = c, n = 0; IsCell(a) && n < NoCells; a = Ccellt[a], ++n) Cap[a] += s * Ckdist[a];
        }
    }
    if (m > 0 && SurfaceTermMode == 4) {
        const double r = RelaxationFactor[4];
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c)
            if (Ccellt[c] == 0) Cap[c] += 9.81 * Fareaz[Csurfb[c]] * 1000.0 / r;
    }
    if (IsolatedCellDiagonal != 0) {
        const double f = IsolatedCellDiagonal;
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            const int sides = (Ccelle[c] != 0) + (Ccellw[c] != 0) + (Ccelln[c] != 0) + (Ccells[c] != 0);
            if (sides <= 1 && Ccellt[c] == 0 && Ccellb[c] == 0) Cap[c] += f * Volume[c];
        }
    }
}

namespace {

// p' relative to the last cell of the grid: every cell is shifted by 0.001 + p'(NoCells), so that
// cell ends at -0.001; when it lies in the range, the cells beyond it (coarse levels) read the
// shifted value and keep theirs.
void ShiftToReferenceLevel(double* p)
{
    const int first = FirstCell, last = LastCell, reference = NoCells;
    const double shift = 0.001 + p[reference];
    const int end = reference >= first && reference <= last ? reference : last;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= end; ++c) p[c] -= shift;
}

void WriteIntermediateResults(const char* title, int InnerIter)
{
    if (IntermediateResultsStart == 0 || !(IntermediateResultsStart < Iter)) return;
    std::snprintf(OutputTitle, sizeof OutputTitle, title, InnerIter);
    Need(Steps.writeResults, "WriteResults")();
}

// F 36 13..19: the pressure of a top cell extrapolated from the cell below it.
void ExtrapolateTopPressures(int first, int last)
{
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const int b = Ccellb[c];
        if (Ccellt[c] == 0 && b != 0) Pres[c] = Ckdist[c] * Pres[b] / (2.0 * Ckdist[c] + Ckdist[b]);
    }
}

// Nested cells take a share g of their parent's velocities.
void RelaxNestedVelocities()
{
    if (!Cparent) return;
    const double g = NestingRelaxation;
    // Sequential: a parent may itself be a nested cell of this loop.
    for (int c = 1; c <= NoCells; ++c) {
        const int p = Cparent[c];
        if (!IsCell(p)) continue;
        Cu[c] = g * Cu[p] + (1.0 - g) * Cu[c];
        Cv[c] = g * Cv[p] + (1.0 - g) * Cv[c];
        Cw[c] = g * Cw[p] + (1.0 - g) * Cw[c];
    }
}

// The flux corrections of F 157: a factor on a_f (0 = the surface is not corrected).
enum class FluxVariant { Default, SkipNearlyDry, All, DepthWeighted, UpperCells, None };

FluxVariant FluxVariantInForce()
{
    switch (FluxCorrectionVariant) {
    case 0: case 4: case 5: case 7: case 8: case 9: case 11: return FluxVariant::Default;
    case 1: return FluxVariant::SkipNearlyDry;
    case 2: Refuse("F 157 %d (flux correction with the bed-cell neighbour test)", 2); break;
    case 3: return FluxVariant::All;
    case 6: return FluxVariant::DepthWeighted;
    default: break;
    }
    return FreeSurfaceMethod == 11 ? FluxVariant::UpperCells : FluxVariant::None;
}

inline bool BedSide(int s) { return Ftype1[s] == 5 || Ftype2[s] == 5; }

void CorrectFluxes(const double* p, int first, int last)
{
    const FluxVariant v = FluxVariantInForce();
    if (v == FluxVariant::None) return;
    const bool noBed = NoBedFluxCorrection == 1;
    const double dry = DryDepthLimit;
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 <= 0 || c2 <= 0) continue;
        double factor = 1.0;
        switch (v) {
        case FluxVariant::Default: factor = noBed && Ftype1[s] == 5 ? 0.0 : 1.0; break;
        case FluxVariant::SkipNearlyDry:
            factor = (noBed && Ftype1[s] == 5) || NearlyDry(c1) || NearlyDry(c2) ? 0.0 : 1.0;
            break;
        case FluxVariant::All: factor = noBed && BedSide(s) ? 0.0 : 1.0; break;
        case FluxVariant::DepthWeighted: {
            const double r = std::min(1.0, (ColumnHalfHeights(c1) + ColumnHalfHeights(c2)) / dry);
            factor = noBed && BedSide(s) ? 0.0 : r * r;
            break;
        }
        case FluxVariant::UpperCells: factor = Ccellt[c1] != 0 || Ccellt[c2] != 0 ? 1.0 : 0.0; break;
        case FluxVariant::None: factor = 0.0; break;
        }
        if (factor != 0.0) Fflux[s] += factor * FaceCoefficient(s, c1, c2, Farea[s]) * (p[c1] - p[c2]);
    }
}

// F 7 E: a cell (not of a discharge group) whose six faces all lose water or carry nothing gets
// the flux of its first face with a neighbour, in the order s, w, n, e, b, t, times -0.01.
// Sequential: the faces belong to two cells, and a repair is logged in the last inner iteration.
void RepairOutflowOnlyCells(int InnerIter, int first, int last)
{
    const bool report = InnerIter == InnerIterations;
    for (int c = first; c <= last; ++c) {
        if (Cgroup[c] != 0) continue;
        const int faces[6] = {Csurfs[c], Csurfw[c], Csurfn[c], Csurfe[c], Csurfb[c], Csurft[c]};
        const int neighbours[6] = {Ccells[c], Ccellw[c], Ccelln[c], Ccelle[c], Ccellb[c], Ccellt[c]};
        const double f[6] = {faces[0] > 0 ? Fflux[faces[0]] : 0.0, faces[1] > 0 ? Fflux[faces[1]] : 0.0,
                             faces[2] > 0 ? Fflux[faces[2]] : 0.0, faces[3] > 0 ? Fflux[faces[3]] : 0.0,
                             faces[4] > 0 ? Fflux[faces[4]] : 0.0, faces[5] > 0 ? Fflux[faces[5]] : 0.0};
        // the cell is Fcell2 of its south, west and bottom faces and Fcell1 of the others
        if (!(f[0] <= 0.0 && f[1] <= 0.0 && f[2] >= 0.0 && f[3] >= 0.0 && f[4] <= 0.0 && f[5] >= 0.0)) continue;
        static const char letters[6] = {'s', 'w', 'n', 'e', 'b', 't'};
        for (int k = 0; k < 6; ++k) {
            if (neighbours[k] == 0 || faces[k] <= 0) continue;
            Fflux[faces[k]] *= -0.01;
            if (report) {
                const int b = Cbedcell[c];
                AppendToLog("WarningSC, Iter %d, [%d,%d], corrected direction of flow%c(%d)\n", Iter, Bkooi[b],
                            Bkooj[b], letters[k], c);
            }
            break;
        }
    }
}

// Which cells the velocity correction reaches (F 157 with the third F 69 value and F 291).
enum class VelocityVariant { All, OrdinaryCells, SteepBed, UpperCells, None };

VelocityVariant VelocityVariantInForce()
{
    const int v = FluxCorrectionVariant, bed = NoBedFluxCorrection;
    if (v == 0 && bed == 0) return VelocityVariant::All;
    if (v == 50) return VelocityVariant::OrdinaryCells;
    if (SteepBedCorrection >= 1) return VelocityVariant::SteepBed;
    if ((v >= 1 && v <= 11) || v == 20) Refuse("F 157 %d (velocity correction variant)", v);
    if (v == 30) return FreeSurfaceMethod == 11 ? VelocityVariant::UpperCells : VelocityVariant::None;
    if (v == 0 && bed == 1) return VelocityVariant::All;
    return VelocityVariant::None;
}

// u_i -= CinvAp (A_x^2 dx_i dp'_i + A_y^2 dx_j dp'_j (+ A_z^2 dz_k dp'_k for w)) / Volume, m/s.
void CorrectVelocities(const double* p, int first, int last)
{
    const VelocityVariant v = VelocityVariantInForce();
    if (v == VelocityVariant::None) return;
    const double steepFactor = SteepBedCorrection >= 1 ? 0.5 / SteepBedCorrection : 1.0;
    const bool keepW = v == VelocityVariant::UpperCells && NoBedFluxCorrection != 0;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (v == VelocityVariant::OrdinaryCells && Ctrekant[c] != 0) continue;
        if (v == VelocityVariant::UpperCells && Ccellt[c] == 0) continue;
        double inverse = 1.0 / Volume[c];        // 1/m3
        if (v == VelocityVariant::SteepBed && Barea[Cbedcell[c]] > 1.1 * Fareaz[Csurfb[c]])
            inverse = steepFactor / Volume[c];
        const double di = Across(p, c, Ccellw[c], Ccelle[c]);
        const double dj = Across(p, c, Ccells[c], Ccelln[c]);
        const double dk = Across(p, c, Ccellb[c], Ccellt[c]);
        const double a = CinvAp[c];
        const double e = a * Careax[c] * Careax[c], g = a * Careay[c] * Careay[c], h = a * Careaz[c] * Careaz[c];
        Cu[c] -= (e * Cdxdi[c] * di + g * Cdxdj[c] * dj) * inverse;
        Cv[c] -= (e * Cdydi[c] * di + g * Cdydj[c] * dj) * inverse;
        if (!keepW) Cw[c] -= (e * Cdzdi[c] * di + g * Cdzdj[c] * dj + h * Cdzdk[c] * dk) * inverse;
    }
}

// Mean p' of the column from cell c upward, over the column's cell count.
double ColumnMean(const double* p, int c)
{
    double sum = 0.0;
    for (int a = c, n = 0; IsCell(a) && n < NoCells; a = Ccellt[a], ++n) sum += p[a];
    return sum / std::max(Bnocells[Cbedcell[c]], 1);
}

// F 271 1, 2: the mean p' difference of a column to its neighbour columns becomes a water-level
// change, 1.019e-4 m per Pa (1 / 9810) times the relaxation of p'.
void AccumulateLevelCorrections(const double* p, int first, int last)
{
    if (!BLevelCorrection) return;
    const double relax = RelaxationFactor[4];
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (Ccellb[c] != 0) continue;
        const double s = ColumnMean(p, c);
        double sum = 0.0;
        int k = 0;
        for (int n : {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]}) {
            if (n <= 0) continue;
            sum += s - ColumnMean(p, n);
            ++k;
        }
        double& b = BLevelCorrection[Cbedcell[c]];
        b = k == 0 ? 0.0 : b + sum * 1.019e-4 / k * relax;
    }
}

// One-cell-deep column: the neighbour whose pressure is nearest; on a tie the first existing one
// in the order south, north, west, east. 0 when the cell has no horizontal neighbour.
int NearestInPressure(int c, int& side)
{
    const int nb[4] = {Ccells[c], Ccelln[c], Ccellw[c], Ccelle[c]};
    double d[4];
    for (int k = 0; k < 4; ++k) d[k] = nb[k] > 0 ? std::fabs(Pres[nb[k]] - Pres[c]) : 1e20;
    for (int k = 0; k < 4; ++k) {
        bool nearest = true;
        for (int m = 0; m < 4; ++m)
            if (m != k && !(d[k] < d[m])) nearest = false;
        if (nearest) {
            side = k;
            return nb[k];
        }
    }
    for (int k = 0; k < 4; ++k)
        if (nb[k] > 0) {
            side = k;
            return nb[k];
        }
    return 0;
}

// Sequential: a clamped cell is read as a neighbour by the cells after it.
void LimitSingleLayerColumns()
{
    const double limit = 9810.0 * SingleLayerPressureLimit;   // Pa per m of half widths
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellb[c] != 0 || Ccellt[c] != 0) continue;
        const int sides = (Ccelle[c] > 0) + (Ccellw[c] > 0) + (Ccelln[c] > 0) + (Ccells[c] > 0);
        if (sides > 2) continue;
        int side = 0;
        const int n = NearestInPressure(c, side);
        if (n == 0) continue;
        const double t = limit * (side < 2 ? Cjdist[c] + Cjdist[n] : Cidist[c] + Cidist[n]);
        Pres[c] = std::clamp(Pres[c], Pres[n] - t, Pres[n] + t);
    }
}

inline double HorizontalSpeed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

// Sequential: a cell has a top and a bottom face, and both clamp its vertical velocity.
void LimitTopFaceVelocities()
{
    const int mode = TopVelocityLimit;
    for (int s = FirstSurface; s <= LastSurface; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 <= 0 || c2 <= 0 || (Ftype1[s] != 6 && Ftype2[s] != 6)) continue;
        const double speed = 0.5 * (HorizontalSpeed(c1) + HorizontalSpeed(c2));   // m/s
        double L;
        if (mode == 1) {
            L = 0.1 * speed;
        } else if (mode == 2) {
            L = Ckdist[c1] / Cidist[c1] * speed;
        } else {
            const double r = (Ckdist[c1] + Ckdist[c2]) / (Cidist[c1] + Cidist[c2] + Cjdist[c1] + Cjdist[c2]);
            if (!(r < 0.01)) continue;
            L = r * speed;
        }
        Cw[c1] = std::clamp(Cw[c1], -L, L);
        Cw[c2] = std::clamp(Cw[c2], -L, L);
        const double f = 1000.0 * Farea[s] * L;   // kg/s
        Fflux[s] = std::clamp(Fflux[s], -f, f);
    }
}

}  // namespace

void SetPressureCorrectionCoefficients()
{
    const bool levelChange = WaterLevelChangeMode == 1;
    if (levelChange) RefuseLevelChangeWithoutTimeStep();
    const bool minimumArea = !levelChange && MinimumCouplingArea == 1;
    const double storage = levelChange ? 0.125 / (9.81 * TimeStep) : 0.0;   // kg/s per Pa per m2 of surface
    double* const side[7] = {nullptr, Cas, Cae, Can, Caw, Cab, Cat};
    const int first = FirstSurface, last = LastSurface;
    #pragma omp parallel for schedule(static)
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        double a = 0.0;
        if (c1 > 0 && c2 > 0) {
            const bool inColumn = c2 == c1 + 1;
            double area = Farea[s];
            if (minimumArea && !inColumn) area = std::max(area, 0.05 * (Careaz[c1] + Careaz[c2]));
            a = FaceCoefficient(s, c1, c2, area);
            if (levelChange && !inColumn)
                a += (Farea[Csurft[c1]] + Farea[Csurft[c2]]) * storage / std::max(Bnocells[Cbedcell[c1]], 1);
        }
        const int t1 = Ftype1[s], t2 = Ftype2[s];
        if (c1 > 0 && t1 >= 1 && t1 <= 6) side[t1][c1] = a;
        if (c2 > 0 && t2 >= 1 && t2 <= 6) side[t2][c2] = a;
    }
    SetMultiNeighbourPressureCoefficients();
}

void SolvePressureCorrection(int InnerIter, PressureStepCaller caller)
{
    Equation = 4;
    double* p = Cf;
    const int first = FirstCell, last = LastCell;
    if (caller == PressureStepCaller::Modular) {
        const StepTeam team(SwitchPressureFluxes);
        ComputeSurfaceFluxes(FirstSurface, LastSurface);
    }
    TimingStamps[10] = omp_get_wtime();
    if (VerticalVelocityMode > 0) {
        // the surfaces inside the columns carry the fluxes of continuity, not those of W
        ComputeContinuityDefect();
        BalanceInnerVerticalFluxes();
    }
    SetPressureCorrectionCoefficients();
    ComputeContinuityDefect();
    UndoSimplecExchange();
    if (CornerCellMode == 7 && Ctrekant) {
        #pragma omp parallel for schedule(static)
        for (int c = 1; c <= NoCells; ++c)
            if (Ctrekant[c] != 0) Csource[c] *= 0.5;
    }
    TimingStamps[11] = omp_get_wtime();
    if (NoNestLinks > 0) AddConnectionSources();

    TimingStamps[12] = omp_get_wtime();
    {
        const StepTeam team(SwitchPressureAssembly);
        AssemblePressureCorrectionDiagonal();
        MaxResidual[4] = 0.0;
        AccumulateResidual(first, last);
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) p[c] = 0.0;
    }
    const int k = SolverAcceleration[4];
    const bool firstInner = InnerIter == 1, firstOfRun = InnerIter == 1 && Iter == 1;
    if (k >= 10 && k <= 12 && MultigridMode > 0 && (k == 10 || (k == 11 && firstInner) || (k == 12 && firstOfRun)))
        ApplyMultigridCorrection();
    if (k >= 1 && k <= 3 && (k == 1 || (k == 2 && firstInner) || (k == 3 && firstOfRun))) ApplyBlockCorrection();
    TimingStamps[13] = omp_get_wtime();
    if (PressureCorrectionSpecial == 0) SolveEquation();

    TimingStamps[14] = omp_get_wtime();
    if (InterfacePressureCoupling == 3) RelaxInterfacePressure();
    DumpBugtrapCellWhenDue(InnerIter);
    if (DebugDumpMode >= 1 && DebugDumpMode <= 99) DumpPressureCorrectionDebug();
    if (GravityTermMode == 0 && DebugDumpMode == 0) ShiftToReferenceLevel(p);
    if (VerticalVelocityMode > 0) EvenColumnPressureCorrections(p);
    if (SupercriticalAveraging == 1) AverageSupercriticalColumns();
    WriteIntermediateResults("Before SIMPLE-corrections %d", InnerIter);

    TimingStamps[15] = omp_get_wtime();
    {
        const StepTeam team(SwitchCorrections);
        ApplySimpleCorrections(InnerIter, FirstSurface, LastSurface, first, last);
    }
    LimitSingleLayerPressures();
    TimingStamps[16] = omp_get_wtime();
    WriteIntermediateResults("After SIMPLE-corrections %d", InnerIter);

    if (VerticalVelocityMode > 0) {
        ComputeContinuityDefect();       // the defect that the corrected fluxes leave
        ComputeVerticalFluxFromContinuity();
    }
    if (FreeSurfaceMethod >= 13 && FreeSurfaceMethod <= 19) ExtrapolateTopPressures(first, last);
    if (PorousBlockMode > 0 && VelocityBlanking > 0) ReduceBlockedVelocities();
    if (NoNestLinks > 0 && NestingRelaxation > 1e-8) RelaxNestedVelocities();
    if (caller == PressureStepCaller::Modular) ComputeContinuitySums();
}

void ApplySimpleCorrections(int InnerIter, int firstSurface, int lastSurface, int firstCell, int lastCell)
{
    const double* p = Cf;
    if (PressureCorrectionSpecial > 0) {
        const double keep = PressureCorrectionSpecial == 101 ? 1.0 : 0.0;
        if (PressureCorrectionSpecial != 100 && PressureCorrectionSpecial != 101) return;
        #pragma omp parallel for schedule(static)
        for (int c = firstCell; c <= lastCell; ++c) Pres[c] = keep * Pres[c] + 0.2 * Csource[c];
        return;
    }
    CorrectFluxes(p, firstSurface, lastSurface);
    if (FlowDirectionRepair == 1) RepairOutflowOnlyCells(InnerIter, firstCell, lastCell);
    CorrectVelocities(p, firstCell, lastCell);
    if (WaterLevelChangeMode == 1 || WaterLevelChangeMode == 2) AccumulateLevelCorrections(p, firstCell, lastCell);
    if (PressureCouplingMethod < 2) {
        const double relax = RelaxPressure;
        #pragma omp parallel for schedule(static)
        for (int c = firstCell; c <= lastCell; ++c) Pres[c] += relax * p[c];
    }
    if (FreeSurfaceMethod == 11) ExtrapolateTopPressures(firstCell, lastCell);
}

void LimitSingleLayerPressures()
{
    if (SingleLayerPressureLimit > 1e-20) LimitSingleLayerColumns();
    if (TopVelocityLimit >= 1 && TopVelocityLimit <= 3) LimitTopFaceVelocities();
}

void AverageSupercriticalColumns()
{
    double* p = Cf;
    const int first = FirstBedCell, last = LastBedCell;
    #pragma omp parallel for schedule(static)
    for (int b = first; b <= last; ++b) {
        const int bottom = Bcellt[b];
        if (!IsCell(bottom)) continue;
        double speed = 0.0, depth = 0.0, pres = 0.0, pc = 0.0;
        int n = 0;
        for (int c = bottom; IsCell(c) && n < NoCells; c = Ccellt[c], ++n) {
            speed += HorizontalSpeed(c);
            depth += 2.0 * Ckdist[c];
            pres += Pres[c];
            pc += p[c];
        }
        const double u = speed / n;              // m/s
        if (!(u * u > 9.81 * depth)) continue;
        for (int c = bottom, m = 0; IsCell(c) && m < n; c = Ccellt[c], ++m) {
            Pres[c] = pres / n;
            p[c] = pc / n;
        }
    }
}

void ComputeContinuitySums()
{
    const int first = FirstCell, last = LastCell;
    double sum = 0.0, largest = 0.0;
    #pragma omp parallel for schedule(static) reduction(+ : sum) reduction(max : largest)
    for (int c = first; c <= last; ++c) {
        sum += Csource[c];
        largest = std::max(largest, std::fabs(Csource[c]));
    }
    Cont = sum;
    DefMax = largest;
    DefMaxCell = 1;
    if (largest > 0.0)
        for (int c = first; c <= last; ++c)
            if (std::fabs(Csource[c]) == largest) {
                DefMaxCell = c;
                break;
            }
}
