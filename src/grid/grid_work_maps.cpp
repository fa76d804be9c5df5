// Working state of the grid generator and the clearing of its structured work maps.
#include "grid/grid_work_maps.h"
#include "grid/refined_block.h"

#include <algorithm>
#include <initializer_list>

#include "common/settings.h"
#include "common/unstructured_store.h"

// Holds the generator's shared counters and flags, and zeroes them and the structured maps in two
// separate steps. Clearing the maps leaves the counters as they are, and resetting the counters
// does not touch the maps, so neither call replaces the other.
double GenerationMaxDepth = 0.0;
int MaxNestingLevel = 0;
int GridRegenerated = 0;
int NoConnectingSurfaces = 0;
int NoConnectingSurfacesBase = 0;
int NoCellsBase = 0;
int NoBlocksBase = 0;
int NoSurfacesBase = 0;
int NoConnectionsBase = 0;

// Zeroes entries 0..ni-1 x 0..nj-1 of a map whose rows hold NoGridLinesJ + 2 entries.
static void ClearMap(int** map, int ni, int nj)
{
    // A null map is skipped, but in a non-null map each row pointer up to ni - 1 must be valid.
    if (!map) return;
    for (int i = 0; i < ni; ++i) std::fill(map[i], map[i] + nj, 0);
}

void ClearGridWorkMaps()
{
    const int ni = NoGridLinesI + 2, nj = NoGridLinesJ + 2;
    for (int** map : {ColumnCellCount, NodeLevelCount, NodeMinCellCount, NodeMaxCellCount, SteepColumn})
        ClearMap(map, ni, nj);
    // Layers 0 and NoLevels + 1 are zeroed too, so neighbour lookups at k - 1 and k + 1 read 0,
    // meaning no cell, at the column ends.
    if (CellIndexMap)
        for (int i = 0; i < ni; ++i)
            for (int j = 0; j < nj; ++j) std::fill(CellIndexMap[i][j], CellIndexMap[i][j] + NoLevels + 2, 0);
    if (GridAlgorithm == 9)
        for (int** map : {CellJumpI, CellJumpJ, NodeJumpMin}) ClearMap(map, ni - 1, nj - 1);
}

void ResetGridWorkState()
{
    GenerationMaxDepth = 0.0;
    MaxNestingLevel = GridRegenerated = 0;
    NoConnectingSurfaces = NoConnectingSurfacesBase = 0;
    NoCellsBase = NoBlocksBase = NoSurfacesBase = NoConnectionsBase = 0;
    RefinedBlockNumber = RefinedConnectionsFirst = 0;
}
