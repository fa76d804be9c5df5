// The Tecplot brick file. File layout: TITLE, VARIABLES (X1, X2, X3, Ux, Uy, No and the G 24
// names), one ZONE line of N points and E bricks in FEPOINT format, then one line per point and
// one line of eight point numbers (counted from 1 in the zone) per cell.
#include "output/tecplot_brick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "output/graphics_variables.h"
#include "output/paraview_plan.h"
#include "output/point_values.h"
#include "physics/boundary.h"

namespace {

constexpr double NodeSearchDistance = 1000.0;   // m, in |dx| + |dy|
constexpr double OnNodeDistance = 0.001;        // m

// The points and cells of the zone, and what is subtracted from the corner numbers of its cells.
struct BrickRange {
    int firstPoint, lastPoint;
    int firstCell, lastCell;
    int offset;
    bool defined;                        // false: F 268 selects no range, the whole grid is taken
};

int LastBlockOfLevelZero()
{
    int last = 0;
    for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b)
        if (BlockRecords[b].nestLevel == 0) last = b;
    return last;
}

// Points above this number belong to nested blocks (column No 1).
int MainGridLastPoint()
{
    const int b = LastBlockOfLevelZero();
    return b > 0 ? BlockRecords[b].lastPoint : NoPoints;
}

BrickRange WholeGrid(bool defined) { return {1, NoPoints, 1, NoCells, 0, defined}; }

// The node letters of a point: node A nearest within 1000 m, node B the nearest other one;
// weight w of B, 0 when the point lies on A or there is no B.
struct NodeWeights {
    bool found = false;
    int ia = 0, ja = 0, ib = 0, jb = 0;
    double w = 0.0;
};

NodeWeights NearestNodes(double x, double y)
{
    NodeWeights n;
    if (!GridX || !GridY) return n;
    double dA = NodeSearchDistance, dB = NodeSearchDistance;
    bool second = false;
    // one scan keeps the first-met nearest node and the first-met nearest of the others
    for (int i = 1; i <= NoGridLinesI; ++i)
        for (int j = 1; j <= NoGridLinesJ; ++j) {
            const double d = std::fabs(GridX[i][j] - x) + std::fabs(GridY[i][j] - y);
            if (d < dA) {
                if (n.found) n.ib = n.ia, n.jb = n.ja, dB = dA, second = true;
                n.ia = i, n.ja = j, dA = d, n.found = true;
            } else if (d < dB) {
                n.ib = i, n.jb = j, dB = d, second = true;
            }
        }
    if (n.found && dA >= OnNodeDistance && second) n.w = dA / (dA + dB);
    else n.ib = n.ia, n.jb = n.ja;
    return n;
}

double NodeValue(char letter, const NodeWeights& n)
{
    if (!n.found) return 0.0;
    return (1.0 - n.w) * NodeQuantity(letter, n.ia, n.ja) + n.w * NodeQuantity(letter, n.ib, n.jb);
}

void WriteHeader(std::FILE* f, const BrickRange& r)
{
    std::fprintf(f, "TITLE = %cFE_%s %lf sec. %c\n", '"', TecplotTitleText(Title + 1, TitleLength - 1).c_str(), stime,
                 '"');
    std::fprintf(f, "VARIABLES=%cX1%c,%cX2%c,%cX3%c,%cUx%c,%cUy%c,%cNo%c", '"', '"', '"', '"', '"', '"', '"', '"', '"',
                 '"', '"', '"');
    for (int k = 0; k < NoOutputVariables && k < MaxOutputVariables; ++k)
        std::fprintf(f, "%s", TecplotBrickName(OutputVariables[k]).c_str());
    std::fprintf(f, "\n");
    std::fprintf(f, "ZONE T=%cDischarge: %lf l/s, time: %lf sec%c N=%d,E=%d,F=FEPOINT, ET=BRICK\n", '"',
                 GroupDischarge[1], stime, '"', std::max(r.lastPoint - r.firstPoint + 1, 0),
                 std::max(r.lastCell - r.firstCell + 1, 0));
}

// Per point: coordinates, the mean horizontal velocity and cell quantities of the cells around
// it (with the neighbour fallback across block joints), node letters from the nearest nodes.
void WritePoints(std::FILE* f, const BrickRange& r)
{
    const int items = std::min(NoOutputVariables, MaxOutputVariables);
    bool nodeLetters = false;
    for (int k = 0; k < items; ++k) nodeLetters = nodeLetters || IsNodeLetter(OutputVariables[k].letter);
    const int mainGridLast = MainGridLastPoint();
    std::vector<double> sums(std::size_t(std::max(items, 1)));
    std::vector<int> cells;
    for (int p = r.firstPoint; p <= r.lastPoint; ++p) {
        std::fill(sums.begin(), sums.end(), 0.0);
        double u = 0.0, v = 0.0;
        const int count = AverageCellsAtPoint(p, true, cells);
        for (const int c : cells) {
            u += Cu[c], v += Cv[c];
            for (int k = 0; k < items; ++k) sums[k] += CellQuantity(OutputVariables[k].letter, c, 0);
        }
        if (count > 0) {
            const double inverse = 1.0 / count;
            u *= inverse, v *= inverse;
            for (int k = 0; k < items; ++k) sums[k] *= inverse;
        }
        if (nodeLetters) {
            const NodeWeights n = NearestNodes(Px[p], Py[p]);
            for (int k = 0; k < items; ++k)
                if (IsNodeLetter(OutputVariables[k].letter)) sums[k] = NodeValue(OutputVariables[k].letter, n);
        }
        std::fprintf(f, "%lf %lf %lf %lf %lf %d", Px[p], Py[p], Pz[p], u, v, p > mainGridLast ? 1 : 0);
        for (int k = 0; k < items; ++k) std::fprintf(f, " %le", sums[k]);
        std::fprintf(f, "\n");
    }
}

void WriteCells(std::FILE* f, const BrickRange& r)
{
    const int o = r.offset;
    for (int c = r.firstCell; c <= r.lastCell; ++c)
        std::fprintf(f, "%d %d %d %d %d %d %d %d\n", Cpoint1[c] - o, Cpoint2[c] - o, Cpoint3[c] - o, Cpoint4[c] - o,
                     Cpoint5[c] - o, Cpoint6[c] - o, Cpoint7[c] - o, Cpoint8[c] - o);
}

void WarnMissingQuantities(const std::string& file)
{
    std::set<char> warned;
    for (int k = 0; k < NoOutputVariables && k < MaxOutputVariables; ++k) {
        const char letter = OutputVariables[k].letter;
        const char* missing = MissingQuantityArray(letter, 0);
        if (missing && warned.insert(letter).second)
            AppendToLog("Warning: graphics variable %c is written as 0 in %s: %s does not exist in this run\n", letter,
                        file.c_str(), missing);
    }
}

// The ranges of F 268, the block records taken in order.
BrickRange ChosenRange()
{
    if (GraphicsBlock == 0) return WholeGrid(true);
    const int last = std::min(NoBlocks, MaxBlockRecords - 1);
    if (GraphicsBlock == 1) {
        const int b = LastBlockOfLevelZero();
        if (b == 0) return WholeGrid(false);
        return {1, std::min(BlockRecords[b].lastPoint, NoPoints), 1, std::min(BlockRecords[b].lastCell, NoCells), 0,
                true};
    }
    if (GraphicsBlock != 2) return WholeGrid(false);
    // from the last nested block that follows a block of level 0 to the last nested block
    int first = 0, end = 0;
    for (int b = 1; b <= last; ++b) {
        if (BlockRecords[b].nestLevel <= 0) continue;
        end = b;
        if (b >= 2 && BlockRecords[b - 1].nestLevel == 0) first = b;
    }
    if (first == 0) return WholeGrid(false);
    const BlockRecord &a = BlockRecords[first], &z = BlockRecords[end];
    return {std::max(a.firstPoint, 1), std::min(z.lastPoint, NoPoints), std::max(a.firstCell, 1),
            std::min(z.lastCell, NoCells), std::max(a.firstPoint, 1) - 1, true};
}

}  // namespace

std::string TecplotBrickFileName()
{
    if (ResultSeriesMode()) return NextFreeSeriesFileName("tec3_", 5, ".dat");
    return BlockFileName("tecplfe", ".dat");
}

void WriteTecplotFE()
{
    const std::string name = TecplotBrickFileName();
    if (!WritesFile(FileBlockNumber > 0 && !ResultSeriesMode(), name)) return;
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    std::FILE* f = file.Handle();

    FillPointNodeIndices();
    const BrickRange r = ChosenRange();
    if (!r.defined)
        AppendToLog("Warning: F 268 = %d selects no block range for the Tecplot brick file; %s holds the whole grid\n",
                    GraphicsBlock, name.c_str());
    WarnMissingQuantities(name);
    WriteHeader(f, r);
    LinkConnectedPoints(r.firstPoint, r.lastPoint);
    WritePoints(f, r);
    WriteCells(f, r);
    CommitOutputOrExit(file);
}
