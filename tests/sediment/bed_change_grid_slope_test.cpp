// Transverse slope transport of the sediment sources and the bed-slope corrections of F 144 on
// small box channels: direction, conservation and a hand value of the moved source; the zero
// cases; the volume kept by modes 1 and 3, mode 3's downhill move, mode 5's sweep, mode 6's tilt.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/geometric_kernels.h"
#include "sediment/bed_change_grid_fixture.h"

namespace {

class TransverseSlope : public BedChangeGridTest {};

// Bed falling toward +y by the slope angle whose sine is Sy, flow along +x: each bottom cell
// hands w = e a u A_n 1000 c to its north neighbour, nothing crosses the east-west faces, and the
// sources sum to what they were.
TEST_F(TransverseSlope, SourceMovesDownTheCrossSlopeAndIsConserved)
{
    constexpr double Sy = 0.1, Conc = 2e-3;
    for (const int sizes : {1, 2}) {
        SCOPED_TRACE(sizes);
        ResetStore();
        Build(2, 3, sizes);
        TiltBottoms(0.0, Sy);
        const int n = sizes;                     // the size moved
        for (int c = 1; c <= NoCells; ++c) conc[n][c] = Conc, Csource[c] = 0.0;
        double* source = sizes > 1 ? CsourceSize[n] : Csource;
        for (int c = 1; c <= NoCells; ++c) source[c] = 0.01 * c;
        std::vector<double> before(source, source + NoCells + 1);
        ApplyTransverseSlopeTransport(n);

        const double tauC = GrainSize[n] * 0.05 * 1.65 * 9810.0;
        const double e = std::pow(Tau / tauC, -0.5), a = e * 0.6 * Sy;
        const double w = a * Speed * (1.0 * 0.5) * 1000.0 * Conc;    // north face 1 m wide, 0.5 m high
        double sum = 0.0, sumBefore = 0.0;
        for (int c = 1; c <= NoCells; ++c) sum += source[c], sumBefore += before[c];
        EXPECT_NEAR(sumBefore, sum, 1e-15 * NoCells);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_NEAR(-w, source[Bottom(i, 1)] - before[Bottom(i, 1)], 1e-15);
            EXPECT_NEAR(0.0, source[Bottom(i, 2)] - before[Bottom(i, 2)], 1e-15);
            EXPECT_NEAR(w, source[Bottom(i, 3)] - before[Bottom(i, 3)], 1e-15);
        }
        if (sizes > 1) {
            for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Csource[c]);
        }
    }
}

// A flat bed, an immobile bed (300 k = 0) and a column whose layer 0 holds less of the size than
// one grain diameter move nothing, and no NaN appears.
TEST_F(TransverseSlope, NothingMovesOnAFlatImmobileOrBareBed)
{
    enum Kind { Flat, ZeroShear, BareLayer0 };
    for (const Kind kind : {Flat, ZeroShear, BareLayer0}) {
        SCOPED_TRACE(kind);
        ResetStore();
        Build(1, 2);
        TiltBottoms(0.0, kind == Flat ? 0.0 : 0.2);
        for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3, Csource[c] = 0.0;
        if (kind == ZeroShear)
            for (int c = 1; c <= NoCells; ++c) Ck[c] = 0.0;
        if (kind == BareLayer0) LayerThickness(0, Bed(1, 1)) = 0.9 * GrainSize[1];   // the south column, the giver
        ApplyTransverseSlopeTransport(1);
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Csource[c]) << "cell " << c;
    }
}

class SlopeCorrection : public BedChangeGridTest {
protected:
    // A bed with bedforms, suspended sediment and uneven node levels over the whole box.
    void Unsettle()
    {
        for (int b = 1; b <= NoBedCells; ++b) Bedform[b] = 0.05, Bedmove[b] = 0.001 * b;
        for (int c = 1; c <= NoCells; ++c) conc[0][c] = 0.01;
        for (int i = 1; i <= box.ni + 1; ++i)
            for (int j = 1; j <= box.nj + 1; ++j) BedLevel(i, j) = 0.1 * std::sin(1.3 * i + 0.7 * j * j);
    }
    std::vector<double> Levels() const
    {
        std::vector<double> z;
        for (int i = 1; i <= box.ni + 1; ++i)
            for (int j = 1; j <= box.nj + 1; ++j) z.push_back(BedLevel(i, j));
        return z;
    }
    // Sum over the nodes of the Careaz of the bottom cells around the node times its level change.
    double WeightedChange(const std::vector<double>& before) const
    {
        double sum = 0.0;
        int k = 0;
        for (int i = 1; i <= box.ni + 1; ++i)
            for (int j = 1; j <= box.nj + 1; ++j, ++k) {
                double w = 0.0;
                for (int di = 0; di <= 1; ++di)
                    for (int dj = 0; dj <= 1; ++dj) {
                        const int c = int(ColumnLevels[i + di][j + dj][0]);
                        if (c > 0) w += Careaz[c];
                    }
                sum += w * (BedLevel(i, j) - before[k]);
            }
        return sum;
    }
};

TEST_F(SlopeCorrection, ZeroCoefficientChangesNothing)
{
    for (const int mode : {1, 3, 5}) {
        SCOPED_TRACE(mode);
        ResetStore();
        Build(3, 3);
        Unsettle();
        const std::vector<double> z = Levels();
        std::vector<double> moves(Bedmove + 1, Bedmove + NoBedCells + 1);
        BedSlopeCorrectionMode = mode, BedSlopeCorrectionCoef = 0.0;
        ApplyBedSlopeCorrection();
        EXPECT_EQ(z, Levels());
        EXPECT_EQ(moves, std::vector<double>(Bedmove + 1, Bedmove + NoBedCells + 1));
    }
}

// Mode 1 keeps the weighted volume on any grid; mode 3 only where the two nodes of each edge
// weigh the same (two columns side by side), as its weights o and 1 - o are swapped.
TEST_F(SlopeCorrection, VolumeTakenEqualsVolumeGiven)
{
    const struct { int mode, ni, nj; bool kept; } cases[] = {{1, 3, 3, true}, {1, 2, 1, true}, {3, 2, 1, true}, {3, 3, 3, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", " << k.ni << " x " << k.nj);
        ResetStore();
        Build(k.ni, k.nj);
        Unsettle();
        const std::vector<double> z = Levels();
        BedSlopeCorrectionMode = k.mode, BedSlopeCorrectionCoef = 5.0;
        ApplyBedSlopeCorrection();
        EXPECT_NE(z, Levels());
        if (k.kept) {
            EXPECT_NEAR(0.0, WeightedChange(z), 1e-15);
        } else {
            EXPECT_GT(std::fabs(WeightedChange(z)), 1e-9);
        }
    }
}

// Mode 3 on the edge between two columns side by side: whichever node is higher loses.
TEST_F(SlopeCorrection, ModeThreeMovesMaterialDownhill)
{
    for (const double upper : {0.3, -0.3}) {
        SCOPED_TRACE(upper);
        ResetStore();
        Build(2, 1);
        Unsettle();
        BedLevel(2, 1) = 0.0, BedLevel(2, 2) = upper;    // the shared edge: node (2, 1) to node (2, 2)
        BedSlopeCorrectionMode = 3, BedSlopeCorrectionCoef = 50.0;
        ApplyBedSlopeCorrection();
        const double high = upper > 0.0 ? BedLevel(2, 2) : BedLevel(2, 1);
        const double low = upper > 0.0 ? BedLevel(2, 1) : BedLevel(2, 2);
        EXPECT_LT(high, std::max(upper, 0.0));
        EXPECT_GT(low, std::min(upper, 0.0));
        EXPECT_GT(high, low);
    }
}

// Mode 5 sweeps i then j in order with the values already changed; a missing column counts 0;
// a block of one column is left alone.
TEST_F(SlopeCorrection, ModeFiveSmoothsTheBedChangeInSweepOrder)
{
    Build(2, 1);
    BedSlopeCorrectionMode = 5, BedSlopeCorrectionCoef = 1.0;
    Bedmove[Bed(1, 1)] = Bedmove[Bed(2, 1)] = 0.01;
    ApplyBedSlopeCorrection();
    const double first = 0.01 + 0.125 * 0.01;
    EXPECT_DOUBLE_EQ(first, Bedmove[Bed(1, 1)]);
    EXPECT_DOUBLE_EQ(0.01 + 0.125 * first, Bedmove[Bed(2, 1)]);

    ResetStore();
    Build(1, 1);
    BedSlopeCorrectionMode = 5, BedSlopeCorrectionCoef = 1.0;
    Bedmove[Bed(1, 1)] = 0.01;
    ApplyBedSlopeCorrection();
    EXPECT_EQ(0.01, Bedmove[Bed(1, 1)]);
}

// Mode 6: a flat bed changes nothing; a bed falling toward +y raises the two north nodes and
// lowers the two south ones by B K, B from the slope flux of the step (hand value).
TEST_F(SlopeCorrection, ModeSixTiltsTheCornersTowardTheFallingBed)
{
    Build(1, 1);
    for (int c = 1; c <= NoCells; ++c) conc[1][c] = 1e-3;
    BedSlopeCorrectionMode = 6;
    ApplyBedSlopeCorrection();
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(0.0, BedLevel(i, j));
            EXPECT_EQ(0.0, NodePlanes[1][i][j]);
        }

    constexpr double Sy = 0.2;
    TiltBottoms(0.0, Sy);
    ApplyBedSlopeCorrection();
    const double mobility = std::pow(Tau / (0.05 * 2e-4 * 1.65 * 9810.0), -0.5);
    const double B = Speed * 0.25 * 2.0 / 0.6 * TimeStep * 0.6 * Sy * mobility * 1e-3;   // bottom cell 0.5 m high
    const double K = std::sqrt(0.5);
    EXPECT_NEAR(B * K, BedLevel(2, 2), 1e-15);
    EXPECT_NEAR(B * K, NodePlanes[1][1][2], 1e-15);
    EXPECT_NEAR(-B * K, BedLevel(1, 1), 1e-15);
    EXPECT_NEAR(-B * K, NodePlanes[1][2][1], 1e-15);
}

}  // namespace
