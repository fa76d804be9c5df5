// Blanking and scaling of the velocities of dry and partly filled cells of a porous block.
#include "physics/blocked_velocities.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"

namespace {

inline void Zero(int c) { Cu[c] = Cv[c] = Cw[c] = 0.0; }

inline void Scale(int c, double f)
{
    Cu[c] *= f;
    Cv[c] *= f;
    Cw[c] *= f;
}

// The ratio of c lowered to that of the upstream neighbour (east for a negative flux through the
// west surface, west for a positive one) and to those of the south and north neighbours.
inline double UpstreamRatio(int c)
{
    double r = std::min(CfillRatio[c], 1.0);
    const double f = Fflux[Csurfw[c]];
    const int upstream = f < 0.0 ? Ccelle[c] : f > 0.0 ? Ccellw[c] : 0;
    for (int n : {upstream, Ccells[c], Ccelln[c]})
        if (n > 0) r = std::min(r, CfillRatio[n]);
    return r;
}

}  // namespace

void ReduceBlockedVelocities()
{
    int block = 0;
    if (NoBlocks >= 1 && BlockRecords[1].porousFlag > 0) block = 1;
    else if (NoBlocks >= 2 && BlockRecords[2].porousFlag > 0) block = 2;
    const int mode = VelocityBlanking;
    if (block == 0 || mode < 1 || mode > 6) return;
    if (mode <= 5 ? !CfillRatio || !CwetStatus : !BwaterLevel) return;
    const BlockRecord& r = BlockRecords[block];
    const int first = std::max(r.firstCell, 1), last = std::min(r.lastCell, NoCells);
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        switch (mode) {
        case 1: if (CwetStatus[c] <= 0) Zero(c); break;
        case 2: if (CfillRatio[c] < 0.0) Zero(c); break;
        case 3: if (CfillRatio[c] < 1.0) Zero(c); break;
        case 4: Scale(c, std::min(CfillRatio[c], 1.0)); break;
        case 5: {
            const double q = UpstreamRatio(c);
            Scale(c, q * q * q * q);
            break;
        }
        case 6: if (BwaterLevel[Cbedcell[c]] > Czcenter[c]) Zero(c); break;
        default: break;
        }
    }
}
