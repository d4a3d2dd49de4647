#pragma once
// Incomplete gamma function and the normal distribution function.

#include "incomplete_gamma.h"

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

