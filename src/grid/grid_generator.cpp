// The grid generator driver (task Y, and every regeneration after the levels have moved): checks,
// clearing of the grid arrays, depths and column areas, the generator of F 64, the post-processing,
// and the capacity tests with their overflow report.
#include "grid/grid_generator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/table_alloc.h"
#include "common/unstructured_store.h"
#include "frame/control_writer.h"
#include "frame/log.h"
#include "grid/grid_family0.h"
#include "grid/grid_layer_algorithms.h"
#include "grid/grid_postprocess.h"
#include "grid/grid_work_maps.h"
#include "grid/koosurf_export.h"
#include "grid/multi_neighbour_grid.h"
#include "grid/refined_block.h"

namespace {

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The values of the uneven-column family.
bool UnevenColumnAlgorithm()
{
    return GridAlgorithm == 8 || GridAlgorithm == 11 || GridAlgorithm == 13 || GridAlgorithm == 38 ||
           InRange(GridAlgorithm, 100, 500);
}
// The values whose flat blocks are laid in `levels` cells of equal height.
bool LaysFlatBlocks()
{
    for (const int v : {0, 1, 2, 7, 10, 12, 30, 31, 32, 37})
        if (GridAlgorithm == v) return true;
    return false;
}
}  // namespace

bool GridAlgorithmBuildsCells(int a)
{
    return InRange(a, 0, 15) || InRange(a, 30, 33) || InRange(a, 35, 38) || InRange(a, 100, 500);
}

void RefuseEmptyGrid()
{
    if (NoCells == 0)
        FatalExit(1, " Error in grid generation",
                  "Error: the grid generation with F 64 %d algorithm built no cell; accepted F 64 values are 0 to 15,"
                  " 30 to 33, 35 to 38 and 100 to 500, with at least one wet column of a block\n", GridAlgorithm);
}

namespace {

// F 137 with blocks: the multi-neighbour generator takes over from the F 64 families.
bool MultiNeighbourGeneration() { return MultiNeighbourCells >= 1 && NoBlocks >= 1; }

// The column blocks of the last grid (kind 1, or multigrid levels) hold no columns of their own;
// they are rebuilt after generation, so the block loops below never meet them.
void DropAppendedColumnBlocks()
{
    while (NoBlocks >= 1 && (BlockRecords[NoBlocks].kind == 1 || BlockRecords[NoBlocks].mgLevel >= 2)) --NoBlocks;
    // the groundwater block under block 1 is rebuilt by the post-processing, not by the generator
    // (whose flat-block rules would refuse it and whose cells the variant would keep)
    if ((PorousBlockMode >= 2 || GroundwaterMode >= 1) && NoBlocks == 2 && BlockRecords[2].porousFlag == 1)
        --NoBlocks;
}

// Every block's columns within 1..maxI x 1..maxJ; a record outside is refused naming the block.
void CheckBlocksInsideGrid(int maxI, int maxJ)
{
    if (!InRange(NoBlocks, 0, MaxBlockRecords - 1))
        FatalExit(1, " Error in block records", "Error: %d block records, accepted 0 to %d\n", NoBlocks,
                  MaxBlockRecords - 1);
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.i1 < 1 || r.j1 < 1 || r.i2 > maxI || r.j2 > maxJ)
            FatalExit(1, " Error in block records",
                      "Error: block %d covers columns i %d to %d, j %d to %d; the grid holds columns 1 to %d, "
                      "1 to %d\n",
                      b, r.i1, r.i2, r.j1, r.j2, maxI, maxJ);
    }
}

// Flat blocks that the algorithm lays in `levels` cells need 1 to NoLevels - 1 cells per column.
void CheckFlatBlockLevels()
{
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind == 1 || r.layered == 1) continue;
        if (!InRange(r.levels, 1, NoLevels - 1))
            FatalExit(1, " Error in block records",
                      "Error: block %d is not layered and has %d levels, accepted 1 to %d\n", b, r.levels,
                      NoLevels - 1);
    }
}

int LargestNestingLevel()
{
    int largest = 0;
    for (int b = 1; b <= NoBlocks; ++b) largest = std::max(largest, BlockRecords[b].nestLevel);
    return largest;
}

// Topology of every cell and surface entry, the connecting-surface pairs and the F 137 lists;
// only entries that a grid set are written, so the unused capacity of F 65 stays untouched.
void ClearGridTopology()
{
    const std::size_t nc = std::size_t(MaxCeller), nf = std::size_t(MaxFlater);
    if (ConnectingSurfaces) ClearSetEntries(&ConnectingSurfaces[0][0], 2 * std::size_t(MaxConnectingSurfaces));
    for (int* a : {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft, Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt,
                   Ckind, Cdeadend, Ctrekant})
        if (a) ClearSetEntries(a, nc);
    if (MultiNeighbourCells >= 1) {
        for (int* a : {CnoS, CnoE, CnoW, CnoN})
            if (a) ClearSetEntries(a, nc);
        for (int** list : {CnbListS, CnbListE, CnbListW, CnbListN})
            if (list) ClearSetEntries(list[0], nc * std::size_t(NoLevels));
    }
    for (int* a : {Fcell1, Fcell2, Ffarcell1, Ffarcell2, Fmulti})
        if (a) ClearSetEntries(a, nf);
}

// GenerationMaxDepth from the nodes of the 3D grid blocks; MaxDepth only grows, unless F 209 sets it.
void SetGenerationDepth()
{
    bool found = false;
    double deepest = 0.0;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.kind != 0 || r.mgLevel != 0) continue;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                const double depth = ColumnLevels[i][j][NoLevels] - ColumnLevels[i][j][1];
                if (!found || depth > deepest) deepest = depth;
                found = true;
            }
    }
    GenerationMaxDepth = deepest;
    MaxDepth = std::max(MaxDepth, GenerationMaxDepth);
    if (MaxDepthGiven > 0) MaxDepth = MaxDepthGiven;
}

// The bottom cells of the old grid move to PrevBottomCellMap; slot 0 of ColumnLevels is cleared.
void SaveAndClearBottomCells()
{
    for (int i = 0; i <= NoGridLinesI; ++i)
        for (int j = 0; j <= NoGridLinesJ; ++j) {
            PrevBottomCellMap[i][j] = int(ColumnLevels[i][j][0]);
            ColumnLevels[i][j][0] = 0.0;
        }
}

// With F 1 'Q' or F 299: the cell count and the level nodes of block 1 against the points.
void ClosingReport()
{
    if (DebugLetter != 'Q' && PointCollapseFlag < 1) return;
    int n = 0;
    if (NoBlocks >= 1) {
        const BlockRecord& r = BlockRecords[1];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) n += NodeLevelCount[i][j];
    }
    AppendToLog("End of Unstructure, Iter = %d, NoCells = %d\n", Iter, NoCells);
    AppendToLog("Number of antlin points: %d, NoPoints: %d\n", n, NoPoints);
}

}  // namespace

bool FitsMinimumDepth()
{
    return InRange(GridAlgorithm, 2, 4) || InRange(GridAlgorithm, 11, 13) || InRange(GridAlgorithm, 30, 40) ||
           GridAlgorithm >= 100;
}

namespace {

// The generator of F 64; the other values build no cell.
void GenerateCells()
{
    switch (GridAlgorithm) {
    case 0: case 30: GenerateFixedLevelGrid(); break;
    case 1: case 31: GenerateHorizontalPlaneGrid(); break;
    case 2: case 32: GenerateSurfaceLayerGrid(); break;
    case 3: case 4: case 33: GenerateBedLayerGrid(); break;
    case 5: case 35: GenerateSurfaceLayerGrid06(); break;
    case 6: case 36: GenerateBedFollowingGrid(); break;
    case 7: case 37: GenerateSteepSlopeGrid(); break;
    case 9: GenerateJumpLineGrid(); break;
    case 10: GenerateShorelineFittedGrid(); break;
    case 12: GenerateShallowCutGrid(); break;
    case 14: GeneratePointFirstGrid(); break;
    case 15:
        if (NoBlocks >= 1) GenerateSteepMarkedPointFirstGrid();
        break;
    default:
        if (UnevenColumnAlgorithm()) GenerateUnevenColumnGrid();
        break;
    }
}

}  // namespace

bool LaysFixedSurfaceLevels()
{
    return GridAlgorithm == 0 || GridAlgorithm == 30 || GridAlgorithm == 1 || GridAlgorithm == 31;
}

int Unstructure()
{
    AppendToLog("Generating grid with F 64 %d algorithm\n", GridAlgorithm);
    RefuseRefinedBlockForAlgorithm();
    if (!GridX || !GridY || !ColumnLevels || !NodePlanes || !m_armap || !BlockedColumn || !PrevBottomCellMap)
        FatalExit(1, " Error in grid generation", "Error: grid generation without the structured grid arrays\n");
    DropAppendedColumnBlocks();
    CheckBlocksInsideGrid(NoGridLinesI, NoGridLinesJ);
    if (LaysFlatBlocks() && !MultiNeighbourGeneration()) CheckFlatBlockLevels();

    if (FileBlockNumber >= 1 && MaxDepthGiven < 0)
        AppendToLog("Error: the F 209 data set has to be used when generating mpi grids\n");
    const double allocated = Cu ? 0.0 : AllocateUnstructuredArrays();
    MaxNestingLevel = LargestNestingLevel();
    if (allocated < -0.01) {
        AppendToLog("Error in allocation of arrays. The array size is probably\n");
        AppendToLog("larger than what is available of memory on your computer\n\n");
        SetStatusLine(" Error in array allocation           ");
        return -1;
    }
    if (PauseFlag == 1) AppendToLog("PauseFlag = 1: debugging pauses are not kept, grid generation goes on\n");

    NoPoints = NoCells = NoSurfaces = 0;
    GridRegenerated = 1;
    ClearGridWorkMaps();
    ClearGridTopology();
    SetGenerationDepth();
    SaveAndClearBottomCells();
    ComputeColumnAreasAndBedLevels();
    if (MinimumDepth < 0) ComputeF94Parameters();
    if (RefineI1 >= 1) PrepareRefinedBlock();

    if (MultiNeighbourGeneration())
        GenerateMultiNeighbourGrid();
    else
        GenerateCells();
    PostProcessGrid();
    ClosingReport();
    return 1;
}

void ComputeColumnAreasAndBedLevels()
{
    CheckBlocksInsideGrid(NoGridLinesI + 1, NoGridLinesJ + 1);
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.mgLevel != 0) continue;
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) {
                // half the cross product of the diagonals (i-1, j-1)-(i, j) and (i, j-1)-(i-1, j)
                const double area = 0.5 * std::fabs((GridX[i][j] - GridX[i - 1][j - 1]) *
                                                        (GridY[i - 1][j] - GridY[i][j - 1]) -
                                                    (GridY[i][j] - GridY[i - 1][j - 1]) *
                                                        (GridX[i - 1][j] - GridX[i][j - 1]));
                if (area < 1e-20) {
                    m_armap[i][j] = 0.0;
                    continue;
                }
                m_armap[i][j] = area;
                for (const int n : {0, 1})
                    for (const int m : {0, 1}) NodePlanes[0][i - n][j - m] = ColumnLevels[i - n][j - m][1];
            }
    }
}

void ComputeF94Parameters()
{
    double largest = 0.0;
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        if (r.mgLevel != 0) continue;
        for (int i = r.i1; i <= r.i2; ++i)
            for (int j = r.j1; j <= r.j2; ++j) largest = std::max(largest, m_armap[i][j]);
    }
    ShallowDepthLimit = 0.1 * std::sqrt(largest);
    MinimumDepth = 0.05 * ShallowDepthLimit;
    if (DebugLetter == 'D') AppendToLog("Computed F 94 parameters to %lf %lf\n", MinimumDepth, ShallowDepthLimit);
}

void CheckRoomForCell(int cell)
{
    if (NoPoints + 8 > MaxPoints - 1 || NoSurfaces + 6 > MaxFlater - 1 || cell > MaxCeller - 1)
        ReportGridCapacityOverflow();
}

void CheckCapacityAfterCell()
{
    if (NoPoints >= MaxPoints - 1 || NoSurfaces >= MaxFlater - 1 || NoCells >= MaxCeller - 1)
        ReportGridCapacityOverflow();
}

std::FILE* OpenSharedLog()
{
    if (ProcessCount > 1 && ProcessRank > 0) return std::fopen(LogFileName, "a");
    return std::fopen("boogie", "a");
}

void ReportGridCapacityOverflow()
{
    std::FILE* f = OpenSharedLog();
    const bool reported = f != nullptr;
    if (reported) {
        WriteKoosurf();
        WriteControlNew();
        std::fprintf(f, "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n");
        std::fprintf(f, "NoPoints=%d, MaxPoints=%d\n", NoPoints, MaxPoints);
        std::fprintf(f, "NoSurface=%d, MaxFlater=%d\n", NoSurfaces, MaxFlater);
        std::fprintf(f, "NoCells=%d, MaxCeller=%d\n", NoCells, MaxCeller);
        std::fprintf(f, "The coordinates are written to the koosurf file. This can be imported in \n");
        std::fprintf(f, "the Grid Editor (Add block from koosurf)\n");
        std::fprintf(f, "The NoMovePoints are written to the control.new file on the W 6 data sets.\n");
        std::fprintf(f, "You may copy the W 6 data sets from control.new file into your control file.\n");
        std::fprintf(f, "The control.new file does not contain all data sets, so don't use it to replace \n");
        std::fprintf(f, "the control file.\n\n");
        std::fclose(f);
    } else {
        SetStatusLine("cannot open file 'boogie' ");
    }
    // The run does not go on with a truncated grid.
    FatalExit(1, reported ? " Unstructured arrays too small" : nullptr,
              "Error: Unstructured arrays are too small (NoPoints=%d, MaxPoints=%d, NoSurfaces=%d, MaxFlater=%d, "
              "NoCells=%d, MaxCeller=%d). Increase with the F 65 data set.\n",
              NoPoints, MaxPoints, NoSurfaces, MaxFlater, NoCells, MaxCeller);
}
