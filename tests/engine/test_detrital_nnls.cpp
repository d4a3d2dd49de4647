// The non-negative least-squares solver of the catchment-weight fit, driven
// through kmain on the fit's globals as the detrital model drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "detrital.h"

namespace {

// Holds one small system in the globals kmain reads and puts the previous
// pointers back afterwards.
class FitSystemFixture {
public:
    FitSystemFixture(const std::vector<std::vector<float>>& A, const std::vector<float>& b,
                     const std::vector<float>& start)
        : rows_(A), b_(b), x0_(start)
    {
        saved_ = {Ain, bin, xinitial, In_NdataDet, In_N_Hypsometry};
        for (auto& r : rows_) ptrs_.push_back(r.data());
        Ain = ptrs_.data();
        bin = b_.data();
        xinitial = x0_.data();
        In_NdataDet = static_cast<int>(rows_.size());
        In_N_Hypsometry = static_cast<int>(x0_.size());
    }
    ~FitSystemFixture()
    {
        Ain = saved_.A;
        bin = saved_.b;
        xinitial = saved_.x;
        In_NdataDet = saved_.rows;
        In_N_Hypsometry = saved_.cols;
    }

    struct Result {
        int n = 0, its = 0;
        double mI = 0, mF = 0;
        std::vector<double> x;
    };
    Result solve()
    {
        Result r;
        r.x.assign(x0_.size() + 1, -99.0);  // one guard entry past the weights
        kmain(&r.n, r.x.data(), &r.mI, &r.mF, &r.its);
        return r;
    }

private:
    struct Saved {
        float** A;
        float* b;
        float* x;
        int rows, cols;
    } saved_{};
    std::vector<std::vector<float>> rows_;
    std::vector<float*> ptrs_;
    std::vector<float> b_, x0_;
};

struct NnlsCase {
    const char* name;
    std::vector<std::vector<float>> A;
    std::vector<float> b;
    std::vector<float> start;
    std::vector<double> expected;
};

class NnlsKnownSolutions : public ::testing::TestWithParam<NnlsCase> {};

TEST_P(NnlsKnownSolutions, ReachesTheConstrainedMinimum)
{
    const NnlsCase& c = GetParam();
    FitSystemFixture sys(c.A, c.b, c.start);
    const auto r = sys.solve();
    ASSERT_EQ(r.n, static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); i++) {
        EXPECT_NEAR(r.x[i], c.expected[i], 5e-3) << "weight " << i;
        EXPECT_GE(r.x[i], 0.0) << "weight " << i;
    }
    EXPECT_EQ(r.x[c.expected.size()], -99.0) << "wrote past the weights";
    EXPECT_LE(r.mF, r.mI + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    DetritalNnls, NnlsKnownSolutions,
    ::testing::Values(
        // Consistent overdetermined system: the exact solution is interior.
        NnlsCase{"Interior", {{1, 0}, {0, 1}, {1, 1}}, {1, 2, 3}, {0.5f, 0.5f}, {1.0, 2.0}},
        // Unconstrained minimum (1, -1); with y >= 0 the bound is active and x = 0.5.
        NnlsCase{"ActiveBound", {{1, 0}, {0, 1}, {1, 1}}, {1, -1, 0}, {0.5f, 0.5f}, {0.5, 0.0}},
        // Identity: the solution is b with its negative entries cut to 0.
        NnlsCase{"IdentityClipsNegatives",
                 {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                 {0.3f, -0.4f, 0.7f},
                 {0.2f, 0.2f, 0.2f},
                 {0.3, 0.0, 0.7}},
        // Mixture recovery as in the catchment fit: two normalised columns,
        // observed = 0.25 col0 + 0.75 col1.
        NnlsCase{"MixtureOfDistributions",
                 {{0.5f, 0.0f}, {0.5f, 0.25f}, {0.0f, 0.75f}},
                 {0.125f, 0.3125f, 0.5625f},
                 {0.5f, 0.5f},
                 {0.25, 0.75}}),
    [](const ::testing::TestParamInfo<NnlsCase>& info) { return std::string(info.param.name); });

TEST(DetritalNnls, ZeroStartNeverMovesAndRunsToTheIterationLimit)
{
    FitSystemFixture sys({{1, 0}, {0, 1}}, {1, 1}, {0, 0});
    const auto r = sys.solve();
    ASSERT_EQ(r.n, 2);
    EXPECT_EQ(r.x[0], 0.0);
    EXPECT_EQ(r.x[1], 0.0);
    EXPECT_EQ(r.its, 501);  // iterations 0..501
    EXPECT_NEAR(r.mI, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(r.mF, r.mI, 1e-12);
}

TEST(DetritalNnls, StopsEarlyOnceTheProjectedGradientIsSmall)
{
    // Starting at the solution of an identity system, the gradient test fires
    // in iteration 0 and the solver stops there.
    FitSystemFixture sys({{1, 0}, {0, 1}}, {0.5f, 0.25f}, {0.5f, 0.25f});
    const auto r = sys.solve();
    EXPECT_EQ(r.its, 0);
    EXPECT_NEAR(r.x[0], 0.5, 1e-9);
    EXPECT_NEAR(r.x[1], 0.25, 1e-9);
    EXPECT_NEAR(r.mF, 0.0, 1e-9);
}

TEST(DetritalNnls, DenseMatrixProductsAndUnsupportedOperations)
{
    nsNNLS::denseMatrix A(2, 3);
    const double v[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (size_t i = 0; i < 2; i++)
        for (size_t j = 0; j < 3; j++) A.set(i, j, v[i][j]);
    nsNNLS::vector x(3), y(2), r2(2), r3(3);
    for (size_t j = 0; j < 3; j++) x.set(j, 1.0 + j);
    y.set(0, 1.0);
    y.set(1, -1.0);
    A.dot(false, &x, &r2);
    EXPECT_DOUBLE_EQ(r2.get(0), 14.0);
    EXPECT_DOUBLE_EQ(r2.get(1), 32.0);
    A.dot(true, &y, &r3);
    EXPECT_DOUBLE_EQ(r3.get(0), -3.0);
    EXPECT_DOUBLE_EQ(r3.get(1), -3.0);
    EXPECT_DOUBLE_EQ(r3.get(2), -3.0);
    EXPECT_EQ(A.memoryUsage(), 6 * sizeof(double));
    EXPECT_EQ(A.get_row(0, &x), -1);
    EXPECT_EQ(A.norm(2.0), -1.0);
}

}  // namespace
