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
#include "convergence_table.h"
#include "forward_resolution.h"
#include "he_grain_fixture.h"
#include "hediff.h"
#include "hediff_models.h"
#include "ketch.h"
#include "run_state.h"

namespace {

using Path = convergence::History;
using convergence::shifted;
using convergence::withMorePoints;

Path longPath(double shiftC)
{
    Path p{"path of 1,000 points", {}, {}};
    for (int i = 0; i <= 1000; ++i) {
        p.time.push_back(200.0 - 0.2 * i);
        p.temp.push_back(shiftC + 110.0 - 0.09 * i + 8.0 * std::sin(0.05 * i));
    }
    return p;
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

// A fast heating to a peak past total annealing and the cooling after it:
// the steps across the front are split after the fact, and each split part
// must take the rate temperature of its own ramp once, from its mean, for a
// law in 1/T as for one in ln(1/T). Every law then meets the same bound.
TEST(FissionTrackPeakConvergence, AgesWithin2e4OfThirtyTimesFinerStepsForEveryLaw)
{
    const Path peaks[] = {{"peak of 120 C at 20 Ma", {100.0, 20.0, 0.0}, {20.0, 120.0, 20.0}},
                          {"peak of 140 C at 3 Ma", {50.0, 3.0, 0.0}, {20.0, 140.0, 20.0}}};
    for (const FTCase& c : kFissionTrackCases) {
        for (const Path& peak : peaks) {
            const Path p = IsZirconModel(c.model) ? shifted(peak, 110.0) : peak;
            const FTPrediction own = predictFT(c, p, 1);
            const FTPrediction fine = predictFT(c, p, 30);
            ASSERT_GT(fine.age, 0.0) << peak.name << ", model " << c.model;
            EXPECT_NEAR(own.age, fine.age, 2e-4 * fine.age) << peak.name << ", model " << c.model << " rmr0 " << c.rmr0;
        }
    }
}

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

// ---- Answers kept through reworks of the inner loops --------------------------------------
// The answers at the default resolution, written down before the cohort
// loop and the argon series were last reworked for speed. A faster loop
// that reorders sums or drops a term must leave every age within 0.01 %
// and every mean length within 0.002 um of them, ten times below what the
// convergence checks allow, on the same histories and on them given with
// more points.

const Path& historyNamed(const std::vector<Path>& paths, const std::string& name)
{
    for (const Path& p : paths)
        if (p.name == name) return p;
    ADD_FAILURE() << "no history named " << name;
    return paths.front();
}

struct FTAnswer {
    double age, meanLength;  // Ma, um
};

struct KeptFTAnswer {
    const char* history;
    FTCase kinetics;
    FTAnswer own, dense;  // as given, and given with more points
};

const KeptFTAnswer kKeptFTAnswers[] = {
        {"hold at 60 C", 100, 0.84, {83.3153157, 13.82971506}, {83.31531452, 13.82972035}},
        {"hold at 60 C", 100, 0.00, {93.12718294, 15.23817614}, {93.12718258, 15.23817348}},
        {"hold at 60 C", 105, 0.84, {78.77142629, 13.3971183}, {78.77143108, 13.39711331}},
        {"hold at 60 C", 105, 0.30, {92.34358352, 15.15994583}, {92.34358552, 15.15994671}},
        {"hold at 60 C", 1, 0.00, {89.56992721, 14.11317085}, {89.56992536, 14.11317286}},
        {"hold at 60 C", 106, 0.00, {94.72358523, 10.87097731}, {94.72358525, 10.87099809}},
        {"hold at 60 C", 107, 0.00, {87.33425786, 10.45574485}, {87.33425825, 10.4557447}},
        {"hold at 60 C", 108, 0.00, {86.66626795, 9.982940647}, {86.66626786, 9.982943714}},
        {"hold at 95 C", 100, 0.84, {8.912409067, 11.89814064}, {8.912239857, 11.89813394}},
        {"hold at 95 C", 100, 0.00, {83.31706857, 14.30785577}, {83.31706919, 14.3078501}},
        {"hold at 95 C", 105, 0.84, {3.829321594, 11.77179895}, {3.829391575, 11.77181123}},
        {"hold at 95 C", 105, 0.30, {78.68168908, 13.86934948}, {78.68168723, 13.86934376}},
        {"hold at 95 C", 1, 0.00, {39.29452166, 11.16486339}, {39.29421685, 11.16482579}},
        {"hold at 95 C", 106, 0.00, {90.37493657, 10.47678128}, {90.37493674, 10.4767794}},
        {"hold at 95 C", 107, 0.00, {75.87425323, 9.403208878}, {75.87425431, 9.403203285}},
        {"hold at 95 C", 108, 0.00, {74.80010567, 8.936654209}, {74.80010508, 8.936657}},
        {"hold at 110 C", 100, 0.84, {1.259545576, 11.92708118}, {1.259545393, 11.92707929}},
        {"hold at 110 C", 100, 0.00, {226.8999371, 13.57746187}, {226.8999339, 13.57746172}},
        {"hold at 110 C", 105, 0.84, {0.5455334035, 11.79789875}, {0.5455329741, 11.79789706}},
        {"hold at 110 C", 105, 0.30, {179.3871724, 12.70549354}, {179.3871536, 12.70549324}},
        {"hold at 110 C", 1, 0.00, {3.829311331, 10.97717408}, {3.829319418, 10.97717232}},
        {"hold at 110 C", 106, 0.00, {256.9898543, 10.04922388}, {256.9898534, 10.04922862}},
        {"hold at 110 C", 107, 0.00, {187.3597417, 8.178708039}, {187.3597429, 8.178707734}},
        {"hold at 110 C", 108, 0.00, {182.5600345, 7.717669678}, {182.5600335, 7.717674868}},
        {"monotonic cooling", 100, 0.84, {73.14116912, 14.46337146}, {73.14152198, 14.46336537}},
        {"monotonic cooling", 100, 0.00, {109.4718618, 15.14367874}, {109.4718685, 15.14367682}},
        {"monotonic cooling", 105, 0.84, {67.238932, 14.36651762}, {67.24055669, 14.36647401}},
        {"monotonic cooling", 105, 0.30, {105.6498128, 15.00697542}, {105.6495, 15.00698347}},
        {"monotonic cooling", 1, 0.00, {82.69705907, 14.45663919}, {82.69825394, 14.45663888}},
        {"monotonic cooling", 106, 0.00, {111.9952416, 10.75887552}, {111.9952362, 10.75888007}},
        {"monotonic cooling", 107, 0.00, {101.5020166, 10.30705203}, {101.5020153, 10.30705105}},
        {"monotonic cooling", 108, 0.00, {100.670576, 9.84754339}, {100.670576, 9.847545184}},
        {"slow cooling", 100, 0.84, {181.1383684, 14.1503055}, {181.1388935, 14.15029378}},
        {"slow cooling", 100, 0.00, {272.8256872, 15.07958434}, {272.8256736, 15.07958685}},
        {"slow cooling", 105, 0.84, {162.6876947, 14.02086005}, {162.688465, 14.02084836}},
        {"slow cooling", 105, 0.30, {266.3347667, 14.92048328}, {266.3346031, 14.92047859}},
        {"slow cooling", 1, 0.00, {215.2270827, 14.15444464}, {215.2130799, 14.15444047}},
        {"slow cooling", 106, 0.00, {280.4541233, 10.7646617}, {280.454115, 10.76465662}},
        {"slow cooling", 107, 0.00, {251.0665273, 10.18908886}, {251.0665236, 10.18909466}},
        {"slow cooling", 108, 0.00, {248.8051491, 9.726191783}, {248.8051483, 9.726193296}},
        {"burial and reheating", 100, 0.84, {80.54948593, 13.29100983}, {80.55017481, 13.29103131}},
        {"burial and reheating", 100, 0.00, {134.2030959, 14.91628977}, {134.2037101, 14.91632246}},
        {"burial and reheating", 105, 0.84, {61.69835296, 13.15558409}, {61.69950107, 13.15560599}},
        {"burial and reheating", 105, 0.30, {130.8275139, 14.71673823}, {130.8279289, 14.71676308}},
        {"burial and reheating", 1, 0.00, {108.6033832, 13.2212999}, {108.6038097, 13.22140021}},
        {"burial and reheating", 106, 0.00, {139.634239, 10.72538879}, {139.6343571, 10.72539589}},
        {"burial and reheating", 107, 0.00, {124.924418, 10.10848762}, {124.9243972, 10.10848377}},
        {"burial and reheating", 108, 0.00, {123.7170591, 9.640289996}, {123.7170158, 9.640288147}},
        {"path of 1,000 points", 100, 0.84, {135.0262393, 14.16399889}, {135.0265688, 14.16399775}},
        {"path of 1,000 points", 100, 0.00, {184.9627172, 15.21565804}, {184.9627826, 15.21566249}},
        {"path of 1,000 points", 105, 0.84, {120.921438, 14.04303469}, {120.9215993, 14.04303602}},
        {"path of 1,000 points", 105, 0.30, {181.9410322, 15.09824879}, {181.9410778, 15.09824766}},
        {"path of 1,000 points", 1, 0.00, {158.1955745, 14.13980138}, {158.1958336, 14.13980619}},
        {"path of 1,000 points", 106, 0.00, {188.3662087, 10.8263955}, {188.3662472, 10.82641063}},
        {"path of 1,000 points", 107, 0.00, {172.0140118, 10.37807217}, {172.0140196, 10.37807664}},
        {"path of 1,000 points", 108, 0.00, {170.6780431, 9.912985712}, {170.6780452, 9.912981071}},
        {"heating to 105 C", 100, 0.84, {26.44181378, 10.73949159}, {26.44194184, 10.73949643}},
        {"heating to 105 C", 100, 0.00, {102.3951234, 14.49474582}, {102.3952101, 14.49475304}},
        {"heating to 105 C", 105, 0.84, {1.427755553, 11.46833396}, {1.427753124, 11.46827527}},
        {"heating to 105 C", 105, 0.30, {98.10932242, 14.15090875}, {98.10937825, 14.15091332}},
        {"heating to 105 C", 1, 0.00, {60.93066569, 11.56865422}, {60.93053833, 11.56864905}},
        {"heating to 105 C", 106, 0.00, {109.6878656, 10.5697304}, {109.6879211, 10.56973636}},
        {"heating to 105 C", 107, 0.00, {96.03027514, 9.772800875}, {96.03028485, 9.772803986}},
        {"heating to 105 C", 108, 0.00, {94.89973104, 9.302168016}, {94.89973264, 9.302169853}},
        {"late peak at 100 C", 100, 0.84, {25.51428169, 11.62729333}, {25.51432183, 11.62730726}},
        {"late peak at 100 C", 100, 0.00, {86.0724048, 14.57778591}, {86.07247998, 14.57779516}},
        {"late peak at 100 C", 105, 0.84, {6.931507344, 13.76083843}, {6.931557854, 13.76087814}},
        {"late peak at 100 C", 105, 0.30, {82.68888976, 14.25953997}, {82.68894061, 14.25954568}},
        {"late peak at 100 C", 1, 0.00, {55.12848603, 11.9790617}, {55.1286513, 11.9791044}},
        {"late peak at 100 C", 106, 0.00, {91.68647135, 10.59646926}, {91.68707766, 10.59652418}},
        {"late peak at 100 C", 107, 0.00, {80.17892433, 9.8005481}, {80.17901547, 9.800555243}},
        {"late peak at 100 C", 108, 0.00, {79.25154552, 9.331537417}, {79.25155112, 9.331564102}},
};

struct KeptTolerance {
    double age, meanLength;  // relative, um
};

void expectKeptFTAnswer(const FTPrediction& p, const FTAnswer& kept, KeptTolerance tolerance, const std::string& what)
{
    EXPECT_NEAR(p.age, kept.age, tolerance.age * kept.age) << what;
    EXPECT_NEAR(p.meanLength, kept.meanLength, tolerance.meanLength) << what;
}

void expectKeptFTAnswers(KeptTolerance tolerance)
{
    const std::vector<Path> paths = fissionTrackHistories();
    for (const KeptFTAnswer& a : kKeptFTAnswers) {
        const FTCase& c = a.kinetics;
        const Path& given = historyNamed(paths, a.history);
        const Path p = IsZirconModel(c.model) ? shifted(given, 110.0) : given;
        const std::string what = std::string(a.history) + ", model " + std::to_string(c.model) + " rmr0 " +
                                 std::to_string(c.rmr0);
        expectKeptFTAnswer(predictFT(c, p, 1), a.own, tolerance, what);
        const int parts = static_cast<int>(p.time.size()) > 100 ? 4 : 10;
        expectKeptFTAnswer(predictFT(c, withMorePoints(p, parts), 1), a.dense, tolerance, what + ", more points");
    }
}

TEST(FissionTrackKeptAnswers, AgesWithin0p01PercentAndMeanLengthsWithin0p002um)
{
    expectKeptFTAnswers({1e-4, 0.002});
}

// The answers above were worked with every cohort taking every step. Old
// cohorts now take a run of short steps (the young steps near the present,
// the steps of a history given with many points) as one step, which is exact
// over a hold and otherwise errs by a second-order fraction of what the run
// adds to them. That must stay ten times below the tolerance above, on
// heating to the present, late peaks and a path of 4,000 points as on holds.
TEST(FissionTrackKeptAnswers, OldCohortsTakingRunsOfShortStepsAsOneMoveNoAgeByMoreThan1e5)
{
    expectKeptFTAnswers({1e-5, 1e-4});
}

// The length distributions the model gave with every counted cohort its own
// Gaussian, at every tenth bin from 2.45 um. Cohorts whose lengths nearly
// agree may share one Gaussian of their mixture's mean and variance, which
// must leave every bin within 1e-4 of the distribution's peak (a mean length
// moved by 0.002 um moves bins by 1e-3 of it; a merged Gaussian without the
// spread of its cohorts' means in its variance, by up to 1e-3), on a cooling,
// a hold, a heating to the present and a path of many points, for apatite
// and zircon laws.
constexpr int kProbedBins = 15;
constexpr int kFirstProbedBin = 25, kProbeSpacing = 10;

struct KeptFTDistribution {
    const char* history;
    FTCase kinetics;
    double bins[kProbedBins];
};

const KeptFTDistribution kKeptFTDistributions[] = {
        {"monotonic cooling", {ANNEAL_KETCHAM2007, 0.84}, {0, 0, 0, 0, 6.606014339e-08, 3.449895816e-06, 5.404228292e-05, 0.0003570332802, 0.001387409108, 0.003983601005, 0.009054480243, 0.01776075387, 0.03016763145, 0.02800019772, 0.008550211424}},
        {"hold at 95 C", {ANNEAL_KETCHAM1999, 0.84}, {0, 0, 0, 0, 1.29669846e-06, 6.629787437e-05, 0.000984924509, 0.00566517057, 0.01637925292, 0.02792361517, 0.02816971715, 0.01558698002, 0.004527852839, 0.000652510445, 4.139726691e-05}},
        {"heating to 105 C", {ANNEAL_LASLETT_DURANGO, 0}, {0, 0, 0, 0, 0, 0, 0, 0.0008649919335, 0.01743654279, 0.05345793545, 0.02564006551, 0.002424852972, 0.0001637151955, 1.414983248e-05, 6.822696082e-07}},
        {"path of 1,000 points", {ANNEAL_KETCHAM2007, 0.3}, {0, 0, 0, 0, 0, 0, 0, 0, 8.116328701e-07, 0.0001180585788, 0.002426541013, 0.01301235924, 0.02790220768, 0.03392766336, 0.0189041531}},
        {"slow cooling", {ANNEAL_TAGAMI1998, 0}, {0, 0, 0, 0, 0, 6.193034901e-06, 0.0007847682668, 0.01322651278, 0.04574222048, 0.03439576204, 0.005648122446, 0.0001958344819, 0, 0, 0}},
        {"late peak at 100 C", {ANNEAL_YAMADA_SHORT, 0}, {0, 0, 0, 0, 5.025930466e-05, 0.002926137282, 0.02863135854, 0.04871019334, 0.01684244806, 0.002581275115, 0.000252055723, 6.842419408e-06, 0, 0, 0}},
};

TEST(FissionTrackKeptAnswers, LengthDistributionsWithin1e4OfTheirPeak)
{
    const std::vector<Path> paths = fissionTrackHistories();
    for (const KeptFTDistribution& kept : kKeptFTDistributions) {
        const FTCase& c = kept.kinetics;
        const Path& given = historyNamed(paths, kept.history);
        const FTPrediction p = predictFT(c, IsZirconModel(c.model) ? shifted(given, 110.0) : given, 1);
        const double peak = *std::max_element(p.fdist + 1, p.fdist + FT_LENGTH_BINS + 1);
        for (int i = 0; i < kProbedBins; ++i) {
            const int bin = kFirstProbedBin + kProbeSpacing * i;
            EXPECT_NEAR(p.fdist[bin], kept.bins[i], 1e-4 * peak)
                    << kept.history << ", model " << c.model << ", bin " << bin;
        }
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

    float predict(const HeGrainCase& g, const Path& p, int steps, int grid, int geometry = 2, int cohorts = 0)
    {
        ScopedForwardRefinement r(steps, grid, cohorts);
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

// The time steps and the damage cohorts each converge on their own: their
// errors may not cancel only when both are refined together, as the
// refinement setting does. A late reheating to 110 C had a prism move 0.17 %
// with ten times finer steps alone and 0.12 % the other way with ten times
// more cohorts alone (a slab 0.28 % and 0.21 %).
struct SeparateRefinement {
    const char* what;
    int steps, cohorts;
};

const SeparateRefinement kSeparateRefinements[] = {{"ten times finer steps alone", 10, 1},
                                                   {"ten times more damage cohorts alone", 1, 10}};

TEST_P(HeConvergence, DamagedAgesWithin0p1PercentOfFinerStepsAloneAndOfMoreCohortsAlone)
{
    for (const HeGrainCase& g : kHeGrains) {
        if (g.damage == 0) continue;
        const Path p = g.mineral == 1 ? shifted(GetParam(), 110.0) : GetParam();
        for (const int geometry : {2, 1, 0}) {
            const float own = predict(g, p, 1, 1, geometry);
            ASSERT_GT(own, 0.0f) << g.name;
            for (const SeparateRefinement& r : kSeparateRefinements)
                EXPECT_NEAR(predict(g, p, r.steps, 1, geometry, r.cohorts), own, std::max(0.001 * own, 1e-4))
                        << g.name << ", geometry " << geometry << ", " << r.what;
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

// An RDAAM apatite of a given eU (half of it from Th, as U + 0.235 Th) on a
// path, at its own steps or ten times finer in steps and damage cohorts on
// the finest grid.
class HeDamagedGrainOnPath : public testing::Test {
protected:
    float closure[MAXHE + 1] = {};
    void SetUp() override { ResetHeSample(kHeSet, 1, closure); }
    void TearDown() override { HeClosureTime[kHeSet] = nullptr; }

    float predict(const Path& p, double eU, int geometry, int refinement)
    {
        ScopedForwardRefinement r(refinement, refinement > 1 ? 4 : 1);
        const double U = eU / 1.235, Th = U;
        HeMineralP[0][kHeSet] = geometry;
        MHe_obs[0][1][kHeSet] = static_cast<float>(U);
        MHe_obs[0][2][kHeSet] = static_cast<float>(Th);
        std::vector<double> t = p.time, T = p.temp;
        return get_he(0, static_cast<int>(t.size()) - 1, t.data(), T.data(), 60e-6f, 20e-6f, 5e-3f, 138000.0f,
                      kHeSet, 0, 2, U, Th, 0.0, U, Th, 0.0, eU, 0.83, 0.21, 120e-6, nullptr);
    }
    void expectWithin0p1PercentOfFiner(const Path& p, double eU, int geometry)
    {
        const float own = predict(p, eU, geometry, 1);
        const float fine = predict(p, eU, geometry, 10);
        ASSERT_GT(fine, 0.0f) << p.name;
        EXPECT_NEAR(own, fine, 0.001 * fine) << p.name << ", " << eU << " ppm eU, geometry " << geometry;
    }
};

// A grain of high eU buried slowly until today: its damage slows its He,
// and at the present temperature a fresh track dies within about a million
// years, so the damage that counts is that of the last few hundred thousand
// years' tracks. Sphere and prism are within 0.1 % of the finer run.
// (Cohorts of a hundredth of the history had the first moved by 0.2 to 1.9 %.)
TEST_F(HeDamagedGrainOnPath, SlowBurialsOfRichGrains)
{
    struct SlowBurial {
        double eU, start, hot;  // ppm; Ma at 20 C; deg C today
    };
    for (const SlowBurial b : {SlowBurial{600.0, 400.0, 104.0}, SlowBurial{300.0, 400.0, 104.0},
                               SlowBurial{100.0, 400.0, 98.0}, SlowBurial{600.0, 400.0, 96.0}})
        for (const int geometry : {2, 1})
            expectWithin0p1PercentOfFiner({"slow burial", {b.start, 0.0}, {20.0, b.hot}}, b.eU, geometry);
}

// Prisms that stayed cool lose their He from a rim layer thinner than a
// shell of their grid: their old ages are within 0.1 % of the finer run on
// the finest grid (80 shells left them up to 0.15 % off).
TEST_F(HeDamagedGrainOnPath, OldAgesOfPrisms)
{
    struct OldAge {
        Path path;
        double eU;
    };
    const OldAge cases[] = {{{"warmed to 11 C, 35 C today", {98.0, 66.0, 0.0}, {16.0, 11.0, 35.0}}, 62.0},
                            {{"warmed to 48 C, 58 C today", {110.0, 73.0, 0.0}, {23.0, 48.0, 58.0}}, 249.0},
                            {{"held near 58 C until 99 Ma", {403.0, 99.0, 0.0}, {57.0, 59.0, 1.0}}, 277.0},
                            {{"warmed to 30 C, 45 C today", {79.0, 26.0, 0.0}, {25.0, 30.0, 45.0}}, 75.0}};
    for (const OldAge& c : cases) expectWithin0p1PercentOfFiner(c.path, c.eU, 1);
}

// ---- Argon ------------------------------------------------------------------------------

constexpr int kArSet = 22;

void oneDomain(double D0, double E) { convergence::setUpArgonDomain(kArSet, D0, E, 1e-10); }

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
        oneDomain(d.D0, d.E);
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
    oneDomain(2.2e20, 49.2);
    const Path p = argonHistories()[0];
    argonAges(p, 1);
    const std::vector<double> own(cumloss39[kArSet] + 1, cumloss39[kArSet] + 41);
    argonAges(withMorePoints(p, 10), 10);
    for (int i = 1; i <= 40; ++i) EXPECT_NEAR(own[i - 1], cumloss39[kArSet][i], 1e-9) << "step " << i;
    ARGONDONE = 0;
}

// Bulk ages, the first step releasing at least 0.01 % of the gas and the
// step that passes half of it, as the fission-track answers above (written
// down again when the sub-steps began to follow the domain's diffusion time,
// which moved them by up to 0.02 %, towards the answers run finer).
struct ArgonAnswer {
    double bulk, first, half;  // Ma
};

struct KeptArgonAnswer {
    const char* history;
    double D0;  // of the domains below
    ArgonAnswer own, dense;  // as given, and given with ten times more points
};

const KeptArgonAnswer kKeptArgonAnswers[] = {
        {"cooling", 2.2e+20, {87.14896668, 54.06619398, 88.68842969}, {87.14897838, 54.06675116, 88.68842128}},
        {"cooling to absolute zero", 2.2e+20, {132.5519377, 112.0794474, 133.5051282}, {132.5518661, 112.0795719, 133.5050312}},
        {"reheating", 2.2e+20, {65.66110141, 39.45370457, 66.88093436}, {65.66159852, 39.45425938, 66.88150509}},
        {"late reheating", 2.2e+20, {7.203402817, 2.915062726, 7.2884546}, {7.203489623, 2.915110255, 7.288540676}},
        {"hold at 200 C", 2.2e+20, {16.03325661, 0.09626747317, 16.64635047}, {16.03325661, 0.09626747317, 16.64635047}},
        {"cooling", 1e+17, {151.895148, 79.28787321, 156.4220597}, {151.8960289, 79.28882048, 156.4227086}},
        {"cooling to absolute zero", 1e+17, {172.5599329, 127.5633705, 175.3719412}, {172.5605045, 127.5636718, 175.3723948}},
        {"reheating", 1e+17, {240.7184385, 59.44921344, 256.8663822}, {240.7191058, 59.44987827, 256.8672762}},
        {"late reheating", 1e+17, {246.5660634, 9.333724129, 255.0075483}, {246.5680543, 9.333857023, 255.0085905}},
        {"hold at 200 C", 1e+17, {99.94570726, 7.148793244, 100.0894458}, {99.94570726, 7.148793244, 100.0894458}},
        {"cooling", 1.2e+16, {197.4138628, 123.4066202, 199.3911538}, {197.4144379, 123.4077837, 199.3914236}},
        {"cooling to absolute zero", 1.2e+16, {198.8092137, 154.6690342, 199.8285452}, {198.8092796, 154.6692135, 199.8285723}},
        {"reheating", 1.2e+16, {293.6119852, 113.2975935, 295.8663035}, {293.6125337, 113.2977859, 295.8667453}},
        {"late reheating", 1.2e+16, {299.0426689, 194.789611, 300.0306138}, {299.0427265, 194.7914849, 300.0306198}},
        {"hold at 200 C", 1.2e+16, {100.0996268, 99.85743677, 100.0999908}, {100.0996268, 99.85743677, 100.0999908}},
};

void expectKeptArgonAnswer(const ArgonAges& a, const ArgonAnswer& kept, const std::string& what)
{
    EXPECT_NEAR(a.bulk, kept.bulk, 1e-4 * kept.bulk) << what << ": bulk age";
    int first = -1, half = -1;
    for (int i = 0; i < labsteps[kArSet]; ++i) {
        if (first < 0 && a.steps[i] > 0.0) first = i;
        if (half < 0 && cumloss39[kArSet][i + 1] >= 0.5) half = i;
    }
    ASSERT_GE(first, 0) << what;
    ASSERT_GE(half, 0) << what;
    EXPECT_NEAR(a.steps[first], kept.first, 1e-4 * kept.first) << what << ": first step";
    EXPECT_NEAR(a.steps[half], kept.half, 1e-4 * kept.half) << what << ": the step passing half the gas";
}

TEST(ArgonKeptAnswers, AgesWithin0p01Percent)
{
    ARGONDONE = 1;
    He43MDD = 0;
    const std::vector<Path> paths = argonHistories();
    struct Domain { double D0, E; };
    for (const Domain d : {Domain{2.2e20, 49.2}, Domain{1e17, 55.0}, Domain{1.2e16, 64.0}}) {
        oneDomain(d.D0, d.E);
        for (const KeptArgonAnswer& a : kKeptArgonAnswers) {
            if (a.D0 != d.D0) continue;
            const Path& p = historyNamed(paths, a.history);
            const std::string what = std::string(a.history) + ", D0/a2 " + std::to_string(d.D0);
            expectKeptArgonAnswer(argonAges(p, 1), a.own, what);
            expectKeptArgonAnswer(argonAges(withMorePoints(p, 10), 1), a.dense, what + ", 10 times more points");
        }
    }
    ARGONDONE = 0;
}

}  // namespace
