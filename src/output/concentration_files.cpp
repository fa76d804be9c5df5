// The restart files of the sediment and water-quality state: con2res and compres hold one line of
// values per cell ("%e " each), con2res after a header of the cell and size counts; fracres holds
// one line per grid column, its indices i and j and the bed layers (" %lf" each: per layer the
// thickness and then the fractions of the sizes), the top layer first.
#include "output/concentration_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "geometry/column_index.h"
#include "geometry/grid_file_writer.h"
#include "output/file_names.h"

namespace {

// FlagTSC 3 with other than two layers: layers NoBedLayers - 1 .. 0; otherwise layers 1 and 0.
bool MultiLayerBed() { return FlagTSC == 3 && NoBedLayers != 2; }

// compres: the next free compres.NNN (compres.mpi<block>.NNN) with P 9, else the plain name.
std::string CompresFileName()
{
    if (NumberedResultFiles != 0) return NextFreeSeriesFileName(BlockFileName("compres", "."), 3);
    return BlockFileName("compres");
}

// Writes `name` through a temporary that replaces it only when complete; false, after a log line
// naming the file and with an earlier file of that name kept, when it could not be written.
template <class Body>
bool WriteWhole(const std::string& name, Body body)
{
    ReplacingOutputFile f;
    if (!f.Open(name, false)) {
        AppendToLog("Error: cannot open file '%s' for writing '%s': %s\n", f.TemporaryName().c_str(), name.c_str(),
                    std::strerror(f.Error()));
        return false;
    }
    body(f.Handle());
    if (f.Commit()) return true;
    AppendToLog("Error: writing file '%s' failed (%s); the earlier file of that name is kept\n", name.c_str(),
                std::strerror(f.Error()));
    return false;
}

// conc[0] = the sum of the sizes 1..NoSizes in every cell.
void RefreshConcentrationTotals()
{
    double* total = conc[0];
    std::fill(total + 1, total + NoCells + 1, 0.0);
    for (int s = 1; s <= NoSizes; ++s) {
        const double* row = conc[s];
        for (int c = 1; c <= NoCells; ++c) total[c] += row[c];
    }
}

// ---- readers ----

// Nothing but white space is left in f.
bool AtEnd(std::FILE* f)
{
    char c;
    return !ScanLetter(f, c);
}

// A cell file (con2res, compres) that holds fewer values than the grid has cells, or one that is
// not a number, ends the run: a part-read field is never used.
[[noreturn]] void RefuseCellValue(std::FILE* f, const std::string& name, int c, int value, int perCell)
{
    char status[StatusLineLength];
    std::snprintf(status, sizeof status, "error reading file '%s' ", name.c_str());
    FatalExit(-1, status, "Error reading %s file: it %s at value %d of %d of cell %d; the grid has %d cells\n",
              name.c_str(), AtEnd(f) ? "ends" : "holds no number", value, perCell, c, NoCells);
}

// perCell values of every cell 1..NoCells into rows[0..perCell - 1] (and into copies when given);
// the file must end after the last cell.
void ReadCellValues(std::FILE* f, const std::string& name, double* const* rows, double* const* copies, int perCell)
{
    for (int c = 1; c <= NoCells; ++c)
        for (int k = 0; k < perCell; ++k) {
            if (!ReadFileReal(f, name.c_str(), rows[k][c], -1)) RefuseCellValue(f, name, c, k + 1, perCell);
            if (copies) copies[k][c] = rows[k][c];
        }
    if (!AtEnd(f)) {
        char status[StatusLineLength];
        std::snprintf(status, sizeof status, "error reading file '%s' ", name.c_str());
        FatalExit(-1, status, "Error reading %s file: it holds more than the %d values of each of the %d cells\n",
                  name.c_str(), perCell, NoCells);
    }
}

void ReadCompresFile()
{
    const std::string name = BlockFileName("compres");
    LetterInputFile f(std::fopen(name.c_str(), "r"));
    if (!f) {
        SetStatusLine("could not open 'compres' file ");
        return;
    }
    ReadCellValues(f.get(), name, Ccomp, nullptr, NoComponents);
    SetStatusLine("have read 'compres' file ");
}

void ReadCon2resFile()
{
    const std::string name = BlockFileName("con2res");
    LetterInputFile f(std::fopen(name.c_str(), "r"));
    if (!f) {
        SetStatusLine("have not used file '%s' ", name.c_str());
        return;
    }
    int cells = 0, sizes = 0;
    const bool header =
        ReadFileInt(f.get(), name.c_str(), cells, -1) && ReadFileInt(f.get(), name.c_str(), sizes, -1);
    if (!header || cells != NoCells || sizes != NoSizes) {
        AppendToLog("Error reading %s file\n", name.c_str());
        if (header) AppendToLog("con2res: No. cells = %d, no. sizes = %d\n", cells, sizes);
        else AppendToLog("con2res: the first line does not hold the number of cells and of sizes\n");
        FatalExit(-1, nullptr, "Unstruc/control file: No. cells = %d, no. sizes = %d\n", NoCells, NoSizes);
    }
    ReadCellValues(f.get(), name, conc, conc_old, NoSizes + 1);
    SetStatusLine("have read '%s' file ", name.c_str());
}

// An unreadable index or layer value of fracres ends the run, as a wrong fraction sum does.
[[noreturn]] void RefuseFracres(std::FILE* f, const std::string& name, int record, const char* what)
{
    FatalExit(-3, nullptr, "Error reading %s, column record %d: it %s %s\n", name.c_str(), record,
              AtEnd(f) ? "ends before" : "holds no number for", what);
}

// The layers of one column, in the writer's order; each layer's fractions must sum to 1. The
// multi-layer file also lists the node lines around a block, columns without a bed cell: their
// values go to the unused bed cell 0 unchecked.
void ReadColumnLayers(std::FILE* f, const std::string& name, int record, int i, int j)
{
    const bool multi = MultiLayerBed();
    const int layers = multi ? NoBedLayers : 2;
    const int b = pointbed[i][j];
    for (int n = 0; n < layers; ++n) {
        const int layer = multi ? NoBedLayers - 1 - n : 1 - n;
        double sum = 0.0;
        for (int k = 0; k <= NoSizes; ++k) {
            double v = 0.0;
            if (!ReadFileReal(f, name.c_str(), v, -3))
                RefuseFracres(f, name, record, k == 0 ? "a layer thickness" : "a size fraction");
            BSedDistrib[layer][k][b] = v;
            if (k > 0) sum += v;
        }
        if (b == 0 || (sum >= 0.999 && sum <= 1.001)) continue;
        if (multi)
            FatalExit(-3, nullptr, "Error in fracres, i=%d,j=%d, layer %d, sum of fractions = %lf\n", i, j, layer, sum);
        FatalExit(-3, nullptr, "Error in fracres, i=%d,j=%d, sum of fractions = %lf\n", i, j, sum);
    }
}

int ReadFracresFile()
{
    const std::string name = BlockFileName("fracres");
    LetterInputFile f(std::fopen(name.c_str(), "r"));
    if (!f) {
        SetStatusLine("cannot open file %s ", name.c_str());
        AppendToLog("Warning: have not been able to open the file '%s'; the bed layers are not read from it\n",
                    name.c_str());
        return 2;
    }
    if (NoBedCells == 0) RebuildColumnIndex();
    for (int record = 1;; ++record) {
        int i = 0, j = 0;
        if (!ReadFileInt(f.get(), name.c_str(), i, -3)) {
            if (AtEnd(f.get())) break;
            RefuseFracres(f.get(), name, record, "the column index i");
        }
        if (!ReadFileInt(f.get(), name.c_str(), j, -3)) RefuseFracres(f.get(), name, record, "the column index j");
        if (i < 0 || i > NoGridLinesI + 1 || j < 0 || j > NoGridLinesJ + 1) {
            AppendToLog("Error in %s, column record %d: i = %d, j = %d lies outside 0 to %d and 0 to %d\n",
                        name.c_str(), record, i, j, NoGridLinesI + 1, NoGridLinesJ + 1);
            return 88;
        }
        ReadColumnLayers(f.get(), name, record, i, j);
    }
    FracresRead = 1;
    return 0;
}

// One line of fracres: the indices, then the layers top first, each thickness and fractions.
void WriteColumnLayers(std::FILE* f, int i, int j)
{
    const bool multi = MultiLayerBed();
    const int layers = multi ? NoBedLayers : 2;
    const int b = pointbed[i][j];
    std::fprintf(f, "%d %d", i, j);
    for (int n = 0; n < layers; ++n) {
        const int layer = multi ? NoBedLayers - 1 - n : 1 - n;
        for (int k = 0; k <= NoSizes; ++k) std::fprintf(f, " %lf", BSedDistrib[layer][k][b]);
    }
    std::fputc('\n', f);
}

}  // namespace

int WriteCon2resFile()
{
    RefreshConcentrationTotals();
    // Without F 308 a process of rank above 0 keeps its own concentrations under its block number.
    const int own = OwnFileNumber();
    const std::string stem = own > 0 ? "con2res.mpi" + std::to_string(own) : "con2res";
    const std::string name = NumberedResultFiles != 0 ? NextFreeSeriesFileName(stem + ".", 3) : stem + ".new";
    if (own > 0 && FileBlockNumber == 0)
        AppendToLog("The concentrations of this block are written to the '%s' file\n", name.c_str());
    const bool written = WriteWhole(name, [](std::FILE* f) {
        std::fprintf(f, "%d %d\n", NoCells, NoSizes);
        for (int c = 1; c <= NoCells; ++c) {
            for (int k = 0; k <= NoSizes; ++k) std::fprintf(f, "%e ", conc[k][c]);
            std::fputc('\n', f);
        }
    });
    if (!written) {
        SetStatusLine("cannot open file '%s' ", name.c_str());
        return 1;
    }
    SetStatusLine("have written 'con2res' file ");
    return 0;
}

int WriteCompresFile()
{
    if (NoComponents <= 0 || !Ccomp) return -1;
    if (!WritesFile(FileBlockNumber > 0)) return 0;
    const std::string name = CompresFileName();
    const bool written = WriteWhole(name, [](std::FILE* f) {
        for (int c = 1; c <= NoCells; ++c) {
            for (int k = 0; k < NoComponents; ++k) std::fprintf(f, "%e ", Ccomp[k][c]);
            std::fputc('\n', f);
        }
    });
    if (!written) {
        SetStatusLine("cannot open file 'compres' ");
        return 1;
    }
    SetStatusLine("have written 'compres' file ");
    return 0;
}

int WriteFracresFile()
{
    if (!WritesFile(false)) return 0;
    const bool written = WriteWhole("fracres.new", [](std::FILE* f) {
        const int lower = MultiLayerBed() ? 1 : 0;        // the multi-layer bed adds the node lines i1 - 1, j1 - 1
        for (int n = 1; n <= NoBlocks && n < MaxBlockRecords; ++n) {
            const BlockRecord& r = BlockRecords[n];
            if (r.i1 - lower < 0 || r.j1 - lower < 0 || r.i2 > NoGridLinesI + 1 || r.j2 > NoGridLinesJ + 1) continue;
            for (int i = r.i1 - lower; i <= r.i2; ++i)
                for (int j = r.j1 - lower; j <= r.j2; ++j) WriteColumnLayers(f, i, j);
        }
    });
    if (!written) {
        SetStatusLine("cannot open file 'fracres' ");
        return 2;
    }
    return 0;
}

int ReadResultFractionFiles()
{
    if (NoComponents > 0 && Ccomp) ReadCompresFile();
    if (FlagTSC > 0) ReadCon2resFile();
    if (BedLayersGiven > 0) return 0;
    return ReadFracresFile();
}
