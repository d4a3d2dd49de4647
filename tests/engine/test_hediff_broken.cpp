// Age range of broken crystals: the Monte Carlo cap integral and the
// predicted age of fragments with one or no termination.
#include "hediff.h"
#include "hediff_models.h"
#include "hediff_stepheat.h"
#include "random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kNodes = 50;

// Mean of f(rho) over the part of the unit sphere with x in [h, 1], by
// quadrature over x and the disc radius s (rho^2 = x^2 + s^2).
template <typename F>
double cap_average(double h, F f)
{
    const int nx = 400, ns = 400;
    double content = 0.0, volume = 0.0;
    for (int i = 0; i < nx; i++) {
        const double x = h + (1.0 - h) * (i + 0.5) / nx;
        const double smax = std::sqrt(std::fmax(0.0, 1.0 - x * x));
        for (int j = 0; j < ns; j++) {
            const double s = smax * (j + 0.5) / ns;
            const double w = 2.0 * kPi * s * (smax / ns) * ((1.0 - h) / nx);
            content += w * f(std::sqrt(x * x + s * s));
            volume += w;
        }
    }
    return content / volume;
}

TEST(BrokenCrystalMonteCarlo, UniformProfileHasItsOwnMean)
{
    std::vector<double> profile(kNodes + 1, 2.5);
    double mean = 0.0, spread = 1.0;
    for (const double h : {0.0, 0.3, 0.95}) {
        Do_MC_Integration(&mean, &spread, kNodes, profile.data(), 1.0 - h, h);
        EXPECT_DOUBLE_EQ(mean, 2.5) << "height " << h;
        EXPECT_DOUBLE_EQ(spread, 0.0) << "height " << h;
    }
    // No point of an empty slab lies inside the sphere.
    Do_MC_Integration(&mean, &spread, kNodes, profile.data(), 0.0, 1.0);
    EXPECT_EQ(mean, 0.0);
}

TEST(BrokenCrystalMonteCarlo, RadialProfileMatchesQuadrature)
{
    std::vector<double> profile(kNodes + 1);
    for (int i = 0; i <= kNodes; i++) {
        const double rho = static_cast<double>(i) / kNodes;
        profile[i] = 1.0 - rho * rho;  // a diffused sphere
    }
    for (const double h : {0.0, 0.5, 0.8}) {
        double mean = 0.0, spread = 0.0;
        Do_MC_Integration(&mean, &spread, kNodes, profile.data(), 1.0 - h, h);
        const double exact = cap_average(h, [](double rho) { return 1.0 - rho * rho; });
        EXPECT_NEAR(mean, exact, 0.02) << "height " << h;
        EXPECT_GT(spread, 0.0);
        EXPECT_LT(spread, 0.01);
    }
}

TEST(BrokenCrystalMonteCarlo, RepeatsWhateverDrewBefore)
{
    std::vector<double> profile(kNodes + 1);
    for (int i = 0; i <= kNodes; i++) profile[i] = std::cos(0.5 * kPi * i / kNodes);
    double first = 0.0, second = 0.0, spread = 0.0;
    Do_MC_Integration(&first, &spread, kNodes, profile.data(), 0.6, 0.4);
    long other = 17;
    for (int i = 0; i < 1234; i++) ran3(&other);
    Do_MC_Integration(&second, &spread, kNodes, profile.data(), 0.6, 0.4);
    EXPECT_EQ(first, second);
    EXPECT_EQ(SEED, 1L);
}

// A grain with a spherical profile (caps) and a cylinder profile (prism);
// production 1 over 1 Myr, so that an age is the mean concentration in Ma.
class BrokenFragment : public ::testing::Test {
protected:
    static constexpr int s = 7, a = 3;
    void SetUp() override
    {
        saved_ = {GEN_SYNTHETIC, NoPlotData, ForwardCalculation};
        GEN_SYNTHETIC = NoPlotData = ForwardCalculation = 0;
        BrokenCrystalSize[s][a][3] = 0.0f;
        // No parents: a fragment's age is its retained fraction of the span.
        SetHeAgeParents(0.0, 0.0, 0.0, 0.0);
        for (int i = 0; i <= kNodes; i++) {
            r_[i] = rmax_ * i / kNodes;
            sphere_[i] = 0.6;
            cyl_[i] = 0.9;
        }
        IX = 11, IY = 22, IZ = 33;
    }
    void TearDown() override
    {
        GEN_SYNTHETIC = saved_[0];
        NoPlotData = saved_[1];
        ForwardCalculation = saved_[2];
        MHe_obs[a][3][s] = MHe_obs[a][4][s] = 0.0f;
        BrokenCrystalSize[s][a][3] = 0.0f;
    }
    void observe(double age, double error)
    {
        MHe_obs[a][3][s] = static_cast<float>(age);
        MHe_obs[a][4][s] = static_cast<float>(error);
    }
    float one_termination(double length, float fullLength = 0.0f)
    {
        float age = -1.0f;
        full_ = fullLength;
        GetAgeRange1T(kNodes, s, a, length, r_, sphere_, cyl_, rmax_, secmy, sphereMean_, 1.0, &age, &full_);
        return age;
    }
    float no_termination(double length)
    {
        float age = -1.0f;
        full_ = 0.0f;
        GetAgeRange0T(kNodes, s, a, length, r_, sphere_, cyl_, rmax_, secmy, sphereMean_, 1.0, &age, &full_);
        return age;
    }
    // Mean of a hemisphere (0.6) and a cylinder piece of length L (0.9).
    double hemisphere_and_cylinder(double L) const
    {
        const double Vh = 2.0 * kPi / 3.0, Vc = kPi * L / rmax_;
        return (0.6 * Vh + 0.9 * Vc) / (Vh + Vc);
    }
    double rmax_ = 50e-6;
    double sphereMean_ = 0.6;
    double r_[kNodes + 1], sphere_[kNodes + 1], cyl_[kNodes + 1];
    float full_ = 0.0f;
    std::vector<int> saved_;
};

TEST_F(BrokenFragment, LengthOfOneRadiusGetsTheHemisphereAge)
{
    observe(0.0, 0.01);  // below any range: the lower bound is predicted
    EXPECT_FLOAT_EQ(one_termination(rmax_), 0.6f);
    EXPECT_FLOAT_EQ(full_, static_cast<float>(6.0 * rmax_));
}

TEST_F(BrokenFragment, ObservedAgeOutsideTheRangeGetsTheNearestBound)
{
    const double L = 4.0 * rmax_;  // Ltotal = 3 L, cylinder 10 R
    const double top = hemisphere_and_cylinder(3.0 * L - 2.0 * rmax_);
    const double bottom = hemisphere_and_cylinder(L - rmax_);
    struct Case {
        double observed;
        double expected;
    };
    for (const Case c : {Case{5.0, top}, Case{0.1, bottom}}) {
        observe(c.observed, 0.01);
        EXPECT_NEAR(one_termination(L), c.expected, 1e-6) << "observed " << c.observed;
        EXPECT_FLOAT_EQ(full_, static_cast<float>(3.0 * L));
    }
    // Zero terminations: the top is the infinite cylinder.
    observe(5.0, 0.01);
    EXPECT_NEAR(no_termination(L), 0.9, 1e-6);
}

TEST_F(BrokenFragment, ObservedAgeInsideTheRangeIsPerturbedReproducibly)
{
    const double L = 4.0 * rmax_;
    observe(0.86, 0.02);  // the range is about 0.846 to 0.881
    IX = 5, IY = 6, IZ = 7;
    const float first = one_termination(L);
    IX = 5, IY = 6, IZ = 7;
    const float second = one_termination(L);
    EXPECT_EQ(first, second);
    EXPECT_NEAR(first, 0.86, 4 * 0.5 * 0.02);
    EXPECT_NE(first, 0.86f);
}

TEST_F(BrokenFragment, ShortFragmentTipIsIntegratedTheSameEveryCall)
{
    // A tip shorter than the radius: its mean comes from the Monte Carlo
    // integral of a profile that falls towards the rim.
    for (int i = 0; i <= kNodes; i++) sphere_[i] = 1.0 - std::pow(static_cast<double>(i) / kNodes, 2);
    sphereMean_ = 0.4;
    observe(0.0, 0.01);
    const float first = one_termination(0.3 * rmax_);
    long other = 99;
    ran3(&other);
    const float second = one_termination(0.3 * rmax_);
    EXPECT_EQ(first, second);
    const double exact = cap_average(0.7, [](double rho) { return 1.0 - rho * rho; });
    EXPECT_NEAR(first, exact, 0.02);
}

TEST_F(BrokenFragment, GivenFullLengthIsKeptForTheNextCall)
{
    const double L = 3.0 * rmax_;
    observe(0.0, 0.01);
    const float given = -800.0f;  // um
    const float age = one_termination(L, given);
    EXPECT_EQ(full_, given);
    // The capsule is 800 um long: the lower bound uses its 700 um cylinder
    // only through the fragment's own piece.
    EXPECT_NEAR(age, hemisphere_and_cylinder(L - rmax_), 1e-6);
    // Inside the range a given length still predicts the lower bound.
    observe(0.85, 0.01);  // inside the range 0.825 to 0.886
    EXPECT_NEAR(one_termination(L, given), hemisphere_and_cylinder(L - rmax_), 1e-6);
}

TEST_F(BrokenFragment, CylinderMeanWeighsTheCrossSection)
{
    for (int i = 0; i <= kNodes; i++) {
        const double rho = static_cast<double>(i) / kNodes;
        cyl_[i] = 1.0 - rho * rho;  // mean over the disc: 1/2
    }
    observe(5.0, 0.01);
    EXPECT_NEAR(no_termination(4.0 * rmax_), 0.5, 1e-12);
}

TEST_F(BrokenFragment, PiecesOfTheCrystalTakeTheirVolumeShares)
{
    // Uniform profiles make every Monte Carlo mean exact, so each piece's
    // age is its volume-weighted mean of 0.6 (caps) and 0.9 (cylinder).
    const double R = rmax_, L = 4.0 * R;  // capsule 12 R: caps [0, R], [11 R, 12 R]
    const double Vh = 2.0 * kPi / 3.0;
    auto cap = [](double h) { return kPi / 3.0 * h * h * (3.0 - h); };
    auto cyl = [R](double len) { return kPi * len / R; };
    struct Case {
        double offsetUm;
        double length;
        double expected;
    };
    const Case cases[] = {
        // From the tip into the cylinder: one hemisphere and 3 R of cylinder.
        {0.0, L, (0.6 * Vh + 0.9 * cyl(3 * R)) / (Vh + cyl(3 * R))},
        // Inside the first cap, 0.2 R to 0.7 R.
        {0.2 * R * 1e6, 0.5 * R, 0.6},
        // Starting in the cap at 0.5 R, ending in the cylinder at 4.5 R.
        {0.5 * R * 1e6, L, (0.6 * (Vh - cap(0.5)) + 0.9 * cyl(3.5 * R)) / (Vh - cap(0.5) + cyl(3.5 * R))},
        // Wholly in the cylinder.
        {3.0 * R * 1e6, L, 0.9},
        // From the cylinder at 9 R into the second cap, ending 0.5 R past its base.
        {9.0 * R * 1e6, 2.5 * R,
         (0.6 * (Vh - cap(0.5)) + 0.9 * cyl(2 * R)) / (Vh - cap(0.5) + cyl(2 * R))},
        // Inside the second cap.
        {11.2 * R * 1e6, 0.5 * R, 0.6},
        // Past the tip: slid back to end at the tip (8 R of cylinder and a hemisphere).
        {5.0 * R * 1e6, 9.0 * R, (0.6 * Vh + 0.9 * cyl(8 * R)) / (Vh + cyl(8 * R))},
    };
    observe(0.0, 0.01);
    for (const Case& c : cases) {
        BrokenCrystalSize[s][a][3] = static_cast<float>(c.offsetUm);
        full_ = -static_cast<float>(12.0 * R * 1e6);
        float age = -1.0f;
        GetAgeRange0T(kNodes, s, a, c.length, r_, sphere_, cyl_, rmax_, secmy, 0.6, 1.0, &age, &full_);
        EXPECT_NEAR(age, c.expected, 2e-6) << "offset " << c.offsetUm << " length " << c.length;
    }
}

TEST_F(BrokenFragment, BothEndsInTheCylinderGiveASingleAge)
{
    observe(0.0, 0.01);
    BrokenCrystalSize[s][a][3] = static_cast<float>(3.0 * rmax_ * 1e6);
    EXPECT_NEAR(no_termination(2.0 * rmax_), 0.9, 1e-6);
    observe(0.9, 0.01);
    const float inside = no_termination(2.0 * rmax_);
    EXPECT_NEAR(inside, 0.9, 4 * 0.5 * 0.01);
}

TEST_F(BrokenFragment, SyntheticRunDrawsAFragmentAgeInsideTheRange)
{
    GEN_SYNTHETIC = 1;
    observe(0.7, 0.01);
    const double L = 4.0 * rmax_;
    const double bottom = (0.6 * 2.0 * kPi / 3.0 + 0.9 * kPi * 3.0) / (2.0 * kPi / 3.0 + kPi * 3.0);
    for (int k = 0; k < 5; k++) {
        const float age = no_termination(L);
        EXPECT_GE(age, bottom - 1e-6);
        EXPECT_LE(age, 0.9 + 1e-6);
    }
    // A placed fragment gets its lower bound.
    BrokenCrystalSize[s][a][3] = 1.0f;
    const double placed = no_termination(L);
    EXPECT_LT(placed, 0.9);
    EXPECT_GT(placed, 0.6);
    // One termination in a synthetic run: the exact shape's lower bound.
    EXPECT_NEAR(one_termination(L), hemisphere_and_cylinder(L - rmax_), 1e-6);
}

TEST_F(BrokenFragment, CallsOutsideTheModelChangeNothing)
{
    float age = 3.0f, full = 0.0f;
    GetAgeRange1T(0, s, a, rmax_, r_, sphere_, cyl_, rmax_, secmy, 0.6, 1.0, &age, &full);
    GetAgeRange0T(kNodes, MAXSETS, a, rmax_, r_, sphere_, cyl_, rmax_, secmy, 0.6, 1.0, &age, &full);
    GetAgeRange0T(kNodes, s, MAXHE, rmax_, r_, sphere_, cyl_, rmax_, secmy, 0.6, 1.0, &age, &full);
    EXPECT_EQ(age, 3.0f);
    EXPECT_EQ(full, 0.0f);
}

}  // namespace
