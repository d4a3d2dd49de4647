#include "incomplete_gamma.h"

#include <cmath>
#include <limits>

#include "special_functions.h"

namespace {

// Both expansions need about sqrt(a) terms near x = a; the cap bounds the
// work for any chi-square over a realistic number of grains.
const int GAMMA_ITMAX = 100000;
const double GAMMA_EPS = 1.0e-15;
// Stands in for a zero denominator in the Lentz recurrence.
const double GAMMA_FPMIN = std::numeric_limits<double>::min() / GAMMA_EPS;

double guard_from_zero(double v)
{
    return std::fabs(v) < GAMMA_FPMIN ? GAMMA_FPMIN : v;
}

// x^a e^-x / Gamma(a), the factor common to both expansions.
double gamma_prefactor(double a, double x, double gln)
{
    return std::exp(-x + a * std::log(x) - gln);
}

} // namespace

void gser(double* gamser, double a, double x, double* gln)
{
    *gln = gammln(a);
    if (x <= 0.0) {
        *gamser = 0.0;
        return;
    }
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    for (int n = 1; n <= GAMMA_ITMAX; n++) {
        ++ap;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * GAMMA_EPS)
            break;
    }
    // Beyond the cap the partial sum is kept rather than ending the program.
    *gamser = sum * gamma_prefactor(a, x, *gln);
}

void gcf(double* gammcf, double a, double x, double* gln)
{
    *gln = gammln(a);
    // Modified Lentz evaluation of the fraction.
    double b = x + 1.0 - a;
    double c = 1.0 / GAMMA_FPMIN;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= GAMMA_ITMAX; i++) {
        const double an = -i * (i - a);
        b += 2.0;
        d = 1.0 / guard_from_zero(an * d + b);
        c = guard_from_zero(b + an / c);
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < GAMMA_EPS)
            break;
    }
    *gammcf = gamma_prefactor(a, x, *gln) * h;
}

double gammq(double a, double x)
{
    // Written so that NaN fails too: it would otherwise run the fraction to
    // its cap. The caller decides what a probability that does not exist
    // means for its data; ending the program would lose the user's work.
    if (!(x >= 0.0) || !(a > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(x))
        return 0.0;
    double gln;
    if (x < a + 1.0) {
        double gamser;
        gser(&gamser, a, x, &gln);
        return 1.0 - gamser;
    }
    double gammcf;
    gcf(&gammcf, a, x, &gln);
    return gammcf;
}
