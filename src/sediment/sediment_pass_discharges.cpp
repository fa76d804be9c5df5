// Pass ranges of the G 25 block passes, the bottom-cell drain of the outflow groups and the
// near-bed scalar coefficients, called by the morphology loop in every step. All three run
// sequentially on its main thread (the surface loops write to both cells of a face).
#include "sediment/sediment_pass_discharges.h"

#include <algorithm>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "physics/boundary.h"
#include "physics/discharge_groups.h"

namespace {

constexpr int NoGroups = 9;

// G 25 entries that name an existing block record.
int BlockPassEntriesInUse()
{
    return std::max(0, std::min({NoBlockPassEntries, NoBlocks, MaxBlockPassEntries - 1, MaxBlockRecords - 1}));
}

void SetWholeGridActive()
{
    FirstCell = FirstSurface = FirstBedCell = 1;
    LastCell = NoCells, LastSurface = NoSurfaces, LastBedCell = NoBedCells;
    for (int b = 1; b <= std::min(NoBlocks, MaxBlockRecords - 1); ++b)
        BlockRecords[b].active = BlockRecords[b].mgLevel == 0 ? 1 : 0;
}

// Outward volume flux through group surface s of cell c, m3/s, 0 for inflow.
double OutwardFlux(int s, int c)
{
    return std::max(0.0, -(Cu[c] * Fareax[s] + Cv[c] * Fareay[s] + 1e-20) * Fsign[s]);
}

// Bed cell of c when c is the bottom cell of a wet column, else 0.
int BedCellBelow(int c)
{
    if (c < 1 || c > NoCells || Ccellb[c] != 0) return 0;
    const int b = Cbedcell[c];
    return (b >= 1 && b <= NoBedCells) ? b : 0;
}

// The drain of outflow group d with discharge q (l/s) into the bottom cells of its surfaces.
void DrainOutflowGroup(const DischargeGroup& d, double q, int size)
{
    if (d.bcKind != 0 && d.bcKind != 1) return;
    const int n = GroupSurfaceCount(d);
    const double perArea = q / (1e-30 + d.area);
    double outward = 0.0;
    if (d.bcKind == 1)
        for (int k = 0; k < n; ++k) {
            const int s = d.surfaces[k], c = GroupSurfaceCell(s);
            if (c != 0) outward += OutwardFlux(s, c);
        }
    const double w = InflowDefectWeight;
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k], c = GroupSurfaceCell(s), b = BedCellBelow(c);
        if (b == 0) continue;
        const double e = d.bcKind == 0 ? perArea * Farea[s]
                                       : perArea * (1.0 - w) * Farea[s] + OutwardFlux(s, c) * q / (outward + 1e-40) * w;
        Boutflow[size][b] += e;
        if (size == 1) BboundaryFlux[b] -= e;
    }
}

// Neighbour coefficient array of side code `side` (1 south, 2 east, 3 north, 4 west); null for
// the bottom face.
double* SideCoefficient(int side)
{
    switch (side) {
    case 1: return Cas;
    case 2: return Cae;
    case 3: return Can;
    case 4: return Caw;
    default: return nullptr;
    }
}

}  // namespace

bool SetActiveRangeForGroup(int pass)
{
    if (NoBlockPassEntries == 0) {
        SetWholeGridActive();
        return true;
    }
    const int entries = BlockPassEntriesInUse();
    bool named = false;
    for (int i = 1; i <= entries && !named; ++i) named = BlockPass[i] == pass;
    if (!named) return false;

    for (int b = 1; b <= std::min(NoBlocks, MaxBlockRecords - 1); ++b) BlockRecords[b].active = 0;
    bool first = true;
    for (int i = 1; i <= entries; ++i) {
        if (BlockPass[i] != pass) continue;
        BlockRecord& r = BlockRecords[i];
        r.active = 1;
        AddBlockToActiveRange(r, first);
        first = false;
    }
    return true;
}

void UpdateInflowDischarges(int size)
{
    SetUnratedGroupDischarges(1.0);
    if (size < 1 || size > NoSizes || !Boutflow) return;
    for (int g = 1; g <= NoGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.type == 0 && GroupSurfaceCount(d) > 0) DrainOutflowGroup(d, GroupDischarge[g], size);
    }
    if (!NestLinkCell || !NestLinkFlux) return;
    const int links = std::min(NoNestLinks, MaxNestLinks - 1);
    for (int k = 1; k <= links; ++k) {
        const int b = BedCellBelow(NestLinkCell[k]);
        if (b != 0 && NestLinkFlux[k] < 0.0) Boutflow[size][b] += -1000.0 * NestLinkFlux[k];
    }
}

void SetScalarTransportCoefficients(int first, int last)
{
    for (int s = std::max(first, 1); s <= std::min(last, NoSurfaces); ++s) {
        if (Ftype1[s] == 6 || Ftype2[s] == 6) continue;
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        double diffusion = 0.0;
        if (c1 != 0 && c2 != 0) {
            const double t = 1.0 / (Fdist1[s] + Fdist2[s] + 1e-20);
            const double gamma =
                TurbulenceModel == 6 ? ConstantViscosityHorizontal : (Fdist1[s] * Cnut[c2] + Fdist2[s] * Cnut[c1]) * t;
            diffusion = std::max(HorizontalDiffusionFactor, MinGamma / (gamma + 1e-20)) * gamma * Farea[s] * t;
        }
        const double f = Fflux[s];
        if (double* a = SideCoefficient(Ftype1[s]); a && c1 != 0) a[c1] = diffusion + std::max(-f, 0.0);
        if (double* a = SideCoefficient(Ftype2[s]); a && c2 != 0) a[c2] = diffusion + std::max(f, 0.0);
    }
}
