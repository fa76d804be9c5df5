// The ParaView plan view. File layout: the legacy VTK header, DIMENSIONS and POINTS (doubles) of a
// structured grid one point thick, then POINT_DATA: one scalar block per G 24 item, one text line
// per grid row, and the velocity vectors. Points run with i fastest, rows j from south to north.
#include "output/paraview_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "output/paraview_unstructured.h"
#include "physics/boundary.h"

// ---- plan-view geometry and names, shared with the Tecplot plan view ----

PlanPoint PlanViewPoint(const BlockRecord& r, int i, int j)
{
    // Along i a point lies between nodes i - 1 and i, and clamping to i1 - 1..i2 puts the
    // outermost points on the edge nodes. For i1 = 2 and i2 = 5, point 1 gets nodes 1 and 1, point
    // 2 gets 1 and 2, and point 6 gets 5 and 5, while their columns are 2, 2 and 5. The two border
    // rows thus repeat the nearest column.
    PlanPoint p;
    p.ia = std::clamp(i - 1, r.i1 - 1, r.i2), p.ib = std::clamp(i, r.i1 - 1, r.i2);
    p.ja = std::clamp(j - 1, r.j1 - 1, r.j2), p.jb = std::clamp(j, r.j1 - 1, r.j2);
    p.ic = std::clamp(i, r.i1, r.i2), p.jc = std::clamp(j, r.j1, r.j2);
    return p;
}

bool PlanRectangleFits(const BlockRecord& r, const std::string& file)
{
    // i1 and j1 must be at least 1 because PlanViewPoint reads nodes i1 - 1 and j1 - 1. An
    // inverted rectangle has to fail here as well, since std::clamp is undefined when its lower
    // bound exceeds its upper one.
    const bool fits = GridX && ColumnLevels && r.i1 >= 1 && r.j1 >= 1 && r.i1 <= r.i2 && r.j1 <= r.j2 &&
                      r.i2 <= NoGridLinesI && r.j2 <= NoGridLinesJ;
    if (!fits)
        AppendToLog("Warning: %s is not written: the block rectangle i %d..%d, j %d..%d does not lie in the "
                    "structured grid of %d x %d lines\n",
                    file.c_str(), r.i1, r.i2, r.j1, r.j2, NoGridLinesI, NoGridLinesJ);
    return fits;
}

int PlanBottomCell(int i, int j)
{
    // One line beyond the grid is accepted on the high side because WriteVelocities asks for the
    // unclamped columns i2 + 1 and j2 + 1.
    if (!ColumnLevels || i < 0 || j < 0 || i > NoGridLinesI + 1 || j > NoGridLinesJ + 1) return 0;
    const int c = int(ColumnLevels[i][j][0]);
    return c >= 1 && c <= NoCells ? c : 0;
}

int PlanCellAtLevel(int b, int level)
{
    if (b < 1 || b > NoCells) return 0;
    // b itself counts as the first cell, so level 3 takes two steps up. The bound n < NoCells ends
    // the walk even if the Ccellt links formed a loop.
    for (int n = 1; n < level && n < NoCells; ++n) {
        const int above = Ccellt[b];
        if (above < 1 || above > NoCells) break;
        b = above;
    }
    return b;
}

std::string TecplotTitleText(const char* text, int length)
{
    std::string s;
    for (int k = 0; k < length && text[k] != '\0'; ++k) {
        const char c = text[k];
        // The test c >= 0 keeps bytes above 127 unchanged where char is signed; only control
        // characters become blanks, which holds the title on one line.
        s += c == '"' ? '\'' : (c >= 0 && c < 32) ? ' ' : c;
    }
    return s;
}

std::string PlanViewName(const OutputVariable& item, GraphicsColumn column)
{
    // The numbers stand in the order in which the format's %d fields take them: level first, then
    // size, unless the letter changes that below.
    int numbers[2] = {item.level, item.size};
    switch (item.letter) {
    // The percentage is cut, not rounded: a fraction of 0.256 gives 25.
    case 'a': numbers[0] = int(100.0 * GraphicsDepthFraction), numbers[1] = std::max(item.level, 1); break;
    case 'f': numbers[0] = item.size, numbers[1] = item.level; break;
    case 'O': numbers[0] = item.size; break;
    case 'q': if (column == GraphicsColumn::ParaViewPlan) numbers[0] = item.size; break;
    default: break;
    }
    // %c is a double quote, %d and %2d take the numbers in order
    std::string name;
    int next = 0;
    for (const char* f = GraphicsNameFormat(item.letter, column); *f; ++f) {
        if (*f != '%') {
            name += *f;
            continue;
        }
        int width = 0;
        // A single width digit is read here, so %2d with the number 7 gives a blank and 7.
        if (f[1] >= '1' && f[1] <= '9') width = *++f - '0';
        const char kind = *++f;
        // A format ending in a bare % must stop here, or the loop's ++f would step past the
        // terminator.
        if (kind == '\0') break;
        if (kind == 'c') name += '"';
        if (kind == 'd') {
            char digits[24];
            // A third or later %d prints 0, as there are only two numbers.
            std::snprintf(digits, sizeof digits, "%*d", width, next < 2 ? numbers[next] : 0);
            ++next;
            name += digits;
        }
    }
    return name;
}

// ---- the ParaView plan view ----

namespace {

// Block record 1, or with F 268 = 1 the last record of nesting level 1 or more.
const BlockRecord& PlanRectangle()
{
    int r = 1;
    // Each match overwrites r, so nesting levels 0, 1, 2, 0 choose record 3; with no nested block,
    // record 1 stays.
    if (GraphicsBlock == 1)
        for (int b = 1; b <= NoBlocks && b < MaxBlockRecords; ++b)
            if (BlockRecords[b].nestLevel >= 1) r = b;
    return BlockRecords[r];
}

// A bed letter of P 4 shows its bed quantity in every scalar block, while the rectangle's first
// column has a bed cell.
bool BedMode(const BlockRecord& r)
{
    // The test for '\0' is needed because strchr also finds the terminator and would take an unset
    // letter for a bed letter.
    if (GraphicsLetter == '\0' || !std::strchr("LNOabflrS", GraphicsLetter)) return false;
    if (NoBedCells <= 0 || !pointbed || !Bcellt) return false;
    const int b = pointbed[r.i1][r.j1];
    return b >= 1 && b <= NoBedCells;
}

bool SlidePlaneExists() { return NodePlanes && PorousBlockMode > 0; }   // NodePlanes[6] (F 236)

// Letters l and x show 0 without bed layers, and with NoLevels other than 12 and 20.
bool LayerLettersShown() { return BSedDistrib && NoBedLayers >= 1 && (NoLevels == 12 || NoLevels == 20); }

// The quantity of the column's bed cell itself: a dry column (no bottom cell) keeps its bed value.
double BedModeValue(const PlanPoint& p)
{
    if (GraphicsLetter == 'S') return 0.0;
    return BedCellQuantity(GraphicsLetter, pointbed[p.ic][p.jc]);
}

double NormalModeValue(const OutputVariable& item, const PlanPoint& p)
{
    const char letter = item.letter;
    // Node quantities are averaged over the point's four nodes like its coordinates; cell
    // quantities further down come from one cell of the clamped column.
    if (IsNodeLetter(letter))
        return PlanNodeMean(p, [letter](int i, int j) { return NodeQuantity(letter, i, j); });
    if (letter == 'M')
        return SlidePlaneExists() ? PlanNodeMean(p, [](int i, int j) { return NodePlanes[6][i][j]; }) : 0.0;
    if ((letter == 'l' || letter == 'x') && !LayerLettersShown()) return 0.0;
    const int c = PlanCellAtLevel(PlanBottomCell(p.ic, p.jc), PlanLevel);
    return CellQuantity(letter, c, item.size);
}

// The array behind a value that this run does not hold, or nullptr.
const char* MissingArray(char letter, int component)
{
    if (letter == 'M') return SlidePlaneExists() ? nullptr : "NodePlanes[6] (F 236)";
    return MissingQuantityArray(letter, component);
}

void WarnMissing(std::set<char>& warned, char letter, int component, const std::string& file)
{
    const char* missing = MissingArray(letter, component);
    // A letter enters the set only when its array is missing, so several items with the same
    // letter log one warning per file.
    if (missing && warned.insert(letter).second)
        AppendToLog("Warning: graphics variable %c is written as 0 in %s: %s does not exist in this run\n", letter,
                    file.c_str(), missing);
}

void WarnReplacedValues(int replaced, const std::string& array, const std::string& file)
{
    if (replaced > 0)
        AppendToLog("Warning: %d values of %s in %s are not numbers or beyond the float range; "
                    "written as 0 or the largest float\n",
                    replaced, array.c_str(), file.c_str());
}

void WriteHeader(std::FILE* f, const BlockRecord& r, int points)
{
    std::fprintf(f, "# vtk DataFile Version 2.0\n");
    // The precision 78 bounds both the length of this header line and how far Title is read.
    std::fprintf(f, "FLUMO 2 %.78s %lf seconds.\n", Title + 1, stime);
    std::fprintf(f, "ASCII\n");
    std::fprintf(f, "DATASET STRUCTURED_GRID\n");
    // The points run from i1 - 1 to i2 + 1 inclusive, hence + 3: columns 2..5 give 6 points. The
    // loops of all the writers must keep this range and order, because VTK matches values to
    // points by position alone.
    std::fprintf(f, "DIMENSIONS %d %d %d\n", r.i2 - r.i1 + 3, r.j2 - r.j1 + 3, 1);
    std::fprintf(f, "POINTS %d double\n", points);
    for (int j = r.j1 - 1; j <= r.j2 + 1; ++j)
        for (int i = r.i1 - 1; i <= r.i2 + 1; ++i) {
            const PlanPoint p = PlanViewPoint(r, i, j);
            std::fprintf(f, "%lf %lf %lf\n", PlanNodeMean(p, [](int a, int b) { return GridX[a][b]; }),
                         PlanNodeMean(p, [](int a, int b) { return GridY[a][b]; }),
                         PlanNodeMean(p, [](int a, int b) { return ColumnLevels[a][b][1]; }));
        }
    std::fprintf(f, "\n");
    std::fprintf(f, "POINT_DATA %d\n", points);
}

void WriteScalar(std::FILE* f, const BlockRecord& r, const OutputVariable& item, bool bedMode, const std::string& name,
                 const std::string& file)
{
    std::fprintf(f, "\nSCALARS %s float\n", name.c_str());
    std::fprintf(f, "LOOKUP_TABLE default\n");
    int replaced = 0;
    for (int j = r.j1 - 1; j <= r.j2 + 1; ++j) {
        for (int i = r.i1 - 1; i <= r.i2 + 1; ++i) {
            const PlanPoint p = PlanViewPoint(r, i, j);
            const double v = VtkFloatValue(bedMode ? BedModeValue(p) : NormalModeValue(item, p), replaced);
            // Magnitudes below 1e-14 are written as 0.0; the others keep six significant digits,
            // so 1234.5678 becomes 1234.57.
            if (std::fabs(v) < 1e-14) std::fprintf(f, " 0.0");
            else std::fprintf(f, " %lg", v);
        }
        std::fprintf(f, "\n");
    }
    WarnReplacedValues(replaced, name, file);
}

// The velocity of the P 3 level of the column at node (i, j) itself, not clamped to the rectangle.
void WriteVelocities(std::FILE* f, const BlockRecord& r, const std::string& file)
{
    std::fprintf(f, "\nVECTORS Velocities float\n");
    int replaced = 0;
    for (int j = r.j1 - 1; j <= r.j2 + 1; ++j)
        for (int i = r.i1 - 1; i <= r.i2 + 1; ++i) {
            // Border points look up the columns just outside the rectangle, so they can carry a
            // neighbouring column's velocity where the scalars repeat the edge column. Outside the
            // maps or in a dry column the cell is 0, which must be caught before Cu is indexed.
            const int c = PlanCellAtLevel(PlanBottomCell(i, j), PlanLevel);
            if (c == 0) {
                std::fprintf(f, "%lf %lf %lf\n", 0.0, 0.0, 0.0);
                continue;
            }
            std::fprintf(f, "%lf %lf %lf\n", VtkFloatValue(Cu[c], replaced), VtkFloatValue(Cv[c], replaced),
                         VtkFloatValue(Cw[c], replaced));
        }
    WarnReplacedValues(replaced, "Velocities", file);
}

}  // namespace

std::string ParaViewPlanFileName(int series, int block)
{
    const std::string mpi = FileBlockNumber > 0 ? ".mpi" + std::to_string(FileBlockNumber) : "";
    if (block <= 0) {
        // With process number 3 the series prefix is "pav2.mpi3.", without one it is "pav2_".
        if (series != 0 || ResultSeriesInterval != 0)
            return NextFreeSeriesFileName(FileBlockNumber > 0 ? "pav2" + mpi + "." : "pav2_", 5, ".vtk");
        return "ParaView2" + mpi + ".vtk";
    }
    // This name carries no process number, which is why WriteParaView2D excludes the case from
    // ownName.
    if (ResultSeriesInterval != 0) return NextFreeSeriesFileName("pav2_n" + std::to_string(block) + "_", 5, ".vtk");
    return "ParaView2_n" + std::to_string(block) + mpi + ".vtk";
}

void WriteParaView2D(int series, int block)
{
    // True when the name holds this process's number, so that processes do not share the file;
    // otherwise it is a shared name.
    const bool ownName = FileBlockNumber > 0 && !(block >= 1 && ResultSeriesInterval != 0);
    const std::string name = ParaViewPlanFileName(series, block);
    if (!WritesFile(ownName, name)) return;
    const BlockRecord& r = PlanRectangle();
    // This check comes before the file is opened and before BedMode and PlanViewPoint, which use
    // the rectangle's indices without testing them.
    if (!PlanRectangleFits(r, name)) return;
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    std::FILE* f = file.Handle();

    WriteHeader(f, r, (r.i2 - r.i1 + 3) * (r.j2 - r.j1 + 3));
    const bool bedMode = BedMode(r);
    VtkNameSet names;
    // Reserved before any scalar is named, so that no item can take the name of the vector block.
    names.Reserve("Velocities");
    std::set<char> warned;
    for (int k = 0; k < NoOutputVariables && k < MaxOutputVariables; ++k) {
        const OutputVariable& item = OutputVariables[k];
        // In bed mode the values come from the P 4 letter whatever the item is, so that letter is
        // the one to check.
        if (bedMode) WarnMissing(warned, GraphicsLetter, 0, name);
        else WarnMissing(warned, item.letter, item.size, name);
        const std::string attribute = names.Add(VtkAttributeName(PlanViewName(item, GraphicsColumn::ParaViewPlan)), k + 1);
        WriteScalar(f, r, item, bedMode, attribute, name);
    }
    WriteVelocities(f, r, name);
    CommitOutputOrExit(file);
    SetStatusLine("have written ParaView 2D file  ");
}
