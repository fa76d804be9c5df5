// Production and dissipation of turbulent kinetic energy for the segregated k and epsilon
// equations: velocity gradients from the face values of the neighbours, the standard, RNG and
// k-omega-type source constants. Runs twice per inner iteration, once per turbulence equation.
#include "physics/turbulence_sources.h"

#include <cmath>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "solver/equation_system.h"

namespace {

// Weights of the two neighbours of one grid direction: the difference of a value across the cell,
// face value on the upper side minus that on the lower side, is
// up phi+ - down phi- + (down - up) phi, with up = h / (h + h+) and down = h / (h + h-).
// A missing neighbour takes the cell's own value and half width.
struct Across {
    int minus, plus;
    double down, up;
};

inline Across Direction(int c, int minus, int plus, const double* half)
{
    Across a;
    a.minus = minus != 0 ? minus : c;
    a.plus = plus != 0 ? plus : c;
    const double h = half[c], lower = h + half[a.minus], upper = h + half[a.plus];
    const double w = h / (lower * upper);                 // one division for both weights
    a.down = w * upper;
    a.up = w * lower;
    return a;
}

inline double Difference(const double* phi, int c, const Across& a)
{
    return a.up * phi[a.plus] - a.down * phi[a.minus] + (a.down - a.up) * phi[c];
}

// Production of turbulent energy in the cell, W (kg m2/s3): Cnut (2 A + B) / Volume, or with
// `alternative` Cnut sqrt(|(2 A - B)(2 A + B)|) / Volume, where A sums the squared normal strains
// and B the squared sums of the shear terms, each a volume-integrated Green-Gauss gradient over the
// mean area vectors of the three face pairs (the z parts of the side faces left out). 0 in a cell
// with a wall face, whose production comes from the wall laws.
inline double Production(int c, bool alternative)
{
    const int se = Csurfe[c], sw = Csurfw[c], ss = Csurfs[c], sn = Csurfn[c], sb = Csurfb[c], st = Csurft[c];
    const bool wall = (Fflagflow[se] == -1) | (Fflagflow[sw] == -1) | (Fflagflow[ss] == -1) |
                      (Fflagflow[sn] == -1) | (Fflagflow[sb] == -1) | (Fflagflow[st] == -1);
    if (wall) return 0.0;
    const Across ai = Direction(c, Ccellw[c], Ccelle[c], Cidist);
    const Across aj = Direction(c, Ccells[c], Ccelln[c], Cjdist);
    const Across ak = Direction(c, Ccellb[c], Ccellt[c], Ckdist);
    const double axi = 0.5 * (Fareax[se] + Fareax[sw]), ayi = 0.5 * (Fareay[se] + Fareay[sw]);   // m2
    const double axj = 0.5 * (Fareax[ss] + Fareax[sn]), ayj = 0.5 * (Fareay[ss] + Fareay[sn]);
    const double axk = 0.5 * (Fareax[sb] + Fareax[st]), ayk = 0.5 * (Fareay[sb] + Fareay[st]);
    const double azk = 0.5 * (Fareaz[sb] + Fareaz[st]);

    const double dui = Difference(Cu, c, ai), duj = Difference(Cu, c, aj), duk = Difference(Cu, c, ak);   // m/s
    const double dvi = Difference(Cv, c, ai), dvj = Difference(Cv, c, aj), dvk = Difference(Cv, c, ak);
    const double dwi = Difference(Cw, c, ai), dwj = Difference(Cw, c, aj), dwk = Difference(Cw, c, ak);

    const double gux = dui * axi + duj * axj + duk * axk;              // m3/s
    const double gvy = dvi * ayi + dvj * ayj + dvk * ayk;
    const double gwz = dwk * azk;
    const double suv = (dui * ayi + duj * ayj + duk * ayk) + (dvi * axi + dvj * axj + dvk * axk);
    const double suw = duk * azk + (dwi * axi + dwj * axj + dwk * axk);
    const double svw = dvk * azk + (dwi * ayi + dwj * ayj + dwk * ayk);
    const double A = gux * gux + gvy * gvy + gwz * gwz;
    const double B = suv * suv + suw * suw + svw * svw;
    const double s = alternative ? std::sqrt(std::fabs((2.0 * A - B) * (2.0 * A + B))) : 2.0 * A + B;
    return Cnut[c] * s / Volume[c];
}

enum class Constants { Standard, Rng, KOmega };

void RefuseUnsetTerms()
{
    if (WallProductionMode > 1)
        FatalExit(1, nullptr,
                  "Error: F 272 %d writes no production into the k and epsilon equations; accepted 0 and 1\n",
                  WallProductionMode);
    if (TurbulenceSourceVariant > 0)
        FatalExit(1, nullptr,
                  "Error: F 121 %d leaves the dissipation of the k and epsilon equations unset; accepted 0\n",
                  TurbulenceSourceVariant);
}

}  // namespace

void ComputeTurbulenceSources(int first, int last)
{
    const int model = TurbulenceModel;
    if (model >= 2 && model <= 7) return;
    RefuseUnsetTerms();
    const bool alternative = WallProductionMode == 1;
    const bool k = Equation == 5;
    const Constants constants = model == 15 || model == 16 ? Constants::KOmega
                                : model == 1               ? Constants::Rng
                                                           : Constants::Standard;
    const bool kOmegaK = model == 16;
    const double c1 = 1.3 * KEpsC1, c2 = 1000.0 * KEpsC2;

    #pragma omp parallel for schedule(static)
    for (int c = first; c <= last; ++c) {
        const double P = Production(c, alternative);                   // W
        const double eps = Ceps[c], V = Volume[c];
        const double rate = eps / (Ck[c] + 1e-20);                     // eps / k, 1/s
        if (k) {
            Csource[c] = P;
            Cap[c] = kOmegaK ? 1000.0 * V * 0.09 * eps : 1000.0 * V * rate;   // kg/s
            continue;
        }
        switch (constants) {
        case Constants::KOmega:
            Cap[c] = 1000.0 * V * 0.072 * eps;
            Csource[c] = 0.52 * P * rate;
            break;
        case Constants::Rng: {
            // C2 lowered by the strain parameter eta = S k / eps, S = sqrt(P / (V Cnut))
            const double eta = std::sqrt(P / (V * Cnut[c])) * Ck[c] / (eps + 1e-20);
            const double eta3 = eta * eta * eta;
            const double c2r = 1.68 + 0.0845 * eta3 * (1.0 - eta / 4.38) / (1.0 + 0.012 * eta3);
            Cap[c] = 1000.0 * c2r * V * rate;
            Csource[c] = 1.42 * P * rate;
            break;
        }
        case Constants::Standard:
            Cap[c] = c2 * V * rate;
            Csource[c] = c1 * P * rate;
            break;
        }
    }
}

void ComputeCoupledTurbulenceSources()
{
    const int model = TurbulenceModel;
    if (model >= 2 && model <= 7) return;
    // The segregated terms of both equations. Their epsilon production 1.3 C1 P eps / k takes P
    // from the epsilon step's viscosity, 0.7692 Cnut for these models; the coupled rows share the
    // momentum's Cnut, so their production is scaled to the same value.
    const double epsilonViscosity = model == 0 || (model >= 8 && model <= 13) ? 0.7692 : 1.0;
    const int kept = Equation;
    const int first = FirstCell, last = LastCell;
    for (int row = 3; row <= 4; ++row) {
        Equation = row + 2;
        ComputeTurbulenceSources(first, last);
        const double scale = row == 4 ? epsilonViscosity : 1.0;
        double* const cap = CapCoupled[row];
        double* const source = CsourceSize[row];
        #pragma omp parallel for schedule(static)
        for (int c = first; c <= last; ++c) {
            cap[c] = Cap[c];
            source[c] = scale * Csource[c];
        }
    }
    Equation = kept;
    Cu[0] = Cv[0] = Cw[0] = 0.0;
}
