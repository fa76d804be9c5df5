// The unstructured ParaView writer. File layout: the legacy VTK header, POINTS (doubles), CELLS
// with eight 0-based corners each, CELL_TYPES 12 (hexahedron), then POINT_DATA: the velocity
// vectors and one scalar block per G 24 item, all averaged over the cells around each point.
#include "output/paraview_unstructured.h"

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "output/graphics_variables.h"
#include "output/point_values.h"
#include "physics/boundary.h"

namespace {

// The cells around every point, gathered once for the file: cells of point p are
// list[start[p]] .. list[start[p + 1] - 1].
struct PointCells {
    // Both are indexed with the 1-based point number, so start[0] is unused and start needs
    // NoPoints + 2 entries for start[p + 1] to exist at the last point. If points 1 and 2 have 8
    // and 4 cells, start[1..3] is 0, 8, 12 and Count(2) is 12 - 8 = 4.
    std::vector<int> start, list;
    int Count(int p) const { return start[p + 1] - start[p]; }
};

// Reads the node indices and point links through AverageCellsAtPoint, so FillPointNodeIndices and
// LinkConnectedPoints must have run before it.
PointCells GatherPointCells()
{
    PointCells pc;
    pc.start.assign(std::size_t(NoPoints) + 2, 0);
    std::vector<int> cells;
    for (int p = 1; p <= NoPoints; ++p) {
        pc.start[p] = int(pc.list.size());
        AverageCellsAtPoint(p, false, cells);
        pc.list.insert(pc.list.end(), cells.begin(), cells.end());
    }
    // Closing entry that ends the range of the last point; with no points it leaves an empty list.
    pc.start[NoPoints + 1] = int(pc.list.size());
    return pc;
}

void WriteHeader(std::FILE* f)
{
    std::fprintf(f, "# vtk DataFile Version 2.0\n");
    std::fprintf(f, "FLUMO 2 %.78s %lf seconds\n", Title + 1, stime);
    std::fprintf(f, "ASCII\n");
    std::fprintf(f, "DATASET UNSTRUCTURED_GRID\n");
}

void WriteGrid(std::FILE* f)
{
    std::fprintf(f, "POINTS %d double\n", NoPoints);
    for (int p = 1; p <= NoPoints; ++p) std::fprintf(f, "%lf %lf %lf\n", Px[p], Py[p], Pz[p]);
    std::fprintf(f, "\n");
    // The second number is the count of integers that follow: each cell line holds the corner
    // count 8 and eight indices, so 100 cells give 900.
    std::fprintf(f, "CELLS %d %d\n", NoCells, 9 * NoCells);
    for (int c = 1; c <= NoCells; ++c)
        std::fprintf(f, "8 %d %d %d %d %d %d %d %d\n", Cpoint1[c] - 1, Cpoint2[c] - 1, Cpoint3[c] - 1, Cpoint4[c] - 1,
                     Cpoint5[c] - 1, Cpoint6[c] - 1, Cpoint7[c] - 1, Cpoint8[c] - 1);
    std::fprintf(f, "CELL_TYPES %d\n", NoCells);
    for (int c = 1; c <= NoCells; ++c) std::fprintf(f, "12\n");
}

void WarnReplacedValues(int replaced, const std::string& array, const std::string& file)
{
    if (replaced > 0)
        AppendToLog("Warning: %d values of %s in %s are not numbers or beyond the float range; "
                    "written as 0 or the largest float\n",
                    replaced, array.c_str(), file.c_str());
}

// Also writes the POINT_DATA line, which must come before any scalar block, so this runs ahead of
// WriteScalar. Each component is checked on its own, so one point can add up to 3 to the replaced
// count.
void WriteVelocities(std::FILE* f, const PointCells& pc, const std::string& file)
{
    std::fprintf(f, "POINT_DATA %d\n", NoPoints);
    std::fprintf(f, "VECTORS Velocity float\n");
    int replaced = 0;
    for (int p = 1; p <= NoPoints; ++p) {
        double u = 0.0, v = 0.0, w = 0.0;
        for (int n = pc.start[p]; n < pc.start[p + 1]; ++n) {
            const int c = pc.list[n];
            u += Cu[c], v += Cv[c], w += Cw[c];
        }
        // A point without cells gives 0 / 1e-20 = 0 instead of 0 / 0; for a count of 1 or more the
        // addend vanishes in double rounding.
        const double count = pc.Count(p) + 1e-20;
        std::fprintf(f, "%lf %lf %lf\n", VtkFloatValue(u / count, replaced), VtkFloatValue(v / count, replaced),
                     VtkFloatValue(w / count, replaced));
    }
    WarnReplacedValues(replaced, "Velocity", file);
}

// The maps are accepted up to one past the last grid line. Testing this first keeps NodeQuantity
// from being called with a node outside them; such a point gets 0.
bool NodeInMaps(int i, int j) { return i >= 0 && j >= 0 && i <= NoGridLinesI + 1 && j <= NoGridLinesJ + 1; }

// One scalar block: node letters at the point's own node, the others averaged over its cells.
void WriteScalar(std::FILE* f, const OutputVariable& item, const std::string& name, const PointCells& pc,
                 const std::string& file)
{
    std::fprintf(f, "\nSCALARS %s float\n", name.c_str());
    std::fprintf(f, "LOOKUP_TABLE default\n");
    int replaced = 0;
    const bool node = IsNodeLetter(item.letter);
    for (int p = 1; p <= NoPoints; ++p) {
        if (node) {
            const int i = Pkooi[p], j = Pkooj[p];
            const double v = NodeInMaps(i, j) ? NodeQuantity(item.letter, i, j) : 0.0;
            std::fprintf(f, "%lf\n", VtkFloatValue(v, replaced));
            continue;
        }
        double sum = 0.0;
        for (int n = pc.start[p]; n < pc.start[p + 1]; ++n) sum += CellQuantity(item.letter, pc.list[n], item.size);
        std::fprintf(f, "%le\n", VtkFloatValue(sum / (pc.Count(p) + 1e-20), replaced));
    }
    WarnReplacedValues(replaced, name, file);
}

}  // namespace

// Adds to `replaced` without resetting it, so the caller sets it to 0 before each array.
double VtkFloatValue(double v, int& replaced)
{
    // NaN needs its own test because every ordered comparison with it is false, so the range test
    // below would let it through. Infinities are caught there.
    if (std::isnan(v)) {
        ++replaced;
        return 0.0;
    }
    if (std::fabs(v) > FLT_MAX) {
        ++replaced;
        return v > 0 ? FLT_MAX : -FLT_MAX;
    }
    return v;
}

// In series mode the result depends on which names are still free, so a writer should ask once and
// keep the answer. Block 3 gives the prefix "paru.mpi3.", a run without block number "paru3_".
std::string ParaViewUnstructuredFileName()
{
    if (ResultSeriesMode()) {
        const std::string prefix = FileBlockNumber > 0 ? "paru.mpi" + std::to_string(FileBlockNumber) + "." : "paru3_";
        return NextFreeSeriesFileName(prefix, 5, ".vtk");
    }
    return FileBlockNumber > 0 ? "ParaView3U.mpi" + std::to_string(FileBlockNumber) + ".dat" : "ParaView3U.vtk";
}

void WriteParaViewUnstructured()
{
    const std::string name = ParaViewUnstructuredFileName();
    if (!WritesFile(FileBlockNumber > 0, name)) return;
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    std::FILE* f = file.Handle();

    // Sets the node of each point, used both to find its cells and to look up node letters.
    FillPointNodeIndices();
    WriteHeader(f);
    WriteGrid(f);
    // Must precede the gathering, which matches cell corners against Plinked[p] rather than p.
    LinkConnectedPoints(1, NoPoints);
    const PointCells pc = GatherPointCells();
    WriteVelocities(f, pc, name);

    VtkNameSet names;
    // Takes the name of the vector array first, so that no scalar block can share it.
    names.Reserve("Velocity");
    std::set<char> warned;
    for (int k = 0; k < NoOutputVariables && k < MaxOutputVariables; ++k) {
        const OutputVariable& item = OutputVariables[k];
        const char* missing = MissingQuantityArray(item.letter, item.size);
        // The letter enters the set only when an array is missing, and insert reports true only
        // the first time, so several items with one letter but different sizes warn once. The
        // block is still written.
        if (missing && warned.insert(item.letter).second)
            AppendToLog("Warning: graphics variable %c is written as 0 in %s: %s does not exist in this run\n",
                        item.letter, name.c_str(), missing);
        WriteScalar(f, item, names.Add(VtkAttributeName(ParaViewUnstructuredName(item)), k + 1), pc, name);
    }
    CommitOutputOrExit(file);
}
