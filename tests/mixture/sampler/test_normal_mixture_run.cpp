// Whole runs of the normal-mixture sampler on small synthetic data sets:
// recovery of two groups, the layout of the output files, repeatability from
// the seeds, cancellation and refused runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mix_random.h"
#include "mixture_test_files.h"
#include "normal_mixture.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const char* name) { return mixture_fixture(name); }

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        out.push_back(line);
    return out;
}

// A run directory with the parameter file copied in (the run rewrites it).
class RunDir {
public:
    explicit RunDir(const std::string& tag)
    {
        path_ = fs::temp_directory_path() / ("normrun_" + std::to_string(::getpid()) + "_" + tag);
        fs::remove_all(path_);
        fs::create_directories(path_);
        dir_ = path_.string() + "/";
    }
    ~RunDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return dir_ + name; }
    std::string param() const { return file("normprevious.txt"); }
    void use_params(const char* fixture_name) const
    {
        fs::copy_file(fixture(fixture_name), param(), fs::copy_options::overwrite_existing);
    }
    void write_params(const std::string& text) const
    {
        std::ofstream out(param(), std::ios::binary);
        out << text;
    }
    bool has(const std::string& name) const { return fs::exists(file(name)); }

    void run(int monitor, int* kmin, int* kmax)
    {
        std::vector<char> d(dir_.begin(), dir_.end());
        d.push_back('\0');
        bayesnorm(kmin, kmax, monitor, param().c_str(), static_cast<int>(dir_.size()), d.data());
    }

private:
    fs::path path_;
    std::string dir_;
};

std::vector<double> g_ages, g_errors;

// The data globals are malloc-owned, R1 + 1 entries each, as the data reader
// leaves them; every loader frees the previous ones.
void install_data()
{
    std::free(xx);
    std::free(err);
    R1 = static_cast<int>(g_ages.size());
    xx = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    err = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    for (int i = 0; i < R1; i++) {
        xx[i] = g_ages[i];
        err[i] = g_errors[i];
    }
}

// Standard normal quantile by bisection: grain ages laid on the quantiles of
// a normal group without drawing anything.
double normal_quantile(double p)
{
    double lo = -10.0, hi = 10.0;
    for (int i = 0; i < 100; i++) {
        const double mid = 0.5 * (lo + hi);
        if (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Two well separated groups of 30 grains: N(20, 1.5) Ma with 1 Ma errors and
// N(60, 2.5) Ma with 2 Ma errors, in ascending order as the data reader
// leaves them.
void load_two_groups()
{
    g_ages.clear();
    g_errors.clear();
    for (int i = 0; i < 30; i++) {
        g_ages.push_back(20.0 + 1.5 * normal_quantile((i + 0.5) / 30.0));
        g_errors.push_back(1.0);
    }
    for (int i = 0; i < 30; i++) {
        g_ages.push_back(60.0 + 2.5 * normal_quantile((i + 0.5) / 30.0));
        g_errors.push_back(2.0);
    }
    install_data();
}

void load_ages(const std::vector<double>& ages, double error)
{
    g_ages = ages;
    g_errors.assign(ages.size(), error);
    install_data();
}

// The first run after start-up: a fresh generator, no spare deviate, and the
// platform generator that picks the component a death removes.
void fresh_streams()
{
    mti = 625;
    iset = 0;
    gset = 0.0f;
    std::srand(1);
}

std::string small_params(int buin, int post, int thin, const char* scale = "1\n")
{
    return std::string("BAYESNORM\n/data/two_groups.txt\n") + scale + "0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n" +
           std::to_string(buin) + " " + std::to_string(post) + " " + std::to_string(thin) + "\n";
}

// --- One full run shared by the layout and recovery checks ------------------------

class NormalMixtureTwoGroups : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        load_two_groups();
        fresh_streams();
        dir_ = new RunDir("twogroups");
        dir_->use_params("normprevious_fixed.txt");
        fDialog = nullptr;
        dir_->run(2, &kmin_, &kmax_);
        log_ = lines_of(slurp(dir_->file("Tessalyn_Norm.txt")));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // Posterior probability per k from the run log's distribution block.
    static std::map<int, double> k_distribution()
    {
        std::map<int, double> p;
        size_t i = 0;
        while (i < log_.size() && log_[i] != "Distribution on no. of components")
            i++;
        for (i++; i < log_.size() && log_[i] != "ENDCOMPONENTS"; i++) {
            int k;
            double v;
            if (std::sscanf(log_[i].c_str(), "%d %lf", &k, &v) == 2)
                p[k] = v;
        }
        return p;
    }

    static RunDir* dir_;
    static int kmin_, kmax_;
    static std::vector<std::string> log_;
};

RunDir* NormalMixtureTwoGroups::dir_ = nullptr;
int NormalMixtureTwoGroups::kmin_ = -99;
int NormalMixtureTwoGroups::kmax_ = -99;
std::vector<std::string> NormalMixtureTwoGroups::log_;

TEST_F(NormalMixtureTwoGroups, TwoComponentsAreTheMostProbableAndTheirAgesAreRecovered)
{
    ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    const std::map<int, double> p = k_distribution();
    ASSERT_TRUE(p.count(2));
    // Under a prior uniform in k, splits of a group keep a share of P(k):
    // a long chain puts about 0.49 on k = 2, and the 600 samples kept here
    // scatter by about 0.05 from seed to seed, so 0.3 still fails a chain
    // that does not find the two groups without failing an unlucky seed.
    EXPECT_GT(p.at(2), 0.3);
    for (const auto& kv : p)
        if (kv.first != 2) {
            EXPECT_LT(kv.second, p.at(2)) << "k = " << kv.first;
        }
    double total = 0;
    for (const auto& kv : p)
        total += kv.second;
    EXPECT_NEAR(total, 1.0, 1e-5);

    // The expected model of the monitored k = 2.
    const std::vector<std::string> mon = lines_of(slurp(dir_->file("TESSALYN_MON")));
    ASSERT_GE(mon.size(), 3u);
    double m1, lo1, hi1, s1, sl1, sh1, w1, m2, w2;
    ASSERT_EQ(std::sscanf(mon[1].c_str(), "%lf %lf %lf %lf %lf %lf %lf", &m1, &lo1, &hi1, &s1, &sl1, &sh1, &w1), 7);
    ASSERT_EQ(std::sscanf(mon[2].c_str(), "%lf %*f %*f %*f %*f %*f %lf", &m2, &w2), 2);
    EXPECT_NEAR(m1, 20.0, 1.5);
    EXPECT_NEAR(m2, 60.0, 2.5);
    EXPECT_NEAR(w1, 0.5, 0.15);
    EXPECT_NEAR(w2, 0.5, 0.15);
    EXPECT_LE(lo1, m1);
    EXPECT_GE(hi1, m1);
    EXPECT_EQ(mon.back(), "END");

    // The MAP model's components, in increasing order of the mean.
    const std::vector<std::string> map = lines_of(slurp(dir_->file("TESSALYN_MAP")));
    int kmap = 0;
    ASSERT_EQ(std::sscanf(map[0].c_str(), "%d", &kmap), 1);
    ASSERT_GE(kmap, 2);
    double first = 0, last = 0;
    std::sscanf(map[1].c_str(), "%*d %lf", &first);
    std::sscanf(map[kmap].c_str(), "%*d %lf", &last);
    EXPECT_NEAR(first, 20.0, 2.0);
    EXPECT_NEAR(last, 60.0, 3.0);
}

TEST_F(NormalMixtureTwoGroups, RunLogHasAChainLinePerThinnedIterationIncludingBurnIn)
{
    size_t i = 0;
    while (i < log_.size() && log_[i] != "No. of components for starting model = 1")
        i++;
    ASSERT_LT(i, log_.size());
    EXPECT_EQ(log_[0], "/data/two_groups.txt");
    int lines = 0, expected_n = 0;
    for (i++; i < log_.size() && log_[i] != "Distribution on no. of components"; i++, lines++) {
        int iter, k;
        double ll, lp, scale;
        ASSERT_EQ(std::sscanf(log_[i].c_str(), "%d %d %lf %lf %lf", &iter, &k, &ll, &lp, &scale), 5) << log_[i];
        EXPECT_EQ(iter, expected_n);
        EXPECT_DOUBLE_EQ(scale, 1.0);
        expected_n += 10;
    }
    EXPECT_EQ(lines, 800);
    EXPECT_GE(kmin_, 1);
    EXPECT_EQ(kmax_, k_distribution().rbegin()->first);
}

TEST_F(NormalMixtureTwoGroups, SampledAgesTraceAndPerKFilesHaveTheirLayout)
{
    const std::vector<std::string> ages = lines_of(slurp(dir_->file("SampledAges.txt")));
    ASSERT_EQ(ages.size(), 60u + 2 + 600 + 2);
    EXPECT_EQ(ages[60], "Rescale");
    EXPECT_EQ(ages[60 + 2 + 600], "END");
    EXPECT_EQ(ages.back(), "1.000000 0.000000");
    int first_kept = -1;
    std::sscanf(ages[62].c_str(), "%d", &first_kept);
    EXPECT_EQ(first_kept, 2000);

    const std::string trace = slurp(dir_->file("Tessalyn_Norm_props.txt"));
    const std::vector<std::string> trace_lines = lines_of(trace);
    EXPECT_EQ(trace_lines.size(), 8000u);
    for (size_t i = 0; i < trace_lines.size(); i += 997)
        EXPECT_EQ(std::count(trace_lines[i].begin(), trace_lines[i].end(), '\t'), 6) << trace_lines[i];

    // The file of k = 2 ends with its summary.
    const std::string k2 = slurp(dir_->file("Tessalyn_Norm_02.txt"));
    const size_t at = k2.find("Summary\n2 ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(k2.find("Alpha\n", at), std::string::npos);
    EXPECT_NE(k2.find("Density\n", at), std::string::npos);
    EXPECT_EQ(k2.substr(k2.size() - 16), "Cluster Observed");
}

TEST_F(NormalMixtureTwoGroups, ParameterFileIsRewrittenWithRatesBesideTheScales)
{
    const std::vector<std::string> p = lines_of(slurp(dir_->param()));
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[0], "BAYESNORM");
    EXPECT_EQ(p[1], "/data/two_groups.txt");
    EXPECT_EQ(p[2], "1");
    EXPECT_EQ(p[3], "0");
    EXPECT_EQ(p[4], "0");
    for (int i = 5; i < 10; i++) {
        double scale, rate;
        ASSERT_EQ(std::sscanf(p[i].c_str(), "%lf %lf", &scale, &rate), 2);
        EXPECT_GE(rate, 0.0);
        EXPECT_LE(rate, 1.0);
    }
    EXPECT_EQ(p[10], "2000 6000 10");
    NormSettings s;
    EXPECT_EQ(ReadNormParameterFile(dir_->param().c_str(), &s, nullptr, 0), NORM_PARAMS_READ);
}

// --- Repeatability ---------------------------------------------------------------

TEST(NormalMixtureRepeat, SameSeedsGiveIdenticalOutputsAndAContinuedStreamDiffers)
{
    load_two_groups();
    fDialog = nullptr;
    const char* outputs[] = {"Tessalyn_Norm.txt", "SampledAges.txt", "TESSALYN_MAP", "TESSALYN_LL",
                             "Tessalyn_Norm_props.txt"};
    RunDir a("repeat_a"), b("repeat_b"), c("repeat_c");
    for (RunDir* d : {&a, &b, &c})
        d->write_params(small_params(100, 300, 5, "-1\n0.5 2\n0.05 0\n"));
    int k1, k2;
    fresh_streams();
    a.run(0, &k1, &k2);
    fresh_streams();
    b.run(0, &k1, &k2);
    c.run(0, &k1, &k2); // continues the stream
    for (const char* name : outputs) {
        EXPECT_EQ(slurp(a.file(name)), slurp(b.file(name))) << name;
        EXPECT_FALSE(slurp(a.file(name)).empty()) << name;
    }
    EXPECT_NE(slurp(a.file("SampledAges.txt")), slurp(c.file("SampledAges.txt")));
}

// --- Cancellation and refused runs -------------------------------------------------

std::vector<int> g_hook_calls;
int cancel_at_five(int iteration)
{
    g_hook_calls.push_back(iteration);
    return iteration == 5 ? 1 : 0;
}

TEST(NormalMixtureCancel, HookReturnsAtOnceWithoutEndOfRunFiles)
{
    load_two_groups();
    fresh_streams();
    RunDir d("cancel");
    const std::string params = small_params(10, 100, 1);
    d.write_params(params);
    g_hook_calls.clear();
    fDialog = cancel_at_five;
    int kmin = -7, kmax = -7;
    d.run(2, &kmin, &kmax);
    fDialog = nullptr;

    EXPECT_EQ(NormRunStatus, NORM_RUN_CANCELLED);
    EXPECT_EQ(g_hook_calls, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(kmin, -7);
    EXPECT_EQ(kmax, -7);
    EXPECT_EQ(lines_of(slurp(d.file("Tessalyn_Norm_props.txt"))).size(), 5u);
    EXPECT_EQ(slurp(d.param()), params);
    for (const char* name : {"TESSALYN_MAP", "TESSALYN_LL", "TESSALYN_MON"})
        EXPECT_FALSE(d.has(name)) << name;
    const std::string log = slurp(d.file("Tessalyn_Norm.txt"));
    EXPECT_EQ(log.find("Distribution on no. of components"), std::string::npos);
}

TEST(NormalMixtureRefused, MalformedParameterFileOrNoDataCreatesNothing)
{
    load_two_groups();
    fDialog = nullptr;
    RunDir d("refused");
    d.write_params("BAYESNORM\n/data/x\n1\n0\n0\n0.1 0\n0.2 0\nzz 0\n0.15 0\n0.03 0\n1 2 1\n");
    int kmin = -7, kmax = -7;
    testing::internal::CaptureStdout();
    d.run(0, &kmin, &kmax);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(NormRunStatus, NORM_RUN_REFUSED);
    EXPECT_NE(out.find(d.param() + ", line 8: expected a number for the weights proposal"), std::string::npos) << out;
    EXPECT_FALSE(d.has("Tessalyn_Norm.txt"));
    EXPECT_EQ(kmin, -7);

    d.write_params(small_params(1, 2, 1));
    load_ages({}, 1.0);
    testing::internal::CaptureStdout();
    d.run(0, &kmin, &kmax);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(NormRunStatus, NORM_RUN_REFUSED);
    EXPECT_FALSE(d.has("Tessalyn_Norm.txt"));

    load_ages({10.0, 12.0, 0.0}, 0.0);
    testing::internal::CaptureStdout();
    d.run(0, &kmin, &kmax);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Grain 1"), std::string::npos);
    EXPECT_EQ(NormRunStatus, NORM_RUN_REFUSED);
}

// --- Edge cases of the chain ---------------------------------------------------------

TEST(NormalMixtureEdges, OneGrainRunsWithoutBirthOrDeath)
{
    load_ages({42.0}, 3.0);
    fresh_streams();
    fDialog = nullptr;
    RunDir d("onegrain");
    d.write_params(small_params(5, 50, 1));
    int kmin = 0, kmax = 0;
    d.run(1, &kmin, &kmax);
    EXPECT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    EXPECT_EQ(kmin, 1);
    EXPECT_EQ(kmax, 1);
    EXPECT_TRUE(d.has("Tessalyn_Norm_01.txt"));
}

// Identical ages with the smallest error the grain-age reader takes: the
// rescaled data span four errors, and every output stays finite.
TEST(NormalMixtureEdges, IdenticalAgesWithTheSmallestErrorGiveFiniteOutputs)
{
    load_ages({50.0, 50.0, 50.0, 50.0}, 1e-3);
    fresh_streams();
    fDialog = nullptr;
    RunDir d("identical");
    d.write_params(small_params(5, 20, 1));
    int kmin = 0, kmax = 0;
    d.run(0, &kmin, &kmax);
    EXPECT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    for (const char* name : {"Tessalyn_Norm_props.txt", "SampledAges.txt"}) {
        const std::string text = slurp(d.file(name));
        EXPECT_EQ(text.find("nan"), std::string::npos) << name;
        EXPECT_EQ(text.find("inf"), std::string::npos) << name;
    }
}

TEST(NormalMixtureEdges, NoKeptSampleGivesMinusOneAndAFiniteReport)
{
    load_two_groups();
    fresh_streams();
    fDialog = nullptr;
    RunDir d("nokept");
    d.write_params(small_params(20, 0, 1));
    int kmin = 0, kmax = 0;
    d.run(0, &kmin, &kmax);
    EXPECT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    EXPECT_EQ(kmin, -1);
    // The set-up echo prints a not-a-number on purpose; the report after the
    // chain must not.
    const std::string log = slurp(d.file("Tessalyn_Norm.txt"));
    const size_t report = log.find("Distribution on no. of components");
    ASSERT_NE(report, std::string::npos);
    EXPECT_EQ(log.find("nan", report), std::string::npos) << log.substr(report);
    EXPECT_EQ(lines_of(slurp(d.param())).back(), "20 0 1");
}

// A short run on the two groups with the given error-scale lines; returns
// the smallest k kept.
int run_two_groups_with_scale(RunDir& d, const char* scale_lines)
{
    load_two_groups();
    fresh_streams();
    fDialog = nullptr;
    d.write_params(small_params(50, 200, 2, scale_lines));
    int kmin = 0, kmax = 0;
    d.run(0, &kmin, &kmax);
    EXPECT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    return kmin;
}

TEST(NormalMixtureEdges, SampledScaleStaysInsideItsRangeAndEndsPerKGroups)
{
    RunDir d("sampledscale");
    const int kmin = run_two_groups_with_scale(d, "-1.0\n2 0.5\n0.1 0\n");
    ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    const std::vector<std::string> log = lines_of(slurp(d.file("Tessalyn_Norm.txt")));
    size_t i = 0;
    while (log[i] != "No. of components for starting model = 1")
        i++;
    for (i++; log[i] != "Distribution on no. of components"; i++) {
        double scale = 0;
        std::sscanf(log[i].c_str(), "%*d %*d %*f %*f %lf", &scale);
        EXPECT_GT(scale, 0.5);
        EXPECT_LT(scale, 2.0);
    }
    // Last line of every group carries the scale as a fifth field.
    char name[32];
    std::snprintf(name, sizeof name, "Tessalyn_Norm_%02d.txt", kmin);
    const std::vector<std::string> per_k = lines_of(slurp(d.file(name)));
    double f[5];
    EXPECT_EQ(std::sscanf(per_k[kmin - 1].c_str(), "%lf %lf %lf %lf %lf", &f[0], &f[1], &f[2], &f[3], &f[4]), 5);
    const std::vector<std::string> p = lines_of(slurp(d.param()));
    EXPECT_EQ(p[2], "-1");
    EXPECT_EQ(p[3], "0.5 2");

    // With the scale sampled, the trace carries the log-likelihood after the
    // scale's update as a third field: eight tab-separated fields in all.
    const std::vector<std::string> trace = lines_of(slurp(d.file("Tessalyn_Norm_props.txt")));
    ASSERT_FALSE(trace.empty());
    const std::string& t = trace[7];
    EXPECT_EQ(std::count(t.begin(), t.end(), '\t'), 7) << t;
}

// An error-scale range with a proposal of 0 cannot move the scale: the log
// must not claim the moves were all accepted.
TEST(NormalMixtureEdges, ErrorScaleWithoutProposalIsReportedAsNotSampled)
{
    RunDir d("scalenotsampled");
    run_two_groups_with_scale(d, "-1.0\n2 0.5\n0 0\n");
    ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    const std::string log = slurp(d.file("Tessalyn_Norm.txt"));
    EXPECT_NE(log.find("alpha acceptance  not sampled"), std::string::npos);
    EXPECT_EQ(log.find("alpha acceptance  1.0"), std::string::npos);
}

// Every record of the trace reads back field by field: the iteration, the
// log-likelihood at its start, after the error-scale update (sampled scale
// only), the error scale after the true ages with the log-likelihood there,
// and after the means, precisions and weights.
struct TraceCase {
    const char* scale_lines;
    size_t fields;
    size_t scale_field;
};

TEST(NormalMixtureTrace, EveryRecordReadsBackFieldByField)
{
    const TraceCase cases[] = {{"1.5\n", 7, 2}, {"-1.0\n0.5 2\n0.1 0\n", 8, 3}};
    for (const TraceCase& c : cases) {
        load_two_groups();
        fresh_streams();
        fDialog = nullptr;
        RunDir d("trace" + std::to_string(c.fields));
        d.write_params(small_params(10, 30, 1, c.scale_lines));
        int kmin, kmax;
        d.run(0, &kmin, &kmax);
        ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
        std::ifstream in(d.file("Tessalyn_Norm_props.txt"));
        std::string line;
        int records = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<double> v;
            double x;
            while (fields >> x)
                v.push_back(x);
            ASSERT_TRUE(fields.eof()) << "unreadable field in: " << line;
            ASSERT_EQ(v.size(), c.fields) << line;
            EXPECT_EQ(v[0], records);
            if (c.fields == 7)
                EXPECT_EQ(v[c.scale_field], 1.5) << line;
            else
                EXPECT_TRUE(v[c.scale_field] > 0.5 && v[c.scale_field] < 2.0) << line;
            for (double f : v)
                EXPECT_TRUE(std::isfinite(f)) << line;
            records++;
        }
        EXPECT_EQ(records, 40);
    }
}

TEST(NormalMixtureEdges, MissingParameterFileRunsWithBuiltInSettingsAndWritesTheFile)
{
    load_ages({42.0}, 3.0);
    fresh_streams();
    fDialog = nullptr;
    RunDir d("missingparams");
    int kmin = 0, kmax = 0;
    testing::internal::CaptureStdout();
    d.run(0, &kmin, &kmax);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    EXPECT_NE(out.find(" File doesn't exist....using hard coded defaults \n"), std::string::npos);
    EXPECT_EQ(lines_of(slurp(d.file("Tessalyn_Norm.txt")))[0], "Max No. of components allowed = 1");
    const std::vector<std::string> p = lines_of(slurp(d.param()));
    ASSERT_EQ(p.size(), 11u);
    EXPECT_EQ(p[0], "BAYESNORM");
    EXPECT_EQ(p[1], "");
    EXPECT_EQ(p[5].substr(0, 5), "0.01 ");
    NormSettings s;
    EXPECT_EQ(ReadNormParameterFile(d.param().c_str(), &s, nullptr, 0), NORM_PARAMS_READ);
    EXPECT_DOUBLE_EQ(s.sigm, 0.2);
}

} // namespace

namespace {

// Lines of the block that follows `header` up to the next line that does not
// start with a digit.
size_t block_length(const std::vector<std::string>& lines, const std::string& header)
{
    size_t i = 0;
    while (i < lines.size() && lines[i] != header)
        i++;
    size_t count = 0;
    for (i++; i < lines.size() && !lines[i].empty() && (std::isdigit(static_cast<unsigned char>(lines[i][0])) ||
                                                        lines[i][0] == '-');
         i++)
        count++;
    return count;
}

struct SizeCase {
    int grains;
    int km;
    size_t grid;
};

TEST(NormalMixtureSizes, ComponentCapAndDensityGridFollowTheNumberOfGrains)
{
    const SizeCase cases[] = {{30, 30, 100}, {100, 50, 100}, {101, 50, 1000}, {120, 50, 1000}};
    fDialog = nullptr;
    for (const SizeCase& c : cases) {
        std::vector<double> ages;
        for (int i = 0; i < c.grains; i++)
            ages.push_back(10.0 + 40.0 * i / (c.grains - 1));
        load_ages(ages, 2.0);
        fresh_streams();
        RunDir d("sizes" + std::to_string(c.grains));
        d.write_params(small_params(2, 4, 1));
        int kmin, kmax;
        d.run(0, &kmin, &kmax);
        ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
        EXPECT_EQ(KM, c.km) << c.grains;
        EXPECT_STREQ(files[c.km - 1].filename, ("Tessalyn_Norm_" + std::to_string(c.km) + ".txt").c_str());
        EXPECT_STREQ(files[0].filename, "Tessalyn_Norm_01.txt");
        const std::vector<std::string> map = lines_of(slurp(d.file("TESSALYN_MAP")));
        EXPECT_EQ(block_length(map, "Density"), c.grid) << c.grains;
        EXPECT_EQ(block_length(map, "Sampled data"), static_cast<size_t>(c.grains));
    }
}

struct CredibleCase {
    int kept;
    bool expected_model;
};

// One grain keeps k = 1 throughout, so the number of monitored samples is the
// number of kept iterations.
TEST(NormalMixtureCredible, ExpectedModelNeedsMoreThan100MonitoredSamples)
{
    const CredibleCase cases[] = {{100, false}, {101, true}};
    fDialog = nullptr;
    for (const CredibleCase& c : cases) {
        load_ages({42.0}, 3.0);
        fresh_streams();
        RunDir d("credible" + std::to_string(c.kept));
        d.write_params(small_params(10, c.kept, 1));
        int kmin, kmax;
        d.run(1, &kmin, &kmax);
        ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
        EXPECT_EQ(d.has("TESSALYN_MON"), c.expected_model) << c.kept;
        const std::string log = slurp(d.file("Tessalyn_Norm.txt"));
        const std::string line = "No of samples for credibles  = " + std::to_string(c.kept);
        EXPECT_NE(log.find(line), std::string::npos);
        EXPECT_EQ(log.find(" Limits for credible intervals") != std::string::npos, c.expected_model);
        if (c.expected_model) {
            EXPECT_NE(log.find("Imax = 98 Imin = 2"), std::string::npos);
            const std::vector<std::string> mon = lines_of(slurp(d.file("TESSALYN_MON")));
            double mean, lo, hi;
            ASSERT_EQ(std::sscanf(mon[1].c_str(), "%lf %lf %lf", &mean, &lo, &hi), 3);
            EXPECT_LE(lo, mean);
            EXPECT_GE(hi, mean);
            EXPECT_EQ(block_length(mon, "Density"), 100u);
            EXPECT_EQ(mon.back(), "END");
        }
    }
}

} // namespace

namespace {

// The number printed after a label in the run log ("Pi acceptance  0.31  42 ...").
std::vector<double> numbers_after(const std::vector<std::string>& log, const std::string& label)
{
    for (const std::string& line : log)
        if (line.rfind(label, 0) == 0) {
            std::vector<double> v;
            std::istringstream in(line.substr(label.size()));
            double d;
            while (in >> d)
                v.push_back(d);
            return v;
        }
    return {};
}

} // namespace

// One group of grains keeps the chain at one component for a good share of
// the sweeps, where the weight stays 1 and nothing is proposed. The weights'
// rate is its accepted count over the sweeps after burn-in that began with
// more than one component, read off the chain lines (the k a sweep begins
// with is the one the previous line ends with; the chain starts at 1).
TEST(NormalMixtureRates, WeightsRateIsAcceptedOverProposedAfterBurnIn)
{
    std::vector<double> ages;
    for (int i = 0; i < 15; i++)
        ages.push_back(50.0 + 2.0 * normal_quantile((i + 0.5) / 15.0));
    load_ages(ages, 3.0);
    fresh_streams();
    RunDir dir("rates");
    const int burn = 100, post = 600;
    dir.write_params(small_params(burn, post, 1));
    fDialog = nullptr;
    int kmin = 0, kmax = 0;
    dir.run(0, &kmin, &kmax);
    ASSERT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    const std::vector<std::string> log = lines_of(slurp(dir.file("Tessalyn_Norm.txt")));
    std::vector<int> k_after(burn + post, -1);
    size_t i = 0;
    while (i < log.size() && log[i] != "No. of components for starting model = 1")
        i++;
    for (i++; i < log.size() && log[i] != "Distribution on no. of components"; i++) {
        int iter, k;
        double ll, lp, scale;
        ASSERT_EQ(std::sscanf(log[i].c_str(), "%d %d %lf %lf %lf", &iter, &k, &ll, &lp, &scale), 5) << log[i];
        k_after.at(iter) = k;
    }
    int proposed = 0, at_one = 0;
    for (int n = burn; n < burn + post; n++) {
        const int k_begin = k_after.at(n - 1);
        ASSERT_GE(k_begin, 1);
        proposed += k_begin > 1 ? 1 : 0;
        at_one += k_begin == 1 ? 1 : 0;
    }
    ASSERT_GT(at_one, post / 10) << "the fixture should hold one component for part of the run";
    ASSERT_GT(proposed, post / 10);
    const std::vector<double> pi = numbers_after(log, "Pi acceptance");
    ASSERT_GE(pi.size(), 2u);
    EXPECT_NEAR(pi[0], pi[1] / proposed, 1e-6) << pi[1] << " accepted of " << proposed;
    const std::vector<double> lambda = numbers_after(log, "lambda acceptance");
    ASSERT_GE(lambda.size(), 2u);
    EXPECT_NEAR(lambda[0], lambda[1] / post, 1e-6);
}
