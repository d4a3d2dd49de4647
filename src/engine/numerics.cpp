#include "numerics.h"

#include <cmath>

double normcdfK(double x)
{
    return 0.5 * (1.0 + std::erf(x / 1.414213562));
}

void LogAddPieceCoefficients(int i, double width, double coef[4])
{
    const auto value = [](double d) { return std::log1p(std::exp(-d)); };
    const auto slope = [width](double d) { return -width / (1.0 + std::exp(d)); };  // per piece
    const double y0 = value(i * width), y1 = value((i + 1) * width);
    const double m0 = slope(i * width), m1 = slope((i + 1) * width);
    coef[0] = y0;
    coef[1] = m0;
    coef[2] = 3.0 * (y1 - y0) - 2.0 * m0 - m1;
    coef[3] = 2.0 * (y0 - y1) + m0 + m1;
}

const LogAddTable LogAddExpTable;
