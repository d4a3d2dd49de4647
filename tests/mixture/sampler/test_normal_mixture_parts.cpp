// Routines of the normal-mixture sampler tested on their own: the shared
// rescaling, sorting and bounded insertion, the likelihood and priors, and
// the parameter file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mix_random.h"
#include "mixture_test_files.h"
#include "normal_mixture.h"

namespace fs = std::filesystem;

namespace {

std::string fixture(const char* name) { return mixture_fixture(name); }

class ScratchDir {
public:
    explicit ScratchDir(const char* tag)
    {
        path_ = fs::temp_directory_path() / ("normparts_" + std::to_string(::getpid()) + "_" + tag);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }
    void write(const char* name, const std::string& text) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << text;
    }

private:
    fs::path path_;
};

// --- Bounded insertion and sorting ---------------------------------------------

struct InsertCase {
    bool low;
    float start[4];
    float value;
    float expected[4];
};

TEST(NormalSharedSorting, BoundedInsertionKeepsTheListSortedAndDropsTheFarEnd)
{
    const InsertCase cases[] = {
        {true, {1, 2, 3, 4}, 0.5f, {0.5f, 1, 2, 3}},
        {true, {1, 2, 3, 4}, 2.0f, {1, 2, 2, 3}},
        {true, {1, 2, 3, 4}, 3.5f, {1, 2, 3, 3.5f}},
        {true, {1, 2, 3, 4}, 1.5f, {1, 1.5f, 2, 3}},
        {false, {1, 2, 3, 4}, 5.0f, {2, 3, 4, 5}},
        {false, {1, 2, 3, 4}, 2.5f, {2, 2.5f, 3, 4}},
        {false, {1, 2, 3, 4}, 1.5f, {1.5f, 2, 3, 4}},
        {false, {1, 2, 3, 4}, 3.0f, {2, 3, 3, 4}},
    };
    for (const InsertCase& c : cases) {
        float x[5] = {-99, c.start[0], c.start[1], c.start[2], c.start[3]};
        if (c.low)
            velksortlow(4, x, c.value);
        else
            velksorthigh(4, x, c.value);
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(x[i + 1], c.expected[i]) << (c.low ? "low " : "high ") << c.value << " at " << i + 1;
    }
}

TEST(NormalSharedSorting, BoundedListsTrackTheExtremesOfAStream)
{
    // Feed 500 values; the lists must end as the 7 smallest and 7 largest.
    const int NX = 7;
    std::vector<float> all;
    float lo[NX + 1], hi[NX + 1];
    for (int i = 0; i < 500; i++) {
        const float v = static_cast<float>(std::fmod(i * 37.31, 101.7));
        all.push_back(v);
        if (i < NX) {
            lo[i + 1] = hi[i + 1] = v;
            if (i == NX - 1) {
                k1sort(NX, lo);
                k1sort(NX, hi);
            }
            continue;
        }
        if (v < lo[NX])
            velksortlow(NX, lo, v);
        if (v > hi[1])
            velksorthigh(NX, hi, v);
    }
    std::sort(all.begin(), all.end());
    for (int i = 0; i < NX; i++) {
        EXPECT_FLOAT_EQ(lo[i + 1], all[i]);
        EXPECT_FLOAT_EQ(hi[i + 1], all[all.size() - NX + i]);
    }
}

TEST(NormalSharedSorting, SortKeepsStorageOrderForEqualMeans)
{
    double mu[5] = {0.4, 0.1, 0.4, 0.1, 0.2};
    int order[5];
    sort(mu, order, 5);
    const int expected[5] = {1, 3, 4, 0, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(order[i], expected[i]);

    double lam[5] = {1, 2, 3, 4, 5}, pi[5] = {.1, .2, .3, .25, .15}, muc[5], lac[5], vc[5];
    mode_permuteNORM(mu, lam, pi, muc, lac, vc, 5);
    EXPECT_DOUBLE_EQ(lac[0], 2);
    EXPECT_DOUBLE_EQ(lac[1], 4);
    EXPECT_DOUBLE_EQ(vc[4], .3);
    EXPECT_DOUBLE_EQ(mu[0], 0.4); // inputs unchanged
}

TEST(NormalSharedSorting, HeapsortSortsFromIndexOneAndLeavesIndexZero)
{
    float ra[8] = {-5, 9, 3, 7, 1, 8, 2, 3};
    k1sort(7, ra);
    const float expected[8] = {-5, 1, 2, 3, 3, 7, 8, 9};
    for (int i = 0; i < 8; i++)
        EXPECT_FLOAT_EQ(ra[i], expected[i]);
}

TEST(NormalSharedRescaling, MaxminAndTheTransformsRoundTrip)
{
    double v[4] = {3, -1, 7, 7};
    EXPECT_EQ(maxmin(v, 4, 1), 7);
    EXPECT_EQ(maxmin(v, 4, 0), -1);
    EXPECT_EQ(maxmin(v, 1, 0), 3);

    double y[3] = {10, 25, 40}, e[3] = {1, 2, 3};
    forward_transform_data(3, y, e, 1.0, 50.0, 0.0);
    EXPECT_DOUBLE_EQ(y[1], 0.5);
    EXPECT_DOUBLE_EQ(e[2], 0.06);
    reverse_transform_data(3, y, e, 1.0, 50.0, 0.0, 0);
    EXPECT_DOUBLE_EQ(y[2], 40);
    EXPECT_DOUBLE_EQ(e[2], 0.06); // spreads only with ii > 0
    reverse_transform_data(3, y, e, 1.0, 50.0, 0.0, 1);
    EXPECT_NEAR(e[2], 3.0, 1e-12);
}

// --- Likelihood and priors --------------------------------------------------------

TEST(NormalModelScores, HandComputedLikelihoodAndPriors)
{
    R = 2;
    double mat[2 * MIX_MAX_COMPONENTS] = {};
    mat[0] = 0.5;
    mat[1] = 2.0;
    mat[MIX_MAX_COMPONENTS + 0] = 0.0;
    mat[MIX_MAX_COMPONENTS + 1] = 0.0;
    double w[2] = {0.25, 0.75};
    const double expected_like = std::log(1e-29 + 0.125 + 1.5) + std::log(1e-29);
    EXPECT_NEAR(like2NORM(w, 2, 1, mat), expected_like, 1e-12);
    double unnormalised[2] = {1.0, 3.0};
    EXPECT_NEAR(like2NORM(unnormalised, 2, 0, mat), expected_like, 1e-12);

    double mu[2] = {0.2, 0.9}, lam[2] = {4.0, 9.0};
    EXPECT_NEAR(primea(mu, 0.5, 2.0, 2), std::log(2.0) - 2 * 0.918938533 - (0.09 + 0.16), 1e-12);
    EXPECT_NEAR(prila(lam, 2.0, 0.5, 2), 2 * (2 * std::log(0.5)) + std::log(4.0) - 2.0 + std::log(9.0) - 4.5,
                1e-12);
    EXPECT_NEAR(prilaKG(lam, 0.3, 0.1, 2), -2 * std::log(0.2), 1e-12);
    double pi2[2] = {0.3, 0.7};
    EXPECT_NEAR(priorp(pi2, 1.0, 2), std::log(0.21), 1e-12);
    double pi1[1] = {1.0};
    EXPECT_EQ(priorp(pi1, 1.0, 1), 0.0);

    double like = -3.0;
    SIGMA_BOUND = 0;
    EXPECT_NEAR(logpost(mu, lam, pi2, 0.5, &like, 0.5, 2.0, 2.0, 0.2, 10.0, 1.0, 2, 0.3, 0.1),
                primea(mu, 0.5, 2.0, 2) + prila(lam, 2.0, 0.5, 2) + gammadens(0.5, 0.2, 10.0) + std::log(0.21) - 3.0,
                1e-12);
    SIGMA_BOUND = 1;
    EXPECT_NEAR(logpost(mu, lam, pi2, 0.5, &like, 0.5, 2.0, 2.0, 0.2, 10.0, 1.0, 2, 0.3, 0.1),
                primea(mu, 0.5, 2.0, 2) - 2 * std::log(0.2) + std::log(0.21) - 3.0, 1e-12);
    SIGMA_BOUND = 0;
}

TEST(NormalModelScores, ColumnDensityIsCutBeyondExponent302)
{
    EXPECT_NEAR(normal_column_density(0.5, 0.5, 4.0), 0.39894228 * 2.0, 1e-15);
    EXPECT_EQ(normal_column_density(25.0, 0.0, 1.0), 0.0); // q = 312.5
    EXPECT_GT(normal_column_density(24.0, 0.0, 1.0), 0.0);  // q = 288
}

// --- Parameter file -------------------------------------------------------------

TEST(NormalParameterFile, ReadsSampledScaleAndBoundsInAscendingOrder)
{
    NormSettings s;
    char msg[256];
    ASSERT_EQ(ReadNormParameterFile(fixture("normprevious_sampled.txt").c_str(), &s, msg, sizeof msg),
              NORM_PARAMS_READ)
        << msg;
    EXPECT_STREQ(s.fn, "/data/two_groups.txt\n");
    EXPECT_DOUBLE_EQ(s.escale, -1.0);
    EXPECT_DOUBLE_EQ(s.alpha_min, 0.5);
    EXPECT_DOUBLE_EQ(s.alpha_max, 2.0);
    EXPECT_DOUBLE_EQ(s.sig_alpha, 0.1);
    EXPECT_EQ(s.sigma_bound, 1);
    EXPECT_DOUBLE_EQ(s.sigma_min, 5.0);
    EXPECT_DOUBLE_EQ(s.sigma_max, 20.0);
    EXPECT_DOUBLE_EQ(s.sigmu, 0.1);
    EXPECT_DOUBLE_EQ(s.sigm1, 0.03);
    EXPECT_EQ(s.buin, 500);
    EXPECT_EQ(s.post, 1000);
    EXPECT_EQ(s.thin, 5);
}

TEST(NormalParameterFile, MissingFileGivesTheBuiltInProposalScales)
{
    NormSettings s;
    EXPECT_EQ(ReadNormParameterFile("/nonexistent/normprevious.txt", &s, nullptr, 0), NORM_PARAMS_MISSING);
    EXPECT_DOUBLE_EQ(s.sigmu, 0.01);
    EXPECT_DOUBLE_EQ(s.sigpi, 0.02);
    EXPECT_DOUBLE_EQ(s.sigl, 0.01);
    EXPECT_DOUBLE_EQ(s.sigm, 0.2);
    EXPECT_DOUBLE_EQ(s.sigm1, 0.04);
    EXPECT_DOUBLE_EQ(s.sig_alpha, 0.1);
    EXPECT_GE(s.thin, 1);
}

TEST(NormalParameterFile, WriteThenReadGivesTheSameSettingsAndTheRatesColumn)
{
    ScratchDir dir("roundtrip");
    NormSettings in;
    ASSERT_EQ(ReadNormParameterFile(fixture("normprevious_sampled.txt").c_str(), &in, nullptr, 0), NORM_PARAMS_READ);
    const double rates[6] = {0.25, 0.5, 0.125, 0.75, 0.0625, 1.0};
    const std::string path = dir.file("normprevious.txt");
    ASSERT_EQ(WriteNormParameterFile(path.c_str(), &in, rates), 0);
    EXPECT_EQ(slurp(path), "BAYESNORM\n/data/two_groups.txt\n-1\n0.5 2\n0.1 0.25\n1\n5 20\n"
                           "0.1 0.5\n0.2 0.125\n0.3 0.75\n0.15 0.0625\n0.03 1\n500 1000 5\n");
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    NormSettings back;
    ASSERT_EQ(ReadNormParameterFile(path.c_str(), &back, nullptr, 0), NORM_PARAMS_READ);
    EXPECT_STREQ(back.fn, in.fn);
    EXPECT_EQ(back.escale, in.escale);
    EXPECT_EQ(back.alpha_min, in.alpha_min);
    EXPECT_EQ(back.sigma_max, in.sigma_max);
    EXPECT_EQ(back.sigl, in.sigl);
    EXPECT_EQ(back.buin, in.buin);
    EXPECT_EQ(back.post, in.post);
    EXPECT_EQ(back.thin, in.thin);
}

TEST(NormalParameterFile, FixedScaleWritesNoScaleLinesAndTheIntegerLine)
{
    ScratchDir dir("fixed");
    NormSettings s;
    ASSERT_EQ(ReadNormParameterFile(fixture("normprevious_fixed.txt").c_str(), &s, nullptr, 0), NORM_PARAMS_READ);
    const double rates[6] = {0, 0.5, 0.5, 0.5, 0.5, 0.5};
    const std::string path = dir.file("p.txt");
    ASSERT_EQ(WriteNormParameterFile(path.c_str(), &s, rates), 0);
    EXPECT_EQ(slurp(path), "BAYESNORM\n/data/two_groups.txt\n1\n0\n0\n0.1 0.5\n0.2 0.5\n0.3 0.5\n0.15 0.5\n"
                           "0.03 0.5\n2000 6000 10\n");
}

TEST(NormalParameterFile, LongDataLineIsCutButTheFieldsAfterItStillRead)
{
    ScratchDir dir("longline");
    dir.write("p.txt", "BAYESNORM\n" + std::string(150, 'd') + "\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n");
    NormSettings s;
    ASSERT_EQ(ReadNormParameterFile(dir.file("p.txt").c_str(), &s, nullptr, 0), NORM_PARAMS_READ);
    EXPECT_EQ(std::string(s.fn), std::string(98, 'd') + "\n");
    EXPECT_EQ(s.post, 2);
}

struct MalformedCase {
    const char* body; // lines after the header and data line
    const char* expect; // text the message must contain after "<file>, "
};

TEST(NormalParameterFile, MalformedFieldIsReportedWithFileAndLine)
{
    const MalformedCase cases[] = {
        {"abc\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 3: expected a number for the error scale"},
        {"1\n0\n0\n0.1 0\n0.2 x\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 7: expected a number for the precision acceptance"},
        {"1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2\n", "line 11: the file ends before the thinning"},
        {"1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 0\n", "line 11: the thinning must be at least 1"},
        {"1\n1.5\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 4: expected an integer for the sigma-range flag"},
        {"-1\n2 2\n0.1 0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 4: the error-scale bounds"},
        {"1\n1\n5 5\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 5: the sigma bounds"},
        {"0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 3: the error scale must be a non-zero"},
        {"1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n-4 2 1\n", "line 11: the burn-in must not be negative"},
        // Settings no run can use: the chain would draw for ever or fill its outputs with NaN.
        {"-1\n0.5 inf\n0.1 0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n",
         "line 4: expected a number for the upper error-scale bound"},
        {"-1\n0.5 1e308\n0.1 0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 4: the error-scale bounds"},
        {"-1\n0.5 2\n-0.01 0\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n",
         "line 5: the error-scale proposal must be 0 or positive"},
        {"1e308\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 3: the error scale must be a non-zero"},
        {"1\n1\n5 1e308\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 5: the sigma bounds"},
        {"1\n2\n5 10\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 4: the sigma-range flag must be 0 or 1"},
        {"1\n0\n0\n1e300 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 6: a proposal scale must be at most 1e6"},
        {"0x1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 1\n", "line 3: expected a number for the error scale"},
    };
    ScratchDir dir("malformed");
    for (const MalformedCase& c : cases) {
        dir.write("normprevious.txt", std::string("BAYESNORM\n/data/x.txt\n") + c.body);
        const std::string path = dir.file("normprevious.txt");
        NormSettings s;
        char msg[512];
        EXPECT_EQ(ReadNormParameterFile(path.c_str(), &s, msg, sizeof msg), NORM_PARAMS_MALFORMED) << c.expect;
        EXPECT_NE(std::string(msg).find(path + ", " + c.expect), std::string::npos) << msg;
    }
    // A NUL byte would cut the burn-in short (1000 read as 1).
    const std::string body = "BAYESNORM\n/data/x.txt\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1";
    dir.write("normprevious.txt", body + std::string(1, '\0') + "000 2 1\n");
    NormSettings s;
    char msg[512];
    EXPECT_EQ(ReadNormParameterFile(dir.file("normprevious.txt").c_str(), &s, msg, sizeof msg),
              NORM_PARAMS_MALFORMED);
    EXPECT_EQ(std::string(msg),
              dir.file("normprevious.txt") + ", line 11: holds a NUL byte: the file is damaged or is not a text file");
}

} // namespace
