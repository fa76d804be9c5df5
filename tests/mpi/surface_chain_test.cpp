// The chain of the surface reference through the last process, on two and on three blocks: block
// r has outlet mean 10 (r + 1) and inlet mean 10 (r + 1) + 1, the last block a reference cell of
// pressure 100 and depth 1 + r; every block ends with the last block's level and the pressure
// 100 - 11 (L - r), and logs the pair it sent or received.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstdio>
#include <string>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/process_store.h"
#include "helpers/work_dir.h"
#include "surface/surface_reference.h"

namespace {

// Two columns along, five across, one cell each: structured lines 2 (inlet) and 3 (outlet).
const BoxChannel Box{.ni = 2, .nj = 5, .nk = 1, .length = 2.0, .width = 5.0};

class SurfaceChain : public ::testing::Test {
protected:
    SurfaceChain()
    {
        NewProcessStore();
        const int rank = ProcessRank, count = ProcessCount;
        FreeSurfaceMethod = 2;
        DebugLetter = 'D';
        BoxChannel box = Box;
        box.depth = 1.0 + rank;
        BuildBoxChannel(box);
        const bool last = rank == count - 1;
        for (int j = 1; j <= Box.nj; ++j) {
            Pres[BoxCell(Box, 1, j, 1)] = 10.0 * (rank + 1) + 1.0;
            Pres[BoxCell(Box, 2, j, 1)] = last ? 12.5 : 10.0 * (rank + 1);
        }
        if (last) Pres[BoxCell(Box, 2, 1, 1)] = 100.0;   // outlet mean (100 + 4 * 12.5) / 5 = 30
        Cu[BoxCell(Box, 2, 1, 1)] = 1.0;                  // the reference column is (3, 2)
    }
    ~SurfaceChain() override { NewProcessStore(); }
    static std::string Line(const char* names, double v0, double v1, double p, double z)
    {
        char text[160];
        std::snprintf(text, sizeof text, "Surface MPI place 3, values %lf %lf, %s = %lf %lf\n", v0, v1, names, p, z);
        return text;
    }
    std::string Log() const { return dir.Read(LogFileName); }

    WorkDir dir;                         // one directory per rank
};

TEST_F(SurfaceChain, EveryBlockTakesTheLastLevelAndTheInterfaceCorrectedPressure)
{
    const int last = ProcessCount - 1;
    const double levelOfLast = 1.0 + last;
    const double pressure = 100.0 - 11.0 * (last - ProcessRank);   // 89, 78 on three blocks
    const double toFirst = 100.0 - 11.0 * last;                    // the last pair the last block sends
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE(update);
        UpdateSurfaceReference();
        EXPECT_DOUBLE_EQ(pressure, PresRef);
        EXPECT_DOUBLE_EQ(levelOfLast, ZRef);
    }
    ComputeSurfaceReference();
    EXPECT_DOUBLE_EQ(pressure, GlobPresRef);
    EXPECT_DOUBLE_EQ(levelOfLast, GlobZRef);

    const std::string log = Log();
    for (const char* names : {"PresRef, ZRef", "GlobPresRef, GlobZRef"}) {
        const std::string line = ProcessRank == last ? Line(names, toFirst, levelOfLast, 100.0, levelOfLast)
                                                     : Line(names, pressure, levelOfLast, pressure, levelOfLast);
        EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    }
}

}  // namespace
