// Boxes of unit cells for the water-quality tests: components and a time step chosen before the
// store is allocated, process records added by type, timei rows, and the mass of a component.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <omp.h>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "flow/flow_steps.h"
#include "geometry/box_grid.h"
#include "geometry/grid_file_reader.h"
#include "geometry/metric.h"
#include "helpers/q_records.h"
#include "helpers/reader_fixture.h"
#include "physics/boundary.h"
#include "solver/equation_system.h"

class WaterQualityTest : public StoreTest {
protected:
    // One thread, as a run without F 206 has (the tiny boxes would only wait on the others).
    WaterQualityTest() : threads_(omp_get_max_threads())
    {
        omp_set_num_threads(1);
        Clear();
    }
    ~WaterQualityTest() override
    {
        Clear();
        omp_set_num_threads(threads_);
    }
    static void Clear()
    {
        Steps = BuiltInFlowSteps();
        std::memset(static_cast<void*>(WQReleases), 0, sizeof WQReleases);
        stime = 0.0;
        Equation = 0;
    }

    // An nx x ny x nz box of unit cells for `components` components and time step dt (s), with
    // the geometry, k and epsilon of a quiet flow and unit residual norms.
    static void Box(int nx, int ny, int nz, int components, double dt = 1e-20)
    {
        NoComponents = components;
        TimeStep = dt;
        AllocateSmallGrid(nx + 2, ny + 2, nz + 1);
        AddBox(nx, ny, nz);
        metric();
        for (int c = 1; c <= NoCells; ++c) Ck[c] = Ceps[c] = 1e-4;
        for (double& r : ResidualNorm) r = 1.0;
    }

    static QProcessRecord& Add(int type, int component, std::initializer_list<int> comps,
                               std::initializer_list<double> coefs)
    {
        return AddQProcess(type, component, comps, coefs);
    }

    // timei rows of time, irradiance (transient store only).
    static void TimeiRows(std::initializer_list<std::pair<double, double>> rows)
    {
        NoTimeiSteps = 0;
        for (const auto& [t, irradiance] : rows) {
            TimeiTimes[NoTimeiSteps] = t;
            TimeiIrradiance[NoTimeiSteps++] = irradiance;
        }
    }

    static void Fill(double* a, double v)
    {
        for (int c = 1; c <= NoCells; ++c) a[c] = v;
    }
    static void ClearEquation()
    {
        Fill(Cap, 0.0);
        Fill(Csource, 0.0);
    }
    // Sum of Ccomp[k] x Volume x 1000 (concentration x kg).
    static double Mass(int k)
    {
        double m = 0.0;
        for (int c = 1; c <= NoCells; ++c) m += Ccomp[k][c] * Volume[c] * 1000.0;
        return m;
    }

private:
    int threads_;
};
