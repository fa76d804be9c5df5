// gridchange: the Z data sets redistribute the levels of a rectangle of columns; P 3 is read again.
#include <cstring>
#include <string>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "frame/grid_change.h"
#include "helpers/reader_fixture.h"

namespace {

// Fixture for gridchange(): Prepare builds the grid and the control file, Run calls the routine,
// and Added returns what it logged. Prepare must come first, since Added cuts the log at the
// length Prepare kept.
class GridChangeTest : public StoreTest {
protected:
    // kread with `levels` levels, bed 1, surface 5 and 0 between in every column, then a new control file.
    void Prepare(int levels, const std::string& control)
    {
        // A failed ASSERT in a helper only leaves the helper, so the test body would still go on.
        ASSERT_FALSE(ReadControl("G 1 10 10 " + std::to_string(levels) + " 1\n"));
        for (int i = 0; i <= NoGridLinesI + 1; ++i)
            for (int j = 0; j <= NoGridLinesJ + 1; ++j) {
                double* z = ColumnLevels[i][j];
                for (int k = 2; k < NoLevels; ++k) z[k] = 0.0;
                z[1] = 1.0;
                z[NoLevels] = 5.0;
            }
        dir.Write("control", control);
        // Taken after kread has logged, so that Added() starts with the lines of gridchange.
        logBefore = Log();
    }
    // Empty when gridchange() returns; an exit gives its code, so even an exit with 0 differs from
    // a return.
    std::optional<int> Run() { return ExitCodeOf([] { gridchange(); }); }
    std::string Added() const { return Log().substr(logBefore.size()); }

    std::string logBefore;
};

}  // namespace

TEST_F(GridChangeTest, PercentagesPlaceTheLevelsBetweenBedAndSurface)
{
    // Z names columns i = 2 to 3 and j = 4 to 6, then one percentage per level. Level 2 at 50
    // percent lands at 1 + 0.5 * (5 - 1) = 3.
    Prepare(3, "title\nZ 2 3 4 6 0 50 100\nP 3 4 5 2 1\nP 7 8\n");
    ASSERT_FALSE(Run());
    // The loops reach one column past the rectangle on each side, so a bound that is off by one
    // shows up.
    for (int i = 1; i <= 4; ++i)
        for (int j = 3; j <= 7; ++j) {
            const bool inside = i >= 2 && i <= 3 && j >= 4 && j <= 6;
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            EXPECT_DOUBLE_EQ(1.0, ColumnLevels[i][j][1]);
            EXPECT_DOUBLE_EQ(inside ? 3.0 : 0.0, ColumnLevels[i][j][2]);
            EXPECT_DOUBLE_EQ(5.0, ColumnLevels[i][j][3]);
        }
    EXPECT_EQ(4, P3Integer1);
    EXPECT_EQ(5, PlanNumber);
    EXPECT_EQ(2, PlanLevel);
    EXPECT_EQ(1, GraphicsSize);
    EXPECT_STREQ(" After gridchange  ", StatusLine);
}

TEST_F(GridChangeTest, WithoutZOnlyTheTwoLinesAreLogged)
{
    Prepare(3, "no values given\n");
    ASSERT_FALSE(Run());
    EXPECT_EQ(" In gridchange \n\n End of gridchange \n\n", Added());
    EXPECT_DOUBLE_EQ(0.0, ColumnLevels[2][2][2]);
}

TEST_F(GridChangeTest, RefusesZDataSetsOutsideTheirConditions)
{
    // In the last row three percentages are also too few for 29 levels, yet code 2 is expected:
    // the size check comes first.
    const struct {
        int levels;
        const char* control;
        int code;
        const char* message;
    } cases[] = {
        {3, "Z 1 3 2 3 0 50 100\n", 1, "Input error for Z in control"},     // i1 = 1
        {3, "Z 2 11 2 3 0 50 100\n", 1, "Input error for Z in control"},    // i2 beyond NoGridLinesI
        {3, "Z 3 2 2 3 0 50 100\n", 1, "Input error for Z in control"},     // i2 below i1
        {3, "Z 2 3 2 3 0 60 50\n", 1, "Input error for Z in control"},      // falling, last not 100
        {3, "Z 2 3 2 3 -1 50 100\n", 1, "Input error for Z in control"},    // below 0
        {3, "Z 2 3 2 3 0 50 99.9\n", 1, "Input error for Z in control"},    // last not 100
        {3, "Z 2 3 2 3 0 50\n", 1, "Input error for Z in control"},         // a percentage missing
        {3, "Z 2 3\n", 1, "Input error for Z in control"},                  // a column index missing
        {3, "P 3 1 50 2 1\n", 1, "Input error for P 3 in control"},         // plan beyond the grid
        {29, "Z 2 3 2 3 0 50 100\n", 2, "Increase array size in osiio2, line 388\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.control);
        ResetStore();
        Prepare(k.levels, k.control);
        EXPECT_EQ(k.code, Run());
        const std::string added = Added();
        // The whole added text is compared, so a refusal must stop before the closing line is
        // logged.
        EXPECT_EQ(std::string(" In gridchange \n\n") + k.message, added);
        // Still the 0 from Prepare: the refusal came before this column was changed.
        EXPECT_DOUBLE_EQ(0.0, ColumnLevels[2][2][2]);
    }
}
