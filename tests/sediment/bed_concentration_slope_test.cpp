// Slope and bank terms of concRijn on a 3 x 3 box of unit cells, two to a column: the eight
// slope variants of the critical shear stress against hand values, and the bank terms of a
// centre column whose west neighbours are cut away (a dry bank), with veering velocities.
#include <gtest/gtest.h>

#include <cmath>
#include <omp.h>
#include <vector>

#include "geometry/geometric_kernels.h"
#include "sediment/bed_concentration_fixture.h"
#include "sediment/bed_concentration_rijn.h"
#include "sediment/bed_concentration_slope.h"

using namespace bedconc;

namespace {

constexpr double Nx = 0.3, Ny = 0.2;             // tilted bottom face of the centre column
const double Nz = std::sqrt(1.0 - Nx * Nx - Ny * Ny);

class BedSlopeTerms : public BedConcentrationTest {
protected:
    const BoxChannel box{.ni = 3, .nj = 3, .nk = 2, .length = 3.0, .width = 3.0, .depth = 2.0};

    void Build(int levels = 2)
    {
        BoxChannel b = box;
        b.nk = levels;
        BuildColumns(b);
        centre_ = BedCellOf(2, 2);
        c_ = Bcellt[centre_];
    }
    // The bed cell of box column (i, j).
    int BedCellOf(int i, int j) const
    {
        for (int b = 1; b <= NoBedCells; ++b)
            if (Bkooi[b] == i + 1 && Bkooj[b] == j + 1) return b;
        return 0;
    }
    void TiltCentre(double nx, double ny, double nz)
    {
        const int s = Csurfb[c_];
        Fnormalx[s] = nx, Fnormaly[s] = ny, Fnormalz[s] = nz;
    }
    // The west column line dry: its cells unlinked from their east neighbours, its columns empty.
    void CutWestBank()
    {
        for (int j = 1; j <= box_.nj; ++j) {
            for (int k = 1; k <= box_.nk; ++k) {
                Ccellw[BoxCell(box_, 2, j, k)] = 0;
                Ccelle[BoxCell(box_, 1, j, k)] = 0;
            }
            ColumnLevels[2][j + 1][0] = 0.0;
        }
    }
    // Bottom cells move at (0.4, 0.1), the cells above at (0.4, 0.3): the flow veers with height.
    void VeeringFlow()
    {
        for (int c = 1; c <= NoCells; ++c) {
            Cu[c] = 0.4;
            Cv[c] = Ccellb[c] == 0 ? 0.1 : 0.3;
        }
    }
    double PlainCriticalShear() const { return Shields * (S - 1.0) * 9810.0 * D + 1e-20; }

    int centre_ = 0, c_ = 0;
};

TEST_F(BedSlopeTerms, HorizontalBedGivesTheFlatFactors)
{
    Build();
    const SlopeParameters p{1.23, 0.78, 0.2};
    const double flat[9] = {0, 1, 1, 1, 1, 0.954, 0.954, 1, 1};
    for (int v = 1; v <= 8; ++v) EXPECT_NEAR(flat[v], SlopeVariantFactor(v, 0, 0, 1, 1, 0.4, 0.1, p), 1e-15) << v;
    // tau_c = max(t, SlopeParam3) times the plain value, at a bank cell (even variants need one)
    for (double p3 : {0.2, 0.97})
        for (int v = 1; v <= 8; ++v) {
            ConcRijnVariant = v;
            bool evaluated = false;
            const double tc = SlopedCriticalShear(centre_, c_, PlainCriticalShear(), Shields, D, 1.0, true,
                                                  {1.23, 0.78, p3}, evaluated);
            EXPECT_TRUE(evaluated);
            EXPECT_NEAR(std::max(flat[v], p3) * PlainCriticalShear(), tc, 1e-15) << v << " " << p3;
        }
}

TEST_F(BedSlopeTerms, SlopedBedMatchesHandValuesPerVariant)
{
    Build();
    TiltCentre(Nx, Ny, Nz);
    const struct { int variant; double u, v, t; } cases[] = {
        {1, 0.4, 0.1, 0.658466226529315},  {2, 0.4, 0.1, 0.658466226529315}, {3, 0.4, 0.1, 0.658466226529315},
        {4, 0.4, 0.1, 0.658466226529315},  {5, 0.4, 0.1, 0.624796961098844}, {6, 0.4, 0.1, 0.624796961098844},
        {7, 0.4, 0.1, 0.776707816513104},  {8, 0.4, 0.1, 0.776707816513104},
        {3, -0.4, -0.1, 1.33418581086038}, {5, -0.4, -0.1, 1.19873493932775},   // uphill flow
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.variant);
        ConcRijnVariant = k.variant;
        Cu[c_] = k.u, Cv[c_] = k.v;
        bool evaluated = false;
        const double tc = SlopedCriticalShear(centre_, c_, 0.0, Shields, D, 1.0, true, SlopeParametersOf(centre_), evaluated);
        EXPECT_NEAR(k.t * Shields * (S - 1.0) * 9810.0 * D, tc, 1e-12 * tc);
    }
    // variants 1 and 2 average nz over F 204's length: here the centre twice and its four
    // flat neighbours once each
    ConcRijnVariant = 1;
    SlopeAveragingLength = 2.0;
    Cu[c_] = 0.4, Cv[c_] = 0.1;
    EXPECT_NEAR((2.0 * Nz + 4.0) / 6.0, AveragedBedNormalZ(c_), 1e-15);
    bool evaluated = false;
    const double tc = SlopedCriticalShear(centre_, c_, 0.0, Shields, D, 1.0, false, SlopeParametersOf(centre_), evaluated);
    EXPECT_NEAR(0.818690716561035 * Shields * (S - 1.0) * 9810.0 * D, tc, 1e-12 * tc);
}

TEST_F(BedSlopeTerms, SteepCrossSlopeNeverTakesTheRootBelowOneTenth)
{
    const double n60 = std::sin(M_PI / 3.0), z60 = 0.5;   // 60 degrees, flow along the contour
    for (int v = 1; v <= 4; ++v)
        EXPECT_NEAR(0.1, SlopeVariantFactor(v, n60, 0, z60, z60, 0.0, 1.0, {1.23, 0.78, 0.2}), 1e-15) << v;
}

TEST_F(BedSlopeTerms, VariantsApplyOnlyWhereTheyMay)
{
    Build();
    TiltCentre(Nx, Ny, Nz);
    ConcRijnVariant = 2;
    concRijn();
    const double plain = Bconc[1][centre_];
    EXPECT_NEAR(ReferenceConcentration(0.5), plain, 1e-3 * plain);   // no bank: no even variant
    ColumnLevels[2][3][0] = 0.0;                                     // the west neighbour column dry
    concRijn();
    EXPECT_GT(Bconc[1][centre_], plain);                            // downhill: a lower tau_c
    // a top layer no thicker than the coarsest grain: no variant
    BSedDistrib[0][0][centre_] = BSedDistrib[1][0][centre_] = 0.5 * D;
    concRijn();
    EXPECT_EQ(plain, Bconc[1][centre_]);
}

TEST_F(BedSlopeTerms, BedangleValuesReplaceTheSettingsAndTheLastColumnStays)
{
    BedangleMode = 2;                            // as after reading bedangle
    Build();
    for (int b = 1; b <= NoBedCells; ++b) BslopeParam1[b] = BslopeParam2[b] = 1.0, BslopeParam3[b] = 0.95 + 0.005 * b;
    ConcRijnVariant = 5;
    concRijn();
    EXPECT_EQ(1.0, SlopeParam1);
    EXPECT_EQ(1.0, SlopeParam2);
    EXPECT_DOUBLE_EQ(0.995, SlopeParam3);
    // the last column, flat, has t = 0.954 below its own SlopeParam3 of 0.995
    const double tc = 0.995 * PlainCriticalShear();
    const double T = (Tau - tc) / tc;
    const double expected = 0.015 * D * std::pow(T, 1.5) / (0.5 * std::pow(ParticleParameter(), 0.3));
    EXPECT_NEAR(expected, Bconc[1][NoBedCells], 1e-3 * expected);
}

TEST_F(BedSlopeTerms, BankTermsOfAVeeringFlowMatchHandValues)
{
    Build();
    TiltCentre(Nx, Ny, Nz);
    CutWestBank();
    VeeringFlow();
    const double h = 2.0;
    const struct {
        int increase, flow, bank, bank2;
        double transport, shear, source;
    } cases[] = {
        {0, 0, 1, 0, 1.0, 1.0, 0.196813822701539},
        {1, 0, 0, 0, 1.36, 1.9953740509099, 0.0},
        {2, 0, 0, 0, 1.00213869586977, 1.00327291754814, 0.0},
        {0, 1, 0, 0, 1.0, 1.27163990004069, 0.0},
        {0, 2, 0, 0, 1.0, 1.63115891660503, 0.0},
        {0, 0, 0, 1, 1.0, 1.0, 0.115713462065842},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.increase << k.flow << k.bank << k.bank2);
        SlopeTransportIncrease = k.increase, SlopeTransportAngle = 10.0;
        SlopeTransportCoef1 = 0.5, SlopeTransportCoef2 = 0.2, SlopeTransportCoef3 = 0.3;
        FlowSlopeFactorMode = k.flow, FlowSlopeFactor = 0.7;
        BankErosionMode = k.bank, BankErosionAngle = 10.0;
        BankErosion2Mode = k.bank2, BankErosion2Coef = 0.01, BankErosion2Angle = 5.0;
        TimeStep = 20.0;
        const BankTerms t = ComputeBankTerms(c_, h, 1);
        EXPECT_NEAR(k.transport, t.transport, 1e-12);
        EXPECT_NEAR(k.shear, t.shear, 1e-12);
        EXPECT_NEAR(k.source, t.source, 1e-12);
    }
}

TEST_F(BedSlopeTerms, BankTermsEnterTheConcentrationOnlyAtSteepBanks)
{
    Build();
    TiltCentre(Nx, Ny, Nz);
    CutWestBank();
    VeeringFlow();
    BedConcentrationMax = 1.0;
    concRijn();
    const double plain = Bconc[1][centre_];
    BankErosionMode = 1;
    BankErosionAngle = 10.0;
    concRijn();
    EXPECT_NEAR(plain + 0.196813822701539, Bconc[1][centre_], 1e-12);
    EXPECT_EQ(plain, Bconc[1][BedCellOf(3, 2)]);                      // no dry neighbour
    BankErosionAngle = 25.0;                                         // the face is 21 degrees steep
    concRijn();
    EXPECT_EQ(plain, Bconc[1][centre_]);
    // below the critical shear the bank source alone remains
    BankErosionAngle = 10.0;
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.5 * PlainCriticalShear() / 300.0;
    concRijn();
    EXPECT_NEAR(0.196813822701539, Bconc[1][centre_], 1e-12);
    // the F 214 increase: the steepness term vanishes below its angle, as on a flat face
    BankErosionMode = 0;
    for (int c = 1; c <= NoCells; ++c) Ck[c] = Tau / 300.0;
    SlopeTransportIncrease = 1, SlopeTransportAngle = 25.0, SlopeTransportCoef1 = 0.5;
    concRijn();
    const double gentle = Bconc[1][centre_];
    TiltCentre(0.0, 0.0, 1.0);
    concRijn();
    EXPECT_EQ(gentle, Bconc[1][centre_]);
}

TEST_F(BedSlopeTerms, ColumnsOfOneCellHaveNoVeerAndNoBankTerms)
{
    Build(1);
    TiltCentre(Nx, Ny, Nz);
    CutWestBank();
    VeeringFlow();
    BankErosionMode = 1;
    SlopeTransportIncrease = 1, SlopeTransportCoef1 = SlopeTransportCoef3 = 0.5;
    const BankTerms t = ComputeBankTerms(c_, 1.0, 1);
    EXPECT_EQ(1.0, t.transport);
    EXPECT_EQ(1.0, t.shear);
    EXPECT_EQ(0.0, t.source);
}

// Columns are independent: one thread and four give the same values bit for bit.
TEST_F(BedSlopeTerms, ThreadsGiveTheSequentialValues)
{
    Build();
    TiltCentre(Nx, Ny, Nz);
    CutWestBank();
    VeeringFlow();
    ConcRijnVariant = 2, BankErosionMode = 1, SlopeTransportIncrease = 1, SlopeTransportCoef3 = 0.4;
    RoughnessMode = 3, RoughnessLayerRule = 2, TimeStep = 5.0;
    const int threads = omp_get_max_threads();
    std::vector<double> values[2];
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 4);
        for (int b = 1; b <= NoBedCells; ++b) Bedform[b] = 0.01 * b;
        concRijn();
        for (int b = 1; b <= NoBedCells; ++b) values[run].insert(values[run].end(), {Bconc[1][b], Bedform[b], Broughness[b]});
    }
    omp_set_num_threads(threads);
    EXPECT_EQ(values[0], values[1]);
}

TEST(BedSlopeAngle, AlongAndAcrossTheFlow)
{
    // a plane rising 30 degrees towards +x: along an x flow 30 degrees, across it none
    const double a = -std::sin(M_PI / 6.0), c = std::cos(M_PI / 6.0);
    EXPECT_NEAR(M_PI / 6.0, ComputeBedSlopeAngle(a, 0.0, c, 0.0, -1.0), 1e-12);   // (e, f) = (v, -u)
    EXPECT_NEAR(0.0, ComputeBedSlopeAngle(a, 0.0, c, 1.0, 0.0), 1e-12);           // (e, f) = (u, v)
    EXPECT_NEAR(1.0, CosineBetweenVectors2D(1.0, 1.0, 2.0, 2.0), 1e-15);
    EXPECT_EQ(0.0, CosineBetweenVectors2D(0.0, 0.0, 2.0, 2.0));
}

}  // namespace
