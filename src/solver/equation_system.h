// The shared linear system of the equation being solved: its number, the per-equation residual
// tables, the guard that points Cf and Cf_old at one variable, and SolveEquation, the one entry
// through which every driver solves an assembled equation.
// The coefficient arrays (Cap, Cae..Cab, Csource, Caee..Cabb, the multi-neighbour lists) and Cf,
// Cf_old, CfOwn, CfScratch, CinvCap live in the array store (common/unstructured_store.h).
#pragma once

#include "common/settings_f1_99.h"   // EquationSlots

// 1 U, 2 V, 3 W, 4 pressure correction, 5 k, 6 epsilon, 7 sediment coefficient pass, 6 + n size n,
// 8 water-quality coefficient pass, 8 + k component k. Indexes every per-equation table.
extern int Equation;

extern double ResidualNorm[EquationSlots];   // reference value that normalises each equation's residual
extern double MaxResidual[EquationSlots];    // normalised residual of the current iteration, summed per range

// Solves the assembled equation `Equation` over FirstCell..LastCell (or the porous blocks) in
// place in Cf: 3 x SolverIterations sweeps, no convergence test. With `coupledRows` (the coupled
// solver's five-variable solve, F 170) it sweeps CfCoupled[0..4] over FirstCell..LastCell instead,
// whatever the threads and F 164 say; every other solve dispatches as without F 170.
void SolveEquation(bool coupledRows = false);

// The flow field of equation 1, 2, 3, 5 or 6 (Cu, Cv, Cw, Ck, Ceps); null for any other number.
double* FlowField(int equation);

// Slice t (1..count) of first..last: count shares of (last - first + 1) / count cells, the last
// slice running to `last`. A slice with end below start is empty.
void CutSlice(int first, int last, int count, int t, int& start, int& end);

// Points Cf at `values` and Cf_old at `oldValues` (CfOldOwn when null) for the guard's lifetime;
// the pointers in force before are restored when it ends, also when the scope is left by an error.
class SolvedVariable {
public:
    explicit SolvedVariable(double* values, double* oldValues = nullptr);
    ~SolvedVariable();
    SolvedVariable(const SolvedVariable&) = delete;
    SolvedVariable& operator=(const SolvedVariable&) = delete;

private:
    double* savedCf_;
    double* savedCfOld_;
};

// Cap := the sum of the neighbour coefficients that SolveEquation uses (with the second neighbours
// of a second-order scheme and the lists of non-conforming sides), Csource := 0, on first..last.
void SetCentralFromNeighbours(int first, int last, bool secondOrder);
