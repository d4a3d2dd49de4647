// 4He/3He step heating: the per-step diffusivity fit, the prediction of the
// 4He/3He ratios, the two step-heating files and the "43" companion reader.
#include "hediff_stepheat.h"
#include "he43_rows.h"
#include "he_grain_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kPi = 3.141592653589793;

// Exact cumulative fraction released from a sphere with a uniform start at
// dimensionless time xi = Int D dt / a^2 (Crank 1975, eq. 6.20).
double sphere_fraction(double xi)
{
    if (xi < 0.01) return 6.0 * std::sqrt(xi / kPi) - 3.0 * xi;
    double sum = 0.0;
    for (int n = 1; n <= 400; n++) sum += std::exp(-n * n * kPi * kPi * xi) / (n * n);
    return 1.0 - 6.0 / (kPi * kPi) * sum;
}

// Fechtig & Kalbitzer (1966): release fraction of a sphere from Dt/a^2, the
// short-time expression below F = 0.85 and the one-term long-time one above.
double fechtig_kalbitzer_fraction(double xi)
{
    const double shortF = 6.0 * std::sqrt(xi / kPi) - 3.0 * xi;
    if (shortF <= 0.85) return shortF;
    return 1.0 - 6.0 / (kPi * kPi) * std::exp(-kPi * kPi * xi);
}

// A step-heating experiment synthesised from a known diffusivity schedule:
// step k has duration t (s) and dimensionless increment xi[k] = D t / a^2.
struct Experiment {
    double radiusUm = 50.0;
    double seconds = 1800.0;
    std::vector<double> xi;

    double a() const { return radiusUm * 1e-6; }
    double diffusivity(int k) const { return xi[k] * a() * a() / seconds; }
    double cumulative(int k) const
    {
        double sum = 0.0;
        for (int i = 0; i <= k; i++) sum += xi[i];
        return sphere_fraction(sum);
    }
};

const Experiment kRefinedSchedule{50.0, 1800.0, {1e-6, 3e-6, 1e-5, 3e-5, 1e-4, 3e-4, 1e-3, 3e-3, 1e-2, 3e-2, 0.1,
                                                 0.3}};

// Error of step k's diffusivity that a 0.1 % error of the cumulative fraction
// after it allows (twice that, plus the grid's own 1 %).
double diffusivity_tolerance(const Experiment& e, int k)
{
    double xi = 0.0;
    for (int i = 0; i <= k; i++) xi += e.xi[i];
    const double h = 1e-4 * e.xi[k];
    const double slope = (sphere_fraction(xi + h) - sphere_fraction(xi - h)) / (2.0 * h);
    const double dxi = 2.0 * 1e-3 * sphere_fraction(xi) / slope;
    return (dxi / e.xi[k] + 0.01) * e.diffusivity(k);
}

void load_experiment(int s, const Experiment& e)
{
    AllocateHe43Rows(s);
    const int n = static_cast<int>(e.xi.size());
    MNHensteps[s] = n;
    MNHe43[s] = 1;
    He43R1[s] = e.radiusUm;
    He43ErrorScaling[s] = 1.0;
    MHe43alpha[s] = 1.0f;
    double previous = 0.0;
    for (int i = 1; i <= n; i++) {
        const double F = e.cumulative(i - 1);
        He43ti[s][i] = e.seconds;
        He43tem[s][i] = 473.15 + 25.0 * i;
        He3[s][i] = F;
        He3atoms[s][i] = (F - previous) * 1000.0;
        He3atomserr[s][i] = 0.01 * He3atoms[s][i];
        He43[s][i] = 1.0;
        He43err[s][i] = 0.05;
        He43use[s][i] = (i % 4 == 0) ? 0 : 1;
        previous = F;
    }
    He3total[s] = previous * 1000.0 * 1e6;
}

// Do and Ea that start the first step's search a factor `off` from its diffusivity.
void start_kinetics(const Experiment& e, int s, double off, double* Do, double* Ea)
{
    *Ea = 100000.0;
    *Do = off * e.diffusivity(0) * std::exp(*Ea / (8.31451 * He43tem[s][1]));
}

class StepHeatFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedBinary_ = BinaryOutput;
        BinaryOutput = 0;
        BeginHe43Setup();
    }
    void TearDown() override
    {
        BinaryOutput = savedBinary_;
        for (int s = 0; s < 5; s++) ReleaseHe43Rows(s);
    }
    int fit(int s, const Experiment& e, double off = 3.0)
    {
        load_experiment(s, e);
        double Do, Ea;
        start_kinetics(e, s, off, &Do, &Ea);
        return HeStepHeat_diff(Do, Ea, s);
    }
    RunDirectory dir_{"he43test"};
    int savedBinary_ = 0;
};

// ---- Grid and series -------------------------------------------------------------

TEST(StepHeatGrid, RimRefinementKeepsEndsAndRefinesTheRim)
{
    double r[HE43_NODES];
    const double rmax = 40e-6;
    for (int i = 0; i <= HE43_INTERVALS; i++) r[i] = i * rmax / HE43_INTERVALS;
    transform_r(HE43_INTERVALS, r);
    EXPECT_DOUBLE_EQ(r[0], 0.0);
    EXPECT_NEAR(r[HE43_INTERVALS], rmax, 1e-18);
    for (int i = 1; i <= HE43_INTERVALS; i++) ASSERT_GT(r[i], r[i - 1]) << "node " << i;
    const double last = (r[HE43_INTERVALS] - r[HE43_INTERVALS - 1]) / rmax;
    EXPECT_NEAR(last, std::expm1(5.0 / 200.0) / std::expm1(5.0), 1e-12);
    EXPECT_NEAR(last, 1.7e-4, 0.05e-4);
    EXPECT_GT(r[1] - r[0], 100.0 * (r[HE43_INTERVALS] - r[HE43_INTERVALS - 1]));
}

TEST(StepHeatGrid, LongSeriesOnlyWhenFiftyTermsSuffice)
{
    const double a = 1.0, t = 1.0;
    double e[51];
    struct Case {
        double xi;
        bool longSeries;
    };
    for (const Case& c : {Case{5.61e-4, true}, Case{5.59e-4, false}, Case{1e-6, false}, Case{0.5, true}}) {
        const int terms = he43_series_terms(c.xi, t, a, e);
        EXPECT_EQ(terms > 0, c.longSeries) << "Dt/a2 = " << c.xi;
        if (terms > 0) {
            // The first dropped term is negligible, the last kept one is not.
            EXPECT_LE(std::exp(-kPi * kPi * c.xi * ((terms + 1) * (terms + 1) - 1)), 1e-6);
            if (terms > 1) {
                EXPECT_GT(std::exp(-kPi * kPi * c.xi * (terms * terms - 1)), 1e-6);
            }
        }
    }
    EXPECT_EQ(he43_series_terms(0.5, t, a, e), 1);
}

TEST(StepHeatGrid, ContentOfUniformSphere)
{
    double r[HE43_NODES], w[HE43_NODES];
    const double a = 2.0;
    for (int i = 0; i <= HE43_INTERVALS; i++) {
        r[i] = i * a / HE43_INTERVALS;
        w[i] = 1.0;
    }
    const double volume = 4.0 / 3.0 * kPi * a * a * a;
    EXPECT_NEAR(he43_content(r, w, HE43_INTERVALS), volume, 2e-5 * volume);
    transform_r(HE43_INTERVALS, r);
    EXPECT_NEAR(he43_content(r, w, HE43_INTERVALS), volume, 2e-4 * volume);
}

// ---- The fit ------------------------------------------------------------------------

TEST_F(StepHeatFit, SynthesisedReleasesAreFittedBack)
{
    const Experiment& e = kRefinedSchedule;
    ASSERT_EQ(fit(0, e), 0);
    const int n = static_cast<int>(e.xi.size());
    for (int i = 1; i <= n; i++) {
        EXPECT_NEAR(FHe3total[0][i], He3[0][i], 1e-3 * He3[0][i]) << "step " << i;
        // The diffusivity is as well determined as a 0.1 % misfit of the
        // cumulative fraction allows.
        EXPECT_NEAR(He3diff[0][i], e.diffusivity(i - 1), diffusivity_tolerance(e, i - 1)) << "step " << i;
        EXPECT_GE(FHe3total[0][i], FHe3total[0][i - 1]) << "step " << i;
        EXPECT_GT(del3HeF[0][i], 0.0) << "step " << i;
    }
    EXPECT_NEAR(He3SumF[0], 4.0 / 3.0 * kPi * std::pow(e.a(), 3), 1e-4 * He3SumF[0]);
    // The measured releases are now amounts of the unit-concentration grain.
    double released = 0.0;
    for (int i = 1; i <= n; i++) released += He3atoms[0][i];
    EXPECT_NEAR(released, He3SumF[0], 1e-9 * He3SumF[0]);
    EXPECT_DOUBLE_EQ(He43tem[0][0], He43tem[0][1]);
}

TEST_F(StepHeatFit, SingleDomainSphereFollowsFechtigKalbitzer)
{
    // Uniform grid throughout: the first step already passes 10 %.
    const Experiment e{80.0, 3600.0, {2e-3, 4e-3, 8e-3, 0.016, 0.03, 0.06, 0.1}};
    ASSERT_EQ(fit(1, e), 0);
    double xi = 0.0;
    for (int i = 1; i <= static_cast<int>(e.xi.size()); i++) {
        xi += He3diff[1][i] * He43ti[1][i] / (e.a() * e.a());
        const double expected = fechtig_kalbitzer_fraction(xi);
        EXPECT_NEAR(He3[1][i], expected, 0.005 * expected) << "step " << i;
    }
}

TEST_F(StepHeatFit, FirstEigenmodeProfileGivesItsExactRatios)
{
    // A 4He profile shaped like the sphere's first eigenmode only decays,
    // by exp(-pi^2 xi): its release per step, over the 3He release of the
    // same step, is known in closed form.
    const Experiment& e = kRefinedSchedule;
    ASSERT_EQ(fit(0, e), 0);
    std::vector<double> profile(HE43_NODES);
    profile[0] = 3.0;
    for (int j = 1; j <= HE43_INTERVALS; j++) {
        const double x = kPi * j / HE43_INTERVALS;
        profile[j] = 3.0 * std::sin(x) / x;
    }
    HeStepHeatProfile(0, profile.data());
    EXPECT_EQ(RHe43total[0][0], 0.0);
    // Bulk ratio: content of sin(x)/x over the unit sphere's, 3/pi^2.
    EXPECT_NEAR(Rtotal_av[0], 3.0 / (kPi * kPi), 1e-4);
    double xi = 0.0, F = 0.0;
    for (int i = 1; i <= static_cast<int>(e.xi.size()); i++) {
        const double xiNext = xi + e.xi[i - 1];
        const double Fnext = e.cumulative(i - 1);
        const double expected = (std::exp(-kPi * kPi * xi) - std::exp(-kPi * kPi * xiNext)) / (Fnext - F);
        EXPECT_NEAR(RHe43total[0][i], expected, 0.001 + 0.02 * expected) << "step " << i;
        if (i > 1) {
            EXPECT_GT(RHe43total[0][i], RHe43total[0][i - 1]) << "step " << i;
        }
        xi = xiNext;
        F = Fnext;
    }
}

TEST_F(StepHeatFit, MisfitCountsUsedStepsAndErrorScaling)
{
    const Experiment& e = kRefinedSchedule;
    ASSERT_EQ(fit(0, e), 0);
    std::vector<double> uniform(HE43_NODES, 1.0);
    const int n = static_cast<int>(e.xi.size());
    struct Case {
        double scaling;
        float alpha;
    };
    for (const Case c : {Case{1.0, 1.0f}, Case{2.0, 1.0f}, Case{1.0, 0.5f}}) {
        He43ErrorScaling[0] = c.scaling;
        MHe43alpha[0] = c.alpha;
        for (int i = 1; i <= n; i++) He43[0][i] = 1.2;
        HeStepHeatProfile(0, uniform.data());
        double sum = 0.0;
        int used = 0;
        for (int i = 1; i <= n; i++) {
            if (He43use[0][i] <= 0) continue;
            used++;
            const double sigma = He43err[0][i] * c.alpha * c.scaling;
            sum += std::fabs(RHe43total[0][i] - 1.2) / sigma;
            if (c.scaling != 1.0) sum += std::log(sigma);
        }
        EXPECT_NEAR(He43Misfit[0], -sum / used, 1e-9) << "scaling " << c.scaling << " alpha " << c.alpha;
        EXPECT_EQ(He43Misfit1, He43Misfit[0]);
    }
    for (int i = 1; i <= n; i++) He43use[0][i] = 0;
    HeStepHeatProfile(0, uniform.data());
    EXPECT_EQ(He43Misfit[0], 0.0);
}

TEST_F(StepHeatFit, StepWithoutModelledReleaseCarriesThePreviousRatio)
{
    const Experiment& e = kRefinedSchedule;
    ASSERT_EQ(fit(0, e), 0);
    del3HeF[0][5] = 0.0;
    std::vector<double> uniform(HE43_NODES, 1.0);
    HeStepHeatProfile(0, uniform.data());
    EXPECT_EQ(RHe43total[0][5], RHe43total[0][4]);
}

// ---- The prediction against an exact diffusion calculation ------------------------

// A spherically symmetric profile f(rho), rho = r/a, as the sine series of
// u = rho f: u(rho) = sum_n b[n] sin(n pi rho). Each mode only decays, by
// exp(-n^2 pi^2 xi), so the series degasses it exactly through any schedule.
struct SineProfile {
    std::vector<double> b;  // b[n - 1]

    // The grain's content, 3 Int rho^2 f d rho, at dimensionless time xi
    // (1 for a uniform grain at xi = 0).
    double content(double xi) const
    {
        double sum = 0.0;
        for (size_t i = 0; i < b.size(); i++) {
            const double n = static_cast<double>(i + 1);
            const double sign = (i % 2 == 0) ? 1.0 : -1.0;
            sum += b[i] * sign / (n * kPi) * std::exp(-n * n * kPi * kPi * xi);
        }
        return 3.0 * sum;
    }
    double value(double rho) const
    {
        double sum = 0.0;
        for (size_t i = 0; i < b.size(); i++) {
            const double k = (i + 1) * kPi;
            sum += b[i] * (rho > 0.0 ? std::sin(k * rho) / rho : k);
        }
        return sum;
    }
};

// Int_lo^hi rho^p sin(k rho) d rho for p = 0, 1, 2, from the antiderivatives.
double moment_sin(int p, double k, double lo, double hi)
{
    auto F = [p, k](double x) {
        const double s = std::sin(k * x), c = std::cos(k * x);
        if (p == 0) return -c / k;
        if (p == 1) return s / (k * k) - x * c / k;
        return -x * x * c / k + 2.0 * x * s / (k * k) + 2.0 * c / (k * k * k);
    };
    return F(hi) - F(lo);
}

// Modes of the exact profiles: the grains' modes fall as n^-3, so the
// dropped ones change neither a node nor the release of a 0.1 % step by 1e-5
// of itself.
constexpr int kExactModes = 20000;

// Stages of a grain's history: duration T (any unit; the production rate
// has its unit) and dimensionless diffusion time xi = D T / a^2.
struct Stage {
    double T, xi;
};

// Mode n of a production rate p(rho): 2 Int rho p sin(k rho), k = n pi.
using ProductionMode = std::function<double(double k)>;

// He made with alpha ejection over the share s of the radius: the share kept
// at rho > 1 - s is 1/2 + (1 - rho^2 - s^2) / (4 s rho) (Farley et al. 1996).
ProductionMode alpha_ejected(double s)
{
    return [s](double k) {
        const double inner = moment_sin(1, k, 0.0, 1.0 - s);
        const double outer = 0.5 * moment_sin(1, k, 1.0 - s, 1.0) +
                             ((1.0 - s * s) * moment_sin(0, k, 1.0 - s, 1.0) - moment_sin(2, k, 1.0 - s, 1.0)) /
                                 (4.0 * s);
        return 2.0 * (inner + outer);
    };
}

// A grain whose rim, beyond rho = 0.85, makes He four times as fast as its core.
ProductionMode rich_rim()
{
    return [](double k) { return 2.0 * (moment_sin(1, k, 0.0, 0.85) + 4.0 * moment_sin(1, k, 0.85, 1.0)); };
}

// A grain's He after the given stages of production and diffusion: each sets
// every mode to b e^(-lambda xi) + P T (1 - e^(-lambda xi)) / (lambda xi),
// lambda = (n pi)^2, P the mode of the production.
SineProfile grain_profile(const ProductionMode& production, const std::vector<Stage>& stages)
{
    SineProfile p;
    for (int n = 1; n <= kExactModes; n++) {
        const double k = n * kPi, lambda = k * k;
        const double P = production(k);
        double b = 0.0;
        for (const Stage& st : stages) {
            const double x = lambda * st.xi;
            b = b * std::exp(-x) + P * st.T * (-std::expm1(-x)) / x;
        }
        p.b.push_back(b);
    }
    return p;
}

// The dimensionless time at which a uniform sphere has released F.
double time_of_fraction(double F)
{
    double lo = 0.0, hi = 2.0;
    for (int i = 0; i < 200; i++) {
        const double mid = 0.5 * (lo + hi);
        (sphere_fraction(mid) < F ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// Eight steps of 30 minutes on a grain of 62.5 um whose 3He releases reach
// the given cumulative fractions.
Experiment schedule_of(const std::vector<double>& cumulative)
{
    Experiment e{62.5, 1800.0, {}};
    double before = 0.0;
    for (double F : cumulative) {
        const double xi = time_of_fraction(F);
        e.xi.push_back(xi - before);
        before = xi;
    }
    return e;
}

struct Schedule {
    const char* name;
    std::vector<double> cumulative;
};

const Schedule kSchedules[] = {
    {"first step 0.1 %", {0.001, 0.01, 0.04, 0.1, 0.2, 0.4, 0.7, 0.95}},
    {"first step 0.2 %", {0.002, 0.01, 0.03, 0.08, 0.2, 0.4, 0.7, 0.95}},
    {"first step 0.8 %", {0.008, 0.02, 0.05, 0.1, 0.2, 0.4, 0.7, 0.95}},
    {"first step 1 %", {0.01, 0.03, 0.06, 0.12, 0.25, 0.45, 0.7, 0.95}},
    {"first step 2 %", {0.02, 0.05, 0.1, 0.18, 0.3, 0.5, 0.75, 0.95}},
    {"first step 5 %", {0.05, 0.12, 0.2, 0.3, 0.45, 0.6, 0.8, 0.95}},
    {"first step 12 %", {0.12, 0.25, 0.4, 0.55, 0.7, 0.8, 0.9, 0.95}},  // the uniform grid throughout
};

// The exact ratio of step k + 1: its share of the 4He over its share of the 3He.
std::vector<double> exact_ratios(const SineProfile& p, const Experiment& e)
{
    std::vector<double> ratios;
    const double total = p.content(0.0);
    double xi = 0.0;
    for (size_t k = 0; k < e.xi.size(); k++) {
        const double next = xi + e.xi[k];
        const double he4 = (p.content(xi) - p.content(next)) / total;
        const double he3 = sphere_fraction(next) - sphere_fraction(xi);
        ratios.push_back(he4 / he3);
        xi = next;
    }
    return ratios;
}

std::vector<double> nodes_of(const SineProfile& p)
{
    std::vector<double> w(HE43_NODES);
    for (int j = 0; j <= HE43_INTERVALS; j++) w[j] = p.value(static_cast<double>(j) / HE43_INTERVALS);
    w[HE43_INTERVALS] = 0.0;  // the series is 0 at the rim
    return w;
}

// A step releasing at least 3 % of the 3He is predicted within 0.5 %, one
// releasing at least 0.1 % within 5 %.
void expect_exact_ratios(const Experiment& e, const std::vector<double>& exact, const std::string& what)
{
    double before = 0.0;
    for (int i = 1; i <= static_cast<int>(e.xi.size()); i++) {
        const double released = e.cumulative(i - 1) - before;
        before = e.cumulative(i - 1);
        const double tolerance = released >= 0.03 ? 0.005 : 0.05;
        EXPECT_NEAR(RHe43total[0][i], exact[i - 1], tolerance * exact[i - 1])
            << what << ", step " << i << " releasing " << 100.0 * released << " % of the 3He";
    }
}

TEST_F(StepHeatFit, UniformProfileGivesOneInEveryStep)
{
    // A 4He profile shaped like the 3He is released as the 3He is: by the
    // fit itself, and by a fit taken back from the step-heating file.
    std::vector<double> uniform(HE43_NODES, 1.0);
    for (const Schedule& sc : kSchedules) {
        const Experiment e = schedule_of(sc.cumulative);
        ASSERT_EQ(fit(0, e), 0) << sc.name;
        for (const char* how : {"fitted", "taken back"}) {
            if (std::string(how) == "taken back") {
                load_experiment(0, e);
                ASSERT_EQ(ReadHe43RerunBlock(dir_.path("43HeDiffRERUN.txt").c_str(), 0), 0) << sc.name;
            }
            HeStepHeatProfile(0, uniform.data());
            for (int i = 1; i <= static_cast<int>(e.xi.size()); i++)
                EXPECT_NEAR(RHe43total[0][i], 1.0, 0.005) << sc.name << ", " << how << ", step " << i;
        }
    }
}

TEST_F(StepHeatFit, GrainProfilesMatchExactDiffusion)
{
    // Apatites of 62.5 um after a hot and a cooler stage: the cooler stage
    // leaves a layer depleted over some 14 or some 4 node intervals of the
    // grain's grid (sqrt(xi) of the radius); small first steps release the
    // 4He of the outer 0.1 um, where the profile is known only by its nodes.
    // A grain with a rich rim holds most of its He off its centre.
    struct Grain {
        const char* name;
        ProductionMode production;
        std::vector<Stage> stages;
    };
    const Grain grains[] = {
        {"alpha-ejected, deep layer", alpha_ejected(20.0 / 62.5), {{1.0, 0.5}, {2.0, 5e-3}}},
        {"alpha-ejected, shallow layer", alpha_ejected(20.0 / 62.5), {{1.0, 0.5}, {2.0, 5e-4}}},
        {"rich rim", rich_rim(), {{1.0, 1e-3}}},
    };
    for (const Grain& g : grains) {
        const SineProfile p = grain_profile(g.production, g.stages);
        const std::vector<double> nodes = nodes_of(p);
        for (const Schedule& sc : kSchedules) {
            const Experiment e = schedule_of(sc.cumulative);
            ASSERT_EQ(fit(0, e), 0) << sc.name;
            HeStepHeatProfile(0, nodes.data());
            expect_exact_ratios(e, exact_ratios(p, e), std::string(g.name) + ", " + sc.name);
        }
    }
}

// The grain model hands its final profile to the prediction: what a run
// plots as the calculated ratios.
class StepHeatedApatite : public StepHeatFit {
protected:
    void SetUp() override
    {
        StepHeatFit::SetUp();
        ResetHeSample(0, 1, closure_);
    }
    void TearDown() override
    {
        HeClosureTime[0] = nullptr;
        StepHeatFit::TearDown();
    }
    float closure_[MAXHE + 1] = {};
};

TEST_F(StepHeatedApatite, GrainModelRatiosMatchExactDiffusion)
{
    // Sample Rk2: an apatite sphere of 62.5 um with 20 ppm U and 40 ppm Th,
    // its He ejected over 20 um, held at 15 C for 50 Myr with the undamaged
    // diffusivity: a layer some 0.9 um deep (three node intervals) has lost
    // He. The exact side makes the He at a constant rate (the parents decay
    // by less than 1 % in 50 Myr).
    const double a = 62.5e-6, S = 20e-6, Do = 5e-3, Ea = 138000.0, celsius = 15.0, Myr = 50.0;
    const double D = Do * std::exp(-Ea / (8.31451 * (celsius + 273.15)));
    const SineProfile p = grain_profile(alpha_ejected(S / a), {{1.0, D * Myr * 3.15576e13 / (a * a)}});
    for (const Schedule& sc : kSchedules) {
        // A first step past 10 % runs on the uniform grid from the start,
        // which resolves a layer of three intervals to some 0.6 % only.
        if (sc.cumulative[0] >= 0.1) continue;
        const Experiment e = schedule_of(sc.cumulative);
        ASSERT_EQ(fit(0, e), 0) << sc.name;
        std::vector<double> t = {Myr, 0.0}, T = {celsius, celsius};
        get_he(0, 1, t.data(), T.data(), static_cast<float>(a), static_cast<float>(S), static_cast<float>(Do),
               static_cast<float>(Ea), 0, 0, 0, 20.0, 40.0, 0.0, 20.0, 40.0, 0.0, 20.0 + 0.235 * 40.0, 0.83, 0.21,
               0.0, nullptr);
        expect_exact_ratios(e, exact_ratios(p, e), sc.name);
    }
}

TEST_F(StepHeatFit, RefusesMissingOrOversizedStepData)
{
    EXPECT_EQ(HeStepHeat_diff(1e-4, 1e5, 2), 1);  // no rows
    load_experiment(2, kRefinedSchedule);
    MNHensteps[2] = HE43_MAX_STEPS + 1;
    EXPECT_EQ(HeStepHeat_diff(1e-4, 1e5, 2), 1);
    MNHensteps[2] = static_cast<int>(kRefinedSchedule.xi.size());
    He43R1[2] = 0.0;
    EXPECT_EQ(HeStepHeat_diff(1e-4, 1e5, 2), 1);
    EXPECT_EQ(HeStepHeat_diff(1e-4, 1e5, -1), 1);
    EXPECT_EQ(HeStepHeat_diff(1e-4, 1e5, MAXSETS), 1);
}

TEST_F(StepHeatFit, StepThatReleasesAlmostNothingStillEnds)
{
    // Step 6 releases next to nothing, so its search drives the diffusivity
    // towards zero; the fit must end with a bounded number of repeats and
    // keep the cumulative fraction from falling.
    Experiment e = kRefinedSchedule;
    e.xi[5] = 1e-14;
    ASSERT_EQ(fit(0, e, 1e-3), 0);
    for (int i = 1; i <= static_cast<int>(e.xi.size()); i++) {
        EXPECT_GE(FHe3total[0][i], FHe3total[0][i - 1]) << "step " << i;
        EXPECT_TRUE(std::isfinite(He3diff[0][i])) << "step " << i;
    }
}

TEST_F(StepHeatFit, UnresolvedStepsRepeatABoundedNumberOfTimes)
{
    // No step reaches 10 %: the grid stays uniform, and releases far thinner
    // than one interval make the short-time profile overshoot its start.
    // Each such step is repeated, at most HE43_MAX_REPEATS times, and then
    // finished with its rising nodes held.
    const Experiment e{50.0, 1800.0, {1e-7, 1e-7, 1e-7, 1e-7}};
    ASSERT_EQ(fit(0, e), 0);
    std::ifstream in(dir_.path("43HeDiff.txt"));
    std::string line;
    int repeats = 0, records = 0, worst = 0, run = 0;
    while (std::getline(in, line)) {
        if (line == "Repeat") {
            repeats++;
            worst = std::max(worst, ++run);
        } else if (line.rfind("Problem Timestep", 0) != 0 && line.rfind("Sample", 0) != 0) {
            records++;
            run = 0;
        }
    }
    EXPECT_EQ(records, 4);
    EXPECT_GT(repeats, 0);
    EXPECT_LE(worst, HE43_MAX_REPEATS);
    for (int i = 1; i <= 4; i++) {
        EXPECT_GE(FHe3total[0][i], FHe3total[0][i - 1]) << "step " << i;
        EXPECT_TRUE(std::isfinite(He3diff[0][i]) && He3diff[0][i] > 0.0) << "step " << i;
    }
}

TEST_F(StepHeatFit, TargetThatIsNotANumberKeepsAFiniteFit)
{
    load_experiment(0, kRefinedSchedule);
    He3[0][3] = std::nan("");
    double Do, Ea;
    start_kinetics(kRefinedSchedule, 0, 3.0, &Do, &Ea);
    ASSERT_EQ(HeStepHeat_diff(Do, Ea, 0), 0);
    for (int i = 1; i <= static_cast<int>(kRefinedSchedule.xi.size()); i++)
        EXPECT_TRUE(std::isfinite(FHe3total[0][i])) << "step " << i;
}

// ---- Files ----------------------------------------------------------------------------

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every number of a text block file, "Problem"/"Repeat" lines left out.
std::vector<double> text_values(const std::string& path)
{
    std::vector<double> v;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Problem", 0) == 0 || line.rfind("Repeat", 0) == 0) continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            if (w == "Sample") continue;
            v.push_back(std::strtod(w.c_str(), nullptr));
        }
    }
    return v;
}

// A binary block file read with the layout of the given record shapes:
// header (2 int32), then per step `ints` int32 and `doubles` float64.
std::vector<double> binary_values(const std::string& path, int ints, int doubles)
{
    const std::string bytes = read_file(path);
    std::vector<double> v;
    size_t at = 0;
    auto i32 = [&]() {
        int32_t x;
        std::memcpy(&x, bytes.data() + at, 4);
        at += 4;
        v.push_back(x);
        return x;
    };
    while (at + 8 <= bytes.size()) {
        i32();
        const int n = i32();
        for (int k = 0; k < n; k++) {
            for (int q = 0; q < ints; q++) i32();
            for (int q = 0; q < doubles; q++) {
                double x;
                std::memcpy(&x, bytes.data() + at, 8);
                at += 8;
                v.push_back(x);
            }
        }
    }
    EXPECT_EQ(at, bytes.size());
    return v;
}

void expect_same_values(const std::vector<double>& text, const std::vector<double>& binary, const char* what)
{
    ASSERT_EQ(text.size(), binary.size()) << what;
    for (size_t i = 0; i < text.size(); i++)
        EXPECT_NEAR(text[i], binary[i], 1e-5 * std::fabs(binary[i]) + 1e-300) << what << " value " << i;
}

TEST_F(StepHeatFit, TextAndBinaryFilesHoldTheSameValues)
{
    const Experiment& e = kRefinedSchedule;
    RunDirectory textDir;
    BinaryOutput = 0;
    BeginHe43Setup();
    ASSERT_EQ(fit(0, e), 0);
    ASSERT_EQ(fit(1, e), 0);
    RunDirectory binaryDir;
    BinaryOutput = 1;
    BeginHe43Setup();
    ASSERT_EQ(fit(0, e), 0);
    ASSERT_EQ(fit(1, e), 0);

    const std::vector<double> diffText = text_values(textDir.path("43HeDiff.txt"));
    expect_same_values(diffText, binary_values(binaryDir.path("43HeDiff.txt"), 2, 12), "43HeDiff");
    expect_same_values(text_values(textDir.path("43HeDiffRERUN.txt")),
                       binary_values(binaryDir.path("43HeDiffRERUN.txt"), 1, 8), "43HeDiffRERUN");
    // Two blocks, sample 0 then 1, of n records of 14 values.
    const size_t n = e.xi.size();
    ASSERT_EQ(diffText.size(), 2 * (2 + 14 * n));
    EXPECT_EQ(diffText[0], 0);
    EXPECT_EQ(diffText[1], n);
    EXPECT_EQ(diffText[2 + 14 * n], 1);
    // Step 4 is not used: its number is written negative.
    EXPECT_EQ(diffText[2 + 14 * 3], -4);
    EXPECT_EQ(diffText[2], 1);
}

// A pipe or a folder where the kept fits belong is refused at once, as a file
// that cannot be read; before, opening the pipe waited for a writer forever.
TEST(He43RerunFile, APipeOrFolderInItsPlaceIsRefusedAtOnce)
{
    for (const char* kind : {"pipe", "folder"}) {
        RunDirectory dir("he43_rerun_special");
        const std::string path = dir.path("43HeDiffRERUN.txt");
        ASSERT_EQ(std::string(kind) == "pipe" ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0700), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ReadHe43RerunBlock(path.c_str(), 0), 1) << kind;
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find(path + ": is "), std::string::npos) << said;
    }
}

TEST_F(StepHeatFit, RerunBlockReadBackReproducesTheArrays)
{
    const Experiment& e = kRefinedSchedule;
    const int n = static_cast<int>(e.xi.size());
    for (int binary : {0, 1}) {
        RunDirectory dir;
        BinaryOutput = binary;
        BeginHe43Setup();
        ASSERT_EQ(fit(1, e), 0);
        ASSERT_EQ(fit(2, e), 0);
        He43use[2][2] = 0;  // written as used; the file's sign must win
        std::vector<std::vector<double>> kept;
        for (double** rows : {He43ti, He43tem, He3atoms, He3atomserr, del3HeF, FHe3total, He3diff, He3})
            kept.emplace_back(rows[2], rows[2] + n + 1);
        const double sum = He3SumF[2];
        std::vector<int> shortFlags(He43SHORT[2], He43SHORT[2] + n + 1);

        load_experiment(2, e);  // fresh, un-normalised measurements
        ASSERT_EQ(ReadHe43RerunBlock(dir.path("43HeDiffRERUN.txt").c_str(), 2), 0) << "binary " << binary;
        const double tol = binary ? 0.0 : 1e-5;
        int row = 0;
        for (double** rows : {He43ti, He43tem, He3atoms, He3atomserr, del3HeF, FHe3total, He3diff, He3}) {
            for (int i = 1; i <= n; i++)
                EXPECT_NEAR(rows[2][i], kept[row][i], tol * std::fabs(kept[row][i]))
                    << "binary " << binary << " row " << row << " step " << i;
            row++;
        }
        EXPECT_EQ(He43use[2][2], 1);
        EXPECT_EQ(He43use[2][4], 0);
        EXPECT_DOUBLE_EQ(He3SumF[2], sum);
        // Steps before the switch step (the 7th reaches 10 %) were fitted with the short-time form.
        // Taken back, the later steps choose their solution by their diffusivity again.
        for (int i = 1; i <= n; i++) {
            if (i <= 6) {
                EXPECT_EQ(shortFlags[i], 1) << "step " << i;
            }
            EXPECT_EQ(He43SHORT[2][i], i <= 6 ? 1 : 0) << "step " << i;
        }
        // A block of another step count is not this set's block.
        MNHensteps[2] = n - 1;
        EXPECT_EQ(ReadHe43RerunBlock(dir.path("43HeDiffRERUN.txt").c_str(), 2), 1);
        EXPECT_EQ(ReadHe43RerunBlock(dir.path("43HeDiffRERUN.txt").c_str(), 3), 1);
        EXPECT_EQ(ReadHe43RerunBlock(dir.path("none.txt").c_str(), 2), 1);
    }
}

int count_blocks(const std::string& path, const char* header)
{
    std::istringstream in(read_file(path));
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        if (line.rfind(header, 0) == 0) count++;
    return count;
}

TEST_F(StepHeatFit, EachSetUpStartsBothFilesAfresh)
{
    const Experiment& e = kRefinedSchedule;
    BeginHe43Setup();
    ASSERT_EQ(fit(1, e), 0);
    ASSERT_EQ(count_blocks(dir_.path("43HeDiff.txt"), "Sample 1 "), 1);
    // A second set-up whose first step-heating sample has another (higher) index.
    BeginHe43Setup();
    ASSERT_EQ(fit(3, e), 0);
    EXPECT_EQ(count_blocks(dir_.path("43HeDiff.txt"), "Sample 1 "), 0);
    EXPECT_EQ(count_blocks(dir_.path("43HeDiff.txt"), "Sample 3 "), 1);
    EXPECT_EQ(count_blocks(dir_.path("43HeDiffRERUN.txt"), "1 12"), 0);
    EXPECT_EQ(count_blocks(dir_.path("43HeDiffRERUN.txt"), "3 12"), 1);
    // Within a set-up later samples append.
    ASSERT_EQ(fit(2 + 2, Experiment{50.0, 1800.0, {1e-3, 1e-2}}), 0);
    EXPECT_EQ(count_blocks(dir_.path("43HeDiff.txt"), "Sample "), 2);
}

TEST_F(StepHeatFit, ReloadedSampleKeepsItsBlockBesideAFreshOne)
{
    const Experiment& e = kRefinedSchedule;
    BeginHe43Setup();
    ASSERT_EQ(fit(0, e), 0);
    ASSERT_EQ(fit(1, e), 0);
    const std::vector<double> before = text_values(dir_.path("43HeDiffRERUN.txt"));
    std::vector<double> fitted(He3diff[0], He3diff[0] + e.xi.size() + 1);

    // Next set-up: sample 0 is taken back, sample 1 fitted again.
    BeginHe43Setup();
    load_experiment(0, e);
    ASSERT_EQ(ReloadHe43Sample(0), 0);
    for (size_t i = 1; i < fitted.size(); i++) EXPECT_NEAR(He3diff[0][i], fitted[i], 1e-5 * fitted[i]);
    ASSERT_EQ(fit(1, e), 0);
    EXPECT_EQ(text_values(dir_.path("43HeDiffRERUN.txt")), before);
    EXPECT_EQ(count_blocks(dir_.path("43HeDiff.txt"), "Sample "), 2);

    // A set without a kept block is not taken back.
    load_experiment(2, e);
    EXPECT_EQ(ReloadHe43Sample(2), 1);
}

TEST_F(StepHeatFit, BlockOfAnotherSampleIsNotTakenBack)
{
    BeginHe43Setup();
    ASSERT_EQ(fit(0, kRefinedSchedule), 0);
    // The next set-up has another sample, with as many steps, at index 0.
    BeginHe43Setup();
    Experiment other = kRefinedSchedule;
    other.xi[3] *= 2.0;
    load_experiment(0, other);
    EXPECT_EQ(ReloadHe43Sample(0), 1);
    // Its own measurements with other use flags: taken back, flags kept.
    BeginHe43Setup();
    ASSERT_EQ(fit(0, kRefinedSchedule), 0);
    BeginHe43Setup();
    load_experiment(0, kRefinedSchedule);
    He43use[0][1] = 0;
    He43use[0][4] = 1;
    ASSERT_EQ(ReloadHe43Sample(0), 0);
    EXPECT_EQ(He43use[0][1], 0);
    EXPECT_EQ(He43use[0][4], 1);
}

TEST_F(StepHeatFit, SampleReaderFitsOnceThenTakesTheFitBack)
{
    const std::string path = std::string(TEST_DATA_DIR) + "/he43/Rock43.txt";
    const int s = 3;
    const int savedReload = Reload43[s];
    Reload43[s] = 0;
    BeginHe43Setup();
    ASSERT_EQ(LoadHe43Sample(path.c_str(), s, 5e-3, 138000.0), 0) << SetupMessage;
    EXPECT_EQ(Reload43[s], 1);
    const std::vector<double> fitted(He3diff[s], He3diff[s] + 7);
    const std::vector<double> first = text_values(dir_.path("43HeDiff.txt"));
    ASSERT_EQ(first.size(), 2u + 6 * 14);
    EXPECT_GT(first[3], 0.0);  // evaluations of step 1's search

    BeginHe43Setup();
    ASSERT_EQ(LoadHe43Sample(path.c_str(), s, 5e-3, 138000.0), 0) << SetupMessage;
    for (int i = 1; i <= 6; i++) EXPECT_NEAR(He3diff[s][i], fitted[i], 1e-5 * fitted[i]) << "step " << i;
    const std::vector<double> again = text_values(dir_.path("43HeDiff.txt"));
    ASSERT_EQ(again.size(), first.size());
    EXPECT_EQ(again[3], 0.0);  // taken back: no search
    for (size_t i = 4; i < first.size(); i += 14) EXPECT_NEAR(again[i], first[i], 1e-5 * first[i]);
    Reload43[s] = savedReload;
}

TEST(StepHeatFiles, RemovingTheRerunFile)
{
    RunDirectory dir;
    const std::string path = dir.path("43HeDiffRERUN.txt");
    std::ofstream(path) << "0 1\n1 1 1 1 1 1 1 1 1\n";
    const std::string prefix = dir.path("");
    EXPECT_EQ(RemoveHe43RerunFile(prefix.c_str()), 0);
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(RemoveHe43RerunFile(prefix.c_str()), 0);  // missing: no error
}

// ---- The "43" companion file -----------------------------------------------------------

class He43Reader : public ::testing::Test {
protected:
    void TearDown() override
    {
        ReleaseHe43Rows(5);
        std::remove(scratch_.c_str());
    }
    int read_text(const std::string& text)
    {
        std::ofstream(scratch_) << text;
        return ReadHe43File(scratch_.c_str(), 5);
    }
    std::string scratch_ = std::string("/tmp/he43reader_") + std::to_string(getpid()) + "43.txt";
};

TEST_F(He43Reader, ReadsTheFixture)
{
    const std::string path = std::string(TEST_DATA_DIR) + "/he43/Rock43.txt";
    ASSERT_EQ(ReadHe43File(path.c_str(), 5), 0) << SetupMessage;
    EXPECT_EQ(MNHe43[5], 1);
    ASSERT_EQ(MNHensteps[5], 6);
    EXPECT_DOUBLE_EQ(He43R1[5], 62.5);
    EXPECT_DOUBLE_EQ(He43ErrorScaling[5], 1.5);
    EXPECT_DOUBLE_EQ(He43ErrorMin[5], 0.5);
    EXPECT_DOUBLE_EQ(He43ErrorMax[5], 20.0);
    EXPECT_EQ(MySampleHe43[5], 1);
    EXPECT_FLOAT_EQ(MHe43alpha[5], 1.0f);
    EXPECT_EQ(HaveHe43, 1);
    EXPECT_DOUBLE_EQ(He43ti[5][1], 30.0 * 60.0);
    EXPECT_DOUBLE_EQ(He43tem[5][1], 250.0 + 273.15);
    EXPECT_DOUBLE_EQ(He43tem[5][0], He43tem[5][1]);
    EXPECT_EQ(He43use[5][3], 0);
    EXPECT_EQ(He43use[5][4], 1);
    EXPECT_DOUBLE_EQ(He3atoms[5][2], 2.0e4);
    EXPECT_DOUBLE_EQ(He3atomserr[5][2], 400.0);
    EXPECT_DOUBLE_EQ(He43[5][6], 1.4);
    EXPECT_DOUBLE_EQ(He43err[5][6], 0.07);
    EXPECT_DOUBLE_EQ(He3total[5], 1.0e5 * 1e6);
    EXPECT_DOUBLE_EQ(He3[5][1], 0.05);
    EXPECT_DOUBLE_EQ(He3[5][6], 1.0);
    for (int i = 2; i <= 6; i++) EXPECT_GT(He3[5][i], He3[5][i - 1]);
}

std::string steps_file(int count, int lines)
{
    std::ostringstream out;
    out << "! radius scaling min max flag\n60 1 0.1 10 0\n" << count << "\n";
    for (int i = 1; i <= lines; i++) out << "1 30 " << 200 + 10 * i << " 100 1 1.0 0.1\n";
    return out.str();
}

TEST_F(He43Reader, MalformedFilesAreRefusedWithFileAndLine)
{
    struct Case {
        std::string text;
        int line;
        const char* words;
    };
    const std::string good = "60 1 0.1 10 0\n2\n1 30 250 100 1 1.0 0.1\n1 30 300 100 1 1.0 0.1\n";
    const Case cases[] = {
        {"60 1 0.1 10 0\n2\n1 30 abc 100 1 1.0 0.1\n1 30 300 100 1 1.0 0.1\n", 3, "not a number"},
        {steps_file(50, 50), 3, "50 heating steps"},
        {steps_file(49, 50), 53, "more lines than the 49 announced"},
        {"60 1 0.1 10 0\n2\n1 30 250 100 1 1.0\n", 3, "7 fields expected, 6 found"},
        {"60 1 0.1 10 0\n3\n1 30 250 100 1 1.0 0.1\n", 3, "ends after 1 of the 3"},
        {"60 1 0.1 10 0\n2\n1 -30 250 100 1 1.0 0.1\n1 30 300 100 1 1.0 0.1\n", 3, "duration"},
        {"60 1 0.1 10 2\n2\n", 1, "sample flag"},
        {"0 1 0.1 10 0\n2\n", 1, "grain radius"},
        {"60 1 5 1 0\n2\n", 1, "error-scale maximum"},
        {"60 1 0.1 10 0\n2.5\n", 2, "not a whole number"},
        {"60 1 0.1 10 0\n1e9\n", 2, "is 1e9, outside -1000000 to 1000000"},  // whole, only far too many
        {"60 1 0.1 10 0\n-2147483649\n", 2, "outside -1000000 to 1000000"},
        {"! only a comment\n", 1, "before the grain line"},
        {"60 1 0.1 10 0\n2\n1 30 250 0 1 1.0 0.1\n1 30 300 0 1 1.0 0.1\n", 4, "sum to zero"},
        {"60 1 0.1 10 0\n2\n1 30 250 1e999 1 1.0 0.1\n", 3, "not a number"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.text), 1) << c.text;
        const std::string expected = scratch_ + ", line " + std::to_string(c.line) + ":";
        EXPECT_EQ(std::string(SetupMessage).rfind(expected, 0), 0u) << SetupMessage;
        EXPECT_NE(std::string(SetupMessage).find(c.words), std::string::npos) << SetupMessage;
        EXPECT_EQ(MNHensteps[5], 0) << "a refused file leaves the set without steps";
    }
    ASSERT_EQ(read_text(good), 0) << SetupMessage;
    EXPECT_EQ(MNHensteps[5], 2);
    EXPECT_EQ(read_text(steps_file(49, 49)), 0) << SetupMessage;
    EXPECT_EQ(MNHensteps[5], 49);
}

TEST_F(He43Reader, MissingFileAndSetOutOfRange)
{
    EXPECT_EQ(ReadHe43File("/nonexistent/Rock43.txt", 5), 1);
    EXPECT_NE(std::string(SetupMessage).find("/nonexistent/Rock43.txt"), std::string::npos);
    const std::string path = std::string(TEST_DATA_DIR) + "/he43/Rock43.txt";
    EXPECT_EQ(ReadHe43File(path.c_str(), MAXSETS), 1);
    EXPECT_EQ(ReadHe43File(path.c_str(), -1), 1);
}

}  // namespace
