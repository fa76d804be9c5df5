// Inflow boundary rows of the coupled solver: the inflow mass flux and the inflow values of U, V,
// k and epsilon of every inflow surface, and the marks of the boundary cells.
#include "physics/coupled_inflow_sources.h"

#include <algorithm>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"

namespace {

inline bool SeriesInUse() { return TimeiDischargesInUse != 0 && NoTimeiSteps >= 1 && TimeiTimes && TimeiDischarges; }

// Mass flux per unit area of inflow group g, kg/(m2 s); from the series, 0 or below adds no terms.
double InflowMassFlux(int g)
{
    const DischargeGroup& d = DischargeGroups[g];
    if (!SeriesInUse()) return d.discharge / (d.area + 1e-30);
    double q;
    if (NoTimeiSteps == 1) {
        q = TimeiDischarges[0][g];
    } else {
        int j = 1;
        if (!(stime < TimeiTimes[1])) {
            j = 2;
            while (j < NoTimeiSteps && !(stime < TimeiTimes[j])) ++j;
        }
        const int n = std::min(NoTimeiSteps - 1, j);
        const double w = std::max(0.0, TimeiTimes[n] - stime) / (TimeiTimes[n] - TimeiTimes[n - 1] + 1e-20);
        q = w * TimeiDischarges[n - 1][g] + (1.0 - w) * TimeiDischarges[n][g];
    }
    if (q < 0.0) return d.discharge / (d.area + 1e-30);     // the record's discharge, l/s
    return 1000.0 * q / (d.area + 1e-30);
}

}  // namespace

void AddInflowBoundarySources()
{
    for (int c = 1; c <= NoCells; ++c) Cgroup[c] = 0;
    const bool series = SeriesInUse();
    for (int g = 1; g <= 9; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.noSurfaces < 1) continue;
        const bool inflow = d.type == 1;
        const double m = inflow ? InflowMassFlux(g) : 0.0;
        if (inflow && series && !(m > 0.0)) continue;
        for (int i = 0; i < d.noSurfaces; ++i) {
            const int s = d.surfaces[i];
            const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
            if (!inflow) {
                if (d.type == 0) Cgroup[c] = -g;
                continue;
            }
            const double A = Farea[s];
            for (int k = 0; k <= 4; ++k) CapCoupled[k][c] += m * A;
            Cgroup[c] = g;
            const double momentum = 0.001 * m * m * Fsign[s] * A;
            CsourceSize[0][c] += momentum * Fnormalx[s];
            CsourceSize[1][c] += momentum * Fnormaly[s];
            CsourceSize[3][c] += m * d.k * A;
            CsourceSize[4][c] += m * d.epsilon * A;
        }
    }
}
