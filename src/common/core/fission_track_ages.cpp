#include "fission_track_ages.h"

#include "incomplete_gamma.h"
#include "special_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ftages {

namespace {
double finiteOrZero(double x)
{
    return std::isfinite(x) ? x : 0.0;
}
} // namespace

double ratioConstant(double zeta, double rhoD)
{
    return RatioFactor * zeta * rhoD;
}

double ageOfRatio(double b, double ratio)
{
    return AgeFactor * std::log(1.0 + b * ratio);
}

double upperLimitAge(double b, double ni)
{
    const double p = invbetai(UpperLimitLevel, 1.0, ni);
    const double x = p * ni / (1.0 - p);
    const double theta = x / (ni + x);
    return ageOfRatio(b, theta / (1.0 - theta));
}

double singleGrainError(double b, double ns, double ni, double nd, double age, double zetaVariance)
{
    if (ns > 0.0)
        return age * std::sqrt(1.0 / ns + 1.0 / ni + 1.0 / nd + zetaVariance);
    return upperLimitAge(b, ni);
}

double chiSquareTerm(double ns, double ni, double sumNs, double sumNi)
{
    const double d = ns * sumNi - ni * sumNs;
    return ns + ni > 0.0 ? d * d / (ns + ni) : 0.0;
}

CentralAge centralAge(const double *allNs, const double *allNi, int count, double Nd, double zeta, double rhoD,
                      const CentralAgeOptions &options)
{
    CentralAge result;
    // A grain that shows no track at all (Ns = Ni = 0, common in young
    // samples) says nothing about the ratio: it is left out, as the engine's
    // likelihood and the count sheet's table leave it out.
    std::vector<double> NsKept, NiKept;
    for (int i = 0; i < count; ++i)
        if (allNs[i] + allNi[i] > 0.0) {
            NsKept.push_back(allNs[i]);
            NiKept.push_back(allNi[i]);
        }
    const int n = int(NsKept.size());
    const double *Ns = NsKept.data(), *Ni = NiKept.data();
    if (n < 1)
        return result;
    const double b = ratioConstant(zeta, rhoD);
    double sumNs = 0.0, sumNi = 0.0;
    for (int i = 0; i < n; ++i) {
        sumNs += Ns[i];
        sumNi += Ni[i];
    }
    result.pooledAge = finiteOrZero(ageOfRatio(b, sumNs / sumNi));
    if (sumNs == 0.0 && sumNi > 0.0) {
        // No grain shows a spontaneous track: the grains agree on the age 0,
        // which has only an upper limit, that of the induced tracks of all of
        // them (one grain's would depend on which grain came first or last).
        result.stdErr = finiteOrZero(upperLimitAge(b, sumNi));
        result.oneGrain = n == 1;
        return result;
    }
    if (n == 1 || sumNs == 0.0 || (options.noInducedAsOneGrain && sumNi == 0.0)) {
        const double ns = Ns[n - 1], ni = Ni[n - 1];
        const double age = finiteOrZero(ageOfRatio(b, ns / ni));
        result.age = age;
        result.stdErr = finiteOrZero(singleGrainError(b, ns, ni, Nd, age, options.grainZetaVariance));
        return result;
    }
    double chiSum = 0.0;
    for (int i = 0; i < n; ++i)
        chiSum += chiSquareTerm(Ns[i], Ni[i], sumNs, sumNi);
    result.oneGrain = false;
    result.pChi = gammq((n - 1) / 2.0, chiSum / (sumNs * sumNi) / 2.0);
    const CentralAgeFit fit = ::fitCentralAge(Ns, Ni, n);
    result.age = finiteOrZero(ageOfRatio(b, std::exp(fit.mu)));
    result.stdErr = finiteOrZero(result.age * centralAgeRelativeError(fit, Nd));
    result.sigma = fit.sigma;
    result.converged = fit.converged;
    return result;
}

} // namespace ftages
