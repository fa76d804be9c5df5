// Allocation of the unstructured arrays once per process, right after the control file is read:
// every array that the settings call for, zero-filled, sized in 64 bits from F 65, G 1 and the
// counts of the other data sets; then the initial bed fractions.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "common/settings.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

namespace {

using std::size_t;

// Which kind of allocation failed: a one-value array ends the call silently, a table with a
// line in the log.
enum class Failure { None, Array, Table };

// Table [n1][n2][n3][n4] over one block, element (a, b, c, d) at ((a n2 + b) n3 + c) n4 + d.
template <class T>
T**** AllocateTable4(size_t n1, size_t n2, size_t n3, size_t n4, double& bytes)
{
    T* block = static_cast<T*>(AllocateZeroed(n1 * n2 * n3 * n4, sizeof(T)));
    T** rows = block ? static_cast<T**>(AllocateZeroed(n1 * n2 * n3, sizeof(T*))) : nullptr;
    T*** mid = rows ? static_cast<T***>(AllocateZeroed(n1 * n2, sizeof(T**))) : nullptr;
    T**** top = mid ? static_cast<T****>(AllocateZeroed(n1, sizeof(T***))) : nullptr;
    if (!top) { ReleaseBlock(mid); ReleaseBlock(rows); ReleaseBlock(block); return nullptr; }
    for (size_t a = 0; a < n1; ++a) top[a] = mid + a * n2;
    for (size_t ab = 0; ab < n1 * n2; ++ab) mid[ab] = rows + ab * n3;
    for (size_t abc = 0; abc < n1 * n2 * n3; ++abc) rows[abc] = block + abc * n4;
    bytes += double(n1 * n2 * n3 * n4 * sizeof(T) + n1 * n2 * n3 * sizeof(T*) + n1 * n2 * sizeof(T**) +
                    n1 * sizeof(T***));
    return top;
}

// Creates the arrays one after the other, each only while its pointer is null, and counts their
// bytes; after the first failure nothing more is allocated.
struct UnstructuredAllocation {
    double bytes = 0.0;
    Failure failure = Failure::None;

    // One-value array of n entries.
    template <class T>
    void Array(T*& p, size_t n)
    {
        if (failure != Failure::None || p) return;
        p = static_cast<T*>(AllocateZeroed(n, sizeof(T)));
        if (!p) { failure = Failure::Array; return; }
        bytes += double(n * sizeof(T));
    }
    template <class T>
    void Arrays(std::initializer_list<T**> ps, size_t n)
    {
        for (T** p : ps) Array(*p, n);
    }
    // Flat block of n records of several values (nest links, connecting surfaces).
    template <class T>
    void Records(T*& p, size_t n)
    {
        if (failure != Failure::None) return;
        Array(p, n);
        if (failure == Failure::Array) failure = Failure::Table;
    }
    template <class T>
    void Table(T**& t, size_t rows, size_t cols)
    {
        if (failure != Failure::None || t) return;
        t = AllocateTable2<T>(rows, cols, bytes);
        if (!t) failure = Failure::Table;
    }
    template <class T>
    void Tables(std::initializer_list<T***> ts, size_t rows, size_t cols)
    {
        for (T*** t : ts) Table(*t, rows, cols);
    }
    template <class T>
    void Table3(T***& t, size_t n1, size_t n2, size_t n3)
    {
        if (failure != Failure::None || t) return;
        t = AllocateTable3<T>(n1, n2, n3, bytes);
        if (!t) failure = Failure::Table;
    }
    template <class T>
    void Table4(T****& t, size_t n1, size_t n2, size_t n3, size_t n4)
    {
        if (failure != Failure::None || t) return;
        t = AllocateTable4<T>(n1, n2, n3, n4, bytes);
        if (!t) failure = Failure::Table;
    }
};

// The extents of the families, from the settings in force at the call.
struct Extents {
    size_t cells = size_t(MaxCeller);
    size_t surfaces = size_t(MaxFlater);
    size_t points = size_t(MaxPoints);
    size_t nestLinks = size_t(MaxNestLinks);
    size_t connecting = size_t(MaxConnectingSurfaces);
    size_t ni = size_t(NoGridLinesI) + 2;                  // structured maps [ni][nj]
    size_t nj = size_t(NoGridLinesJ) + 2;
    size_t bedCells = size_t(NoGridLinesI + 3) * size_t(NoGridLinesJ + 3);
    size_t levels = size_t(NoLevels);
    size_t sizes = size_t(NoSizes) + 1;                    // rows 0..NoSizes
    size_t timeiRows = size_t(MaxTimeiSteps) + 1;
};

bool Transient() { return TimeStep > 1e-8; }
bool SecondOrderConvection()
{
    return ConvectionScheme[1] == 1 || ConvectionScheme[3] == 1 || ConvectionScheme[8] == 1 ||
           SecondOrderScalars == 1;
}
bool SecondNeighbourCoefficients()
{
    return SecondOrderConvection() || (FreeSurfaceMethod >= 7 && FreeSurfaceMethod <= 10);
}
bool FillRatioMethods() { return PorousBlockMode > 0 || GroundwaterMode > 0 || BedStabilityMode > 0; }
bool PerSizeTables() { return NoSizes > 1 || FlagTSC == 3; }
bool Nesting() { return NestingOption > 0 || NestingMode > 2; }

// Topology of the cells (Csurfe first), with the counts and neighbour lists of F 137.
void AllocateCellTopology(UnstructuredAllocation& a, const Extents& e)
{
    a.Arrays({&Csurfe, &Csurfs, &Csurfn, &Csurfw, &Csurfb, &Csurft}, e.cells);
    a.Arrays({&Ccells, &Ccelle, &Ccelln, &Ccellw, &Ccellb, &Ccellt}, e.cells);
    a.Arrays({&Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}, e.cells);
    a.Arrays({&Ckind, &CgridI, &CgridJ, &Cgroup, &Cdeadend, &Ctrekant}, e.cells);
    if (MaxNestLinks > 1) a.Arrays({&Cdonor, &Cparent}, e.cells);
    if (PressureGradientScheme == 20) a.Arrays({&CbottomS, &CbottomE, &CbottomN, &CbottomW}, e.cells);
    if (MultiNeighbourCells >= 1) {
        a.Arrays({&CnoS, &CnoE, &CnoN, &CnoW}, e.cells);
        a.Tables({&CnbListS, &CnbListE, &CnbListN, &CnbListW}, e.cells, e.levels);
    }
    if (FillRatioMethods()) a.Array(CwetStatus, e.cells);
}

// Geometry, flow variables and equation coefficients of the cells.
void AllocateCellFields(UnstructuredAllocation& a, const Extents& e)
{
    a.Arrays({&Cdxdi, &Cdxdj, &Cdxdk, &Cdydi, &Cdydj, &Cdydk, &Cdzdi, &Cdzdj, &Cdzdk}, e.cells);
    a.Arrays({&Cidist, &Cjdist, &Ckdist, &Cxcenter, &Cycenter, &Czcenter, &Volume, &Careax, &Careay, &Careaz},
             e.cells);
    a.Arrays({&Cu, &Cv, &Cw, &Pres, &Ck, &Ceps, &Cnut, &CnutVertical, &Croughness}, e.cells);
    a.Arrays({&CinvAp, &CdensPresI, &CdensPresJ, &Cap, &Cae, &Caw, &Cas, &Can, &Cat, &Cab}, e.cells);
    a.Arrays({&CfScratch, &CinvCap, &CfOwn, &CfOldOwn}, e.cells);
    if (!Cf) Cf = CfOwn;
    if (!Cf_old) Cf_old = CfOldOwn;
    if (VegetationMode > 0) a.Array(Cveg, e.cells);
    if (PressureCouplingMethod > 0) a.Array(CinvApSimplec, e.cells);
    if (PressureCouplingMethod > 1) a.Arrays({&Cu_pseudo, &Cv_pseudo, &Cw_pseudo}, e.cells);
}

// Per-size coefficients and sources; the tables of the five variables of the coupled solver.
void AllocateSizeAndCoupledTables(UnstructuredAllocation& a, const Extents& e)
{
    if (PerSizeTables()) {
        a.Tables({&CatSize, &CabSize, &CapSize}, e.sizes, e.cells);
        if (CoupledSolverMode == 0 || NoSizes > 4) a.Table(CsourceSize, e.sizes, e.cells);
    }
    if (CoupledSolverMode >= 1) {
        a.Tables({&CapCoupled, &CfCoupled}, 5, e.cells);
        if (NoSizes < 5) a.Table(CsourceSize, 5, e.cells);
    }
}

// Coefficient lists of non-conforming sides, second-neighbour coefficients and the source.
void AllocateCoefficients(UnstructuredAllocation& a, const Extents& e)
{
    if (MultiNeighbourCells >= 1) a.Tables({&CasList, &CaeList, &CanList, &CawList}, e.cells, e.levels);
    if (SecondNeighbourCoefficients()) a.Arrays({&Caee, &Caww, &Cass, &Cann, &Catt, &Cabb}, e.cells);
    if (MultiNeighbourCells >= 1 && SecondOrderConvection())
        a.Tables({&CassList, &CaeeList, &CannList, &CawwList}, e.cells, e.levels);
    a.Array(Csource, e.cells);
}

// Previous-time-level values, concentrations, residuals, fill ratio, stresses, shallow water.
void AllocateCellStates(UnstructuredAllocation& a, const Extents& e)
{
    if (Transient()) {
        a.Arrays({&Cu_old, &Cv_old, &Cw_old, &Pres_old, &Ck_old, &Ceps_old, &CinvAp_old}, e.cells);
        if (ThreeLevelTime > 0) a.Arrays({&Cu_old2, &Cv_old2, &Cw_old2}, e.cells);
    }
    a.Table(conc, e.sizes, e.cells);
    if (Transient()) a.Table(conc_old, e.sizes, e.cells);
    if (NoComponents >= 1) {
        a.Table(Ccomp, size_t(NoComponents), e.cells);
        if (Transient()) a.Table(Ccomp_old, size_t(NoComponents), e.cells);
    }
    if (ResidualFieldFlag == 1) a.Arrays({&Cu_res, &Cv_res, &Cw_res, &Cpres_res, &Ck_res, &Ceps_res}, e.cells);
    if (FillRatioMethods()) a.Array(CfillRatio, e.cells);
    if (BedStabilityMode > 0) a.Table(Cstress, 13, e.cells);
    if (ShallowWaterFlag >= 1) a.Tables({&SWState, &SWFluxX, &SWFluxY}, 3, e.cells);
    if (ShallowWaterFlag > 0) a.Tables({&SWFaceX, &SWFaceY}, 4, e.surfaces);
}

// Surfaces, points, nest links, multigrid links and connecting surfaces.
void AllocateSurfacesPointsLinks(UnstructuredAllocation& a, const Extents& e)
{
    a.Arrays({&Fcell1, &Fcell2, &Ffarcell1, &Ffarcell2, &Ftype1, &Ftype2, &Fflagflow, &Fsign, &Fmulti}, e.surfaces);
    a.Arrays({&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4}, e.surfaces);
    a.Arrays({&Fflux, &FdensPres, &Farea, &Fdist1, &Fdist2}, e.surfaces);
    a.Arrays({&Fareax, &Fareay, &Fareaz, &Fnormalx, &Fnormaly, &Fnormalz}, e.surfaces);
    a.Arrays({&Px, &Py, &Pz}, e.points);
    a.Arrays({&Plinked, &Pkooi, &Pkooj}, e.points);
    if (MaxNestLinks > 0) {
        a.Records(NestLinkDonors, e.nestLinks);
        a.Arrays({&NestLinkTag, &NestLinkSurface, &NestLinkCell, &NestLinkBlock}, e.nestLinks);
        a.Records(NestLinkDirections, e.nestLinks);
        a.Records(NestLinkWeights, e.nestLinks);
        a.Array(NestLinkFlux, e.nestLinks);
    }
    // the 2 x 2 levels of F 168 need the five-integer form, also with F 152 2
    if (CoarseGridLevels > 0 || MultigridMode > 0)
        a.Table(Cmultigrid, e.cells, CoarseGridLevels == 2 && MultigridMode <= 0 ? 2 : 5);
    a.Records(ConnectingSurfaces, e.connecting);
}

// Column and node maps, cell and point index maps, and the line-solver work arrays.
void AllocateStructuredMaps(UnstructuredAllocation& a, const Extents& e)
{
    a.Tables({&ColumnCellCount, &NodeLevelCount}, e.ni, e.nj);
    a.Table3(CellIndexMap, e.ni, e.nj, size_t(std::max(NoLevels, MultigridMode)) + 2);
    if (CellIndexMap) CellIndexMapDepth = std::max(NoLevels, MultigridMode) + 2;
    if (GridAlgorithm == 14 || GridAlgorithm == 15) a.Table3(PointIndexMap, e.ni, e.nj, e.levels + 2);
    const size_t line = std::max({e.ni, e.nj, e.levels + 2});
    a.Arrays({&TdmaLineQ, &TdmaLineP}, line);
    if (EpsilonVerticalLines > 0 || NestingOption == 18 || NestingOption == 19) a.Arrays({&CtdmaP, &CtdmaQ}, e.cells);
}

// The time series that timei fills; only a transient run has them.
void AllocateTimeiTables(UnstructuredAllocation& a, const Extents& e)
{
    if (!Transient()) return;
    a.Arrays({&TimeiTimes, &TimeiTimeStep, &TimeiWaterLevel, &TimeiWaterLevel2, &TimeiIrradiance,
              &TimeiProcess1060Value},
             e.timeiRows);
    a.Table(TimeiDischarges, e.timeiRows, 10);
    a.Table(TimeiConcentrations, e.timeiRows, 20);
    a.Table(TimeiWind, e.timeiRows, 3);
}

// The remaining maps, the bed cell of each cell and the copies kept over a grid change.
void AllocateRemainingMaps(UnstructuredAllocation& a, const Extents& e)
{
    a.Tables({&NodeMinCellCount, &NodeMaxCellCount, &SteepColumn}, e.ni, e.nj);
    if (GridAlgorithm == 9) a.Tables({&CellJumpI, &CellJumpJ, &NodeJumpMin}, e.ni, e.nj);
    a.Array(Cbedcell, e.cells);
    if (GridChangeCopyMode == 0) a.Array(Czcenter_old, e.cells);
    if (GridChangeCopyMode == 2) a.Array(Ckdist_old, e.cells);
}

// The water columns: their values, the bed layers and sizes, and the vegetation table.
void AllocateBedCells(UnstructuredAllocation& a, const Extents& e)
{
    const size_t nb = e.bedCells;
    a.Arrays({&Bcellt, &Bcellt_old, &Bnocells, &Bnocells_old, &Bkooi, &Bkooj, &BslideLabel}, nb);
    if (Nesting()) a.Array(Bparent, nb);
    if (NoBedLayers > 2 || FlagTSC == 3) a.Array(BtopLayer, nb);
    a.Arrays({&Bdepth, &Bdepth_old, &Barea, &Bfroude, &Bedform, &Broughness, &Bd90, &Bedmove, &BboundaryFlux}, nb);
    if (GridUpdateMethod > 1 || FlagTSC == 3) a.Array(BinitialLevel, nb);
    if (FillRatioMethods()) a.Arrays({&BwaterLevel, &Bslide}, nb);
    if (ReferencePressureMode == 6 || ReferencePressureMode == 7) a.Array(BmeanPressure, nb);
    if (FreeSurfaceMethod == 50 || WaterLevelChangeMode > 0) a.Array(BLevelCorrection, nb);
    if (FreeSurfaceMethod == 50) a.Array(BLevelSource, nb);
    if (GroundwaterMode > 0) a.Array(Bgroundwater, nb);
    if (BedangleMode > 0) a.Arrays({&BslopeParam1, &BslopeParam2, &BslopeParam3, &BcriticalSlope}, nb);
    if (BedAccumulator > 0) a.Array(BthicknessDefect, nb);

    const size_t layers = size_t(NoBedLayers) + 1;
    a.Table3(BSedDistrib, layers, e.sizes, nb);
    if (GridUpdateMethod > 1 || FlagTSC == 3) a.Table(BsolidFraction, layers, nb);
    a.Tables({&Bconc, &Boutflow, &Bpickup}, e.sizes, nb);
    if (FlagTSC == 3) a.Table(Bdeposit, e.sizes, nb);
    if (NoWQSourceFields > 0) a.Table(Bcomponent, size_t(NoWQSourceFields), nb);

    if (VegetationMode > 0) {
        a.Table4(Bveg, nb, size_t(NoVegTimes), size_t(NoVegVariables) + 1, size_t(NoVegLevels));
        a.Array(VegTimes, size_t(NoVegTimes) + 1);
    }
}

// Layers 0 and 1 of every bed cell start with the fractions of N distribution 0, or all of
// size 1 without N data sets; thicknesses and the layers above stay 0.
void SetInitialBedFractions(const Extents& e)
{
    const int topLayer = std::min(1, NoBedLayers);
    for (int layer = 0; layer <= topLayer; ++layer)
        for (int s = 1; s <= NoSizes; ++s) {
            const double fraction = NoNDataSets < 1 ? (s == 1 ? 1.0 : 0.0) : GrainFraction[0][s];
            double* row = BSedDistrib[layer][s];
            for (size_t b = 1; b < e.bedCells; ++b) row[b] = fraction;
        }
}

}  // namespace

double AllocateUnstructuredArrays()
{
    // 1-2: the log held open; the store exists only once per process.
    BuildLogFileName();
    ReopenLogOrExit();
    SetStatusLine("Initializing arrays");
    if (Csurfe)
        FatalExit(-1, nullptr, "Error: AllocateUnstructuredArrays called again, the unstructured arrays exist\n");

    // 3-4: the families in their order.
    const Extents e;
    UnstructuredAllocation a;
    AllocateCellTopology(a, e);
    AllocateCellFields(a, e);
    AllocateSizeAndCoupledTables(a, e);
    AllocateCoefficients(a, e);
    AllocateCellStates(a, e);
    AllocateSurfacesPointsLinks(a, e);
    AllocateStructuredMaps(a, e);
    AllocateTimeiTables(a, e);
    AllocateRemainingMaps(a, e);
    AllocateBedCells(a, e);
    if (a.failure == Failure::Table) AppendToLog("Allocated %lf Mbyte when out of memory\n", a.bytes * 1e-6);
    if (a.failure != Failure::None) {
        ReleaseLog();
        return -1.0;
    }

    // 5-6
    SetInitialBedFractions(e);
    AppendToLog("Have allocated %12.2lf Mbytes unstructured arrays\n\n", a.bytes * 1e-6);
    SetStatusLine("Unstructured arrays o.k     ");
    ReleaseLog();
    return a.bytes;
}
