// Set-up of a flow computation, called by the water-flow drivers at their start and after every
// grid change: discharge-group areas, inflow turbulence and residual norms, working relaxation
// factors, the initial fields of a first start, initial profiles and the cell roughness.
#include "flow/solver_setup.h"

#include <algorithm>
#include <cmath>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "flow/water_solve.h"
#include "frame/log.h"
#include "physics/nested_blocks.h"
#include "solver/equation_system.h"

double WorkingRelaxation[EquationSlots];
// RelaxVelocityInverse is defined with the surface fluxes, its first reader.
double RelaxVelocity = 0.8, RelaxPressure = 0.2, RelaxK = 0.5, RelaxEpsilon = 0.5;

void ResetRelaxation()
{
    RelaxVelocity = WorkingRelaxation[1];
    RelaxVelocityInverse = 1.0 / RelaxVelocity;
    RelaxPressure = WorkingRelaxation[4];
    RelaxK = WorkingRelaxation[5];
    RelaxEpsilon = WorkingRelaxation[6];
}

namespace {

// Running sums of the residual norms and the inflow turbulence that the initial fields take.
struct NormSums {
    double continuity = 10.0;            // Qsum, l/s
    double momentum = 0.1;               // Msum
    double k = 0.0, eps = 0.0;
};

bool IsCellNumber(int c) { return c >= 1 && c <= NoCells; }

// Area of every group record that carries a discharge: the sum of its surfaces' areas.
void SetGroupAreas()
{
    for (DischargeGroup& d : DischargeGroups) {
        if (std::fabs(d.discharge) <= 1e-20) continue;
        const int n = std::clamp(d.noSurfaces, 0, GroupSurfaceLevelOffset);
        double area = 0.0;
        for (int m = 0; m < n; ++m)
            if (d.surfaces[m] >= 1 && d.surfaces[m] <= NoSurfaces) area += Farea[d.surfaces[m]];
        d.area = area;
    }
}

// Mean velocity U = Q / A of a group (Q in l/s, A in m2), m/s.
double GroupVelocity(double q, double area) { return 0.001 * q / (1e-5 + area); }

// Inflow k and epsilon of a group from its mean velocity: k = 0.0025 U^2 (at least 1e-6) and
// eps = 0.8 k sqrt(k / A).
void InflowScales(double q, double area, double& k, double& eps)
{
    const double u = GroupVelocity(q, area);
    const double full = 0.0025 * u * u;
    const bool floor = !(full > 1e-6);
    k = floor ? 1e-6 : full;
    eps = (floor ? 8e-7 : 0.8 * full) * std::sqrt(k / (area + 1e-10));
}

// Inflow turbulence of the groups and the norms of k and epsilon, which scale with the total inflow.
// With one set of files per process group 1 alone sets the scale; the block that holds its surfaces
// takes the inflow k and epsilon of one process, so that a block split does not change the flow, and
// the other blocks, whose inflow arrives through the interface, start from 0.01.
void SetInflowTurbulence(NormSums& n)
{
    if (FileBlockNumber == 0) {
        for (int g = 1; g < MaxDischargeGroups; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            const double q = d.discharge;                    // l/s
            if (d.type != 1 || std::fabs(q) <= 1e-20) continue;
            if (TurbulenceScaleMode == 0) InflowScales(q, d.area, n.k, n.eps);
            d.k = n.k;
            d.epsilon = n.eps;
            n.continuity += q;
            n.momentum += q * GroupVelocity(q, d.area);
            ResidualNorm[5] = n.continuity * n.k;
            ResidualNorm[6] = n.continuity * n.eps;
        }
        return;
    }
    DischargeGroup& d = DischargeGroups[1];
    const double q = d.discharge;
    if (!(q >= 1e-10))
        FatalExit(-1, nullptr,
                  "Error in setting residual norms: flux = %lf. Use the F 237 data\n"
                  "To set the discharge in group 1 to a reasonable value\n\n",
                  q);
    if (TurbulenceScaleMode == 0) {
        if (d.type == 1 && d.noSurfaces > 0 && d.area > 0.0) InflowScales(q, d.area, n.k, n.eps);
        else n.k = n.eps = 0.01;
    }
    d.k = n.k;
    d.epsilon = n.eps;
    ResidualNorm[5] = q * n.k;
    ResidualNorm[6] = q * n.eps;
    n.continuity = n.momentum = q;
}

// Wind on the water surface: turbulence from the wind speed and norms from the wind force on the
// top surfaces. The wind's k is in equilibrium with the surface law at the first cell's half height
// y: eps = Cmu^0.75 k^1.5 / (kappa y), Cmu^0.75 = 0.164317, 1 / kappa = 2.5.
void AddWind(NormSums& n)
{
    const double w = Wind[0];                            // m/s
    if (!(w > 1e-10)) return;
    double top = 0.0;                                    // m2
    #pragma omp parallel for schedule(static) reduction(+ : top)
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellt[c] == 0) top += Farea[Csurft[c]];
    if (w > 1e-5) {
        if (TurbulenceScaleMode == 0) {
            n.k = 0.5 * 1.2 * 0.0033333 * std::pow(std::fabs(w), 2.5) * 0.001;
            const double height = NoCells >= 1 ? Ckdist[1] : 0.0;
            n.eps = 2.5 * 0.164317 * n.k * std::sqrt(n.k) / (1e-20 + height);
        }
        const double f = w * w * top;
        n.continuity += 0.1 * f;
        n.momentum += f;
        ResidualNorm[5] = n.continuity * n.k;
        ResidualNorm[6] = n.continuity * n.eps;
        return;
    }
    const double f = 1e-4 * top;
    n.continuity += 0.1 * f;
    n.momentum += f;
    if (TurbulenceScaleMode == 0) {
        n.k = 1.99998e-11;
        n.eps = 3.599928000360001e-17;
    }
    ResidualNorm[5] = ResidualNorm[6] = 1e-4 * n.continuity;
}

// K 3 factors outside (0.001, 2) (k and epsilon: (0.01, 2)) fall back to the lower bound; with
// `warn` each replacement is logged.
void SetWorkingRelaxation(bool warn)
{
    static const char* const names[7] = {"", "U", "V", "W", "pressure correction", "k", "epsilon"};
    for (int e = 1; e <= 6; ++e) {
        const double low = e <= 4 ? 0.001 : 0.01;
        const double raw = RelaxationFactor[e];
        const bool inside = raw > low && raw < 2.0;
        WorkingRelaxation[e] = inside ? raw : low;
        if (!inside && warn)
            AppendToLog("Warning: K 3 relaxation factor of equation %d (%s) is %lf, outside %g to 2; %g is used\n",
                        e, names[e], raw, low, low);
    }
    ResetRelaxation();
}

// Pressure of the columns of cells first..last from each top cell (no cell above within the
// range) down: 9810 times the depth of the cell centre below the column top, Pa; added to the
// pressure in place with `add`.
void SetHydrostaticPressure(int first, int last, bool add)
{
    auto inside = [&](int c) { return c >= first && c <= last; };
    for (int c = first; c <= last; ++c) {
        if (inside(Ccellt[c])) continue;
        double depth = Ckdist[c];
        for (int a = c, n = 0; inside(a) && n <= last - first; ++n) {
            Pres[a] = (add ? Pres[a] : 0.0) + 9810.0 * depth;
            const int b = Ccellb[a];
            if (inside(b)) depth += Ckdist[a] + Ckdist[b];
            a = b;
        }
    }
}

// The fields of a flow that has not started: every cell from rest with the inflow turbulence, or
// with the last G 18 record's velocities and turbulence; the pressure from 0 (not what the arrays
// held), with the hydrostatic pressure of F 181 and of the porous block, or the record's p above 0.
void SetInitialFields(const NormSums& n)
{
    AppendToLog("Relaxation: %lf %lf %lf %lf\n", RelaxVelocity, RelaxPressure, RelaxK, RelaxEpsilon);
    if (NumThreads > 0 && DebugLetter == 'D') {
        const int* t = ThreadSwitches;
        AppendToLog("OpenMP G 50 %d %d %d %d %d %d %d %d %d %d\n", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                    t[8], t[9]);
    }
    const InitialValueRecord v = NoInitialValues > 0 ? InitialValues[std::min(NoInitialValues, MaxInitialValues - 1)]
                                                     : InitialValueRecord{0.0, 0.0, 0.0, 0.0, 0.0, n.k, n.eps};
    if (conc) ClearSetEntries(conc[0], std::size_t(std::max(NoCells, 0)) + 1);   // total concentration from 0
    #pragma omp parallel for schedule(static)
    for (int c = 0; c <= NoCells; ++c) {
        CinvAp[c] = Pres[c] = 0.0;
        Cu[c] = v.u;
        Cv[c] = v.v;
        Cw[c] = v.w;
        Ck[c] = v.k;
        Ceps[c] = v.epsilon;
    }
    if (GravityTermMode == 1) SetHydrostaticPressure(1, NoCells, false);
    const int porous = PorousBlockMode >= 2 && BlockRecords[2].porousFlag >= 1 ? 2 : PorousBlockMode == 1 ? 1 : 0;
    if (porous > 0 && porous <= NoBlocks) {
        const BlockRecord& r = BlockRecords[porous];
        SetHydrostaticPressure(std::max(r.firstCell, 1), std::min(r.lastCell, NoCells), true);
    }
    if (v.p > 0.0) std::fill(Pres, Pres + NoCells + 1, v.p);
}

// Value at level z of a profile of n (level, value) points listed from the top down: linear
// between the two points around z; above the first or below the last point the end value.
double ProfileValue(const double (*points)[2], int n, double z)
{
    if (n < 1) return 0.0;
    if (z >= points[0][0]) return points[0][1];
    for (int c = 1; c < n; ++c)
        if (points[c][0] <= z && z < points[c - 1][0]) {
            const double w = (points[c - 1][0] - z) / (points[c - 1][0] - points[c][0] + 1e-20);
            return w * points[c][1] + (1.0 - w) * points[c - 1][1];
        }
    return points[n - 1][1];
}

void ApplyProfile(double* values, const double (*points)[2], int n)
{
    #pragma omp parallel for schedule(static)
    for (int c = 1; c <= NoCells; ++c) values[c] = ProfileValue(points, n, Czcenter[c]);
}

// Temperature (component 0) from G 40 or F 69, and the component profiles of G 41.
void SetInitialProfiles()
{
    if (!Ccomp || NoComponents < 1) return;
    if (TemperatureComponent == 1 && NoTemperatureProfilePoints > 0 && InitialTemperatureMode == 0)
        ApplyProfile(Ccomp[0], TemperatureProfile, std::min(NoTemperatureProfilePoints, MaxTemperatureProfilePoints));
    for (int p = 0; p < std::min(NoComponentProfiles, MaxComponentProfiles); ++p) {
        const int k = ComponentProfileIndex[p];
        if (k < 0 || k >= NoComponents) continue;
        const int n = std::min(ComponentProfileCount[p], MaxComponentProfilePoints);
        ApplyProfile(Ccomp[k], ComponentProfiles[p], n);
        if (TimeStep > 1e-8 && Ccomp_old) ApplyProfile(Ccomp_old[k], ComponentProfiles[p], n);
    }
    if (TemperatureComponent != 1) return;
    double* t = Ccomp[0];
    if (InitialTemperatureMode == 1) {
        // The first half of every block's cells at 10 degrees, the rest at 20.
        for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
            const int first = std::max(BlockRecords[b].firstCell, 1), last = std::min(BlockRecords[b].lastCell, NoCells);
            const int middle = first + (last - first) / 2;
            for (int c = first; c <= last; ++c) t[c] = c <= middle ? 10.0 : 20.0;
        }
    } else if (InitialTemperatureMode == 2) {
        // 20 degrees in the top 2 m below the water level, 10 below.
        #pragma omp parallel for schedule(static)
        for (int c = 1; c <= NoCells; ++c) t[c] = Czcenter[c] >= InitialWaterLevel - 2.0 ? 20.0 : 10.0;
    }
}

// Roughness ks of every cell: F 16, from the Strickler coefficient when negative (ks = (26 / kst)^6),
// then the bed values of F 90 and the coarse-level cells.
void SetRoughness(bool firstStart)
{
    if (Roughness < 0.0) Roughness = std::pow(26.0 / StricklerCoefficient, 6.0);
    Roughness = std::max(Roughness, 1e-5);
    #pragma omp parallel for schedule(static)
    for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;

    if (!firstStart && RoughnessMode >= 2 && RoughnessMode <= 6 && Broughness)
        for (int b = 1; b <= NoBedCells; ++b) {
            if (!(Broughness[b] > 1e-10)) continue;
            for (int c = Bcellt[b], n = 0; IsCellNumber(c) && n < NoCells; c = Ccellt[c], ++n)
                Croughness[c] = Broughness[b];
        }
    if (RoughnessMode == 1 && GridRoughness && ColumnLevels)
        for (int i = 2; i <= NoGridLinesI; ++i)
            for (int j = 2; j <= NoGridLinesJ; ++j) {
                const int bottom = int(ColumnLevels[i][j][0]);
                if (!IsCellNumber(bottom)) continue;
                Croughness[bottom] = GridRoughness[i][j];
                const int b = Cbedcell[bottom];
                if (Broughness && b >= 1 && b <= NoBedCells) Broughness[b] = GridRoughness[i][j];
            }
    if (CoarseGridLevels <= 0 || !Cmultigrid) return;
    auto coarse = [](int c) { return c >= 1 && c < MaxCeller; };
    for (int b = 1; b <= NoBedCells; ++b) {
        const int bottom = Bcellt[b];
        if (IsCellNumber(bottom) && coarse(Cmultigrid[bottom][0])) Croughness[Cmultigrid[bottom][0]] = Croughness[bottom];
    }
    if (CoarseGridLevels <= 2) return;
    const int block = NoBlocks - CoarseGridLevels + 2;
    if (block < 1 || block > NoBlocks || block >= MaxBlockRecords) return;
    for (int c = std::max(BlockRecords[block].firstCell, 1); c <= NoCells; ++c) {
        double sum = 0.0;
        int n = 0;
        for (int m = 1; m <= 4; ++m)
            if (coarse(Cmultigrid[c][m])) {
                sum += Croughness[Cmultigrid[c][m]];
                ++n;
            }
        if (n > 0) Croughness[c] = sum / n;
    }
}

// F 143: the regression sums of the top-cell pressures start empty.
void ClearPressureStatistics()
{
    PresTrendSample = 0;
    if (!PresTrendSumN || !PresTrendSumN2 || !PresTrendSumP || !PresTrendSumNP || !PresTrendCount) return;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind != 0) continue;
        for (int i = std::max(r.i1, 0); i <= std::min(r.i2, NoGridLinesI + 1); ++i)
            for (int j = std::max(r.j1, 0); j <= std::min(r.j2, NoGridLinesJ + 1); ++j) {
                PresTrendSumN[i][j] = PresTrendSumN2[i][j] = PresTrendCount[i][j] = 0;
                PresTrendSumP[i][j] = PresTrendSumNP[i][j] = 0.0;
            }
    }
}

}  // namespace

void InitializeSolverParameters()
{
    const bool firstStart = FlowInitialised == 0;
    NormSums n;
    n.k = TurbulenceScaleK;
    n.eps = TurbulenceScaleEps;

    CheckNestingParentRelaxation();
    SetGroupAreas();
    SetInflowTurbulence(n);
    AddWind(n);
    SetWorkingRelaxation(firstStart);
    if (firstStart) SetInitialFields(n);

    if (TurbulenceScaleMode == 2) {
        ResidualNorm[5] = TurbulenceScaleK;
        ResidualNorm[6] = TurbulenceScaleEps;
        n.momentum = MomentumResidualNorm;
        n.continuity = ContinuityResidualNorm;
    }
    BlockRecords[0].firstCell = 1;
    BlockRecords[0].lastCell = NoCells;
    ResidualNorm[1] = ResidualNorm[2] = ResidualNorm[3] = n.momentum;
    ResidualNorm[4] = n.continuity;
    if (firstStart) std::fill(Fflux, Fflux + std::max(NoSurfaces, 0) + 1, 0.0);

    if (firstStart) SetInitialProfiles();   // later calls keep the transported components
    SetRoughness(firstStart);
    if (PressureStatisticsMode > 0 && firstStart) ClearPressureStatistics();
}
