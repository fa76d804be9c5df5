// Point Gauss-Seidel sweeps of the equation system in place, cell by cell in cell-number order,
// and the neighbour sums of the seven-point (or twelve-term, or multi-neighbour) stencil that the
// sweeps and the residuals share.
#pragma once

#include <atomic>

// n times a forward and a backward sweep over start..end of Cf (once each with multi-neighbour
// cells, F 137); new value (neighbour terms + Csource) / Cap. Nothing when end < start or n < 1.
void SweepGaussSeidel(int start, int end, int n);
// The same sweeps on a slice that other threads sweep at the same time: every value of Cf is read
// and written as a relaxed atomic, so a value of another slice is seen either old or new.
void SweepGaussSeidelShared(int start, int end, int n);
// The five coupled variables CfCoupled[0..4] with the shared neighbour coefficients, their own
// sources CsourceSize[k] and the inverted central coefficients CapCoupled[k]: n forward and backward sweeps.
void SweepFiveVariables(int start, int end, int n);
// n forward sweeps over the flagged cells only (no task calls it): with ConvectionScheme 1 the
// cells whose CwetStatus is above 1 (others kept), else those whose CfillRatio is above 1 (others set to 0).
void SweepGaussSeidelFlagged(int start, int end, int n);
// n forward and backward sweeps with the horizontal neighbours alone and no source (no task calls
// it); nothing with multi-neighbour cells.
void SweepGaussSeidelHorizontal(int start, int end, int n);

// Pointers of the equation system taken once per call, so that a cell loop reads locals only.
// The second-neighbour arrays are null when the store holds none; they then count as zero.
struct EquationStencil {
    const int *e, *w, *n, *s, *t, *b;                 // Ccelle, Ccellw, Ccelln, Ccells, Ccellt, Ccellb
    const double *ae, *aw, *an, *as, *at, *ab;        // Cae, Caw, Can, Cas, Cat, Cab
    const double *aee, *aww, *ann, *ass, *att, *abb;  // Caee, Caww, Cann, Cass, Catt, Cabb
    const double *ap, *src;                           // Cap, Csource
};
EquationStencil CurrentStencil();

// Multi-neighbour sides (F 137): counts, first listed neighbours and coefficient lists; null
// arrays count as zero (a count 0 is the ordinary single neighbour).
struct ListStencil {
    const int *noE, *noW, *noN, *noS;                 // CnoE, CnoW, CnoN, CnoS
    int* const *nbE, * const *nbW, * const *nbN, * const *nbS;        // CnbListE.. (first entry used)
    double* const *aE, * const *aW, * const *aN, * const *aS;         // CaeList..
    double* const *aaE, * const *aaW, * const *aaN, * const *aaS;     // CaeeList..
};
ListStencil CurrentListStencil();

// Which terms the stencil of `Equation` carries: six first neighbours, with ConvectionScheme 1
// (and second-neighbour arrays in the store) also six second neighbours, and with F 137 the lists.
enum class StencilKind { Six, Twelve, Lists, ListsTwelve };
StencilKind StencilInForce();
// True when the store holds the six second-neighbour arrays (Caee..Cabb).
bool SecondNeighbourArrays();

// Cell values, read and written plainly or, where slices are swept at once, as relaxed atomics.
struct PlainValues {
    double* f;
    double operator()(int i) const { return f[i]; }
    void Set(int i, double v) const { f[i] = v; }
};
struct SharedValues {
    double* f;
    double operator()(int i) const { return std::atomic_ref<double>(f[i]).load(std::memory_order_relaxed); }
    void Set(int i, double v) const { std::atomic_ref<double>(f[i]).store(v, std::memory_order_relaxed); }
};

// Six first-neighbour terms: east, west, north, south, above, below.
template <class V>
inline double SixTermSum(const EquationStencil& k, const V& f, int c)
{
    double s = k.ae[c] * f(k.e[c]);
    s += k.aw[c] * f(k.w[c]);
    s += k.an[c] * f(k.n[c]);
    s += k.as[c] * f(k.s[c]);
    s += k.at[c] * f(k.t[c]);
    s += k.ab[c] * f(k.b[c]);
    return s;
}

// Adds the six second-neighbour terms in the same side order (Caee with the east neighbour's
// east neighbour, and so on); entry 0 of the topology arrays leads a missing neighbour to Cf[0].
template <class V>
inline double AddSecondNeighbours(const EquationStencil& k, const V& f, int c, double s)
{
    s += k.aee[c] * f(k.e[k.e[c]]);
    s += k.aww[c] * f(k.w[k.w[c]]);
    s += k.ann[c] * f(k.n[k.n[c]]);
    s += k.ass[c] * f(k.s[k.s[c]]);
    s += k.att[c] * f(k.t[k.t[c]]);
    s += k.abb[c] * f(k.b[k.b[c]]);
    return s;
}

// One horizontal side with multi-neighbour lists: a negative count adds nothing, count 0 the
// single neighbour (and its far neighbour with `second`), count n the cells first..first + n - 1
// of the list with their coefficients (and the next cell beyond each with `second`).
template <class V>
inline double AddListSide(int count, int* const* nb, double* const* a, double* const* aa, const int* single,
                          const double* a1, const double* aa1, const int* next, bool second, const V& f,
                          int c, double s)
{
    if (count < 0) return s;
    if (count == 0) {
        const int p = single[c];
        s += a1[c] * f(p);
        if (second && aa1) s += aa1[c] * f(next[p]);
        return s;
    }
    const int first = nb[c][0];
    for (int m = 0; m < count; ++m) {
        s += a[c][m] * f(first + m);
        if (second && aa) s += aa[c][m] * f(next[first + m]);
    }
    return s;
}

// The four horizontal sides with multi-neighbour lists: east, west, south, north.
template <class V>
inline double HorizontalListSum(const EquationStencil& k, const ListStencil& l, bool second, const V& f, int c)
{
    double s = 0.0;
    s = AddListSide(l.noE ? l.noE[c] : 0, l.nbE, l.aE, l.aaE, k.e, k.ae, k.aee, k.e, second, f, c, s);
    s = AddListSide(l.noW ? l.noW[c] : 0, l.nbW, l.aW, l.aaW, k.w, k.aw, k.aww, k.w, second, f, c, s);
    s = AddListSide(l.noS ? l.noS[c] : 0, l.nbS, l.aS, l.aaS, k.s, k.as, k.ass, k.s, second, f, c, s);
    s = AddListSide(l.noN ? l.noN[c] : 0, l.nbN, l.aN, l.aaN, k.n, k.an, k.ann, k.n, second, f, c, s);
    return s;
}

// Four horizontal first-neighbour terms (east, west, north, south), with `second` the four
// horizontal second neighbours after them.
template <class V>
inline double HorizontalTermSum(const EquationStencil& k, const V& f, int c, bool second)
{
    double s = k.ae[c] * f(k.e[c]);
    s += k.aw[c] * f(k.w[c]);
    s += k.an[c] * f(k.n[c]);
    s += k.as[c] * f(k.s[c]);
    if (second) {
        s += k.aee[c] * f(k.e[k.e[c]]);
        s += k.aww[c] * f(k.w[k.w[c]]);
        s += k.ann[c] * f(k.n[k.n[c]]);
        s += k.ass[c] * f(k.s[k.s[c]]);
    }
    return s;
}

// Neighbour terms with multi-neighbour sides: east, west, south, north, then above and below
// from Cat and Cab (no vertical second neighbours).
template <class V>
inline double ListTermSum(const EquationStencil& k, const ListStencil& l, bool second, const V& f, int c)
{
    double s = HorizontalListSum(k, l, second, f, c);
    s += k.at[c] * f(k.t[c]);
    s += k.ab[c] * f(k.b[c]);
    return s;
}
