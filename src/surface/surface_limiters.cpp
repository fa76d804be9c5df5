// Limiter functions of the column water-level equations and their value check.
#include "surface/surface_limiters.h"

#include <algorithm>
#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"

namespace {

// Weighs how strongly a neighbouring water column counts in the level equations, and compares the
// surface rise that pressure asks for with the rise of the cell tops. EvaluateSurfaceLimiter picks
// one of two families by FreeSurfaceMethod, and the second family picks its form by
// LevelDifferenceForm. The default family and form 0 share the two part functions, so a change
// there reaches both. The two checks alter no arrays: one writes to the log, the other ends the
// run.
constexpr int LastLevelDifferenceForm = 7;

// Quadratic below the joins at c = -0.2 (upstream side) and 0.1 (downstream side), linear beyond.
double UpstreamPart(double c) { return c <= -0.2 ? -c : 5.0 * c * c; }
// The pieces meet at their joins, 10 * 0.1^2 = 0.1 here and 5 * 0.2^2 = 0.2 upstream, so the
// weight does not jump as the flow turns.
double DownstreamPart(double c) { return c >= 0.1 ? c : 10.0 * c * c; }

double DefaultLimiter(double c, double x)
{
    // With c = -0.5 and x = 2 the weight is 2 * 0.5 = 1. At exactly x = 1 or c = 0 neither branch
    // applies and the weight is 0.
    if (x > 1.0 && c < 0.0) return x * UpstreamPart(c);            // upstream neighbour, supercritical
    if (x < 1.0 && c > 0.0) return DownstreamPart(c) / x + 0.03;   // downstream neighbour, subcritical
    return 0.0;
}

double FormZero(double c, double x)
{
    double f = 0.0;
    // The factor x - 1 grows from 0 at x = 1 to 1 at x = 2, so c = -0.5 and x = 1.4 give 0.5 * 0.4
    // = 0.2.
    if (x > 1.0 && c < 0.0) f = UpstreamPart(c) * (x < 2.0 ? x - 1.0 : 1.0);
    else if (x < 1.0 && c > 0.0) f = DownstreamPart(c) * (x < 0.75 ? 4.0 - 4.0 * x : 1.0) + 0.03;
    if (PointLevelSmoothing == 5) f += PointLevelSmoothingFactor;
    return f;
}

double MethodSevenLimiter(double c, double x)
{
    // A new case also needs a higher LastLevelDifferenceForm, or CheckLevelDifferenceForm ends the
    // run before the case is reached.
    switch (LevelDifferenceForm) {
    case 0: return FormZero(c, x);
    case 1: return std::max((1.0 - x) * c, 0.0);
    case 2: return (1.0 - x) * c > 0.0 ? (1.0 - x) * c + 0.1 : 0.1;
    case 3: return std::max((1.3 - x) * c, 0.0);
    case 4: return std::max((2.0 - x) * c, 0.0);
    case 5: return 1.0;
    case 6: return c < -0.1 ? 0.0 : 1.0;
    case 7:
        if (c > -0.1 && x < 2.0) return std::min(2.0 - x, 1.0);
        if (c < -0.5 && x > 2.0) return c * c * (x - 1.0);
        return 0.0;
    default: return 0.0;                 // refused at start by CheckLevelDifferenceForm
    }
}

double TopOf(int c) { return Czcenter[c] + Ckdist[c]; }

}  // namespace

double EvaluateSurfaceLimiter(double c, double x)
{
    return FreeSurfaceMethod == 7 ? MethodSevenLimiter(c, x) : DefaultLimiter(c, x);
}

double ComputeLimitedLevelDifference(int a, int b, double d)
{
    // 9810 * d turns Pa into a slope, and 1e-20 keeps d = 0 from dividing by zero. A difference of
    // 981 Pa over 10 m gives 0.01, so 0.1 m of rise before the tops are subtracted.
    const double slope = std::clamp((Pres[b] - Pres[a]) / (9810.0 * d + 1e-20), -LevelSlopeLimit, LevelSlopeLimit);
    return slope * d - (TopOf(b) - TopOf(a));
}

void CheckSurfaceAlgorithmValues()
{
    for (int i = 0; i <= NoCells; ++i) {
        if (Ccellb[i] != 0 || std::fabs(Cf[i]) <= 1e-10) continue;
        const bool doubtful = Cap[i] < 1e-5 || Cae[i] < -1e-10 || Caw[i] < -1e-10 || Cas[i] < -1e-10 ||
                              Can[i] < -1e-10 || std::fabs(Cf[i]) > 1000.0;
        if (!doubtful) continue;
        const int b = Cbedcell ? Cbedcell[i] : 0;
        AppendToLog("Warning, strange values in surface algorithm, F 36 %d, cell %d\n", FreeSurfaceMethod, i);
        AppendToLog("Cap, Cae, Caw, Cas, Can, Cf, Csource = %lf %lf %lf %lf %lf %lf %lf\n", Cap[i], Cae[i], Caw[i],
                    Cas[i], Can[i], Cf[i], Csource[i]);
        AppendToLog("Froude no.: %lf\n", Bfroude && b > 0 ? Bfroude[b] : 0.0);
    }
}

void CheckLevelDifferenceForm()
{
    if (FreeSurfaceMethod == 7 && LevelDifferenceForm > LastLevelDifferenceForm)
        FatalExit(1, nullptr, "Error for F 278 in control: form %d names no limiter, F 36 7 accepts 0 to %d\n",
                  LevelDifferenceForm, LastLevelDifferenceForm);
}
