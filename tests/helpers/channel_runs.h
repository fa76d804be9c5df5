// The two channels of the whole-run comparisons of task W's driver: a laminar one (constant
// viscosity, smooth no-slip bed under a fixed lid) and a rough turbulent one (k-epsilon defaults),
// each with its inflow group on the first and its outflow group on the last cross-section.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "physics/boundary.h"

struct Channel {
    BoxChannel box;
    double q;                                // l/s
    bool laminar;

    double MeanVelocity() const { return 0.001 * q / (box.width * box.depth); }
};

// The settings of the channel and its discharge groups; the caller adds its own and then builds
// the grid (the settings decide the arrays).
inline void SetChannelSettings(const Channel& ch)
{
    WallMode = 1;                            // only the bed is a wall
    iterGlobalMax = 30000;
    if (ch.laminar) {
        TurbulenceModel = 4;                 // constant viscosity
        WallLawType = 5;                     // smooth walls
        TurbulenceScaleMode = 2;
        TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
        MomentumResidualNorm = 4e-5;
        ContinuityResidualNorm = 0.05;
    } else {
        Roughness = 0.02;
    }
    for (int g = 1; g <= 2; ++g) {
        DischargeGroup& d = DischargeGroups[g];
        d.type = g == 1 ? 1 : 0;
        d.discharge = ch.q;
        d.xyno = ch.box.nj;
        for (int b = 0; b < ch.box.nj; ++b) {
            d.x[b] = g == 1 ? 0.0 : ch.box.length;
            d.y[b] = (b + 0.5) * ch.box.width / ch.box.nj;
        }
    }
}

// The settings of a channel `across` columns wide, `length` m long, `width` x `depth` m in section,
// carrying q l/s: a laminar flow with residual norms from its discharge, or the rough turbulent
// defaults; inflow and outflow groups on its first and last cross-sections, `iterations` outer
// iterations. The caller adds its own settings and then builds the grid.
inline void SetDischargeChannelSettings(bool laminar, int across, double length, double width, double depth,
                                        double q, int iterations)
{
    if (laminar) {
        TurbulenceModel = 4;                 // constant viscosity, no k and epsilon
        WallLawType = 5;
        TurbulenceScaleMode = 2;
        TurbulenceScaleK = TurbulenceScaleEps = 1e-8;
        ContinuityResidualNorm = q;          // kg/s
        MomentumResidualNorm = q * 1e-3 * q / (width * depth);   // mass flux times mean velocity
    } else {
        Roughness = 0.02;
    }
    WallMode = 1;
    iterGlobalMax = iterations;
    for (int g = 1; g <= 2; ++g) {
        DischargeGroup& d = DischargeGroups[g];
        d.type = g == 1 ? 1 : 0;
        d.discharge = q;
        d.xyno = across;
        for (int b = 0; b < across; ++b) {
            d.x[b] = g == 1 ? 0.0 : length;
            d.y[b] = (b + 0.5) * width / across;
        }
    }
}

// U, V and W of the channel's cells.
inline std::vector<double> ChannelField(const Channel& ch)
{
    const int n = ch.box.ni * ch.box.nj * ch.box.nk;
    std::vector<double> f;
    for (int c = 1; c <= n; ++c) f.insert(f.end(), {Cu[c], Cv[c], Cw[c]});
    return f;
}

// Largest difference of two fields, NaN when one holds a NaN.
inline double WorstDifference(const std::vector<double>& f, const std::vector<double>& reference)
{
    double worst = 0.0;
    for (std::size_t n = 0; n < f.size(); ++n) {
        const double d = std::fabs(f[n] - reference[n]);
        if (std::isnan(d)) return d;
        worst = std::max(worst, d);
    }
    return worst;
}
