// Sand slide of the porous block. The shared equation arrays (Cap, the side coefficients,
// Csource) and Cf serve as scratch space on the bottom cells of the block's columns: first for
// the instability map in Bslide, then for the sliding level of the bodies in Cf.
#include "sediment/sand_slide.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/bed_stability_state.h"
#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "grid/grid_generator.h"

namespace {

constexpr double Fixed = 1e20;           // central coefficient of a cell held at its value
constexpr double SoilWeight = 13500.0;   // N/m3, driving and resisting weight of the map
constexpr double WaterWeight = 9810.0;   // N/m3

// The porous block: the last (or first) block record with porousFlag 1; 0 when there is none.
int PorousBlock(bool last)
{
    int found = 0;
    for (int n = 1; n <= NoBlocks && n < MaxBlockRecords; ++n)
        if (BlockRecords[n].porousFlag == 1) {
            found = n;
            if (!last) break;
        }
    return found;
}

// One message to the shared log boogie; a log that cannot be opened ends the process with -3.
void SharedLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SharedLog(const char* format, ...)
{
    std::FILE* f = OpenSharedLog();
    if (!f) FatalExit(-3, "cannot open file 'boogie' ", "Error: can not open 'boogie' file\n");
    std::va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fclose(f);
}

int TopCell(int c)
{
    while (Ccellt[c] > 0) c = Ccellt[c];
    return c;
}
double Bottom(int c) { return Czcenter[c] - Ckdist[c]; }
double Top(int c) { return Czcenter[c] + Ckdist[c]; }
double ColumnTop(int c) { return Top(TopCell(c)); }
// Height of the cells above c, m (0 when c is the only cell of its column).
double HeightAbove(int c)
{
    double h = 0.0;
    for (int t = Ccellt[c]; t > 0; t = Ccellt[t]) h += 2.0 * Ckdist[t];
    return h;
}

void Fix(int c, double value)
{
    Cap[c] = Fixed;
    Csource[c] = Fixed * value;
}

// Slot of the body whose label is `label`, -1 when it is not among the recorded bodies.
int BodyOf(int label)
{
    if (label <= 0) return -1;
    for (int k = 0; k < UsedSlideBodies; ++k)
        if (BVal[k] == label) return k;
    return -1;
}

struct Range {
    int first, last;
};

Range BlockBedCells(int block) { return {BlockRecords[block].firstBedCell, BlockRecords[block].lastBedCell}; }

// Conductances of the instability map: face length over the neighbour direction, Cap at least 1.
void SetMapCoefficients(Range r)
{
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        Cae[c] = Ccelle[c] > 0 ? 2e8 * Cjdist[c] : 0.0;
        Caw[c] = Ccellw[c] > 0 ? 2e8 * Cjdist[c] : 0.0;
        Cas[c] = Ccells[c] > 0 ? 2e8 * Cidist[c] : 0.0;
        Can[c] = Ccelln[c] > 0 ? 2e8 * Cidist[c] : 0.0;
        Cap[c] = std::max(1.0, Cae[c] + Caw[c] + Cas[c] + Can[c]);
        Cat[c] = Cab[c] = 0.0;
        Csource[c] = 0.0;
    }
}

// Start levels: the column tops on the first call of the run, the moved levels afterwards.
void SetStartLevels(Range r)
{
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        Bslide[b] = 0.0;
        if (c <= 0) continue;
        const double level = SandSlideCalled ? BwaterLevel[b] : Bottom(c) + 2.0 * Ckdist[c] + HeightAbove(c);
        Cf[c] = CfillRatio[c] = BwaterLevel[b] = level;
    }
}

// Cells at the block's east and west edges (and north and south ones with F 159 0) are held at 0.
void FixMapBoundary(Range r)
{
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        const bool ns = WetMapRepeat == 0 && (Ccelln[c] <= 0 || Ccells[c] <= 0);
        if (Ccelle[c] <= 0 || Ccellw[c] <= 0 || ns) Fix(c, 0.0);
    }
}

double NeighbourGroundwater(int cell) { return Bgroundwater[Cbedcell[cell]]; }

// Source of the map of one free cell: driving weight and seepage against the resistance of the
// slope and, with F 236's third value, the strength of the cells above. `sine` selects the area-free
// sin(psi) driving term of the earlier form.
void SetMapSource(int b, int c, bool sine)
{
    const int top = Csurft[TopCell(c)];
    const double nx = Fnormalx[top], ny = Fnormaly[top], nz = Fnormalz[top];
    const double nh = std::sqrt(nx * nx + ny * ny + 1e-20);
    const double psi = std::acos(std::clamp(nz, -1.0, 1.0));
    const double az = Fareaz[Csurft[c]];
    Csource[c] = sine ? -std::fabs(SoilWeight * std::sin(psi)) : -std::fabs(SoilWeight * std::tan(psi)) * az;
    if (GroundwaterMode > 0) {
        const bool x = Ccellw[c] > 0 && Ccelle[c] > 0, y = Ccelln[c] > 0 && Ccells[c] > 0;
        const double gx = x ? WaterWeight * (NeighbourGroundwater(Ccellw[c]) - NeighbourGroundwater(Ccelle[c])) /
                                  (4.0 * Cidist[c]) : 0.0;
        const double gy = y ? WaterWeight * (NeighbourGroundwater(Ccelln[c]) - NeighbourGroundwater(Ccells[c])) /
                                  (4.0 * Cjdist[c]) : 0.0;
        Csource[c] -= std::fabs(std::hypot(nx / nh * gx, ny / nh * gy) * az);
    }
    Csource[c] += SoilWeight * FillRatioThreshold * az;
    // Strength of the cells above the bottom cell; a bottom cell alone in its column adds none
    // while sliding (its height above is 0).
    const double ha = HeightAbove(c), ab = Farea[Csurfb[c]];
    if (BslideLabel[b] != 0) {
        if (FillRatioParam != 0.0) Csource[c] += ab * FillRatioParam * 0.3 / std::max(ha, 1e-20);
    } else {
        Csource[c] += ab * FillRatioParam / (0.1 + ha);
    }
}

void SetMapSources(Range r, bool sine)
{
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c > 0 && Cap[c] < 1e19) SetMapSource(b, c, sine);
    }
}

// Cells the map leaves at its bound are held at their level.
void FixStableCells(Range r, double limit, bool inclusive)
{
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c > 0 && (inclusive ? Bslide[b] >= limit : Bslide[b] > limit)) Fix(c, BwaterLevel[b]);
    }
}

// Sliding-level equation: a labelled cell is the mean of its neighbours (weight 0.25 each), every
// other cell is held at its level; Cf starts from the levels.
void SetBodyEquation(Range r)
{
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        Cf[c] = BwaterLevel[b];
        if (BslideLabel[b] <= 0) {
            Fix(c, BwaterLevel[b]);
            continue;
        }
        Cae[c] = Ccelle[c] > 0 ? 0.25 : 0.0;
        Caw[c] = Ccellw[c] > 0 ? 0.25 : 0.0;
        Can[c] = Ccelln[c] > 0 ? 0.25 : 0.0;
        Cas[c] = Ccells[c] > 0 ? 0.25 : 0.0;
        Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c];
        Csource[c] = 0.0;
        if (Cap[c] <= 0.0) Fix(c, BwaterLevel[b]);   // a labelled cell without any neighbour
    }
}

// Multiplies the source of every cell of body k by `factor`.
void ScaleBodySource(Range r, int k, double factor)
{
    for (int b = r.first; b <= r.last; ++b)
        if (BslideLabel[b] == BVal[k] && Bcellt[b] > 0) Csource[Bcellt[b]] *= factor;
}

void SetBodySource(Range r, int k, double value)
{
    for (int b = r.first; b <= r.last; ++b)
        if (BslideLabel[b] == BVal[k] && Bcellt[b] > 0) Csource[Bcellt[b]] = value;
}

// Forward and backward Gauss-Seidel passes over the labelled cells, on their equations packed
// once per call (the sources as they stand); `bounded` keeps each level at most at the top of
// the cell.
void SweepBodyLevels(Range r, int passes, bool bounded)
{
    struct Row {
        double ae, aw, an, as, source, ap, top;
        int c, e, w, n, s;
    };
    std::vector<Row> rows;
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0 || BslideLabel[b] <= 0) continue;
        rows.push_back({Cae[c], Caw[c], Can[c], Cas[c], Csource[c], Cap[c], bounded ? Top(c) : HUGE_VAL, c, Ccelle[c],
                        Ccellw[c], Ccelln[c], Ccells[c]});
    }
    Cf[0] = 0.0;
    auto update = [](const Row& k) {
        const double v = (k.ae * Cf[k.e] + k.aw * Cf[k.w] + k.an * Cf[k.n] + k.as * Cf[k.s] + k.source) / k.ap;
        Cf[k.c] = std::min(v, k.top);
    };
    const std::size_t m = rows.size();
    for (int n = 0; n < passes; ++n) {
        for (std::size_t k = 0; k < m; ++k) update(rows[k]);
        for (std::size_t k = m; k-- > 0;) update(rows[k]);
    }
}

double BodyMismatch(int k, double height)
{
    return (kLevel[k] - Cf[Bcellt[kMidCell[k]]]) / height;
}

// Stable bodies (the test of `stops`) return to their column tops with their labels cleared; the
// following bodies move down one slot with their statistics. False when no body is left.
bool StopStableSlides(bool (*stops)(int k))
{
    if (SlideStopMode <= 0) return true;
    const int block = PorousBlock(true);
    const Range r = BlockBedCells(block);
    int k = 0;
    while (k < UsedSlideBodies) {
        if (BVal[k] <= 0 || !stops(k)) {
            ++k;
            continue;
        }
        for (int b = r.first; b <= r.last; ++b) {
            if (BslideLabel[b] != BVal[k]) continue;
            BslideLabel[b] = 0;
            if (Bcellt[b] > 0) BwaterLevel[b] = ColumnTop(Bcellt[b]);
        }
        if (DebugLetter == 'D') SharedLog("Stopped slide no. %d\n", k);
        for (int m = k; m + 1 < UsedSlideBodies; ++m) {
            BVal[m] = BVal[m + 1], kNoCells[m] = kNoCells[m + 1], kHeight[m] = kHeight[m + 1];
            kLength[m] = kLength[m + 1], kLevel[m] = kLevel[m + 1], kMidCell[m] = kMidCell[m + 1];
            kSafetyFactor[m] = kSafetyFactor[m + 1], kFactor[m] = kFactor[m + 1];
        }
        const int l = UsedSlideBodies - 1;
        BVal[l] = kNoCells[l] = kMidCell[l] = 0;
        kHeight[l] = kLength[l] = kLevel[l] = kSafetyFactor[l] = kFactor[l] = 0.0;
        if (BVal[0] == 0) return false;
    }
    return true;
}

// F 156 101 in a run without sediment becomes the debugging hold 4, which ends the run here.
void DebuggingHold(const char* routine)
{
    if (PauseFlag == 101 && FlagTSC == 0) PauseFlag = 4;
    if (PauseFlag == 4) FatalExit(1, " PauseFlag = 4", "Debugging stop of F 156 4 in %s\n", routine);
}

// Common start of both forms: the block, its arrays and the column index; 0 when there is no
// porous block.
int PrepareSandSlide()
{
    const int block = PorousBlock(true);
    if (block == 0) return 0;
    if (!BwaterLevel || !Bslide || !CfillRatio || (GroundwaterMode > 0 && !Bgroundwater))
        FatalExit(1, nullptr, "Error in sand slide: the fill-ratio arrays are missing; give F 248 2 or F 236 in "
                              "the control file\n");
    if (NoBedCells == 0) RebuildColumnIndex();
    return block;
}

// The bottom-cell equation of one bed cell packed for the map sweeps: the 201 sweeps read
// these rows instead of the cell arrays, the same arithmetic in the same order.
struct BedCellRow {
    double ae, aw, an, as, source, ap;
    int b, e, w, n, s;
};

void PackBedCellRows(int first, int last, std::vector<BedCellRow>& rows)
{
    rows.clear();
    for (int b = first; b <= last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        rows.push_back({Cae[c], Caw[c], Can[c], Cas[c], Csource[c], Cap[c], b, Cbedcell[Ccelle[c]], Cbedcell[Ccellw[c]],
                        Cbedcell[Ccelln[c]], Cbedcell[Ccells[c]]});
    }
}

// Three forward and backward Gauss-Seidel sweeps of `values` over the rows, bounded by `cap`.
void SweepPackedRows(const std::vector<BedCellRow>& rows, double* values, double cap)
{
    auto update = [values, cap](const BedCellRow& r) {
        const double v = (r.ae * values[r.e] + r.aw * values[r.w] + r.an * values[r.n] + r.as * values[r.s] + r.source) / r.ap;
        values[r.b] = std::min(cap, v);
    };
    const std::size_t n = rows.size();
    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t k = 0; k < n; ++k) update(rows[k]);
        for (std::size_t k = n; k-- > 0;) update(rows[k]);
    }
}

// Steps 1 to 6 of the map up to the fixed stable cells; `alt` the earlier form.
void ComputeInstabilityMap(Range r, bool alt)
{
    SetMapCoefficients(r);
    SetStartLevels(r);
    FixMapBoundary(r);
    Bslide[0] = 0.0;
    // 201 calls of SweepBedCellsBounded on rows packed once; the earlier form rebuilds its
    // sources before every call, which gives the same values each time.
    std::vector<BedCellRow> rows;
    SetMapSources(r, alt);
    PackBedCellRows(r.first, r.last, rows);
    for (int n = 0; n < 201; ++n) SweepPackedRows(rows, Bslide, 0.0);
}

bool StopsBySafetyFactor(int k) { return ComputeSlideSafetyFactor(k) > 1.1; }
bool StopsByEnergy(int k) { return CheckSlideStability(k) == 1; }

}  // namespace

void SweepBedCellsBounded(double* values, int first, int last, double cap)
{
    std::vector<BedCellRow> rows;
    PackBedCellRows(first, last, rows);
    SweepPackedRows(rows, values, cap);
}

void LabelSlideBodies()
{
    const int block = PorousBlock(true);
    if (block == 0) return;
    const Range r = BlockBedCells(block);
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c > 0 && (Cap[c] < 1e10 || BslideLabel[b] > 0)) {
            BslideLabel[b] = b;
        } else {
            BslideLabel[b] = 0;
            if (c > 0) Fix(c, BwaterLevel[b]);
        }
    }
    // Smallest label over the south (b - 1 when it is the next column of the same line) and west
    // neighbours.
    for (int n = 0; n < 50; ++n)
        for (int b = r.first + 1; b <= r.last; ++b) {
            int& label = BslideLabel[b];
            if (label <= 0) continue;
            const int south = BslideLabel[b - 1];
            if (south > 0 && Bkooi[b - 1] == Bkooi[b] && Bkooj[b - 1] == Bkooj[b] - 1) label = std::min(label, south);
            const int west = Cbedcell[Ccellw[Bcellt[b]]];
            if (west > 0 && BslideLabel[west] > 0 && BslideLabel[west] < label) label = BslideLabel[west];
        }
    for (int k = 0; k < UsedSlideBodies; ++k) BVal[k] = 0;
    int used = 0;
    for (int b = r.first; b <= r.last && used < UsedSlideBodies; ++b)
        if (BslideLabel[b] > 0 && BodyOf(BslideLabel[b]) < 0) BVal[used++] = BslideLabel[b];

    // Factor of kLevel by F 325; its other values (the default 0 among them) take 0.2 as mode 1.
    double f = 0.2;
    if (SlideStopMode == 2) f = std::clamp(0.5 - FillRatioThreshold, 0.1, 0.5);
    if (SlideStopMode == 3) f = std::clamp(0.3 * std::log10(std::max(FillRatioParam, 1.0)), 0.1, 0.5);

    for (int k = 0; k < UsedSlideBodies; ++k) {
        kNoCells[k] = kMidCell[k] = 0;
        kHeight[k] = kLength[k] = kLevel[k] = 0.0;
        if (BVal[k] <= 0) continue;
        int high = 0, low = 0;
        double zHigh = 0.0, zLow = 0.0;
        for (int b = r.first + 1; b <= r.last; ++b) {
            if (BslideLabel[b] != BVal[k] || Bcellt[b] <= 0) continue;
            ++kNoCells[k];
            const double z = ColumnTop(Bcellt[b]);
            if (high == 0 || z > zHigh) high = b, zHigh = z;
            if (low == 0 || z < zLow) low = b, zLow = z;
        }
        if (kNoCells[k] == 0) continue;
        const int ch = Bcellt[high], cl = Bcellt[low];
        kHeight[k] = zHigh - zLow;
        kLength[k] = std::hypot(Cxcenter[ch] - Cxcenter[cl], Cycenter[ch] - Cycenter[cl]);
        kLevel[k] = (zHigh + zLow) / 2.0 - kLength[k] * f;
        const int mi = (Bkooi[high] + Bkooi[low]) / 2, mj = (Bkooj[high] + Bkooj[low]) / 2;
        kMidCell[k] = Cbedcell[int(ColumnLevels[mi][mj][0])];
    }
}

double ComputeSlideSafetyFactor(int k)
{
    const int block = PorousBlock(false);
    if (block == 0 || k < 0 || k >= UsedSlideBodies || BVal[k] <= 0) return 0.0;
    const BlockRecord& rec = BlockRecords[block];
    auto groundwater = [](int i, int j) { return Bgroundwater[pointbed[i][j]]; };
    double resisting = 0.0, driving = 0.0;
    for (int i = rec.i1; i <= rec.i2; ++i)
        for (int j = rec.j1; j <= rec.j2; ++j) {
            const int b = pointbed[i][j], c = int(ColumnLevels[i][j][0]);
            if (b <= 0 || c <= 0 || BslideLabel[b] != BVal[k]) continue;
            const int t = TopCell(c), top = Csurft[t];
            const double h = Cf[c], d = Top(t) - h;
            const double rp = std::max((GroundwaterMode > 0 ? Bgroundwater[b] : h) - h, 0.0);
            const double e = std::max(d - rp, 0.0);
            const double tanPsi = std::tan(std::acos(std::clamp(Fnormalz[top], -1.0, 1.0)));
            const double az = Fareaz[top], ab = Farea[Csurfb[c]];
            resisting += (SlideStrength[0] * d + SlideStrength[1]) * ab +
                         WaterWeight * FillRatioThreshold * az * (0.36 * rp + 1.36 * e);
            driving += WaterWeight * 1.36 * d * tanPsi * az;
            if (GroundwaterMode > 0) {
                const double gx = i > rec.i1 && i < rec.i2 ? 0.25 * (groundwater(i + 1, j) - groundwater(i - 1, j)) / Cidist[c] : 0.0;
                const double gy = j > rec.j1 && j < rec.j2 ? 0.25 * (groundwater(i, j + 1) - groundwater(i, j - 1)) / Cjdist[c] : 0.0;
                driving += WaterWeight * az * rp * std::hypot(gx, gy);
            }
        }
    return resisting / (driving + 1e-20);
}

void ComputeSandSlide()
{
    const int block = PrepareSandSlide();
    if (block == 0) return;
    const Range r = BlockBedCells(block);
    ComputeInstabilityMap(r, false);
    FixStableCells(r, -1e-8, false);
    LabelSlideBodies();

    SetBodyEquation(r);
    for (int k = 0; k < UsedSlideBodies; ++k) {
        if (BVal[k] <= 0) continue;
        kSafetyFactor[k] = 1000.0;
        kFactor[k] = 1.2;
        SetBodySource(r, k, -0.01 * kLength[k] / (kNoCells[k] + 1e-20));
    }
    // The sources follow the safety factors: a falling factor keeps the multiplier, a rising one
    // turns it back towards 1 for the next fall.
    double diff = 0.0, sf1 = 10.0, sf2 = 10.0;
    for (int pass = 0; pass < 101; ++pass) {
        SweepBodyLevels(r, 30, true);
        diff = 0.0;
        for (int k = 0; k < UsedSlideBodies; ++k) {
            if (BVal[k] <= 0) continue;
            const double s = ComputeSlideSafetyFactor(k), d = kSafetyFactor[k] - s;
            diff = std::max(diff, std::fabs(d));
            double o = kFactor[k];
            if (s > kSafetyFactor[k]) o = kFactor[k] > 1.0 ? 1.02 / kFactor[k] : 0.98 / kFactor[k];
            if (d > 1e-8 && s > 1e-8) ScaleBodySource(r, k, o);
            sf1 = kSafetyFactor[k], sf2 = s;
            kSafetyFactor[k] = s;
            kFactor[k] = o;
        }
        if (diff < 0.001) break;
    }
    SandSlideCalled = 1;

    if (std::fabs(diff) < 0.02 && BVal[0] > 0) {
        for (int b = r.first; b <= r.last; ++b) {
            const int c = Bcellt[b];
            if (c > 0) BwaterLevel[b] = std::max(Bottom(c) + 0.01, Cf[c]);
        }
    } else if (DebugLetter == 'D') {
        SharedLog("Sand slide not converged, BVal = %d, diff = %lf\n", BVal[0], BodyMismatch(0, kHeight[0] + 1e-20));
    }
    if (DebugLetter == 'D') {
        SharedLog("Sand slide data, diffmax = %lf, sf1, sf2 = %lf %lf", diff, sf1, sf2);
        for (int k = 0; k < UsedSlideBodies; ++k)
            if (BVal[k] > 0)
                SharedLog("%d, BVal = %d, diff = %lf, kLevel = %lf kHeight = %lf, kLength = %lf\n", k, BVal[k],
                          BodyMismatch(k, kHeight[k] + 1e-20), kLevel[k], kHeight[k], kLength[k]);
    }
    if (!StopStableSlides(StopsBySafetyFactor)) return;
    DebuggingHold("ComputeSandSlide");
}

// The earlier form: an area-free sin(psi) map, a smoothed map as the body source with
// conductances scaled by the depth of each cell in the map, and the kLevel adjustment of F 325.
void ComputeSandSlideAlt()
{
    const int block = PrepareSandSlide();
    if (block == 0) return;
    const Range r = BlockBedCells(block);
    ComputeInstabilityMap(r, true);
    double deepest = 1e20;
    for (int b = r.first; b <= r.last; ++b)
        if (Bcellt[b] > 0 && Bslide[b] < -1e-6) deepest = std::min(deepest, Bslide[b]);
    FixStableCells(r, -1e-6, true);
    LabelSlideBodies();

    // The map's sources, smoothed over the labelled cells, become their sources.
    auto labelled = [](int cell) { return cell > 0 && BslideLabel[Cbedcell[cell]] > 0; };
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0 || BslideLabel[b] <= 0) continue;
        Cf[c] = Cap[c] < 1e10 ? Csource[c] : 0.0;
        Cae[c] = labelled(Ccelle[c]) ? 1000.0 : 0.0;
        Caw[c] = labelled(Ccellw[c]) ? 1000.0 : 0.0;
        Can[c] = labelled(Ccelln[c]) ? 1000.0 : 0.0;
        Cas[c] = labelled(Ccells[c]) ? 1000.0 : 0.0;
        Cap[c] = std::max(1.0, Cae[c] + Caw[c] + Can[c] + Cas[c]);
        Csource[c] = 0.0;
    }
    SweepBodyLevels(r, 21, false);
    for (int b = r.first; b <= r.last; ++b) {
        const int c = Bcellt[b];
        if (c <= 0) continue;
        if (BslideLabel[b] <= 0) {
            Fix(c, BwaterLevel[b]);
        } else {
            Csource[c] = Cf[c];
            const double q = (Bslide[b] / (deepest - 1e-20) + 0.5) * 1e8;
            Cae[c] = Ccelle[c] > 0 ? 2.0 * q * Cjdist[c] : 0.0;
            Caw[c] = Ccellw[c] > 0 ? 2.0 * q * Cjdist[c] : 0.0;
            Cas[c] = Ccells[c] > 0 ? 2.0 * q * Cidist[c] : 0.0;
            Can[c] = Ccelln[c] > 0 ? 2.0 * q * Cidist[c] : 0.0;
            Cap[c] = std::max(1.0, Cae[c] + Caw[c] + Cas[c] + Can[c]);
        }
        Cf[c] = BwaterLevel[b];
    }

    double diff = SlideStopMode > 0 ? 0.0 : 1000.0;
    for (int pass = 0; pass < 101; ++pass) {
        SweepBodyLevels(r, 30, false);
        if (SlideStopMode > 0) {
            diff = 0.0;
            for (int k = 0; k < UsedSlideBodies; ++k) {
                if (BVal[k] <= 0) continue;
                const double j = std::clamp(0.5 * BodyMismatch(k, kHeight[k] + 1e-20), -0.2, 0.2);
                diff = std::max(diff, std::fabs(j));
                ScaleBodySource(r, k, 1.0 - j);
            }
        }
        if (diff < 0.02) break;
    }
    SandSlideCalled = 1;

    if (std::fabs(diff) < 0.02 && BVal[0] > 0) {
        for (int b = r.first; b <= r.last; ++b)
            if (Bcellt[b] > 0) BwaterLevel[b] = std::min(BwaterLevel[b], Cf[Bcellt[b]]);
    } else if (DebugLetter == 'D') {
        SharedLog("Sand slide not converged, BVal = %d, diff = %lf\n", BVal[0], BodyMismatch(0, kHeight[0]));
    }
    if (DebugLetter == 'D')
        for (int k = 0; k < UsedSlideBodies; ++k)
            if (BVal[k] > 0)
                SharedLog("Sand slide data, BVal = %d, diff = %lf, kLevel = %lf kHeight = %lf, kLength = %lf\n\n",
                          BVal[k], BodyMismatch(k, kHeight[k] + 1e-20), kLevel[k], kHeight[k], kLength[k]);
    if (!StopStableSlides(StopsByEnergy)) return;
    DebuggingHold("ComputeSandSlideAlt");
}

int CheckSlideStability(int k)
{
    const int block = PorousBlock(true);
    if (block == 0 || k < 0 || k >= UsedSlideBodies || BVal[k] <= 0) return 0;
    const Range r = BlockBedCells(block);
    double gMax = -10000.0, gMin = 10000.0, energy = 0.0, area = 0.0, heights = 0.0;
    int n = 0;
    for (int b = r.first + 1; b <= r.last; ++b) {
        if (BslideLabel[b] != BVal[k]) continue;
        const double g = Bgroundwater ? Bgroundwater[b] : 0.0;
        gMax = std::max(gMax, g), gMin = std::min(gMin, g);
        const int c = Bcellt[b];
        if (c <= 0 || Ccellt[c] <= 0) continue;
        area += Fareaz[Csurft[Ccellt[c]]];
        for (int t = Ccellt[c]; t > 0; t = Ccellt[t]) {
            energy += (Cu[t] * Cu[t] + Cv[t] * Cv[t]) * Volume[t];
            heights += 2.0 * Ckdist[t];
        }
        ++n;
    }
    const double hm = n > 0 ? heights / n : 0.0, l = kLength[k] + 1e-20;
    const double e = 1000.0 * energy + (gMax - gMin) / l * hm * WaterWeight * area +
                     kHeight[k] / l * hm * 1.36 * 1000.0 * 9.81 * area -
                     (13341.6 * hm * FillRatioThreshold + 0.8 * FillRatioParam) * area;
    if (e > 0.0) return 0;
    return hm >= 1e-6 ? 1 : 0;
}
