// Gravity and surface-slope sources of the momentum equations, the TVD deferred correction of the
// convection (ConvectionScheme 10 to 18) and the corner-cell flux relaxation of shoreline cells;
// called by the boundary-and-source assembly and the momentum steps for every equation.
#include "physics/gravity_tvd.h"

#include <cmath>
#include <initializer_list>

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "solver/equation_system.h"

double TvdLimiter(int scheme, double r)
{
    switch (scheme) {
    case 10: return 0.75 * r + 0.25;
    case 11: return 0.5 * (1.3333 * r + 0.666667);
    case 12: return std::fmax(0.0, std::fmin(std::fmin(2.0 * r, 0.75 * r + 0.25), 4.0));
    case 13: return r > 0.0 ? 2.0 * (r + std::fabs(r)) / (r + 3.0) : 0.0;   // 0/0 at r = -3
    case 14: return r > 0.0 ? (r + std::fabs(r)) / (r + 1.0) : 0.0;         // 0/0 at r = -1
    case 15: return std::fmax(0.0, std::fmax(std::fmin(2.0 * r, 1.0), std::fmin(r, 2.0)));
    case 16: return std::fmax(0.0, std::fmin(r, 1.0));
    case 17: return 1.0;
    default: return 0.0;                                                    // 18 upwind; no limiter from 19
    }
}

void AddGravitySources(int component, int start, int end)
{
    if (component == 1 || component == 2) {
        if (SurfaceSlopeSource <= 0) return;
        // slope force 9810 nz n_x / (n_x + n_y) per m3 of the column below a top surface, N
        #pragma omp parallel for schedule(static)
        for (int t = start; t <= end; ++t) {
            if (Ccellt[t] != 0) continue;
            const int s = Csurft[t];
            const double nx = Fnormalx[s], ny = Fnormaly[s], nz = Fnormalz[s];
            const double share = component == 1 ? nx / (nx + ny + 1e-20) : ny / (ny + nx + 1e-20);
            const double force = 9810.0 * nz * share;
            for (int c = t; c != 0; c = Ccellb[c]) Csource[c] += force * Volume[c];
        }
        return;
    }
    if (component != 3 || PorousBlockMode != 0) return;
    const int mode = GravityTermMode;
    if (mode < 1 || mode > 3) return;                                      // weight carried by the pressure
    // weight of the water, 9810 N per m3; modes 1 and 3 share it between neighbouring cells
    #pragma omp parallel for schedule(static)
    for (int c = start; c <= end; ++c) {
        const int a = Ccellt[c], b = Ccellb[c];
        double weight = 9810.0 * Volume[c];
        if (mode != 2) {
            if (b == 0 && a != 0) weight = 4905.0 * (Volume[c] + Volume[a]);
            else if (a == 0 && b != 0) weight = 4905.0 * (Volume[c] + Volume[b]);
            else if (mode == 3 && a != 0 && b != 0) weight = 2452.5 * (2.0 * Volume[c] + Volume[a] + Volume[b]);
        }
        Csource[c] -= weight;
    }
}

void AddTvdCorrection(int start, int end)
{
    const double* q = FlowField(Equation);
    const int scheme = ConvectionScheme[Equation];
    if (!q || scheme < 10 || scheme > 17) return;                          // psi = 0: no correction
    // Sequential: each surface adds into both of its cells.
    for (int s = start; s <= end; ++s) {
        const int c1 = Fcell1[s], c2 = Fcell2[s];
        if (c1 <= 0 || c2 <= 0) continue;
        const double F = Fflux[s];                                         // kg/s, c1 to c2
        int up, farUp, down;
        if (F > 0.0 && Ffarcell1[s] > 0) {
            up = c1, farUp = Ffarcell1[s], down = c2;
        } else if (F < 0.0 && Ffarcell2[s] > 0) {
            up = c2, farUp = Ffarcell2[s], down = c1;
        } else {
            continue;
        }
        const double h = q[up] - q[farUp];
        const double r = (q[down] - q[up]) / (h + 1e-30);
        const double correction = F * 0.5 * TvdLimiter(scheme, r) * h;
        Csource[c1] -= correction;
        Csource[c2] += correction;
    }
}

namespace {

// Surface `side` of the neighbour `neighbour` of a cell, 0 when there is no neighbour.
inline int NeighbourSurface(const int* side, int neighbour) { return neighbour > 0 ? side[neighbour] : 0; }

// Pulls the faces p1, p2 to u, then pushes q1, q2 from u; face number 0 stands for none. Every
// face relaxes from its own value: pull F := R u + (1 - R) F, push F := (1 - R) F - R u.
void Relax(double R, double u, int p1, int p2, int q1, int q2)
{
    for (int x : {p1, p2})
        if (x > 0) Fflux[x] = R * u + (1.0 - R) * Fflux[x];
    for (int x : {q1, q2})
        if (x > 0) Fflux[x] = (1.0 - R) * Fflux[x] - R * u;
}

}  // namespace

void SmoothCornerCellFluxes(int start, int end)
{
    if (!Ctrekant) return;
    const double R = CornerFluxRelaxation;
    const bool threeFace = CornerCellMode >= 9 && SolverType < 20;
    const double* F = Fflux;
    for (int c = start; c <= end; ++c) {
        const int code = Ctrekant[c];
        if (code == 0) continue;
        const int n = Csurfn[c], e = Csurfe[c], s = Csurfs[c], w = Csurfw[c];
        if (code <= 4) {
            if (code == 1 && n > 0 && e > 0) Relax(R, 0.5 * (F[n] - F[e]), n, 0, e, 0);
            if (code == 2 && n > 0 && w > 0) Relax(R, 0.5 * (F[n] + F[w]), n, w, 0, 0);
            if (code == 3 && s > 0 && w > 0) Relax(R, 0.5 * (F[s] - F[w]), s, 0, w, 0);
            if (code == 4 && s > 0 && e > 0) Relax(R, 0.5 * (F[s] + F[e]), s, e, 0, 0);
            continue;
        }
        if (!threeFace) continue;
        const int ce = Ccelle[c], cn = Ccelln[c], cw = Ccellw[c], cs = Ccells[c];
        switch (code) {
        case 5: {
            const int en = NeighbourSurface(Csurfn, ce);
            if (n > 0 && e > 0 && en > 0) Relax(R, 0.3333 * (F[n] - F[e] - F[en]), n, 0, e, en);
            break;
        }
        case 7: {
            const int nw = NeighbourSurface(Csurfw, cn);
            if (w > 0 && n > 0 && nw > 0) Relax(R, 0.3333 * (F[w] + F[n] - F[nw]), w, n, nw, 0);
            break;
        }
        case 9: {
            const int ws = NeighbourSurface(Csurfs, cw);
            if (s > 0 && w > 0 && ws > 0) Relax(R, 0.3333 * (F[s] - F[w] - F[ws]), s, 0, w, ws);
            break;
        }
        case 11: {
            const int se = NeighbourSurface(Csurfe, cs);
            if (e > 0 && s > 0 && se > 0) Relax(R, 0.3333 * (F[e] + F[s] - F[se]), e, s, se, 0);
            break;
        }
        case 13: {
            const int ne = NeighbourSurface(Csurfe, cn), en = NeighbourSurface(Csurfn, ce);
            if (ne > 0 && en > 0 && n > 0 && e > 0) Relax(R, 0.5 * (F[ne] - F[en]), ne, n, en, e);
            break;
        }
        case 16: {
            const int wn = NeighbourSurface(Csurfn, cw), nw = NeighbourSurface(Csurfw, cn);
            if (wn > 0 && nw > 0 && n > 0 && w > 0) Relax(R, 0.5 * (F[wn] + F[nw]), wn, nw, n, w);
            break;
        }
        case 19: {
            const int sw = NeighbourSurface(Csurfw, cs), ws = NeighbourSurface(Csurfs, cw);
            if (sw > 0 && ws > 0 && s > 0 && w > 0) Relax(R, 0.5 * (F[sw] - F[ws]), sw, s, ws, w);
            break;
        }
        case 22: {
            const int es = NeighbourSurface(Csurfs, ce), se = NeighbourSurface(Csurfe, cs);
            if (es > 0 && se > 0 && e > 0 && s > 0) Relax(R, 0.5 * (F[es] + F[se]), es, se, e, s);
            break;
        }
        default: break;
        }
    }
}
