#pragma once
// Equivalent induced-track counts (Ni) of laser-ablation single-grain ages,
// so that the external-detector statistics can be used on them: for a grain
// with spontaneous tracks the age equation solved for Ni, for one without
// the Ni whose upper 95 % limit age is the grain's age error. Where the
// calibration (zeta, rho_d, Nd) is not given, a random-walk Metropolis search
// finds one with which the counts give back the ages and errors.

namespace nicalibration {

struct Calibration
{
    double zeta, rho_d, Nd;
};

struct Bound
{
    double defaultValue, lower, upper, stepFactor;
};

extern const Bound ZetaBound, RhoDBound, NdBound;

// The grains: ns, age and ageError are read; ni, ageCalc and errorCalc are
// written (the ages and errors that the counts give back).
struct Grains
{
    int n = 0;
    const double *ns = nullptr;
    const double *age = nullptr;
    const double *ageError = nullptr;
    double *ni = nullptr;
    double *ageCalc = nullptr;
    double *errorCalc = nullptr;
    bool keepZeroCountNi = false; // grains without spontaneous tracks keep their Ni
};

// F(N) = N - x(N)/G, where x is the upper 95 % limit count of N induced tracks.
double upperLimitGap(double ni, double G);
// Ridders' root of upperLimitGap between x1 and x2; -1000000 when the
// bracket holds none.
double ridders(double x1, double x2, double xacc, double G);
// The Ni for which the age at the upper 95 % limit of a zero spontaneous
// count is age; -1000000 when there is none.
double niFromError(double age, double zeta, double rhoD);

void convertToNi(Grains &g, const Calibration &c);
void recomputeAges(Grains &g, const Calibration &c);
double logLikelihood(const Grains &g);

// The search over the values not fixed by fixedMask (bits 1 zeta, 2 rho_d,
// 4 Nd), 1001 evaluations from start, with a generator restarted from its
// fixed seed. Returns the best calibration; ni, ageCalc and errorCalc then
// hold that calibration's values.
Calibration search(Grains &g, Calibration start, int fixedMask);

} // namespace nicalibration
