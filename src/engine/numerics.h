#pragma once
// Incomplete gamma function and the normal distribution function.

// Regularised upper incomplete gamma function Q(a, x) = 1 - P(a, x): the
// series for x < a + 1, the continued fraction otherwise. x < 0, a <= 0 or a
// NaN argument gives NaN, for the caller to handle.
double gammq(double a, double x);

// Series for P(a, x) into *gamser, ln Gamma(a) into *gln; P = 0 for x <= 0.
void gser(double* gamser, double a, double x, double* gln);

// Continued fraction for Q(a, x) into *gammcf, ln Gamma(a) into *gln.
void gcf(double* gammcf, double a, double x, double* gln);

// Standard normal distribution function.
double normcdfK(double x);

#include <cmath>

#include "log_add_pieces.h"

// ln(exp(a) + exp(b)) from a table of ln(1 + exp(-d)), d >= 0, in cubic
// Hermite pieces 1/32 wide (absolute error below 1e-9; past d = 40 the term
// is below 1e-17 and is dropped). The forward models' equivalent-time steps
// take it where a logarithm and an exponential per step would dominate
// their cost. NaN in gives NaN out.
constexpr int LOG_ADD_PER_UNIT = 32;
constexpr double LOG_ADD_END = 40.0;

typedef LogAddPieces<double, LOG_ADD_PER_UNIT, static_cast<int>(LOG_ADD_END)> LogAddTable;
extern const LogAddTable LogAddExpTable;

// ln(1 + exp(-d)) for 0 <= d <= LOG_ADD_END.
inline double LogOnePlusExpNeg(double d)
{
    const double x = d * LOG_ADD_PER_UNIT;
    const int i = static_cast<int>(x);
    const double u = x - i;  // position within the piece, 0..1
    const double* c = LogAddExpTable.coef[i];
    return c[0] + u * (c[1] + u * (c[2] + u * c[3]));
}

inline double LogAddExp(double a, double b)
{
    const double hi = a > b ? a : b;
    const double d = std::fabs(a - b);
    if (!(d < LOG_ADD_END)) return d == d ? hi : d;
    return hi + LogOnePlusExpNeg(d);
}

