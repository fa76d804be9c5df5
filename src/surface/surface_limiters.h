// The weights and limits of the coupling between neighbouring water columns in the free-surface
// equations, and the check that lists doubtful rows of those equations.
#pragma once

// Weight of a neighbour column from c, the cosine between the flow and the direction to the
// neighbour, and x, a Froude number: the default form, or with F 36 7 the form of F 278.
double EvaluateSurfaceLimiter(double c, double x);

// Rise of the water surface from cell a to cell b, d m apart, that their pressure difference asks
// for (slope limited to F 246's LevelSlopeLimit), minus the rise of their top faces.
double ComputeLimitedLevelDifference(int a, int b, double d);

// Logs the column-equation rows (cells without a cell below) whose coefficients or solution look
// wrong, three lines each; the run goes on.
void CheckSurfaceAlgorithmValues();

// Refuses at start an F 278 form that names no limiter when F 36 7 uses it.
void CheckLevelDifferenceForm();
