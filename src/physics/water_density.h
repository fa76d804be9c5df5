// Density of water as a function of its temperature, shared by the buoyancy and density-gradient
// sources, the Richardson-number damping of the eddy viscosity and the diffusion coefficients.
#pragma once

#include <cmath>

// Density of water at temperature t (degrees Celsius) in t/m3, largest (0.9999726) at 4.029325.
inline double WaterDensity(double t)
{
    return 0.9999726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(t - 4.029325), 1.894816));
}
