// A fixture for the layered grid algorithms: a control file with F 64, node levels and spacings,
// and the checks of numbering, conforming faces, topology and metric on the grid built.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/reader_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "geometry/metric.h"
#include "geometry/topology_check.h"
#include "grid/grid_fixture.h"
#include "grid/grid_generator.h"

constexpr double Tol = 1e-8;             // levels of layers whose count carries 1e-10, m

class LayerAlgorithms : public GridFixture {
protected:
    // Reads the control file with F 64 `algorithm`, `levels` grid levels and the extra data sets.
    void ReadFor(int algorithm, int levels, const std::string& extra = "")
    {
        Read("F 64 " + std::to_string(algorithm) + "\n" + extra, levels);
    }
    // Bed and surface of node (i, j).
    static void Node(int i, int j, double bed, double surface = 10.0)
    {
        ColumnLevels[i][j][1] = bed;
        ColumnLevels[i][j][NoLevels] = surface;
    }
    // Node spacing of `d` metres in both directions over nodes 0..ni x 0..nj.
    static void Spacing(double d, int ni, int nj)
    {
        for (int i = 0; i <= ni; ++i)
            for (int j = 0; j <= nj; ++j) GridX[i][j] = d * i, GridY[i][j] = d * j;
    }
    // Cell numbering of every block: columns j outer, i inner, each from slot 0's number up on
    // consecutive levels (from 1 or top-aligned) and joined below and above in that order.
    static void ExpectNumbering(bool fromBed)
    {
        int next = 1;
        for (int b = 1; b <= NoBlocks; ++b) {
            const BlockRecord& r = BlockRecords[b];
            for (int j = r.j1; j <= r.j2; ++j)
                for (int i = r.i1; i <= r.i2; ++i) {
                    SCOPED_TRACE(testing::Message() << "column " << i << " " << j);
                    const int c = ColumnCellCount[i][j];
                    EXPECT_EQ(c > 0 ? next : 0, int(ColumnLevels[i][j][0]));
                    const int lowest = fromBed ? 1 : NoLevels + 1 - c;
                    for (int m = 0; m < c; ++m, ++next) {
                        EXPECT_EQ(next, CellIndexMap[i][j][lowest + m]);
                        EXPECT_EQ(m == 0 ? 0 : next - 1, Ccellb[next]);
                        EXPECT_EQ(m == c - 1 ? 0 : next + 1, Ccellt[next]);
                    }
                }
        }
        EXPECT_EQ(next - 1, NoCells);
    }
    // Every side surface of every cell has its corners where the cell has the corners of that side.
    static void ExpectConformingFaces()
    {
        const int* const cp[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
        const int* const sides[6] = {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft};
        const int corners[6][4] = {{1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3}, {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};
        const int* const fp[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
        for (int c = 1; c <= NoCells; ++c)
            for (int side = 0; side < 6; ++side)
                for (int q = 0; q < 4; ++q) {
                    const int a = fp[q][sides[side][c]], b = cp[corners[side][q]][c];
                    const bool same = Px[a] == Px[b] && Py[a] == Py[b] && std::fabs(Pz[a] - Pz[b]) < 1e-8;
                    EXPECT_TRUE(same) << "cell " << c << " side " << side + 1 << " corner " << q + 1;
                }
    }
    // Neighbours are mutual and every surface holds its cells (topology codes 1 to 12); surfaces
    // meet their cells' corners in place, though the builders may give a corner two points at one
    // position (codes 13 to 36); metric accepts every cell.
    void ExpectSoundGrid(bool conforming = true)
    {
        std::filesystem::remove(dir.Path() / "boogie");
        CheckGridTopology();
        const std::string report = dir.Exists("boogie") ? dir.Read("boogie") : "";
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);) {
            int code = 0, cell = 0;
            ASSERT_EQ(2, std::sscanf(line.c_str(), "Error %d in grid for cell %d", &code, &cell)) << line;
            EXPECT_GE(code, 13) << line;
        }
        if (conforming) ExpectConformingFaces();
        EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
    }
    static double Z(const int* corner, int c) { return Pz[corner[c]]; }

    // The failed tests of the topology check over cells 1..NoCells: code -> cells.
    std::map<int, std::set<int>> TopologyFailures()
    {
        const int first = FirstCell, last = LastCell;
        FirstCell = 1, LastCell = NoCells;
        std::filesystem::remove(dir.Path() / "boogie");
        CheckGridTopology();
        FirstCell = first, LastCell = last;
        std::map<int, std::set<int>> failures;
        std::istringstream lines(dir.Exists("boogie") ? dir.Read("boogie") : "");
        for (std::string line; std::getline(lines, line);) {
            int code = 0, cell = 0;
            if (std::sscanf(line.c_str(), "Error %d in grid for cell %d", &code, &cell) == 2) failures[code].insert(cell);
        }
        return failures;
    }
    // Over all cells: no neighbour or surface-cell test fails (codes 1 to 12) except where
    // `allowed`(code, cell); surface corners (codes 13 to 36) may be other points at the same place
    // (checked with `conforming`); metric accepts every cell.
    void ExpectCheckedGrid(const std::function<bool(int, int)>& allowed = nullptr, bool conforming = true)
    {
        for (const auto& [code, cells] : TopologyFailures())
            for (const int c : cells)
                if (code <= 12 && !(allowed && allowed(code, c))) ADD_FAILURE() << "topology code " << code << " for cell " << c;
        if (conforming) ExpectConformingFaces();
        EXPECT_FALSE(ExitCodeOf([] { metric(); }).has_value()) << Log();
    }
};

