#include "ni_calibration.h"

#include "fission_track_ages.h"
#include "sheet_random.h"
#include "special_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nicalibration {

const Bound ZetaBound{350.0, 100.0, 1000.0, 0.01};
const Bound RhoDBound{1000000.0, 1000000.0, 100000000.0, 0.005};
const Bound NdBound{2000.0, 1000.0, 10000.0, 0.005};

namespace {

const double NoRoot = -1000000.0;
const int SearchLength = 1000;

double sign(double a, float b)
{
    return b >= 0.0f ? std::fabs(a) : -std::fabs(a);
}

double propose(double value, const Bound &bound, SheetRandom &random)
{
    for (;;) {
        const double candidate = value + (bound.upper - bound.lower) * (random.unit() - 0.5) * bound.stepFactor;
        if (candidate >= bound.lower && candidate <= bound.upper)
            return candidate;
    }
}

} // namespace

double upperLimitGap(double ni, double G)
{
    const double p = invbetai(ftages::UpperLimitLevel, 1.0, ni);
    const double x = p * ni / (1.0 - p);
    return ni - x / G;
}

double ridders(double x1, double x2, double xacc, double G)
{
    double fl = upperLimitGap(x1, G), fh = upperLimitGap(x2, G);
    if (!((fl > 0.0 && fh < 0.0) || (fl < 0.0 && fh > 0.0))) {
        if (fl == 0.0)
            return x1;
        if (fh == 0.0)
            return x2;
        return NoRoot;
    }
    double xl = x1, xh = x2, ans = -1.11e30;
    for (int pass = 1; pass <= 60; ++pass) {
        const double xm = 0.5 * (xl + xh);
        const double fm = upperLimitGap(xm, G);
        const double s = std::sqrt(fm * fm - fl * fh);
        if (s == 0.0)
            return ans;
        const double xnew = xm + (xm - xl) * ((fl >= fh ? 1.0 : -1.0) * fm / s);
        if (std::fabs(xnew - ans) <= xacc)
            return ans;
        ans = xnew;
        const double fnewD = upperLimitGap(ans, G);
        const float fnew = float(fnewD);
        if (fnewD == 0.0)
            return ans;
        if (sign(fm, fnew) != fm) {
            xl = xm;
            fl = fm;
            xh = ans;
            fh = fnewD;
        } else if (sign(fl, fnew) != fl) {
            xh = ans;
            fh = fnewD;
        } else if (sign(fh, fnew) != fh) {
            xl = ans;
            fl = fnewD;
        } else {
            return NoRoot;
        }
        if (std::fabs(xh - xl) <= xacc)
            return ans;
    }
    return NoRoot;
}

double niFromError(double age, double zeta, double rhoD)
{
    const double G = 1000000.0 * (std::exp(ftages::DecayPerMa * age) - 1.0) / (ftages::DecayPerMa * zeta * rhoD / 2.0);
    // F(1) = 1 - 19/G and F grows with N: a root exists only for 0 < G <= 19.
    if (!(G > 0.0 && G <= 19.0))
        return NoRoot;
    double nLow = 1.0, nHigh = 1.0, fHigh = upperLimitGap(1.0, G), fLow = fHigh;
    for (int expansions = 0; fLow * fHigh > 0.0; ++expansions) {
        if (expansions >= 12)
            return NoRoot;
        nLow = nHigh;
        fLow = fHigh;
        nHigh *= 10.0;
        fHigh = upperLimitGap(nHigh, G);
    }
    return ridders(nLow, nHigh, 0.01, G);
}

void convertToNi(Grains &g, const Calibration &c)
{
    const double b = c.zeta * ftages::RatioFactor * c.rho_d;
    for (int i = 0; i < g.n; ++i) {
        if (g.ns[i] >= 1.0)
            g.ni[i] = g.ns[i] * b / (std::exp(ftages::DecayPerMa * g.age[i]) - 1.0);
        else if (!g.keepZeroCountNi)
            g.ni[i] = niFromError(g.ageError[i], c.zeta, c.rho_d);
    }
}

// The zeta error enters as 2.5 %.
void recomputeAges(Grains &g, const Calibration &c)
{
    const double b = c.zeta * ftages::RatioFactor * c.rho_d;
    const double zz = std::pow(c.zeta * 0.025 / c.zeta, 2);
    for (int i = 0; i < g.n; ++i) {
        if (g.ns[i] > 0.0) {
            g.ageCalc[i] = ftages::AgeFactor * std::log(1.0 + g.ns[i] * b / g.ni[i]);
            g.errorCalc[i] = g.ageCalc[i] * std::sqrt(1.0 / g.ns[i] + 1.0 / g.ni[i] + zz + 1.0 / c.Nd);
        } else {
            g.errorCalc[i] = g.ageError[i];
            g.ageCalc[i] = g.age[i];
        }
    }
}

double logLikelihood(const Grains &g)
{
    double ll = 0.0;
    for (int i = 0; i < g.n; ++i)
        ll += -0.5 * std::pow(g.ageError[i] - g.errorCalc[i], 2) - 0.5 * std::pow(g.age[i] - g.ageCalc[i], 2);
    return ll;
}

Calibration search(Grains &g, Calibration x, int mask)
{
    SheetRandom random;
    Calibration accepted = x, best = x;
    double bestLL = -1e20, acceptedLL = 0.0;
    std::vector<double> bestNi(g.ni, g.ni + g.n);
    for (int iteration = 0; iteration <= SearchLength; ++iteration) {
        convertToNi(g, x);
        recomputeAges(g, x);
        const double ll = logLikelihood(g);
        if (ll > bestLL || iteration == 0) {
            bestLL = ll;
            best = x;
            bestNi.assign(g.ni, g.ni + g.n);
        }
        if (iteration == 0) {
            acceptedLL = ll;
        } else if (ll > acceptedLL || ll - acceptedLL > std::log(random.next() / 32767.0)) {
            accepted = x;
            acceptedLL = ll;
        } else {
            x = accepted;
        }
        if (!(mask & 1))
            x.zeta = propose(x.zeta, ZetaBound, random);
        if (!(mask & 2))
            x.rho_d = propose(x.rho_d, RhoDBound, random);
        if (!(mask & 4))
            x.Nd = propose(x.Nd, NdBound, random);
    }
    std::copy(bestNi.begin(), bestNi.end(), g.ni);
    recomputeAges(g, best);
    return best;
}

} // namespace nicalibration
