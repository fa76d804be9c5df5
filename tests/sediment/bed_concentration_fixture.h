// Water columns for the bed-concentration tests, built through the real grid routines: by default
// one column 0.5 m deep of five 0.1 m cells (bottom-cell half height a = 0.05 m), one size
// d = 0.2 mm with s = 2.65 and F 11's fixed Shields parameter 0.05 (tau_c = 0.161865 Pa), bed
// shear 300 k = 0.5 Pa and a bottom speed of 0.5 m/s everywhere, and two thick bed layers (1 m).
#pragma once

#include <cmath>

#include "common/grid_records.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "helpers/box_channel.h"
#include "helpers/reader_fixture.h"

namespace bedconc {

constexpr double Nu = 1e-6;                      // kinematic viscosity, m2/s
constexpr double D = 2e-4;                       // grain diameter, m
constexpr double S = 2.65;                       // relative density
constexpr double Shields = 0.05;                 // fixed critical Shields parameter
constexpr double Tau = 0.5;                      // bed shear stress, Pa
constexpr double Speed = 0.5;                    // bottom-cell speed, m/s
constexpr double Depth = 0.5;                    // m
constexpr double A = 0.05;                       // bottom-cell half height, m

// The published quantities of van Rijn's method at these inputs, computed independently.
inline double CriticalShear() { return Shields * (S - 1.0) * 1000.0 * 9.81 * D; }
inline double Stage() { return (Tau - CriticalShear()) / CriticalShear(); }
inline double ParticleParameter() { return D * std::cbrt((S - 1.0) * 9.81 / (Nu * Nu)); }
inline double ReferenceConcentration(double a = A)
{
    return 0.015 * D * std::pow(Stage(), 1.5) / (a * std::pow(ParticleParameter(), 0.3));
}
inline double BedLoadPerWidth()
{
    return 0.053 * std::sqrt((S - 1.0) * 9.81) * std::pow(D, 1.5) * std::pow(Stage(), 2.1) /
           std::pow(ParticleParameter(), 0.3);
}

}  // namespace bedconc

class BedConcentrationTest : public StoreTest {
protected:
    // Builds the columns of `box` with `sizes` sizes (the grid's bed cells 1..ni nj) and the
    // published inputs of the namespace above; size n > 1 has diameter D / n.
    void BuildColumns(const BoxChannel& box = {.ni = 1, .nj = 1, .nk = 5, .length = 1.0, .width = 1.0, .depth = 0.5},
                      int sizes = 1)
    {
        box_ = box;
        NoSizes = sizes;
        BuildBoxChannel(box);
        SedimentDensity = bedconc::S;
        CriticalShields = bedconc::Shields;
        for (int n = 1; n <= sizes; ++n) {
            GrainSize[n] = bedconc::D / n;
            FallVelocity[n] = 0.02 / n;
        }
        for (int c = 1; c <= NoCells; ++c) {
            Ck[c] = bedconc::Tau / 300.0;
            Cu[c] = bedconc::Speed;
            Cv[c] = 0.0;
        }
        for (int b = 1; b <= NoBedCells; ++b)
            for (int layer = 0; layer <= 1; ++layer) {
                BSedDistrib[layer][0][b] = 1.0;
                for (int n = 1; n <= sizes; ++n) BSedDistrib[layer][n][b] = n == 1 ? 1.0 : 0.0;
            }
    }
    // Fractions of the two upper layers of bed cell b.
    void SetFractions(int b, std::initializer_list<double> f)
    {
        int n = 1;
        for (double v : f) {
            BSedDistrib[0][n][b] = BSedDistrib[1][n][b] = v;
            ++n;
        }
    }
    int Bottom(int b) const { return Bcellt[b]; }
    std::string SharedLog() const { return dir.Read("boogie"); }

    BoxChannel box_;
};
