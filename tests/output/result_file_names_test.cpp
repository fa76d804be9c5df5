// Output file names: the zero-filled numbers of a series, the first free number, and the names
// that carry the block number of the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "common/run_state.h"
#include "output/file_names.h"
#include "helpers/work_dir.h"

TEST(ResultFileNames, SeriesNumbersFillTheFieldOfTheirFamilyAndThenGrow)
{
    const struct { const char* prefix; int n, digits; const char* suffix; const char* name; } cases[] = {
        {"result.", 0, 4, "", "result.0000"},     {"result.", 9, 4, "", "result.0009"},
        {"result.", 10, 4, "", "result.0010"},    {"result.", 999, 4, "", "result.0999"},
        {"result.", 1000, 4, "", "result.1000"},  {"result.", 12345, 4, "", "result.12345"},
        {"interres.", 7, 3, "", "interres.007"},  {"interres.", 1000, 3, "", "interres.1000"},
        {"ketro_", 42, 5, ".dat", "ketro_00042.dat"}, {"pav2_", 100000, 5, ".vtk", "pav2_100000.vtk"},
        {"unstruc.", 0, 1, "", "unstruc.0"},      {"unstruc.", 17, 1, "", "unstruc.17"},
    };
    // The digits are a minimum width: 42 in five places becomes 00042, while 100000 keeps all six
    // digits. A width of 1 adds no zeros.
    for (const auto& k : cases) EXPECT_EQ(k.name, SeriesFileName(k.prefix, k.n, k.digits, k.suffix));
}

TEST(ResultFileNames, SeriesTakesTheFirstFreeNumberAndFillsGaps)
{
    const struct { std::initializer_list<const char*> present; const char* next; } cases[] = {
        {{}, "result.0000"},
        {{"result.0000", "result.0001", "result.0002"}, "result.0003"},
        {{"result.0000", "result.0001", "result.0003"}, "result.0002"},
        {{"result.0000", "result.0001", "result.0002", "result.0003", "result.0004", "result.0005", "result.0006",
          "result.0007", "result.0008", "result.0009"},
         "result.0010"},
        {{"result.1", "result.0001", "result"}, "result.0000"},   // other names do not count
    };
    for (const auto& k : cases) {
        // A new directory for each case, so that numbers taken by an earlier case are free again.
        WorkDir dir;
        // The content is of no interest; the name alone takes the number.
        for (const char* name : k.present) dir.Write(name, "x");
        EXPECT_EQ(k.next, NextFreeSeriesFileName("result.", 4)) << *k.present.begin();
    }
    WorkDir dir;                         // a directory or a dangling link takes its number too
    std::filesystem::create_directory("result.0000");
    // The link's target does not exist, so a check that follows links would report 0001 as free.
    // The name must count as taken all the same.
    std::filesystem::create_symlink("nowhere", "result.0001");
    EXPECT_EQ("result.0002", NextFreeSeriesFileName("result.", 4));
}

TEST(ResultFileNames, PerProcessNamesCarryTheBlockNumberWithF308)
{
    // Block 0 gives the plain name. Any other block number is put between stem and tail, so bedres
    // and .t with block 12 become bedres.mpi12.t.
    const struct { int block; const char* stem; const char* tail; const char* name; } cases[] = {
        {0, "result", "", "result"},        {3, "result", "", "result.mpi3"},
        {0, "bedres", ".t", "bedres.t"},    {12, "bedres", ".t", "bedres.mpi12.t"},
        {3, "result", ".", "result.mpi3."}, {3, "ParaView2", ".vtk", "ParaView2.mpi3.vtk"},
    };
    for (const auto& k : cases) {
        FileBlockNumber = k.block;
        EXPECT_EQ(k.name, BlockFileName(k.stem, k.tail));
    }
    FileBlockNumber = 3;
    // The two functions are combined here: the tail "." gives the prefix "result.mpi3.", to which
    // the series number is added, so each block has a series of its own.
    EXPECT_EQ("result.mpi3.0000", SeriesFileName(BlockFileName("result", "."), 0, 4));
    // The block number is global, and tests that run later expect plain names.
    FileBlockNumber = 0;
}
