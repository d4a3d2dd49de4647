#pragma once
// The regularised incomplete gamma function, shared by Corvane's engine and
// sheets and Tessalyn's component export (P of a chi-square).

// Regularised upper incomplete gamma function Q(a, x) = 1 - P(a, x): the
// series for x < a + 1, the continued fraction otherwise. x < 0, a <= 0 or a
// NaN argument gives NaN, for the caller to handle.
double gammq(double a, double x);

// Series for P(a, x) into *gamser, ln Gamma(a) into *gln; P = 0 for x <= 0.
void gser(double* gamser, double a, double x, double* gln);

// Continued fraction for Q(a, x) into *gammcf, ln Gamma(a) into *gln.
void gcf(double* gammcf, double a, double x, double* gln);
