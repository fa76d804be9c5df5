// Multi-neighbour sides: a cell c whose east, west, north or south side faces the consecutive
// cells n_j = CnbList[c][0] + j (j < Cno[c]) of one finer column. The surface between c and n_j is
// n_j's own surface toward c, with its flux positive toward east and north as everywhere.
#include "solver/multi_neighbour_coefficients.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/convection_diffusion.h"
#include "solver/equation_system.h"

namespace {

// One side of c seen through the lists: the count, the lists, n_j's surface toward c, n_j's
// coefficient toward c, n_j's neighbour beyond it (away from c) and toward c, and whether the
// flux enters c when it is negative (east, north) or positive (west, south).
struct ListSide {
    int* count;
    int** first;
    double** list;
    double** second;
    int* surface;
    double* back;
    int* beyond;
    int* toward;
    bool entersBelowZero;
    double* own;
};

int ListSides(ListSide* out)
{
    out[0] = {CnoE, CnbListE, CaeList, CaeeList, Csurfw, Caw, Ccelle, Ccellw, true, Cae};
    out[1] = {CnoW, CnbListW, CawList, CawwList, Csurfe, Cae, Ccellw, Ccelle, false, Caw};
    out[2] = {CnoN, CnbListN, CanList, CannList, Csurfs, Cas, Ccelln, Ccells, true, Can};
    out[3] = {CnoS, CnbListS, CasList, CassList, Csurfn, Can, Ccells, Ccelln, false, Cas};
    return 4;
}

bool ListsAllocated()
{
    return CnoE && CnoW && CnoN && CnoS && CnbListE && CnbListW && CnbListN && CnbListS && CaeList && CawList &&
           CanList && CasList;
}

void RefuseMissingLists(const char* what)
{
    FatalExit(1, " Multi-neighbour coefficients",
              "Error: F 137 %d asks for the %s of cells with several neighbours, but this run has not "
              "allocated their lists\n",
              MultiNeighbourCells, what);
}

// The neighbours of side `side` of cell c that exist, at most the NoLevels slots of a list.
inline int Neighbours(const ListSide& side, int c) { return std::clamp(side.count[c], 0, NoLevels); }
inline bool IsCell(int n) { return n >= 1 && n <= NoCells; }

}  // namespace

void SetMultiNeighbourCoefficients()
{
    if (MultiNeighbourCells == 0) return;
    if (!ListsAllocated()) RefuseMissingLists("coefficients");
    const bool second = Equation >= 0 && Equation < EquationSlots && ConvectionScheme[Equation] == 1;
    if (second && !(CaeeList && CawwList && CannList && CassList)) RefuseMissingLists("second-order upwind lists");
    ListSide sides[4];
    ListSides(sides);
    const int firstCell = FirstCell, lastCell = LastCell;
    // each neighbour faces one cell on that side, so the writes of different cells do not meet
    #pragma omp parallel for schedule(static)
    for (int c = firstCell; c <= lastCell; ++c) {
        for (const ListSide& x : sides) {
            const int count = Neighbours(x, c);
            if (count == 0) continue;
            for (int j = 0; j < count; ++j) {
                const int n = x.first[c][0] + j;
                if (!IsCell(n)) continue;
                const int s = x.surface[n];
                const double w = 1.0 / (Fdist1[s] + Fdist2[s] + 1e-20);     // 1/m
                const double g = (Fdist1[s] * Cnut[n] + Fdist2[s] * Cnut[c]) * w;   // kg/(m s)
                const double d = g * Farea[s] * w;                            // kg/s
                const double flux = Fflux[s];
                const double ad = PowerLawWeight(flux, d) * d;
                // flux toward c and away from it, kg/s
                const double in = x.entersBelowZero ? std::max(-flux, 0.0) : std::max(flux, 0.0);
                const double out = x.entersBelowZero ? std::max(flux, 0.0) : std::max(-flux, 0.0);
                if (!second) {
                    x.back[n] = ad + out;
                    x.list[c][j] = ad + in;
                    continue;
                }
                if (in <= 0.0) {
                    x.list[c][j] = ad;
                    x.second[c][j] = 0.0;
                    continue;
                }
                const int uu = x.beyond[n];
                if (uu < 1) {
                    x.list[c][j] = ad + in;
                    x.second[c][j] = 0.0;
                    continue;
                }
                double l = (2.0 * Cidist[n] + Cidist[uu]) / (Cidist[n] + Cidist[uu]);
                x.second[c][j] = (1.0 - l) * in;
                if (x.toward[n] >= 1) l *= 1.33;
                x.list[c][j] = ad + l * in;
            }
            x.own[c] = 0.0;
        }
    }
}

void SetMultiNeighbourPressureCoefficients()
{
    if (MultiNeighbourCells == 0) return;
    if (!ListsAllocated()) RefuseMissingLists("pressure-correction coefficients");
    ListSide sides[4];
    ListSides(sides);
    for (int c = FirstCell; c <= LastCell; ++c) {
        for (const ListSide& x : sides) {
            const int count = Neighbours(x, c);
            if (count == 0) continue;
            for (int j = 0; j < count; ++j) {
                const int n = x.first[c][0] + j;
                if (!IsCell(n)) continue;
                const int s = x.surface[n];
                const int c1 = Fcell1[s], c2 = Fcell2[s];
                double a = 0.0;
                if (c1 > 0 && c2 > 0) {
                    const double d1 = Fdist1[s], d2 = Fdist2[s], area = Farea[s];
                    a = (d1 * CinvAp[c2] + d2 * CinvAp[c1]) / (d1 + d2) * 1000.0 * area * area;
                }
                x.list[c][j] = a;
                x.back[n] = a;
            }
            x.own[c] = 0.0;
        }
    }
}

bool MultiNeighbourListsPresent() { return MultiNeighbourCells > 0 && ListsAllocated(); }

double MultiNeighbourListSum(int c, bool second)
{
    second = second && CaeeList && CawwList && CannList && CassList;
    const int slots = NoLevels;
    double a = 0.0;
    const auto side = [&](const int* count, double* const* list, double* const* far) {
        for (int m = 0; m < std::min(count[c], slots); ++m) a += list[c][m] + (second ? far[c][m] : 0.0);
    };
    side(CnoE, CaeList, CaeeList);
    side(CnoW, CawList, CawwList);
    side(CnoN, CanList, CannList);
    side(CnoS, CasList, CassList);
    return a;
}
