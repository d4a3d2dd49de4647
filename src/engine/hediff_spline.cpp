// Natural (or clamped) cubic spline: fit once with spline, evaluate many
// times with splint. Data sit at positions 1..n1; position 0 is never touched.
#include "hediff_models.h"

#include <cstdio>
#include <vector>

void spline(double* x, double* y, int n1, double yp1, double ypn, double* y2)
{
    if (n1 < 2) {
        // One point carries no curvature; leave a flat spline.
        if (n1 == 1) y2[1] = 0.0;
        return;
    }
    // Scratch kept between fits: a grain fits one spline per call.
    static std::vector<double> u;
    if (static_cast<int>(u.size()) < n1 + 1) u.resize(n1 + 1);

    if (yp1 > 0.99e30) {
        y2[1] = u[1] = 0.0;
    } else {
        y2[1] = -0.5;
        u[1] = (3.0 / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1);
    }
    for (int i = 2; i <= n1 - 1; i++) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0.0, un = 0.0;
    if (!(ypn > 0.99e30)) {
        qn = 0.5;
        un = (3.0 / (x[n1] - x[n1 - 1])) * (ypn - (y[n1] - y[n1 - 1]) / (x[n1] - x[n1 - 1]));
    }
    y2[n1] = (un - qn * u[n1 - 1]) / (qn * y2[n1 - 1] + 1.0);
    for (int k = n1 - 1; k >= 1; k--) y2[k] = y2[k] * y2[k + 1] + u[k];
}

namespace {

// Value at x of the spline's piece between positions klo and klo + 1.
double piece_value(const double* xa, const double* ya, const double* y2a, int klo, double x)
{
    const int khi = klo + 1;
    const double h = xa[khi] - xa[klo];
    if (h == 0.0) printf("splint: equal abscissae at positions %d and %d (%g %g)\n", klo, khi, xa[klo], xa[khi]);
    const double inverseH = 1.0 / h;
    const double a = (xa[khi] - x) * inverseH;
    const double b = (x - xa[klo]) * inverseH;
    return a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h) / 6.0;
}

// The piece of x by bisection: the last position klo < n1 with xa[klo] <= x
// (1 below the first).
int piece_of(const double* xa, int n1, double x)
{
    int klo = 1, khi = n1;
    while (khi - klo > 1) {
        const int k = (khi + klo) >> 1;
        if (xa[k] > x)
            khi = k;
        else
            klo = k;
    }
    return klo;
}

// Whether x lies in piece klo, as the bisection would find it.
bool piece_holds(const double* xa, int n1, int klo, double x)
{
    return klo >= 1 && klo < n1 && !(xa[klo] > x) && (klo + 1 == n1 || xa[klo + 1] > x);
}

}  // namespace

void splint(double* xa, double* ya, double* y2a, int n1, double x, double* y)
{
    if (n1 < 2) {
        // A single point: the only sensible value is that point.
        *y = (n1 == 1) ? ya[1] : 0.0;
        return;
    }
    *y = piece_value(xa, ya, y2a, piece_of(xa, n1, x), x);
}

double splint_near(const double* xa, const double* ya, const double* y2a, int n1, double x, int* piece)
{
    if (n1 < 2) return (n1 == 1) ? ya[1] : 0.0;
    // The last piece, or the next one, where a caller walking forward
    // usually is; else bisection.
    int klo = *piece;
    if (!piece_holds(xa, n1, klo, x)) klo = piece_holds(xa, n1, klo + 1, x) ? klo + 1 : piece_of(xa, n1, x);
    *piece = klo;
    return piece_value(xa, ya, y2a, klo, x);
}
