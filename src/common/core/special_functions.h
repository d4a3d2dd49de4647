#pragma once
// Log-gamma and the regularised incomplete beta function with its inverse,
// shared by the numerical routines of both programs.

// ln Gamma(x) for x > 0 (six-term Lanczos series).
double gammln(double x);

// Regularised incomplete beta function I_x(a, b) for a, b > 0. x is held to
// [0, 1]: I is 0 below the interval and 1 above it.
double betai(double a, double b, double x);

// Continued fraction of the incomplete beta function (modified Lentz);
// converges quickly for x < (a + 1) / (a + b + 2).
double betacf(double a, double b, double x);

// The x in [0, 1] with I_x(a, b) = p; 0 for p <= 0 and 1 for p >= 1.
// Degenerate shapes give the limit of the distribution: 1 when only b <= 0
// (all mass at 1), 0 when a <= 0.
double invbetai(double p, double a, double b);
