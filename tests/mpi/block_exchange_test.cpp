// The interface exchanges of the flow iterations on a chain of small blocks, one per process
// (2 or 3: a middle block has both neighbours). Each block is a 3 x 2 x 2 box whose last
// cross-section is the next block's first; cell values encode their global position, so each
// receiver can be checked against exactly the neighbour's values in walking order (column j
// rising, each column from the bed up). Every test also runs with synchronous sends.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/store.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "flow/continuity_defect.h"
#include "frame/log.h"
#include "geometry/metric.h"
#include "helpers/box_channel.h"
#include "helpers/fatal.h"
#include "helpers/process_store.h"
#include "helpers/text.h"
#include "helpers/work_dir.h"
#include "physics/block_exchange.h"
#include "physics/block_interfaces.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

namespace {

constexpr int Along = 3, Across = 2, Levels = 2, Section = Across * Levels;

class BlockExchange : public ::testing::Test {
protected:
    BlockExchange()
    {
        NewStore();
        FileBlockNumber = rank_ + 1;
        box_ = BoxChannel{.ni = Along, .nj = Across, .nk = Levels, .length = 3.0, .width = 2.0, .depth = 1.0,
                          .x0 = 2.0 * rank_};
        BuildBoxChannel(box_);
    }
    ~BlockExchange() override
    {
        SynchronousBlockSends = false;
        NewStore();
    }
    static void NewStore() { NewProcessStore(); }

    bool HasUpstream() const { return rank_ > 0; }
    bool HasDownstream() const { return rank_ < count_ - 1; }
    // Cell of cross-section a (1..3), column b and level l, and the m-th cell in walking order.
    int Cell(int a, int b, int l) const { return BoxCell(box_, a, b, l); }
    int Cell(int a, int m) const { return Cell(a, m / Levels + 1, m % Levels + 1); }
    // Global cross-section of local cross-section a on process r.
    static int Global(int a, int r) { return 2 * r + a; }
    // A value that names the variable, the global cross-section, the column and the level.
    static double Code(int e, int gi, int m) { return 1000.0 * e + 100.0 * gi + 10.0 * (m / Levels + 1) + m % Levels + 1; }

    void FillCoded(double* v, int e, double offsetPerRank = 0.0)
    {
        for (int a = 1; a <= Along; ++a)
            for (int m = 0; m < Section; ++m) v[Cell(a, m)] = Code(e, Global(a, rank_), m) + offsetPerRank * rank_;
    }
    void ClearEquation()
    {
        std::fill(Cap, Cap + NoCells + 1, 0.0);
        std::fill(Csource, Csource + NoCells + 1, 0.0);
    }

    WorkDir dir;                         // one directory per rank
    const int rank_ = ProcessRank, count_ = ProcessCount;
    BoxChannel box_;
};

// Tags 1, 2, 3, 5, 6 with the coefficients of tag 7, sent with U only and used by all five.
TEST_F(BlockExchange, EquationValuesAndCouplingCoefficientsOfBothNeighbours)
{
    ASSERT_EQ(Section, UpstreamBoundaryCellCount);
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous ? "synchronous sends" : "standard sends");
        SynchronousBlockSends = synchronous;
        double* variables[7] = {nullptr, Cu, Cv, Cw, nullptr, Ck, Ceps};
        for (int e : {1, 2, 3, 5, 6}) FillCoded(variables[e], e);
        FillCoded(Caw, 7);
        FillCoded(Cae, 8);
        for (int e : {1, 2, 3, 5, 6}) {
            SCOPED_TRACE(e);
            ClearEquation();
            Equation = e;
            boundary();
            if (e == 1) {                // later equations keep the coefficients received with U
                std::fill(Caw, Caw + NoCells + 1, -1.0);
                std::fill(Cae, Cae + NoCells + 1, -1.0);
            }
            for (int m = 0; m < Section; ++m) {
                if (HasUpstream()) {
                    const int gi = Global(1, rank_);
                    EXPECT_EQ(Code(e, gi - 1, m), UpstreamInterfaceValues[e][m]);   // the cell west of it
                    EXPECT_EQ(Code(7, gi, m), UpstreamInterfaceCoef[m]);            // its Caw upstream
                    EXPECT_DOUBLE_EQ(Code(7, gi, m), Cap[Cell(1, m)]);
                    EXPECT_DOUBLE_EQ(Code(e, gi - 1, m) * Code(7, gi, m), Csource[Cell(1, m)]);
                } else {
                    EXPECT_EQ(0.0, Cap[Cell(1, m)]);
                }
                if (HasDownstream()) {
                    const int gi = Global(Along, rank_);
                    EXPECT_EQ(Code(e, gi + 1, m), DownstreamInterfaceValues[e][m]);
                    EXPECT_EQ(Code(8, gi, m), DownstreamInterfaceCoef[m]);
                    EXPECT_DOUBLE_EQ(Code(8, gi, m), Cap[Cell(Along, m)]);
                    EXPECT_DOUBLE_EQ(Code(e, gi + 1, m) * Code(8, gi, m), Csource[Cell(Along, m)]);
                } else {
                    EXPECT_EQ(0.0, Cap[Cell(Along, m)]);
                }
                EXPECT_EQ(0.0, Cap[Cell(2, m)]);
            }
        }
        ClearEquation();
        Equation = 4;                    // no variable of its own: nothing is sent or added
        boundary();
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(0.0, Cap[c]);
    }
}

// Tag 4: the upstream flux profile scaled to group 1, clamped first when its sum lies outside
// 0.1..10 times the discharge, with the reference pressure of F 317 or of the fastest cell; the
// downstream profile scaled to group 2.
TEST_F(BlockExchange, InterfaceFluxesAreScaledToTheGroupDischarges)
{
    const double west[Section] = {-1.0, -2.0, 5.0, 8.0};      // kg/s into the last cross-section
    const double east[Section] = {-1.0, 1.0, 2.0, 8.0};       // kg/s out of the first cross-section
    const double pressure[Section] = {0.0, 25000.0, 5000.0, 80000.0};   // Pa, first cross-section
    const double speed[Section] = {0.0, 0.3, 0.0, 1.0};                 // the fastest is too high
    struct Case {
        const char* what;
        double q1, q2;
        int column;                      // F 317 of every block, 0: the fastest-cell rule
        std::vector<double> up, down;    // the profiles after clamping, before scaling
    };
    const Case cases[] = {
        {"sums of 5 and 0.5 times the discharge: only scaled", 2.0, 20.0, 0, {-1, -2, 5, 8}, {-1, 1, 2, 8}},
        {"20 times, fastest cell at 25000 Pa: clamped", 0.5, 0.5, 0, {1e-7, 1e-7, 5, -1e-7}, {1e-7, 1, 2, 8}},
        {"20 times, F 317 column 3 at 5000 Pa: clamped", 0.5, 0.5, 3, {1e-7, -2, 5, -1e-7}, {1e-7, 1, 2, 8}},
    };
    auto scaled = [](const std::vector<double>& f, double q, int m) {
        double sum = 0.0;
        for (double v : f) sum += v;
        return f[m] * q / sum;
    };
    for (bool synchronous : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (synchronous ? ", synchronous sends" : ""));
            SynchronousBlockSends = synchronous;
            std::fill(Fflux, Fflux + NoSurfaces + 1, 0.0);
            for (int m = 0; m < Section; ++m) {
                Fflux[Csurfw[Cell(Along, m)]] = west[m];
                Fflux[Csurfe[Cell(1, m)]] = east[m];
                Pres[Cell(1, m)] = pressure[m];
                Cu[Cell(1, m)] = speed[m];
            }
            DischargeGroups[1].discharge = k.q1;
            DischargeGroups[2].discharge = k.q2;
            std::fill(BlockInletPressureColumn, BlockInletPressureColumn + MaxBlockEntries, k.column);
            ComputeContinuityDefect();
            for (int m = 0; m < Section; ++m) {
                if (HasUpstream()) {
                    const double f = scaled(k.up, k.q1, m);
                    EXPECT_NEAR(f, UpstreamInterfaceFluxes[m], 1e-12 * std::fabs(f) + 1e-20) << m;
                    EXPECT_NEAR(-east[m] + f, Csource[Cell(1, m)], 1e-12) << m;
                }
                if (HasDownstream()) {
                    const double f = scaled(k.down, k.q2, m);
                    EXPECT_NEAR(f, DownstreamInterfaceFluxes[m], 1e-12 * std::fabs(f) + 1e-20) << m;
                    EXPECT_NEAR(west[m] - f, Csource[Cell(Along, m)], 1e-12) << m;
                }
            }
        }
}

// Tags 44 (F 316 3 and 2) and 41 (F 316 1). The two copies of a shared cell differ by 1000 Pa
// per block, except the first cell of each cross-section, whose copies agree.
TEST_F(BlockExchange, PressureCouplings)
{
    auto fillPressure = [this] {
        FillCoded(Pres, 0, 1000.0);
        for (int a : {1, Along}) Pres[Cell(a, 0)] = Code(0, Global(a, rank_), 0);
    };
    auto own = [this](int a, int m) { return Code(0, Global(a, rank_), m) + (m == 0 ? 0.0 : 1000.0 * rank_); };
    for (bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous ? "synchronous sends" : "standard sends");
        SynchronousBlockSends = synchronous;

        // mode 3: the first block relaxes nothing, the last sends nothing downstream
        fillPressure();
        RelaxInterfacePressure();
        for (int m = 0; m < Section; ++m) {
            const double expected = HasUpstream() && m > 0 ? own(1, m) - 0.2 * 1000.0 : own(1, m);
            EXPECT_DOUBLE_EQ(expected, Pres[Cell(1, m)]) << m;
            EXPECT_EQ(own(Along, m), Pres[Cell(Along, m)]) << m;
        }

        // mode 2: -0.15 (Ax(e) + Ax(w)) d with d = upstream - own, own - downstream
        for (int e : {1, 2, 3}) {
            SCOPED_TRACE(e);
            fillPressure();
            ClearEquation();
            Equation = e;
            AddInterfacePressureSource();
            const double* a = e == 1 ? Fareax : Fareay;
            auto ew = [a](int c) { return a[Csurfe[c]] + (Csurfw[c] > 0 ? a[Csurfw[c]] : 0.0); };
            for (int m = 0; m < Section; ++m) {
                const int first = Cell(1, m), last = Cell(Along, m);
                const double d = m == 0 ? 0.0 : -1000.0;
                EXPECT_DOUBLE_EQ(HasUpstream() && e < 3 ? -0.15 * ew(first) * d : 0.0, Csource[first]) << m;
                EXPECT_DOUBLE_EQ(HasDownstream() && e < 3 ? -0.15 * ew(last) * d : 0.0, Csource[last]) << m;
            }
        }
        EXPECT_GT(std::fabs(Fareax[Csurfe[Cell(1, 1)]]), 0.1);   // the source above was not 0 for want of area

        // mode 1: h from the pressures beyond the interface, the north-south difference of the cell
        fillPressure();
        ClearEquation();
        Equation = 1;
        AddGridLinePressureSource(FirstCell, LastCell);
        auto northSouth = [](int c) { return Ccelln[c] > 0 ? Pres[Ccelln[c]] - Pres[c] : Pres[c] - Pres[Ccells[c]]; };
        auto source = [](int c, double h, double ns) {
            const double ew = Fareax[Csurfe[c]] + (Csurfw[c] > 0 ? Fareax[Csurfw[c]] : 0.0);
            const double sn = (Csurfn[c] > 0 ? Fareax[Csurfn[c]] : 0.0) + (Csurfs[c] > 0 ? Fareax[Csurfs[c]] : 0.0);
            return -0.5 * 0.001 * (ew * h + sn * ns);
        };
        for (int m = 0; m < Section; ++m) {
            const int first = Cell(1, m), last = Cell(Along, m);
            if (HasUpstream()) {          // the upstream block's west neighbour of the shared cell
                const double p = Code(0, Global(0, rank_), m) + 1000.0 * (rank_ - 1);
                EXPECT_NEAR(source(first, p - Pres[first], northSouth(first)), Csource[first], 1e-12) << m;
            }
            if (HasDownstream()) {        // the downstream block's east neighbour of the shared cell
                const double p = Code(0, Global(Along + 1, rank_), m) + 1000.0 * (rank_ + 1);
                EXPECT_NEAR(source(last, Pres[last] - p, northSouth(last)), Csource[last], 1e-12) << m;
            }
        }
    }
}

// Tags 70 and 71: the ghost node lines take the surface levels of the neighbours' nodes.
TEST_F(BlockExchange, WaterLevelsOfTheSharedNodeLines)
{
    const BlockRecord& r = BlockRecords[1];
    auto level = [](int rank, int i, int j) { return 100.0 * rank + 10.0 * i + j; };
    for (bool synchronous : {false, true}) {
        SynchronousBlockSends = synchronous;
        for (int i = r.i1 - 1; i <= r.i2; ++i)
            for (int j = r.j1 - 1; j <= r.j2; ++j) ColumnLevels[i][j][NoLevels] = level(rank_, i, j);
        ExchangeBlockWaterLevels();
        for (int j = r.j1 - 1; j <= r.j2; ++j) {
            EXPECT_EQ(HasUpstream() ? level(rank_ - 1, r.i2 - 1, j) : level(rank_, r.i1 - 1, j),
                      ColumnLevels[r.i1 - 1][j][NoLevels]);
            EXPECT_EQ(HasDownstream() ? level(rank_ + 1, r.i1, j) : level(rank_, r.i2, j), ColumnLevels[r.i2][j][NoLevels]);
            EXPECT_EQ(level(rank_, r.i1, j), ColumnLevels[r.i1][j][NoLevels]);
        }
    }
}

// Every block sends 4 values on tag 80 to the next one, which expects 2, 4 or 5: a wrong length
// ends the receiver with both the length sent and the length expected, and the exchange still
// takes all its messages, so the next exchange (tag 81) receives its own values.
TEST_F(BlockExchange, MessagesOfTheWrongLengthNameBothLengthsAndLeaveNoneWaiting)
{
    for (int expected : {2, 5, 4}) {
        SCOPED_TRACE(expected);
        std::filesystem::remove(dir.Path() / LogFileName);
        const double sent[4] = {1.0 + rank_, 2.0, 3.0, 4.0}, second[2] = {10.0 * rank_, 7.0};
        double got[5] = {0.0}, gotSecond[2] = {-1.0, -1.0};
        const std::optional<int> code = ExitCodeOf([&] {
            ExchangeWithNeighbours({{rank_ + 1, 80, sent, 4}}, {{rank_ - 1, 80, got, expected}});
        });
        ExchangeWithNeighbours({{rank_ + 1, 81, second, 2}}, {{rank_ - 1, 81, gotSecond, 2}});
        if (!HasUpstream() || expected == 4) {
            EXPECT_FALSE(code);
            if (HasUpstream()) {
                EXPECT_EQ(double(rank_), got[0]);
            }
        } else {
            EXPECT_EQ(1, code);
            const std::string log = dir.Read(LogFileName);
            EXPECT_TRUE(Contains(log, "Error: message with tag 80 from process " + std::to_string(rank_ - 1) +
                                          " holds 4 values, expected " + std::to_string(expected) + "\n"))
                << log;
            EXPECT_EQ(0.0, got[0]) << "nothing received from a message of the wrong length";
        }
        EXPECT_EQ(HasUpstream() ? 10.0 * (rank_ - 1) : -1.0, gotSecond[0]);
    }
}

}  // namespace
