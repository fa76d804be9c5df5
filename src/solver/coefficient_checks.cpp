// The end of a run whose momentum equation has an unusable central coefficient: the cell's data
// go to the process log for whoever hunts the fault, then the process ends with an error status.
#include "solver/coefficient_checks.h"

#include <cstdio>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

namespace {

// A null array reads as 0, so the report can print the second-neighbour and CnutVertical values in
// a run that did not allocate those arrays.
inline double At(const double* a, int i) { return a ? a[i] : 0.0; }

// Six values of a per-surface or per-cell array in the order top, bottom, east, north, west, south.
void Line6(const char* format, const double* a, const int (&at)[6])
{
    AppendToLog(format, At(a, at[0]), At(a, at[1]), At(a, at[2]), At(a, at[3]), At(a, at[4]), At(a, at[5]));
}

void Line6(const char* format, const int* a, const int (&at)[6])
{
    // Unlike the double version this one has no null guard, so the array passed in must exist.
    AppendToLog(format, a[at[0]], a[at[1]], a[at[2]], a[at[3]], a[at[4]], a[at[5]]);
}

// Index 0 means no neighbour and fails here, which is what ends the column walks at the bed and at
// the surface.
bool IsCell(int c) { return c >= 1 && c <= NoCells; }

}  // namespace

void DumpCellCoefficientError(int c)
{
    // The order top, bottom, east, north, west, south is shared by nb, sf, sideOf and beyond, and
    // it differs from the side codes 1..6. Reordering one of them alone would put values under the
    // wrong label.
    const int nb[6] = {Ccellt[c], Ccellb[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccells[c]};
    const int sf[6] = {Csurft[c], Csurfb[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfs[c]};
    const int* sideOf[6] = {Csurft, Csurfb, Csurfe, Csurfn, Csurfw, Csurfs};
    int beyond[6];                       // the d-side surface of the neighbour on side d
    // A missing neighbour has index 0, so its entry is taken from slot 0 of the side array and the
    // values printed for it describe no real surface.
    for (int d = 0; d < 6; ++d) beyond[d] = sideOf[d][nb[d]];

    AppendToLog("Error 2, Cap(%d) = %e\n", c, Cap[c]);
    AppendToLog("Velocities: %e %e %e\n", Cu[c], Cv[c], Cw[c]);
    AppendToLog("Volume = %e, Ckdist = %e\n", Volume[c], Ckdist[c]);
    AppendToLog("Neighbour indexes: %d %d %d %d %d %d\n", nb[0], nb[1], nb[2], nb[3], nb[4], nb[5]);
    Line6("Ftype1: %d %d %d %d %d %d\n", Ftype1, sf);
    Line6("Ftype2: %d %d %d %d %d %d\n", Ftype2, sf);
    AppendToLog("Neighbour anb: %e %e %e %e %e %e\n", Cat[c], Cab[c], Cae[c], Can[c], Caw[c], Cas[c]);
    AppendToLog("Neighbour anbb: %e %e %e %e %e %e\n", At(Catt, c), At(Cabb, c), At(Caee, c), At(Cann, c),
                At(Caww, c), At(Cass, c));
    AppendToLog("Cidist, l+nb: %e %e %e %e %e %e %e\n", Cidist[c], Cidist[nb[0]], Cidist[nb[1]], Cidist[nb[2]],
                Cidist[nb[3]], Cidist[nb[4]], Cidist[nb[5]]);
    AppendToLog("Cjdist, l+nb: %e %e %e %e %e %e %e\n", Cjdist[c], Cjdist[nb[0]], Cjdist[nb[1]], Cjdist[nb[2]],
                Cjdist[nb[3]], Cjdist[nb[4]], Cjdist[nb[5]]);
    Line6("Side fluxes (tbenws): %e %e %e %e %e %e\n", Fflux, sf);
    Line6("Side-side fluxes (tbenws): %e %e %e %e %e %e\n", Fflux, beyond);
    Line6("Side areas (tbenws): %e %e %e %e %e %e\n", Farea, sf);
    // The first value is the cell's own Cnut; the top and bottom neighbours show CnutVertical, the
    // four lateral ones Cnut.
    AppendToLog("Gammas: l+anbb: %e %e %e %e %e %e %e\n", Cnut[c], At(CnutVertical, nb[0]), At(CnutVertical, nb[1]),
                Cnut[nb[2]], Cnut[nb[3]], Cnut[nb[4]], Cnut[nb[5]]);

    // Both walks stop after NoCells steps, so a damaged neighbour table that loops cannot hang the
    // report.
    int bottom = c, top = c;
    for (int n = 0; IsCell(Ccellb[bottom]) && n < NoCells; ++n) bottom = Ccellb[bottom];
    for (int n = 0; IsCell(Ccellt[top]) && n < NoCells; ++n) top = Ccellt[top];
    // Ckdist is half the cell height: a bottom cell centred at 2.0 with Ckdist 0.25 gives a bed
    // level of 1.75.
    AppendToLog("Bed level: %e\n", Czcenter[bottom] - Ckdist[bottom]);
    const int b = Cbedcell[bottom];
    if (b > 0) AppendToLog("b = %d, i = %d, j = %d\n", b, Bkooi[b], Bkooj[b]);

    char status[StatusLineLength];
    std::snprintf(status, sizeof status, "Error, Cap(%d) = %e\n", c, Cap[c]);
    // Set before FatalExit, because control does not come back from that call.
    StopFlag = 1;
    FatalExit(1, status, "Water level: %e\n", Czcenter[top] + Ckdist[top]);
}

void CheckCoefficients()
{
    if (CoefficientCheck != 1) return;
    // The table order is also the order of the lines written for one cell.
    const struct {
        const char* format;
        const double* a;
    } sides[6] = {
        {"Error in setting coefficients: Cab[%d] = %lf for Iter = %d\n", Cab},
        {"Error in setting coefficients: Cat[%d] = %lf for Iter = %d\n", Cat},
        {"Error in setting coefficients: Cas[%d] = %lf for Iter = %d\n", Cas},
        {"Error in setting coefficients: Cae[%d] = %lf for Iter = %d\n", Cae},
        {"Error in setting coefficients: Caw[%d] = %lf for Iter = %d\n", Caw},
        {"Error in setting coefficients: Can[%d] = %lf for Iter = %d\n", Can},
    };
    // The tolerance lets small negatives pass: -0.005 gives no line, an entry still at -10 does.
    for (int c = FirstCell; c <= LastCell; ++c)
        for (const auto& side : sides)
            if (side.a[c] < -0.01) AppendToLog(side.format, c, side.a[c], Iter);
}
