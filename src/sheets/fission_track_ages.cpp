#include "fission_track_ages.h"

#include "numerics.h"
#include "special_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ftages {

namespace {
const int CentralAgePasses = 20;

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

CentralFit fitCentralAge(const double *m, const double *y, int n, double sumZ, double sumZ2, double sumNs,
                         double sumNi)
{
    // The spread of the log ratios divided by n - 1 (not its square root) is
    // the established start value; the iteration forgets it within a few passes.
    const double spread = std::sqrt(std::max(0.0, sumZ2 - sumZ * sumZ / n)) / (n - 1);
    CentralFit fit{sumNs / (sumNs + sumNi), std::log(sumNs / sumNi), 0.6 * spread, 0.0};
    std::vector<double> w(n + 1);
    for (int pass = 0; pass < CentralAgePasses; ++pass) {
        const double q = std::pow(fit.sigma * fit.eta * (1.0 - fit.eta), 2);
        fit.sumW = 0.0;
        double sumWy = 0.0;
        for (int i = 0; i < n; ++i) {
            // A grain without tracks carries no weight (and 0/0 must not enter).
            w[i] = m[i] > 0.0 ? m[i] / ((m[i] - 1.0) * q + fit.eta * (1.0 - fit.eta)) : 0.0;
            fit.sumW += w[i];
            sumWy += w[i] * y[i];
        }
        fit.eta = sumWy / fit.sumW;
        fit.mu = std::log(fit.eta / (1.0 - fit.eta));
        double sumSq = 0.0;
        for (int i = 0; i < n; ++i)
            sumSq += std::pow(w[i] * (y[i] - fit.eta), 2);
        fit.sigma *= std::sqrt(sumSq / fit.sumW);
    }
    return fit;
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
    std::vector<double> m(n), y(n);
    double sumZ = 0.0, sumZ2 = 0.0, sumNs = 0.0, sumNi = 0.0;
    for (int i = 0; i < n; ++i) {
        m[i] = Ns[i] + Ni[i];
        y[i] = Ns[i] / m[i];
        const double z = std::log((Ns[i] + 0.5) / (Ni[i] + 0.5));
        sumZ += z;
        sumZ2 += z * z;
        sumNs += Ns[i];
        sumNi += Ni[i];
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
    const CentralFit fit = fitCentralAge(m.data(), y.data(), n, sumZ, sumZ2, sumNs, sumNi);
    const double information = fit.sumW * std::pow(fit.eta * (1.0 - fit.eta), 2);
    const double relativeError = (Nd <= 0.0 || !(information > 0.0)) ? 1.0 : std::sqrt(1.0 / information + 1.0 / Nd);
    result.age = finiteOrZero(ageOfRatio(b, std::exp(fit.mu)));
    result.stdErr = finiteOrZero(result.age * relativeError);
    result.sigma = fit.sigma;
    return result;
}

} // namespace ftages
