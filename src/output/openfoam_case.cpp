// The OpenFOAM case writer: blockMeshDict with one hex block per cell and the patches of the water
// surface, the inlet, the outlets and the walls, then the six initial fields and the cell levels.
// Vertices are the grid points counted from 0.
#include "output/openfoam_case.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "output/file_names.h"
#include "physics/discharge_groups.h"
#include "sediment/bed_change_grid_nodes.h"

namespace {

constexpr double SplitLimit = 1e10;      // an inlet or outlet level from here on splits nothing
constexpr double PatchArea = 1e-8;       // m2: least area of an inlet or lower outlet face
constexpr double SplitArea = 1e-10;      // m2: least area of the other faces
constexpr const char* Separator = "// * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * //\n\n";
constexpr const char* CaseFiles[] = {"blockMeshDict", "alpha1", "U", "k", "epsilon", "nut", "p_rgh", "levels"};

bool IsCell(int c) { return c >= 1 && c <= NoCells; }
bool IsSurface(int s) { return s >= 1 && s <= NoSurfaces; }
double PointLevel(int p) { return p >= 1 && p <= NoPoints ? Pz[p] : 0.0; }
double FirstCornerLevel(int c) { return PointLevel(Cpoint1[c]); }

// Surfaces listed in a discharge group of the grid file: the inflow and outflow ends, open whether
// or not a flow task has opened them yet (after task U alone they still carry the wall flag).
std::vector<char> InGroup;

void MarkGroupSurfaces()
{
    InGroup.assign(std::size_t(std::max(NoSurfaces, 0)) + 1, 0);
    for (int g = 1; g < MaxDischargeGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        for (int k = 0; k < GroupSurfaceCount(d); ++k)
            if (IsSurface(d.surfaces[k])) InGroup[std::size_t(d.surfaces[k])] = 1;
    }
}

bool IsWall(int s) { return IsSurface(s) && Fflagflow[s] == -1 && !InGroup[std::size_t(s)]; }
bool HasArea(int s, double least) { return IsSurface(s) && Farea[s] > least; }
bool IsOpen(int s, double least) { return HasArea(s, least) && !IsWall(s); }

// The first block's columns: i1 the inflow end, i2 the outflow end, rows j1 and j2 the sides.
struct ColumnRange {
    int i1 = 1, i2 = 0, j1 = 1, j2 = 0;
};

ColumnRange FirstBlockColumns()
{
    if (NoBlocks < 1 || !ColumnLevels) return {};
    const BlockRecord& b = BlockRecords[1];
    return {b.i1, b.i2, b.j1, b.j2};
}

// Calls visit(c) for the cells of column (i, j) from its bottom cell up.
template <class Visit>
void WalkColumn(int i, int j, Visit visit)
{
    for (int c = ColumnBottomCell(i, j), n = 0; IsCell(c) && n < NoCells; c = Ccellt[c], ++n) visit(c);
}

void WriteFace(std::FILE* f, int p1, int p2, int p3, int p4)
{
    std::fprintf(f, "          (%d %d %d %d)\n", p1 - 1, p2 - 1, p3 - 1, p4 - 1);
}

// Cell faces in the corner orders of the dictionary.
void TopFace(std::FILE* f, int c) { WriteFace(f, Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]); }
void BedFace(std::FILE* f, int c) { WriteFace(f, Cpoint4[c], Cpoint3[c], Cpoint2[c], Cpoint1[c]); }
void WestFace(std::FILE* f, int c) { WriteFace(f, Cpoint1[c], Cpoint5[c], Cpoint8[c], Cpoint4[c]); }
void EastFace(std::FILE* f, int c) { WriteFace(f, Cpoint2[c], Cpoint3[c], Cpoint7[c], Cpoint6[c]); }
void SouthWallFace(std::FILE* f, int c) { WriteFace(f, Cpoint1[c], Cpoint2[c], Cpoint6[c], Cpoint5[c]); }
void SouthFreeFace(std::FILE* f, int c) { WriteFace(f, Cpoint1[c], Cpoint5[c], Cpoint6[c], Cpoint2[c]); }
void NorthFace(std::FILE* f, int c) { WriteFace(f, Cpoint4[c], Cpoint8[c], Cpoint7[c], Cpoint3[c]); }
// Group and wall surfaces: inlet and walls reversed, outlets as stored.
void ReversedSurface(std::FILE* f, int s) { WriteFace(f, Fpoint4[s], Fpoint3[s], Fpoint2[s], Fpoint1[s]); }
void StoredSurface(std::FILE* f, int s) { WriteFace(f, Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]); }

bool FromGroups() { return OpenFoamPatchMode == 2; }
bool HasFreeSides() { return OpenFoamPatchMode == 1; }
bool SplitsInlet() { return OpenFoamInletLevel < SplitLimit; }
bool HasUpperOutlet() { return OpenFoamOutletLevel < SplitLimit; }

// The first comment line of every file, with the file's word in it ("grid", "alpha1", ...).
void WriteTitleLine(std::FILE* f, const char* word)
{
    std::fprintf(f, "/* OpenFOAM %s file from FLUMO 2 %s */\n\n", word, OpenFoamTitleText().c_str());
}

// Surfaces of a discharge group whose first point lies below (sign -1) or above (+1) `level`.
void WriteGroupFaces(std::FILE* f, int group, double level, int sign, bool reversed)
{
    const DischargeGroup& d = DischargeGroups[group];
    for (int k = 0; k < GroupSurfaceCount(d); ++k) {
        const int s = d.surfaces[k];
        if (!HasArea(s, SplitArea)) continue;
        const double z = PointLevel(Fpoint1[s]);
        if (sign < 0 ? !(z < level) : !(z > level)) continue;
        reversed ? ReversedSurface(f, s) : StoredSurface(f, s);
    }
}

// East faces of the outflow columns below (sign -1) or above (+1) the outlet level.
void WriteOutletColumns(std::FILE* f, const ColumnRange& r, int sign, double least)
{
    for (int j = r.j1; j <= r.j2; ++j)
        WalkColumn(r.i2, j, [&](int c) {
            const double z = FirstCornerLevel(c);
            if ((sign < 0 ? z < OpenFoamOutletLevel : z > OpenFoamOutletLevel) && IsOpen(Csurfe[c], least))
                EastFace(f, c);
        });
}

void OpenPatch(std::FILE* f, const char* line) { std::fprintf(f, "        %s\n        (\n", line); }
void ClosePatch(std::FILE* f) { std::fprintf(f, "        )\n"); }

void WriteFreeSurface(std::FILE* f)
{
    OpenPatch(f, "symmetry freeSurface");   // a computed surface is not planar
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellt[c] == 0) TopFace(f, c);
    ClosePatch(f);
}

void WriteInlet(std::FILE* f, const ColumnRange& r)
{
    OpenPatch(f, "patch inlet");
    if (FromGroups()) WriteGroupFaces(f, 1, OpenFoamInletLevel, -1, true);
    else
        for (int j = r.j1; j <= r.j2; ++j)
            WalkColumn(r.i1, j, [&](int c) {
                if (FirstCornerLevel(c) < OpenFoamInletLevel && IsOpen(Csurfw[c], PatchArea)) WestFace(f, c);
            });
    ClosePatch(f);
}

void WriteOutlets(std::FILE* f, const ColumnRange& r)
{
    OpenPatch(f, "patch outlet1");
    if (FromGroups()) WriteGroupFaces(f, 2, OpenFoamOutletLevel, -1, false);
    else WriteOutletColumns(f, r, -1, PatchArea);
    ClosePatch(f);
    if (!HasUpperOutlet()) return;
    OpenPatch(f, "patch outlet2");
    if (FromGroups()) WriteGroupFaces(f, 2, OpenFoamOutletLevel, 1, false);
    else WriteOutletColumns(f, r, 1, SplitArea);
    ClosePatch(f);
}

void WriteWalls(std::FILE* f, const ColumnRange& r)
{
    OpenPatch(f, "wall fixedBedSides ");
    if (FromGroups()) {
        for (int s = 1; s <= NoSurfaces; ++s)
            if (IsWall(s)) ReversedSurface(f, s);
        ClosePatch(f);
        return;
    }
    for (int i = r.i1; i <= r.i2; ++i)
        for (int j = r.j1; j <= r.j2; ++j) {
            const int bottom = ColumnBottomCell(i, j);
            if (bottom == 0) continue;
            BedFace(f, bottom);
            // with the side patch, the sides of the first block are free, not wall
            const bool south = !(HasFreeSides() && j == r.j1), north = !(HasFreeSides() && j == r.j2);
            WalkColumn(i, j, [&](int c) {
                if (south && IsWall(Csurfs[c])) SouthWallFace(f, c);
                if (north && IsWall(Csurfn[c])) NorthFace(f, c);
            });
        }
    if (SplitsInlet())                    // the inflow end above the inlet is wall
        for (int j = r.j1; j <= r.j2; ++j)
            WalkColumn(r.i1, j, [&](int c) {
                if (FirstCornerLevel(c) > OpenFoamInletLevel && HasArea(Csurfw[c], SplitArea)) WestFace(f, c);
            });
    ClosePatch(f);
}

// Both side walls of the first block: south faces of row j1, north faces of row j2.
void WriteFreeSides(std::FILE* f, const ColumnRange& r)
{
    if (!HasFreeSides()) return;
    OpenPatch(f, "symmetry freeSides ");
    for (int i = r.i1; i <= r.i2; ++i)
        WalkColumn(i, r.j1, [&](int c) {
            if (HasArea(Csurfs[c], SplitArea)) SouthFreeFace(f, c);
        });
    for (int i = r.i1; i <= r.i2; ++i)
        WalkColumn(i, r.j2, [&](int c) {
            if (HasArea(Csurfn[c], SplitArea)) NorthFace(f, c);
        });
    ClosePatch(f);
}

void WriteBlockMeshDict(std::FILE* f)
{
    WriteTitleLine(f, "grid");
    std::fprintf(f, "FoamFile \n{\n    version      2.0;\n    format       ascii;\n\n");
    std::fprintf(f, "    root         %c%c;\n", '"', '"');
    std::fprintf(f, "    case         %c%c;\n", '"', '"');
    std::fprintf(f, "    instance     %c%c;\n", '"', '"');
    std::fprintf(f, "    local        %c%c;\n\n", '"', '"');
    std::fprintf(f, "    class        dictionary;\n    object       blockMeshDict;\n}\n\n%s", Separator);
    std::fprintf(f, "convertToMeters 1.0;\n\n");

    std::fprintf(f, "vertices        \n(\n");
    for (int p = 1; p <= NoPoints; ++p) std::fprintf(f, "     (%lf %lf %lf)\n", Px[p], Py[p], Pz[p]);
    std::fprintf(f, ");\n\n");
    std::fprintf(f, "blocks      \n(\n");
    for (int c = 1; c <= NoCells; ++c)
        std::fprintf(f, "     hex (%d %d %d %d %d %d %d %d)  (1 1 1) simpleGrading (1 1 1)\n", Cpoint1[c] - 1,
                     Cpoint2[c] - 1, Cpoint3[c] - 1, Cpoint4[c] - 1, Cpoint5[c] - 1, Cpoint6[c] - 1, Cpoint7[c] - 1,
                     Cpoint8[c] - 1);
    std::fprintf(f, ");\n\n");
    std::fprintf(f, "edges \n(\n);\n\npatches    \n(\n");

    const ColumnRange r = FirstBlockColumns();
    WriteFreeSurface(f);
    WriteInlet(f, r);
    WriteOutlets(f, r);
    WriteWalls(f, r);
    WriteFreeSides(f, r);
    std::fprintf(f, ");\n\nmergePatchPairs\n(\n);\n\n\n\n");
    std::fprintf(f, "//**************************************************************//\n\n");
}

// One boundary condition: its type, and the inlet value and value lines when given.
struct Condition {
    const char* type;
    const char* value = nullptr;
    const char* inletValue = nullptr;
};

// A field file: object and class, dimensions, internal field (nullptr: the alpha1 list) and the
// conditions of the walls, the inlet and the outlets.
struct FieldFile {
    const char* object;
    bool vector;
    const char* dimensions;
    const char* internal;
    Condition walls, inlet, outlets;
};

const FieldFile Alpha1{"alpha1", false, "[0 0 0 0 0 0 0]", nullptr,
                       {"zeroGradient"}, {"inletOutlet", "1", "1"}, {"zeroGradient"}};
const FieldFile U{"U", true, "[0 1 -1 0 0 0 0]", "(0.01 0 0)",
                  {"fixedValue", "(0 0 0)"}, {"fixedValue", "(0.3 0 0)"}, {"fixedValue", "(0.3 0 0)"}};
const FieldFile K{"k", false, "[0 2 -2 0 0 0 0]", "0.375",
                  {"kqRWallFunction", "0.375"}, {"fixedValue", "0.375"}, {"zeroGradient"}};
const FieldFile Epsilon{"epsilon", false, "[0 2 -3 0 0 0 0]", "14.0",
                        {"epsilonWallFunction", "0.375"}, {"fixedValue", "14.0"}, {"zeroGradient"}};
const FieldFile Nut{"nut", false, "[0 2 -1 0 0 0 0]", "0",
                    {"nutkWallFunction", "0"}, {"calculated", "0"}, {"calculated", "0"}};
const FieldFile PRgh{"p_rgh", false, "[1 -1 -2 0 0 0 0]", "0",
                     {"buoyantPressure", "0"}, {"buoyantPressure", "0"}, {"buoyantPressure", "0"}};

void WriteEntry(std::FILE* f, const char* patch, const Condition& k)
{
    std::fprintf(f, "    %s\n    {\n        type            %s;\n", patch, k.type);
    if (k.inletValue) std::fprintf(f, "        inletValue      uniform %s;\n", k.inletValue);
    if (k.value) std::fprintf(f, "        value           uniform %s;\n", k.value);
    std::fprintf(f, "    }\n");
}

// The water surface and, in mode 1, the side patch: symmetric conditions without values.
void WriteSymmetricEntries(std::FILE* f)
{
    WriteEntry(f, "freeSurface", {"symmetry"});
    if (HasFreeSides()) WriteEntry(f, "freeSides", {"symmetry"});
}

// U lists the water surface first, every other field after the walls.
void WriteBoundaryField(std::FILE* f, const FieldFile& field)
{
    std::fprintf(f, "boundaryField\n{\n");
    if (field.vector) WriteSymmetricEntries(f);
    WriteEntry(f, "fixedBedSides", field.walls);
    if (!field.vector) WriteSymmetricEntries(f);
    WriteEntry(f, "inlet", field.inlet);
    WriteEntry(f, "outlet1", field.outlets);
    if (HasUpperOutlet()) WriteEntry(f, "outlet2", field.outlets);
    std::fprintf(f, "    defaultFaces\n    {\n        type            empty;\n    }\n}\n");
    std::fprintf(f, "\n%s", Separator);
}

void WriteFieldHeader(std::FILE* f, const FieldFile& field)
{
    std::fprintf(f, "FoamFile \n{\n    version      2.0;\n    format       ascii;\n");
    std::fprintf(f, "    class        %s;\n", field.vector ? "volVectorField" : "volScalarField");
    if (!field.vector) std::fprintf(f, "    location     %c0%c;\n", '"', '"');
    std::fprintf(f, "    object       %s;\n}\n\n%s", field.object, Separator);
    std::fprintf(f, "dimensions      %s;\n\n", field.dimensions);
}

void WriteUniformField(std::FILE* f, const FieldFile& field)
{
    WriteTitleLine(f, field.object);
    WriteFieldHeader(f, field);
    std::fprintf(f, "internalField   uniform %s;\n\n", field.internal);
    WriteBoundaryField(f, field);
}

// Highest centre of the bottom cells plus the half height of cell 1, m.
double FillingLevel()
{
    double level = -1e20;
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellb[c] == 0 && Czcenter[c] > level) level = Czcenter[c];
    return level + (NoCells >= 1 ? Ckdist[1] : 0.0);
}

// 1 for a cell in the lower half of the numbering whose centre lies below the filling level.
void WriteAlpha1(std::FILE* f)
{
    const double level = FillingLevel();
    WriteTitleLine(f, "alpha1");
    WriteFieldHeader(f, Alpha1);
    std::fprintf(f, "internalField   nonuniform List<scalar>\n%d\n(", NoCells);
    for (int c = 1; c <= NoCells; ++c) std::fputs(c < NoCells / 2 && Czcenter[c] < level ? "\n1" : "\n0", f);
    std::fprintf(f, ")\n;\n\n");
    WriteBoundaryField(f, Alpha1);
}

// Horizontal area vectors of the inflow and outflow ends of the first block, m2, whatever the
// wall flags and areas of their faces.
struct EndAreas {
    double inletX = 0.0, inletY = 0.0, lowerX = 0.0, lowerY = 0.0, upperX = 0.0, upperY = 0.0;
};

EndAreas FirstBlockEndAreas()
{
    EndAreas a;
    const ColumnRange r = FirstBlockColumns();
    for (int j = r.j1; j <= r.j2; ++j) {
        WalkColumn(r.i1, j, [&](int c) {
            const int s = Csurfw[c];
            if (IsSurface(s) && FirstCornerLevel(c) < OpenFoamInletLevel) a.inletX += Fareax[s], a.inletY += Fareay[s];
        });
        WalkColumn(r.i2, j, [&](int c) {
            const int s = Csurfe[c];
            if (!IsSurface(s)) return;
            const double z = FirstCornerLevel(c);
            if (z < OpenFoamOutletLevel) a.lowerX += Fareax[s], a.lowerY += Fareay[s];
            if (z > OpenFoamOutletLevel) a.upperX += Fareax[s], a.upperY += Fareay[s];
        });
    }
    return a;
}

void WriteVelocity(std::FILE* f, const EndAreas& a)
{
    WriteTitleLine(f, "U");
    std::fprintf(f, "/* Inlet area_x: %lf m2, area_y: %lf m2 */\n", a.inletX, a.inletY);
    std::fprintf(f, "/* Outlet area1_x: %lf m2, outlet area1_y: %lf m2 (lower) */\n", a.lowerX, a.lowerY);
    std::fprintf(f, "/* Outlet area2_x: %lf m2, outlet area2_y: %lf m2 (upper) */\n", a.upperX, a.upperY);
    std::fprintf(f, "/* Use the area information when giving the velocities in the inlet and outlet */\n");
    std::fprintf(f, "/* sections below, by computing the velocity as discharge divided by area.     */\n\n");
    WriteFieldHeader(f, U);
    std::fprintf(f, "internalField   uniform %s;\n\n", U.internal);
    WriteBoundaryField(f, U);
}

void WriteLevels(std::FILE* f)
{
    std::fprintf(f, "Cell no.     levels[m]\n");
    for (int c = 1; c <= NoCells; ++c) std::fprintf(f, "%d    %lf\n", c, Czcenter[c]);
}

// Opens `name`, lets `write` fill it and puts it in place; a file that cannot be opened or
// written ends the process with -3, the files written before stay.
template <class Write>
void WriteCaseFile(const char* name, Write write)
{
    ReplacingOutputFile file;
    OpenOutputOrExit(file, name, false, name);
    write(file.Handle());
    CommitOutputOrExit(file);
}

}  // namespace

std::string OpenFoamTitleText()
{
    const char* text = Title + 1;
    const std::size_t n = strnlen(text, TitleLength - 1);
    std::string title;
    for (std::size_t k = 0; k < n; ++k) {
        if (text[k] == '/' && k > 0 && text[k - 1] == '*') title += ' ';
        title += text[k];
    }
    return title;
}

void WriteOpenFoamCase()
{
    bool writes = true;
    for (const char* name : CaseFiles) writes = WritesFile(false, name) && writes;
    if (!writes) return;

    MarkGroupSurfaces();
    WriteCaseFile("blockMeshDict", WriteBlockMeshDict);
    WriteCaseFile("alpha1", WriteAlpha1);
    const EndAreas areas = FirstBlockEndAreas();
    WriteCaseFile("U", [&](std::FILE* f) { WriteVelocity(f, areas); });
    for (const FieldFile* field : {&K, &Epsilon, &Nut, &PRgh})
        WriteCaseFile(field->object, [&](std::FILE* f) { WriteUniformField(f, *field); });
    WriteCaseFile("levels", WriteLevels);
}
