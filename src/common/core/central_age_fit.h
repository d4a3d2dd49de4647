#pragma once
// The random-effects fit behind the fission-track central age and its
// dispersion (Galbraith & Laslett 1993), shared by the count sheet, the
// Corvane engine and Tessalyn's component export so that all give one
// number. The iteration runs until its fixed point is reached: a set whose
// dispersion is small approaches zero dispersion only slowly (about 2 % per
// pass, ever slower near the border), and any fixed number of passes leaves
// such a set with a spurious dispersion and a central age that is off by a
// fraction of its error. Counts whose spread the Poisson errors explain have
// that zero-dispersion limit for their fixed point and get it at once.

#include <string>

// Passes after which the fit gives up and reports that it did not converge.
const int CentralAgeMaxPasses = 100000;

struct CentralAgeFit
{
    double eta = 0.0;   // fitted proportion Ns / (Ns + Ni)
    double mu = 0.0;    // its log odds, ln(eta / (1 - eta)): the central ratio's logarithm
    double sigma = 0.0; // dispersion (relative; times 100 for percent)
    double sumW = 0.0;  // sum of the grains' weights at the fit
    int passes = 0;
    bool converged = false;
};

// Fits n >= 2 grains with counts Ns[0 .. n-1], Ni[0 .. n-1]; every grain has
// Ns + Ni > 0 and the totals of Ns and of Ni are positive.
CentralAgeFit fitCentralAge(const double* Ns, const double* Ni, int n, int maxPasses = CentralAgeMaxPasses);

// Relative standard error of the central age for dosimeter count Nd: 1 when
// there is no dosimeter count or the fit carries no information.
double centralAgeRelativeError(const CentralAgeFit& fit, double Nd);

// A sentence for the user when the fit did not converge, else empty.
std::string centralAgeConvergenceNote(const CentralAgeFit& fit);
