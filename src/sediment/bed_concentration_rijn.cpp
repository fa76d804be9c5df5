// concRijn: the concentration at the bed by van Rijn's method for every wet column of the active
// blocks and every size (reference concentration, Rouse carry-down, bed load and their table
// forms), with d90, bedform height and bed roughness; and the F 320 copy of inflow k.
#include "sediment/bed_concentration_rijn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/grid_records.h"
#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/structured_store.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "grid/grid_generator.h"
#include "sediment/bed_concentration_rules.h"
#include "sediment/bed_concentration_slope.h"

namespace {

// Constants of one call: s, G_s = sqrt(g (s - 1)), the critical shear per metre of diameter of a
// fixed F 11 Shields parameter (Pa/m), and per size the powers of D* = F_D d and of d that the
// formulas take, F_D = (9.81e12 (s - 1))^0.3333.
struct RijnConstants {
    double s, gs, theta0;
    double refParticle[MaxSizeSlots];    // D*^RijnParticleExponent
    double bedParticle[MaxSizeSlots];    // D*^RijnBedloadParticleExponent
    double bedDiameter[MaxSizeSlots];    // d^RijnBedloadDiameterExponent
    double settling[MaxSizeSlots];       // sqrt(9.81 (s - 1) d^3)
};

RijnConstants ConstantsOfCall()
{
    RijnConstants k;
    k.s = SedimentDensity;
    k.gs = std::sqrt(9.81 * (k.s - 1.0));
    k.theta0 = std::fabs(CriticalShields) * (k.s - 1.0) * 9810.0;
    const double fd = std::pow(9.81e12 * (k.s - 1.0), 0.3333);
    for (int n = 1; n <= NoSizes && n < MaxSizeSlots; ++n) {
        const double d = GrainSize[n], dstar = fd * d;
        k.refParticle[n] = std::pow(dstar, RijnParticleExponent);
        k.bedParticle[n] = std::pow(dstar, RijnBedloadParticleExponent);
        k.bedDiameter[n] = std::pow(d, RijnBedloadDiameterExponent);
        k.settling[n] = std::sqrt(9.81 * (k.s - 1.0) * d * d * d);
    }
    return k;
}

// The shared log of the fraction checks, opened at the first report of a call.
class FractionReport {
public:
    ~FractionReport()
    {
        if (f_) std::fclose(f_);
    }
    std::FILE* Log()
    {
        if (!f_ && !(f_ = OpenSharedLog()))
            FatalExit(-3, "cannot open file 'boogie' ", "Error: can not open 'boogie' file\n");
        return f_;
    }

private:
    std::FILE* f_ = nullptr;
};

// The four values of size n of bed cell b that every fraction report prints.
void PrintLayerValues(std::FILE* f, int t, int n, int b)
{
    std::fprintf(f, "%lf %lf %lf %lf\n", BSedDistrib[t][n][b], BSedDistrib[t][0][b], BSedDistrib[0][n][b],
                 BSedDistrib[0][0][b]);
}

// Fraction checks of the top layer of one wet column; reported, never stopping the run.
void CheckColumnFractions(FractionReport& report, int b, int c, int t)
{
    double sum = 0.0;
    for (int n = 1; n <= NoSizes; ++n) {
        const double fraction = BSedDistrib[t][n][b];
        sum += fraction;
        if (!(fraction > 1.01)) continue;
        std::FILE* f = report.Log();
        std::fprintf(f, "Error 1 in concRijn: One size fraction is above unity\n");
        std::fprintf(f, "At iteration %d, bed cell %d, cell %d, size %d, 2d index (%d,%d), Top=%d\n", Iter, b, c, n,
                     Bkooi[b], Bkooj[b], t);
        std::fprintf(f, "BSedDistrib[%d,%d] = ", n, b);
        PrintLayerValues(f, t, n, b);
    }
    if ((sum >= 0.99 && sum <= 1.01) || !(BSedDistrib[t][0][b] > 1e-15)) return;
    std::FILE* f = report.Log();
    std::fprintf(f, "Error 2 in concRijn. Fractions do not sum up to unity but to %lf\n", sum);
    std::fprintf(f, "At iteration %d, bed cell %d, cell no %d, 2d cell no (%d,%d)\n", Iter, b, c, Bkooi[b], Bkooj[b]);
    for (int n = 1; n <= NoSizes; ++n) {
        std::fprintf(f, "BSedDistrib[%d], size[%d] = ", b, n);
        PrintLayerValues(f, t, n, b);
    }
}

// Before the column loop, which must not log: the top layer of every wet column is a layer of
// the bed, and its fractions are checked in column order.
void CheckTopLayers()
{
    FractionReport report;
    for (int k = 1; k <= NoBlocks && k < MaxBlockRecords; ++k) {
        const BlockRecord& r = BlockRecords[k];
        if (r.active != 1) continue;
        for (int b = r.firstBedCell; b <= r.lastBedCell; ++b) {
            const int c = Bcellt[b];
            if (c == 0) continue;
            const int t = TopBedLayer(b);
            if (t < 0 || t > NoBedLayers)
                FatalExit(1, nullptr, "Error in concRijn: top layer %d of bed cell %d is not a bed layer (0 to %d)\n", t,
                          b, NoBedLayers);
            CheckColumnFractions(report, b, c, t);
        }
    }
}

bool IsDryColumn(int i, int j) { return ColumnLevels[i][j][0] < 0.5; }

// Dry structured neighbour columns inside the block.
int DryNeighbours(const BlockRecord& r, int i, int j)
{
    int n = 0;
    if (i != r.i1 && IsDryColumn(i - 1, j)) ++n;
    if (i != r.i2 && IsDryColumn(i + 1, j)) ++n;
    if (j != r.j1 && IsDryColumn(i, j - 1)) ++n;
    if (j != r.j2 && IsDryColumn(i, j + 1)) ++n;
    return n;
}

// Twice the summed half heights of the column above bottom cell c, m.
double ColumnDepth(int c)
{
    double half = 0.0;
    for (int x = c, steps = 0; x != 0 && steps < NoCells; x = Ccellt[x], ++steps) half += Ckdist[x];
    return 2.0 * half;
}

// What one size needs of its column.
struct ColumnState {
    double h, d90, tau, tauE, zc, speed, bedform;
};

// The concentration of RijnMode for size n before the normal-distribution factor, for excess
// shear E > 1e-6.
double RijnConcentration(const RijnConstants& k, const ColumnState& col, int n, double E, double tauC)
{
    const double T = E / tauC, d = GrainSize[n];
    const double flux = 2.0 * col.zc * col.speed;          // bottom-cell height times speed, m2/s
    switch (RijnMode) {
    case 3: return 0.0053 * std::pow(T, 2.2) * k.settling[n] / flux;
    case 4: return RijnBedloadCoef * T;
    case 5: return std::pow(E, 1.5) / (std::pow((k.s - 1.0) / k.s, 0.666667) * 2.5 * 9.81) / (1000.0 * k.s) / flux;
    default: break;
    }
    double c = 0.0;
    if (RijnMode == 0 || RijnMode == 2) {
        const bool rouse = RijnReferenceLevelMode == 1;
        const double a = rouse ? std::max({3.0 * col.d90, 0.5 * col.bedform, 0.01 * col.h}) : col.zc;
        c = RijnRefConcCoef * d * std::pow(T, RijnShearExponent) / (k.refParticle[n] * a);
        if (rouse) {
            const double Z = std::min(2.5 * FallVelocity[n] / std::sqrt(0.001 * col.tau + 1e-20), RouseExponentLimit);
            c *= RouseCarryDown(col.zc, a, col.h, Z);
        }
    }
    if (RijnMode == 1 || RijnMode == 2)
        c += RijnBedloadCoef * k.bedDiameter[n] * std::pow(T, RijnBedloadShearExponent) * k.gs /
             (flux * k.bedParticle[n] + 1e-20);
    return c;
}

// One wet column b with bottom cell c of block r; true when a slope variant took its F 109 values.
bool ComputeColumn(const RijnConstants& k, const BlockRecord& r, int b, int c)
{
    const int t = TopBedLayer(b);
    double f[MaxSizeSlots];
    LayerFractions(t, b, f);
    const int dry = DryNeighbours(r, Bkooi[b], Bkooj[b]);

    ColumnState col;
    col.h = ColumnDepth(c);
    col.d90 = GrainSizeQuantile(f, 0.9);
    const double d50 = GrainSizeQuantile(f, 0.5);
    Bd90[b] = col.d90;
    col.tau = BedShearStress(b, c);
    col.bedform = Bedform[b];
    const double grain = (RoughnessMode == 4 || RoughnessMode == 5) ? GrainShearFactor(col.d90, c) : 1.0;
    col.tauE = col.tau * BedformShearFactor(col.h, col.d90, col.bedform) * grain;
    col.zc = Ckdist[c];
    col.speed = std::sqrt(Cu[c] * Cu[c] + Cv[c] * Cv[c]);
    const double grain6 = RoughnessMode == 6 ? GrainShearFactor(col.d90, c) : 1.0;
    const BankTerms bank = ComputeBankTerms(c, col.h, dry);
    const bool slopedShear = SlopeTransportIncrease > 0 || FlowSlopeFactorMode > 0;
    const SlopeParameters params = SlopeParametersOf(b);

    bool slopeUsed = false;
    double stage = 0.0;
    for (int n = 1; n <= NoSizes; ++n) {
        const double d = GrainSize[n];
        double theta, tauC;
        if (CriticalShields > 0.0) {
            theta = std::fabs(CriticalShields);
            tauC = k.theta0 * d + 1e-20;
        } else {
            const double R = std::sqrt(0.001 * col.tau) * d / 1e-6;
            theta = CriticalShieldsCurve(CriticalShieldsVariant, R);
            tauC = theta * (k.s - 1.0) * 9810.0 * d + 1e-20;
        }
        const double hiding = HidingFactor(n, d50, f);
        tauC *= hiding;
        bool evaluated = false;
        tauC = SlopedCriticalShear(b, c, tauC, theta, d, hiding, dry > 0, params, evaluated);
        slopeUsed = slopeUsed || evaluated;
        if (Cohesion[n] > 1e-10) tauC += Cohesion[n];

        const double Eb = (col.tau - tauC) * grain6;
        if (Eb > 1e-6) stage += Eb / tauC;
        const double E = slopedShear ? col.tauE * bank.shear - tauC : (col.tauE - tauC) * grain6;
        double conc = 0.0;
        if (E > 1e-6) {
            conc = RijnConcentration(k, col, n, E, tauC);
            if (RoughnessMode == 5) conc *= StandardNormalDistribution(std::fabs((tauC / col.tau - 1.0) / 0.45));
        }
        conc = conc * bank.transport + bank.source;
        Bconc[n][b] = std::min(conc, BedConcentrationMax);
    }

    // bedform height, relaxed towards its new value by F 103 2, then the roughness
    double dm = 0.0, carried = 0.0;
    for (int n = 1; n <= NoSizes; ++n) {
        dm += GrainSize[n] * f[n];
        carried += Bconc[n][b] * f[n];
    }
    const double layers = BSedDistrib[t][0][b] + BSedDistrib[0][0][b];
    const double tm = NoSizes > 0 ? stage / NoSizes : 0.0;
    double B = BedformHeight(col.h, dm, tm, 0.5 * layers);
    if (RoughnessLayerRule == 2) {
        const double ratio = col.zc * 2.0 * col.speed * TimeStep / (7.3 * 0.5 * col.h * B) * carried;
        if (ratio < 1.0) B -= (B - Bedform[b]) * (1.0 - ratio);
    }
    Bedform[b] = B;
    Broughness[b] = BedRoughness(Bd90[b], layers, B, col.h, Broughness[b]);
    return slopeUsed;
}

}  // namespace

void CheckBedConcentrationSettings()
{
    if (RijnMode < 0 || RijnMode > 5)
        FatalExit(1, nullptr, "Error in control file: F 84 %d names no van Rijn formula (0 to 5 are accepted)\n",
                  RijnMode);
    if (CriticalShieldsVariant < 0 || CriticalShieldsVariant > 3)
        FatalExit(1, nullptr, "Error in control file: F 251 %d names no critical Shields curve (0 to 3 are accepted)\n",
                  CriticalShieldsVariant);
    CheckGrainDiameters();
}

void CheckGrainDiameters()
{
    for (int n = 1; n <= NoSizes && n < MaxSizeSlots; ++n)
        if (!(GrainSize[n] >= 1e-30))
            FatalExit(1, nullptr, "Error, diameter for size %d = %lf\n", n, GrainSize[n]);
}

void concRijn()
{
    if (InflowKCopyMode > 0) CopyInflowTurbulentEnergy();
    CheckTopLayers();
    const RijnConstants k = ConstantsOfCall();
    int lastSloped = 0;                  // the last column whose own F 109 values a variant took
    for (int block = 1; block <= NoBlocks && block < MaxBlockRecords; ++block) {
        const BlockRecord& r = BlockRecords[block];
        if (r.active != 1) continue;
        int sloped = 0;
        #pragma omp parallel for schedule(static) reduction(max : sloped)
        for (int b = r.firstBedCell; b <= r.lastBedCell; ++b) {
            const int c = Bcellt[b];
            if (c == 0) continue;
            if (ComputeColumn(k, r, b, c)) sloped = std::max(sloped, b);
        }
        if (sloped > 0) lastSloped = sloped;
    }
    // with bedangle values the F 109 settings hold those of the last column treated
    if (BedangleMode > 1 && BslopeParam1 && lastSloped > 0) {
        SlopeParam1 = BslopeParam1[lastSloped];
        SlopeParam2 = BslopeParam2[lastSloped];
        SlopeParam3 = BslopeParam3[lastSloped];
    }
}

void CopyInflowTurbulentEnergy()
{
    for (int g = 1; g <= 9 && g < MaxDischargeGroups; ++g) {
        const DischargeGroup& d = DischargeGroups[g];
        if (d.type != 1) continue;
        const int count = std::min(d.noSurfaces, GroupSurfaceSlots);
        for (int m = 0; m < count; ++m) {
            const int s = d.surfaces[m];
            if (s < 1 || s > NoSurfaces) continue;
            const int cell = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
            if (cell == 0 || Ccellb[cell] != 0) continue;
            const int side = cell == Fcell1[s] ? Ftype1[s] : Ftype2[s];
            const int* inward = side == 1 ? Ccelln : side == 2 ? Ccellw : side == 3 ? Ccells : side == 4 ? Ccelle : nullptr;
            if (!inward) continue;
            int from = inward[cell];
            if (from == 0) continue;
            if ((InflowKCopyMode == 2 || InflowKCopyMode == 12) && inward[from] != 0) from = inward[from];
            Ck[cell] = Ck[from];
        }
    }
}

int RunBedConcentrationTask()
{
    CheckBedConcentrationSettings();
    concRijn();
    return 0;
}
