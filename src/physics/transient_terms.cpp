// Time term and pseudo-time relaxation of an equation, the -10 preset of the coefficient check and
// the G 25 active range. The first two run per thread slice in the momentum and turbulence steps.
#include "physics/transient_terms.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"

double* Cf_old2 = nullptr;

namespace {

enum class TimeForm { Simple, ThreeLevel, Averaged };

// Averaging is tested first, so a factor of 0.5 wins even when ThreeLevelTime is 1. A negative
// ThreeLevelTime with factor 0 also lands in the averaged form, where the weight is 0 and the
// result equals the simple one.
TimeForm TimeFormInForce()
{
    if (TimeAveragingFactor >= 1e-8 || ThreeLevelTime < 0) return TimeForm::Averaged;
    if (ThreeLevelTime > 0 && Cf_old2) return TimeForm::ThreeLevel;
    return TimeForm::Simple;
}

// Old values of the six neighbours times this cell's coefficients (already scaled by 1 - f);
// a missing neighbour has coefficient 0.
inline double NeighbourOldSum(int c, const double* old)
{
    return Cae[c] * old[Ccelle[c]] + Caw[c] * old[Ccellw[c]] + Can[c] * old[Ccelln[c]] + Cas[c] * old[Ccells[c]] +
           Cat[c] * old[Ccellt[c]] + Cab[c] * old[Ccellb[c]];
}

}  // namespace

void AddTransientTerm(int start, int end)
{
    const TimeForm form = TimeFormInForce();
    const double f = TimeAveragingFactor;
    if (form == TimeForm::Averaged && f >= 1.0)
        FatalExit(1, nullptr,
                  "Error for F 61 in control: time-averaging factor %g divides by 1 - f, accepted 0 to below 1\n", f);
    // The coefficients already carry 1 - f, so this weight turns them into f times the full ones:
    // with f = 0.75 a coefficient of 8 arrives as 2, and 2 * 3 = 6 = 0.75 * 8.
    const double weight = form == TimeForm::Averaged ? f / (1.0 - f) : 0.0;

    const double* old = Cf_old;
    const double* old2 = Cf_old2;
    const double* now = Cf;
    const int* corners = Ctrekant;
    const double dt = TimeStep, pseudoDt = PseudoTimeStep;
    const bool momentum = Equation <= 3;
    const bool pseudoEverywhere = PseudoTimeMode == 1;
    const bool pseudoLate = momentum && PseudoTimeMode == 3 && Iter > 2;
    // A null corner array switches these terms off, which is what keeps corners[c] in the loop
    // from being read through a null pointer.
    const bool cornerTerms = momentum && corners &&
                             (CornerCellMode == 1 || CornerCellMode == 21 || CornerCellMode == 5 || PseudoTimeMode == 2);

    #pragma omp parallel for schedule(static)
    for (int c = start; c <= end; ++c) {
        const double m = 1000.0 * Volume[c] / dt;                     // kg/s
        double source = m * old[c];
        if (form == TimeForm::ThreeLevel) source = m * (2.0 * old[c] - old2[c]);
        else if (form == TimeForm::Averaged) source += weight * NeighbourOldSum(c, old);
        Cap[c] += m;
        Csource[c] += source;

        const double mp = pseudoEverywhere || pseudoLate || cornerTerms ? 1000.0 * Volume[c] / pseudoDt : 0.0;
        // The same mp goes into both sides with the present value, so the term damps the change
        // per iteration and cancels once the value stops changing.
        if (pseudoEverywhere) {
            Cap[c] += mp;
            Csource[c] += mp * now[c];
        }
        const bool corner = cornerTerms && corners[c] != 0;
        // The time term enters a second time, which in the simple form acts like half the time
        // step in this cell.
        if (corner && CornerCellMode == 1) {
            Cap[c] += m;
            Csource[c] += m * old[c];
        }
        if (corner && CornerCellMode == 21) {
            Cap[c] += m;
            Csource[c] += m * now[c];
        }
        if (corner && PseudoTimeMode == 2) {
            Cap[c] += mp;
            Csource[c] += mp * now[c];
        }
        if (pseudoLate) {
            Cap[c] += mp;
            Csource[c] += mp * now[c];
        }
        // This assigns rather than adds, so it has to stay last: it wipes every source gathered
        // above, while Cap keeps its additions.
        if (corner && CornerCellMode == 5) Csource[c] = 0.0;
    }
}

void MarkCoefficientsUnset(int start, int end)
{
    // The six arrays are written together, so one null pointer leaves all of them without the
    // preset.
    const bool second = ConvectionScheme[1] == 1 && CoefficientCheck == 2 && Caee && Caww && Cann && Cass && Catt && Cabb;
    #pragma omp parallel for schedule(static)
    for (int c = start; c <= end; ++c) {
        Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = -10.0;
        if (second) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = -10.0;
    }
}

void SetActiveRangeFromG25()
{
    if (CoarseGridLevels != 0 || NoBlockPassEntries < 0) return;
    if (NoBlockPassEntries == 0) {
        FirstCell = 1, LastCell = NoCells, FirstSurface = 1, LastSurface = NoSurfaces;
        return;
    }
    // The limits start reversed so that the first selected block replaces them. If no block is
    // selected, 500 cells give the range 500..1, over which an inclusive loop does nothing.
    int firstCell = NoCells, lastCell = 1, firstSurface = NoSurfaces, lastSurface = 1;
    // b indexes both tables from 1, so it must stay below both limits: 12 entries with limits 10
    // and 8 stop at 7.
    const int blocks = std::min({NoBlockPassEntries, MaxBlockPassEntries - 1, MaxBlockRecords - 1});
    for (int b = 1; b <= blocks; ++b) {
        if (BlockPass[b] <= 0) continue;
        const BlockRecord& r = BlockRecords[b];
        firstCell = std::min(firstCell, r.firstCell);
        lastCell = std::max(lastCell, r.lastCell);
        firstSurface = std::min(firstSurface, r.firstSurface);
        lastSurface = std::max(lastSurface, r.lastSurface);
    }
    // The result is one continuous span: selected blocks with cells 1..100 and 301..400 give
    // 1..400, so the unselected cells between them are active too.
    FirstCell = firstCell, LastCell = lastCell, FirstSurface = firstSurface, LastSurface = lastSurface;
}
