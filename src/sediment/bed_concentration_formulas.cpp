// The bed concentration by the classical transport formulas of F 10: each gives a transport rate
// per unit width q (m2/s of sediment) from the depth-averaged flow of a water column, and Bconc is
// q over the column integral of a Rouse profile times the speed (Einstein's bed load over the
// bottom cell's own flux); with d90, bedform height and roughness. Also suspinit and the per-step
// choice of the bed-concentration routine.
#include "sediment/bed_concentration_formulas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "sediment/bed_concentration_rijn.h"
#include "sediment/bed_concentration_rules.h"

namespace {

constexpr double Viscosity = 1e-6;                 // kinematic viscosity of water, m2/s
constexpr double EngelundReportLimit = 2.65;       // a larger Engelund-Hansen Bconc is reported

// What one size needs in every column of a call.
struct SizeConstants {
    double d, ws;
    double shieldsShear;                 // (s - 1) 9810 d: shear stress of Shields parameter 1, Pa
    double fixedCritical;                // tau_c of a fixed F 11 Shields parameter, Pa
    double engelund;                     // 0.05 sqrt(d / (9.81 (s - 1))), s
    double einstein;                     // 40 F sqrt((s - 1) 9.81 d^3) with Rubey's F, m2/s
    double dgr;                          // Ackers-White grain parameter D_gr
    double awN, awA, awM, awC;           // Ackers-White n, A, m, C
    double grainVelocity;                // sqrt(9.81 d (s - 1)), m/s
    double yangL1;                       // log10(w_s d / nu)
};

struct FormulaConstants {
    double s;
    SizeConstants size[MaxSizeSlots];
};

// Ackers and White's coefficients of 1973 for grain parameter D_gr; below D_gr 1 the formula
// leaves its range and takes n = 1.
void AckersWhiteCoefficients(SizeConstants& k)
{
    if (k.dgr > 60.0) {
        k.awN = 0.0, k.awA = 0.17, k.awM = 1.5, k.awC = 0.025;
        return;
    }
    const double L = std::log10(k.dgr);
    k.awN = k.dgr < 1.0 ? 1.0 : 1.0 - 0.56 * L;
    k.awA = 0.23 / std::sqrt(k.dgr) + 0.14;
    k.awM = 9.66 / k.dgr + 1.34;
    k.awC = std::pow(10.0, 2.86 * L - L * L - 3.53);
}

FormulaConstants ConstantsOfCall()
{
    FormulaConstants k;
    const double s = k.s = SedimentDensity;
    for (int n = 1; n <= NoSizes && n < MaxSizeSlots; ++n) {
        SizeConstants& z = k.size[n];
        const double d = z.d = GrainSize[n], d3 = d * d * d;
        z.ws = FallVelocity[n];
        z.shieldsShear = (s - 1.0) * 9810.0 * d;
        z.fixedCritical = CriticalShields * z.shieldsShear + 1e-20;
        z.engelund = 0.05 * std::sqrt(d / (9.81 * (s - 1.0)));
        const double K = 3.6e-11 / ((s - 1.0) * 9.81 * d3);
        z.einstein = 40.0 * (std::sqrt(K + 0.66667) - std::sqrt(K)) * std::sqrt((s - 1.0) * 9.81 * d3);
        z.dgr = std::pow(9.81 * (s - 1.0), 0.33333) * d * 9999.907897020428;
        AckersWhiteCoefficients(z);
        z.grainVelocity = std::sqrt(9.81 * d * (s - 1.0));
        z.yangL1 = std::log10(z.ws * d / Viscosity);
    }
    return k;
}

double CellSpeed(int x) { return std::sqrt(Cu[x] * Cu[x] + Cv[x] * Cv[x]); }

// The depth-averaged flow of the water column on bottom cell c.
struct Column {
    int c;
    double h;                            // depth, twice the summed half heights, m
    double V;                            // depth-averaged speed, m/s
    double tau;                          // bed shear stress, with F 90 4 and 5 of the grains alone, Pa
    double ustar;                        // shear velocity of the full bed shear, m/s
    double slope;                        // energy slope
};

Column ColumnOf(int c, double d90)
{
    Column col;
    col.c = c;
    double half = 0.0, flux = 0.0;
    for (int x = c, steps = 0; x != 0 && steps < NoCells; x = Ccellt[x], ++steps) {
        half += Ckdist[x];
        flux += CellSpeed(x) * Ckdist[x];
    }
    col.h = 2.0 * half;
    col.V = half > 0.0 ? flux / half : 0.0;
    col.tau = 300.0 * Ck[c] + 1e-20;
    col.ustar = std::sqrt(0.001 * col.tau);
    col.slope = col.tau / (9810.0 * col.h + 1e-20);
    if (RoughnessMode == 4 || RoughnessMode == 5) col.tau *= GrainShearFactor(d90, c);
    return col;
}

// Per size n the sum over the column of 2 Ckdist |u| times the Rouse factor
// ((h - z)/z z_b/(h - z_b))^Z_n, z the height of a cell centre above the bed and z_b that of the
// bottom cell, whose factor is 1; m2/s. The logarithm of a cell's base serves every size.
void ColumnFluxIntegrals(const Column& col, const double* Z, double* I)
{
    const double zb = Ckdist[col.c];
    const double bottom = 2.0 * zb * CellSpeed(col.c);
    for (int n = 1; n <= NoSizes; ++n) I[n] = bottom;
    if (!(col.h - zb > 0.0)) {
        for (int n = 1; n <= NoSizes; ++n) I[n] = 0.0;
        return;
    }
    const double reference = zb / (col.h - zb);
    double below = 2.0 * zb;
    for (int x = Ccellt[col.c], steps = 1; x != 0 && steps < NoCells; x = Ccellt[x], ++steps) {
        const double z = below + Ckdist[x];
        below += 2.0 * Ckdist[x];
        const double flux = 2.0 * Ckdist[x] * CellSpeed(x);
        const double logBase = std::log(std::max(0.0, (col.h - z) / z * reference));   // -inf at the surface
        for (int n = 1; n <= NoSizes; ++n) I[n] += flux * (Z[n] == 0.0 ? 1.0 : std::exp(Z[n] * logBase));
    }
}

// Volume transport per unit width of a concentration ct in ppm by weight carried by the whole
// column, m2/s.
double TransportOfPpm(double ct, double s, const Column& col) { return 1e-6 * ct / s * col.V * col.h; }

// Ackers and White's concentration G, ppm by weight; 0 below the threshold of motion and in a
// column shallower than a tenth of the grain, where the rough-bed law has no meaning.
double AckersWhiteConcentration(const SizeConstants& z, double s, const Column& col)
{
    const double roughLaw = 5.656854249492381 * std::log10(10.0 * col.h / z.d);
    if (!(roughLaw > 0.0)) return 0.0;
    const double n = z.awN;
    const double fgr = std::pow(col.ustar, n) / z.grainVelocity * std::pow(col.V / roughLaw, 1.0 - n);
    const double X = fgr / z.awA - 1.0;
    if (!(X >= 0.0)) return 0.0;
    return z.awC * std::pow(X, z.awM) * 1e6 * s * z.d * std::pow(col.V / col.ustar, n) / col.h;
}

// Shen and Hung's regression of the concentration on the unit stream power, ppm by weight.
double ShenHungConcentration(const SizeConstants& z, const Column& col)
{
    const double Y = std::pow(3.28 * col.V * std::pow(col.slope, 0.57) / std::pow(3.28 * z.ws, 0.32), 0.0075);
    return std::pow(10.0, 324214.7 * Y - 107404.5 - 326309.6 * Y * Y + 109503.9 * Y * Y * Y);
}

// Yang's unit stream power formula for sand, ppm by weight; 0 at or below the critical velocity,
// which below B* 1.2 (the end of its range) keeps its value at 1.2.
double YangConcentration(const SizeConstants& z, const Column& col)
{
    const double bstar = col.ustar * z.d / Viscosity;
    const double vcr = bstar >= 70.0 ? 2.5 * z.ws : (2.5 / (std::log10(std::max(bstar, 1.2)) - 0.06) + 0.66) * z.ws;
    if (!(col.V > vcr)) return 0.0;
    const double L1 = z.yangL1, L2 = std::log10(col.ustar / z.ws);
    return std::pow(10.0, 5.435 - 0.285 * L1 - 0.457 * L2 +
                              (1.799 - 0.409 * L1 - 0.314 * L2) * std::log10((col.V - vcr) * col.slope / z.ws));
}

// One size in one column: what Bconc becomes and what the reports print.
struct SizeResult {
    double conc;                         // the new Bconc
    double q;                            // transport per unit width, m2/s
    double I;                            // column flux integral, m2/s
    double tauC, theta, stage;
    bool einsteinFails;                  // letter I on a bottom cell without flux
};

// Size n in a column whose flux integral for that size is I.
SizeResult ComputeSize(const FormulaConstants& k, const Column& col, int n, double I, double previous)
{
    const SizeConstants& z = k.size[n];
    SizeResult r{};
    r.tauC = CriticalShields > 0.0 ? z.fixedCritical
                                   : CriticalShieldsCurve(0, col.ustar * z.d / Viscosity) * z.shieldsShear + 1e-20;
    r.I = I;
    const double E = col.tau - r.tauC;
    r.stage = std::max(E / r.tauC, 0.0);
    r.theta = col.tau / z.shieldsShear;
    if (r.I < 1e-10) return r;
    switch (SedimentFormula) {
    case 'E': r.q = z.engelund * col.V * col.V * std::pow(r.theta, 1.5); break;
    case 'A': r.q = TransportOfPpm(AckersWhiteConcentration(z, k.s, col), k.s, col); break;
    case 'S': r.q = TransportOfPpm(ShenHungConcentration(z, col), k.s, col); break;
    case 'Y': r.q = TransportOfPpm(YangConcentration(z, col), k.s, col); break;
    case 'M': r.q = E < 0.0 ? 0.0 : 0.02578 * (k.s / (k.s - 1.0)) * std::pow(E, 1.5) / (1000.0 * k.s); break;
    case 'I': {
        const double flux = 2.0 * Ckdist[col.c] * CellSpeed(col.c);
        r.einsteinFails = !(flux > 1e-20);
        r.q = z.einstein * r.theta * r.theta * r.theta;
        r.conc = r.einsteinFails ? previous : r.q / flux;
        return r;
    }
    default: r.conc = E < 0.0 ? 0.0 : previous; return r;
    }
    r.conc = r.q / r.I;
    return r;
}

// The flux integrals of every size in the column, Rouse exponent Z = w_s / (0.4 u*).
void IntegralsOf(const FormulaConstants& k, const Column& col, double* I)
{
    double Z[MaxSizeSlots];
    for (int n = 1; n <= NoSizes; ++n) Z[n] = k.size[n].ws / (0.4 * col.ustar);
    ColumnFluxIntegrals(col, Z, I);
}

// What a column reports to the end of the call.
enum ColumnFault { ColumnDone = 0, EngelundHigh = 1, EinsteinFails = 2, TopLayerOutside = 4 };

int TopLayerOf(int b) { return NoBedLayers == 2 ? 1 : BtopLayer[b]; }

// One wet column b on bottom cell c: Bd90, Bconc of every size, Bedform and Broughness.
int ComputeColumn(const FormulaConstants& k, int b, int c)
{
    const int t = TopLayerOf(b);
    if (t < 0 || t > NoBedLayers) return TopLayerOutside;
    double f[MaxSizeSlots];
    LayerFractions(t, b, f);
    Bd90[b] = GrainSizeQuantile(f, 0.9);
    const Column col = ColumnOf(c, Bd90[b]);

    double I[MaxSizeSlots];
    IntegralsOf(k, col, I);
    int faults = ColumnDone;
    double stage = 0.0, dm = 0.0;
    for (int n = 1; n <= NoSizes; ++n) {
        const SizeResult r = ComputeSize(k, col, n, I[n], Bconc[n][b]);
        if (r.einsteinFails) faults |= EinsteinFails;
        if (SedimentFormula == 'E' && r.conc > EngelundReportLimit) faults |= EngelundHigh;
        Bconc[n][b] = r.conc;
        stage += r.stage;
        dm += GrainSize[n] * f[n];
    }
    const double layers = BSedDistrib[t][0][b] + BSedDistrib[0][0][b];
    const double B = BedformHeight(col.h, dm, NoSizes > 0 ? stage / NoSizes : 0.0, 0.5 * layers);
    Bedform[b] = B;
    Broughness[b] = FormulaBedRoughness(Bd90[b], layers, B, col.h, Broughness[b]);
    return faults;
}

// After the column loop, which must not log: the Engelund-Hansen values above the limit, in
// bed-cell order, with the quantities that gave them.
void ReportEngelundValues(const FormulaConstants& k, int first, int last)
{
    for (int b = first; b <= last; ++b) {
        const int c = Bcellt[b];
        if (c == 0) continue;
        const Column col = ColumnOf(c, Bd90[b]);
        double I[MaxSizeSlots];
        IntegralsOf(k, col, I);
        for (int n = 1; n <= NoSizes; ++n) {
            if (!(Bconc[n][b] > EngelundReportLimit)) continue;
            const SizeResult r = ComputeSize(k, col, n, I[n], Bconc[n][b]);
            AppendToLog("Error Engelund Bconc(%d,%d) = %e\n", n, b, Bconc[n][b]);
            AppendToLog("  engelund,konc,eqshear = %e %e %e\n", r.q, r.I, r.tauC);
            AppendToLog("  velocity,slope,partfroude = %e %e %e\n", col.V, col.slope, r.theta);
        }
    }
}

}  // namespace

bool IsTransportFormula(char letter) { return letter != '\0' && std::strchr("AEIMSY", letter) != nullptr; }

int ComputeBedConcentrationFormulas()
{
    ReopenLogOrExit();
    const FormulaConstants k = ConstantsOfCall();
    if (SedimentFormula == 'A')
        for (int n = 1; n <= NoSizes && n < MaxSizeSlots; ++n)
            if (k.size[n].dgr < 1.0) AppendToLog("Ackers/White formula not valid for this situation\n");

    const int first = std::max(FirstBedCell, 1), last = std::min(LastBedCell, NoBedCells);
    int faults = ColumnDone, firstOutside = INT_MAX;
    #pragma omp parallel for schedule(static) reduction(| : faults) reduction(min : firstOutside)
    for (int b = first; b <= last; ++b) {
        const int c = Bcellt[b];
        if (c == 0) continue;
        const int fault = ComputeColumn(k, b, c);
        faults |= fault;
        if (fault & TopLayerOutside) firstOutside = std::min(firstOutside, b);
    }
    if (faults & TopLayerOutside)
        FatalExit(1, nullptr,
                  "Error in ComputeBedConcentrationFormulas: top layer %d of bed cell %d "
                  "is not a bed layer (0 to %d)\n",
                  TopLayerOf(firstOutside), firstOutside, NoBedLayers);
    if (faults & EinsteinFails) FatalExit(1, nullptr, "Einsteins formula not valid for this situation");
    if (faults & EngelundHigh) ReportEngelundValues(k, first, last);
    ReleaseLog();
    return 0;
}

void ComputeBedConcentration()
{
    if (FixedBedConcentration == 1) return;
    if (SedimentFormula == 'R') concRijn();
    else if (IsTransportFormula(SedimentFormula)) ComputeBedConcentrationFormulas();
}

void CheckSedimentFormulaSettings()
{
    if (FixedBedConcentration == 1 || !IsTransportFormula(SedimentFormula)) return;
    CheckGrainDiameters();
    if (SedimentFormula != 'S' && SedimentFormula != 'Y') return;
    for (int n = 1; n <= NoSizes && n < MaxSizeSlots; ++n)
        if (!(FallVelocity[n] > 0.0))
            FatalExit(1, nullptr,
                      "Error in control file: F 10 %c divides by the fall velocity, which must be above 0 for "
                      "every size; the S %d data set gives %lf m/s\n",
                      SedimentFormula, n, FallVelocity[n]);
}

// The name of the formula of an F 10 letter as the log gives it; nullptr for no formula.
static const char* FormulaName(char letter)
{
    switch (letter) {
    case 'A': return "Using Ackers and White's formula\n";
    case 'E': return "Using Engelund-Hansen's total load formula\n";
    case 'I': return "Using Einstein's beload formula\n";
    case 'M': return "Using Mayer-Peter-Mueller's bedload formula\n";
    case 'R': return "Using van Rijn's method ";
    case 'S': return "Using Shen and Hung's formula\n";
    case 'Y': return "Using Yang's streampower formula\n";
    default: return nullptr;
    }
}

int suspinit()
{
    ReopenLogOrExit();
    if (DebugLetter != 'N') {
        SetStatusLine(" Initializing sediment conc.");
        std::snprintf(StatusLine2, sizeof StatusLine2, " In suspinit");
        AppendToLog(" In suspinit\n\n");
    }
    const char* name = FormulaName(SedimentFormula);
    if (!name) FatalExit(1, nullptr, "Error in bed concentration calling - suspinit\n");
    AppendToLog("%s", name);
    if (SedimentFormula == 'R')
        AppendToLog("with parameters: %f %f %f\n", RijnRefConcCoef, RijnShearExponent, RijnParticleExponent);
    for (int n = 1; n <= NoSizes && n < MaxSizeSlots; ++n)
        if (!(GrainSize[n] >= 1e-30)) {
            AppendToLog("Error, diameter for size %d = %lf\n", n, GrainSize[n]);
            ReleaseLog();
            return 0;
        }
    ReleaseLog();
    CheckSedimentFormulaSettings();
    ComputeBedConcentration();
    AppendToLog("Have calculated bed sediment concentration\n");
    return 0;
}
