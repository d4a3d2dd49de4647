// Whole runs of the skew-t mixture sampler on a small two-component fixture:
// recovery, repeatability from the seed, cancel, the parameter file and the
// export of components as Corvane sample files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "checked_file.h"
#include "mix_random.h"
#include "mixture_test_files.h"
#include "mixture_limits.h"
#include "skew_mixture.h"
#include "skew_state.h"

namespace {

std::string read_file(const std::string& path) { return slurp(path); }

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void load_fixture(void)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/mixture/skew/two_component_ages.txt");
    std::vector<double> ages, errors;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<double> v = numbers(line);
        ages.push_back(v[0]);
        errors.push_back(v[1]);
    }
    std::free(xx);
    std::free(err);
    R1 = static_cast<int>(ages.size());
    xx = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    err = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    for (int i = 0; i < R1; i++) {
        xx[i] = ages[i];
        err[i] = errors[i];
    }
}

struct Settings {
    int kprop = 1;
    double varphi = 4.5;
    int iprop = 2;
    const char* weights = "33.33 33.33 33.33";
    const char* escale = "1.0";
    const char* alpha_step = "0.05"; // proposal of a sampled error scale
    const char* sigma = "0\n0\n"; // sigma-bound flag and its placeholder, or flag and bounds (Ma)
    int burn = 1000, post = 3000, thin = 5;
};

std::string param_text(const Settings& s)
{
    std::ostringstream o;
    o << "BAYESSKEW\n/data/site4.txt\n" << s.kprop << "\n";
    if (s.kprop == 2)
        o << s.varphi << "\n";
    o << s.iprop << "\n";
    if (s.iprop == 1)
        o << "4.5 0\n";
    o << s.weights << "\n" << s.escale << "\n";
    if (std::atof(s.escale) < 0)
        o << "2 0.5\n" << s.alpha_step << " 0\n";
    o << s.sigma << "0.035 0\n0.2 0\n0.4 0\n0.45 0\n1.0 0\n0.2 0\n";
    o << s.burn << " " << s.post << " " << s.thin << "\n";
    return o.str();
}

class SkewRunTest : public ::testing::Test {
protected:
    std::string dir;
    std::string param;

    void SetUp() override
    {
        char tmpl[] = "/tmp/skewrunXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        param = dir + "skewprevious.txt";
        load_fixture();
        fDialog = nullptr;
        NCountsNew = 0;
        NAMIBIA = 1;
        std::snprintf(filer, sizeof filer, "%ssite4", dir.c_str());
        il = static_cast<int>(std::strlen(filer));
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    void write_params(const Settings& s)
    {
        std::ofstream(param) << param_text(s);
    }

    // Runs from the start-up state of the generator, as the first run after
    // the program starts.
    void run(int KKK, int* kmin, int* kmax)
    {
        sgenrand(4357);
        iset = 0;
        bayesskew(kmin, kmax, KKK, param.c_str(), static_cast<int>(dir.size()), &dir[0]);
    }
    std::string out(const char* name) const { return dir + name; }
};

// The P(k) lines of the run log's distribution block.
std::vector<double> k_distribution(const std::string& log_path)
{
    std::vector<double> p;
    bool inside = false;
    for (const std::string& line : read_lines(log_path)) {
        if (line == "Distribution on no. of components") {
            inside = true;
            continue;
        }
        if (line == "ENDCOMPONENTS")
            break;
        if (inside)
            p.push_back(numbers(line).at(1));
    }
    return p;
}

TEST_F(SkewRunTest, TwoComponentFixtureIsRecovered)
{
    write_params(Settings());
    int kmin = 0, kmax = 0;
    run(2, &kmin, &kmax);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);
    const std::vector<double> p = k_distribution(out("Tessalyn_Skew.txt"));
    ASSERT_GE(p.size(), 2u);
    size_t best = 0;
    for (size_t i = 0; i < p.size(); i++)
        if (p[i] > p[best])
            best = i;
    // Under a prior uniform in k a split of one group into two skewed
    // components is about as probable as the two groups alone.
    EXPECT_GE(best + 1, 2u) << "most probable k";
    EXPECT_LE(best + 1, 3u) << "most probable k";
    EXPECT_EQ(p[0], 0.0) << "one component cannot explain two age groups";
    EXPECT_LE(kmin, 2);
    EXPECT_GE(kmax, 2);

    // The maximum-posterior model: two modes near 50 and 120 Ma.
    const std::vector<std::string> map = read_lines(out("TESSALYN_MAP"));
    ASSERT_FALSE(map.empty());
    const int kmap = static_cast<int>(numbers(map[0]).at(0));
    ASSERT_GE(kmap, 2);
    const double young = numbers(map[1]).at(1), old = numbers(map[kmap]).at(1);
    EXPECT_NEAR(young, 50.0, 6.0);
    EXPECT_NEAR(old, 120.0, 8.0);
    double w_young = 0.0; // every component below the middle of the two groups
    for (int j = 1; j <= kmap; j++)
        if (numbers(map[j]).at(1) < 85.0)
            w_young += numbers(map[j]).at(3);
    EXPECT_NEAR(w_young, 0.5, 0.15);

    // The monitored k = 2 has its expected model with credible limits.
    const std::vector<std::string> mon = read_lines(out("TESSALYN_MON"));
    ASSERT_GE(mon.size(), 3u);
    const std::vector<double> first = numbers(mon[1]);
    ASSERT_EQ(first.size(), 9u);
    EXPECT_LE(first[1], first[0]);
    EXPECT_GE(first[2], first[0]);
    EXPECT_NEAR(first[0], 50.0, 4.0);

    // The log's reading of the shapes: the density's right tail is the
    // heavier one when nu1 (Nu) exceeds nu2 (Zeta).
    const std::string log = read_file(out("Tessalyn_Skew.txt"));
    EXPECT_NE(log.find("Nu > Zeta positive skew, Nu < Zeta negative skew"), std::string::npos);
    EXPECT_EQ(log.find("Nu > Zeta Negative"), std::string::npos);
}

TEST_F(SkewRunTest, RunsRepeatExactlyFromTheSeed)
{
    Settings s;
    s.burn = 100;
    s.post = 400;
    s.thin = 2;
    s.escale = "-1.0";
    write_params(s);
    int kmin = 0, kmax = 0;
    run(0, &kmin, &kmax);
    const std::string log1 = read_file(out("Tessalyn_Skew.txt"));
    const std::string ages1 = read_file(out("SampledAges.txt"));
    write_params(s);
    run(0, &kmin, &kmax);
    EXPECT_EQ(read_file(out("Tessalyn_Skew.txt")), log1);
    EXPECT_EQ(read_file(out("SampledAges.txt")), ages1);
    // Without reseeding, the stream continues and the chain differs.
    write_params(s);
    bayesskew(&kmin, &kmax, 0, param.c_str(), static_cast<int>(dir.size()), &dir[0]);
    EXPECT_NE(read_file(out("SampledAges.txt")), ages1);
}

// The chain scores every move from its table of component densities and
// works the per-component constants once per sweep: after any sequence of
// moves (births, deaths, shape and type changes, scales under either prior)
// each entry must be the density of the current state, to the last bit.
TEST_F(SkewRunTest, DensityTableFollowsEveryMoveExactly)
{
    const char* bounds[] = {"0\n0\n", "1\n5 200\n"};
    for (int iprop = 1; iprop <= 2; iprop++)
        for (const char* sigma : bounds) {
            Settings s;
            s.iprop = iprop;
            s.sigma = sigma;
            s.escale = "-1.0";
            write_params(s);
            sgenrand(4357);
            iset = 0;
            ASSERT_EQ(SkewSetUp(0, param.c_str(), static_cast<int>(dir.size()), &dir[0]), SKEW_RUN_COMPLETED);
            const SkewRun& r = skw;
            int stale = 0, births_seen = 0;
            for (int it = 0; it < 300; it++) {
                const int before = r.k;
                SkewIterate(it);
                births_seen += r.k > before;
                for (int i = 0; i < R; i++)
                    for (int j = 0; j < r.k; j++)
                        stale += r.compden[i][j] != skt(r.y[i], r.mu[j], r.lambda[j], r.nu1[j], r.nu2[j]);
            }
            SkewRelease();
            EXPECT_EQ(stale, 0) << "shape prior " << iprop << ", bounds " << sigma;
            EXPECT_GT(births_seen, 0);
        }
}

// Where every component density of a grain underflows (a grain far out in
// a tight, light-tailed component's tail) the chain must still weigh it by
// its true density: a fixed floor there makes the grain as likely a thousand
// scales out as ten, and the chain then drifts towards ever tighter
// components. From such a state, the log-likelihood the chain carries after
// a sweep must be the mixture's own, worked from the log densities.
TEST_F(SkewRunTest, LikelihoodOfAGrainFarInATightComponentsTailIsItsTrueDensity)
{
    Settings settings;
    settings.iprop = 1;
    write_params(settings);
    sgenrand(4357);
    iset = 0;
    ASSERT_EQ(SkewSetUp(0, param.c_str(), static_cast<int>(dir.size()), &dir[0]), SKEW_RUN_COMPLETED);
    SkewRun& r = skw;
    r.k = 1;
    r.pi[0] = 1.0;
    r.mu[0] = r.x[0];
    r.lambda[0] = 1e20; // 1e-20 of the rescaled age range
    r.nu1[0] = r.nu2[0] = 11.0;
    r.indic[0] = 1;
    SkewDensityTable(r.compden, r.y, r.mu, r.lambda, r.nu1, r.nu2, r.k);
    int underflowed = 0;
    for (int i = 0; i < R; i++)
        underflowed += r.compden[i][0] == 0.0;
    ASSERT_GT(underflowed, 0) << "the state must hold a grain whose density underflows";
    for (int it = 0; it < 5; it++) {
        SkewIterate(it);
        double exact = 0.0;
        for (int i = 0; i < R; i++) {
            double top = -1e308, sum = 0.0;
            for (int j = 0; j < r.k; j++)
                top = std::max(top, std::log(r.pi[j]) +
                                        skt_log_at(r.y[i], skew_component(r.mu[j], r.lambda[j], r.nu1[j], r.nu2[j])));
            for (int j = 0; j < r.k; j++)
                sum += std::exp(std::log(r.pi[j]) +
                                skt_log_at(r.y[i], skew_component(r.mu[j], r.lambda[j], r.nu1[j], r.nu2[j])) - top);
            exact += top + std::log(sum);
        }
        EXPECT_NEAR(r.like[0], exact, 1e-6 * std::fabs(exact)) << "iteration " << it;
    }
    SkewRelease();
}

// An error-scale range with a proposal of 0 cannot move the scale: the log
// must not claim the moves were all accepted.
TEST_F(SkewRunTest, ErrorScaleWithoutProposalIsReportedAsNotSampled)
{
    Settings s;
    s.escale = "-1.0";
    s.alpha_step = "0";
    s.burn = 50;
    s.post = 200;
    write_params(s);
    int kmin = 0, kmax = 0;
    run(0, &kmin, &kmax);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);
    const std::string log = read_file(out("Tessalyn_Skew.txt"));
    EXPECT_NE(log.find("alpha acceptance  not sampled"), std::string::npos);
    EXPECT_EQ(log.find("alpha acceptance  1.0"), std::string::npos);
}

TEST_F(SkewRunTest, ChainLinesAndSampledAgeRecordsFollowTheKeptIterations)
{
    Settings s;
    s.burn = 10;
    s.post = 30;
    s.thin = 3;
    write_params(s);
    int kmin = 0, kmax = 0;
    run(0, &kmin, &kmax);
    std::vector<int> chain;
    bool after_start = false;
    for (const std::string& line : read_lines(out("Tessalyn_Skew.txt"))) {
        if (line.rfind("No. of components for starting model = ", 0) == 0) {
            after_start = true;
            continue;
        }
        if (line == "Distribution on no. of components")
            break;
        if (after_start)
            chain.push_back(static_cast<int>(numbers(line).at(0)));
    }
    const std::vector<int> expected = {12, 15, 18, 21, 24, 27, 30, 33, 36, 39};
    EXPECT_EQ(chain, expected);
    int records = 0;
    for (const std::string& line : read_lines(out("SampledAges.txt"))) {
        const std::vector<double> v = numbers(line);
        if (v.size() == 6u + static_cast<size_t>(R1)) {
            EXPECT_EQ(static_cast<int>(v[0]), expected.at(records));
            records++;
        }
    }
    EXPECT_EQ(records, 10);
}

TEST_F(SkewRunTest, PerKFilesEndEachGroupWithTheSampledErrorScaleAndSummariseAllGroups)
{
    Settings s;
    s.burn = 200;
    s.post = 600;
    s.thin = 2;
    s.escale = "-1.0";
    write_params(s);
    int kmin = 0, kmax = 0;
    run(0, &kmin, &kmax);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);
    int groups_total = 0;
    for (int k = kmin; k <= kmax; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "Tessalyn_Skew_%02d.txt", k);
        if (!exists(out(name)))
            continue;
        const std::vector<std::string> lines = read_lines(out(name));
        size_t i = 0;
        int groups = 0;
        for (; i < lines.size() && !lines[i].empty(); i++) {
            const std::vector<double> v = numbers(lines[i]);
            const bool last_of_group = static_cast<int>(i % k) == k - 1;
            EXPECT_EQ(v.size(), last_of_group ? 8u : 7u) << name << " line " << i + 1;
            EXPECT_EQ(static_cast<int>(v.at(0)), static_cast<int>(i % k) + 1);
            groups += last_of_group;
        }
        groups_total += groups;
        if (groups < 2)
            continue; // a k kept once gets no summary
        ASSERT_LT(i + 2, lines.size()) << name;
        EXPECT_EQ(lines[i + 1], "Summary");
        EXPECT_EQ(numbers(lines[i + 2]), (std::vector<double>{double(k), double(groups)}));
        EXPECT_EQ(lines.back().rfind(std::to_string(xx[R1 - 1]).substr(0, 6), 0), 0u)
            << "the file ends with the last grain's classification row";
    }
    EXPECT_EQ(groups_total, 300) << "every kept sample is in the file of its k";
}

// Every branch of the priors runs to a complete, finite chain.
TEST_F(SkewRunTest, EveryPriorCombinationRunsToAFiniteCompleteChain)
{
    struct Case {
        int kprop, iprop;
        const char* escale;
        const char* sigma;
    } cases[] = {
        {1, 2, "1.0", "0\n0\n"},      {2, 1, "1.0", "0\n0\n"},    {1, 1, "-1.0", "1\n1 30\n"},
        {2, 2, "-1.0", "1\n30 1\n"}, {1, 2, "1.5", "1\n2 20\n"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.kprop = c.kprop;
        s.iprop = c.iprop;
        s.escale = c.escale;
        s.sigma = c.sigma;
        s.burn = 100;
        s.post = 300;
        s.thin = 3;
        write_params(s);
        int kmin = 0, kmax = 0;
        run(2, &kmin, &kmax);
        const std::string what = std::string("KPROP ") + std::to_string(c.kprop) + " IPROP " +
                                 std::to_string(c.iprop) + " escale " + c.escale + " sigma " + c.sigma;
        ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED) << what;
        EXPECT_GE(kmin, 1) << what;
        EXPECT_LE(kmax, R1) << what;
        const std::string log = read_file(out("Tessalyn_Skew.txt"));
        EXPECT_EQ(log.find("nan"), std::string::npos) << what;
        EXPECT_NE(log.find("a b c d "), std::string::npos) << "acceptance rates close the log: " << what;
        EXPECT_TRUE(exists(out("TESSALYN_MAP"))) << what;
        EXPECT_TRUE(exists(out("TESSALYN_LL"))) << what;
        EXPECT_EQ(read_file(out("TESSALYN_MAP")).find("nan"), std::string::npos) << what;
    }
}

TEST_F(SkewRunTest, CancelReturnsAtOnceWithoutEndOfRunFiles)
{
    write_params(Settings());
    const std::string before = read_file(param);
    static int calls;
    static int last;
    calls = 0;
    last = -1;
    fDialog = [](int i) -> int {
        calls++;
        last = i;
        return i == 7 ? 1 : 0;
    };
    int kmin = 123, kmax = 456;
    run(2, &kmin, &kmax);
    fDialog = nullptr;
    EXPECT_EQ(SkewLastRunStatus, SKEW_RUN_CANCELLED);
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(kmin, 123);
    EXPECT_EQ(kmax, 456);
    EXPECT_FALSE(exists(out("TESSALYN_MAP")));
    EXPECT_FALSE(exists(out("TESSALYN_LL")));
    EXPECT_FALSE(exists(dir + "site4MP_1.corvane"));
    EXPECT_EQ(read_file(param), before);
    EXPECT_EQ(read_file(out("SampledAges.txt")).find("END"), std::string::npos);
}

TEST_F(SkewRunTest, ParameterFileIsRewrittenWithRatesAndTheSettingsAsRead)
{
    Settings s;
    s.kprop = 2;
    s.varphi = 4.5;
    s.iprop = 1;
    s.weights = "10 20 70";
    s.burn = 50;
    s.post = 150;
    s.thin = 1;
    write_params(s);
    int kmin = 0, kmax = 0;
    run(0, &kmin, &kmax);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);
    const std::string log = read_file(out("Tessalyn_Skew.txt"));
    EXPECT_NE(log.find("Truncated Poisson distribution mean is 4.500000"), std::string::npos);
    EXPECT_NE(log.find("No. of components for starting model = 4\n"), std::string::npos);
    // The weights as the dialog writes them: negative 10, symmetrical 20,
    // positive 70.
    EXPECT_NE(log.find("symmetrical = 0.200000, +ve skew = 0.700000, -ve skew = 0.100000"), std::string::npos);
    EXPECT_EQ(log.rfind("/data/site4.txt\n", 0), 0u) << "the run log starts with the data-file line";

    const std::vector<std::string> lines = read_lines(param);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "BAYESSKEW");
    EXPECT_EQ(lines[1], "/data/site4.txt");
    EXPECT_EQ(lines[2], "2");
    EXPECT_EQ(lines[3], "4.5");
    EXPECT_EQ(lines[4], "1");
    EXPECT_EQ(numbers(lines[5]).at(0), 4.5);
    EXPECT_EQ(lines[6], "10 20 70");
    EXPECT_EQ(lines[7], "1");
    EXPECT_EQ(lines[8], "0");
    EXPECT_EQ(lines[9], "0");
    EXPECT_EQ(lines[16], "50 150 1");
    for (int i = 10; i <= 15; i++) {
        const std::vector<double> v = numbers(lines[i]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_GE(v[1], 0.0);
        EXPECT_LE(v[1], 1.0);
    }
    // The rewritten file reads back to the same settings.
    SkewParams p;
    SkewDefaultParams(&p);
    char msg[300];
    ASSERT_EQ(ReadSkewParams(param.c_str(), &p, msg, sizeof msg), 0) << msg;
    EXPECT_EQ(p.KPROP, 2);
    EXPECT_EQ(p.varphi, 4.5);
    EXPECT_EQ(p.ww3, 70.0);
    EXPECT_EQ(p.MAX, 150);
}

// The rate printed after a label in the run log.
double printed_rate(const std::string& log_path, const std::string& label)
{
    for (const std::string& line : read_lines(log_path)) {
        const size_t at = line.find(label);
        if (at != std::string::npos)
            return numbers(line.substr(at + label.size())).at(0);
    }
    return -1.0;
}

// One group of grains keeps the chain at one component for part of the
// sweeps, where no weight move is made. Each printed rate is accepted over
// proposed after burn-in: the weights' rate times the kept sweeps that
// began with more than one component (the sampled-ages records are taken
// before the weights move, with its k), and the scales' and shapes' rates
// times every kept sweep, are whole numbers of acceptances.
TEST_F(SkewRunTest, RatesAreAcceptedOverProposedAfterBurnIn)
{
    std::vector<double> ages;
    std::mt19937 gen(5);
    std::normal_distribution<double> spread(50.0, 1.5);
    for (int i = 0; i < 14; i++)
        ages.push_back(spread(gen));
    std::sort(ages.begin(), ages.end());
    R1 = static_cast<int>(ages.size());
    for (int i = 0; i < R1; i++) {
        xx[i] = ages[i];
        err[i] = 2.5;
    }
    Settings s;
    s.burn = 300;
    s.post = 700;
    s.thin = 1;
    write_params(s);
    int kmin = 0, kmax = 0;
    run(0, &kmin, &kmax);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);
    int sweeps = 0, with_weights = 0;
    for (const std::string& line : read_lines(out("SampledAges.txt"))) {
        const std::vector<double> v = numbers(line);
        if (v.size() != 6u + static_cast<size_t>(R1))
            continue;
        sweeps++;
        with_weights += v[1] > 1.0 ? 1 : 0;
    }
    ASSERT_EQ(sweeps, s.post);
    ASSERT_LT(with_weights, sweeps * 9 / 10) << "the fixture should hold one component for part of the run";
    ASSERT_GT(with_weights, sweeps / 10);
    const std::string log = out("Tessalyn_Skew.txt");
    struct Counted {
        const char* label;
        int proposed;
    } counted[] = {{"Pi (weights for components)", with_weights},
                   {"Lamda (age scale)", sweeps},
                   {"Nu Zeta (skewness)", sweeps}};
    for (const Counted& c : counted) {
        const double accepted = printed_rate(log, c.label) * c.proposed;
        EXPECT_GT(accepted, 0.5) << c.label;
        // %lf keeps six decimals: rate * proposed is within 1e-3 of its count.
        EXPECT_NEAR(accepted, std::round(accepted), 1e-3)
            << c.label << " " << printed_rate(log, c.label) << " of " << c.proposed;
    }
}

struct MalformedCase {
    const char* text;
    int line;
    const char* says;
};

// A bounded proposal that cannot land inside its bounds gives up after a
// fixed number of draws, so a run can be cancelled, rather than drawing for ever.
TEST(BoundedProposal, GivesUpOnBoundsItCannotReach)
{
    int draws = 0;
    double v = 0.0;
    EXPECT_FALSE(MixDrawInsideBounds(5.0, 1e-3, 0.5, 2.0, [&] { return draws++, 0.0; }, &v));
    EXPECT_EQ(draws, MIX_MAX_PROPOSAL_DRAWS);
    EXPECT_TRUE(MixDrawInsideBounds(1.0, 2.0, 0.5, 2.0, [] { return 0.25; }, &v));
    EXPECT_EQ(v, 1.5);
}

// Drawing again until a proposal lands inside its bounds makes the proposal
// denser away from the bounds; a Metropolis walk that carries the chance of
// landing inside in its ratio still gives a flat target back, and one that
// leaves it out keeps away from the bounds. Both samplers' error-scale moves
// walk this way.
TEST(BoundedProposal, WalkOnAFlatTargetStaysFlatOnlyWithItsInsideChance)
{
    const double lo = 0.5, hi = 2.0, width = 0.5, middle = 0.5 * (lo + hi);
    const double flat_spread = (hi - lo) * (hi - lo) / 12.0;
    auto spread_of_walk = [&](bool with_inside_chance) {
        std::mt19937_64 engine(4357);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> uniform;
        double a = 1.0, sum = 0.0;
        const int steps = 400000;
        for (int n = 0; n < steps; n++) {
            double proposed = a;
            if (MixDrawInsideBounds(a, width, lo, hi, [&] { return normal(engine); }, &proposed)) {
                const double log_ratio = with_inside_chance ? MixInsideBoundsLogMass(a, width, lo, hi)
                                                                  - MixInsideBoundsLogMass(proposed, width, lo, hi)
                                                            : 0.0;
                if (std::log(uniform(engine)) < log_ratio)
                    a = proposed;
            }
            sum += (a - middle) * (a - middle);
        }
        return sum / steps;
    };
    EXPECT_NEAR(spread_of_walk(true), flat_spread, 0.004);
    EXPECT_LT(spread_of_walk(false), flat_spread - 0.015);
}

TEST(SkewParams, MalformedFileIsNamedWithItsLine)
{
    const MalformedCase cases[] = {
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n0\n0\n0.1 0\n0.2 0\nabc 0\n", 11, "not a number"},
        {"BAYESSKEW\n/d\n2\n-3\n", 4, "Poisson mean"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.4 0\n0.5 0\n0.6 0\n10 20\n", 15, "missing"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.4 0\n0.5 0\n0.6 0\n10 20 0\n", 15, "thinning"},
        {"BAYESSKEW\n/d\n1.5\n", 3, "not an integer"},
        // Settings no run can use: an infinite bound made the chain draw for ever.
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n-1\n1 inf\n", 7, "not a number"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n-1\n0.5 1e308\n0.01 0\n", 7, "error-scale bounds"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n-1\n0.5 2\n-0.01 0\n", 8, "error-scale proposal must be 0 or positive"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1e308\n", 6, "error scale"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n1\n1 1e308\n", 8, "sigma bounds"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n3\n", 7, "sigma-bound flag must be 0 or 1"},
        {"BAYESSKEW\n/d\n3\n", 3, "prior on the number of components"},
        {"BAYESSKEW\n/d\n2\n1e9\n", 4, "Poisson mean"},
        {"BAYESSKEW\n/d\n1\n0\n", 4, "prior function of the shape"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n0\n0\n0x10 0\n", 9, "not a number"},
        {"BAYESSKEW\n/d\n1\n2\n1 1 1\n1.0\n0\n0\n1e300 0\n", 9, "at most 1e6"},
        // Type weights the run could not turn into chances.
        {"BAYESSKEW\n/d\n1\n2\n10 -5 20\n", 5, "skew-type weights"},
        {"BAYESSKEW\n/d\n1\n2\n0 0 0\n", 5, "skew-type weights"},
    };
    char tmpl[] = "/tmp/skewparXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/skewprevious.txt";
    for (const MalformedCase& c : cases) {
        std::ofstream(path) << c.text;
        SkewParams p;
        SkewDefaultParams(&p);
        p.BUIN = 77;
        char msg[400];
        EXPECT_EQ(ReadSkewParams(path.c_str(), &p, msg, sizeof msg), -1) << c.text;
        const std::string expected_prefix = path + ", line " + std::to_string(c.line) + ":";
        EXPECT_EQ(std::string(msg).rfind(expected_prefix, 0), 0u) << msg;
        EXPECT_NE(std::string(msg).find(c.says), std::string::npos) << msg;
        EXPECT_EQ(p.BUIN, 77) << "a refused file changes nothing";
    }
    SkewParams p;
    SkewDefaultParams(&p);
    char msg[400];
    // A NUL byte would cut the Poisson mean short (45 read as 4).
    std::ofstream(path, std::ios::binary) << std::string("BAYESSKEW\n/d\n2\n4") + '\0' + "5\n";
    EXPECT_EQ(ReadSkewParams(path.c_str(), &p, msg, sizeof msg), -1);
    EXPECT_EQ(std::string(msg), path + ", line 4: holds a NUL byte: the file is damaged or is not a text file");
    EXPECT_EQ(ReadSkewParams((std::string(tmpl) + "/none.txt").c_str(), &p, msg, sizeof msg), 1);
    std::system((std::string("rm -rf ") + tmpl).c_str());
}

TEST_F(SkewRunTest, MalformedParameterFileStopsTheRunBeforeAnyOutput)
{
    std::ofstream(param) << "BAYESSKEW\n/d\n1\nx\n";
    int kmin = 5, kmax = 6;
    run(0, &kmin, &kmax);
    EXPECT_EQ(SkewLastRunStatus, SKEW_RUN_BAD_PARAMETERS);
    EXPECT_EQ(kmin, 5);
    EXPECT_FALSE(exists(out("Tessalyn_Skew.txt")));
}

TEST_F(SkewRunTest, DataTheChainCannotHoldAreRefused)
{
    write_params(Settings());
    int kmin = 5, kmax = 6;
    R1 = 1; // one age: a birth would pass the component capacity
    run(0, &kmin, &kmax);
    EXPECT_EQ(SkewLastRunStatus, SKEW_RUN_TOO_FEW_DATA);
    load_fixture();
    err[3] = 0.0; // infinite precision
    run(0, &kmin, &kmax);
    EXPECT_EQ(SkewLastRunStatus, SKEW_RUN_BAD_DATA);
    EXPECT_EQ(kmax, 6);
    EXPECT_FALSE(exists(out("Tessalyn_Skew.txt")));
}

// --- Component export ------------------------------------------------------

void set_export_sample(int grains)
{
    NCountsNew = grains;
    NLengthsNew = 0;
    std::snprintf(dataTitle, sizeof dataTitle, "Site 4 detrital");
    zeta = 350.0f;
    rhod = 1.2e6f;
    Nd = 15000.0f;
    Depth = 120.0f;
    NConstraints = 3; // the data file's count; one deposition line follows all the same
    const float c[4] = {140.0f, 20.0f, 110.0f, 10.0f};
    for (int i = 0; i < 4; i++)
        Constraint[i] = c[i];
    PConstraint[0] = 15.0f;
    PConstraint[1] = 5.0f;
    New_Ns.resize(grains);
    New_Ni.resize(grains);
    New_AgeComp.resize(grains);
    NewAgeID.resize(grains);
    for (int i = 0; i < grains; i++) {
        New_Ns[i] = 10.0f + i + 0.7f;
        New_Ni[i] = 20.0f + 2 * i;
        New_AgeComp[i] = 1.5f + 0.1f * (i % 3);
        NewAgeID[i] = i + 1;
    }
}

void add_length(float len, float angle, int id)
{
    Length[NLengthsNew] = len;
    Angle[NLengthsNew] = angle;
    NewLenID[NLengthsNew] = id;
    NLengthsNew++;
}

// Checks a component file line by line in the layout of Corvane's sample
// reader: header, constraint lines, three summary lines, grains, lengths.
void expect_corvane_layout(const std::string& path, int* grains, int* lengths)
{
    const std::vector<std::string> lines = read_lines(path);
    ASSERT_GE(lines.size(), 14u) << path;
    EXPECT_EQ(lines[0], "Site 4 detrital");
    EXPECT_EQ(numbers(lines[1]).size(), 3u);
    const std::vector<double> counts = numbers(lines[2]);
    ASSERT_EQ(counts.size(), 6u);
    const int nt = static_cast<int>(counts[0]);
    EXPECT_EQ(nt, 2) << "one deposition line and the present-day line";
    *lengths = static_cast<int>(counts[1]);
    *grains = static_cast<int>(counts[2]);
    EXPECT_EQ(lines[3], "105");
    EXPECT_EQ(numbers(lines[4]).size(), 3u);
    EXPECT_EQ(numbers(lines[4])[0], 0.0) << "Dpar kinetic code";
    EXPECT_EQ(lines[5], "1 16.3");
    EXPECT_EQ(lines[6], "1");
    EXPECT_EQ(lines[7], "0");
    EXPECT_EQ(lines[8], "1");
    // Nt - 1 four-value deposition lines, then the present-day line.
    size_t at = 9;
    for (int c = 0; c < nt - 1; c++)
        EXPECT_EQ(numbers(lines[at++]).size(), 4u);
    EXPECT_EQ(numbers(lines[at++]).size(), 2u);
    for (int s = 0; s < 3; s++)
        EXPECT_EQ(numbers(lines[at++]).size(), 2u);
    ASSERT_EQ(lines.size(), at + *grains + *lengths) << path;
    for (int g = 0; g < *grains; g++) {
        const std::string& line = lines[at++];
        EXPECT_EQ(numbers(line).size(), 3u);
        EXPECT_EQ(line.find('.'), line.find(' ') + 1 + line.substr(line.find(' ') + 1).find('.'))
            << "Ns is written as an integer: " << line;
    }
    for (int l = 0; l < *lengths; l++)
        EXPECT_EQ(numbers(lines[at++]).size(), 2u);
}

TEST_F(SkewRunTest, ExportedComponentFilesReadBackInTheCorvaneLayout)
{
    set_export_sample(R1);
    add_length(14.2f, 30.0f, 1);      // first grain: young component
    add_length(13.1f, 60.0f, R1);     // last grain: old component
    add_length(12.0f, 45.0f, 999);    // belongs to no grain
    write_params(Settings());
    int kmin = 0, kmax = 0;
    run(2, &kmin, &kmax);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);
    const std::vector<std::string> summary = read_lines(dir + "site4SCorv.txt");
    ASSERT_GE(summary.size(), 3u);
    EXPECT_EQ(summary[0], "Site 4 detrital");
    const int kmap = static_cast<int>(numbers(summary[1].substr(summary[1].find('=') + 1)).at(0));
    EXPECT_EQ(summary[1], "Max Post : k = " + std::to_string(kmap) + " ");
    int total_grains = 0, total_lengths = 0;
    for (int c = 1; c <= kmap; c++) {
        int grains = 0, lengths = 0;
        expect_corvane_layout(dir + "site4MP_" + std::to_string(c) + ".corvane", &grains, &lengths);
        total_grains += grains;
        total_lengths += lengths;
    }
    EXPECT_EQ(total_grains, R1);
    EXPECT_EQ(total_lengths, 2);
    EXPECT_NE(read_file(dir + "site4SCorv.txt").find("Total : k = 2 Post Probability = "), std::string::npos);
    EXPECT_TRUE(exists(dir + "site4_2_1.corvane"));
    EXPECT_FALSE(exists(dir + "site4MP_1.corvane.tmp"));
}

TEST_F(SkewRunTest, ExportAssignsByLargestProbabilityWithTiesToTheLowerComponent)
{
    set_export_sample(4);
    New_AgeComp[0] = 2.0f;
    New_AgeComp[1] = 4.0f;
    New_AgeComp[2] = -1.0f;
    R = 4;
    double rows[4][2] = {{0.9, 0.1}, {0.5, 0.5}, {0.7, 0.3}, {0.0, 0.0}};
    double* cls[4] = {rows[0], rows[1], rows[2], rows[3]};
    createCorvane(2, cls, -1, 0.0);
    ASSERT_TRUE(FinishCorvaneExport());
    EXPECT_EQ(NClass[1], 0) << "tie";
    EXPECT_EQ(NClass[3], -1) << "no positive probability";
    int grains = 0, lengths = 0;
    expect_corvane_layout(dir + "site4MP_1.corvane", &grains, &lengths);
    EXPECT_EQ(grains, 3);
    const std::vector<std::string> one = read_lines(dir + "site4MP_1.corvane");
    EXPECT_EQ(one[4], "0 3.000000 1.414214");
    EXPECT_EQ(one.back(), "12 24.000000 3.000000") << "negative composition replaced by the mean";
    EXPECT_EQ(one[1], "0.000000 0.0 120.000000");
    // The second component has no grain: it has nothing for Corvane to
    // model, and the summary says that no file was written for it.
    EXPECT_FALSE(exists(dir + "site4MP_2.corvane"));
    const std::string summary = read_file(dir + "site4SCorv.txt");
    EXPECT_NE(summary.find("Component : 1 of 2 | Nc = 3 "), std::string::npos);
    EXPECT_NE(summary.find("Component : 2 of 2 | Nc = 0: no grain, no file written\n"), std::string::npos) << summary;
    createCorvane(2, cls, -1, 0.0);
    createCorvane(2, cls, 1, 0.31);
    ASSERT_TRUE(FinishCorvaneExport());
    EXPECT_NE(read_file(dir + "site4SCorv.txt").find("Total : k = 2 Post Probability = 0.310000\n"),
              std::string::npos);
    EXPECT_TRUE(exists(dir + "site4_2_1.corvane"));
    EXPECT_FALSE(exists(dir + "site4_2_2.corvane"));
    EXPECT_EQ(CorvaneExportFiles(),
              (std::vector<std::string>{dir + "site4MP_1.corvane", dir + "site4_2_1.corvane"}));
    EXPECT_EQ(CorvaneExportGrainless(),
              (std::vector<std::string>{dir + "site4MP_2.corvane", dir + "site4_2_2.corvane"}));

    // Without a loaded data file there is nowhere to export to.
    il = 0;
    createCorvane(2, cls, 1, 0.5);
    EXPECT_FALSE(exists("MP_1.corvane"));
    EXPECT_FALSE(exists("_2_1.corvane"));
}

// The summary labels each component's second number as what it is: several
// grains' dispersion in percent, one grain's age error in Ma, or for one
// grain without a spontaneous track the upper limit of its age.
TEST_F(SkewRunTest, ExportSummaryLabelsTheSpreadOfEachComponentByItsGrains)
{
    struct Case {
        const char* what;
        float lastGrainNs;
        const char* second;  // the label of the second component (the last grain alone)
    };
    const Case cases[] = {
        {"one grain with tracks", 13.7f, "| Nc = 1 Age error (Ma) = "},
        {"one grain without a track", 0.0f, "| Nc = 1 Age upper limit 95% (Ma) = "},
    };
    for (const Case& c : cases) {
        set_export_sample(4);
        New_Ns[3] = c.lastGrainNs;
        R = 4;
        double rows[4][2] = {{0.9, 0.1}, {0.8, 0.2}, {0.7, 0.3}, {0.1, 0.9}};
        double* cls[4] = {rows[0], rows[1], rows[2], rows[3]};
        createCorvane(2, cls, -1, 0.0);
        ASSERT_TRUE(FinishCorvaneExport());
        const std::string summary = read_file(dir + "site4SCorv.txt");
        EXPECT_NE(summary.find("Component : 1 of 2 | Nc = 3 Dispersion (%) = "), std::string::npos)
            << c.what << "\n" << summary;
        EXPECT_NE(summary.find(std::string("Component : 2 of 2 ") + c.second), std::string::npos)
            << c.what << "\n" << summary;
        EXPECT_EQ(summary.find("Nc = 1 Dispersion"), std::string::npos) << c.what << "\n" << summary;
    }
}

// A track goes with every grain whose identifier it carries (files that give
// every grain and track the same identifier are common); a component still
// keeps no more tracks than a data file may hold, so its file stays readable.
TEST_F(SkewRunTest, TracksSharedByGrainsGoWithEachUpToTheCapacity)
{
    set_export_sample(4);
    for (int i = 0; i < 4; i++)
        NewAgeID[i] = 7;
    for (int l = 0; l < 200; l++)
        add_length(12.0f + 0.01f * l, 30.0f, 7);
    R = 4;
    double rows[4][2] = {{0.9, 0.1}, {0.8, 0.2}, {0.2, 0.8}, {0.7, 0.3}};
    double* cls[4] = {rows[0], rows[1], rows[2], rows[3]};
    createCorvane(2, cls, -1, 0.0);
    ASSERT_TRUE(FinishCorvaneExport());
    int grains = 0, lengths = 0;
    expect_corvane_layout(dir + "site4MP_1.corvane", &grains, &lengths);
    EXPECT_EQ(grains, 3);
    EXPECT_EQ(lengths, MIX_MAX_LENGTHS) << "3 grains x 200 tracks, cut at the capacity";
    expect_corvane_layout(dir + "site4MP_2.corvane", &grains, &lengths);
    EXPECT_EQ(grains, 1);
    EXPECT_EQ(lengths, 200);
}

// The summary is written once, whole: when that write fails on a full disk
// the earlier summary stays byte for byte, never followed by the later
// blocks, and the failure is recorded for the window.
TEST_F(SkewRunTest, ExportSummaryOnAFullDiskKeepsTheEarlierOneWhole)
{
    set_export_sample(4);
    R = 4;
    // Three columns, as the three-component model reads them.
    double rows[4][3] = {{0.9, 0.1, 0.0}, {0.2, 0.7, 0.1}, {0.6, 0.3, 0.1}, {0.1, 0.1, 0.8}};
    double* cls[4] = {rows[0], rows[1], rows[2], rows[3]};
    const std::string summary = dir + "site4SCorv.txt";
    {
        std::ofstream earlier(summary);
        earlier << "earlier export";
    }
    TakeWriteFailures();
    WriteFaults full;
    full.diskSpace = 0;
    full.pathPart = "SCorv";
    SetWriteFaults(full);
    createCorvane(2, cls, -1, 0.0);
    createCorvane(2, cls, 1, 0.4);
    createCorvane(3, cls, 1, 0.2);
    const bool written = FinishCorvaneExport();
    ClearWriteFaults();
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(summary), "earlier export");
    const std::vector<WriteFailure> failures = TakeWriteFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, summary);

    // With room again the next export writes every block in one file.
    createCorvane(2, cls, -1, 0.0);
    createCorvane(3, cls, 1, 0.2);
    ASSERT_TRUE(FinishCorvaneExport());
    const std::string text = read_file(summary);
    EXPECT_EQ(text.find("Site 4 detrital\nMax Post : k = 2 \n"), 0u) << text;
    EXPECT_NE(text.find("Total : k = 3 Post Probability = 0.200000\nComponent : 1 of 3"), std::string::npos);
}

} // namespace
