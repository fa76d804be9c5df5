// Point Gauss-Seidel sweeps: the default solver of every equation (whole range or one thread
// slice of SolveEquation), the five-variable sweep of the coupled solver, and two variants that
// no task calls. All sweep in place in cell-number order and allocate nothing.
#include "solver/point_solver.h"

#include "common/settings.h"
#include "common/unstructured_store.h"
#include "solver/equation_system.h"

EquationStencil CurrentStencil()
{
    return {Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb, Cae, Caw, Can, Cas, Cat, Cab,
            Caee,   Caww,   Cann,   Cass,   Catt,   Cabb,   Cap, Csource};
}

ListStencil CurrentListStencil()
{
    return {CnoE,    CnoW,    CnoN,    CnoS,    CnbListE, CnbListW, CnbListN, CnbListS,
            CaeList, CawList, CanList, CasList, CaeeList, CawwList, CannList, CassList};
}

bool SecondNeighbourArrays()
{
    return Caee && Caww && Cann && Cass && Catt && Cabb;
}

StencilKind StencilInForce()
{
    const bool second = ConvectionScheme[Equation] == 1;
    if (MultiNeighbourCells != 0) return second ? StencilKind::ListsTwelve : StencilKind::Lists;
    return second && SecondNeighbourArrays() ? StencilKind::Twelve : StencilKind::Six;
}

// n pairs of a forward (start..end) and a backward (end..start) pass of `update`.
template <class Update>
static void ForwardBackward(int start, int end, int n, const Update& update)
{
    for (int i = 0; i < n; ++i) {
        for (int c = start; c <= end; ++c) update(c);
        for (int c = end; c >= start; --c) update(c);
    }
}

// n pairs of a forward and a backward pass, new value S(P) x 1/Cap(P), S from `sum`. The first
// forward pass forms 1/Cap into CinvCap, off the chain of dependent updates along a column.
template <class V, class Sum>
static void SweepWithReciprocals(int start, int end, int n, const V& f, const Sum& sum)
{
    const double* ap = Cap;
    double* inv = CinvCap;
    for (int c = start; c <= end; ++c) {
        const double r = 1.0 / ap[c];
        inv[c] = r;
        f.Set(c, sum(c) * r);
    }
    for (int c = end; c >= start; --c) f.Set(c, sum(c) * inv[c]);
    for (int i = 1; i < n; ++i) {
        for (int c = start; c <= end; ++c) f.Set(c, sum(c) * inv[c]);
        for (int c = end; c >= start; --c) f.Set(c, sum(c) * inv[c]);
    }
}

// The sweeps of SweepGaussSeidel with the value access V.
template <class V>
static void SweepInPlace(int start, int end, int n, V f)
{
    if (end < start || n < 1) return;
    const EquationStencil k = CurrentStencil();
    switch (StencilInForce()) {
    case StencilKind::Six:
        SweepWithReciprocals(start, end, n, f, [&](int c) { return SixTermSum(k, f, c) + k.src[c]; });
        break;
    case StencilKind::Twelve:
        SweepWithReciprocals(start, end, n, f,
                             [&](int c) { return AddSecondNeighbours(k, f, c, SixTermSum(k, f, c)) + k.src[c]; });
        break;
    case StencilKind::Lists:
    case StencilKind::ListsTwelve: {
        // multi-neighbour cells: one forward and one backward sweep whatever n
        const ListStencil l = CurrentListStencil();
        const bool second = StencilInForce() == StencilKind::ListsTwelve;
        SweepWithReciprocals(start, end, 1, f, [&](int c) { return ListTermSum(k, l, second, f, c) + k.src[c]; });
        break;
    }
    }
}

void SweepGaussSeidel(int start, int end, int n) { SweepInPlace(start, end, n, PlainValues{Cf}); }

void SweepGaussSeidelShared(int start, int end, int n) { SweepInPlace(start, end, n, SharedValues{Cf}); }

void SweepFiveVariables(int start, int end, int n)
{
    if (end < start || n < 1) return;
    const EquationStencil k = CurrentStencil();
    const bool twelve = (ConvectionScheme[Equation] == 1 || MultiNeighbourCells != 0) && SecondNeighbourArrays();
    ForwardBackward(start, end, n, [&](int c) {
        for (int v = 0; v < 5; ++v) {
            const PlainValues f{CfCoupled[v]};
            double s = SixTermSum(k, f, c);
            if (twelve) s = AddSecondNeighbours(k, f, c, s);
            f.Set(c, (s + CsourceSize[v][c]) * CapCoupled[v][c]);
        }
    });
}

void SweepGaussSeidelFlagged(int start, int end, int n)
{
    if (end < start || n < 1) return;
    const EquationStencil k = CurrentStencil();
    const PlainValues f{Cf};
    const bool twelve = ConvectionScheme[Equation] == 1;
    if (twelve && !CwetStatus) return;                   // no wet/dry classification: no cell is flagged
    if (!twelve && !CfillRatio) return;
    const bool second = twelve && SecondNeighbourArrays();
    for (int i = 0; i < n; ++i) {
        for (int c = start; c <= end; ++c) {
            if (twelve) {
                if (CwetStatus[c] <= 1) continue;
                double s = SixTermSum(k, f, c);
                if (second) s = AddSecondNeighbours(k, f, c, s);
                f.Set(c, (s + k.src[c]) / k.ap[c]);
            } else {
                f.Set(c, CfillRatio[c] > 1.0 ? (SixTermSum(k, f, c) + k.src[c]) / k.ap[c] : 0.0);
            }
        }
    }
}

void SweepGaussSeidelHorizontal(int start, int end, int n)
{
    if (end < start || n < 1 || MultiNeighbourCells != 0) return;
    const EquationStencil k = CurrentStencil();
    const PlainValues f{Cf};
    const bool second = ConvectionScheme[Equation] == 1 && SecondNeighbourArrays();
    ForwardBackward(start, end, n, [&](int c) { f.Set(c, HorizontalTermSum(k, f, c, second) / k.ap[c]); });
}
