// The pressure reset and the supercritical raise of F 128 on a 2 x 2 box channel of two cells
// per column, 1 m deep with 1 m x 1 m faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "surface/surface_pressure_adjustment.h"
#include "surface/water_level_box.h"

namespace {

class SurfacePressureAdjustment : public WaterLevelBox {
protected:
    void SetUp() override
    {
        Build(2, 2, 2);
        Reset();
    }
    static void Reset()
    {
        SurfacePressureMode = 2;
        for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
        for (int c = 1; c <= NoCells; ++c) Pres[c] = 1000.0 + c, Cu[c] = Cv[c] = 0.0;
    }
    // Sets the mass flux of the faces of column (i, j) on one side, summing to q kg/s.
    static void ColumnFlux(int i, int j, int* const& side, double q)
    {
        for (int c = Bottom(i, j); c > 0; c = Ccellt[c]) Fflux[side[c]] = q / 2;
    }
    // The head of the raise: 9810 (zb + 1.5 w^2/g - V^2/2g - zRef) + pRef.
    static double Head(double zb, double w, double speed, double zRef, double pRef)
    {
        return 9810.0 * (zb + 1.5 * w * w / 9.81 - speed * speed / 19.62 - zRef) + pRef;
    }
};

TEST_F(SurfacePressureAdjustment, SupercriticalFacesRaiseTheUpstreamColumn)
{
    const struct {
        const char* what;
        int* const* side;
        double q, zRef, pRef;
        int ui, uj;                      // upstream column
    } cases[] = {
        {"east face, regenerating reference", &Csurfe, 5000.0, 1.0, 0.0, 2, 2},
        {"east face, driver reference", &Csurfe, 5000.0, 0.6, 1500.0, 2, 2},
        {"east face, flow west", &Csurfe, -5000.0, 1.0, 0.0, 3, 2},
        {"north face", &Csurfn, 4000.0, 1.0, 0.0, 2, 2},
        {"north face, flow south", &Csurfn, -4000.0, 1.0, 200.0, 2, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Reset();
        ColumnLevels[2][2][1] = 0.1;     // bed levels of the nodes of the faces
        ColumnLevels[2][1][1] = 0.3;
        ColumnLevels[1][2][1] = 0.5;
        const bool east = k.side == &Csurfe;
        const double zb = east ? 0.2 : 0.3;
        const int top = Top(k.ui, k.uj);
        Cu[top] = 2.0, Cv[top] = 1.0;
        ColumnFlux(2, 2, *k.side, k.q);
        const int hold = Bottom(k.ui, k.uj);
        Pres[hold] = 1e7;                // above the head: not lowered
        const double head = Head(zb, 0.001 * k.q, std::sqrt(5.0), k.zRef, k.pRef);
        ASSERT_GT(head, 2000.0);
        AdjustSurfacePressuresF128(k.zRef, k.pRef);
        for (int c = 1; c <= NoCells; ++c) {
            const bool upstream = Cbedcell[c] == Cbedcell[hold];
            const double expected = c == hold ? 1e7 : upstream ? head : 1000.0 + c;
            EXPECT_NEAR(expected, Pres[c], 1e-6) << "cell " << c;
        }
    }
}

TEST_F(SurfacePressureAdjustment, SubcriticalFacesAndOtherModesLeaveThePressures)
{
    const struct {
        const char* what;
        int mode;
        double q;
    } cases[] = {
        {"mode 2, Froude number below 1", 2, 3000.0},   // 3 m/s through 1 m: 0.96
        {"mode 1", 1, 5000.0},
        {"mode 0", 0, 5000.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Reset();
        SurfacePressureMode = k.mode;
        ColumnFlux(2, 2, Csurfe, k.q);
        AdjustSurfacePressuresF128(-10.0, 0.0);
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(1000.0 + c, Pres[c]) << "cell " << c;
    }
}

TEST_F(SurfacePressureAdjustment, ModeMinusOneClearsEveryPressure)
{
    SurfacePressureMode = -1;
    Pres[0] = 5.0;
    AdjustSurfacePressuresF128(1.0, 0.0);
    EXPECT_TRUE(std::all_of(Pres, Pres + NoCells + 1, [](double p) { return p == 0.0; }));
}

}  // namespace
