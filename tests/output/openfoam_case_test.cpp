// The OpenFOAM case writer on box channels: the files of one cell against hand-written files, the
// patches of a 2 x 1-column channel in their corner orders, a structural check of the written
// dictionaries (vertices, faces, patches covering the boundary, field entries), and, where
// OpenFOAM is installed, blockMesh, checkMesh and foamToVTK reading the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/metric.h"
#include "output/foam_dictionary.h"
#include "output/openfoam_case.h"
#include "output/output_fixture.h"

namespace {

using Face = std::array<int, 4>;
using Faces = std::vector<Face>;

const char* const CaseFiles[] = {"blockMeshDict", "alpha1", "U", "k", "epsilon", "nut", "p_rgh", "levels"};
const char* const FieldFiles[] = {"alpha1", "U", "k", "epsilon", "nut", "p_rgh"};

// Cell faces in the dictionary's corner orders, counted from 0.
enum class Side { Top, Bed, West, East, SouthWall, SouthFree, North };

Face CellFace(Side side, int c)
{
    const int p[8] = {Cpoint1[c] - 1, Cpoint2[c] - 1, Cpoint3[c] - 1, Cpoint4[c] - 1,
                      Cpoint5[c] - 1, Cpoint6[c] - 1, Cpoint7[c] - 1, Cpoint8[c] - 1};
    switch (side) {
    case Side::Top: return {p[4], p[5], p[6], p[7]};
    case Side::Bed: return {p[3], p[2], p[1], p[0]};
    case Side::West: return {p[0], p[4], p[7], p[3]};
    case Side::East: return {p[1], p[2], p[6], p[5]};
    case Side::SouthWall: return {p[0], p[1], p[5], p[4]};
    case Side::SouthFree: return {p[0], p[4], p[5], p[1]};
    case Side::North: return {p[3], p[7], p[6], p[2]};
    }
    return {};
}

Face SurfaceFace(int s, bool reversed)
{
    if (reversed) return {Fpoint4[s] - 1, Fpoint3[s] - 1, Fpoint2[s] - 1, Fpoint1[s] - 1};
    return {Fpoint1[s] - 1, Fpoint2[s] - 1, Fpoint3[s] - 1, Fpoint4[s] - 1};
}

Faces GroupFaces(int g, bool reversed)
{
    Faces faces;
    for (int k = 0; k < DischargeGroups[g].noSurfaces; ++k) faces.push_back(SurfaceFace(DischargeGroups[g].surfaces[k], reversed));
    return faces;
}

Faces WallSurfaceFaces()
{
    Faces faces;
    for (int s = 1; s <= NoSurfaces; ++s)
        if (Fflagflow[s] == -1) faces.push_back(SurfaceFace(s, true));
    return faces;
}

// A face as a cycle of corners, the same whichever corner it starts at or way it runs.
Face Canonical(Face f)
{
    Face best = f;
    for (int turn = 0; turn < 2; ++turn) {
        for (int k = 0; k < 4; ++k) {
            std::rotate(f.begin(), f.begin() + 1, f.end());
            best = std::min(best, f);
        }
        std::reverse(f.begin(), f.end());
    }
    return best;
}

// A channel of 6 x 2 columns and 3 layers, 6 m x 2 m x 1.5 m, inflow and outflow groups on its ends.
constexpr BoxChannel Channel{.ni = 6, .nj = 2, .nk = 3, .length = 6.0, .width = 2.0, .depth = 1.5};

struct ChannelCase {
    const char* name;
    int mode, wallMode;
    double outletLevel;
    std::map<std::string, int> faces;    // expected faces per patch
    bool computed = false;               // a sloping surface, and the groups listed as after task U alone
};

const ChannelCase ChannelCases[] = {
    {"mode 0, default levels", 0, 0, 1e20, {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 6}, {"fixedBedSides", 48}}},
    {"mode 0, outlet split", 0, 0, 0.75,
     {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 4}, {"outlet2", 2}, {"fixedBedSides", 48}}},
    {"mode 1, only the bed a wall", 1, 1, 1e20,
     {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 6}, {"fixedBedSides", 12}, {"freeSides", 36}}},
    {"mode 2, outlet split", 2, 0, 0.75,
     {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 4}, {"outlet2", 2}, {"fixedBedSides", 48}}},
    {"mode 0, computed surface, groups not opened", 0, 0, 1e20,
     {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 6}, {"fixedBedSides", 48}}, true},
    {"mode 1, computed surface, every side a wall", 1, 0, 1e20,
     {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 6}, {"fixedBedSides", 12}, {"freeSides", 36}}, true},
    {"mode 2, computed surface, groups not opened", 2, 0, 0.75,
     {{"freeSurface", 12}, {"inlet", 6}, {"outlet1", 4}, {"outlet2", 2}, {"fixedBedSides", 48}}, true},
};

class OpenFoamCaseTest : public OutputTest {
protected:
    // A box channel with inflow group 1 on its first and outflow group 2 on its last cross-section.
    void BuildChannel(const BoxChannel& box)
    {
        for (int g = 1; g <= 2; ++g) {
            DischargeGroup& d = DischargeGroups[g];
            d.type = g == 1 ? 1 : 0;
            d.discharge = 100.0;
            d.xyno = box.nj;
            for (int b = 0; b < box.nj; ++b) {
                d.x[b] = g == 1 ? box.x0 : box.x0 + box.length;
                d.y[b] = (b + 0.5) * box.width / box.nj;
            }
        }
        BuildBoxChannel(box);
        metric();                        // opens the group surfaces that the column index listed
        ASSERT_EQ(box.nj * box.nk, DischargeGroups[1].noSurfaces);
        ASSERT_EQ(box.nj * box.nk, DischargeGroups[2].noSurfaces);
    }
    // The water surface falling 0.05 m per metre to the depth of the box at its outflow end, the
    // layers following it; the group surfaces stay walls, as task U leaves a grid it has read.
    void ComputeSurface(const BoxChannel& box)
    {
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j)
                ColumnLevels[i][j][NoLevels] = box.depth + 0.05 * (box.x0 + box.length - GridX[i][j]);
        ASSERT_EQ(NoCells, FollowSurfaceLevels());
        metric();
        for (int g = 1; g <= 2; ++g)
            for (int k = 0; k < DischargeGroups[g].noSurfaces; ++k) Fflagflow[DischargeGroups[g].surfaces[k]] = -1;
    }
    // The channel of a case written with its mode, wall mode and outlet level.
    void WriteChannelCase(const ChannelCase& k)
    {
        ResetStore();
        WallMode = k.wallMode;
        BuildChannel(Channel);
        if (k.computed) ComputeSurface(Channel);
        OpenFoamPatchMode = k.mode;
        OpenFoamOutletLevel = k.outletLevel;
        WriteOpenFoamCase();
    }

    // Writes the case and reads its block-mesh dictionary back.
    FoamBlockMesh WriteAndRead()
    {
        WriteOpenFoamCase();
        return ReadFoamBlockMesh(dir.Read("blockMeshDict"));
    }
};

// ---------------------------------------------------------------------------------------------
// One cell, 2 m x 1 m x 0.5 m, both levels at -1 m: the inlet and the lower outlet stay empty,
// the west face goes to the wall part above the inlet and the east face to outlet2.

TEST_F(OpenFoamCaseTest, OneCellFilesMatchTheirFormats)
{
    BuildChannel({.ni = 1, .nj = 1, .nk = 1, .length = 2.0, .width = 1.0, .depth = 0.5});
    OpenFoamInletLevel = OpenFoamOutletLevel = -1.0;
    SetTitle("one cell */ box");
    WriteOpenFoamCase();
    for (const char* name : CaseFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Fixture((std::string("openfoam_one_cell/") + name).c_str()), dir.Read(name));
    }
}

// ---------------------------------------------------------------------------------------------
// 2 x 1 columns, 2 cells high, 2 m x 1 m x 1 m: cells 1, 2 in the inflow column, 3, 4 in the
// outflow column, the upper cells' first corners at 0.5 m.

struct PatchCase {
    const char* name;
    std::function<void()> setup;          // after the grid is built
    // the expected patches, in order, from the built grid
    std::function<std::vector<std::pair<std::string, Faces>>(const OpenFoamCaseTest&)> expected;
};

TEST_F(OpenFoamCaseTest, PatchesOfTwoColumns)
{
    const BoxChannel box{.ni = 2, .nj = 1, .nk = 2, .length = 2.0, .width = 1.0, .depth = 1.0};
    auto c = [](int i, int k) { return BoxCell({.ni = 2, .nj = 1, .nk = 2}, i, 1, k); };
    auto top = [&] { return Faces{CellFace(Side::Top, c(1, 2)), CellFace(Side::Top, c(2, 2))}; };
    auto west = [&](std::vector<int> ks) {
        Faces f;
        for (int k : ks) f.push_back(CellFace(Side::West, c(1, k)));
        return f;
    };
    auto east = [&](std::vector<int> ks) {
        Faces f;
        for (int k : ks) f.push_back(CellFace(Side::East, c(2, k)));
        return f;
    };
    // bed, then south and north walls of each cell, column by column
    auto walls = [&](std::vector<int> columns) {
        Faces f;
        for (int i : columns) {
            f.push_back(CellFace(Side::Bed, c(i, 1)));
            for (int k = 1; k <= 2; ++k)
                f.push_back(CellFace(Side::SouthWall, c(i, k))), f.push_back(CellFace(Side::North, c(i, k)));
        }
        return f;
    };
    auto plus = [](Faces a, const Faces& b) { a.insert(a.end(), b.begin(), b.end()); return a; };
    using Expected = std::vector<std::pair<std::string, Faces>>;

    const std::vector<PatchCase> cases = {
        {"default levels: whole ends in inlet and outlet1, no outlet2", [] {},
         [&](const OpenFoamCaseTest&) {
             return Expected{{"freeSurface", top()}, {"inlet", west({1, 2})}, {"outlet1", east({1, 2})},
                             {"fixedBedSides", walls({1, 2})}};
         }},
        {"outlet level at the upper first corner: that face in neither outlet",
         [] { OpenFoamOutletLevel = 0.5; },
         [&](const OpenFoamCaseTest&) {
             return Expected{{"freeSurface", top()}, {"inlet", west({1, 2})}, {"outlet1", east({1})},
                             {"outlet2", {}}, {"fixedBedSides", walls({1, 2})}};
         }},
        {"outlet level between the first corners: split", [] { OpenFoamOutletLevel = 0.25; },
         [&](const OpenFoamCaseTest&) {
             return Expected{{"freeSurface", top()}, {"inlet", west({1, 2})}, {"outlet1", east({1})},
                             {"outlet2", east({2})}, {"fixedBedSides", walls({1, 2})}};
         }},
        {"inlet level at the upper first corner: that face in neither inlet nor wall",
         [] { OpenFoamInletLevel = 0.5; },
         [&](const OpenFoamCaseTest&) {
             return Expected{{"freeSurface", top()}, {"inlet", west({1})}, {"outlet1", east({1, 2})},
                             {"fixedBedSides", walls({1, 2})}};
         }},
        {"inlet level between the first corners: the end above it is wall", [] { OpenFoamInletLevel = 0.25; },
         [&](const OpenFoamCaseTest&) {
             return Expected{{"freeSurface", top()}, {"inlet", west({1})}, {"outlet1", east({1, 2})},
                             {"fixedBedSides", plus(walls({1, 2}), west({2}))}};
         }},
        {"dry outflow column: no faces from it", [] { ColumnLevels[3][2][0] = 0.0; },
         [&](const OpenFoamCaseTest&) {
             return Expected{{"freeSurface", top()}, {"inlet", west({1, 2})}, {"outlet1", {}},
                             {"fixedBedSides", walls({1})}};
         }},
        {"mode 1: the sides in freeSides, south of row j1 then north of row j2, and in no wall patch",
         [] { OpenFoamPatchMode = 1; },
         [&](const OpenFoamCaseTest&) {
             Faces sides;
             for (int i = 1; i <= 2; ++i)
                 for (int k = 1; k <= 2; ++k) sides.push_back(CellFace(Side::SouthFree, c(i, k)));
             for (int i = 1; i <= 2; ++i)
                 for (int k = 1; k <= 2; ++k) sides.push_back(CellFace(Side::North, c(i, k)));
             return Expected{{"freeSurface", top()}, {"inlet", west({1, 2})}, {"outlet1", east({1, 2})},
                             {"fixedBedSides", {CellFace(Side::Bed, c(1, 1)), CellFace(Side::Bed, c(2, 1))}},
                             {"freeSides", sides}};
         }},
        {"mode 2: groups and wall surfaces, whatever the block's columns",
         [] {
             OpenFoamPatchMode = 2;
             OpenFoamOutletLevel = 0.25;
             BlockRecords[1].j1 = 3;           // the first block's range holds no column
         },
         [&](const OpenFoamCaseTest&) {
             const Faces out = GroupFaces(2, false);
             Faces lower, upper;
             for (int k = 0; k < DischargeGroups[2].noSurfaces; ++k)
                 (Pz[Fpoint1[DischargeGroups[2].surfaces[k]]] < 0.25 ? lower : upper).push_back(out[std::size_t(k)]);
             return Expected{{"freeSurface", top()}, {"inlet", GroupFaces(1, true)}, {"outlet1", lower},
                             {"outlet2", upper}, {"fixedBedSides", WallSurfaceFaces()}};
         }},
    };
    for (const PatchCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetStore();
        BuildChannel(box);
        k.setup();
        const FoamBlockMesh mesh = WriteAndRead();
        EXPECT_EQ(NoPoints, mesh.vertices);
        ASSERT_EQ(std::size_t(NoCells), mesh.hexes.size());
        for (int cell = 1; cell <= NoCells; ++cell)
            EXPECT_EQ((std::array<int, 8>{Cpoint1[cell] - 1, Cpoint2[cell] - 1, Cpoint3[cell] - 1, Cpoint4[cell] - 1,
                                          Cpoint5[cell] - 1, Cpoint6[cell] - 1, Cpoint7[cell] - 1, Cpoint8[cell] - 1}),
                      mesh.hexes[std::size_t(cell - 1)]);
        const Expected want = k.expected(*this);
        ASSERT_EQ(want.size(), mesh.patches.size());
        std::vector<std::string> patchNames;
        for (std::size_t p = 0; p < want.size(); ++p) {
            EXPECT_EQ(want[p].first, mesh.patches[p].name);
            EXPECT_EQ(want[p].second, mesh.patches[p].faces) << want[p].first;
            patchNames.push_back(mesh.patches[p].name);
        }
        // the field files have one entry per patch, and defaultFaces last
        std::set<std::string> names(patchNames.begin(), patchNames.end());
        names.insert("defaultFaces");
        for (const char* field : FieldFiles) {
            const std::vector<std::string> entries = FoamFieldPatches(dir.Read(field));
            EXPECT_EQ(names, std::set<std::string>(entries.begin(), entries.end())) << field;
            EXPECT_EQ("defaultFaces", entries.back()) << field;
        }
    }
}

// Mode 1: the side patch is a symmetry patch, and every field file gives it a symmetry entry right
// after the water surface's (U lists the water surface first).
TEST_F(OpenFoamCaseTest, FreeSidesEntriesInModeOne)
{
    BuildChannel({.ni = 2, .nj = 1, .nk = 1, .length = 2.0, .width = 1.0, .depth = 1.0});
    OpenFoamPatchMode = 1;
    WriteOpenFoamCase();
    EXPECT_TRUE(Contains(dir.Read("blockMeshDict"), "        )\n        symmetry freeSides \n        (\n          ("));
    const std::string entry = "    freeSides\n    {\n        type            symmetry;\n    }\n";
    for (const char* field : FieldFiles) {
        SCOPED_TRACE(field);
        const std::vector<std::string> order =
            std::string(field) == "U"
                ? std::vector<std::string>{"freeSurface", "freeSides", "fixedBedSides", "inlet", "outlet1", "defaultFaces"}
                : std::vector<std::string>{"fixedBedSides", "freeSurface", "freeSides", "inlet", "outlet1", "defaultFaces"};
        EXPECT_EQ(order, FoamFieldPatches(dir.Read(field)));
        EXPECT_TRUE(Contains(dir.Read(field), entry));
    }
}

// The U comments sum the area vectors of the first block's ends in every mode, without the wall
// and area tests of the patches; mode 2 keeps them although its patches come from the groups.
TEST_F(OpenFoamCaseTest, EndAreasInTheVelocityFile)
{
    const BoxChannel box{.ni = 2, .nj = 1, .nk = 2, .length = 2.0, .width = 1.0, .depth = 1.0};
    struct AreaCase {
        int mode, wallMode;
        double outletLevel;
        bool emptyRange;
        const char *inlet, *lower, *upper;
    };
    const AreaCase cases[] = {
        {0, 0, 1e20, false, "area_x: 1.000000 m2, area_y: 0.000000", "area1_x: 1.000000 m2, outlet area1_y: 0.000000",
         "area2_x: 0.000000 m2, outlet area2_y: 0.000000"},
        {0, 0, 0.25, false, "area_x: 1.000000", "area1_x: 0.500000", "area2_x: 0.500000"},
        {2, 0, 0.25, false, "area_x: 1.000000", "area1_x: 0.500000", "area2_x: 0.500000"},
        {2, 0, 0.25, true, "area_x: 0.000000", "area1_x: 0.000000", "area2_x: 0.000000"},
    };
    for (const AreaCase& k : cases) {
        SCOPED_TRACE(k.mode);
        ResetStore();
        BuildChannel(box);
        OpenFoamPatchMode = k.mode;
        OpenFoamOutletLevel = k.outletLevel;
        if (k.emptyRange) BlockRecords[1].j1 = 3;
        WriteOpenFoamCase();
        const std::string u = dir.Read("U");
        EXPECT_TRUE(Contains(u, std::string("/* Inlet ") + k.inlet)) << u;
        EXPECT_TRUE(Contains(u, std::string("/* Outlet ") + k.lower)) << u;
        EXPECT_TRUE(Contains(u, std::string("/* Outlet ") + k.upper)) << u;
        if (k.emptyRange) {
            EXPECT_EQ(2u, ReadFoamBlockMesh(dir.Read("blockMeshDict")).patches[1].faces.size());
        }
    }
}

// alpha1 marks a cell filled only below half the cell count: of the four cells only cell 1 (cell 3
// lies as low but is numbered at half the count); levels lists every cell's centre.
TEST_F(OpenFoamCaseTest, Alpha1AndLevelsOfTwoColumns)
{
    BuildChannel({.ni = 2, .nj = 1, .nk = 2, .length = 2.0, .width = 1.0, .depth = 1.0});
    WriteOpenFoamCase();
    EXPECT_TRUE(Contains(dir.Read("alpha1"), "internalField   nonuniform List<scalar>\n4\n(\n1\n0\n0\n0)\n;\n\n"));
    EXPECT_EQ("Cell no.     levels[m]\n1    0.250000\n2    0.750000\n3    0.250000\n4    0.750000\n",
              dir.Read("levels"));
}

// ---------------------------------------------------------------------------------------------
// Structural check of a written case.

// Faults of the case in the working directory; empty when it is sound.
std::vector<std::string> CaseFaults(const std::string& blockMeshDict, const std::function<std::string(const char*)>& read)
{
    std::vector<std::string> faults;
    FoamBlockMesh mesh;
    try {
        mesh = ReadFoamBlockMesh(blockMeshDict);
    } catch (const std::exception& e) {
        return {std::string("blockMeshDict: ") + e.what()};
    }
    auto vertexOk = [&](int v) { return v >= 0 && v < mesh.vertices; };
    // hex faces with outward corner orders, as cycles, and how many hexes share each
    std::map<Face, int> hexFaces;
    static const int sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& h : mesh.hexes) {
        for (int v : h)
            if (!vertexOk(v)) faults.push_back("hex corner " + std::to_string(v) + " out of range");
        for (const auto& s : sides) ++hexFaces[Canonical({h[s[0]], h[s[1]], h[s[2]], h[s[3]]})];
    }
    std::map<Face, int> inPatches;
    for (const FoamPatch& p : mesh.patches)
        for (const Face& f : p.faces) {
            for (int v : f)
                if (!vertexOk(v)) faults.push_back(p.name + ": vertex " + std::to_string(v) + " out of range");
            const Face c = Canonical(f);
            const auto h = hexFaces.find(c);
            if (h == hexFaces.end()) faults.push_back(p.name + ": a face of no hex");
            else if (h->second != 1) faults.push_back(p.name + ": an inner face");
            ++inPatches[c];
        }
    for (const auto& [f, n] : hexFaces)
        if (n == 1 && inPatches[f] != 1)
            faults.push_back("boundary face (" + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " +
                             std::to_string(f[2]) + " " + std::to_string(f[3]) + ") in " +
                             std::to_string(inPatches[f]) + " patches");
    for (const char* field : FieldFiles) {
        try {
            const std::vector<std::string> entries = FoamFieldPatches(read(field));
            for (const FoamPatch& p : mesh.patches)
                if (std::count(entries.begin(), entries.end(), p.name) != 1)
                    faults.push_back(std::string(field) + ": no single entry for " + p.name);
        } catch (const std::exception& e) {
            faults.push_back(std::string(field) + ": " + e.what());
        }
    }
    try {
        const std::vector<FoamEntry> alpha1 = ReadFoamDictionary(read("alpha1"));
        const FoamEntry* internal = FindFoamEntry(alpha1, "internalField");
        if (!internal || internal->values.size() != 4 || internal->values[3].kind != FoamValue::List ||
            internal->values[3].items.size() != std::size_t(NoCells) ||
            internal->values[2].text != std::to_string(NoCells))
            faults.push_back("alpha1: internalField does not hold NoCells values");
    } catch (const std::exception& e) {
        faults.push_back(std::string("alpha1: ") + e.what());
    }
    return faults;
}

TEST_F(OpenFoamCaseTest, WrittenCaseIsStructurallySound)
{
    for (const ChannelCase& k : ChannelCases) {
        SCOPED_TRACE(k.name);
        WriteChannelCase(k);
        const FoamBlockMesh mesh = ReadFoamBlockMesh(dir.Read("blockMeshDict"));
        std::map<std::string, int> counts;
        for (const FoamPatch& p : mesh.patches) counts[p.name] = int(p.faces.size());
        EXPECT_EQ(k.faces, counts);
        const std::vector<std::string> faults =
            CaseFaults(dir.Read("blockMeshDict"), [&](const char* name) { return dir.Read(name); });
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

// The check itself finds the faults it is there for.
TEST_F(OpenFoamCaseTest, StructuralCheckFindsFaults)
{
    WallMode = 1;                        // only the bed a wall: in mode 0 the sides belong to no patch
    BuildChannel({.ni = 2, .nj = 1, .nk = 1, .length = 2.0, .width = 1.0, .depth = 1.0});
    WriteOpenFoamCase();
    auto read = [&](const char* name) { return dir.Read(name); };
    const std::vector<std::string> faults = CaseFaults(dir.Read("blockMeshDict"), read);
    EXPECT_EQ(4u, faults.size());        // two sides of two cells
    for (const std::string& f : faults) EXPECT_TRUE(Contains(f, "in 0 patches")) << f;

    std::string text = dir.Read("blockMeshDict");
    const std::size_t corner = text.find("hex (") + 5;
    text.replace(corner, text.find(' ', corner) - corner, "99");
    EXPECT_TRUE(Contains(CaseFaults(text, read).front(), "hex corner 99 out of range"));
    text = dir.Read("blockMeshDict");
    text.erase(text.find(");\n\nblocks"), 1);
    EXPECT_TRUE(Contains(CaseFaults(text, read).front(), "blockMeshDict: line"));
}

// A title holding "*/" is written with "* /"; an empty title leaves the blank.
TEST_F(OpenFoamCaseTest, TitleCannotEndTheComment)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a */ b", "a * / b"}, {"*/*/", "* /* /"}, {"**/", "** /"}, {"plain", "plain"}, {"", ""}};
    for (const auto& [title, text] : cases) {
        SetTitle(title);
        EXPECT_EQ(text, OpenFoamTitleText());
    }
}

// A file that cannot be opened ends the run with -3 after a log line; the files before it stay.
TEST_F(OpenFoamCaseTest, UnopenableFileEndsTheRun)
{
    BuildChannel({.ni = 1, .nj = 1, .nk = 1, .length = 1.0, .width = 1.0, .depth = 1.0});
    std::filesystem::create_directory(dir.Path() / "U");
    EXPECT_EQ(-3, ExitCodeOf([] { WriteOpenFoamCase(); }));
    EXPECT_STREQ("cannot open file 'U' ", StatusLine);
    EXPECT_TRUE(Contains(Log(), "cannot open file 'U'"));
    EXPECT_TRUE(dir.Exists("blockMeshDict"));
    EXPECT_TRUE(dir.Exists("alpha1"));
    EXPECT_FALSE(dir.Exists("k"));
}

// The names carry no block number: with several processes rank 0 writes them, another rank logs
// each name it leaves to rank 0 and writes nothing.
TEST_F(OpenFoamCaseTest, OnlyRankZeroWrites)
{
    BuildChannel({.ni = 1, .nj = 1, .nk = 1, .length = 1.0, .width = 1.0, .depth = 1.0});
    ProcessCount = 2, ProcessRank = 1;
    const auto code = ExitCodeOf(WriteOpenFoamCase);
    ProcessCount = 1, ProcessRank = 0;
    ASSERT_FALSE(code);
    for (const char* name : CaseFiles) {
        EXPECT_FALSE(dir.Exists(name)) << name;
        EXPECT_TRUE(Contains(Log(), std::string("The file '") + name + "' has no block number")) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// OpenFOAM reads the case back.

bool OpenFoamAvailable()
{
    static const bool available = std::system("command -v blockMesh > /dev/null 2>&1") == 0;
    return available;
}

// Runs an OpenFOAM utility on the case `dir`; its exit status, output in `output`.
int RunUtility(const std::string& command, const std::filesystem::path& dir, std::string& output)
{
    const std::filesystem::path log = dir / "utility.log";
    const std::string line = command + " -case '" + dir.string() + "' > '" + log.string() + "' 2>&1";
    const int raw = std::system(line.c_str());
    output = ReadWholeFile(log);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

const char* const ControlDict = R"(FoamFile
{
    version     2.0;
    format      ascii;
    class       dictionary;
    object      controlDict;
}
application     interFoam;
startFrom       startTime;
startTime       0;
stopAt          endTime;
endTime         1;
deltaT          1;
writeControl    timeStep;
writeInterval   1;
writeFormat     ascii;
)";

const char* const FvSchemes = R"(FoamFile
{
    version     2.0;
    format      ascii;
    class       dictionary;
    object      fvSchemes;
}
ddtSchemes { default Euler; }
gradSchemes { default Gauss linear; }
divSchemes { default none; }
laplacianSchemes { default Gauss linear corrected; }
interpolationSchemes { default linear; }
snGradSchemes { default corrected; }
)";

const char* const FvSolution = R"(FoamFile
{
    version     2.0;
    format      ascii;
    class       dictionary;
    object      fvSolution;
}
solvers { }
)";

// The written files arranged as a case under `root`.
void ArrangeCase(const WorkDir& dir, const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    fs::create_directories(root / "system");
    fs::create_directories(root / "0");
    fs::copy_file(dir.Path() / "blockMeshDict", root / "system" / "blockMeshDict");
    for (const char* field : FieldFiles) fs::copy_file(dir.Path() / field, root / "0" / field);
    dir.Write((root / "system" / "controlDict").string(), ControlDict);
    dir.Write((root / "system" / "fvSchemes").string(), FvSchemes);
    dir.Write((root / "system" / "fvSolution").string(), FvSolution);
}

// Faces per patch of the mesh that blockMesh wrote (constant/polyMesh/boundary).
std::map<std::string, int> MeshPatchFaces(const std::filesystem::path& root)
{
    std::map<std::string, int> faces;
    for (const FoamEntry& e : ReadFoamDictionary(ReadWholeFile(root / "constant" / "polyMesh" / "boundary"))) {
        if (!e.key.empty() || e.values.size() != 2) continue;
        const std::vector<FoamValue>& items = e.values[1].items;
        for (std::size_t k = 0; k + 1 < items.size(); k += 2) {
            const FoamEntry* n = FindFoamEntry(items[k + 1].entries, "nFaces");
            if (n && !n->values.empty()) faces[items[k].text] = std::stoi(n->values[0].text);
        }
    }
    return faces;
}

TEST_F(OpenFoamCaseTest, OpenFoamReadsTheCase)
{
    if (!OpenFoamAvailable()) GTEST_SKIP() << "blockMesh is not on the path (Debian's openfoam package is missing)";
    if (!std::getenv("WM_PROJECT_DIR") && std::filesystem::exists("/usr/share/openfoam"))
        setenv("WM_PROJECT_DIR", "/usr/share/openfoam", 1);
    for (const ChannelCase& k : ChannelCases) {
        if (k.mode == 2) continue;
        SCOPED_TRACE(k.name);
        WriteChannelCase(k);
        const std::filesystem::path root = dir.Path() / ("case" + std::to_string(&k - ChannelCases));
        ArrangeCase(dir, root);
        std::string out;
        ASSERT_EQ(0, RunUtility("blockMesh", root, out)) << out;
        std::map<std::string, int> faces = MeshPatchFaces(root);
        if (faces.count("defaultFaces")) {
            EXPECT_EQ(0, faces["defaultFaces"]) << out;
        }
        faces.erase("defaultFaces");
        EXPECT_EQ(k.faces, faces) << out;
        for (const auto& [name, n] : k.faces) EXPECT_TRUE(Contains(out, name)) << out;
        EXPECT_EQ(0, RunUtility("checkMesh", root, out)) << out;
        EXPECT_TRUE(Contains(out, "Mesh OK.")) << out;
        if (k.mode == 1) continue;
        EXPECT_EQ(0, RunUtility("foamToVTK -fields '(alpha1 U k epsilon nut p_rgh)'", root, out)) << out;
        EXPECT_FALSE(Contains(out, "FATAL")) << out;
        const std::size_t build = out.find("Build");      // the release, for the record
        if (build != std::string::npos) std::printf("%s\n", out.substr(build, out.find('\n', build) - build).c_str());
    }
}

}  // namespace
