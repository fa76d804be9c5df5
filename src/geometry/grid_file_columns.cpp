// Column data of the grid file (node records, rows of bottom cells, nodes from the cell corners)
// and the nest links.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_parts.h"
#include "geometry/grid_file_reader.h"
#include "geometry/column_index.h"

namespace grid_file {

// ---- Column data (section 10) ----

// Versions 3 and 4: per block record, nodes i1 - 1..i2 (outer) by j1 - 1..j2.
void ReadNodeRecords(GridFile& g, Extent& e)
{
    g.Section("column data");
    for (int b = 1; b <= NoBlocks; ++b) {
        const BlockRecord& r = BlockRecords[b];
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) {
                g.Record("node (%d, %d) of block %d", i, j, b);
                double* level = ColumnLevels[i][j];
                level[0] = ReadIndex(g, "the bottom cell", 0, NoCells);
                level[1] = ReadReal(g, "the bed level");
                level[NoLevels] = ReadReal(g, "the water level");
                GridX[i][j] = ReadReal(g, "x");
                GridY[i][j] = ReadReal(g, "y");
                e.Add(GridX[i][j], GridY[i][j]);
            }
    }
}

// One bottom cell of an old-format row and whether a line end (or the file end) follows it;
// false at the end of the file.
static bool ReadRowNumber(GridFile& g, long long& v, bool& rowEnds)
{
    char word[WordLength];
    if (!NextWord(g, word)) return false;
    if (!ParseInteger(word, v)) Refuse(g, "'%s' is not a whole number (a bottom cell of %s)", Printable(word).c_str(), g.record);
    int ch;
    while ((ch = std::getc(g.f)) == ' ' || ch == '\t' || ch == '\r') {}
    rowEnds = ch == '\n' || ch == EOF;
    if (ch == '\n') ++g.line;
    else if (ch != EOF) std::ungetc(ch, g.f);
    return true;
}

// Versions 0 to 2: rows i = 1..NoGridLinesI + 1 of bottom cells for j = 1..NoGridLinesJ + 1. A
// short row leaves the rest of its columns dry, an early end of the file the remaining rows.
void ReadBottomCellRows(GridFile& g)
{
    g.Section("column data");
    bool fileEnded = false;
    for (int i = 1; i <= NoGridLinesI + 1; ++i) {
        g.Record("row %d", i);
        int j = 1;
        for (bool rowEnds = false; !fileEnded && !rowEnds && j <= NoGridLinesJ + 1; ++j) {
            long long v = 0;
            if (!ReadRowNumber(g, v, rowEnds)) {
                fileEnded = true;
                break;
            }
            RequireRange(g, "a bottom cell", v, 0, NoCells);
            ColumnLevels[i][j][0] = double(v);
            if (j == NoGridLinesJ + 1 && !rowEnds)
                Refuse(g, "row %d holds more than the %d bottom cells of a row", i, NoGridLinesJ + 1);
        }
        for (; j <= NoGridLinesJ + 1; ++j) ColumnLevels[i][j][0] = 0.0;
    }
}

// Versions 0 to 2: the nodes of every wet column take x, y and the bed level from the bottom
// corners of its bottom cell and the water level from the top corners of its top cell.
void NodesFromCellCorners(Extent& e)
{
    for (int i = 1; i <= NoGridLinesI + 1; ++i)
        for (int j = 1; j <= NoGridLinesJ + 1; ++j) {
            const int c = int(ColumnLevels[i][j][0]);
            if (c < 1) continue;
            int t = c;
            while (Ccellt[t] != 0) t = Ccellt[t];   // chains end: cycles are refused with the cells
            const int ni[4] = {i - 1, i, i, i - 1}, nj[4] = {j - 1, j - 1, j, j};
            const int bottom[4] = {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c]};
            const int top[4] = {Cpoint5[t], Cpoint6[t], Cpoint7[t], Cpoint8[t]};
            for (int m = 0; m < 4; ++m) {
                double* level = ColumnLevels[ni[m]][nj[m]];
                GridX[ni[m]][nj[m]] = Px[bottom[m]];
                GridY[ni[m]][nj[m]] = Py[bottom[m]];
                level[1] = NodePlanes[0][ni[m]][nj[m]] = Pz[bottom[m]];
                level[NoLevels] = level[NoLevels + 1] = Pz[top[m]];
                e.Add(Px[bottom[m]], Py[bottom[m]]);
            }
        }
}

// ---- Nest links (section 11) ----

void ReadNestLinks(GridFile& g)
{
    g.Section("nest links");
    for (int n = 1; n <= NoNestLinks; ++n) {
        g.Record("nest link %d", n);
        NestLinkTag[n] = ReadInt32(g, "NestLinkTag");
        NestLinkSurface[n] = ReadIndex(g, "NestLinkSurface", 0, NoSurfaces);
        NestLinkCell[n] = ReadIndex(g, "NestLinkCell", 0, NoCells);
        NestLinkBlock[n] = ReadIndex(g, "NestLinkBlock", 1, NoBlocks);
        NestLinkFlux[n] = ReadReal(g, "NestLinkFlux");
        for (int l = 0; l < 4; ++l) {
            NestLinkDonors[n][l] = ReadIndex(g, "a donor cell", 0, NoCells);
            NestLinkWeights[n][l] = ReadReal(g, "a donor weight");
            for (int x = 0; x < 3; ++x) NestLinkDirections[n][l][x] = ReadReal(g, "a donor direction");
        }
    }
}

}  // namespace grid_file
