// The central-age fit against an independent solution of the same random-
// effects estimating equations (Galbraith & Laslett 1993): for a dispersion
// sigma the proportion eta solves sum w (y - eta) = 0, and sigma solves
// sum w^2 (y - eta)^2 = sum w, or is 0 when even sigma = 0 leaves the left
// side below the right. Both are found here by bisection, which shares
// nothing with the fit's iteration but the equations.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "central_age_fit.h"

namespace {

struct CountSet {
    const char* name;
    std::vector<double> ns, ni;
};

struct Solution {
    double eta, sigma;
};

double weight(double m, double eta, double sigma) {
    const double v = eta * (1.0 - eta);
    return m / (v + (m - 1.0) * sigma * sigma * v * v);
}

double proportionAt(const CountSet& c, double sigma) {
    double lo = 1.0, hi = 0.0;
    for (size_t i = 0; i < c.ns.size(); ++i) {
        const double y = c.ns[i] / (c.ns[i] + c.ni[i]);
        lo = std::fmin(lo, y);
        hi = std::fmax(hi, y);
    }
    for (int step = 0; step < 200; ++step) {
        const double eta = 0.5 * (lo + hi);
        double score = 0.0;
        for (size_t i = 0; i < c.ns.size(); ++i) {
            const double m = c.ns[i] + c.ni[i];
            score += weight(m, eta, sigma) * (c.ns[i] / m - eta);
        }
        (score > 0.0 ? lo : hi) = eta;
    }
    return 0.5 * (lo + hi);
}

// sum w^2 r^2 / sum w - 1 at sigma: positive while sigma is too small.
double dispersionExcess(const CountSet& c, double sigma) {
    const double eta = proportionAt(c, sigma);
    double sumW = 0.0, sumWr2 = 0.0;
    for (size_t i = 0; i < c.ns.size(); ++i) {
        const double m = c.ns[i] + c.ni[i];
        const double w = weight(m, eta, sigma);
        sumW += w;
        sumWr2 += std::pow(w * (c.ns[i] / m - eta), 2);
    }
    return sumWr2 / sumW - 1.0;
}

Solution solveByBisection(const CountSet& c) {
    if (dispersionExcess(c, 0.0) <= 0.0) return {proportionAt(c, 0.0), 0.0};
    double lo = 0.0, hi = 0.1;
    while (dispersionExcess(c, hi) > 0.0) hi *= 2.0;
    for (int step = 0; step < 100; ++step) {
        const double sigma = 0.5 * (lo + hi);
        (dispersionExcess(c, sigma) > 0.0 ? lo : hi) = sigma;
    }
    const double sigma = 0.5 * (lo + hi);
    return {proportionAt(c, sigma), sigma};
}

// Counts of a grain drawn around a ratio with log-normal spread, by a fixed
// small generator so that the set is the same on every machine.
CountSet dispersedSet(const char* name, int n, double ratio, double spread, unsigned seed) {
    CountSet c{name, {}, {}};
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double u = ((seed >> 8) & 0xffff) / 65536.0;
        seed = seed * 1103515245u + 12345u;
        const double total = 20.0 + ((seed >> 8) % 180u);
        const double r = ratio * std::exp(spread * (2.0 * u - 1.0));
        const double ns = std::round(total * r / (1.0 + r));
        c.ns.push_back(ns);
        c.ni.push_back(total - ns);
    }
    return c;
}

std::vector<CountSet> countSets() {
    return {
        {"agrees with one age", {60, 54, 16, 52, 6, 25}, {125, 138, 35, 128, 46, 45}},
        {"identical ratios", {10, 20, 30, 40}, {40, 80, 120, 160}},
        {"two grains far apart", {10, 80}, {100, 40}},
        {"over-dispersed", {5, 40, 12, 60, 8, 25}, {50, 40, 60, 30, 80, 45}},
        {"slightly dispersed", {12, 7, 25, 3, 18, 9}, {40, 22, 70, 15, 51, 33}},
        // Equal Ns + Ni give equal weights, so the proportion does not move
        // on the first pass while the dispersion still does.
        {"equal totals", {30, 45, 20, 38, 52}, {70, 55, 80, 62, 48}},
        {"equal totals, six grains", {40, 55, 47, 62, 35, 50}, {60, 45, 53, 38, 65, 50}},
        dispersedSet("40 grains, wide spread", 40, 0.4, 1.2, 7u),
        dispersedSet("25 grains, moderate spread", 25, 1.5, 0.5, 11u),
        dispersedSet("60 grains, little spread", 60, 0.8, 0.15, 3u),
        dispersedSet("30 grains, spread near the Poisson errors", 30, 0.5, 0.3, 5u),
    };
}

TEST(CentralAgeFit, SolvesTheEstimatingEquations) {
    for (const CountSet& c : countSets()) {
        const Solution want = solveByBisection(c);
        const CentralAgeFit fit = fitCentralAge(c.ns.data(), c.ni.data(), static_cast<int>(c.ns.size()));
        EXPECT_TRUE(fit.converged) << c.name;
        EXPECT_NEAR(fit.sigma, want.sigma, 1e-6) << c.name;
        EXPECT_NEAR(fit.eta, want.eta, 1e-9) << c.name;
        EXPECT_NEAR(fit.mu, std::log(want.eta / (1.0 - want.eta)), 1e-8) << c.name;
        EXPECT_TRUE(centralAgeConvergenceNote(fit).empty()) << c.name;
    }
}

// The reported figures of the set that agrees with one age, by hand from the
// settled proportion: with sigma = 0 every weight is m / (eta (1 - eta)) and
// eta is the pooled proportion 213 / (213 + 517).
TEST(CentralAgeFit, ZeroDispersionGivesThePooledRatio) {
    const double ns[] = {60, 54, 16, 52, 6, 25}, ni[] = {125, 138, 35, 128, 46, 45};
    const CentralAgeFit fit = fitCentralAge(ns, ni, 6);
    ASSERT_TRUE(fit.converged);
    EXPECT_LT(100.0 * fit.sigma, 5e-4);  // shown as 0.000 %
    EXPECT_NEAR(fit.eta, 213.0 / 730.0, 1e-9);
    const double b = 7.75625e-11 * 350.0 * 1e6;
    const double age = 6446.414182111201 * std::log(1.0 + b * std::exp(fit.mu));
    EXPECT_NEAR(age, 6446.414182111201 * std::log(1.0 + b * 213.0 / 517.0), 1e-6);
    EXPECT_NEAR(age, 71.70, 0.005);
    const double relative = std::sqrt(1.0 / 213.0 + 1.0 / 517.0 + 1.0 / 2000.0);
    EXPECT_NEAR(centralAgeRelativeError(fit, 2000.0), relative, 1e-9);
    EXPECT_NEAR(age * relative, 6.05, 0.005);
}

// Grains of equal totals, worked by hand through Galbraith's iteration run to
// its fixed point (zeta 350, rho-d 1e6, Nd 2000).
TEST(CentralAgeFit, EqualTotalsReachTheFixedPoint) {
    const double ns[] = {30, 45, 20, 38, 52}, ni[] = {70, 55, 80, 62, 48};
    const CentralAgeFit fit = fitCentralAge(ns, ni, 5);
    ASSERT_TRUE(fit.converged);
    EXPECT_NEAR(100.0 * fit.sigma, 43.607, 5e-4);
    const double b = 7.75625e-11 * 350.0 * 1e6;
    const double age = 6446.414182111201 * std::log(1.0 + b * std::exp(fit.mu));
    EXPECT_NEAR(age, 101.97, 0.005);
    EXPECT_NEAR(age * centralAgeRelativeError(fit, 2000.0), 22.04, 0.005);
}

TEST(CentralAgeFit, CapIsReportedWhenReached) {
    const double ns[] = {5, 40, 12, 60, 8, 25}, ni[] = {50, 40, 60, 30, 80, 45};
    const CentralAgeFit fit = fitCentralAge(ns, ni, 6, 3);
    EXPECT_FALSE(fit.converged);
    EXPECT_EQ(fit.passes, 3);
    const std::string note = centralAgeConvergenceNote(fit);
    EXPECT_NE(note.find("did not converge in 3 passes"), std::string::npos) << note;
}

TEST(CentralAgeFit, NoDosimeterCountMakesTheErrorTheAge) {
    const double ns[] = {10, 80}, ni[] = {100, 40};
    const CentralAgeFit fit = fitCentralAge(ns, ni, 2);
    EXPECT_EQ(centralAgeRelativeError(fit, 0.0), 1.0);
}

}  // namespace
