// The layered bed under every water column and its once-per-step updates: the multi-layer bed
// (F 37 3), the two-layer bed by deposition (F 37 2) and by continuity (F 37 1), and the update
// for grids with several neighbours on a side (F 137). Called by the morphology loop of task S.
#pragma once

#include "common/unstructured_store.h"

// Thickness (m) and volume fraction of size s of layer l in bed cell b.
inline double& LayerThickness(int l, int b) { return BSedDistrib[l][0][b]; }
inline double& LayerFraction(int l, int s, int b) { return BSedDistrib[l][s][b]; }

// Solid volume fraction of layer l: the per-layer value of the multi-layer bed (F 37 3), else
// SolidFraction (F 26) for every layer.
double LayerSolidFraction(int l, int b);

// Active-layer thickness of the run: ActiveLayerThickness (F 106) when above 0, else the largest
// GrainSize, m.
double ActiveLayerThicknessInUse();
// Sum of the size fractions of layer l.
double LayerFractionSum(int l, int b);
// The layer L in 1..top whose pair (L - 1, L) has the smallest measure
// (t_L + t_(L-1))^exponent x sum |f_s(L) - f_s(L-1)| below `start`, the lowest L on ties, with
// that measure; 0 (and `start`) when none is below it.
int MostAlikeLayerPair(int b, int top, double exponent, double start, double& measure);

// Multi-layer bed: deposition and pick-up of every size turned into layer changes, the grading
// porosity (F 264 -1), the active layer rebalanced to its thickness, Bedmove and the totals.
void computeChangeThicknessBedlayers();
// Adds (m > 0) or removes (m < 0) thickness m of size s at the top of the stack of bed cell b.
void ErosionLayers(int b, int s, double m);
// Moves thickness x >= 0 with its material from layer `from` to layer `to` of bed cell b.
void TransferBedLayerThickness(int from, int to, int b, double x);
// Merges layer L into layer L - 1 and shifts the layers L + 1..BtopLayer one place down;
// BtopLayer is left to the caller.
void MergeBedLayers(int b, int L);
// The layer L in 1..BtopLayer whose pair (L - 1, L) is most alike, with its measure; 0 when no
// pair measures below 100000.
int FindMostSimilarBedLayers(int b, double& measure);

// Imbalance of size s in the bottom cell c of bed cell b (1000 m3/s of sediment): what the
// neighbours bring, the source Bpickup, less what the drain Boutflow takes; the several-neighbour
// lists are not included.
double BottomCellImbalance(int s, int c, int b);

// What the several-neighbour lists of cell c bring from the concentrations cs: every listed
// coefficient times the concentration of its cell (the lists must exist).
double ListedNeighbourInflow(const double* cs, int c);

// Two-layer bed (layer 1 active over layer 0) with active-layer thickness A, m.
void UpdateBedLayersDeposition(double A);
void UpdateBedLayersContinuity(double A);
// Non-conforming grids: the continuity imbalance with the several-neighbour lists, on the
// two-layer or the multi-layer bed.
void TSC1(double A);

// Diagnostics of the two-layer updates, appended to the process log.
void LogTscFractionError(int step, int b, int c, int l, const double* amounts, double change, double moved,
                         double fractionSum);
void LogTscSumWarning(int b, double fractionSum, double change);
void LogErosionBelowFixedBed(int b, double value, double change);
