// The Tecplot plan view. File layout: TITLE, VARIABLES (X1, X2, X3, Ux, Uy and the G 24 names),
// one ZONE line of I x J points in point format, SOLUTIONTIME, then one line per point with i
// fastest and rows j from south to north.
#include "output/tecplot_plan.h"

#include <cstdio>
#include <set>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "output/graphics_variables.h"
#include "output/paraview_plan.h"
#include "physics/boundary.h"

namespace {

// Record F 268 when it is at least 2, exists and has a last cell of at least 2; else record 1.
const BlockRecord& PlanRectangle()
{
    const int r = GraphicsBlock;
    if (r >= 2 && r <= NoBlocks && r < MaxBlockRecords && BlockRecords[r].lastCell >= 2) return BlockRecords[r];
    return BlockRecords[1];
}

void WriteHeader(std::FILE* f, const BlockRecord& r)
{
    std::fprintf(f, "TITLE = %cPLAN-%d_%s %s%c\n", '"', PlanNumber, TecplotTitleText(Title + 1, TitleLength - 1).c_str(),
                 TecplotTitleText(OutputTitle, int(sizeof OutputTitle)).c_str(), '"');
    std::fprintf(f, "VARIABLES=%cX1%c,%cX2%c,%cX3%c,%cUx%c,%cUy%c", '"', '"', '"', '"', '"', '"', '"', '"', '"', '"');
    for (int k = 0; k < NoOutputVariables && k < MaxOutputVariables; ++k)
        std::fprintf(f, "%s", PlanViewName(OutputVariables[k], GraphicsColumn::TecplotPlan).c_str());
    std::fprintf(f, "\n");
    std::fprintf(f, "ZONE I=%d,J=%d,F=POINT\n", r.i2 - r.i1 + 3, r.j2 - r.j1 + 3);
    std::fprintf(f, "SOLUTIONTIME=%lf\n", stime);
}

double NodeMean(const PlanPoint& p, int slot)
{
    return PlanNodeMean(p, [slot](int i, int j) { return ColumnLevels[i][j][slot]; });
}

// The level of the point: the water level for P 3 level NoLevels + 1, the centre of the P 3 cell,
// or the bed level for level 1 and a dry column.
double PointLevel(const PlanPoint& p, int bottom, int velocityCell)
{
    if (PlanLevel == NoLevels + 1) return NodeMean(p, NoLevels);
    if (PlanLevel != 1 && bottom != 0) return Czcenter[velocityCell];
    return NodeMean(p, 1);
}

// Node letters from the four corner nodes, m from the bottom cell, N from the bed cell of the
// column, every other letter in the cell of the item's level; q shows component 0.
double ItemValue(const OutputVariable& item, const PlanPoint& p, int bottom)
{
    const char letter = item.letter;
    if (IsNodeLetter(letter)) return PlanNodeMean(p, [letter](int i, int j) { return NodeQuantity(letter, i, j); });
    if (letter == 'm') return CellQuantity(letter, bottom, 0);
    if (letter == 'N') return pointbed ? BedCellQuantity(letter, pointbed[p.ic][p.jc]) : 0.0;   // also when dry
    return CellQuantity(letter, PlanCellAtLevel(bottom, item.level), 0);
}

void WritePoints(std::FILE* f, const BlockRecord& r)
{
    for (int j = r.j1 - 1; j <= r.j2 + 1; ++j)
        for (int i = r.i1 - 1; i <= r.i2 + 1; ++i) {
            const PlanPoint p = PlanViewPoint(r, i, j);
            const int bottom = PlanBottomCell(p.ic, p.jc);
            const int vc = PlanCellAtLevel(bottom, PlanLevel);
            std::fprintf(f, "%lf %lf %lf %lf %lf", PlanNodeMean(p, [](int a, int b) { return GridX[a][b]; }),
                         PlanNodeMean(p, [](int a, int b) { return GridY[a][b]; }), PointLevel(p, bottom, vc),
                         vc ? Cu[vc] : 0.0, vc ? Cv[vc] : 0.0);
            for (int k = 0; k < NoOutputVariables && k < MaxOutputVariables; ++k)
                std::fprintf(f, " %le", ItemValue(OutputVariables[k], p, bottom));
            std::fprintf(f, "\n");
        }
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

}  // namespace

std::string TecplotPlanFileName(int block)
{
    if (ResultSeriesMode()) {
        if (block >= 1) return NextFreeSeriesFileName("tec2_n" + std::to_string(block) + "_", 5, ".dat");
        const std::string prefix = FileBlockNumber > 0 ? "tec2.mpi" + std::to_string(FileBlockNumber) + "." : "tec2_";
        return NextFreeSeriesFileName(prefix, 5, ".dat");
    }
    return BlockFileName("tecplot2", ".dat");
}

void WriteTecplot2D([[maybe_unused]] int series, int block)
{
    const bool ownName = FileBlockNumber > 0 && !(block >= 1 && ResultSeriesMode());
    const std::string name = TecplotPlanFileName(block);
    if (!WritesFile(ownName, name)) return;
    const BlockRecord& r = PlanRectangle();
    if (!PlanRectangleFits(r, name)) return;
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    WarnMissingQuantities(name);
    WriteHeader(file.Handle(), r);
    WritePoints(file.Handle(), r);
    CommitOutputOrExit(file);
}
