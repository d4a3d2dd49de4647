// A zoned (U-Th-Sm)/He grain's age against an independent solution of the
// production-diffusion equation of a sphere: each parent makes its He where
// its own zone puts it, the alphas of a parent at radius r' come to rest
// evenly over the sphere of their stopping distance S around it (so that the
// He reaching radius r is r / (2 r' S) of them per unit r, Farley et al.
// 1996), and the profile r C(r) is advanced by Crank-Nicolson on a fine grid.
#include "he_grain_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSample = 7;
constexpr double kRadius = 60e-6;
constexpr double kDo = 5e-3, kEa = 138000.0;   // m2/s, J/mol
constexpr double kStopU = 18.81e-6, kStopTh = 22.25e-6;
constexpr double kU238Share = 1.0 / 1.0072526834928923;  // 238U of the analysis' uranium

// Stepwise zones: zone z holds from radius edge[z] to edge[z + 1].
struct Zoning {
    std::string name;
    std::vector<double> edge, U, Th;  // m, ppm

    // Integral of r' P(r') dr' and of r'^2 P(r') dr' over [lo, hi] inside the grain.
    double moment(const std::vector<double>& P, double lo, double hi, int power) const
    {
        double sum = 0.0;
        for (size_t z = 0; z + 1 < edge.size(); ++z) {
            const double a = std::max(lo, edge[z]), b = std::min(hi, edge[z + 1]);
            if (b > a) sum += P[z] * (std::pow(b, power + 1) - std::pow(a, power + 1)) / (power + 1);
        }
        return sum;
    }
    double mean(const std::vector<double>& P) const { return 3.0 * moment(P, 0.0, kRadius, 2) / std::pow(kRadius, 3); }

    // Concentration of the He that the alphas of P bring to rest at r; without
    // stopping, the mean over the node's shell of width h.
    double resting(const std::vector<double>& P, double stop, double r, double h) const
    {
        if (stop <= 0.0) {
            const double lo = r - h / 2, hi = std::min(r + h / 2, kRadius);
            return 3.0 * moment(P, lo, hi, 2) / (std::pow(hi, 3) - std::pow(lo, 3));
        }
        return moment(P, std::fabs(r - stop), std::min(r + stop, kRadius), 1) / (2.0 * stop * r);
    }
};

struct Path {
    double start, hot, cold;  // Ma, deg C at the start, deg C today
};

// He concentration made at the present by today's parents over t seconds.
double ingrowth(double t, double U238, double U235, double Th)
{
    return 8 * U238 * std::expm1(l238 * t) + 7 * U235 * std::expm1(l235 * t) + 6 * Th * std::expm1(l232 * t);
}

// The grain's age (Ma) by the independent solution.
double independentAge(const Zoning& z, const Path& path, bool ejection)
{
    const int nodes = 600, steps = 8000;
    const double h = kRadius / nodes, duration = path.start * secmy, dt = duration / steps;
    // Parents at the start as the grain model takes them from today's ppm.
    const double toStart = path.start * 1e6;
    const double chainsAtStart[3] = {kU238Share * std::exp(l238 * toStart),
                                     kU238Share * std::exp(l238 * toStart) / 137.88, std::exp(l232 * toStart)};
    const double lambda[3] = {l238, l235, l232}, atoms[3] = {8, 7, 6};
    // Where each chain's He comes to rest, per ppm of its parent's scale.
    std::vector<double> rest[3];
    for (int c = 0; c < 3; ++c) {
        const std::vector<double>& P = c < 2 ? z.U : z.Th;
        const double stop = ejection ? (c < 2 ? kStopU : kStopTh) : 0.0;
        rest[c].assign(nodes + 1, 0.0);
        for (int j = 1; j < nodes; ++j) rest[c][j] = z.resting(P, stop, j * h, h);
    }
    std::vector<double> u(nodes + 1, 0.0), rhs(nodes + 1), cp(nodes + 1), dp(nodes + 1);
    for (int k = 0; k < steps; ++k) {
        const double t0 = k * dt, t1 = t0 + dt;
        const double Tmid = path.hot + (path.cold - path.hot) * (k + 0.5) / steps + 273.15;
        const double q = kDo * std::exp(-kEa / (8.31451 * Tmid)) * dt / (h * h);
        double decays[3];
        for (int c = 0; c < 3; ++c)
            decays[c] = atoms[c] * chainsAtStart[c] * (std::exp(-lambda[c] * t0) - std::exp(-lambda[c] * t1));
        // (1 + q) u_j - q/2 (u_j-1 + u_j+1) = (1 - q) u_j + q/2 (u_j-1 + u_j+1) + r_j source_j dt
        for (int j = 1; j < nodes; ++j) {
            double source = 0.0;
            for (int c = 0; c < 3; ++c) source += decays[c] * rest[c][j];
            rhs[j] = (1.0 - q) * u[j] + 0.5 * q * (u[j - 1] + u[j + 1]) + j * h * source;
        }
        // Thomas algorithm; u_0 = 0 (r C at the centre) and u_N = 0 (an empty rim).
        const double a = -0.5 * q, b = 1.0 + q;
        cp[1] = a / b;
        dp[1] = rhs[1] / b;
        for (int j = 2; j < nodes; ++j) {
            const double m = b - a * cp[j - 1];
            cp[j] = a / m;
            dp[j] = (rhs[j] - a * dp[j - 1]) / m;
        }
        u[nodes - 1] = dp[nodes - 1];
        for (int j = nodes - 2; j >= 1; --j) u[j] = dp[j] - cp[j] * u[j + 1];
    }
    double retained = 0.0;  // 3 / R^3 int r u dr: the volume mean
    for (int j = 1; j < nodes; ++j) retained += j * h * u[j] * h;
    retained *= 3.0 / std::pow(kRadius, 3);
    // Today's parents of the whole grain.
    const double U = z.mean(z.U), Th = z.mean(z.Th);
    const double U238 = U * chainsAtStart[0] * std::exp(-l238 * duration);
    const double U235 = U * chainsAtStart[1] * std::exp(-l235 * duration);
    const double Th232 = Th * std::exp(-l232 * duration) * chainsAtStart[2];
    double lo = 0.0, hi = duration;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (ingrowth(mid, U238, U235, Th232) < retained ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi) / secmy;
}

class ZonedHeGrain : public HeSampleTest<kSample, 1>, protected ZoneRows {
protected:
    void SetUp() override
    {
        HeSampleTest::SetUp();
        attachZones(kSample);
    }
    void TearDown() override
    {
        detachZones(kSample);
        HeSampleTest::TearDown();
    }

    // The grain model's age of the zoning with its analysis line at the
    // zoning's volume means (as the He sheet writes it).
    float modelAge(const Zoning& z, const Path& path, bool ejection)
    {
        return modelAgeWithLine(z, path, ejection, z.mean(z.U), z.mean(z.Th), 0, kDo, kEa);
    }

    // The same with the analysis line at U and Th ppm, under damage model
    // `damage` with its own Do (m2/s) and Ea (J/mol).
    float modelAgeWithLine(const Zoning& z, const Path& path, bool ejection, double U, double Th, int damage,
                           double Do, double Ea)
    {
        const int points = static_cast<int>(z.edge.size()) - 1;
        for (int k = 0; k < points; ++k) {
            zr[k] = z.edge[k];
            zu[k] = z.U[k];
            zth[k] = z.Th[k];
            zsm[k] = 0.0;
        }
        zr[points] = z.edge[points];
        zu[points] = z.U.back();
        zth[points] = z.Th.back();
        zsm[points] = 0.0;
        const float eject = ejection ? 20e-6f : 0.0f;
        MHe_eject[0][kSample] = eject;
        MHe_obs[0][1][kSample] = static_cast<float>(U);
        MHe_obs[0][2][kSample] = static_cast<float>(Th);
        MHe_obs[0][11][kSample] = 0.0f;
        GetUThSmZoning(1, kSample, 0, points + 1, 0, 0);
        M_IsZoned[kSample] = points + 1;
        std::vector<double> t = {path.start, 0.0}, T = {path.hot, path.cold};
        const float age = get_he(0, 1, t.data(), T.data(), static_cast<float>(kRadius), eject,
                                 static_cast<float>(Do), static_cast<float>(Ea), kSample, 0, damage, U, Th, 0.0, U, Th,
                                 0.0, U + 0.235 * Th, 0.83, 0.21, 100e-6, nullptr);
        M_IsZoned[kSample] = 0;
        return age;
    }
};

const Zoning kUniform{"uniform", {0.0, 40e-6, kRadius}, {24.67, 24.67}, {49.63, 49.63}};
const Zoning kRimEnriched{"rim-enriched", {0.0, 40e-6, kRadius}, {12.0, 30.0}, {25.0, 60.0}};
const Zoning kCoreEnriched{"core-enriched", {0.0, 40e-6, kRadius}, {30.0, 12.0}, {60.0, 25.0}};

// A plain cooling, a hotter one, a grain hot today (ages of 25-40 ka) and a
// long hold at 70 C.
const Path kPaths[] = {{100.0, 86.0, 10.0}, {60.0, 110.0, 15.0}, {5.0, 150.0, 100.0}, {300.0, 70.0, 70.0}};

TEST_F(ZonedHeGrain, AgeFollowsEachZonesOwnProductionAsTheIndependentSolutionHasIt)
{
    for (const Path& path : kPaths)
        for (const Zoning& z : {kUniform, kRimEnriched, kCoreEnriched})
            for (bool ejection : {false, true}) {
                const double want = independentAge(z, path, ejection);
                const float got = modelAge(z, path, ejection);
                EXPECT_NEAR(got, want, 0.005 * want)
                        << z.name << (ejection ? ", with ejection" : ", without ejection") << ", from "
                        << path.hot << " C at " << path.start << " Ma";
            }
}

TEST_F(ZonedHeGrain, RimEnrichedGrainIsYoungerThanAUniformOneOfTheSameBulk)
{
    const Path cooling{100.0, 86.0, 10.0};
    for (bool ejection : {false, true}) {
        const float uniform = modelAge(kUniform, cooling, ejection);
        EXPECT_LT(modelAge(kRimEnriched, cooling, ejection), uniform) << ejection;
        EXPECT_GT(modelAge(kCoreEnriched, cooling, ejection), uniform) << ejection;
    }
}

// A zoned grain's radiation damage follows the eU of its analysis line, not
// each zone's own (a limit the README names): the same zoning and history
// give the same age whatever the line says without damage, and ages far
// apart under RDAAM with the line at the zones' means and at 1 ppm U and Th.
TEST_F(ZonedHeGrain, DamageFollowsTheAnalysisLinesEUNotEachZones)
{
    const Path cooling{100.0, 86.0, 10.0};
    const double U = kRimEnriched.mean(kRimEnriched.U), Th = kRimEnriched.mean(kRimEnriched.Th);
    const float plainAtMeans = modelAgeWithLine(kRimEnriched, cooling, true, U, Th, 0, kDo, kEa);
    const float plainAtOne = modelAgeWithLine(kRimEnriched, cooling, true, 1.0, 1.0, 0, kDo, kEa);
    EXPECT_NEAR(plainAtOne, plainAtMeans, 1e-4 * plainAtMeans) << "without damage the zones make the He";
    const float damagedAtMeans = modelAgeWithLine(kRimEnriched, cooling, true, U, Th, 1, 2e-7, 109200.0);
    const float damagedAtOne = modelAgeWithLine(kRimEnriched, cooling, true, 1.0, 1.0, 1, 2e-7, 109200.0);
    EXPECT_GT(damagedAtMeans, 1.1 * damagedAtOne) << "a line of little eU damages, and dates, the whole grain as such";
}

}  // namespace
