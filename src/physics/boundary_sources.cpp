// Boundary-and-source assembly of the momentum equations: the calls and small terms between the
// pressure-gradient source and the neighbour sums, in a fixed order, in the serial part of the
// momentum step. Sources that this build does not hold end the run when their setting is met.
#include "physics/boundary_sources.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <omp.h>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "frame/vegetation_data.h"
#include "geometry/metric.h"
#include "physics/block_interfaces.h"
#include "physics/boundary.h"
#include "physics/density_sources.h"
#include "physics/connection_sources.h"
#include "physics/gravity_tvd.h"
#include "physics/water_density.h"
#include "physics/wind_coriolis.h"
#include "solver/equation_system.h"

namespace {

// Weight of the water of a porous block, N: 9810 Volume, shared with the neighbour above or below
// in the bottom and top cells of a column (4905 times the two volumes).
void AddPorousBlockWeight(int block)
{
    if (block < 1 || block > NoBlocks || block >= MaxBlockRecords) return;
    const int first = BlockRecords[block].firstCell < 1 ? 1 : BlockRecords[block].firstCell;
    const int last = BlockRecords[block].lastCell > NoCells ? NoCells : BlockRecords[block].lastCell;
    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const int a = Ccellt[c], b = Ccellb[c];
        if (a != 0 && b == 0) Csource[c] -= 4905.0 * (Volume[c] + Volume[a]);
        else if (b != 0 && a == 0) Csource[c] -= 4905.0 * (Volume[c] + Volume[b]);
        else Csource[c] -= 9810.0 * Volume[c];
    }
}

// Buoyancy of the temperature difference to the reference, N: 1000 Volume (rho(Tref) - rho(T)).
void AddTemperatureBuoyancy()
{
    if (!Ccomp || NoComponents < 1)
        FatalExit(1, nullptr,
                  "Error for F 75 in control: temperature buoyancy needs the water temperature as "
                  "component 0 of F 50, given %d components\n",
                  NoComponents);
    const double* t = Ccomp[0];
    const double reference = WaterDensity(ReferenceTemperature);
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] += 1000.0 * Volume[c] * (reference - WaterDensity(t[c]));
}

inline void DoubleCell(int c)
{
    Csource[c] += Cf[c] * Cap[c];
    Cap[c] *= 2.0;
}

// Column area of the cell's water column above 1.1 times the horizontal part of its bottom face.
inline bool SteepBedCell(int c) { return Barea[Cbedcell[c]] > 1.1 * Fareaz[Csurfb[c]]; }

void DoubleSteepBedCells(int mode)
{
    if (mode == 3) {
        // Sequential: a neighbour next to several steep cells is doubled once for each of them.
        for (int c = FirstCell; c <= LastCell; ++c) {
            if (!SteepBedCell(c)) continue;
            DoubleCell(c);
            for (int n : {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]})
                if (n > 0) DoubleCell(n);
        }
        return;
    }
    #pragma omp parallel for schedule(static)
    for (int c = FirstCell; c <= LastCell; ++c) {
        const bool alone = Ccellt[c] == 0 && Ccellb[c] == 0;
        if ((mode == 2 || alone) && SteepBedCell(c)) DoubleCell(c);
    }
}

}  // namespace

void AddBoundaryTermsAndSources()
{
    const int eq = Equation;
    if (InterfacePressureCoupling == 1) AddGridLinePressureSource(FirstCell, LastCell);
    if (InterfacePressureCoupling == 2) AddInterfacePressureSource();
    boundary();
    if (VegetationMode > 0) ReadVegetationData();
    TimingStamps[5] = omp_get_wtime();
    AddGravitySources(eq, FirstCell, LastCell);
    if (eq == 3) {
        if (PorousBlockMode >= 2 && BlockRecords[2].porousFlag >= 1) AddPorousBlockWeight(2);
        else if (PorousBlockMode == 1) AddPorousBlockWeight(1);
    }
    if (NoNestLinks > 0) AddConnectionSources();
    if (Wind[0] > 1e-10 && eq != 3) AddWindStress(eq);
    if (TemperatureComponent == 1 && TemperatureBuoyancy == 0) AddDensityGradientSources();
    if (TemperatureBuoyancy == 1 && eq == 3) AddTemperatureBuoyancy();
    if (CoriolisFlag == 1) AddCoriolisAndF80Sources();
    if (SedimentBuoyancyFactor > 0.001 && eq == 3) AddSedimentBuoyancySource();
    if (ConvectionScheme[eq] > 9) AddTvdCorrection(FirstSurface, LastSurface);
    if (ExtraDiagonalFlag == 1) {
        #pragma omp parallel for schedule(static)
        for (int c = FirstCell; c <= LastCell; ++c)
            if (Cdeadend[c] == 1) Cap[c] += 1000.0 * Volume[c];   // kg/s
    }
}

void DoubleCornerAndSteepCells(int lastCornerMode)
{
    if (CornerCellMode >= 11 && CornerCellMode <= lastCornerMode && Ctrekant) {
        #pragma omp parallel for schedule(static)
        for (int c = FirstCell; c <= LastCell; ++c)
            if (Ctrekant[c] > 0) DoubleCell(c);
    }
    if (SteepBedDiagonal >= 1 && SteepBedDiagonal <= 3) DoubleSteepBedCells(SteepBedDiagonal);
}

void ApplyBoundaryConditionsAndSources()
{
    AddBoundaryTermsAndSources();
    DoubleCornerAndSteepCells(11);
}
