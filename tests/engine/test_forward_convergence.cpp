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

// The same history given with `factor` times as many points, the new ones
// on the straight lines between the old.
Path withMorePoints(const Path& p, int factor)
{
    Path q{p.name + " given with more points", {}, {}};
    for (size_t i = 0; i + 1 < p.time.size(); ++i)
        for (int k = 0; k < factor; ++k) {
            q.time.push_back(p.time[i] + (p.time[i + 1] - p.time[i]) * k / factor);
            q.temp.push_back(p.temp[i] + (p.temp[i + 1] - p.temp[i]) * k / factor);
        }
    q.time.push_back(p.time.back());
    q.temp.push_back(p.temp.back());
    return q;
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

const FTCase kFissionTrackCases[] = {{ANNEAL_KETCHAM1999, 0.84}, {ANNEAL_KETCHAM1999, 0.0},
                                     {ANNEAL_KETCHAM2007, 0.84}, {ANNEAL_KETCHAM2007, 0.3},
                                     {ANNEAL_LASLETT_DURANGO, 0}, {ANNEAL_TAGAMI1998, 0},
                                     {ANNEAL_YAMADA_LONG, 0},    {ANNEAL_YAMADA_SHORT, 0}};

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

// Besides the shared histories: heating to the present, and a slow heating
// to 100 deg C with a late cooling, where the annealing of the hottest steps
// sets the age.
std::vector<Path> fissionTrackHistories()
{
    std::vector<Path> paths = histories();
    paths.push_back({"heating to 105 C", {120.0, 20.0, 0.0}, {10.0, 70.0, 105.0}});
    paths.push_back({"late peak at 100 C", {100.0, 5.0, 0.0}, {18.0, 100.0, 10.0}});
    return paths;
}

class FissionTrackConvergence : public testing::TestWithParam<Path> {};

TEST_P(FissionTrackConvergence, AgesWithin0p1PercentAndMeanLengthsWithin0p02um)
{
    for (const FTCase& c : kFissionTrackCases) {
        const Path p = IsZirconModel(c.model) ? shifted(GetParam(), 110.0) : GetParam();
        const FTPrediction own = predictFT(c, p, 1);
        const FTPrediction fine = predictFT(c, p, 10);
        // Ten times the points, fewer where that would pass the path capacity.
        const int parts = static_cast<int>(p.time.size()) > 100 ? 4 : 10;
        const FTPrediction dense = predictFT(c, withMorePoints(p, parts), 1);
        ASSERT_GT(fine.age, 0.0) << "model " << c.model;
        EXPECT_NEAR(own.age, fine.age, 0.001 * fine.age) << "model " << c.model << " rmr0 " << c.rmr0;
        EXPECT_NEAR(own.meanLength, fine.meanLength, 0.02) << "model " << c.model << " rmr0 " << c.rmr0;
        EXPECT_NEAR(dense.age, own.age, 0.001 * own.age) << "more points, model " << c.model << " rmr0 " << c.rmr0;
        EXPECT_NEAR(dense.meanLength, own.meanLength, 0.02) << "more points, model " << c.model << " rmr0 " << c.rmr0;
    }
}

INSTANTIATE_TEST_SUITE_P(Histories, FissionTrackConvergence, testing::ValuesIn(fissionTrackHistories()),
                         [](const testing::TestParamInfo<Path>& info) { return "History" + std::to_string(info.index); });

// The same hold given as its two end points or as 5,001 points: each point
// adds steps, thousands of them for each old cohort, and their rounding must
// not add up.
TEST(FissionTrackHistoryPoints, AHoldGivenWithThousandsOfPointsKeepsItsAgeAndLength)
{
    for (const FTCase& c : kFissionTrackCases) {
        const double tempC = IsZirconModel(c.model) ? 200.0 : 80.0;
        Path dense{"hold of 5,001 points", {}, {}};
        for (int i = 0; i <= 5000; ++i) {
            dense.time.push_back(100.0 - 0.02 * i);
            dense.temp.push_back(tempC);
        }
        dense.time.back() = 0.0;
        const FTPrediction two = predictFT(c, {"hold", {100.0, 0.0}, {tempC, tempC}}, 1);
        const FTPrediction many = predictFT(c, dense, 1);
        ASSERT_GT(two.age, 0.0) << "model " << c.model;
        EXPECT_NEAR(many.age, two.age, 1e-4 * two.age) << "model " << c.model << " rmr0 " << c.rmr0;
        EXPECT_NEAR(many.meanLength, two.meanLength, 0.002) << "model " << c.model << " rmr0 " << c.rmr0;
    }
}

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

// Ten times finer steps, the finest grid and ten times more damage cohorts,
// and the same history given with 10 or 30 times more points (the
// short paths), change no age by more than 0.1 %.
TEST_P(HeConvergence, AgesWithin0p1PercentOfFinerStepsGridAndCohortsAndOfMorePoints)
{
    for (const HeGrainCase& g : kHeGrains) {
        const Path p = g.mineral == 1 ? shifted(GetParam(), 110.0) : GetParam();
        const float own = predict(g, p, 1, 1);
        const float fine = predict(g, p, 10, 4);
        ASSERT_GT(fine, 0.0f) << g.name;
        EXPECT_NEAR(own, fine, 0.001 * fine) << g.name;
        if (p.time.size() > 100) continue;
        EXPECT_NEAR(predict(g, withMorePoints(p, 10), 1, 1), own, 0.001 * own) << g.name << ", 10 times more points";
        EXPECT_NEAR(predict(g, withMorePoints(p, 30), 1, 1), own, 0.001 * own) << g.name << ", 30 times more points";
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

// Besides the shared histories: late reheatings to 90 and 110 C, which a
// grain closed for 90 Myr follows through its damage (a slab keeps a tenth of
// its He through the second, which magnifies any error of its damage about
// fivefold), and a fast cooling through
// the whole partial retention zone, where the diffusivity changes most
// within each step. (The zircon hold at 205 C ends nearly open while its
// damage still grows: its age follows the diffusivity of the present.)
std::vector<Path> heHistories()
{
    std::vector<Path> paths = histories();
    paths.push_back({"late reheating to 90 C", {100.0, 10.0, 3.0, 0.0}, {20.0, 30.0, 90.0, 10.0}});
    paths.push_back({"late reheating to 110 C", {200.0, 20.0, 2.0, 0.0}, {60.0, 40.0, 110.0, 15.0}});
    paths.push_back({"fast cooling from 150 C", {20.0, 0.0}, {150.0, 10.0}});
    return paths;
}

INSTANTIATE_TEST_SUITE_P(Histories, HeConvergence, testing::ValuesIn(heHistories()),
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

// Step ages (of the steps that release at least 0.01 % of the gas) and the
// bulk age of one domain on a path, at a step refinement.
struct ArgonAges {
    std::vector<double> steps;
    double bulk;
};

ArgonAges argonAges(const Path& p, int refinement)
{
    ScopedForwardRefinement r(refinement, 1);
    std::vector<double> t = p.time, T = p.temp;
    lovera(0, kArSet, static_cast<int>(t.size()) - 1, t.data(), T.data(), 0);
    ArgonAges a{{}, bulkage[kArSet]};
    double before = 0.0;
    for (int i = 1; i <= labsteps[kArSet]; ++i) {
        a.steps.push_back(cumloss39[kArSet][i] - before > 1e-4 ? Arage[kArSet][i] : 0.0);
        before = cumloss39[kArSet][i];
    }
    return a;
}

void expectSameArgonAges(const ArgonAges& a, const ArgonAges& b, double tolerance, const std::string& what)
{
    EXPECT_NEAR(a.bulk, b.bulk, tolerance * b.bulk) << what << ": bulk age";
    for (size_t i = 0; i < a.steps.size(); ++i)
        EXPECT_NEAR(a.steps[i], b.steps[i], tolerance * b.steps[i]) << what << ": step " << i + 1;
}

// Histories that argon records: slow cooling, a reheating, a late short
// reheating, a hold, and a cooling to absolute zero (where the diffusivity
// changes without end and nothing diffuses).
std::vector<Path> argonHistories()
{
    return {{"cooling", {200.0, 0.0}, {450.0, 10.0}},
            {"cooling to absolute zero", {200.0, 0.0}, {450.0, -273.15}},
            {"reheating", {300.0, 200.0, 100.0, 0.0}, {500.0, 150.0, 300.0, 20.0}},
            {"late reheating", {300.0, 50.0, 10.0, 5.0, 0.0}, {400.0, 100.0, 100.0, 250.0, 10.0}},
            {"hold at 200 C", {100.0, 0.0}, {200.0, 200.0}}};
}

// The answer must not depend on how finely the history is given: the
// sub-steps follow the diffusivity, not the points.
TEST(ArgonConvergence, AgesWithin0p1PercentOfFinerStepsAndOfTheHistoryGivenWithTenTimesMorePoints)
{
    ARGONDONE = 1;
    He43MDD = 0;
    struct Domain { double D0, E; };
    for (const Domain d : {Domain{2.2e20, 49.2}, Domain{1e17, 55.0}, Domain{1.2e16, 64.0}}) {
        oneDomain(d.D0, d.E, 40, 700.0, 100.0);
        for (const Path& p : argonHistories()) {
            const std::string what = p.name + ", D0/a2 " + std::to_string(d.D0);
            const ArgonAges own = argonAges(p, 1);
            expectSameArgonAges(own, argonAges(p, 10), 0.001, what + ", 10 times finer steps");
            expectSameArgonAges(own, argonAges(withMorePoints(p, 10), 1), 0.001, what + ", 10 times more points");
        }
    }
    ARGONDONE = 0;
}

TEST(ArgonConvergence, TheReleaseDependsOnTheLaboratoryOnly)
{
    ARGONDONE = 1;
    He43MDD = 0;
    oneDomain(2.2e20, 49.2, 40, 700.0, 100.0);
    const Path p = argonHistories()[0];
    argonAges(p, 1);
    const std::vector<double> own(cumloss39[kArSet] + 1, cumloss39[kArSet] + 41);
    argonAges(withMorePoints(p, 10), 10);
    for (int i = 1; i <= 40; ++i) EXPECT_NEAR(own[i - 1], cumloss39[kArSet][i], 1e-9) << "step " << i;
    ARGONDONE = 0;
}

}  // namespace
