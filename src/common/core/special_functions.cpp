#include "special_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The continued fraction needs about sqrt(max(a, b)) terms; this cap covers
// shapes far beyond any track count while still bounding the work.
const int BETACF_MAXIT = 100000;
const double BETACF_EPS = std::numeric_limits<double>::epsilon();
// Stands in for a zero denominator in the Lentz recurrences.
const double BETACF_FPMIN = std::numeric_limits<double>::min() / BETACF_EPS;

// Halley refinement of invbetai stops once a step is below this fraction of x.
const double INVBETAI_EPS = 1.0e-8;
const int INVBETAI_MAXSTEPS = 10;

double guard_from_zero(double v)
{
    return std::fabs(v) < BETACF_FPMIN ? BETACF_FPMIN : v;
}

// Start value of the inverse for a, b >= 1: an inverse-normal approximation
// mapped through the shapes (Abramowitz & Stegun 26.2.22 and 26.5.22).
double invbetai_start_large(double p, double a, double b)
{
    const double pp = (p < 0.5) ? p : 1.0 - p;
    const double t = std::sqrt(-2.0 * std::log(pp));
    double x = (2.30753 + t * 0.27061) / (1.0 + t * (0.99229 + t * 0.04481)) - t;
    if (p < 0.5)
        x = -x;
    const double al = (x * x - 3.0) / 6.0;
    const double h = 2.0 / (1.0 / (2.0 * a - 1.0) + 1.0 / (2.0 * b - 1.0));
    const double w = (x * std::sqrt(al + h) / h)
                     - (1.0 / (2.0 * b - 1.0) - 1.0 / (2.0 * a - 1.0)) * (al + 5.0 / 6.0 - 2.0 / (3.0 * h));
    return a / (a + b * std::exp(2.0 * w));
}

// Start value when a or b is below 1: invert the leading power terms of the
// two tails.
double invbetai_start_small(double p, double a, double b)
{
    const double lna = std::log(a / (a + b));
    const double lnb = std::log(b / (a + b));
    const double t = std::exp(a * lna) / a;
    const double u = std::exp(b * lnb) / b;
    const double w = t + u;
    if (p < t / w)
        return std::pow(a * w * p, 1.0 / a);
    return 1.0 - std::pow(b * w * (1.0 - p), 1.0 / b);
}

} // namespace

double gammln(double x)
{
    // Lanczos (1964) coefficients for gamma = 5, N = 6.
    static const double cof[6] = {76.18009172947146,     -86.50532032941677,
                                  24.01409824083091,     -1.231739572450155,
                                  0.1208650973866179e-2, -0.5395239384953e-5};
    double y = x;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (int j = 0; j < 6; j++)
        ser += cof[j] / ++y;
    return -tmp + std::log(2.5066282746310005 * ser / x);
}

double betacf(double a, double b, double x)
{
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 / guard_from_zero(1.0 - qab * x / qap);
    double h = d;
    for (int m = 1; m <= BETACF_MAXIT; m++) {
        const int m2 = 2 * m;
        // Even step of the fraction.
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 / guard_from_zero(1.0 + aa * d);
        c = guard_from_zero(1.0 + aa / c);
        h *= d * c;
        // Odd step.
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 / guard_from_zero(1.0 + aa * d);
        c = guard_from_zero(1.0 + aa / c);
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) <= BETACF_EPS)
            break;
    }
    // Not converged within the cap: the last convergent is the best value
    // there is, and ending the program over it would lose the user's work.
    return h;
}

double betai(double a, double b, double x)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    const double bt = std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0 - x));
    // Evaluate the fraction on the side where it converges fast.
    if (x < (a + 1.0) / (a + b + 2.0))
        return bt * betacf(a, b, x) / a;
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}

double invbetai(double p, double a, double b)
{
    if (p <= 0.0)
        return 0.0;
    if (p >= 1.0)
        return 1.0;
    // A shape of zero (e.g. a grain with no induced tracks) puts all the mass
    // at one end; the series below would only produce NaN.
    if (!(a > 0.0))
        return 0.0;
    if (!(b > 0.0))
        return 1.0;

    const double a1 = a - 1.0;
    const double b1 = b - 1.0;
    double x = (a >= 1.0 && b >= 1.0) ? invbetai_start_large(p, a, b) : invbetai_start_small(p, a, b);
    const double afac = -gammln(a) - gammln(b) + gammln(a + b);
    // Halley's method on I_x(a, b) - p; the derivative is the beta density.
    for (int j = 0; j < INVBETAI_MAXSTEPS; j++) {
        if (x == 0.0 || x == 1.0)
            return x;
        const double err = betai(a, b, x) - p;
        double t = std::exp(a1 * std::log(x) + b1 * std::log(1.0 - x) + afac);
        const double u = err / t;
        t = u / (1.0 - 0.5 * std::min(1.0, u * (a1 / x - b1 / (1.0 - x))));
        x -= t;
        // A step out of the interval is replaced by bisection towards its end.
        if (x <= 0.0)
            x = 0.5 * (x + t);
        if (x >= 1.0)
            x = 0.5 * (x + t + 1.0);
        if (std::fabs(t) < INVBETAI_EPS * x && j > 0)
            break;
    }
    return x;
}
