#include "central_age_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The dispersion is reported to 0.001 %; the fit stops well below that, and
// when the log odds no longer move at double precision.
const double SigmaTolerance = 1e-9;
const double MuTolerance = 1e-12;

// Distance still to go of a geometrically converging sequence whose last two
// steps were previousStep and step; infinite while it is not converging, and
// after the first step, which has no earlier one to give the rate: a first
// pass that leaves the proportion where it was (grains of equal totals weigh
// alike whatever the dispersion) says nothing of how far the dispersion
// still has to go.
double remainingDistance(double step, double previousStep)
{
    if (step == 0.0)
        return 0.0;
    if (!std::isfinite(previousStep))
        return HUGE_VAL;
    const double ratio = step / previousStep;
    if (!(ratio < 1.0))
        return HUGE_VAL;
    return step * ratio / (1.0 - ratio);
}

// sum w^2 (y - eta)^2 / sum w - 1 at zero dispersion, where every weight is
// m / (eta (1 - eta)) and eta the pooled proportion: the passes raise the
// dispersion from there only when this is positive.
double excessAtZeroDispersion(const double* m, const double* y, int n, double eta)
{
    const double v = eta * (1.0 - eta);
    double sumW = 0.0, sumSq = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = m[i] / v;
        sumW += w;
        sumSq += std::pow(w * (y[i] - eta), 2);
    }
    return sumSq / sumW - 1.0;
}

} // namespace

CentralAgeFit fitCentralAge(const double* Ns, const double* Ni, int n, int maxPasses)
{
    std::vector<double> m(n), y(n, 0.0), w(n);
    double sumZ = 0.0, sumZ2 = 0.0, sumNs = 0.0, sumNi = 0.0;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        m[i] = Ns[i] + Ni[i];
        // A grain without tracks (common in young samples) says nothing of
        // the ratio: it carries no weight, and 0/0 must not enter the sums.
        if (!(m[i] > 0.0))
            continue;
        y[i] = Ns[i] / m[i];
        const double z = std::log((Ns[i] + 0.5) / (Ni[i] + 0.5));
        sumZ += z;
        sumZ2 += z * z;
        sumNs += Ns[i];
        sumNi += Ni[i];
        ++counted;
    }
    CentralAgeFit fit;
    fit.eta = sumNs / (sumNs + sumNi);
    // The spread of the log ratios divided by n - 1 (not its square root) is
    // the established start value; only the number of passes depends on it.
    // Counts that show no more spread than their Poisson errors have zero
    // dispersion for the limit, which the passes approach ever more slowly
    // (as 1 / sqrt(pass) at the border): it is taken at once.
    fit.sigma = excessAtZeroDispersion(m.data(), y.data(), n, fit.eta) > 0.0
                    ? 0.6 * std::sqrt(std::max(0.0, sumZ2 - sumZ * sumZ / counted)) / std::max(1, counted - 1)
                    : 0.0;
    fit.mu = std::log(sumNs / sumNi);
    double previousSigmaStep = HUGE_VAL;
    while (fit.passes < maxPasses) {
        ++fit.passes;
        const double q = std::pow(fit.sigma * fit.eta * (1.0 - fit.eta), 2);
        double sumW = 0.0, sumWy = 0.0;
        for (int i = 0; i < n; ++i) {
            w[i] = m[i] > 0.0 ? m[i] / ((m[i] - 1.0) * q + fit.eta * (1.0 - fit.eta)) : 0.0;
            sumW += w[i];
            sumWy += w[i] * y[i];
        }
        const double eta = sumWy / sumW;
        const double mu = std::log(eta / (1.0 - eta));
        double sumSq = 0.0;
        for (int i = 0; i < n; ++i)
            sumSq += std::pow(w[i] * (y[i] - eta), 2);
        const double sigma = fit.sigma * std::sqrt(sumSq / sumW);
        const double sigmaStep = std::fabs(sigma - fit.sigma);
        const double muStep = std::fabs(mu - fit.mu);
        const double sigmaRemaining = remainingDistance(sigmaStep, previousSigmaStep);
        previousSigmaStep = sigmaStep;
        fit.eta = eta;
        fit.mu = mu;
        fit.sigma = sigma;
        fit.sumW = sumW;
        if (!std::isfinite(sigma) || !std::isfinite(mu))
            break;
        if (sigmaRemaining <= SigmaTolerance && muStep <= MuTolerance) {
            fit.converged = true;
            break;
        }
    }
    return fit;
}

double centralAgeRelativeError(const CentralAgeFit& fit, double Nd)
{
    const double information = fit.sumW * std::pow(fit.eta * (1.0 - fit.eta), 2);
    if (Nd <= 0.0 || !(information > 0.0))
        return 1.0;
    return std::sqrt(1.0 / information + 1.0 / Nd);
}

std::string centralAgeConvergenceNote(const CentralAgeFit& fit)
{
    if (fit.converged)
        return std::string();
    char text[200];
    std::snprintf(text, sizeof text,
                  "The central-age fit did not converge in %d passes: its age and dispersion are uncertain.",
                  fit.passes);
    return text;
}
