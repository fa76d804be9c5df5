// Sediment mass accounts of the morphology loop: totals, bed and suspended masses, the group
// discharges and outflow mass of each step and the bed volume change. The loop calls these at
// fixed points of each step; they run sequentially on its main thread.
#include "sediment/sediment_accounts.h"

#include <algorithm>
#include <cmath>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "physics/discharge_groups.h"

namespace {

constexpr int NoGroups = 9;

// Suspended volume of size s over the cells first..last, m3.
double SuspendedVolumeOver(int s, int first, int last)
{
    const double* c = conc[s];
    double sum = 0.0;
    for (int n = std::max(first, 1); n <= last; ++n) sum += c[n] * Volume[n];
    return sum;
}

// Bed mass of size s in bed cell b, kg.
double BedMassInCell(int s, int b)
{
    if (FlagTSC == 3) {
        const int layers = BsolidFraction ? NoBedLayers : 0;
        double m = 0.0;
        for (int l = 0; l < layers; ++l)
            m += 1000.0 * Barea[b] * BSedDistrib[l][0][b] * BSedDistrib[l][s][b] * BsolidFraction[l][b] * SedimentDensity;
        return m;
    }
    const double volume = BSedDistrib[0][0][b] * BSedDistrib[0][s][b] + BSedDistrib[1][0][b] * BSedDistrib[1][s][b];
    return volume * Barea[b] * SolidFraction * 1000.0 * SedimentDensity;
}

}  // namespace

int AccountedSizes() { return std::clamp(NoSizes, 0, MaxSizeSlots - 1); }

void ResetSedimentAccounts()
{
    ClearSedimentTotals();
    for (int s = 1; s <= AccountedSizes(); ++s) SuspendedVolume[s] = 1e-30 + SuspendedVolumeOver(s, 1, NoCells);
}

double BedMassOfSize(int s)
{
    if (!BSedDistrib || s < 1 || s > AccountedSizes()) return 0.0;
    double m = 0.0;
    for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b) m += BedMassInCell(s, b);
    return m;
}

void RecordBedLayerMassStart()
{
    for (int s = 1; s <= AccountedSizes(); ++s) BedLayerMassStart[s] = BedMassOfSize(s);
}

void AccountSuspensionAfterBedChange()
{
    for (int s = 1; s <= AccountedSizes(); ++s) {
        SuspendedVolume[s] = SuspendedVolumeOver(s, FirstCell, LastCell);
        SuspendedMass1[s] = SuspendedVolume[s] * 1000.0 * SedimentDensity;
    }
}

void AccountGroupDischargesAndOutflow()
{
    SetUnratedGroupDischarges(HUGE_VAL);
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        const int n = GroupSurfaceCount(d);
        if (n == 0 || d.type != 0) continue;
        const double v = GroupDischarge[g] / (1e-30 + d.area);   // l/s per m2
        for (int k = 0; k < n; ++k) {
            const int s = d.surfaces[k], c = GroupSurfaceCell(s);
            if (c == 0) continue;
            for (int z = 1; z <= AccountedSizes(); ++z) {
                const double mass = conc[z][c] * Farea[s] * v * TimeStep * SedimentDensity;   // litres x s = kg
                OutflowMass += mass;
                OutflowMassSize[z] += mass;
            }
        }
    }
}

void AccountBedAndSuspensionAfterGridUpdate()
{
    if (FlagTSC == 1 || FlagTSC == 2) {
        double sum = 0.0;
        for (int b = std::max(FirstBedCell, 1); b <= LastBedCell; ++b) sum += Bedmove[b] * Barea[b];
        BedChangeMass += sum * 1000.0 * SedimentDensity * SolidFraction;
    }
    for (int s = 1; s <= AccountedSizes(); ++s) {
        BedLayerMassChange[s] = BedMassOfSize(s) - BedLayerMassStart[s];
        SuspendedMass2[s] = SuspendedVolumeOver(s, FirstCell, LastCell) * 1000.0 * SedimentDensity;
    }
    double v = 0.0;
    const double* const* moved = NodePlanes ? NodePlanes[1] : nullptr;
    if (moved && m_armap)
        for (int i = 2; i <= NoGridLinesI; ++i)
            for (int j = 2; j <= NoGridLinesJ; ++j)
                v += 0.25 * m_armap[i][j] * (moved[i][j] + moved[i][j - 1] + moved[i - 1][j] + moved[i - 1][j - 1]);
    BedVolumeChange = v;
}
