// The four fill-ratio routines of F 289 and the level and status rules they share.
#include "surface/fill_ratio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "physics/pressure_gradient.h"
#include "solver/equation_system.h"

namespace {

struct Range {
    int first, last;
    bool Holds(int c) const { return c >= first && c <= last && c > 0; }
};

Range CellsOf(int block)
{
    // The range {1, 0} is empty, so loops from first to last do nothing when an array is missing
    // or the block number is out of range.
    if (!CfillRatio || !CwetStatus || !BwaterLevel || block < 1 || block >= MaxBlockRecords) return {1, 0};
    const BlockRecord& r = BlockRecords[block];
    return {std::max(1, r.firstCell), std::min(NoCells, r.lastCell)};
}

// The cell above c inside the block, 0 when none.
int Above(const Range& r, int c) { return r.Holds(Ccellt[c]) ? Ccellt[c] : 0; }

double Scale(int x) { return Pres[x] * FillRatioThreshold + FillRatioParam + 1e-20; }

// Visits every column of the block from its top cell down: visit(x, top).
template <typename Visit>
void ForColumnCells(const Range& r, Visit visit)
{
    // A cell without a block cell above it is a column top. One column is finished before the next
    // begins, which the running sum in SideForces needs.
    for (int t = r.first; t <= r.last; ++t) {
        if (Above(r, t) != 0) continue;
        for (int x = t; r.Holds(x); x = Ccellb[x]) visit(x, t);
    }
}

double Distance(int a, int b)
{
    const double dx = Cxcenter[a] - Cxcenter[b], dy = Cycenter[a] - Cycenter[b], dz = Czcenter[a] - Czcenter[b];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double Horizontal(int a, int b) { return std::hypot(Cxcenter[a] - Cxcenter[b], Cycenter[a] - Cycenter[b]); }

// Pressure force of cell x times its side area (the increment of S).
double ForceTimesArea(const Range& r, int x, bool top, bool widened)
{
    // With no cell above or below, dp stays 0 and dz 1e-20, so (dp + 1e-20) / dz is 1 and the
    // quotients further down stay finite.
    const int t = Above(r, x), b = Ccellb[x];
    double dp = 0.0, dz = 1e-20;
    if (t > 0 && b > 0) {
        dp = Pres[t] - Pres[b], dz = Czcenter[t] - Czcenter[b];
        if (widened) {
            const int b2 = Ccellb[b], t2 = Above(r, t);
            // The two blends follow one another: with both outer cells present the weights are
            // 0.4489 for the inner difference, 0.2211 for the lower wide one and 0.33 for the
            // upper wide one. dz takes the same weights, so dp / dz remains a gradient.
            if (b2 > 0) dp = 0.67 * dp + 0.33 * (Pres[t] - Pres[b2]), dz = 0.67 * dz + 0.33 * (Czcenter[t] - Czcenter[b2]);
            if (t2 > 0) dp = 0.67 * dp + 0.33 * (Pres[t2] - Pres[b]), dz = 0.67 * dz + 0.33 * (Czcenter[t2] - Czcenter[b]);
        }
    } else if (t > 0) {
        dp = Pres[t] - Pres[x], dz = Czcenter[t] - Czcenter[x];
    } else if (b > 0) {
        dp = Pres[x] - Pres[b], dz = Czcenter[x] - Czcenter[b];
    }
    const int w = Ccellw[x], e = Ccelle[x];
    int first, second;
    double L;
    if (w > 0 && e > 0) first = e, second = w, L = 0.5 * Horizontal(e, w);
    else if (w > 0) first = x, second = w, L = Horizontal(x, w);
    else if (e > 0) first = e, second = x, L = Horizontal(e, x);
    else return 0.0;
    const double dph = Pres[first] - Pres[second], L3 = Distance(first, second);
    // alpha is the slope of the line joining the two cells. On a level row cos(beta) is about 0
    // and sin(beta) 1, so F reduces to dph * L / L3: dph 100 gives 50 with both neighbours, where
    // L is half the distance, and 100 with one.
    const double alpha = std::asin((Czcenter[first] - Czcenter[second]) / L3);
    const double beta = 1.570796326 - alpha;
    const double theta = std::atan((dph * dz / ((dp + 1e-20) * L3) - std::cos(beta)) / std::sin(beta));
    const double F = (dp + 1e-20) / (dz * std::cos(theta)) * std::sin(theta) * L;
    const double A = 4.0 * Ckdist[x] * Cjdist[x] * (top ? 0.5 : 1.0);
    return F * A;
}

// |S| / Fareaz of the bottom face of x, for every cell of the block, S summed down each column.
std::vector<double>& SideForces(const Range& r, bool widened)
{
    // One buffer serves every call, so the next call overwrites the result; a caller that changes
    // the values takes a copy.
    static std::vector<double> force;
    force.assign(NoCells + 1, 0.0);
    double S = 0.0;
    ForColumnCells(r, [&](int x, int t) {
        if (x == t) S = 0.0;
        S += ForceTimesArea(r, x, x == t, widened);
        // The sign is dropped only after summing, so opposed increments cancel: 3 and then -5
        // leave 2 at the second cell.
        force[x] = std::fabs(S) / Fareaz[Csurfb[x]];
    });
    return force;
}

// Fill ratio relaxed towards f and smoothed with the east and west neighbours, in place.
void RelaxAndSmooth(const Range& r, double keep, const std::vector<double>& target)
{
    // Neighbours visited earlier already hold their new ratio. With keep 0.9, an old ratio of 1.0
    // and a target of 2.0, f is 1.1; two neighbours at 1.0 bring it to 1.075.
    ForColumnCells(r, [&](int x, int) {
        double f = keep * CfillRatio[x] + (1.0 - keep) * target[x];
        const int e = Ccelle[x], w = Ccellw[x];
        if (e > 0 && w > 0) f = 0.75 * f + 0.125 * CfillRatio[e] + 0.125 * CfillRatio[w];
        else if (e > 0) f = 0.875 * f + 0.125 * CfillRatio[e];
        else if (w > 0) f = 0.875 * f + 0.125 * CfillRatio[w];
        CfillRatio[x] = f;
    });
}

void UpwardMaximum(const Range& r)
{
    // Makes the ratio non-decreasing upward, so that a column passes 1 at most once: 0.8, 1.2,
    // 0.9, 1.4 from the bottom become 0.8, 1.2, 1.2, 1.4. Reading u - 1 as the cell under u relies
    // on consecutive upward numbering within a column.
    for (int c = r.first; c <= r.last; ++c) {
        if (Ccellb[c] != 0) continue;
        for (int u = Above(r, c); u > 0; u = Above(r, u)) CfillRatio[u] = std::max(CfillRatio[u], CfillRatio[u - 1]);
    }
    CfillRatio[0] = 0.0;
}

void RelaxLevel(int k, double value) { BwaterLevel[Cbedcell[k]] = 0.9 * BwaterLevel[Cbedcell[k]] + 0.1 * value; }

void LevelFromFillRatio(const Range& r)
{
    // A column whose top cell is below 1 is drawn towards the upper face of that cell. Otherwise
    // the level is interpolated to ratio 1: ratios 0.8 and 1.3 at centres 1.0 and 1.5 give w 0.4
    // and the target 1.2, of which RelaxLevel takes a tenth.
    for (int k = r.first; k <= r.last; ++k) {
        if (CfillRatio[k] >= 1.0) continue;
        const int u = Above(r, k);
        if (u == 0) {
            RelaxLevel(k, Czcenter[k] + Ckdist[k]);
        } else if (CfillRatio[u] > 1.0) {
            const double w = (1.0 - CfillRatio[k]) / (CfillRatio[u] - CfillRatio[k]);
            RelaxLevel(k, (1.0 - w) * Czcenter[k] + w * Czcenter[u]);
        }
    }
}

void LevelFromStatus(const Range& r, int aboveStatus)
{
    // With aboveStatus 2 the cell above must already count as above the surface; with 1 a status
    // of 1 is enough, so several pairs in one column can each pull the level.
    for (int k = r.first; k <= r.last; ++k) {
        if (CwetStatus[k] > 1) continue;
        const int u = Above(r, k);
        if (u == 0) RelaxLevel(k, Czcenter[k] + Ckdist[k]);
        else if (CwetStatus[u] >= aboveStatus) RelaxLevel(k, 0.5 * (Czcenter[k] + Czcenter[u]));
    }
}

void LimitLevels(const Range& r)
{
    const int first = Cbedcell[r.first] + 1, last = Cbedcell[r.last] - 1;
    // Peaks are cut to the higher neighbour, so 1.0, 1.5, 1.2 become 1.0, 1.2, 1.2; then troughs
    // are lifted to within one cell height of the lower neighbour. The two end columns are only
    // read.
    for (int b = first; b <= last; ++b) BwaterLevel[b] = std::min(BwaterLevel[b], std::max(BwaterLevel[b - 1], BwaterLevel[b + 1]));
    for (int b = first; b <= last; ++b)
        BwaterLevel[b] =
            std::max(BwaterLevel[b], std::min(BwaterLevel[b - 1], BwaterLevel[b + 1]) - 2.0 * Ckdist[Bcellt[b]]);
}

void StatusFromLevel(const Range& r)
{
    for (int k = r.first; k <= r.last; ++k) CwetStatus[k] = Czcenter[k] >= BwaterLevel[Cbedcell[k]] ? 2 : 0;
}

// Counting down the columns, then the propagation upward; `integer` adds the integer part of the
// fill ratio in place of 1.
void CountStatus(const Range& r, bool integer)
{
    ForColumnCells(r, [&](int x, int t) {
        if (Ccellb[x] == 0) {
            CwetStatus[x] = 0;
            return;
        }
        // The status is a running count kept between calls, and ratios from 0.9 to 1.1 leave it
        // alone. A high ratio deep in the water adds nothing, because the cell above, x + 1, must
        // have its centre over the level. With `integer` a ratio of 3.7 adds 3, while a low ratio
        // takes off 1 in both modes.
        if (CfillRatio[x] > 1.1 && (x == t || Czcenter[x + 1] > BwaterLevel[Cbedcell[x]]))
            CwetStatus[x] += integer ? int(CfillRatio[x]) : 1;
        else if (CfillRatio[x] < 0.9)
            CwetStatus[x] -= 1;
    });
    for (int c = r.first; c <= r.last; ++c) {
        if (Ccellb[c] != 0) continue;
        // `below` sees the status just changed, so one cell above the surface carries through to
        // the top: 0, 2, 1, 0 from the bottom become 0, 2, 2, 2.
        for (int u = Above(r, c), below = c; u > 0; below = u, u = Above(r, u))
            if (CwetStatus[u] <= 1 && CwetStatus[below] > 1) CwetStatus[u] = 2;
    }
    CwetStatus[0] = 0;
}

void FinalStatus(const Range& r)
{
    for (int k = r.first; k <= r.last; ++k) {
        const double level = BwaterLevel[Cbedcell[k]];
        // One step per call towards the new level: a status of 0 needs two steps to reach 2, and a
        // centre exactly on the level keeps its status.
        if (Czcenter[k] > level && CwetStatus[k] <= 1) ++CwetStatus[k];
        else if (Czcenter[k] < level && CwetStatus[k] > 0) --CwetStatus[k];
    }
}

// 2 Cu_old Ckdist 1000 / TimeStep: the velocity term of routines 0 and 3.
double VelocityTerm(int x) { return Cu_old ? 2.0 * Cu_old[x] * Ckdist[x] * 1000.0 / TimeStep : 0.0; }

}  // namespace

void ComputeFillRatio(int block)
{
    const Range r = CellsOf(block);
    const BlockRecord& rec = BlockRecords[block];
    Need(Steps.assembleConvectionDiffusionCoefficients, "AssembleConvectionDiffusionCoefficients")(rec.firstSurface,
                                                                                                   rec.lastSurface);
    CwetStatus[0] = 0;
    const std::vector<double>& force = SideForces(r, false);
    ForColumnCells(r, [&](int x, int) {
        Cap[x] = Cae[x] + Caw[x] + Can[x] + Cas[x] + Cab[x] + Cat[x];
        // The source is zero where the force ratio is 1; a ratio of 1.2 with Cap 5 gives 1.0. Cap
        // sums the couplings, so the assembly has to run before this loop.
        Csource[x] = (force[x] / Scale(x) - 1.0) * (Cap[x] + 1e-20);
    });
    {
        const SolvedVariable onFillRatio(CfillRatio);
        SolveEquation();
    }
    UpwardMaximum(r);
    LevelFromFillRatio(r);
    LimitLevels(r);
    StatusFromLevel(r);
}

void UpdateWaterLevelFromPressure(int block)
{
    const Range r = CellsOf(block);
    std::vector<double> ratio(SideForces(r, true));
    for (int x = r.first; x <= r.last; ++x) ratio[x] /= Scale(x);
    RelaxAndSmooth(r, 0.95, ratio);
    for (int b = Cbedcell[r.first]; b <= Cbedcell[r.last]; ++b)
        for (int c = Bcellt[b]; r.Holds(c); c = Above(r, c)) {
            const int e = Ccelle[c], w = Ccellw[c];
            // A cell above both neighbours is cut to 1.05 times their mean: 1.5 between 1.0 and
            // 1.2 becomes 1.155.
            if (e > 0 && w > 0 && CfillRatio[c] > CfillRatio[e] && CfillRatio[c] > CfillRatio[w])
                CfillRatio[c] = std::min(CfillRatio[c], 0.525 * (CfillRatio[e] + CfillRatio[w]));
        }
    CfillRatio[0] = 0.0;
    UpwardMaximum(r);
    LevelFromFillRatio(r);
    LimitLevels(r);
    StatusFromLevel(r);
}

void UpdateWaterLevelFromPressureCounted(int block)
{
    const Range r = CellsOf(block);
    std::vector<double> target(SideForces(r, false));
    for (int x = r.first; x <= r.last; ++x) target[x] = (VelocityTerm(x) + target[x]) / Scale(x);
    RelaxAndSmooth(r, 0.9, target);
    // The count reads the level left by the previous call. The new level is then drawn from the
    // counted status, limited, and used to correct the status, so these steps cannot be swapped.
    CountStatus(r, false);
    LevelFromStatus(r, 2);
    LimitLevels(r);
    FinalStatus(r);
}

void ClassifyWetCells(int block)
{
    const Range r = CellsOf(block);
    for (int top = r.first; top <= r.last; ++top) {
        if (Above(r, top) != 0) continue;
        const int w = Ccellw[top], e = Ccelle[top];
        for (int x = top; r.Holds(x); x = Ccellb[x]) {
            const double z = Czcenter[x];
            double G = 0.0;
            // w and e belong to the top cell and serve the whole column. A one-sided difference
            // spans one column spacing in place of two and is doubled to match; without either
            // neighbour only the velocity term remains.
            if (w > 0 && e > 0) G = IntegratePressureBelowLevel(w, z) - IntegratePressureBelowLevel(e, z);
            else if (w > 0) G = 2.0 * (IntegratePressureBelowLevel(w, z) - IntegratePressureBelowLevel(top, z));
            else if (e > 0) G = 2.0 * (IntegratePressureBelowLevel(top, z) - IntegratePressureBelowLevel(e, z));
            CfillRatio[x] = (VelocityTerm(x) + std::fabs(G) * Cjdist[x] / Fareaz[Csurfb[x]]) / Scale(x);
        }
    }
    CountStatus(r, true);
    LevelFromStatus(r, 1);
    LimitLevels(r);
    FinalStatus(r);
}
