// SIMPLEC coefficient of the U equation. A cell whose diagonal before the neighbour sums is 0 (no
// wall, source or time term, every inner cell of a steady run) would get RelaxVelocity / 0; it
// takes the standard form from the relaxed diagonal instead.
#include "flow/simplec_coefficient.h"

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/solver_setup.h"

namespace {
constexpr double Pending = 0.0;          // mark of a cell left to the step after the sums
}

void SetSimplecCoefficientBeforeSums()
{
    const double relax = RelaxVelocity;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) CinvApSimplec[c] = Cap[c] > 1e-30 ? relax / Cap[c] : Pending;
}

void SetSimplecCoefficientAfterSums()
{
    const bool second = ConvectionScheme[1] == 1 && Caee && Caww && Cann && Cass && Catt && Cabb;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        if (CinvApSimplec[c] != Pending) continue;
        double sum = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
        if (second) sum += Caee[c] + Caww[c] + Cann[c] + Cass[c] + Catt[c] + Cabb[c];
        const double d = Cap[c] - sum;
        CinvApSimplec[c] = d > 1e-30 ? 1.0 / d : 1.0 / Cap[c];
    }
}
