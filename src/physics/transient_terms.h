// Time term of the equation being assembled, the preset of unset neighbour coefficients for the
// coefficient check, and the active range of the G 25 block passes.
#pragma once

// Values of the solved variable two time levels back (F 208); the drivers point it at Cu_old2,
// Cv_old2 or Cw_old2 (or at Cf_old's array for k and epsilon). Null: the three-level form falls
// back to the simple one.
extern double* Cf_old2;

// Cf_old2 pointed at `values` for the scope, given back when it ends.
struct OlderLevelScope {
    double* saved = Cf_old2;
    explicit OlderLevelScope(double* values) { Cf_old2 = values; }
    ~OlderLevelScope() { Cf_old2 = saved; }
    OlderLevelScope(const OlderLevelScope&) = delete;
    OlderLevelScope& operator=(const OlderLevelScope&) = delete;
};

// Adds the time derivative m = 1000 Volume / TimeStep (kg/s) to Cap and Csource of the cells
// start..end: simple, three-level (F 208) or time-averaged (F 61) form, then the pseudo-time term
// (F 292) and, for U, V and W, the corner-cell terms (F 235). An F 61 weight of 1 is refused.
void AddTransientTerm(int start, int end);

// Sets the six neighbour coefficients of start..end to -10, and the six second-neighbour ones too
// when ConvectionScheme[1] is 1 and CoefficientCheck (F 223) is 2, so that the check finds every
// coefficient no routine set.
void MarkCoefficientsUnset(int start, int end);

// FirstCell..LastCell and FirstSurface..LastSurface from the G 25 block passes: the whole grid
// without G 25, the span of the selected blocks with it; unchanged with F 152 or a negative count.
void SetActiveRangeFromG25();
