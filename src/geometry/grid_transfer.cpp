// Transfer of flow values and concentrations onto a regenerated grid. The cells of a water column
// carry consecutive numbers from its bottom cell upward, in the old grid as in the new one, so
// the k-th cell of a column is its bottom cell + k.
#include "geometry/grid_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "sediment/sediment_accounts.h"

namespace {

// The flow set: Cu, Cv, Cw, Pres, Ck, Ceps, CinvAp, each with its old-grid array.
constexpr int FlowCount = 7;
constexpr int PresSlot = 3, KSlot = 4, EpsSlot = 5, InvApSlot = 6;

struct FlowArrays {
    double* now[FlowCount];
    double* old[FlowCount];
};

FlowArrays Flow()
{
    return {{Cu, Cv, Cw, Pres, Ck, Ceps, CinvAp}, {Cu_old, Cv_old, Cw_old, Pres_old, Ck_old, Ceps_old, CinvAp_old}};
}

int Sizes() { return conc && conc_old ? std::min(NoSizes, MaxSizeSlots - 1) : 0; }

void CopyOld(const FlowArrays& f, int n, int o)
{
    for (int v = 0; v < FlowCount; ++v)
        if (f.now[v] && f.old[v]) f.now[v][n] = f.old[v][o];
}

// New cell n between old cells a and a + 1, with weight wa on a.
void BlendOld(const FlowArrays& f, int n, int a, double wa, int sizes)
{
    for (int v = 0; v < FlowCount; ++v)
        if (f.now[v] && f.old[v]) f.now[v][n] = wa * f.old[v][a] + (1.0 - wa) * f.old[v][a + 1];
    for (int s = 1; s <= sizes; ++s) conc[s][n] = wa * conc_old[s][a] + (1.0 - wa) * conc_old[s][a + 1];
}

// Bottom and top cells of a changed column take the old bottom and top cells; the top one also
// the total in slot 0.
void CopyColumnEnds(const FlowArrays& f, int nb, int K, int ob, int O, int sizes)
{
    CopyOld(f, nb, ob);
    for (int s = 1; s <= sizes; ++s) conc[s][nb] = conc_old[s][ob];
    CopyOld(f, nb + K - 1, ob + O - 1);
    for (int s = 0; s <= sizes; ++s) conc[s][nb + K - 1] = conc_old[s][ob + O - 1];
}

// Mode 0: by the centre levels of the new cells among those of the old ones.
void TransferByLevels(const FlowArrays& f, int nb, int K, int ob, int O, int sizes)
{
    for (int n = nb + 1; n <= nb + K - 2; ++n) {
        const double z = Czcenter[n];
        int upper = 0;
        for (int o = ob + 1; o <= ob + O - 1 && !upper; ++o)
            if (Czcenter_old[o] > z) upper = o;
        if (!upper) {
            BlendOld(f, n, ob + O - 2, 0.0, sizes);   // at or above the top old centre: the top cell
            continue;
        }
        const int a = upper - 1;
        const double span = Czcenter_old[upper] - Czcenter_old[a];
        const double wa = span > 0.0 ? std::clamp((Czcenter_old[upper] - z) / span, 0.0, 1.0) : 1.0;
        BlendOld(f, n, a, wa, sizes);
    }
}

// Mode 1: by the proportion of the cell index in the column.
void TransferByIndex(const FlowArrays& f, int nb, int K, int ob, int O, int sizes)
{
    for (int m = 2; m <= K - 1; ++m) {
        const double x = std::clamp(double(m) * O / K, 1.0, double(O - 1));
        const int q = int(std::floor(x));
        BlendOld(f, nb + m - 1, ob + q - 1, 1.0 - (x - q), sizes);
    }
}

// Mode 2: by the centre position in the column, then scaled so that the column keeps its
// sediment content (concentration times half height) of every size.
void TransferKeepingContent(const FlowArrays& f, int nb, int K, int ob, int O, int sizes)
{
    for (int m = 1; m <= K - 2; ++m) {
        const double x = (m + 0.5) * O / K + 0.5;
        const int q = std::clamp(int(std::floor(x)), 1, O - 1);
        const double weight = std::clamp(x - q, 0.0, 1.0);
        BlendOld(f, nb + m, ob + q - 1, 1.0 - weight, sizes);
    }
    for (int s = 1; s <= sizes; ++s) {
        double before = 0.0, after = 0.0;
        for (int o = ob; o < ob + O; ++o) before += conc_old[s][o] * Ckdist_old[o];
        for (int n = nb; n < nb + K; ++n) after += conc[s][n] * Ckdist[n];
        const double scale = before / (after + 1e-30);
        for (int n = nb; n < nb + K; ++n) conc[s][n] *= scale;
    }
}

// One column: new bottom cell nb with K cells from old bottom cell ob with O cells.
void TransferColumn(const FlowArrays& f, int b, int sizes)
{
    const int K = Bnocells[b], nb = Bcellt[b], O = Bnocells_old[b], ob = Bcellt_old[b];
    const double r = Bdepth_old[b] / (Bdepth[b] + 1e-20);
    if (K == 0 || nb < 1) return;
    if (K == O) {
        for (int k = 0; k < K; ++k) {
            CopyOld(f, nb + k, ob + k);
            for (int s = 1; s <= sizes; ++s) conc[s][nb + k] = conc_old[s][ob + k] * r;
        }
    } else if (O == 0 || ob < 1) {
        return;                                          // dry before: filled from the neighbours
    } else if (O == 1) {
        for (int n = nb; n < nb + K; ++n) {
            CopyOld(f, n, ob);
            for (int s = 1; s <= sizes; ++s) conc[s][n] = conc_old[s][ob] * r;
        }
    } else if (K == 1) {
        for (int v = 0; v < FlowCount; ++v) {
            if (!f.now[v] || !f.old[v]) continue;
            double sum = 0.0;
            for (int o = ob; o < ob + O; ++o) sum += f.old[v][o];
            f.now[v][nb] = sum / O;
        }
        for (int s = 1; s <= sizes; ++s) {
            double sum = 0.0;
            for (int o = ob; o < ob + O; ++o) sum += conc_old[s][o];
            conc[s][nb] = sum / O * r;
        }
    } else if (GridChangeCopyMode == 0 && Czcenter_old) {
        CopyColumnEnds(f, nb, K, ob, O, sizes);
        TransferByLevels(f, nb, K, ob, O, sizes);
    } else if (GridChangeCopyMode == 1) {
        CopyColumnEnds(f, nb, K, ob, O, sizes);
        TransferByIndex(f, nb, K, ob, O, sizes);
    } else if (GridChangeCopyMode == 2 && Ckdist_old) {
        CopyColumnEnds(f, nb, K, ob, O, sizes);
        TransferKeepingContent(f, nb, K, ob, O, sizes);
    }
}

bool IsNewColumn(int b) { return Bnocells_old[b] == 0 && Bnocells[b] >= 1 && Bcellt[b] >= 1; }

int BedCellAt(int i, int j)
{
    if (i < 0 || j < 0 || i > NoGridLinesI + 1 || j > NoGridLinesJ + 1) return 0;
    return pointbed[i][j];
}

// A new column's bottom cell n from N contributions summed in sum: means of pressure and
// 1/Ap, k and epsilon with their factors, velocities as the sum times their factor; the cells
// above it take the same values, and the column's concentrations are cleared.
void FillColumn(int b, const double* sum, int N, int sizes)
{
    const FlowArrays f = Flow();
    const int n = Bcellt[b];
    for (int v = 0; v < PresSlot; ++v) f.now[v][n] = sum[v] * ExtrapolationFactorU;
    f.now[PresSlot][n] = sum[PresSlot] / N;
    f.now[KSlot][n] = sum[KSlot] * ExtrapolationFactorK / N;
    f.now[EpsSlot][n] = sum[EpsSlot] * ExtrapolationFactorEps / N;
    if (f.now[InvApSlot]) f.now[InvApSlot][n] = sum[InvApSlot] / N;
    for (int s = 0; s <= sizes; ++s) conc[s][n] = 0.0;
}

void CopyBottomCellUpward(int b, int sizes)
{
    const FlowArrays f = Flow();
    const int n = Bcellt[b];
    for (int c = n + 1; c < n + Bnocells[b]; ++c) {
        for (int v = 0; v < FlowCount; ++v)
            if (f.now[v]) f.now[v][c] = f.now[v][n];
        for (int s = 0; s <= sizes; ++s) conc[s][c] = 0.0;
    }
}

void AddFlow(double* sum, double* const* arrays, int c)
{
    for (int v = 0; v < FlowCount; ++v) sum[v] += arrays[v] ? arrays[v][c] : 0.0;
}

// Writes the porous-block states: wet status and fill ratio by the groundwater level, and the
// hydrostatic pressure in the columns of a porous block 2.
void SetPorousBlockStates()
{
    if (Iter > 0 && BwaterLevel && CwetStatus && CfillRatio)
        for (int nb = 1; nb <= NoBlocks; ++nb) {
            const BlockRecord& r = BlockRecords[nb];
            if (r.porousFlag <= 0) continue;
            for (int i = std::max(r.i1, 0); i <= std::min(r.i2, NoGridLinesI + 1); ++i)
                for (int j = std::max(r.j1, 0); j <= std::min(r.j2, NoGridLinesJ + 1); ++j) {
                    const int bottom = int(ColumnLevels[i][j][0]);
                    if (bottom <= 0 || bottom > NoCells) continue;
                    const double level = BwaterLevel[Cbedcell[bottom]];
                    for (int c = bottom, k = 0; c > 0 && c <= NoCells && k < NoCells; c = Ccellt[c], ++k) {
                        const bool above = Czcenter[c] > level;
                        CwetStatus[c] = above ? InnerIterations / 2 : -2;
                        CfillRatio[c] = above ? 1.2 : 0.0;
                    }
                }
        }
    if (NoBlocks >= 2 && BlockRecords[2].porousFlag > 0) {
        const BlockRecord& r = BlockRecords[2];
        const int first = std::max(r.firstCell, 1), last = std::min(r.lastCell, NoCells);
        for (int top = first; top <= last; ++top) {
            if (Ccellt[top] >= first) continue;
            double above = 0.0;
            for (int c = top; c >= first && c <= last; c = Ccellb[c]) {
                Pres[c] = 9810.0 * (above + Ckdist[c]);
                above += 2.0 * Ckdist[c];
            }
        }
    }
}

void KeepNewStateAsOld(int sizes)
{
    const FlowArrays f = Flow();
    for (int s = 1; s <= sizes; ++s) std::copy(conc[s] + 1, conc[s] + NoCells + 1, conc_old[s] + 1);
    for (int v = 0; v < InvApSlot; ++v)
        if (f.now[v] && f.old[v]) std::copy(f.now[v] + 1, f.now[v] + NoCells + 1, f.old[v] + 1);
    for (int b = 1; b <= NoBedCells; ++b) {
        Bcellt_old[b] = Bcellt[b];
        Bnocells_old[b] = Bnocells[b];
        Bdepth_old[b] = Bdepth[b];
    }
}

// Scales each size so that the total over all cells is the SuspendedVolume recorded before
// the grid change.
void KeepSuspendedVolume(int sizes)
{
    for (int s = 1; s <= sizes; ++s) {
        double total = 1e-30;
        for (int c = 1; c <= NoCells; ++c) total += Volume[c] * conc[s][c];
        const double scale = SuspendedVolume[s] / total;
        for (int c = 1; c <= NoCells; ++c) conc[s][c] *= scale;
    }
}

const char* const HintF147 = "The problem could be due to the choise on the F 147 data set in the control file.\n";

// The lines after the pressure line of a check message: the step and grid position, the old and
// new column data and the old bottom cells and pressures of the four neighbour columns.
std::string CheckDetail(int b, int i, int j, int o)
{
    char line[160];
    std::string text;
    std::snprintf(line, sizeof line, "Iter %d, Grid no. [%d,%d]\n", Iter, i, j);
    text += line;
    std::snprintf(line, sizeof line, "Bcellt_old(%d) = %d, Bnocells_old = %d, Bnocells = %d\n", b, o,
                  Bnocells_old[b], Bnocells[b]);
    text += line;
    const struct { char side; int di, dj; } sides[4] = {{'n', 0, 1}, {'s', 0, -1}, {'e', 1, 0}, {'w', -1, 0}};
    for (const auto& side : sides) {
        const int nbOld = Bcellt_old[BedCellAt(i + side.di, j + side.dj)];
        std::snprintf(line, sizeof line, "Bcellt_old, Pres_old, %c = %d, %lf\n", side.side,
                      nbOld, Pres_old[nbOld]);
        text += line;
    }
    return text + "\n";
}

}  // namespace

void ExtrapolateFlowFromOldGrid()
{
    const FlowArrays f = Flow();
    const int sizes = Sizes();
    for (int b = 1; b <= NoBedCells; ++b)
        if (Bnocells_old[b] == 0)
            for (int c = Bcellt[b], k = 0; c > 0 && k < Bnocells[b]; c = Ccellt[c], ++k) Pres[c] = 0.0;
    for (int sweep = 1; sweep <= ExtrapolationIterations; ++sweep)
        for (int b = 1; b <= NoBedCells; ++b) {
            if (!IsNewColumn(b)) continue;
            const int i = Bkooi[b], j = Bkooj[b], n = Bcellt[b];
            const int columns[4] = {BedCellAt(i + 1, j), BedCellAt(i - 1, j), BedCellAt(i, j + 1), BedCellAt(i, j - 1)};
            const int faces[4] = {Ccelle[n], Ccellw[n], Ccelln[n], Ccells[n]};
            double sum[FlowCount] = {};
            int N = 0;
            for (int side = 0; side < 4; ++side) {
                const int nbc = columns[side];
                if (nbc < 1 || faces[side] < 1 || Bcellt[nbc] < 1) continue;
                if (Bnocells_old[nbc] >= 1) {
                    AddFlow(sum, f.old, Bcellt_old[nbc]);
                    ++N;
                } else if (GridInterpolationMode == 1 && sweep >= 2 && std::fabs(Pres[Bcellt[nbc]]) > 1e-8) {
                    AddFlow(sum, f.now, Bcellt[nbc]);
                    ++N;
                }
            }
            if (N == 0) continue;
            FillColumn(b, sum, N, sizes);
            CopyBottomCellUpward(b, sizes);
        }
}

void ExtrapolateFlowFromNeighbours()
{
    const FlowArrays f = Flow();
    const int sizes = Sizes();
    for (int b = 1; b <= NoBedCells; ++b)
        if (Bnocells_old[b] == 0)
            for (int c = Bcellt[b], k = 0; c > 0 && k < Bnocells[b]; c = Ccellt[c], ++k)
                for (int v = 0; v < FlowCount; ++v)
                    if (f.now[v]) f.now[v][c] = 0.0;
    for (int sweep = 1; sweep <= ExtrapolationIterations; ++sweep) {
        int filled = 0;
        for (int b = 1; b <= NoBedCells; ++b) {
            if (!IsNewColumn(b)) continue;
            const int n = Bcellt[b];
            const int neighbours[4] = {Ccelle[n], Ccellw[n], Ccells[n], Ccelln[n]};
            double sum[FlowCount] = {};
            int N = 0;
            for (int m : neighbours)
                if (m > 0 && std::fabs(Pres[m]) > 1e-8) {
                    AddFlow(sum, f.now, m);
                    ++N;
                }
            if (N == 0) continue;
            FillColumn(b, sum, N, sizes);
            ++filled;
        }
        if (filled == 0) break;
    }
    for (int b = 1; b <= NoBedCells; ++b)
        if (IsNewColumn(b)) {
            for (int s = 0; s <= sizes; ++s) conc[s][Bcellt[b]] = 0.0;
            CopyBottomCellUpward(b, sizes);
        }
}

void CheckPressureExtrapolation()
{
    if (DebugLetter != 'D') return;
    const std::string hint = GridInterpolationMode == 0 ? HintF147 : "";
    char line[200];
    for (int b = 1; b <= NoBedCells; ++b) {
        const int i = Bkooi[b], j = Bkooj[b], n = Bcellt[b], o = Bcellt_old[b];
        if (o == 0 && n > 0 && std::fabs(Pres[n]) < 1e-8) {
            std::string text = "Error in extrapolation, non-interpolated pressure\n" + hint;
            std::snprintf(line, sizeof line, "BCell = %d, pointbed = %d, Cellno = %d\n", b, BedCellAt(i, j), n);
            text += line;
            std::snprintf(line, sizeof line, "Pres = %lf, Pres_old = %lf\n", Pres[n], Pres_old[o]);
            text += line;
            AppendToLog("%s", (text + CheckDetail(b, i, j, o)).c_str());
        }
        if (n < 1 || Bnocells_old[b] != 0) continue;
        const struct { int m; const double* width; const char *name, *label; } sides[4] = {
            {Ccells[n], Cjdist, "south", "s"}, {Ccelln[n], Cjdist, "north", "n"},
            {Ccelle[n], Cidist, "east", "e"}, {Ccellw[n], Cidist, "west", "w"}};
        for (const auto& side : sides) {
            if (side.m < 1) continue;
            const double g = std::fabs(Pres[side.m] - Pres[n]) * 0.0001 / (side.width[side.m] + side.width[n]);
            if (!(g > 0.2)) continue;
            std::snprintf(line, sizeof line, "Warning in extrapolation, too high pressure gradients-%s\n", side.name);
            std::string text = line + hint;
            std::snprintf(line, sizeof line, "BCell = %d, pointbed = %d, Cellno = %d, grad = %lf\n", b,
                          BedCellAt(i, j), n, g);
            text += line;
            std::snprintf(line, sizeof line, "Pres = %lf, Pres_old = %lf, Pres_%s = %lf\n", Pres[n], Pres_old[o],
                          side.label, Pres[side.m]);
            text += line;
            AppendToLog("%s", (text + CheckDetail(b, i, j, o)).c_str());
        }
    }
}

void InterpolateGrid()
{
    if (!Bnocells || !Cu_old) return;
    const FlowArrays f = Flow();
    const int sizes = Sizes();
    for (int s = 1; s <= sizes; ++s) std::fill(conc[s] + 1, conc[s] + NoCells + 1, 0.0);
    if (CfillRatio && CwetStatus && NoCells > 1) {
        std::fill(CwetStatus + 1, CwetStatus + NoCells + 1, 0);
        std::fill(CfillRatio + 1, CfillRatio + NoCells + 1, 0.0);
    }
    for (int b = 1; b <= NoBedCells; ++b) TransferColumn(f, b, sizes);
    if (GridInterpolationMode == 2) ExtrapolateFlowFromNeighbours();
    else ExtrapolateFlowFromOldGrid();
    if (Iter > 1) CheckPressureExtrapolation();
    KeepSuspendedVolume(sizes);
    KeepNewStateAsOld(sizes);
    if (PorousBlockMode > 0) SetPorousBlockStates();
    if (DebugLetter == 'D') AppendToLog("End InterpolateGrid\n");
}
