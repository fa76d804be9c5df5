// Writes the case of the turbulent-channel benchmark into a directory: a version-4 unstruc file of
// one flat-bed block of ni x nj columns with nk layers (0.5 m cells, 1 m deep: the bed at 0 m, the
// G 3 levels and the water level at 1 m) and a control file that reads it and computes a fixed
// number of steady k-epsilon iterations (tasks U and W) with 0.25 m/s mean velocity, bed roughness
// 0.02 m, only the bed a wall, and the timing stamps of F 1 P.
// Further arguments name=value: blocks=N splits the channel along i into N blocks sharing one
// cross-section each (one grid file unstruc.mpi<b> per block, F 308 in the control file);
// k5=N and f168=N set K 5 of the pressure correction and F 168 (room for the coarse levels, every
// iteration reported); columns=1 makes room for column blocks (the 2D block of F 68, the coarse
// levels of F 152); control=TEXT appends TEXT as a line of the control file (a solver setting).
// Usage: flumo_channel_case dir ni nj nk iterations threads [name=value ...]
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double Cell = 0.5;             // horizontal cell size, m
constexpr double Depth = 1.0;            // m
constexpr double MeanVelocity = 0.25;    // m/s

bool ReadCount(const char* text, long lo, long hi, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= lo && value <= hi;
}

// One discharge group at x on every column across the channel.
void WriteGroup(std::FILE* f, int type, int nj, double x)
{
    std::fprintf(f, "%d 0 0 1 151 0 %d 0.000000 0.000000\n\n", type, nj);
    for (int j = 0; j < nj; ++j) std::fprintf(f, "%lf %lf\n", x, (j + 0.5) * Cell);
}

// The grid of the columns first..first + ni - 1 of a channel of `along` columns (first from 1).
bool WriteUnstruc(const std::string& path, int ni, int nj, int nk, int first, int along)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const long cells = long(ni) * nj * nk, points = long(ni + 1) * (nj + 1) * (nk + 1);
    const long surfaces = long(ni + 1) * nj * nk + long(ni) * (nj + 1) * nk + long(ni) * nj * (nk + 1);
    const double x0 = (first - 1) * Cell;
    // header: version, cells, surfaces, blocks, connections, connecting surfaces, nest links, points
    std::fprintf(f, "4 %ld %ld 1 0 0 0 %ld\n", cells, surfaces, points);
    // the block on columns 2..ni + 1, 2..nj + 1, nk layers of the G 3 distribution
    std::fprintf(f, "2 %d 2 %d 0 1 %d 0 0 0 1 %ld 1 %ld 1 %ld 0 %lf %lf\n", ni + 1, nj + 1, nk, cells, surfaces, points,
                 Depth, Depth);
    WriteGroup(f, 1, nj, 0.0);
    WriteGroup(f, 0, nj, along * Cell);
    for (int g = 3; g <= 9; ++g) std::fprintf(f, "1 0 0 1 151 0 0 0.000000 0.000000\n\n");
    for (int r = 0; r < 10; ++r) std::fprintf(f, "0 0 0.000000 \n");
    // node records of the block: bottom cell of the column, bed and water level, x and y
    for (int i = 1; i <= ni + 1; ++i)
        for (int j = 1; j <= nj + 1; ++j) {
            const long bottom = i >= 2 && j >= 2 ? 1 + long(nk) * ((i - 2) + long(ni) * (j - 2)) : 0;
            std::fprintf(f, "%ld 0.000000 %lf %lf %lf \n", bottom, Depth, x0 + (i - 1) * Cell, (j - 1) * Cell);
        }
    return std::fclose(f) == 0;
}

// The optional settings of the case: blocks, K 5 of the pressure correction and F 168 (-1 for a
// case without them), and extra control lines.
struct CaseOptions {
    long blocks = 1, k5 = -1, multigrid = -1, columns = 0;
    std::string lines;
};

bool WriteControl(const std::string& path, int ni, int nj, int nk, int iterations, int threads, const CaseOptions& a)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const long cells = long(ni) * nj * nk, points = long(ni + 1) * (nj + 1) * (nk + 1);
    const long surfaces = long(ni + 1) * nj * nk + long(ni) * (nj + 1) * nk + long(ni) * nj * (nk + 1);
    const double q = MeanVelocity * nj * Cell * Depth;   // m3/s
    std::fprintf(f, "T benchmark channel %d by %d columns, %d layers\n", ni, nj, nk);
    std::fprintf(f, "G 1 %d %d %d 0\nG 3", ni + 2, nj + 2, nk + 1);
    for (int k = 0; k <= nk; ++k) std::fprintf(f, " %lf", Depth * k / nk);
    std::fprintf(f, "\nW 1 50 1 %lf\n", Depth);
    const long coarse = a.multigrid > 0 || a.columns > 0 ? 2L * ni * nj + 100 : 0;   // column and 2 x 2 levels
    const long columnFaces = a.columns > 0 ? 6 * coarse : 0, columnPoints = a.columns > 0 ? 8 * coarse : 0;
    std::fprintf(f, "F 65 %ld %ld %ld 10 10\n", cells + 10 + coarse, surfaces + 10 + columnFaces,
                 points + 10 + columnPoints);
    if (a.k5 >= 0) std::fprintf(f, "K 5 0 0 0 %ld 0 0\n", a.k5);
    if (a.multigrid >= 0) std::fprintf(f, "F 168 %ld\n", a.multigrid);
    // convergence rows report every iteration, so the last one reported is the one that converged
    if (a.k5 >= 0 || a.multigrid >= 0 || !a.lines.empty()) std::fprintf(f, "F 53 1 100 1 1\n");
    std::fprintf(f, "F 237 1 %lf\nF 237 2 %lf\nF 16 0.02\nF 70 1\n", q, q);
    std::fprintf(f, "K 1 %d\nF 206 %d\nF 1 P\nF 2 UW\n", iterations, threads);
    if (a.blocks > 1) std::fprintf(f, "F 308 1\n");
    std::fputs(a.lines.c_str(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long ni, nj, nk, iterations, threads;
    CaseOptions a;
    bool ok = argc >= 7 && ReadCount(argv[2], 2, 100000, ni) && ReadCount(argv[3], 1, 100000, nj) &&
              ReadCount(argv[4], 1, 1000, nk) && ReadCount(argv[5], 1, 1000000, iterations) &&
              ReadCount(argv[6], 0, 1024, threads) && ni * nj * nk <= 100000000L;
    for (int k = 7; ok && k < argc; ++k) {
        const std::string arg = argv[k];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (name == "blocks") ok = ReadCount(value.c_str(), 1, ni / 2, a.blocks);
        else if (name == "k5") ok = ReadCount(value.c_str(), 0, 20, a.k5);
        else if (name == "f168") ok = ReadCount(value.c_str(), 0, 100, a.multigrid);
        else if (name == "columns") ok = ReadCount(value.c_str(), 0, 1, a.columns);
        else if (name == "control" && value.find('\n') == std::string::npos) a.lines += value + "\n";
        else ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: flumo_channel_case dir ni nj nk iterations threads [blocks=N] [k5=N] [f168=N] "
                             "[columns=1] [control=LINE ...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    // blocks of nearly equal length; each interface cross-section belongs to both its blocks
    const long blocks = a.blocks, total = ni + blocks - 1;
    long first = 1, largest = 0;
    bool written = true;
    for (long b = 0; b < blocks; ++b) {
        const long count = total / blocks + (b < total % blocks);
        const std::string name = blocks > 1 ? dir + "/unstruc.mpi" + std::to_string(b + 1) : dir + "/unstruc";
        written = written && WriteUnstruc(name, int(count), int(nj), int(nk), int(first), int(ni));
        largest = count > largest ? count : largest;
        first += count - 1;
    }
    if (!written || !WriteControl(dir + "/control", int(largest), int(nj), int(nk), int(iterations), int(threads), a)) {
        std::fprintf(stderr, "flumo_channel_case: cannot write the case into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
