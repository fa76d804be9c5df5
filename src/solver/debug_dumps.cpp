// The debug dumps of single cells into the process log. A side without a neighbour prints cell 0
// and, for its values, what entry 0 of the arrays holds.
#include "solver/debug_dumps.h"

#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/pressure_correction.h"
#include "frame/log.h"
#include "solver/equation_system.h"

namespace {

inline double At(const double* a, int i) { return a ? a[i] : 0.0; }

// The log is opened once for the lines of a dump and closed after them (kept open when a caller
// holds it); a log that cannot be opened ends the process with -3.
class LogForDump {
public:
    LogForDump() : own_(!LogHeldOpen())
    {
        if (own_) ReopenLogOrExit();
    }
    ~LogForDump()
    {
        if (own_) ReleaseLog();
    }
    LogForDump(const LogForDump&) = delete;
    LogForDump& operator=(const LogForDump&) = delete;

private:
    bool own_;
};

// Neighbours and surfaces of a cell in the order w, s, e, n, t, b.
struct Sides {
    int nb[6], sf[6];
    explicit Sides(int c)
        : nb{Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c], Ccellt[c], Ccellb[c]},
          sf{Csurfw[c], Csurfs[c], Csurfe[c], Csurfn[c], Csurft[c], Csurfb[c]}
    {
    }
};

// Lines 2 to 5 of the pressure-correction dump: values, neighbour ids, neighbour coefficients.
void CellValueLines(int c, const Sides& s)
{
    AppendToLog("Cf = %lf, Cap = %lf, Csource = %lf\n", Cf[c], Cap[c], Csource[c]);
    AppendToLog("Velocities: %lf %lf %lf, Diffusion, k, epsilon: %lf %le %le, Volume: %lf\n", Cu[c], Cv[c], Cw[c],
                Cnut[c], Ck[c], Ceps[c], Volume[c]);
    AppendToLog("Neigbours id: wsentb: %d %d %d %d %d %d\n", s.nb[0], s.nb[1], s.nb[2], s.nb[3], s.nb[4], s.nb[5]);
    AppendToLog("Neigbours anb: wsentb: %le %le %le %le %le %le\n", Caw[c], Cas[c], Cae[c], Can[c], Cat[c], Cab[c]);
}

void AreaAndFluxLines(const Sides& s)
{
    AppendToLog("Neigbours areas: wsen: %le %le %le %le\n", Farea[s.sf[0]], Farea[s.sf[1]], Farea[s.sf[2]],
                Farea[s.sf[3]]);
    AppendToLog("Neigbours fluxes: wsentb: %le %le %le %le %le %le\n", Fflux[s.sf[0]], Fflux[s.sf[1]], Fflux[s.sf[2]],
                Fflux[s.sf[3]], Fflux[s.sf[4]], Fflux[s.sf[5]]);
}

void InvApLine(const char* format, int c, const Sides& s)
{
    AppendToLog(format, CinvAp[c], CinvAp[s.nb[0]], CinvAp[s.nb[1]], CinvAp[s.nb[2]], CinvAp[s.nb[3]],
                CinvAp[s.nb[4]], CinvAp[s.nb[5]]);
}

// Six values of a per-surface array in the order s, e, n, w, b, t.
void SurfaceLine(const char* format, const double* a, const int (&sf)[6])
{
    AppendToLog(format, At(a, sf[0]), At(a, sf[1]), At(a, sf[2]), At(a, sf[3]), At(a, sf[4]), At(a, sf[5]));
}

// Five values of a per-cell array for the cell and its e, n, w, s neighbours.
void CellLine(const char* format, const double* a, const int (&pc)[5])
{
    AppendToLog(format, At(a, pc[0]), At(a, pc[1]), At(a, pc[2]), At(a, pc[3]), At(a, pc[4]));
}

}  // namespace

void DumpBugtrapTrekant(int c, int inner)
{
    const LogForDump log;
    AppendToLog("\nBugtrap - trekant, Iter = %d, InnerIter = %d, Cellno = %d\n", Iter, inner, c);
    AppendToLog("Cpres_res: %lf, MaxResidual[4]: %lf, Ctrekant: %d\n", At(Cpres_res, c), MaxResidual[4],
                Ctrekant ? Ctrekant[c] : 0);
    AppendToLog("Croughness: %lf\n", At(Croughness, c));
    AppendToLog("Geometry: Cdistances: %lf %lf %lf\n", Cidist[c], Cjdist[c], Ckdist[c]);
    AppendToLog("Geometry: Careas: %lf %lf %lf\n", Careax[c], Careay[c], Careaz[c]);
    const int sf[6] = {Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]};
    AppendToLog("Geometry: Fflagflow (senwbt): %d %d %d %d %d %d\n", Fflagflow[sf[0]], Fflagflow[sf[1]],
                Fflagflow[sf[2]], Fflagflow[sf[3]], Fflagflow[sf[4]], Fflagflow[sf[5]]);
    SurfaceLine("Geometry: Fareas: %lf %lf %lf %lf %lf %lf\n", Farea, sf);
    SurfaceLine("Surface fluxes: %lf %lf %lf %lf %lf %lf\n", Fflux, sf);
    SurfaceLine("Surface vec_x: %lf %lf %lf %lf %lf %lf\n", Fnormalx, sf);
    SurfaceLine("Surface vec_y: %lf %lf %lf %lf %lf %lf\n", Fnormaly, sf);
    SurfaceLine("Surface vec_z: %lf %lf %lf %lf %lf %lf\n", Fnormalz, sf);
    const int pc[5] = {c, Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c]};
    CellLine("Pressures(penws): %lf %lf %lf %lf %lf\n", Pres, pc);
    CellLine("Velocities,x: %lf %lf %lf %lf %lf\n", Cu, pc);
    CellLine("Velocities,y: %lf %lf %lf %lf %lf\n", Cv, pc);
    CellLine("Velocities,z: %lf %lf %lf %lf %lf\n", Cw, pc);
    CellLine("Cpres_res: %lf %lf %lf %lf %lf\n", Cpres_res, pc);
    CellLine("CinvAp: %lf %lf %lf %lf %lf\n", CinvAp, pc);
}

void DumpPressureCorrectionDebug()
{
    const LogForDump log;
    for (int l = FirstCell; l <= LastCell; ++l) {
        if (!(std::fabs(Cf[l]) > 100000.0 || Cap[l] < 0.001)) continue;
        const Sides s(l);
        AppendToLog("Debug, Pressure-correction, l=%d\n", l);
        CellValueLines(l, s);
        AreaAndFluxLines(s);
        InvApLine("Neigbours+l invAp: lwsentb: %lf %lf %lf %lf %lf %lf %lf\n", l, s);
        if (DebugDumpMode == 1) DebugDumpMode = 99;
    }
}

void DumpBugtrapCell(int inner)
{
    const int c = BugtrapCell;
    if (c < 1 || c > NoCells) {
        AppendToLog("Bugtrap: cell %d of F 218 is not a cell of the grid (1..%d), no dump\n", c, NoCells);
        return;
    }
    const LogForDump log;
    const Sides s(c);
    AppendToLog("Bugtrap, values for Iter = %d, cellno = %d, Equation = %d, InnerIter = %d\n", Iter, c, Equation,
                inner);
    CellValueLines(c, s);
    AppendToLog("Neigbour surfaces id: %d %d %d %d %d %d\n", s.sf[0], s.sf[1], s.sf[2], s.sf[3], s.sf[4], s.sf[5]);
    AppendToLog("Neigbour surfaces neighbours id 1: %d %d %d %d %d %d\n", Fcell1[s.sf[0]], Fcell1[s.sf[1]],
                Fcell1[s.sf[2]], Fcell1[s.sf[3]], Fcell1[s.sf[4]], Fcell1[s.sf[5]]);
    AppendToLog("Neigbour surfaces neighbours id 2: %d %d %d %d %d %d\n", Fcell2[s.sf[0]], Fcell2[s.sf[1]],
                Fcell2[s.sf[2]], Fcell2[s.sf[3]], Fcell2[s.sf[4]], Fcell2[s.sf[5]]);
    AreaAndFluxLines(s);
    InvApLine("invAp: lwsentb: %lf %lf %lf %lf %lf %lf %lf\n", c, s);
}

void DumpBugtrapCellWhenDue(int inner)
{
    if (Iter == BugtrapIteration + 1 && BugtrapCell != 0 && inner >= 1 && inner <= 2) DumpBugtrapCell(inner);
}
