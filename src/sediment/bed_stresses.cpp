// Elastic bed stresses of task N (F 248 1): the passes over the displacement equations with the
// coefficients of F 259, the stress rows and the classification of the cells by stress ratio.
#include "sediment/bed_stresses.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "grid/grid_generator.h"
#include "sediment/bed_stress_level_differences.h"
#include "solver/equation_system.h"
#include "solver/surface_fluxes.h"

namespace {

constexpr double UnitWeight = 9810.0;    // own weight of the bed material, N/m3
constexpr int ReportedCell = 950;        // the cell whose forces and stresses every pass logs

bool KnownVariant(int v) { return v == 2 || v == 5 || v == 9; }

void RefuseSettings()
{
    if (!KnownVariant(StressCoefficientVariant))
        FatalExit(1, nullptr, "Error: F 259 %d sets no coefficients of the bed stresses; use 2, 5 or 9\n",
                  StressCoefficientVariant);
    if (!(YoungModulus > 0.0) || !(PoissonRatio >= 0.0 && PoissonRatio < 0.5))
        FatalExit(1, nullptr,
                  "Error: F 247 %g %g gives no elastic bed: the modulus must be above 0 and the Poisson "
                  "ratio at least 0 and below 0.5\n", YoungModulus, PoissonRatio);
}

void SetElasticConstants()
{
    const double e = YoungModulus, nu = PoissonRatio;
    LameLambda = nu * e / ((1.0 - 2.0 * nu) * (1.0 + nu));
    DoubleShearModulus = e / (1.0 + nu);
    ElasticFactor = e / (nu * (1.0 + nu));
}

void ClearDisplacements()
{
    const bool transient = TimeStep > 1e-8 && Cu_old;
    #pragma omp parallel for schedule(static)
    for (int c = 0; c <= NoCells; ++c) {
        Cu[c] = Cv[c] = Cw[c] = 0.0;
        Cstress[0][c] = Cstress[1][c] = Cstress[2][c] = 0.0;
        if (transient) Cu_old[c] = Cv_old[c] = Cw_old[c] = 0.0;
    }
}

// The "fluxes" of the displacements; the top face of a column takes its cell's own value.
void ComputeDisplacementFluxes()
{
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] > 0) continue;
        const int s = Csurft[c];
        if (s > 0) Fflux[s] = 1000.0 * (Cw[c] * Fareaz[s] + Cu[c] * Fareax[s]);
    }
}

double* SideCoefficient(int code)
{
    switch (code) {
    case 1: return Cas;
    case 2: return Cae;
    case 3: return Can;
    case 4: return Caw;
    case 5: return Cab;
    case 6: return Cat;
    default: return nullptr;
    }
}

// Writes a at cell c on the side `code`; a missing cell or side code writes nothing.
inline void Assign(int c, int code, double a)
{
    if (c <= 0) return;
    if (double* side = SideCoefficient(code)) side[c] = a;
}

inline bool Flat(int code) { return code == 5 || code == 6; }

void ClearCoefficients()
{
    double* arrays[12] = {Cae, Caw, Can, Cas, Cat, Cab, Caee, Caww, Cann, Cass, Catt, Cabb};
    for (double* a : arrays) {
        if (!a) continue;
        #pragma omp parallel for schedule(static)
        for (int c = 0; c <= NoCells; ++c) a[c] = 0.0;
    }
}

// Variant 9: a stiffness over the distance of the cell centres; a bed or top face takes its own
// from the one cell's distance, a side face with one cell missing none. In surface order, as
// several faces on one side of a cell (a non-conforming interface) write the same coefficient.
void Variant9Coefficients(int n, int first, int last)
{
    const double e = YoungModulus, nu = PoissonRatio;
    const double normal = e / (1.0 - nu * nu), lateral = e / (nu + 2.0);
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        const bool flat = Flat(c1 > 0 ? Ftype1[s] : Ftype2[s]);
        const double d = (c1 > 0 ? Fdist1[s] : 0.0) + (c2 > 0 ? Fdist2[s] : 0.0);
        const double k = flat == (n == 3) ? normal : lateral;
        const bool inner = c1 > 0 && c2 > 0;
        const double a = (inner || flat) && d > 0.0 ? Farea[s] * k / d : 0.0;
        Assign(c1, Ftype1[s], a);
        Assign(c2, Ftype2[s], a);
    }
}

// Variant 2: upwind by the displacement "flux" on the side faces; the top face of a cell holds
// it to the cell above.
void Variant2Coefficients(int n, int first, int last)
{
    const double e = YoungModulus;
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        const double flux = Fflux[s];
        const int t1 = Ftype1[s], t2 = Ftype2[s];
        if (!Flat(c1 > 0 ? t1 : t2)) {
            const bool inner = c1 > 0 && c2 > 0;
            Assign(c1, t1, inner && flux < 0.0 ? 0.5 * e * Farea[s] / Fdist1[s] : 0.0);
            Assign(c2, t2, inner && flux > 0.0 ? 0.5 * e * Farea[s] / Fdist2[s] : 0.0);
            continue;
        }
        const int cells[2] = {c1, c2}, codes[2] = {t1, t2};
        const double dists[2] = {Fdist1[s], Fdist2[s]};
        for (int k = 0; k < 2; ++k) {
            const int c = cells[k];
            if (c <= 0) continue;
            double a = 0.0;
            if (codes[k] == 6 && n == 3) a = Fareaz[s] * e / (Ckdist[c] + Ckdist[Ccellt[c]]);
            else if (codes[k] == 6 && n == 2 && flux < 0.0) a = 0.5 * e * std::fabs(Fareay[s]) / dists[k];
            Assign(c, codes[k], a);
        }
    }
}

// Variant 5: the shear modulus on the vertical area of the faces.
void Variant5Coefficients(int first, int last)
{
    const double g2 = DoubleShearModulus;
    for (int s = first; s <= last; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 <= 0 || c2 <= 0) continue;
        const double a = Fareaz[s] * g2;
        if (Ftype1[s] == 2) Cae[c2] = a;
        if (Ftype1[s] == 1) Cas[c2] = a;
        if (Ftype1[s] == 6) Cat[c1] = a / (Fdist1[s] + Fdist2[s]);
        if (Ftype2[s] == 5) Cab[c2] = a / (Fdist1[s] + Fdist2[s]);
    }
}

// Open sides carry no coefficient; the central coefficient is their sum, at least 1e-5.
void CloseCentralCoefficients()
{
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] <= 0) Cat[c] = 0.0;
        if (Ccelle[c] <= 0) Cae[c] = 0.0;
        if (Ccellw[c] <= 0) Caw[c] = 0.0;
        const double ap = Cab[c] + Cat[c] + Cas[c] + Can[c] + Cae[c] + Caw[c];
        Cap[c] = ap > 1e-5 ? ap : 1e-5;
    }
}

// Own weight for w; for v and u the horizontal change of sigma_z at equal levels.
void SetDisplacementSources(int n)
{
    const double nu = PoissonRatio;
    const double* sz = Cstress[2];
    const double factor = 2.0 * (1.0 + nu) / (1.0 - nu * nu);
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (n == 3) {
            Csource[c] = -UnitWeight * Volume[c];
            continue;
        }
        const double half = n == 2 ? Cjdist[c] : Cidist[c];
        Csource[c] = ComputeLevelGradientTimesArea(sz, n, c) * nu * Ckdist[c] / half +
                     Fareaz[Csurft[c]] * factor * ComputeLevelDifference(sz, n, c);
    }
}

double* Displacement(int n) { return n == 3 ? Cw : n == 2 ? Cv : Cu; }
double* OldDisplacement(int n) { return n == 3 ? Cw_old : n == 2 ? Cv_old : Cu_old; }

void SolveDisplacement(int n)
{
    Equation = n;
    double* d = Displacement(n);
    double* old = OldDisplacement(n);
    SolvedVariable solved(d, old);
    SetStressCoefficients(n, FirstSurface, LastSurface);
    CloseCentralCoefficients();
    SetDisplacementSources(n);
    SolveEquation();
    if (TimeStep > 1e-8 && old) {
        #pragma omp parallel for schedule(static)
        for (int c = FirstCell; c <= LastCell; ++c) old[c] = d[c];
    }
}

// Variant 9, after the u equation: row 6 the horizontal, row 3 and row 5 the vertical stresses
// from the change of u, with the coefficients of the u equation still in place.
void ComputeShearRows()
{
    const double* u = Cu;
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        const int a = Ccellt[c], b = Ccellb[c];
        const double az = Fareaz[Csurft[c]];
        const double du_a = u[a] - u[c], du_b = u[b] - u[c];
        Cstress[6][c] = 2.0 * ((u[Ccellw[c]] - u[c]) * Caw[c] + (u[Ccelle[c]] - u[c]) * Cae[c]) /
                        (Fareax[Csurfe[c]] + Fareax[Csurfw[c]]);
        if (a > 0 && b > 0) {
            Cstress[3][c] = (du_a * Cat[c] + du_b * Cab[c]) / 2.0 / az;
            Cstress[5][c] = (du_a * Cat[c] - du_b * Cab[c]) / 2.0 / az;
        } else if (a > 0) {
            Cstress[3][c] = Cstress[5][c] = du_a * Cat[c] / az;
        } else {
            Cstress[3][c] = Cstress[5][c] = -Cab[c] * du_b / az;
        }
    }
}

void LogReportedCell()
{
    if (NoCells < ReportedCell) return;
    std::FILE* f = OpenSharedLog();
    if (!f) FatalExit(-3, "cannot open file 'boogie' ", "Error: cannot open the shared log boogie\n");
    const int c = ReportedCell;
    const double az = Fareaz[Csurft[c]];
    std::fprintf(f, "Forces cell %d (Newton): %lf %lf %lf %lf %lf\n", c,
                 0.5 * (Fareax[Csurfe[c]] + Fareax[Csurfw[c]]) * Cstress[5][c], az * Cstress[6][c],
                 az * Cstress[3][c], Csource[c], Ckdist[c]);
    std::fprintf(f, "Stresses cell %d (Pa): %lf %lf %lf %lf\n", c, Cstress[5][c], Cstress[6][c], Cstress[3][c],
                 Cstress[2][c]);
    std::fclose(f);
}

// Status line and the debugging stop of F 156 (101 arms it in a run without sediment, 4 stops).
void EndPass(int pass)
{
    if (PauseFlag == 4)
        FatalExit(1, nullptr, "Debugging stop of F 156 in the bed stresses before the end of pass %d\n", pass);
    std::snprintf(StatusLine2, sizeof StatusLine2, "Iter %d", pass);
    if (PauseFlag == 101 && FlagTSC == 0) PauseFlag = 4;
}

inline double Ratio(double num, double den) { return den != 0.0 ? num / den : 0.0; }

}  // namespace

void SetStressCoefficients(int n, int firstSurface, int lastSurface)
{
    ClearCoefficients();
    switch (StressCoefficientVariant) {
    case 9: Variant9Coefficients(n, firstSurface, lastSurface); break;
    case 2: Variant2Coefficients(n, firstSurface, lastSurface); break;
    case 5: Variant5Coefficients(firstSurface, lastSurface); break;
    default: break;
    }
}

void ComputeNormalStresses(int variant)
{
    const double e = YoungModulus, nu = PoissonRatio;
    const double lambda = LameLambda, g2 = DoubleShearModulus;
    const double stiff = e / (1.0 - nu * nu);
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        double* row[7];
        for (int r = 0; r < 7; ++r) row[r] = &Cstress[r][c];
        if (variant == 9) {
            const double dw = ComputeLevelDerivative(Cw, 3, c);
            *row[0] = e * nu * dw + stiff * ComputeLevelDerivative(Cu, 1, c);
            *row[2] = stiff * dw;
            *row[4] = Ratio(*row[6], *row[2]);
            *row[1] = Ratio(*row[5], *row[2]);
            continue;
        }
        const double v = Volume[c];
        const double gw = ComputeLevelGradientTimesArea(Cw, 3, c) / v;
        const double gu = ComputeLevelGradientTimesArea(Cu, 1, c) / v;
        if (variant == 4) {
            *row[0] = lambda * gw + (2.0 * g2 + lambda) * gu;
            *row[2] = (2.0 * g2 + lambda) * gw + lambda * gu;
        } else {
            *row[0] = lambda * *row[4] + g2 * gu;
            *row[2] = g2 * gw;
        }
    }
}

void ClassifyStressRatios()
{
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        const double sx = Cstress[0][c], sz = Cstress[2][c];
        const double r = std::fabs((sx - sz) / (sx + sz + 1e-20));
        CfillRatio[c] = r;
        CwetStatus[c] = r > 1.1 ? 2 : r >= 0.9 ? 1 : 0;
    }
}

int ComputeBedStresses()
{
    RefuseSettings();
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
    SetElasticConstants();
    if (NoBedCells == 0) RebuildColumnIndex();
    ClearDisplacements();
    for (int pass = 0; pass < iterGlobalMax; ++pass) {
        ComputeDisplacementFluxes();
        for (int n : {3, 2, 1}) SolveDisplacement(n);
        if (StressCoefficientVariant == 9) {
            ComputeShearRows();
            LogReportedCell();
        }
        ComputeNormalStresses(StressCoefficientVariant);
        ClassifyStressRatios();
        EndPass(pass);
    }
    return 0;
}

void AddDivergenceStressSources(int first, int last)
{
    if (DivergenceStressFlag != 1 && DivergenceStressFlag != 2) return;
    const int eq = Equation;
    const bool deviatoric = DivergenceStressFlag == 1;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double a = ComputeLevelDerivative(Cu, 1, c);
        const double b = ComputeLevelDerivative(Cv, 2, c);
        const double z = ComputeLevelDerivative(Cw, 3, c);
        const double e = (a + b + z) * 0.333333;
        const double sideX = Fareax[Csurfe[c]] + Fareax[Csurfw[c]] + Fareax[Csurfn[c]] + Fareax[Csurfs[c]];
        const double sideY = Fareay[Csurfe[c]] + Fareay[Csurfw[c]] + Fareay[Csurfn[c]] + Fareay[Csurfs[c]];
        const double top = Fareaz[Csurft[c]];
        double add = 0.0;
        if (eq == 1) add = deviatoric ? -0.5 * (a - e) * Cnut[c] * sideX : 0.5 * a * Cnut[c] * sideX;
        if (eq == 2) add = deviatoric ? -0.5 * (b - e) * Cnut[c] * sideY : 0.5 * b * Cnut[c] * sideY;
        if (eq == 3) add = deviatoric ? -(z - e) * Cnut[c] * top : z * Cnut[c] * top;
        Csource[c] += add;
    }
}
