#pragma once
// Incomplete gamma function and the normal distribution function.

// Regularised upper incomplete gamma function Q(a, x) = 1 - P(a, x): the
// series for x < a + 1, the continued fraction otherwise. x < 0, a <= 0 or a
// NaN argument ends the program through nrerror.
double gammq(double a, double x);

// Series for P(a, x) into *gamser, ln Gamma(a) into *gln; P = 0 for x <= 0.
void gser(double* gamser, double a, double x, double* gln);

// Continued fraction for Q(a, x) into *gammcf, ln Gamma(a) into *gln.
void gcf(double* gammcf, double a, double x, double* gln);

// Standard normal distribution function.
double normcdfK(double x);
