// The flow result file and its reader readres (task R). Text layout: title and time, iteration,
// residuals, roughness, the "U" counts of the three-dimensional grid, a heading, then one "C"
// line per cell (u v w k eps p), one "A" line per cell (1/ap of the U equation) and one "F" line
// per surface (mass flux). The binary file holds Cu, Cv, Cw, Ck, Ceps, Pres (entries 0..NoCells
// each), Fflux (0..NoSurfaces) and CinvAp (0..NoCells), no header. The 1/ap values let a restart
// interpolate the face fluxes of its first iteration as the uninterrupted run does; a reader that
// knows only the other records passes them over, and files without them are still read.
#include "output/result_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "grid/grid_work_maps.h"
#include "output/bed_result_file.h"
#include "output/file_names.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

constexpr const char* ResultReadStatus = " Error reading result file        ";   // eight blanks

bool BinaryResults() { return OutputCode == 15; }

// The run title: the T data set fills positions 1..69 and leaves position 0 empty.
const char* TitleText() { return Title[0] != '\0' ? Title : Title + 1; }

struct ResultName {
    std::string name;
    std::string status;                  // the name of the status line when it cannot be opened
    bool carriesBlockNumber;
    bool ownBlockName = false;           // a shared name that this rank writes with its block number
};

ResultName ChooseResultName()
{
    if (DivergenceDumpFlag == 2) {
        std::string name = OwnBlockFileName("result", ".csh");
        return {name, "result", name != "result.csh", name != "result.csh"};
    }
    if (ResultSeriesMode()) {
        std::string name = NextFreeSeriesFileName(BlockFileName("result", "."), 4);
        return {name, name, FileBlockNumber > 0};
    }
    if (BinaryResults()) {
        std::string name = OwnBlockFileName("resultb");
        return {name, "result", name != "resultb", name != "resultb"};
    }
    std::string name = BlockFileName("result");
    return {name, name, FileBlockNumber > 0};
}

// Counts of the three-dimensional grid alone: appended column and multigrid blocks are left out.
void WriteTextResults(std::FILE* f)
{
    std::fprintf(f, "%.79s %lf seconds\n", TitleText(), stime);
    std::fprintf(f, "Results, iter = %d\n", Iter);
    std::fprintf(f, "Residuals: %lf %lf %lf %lf %lf %lf\n", MaxResidual[1], MaxResidual[2], MaxResidual[3],
                 MaxResidual[4], MaxResidual[5], MaxResidual[6]);
    std::fprintf(f, "Roughness : %lf\n", Roughness);
    std::fprintf(f, "U %d %d %d %d %d %d\n", NoPoints, NoCellsBase, NoSurfacesBase, NoBlocksBase, NoConnectionsBase,
                 NoConnectingSurfacesBase);
    std::fprintf(f, " i     u     v     w     k    e     p\n");
    const int cells = std::min(NoCellsBase, NoCells), surfaces = std::min(NoSurfacesBase, NoSurfaces);
    for (int c = 1; c <= cells; ++c) {
        std::fprintf(f, "C %d %14.8e %14.8e %14.8e", c, Cu[c], Cv[c], Cw[c]);
        std::fprintf(f, " %14.8e %14.8e %14.8e\n", Ck[c], Ceps[c], Pres[c]);
    }
    for (int c = 1; c <= cells; ++c) std::fprintf(f, "A %d %14.8e\n", c, CinvAp[c]);
    for (int s = 1; s <= surfaces; ++s) std::fprintf(f, "F %d %14.8e\n", s, Fflux[s]);
}

// The current counts, entry 0 first.
void WriteBinaryResults(std::FILE* f)
{
    const std::size_t cells = std::size_t(NoCells) + 1;
    for (const double* a : {Cu, Cv, Cw, Ck, Ceps, Pres}) std::fwrite(a, sizeof(double), cells, f);
    std::fwrite(Fflux, sizeof(double), std::size_t(NoSurfaces) + 1, f);
    std::fwrite(CinvAp, sizeof(double), cells, f);
}

// The process log held open for the reader's messages, unless a caller holds it already.
class LogHold {
public:
    LogHold() : held_(LogHeldOpen()) { if (!held_) ReopenLogOrExit(); }
    ~LogHold() { if (!held_) ReleaseLog(); }
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

private:
    bool held_;
};

// The seven arrays of the grid in memory, with (`withInvAp`) or without the 1/ap values.
std::size_t ExpectedBinarySize(bool withInvAp)
{
    return sizeof(double) * ((withInvAp ? 7 : 6) * (std::size_t(NoCells) + 1) + std::size_t(NoSurfaces) + 1);
}

// A restart whose file holds the 1/ap values of the last momentum solve interpolates the face
// fluxes of its first iteration with them, as the next iteration of the run that wrote it does.
void ContinueFluxInterpolation()
{
    for (int c = 1; c <= NoCells; ++c)
        if (CinvAp[c] > 0.0) {
            FluxRefreshFlag = 1;
            return;
        }
}

// resultb: exactly the arrays of the grid in memory, with or without the 1/ap values at the end;
// any other size is refused before a value is stored.
void ReadBinaryResults(const std::string& name)
{
    InputFile f(std::fopen(name.c_str(), "rb"));
    if (!f) {
        SetStatusLine("cannot open file '%s' ", name.c_str());
        FatalExit(-3, nullptr, " cannot open file '%s' for reading ", name.c_str());
    }
    struct stat s{};
    const std::size_t expected = ExpectedBinarySize(true), older = ExpectedBinarySize(false);
    const bool stated = fstat(fileno(f.get()), &s) == 0;
    if (!stated || (std::size_t(s.st_size) != expected && std::size_t(s.st_size) != older))
        FatalExit(-4, nullptr,
                  "Error reading '%s' file\n"
                  "The file holds %lld bytes; %d cells and %d surfaces need %zu bytes (%zu without the 1/ap values)\n",
                  name.c_str(), (long long)s.st_size, NoCells, NoSurfaces, expected, older);
    const bool withInvAp = std::size_t(s.st_size) == expected;
    const std::size_t cells = std::size_t(NoCells) + 1;
    bool complete = true;
    for (double* a : {Cu, Cv, Cw, Ck, Ceps, Pres})
        complete = complete && std::fread(a, sizeof(double), cells, f.get()) == cells;
    const std::size_t surfaces = std::size_t(NoSurfaces) + 1;
    complete = complete && std::fread(Fflux, sizeof(double), surfaces, f.get()) == surfaces;
    if (withInvAp) complete = complete && std::fread(CinvAp, sizeof(double), cells, f.get()) == cells;
    if (!complete) FatalExit(-4, nullptr, "Error reading '%s' file\n", name.c_str());
    const char* arrays[8] = {"u", "v", "w", "k", "epsilon", "pressure", "mass flux", "1/ap"};
    double* values[8] = {Cu, Cv, Cw, Ck, Ceps, Pres, Fflux, CinvAp};
    for (int a = 0; a < (withInvAp ? 8 : 7); ++a)
        for (std::size_t n = 0; n < (a == 6 ? surfaces : cells); ++n)
            if (!(std::fabs(values[a][n]) <= MaxInputMagnitude))
                FatalExit(-4, nullptr,
                          "Error reading '%s' file\nEntry %zu of the %s values is %g, accepted are finite numbers "
                          "within %g in magnitude\n",
                          name.c_str(), n, arrays[a], values[a][n], MaxInputMagnitude);
    if (withInvAp) ContinueFluxInterpolation();
}

// The counts of a result file that do not fit the grid in memory: the reasons and the remedies,
// then the run ends, so that no later task replaces the user's file.
[[noreturn]] void RefuseCountMismatch(const long n[6])
{
    const int grid[6] = {NoPoints, NoCells, NoSurfaces, NoBlocks, NoConnections, NoConnectingSurfaces};
    std::string text;
    auto add = [&text](const char* format, auto... v) {
        char line[160];
        std::snprintf(line, sizeof line, format, v...);
        text += line;
    };
    add("Error reading result file, array size is not correct\n");
    add("Number of cells in grid is %d, and number of cells in result file is %ld\n", NoCells, n[1]);
    add("First check if the result and bedres files are written at the same time\n");
    add("If you are reading the 'result' file together with the \n");
    add("'bedres' file, remember the 'bedres' file will only be \n");
    add("read if the F 37 data set is larger than zero\n");
    const char* lines[6] = {"No. points in grid: %d, no. points in result file: %ld\n",
                            "No. cells in grid: %d, no. cells in result file: %ld\n",
                            "No. surfaces in grid: %d, no. surfaces in result file: %ld\n",
                            "No. blocks in grid: %d, no. blocks in result file: %ld\n",
                            "No. connections in grid: %d, no. connections in result file: %ld\n",
                            "No. connecting surfaces in grid: %d, in result file: %ld\n"};
    for (int m = 0; m < 6; ++m)
        if (grid[m] != n[m]) add(lines[m], grid[m], n[m]);
    add("MaxDepth = %lf\n", MaxDepth);
    add("If you are reading an unstruc file that is written at the same time as the result file,\n");
    add("then the F 112 data set should be removed from the control file\n");
    add("Otherwise, the F 112 1 data set should be in the control file\n");
    add("Another cause of this error can be if you are using an F 99 data set\n");
    add("with an integer above 1\n");
    add("Another possible fix is to use and F 209 data set in the control file.\n");
    add("This must then be present and have the same value both at reading and writing the files.\n");
    add("If none of these methods work, you can write the whole grid in the unstruc file by using\n");
    add("an H at the end of the F 2 data set. Then read this file before reading the result file\n");
    FatalExit(-4, ResultReadStatus, "%s", text.c_str());
}

// Eddy viscosity from k and epsilon of a restart: 90 k^2 / eps (c_mu 0.09 times the density
// 1000) plus the molecular and artificial parts, at most F 88.
double RestartEddyViscosity(double k, double eps)
{
    return std::min(EddyViscosityMax, 90.0 * k * k / (eps + 1e-20) + MinGamma + ArtEddyVisc);
}

// The text file from its second line on, so that the title may hold any letter: 'F', 'U', 'C' and
// 'A' begin records wherever they stand, every other character is skipped. The scan ends after the
// last surface's record; a file that ends before it, or whose counts do not fit the grid, is
// refused. False when the file is missing; one that is there but cannot be opened is refused.
bool ReadTextResults(const std::string& name, int& cellsRead)
{
    InputFile f(std::fopen(name.c_str(), "r"));
    if (!f) {
        const int cause = errno;
        SetStatusLine("cannot open file %s ", name.c_str());
        if (cause != ENOENT)
            FatalExit(-3, nullptr, "Error: cannot open the file '%s' for reading: %s\n", name.c_str(),
                      std::strerror(cause));
        AppendToLog("Warning: have not been able to open the file '%s' for reading ", name.c_str());
        return false;
    }
    std::snprintf(StatusLine2, sizeof StatusLine2, " Readres-reading results ");
    AppendToLog(" In readres \n\n");

    ResultTextReader r(f.get(), name.c_str(), ResultReadStatus);
    r.SkipLine();
    bool lastSurfaceRead = false, invApRead = false;
    for (int letter; !lastSurfaceRead && (letter = r.Get()) != EOF;) {
        if (letter != 'F' && letter != 'U' && letter != 'C' && letter != 'A') continue;
        r.BeginRecord("the %c record of line %d", letter, r.Line());
        if (letter == 'F') {
            const long s = r.ExpectIndex("surface", 1, NoSurfaces);
            Fflux[s] = r.ExpectDouble("mass flux");
            lastSurfaceRead = s == NoSurfaces;
        } else if (letter == 'A') {
            const long c = r.ExpectIndex("cell", 1, NoCells);
            CinvAp[c] = r.ExpectDouble("1/ap");
            invApRead = true;
        } else if (letter == 'U') {
            const char* fields[6] = {"point count", "cell count", "surface count", "block count",
                                     "connection count", "connecting-surface count"};
            const int grid[6] = {NoPoints, NoCells, NoSurfaces, NoBlocks, NoConnections, NoConnectingSurfaces};
            long n[6];
            bool fits = true;
            for (int m = 0; m < 6; ++m) {
                n[m] = r.ExpectIndex(fields[m], INT_MIN, INT_MAX);
                fits = fits && n[m] == grid[m];
            }
            if (!fits) RefuseCountMismatch(n);
        } else {
            const long c = r.ExpectIndex("cell", 1, NoCells);
            Cu[c] = r.ExpectDouble("u");
            Cv[c] = r.ExpectDouble("v");
            Cw[c] = r.ExpectDouble("w");
            Ck[c] = r.ExpectDouble("k");
            Ceps[c] = r.ExpectDouble("epsilon");
            Pres[c] = r.ExpectDouble("pressure");
            Cnut[c] = CnutVertical[c] = RestartEddyViscosity(Ck[c], Ceps[c]);
            ++cellsRead;
        }
    }
    if (!lastSurfaceRead && NoSurfaces > 0)
        FatalExit(-4, ResultReadStatus,
                  "Error reading '%s' file: it ends before the record of surface %d, after %d cell values\n",
                  name.c_str(), NoSurfaces, cellsRead);
    if (invApRead) ContinueFluxInterpolation();
    ResultsReadFlag = 1;
    return true;
}

// A restart starts the previous time level from the values read.
void CopyFieldsToOld() { SaveOldFlowValues(1, NoCells); }

}  // namespace

void WriteResultFile()
{
    const ResultName n = ChooseResultName();
    if (!WritesFile(n.carriesBlockNumber, n.name)) return;
    ReplacingOutputFile f;
    OpenOutputOrExit(f, n.name, BinaryResults(), n.status.c_str());
    if (BinaryResults()) WriteBinaryResults(f.Handle());
    else WriteTextResults(f.Handle());
    CommitOutputOrExit(f);
    if (n.ownBlockName) AppendToLog("The results of this block are written to the '%s' file\n", n.name.c_str());
}

int readres()
{
    LogHold log;
    ReadBedresFile();

    int cellsRead = 0;
    std::string name = OwnBlockFileName("resultb");
    if (BinaryResults()) {
        ReadBinaryResults(name);
        cellsRead = NoCells;
    } else {
        name = BlockFileName("result");
        if (!ReadTextResults(name, cellsRead)) return 0;
    }
    CopyFieldsToOld();
    AppendToLog("Have read %d cell values from %s file\n", cellsRead, name.c_str());
    FlowInitialised = 1;
    ReadingInput = 0;
    SetStatusLine(" Have finished reading 'result'");
    return 0;
}

int ResultTextReader::Get()
{
    const int c = std::fgetc(file_);
    if (c == '\n') ++line_;
    return c;
}

bool ResultTextReader::SkipLine()
{
    for (int c = Get(); c != EOF; c = Get())
        if (c == '\n') return true;
    return false;
}

void ResultTextReader::SkipSpace()
{
    int c = Get();
    while (c != EOF && std::isspace(c)) c = Get();
    if (c != EOF) std::ungetc(c, file_);          // a visible character, never a line end
}

int ResultTextReader::NextVisible()
{
    SkipSpace();
    return Get();
}

void ResultTextReader::BeginRecord(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(record_, sizeof record_, format, args);
    va_end(args);
}

ResultTextReader::Outcome ResultTextReader::Word()
{
    SkipSpace();
    std::size_t n = 0;
    bool tooLong = false;
    for (int c = Get(); c != EOF && !std::isspace(c); c = Get()) {
        if (n < MaxWordLength) word_[n++] = char(c);
        else tooLong = true;
    }
    word_[n] = '\0';
    if (n == 0) return End;
    return tooLong ? NotANumber : Read;
}

// A word is a number when the scanner reads all of it; nan, inf and values beyond 1e30 (or
// beyond a long) are out of range, never stored.
static ResultTextReader::Outcome Checked(ScanOutcome o, const char* word)
{
    if (o == ScanOutcome::Read) return ResultTextReader::Read;
    if (o == ScanOutcome::Refused) return ResultTextReader::OutOfRange;
    return IsNonFiniteWord(word) ? ResultTextReader::OutOfRange : ResultTextReader::NotANumber;
}

ResultTextReader::Outcome ResultTextReader::Int(long& v)
{
    const Outcome o = Word();
    if (o != Read) return o;
    long long x = 0;
    const ScanOutcome scanned = ParseInteger64(word_, x, LONG_MIN, LONG_MAX);
    if (scanned == ScanOutcome::Refused) {   // a number, but no integer of a long
        const IntegerRefusal why = WhyNoInteger(word_);
        if (why != IntegerRefusal::Unreadable) return why == IntegerRefusal::Range ? IntegerRange : Fraction;
    }
    const Outcome checked = Checked(scanned, word_);
    if (checked == Read) v = long(x);
    return checked;
}

ResultTextReader::Outcome ResultTextReader::Double(double& v)
{
    const Outcome o = Word();
    if (o != Read) return o;
    return Checked(ParseNumber(word_, v), word_);
}

void ResultTextReader::Refuse(Outcome o, const char* field)
{
    if (o == End)
        FatalExit(-4, status_, "Error reading '%s' file: it ends in %s, before its %s\n", name_, record_, field);
    if (o == OutOfRange)
        FatalExit(-4, status_,
                  "Error reading '%s' file, %s: '%s' is not a finite number within %g in magnitude (%s)\n", name_,
                  record_, Printable(word_).c_str(), MaxInputMagnitude, field);
    if (o == IntegerRange)
        FatalExit(-4, status_, "Error reading '%s' file, %s: '%s' is out of range for an integer (%s)\n", name_,
                  record_, Printable(word_).c_str(), field);
    if (o == Fraction)
        FatalExit(-4, status_, "Error reading '%s' file, %s: '%s' is not a whole number (%s)\n", name_, record_,
                  Printable(word_).c_str(), field);
    FatalExit(-4, status_, "Error reading '%s' file, %s: '%s' is not a number (%s)\n", name_, record_,
              Printable(word_).c_str(), field);
}

long ResultTextReader::ExpectInt(const char* field)
{
    long v = 0;
    const Outcome o = Int(v);
    if (o != Read) Refuse(o, field);
    return v;
}

long ResultTextReader::ExpectIndex(const char* field, long lo, long hi)
{
    const long v = ExpectInt(field);
    if (v < lo || v > hi)
        FatalExit(-4, status_, "Error reading '%s' file, %s: %s %ld lies outside %ld to %ld\n", name_, record_, field,
                  v, lo, hi);
    return v;
}

double ResultTextReader::ExpectDouble(const char* field)
{
    double v = 0.0;
    const Outcome o = Double(v);
    if (o != Read) Refuse(o, field);
    return v;
}
