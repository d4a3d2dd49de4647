// Radiation-damage history and damage-dependent diffusivity: eU dependence
// of RDAAM ages, reuse of a sample's history across analyses, the zircon
// floor, the Willett path and its growable store.
#include "he_grain_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kSample = 7;

const History kSlowCooling{{100.0, 0.0}, {120.0, 20.0}};

class HeDamage : public HeSampleTest<kSample, MAXHE> {
protected:
    void TearDown() override
    {
        HeSampleTest::TearDown();
        Arbel = 0;
    }

    // Apatite analysis a with U only (ppm), 60 um sphere, no ejection;
    // kk = a, so later analyses may reuse the history of analysis 0.
    float age(const History& h, int a, int code, double U, double Do = 5e-3, double Ea = 138000.0, double rmax = 60e-6)
    {
        MHe_obs[a][1][kSample] = static_cast<float>(U);
        MHe_obs[a][2][kSample] = 0.0f;
        std::vector<double> t = h.t, T = h.T;
        return get_he(a, h.last(), t.data(), T.data(), static_cast<float>(rmax), 0.0f, static_cast<float>(Do),
                      static_cast<float>(Ea), kSample, a, code, U, 0.0, 0.0, U, 0.0, 0.0, U, 0.83, 0.21, 100e-6,
                      nullptr);
    }
};

TEST_F(HeDamage, RdaamAgeRisesWithEUAndUndamagedAgeDoesNot)
{
    float previous = 0.0f;
    float undamaged[3];
    const double eUs[3] = {10.0, 50.0, 150.0};
    for (int i = 0; i < 3; i++) {
        const float rdaam = age(kSlowCooling, 0, 2, eUs[i]);
        EXPECT_GT(rdaam, previous) << eUs[i];
        previous = rdaam;
        undamaged[i] = age(kSlowCooling, 0, 0, eUs[i]);
    }
    EXPECT_NEAR(undamaged[1], undamaged[0], 1e-4 * undamaged[0]);
    EXPECT_NEAR(undamaged[2], undamaged[0], 1e-4 * undamaged[0]);
    EXPECT_GT(previous, undamaged[2]) << "150 ppm of damage traps He";
}

TEST_F(HeDamage, LaterAnalysesReuseTheHistoryScaledByEU)
{
    // Uranium only: damage is proportional to eU, so a reused history scaled
    // by the eU ratio must give the age of a history built afresh.
    struct Case {
        int code, geometry;
    } cases[] = {{2, 2}, {1, 2}, {3, 2}, {2, 1}};
    for (const Case& c : cases) {
        for (int a = 0; a < 2; a++) HeMineralP[a][kSample] = c.geometry;
        HeMineral[0][kSample] = HeMineral[1][kSample] = (c.code == 3) ? 1 : 0;
        age(kSlowCooling, 0, c.code, 10.0);
        const float reused = age(kSlowCooling, 1, c.code, 20.0);
        const float fresh = age(kSlowCooling, 0, c.code, 20.0);
        EXPECT_NEAR(reused, fresh, 2e-4 * fresh) << "code " << c.code << " geometry " << c.geometry;
    }
}

TEST_F(HeDamage, ACodeChangeOrAPerAnalysisModelRebuildsTheHistory)
{
    MG2015c[0][kSample] = 9.5067e-21 * secmy * 2.0;
    MG2015Eb[0][kSample] = 40000.0f;
    MG2015coeffs[0][0][kSample] = -4.0f;
    MG2015coeffs[1][0][kSample] = 0.1f;
    MG2015coeffs[2][0][kSample] = -100.0f;
    age(kSlowCooling, 0, 4, 30.0, 2e-7, 109200.0);
    const float afterCode4 = age(kSlowCooling, 1, 1, 30.0);
    const float fresh = age(kSlowCooling, 0, 1, 30.0);
    EXPECT_FLOAT_EQ(afterCode4, fresh) << "code 1 always uses Eb 31400 and cc 9.5067e-21";

    age(kSlowCooling, 0, 2, 30.0);
    EXPECT_FLOAT_EQ(age(kSlowCooling, 1, 1, 30.0), fresh);
}

TEST_F(HeDamage, ZirconWithoutDamageGetsTheFixedDiffusivity)
{
    // No parents: no dose, so the zircon law falls back to 1e-12 m2/s.
    Nn = 50;
    atomsU238 = atomsU235 = atomsTh232 = atomsSm = 0.0;
    const double ti[2] = {0.0, 50.0 * secmy}, tem[2] = {400.0, 300.0};
    HeDamageCall c{3, kSample, 0, 1, 0, 0.1, 0.83, 0.21, 60e-6, 169000.0, 4.6e-5};
    he_damage_setup(&c, 0.0, 0.0, 0.0);
    he_damage_prepare(&c, ti, tem, 1);
    for (double t : {1.0 * secmy, 25.0 * secmy, 50.0 * secmy})
        EXPECT_EQ(he_damage_diffusivity(&c, t, 350.0), 1e-12) << t;
}

TEST_F(HeDamage, WillettHistoryGrowsPastTheOldFixedCapacity)
{
    // 50 points swinging by 150 K: 600 damage sub-steps a segment at 0.25 K.
    History h;
    for (int i = 0; i < 50; i++) {
        h.t.push_back(100.0 - i * 100.0 / 49.0);
        h.T.push_back(i % 2 ? 20.0 : 170.0);
    }
    h.t.back() = 0.0;
    Arbel = 1;
    const float willett = age(h, 0, 1, 50.0);
    EXPECT_GT(he_damage_steps(), 4999);
    EXPECT_TRUE(std::isfinite(willett));
    EXPECT_GT(willett, 0.0f);
    for (int i = 2; i <= he_damage_steps(); i++)
        ASSERT_GT(he_damage_time(i), he_damage_time(i - 1)) << "strictly increasing abscissae at " << i;
    for (int i = 1; i <= he_damage_steps(); i += 97) EXPECT_GT(he_damage_value(i), 0.0) << i;
}

TEST_F(HeDamage, WillettGrainHeldHotIsResetWhenItCools)
{
    // Annealing at 150 C brings Ea back to its undamaged value; the grain
    // must then lose its He like an undamaged one and date the cooling.
    const History h{{100.0, 10.0, 9.0, 0.0}, {150.0, 150.0, 20.0, 20.0}};
    Arbel = 1;
    const float willett = age(h, 0, 1, 50.0);
    EXPECT_GT(willett, 8.0f);
    EXPECT_LT(willett, 11.0f);
}

TEST_F(HeDamage, WillettGrainWithAlmostNoUraniumStaysUndamaged)
{
    // A first damage step below the table's first row must not be read back
    // as an enormous damage.
    Arbel = 1;
    const float trace = age(kSlowCooling, 0, 1, 1e-5);
    const float low = age(kSlowCooling, 0, 1, 1e-3);
    EXPECT_NEAR(trace, low, 0.02 * low);
}

TEST_F(HeDamage, WillettPathIsTakenForEveryDamageCode)
{
    const History h{{100.0, 50.0, 0.0}, {120.0, 60.0, 20.0}};
    Arbel = 1;
    const float code1 = age(h, 0, 1, 50.0);
    const float code2 = age(h, 0, 2, 50.0);
    EXPECT_FLOAT_EQ(code1, code2);
    Arbel = 0;
    EXPECT_NE(age(h, 0, 1, 50.0), code1);
}

// The damage an RDAAM grain carries through a hold, against a direct
// integration of the same laws: tracks formed at each moment of the hold,
// annealed isothermally for their age by the fanning curvilinear law of
// Ketcham et al. (2007a), converted to the less resistant apatite by
// rc = ((r - rmr0) / (1 - rmr0))^kappa and weighted by the density law
// (Ketcham 2005; Flowers et al. 2009), summed over thousands of ages spaced
// evenly in ln(age), where the density changes. The grain model gathers the
// tracks in cohorts; the shape of its damage history must follow the direct
// one, which a cohort aged from the start of its span does not.
TEST_F(HeDamage, RdaamDamageOnAHoldFollowsADirectIntegration)
{
    const double rmr0 = 0.83, kappa = 0.21;
    auto density = [=](double ageSeconds, double tempK) {
        const double r = FanningDamageLength(FanningDamageValue(std::log(ageSeconds), std::log(tempK), 2), 2);
        const double rc = r > rmr0 ? std::pow((r - rmr0) / (1.0 - rmr0), kappa) : 0.0;
        return RcDensity(rc, 2);
    };
    for (double holdC : {40.0, 55.0, 70.0, 90.0}) {
        const History hold{{100.0, 0.0}, {holdC, holdC}};
        age(hold, 0, 2, 80.0);
        const double tempK = holdC + 273.15;
        // Damage sum of the tracks formed by `time` (s from the start).
        auto direct = [&](double time) {
            const int pieces = 4000;
            const double youngest = 1e-9 * time;
            double sum = density(0.5 * youngest, tempK) * get_hprod(time - youngest, time);
            for (int k = 0; k < pieces; k++) {
                const double a0 = youngest * std::pow(time / youngest, (double)k / pieces);
                const double a1 = youngest * std::pow(time / youngest, (double)(k + 1) / pieces);
                sum += density(std::sqrt(a0 * a1), tempK) * get_hprod(time - a1, time - a0);
            }
            return sum;
        };
        // The grain model's damage over the direct sum: the same at every
        // stored time after the first tenth of the hold.
        const int steps = he_damage_steps();
        ASSERT_GT(steps, 10);
        const double last = he_damage_time(steps);
        const double scale = he_damage_value(steps) / direct(last);
        for (int i = 1; i <= steps; i++) {
            const double time = he_damage_time(i);
            if (time < 0.1 * last) continue;
            EXPECT_NEAR(he_damage_value(i) / direct(time), scale, 1e-3 * scale)
                << holdC << " C, at " << time / last << " of the hold";
        }
    }
}

// Sub-steps lengthen where the fastest diffusivity a span can have moves
// little He: that bound must hold at every moment of the span, through a
// reheating that anneals the damage away and the regrowth after it.
TEST_F(HeDamage, TheDiffusivityCeilingOfASpanHoldsThroughoutIt)
{
    const History reheated{{150.0, 100.0, 60.0, 30.0, 0.0}, {20.0, 100.0, 50.0, 85.0, 15.0}};
    const double spans[][2] = {{0.0, 150.0}, {40.0, 100.0}, {95.0, 105.0}, {120.0, 150.0}, {149.0, 150.0}};
    for (const int code : {1, 2}) {
        age(reheated, 0, code, 80.0);
        HeDamageCall c{code, kSample, 0, 1, 0, 80.0, 0.83, 0.21, 60e-6, 138000.0, 5e-3};
        for (const auto& span : spans)
            for (const double tempK : {290.0, 330.0, 380.0}) {
                const double from = span[0] * secmy, to = span[1] * secmy;
                const double ceiling = he_damage_diffusivity_ceiling(&c, from, to, tempK);
                for (int k = 0; k <= 200; k++) {
                    const double time = from + (to - from) * k / 200.0;
                    EXPECT_GE(ceiling, he_damage_diffusivity(&c, time, tempK))
                        << "code " << code << ", " << tempK << " K, at " << time / secmy << " Myr of span "
                        << span[0] << "-" << span[1];
                }
            }
    }
}

// Where the processor has AVX2 a damaged apatite's cohorts are stepped four
// at a time, else two at a time: the damage must be the same to the bit, or a
// run would not repeat on another machine. Histories where the cohorts are
// young (a long hold near 97 C, then cooled), die within a few spans (a rich
// grain buried slowly to 104 C) and settle (a burial, a long residence and
// two coolings).
TEST_F(HeDamage, CohortsFourAtATimeGiveTheDamageOfCohortsTwoAtATimeToTheBit)
{
    if (!he_damage_wide_cohorts(true)) GTEST_SKIP() << "this processor has no AVX2";
    const struct {
        History path;
        double U;
    } cases[] = {{{{200.1, 0.1, 0.0}, {97.0, 95.7, 27.0}}, 151.0},
                 {{{400.0, 0.0}, {20.0, 104.0}}, 600.0},
                 {{{180.0, 150.0, 120.0, 100.0, 80.0, 60.0, 40.0, 20.0, 10.0, 0.0},
                   {20.0, 90.0, 130.0, 110.0, 85.0, 80.0, 60.0, 45.0, 30.0, 15.0}},
                  89.4}};
    for (const auto& c : cases) {
        std::vector<double> wide;
        he_damage_wide_cohorts(true);
        const float wideAge = age(c.path, 0, 2, c.U);
        for (int i = 1; i <= he_damage_steps(); i++) wide.push_back(he_damage_value(i));
        he_damage_wide_cohorts(false);
        EXPECT_EQ(age(c.path, 0, 2, c.U), wideAge) << c.U << " ppm";
        ASSERT_EQ(he_damage_steps(), static_cast<int>(wide.size())) << c.U << " ppm";
        for (int i = 1; i <= he_damage_steps(); i++)
            ASSERT_EQ(he_damage_value(i), wide[i - 1]) << c.U << " ppm, damage sub-step " << i;
    }
    he_damage_wide_cohorts(true);
}

TEST(HeAnnealRoundTrip, EquivTimeInvertsFTannealForEveryCode)
{
    c0G = -4.0;
    c1G = 0.1;
    c2G = -100.0;
    for (int code = 0; code <= 6; code++) {
        for (double T : {333.15, 373.15, 423.15}) {
            const double t = 2.0 * secmy;
            const double r = FTanneal(t, T, code);
            if (!(r > 0.0 && r < 1.0)) continue;
            EXPECT_NEAR(EquivTime(r, T, code), t, 1e-6 * t) << "code " << code << " T " << T;
        }
    }
}

}  // namespace
