// SIMPLEC coefficient of the U equation: alpha / (S_P + (1 - alpha) sum a_nb) in every cell, S_P
// the diagonal before the neighbour sums (wall, source and time terms), alpha the velocity
// relaxation. It equals 1 / (relaxed Cap - sum a_nb), the inverse diagonal with the neighbours'
// corrections taken as the cell's own.
#include "flow/simplec_coefficient.h"

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/solver_setup.h"

void SetSimplecCoefficientBeforeSums()
{
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) CinvApSimplec[c] = Cap[c];
}

void SetSimplecCoefficientAfterSums()
{
    const double alpha = 1.0 / RelaxVelocityInverse;
    const int first = FirstCell, last = LastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double sp = CinvApSimplec[c];
        const double sum = Cap[c] * alpha - sp;          // every neighbour coefficient the sums added
        const double d = sp + (1.0 - alpha) * sum;
        CinvApSimplec[c] = d > 1e-30 ? alpha / d : 1.0 / Cap[c];
    }
}
