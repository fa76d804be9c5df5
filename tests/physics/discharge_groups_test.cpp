// Discharge-group surfaces: the nearest outer face of the block grid, the level window of the
// column walk, ties, the tolerance, the empty-list warning, the bounded list and the refresh of
// the lists by the column index.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "geometry/box_grid.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"
#include "physics/discharge_groups.h"

namespace {

// A 3 x 2 channel of 4 cells per column, 3 m long and 2 m wide (columns of 1 m x 1 m, cells
// 0.25 m high): NoLevels is 5, so the walk from the top cell down numbers the cells 5 to 2.
const BoxChannel Channel{.ni = 3, .nj = 2, .nk = 4, .length = 3.0, .width = 2.0, .depth = 1.0};

class BoundaryGroupSurfaces : public StoreTest {
protected:
    static void SetPoints(int g, std::initializer_list<std::pair<double, double>> points)
    {
        DischargeGroup& d = DischargeGroups[g];
        d.xyno = 0;
        for (const auto& [x, y] : points) {
            d.x[d.xyno] = x;
            d.y[d.xyno] = y;
            ++d.xyno;
        }
    }
    // Empties the list and the marks, then lists group g again.
    static int Assign(int g)
    {
        DischargeGroups[g].noSurfaces = 0;
        std::fill(Cgroup, Cgroup + MaxCeller, 0);
        return AssignDischargeGroupSurfaces(g);
    }
    static std::vector<int> Listed(int g)
    {
        const DischargeGroup& d = DischargeGroups[g];
        return std::vector<int>(d.surfaces, d.surfaces + d.noSurfaces);
    }
    static std::vector<int> Marked()
    {
        std::vector<int> cells;
        for (int c = 1; c <= NoCells; ++c)
            if (Cgroup[c] != 0) cells.push_back(c);
        return cells;
    }
};

TEST_F(BoundaryGroupSurfaces, ColumnIsListedFromTheTopDownWithinTheLevelWindow)
{
    BuildBoxChannel(Channel);
    // West face of the column at j = 2: cells 13 (bed) to 16 (top), levels 2 to 5.
    const struct { const char* what; int type, low, top, levels; std::vector<int> cells; } cases[] = {
        {"whole column", 1, 1, 151, 5, {16, 15, 14, 13}},
        {"window 3..4", 1, 3, 4, 5, {15, 14}},
        {"top cell above the window, outflow", 0, 1, 4, 5, {15, 14, 13}},
        {"bed cell at level 1 is never listed", 1, 1, 151, 4, {16, 15, 14}},
        {"window above the column", 1, 6, 151, 5, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        NoLevels = k.levels;
        DischargeGroup& d = DischargeGroups[4];
        d.type = k.type, d.lowLevel = k.low, d.topLevel = k.top;
        SetPoints(4, {{0.0, 1.5}});
        EXPECT_EQ(k.cells.empty() ? 0 : 4, Assign(4));

        std::vector<int> faces;
        double area = 0.0;
        for (int c : k.cells) {
            faces.push_back(Csurfw[c]);
            area += Farea[Csurfw[c]];
        }
        EXPECT_EQ(faces, Listed(4));
        EXPECT_DOUBLE_EQ(area, d.area);
        EXPECT_DOUBLE_EQ(0.25 * k.cells.size(), d.area);
        std::vector<int> sorted = k.cells;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, Marked());
        for (int c : k.cells) EXPECT_EQ(k.type == 1 ? 4 : -4, Cgroup[c]) << "cell " << c;
    }
}

TEST_F(BoundaryGroupSurfaces, EachPointTakesTheNearestOuterFaceWithinTheTolerance)
{
    BuildBoxChannel(Channel);
    // The tolerance is 1e-5 of the block diagonal |3| + |2| m: 5e-5 m.
    // Columns numbered j outer, i inner, cells 4 (column - 1) + 1 (bed) to 4 column (top); faces
    // 1 south, 2 east, 3 north, 4 west.
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> points;
        int column, face, repeats;
    } cases[] = {
        {"east face of column (3, 1)", {{3.0, 0.5}}, 3, 2, 1},
        {"south face of column (2, 1)", {{1.5, 0.0}}, 2, 1, 1},
        {"north face of column (3, 2), 4e-5 off", {{2.5, 2.00004}}, 6, 3, 1},
        {"west face of column (1, 1), twice", {{0.0, 0.5}, {0.0, 0.5}}, 1, 4, 2},
        {"6e-5 from every face", {{3.00006, 0.5}}, 0, 0, 0},
        {"inside the block", {{1.5, 1.0}}, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        DischargeGroups[5].xyno = 0;
        for (const auto& [x, y] : k.points) {
            DischargeGroups[5].x[DischargeGroups[5].xyno] = x;
            DischargeGroups[5].y[DischargeGroups[5].xyno++] = y;
        }
        Assign(5);
        std::vector<int> faces;
        for (int r = 0; r < k.repeats; ++r)
            for (int c = 4 * k.column; c > 4 * (k.column - 1); --c) {
                const int s[] = {0, Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c]};
                faces.push_back(s[k.face]);
            }
        EXPECT_EQ(faces, Listed(5));
    }
}

TEST_F(BoundaryGroupSurfaces, FirstOfEqualFacesWins)
{
    // Two blocks of one column of two unit cells side by side: block A (cells 1, 2) at x 0..1 and
    // block B (cells 3, 4) at x 1..2 share the face line x = 1, where the point lies.
    AllocateSmallGrid();
    AddBox(1, 1, 2);
    AddBox(1, 1, 2, {.x0 = 1.0, .i0 = 1});
    for (int i = 0; i <= NoGridLinesI + 1; ++i)
        for (int j = 0; j <= NoGridLinesJ + 1; ++j) GridX[i][j] = i, GridY[i][j] = j;
    metric();
    SetPoints(1, {{1.0, 0.5}});

    EXPECT_EQ(1, Assign(1));
    EXPECT_EQ((std::vector<int>{Csurfe[2], Csurfe[1]}), Listed(1));   // east side of A, met first
    EXPECT_EQ((std::vector<int>{1, 2}), Marked());

    std::swap(BlockRecords[1], BlockRecords[2]);
    EXPECT_EQ(1, Assign(1));
    EXPECT_EQ((std::vector<int>{Csurfw[4], Csurfw[3]}), Listed(1));   // west side of B, now met first
    EXPECT_EQ((std::vector<int>{3, 4}), Marked());
}

TEST_F(BoundaryGroupSurfaces, EmptyListWarnsWithTheGroupsLevels)
{
    BuildBoxChannel(Channel);
    DischargeGroups[3].topLevel = 140;
    SetPoints(3, {{10.0, 10.0}});
    const std::size_t logged = Log().size();
    EXPECT_EQ(0, Assign(3));
    EXPECT_EQ(0, DischargeGroups[3].noSurfaces);
    EXPECT_EQ(0.0, DischargeGroups[3].area);
    EXPECT_EQ("\nWarning: Zero inflow/outflow area for discharge group no. 3\n"
              "Possible problem: levels in discharge struct below bed\n"
              "Top level group 3: 140, top node: 5\n"
              "Low level group 3: 1\n"
              "Bkooi[3] = " + std::to_string(Bkooi[3]) + ", Bkooj[3] = " + std::to_string(Bkooj[3]) + "\n\n",
              Log().substr(logged));
}

TEST_F(BoundaryGroupSurfaces, GroupThatWouldOverflowItsListIsRefused)
{
    BuildBoxChannel(Channel);
    SetPoints(2, {{3.0, 0.5}});
    DischargeGroups[2].noSurfaces = GroupSurfaceLevelOffset - 3;   // room for three of the four faces
    const std::size_t logged = Log().size();
    EXPECT_EQ(1, ExitCodeOf([] { AssignDischargeGroupSurfaces(2); }));
    EXPECT_TRUE(Contains(Log().substr(logged), "discharge group 2")) << Log().substr(logged);
    EXPECT_EQ(GroupSurfaceLevelOffset, DischargeGroups[2].noSurfaces);
}

TEST_F(BoundaryGroupSurfaces, ColumnIndexListsEveryGroupThatCarriesADischarge)
{
    // Group 1 has points but no discharge; group 2, an outflow, has both and a stale list.
    SetPoints(1, {{0.0, 0.5}});
    DischargeGroups[2].type = 0;
    DischargeGroups[2].discharge = 5.0;
    DischargeGroups[2].noSurfaces = 7;
    SetPoints(2, {{3.0, 0.5}, {3.0, 1.5}});
    BuildBoxChannel(Channel);

    EXPECT_EQ(0, DischargeGroups[1].noSurfaces);
    EXPECT_EQ(8, DischargeGroups[2].noSurfaces);
    EXPECT_DOUBLE_EQ(2.0, DischargeGroups[2].area);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Ccelle[c] == 0 ? -2 : 0, Cgroup[c]) << "cell " << c;
}

}  // namespace
