// Equation residuals after assembly or solve: cell residual |neighbour terms + Csource - Cap Cf|
// (the mass defect |Csource| for the pressure correction), summed over a range and normalised by
// ResidualNorm; per-cell residual fields; "Large residual" dumps to the log.
#include "solver/residuals.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"
#include "solver/point_solver.h"

namespace {

constexpr double ImposedCap = 1e15;                      // cells at or above carry an imposed value
constexpr double NormNotSet = 1e-10;

// Residual field of equations 1 to 6, null for the others or when the store holds none.
double* ResidualFieldOf(int equation)
{
    switch (equation) {
    case 1: return Cu_res;
    case 2: return Cv_res;
    case 3: return Cw_res;
    case 4: return Cpres_res;
    case 5: return Ck_res;
    case 6: return Ceps_res;
    default: return nullptr;
    }
}

enum class Caller { Compute, Accumulate };

void RefuseUnsetNorm(Caller caller)
{
    if (ResidualNorm[Equation] >= NormNotSet) return;
    if (caller == Caller::Compute) {
        AppendToLog("Error residual not set\n");
        FatalExit(1, nullptr, "This error often occurs when the inflow discharge is not set\n\n");
    }
    AppendToLog("Error, residual not set for Equation no. %d\n", Equation);
    FatalExit(1, nullptr, "This error often occur when inflow discharges are not set.\n\n");
}

// Signed residual of cell c with the stencil `kind`.
inline double CellResidual(StencilKind kind, const EquationStencil& k, const ListStencil& l, const PlainValues& f,
                           int c)
{
    double s;
    switch (kind) {
    case StencilKind::Six: s = SixTermSum(k, f, c); break;
    case StencilKind::Twelve: s = AddSecondNeighbours(k, f, c, SixTermSum(k, f, c)); break;
    default: s = ListTermSum(k, l, kind == StencilKind::ListsTwelve, f, c); break;
    }
    return s + k.src[c] - k.ap[c] * f(c);
}

double At(const double* a, int i) { return a ? a[i] : 0.0; }
int At(const int* a, int i) { return a ? a[i] : 0; }

// One line of a field at the cell and its west, east, north, south, bottom and top neighbours
// (with `five`, the cell and its four horizontal neighbours only).
void DumpNeighbourValues(const char* label, const double* a, int c, bool five)
{
    const int w = Ccellw[c], e = Ccelle[c], n = Ccelln[c], s = Ccells[c];
    if (five) {
        AppendToLog("%s: %lg %lg %lg %lg %lg\n", label, At(a, c), At(a, w), At(a, e), At(a, n), At(a, s));
        return;
    }
    AppendToLog("%s: %lg %lg %lg %lg %lg %lg %lg\n", label, At(a, c), At(a, w), At(a, e), At(a, n), At(a, s),
                At(a, Ccellb[c]), At(a, Ccellt[c]));
}

void DumpCellData(const char* label, int c)
{
    const int sides[6] = {At(Csurfs, c), At(Csurfe, c), At(Csurfn, c), At(Csurfw, c), At(Csurfb, c), At(Csurft, c)};
    double total = conc && conc[0] ? conc[0][c] : 0.0;
    AppendToLog("Eps-data %s: %d %d %d %d %d %d %lg %lg %lg %lg\n", label, At(Fflagflow, sides[0]),
                At(Fflagflow, sides[1]), At(Fflagflow, sides[2]), At(Fflagflow, sides[3]), At(Fflagflow, sides[4]),
                At(Fflagflow, sides[5]), At(Cidist, c), At(Cjdist, c), At(Ckdist, c), total);
}

// The neighbourhood of a cell with a large residual (F 1 'E').
void DumpNeighbourhood(int c)
{
    const int w = Ccellw[c], e = Ccelle[c], n = Ccelln[c], s = Ccells[c], b = Ccellb[c], t = Ccellt[c];
    if (Equation == 4) {
        DumpNeighbourValues("InvAp", CinvAp, c, true);
        DumpNeighbourValues("X-velocities", Cu, c, true);
        DumpNeighbourValues("Y-velocities", Cv, c, true);
        DumpNeighbourValues("Z-velocities", Cw, c, true);
        DumpNeighbourValues("kinen", Ck, c, true);
        DumpNeighbourValues("epsilon", Ceps, c, true);
        DumpNeighbourValues("gamma", Cnut, c, true);
        return;
    }
    const bool second = ConvectionScheme[Equation] == 1;
    AppendToLog("Source, ap, anb = %lg %lg %lg %lg %lg %lg %lg %lg\n", Csource[c], Cap[c], Caw[c], Cae[c], Can[c],
                Cas[c], Cat[c], Cab[c]);
    AppendToLog("Vol, Ckdist, areas: %lg %lg %lg %lg %lg %lg\n", At(Volume, c), At(Ckdist, c),
                At(Farea, At(Csurfw, c)), At(Farea, At(Csurfe, c)), At(Farea, At(Csurfn, c)), At(Farea, At(Csurfs, c)));
    if (second)
        AppendToLog("anbb = %lg %lg %lg %lg %lg %lg\n", At(Caww, c), At(Caee, c), At(Cann, c), At(Cass, c),
                    At(Catt, c), At(Cabb, c));
    DumpNeighbourValues("InvAp", CinvAp, c, false);
    AppendToLog("Fluxes: %lg %lg %lg %lg %lg %lg\n", At(Fflux, At(Csurfw, c)), At(Fflux, At(Csurfe, c)),
                At(Fflux, At(Csurfn, c)), At(Fflux, At(Csurfs, c)), At(Fflux, At(Csurfb, c)),
                At(Fflux, At(Csurft, c)));
    DumpNeighbourValues("X-velocities", Cu, c, false);
    DumpNeighbourValues("Y-velocities", Cv, c, false);
    DumpNeighbourValues("Z-velocities", Cw, c, false);
    DumpNeighbourValues("kinen", Ck, c, false);
    DumpNeighbourValues("epsilon", Ceps, c, false);
    if (second)
        AppendToLog("epsilon,nbb: %lg %lg %lg %lg %lg %lg\n", At(Ceps, Ccellw[w]), At(Ceps, Ccelle[e]),
                    At(Ceps, Ccelln[n]), At(Ceps, Ccells[s]), At(Ceps, Ccellb[b]), At(Ceps, Ccellt[t]));
    DumpNeighbourValues("gamma", Cnut, c, false);
    DumpNeighbourValues("Pressure", Pres, c, false);
    AppendToLog("TurbDensFlag: %d, TurbulenceModel %d, MinGamma %lg, ArtEddyVisc %lg\n", TurbDensFlag,
                TurbulenceModel, MinGamma, ArtEddyVisc);
    DumpCellData("central", c);
    DumpCellData("west", w);
    DumpCellData("east", e);
    DumpCellData("north", n);
    DumpCellData("south", s);
    AppendToLog("\n");
}

bool IsLarge(double r, double threshold) { return r > threshold || (Equation != 4 && r > 10000.0); }

// Second, sequential pass over a range in which the summing loop counted large residuals: the
// dumps are written in cell order, outside the threaded loop.
void DumpLargeResiduals(int first, int last, StencilKind kind, double threshold)
{
    const EquationStencil k = CurrentStencil();
    const ListStencil l = CurrentListStencil();
    const PlainValues f{Cf};
    for (int c = first; c <= last; ++c) {
        if (k.ap[c] >= ImposedCap) continue;
        const double r = Equation == 4 ? std::fabs(k.src[c]) : std::fabs(CellResidual(kind, k, l, f, c));
        if (!IsLarge(r, threshold)) continue;
        AppendToLog("Large residual for f(%d,%d) : %lg, value: %lf\n", c, Equation, r, f(c));
        if (DebugLetter == 'E') DumpNeighbourhood(c);
    }
}

// Sum of the cell residuals of first..last (not normalised); `field` receives the per-cell
// values (equation 4: Csource, others: residual / Cap) when not null.
double SumWithField(int first, int last, double* field)
{
    const EquationStencil k = CurrentStencil();
    double sum = 0.0;
    if (Equation == 4) {
        #pragma omp parallel for schedule(static) reduction(+ : sum)
        for (int c = first; c <= last; ++c) {
            if (k.ap[c] >= ImposedCap) continue;
            if (field) field[c] = k.src[c];
            sum += std::fabs(k.src[c]);
        }
        return sum;
    }
    // residual fields never use the multi-neighbour lists
    const StencilKind kind =
        ConvectionScheme[Equation] == 1 && SecondNeighbourArrays() ? StencilKind::Twelve : StencilKind::Six;
    const ListStencil l{};
    const PlainValues f{Cf};
    #pragma omp parallel for schedule(static) reduction(+ : sum)
    for (int c = first; c <= last; ++c) {
        if (k.ap[c] >= ImposedCap) continue;
        const double r = CellResidual(kind, k, l, f, c);
        if (field) field[c] = r / k.ap[c];
        sum += std::fabs(r);
    }
    return sum;
}

// Sum of the cell residuals with the large-residual dumps (no dumps with multi-neighbour lists).
double SumWithDumps(int first, int last)
{
    const double share = NoCells > 0 ? ResidualNorm[Equation] * LargeResidualFactor / NoCells : HUGE_VAL;
    const double threshold = std::max(share, 0.01);
    const EquationStencil k = CurrentStencil();
    const ListStencil l = CurrentListStencil();
    const StencilKind kind = StencilInForce();
    const bool pressure = Equation == 4;
    const bool dumps = pressure || kind == StencilKind::Six || kind == StencilKind::Twelve;
    const PlainValues f{Cf};
    double sum = 0.0;
    int large = 0;
    #pragma omp parallel for schedule(static) reduction(+ : sum, large)
    for (int c = first; c <= last; ++c) {
        if (k.ap[c] >= ImposedCap) continue;
        const double r = pressure ? std::fabs(k.src[c]) : std::fabs(CellResidual(kind, k, l, f, c));
        if (dumps && IsLarge(r, threshold)) ++large;
        sum += r;
    }
    if (large > 0) DumpLargeResiduals(first, last, kind, threshold);
    return sum;
}

// Normalised residual of the range; with residual fields the equation-4 sum of an accumulating
// call is first reduced by the net discharge of the groups.
double NormalisedResidual(int first, int last, Caller caller)
{
    RefuseUnsetNorm(caller);
    if (last < first) return 0.0;
    const bool fieldPath = ResidualFieldFlag == 1 && Equation >= 1 && Equation <= 6;
    if (!fieldPath) return SumWithDumps(first, last) / ResidualNorm[Equation];
    double sum = SumWithField(first, last, ResidualFieldOf(Equation));
    if (Equation == 4 && caller == Caller::Accumulate) sum -= NetGroupDischarge;
    return sum / ResidualNorm[Equation];
}

}  // namespace

double ComputeResidual(int first, int last) { return NormalisedResidual(first, last, Caller::Compute); }

void AccumulateResidual(int first, int last)
{
    const double r = NormalisedResidual(first, last, Caller::Accumulate);
    std::atomic_ref<double>(MaxResidual[Equation]).fetch_add(r, std::memory_order_relaxed);
}

void ComputeResidualFields()
{
    for (int eq = 1; eq <= 6; ++eq)
        if (ResidualNorm[eq] < NormNotSet) FatalExit(1, nullptr, "Error, residual not set for equation no. %d\n", eq);
    double* fields[5] = {Cu_res, Cv_res, Cw_res, Ck_res, Ceps_res};
    const int equationOf[5] = {1, 2, 3, 5, 6};
    double sums[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    const EquationStencil k = CurrentStencil();
    const bool twelve = ConvectionScheme[Equation] == 1 && SecondNeighbourArrays();
    // the unknowns stay as they are: the sweep that follows starts from the current solution
    for (int c = FirstCell; c <= LastCell; ++c) {
        for (int v = 0; v < 5; ++v) {
            const double inverse = CapCoupled[v][c];
            if (inverse <= 1e-14) continue;
            const PlainValues f{CfCoupled[v]};
            double s = SixTermSum(k, f, c);
            if (twelve) s = AddSecondNeighbours(k, f, c, s);
            const double r = s + CsourceSize[v][c] - f(c) / inverse;
            sums[v] += std::fabs(r);
            if (fields[v]) fields[v][c] = r * inverse;
        }
    }
    for (int v = 0; v < 5; ++v) MaxResidual[equationOf[v]] = sums[v] / ResidualNorm[equationOf[v]];
}
