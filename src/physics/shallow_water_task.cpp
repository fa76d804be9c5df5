// Task L: explicit two-step shallow-water solution on the 2D block (one cell per column, its top
// points carrying the water depth), with the built-in channel case fed through its west edge.
#include "physics/shallow_water_task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/metric.h"

namespace {

constexpr double HalfGravity = 4.905;    // 9.81 / 2, m/s2
constexpr double InflowDepth = 0.22;     // m
constexpr double InflowDischarge = 0.066;                 // m2/s
constexpr double InflowMomentum = 0.257202;               // 0.066^2 / 0.22 + 4.905 * 0.22^2
constexpr double InflowPressure = 0.237402;               // 4.905 * 0.22^2
constexpr double PredictorShare = 0.05;  // largest predictor change, share of the face mean
constexpr double DampingShare = 0.05;       // share of the local Lax-Friedrichs dissipation at inner faces

const char* const DepthError = "Error in computation of Shallow Water Equations: ";

// The message in boogie and the process log, then the end of the run with status 1.
[[noreturn]] void EndShallowWater(const char* text)
{
    AppendToBoogie("%s", text);
    FatalExit(1, " Error in Shallow Water Equations", "%s", text);
}

[[noreturn]] void CellDepthError(int step, int c, double h)
{
    char text[200];
    std::snprintf(text, sizeof text, "%sdepth %e in cell %d at step %d\n", DepthError, h, c, step);
    EndShallowWater(text);
}

[[noreturn]] void FaceDepthError(int step, int s, double h)
{
    char text[200];
    std::snprintf(text, sizeof text, "%sdepth %e at surface %d between cells %d and %d at step %d\n", DepthError, h,
                  s, Fcell1[s], Fcell2[s], step);
    EndShallowWater(text);
}

bool IsCell(int c) { return c >= 1 && c <= NoCells; }
bool IsSurface(int s) { return s >= 1 && s <= NoSurfaces; }
bool IsPoint(int p) { return p >= 1 && p <= NoPoints; }

// Every cell of the block has its side, bed and top surfaces, its top corners and neighbours
// (0 = none) within the grid.
bool BlockCellsComplete(const BlockRecord& r)
{
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
        for (int s : {Csurfe[c], Csurfw[c], Csurfn[c], Csurfs[c], Csurfb[c], Csurft[c]})
            if (!IsSurface(s)) return false;
        for (int p : {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]})
            if (!IsPoint(p)) return false;
        for (int m : {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]})
            if (m != 0 && !IsCell(m)) return false;
    }
    return true;
}

// The last block record must be a finished 2D block whose ranges and cells lie in the grid.
bool HasFinishedBlock()
{
    if (NoBlocks < 1 || NoBlocks >= MaxBlockRecords || !SWState || !SWFluxX || !SWFluxY || !SWFaceX || !SWFaceY)
        return false;
    const BlockRecord& r = BlockRecords[NoBlocks];
    return r.kind == 1 && r.firstCell >= 1 && r.firstCell <= r.lastCell && r.lastCell <= NoCells &&
           r.firstSurface >= 1 && r.firstSurface <= r.lastSurface && r.lastSurface <= NoSurfaces &&
           BlockCellsComplete(r);
}

void SetFaceX(int s, double q, double p, double t, double h)
{
    SWFaceX[0][s] = q, SWFaceX[1][s] = p, SWFaceX[2][s] = t, SWFaceX[3][s] = h;
}
void SetFaceY(int s, double q, double t, double p) { SWFaceY[0][s] = q, SWFaceY[1][s] = t, SWFaceY[2][s] = p; }
// Cell fluxes of depth h and velocity u.
void SetFluxes(int c, double h, double u)
{
    SWFluxX[0][c] = u * h, SWFluxX[1][c] = u * u * h + HalfGravity * h * h, SWFluxX[2][c] = 0.0;
    SWFluxY[0][c] = 0.0, SWFluxY[1][c] = 0.0, SWFluxY[2][c] = HalfGravity * h * h;
}

// Initial state h0 = the depth of the first cell, hu = 0.2 h0, and the inflow values on the west
// edge: depth 0.22 m, 0.066 m2/s, the top surface tilted by 0.1.
void SetInitialState()
{
    const double h0 = 2.0 * Ckdist[FirstCell];
    if (!(h0 > 0.0)) {
        char text[200];
        std::snprintf(text, sizeof text, "%sinitial depth %e from cell %d\n", DepthError, h0, FirstCell);
        EndShallowWater(text);
    }
    for (int c = FirstCell; c <= LastCell; ++c) {
        SWState[0][c] = h0, SWState[1][c] = 0.2 * h0, SWState[2][c] = 0.0;
        SetFluxes(c, h0, 0.2);
    }
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellw[c] != 0) continue;
        Pz[Cpoint5[c]] = Pz[Cpoint1[c]] + InflowDepth;
        Pz[Cpoint8[c]] = Pz[Cpoint4[c]] + InflowDepth;
        SetFaceX(Csurfw[c], InflowDischarge, InflowMomentum, 0.0, InflowDepth);
        SetFaceY(Csurfw[c], 0.0, 0.0, InflowPressure);
        SWFluxX[0][c] = InflowDischarge, SWFluxX[1][c] = InflowMomentum, SWFluxX[2][c] = 0.0;
        Fnormalx[Csurft[c]] = 0.1;
        Fnormalz[Csurft[c]] = 0.994987;
    }
}

// The subcritical inflow takes one condition from outside: the west surface of an inflow cell
// carries the unit discharge 0.066 m2/s at the depth of its cell, over the face's own height so
// that its volume flux is the discharge times the face width.
void SetInflowFaces()
{
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellw[c] != 0) continue;
        const int w = Csurfw[c];
        const double h = SWState[0][c];
        const double height = 0.5 * (Pz[Cpoint5[c]] - Pz[Cpoint1[c]] + Pz[Cpoint8[c]] - Pz[Cpoint4[c]]);
        SetFaceX(w, InflowDischarge, InflowDischarge * InflowDischarge / h + HalfGravity * h * h, 0.0, height);
        SetFaceY(w, 0.0, 0.0, HalfGravity * h * h);
    }
}

// Bed slope of cell c along x from its bottom corners, east minus west.
double BedSlopeX(int c)
{
    const double dz = Pz[Cpoint2[c]] + Pz[Cpoint3[c]] - Pz[Cpoint1[c]] - Pz[Cpoint4[c]];
    const double dx = Px[Cpoint2[c]] + Px[Cpoint3[c]] - Px[Cpoint1[c]] - Px[Cpoint4[c]];
    return dx != 0.0 ? dz / dx : 0.0;
}

// Face values of an inner surface: the mean y fluxes, and for x the predictor half step of the
// state with its change t held within 0.05 of the face mean, then the fluxes of the predicted depth
// and discharge. The centred two steps leave the odd-even mode undamped, so the x fluxes carry a
// share of the local Lax-Friedrichs dissipation (|u| + sqrt(g h)) (U1 - U2), a flux from c1 to c2
// that keeps the volume balance. Returns the face depth.
double InnerFaceValues(int s, double dt)
{
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    const double lambda = dt / (2.0 * (Fdist1[s] + Fdist2[s]));
    for (int k = 0; k < 3; ++k) {
        SWFaceY[k][s] = 0.5 * (SWFluxY[k][c1] + SWFluxY[k][c2]);
        const double w = lambda * (SWFluxX[k][c2] - SWFluxX[k][c1]);
        const double m = 0.5 * (SWState[k][c1] + SWState[k][c2]);
        const double limit = PredictorShare * std::fabs(m);
        SWFaceX[k][s] = m - std::clamp(w, -limit, limit);
    }
    const double h = SWFaceX[0][s];
    if (!(h > 0.0)) return h;
    const double u = SWFaceX[1][s] / h;
    const double kappa = DampingShare * (std::fabs(u) + std::sqrt(2.0 * HalfGravity * h));   // m/s
    SetFaceX(s, u * h + kappa * (SWState[0][c1] - SWState[0][c2]),
             u * u * h + HalfGravity * h * h + kappa * (SWState[1][c1] - SWState[1][c2]), 0.0, h);
    return h;
}

// Step 1: values at every surface of the range. The east edge copies the x values of its cell's
// west surface found in the first pass, whatever the surface numbering. Returns the first inner
// surface whose predicted depth is not positive, 0 when there is none.
int ComputeFaceValues(double dt, double& badDepth)
{
    for (int s = FirstSurface; s <= LastSurface; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 > 0 && c2 > 0) {
            const double h = InnerFaceValues(s, dt);
            if (!(h > 0.0)) {
                badDepth = h;
                return s;
            }
            continue;
        }
        const int c = c1 > 0 ? c1 : c2;
        if (!IsCell(c) || s == Csurfw[c] || (s == Csurfe[c] && Csurfw[c] != 0)) continue;
        for (int k = 0; k < 3; ++k) {
            SWFaceX[k][s] = SWFluxX[k][c] * Fnormalx[s];
            SWFaceY[k][s] = SWFluxY[k][c] * Fnormaly[s];
        }
        SWFaceX[3][s] = SWState[0][c];
    }
    for (int s = FirstSurface; s <= LastSurface; ++s) {
        const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
        if ((Fcell1[s] > 0 && Fcell2[s] > 0) || !IsCell(c) || s != Csurfe[c] || Csurfw[c] == 0) continue;
        const int w = Csurfw[c];
        SetFaceX(s, SWFaceX[0][w], SWFaceX[1][w], SWFaceX[2][w], SWState[0][c]);
        SetFaceY(s, SWFluxY[0][c], SWFluxY[1][c], SWFluxY[2][c]);
    }
    return 0;
}

// Volume flux through surface s, m3/s, positive along its normal.
inline double VolumeFlux(int s) { return SWFaceX[0][s] * Fareax[s] / SWFaceX[3][s] + SWFaceY[0][s] * Fareay[s]; }
inline double MomentumFlux(int s) { return SWFaceX[1][s] * Fareax[s]; }

// Step 2: depth from the net outflow e - w + n - s, hu from the momentum fluxes, the bed slope and
// the Manning-Strickler slope u|u| / (K^2 h^(4/3)), hv kept 0; the cell fluxes from the old depth.
// Returns the first cell whose new depth is not positive, 0 when there is none.
int UpdateCells(double dt, double& badDepth)
{
    const double k2 = StricklerCoefficient * StricklerCoefficient;
    for (int c = FirstCell; c <= LastCell; ++c) {
        const int e = Csurfe[c], w = Csurfw[c], n = Csurfn[c], s = Csurfs[c];
        const double area = Fareaz[Csurfb[c]], hOld = SWState[0][c];
        const double h = hOld - dt / area * (VolumeFlux(e) - VolumeFlux(w) + VolumeFlux(n) - VolumeFlux(s));
        if (!(h > 0.0)) {
            badDepth = h;
            return c;
        }
        const double push = MomentumFlux(e) - MomentumFlux(w) + MomentumFlux(n) - MomentumFlux(s);
        double hu = SWState[1][c] - dt / (hOld * area) * push;
        const double q = hu / hOld;
        hu += 9.81 * hOld * dt * (-q * std::fabs(q) / (std::pow(hOld, 4.0 / 3.0) * k2) - BedSlopeX(c));
        // the hv balance reads SWFaceX[2], which is 0 on every surface; hv is set to 0 anyway
        SWState[0][c] = h, SWState[1][c] = hu, SWState[2][c] = 0.0;
        const double u = hu / h;
        Cu[c] = u;
        Cv[c] = 0.0;
        SetFluxes(c, hOld, u);
    }
    return 0;
}

double DepthOf(int c) { return SWState[0][c]; }

// Mean depth of the cell, its side neighbours a and b and the diagonal cell beyond them.
double CornerDepth(int c, int a, int b, const int* towardB, const int* towardA)
{
    int d = a > 0 ? towardB[a] : 0;
    if (d == 0 && b > 0) d = towardA[b];
    double sum = DepthOf(c);
    int count = 1;
    for (int m : {a, b, d})
        if (m > 0) sum += DepthOf(m), ++count;
    return sum / count;
}

// Step 3: the top corners stand the mean depth of the cells around them above the bed point below,
// at least 0.1 m and 0.2 m on the cells of the east edge; the inflow corners stand the inflow cell's
// depth. The raising follows all means, so a corner shared with the east edge keeps its 0.2 m
// whichever cell is numbered last.
void SetTopPointHeights()
{
    for (int c = FirstCell; c <= LastCell; ++c) {
        const int s = Ccells[c], e = Ccelle[c], n = Ccelln[c], w = Ccellw[c];
        Pz[Cpoint5[c]] = Pz[Cpoint1[c]] + CornerDepth(c, s, w, Ccellw, Ccells);
        Pz[Cpoint6[c]] = Pz[Cpoint2[c]] + CornerDepth(c, s, e, Ccelle, Ccells);
        Pz[Cpoint7[c]] = Pz[Cpoint3[c]] + CornerDepth(c, n, e, Ccelle, Ccelln);
        Pz[Cpoint8[c]] = Pz[Cpoint4[c]] + CornerDepth(c, n, w, Ccellw, Ccelln);
    }
    for (int c = FirstCell; c <= LastCell; ++c) {
        const double least = Ccelle[c] == 0 ? 0.2 : 0.1;
        const int top[4] = {Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]};
        const int bed[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
        for (int k = 0; k < 4; ++k) Pz[top[k]] = std::max(Pz[top[k]], Pz[bed[k]] + least);
    }
    for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellw[c] == 0) {
            Pz[Cpoint5[c]] = Pz[Cpoint1[c]] + DepthOf(c);
            Pz[Cpoint8[c]] = Pz[Cpoint4[c]] + DepthOf(c);
        }
        for (int side : {Ccelln[c] == 0 ? Csurfn[c] : 0, Ccells[c] == 0 ? Csurfs[c] : 0})
            if (side > 0)
                for (int k = 0; k < 3; ++k) SWFaceY[k][side] *= Fnormalx[side];
    }
}

}  // namespace

void AdvanceShallowWater(int step)
{
    const double dt = TimeStep;
    double badDepth = 0.0;
    SetInflowFaces();
    if (const int s = ComputeFaceValues(dt, badDepth)) FaceDepthError(step, s, badDepth);
    if (const int c = UpdateCells(dt, badDepth)) CellDepthError(step, c, badDepth);
    SetTopPointHeights();
    metric();
    AppendToBoogie("Iter %d\n", step);
}

void SolveShallowWaterEquations()
{
    if (ShallowWaterFlag == 0) {
        AppendToBoogie("The F 311 data set has to be used in the control file when computing the \n");
        AppendToBoogie("Shallow-Water equations\n\n");
        FatalExit(1, " Error in control file",
                  "Error: task L needs the F 311 data set for its two-dimensional block\n");
    }
    if (!HasFinishedBlock()) {
        AppendToBoogie("Error in computation of Shallow Water Equations: 2D block not correctly made\n");
        FatalExit(1, " Error in Shallow Water Equations",
                  "Error: task L found no finished two-dimensional block as block record %d\n", NoBlocks);
    }
    const BlockRecord& r = BlockRecords[NoBlocks];
    FirstCell = r.firstCell, LastCell = r.lastCell;
    FirstSurface = r.firstSurface, LastSurface = r.lastSurface;
    metric();                            // a grid generated in this run has no geometry yet
    SetInitialState();
    for (int step = 0; step < iterGlobalMax; ++step) AdvanceShallowWater(step);
}
