// Sediment entering through the inflow discharge groups: group discharges and concentrations in
// force (timei rows, M data sets), the uniform and the logarithmic distribution over the inflow
// surfaces, the inspace polynomials, and the books of BboundaryFlux and the inflow masses.
#include "sediment/suspended_sediment_inflow.h"

#include <cmath>
#include <cstdio>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "sediment/sediment_accounts.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "physics/boundary.h"
#include "sediment/suspended_sediment_timei.h"

namespace {

constexpr int MaxCoupledSizes = 20;              // sizes the border coupling carries
constexpr int TimeiConcentrationColumns = 20;    // TimeiConcentrations[row][0..19]
constexpr int InspaceSizes = InspaceRows - 1;    // sizes 1..19 of the inspace tables

// Equation rows that the inflow adds to, and whether the bed-cell boundary flux is booked.
struct InflowRows {
    double* ap;
    double* src;
    int size;
    bool books;                                  // BboundaryFlux: always for one size, size 1 per size
};

inline bool InflowGroup(int g) { return DischargeGroups[g].type == 1 && DischargeGroups[g].noSurfaces > 0; }

// Cell of a group surface: Fcell1, or Fcell2 where that is 0.
inline int InflowCell(int f) { return Fcell1[f] != 0 ? Fcell1[f] : Fcell2[f]; }

inline bool BottomCell(int c) { return Ccellb[c] == 0 && Cbedcell[c] > 0; }

// The tables of the concentration source in force must hold size `largest` (and, for timei, the
// columns of every inflow group): refused before anything is read.
void CheckInflowTables(int largest)
{
    if (InspaceFlag == 1) {
        if (largest > InspaceSizes)
            FatalExit(1, " Sediment inflow",
                      "Error in the sediment inflow: size %d is beyond the inspace tables, which hold sizes 1 to %d\n",
                      largest, InspaceSizes);
        return;
    }
    if (InspaceFlag != 0) return;
    if (TimeiDischargesInUse) {
        int k = 0;
        for (int g = 1; g < MaxDischargeGroups; ++g) {
            if (!InflowGroup(g)) continue;
            const int i = largest + k * NoSizes;
            if (i >= TimeiConcentrationColumns)
                FatalExit(1, " Sediment inflow",
                          "Error in the sediment inflow: timei concentration column %d (size %d of inflow group %d) "
                          "is beyond the %d columns (0 to %d) of a timei row\n",
                          i, largest, g, TimeiConcentrationColumns, TimeiConcentrationColumns - 1);
            ++k;
        }
    } else if (NoMDataSets > 0) {
        if (largest >= InflowConcentrationSlots)
            FatalExit(1, " Sediment inflow",
                      "Error in the sediment inflow: size %d is beyond the %d entries (0 to %d) of an M data set\n",
                      largest, InflowConcentrationSlots, InflowConcentrationSlots - 1);
    } else if (largest >= TimeiConcentrationColumns) {
        FatalExit(1, " Sediment inflow",
                  "Error in the sediment inflow: size %d is beyond the %d columns (0 to %d) of timei row 0\n", largest,
                  TimeiConcentrationColumns, TimeiConcentrationColumns - 1);
    }
}

// Group discharges in force (l/s) and the concentration kappa[g] of size n of every group.
void SetGroupDischargesAndConcentrations(int n, double* kappa)
{
    for (int g = 0; g < MaxDischargeGroups; ++g) kappa[g] = 0.0;
    if (TimeiDischargesInUse) {
        const TimeiRowWeight r = CappedTimeiRowWeight(stime);
        const double w = r.w;
        int k = 0;
        for (int g = 1; g < MaxDischargeGroups; ++g) {
            if (DischargeGroups[g].noSurfaces <= 0) continue;
            GroupDischarge[g] = 1000.0 * (w * TimeiDischarges[r.before][g] + (1.0 - w) * TimeiDischarges[r.after][g]);
            if (DischargeGroups[g].type != 1) continue;
            const int i = n + k * NoSizes;
            kappa[g] = w * TimeiConcentrations[r.before][i] + (1.0 - w) * TimeiConcentrations[r.after][i];
            ++k;
        }
        return;
    }
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        GroupDischarge[g] = DischargeGroups[g].discharge;
        if (NoMDataSets > 0) kappa[g] = InflowConcentration[g].value[n];
        else if (TimeiConcentrations) kappa[g] = TimeiConcentrations[0][n];
    }
}

// Adds the inflow e (flux units) of concentration kappa to cell c, books it at the bed and in the masses.
inline void AddInflow(const InflowRows& r, int c, double e, double kappa)
{
    r.ap[c] += e;
    r.src[c] += kappa * e;
    if (r.books && BottomCell(c)) BboundaryFlux[Cbedcell[c]] += e;
    const double mass = e * TimeStep * kappa * SedimentDensity;   // kg
    InflowMass += mass;
    InflowMassSize[r.size] += mass;
}

// Uniform inflow: q = discharge / area (l/s per m2) over every surface of every inflow group.
void AddUniformInflow(const InflowRows& r, const double* kappa)
{
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        if (!InflowGroup(g)) continue;
        const DischargeGroup& d = DischargeGroups[g];
        const double q = GroupDischarge[g] / (d.area + 1e-30);
        for (int m = 0; m < d.noSurfaces; ++m) {
            const int f = d.surfaces[m], c = InflowCell(f);
            if (c > 0) AddInflow(r, c, q * Farea[f], kappa[g]);
        }
    }
}

// Weight of the logarithmic profile ln(30 (z - zb) / ks), at least 1e-7 (also below the bed).
inline double LogWeight(int c, double zb)
{
    const double u = std::log(30.0 * (Czcenter[c] - zb) / LogInflowRoughness);
    return u >= 1e-7 ? u : 1e-7;
}

// Logarithmic inflow of F 202: the surfaces of a group weighted by the log profile above the
// lowest bed level of its bottom cells (F 202 2: above the bed of the last bottom cell met, the
// surfaces being visited from the last to the first), the weights scaled to the group discharge.
void AddLogarithmicInflow(const InflowRows& r, const double* kappa)
{
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        if (!InflowGroup(g)) continue;
        const DischargeGroup& d = DischargeGroups[g];
        double lowest = 100000.0;                // m
        for (int m = 0; m < d.noSurfaces; ++m) {
            const int c = InflowCell(d.surfaces[m]);
            if (c > 0 && BottomCell(c)) lowest = std::fmin(lowest, Czcenter[c] - Ckdist[c]);
        }
        double sum = 0.0, zb = lowest;
        for (int m = d.noSurfaces - 1; m >= 0; --m) {
            const int f = d.surfaces[m], c = InflowCell(f);
            if (c <= 0) continue;
            if (LogInflowMode == 2 && BottomCell(c)) zb = Czcenter[c] - Ckdist[c];
            sum += LogWeight(c, zb) * Farea[f];
        }
        const double q = GroupDischarge[g] / (sum + 1e-30);
        zb = lowest;
        for (int m = d.noSurfaces - 1; m >= 0; --m) {
            const int f = d.surfaces[m], c = InflowCell(f);
            if (c <= 0) continue;
            if (LogInflowMode == 2 && BottomCell(c)) zb = Czcenter[c] - Ckdist[c];
            AddInflow(r, c, q * Farea[f] * LogWeight(c, zb), kappa[g]);
        }
    }
}

// Coefficients a[1..10] of the inspace polynomial of size n at stime: the B profile, or the C sets
// of the time series, interpolated linearly (extrapolated after the last time). A series of one
// time, and any time before the first, takes the first set.
void InspaceCoefficients(int n, double* a)
{
    if (NoInspaceTimes == 0) {
        for (int m = 1; m <= 10; ++m) a[m] = InspaceProfiles[n][m];
        return;
    }
    const double* T = InspaceTimes;
    if (NoInspaceTimes == 1 || stime < T[1]) {
        for (int m = 1; m <= 10; ++m) a[m] = InspaceConcentrations[1][n][m];
        return;
    }
    int t = 2;
    while (t < NoInspaceTimes && !(stime < T[t])) ++t;
    const double w = std::fmin((T[t] - stime) / (T[t] - T[t - 1] + 1e-20), 1.0);   // no lower bound
    for (int m = 1; m <= 10; ++m)
        a[m] = (1.0 - w) * InspaceConcentrations[t][n][m] + w * InspaceConcentrations[t - 1][n][m];
}

// An inspace concentration outside -1e-7..1: the two lines, in the process log for one size and in
// the shared boogie per size, then the end of the run with -1.
[[noreturn]] void RefuseInspaceConcentration(int n, bool perSize, double kappa, int c)
{
    const double x = Cxcenter[c], y = Cycenter[c], z = Czcenter[c];
    if (!perSize)
        FatalExit(-1, " Error in inspace file",
                  "Probable error in inspace file. Concentration for size 1 is %lg\n"
                  "Location xyz coordinates: (%lf,%lf,%lf)",
                  kappa, x, y, z);
    std::FILE* f = OpenSharedLog();
    if (!f) {
        SetStatusLine("cannot open file 'boogie' ");
        FatalExit(-3, nullptr, "cannot open file 'boogie' \n");
    }
    std::fprintf(f, "Probable error in inspace file. Concentration for size %d is %lg\n", n, kappa);
    std::fprintf(f, "Location xyz coordinates: (%lf,%lf,%lf)", x, y, z);
    std::fclose(f);
    FatalExit(-1, " Error in inspace file", "Probable error in inspace file. Concentration for size %d is %lg\n", n,
              kappa);
}

// Inflow with the inspace polynomial in x, y and the depth below the group's highest corner.
void AddInspaceInflow(const InflowRows& r, bool perSize)
{
    const int n = r.size;
    double a[11];
    InspaceCoefficients(n, a);
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        if (!InflowGroup(g)) continue;
        const DischargeGroup& d = DischargeGroups[g];
        double top = -100000.0;                  // m
        for (int m = 0; m < d.noSurfaces; ++m) top = std::fmax(top, Pz[Fpoint3[d.surfaces[m]]]);
        const double q = GroupDischarge[g] / (d.area + 1e-30);
        for (int m = 0; m < d.noSurfaces; ++m) {
            const int f = d.surfaces[m], c = InflowCell(f);
            if (c <= 0) continue;
            const double x = Cxcenter[c], y = Cycenter[c], h = top - Czcenter[c];
            const double kappa = a[1] + a[2] * x + a[3] * y + a[4] * h + a[5] * x * x + a[6] * y * y + a[7] * h * h +
                                 a[8] * x * y + a[9] * x * h + a[10] * y * h;
            if (kappa > 1.0 || kappa < -1e-7) RefuseInspaceConcentration(n, perSize, kappa, c);
            AddInflow(r, c, q * Farea[f], kappa);
        }
    }
}

}  // namespace

void SetSedimentInflowSingleSize()
{
    CheckInflowTables(1);
    double kappa[MaxDischargeGroups];
    const InflowRows rows{Cap, Csource, 1, true};
    if (InspaceFlag == 0) {
        SetGroupDischargesAndConcentrations(1, kappa);
        if (LogInflowMode > 0) AddLogarithmicInflow(rows, kappa);
        else AddUniformInflow(rows, kappa);
    } else if (InspaceFlag == 1) {
        AddInspaceInflow(rows, false);
    }
    CoupleSingleSizeAcrossBorders();
}

void SetSedimentInflowForSize(int n)
{
    if (NoSizes > MaxCoupledSizes)
        FatalExit(-2, " Error in MPI boundary conditions",
                  "Error in MPI boundary conditions: recompile for more than 20 sediment sizes\n\n");
    if (n < 1 || n > NoSizes)
        FatalExit(1, " Sediment inflow", "Error in SetSedimentInflowForSize: size %d, accepted 1 to %d\n", n, NoSizes);
    if (!CapSize || !CsourceSize)
        FatalExit(1, " Sediment inflow",
                  "Error in SetSedimentInflowForSize: the per-size coefficient rows do not exist\n");
    CheckInflowTables(NoSizes);
    double kappa[MaxDischargeGroups];
    const InflowRows rows{CapSize[n], CsourceSize[n], n, n == 1};
    if (InspaceFlag == 0) {
        SetGroupDischargesAndConcentrations(n, kappa);
        if (FlagTSC > 0) AddUniformInflow(rows, kappa);
    } else if (InspaceFlag == 1) {
        AddInspaceInflow(rows, true);
    }
    CoupleSizeAcrossBorders(n);
}
