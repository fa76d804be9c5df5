// Sources of the water-quality component equations (Equation 8 + e), in their fixed order:
// releases, group and M loads, surface and bed fluxes, reactions, the process terms, bed erosion,
// the surface heat balance and the vertical transfers. Mass rates in concentration x kg/s: a
// volume enters as V x 1000, an area as A x 1000 (water of 1000 kg/m3).
#include "sediment/water_quality_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/reader_state.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "common/unstructured_store.h"
#include "frame/log.h"
#include "geometry/grid_file_reader.h"
#include "physics/boundary.h"
#include "physics/discharge_groups.h"
#include "sediment/water_quality_processes.h"
#include "solver/equation_system.h"

namespace {

constexpr int NoGroups = 9;
constexpr int TimeiConcentrationSlots = 20;         // entries of a TimeiConcentrations row

inline bool IsCell(int c) { return c >= 1 && c <= NoCells; }
inline double TopArea(int c) { return Farea[Csurft[c]]; }       // m2
inline double BottomArea(int c) { return Farea[Csurfb[c]]; }    // m2

// Type 2149 has no exchange in this build; the types that read irradiance, air temperature or
// wind need timei rows, which a steady run does not read.
void RefuseProcessesWithoutInput()
{
    for (int p = 0; p < QProcessNo; ++p) {
        const int type = QProcess[p].type;
        char what[160];
        if (type == 2149) {
            std::snprintf(what, sizeof what, "Q 2149 (exchange with the bed-side water-quality state)");
            NotAvailableInThisBuild(what);
        }
        if (NoTimeiSteps <= 0 && (type == 1060 || ProcessNeedsIrradiance(type)))
            FatalExit(1, nullptr,
                      "Error: Q %d %d needs the %s of the timei file, which this run has not read (no rows)\n", type,
                      QProcess[p].component, type == 1060 ? "irradiance, air temperature and wind" : "irradiance");
    }
}

// Step 1: in the first time step the amount of every release is spread over its cells in
// proportion to their top areas. A steady run cannot deliver an amount in a time step.
void AddReleases(int e)
{
    bool any = false;
    for (const WQRelease& r : WQReleases) any = any || r.count > 0;
    if (!any) return;
    if (TimeStep <= 1e-8) {
        if (ReleaseWarningWritten == 0)
            AppendToLog("Warning: water-quality releases act in transient runs only; this steady run applies none\n");
        ReleaseWarningWritten = 1;
        return;
    }
    if (std::fabs(stime - TimeStep) >= 0.001) return;
    for (const WQRelease& r : WQReleases) {
        if (r.count <= 0 || r.component != e) continue;
        const int n = std::min(r.count, MaxReleaseCells);
        double sum = 0.0;
        for (int m = 0; m < n; ++m)
            if (IsCell(r.cells[m])) sum += TopArea(r.cells[m]) * TimeStep;
        const double rate = r.amount / (sum + 1e-30);
        for (int m = 0; m < n; ++m)
            if (IsCell(r.cells[m])) Csource[r.cells[m]] += rate * TopArea(r.cells[m]);
    }
}

// The inflow of group g at concentration `value`: the mass flow of each surface on the cell inside.
void AddGroupInflow(const DischargeGroup& d, double value)
{
    const double q = d.discharge / (d.area + 1e-30);   // kg/(s m2)
    const int n = GroupSurfaceCount(d);
    for (int k = 0; k < n; ++k) {
        const int s = d.surfaces[k];
        const int r = GroupSurfaceCell(s);
        if (r == 0) continue;
        Cap[r] += q * Farea[s];
        Csource[r] += value * Farea[s] * q;
    }
}

bool InflowGroup(const DischargeGroup& d) { return d.type == 1 && d.noSurfaces > 0; }

// An M data set gives group g its inflow concentration of component e.
bool HasMValue(int g, int e)
{
    return NoMDataSets > 0 && e < InflowConcentrationSlots && InflowConcentration[g].order[e] >= 0;
}

// Step 2: groups whose component is e bring their own concentration, unless an M data set gives
// them one for e (step 3), so that a group's water enters once, at the M value.
void AddGroupLoads(int e)
{
    for (int g = 1; g <= NoGroups; ++g)
        if (InflowGroup(DischargeGroups[g]) && DischargeGroups[g].component == e && !HasMValue(g, e))
            AddGroupInflow(DischargeGroups[g], DischargeGroups[g].value);
}

// Step 3: the M data sets give the concentration of e per group, as a value or as a column of
// the timei concentrations interpolated at stime.
void AddMDataSetLoads(int e)
{
    if (NoMDataSets <= 0 || e >= InflowConcentrationSlots) return;
    for (int g = 1; g <= NoGroups; ++g) {
        const InflowConcentrationRecord& m = InflowConcentration[g];
        if (!InflowGroup(DischargeGroups[g]) || !HasMValue(g, e)) continue;
        double value = m.value[e];
        if (NoTimeiSteps > 0) {
            const int o = m.order[e];
            if (o >= TimeiConcentrationSlots) continue;
            value = TimeiValueAt(stime, [o](int r) { return TimeiConcentrations[r][o]; });
        }
        AddGroupInflow(DischargeGroups[g], value);
    }
}

// The records of component e, in table order, at most the whole table.
struct Records {
    const QProcessRecord* r[MaxQProcesses];
    int n = 0;
};
Records RecordsOf(int e)
{
    Records k;
    for (int p = 0; p < QProcessNo && p < MaxQProcesses; ++p)
        if (QProcess[p].component == e) k.r[k.n++] = &QProcess[p];
    return k;
}

// Steps 4 and 5: fluxes through the water surface of top cells (per area) and bed fluxes of
// bottom cells (per volume).
double SurfaceFlux(const QProcessRecord& q, int c, double ce)
{
    const double a = TopArea(c) * 1000.0, c0 = q.coef[0];
    const double* x = Ccomp[q.comp[0]];
    const double* y = Ccomp[q.comp[1]];
    switch (q.type) {
    case 1001: return a * c0;
    case 1002: return a * c0 * (q.coef[1] - ce);
    case 1003: return a * c0 * x[c] * y[c];
    case 1004: return a * std::max(c0 * x[c] * y[c], y[c]);
    case 1012: return a * c0 * x[c];
    default: return 0.0;
    }
}
double BedFlux(const QProcessRecord& q, int c)
{
    const double b = Volume[c] * 1000.0, c0 = q.coef[0];
    const double* x = Ccomp[q.comp[0]];
    const double* y = Ccomp[q.comp[1]];
    switch (q.type) {
    case 2001: return b * c0;
    case 2002: return b * c0 * x[c];
    case 2003: return b * c0 * x[c] * y[c];
    case 2004: return b * std::max(c0 * x[c] * y[c], y[c]);
    default: return 0.0;
    }
}

// Type 2 on its own component with a negative rate: first-order decay at rate -c0 (1/s), the
// sink V 1000 |c0| Ce taken implicitly into the central coefficient.
bool ImplicitDecay(const QProcessRecord& q, int e) { return q.type == 2 && q.comp[0] == e && q.coef[0] < 0.0; }

// Step 6: volume reactions; type 1 with P = (1 - |c0|)^(N dt - 1), type 2 at its rate c0 whatever
// the inner iterations (a first-order decay of the component itself goes to Cap).
double Reaction(const QProcessRecord& q, int c, double ce, int e)
{
    const double b = Volume[c] * 1000.0, c0 = q.coef[0];
    const double* x = Ccomp[q.comp[0]];
    const double* y = Ccomp[q.comp[1]];
    const double* z = Ccomp[q.comp[2]];
    auto limit = [&](const double* v, double k) { return v[c] / (v[c] + k + 1e-30); };
    switch (q.type) {
    case 1: return b * c0 * std::pow(1.0 - std::fabs(c0), InnerIterations * TimeStep - 1.0);
    case 2: return ImplicitDecay(q, e) ? 0.0 : b * c0 * x[c];
    case 3: return b * c0 * x[c] * y[c];
    case 4: return b * std::max(c0 * x[c] * y[c], y[c]);
    case 120: return b * ce * c0 * limit(x, q.coef[1]);
    case 230: return b * ce * c0 * std::min(limit(x, q.coef[1]), limit(y, q.coef[2]));
    case 340: return b * ce * c0 * std::min({limit(x, q.coef[1]), limit(y, q.coef[2]), limit(z, q.coef[3])});
    default: return 0.0;
    }
}

void AddCellFluxes(const Records& k, const double* ce, int e)
{
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] != 0) continue;
        for (int m = 0; m < k.n; ++m) Csource[c] += SurfaceFlux(*k.r[m], c, ce[c]);
    }
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] != 0) continue;
        for (int m = 0; m < k.n; ++m) Csource[c] += BedFlux(*k.r[m], c);
    }
    for (int c = 1; c <= NoCells; ++c)
        for (int m = 0; m < k.n; ++m) {
            Csource[c] += Reaction(*k.r[m], c, ce[c], e);
            if (ImplicitDecay(*k.r[m], e)) Cap[c] -= Volume[c] * 1000.0 * k.r[m]->coef[0];
        }
}

// Step 8, type 2030: erosion from the bed above the critical stress c0 (300 k is the bed shear
// stress in Pa); nothing at or below it.
void AddBedErosion(const QProcessRecord& q)
{
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellb[c] != 0) continue;
        const double excess = 300.0 * Ck[c] - q.coef[0];
        if (excess > 0.0) Csource[c] += BottomArea(c) * q.coef[1] * 1000.0 * std::pow(excess, q.coef[2]);
    }
}

// Step 9, type 1060: heat balance of the water surface with the irradiance, air temperature and
// wind speed of timei at stime; the component is the water temperature Ccomp[0].
void AddHeatBalance(const QProcessRecord& q)
{
    const double* k = q.coef;
    const double i0 = TimeiValueAt(stime, [](int r) { return TimeiIrradiance[r]; });
    const double ta = TimeiValueAt(stime, [](int r) { return TimeiProcess1060Value[r]; });
    const double wind = TimeiValueAt(stime, [](int r) { return TimeiWind[r][0]; });
    const double air = (1.0 - k[3]) * (k[1] + 0.031 * std::sqrt(k[2])) * 0.0049 * std::pow(ta + 273.0, 4.0);
    const double* tw = Ccomp[0];
    for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] != 0) continue;
        const double t = tw[c];
        const double flux = -0.0049 * k[4] * std::pow(t + 273.0, 4.0) + k[0] * i0 + air - wind * k[5] * (t - ta) -
                            (k[1] - 4.596 * std::exp(17.27 * t / (t + 237.3))) * wind;
        Csource[c] += TopArea(c) * 1000.0 * flux;
    }
}

// Step 10, type 123: transfer limited by the partner X, F = max(Ce X / (Ce + c0), 0) c0 At 1000.
void AddLimitedTransfer(const QProcessRecord& q, const double* ce)
{
    const double* x = Ccomp[q.comp[0]];
    const double c0 = q.coef[0];
    for (int c = 1; c <= NoCells; ++c)
        MoveVertically(c, std::max(ce[c] * x[c] / (ce[c] + c0 + 1e-30), 0.0) * c0 * TopArea(c) * 1000.0);
}

// Step 11, type 1102: exchange with the concentration c0 above the surface by turbulent diffusion.
void AddSurfaceExchange(const QProcessRecord& q, const double* ce)
{
    for (int c = 1; c <= NoCells; ++c)
        if (Ccellt[c] == 0) Csource[c] += Cnut[c] * q.coef[1] * TopArea(c) * 1000.0 * (q.coef[0] - ce[c]);
}

// Step 12, type 122: growth with the partner X at rate c0 X Ce per day; the temperature factor
// c5^(T - 20) only where the record holds a positive c5 (the Q data set gives two values).
void AddPartnerGrowth(const QProcessRecord& q, const double* ce)
{
    const double* x = Ccomp[q.comp[0]];
    const double theta = q.coef[5];
    const bool factor = TemperatureComponent == 1 && theta > 0.0;
    const double exponent = TimeStep * RatePerDayToPerSecond / std::max(InnerIterations, 1);
    for (int c = 1; c <= NoCells; ++c) {
        double r = q.coef[0] * x[c] * ce[c];
        if (factor) r *= std::pow(theta, Ccomp[0][c] - 20.0);
        Csource[c] += Volume[c] * 1000.0 / TimeStep * std::expm1(r * exponent);
    }
}

// Step 13, type 11: vertical migration at velocity c0 (m/s, positive upward).
void AddMigration(const QProcessRecord& q, const double* ce)
{
    for (int c = 1; c <= NoCells; ++c) MoveVertically(c, std::max(ce[c], 0.0) * TopArea(c) * q.coef[0] * 1000.0);
}

// Steps 8 to 13: each type over its records in table order.
void AddRecordSteps(const Records& k, const double* ce)
{
    auto each = [&](int type, auto step) {
        for (int m = 0; m < k.n; ++m)
            if (k.r[m]->type == type) step(*k.r[m]);
    };
    each(2030, [](const QProcessRecord& q) { AddBedErosion(q); });
    each(1060, [](const QProcessRecord& q) { AddHeatBalance(q); });
    each(123, [ce](const QProcessRecord& q) { AddLimitedTransfer(q, ce); });
    each(1102, [ce](const QProcessRecord& q) { AddSurfaceExchange(q, ce); });
    each(122, [ce](const QProcessRecord& q) { AddPartnerGrowth(q, ce); });
    each(11, [ce](const QProcessRecord& q) { AddMigration(q, ce); });
}

}  // namespace

void AddWaterQualitySources()
{
    const int e = Equation - 8;
    if (e < 0 || e >= NoComponents || !Ccomp) return;
    RefuseProcessesWithoutInput();
    const double* ce = Ccomp[e];
    AddReleases(e);
    AddGroupLoads(e);
    AddMDataSetLoads(e);
    const Records records = RecordsOf(e);
    AddCellFluxes(records, ce, e);
    ComputeWaterQualityProcessTerms();
    AddRecordSteps(records, ce);
}
