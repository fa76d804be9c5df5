// Working state of the grid generator that the generators, the post-processing and the column
// index share: the depth of the power-law layering, the base counts of the 3D grid and the clearing
// of the per-node and per-column maps (the maps themselves live in the unstructured store).
#pragma once

extern double GenerationMaxDepth;        // largest depth (top minus bed level) of the last generation, m
extern int MaxNestingLevel;              // largest nestLevel of the block records
extern int GridRegenerated;              // 1 from a generation until the column index has refreshed the groups
extern int NoConnectingSurfaces;         // surface pairs in ConnectingSurfaces, rows 1..NoConnectingSurfaces
extern int NoConnectingSurfacesBase;     // the same for the 3D grid before column blocks are joined
extern int NoCellsBase;                  // counts of the 3D grid before the column block is appended
extern int NoBlocksBase;
extern int NoSurfacesBase;
extern int NoConnectionsBase;

// Clears NodeLevelCount, ColumnCellCount, NodeMinCellCount, NodeMaxCellCount, SteepColumn and
// CellIndexMap (layers 0..NoLevels+1) over the nodes 0..NoGridLinesI+1 x 0..NoGridLinesJ+1;
// with F 64 = 9 also the jump maps of that family over 0..NoGridLinesI x 0..NoGridLinesJ.
void ClearGridWorkMaps();

// Brings the values above back to those of a new process (0).
void ResetGridWorkState();
