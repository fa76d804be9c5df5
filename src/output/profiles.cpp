// Interpolated profiles, cross-section discharge and vertical sections at the points of interpol.
// Each point takes the nearest top cell g (measured to its first corner), the cells s south of g,
// w west of g and sw south of w (or west of s), weighted by 1 / (distance to the centre + 1e-6).
#include "output/profiles.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/letter_file_scanner.h"
#include "frame/log.h"
#include "output/file_names.h"
#include "output/paraview_unstructured.h"

namespace {

constexpr double SearchDistance = 10000.0;   // m: farther cells and columns are not found

enum class InterpolFile { NotRead, Missing, Read };
InterpolFile InterpolState = InterpolFile::NotRead;
double InterpolPointsX[MaxInterpolPoints];
double InterpolPointsY[MaxInterpolPoints];
int InterpolPointCount = 0;

bool IsCell(int c) { return c >= 1 && c <= NoCells; }

std::string ReadWholeTextFile(std::FILE* f)
{
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    return text;
}

// True when the word nan, inf or infinity (any case, after white space and a sign) stands at s.
static bool NonFiniteWordAt(const char* s)
{
    while (std::isspace((unsigned char)*s)) ++s;
    if (*s == '+' || *s == '-') ++s;
    char word[16] = "";
    int n = 0;
    while (n < 15 && std::isalpha((unsigned char)s[n])) word[n] = s[n], ++n;
    word[n] = '\0';
    return IsNonFiniteWord(word);
}

// Every capital M of the file followed by two numbers is a point "x y"; other characters, and an
// M of the text that starts no point, are passed over. The whole file is read; more points than
// the table holds, or a point that is not finite or beyond 1e30, end the run.
bool LoadInterpolPoints()
{
    if (InterpolState == InterpolFile::Read) return true;
    if (InterpolState == InterpolFile::Missing) return false;
    std::FILE* f = std::fopen("interpol", "r");
    if (!f) {
        AppendToLog("Warning: Have not been able to open interpol file\n\n");
        InterpolState = InterpolFile::Missing;
        return false;
    }
    const std::string text = ReadWholeTextFile(f);
    std::fclose(f);
    std::vector<double> x, y;
    int line = 1;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == '\n') ++line;
        if (text[pos] != 'M') continue;
        const char* start = text.c_str() + pos + 1;
        const char* afterX = start;
        const char* end = start;
        double px = 0.0, py = 0.0;
        const ScanOutcome ox = ScanNumberInText(start, afterX, px);
        const ScanOutcome oy = ox == ScanOutcome::Read ? ScanNumberInText(afterX, end, py) : ScanOutcome::None;
        if (ox == ScanOutcome::Refused || oy == ScanOutcome::Refused || NonFiniteWordAt(start) ||
            (ox == ScanOutcome::Read && NonFiniteWordAt(afterX)))
            FatalExit(1, nullptr,
                      "Error in the 'interpol' file, line %d: the point of an 'M' is not a finite number within %g"
                      " in magnitude\n",
                      line, MaxInputMagnitude);
        if (oy != ScanOutcome::Read) {   // free text: an M that starts no point is passed over
            AppendToLog("Warning: interpol, line %d: 'M' is not followed by the x and y of a point, passed over\n",
                        line);
            continue;
        }
        for (const char* c = start; c < end; ++c)
            if (*c == '\n') ++line;
        pos = std::size_t(end - text.c_str()) - 1;
        x.push_back(px);
        y.push_back(py);
    }
    if (x.size() > std::size_t(MaxInterpolPoints))
        FatalExit(1, nullptr, "Error in interpol: %zu points, at most %d points are accepted\n", x.size(),
                  MaxInterpolPoints);
    InterpolPointCount = int(x.size());
    for (int k = 0; k < InterpolPointCount; ++k) InterpolPointsX[k] = x[k], InterpolPointsY[k] = y[k];
    AppendToLog("Have read %d M data sets from the interpol file\n", InterpolPointCount);
    InterpolState = InterpolFile::Read;
    return true;
}

// The four cells g, s, w, sw around a point and their weights (0 for a missing cell).
struct Surrounding {
    bool found = false;
    int cell[4] = {0, 0, 0, 0};
    double weight[4] = {0, 0, 0, 0};
};

Surrounding FindSurroundingCells(double x, double y)
{
    Surrounding s;
    double best = SearchDistance;
    int g = 0;
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] != 0) continue;
        const int p = Cpoint1[c];
        if (p < 1 || p > NoPoints) continue;
        const double d = std::hypot(Px[p] - x, Py[p] - y);
        if (d < best) best = d, g = c;
    }
    if (g == 0) return s;
    const int south = IsCell(Ccells[g]) ? Ccells[g] : 0, west = IsCell(Ccellw[g]) ? Ccellw[g] : 0;
    int sw = west ? Ccells[west] : 0;
    if (!IsCell(sw)) sw = south ? Ccellw[south] : 0;
    if (!IsCell(sw)) sw = 0;
    const int cells[4] = {g, south, west, sw};
    s.found = true;
    for (int k = 0; k < 4; ++k) {
        s.cell[k] = cells[k];
        if (cells[k]) s.weight[k] = 1.0 / (std::hypot(Cxcenter[cells[k]] - x, Cycenter[cells[k]] - y) + 1e-6);
    }
    return s;
}

// The structured column whose centre is nearest to (x, y), within the search distance.
bool FindNearestColumn(double x, double y, int& ci, int& cj)
{
    double best = SearchDistance;
    bool found = false;
    for (int i = 2; i <= NoGridLinesI; ++i)
        for (int j = 2; j <= NoGridLinesJ; ++j) {
            const double cx = 0.25 * (GridX[i][j] + GridX[i - 1][j] + GridX[i - 1][j - 1] + GridX[i][j - 1]);
            const double cy = 0.25 * (GridY[i][j] + GridY[i - 1][j] + GridY[i - 1][j - 1] + GridY[i][j - 1]);
            const double d = std::hypot(cx - x, cy - y);
            if (d < best) best = d, ci = i, cj = j, found = true;
        }
    return found;
}

// The searches of one call, done when first needed; a point found nowhere is warned about once.
class PointSearch {
public:
    PointSearch() : cells_(std::size_t(InterpolPointCount)), done_(std::size_t(InterpolPointCount), false) {}

    const Surrounding& At(int k)
    {
        if (!done_[k]) {
            cells_[k] = FindSurroundingCells(InterpolPointsX[k], InterpolPointsY[k]);
            done_[k] = true;
            if (!cells_[k].found) Warn(k, "top cell");
        }
        return cells_[k];
    }

    void Warn(int k, const char* what)
    {
        AppendToLog("Warning: interpol point %d (%lf, %lf) has no %s within %.0lf m; no values are written for it\n",
                    k + 1, InterpolPointsX[k], InterpolPointsY[k], what, SearchDistance);
    }

private:
    std::vector<Surrounding> cells_;
    std::vector<bool> done_;
};

// The four columns of a point walked down from their top cells, one cell per level; a column
// whose bottom cell has been used drops out with weight 0.
struct ColumnWalk {
    int cell[4];
    double weight[4];

    explicit ColumnWalk(const Surrounding& s)
    {
        for (int k = 0; k < 4; ++k) cell[k] = s.cell[k], weight[k] = s.cell[k] ? s.weight[k] : 0.0;
    }
    double WeightSum() const { return weight[0] + weight[1] + weight[2] + weight[3]; }
    template <class F>
    double WeightedSum(F value) const
    {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k)
            if (weight[k] > 0.0) sum += weight[k] * value(cell[k]);
        return sum;
    }
    void Down()
    {
        for (int k = 0; k < 4; ++k) {
            if (weight[k] <= 0.0) continue;
            cell[k] = IsCell(Ccellb[cell[k]]) ? Ccellb[cell[k]] : 0;
            if (!cell[k]) weight[k] = 0.0;
        }
    }
};

double Speed(int c) { return std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]); }

// Profile lines from the top cells down until every column has dropped out, NoLevels + 1 at most.
template <class Line>
void WriteProfileLines(std::FILE* f, const Surrounding& s, Line line)
{
    ColumnWalk walk(s);
    for (int n = 0; n <= NoLevels; ++n) {
        const double sum = walk.WeightSum();
        if (sum <= 0.0) break;
        line(f, [&walk, sum](auto value) { return walk.WeightedSum(value) / sum; });
        walk.Down();
    }
}

void WriteCellLine(std::FILE* f, double x, double y, const Surrounding& s)
{
    std::fprintf(f, "M %lf %lf %d %d %d %d %lf %lf %lf %lf\n", x, y, s.cell[0], s.cell[1], s.cell[2], s.cell[3],
                 s.weight[0], s.weight[1], s.weight[2], s.weight[3]);
}

// Z line: bed and water level weighted over the four corner nodes of the nearest column.
void WriteLevelLine(std::FILE* f, int k, PointSearch& search)
{
    const double x = InterpolPointsX[k], y = InterpolPointsY[k];
    int ci = 0, cj = 0;
    if (!FindNearestColumn(x, y, ci, cj)) {
        search.Warn(k, "column centre");
        return;
    }
    const int nodes[4][2] = {{ci, cj}, {ci - 1, cj}, {ci - 1, cj - 1}, {ci, cj - 1}};
    double sum = 0.0, bed = 0.0, water = 0.0;
    for (const auto& n : nodes) {
        const double dx = GridX[n[0]][n[1]] - x, dy = GridY[n[0]][n[1]] - y;
        const double w = 1.0 / std::sqrt(dx * dx + dy * dy + 1e-20);
        sum += w;
        bed += w * ColumnLevels[n[0]][n[1]][1];
        water += w * ColumnLevels[n[0]][n[1]][NoLevels];
    }
    std::fprintf(f, "Z %lf %lf %lf %lf\n", x, y, bed / (sum + 1e-20), water / (sum + 1e-20));
}

// N line: the weighted speed of the four top cells, 0 unless all four lie within 4 Cidist of g.
void WriteSpeedLine(std::FILE* f, double x, double y, const Surrounding& s)
{
    bool near = true;
    for (int k = 0; k < 4; ++k)
        if (s.cell[k] == 0 || s.weight[k] < 1.0 / (4.0 * Cidist[s.cell[0]])) near = false;
    double speed = 0.0;
    if (near) {
        const ColumnWalk walk(s);
        speed = walk.WeightedSum(Speed) / walk.WeightSum();
    }
    std::fprintf(f, "N %lf %lf %lf\n", x, y, speed);
}

void WritePointProfile(std::FILE* f, int k, PointSearch& search)
{
    const int m = OutputSwitches[10], code = OutputCode;
    const double x = InterpolPointsX[k], y = InterpolPointsY[k];
    if (code == 4 || m == 4) {
        WriteLevelLine(f, k, search);
        return;
    }
    if (!(code > 1 || InterresMode > 0 || m > 1)) return;
    const Surrounding& s = search.At(k);
    if (!s.found) return;
    if (code == 2 || m == 2) {
        WriteCellLine(f, x, y, s);
        WriteProfileLines(f, s, [](std::FILE* out, auto mean) {
            std::fprintf(out, "%lf %lf %lf %lf %lf %lf\n", mean([](int c) { return Czcenter[c]; }),
                         mean([](int c) { return Cu[c]; }), mean([](int c) { return Cv[c]; }),
                         mean([](int c) { return Cw[c]; }), mean([](int c) { return Ck[c]; }),
                         mean([](int c) { return Ceps[c]; }));
        });
    } else if (code == 3 || m == 3) {
        std::fprintf(f, "Q %lf %lf\n", x, y);
        WriteProfileLines(f, s, [](std::FILE* out, auto mean) {
            std::fprintf(out, "%lf", mean([](int c) { return Czcenter[c]; }));
            for (int q = 0; Ccomp && q < NoComponents; ++q)
                std::fprintf(out, " %e", mean([q](int c) { return Ccomp[q][c]; }));
            std::fprintf(out, "\n");
        });
    } else if (code == 6 || m == 6) {
        std::fprintf(f, "C %lf %lf\n", x, y);
        WriteProfileLines(f, s, [](std::FILE* out, auto mean) {
            std::fprintf(out, "%lf", mean([](int c) { return Czcenter[c]; }));
            for (int n = 0; n <= NoSizes; ++n) std::fprintf(out, " %e", mean([n](int c) { return conc[n][c]; }));
            std::fprintf(out, "\n");
        });
    } else if (code == 5 || m == 5) {
        WriteSpeedLine(f, x, y, s);
    } else if (InterresMode == 101 || m == 16) {
        WriteCellLine(f, x, y, s);
        WriteProfileLines(f, s, [](std::FILE* out, auto mean) {
            std::fprintf(out, "%lf %lf %lf %lf %lf %lf ", mean([](int c) { return Czcenter[c]; }),
                         mean([](int c) { return Cu[c]; }), mean([](int c) { return Cv[c]; }),
                         mean([](int c) { return Cw[c]; }), mean([](int c) { return Ck[c]; }),
                         mean([](int c) { return Ceps[c]; }));
            for (int n = 1; n <= NoSizes; ++n) std::fprintf(out, " %e", mean([n](int c) { return conc[n][c]; }));
            std::fprintf(out, " %lf\n", mean([](int c) { return 2.0 * Ckdist[c]; }));
        });
    }
}

void WriteProfileFile(PointSearch& search)
{
    const std::string name = NextFreeSeriesFileName("interres.", 3);
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    if (InterresMode == 101 || OutputSwitches[10] == 16)
        std::fprintf(file.Handle(), "Variables: z-coordinate, velocity-x, velocity-y, velocity-z, k, epsilon, "
                                    "sediment sizes, bed cell height\n");
    for (int k = 0; k < InterpolPointCount; ++k) WritePointProfile(file.Handle(), k, search);
    CommitOutputOrExit(file);
}

// interres14: per point but the last, the depth-integrated velocity normal to the polyline, m2/s.
void WriteCrossSectionDischarge(PointSearch& search)
{
    const bool series = ResultSeriesMode();
    const std::string name = series ? NextFreeSeriesFileName("interres14.", 3) : "interres14";
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    std::FILE* f = file.Handle();
    const int last = InterpolPointCount - 2;
    const double* px = InterpolPointsX;
    const double* py = InterpolPointsY;
    for (int j = 0; j <= last; ++j) {
        const Surrounding& s = search.At(j);
        if (!s.found) continue;
        double dx, dy;
        if (j == 0) dx = px[1] - px[0], dy = py[1] - py[0];
        else if (j == last) dx = px[j] - px[j - 1], dy = py[j] - py[j - 1];
        else dx = 0.5 * (px[j + 1] - px[j - 1]), dy = 0.5 * (py[j + 1] - py[j - 1]);
        const double length = std::hypot(dx, dy) + 1e-20;
        const double nx = dy / length, ny = -dx / length;
        std::fprintf(f, "Q %lf %lf ", px[j], py[j]);
        ColumnWalk walk(s);
        double sum = 0.0;
        for (int n = 0; n <= NoLevels; ++n) {
            const double weights = walk.WeightSum();
            sum += walk.WeightedSum([nx, ny](int c) { return (nx * Cu[c] + ny * Cv[c]) * Ckdist[c]; }) /
                   (weights + 1e-20);
            walk.Down();
        }
        std::fprintf(f, "%lf\n", 2.0 * std::fabs(sum));
    }
    CommitOutputOrExit(file);
}

// One vertical of a section, levels 0..NoLevels: the water surface over the top cells, then the
// cell centres from the top down, each column staying at its bottom cell; once g has used its
// bottom cell the level is lowered by W_g Ckdist[g] (the bed). Velocities take the weights that
// drop to 0 below a column's bottom cell, concentrations the fixed weights.
struct SectionVertical {
    std::vector<double> z, speed;
    std::vector<std::vector<double>> conc;
};

SectionVertical SectionValues(const Surrounding& s, bool concentrations)
{
    SectionVertical v;
    const int levels = NoLevels + 1;
    v.z.resize(levels);
    v.speed.resize(levels);
    if (concentrations) v.conc.assign(std::size_t(NoSizes) + 1, std::vector<double>(levels));
    int cell[4];
    bool used[4];
    double fixed = 0.0;
    for (int k = 0; k < 4; ++k) cell[k] = s.cell[k], used[k] = false, fixed += s.cell[k] ? s.weight[k] : 0.0;
    for (int level = 0; level < levels; ++level) {
        double z = 0.0, speed = 0.0, moving = 0.0;
        for (int k = 0; k < 4; ++k) {
            if (!cell[k]) continue;
            const int c = cell[k];
            const double w = s.weight[k];
            z += w * (level == 0 ? Czcenter[c] + Ckdist[c] : Czcenter[c]);
            if (!used[k]) speed += w * Speed(c), moving += w;
        }
        if (level > 0 && used[0]) z -= s.weight[0] * Ckdist[cell[0]];
        v.z[level] = z / fixed;
        v.speed[level] = speed / (moving + 1e-20);
        for (std::size_t n = 0; n < v.conc.size(); ++n) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                if (cell[k]) sum += s.weight[k] * conc[n][cell[k]];
            v.conc[n][level] = sum / (fixed + 1e-20);
        }
        if (level == 0) continue;
        for (int k = 0; k < 4; ++k) {
            if (!cell[k] || used[k]) continue;
            if (IsCell(Ccellb[cell[k]])) cell[k] = Ccellb[cell[k]];
            else used[k] = true;
        }
    }
    return v;
}

// ParaView2c.vtk (velocities) or ParaView2cc.vtk (concentrations): a structured grid of the
// levels by the points found by two planes, x the distance along the polyline.
void WriteVerticalSection(bool concentrations, PointSearch& search)
{
    const char* plain = concentrations ? "ParaView2cc.vtk" : "ParaView2c.vtk";
    const std::string name =
        ResultSeriesMode() ? NextFreeSeriesFileName(concentrations ? "pav2cc_" : "pav2c_", 5, ".vtk") : plain;
    std::vector<double> distance;
    std::vector<SectionVertical> verticals;
    double along = 0.0;
    for (int k = 0; k < InterpolPointCount; ++k) {
        if (k > 0) along += std::hypot(InterpolPointsX[k] - InterpolPointsX[k - 1], InterpolPointsY[k] - InterpolPointsY[k - 1]);
        const Surrounding& s = search.At(k);
        if (!s.found) continue;
        distance.push_back(along);
        verticals.push_back(SectionValues(s, concentrations));
    }
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name.c_str());
    std::FILE* f = file.Handle();
    const int levels = NoLevels + 1, points = int(verticals.size());
    std::fprintf(f, "# vtk DataFile Version 2.0\n");
    std::fprintf(f, "FLUMO 1 %.78s \n", Title + 1);
    std::fprintf(f, "ASCII\n");
    std::fprintf(f, "DATASET STRUCTURED_GRID\n");
    std::fprintf(f, "DIMENSIONS %d %d %d\n", levels, points, 2);
    std::fprintf(f, "POINTS %d double\n", levels * points * 2);
    int replaced = 0;
    for (const double plane : {0.0, 0.01})
        for (int k = 0; k < points; ++k)
            for (int level = 0; level < levels; ++level)
                std::fprintf(f, "%lf %lf %lf\n", distance[k], plane, VtkFloatValue(verticals[k].z[level], replaced));
    std::fprintf(f, "\nPOINT_DATA %d\n", levels * points * 2);
    auto writeBlock = [&](const char* format, auto values) {
        for (int plane = 0; plane < 2; ++plane)
            for (int k = 0; k < points; ++k) {
                for (int level = 0; level < levels; ++level)
                    std::fprintf(f, format, VtkFloatValue(values(verticals[k])[level], replaced));
                std::fprintf(f, "\n");
            }
    };
    if (!concentrations) {
        std::fprintf(f, "SCALARS Velocities float\n");
        std::fprintf(f, "LOOKUP_TABLE default\n");
        writeBlock("%lf ", [](const SectionVertical& v) -> const std::vector<double>& { return v.speed; });
    } else {
        for (int n = 0; n <= NoSizes; ++n) {
            std::fprintf(f, "SCALARS Concentrations_%d float\n", n);
            std::fprintf(f, "LOOKUP_TABLE default\n");
            writeBlock("%le ", [n](const SectionVertical& v) -> const std::vector<double>& { return v.conc[n]; });
        }
    }
    if (replaced > 0)
        AppendToLog("Warning: %d values in %s are not numbers or beyond the float range; written as 0 or the "
                    "largest float\n",
                    replaced, name.c_str());
    CommitOutputOrExit(file);
}

}  // namespace

void WriteInterpolatedResults(int /*request*/)
{
    // single names: rank 0 writes them from its own block; without interpol there is nothing to skip
    if (ProcessRank > 0 && access("interpol", F_OK) != 0) return;
    if (!WritesFile(false, "interres")) return;
    if (!LoadInterpolPoints()) return;
    PointSearch search;
    WriteProfileFile(search);
    if (OutputCode == 14) WriteCrossSectionDischarge(search);
    if (OutputCode == 12) WriteVerticalSection(false, search);
    if (OutputCode == 16) WriteVerticalSection(true, search);
}

void ForgetInterpolPoints()
{
    InterpolState = InterpolFile::NotRead;
    InterpolPointCount = 0;
}
