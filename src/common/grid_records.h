// Block records of the structured block grid, shared by the grid generator, the grid files and the drivers.
#pragma once

constexpr int MaxBlockRecords = 100;     // entries 0..99, 1..NoBlocks used

struct BlockRecord {
    int i1, i2, j1, j2;                  // columns of the block in the structured grid
    int firstBedCell, lastBedCell;       // range of bed cells, set by the column index
    int nestLevel;                       // 0 outer grid, n nested in a block of level n - 1
    int kind;                            // 0 3D grid, 1 column or 2D block, 2 multigrid level
    int layered;                         // 1: levels follow the grid algorithm's distribution
    int levels;                          // vertical cells of a flat block
    int mgLevel;                         // multigrid level, 0 for grid blocks
    int active;                          // 1 when computed in the current pass (G 25)
    int porousFlag;                      // 1 for the groundwater block
    int fileInt1, fileInt2, fileInt3;    // carried through the grid file
    int firstCell, lastCell, firstSurface, lastSurface, firstPoint, lastPoint;
    int reservedFlag;                    // set to 1 when the records are cleared
    double fileReal1;                    // height spanned by the levels of a flat block, m
    double fileReal2;                    // level of its top, m
};

extern BlockRecord BlockRecords[MaxBlockRecords];

// Adds block r to an active range gathered block by block: the first cell, surface and bed cell
// from r when it is the first block added, the last ones from r always.
void AddBlockToActiveRange(const BlockRecord& r, bool firstBlock);
