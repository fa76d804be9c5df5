// Bank stability on a lone wet column of 1 m x 1 m (every neighbour dry) with a bed tilted along x:
// failure above tan psi = F 266's factor, the flattening of its four corner nodes and the
// non-erodible floor.
#include "sediment/bed_stability_fixture.h"
#include "helpers/fatal.h"
#include "sediment/bank_stability.h"

namespace {

class BankStabilityTest : public BedStabilityTest {
protected:
    void BuildBank(double slope)
    {
        BankStabilityMode = 1;
        BankStabilityFactor = 0.65;
        SedimentDensity = 2.65, SolidFraction = 0.6;
        Build({{3, 3, 3, 3, 1, 1.0, 1.0, 0}});
        Tilt(slope);
        for (int k = 0; k < 4; ++k) before[k] = Node(k);
    }
    // Bed level of corner node k (SW, SE, NE, NW) of column (3, 3), and its movement plane.
    static double& Node(int k) { return ColumnLevels[Ni[k]][Nj[k]][1]; }
    static double& Moved(int k) { return NodePlanes[1][Ni[k]][Nj[k]]; }
    static double& Floor(int k) { return NodePlanes[3][Ni[k]][Nj[k]]; }
    double Change(int k) const { return Node(k) - before[k]; }

    static constexpr int Ni[4] = {2, 3, 3, 2}, Nj[4] = {2, 2, 3, 3};
    double before[4] = {};
};

TEST_F(BankStabilityTest, SteepBankFailsAndFlattens)
{
    const struct { double slope, cohesion; bool fails; } cases[] = {
        {0.7, 0.0, true}, {0.6, 0.0, false}, {0.0, 0.0, false}, {0.9, 1e5, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.slope << " " << k.cohesion);
        ResetStore();
        BuildBank(k.slope);
        for (int n = 0; n < 4; ++n) Floor(n) = -100.0;
        BankStabilityCoef = k.cohesion;
        ComputeBankStability();
        // Corners 1 and 4 lie low (x = 1 m), 2 and 3 high (x = 2 m): +-delta / 4 each.
        const double delta = k.fails ? 0.02 * 0.4 * k.slope : 0.0;
        const double share[4] = {delta / 4, -delta / 4, -delta / 4, delta / 4};
        double sum = 0.0;
        for (int n = 0; n < 4; ++n) {
            EXPECT_NEAR(share[n], Change(n), 1e-12) << "corner " << n + 1;
            EXPECT_NEAR(share[n], Moved(n), 1e-12) << "corner " << n + 1;
            sum += Change(n);
        }
        EXPECT_NEAR(0.0, sum, 1e-12);
    }
}

TEST_F(BankStabilityTest, NoCornerEndsBelowItsNonErodibleLevel)
{
    BuildBank(0.8);
    const double delta = 0.02 * 0.4 * 0.8;
    for (int n = 0; n < 4; ++n) Floor(n) = before[n] - delta / 8;
    ComputeBankStability();
    EXPECT_NEAR(delta / 4, Change(0), 1e-12);
    EXPECT_DOUBLE_EQ(Floor(1), Node(1));
    EXPECT_DOUBLE_EQ(Floor(2), Node(2));
    EXPECT_NEAR(-delta / 8, Moved(1), 1e-12);
}

// With F 262 the check first computes the groundwater, which needs a groundwater block.
TEST_F(BankStabilityTest, GroundwaterWithoutItsBlockEndsTheRun)
{
    GroundwaterMode = 2;
    BuildBank(0.8);
    EXPECT_EQ(1, ExitCodeOf([] { ComputeBankStability(); }));
    EXPECT_NE(std::string::npos, NewLog().find("groundwater grid not generated"));
}

}  // namespace
