// The forward models' answers on a table of histories against those of
// their direct evaluation, worked out once and written here. The fission-
// track model took a logarithm and an exponential for every track cohort at
// every step in double precision (now eight cohorts at a time in single
// precision, through a table of ln(1 + exp(-d)), and their lengths and
// Gaussians through vector exponentials and logarithms); it must stay
// within a tenth of what the convergence checks allow it against a ten
// times finer run. The He
// grain recomputed its radial profile and its damage cohorts' reduced
// lengths at every sub-step and the kept share of production of every bulk
// mode by expm1 (now term amplitudes, law values, and shares worked out
// once per sub-step from the modes' decays); it must stay within a
// hundredth of the convergence checks' tolerance. The damage grains' answers
// are those of damage cohorts aged from the middle of their span and damage
// sub-steps set by the accuracy alone.
#include <gtest/gtest.h>

#include <vector>

#include "he_grain_fixture.h"
#include "hediff.h"
#include "hediff_models.h"
#include "ketch.h"
#include "run_state.h"

namespace {

struct History {
    std::vector<double> time, temp;  // Ma (oldest first), deg C
};

const History kHold60{{100, 0}, {60, 60}};
const History kHold95{{100, 0}, {95, 95}};
const History kCooling{{120, 0}, {140, 10}};
const History kReheating{{150, 100, 60, 30, 0}, {20, 100, 50, 85, 15}};
const History kTenPoints{{150, 120, 100, 80, 60, 45, 30, 15, 5, 0}, {140, 118, 105, 95, 90, 72, 60, 40, 25, 10}};
const History kLateReheating{{200, 150, 20, 5, 0}, {150, 30, 40, 90, 20}};
const History kYoungCooling{{10, 5, 0}, {160, 110, 15}};

struct DirectAnswer {
    const History& history;
    int model;
    double rmr0;
    double age, meanLength;  // Ma, um
};

// Zircon models run the histories 110 deg C hotter.
const DirectAnswer kDirect[] = {
        {kHold60, 100, 0.84, 83.31577424, 13.8297621},
        {kHold60, 100, 0.00, 93.12744827, 15.23820017},
        {kHold60, 105, 0.84, 78.771974, 13.39717387},
        {kHold60, 105, 0.30, 92.34388151, 15.15997626},
        {kHold60, 1, 0.00, 89.56991944, 14.11317031},
        {kHold60, 106, 0.00, 94.72366395, 10.87100025},
        {kHold60, 107, 0.00, 87.33450877, 10.45577183},
        {kHold60, 108, 0.00, 86.66653148, 9.982967612},
        {kHold95, 100, 0.84, 8.912280003, 11.89817624},
        {kHold95, 100, 0.00, 83.31744523, 14.30789222},
        {kHold95, 105, 0.84, 3.828584627, 11.77171419},
        {kHold95, 105, 0.30, 78.68217991, 13.8693969},
        {kHold95, 1, 0.00, 39.2942436, 11.16485363},
        {kHold95, 106, 0.00, 90.37508615, 10.47681098},
        {kHold95, 107, 0.00, 75.87473383, 9.403254686},
        {kHold95, 108, 0.00, 74.80060072, 8.936709114},
        {kCooling, 100, 0.84, 73.13652399, 14.46368772},
        {kCooling, 100, 0.00, 109.4748471, 15.14388145},
        {kCooling, 105, 0.84, 67.23513327, 14.36680549},
        {kCooling, 105, 0.30, 105.65504, 15.00713452},
        {kCooling, 1, 0.00, 82.70468605, 14.45702672},
        {kCooling, 106, 0.00, 111.9965699, 10.75896125},
        {kCooling, 107, 0.00, 101.5034853, 10.30713847},
        {kCooling, 108, 0.00, 100.6720524, 9.847625251},
        {kReheating, 100, 0.84, 80.64480401, 13.29091089},
        {kReheating, 100, 0.00, 134.2189235, 14.91727704},
        {kReheating, 105, 0.84, 61.784594, 13.15717364},
        {kReheating, 105, 0.30, 130.8470015, 14.71792673},
        {kReheating, 1, 0.00, 108.6714971, 13.22394173},
        {kReheating, 106, 0.00, 139.6419192, 10.72585179},
        {kReheating, 107, 0.00, 124.9349036, 10.10911192},
        {kReheating, 108, 0.00, 123.7276717, 9.640891298},
        {kTenPoints, 100, 0.84, 63.03624868, 14.08710223},
        {kTenPoints, 100, 0.00, 130.7319536, 14.7523952},
        {kTenPoints, 105, 0.84, 54.61263987, 14.07860276},
        {kTenPoints, 105, 0.30, 122.9326811, 14.50574243},
        {kTenPoints, 1, 0.00, 80.2755526, 13.81096552},
        {kTenPoints, 106, 0.00, 137.3978305, 10.60203829},
        {kTenPoints, 107, 0.00, 119.5875803, 9.874401103},
        {kTenPoints, 108, 0.00, 118.2352747, 9.415123557},
        {kLateReheating, 100, 0.84, 137.2382827, 13.15011653},
        {kLateReheating, 100, 0.00, 178.8650817, 14.90028356},
        {kLateReheating, 105, 0.84, 122.3721848, 12.51645627},
        {kLateReheating, 105, 0.30, 173.988941, 14.72303578},
        {kLateReheating, 1, 0.00, 149.2820602, 13.28506676},
        {kLateReheating, 106, 0.00, 186.2230638, 10.72764995},
        {kLateReheating, 107, 0.00, 169.0279608, 10.21220465},
        {kLateReheating, 108, 0.00, 167.4590856, 9.739986984},
        {kYoungCooling, 100, 0.84, 5.203353858, 14.59463929},
        {kYoungCooling, 100, 0.00, 8.959898917, 15.01981358},
        {kYoungCooling, 105, 0.84, 4.760443262, 14.55685231},
        {kYoungCooling, 105, 0.30, 8.496726725, 14.84422921},
        {kYoungCooling, 1, 0.00, 5.694399123, 14.43580983},
        {kYoungCooling, 106, 0.00, 9.245887715, 10.68613291},
        {kYoungCooling, 107, 0.00, 8.494545793, 10.3410774},
        {kYoungCooling, 108, 0.00, 8.42659159, 9.880842196},
};

TEST(KetchMethod, AnswersStayWithTheDirectEvaluation)
{
    for (const DirectAnswer& d : kDirect) {
        const bool zircon = IsZirconModel(d.model);
        std::vector<double> temp = d.history.temp;
        if (zircon)
            for (double& T : temp) T += 110.0;
        FTKinetics kin;
        SetUpKinetics(&kin, d.model, KIN_RMR0, d.rmr0, 1, 0, 0, 1, zircon ? 0.0 : 16.3, 1.0);
        FTPrediction p;
        ASSERT_EQ(ketch_main(static_cast<int>(temp.size()), d.history.time.data(), temp.data(), &kin, &p), 0);
        EXPECT_NEAR(p.age, d.age, 0.0003 * d.age) << "model " << d.model << " rmr0 " << d.rmr0 << " age " << d.age;
        EXPECT_NEAR(p.meanLength, d.meanLength, 0.002) << "model " << d.model << " rmr0 " << d.rmr0 << " age " << d.age;
    }
}

// ---- (U-Th-Sm)/He ---------------------------------------------------------------------

// Burial heating, a long residence and two coolings.
const History kHeTenPoints{{180, 150, 120, 100, 80, 60, 40, 20, 10, 0}, {20, 90, 130, 110, 85, 80, 60, 45, 30, 15}};

struct HeGrain {
    int mineral;   // 0 apatite, 1 zircon
    int damage;    // 0 none, 2 RDAAM, 3 ZRDAAM
    double Do, Ea; // m2/s, J/mol
};
const HeGrain kFarley2000{0, 0, 5e-3, 138000.0};
const HeGrain kRdaam{0, 2, 5e-3, 138000.0};
const HeGrain kZrdaam{1, 3, 4.6e-5, 169000.0};

struct DirectHeAge {
    const History& history;
    const HeGrain& grain;
    float age;  // Ma, a sphere of 60 um
};

// Zircon grains run the histories 110 deg C hotter.
const DirectHeAge kDirectHe[] = {
    {kHold60, kFarley2000, 5.82851458f},
    {kHold60, kRdaam, 54.0938797f},
    {kHold60, kZrdaam, 0.561345279f},
    {kHold95, kFarley2000, 0.0510708354f},
    {kHold95, kRdaam, 0.0275202878f},
    {kHold95, kZrdaam, 0.0164818093f},
    {kCooling, kFarley2000, 31.7775097f},
    {kCooling, kRdaam, 39.5007095f},
    {kCooling, kZrdaam, 15.2216072f},
    {kReheating, kFarley2000, 14.7040272f},
    {kReheating, kRdaam, 31.9631481f},
    {kReheating, kZrdaam, 8.91899872f},
    {kHeTenPoints, kFarley2000, 25.1894245f},
    {kHeTenPoints, kRdaam, 37.5095825f},
    {kHeTenPoints, kZrdaam, 13.1307049f},
    {kLateReheating, kFarley2000, 2.82508063f},
    {kLateReheating, kRdaam, 111.814278f},
    {kLateReheating, kZrdaam, 2.38027573f},
};

class HeMethod : public testing::Test {
protected:
    static constexpr int kSet = 23;
    float closure[MAXHE + 1] = {};
    void SetUp() override
    {
        ResetHeSample(kSet, 1, closure);
        MHe_obs[0][1][kSet] = 80.0f;
        MHe_obs[0][2][kSet] = 40.0f;
    }
    void TearDown() override { HeClosureTime[kSet] = nullptr; }
};

TEST_F(HeMethod, AgesStayWithTheDirectEvaluation)
{
    for (const DirectHeAge& d : kDirectHe) {
        std::vector<double> time = d.history.time, temp = d.history.temp;
        if (d.grain.mineral == 1)
            for (double& T : temp) T += 110.0;
        HeMineral[0][kSet] = d.grain.mineral;
        const float age = get_he(0, static_cast<int>(time.size()) - 1, time.data(), temp.data(), 60e-6f, 20e-6f,
                                 static_cast<float>(d.grain.Do), static_cast<float>(d.grain.Ea), kSet, 0,
                                 d.grain.damage, 80.0, 40.0, 0.0, 80.0, 40.0, 0.0, 80.0 + 0.235 * 40.0, 0.83, 0.21,
                                 120e-6, nullptr);
        EXPECT_NEAR(age, d.age, 5e-5 * d.age) << "damage code " << d.grain.damage << " age " << d.age;
    }
}

}  // namespace
