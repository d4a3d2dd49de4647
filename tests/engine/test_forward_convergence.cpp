// The forward models against themselves run much finer: the fission-track,
// (U-Th-Sm)/He and argon models with ten times finer steps (and the He
// grain on its four times finer grid) give the same answers to within the
// models' stated accuracy, on holds, coolings, reheatings and long paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Argon.h"
#include "forward_resolution.h"
#include "he_grain_fixture.h"
#include "hediff.h"
#include "hediff_models.h"
#include "ketch.h"
#include "run_state.h"

namespace {

struct Path {
    std::string name;
    std::vector<double> time, temp;  // Ma (oldest first), deg C
};

Path longPath(double shiftC)
{
    Path p{"path of 1,000 points", {}, {}};
    for (int i = 0; i <= 1000; ++i) {
        p.time.push_back(200.0 - 0.2 * i);
        p.temp.push_back(shiftC + 110.0 - 0.09 * i + 8.0 * std::sin(0.05 * i));
    }
    return p;
}

Path shifted(const Path& p, double shiftC)
{
    Path q = p;
    for (double& T : q.temp) T += shiftC;
    return q;
}

// Histories for apatite; zircon runs them 110 deg C hotter.
std::vector<Path> histories()
{
    return {{"hold at 60 C", {100.0, 0.0}, {60.0, 60.0}},
            {"hold at 95 C", {100.0, 0.0}, {95.0, 95.0}},
            {"hold at 110 C", {300.0, 0.0}, {110.0, 110.0}},
            {"monotonic cooling", {120.0, 0.0}, {140.0, 10.0}},
            {"slow cooling", {300.0, 0.0}, {120.0, 20.0}},
            {"burial and reheating", {150.0, 100.0, 60.0, 30.0, 0.0}, {20.0, 100.0, 50.0, 85.0, 15.0}},
            longPath(0.0)};
}

// ---- Fission tracks -------------------------------------------------------------------

struct FTCase {
    int model;
    double rmr0;  // Ketcham models
};

FTPrediction predictFT(const FTCase& c, const Path& p, int refinement)
{
    ScopedForwardRefinement r(refinement, 1);
    const bool zircon = IsZirconModel(c.model);
    FTKinetics kin;
    SetUpKinetics(&kin, c.model, KIN_RMR0, c.rmr0, 1, 0, 0, 1, zircon ? 0.0 : 16.3, 1.0);
    FTPrediction out;
    EXPECT_EQ(ketch_main(static_cast<int>(p.time.size()), p.time.data(), p.temp.data(), &kin, &out), 0);
    return out;
}

class FissionTrackConvergence : public testing::TestWithParam<Path> {};

TEST_P(FissionTrackConvergence, AgesWithin0p3PercentAndMeanLengthsWithin0p02um)
{
    const FTCase cases[] = {{ANNEAL_KETCHAM1999, 0.84}, {ANNEAL_KETCHAM1999, 0.0},  {ANNEAL_KETCHAM2007, 0.84},
                            {ANNEAL_KETCHAM2007, 0.3},  {ANNEAL_LASLETT_DURANGO, 0}, {ANNEAL_TAGAMI1998, 0},
                            {ANNEAL_YAMADA_LONG, 0},    {ANNEAL_YAMADA_SHORT, 0}};
    for (const FTCase& c : cases) {
        const Path p = IsZirconModel(c.model) ? shifted(GetParam(), 110.0) : GetParam();
        const FTPrediction own = predictFT(c, p, 1);
        const FTPrediction fine = predictFT(c, p, 10);
        ASSERT_GT(fine.age, 0.0) << "model " << c.model;
        EXPECT_NEAR(own.age, fine.age, 0.003 * fine.age) << "model " << c.model << " rmr0 " << c.rmr0;
        EXPECT_NEAR(own.meanLength, fine.meanLength, 0.02) << "model " << c.model << " rmr0 " << c.rmr0;
    }
}

INSTANTIATE_TEST_SUITE_P(Histories, FissionTrackConvergence, testing::ValuesIn(histories()),
                         [](const testing::TestParamInfo<Path>& info) { return "History" + std::to_string(info.index); });

// ---- (U-Th-Sm)/He -----------------------------------------------------------------------

constexpr int kHeSet = 21;

struct HeGrainCase {
    const char* name;
    int mineral;   // 0 apatite, 1 zircon
    int damage;    // 0 none, 2 RDAAM, 3 ZRDAAM
    double Do, Ea; // m2/s, J/mol (the undamaged law)
};

const HeGrainCase kHeGrains[] = {{"apatite, Farley 2000", 0, 0, 5e-3, 138000.0},
                                 {"apatite, RDAAM", 0, 2, 5e-3, 138000.0},
                                 {"zircon, ZRDAAM", 1, 3, 4.6e-5, 169000.0}};

class HeConvergence : public testing::TestWithParam<Path> {
protected:
    float closure[MAXHE + 1] = {};
    void SetUp() override
    {
        ResetHeSample(kHeSet, 1, closure);
        MHe_obs[0][1][kHeSet] = 80.0f;
        MHe_obs[0][2][kHeSet] = 40.0f;
    }
    void TearDown() override { HeClosureTime[kHeSet] = nullptr; }

    float predict(const HeGrainCase& g, const Path& p, int steps, int grid, int geometry = 2)
    {
        ScopedForwardRefinement r(steps, grid);
        HeMineral[0][kHeSet] = g.mineral;
        HeMineralP[0][kHeSet] = geometry;
        std::vector<double> t = p.time, T = p.temp;
        return get_he(0, static_cast<int>(t.size()) - 1, t.data(), T.data(), 60e-6f, 20e-6f,
                      static_cast<float>(g.Do), static_cast<float>(g.Ea), kHeSet, 0, g.damage, 80.0, 40.0, 0.0,
                      80.0, 40.0, 0.0, 80.0 + 0.235 * 40.0, 0.83, 0.21, 120e-6, nullptr);
    }
};

TEST_P(HeConvergence, AgesWithin0p5Percent)
{
    for (const HeGrainCase& g : kHeGrains) {
        const Path p = g.mineral == 1 ? shifted(GetParam(), 110.0) : GetParam();
        const float own = predict(g, p, 1, 1);
        const float fine = predict(g, p, 10, 4);
        ASSERT_GT(fine, 0.0f) << g.name;
        EXPECT_NEAR(own, fine, 0.005 * fine) << g.name;
    }
}

// Prisms (infinite cylinders) and slabs take the finite volumes; on their
// own grid and steps they are within 0.1 % of the same grain run ten times
// finer in time on the four times finer grid. An open grain's age of a few
// ten thousand years is set by the time steps of the damage history, not by
// the grain's grid: there 100 years (1e-4 Ma) are allowed.
TEST_P(HeConvergence, PrismAndSlabAgesWithin0p1Percent)
{
    for (const HeGrainCase& g : kHeGrains) {
        const Path p = g.mineral == 1 ? shifted(GetParam(), 110.0) : GetParam();
        for (const int geometry : {1, 0}) {
            const float own = predict(g, p, 1, 1, geometry);
            const float fine = predict(g, p, 10, 4, geometry);
            ASSERT_GT(fine, 0.0f) << g.name;
            EXPECT_NEAR(own, fine, std::max(0.001 * fine, 1e-4)) << g.name << ", geometry " << geometry;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Histories, HeConvergence, testing::ValuesIn(histories()),
                         [](const testing::TestParamInfo<Path>& info) { return "History" + std::to_string(info.index); });

// ---- Argon ------------------------------------------------------------------------------

constexpr int kArSet = 22;

void oneDomain(double D0, double E, int steps, double firstK, double stepK)
{
    MNAr[kArSet] = 1;
    ndomains[kArSet] = 1;
    geometry[kArSet] = 1;
    ArD0[kArSet][1] = D0;
    ArE[kArSet][1] = E;
    Arfracvolume[kArSet][1] = 1.0;
    labsteps[kArSet] = steps;
    ArSeriesTolerance[kArSet] = 1e-10;
    for (int i = 1; i <= steps; ++i) {
        telabSTORE[kArSet][i] = firstK + (i - 1) * stepK;
        goal_loss[kArSet][i] = static_cast<double>(i) / (steps + 1);
        goal_age[kArSet][i] = 10.0;
        goal_error[kArSet][i] = 1.0;
        use_step[kArSet][i] = 0;
    }
}

TEST(ArgonConvergence, StepAgesOfALinearCoolingWithin0p5Percent)
{
    ARGONDONE = 1;
    He43MDD = 0;
    struct Domain { double D0, E; };
    for (const Domain d : {Domain{2.2e20, 49.2}, Domain{1e17, 55.0}, Domain{1e16, 52.0}, Domain{1.2e16, 64.0}}) {
        oneDomain(d.D0, d.E, 40, 700.0, 100.0);
        double time[] = {200.0, 0.0}, temp[] = {450.0, 10.0};
        std::vector<double> ownAge, ownRelease;
        {
            ScopedForwardRefinement r(1, 1);
            lovera(0, kArSet, 1, time, temp, 0);
            ownAge.assign(Arage[kArSet] + 1, Arage[kArSet] + 41);
            ownRelease.assign(cumloss39[kArSet] + 1, cumloss39[kArSet] + 41);
        }
        ScopedForwardRefinement r(10, 1);
        lovera(0, kArSet, 1, time, temp, 0);
        double before = 0.0;
        for (int i = 1; i <= 40; ++i) {
            // Steps that release at least 0.01 % of the gas.
            if (cumloss39[kArSet][i] - before > 1e-4) {
                EXPECT_NEAR(ownAge[i - 1], Arage[kArSet][i], 0.005 * Arage[kArSet][i]) << "D0/a2 " << d.D0 << " step " << i;
            }
            EXPECT_NEAR(ownRelease[i - 1], cumloss39[kArSet][i], 1e-9) << "the release depends on the laboratory only";
            before = cumloss39[kArSet][i];
        }
    }
    ARGONDONE = 0;
}

}  // namespace
