#pragma once
// The fission-track age equation and the central age of a set of grains,
// shared by the count sheet, its composition plots and the batch conversion
// of outside exports. Central age and dispersion: the random-effects model of
// Galbraith & Laslett (1993), fitted to convergence (central_age_fit.h);
// P(chi2): the test of Galbraith (1981).

#include "central_age_fit.h"

namespace ftages {

const double AgeFactor = 6446.414182111201; // 1/lambda of 238U, Ma
const double DecayPerMa = 1.55125e-4;       // lambda of 238U per Ma
const double RatioFactor = 7.75625e-11;     // lambda per year times the geometry factor 0.5
const double UpperLimitLevel = 0.95;
const double ZetaVariance = 0.000625;       // a 2.5 % zeta error, squared

// b of t = AgeFactor * ln(1 + b * Ns / Ni).
double ratioConstant(double zeta, double rhoD);
double ageOfRatio(double b, double ratio);
// Age at the upper 95 % limit of a grain that shows no spontaneous track
// among ni induced ones; of a sample, with ni the induced tracks of all its
// grains pooled.
double upperLimitAge(double b, double ni);
// One grain's age error (Ma): Poisson errors of both counts and of the
// dosimeter, plus zetaVariance; the upper-limit age when ns is 0.
double singleGrainError(double b, double ns, double ni, double nd, double age, double zetaVariance = 0.0);

struct CentralAge
{
    double age = 0.0;    // Ma
    double stdErr = 0.0; // Ma
    double pChi = 1.0;   // P(chi2) of the grains sharing one age
    double sigma = 0.0;  // dispersion (relative)
    double pooledAge = 0.0; // age of the pooled ratio sum Ns / sum Ni (Ma); 0 without induced tracks
    bool oneGrain = true; // the result is the last grain's own age (no fit ran)
    bool converged = true; // false when the fit stopped at its cap of passes
};

struct CentralAgeOptions
{
    // Added to the squared relative error of a single-grain age.
    double grainZetaVariance = 0.0;
    // A set without induced tracks is answered as one grain as well.
    bool noInducedAsOneGrain = false;
};

// A grain's term (Ns * sumNi - Ni * sumNs)^2 / (Ns + Ni) of the chi-square
// sum; 0 for a grain without tracks.
double chiSquareTerm(double ns, double ni, double sumNs, double sumNi);

// Central age of n grains; grains with Ns = Ni = 0 are left out, a grain with Ni = 0 and Ns > 0 counts as in
// Galbraith's model. One grain gives its own age and error with P(chi2) = 1. Grains without any spontaneous
// track give the age 0 with the 95 % upper limit of all their induced tracks pooled in the place of its error,
// whatever their order. An empty set gives 0. Ages that cannot be had (no induced tracks) read as 0.
CentralAge centralAge(const double *Ns, const double *Ni, int n, double Nd, double zeta, double rhoD,
                      const CentralAgeOptions &options = CentralAgeOptions());

} // namespace ftages
