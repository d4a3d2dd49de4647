// Production, ejection, age equation and likelihood term of the He models.
#include "hediff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kMyr = 3.15576e13;  // seconds per Myr

struct Parents {
    double u238, u235, th232, sm;
};

void load_parents(const Parents& p)
{
    U238 = p.u238;
    U235 = p.u235;
    T232 = p.th232;
    Sm = p.sm;
}

// Standard atomic weights (g/mol) of the elements the contents are given in.
constexpr double kUranium = 238.02891, kThorium = 232.0377, kSamarium = 150.36;

// ncc/g of He that U, Th and Sm (ppm) make in `age_myr` without loss, by the
// ingrowth equation with the age equation's decay constants: the ppm of each
// element become its atoms, of which 238U is 137.88/138.88 and 147Sm 14.99 %.
float He_ncc_for_age(double U_ppm, double Th_ppm, double Sm_ppm, double age_myr)
{
    const double t = age_myr * secmy;
    const double u238 = U_ppm * 1e-6 * avogadro / kUranium * (137.88 / 138.88);
    const double u235 = u238 / 137.88;
    const double th232 = Th_ppm * 1e-6 * avogadro / kThorium;
    const double sm = Sm_ppm * 1e-6 * avogadro / kSamarium;
    const double atoms = 8 * u238 * std::expm1(l238 * t) + 7 * u235 * std::expm1(l235 * t) +
                         6 * th232 * std::expm1(l232 * t) + 0.1499 * sm * std::expm1(l147 * t);
    return static_cast<float>(Heatoms_to_Hecc(atoms));
}

}  // namespace

TEST(HeBasicsProduction, ZeroStepProducesNothingAndKeepsParents)
{
    const Parents start{1e12, 7e9, 3e12, 5e11};
    load_parents(start);
    EXPECT_EQ(get_prodF(0.0), 0.0);
    EXPECT_EQ(U238, start.u238);
    EXPECT_EQ(U235, start.u235);
    EXPECT_EQ(T232, start.th232);
    EXPECT_EQ(Sm, start.sm);
}

TEST(HeBasicsProduction, StepsAddUpToOneLongStep)
{
    const Parents start{1e12, 7e9, 3e12, 5e11};
    load_parents(start);
    const double split = get_prodF(1.0 * kMyr) + get_prodF(2.0 * kMyr);
    const Parents after_split{U238, U235, T232, Sm};

    load_parents(start);
    const double whole = get_prodF(3.0 * kMyr);
    EXPECT_NEAR(split, whole, 1e-12 * whole);
    EXPECT_NEAR(after_split.u238, U238, 1e-12 * U238);
    EXPECT_NEAR(after_split.u235, U235, 1e-12 * U235);
    EXPECT_NEAR(after_split.th232, T232, 1e-12 * T232);
    EXPECT_NEAR(after_split.sm, Sm, 1e-12 * Sm);

    // The stateless total over the same span agrees and changes nothing.
    EXPECT_NEAR(get_tprod(3.0 * kMyr, start.u238, start.u235, start.th232, start.sm), whole, 1e-12 * whole);
    EXPECT_EQ(U238, after_split.u238);
}

TEST(HeBasicsProduction, DoseSetIsWalkedSeparately)
{
    load_parents({1e12, 0, 0, 0});
    U238A = 2e12;
    U235A = T232A = SmA = 0;
    const double dose = get_prodADAM(10.0 * kMyr);
    EXPECT_EQ(U238, 1e12);  // the production set is untouched
    EXPECT_NEAR(dose, 2.0 * get_prodF(10.0 * kMyr), 1e-12 * dose);
    EXPECT_NEAR(U238A, 2.0 * U238, 1e-12 * U238A);
}

TEST(HeBasicsProduction, AtomsPerGramFromPpm)
{
    // One molar mass in ppm is 1e-6 mol per gram. The amounts are shares of
    // their element's content (uranium split by atoms between 238U and 235U,
    // samarium whole), so each goes through its element's molar mass.
    atomsU238 = kUranium;
    atomsU235 = kUranium;
    atomsTh232 = kThorium;
    atomsSm = kSamarium;
    get_atoms();
    for (double atoms : {atomsU238, atomsU235, atomsTh232, atomsSm}) EXPECT_NEAR(atoms, 6.022e17, 1e3);
}

TEST(HeBasicsProduction, DecaysOverAgeIntervalMatchProductionFromStartingAmounts)
{
    // Present-day atoms counted back over an age interval equal what the
    // starting amounts of that interval produce going forward.
    atomsU238 = 2.5e17;
    atomsU235 = 1.8e15;
    atomsTh232 = 5e17;
    atomsSm = 1e18;
    const double t = 250.0 * kMyr;
    const double decays = get_hprod(0.0, t);
    const double forward = get_tprod(t, atomsU238 * std::exp(l238 * t), atomsU235 * std::exp(l235 * t),
                                     atomsTh232 * std::exp(l232 * t), atomsSm * std::exp(l147 * t));
    EXPECT_NEAR(8.0 * decays, forward, 1e-10 * forward);

    // Split intervals add up, and the per-node form agrees node by node.
    EXPECT_NEAR(get_hprod(0.0, 100 * kMyr) + get_hprod(100 * kMyr, t), decays, 1e-10 * decays);
    std::vector<double> u8(4, 0.0), u5(4, 0.0), th(4, 0.0), sm(4, 0.0);
    u8[2] = atomsU238;
    u5[2] = atomsU235;
    th[2] = atomsTh232;
    sm[2] = atomsSm;
    atomsU238FD = u8.data();
    atomsU235FD = u5.data();
    atomsTh232FD = th.data();
    atomsSmFD = sm.data();
    EXPECT_DOUBLE_EQ(get_hprodFD(0.0, t, 2), decays);
    EXPECT_EQ(get_hprodFD(0.0, t, 1), 0.0);

    u8[3] = kUranium;
    get_atomsFD(3);
    EXPECT_NEAR(u8[3], 6.022e17, 1e3);
    EXPECT_EQ(u8[2], atomsU238);  // other nodes untouched
    atomsU238FD = atomsU235FD = atomsTh232FD = atomsSmFD = nullptr;
}

TEST(HeBasicsDiffusivity, ArrheniusLimits)
{
    EXPECT_EQ(diff(5e-3, 0.0, 300.0), 5e-3);
    EXPECT_NEAR(diff(5e-3, 138000.0, 1e12), 5e-3, 1e-9);
    EXPECT_NEAR(diff(1.0, 8.31451 * 350.0, 350.0), std::exp(-1.0), 1e-15);
    EXPECT_LT(diff(5e-3, 138000.0, 300.0), diff(5e-3, 138000.0, 400.0));
}

struct EjectCase {
    const char* what;
    double r, rmax, S;
    float expected;
};

TEST(HeBasicsAlphaEject, RetainedFractionAcrossTheGrain)
{
    const EjectCase cases[] = {
        {"deep inside", 10e-6, 60e-6, 20e-6, 1.0f},
        {"exactly one stopping distance in", 60e-6 - 20e-6, 60e-6, 20e-6, 1.0f},
        {"at the rim", 60e-6, 60e-6, 20e-6, static_cast<float>(0.5 - 20.0 / (4 * 60.0))},
        {"one stopping distance out", 80e-6, 60e-6, 20e-6, 0.0f},
        {"beyond the grain", 100e-6, 60e-6, 20e-6, 0.0f},
        {"centre, short stopping distance", 0.0, 60e-6, 20e-6, 1.0f},
        {"centre, stopping distance past the grain", 0.0, 60e-6, 80e-6, 0.0f},
        {"stopping distance beyond rmax + r", 10e-6, 60e-6, 75e-6, 0.0f},
    };
    for (const EjectCase& c : cases) {
        rmaxsq = c.rmax * c.rmax;
        const float got = alpha_eject(c.r, c.rmax, c.S);
        if (c.expected == 1.0f)
            EXPECT_EQ(got, 1.0f) << c.what;  // the interior case is exact
        else
            EXPECT_NEAR(got, c.expected, 1e-6) << c.what;
    }
}

TEST(HeBasicsAlphaEject, PartialRetentionFallsTowardTheRim)
{
    const double rmax = 60e-6, S = 20e-6;
    rmaxsq = rmax * rmax;
    float previous = 1.0f;
    for (double r = 41e-6; r < 79e-6; r += 2e-6) {
        const float f = alpha_eject(r, rmax, S);
        EXPECT_LT(f, previous) << r;
        EXPECT_GT(f, 0.0f) << r;
        // The sphere-cap fraction 1/2 + (rmax^2 - r^2 - S^2) / (4 r S).
        EXPECT_NEAR(f, 0.5 + (rmax * rmax - r * r - S * S) / (4 * r * S), 1e-5) << r;
        previous = f;
    }
}

TEST(HeBasicsEquivalentSphere, BlockShapes)
{
    EXPECT_DOUBLE_EQ(equivalent_sphere(80.0, 80.0, 80.0), 40.0);
    EXPECT_NEAR(equivalent_sphere(100.0, 100.0, 300.0), 64.2857, 5e-5);
    // The edges play symmetric roles.
    EXPECT_DOUBLE_EQ(equivalent_sphere(300.0, 100.0, 100.0), equivalent_sphere(100.0, 100.0, 300.0));
}

TEST(HeBasicsSetInitial, ClearsEntriesOneToN)
{
    double c[6] = {7, 7, 7, 7, 7, 7};
    set_initial(c, 4);
    EXPECT_EQ(c[0], 7.0);
    for (int i = 1; i <= 4; i++) EXPECT_EQ(c[i], 0.0);
    EXPECT_EQ(c[5], 7.0);
}

struct AgeCase {
    double U, Th, Sm, age;
};

TEST(HeBasicsCalcAge, RecoversTheAgeAGrainWasBuiltFor)
{
    const AgeCase cases[] = {
        {100, 0, 0, 100},  // the plain uranium grain
        {100, 0, 0, 1},
        {20, 60, 150, 100},
        {10, 30, 0, 1000},
        {5, 5, 500, 3000},
        {10, 30, 0, 4550},  // between the old end of the search and the Earth's age
        {100, 0, 0, 4599},
        {5, 5, 500, 4600},
        {20, 60, 150, 4700},  // past the Earth: solved, for the reader to refuse
    };
    for (const AgeCase& c : cases) {
        const float he = He_ncc_for_age(c.U, c.Th, c.Sm, c.age);
        const double age = Calc_Age(static_cast<float>(c.U), static_cast<float>(c.Th), he, static_cast<float>(c.Sm));
        EXPECT_NEAR(age, c.age, 0.01) << c.U << " " << c.Th << " " << c.Sm << " " << c.age;
        EXPECT_EQ(fullage, age);
        EXPECT_NEAR(Heatoms_to_Hecc(He_atoms), he, 1e-6 * he);
    }
}

// The age of a grain rich in samarium counts samarium's atoms by its own
// molar mass: at 147 g/mol a 3/6/600 ppm grain came out 0.3 % young.
TEST(HeBasicsCalcAge, EachElementCountsByItsOwnAtoms)
{
    const AgeCase cases[] = {
        {40, 0, 0, 0.5},    // uranium only, young
        {0, 40, 0, 250},    // thorium only
        {3, 6, 600, 48},    // samarium-rich
        {5, 10, 300, 12},
        {1, 0, 900, 1500},  // old, almost all samarium
        {12, 25, 150, 3500},
    };
    for (const AgeCase& c : cases) {
        const float he = He_ncc_for_age(c.U, c.Th, c.Sm, c.age);
        const double age = Calc_Age(static_cast<float>(c.U), static_cast<float>(c.Th), he, static_cast<float>(c.Sm));
        EXPECT_NEAR(age, c.age, 2e-6 * c.age) << c.U << " " << c.Th << " " << c.Sm << " " << c.age;
    }
}

TEST(HeBasicsCalcAge, NoHeliumAndNoParents)
{
    fullage = 5.0;
    EXPECT_EQ(Calc_Age(100, 10, 0.0f, 5), 0.0);
    EXPECT_EQ(fullage, 0.0);
    EXPECT_EQ(Calc_Age(100, 10, -3.0f, 5), 0.0);

    // Helium without parents: no bracket, a tiny negative age.
    EXPECT_DOUBLE_EQ(Calc_Age(0, 0, 1e-3f, 0), -1.0 / secmy);
}

namespace {
float linear_root_at_3(float x) { return 6.0f - 2.0f * x; }
float steep_convex(float x) { return std::pow(x, 10.0f) - 0.5f; }
float step_at_0_3(float x) { return x < 0.3f ? -1.0f : 1.0f; }  // never exactly 0
}  // namespace

TEST(HeBasicsFalsePosition, BracketsAndConvergence)
{
    EXPECT_EQ(rtflsp(linear_root_at_3, 4.0f, 9.0f, 1e-4f), -1.0f);  // no sign change
    EXPECT_NEAR(rtflsp(linear_root_at_3, 0.0f, 10.0f, 1e-4f), 3.0f, 1e-5);
    EXPECT_NEAR(rtflsp(linear_root_at_3, 10.0f, 0.0f, 1e-4f), 3.0f, 1e-5);  // either order
    EXPECT_NEAR(rtflsp(steep_convex, 0.0f, 1.0f, 1e-3f), std::pow(0.5, 0.1), 2e-2);
    // On a step, false position halves the bracket: it finds the step within
    // a loose tolerance, and 30 rounds cannot meet a zero one.
    EXPECT_NEAR(rtflsp(step_at_0_3, 0.0f, 1.0f, 1e-4f), 0.3f, 1e-3);
    EXPECT_EQ(rtflsp(step_at_0_3, 0.0f, 1.0f, 0.0f), 0.0f);
}

struct LikelihoodCase {
    float pred, obs, err, hep, weight;
    double expected;
};

TEST(HeBasicsLikelihood, GaussianAndOtherPowers)
{
    const LikelihoodCase cases[] = {
        {10, 10, 1, 2, 1, 0.0},
        {12, 10, 1, 2, 1, -2.0},
        {12, 10, 1, 2, 2, -0.5 - std::log(2.0)},
        {8, 10, 2, 2, 1, -0.5 - std::log(2.0)},
        {12, 10, 1, 1, 1, -2.0},                        // Laplace term
        {13, 10, 1, 0.5f, 1, -6.0},                     // |z| / Hep for Hep below 1
        {12, 10, 1, 3, 1, -8.0 / 3.0},                  // |z|^Hep / Hep
        {9, 10, 0.5f, 2, 1, -2.0 - std::log(0.5)},
    };
    for (const LikelihoodCase& c : cases)
        EXPECT_NEAR(He_GLikelihood(c.pred, c.obs, c.err, c.hep, c.weight), c.expected, 1e-6)
            << c.pred << " " << c.obs << " " << c.err << " " << c.hep << " " << c.weight;
    // No guard: a zero error gives no usable term.
    EXPECT_FALSE(std::isfinite(He_GLikelihood(11, 10, 0, 2, 1)));
}
