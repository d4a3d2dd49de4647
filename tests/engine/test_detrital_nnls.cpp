// The non-negative least-squares solver of the catchment-weight fit, driven
// through kmain on the fit's globals as the detrital model drives it.
#include <gtest/gtest.h>

#include <algorithm>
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

void PrintTo(const NnlsCase& c, std::ostream* os) { *os << c.name; }

// Every column of `A` multiplied by `factor`, as a density with another
// normalisation would give it; the weights scale by 1 / factor.
NnlsCase scaled(NnlsCase c, const char* name, float factor)
{
    c.name = name;
    for (auto& row : c.A)
        for (float& v : row) v *= factor;
    for (double& x : c.expected) x /= factor;
    return c;
}

// Four overlapping Gaussian age densities on 201 points, each summing to 1
// as the fit's columns do, and a river mixed from them with the weights
// 0.4, 0.3, 0.2, 0.1: at this scale every gradient is far below 0.001 from
// the first step, so an absolute stop test leaves the start weights.
NnlsCase catchmentOfFourElevations()
{
    const double centre[] = {30, 45, 60, 75}, weight[] = {0.4, 0.3, 0.2, 0.1};
    NnlsCase c{"CatchmentAtTheModelsScale", {}, {}, {0.25f, 0.25f, 0.25f, 0.25f}, {0.4, 0.3, 0.2, 0.1}};
    std::vector<std::vector<double>> columns(4, std::vector<double>(201));
    for (int e = 0; e < 4; e++) {
        double sum = 0;
        for (int i = 0; i < 201; i++) sum += columns[e][i] = std::exp(-0.5 * std::pow((i * 0.5 - centre[e]) / 8.0, 2));
        for (double& v : columns[e]) v /= sum;
    }
    for (int i = 0; i < 201; i++) {
        std::vector<float> row;
        double river = 0;
        for (int e = 0; e < 4; e++) {
            row.push_back(static_cast<float>(columns[e][i]));
            river += weight[e] * static_cast<float>(columns[e][i]);
        }
        c.A.push_back(row);
        c.b.push_back(static_cast<float>(river));
    }
    return c;
}

class NnlsKnownSolutions : public ::testing::TestWithParam<NnlsCase> {};

// Each case's exact constrained minimum, worked out by hand from the
// optimality conditions (A^T (b - A x) = 0 where x > 0, <= 0 where x = 0).
TEST_P(NnlsKnownSolutions, ReachesTheConstrainedMinimum)
{
    const NnlsCase& c = GetParam();
    FitSystemFixture sys(c.A, c.b, c.start);
    const auto r = sys.solve();
    ASSERT_EQ(r.n, static_cast<int>(c.expected.size()));
    double largest = 0;
    for (double x : c.expected) largest = std::max(largest, x);
    for (size_t i = 0; i < c.expected.size(); i++) {
        EXPECT_NEAR(r.x[i], c.expected[i], 2e-6 * largest) << "weight " << i;
        EXPECT_GE(r.x[i], 0.0) << "weight " << i;
    }
    EXPECT_EQ(r.x[c.expected.size()], -99.0) << "wrote past the weights";
    EXPECT_LE(r.mF, r.mI + 1e-12);
}

const NnlsCase kInterior{"Interior", {{1, 0}, {0, 1}, {1, 1}}, {1, 2, 3}, {0.5f, 0.5f}, {1.0, 2.0}};

INSTANTIATE_TEST_SUITE_P(
    DetritalNnls, NnlsKnownSolutions,
    ::testing::Values(
        // Consistent overdetermined system: the exact solution is interior.
        kInterior,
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
                 {0.25, 0.75}},
        // Every column points away from b (A^T b <= 0): all bounds active.
        NnlsCase{"AllBoundsActive", {{1, 0}, {0, 1}, {1, 1}}, {-1, -2, -0.5f}, {0.5f, 0.5f}, {0.0, 0.0}},
        // The third column lies closest to b and is taken first, but b is
        // exactly the first two: the third must leave the solution again.
        NnlsCase{"FirstTakenColumnLeaves",
                 {{1, 0, 0.6f}, {0, 1, 0.6f}, {0, 0, 0.2f}},
                 {1, 1, 0},
                 {0.1f, 0.1f, 0.1f},
                 {1.0, 1.0, 0.0}},
        // b = (1, 1, 1, -0.5) against columns (1, 0, 0, 0), (0, 1, 1, 0)
        // and (1, 1, 0, 1): unbounded, the third weight would be negative;
        // bounded, it is 0 (its dual -0.5) and the first two fit b but for
        // its last entry.
        NnlsCase{"OneOfThreeActive",
                 {{1, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}},
                 {1, 1, 1, -0.5f},
                 {1, 1, 1},
                 {1.0, 1.0, 0.0}},
        // A zero start takes the same path: the answer hangs on no start.
        NnlsCase{"ZeroStart", {{1, 0}, {0, 1}}, {1, 1}, {0, 0}, {1.0, 1.0}},
        // The same system at the scale of a density on a fine grid, and at
        // a large one: the stop test follows the problem's scale.
        scaled(kInterior, "InteriorScaledDown", 1e-4f), scaled(kInterior, "InteriorScaledUp", 1e4f),
        catchmentOfFourElevations()),
    [](const ::testing::TestParamInfo<NnlsCase>& info) { return std::string(info.param.name); });

TEST(DetritalNnls, NothingToFitGivesNoWeightAndItsResidual)
{
    // b = 0: the least residual is 0 at x = 0, whatever the start.
    FitSystemFixture sys({{1, 0}, {0, 1}}, {0, 0}, {0.5f, 0.25f});
    const auto r = sys.solve();
    ASSERT_EQ(r.n, 2);
    EXPECT_EQ(r.x[0], 0.0);
    EXPECT_EQ(r.x[1], 0.0);
    EXPECT_EQ(r.its, 0) << "optimal before any column enters";
    EXPECT_NEAR(r.mI, std::sqrt(0.25 + 0.0625), 1e-12) << "the residual at the start";
    EXPECT_EQ(r.mF, 0.0);
}

TEST(DetritalNnls, ParallelColumnsShareNoMoreThanOneWeight)
{
    // Two identical columns: b is fitted by one of them; the other cannot
    // enter (it depends on the first) and the solver still ends.
    FitSystemFixture sys({{1, 1}, {2, 2}}, {2, 4}, {0.5f, 0.5f});
    const auto r = sys.solve();
    EXPECT_NEAR(r.x[0] + r.x[1], 2.0, 1e-9);
    EXPECT_TRUE(r.x[0] == 0.0 || r.x[1] == 0.0);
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
