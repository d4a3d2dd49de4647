// The forward models' answers on a table of histories against those of
// their direct evaluation, worked out once and written here. The fission-
// track model takes a logarithm and an exponential for every track cohort at
// every step in double precision (the kernels take eight cohorts at a time,
// with ln(1 + exp(-d)) from a single-precision table, and their lengths and
// Gaussians through vector exponentials and logarithms); it must stay
// within a tenth of what the convergence checks allow it against a ten
// times finer run. The He
// grain recomputed its radial profile and its damage cohorts' reduced
// lengths at every sub-step and the kept share of production of every bulk
// mode by expm1 (now term amplitudes, law values, and shares worked out
// once per sub-step from the modes' decays); it must stay within a
// hundredth of the convergence checks' tolerance. The damage grains' answers
// are those of damage cohorts aged from the middle of their span (young
// cohorts weighing the density of their tracks' spread of ages, forming ones
// annealed at the temperature of the middle of their age) and damage
// sub-steps set by the accuracy alone, cohorts that start on sub-step ends
// wherever the temperature has moved; every grain's sub-steps follow the
// change of its diffusivity and end in halvings towards the present. The
// open grains' (the holds at 95 C) were written again when the sphere's
// modes past its last band began to lose their He as the grain does: they
// had kept 1.9e-7 of all the He made (8e-6 Ma of these ages). The damaged
// apatite's ten-point history was written again when cohorts and damage
// sub-steps began to follow how fast the tracks die (6e-5 of its age).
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
        {kCooling, 100, 0.84, 73.1275706, 14.46353867},
        {kCooling, 100, 0.00, 109.4716735, 15.14364663},
        {kCooling, 105, 0.84, 67.22612843, 14.36664721},
        {kCooling, 105, 0.30, 105.6499773, 15.00689065},
        {kCooling, 1, 0.00, 82.69273652, 14.45673443},
        {kCooling, 106, 0.00, 111.9949463, 10.75884386},
        {kCooling, 107, 0.00, 101.5014773, 10.30700593},
        {kCooling, 108, 0.00, 100.6700183, 9.84749713},
        {kReheating, 100, 0.84, 80.54644936, 13.2906267},
        {kReheating, 100, 0.00, 134.2034429, 14.91630214},
        {kReheating, 105, 0.84, 61.68675653, 13.15554057},
        {kReheating, 105, 0.30, 130.8279801, 14.71674095},
        {kReheating, 1, 0.00, 108.603573, 13.22123092},
        {kReheating, 106, 0.00, 139.6343989, 10.72539914},
        {kReheating, 107, 0.00, 124.9248876, 10.10850816},
        {kReheating, 108, 0.00, 123.7175656, 9.640307245},
        {kTenPoints, 100, 0.84, 63.02420445, 14.08669321},
        {kTenPoints, 100, 0.00, 130.7277214, 14.75211796},
        {kTenPoints, 105, 0.84, 54.59855156, 14.07823886},
        {kTenPoints, 105, 0.30, 122.9259372, 14.50543864},
        {kTenPoints, 1, 0.00, 80.26104114, 13.81028482},
        {kTenPoints, 106, 0.00, 137.3957721, 10.60191455},
        {kTenPoints, 107, 0.00, 119.5849135, 9.874240102},
        {kTenPoints, 108, 0.00, 118.2325659, 9.414966514},
        // The two resistant-apatite ages of this history are those of 30 times
        // finer steps: its peak's steps now count their tracks in parts where
        // the lengths change much, which the direct evaluation (0.05 % younger)
        // did not.
        {kLateReheating, 100, 0.84, 137.1599566, 13.1447641},
        {kLateReheating, 100, 0.00, 178.8170816, 14.89802291},
        {kLateReheating, 105, 0.84, 122.0845706, 12.50935799},
        {kLateReheating, 105, 0.30, 173.923107, 14.72041579},
        {kLateReheating, 1, 0.00, 149.1231068, 13.27868549},
        {kLateReheating, 106, 0.00, 186.1986366, 10.72656444},
        {kLateReheating, 107, 0.00, 168.9974332, 10.21086143},
        {kLateReheating, 108, 0.00, 167.4282584, 9.738686959},
        {kYoungCooling, 100, 0.84, 5.202507426, 14.59429569},
        {kYoungCooling, 100, 0.00, 8.95957546, 15.01950168},
        {kYoungCooling, 105, 0.84, 4.759474034, 14.55652928},
        {kYoungCooling, 105, 0.30, 8.496255876, 14.84389387},
        {kYoungCooling, 1, 0.00, 5.693326604, 14.43520111},
        {kYoungCooling, 106, 0.00, 9.245741418, 10.68600146},
        {kYoungCooling, 107, 0.00, 8.494377854, 10.34092855},
        {kYoungCooling, 108, 0.00, 8.426420951, 9.880696789},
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

// Zircon grains run the histories 110 deg C hotter. The damage models' ages
// count 235U's atoms by uranium's molar mass (its amount is uranium's atom
// share), which took 0.01-0.09 % off their dose-driven ages.
const DirectHeAge kDirectHe[] = {
    {kHold60, kFarley2000, 5.82851505f},
    {kHold60, kRdaam, 54.0882912f},
    {kHold60, kZrdaam, 0.560810506f},
    {kHold95, kFarley2000, 0.0510627143f},
    {kHold95, kRdaam, 0.0275321063f},
    {kHold95, kZrdaam, 0.0164804626f},
    {kCooling, kFarley2000, 31.7904568f},
    {kCooling, kRdaam, 39.5236168f},
    {kCooling, kZrdaam, 15.2261391f},
    {kReheating, kFarley2000, 14.7189999f},
    {kReheating, kRdaam, 31.9248981f},
    {kReheating, kZrdaam, 8.92671585f},
    {kHeTenPoints, kFarley2000, 25.2077904f},
    {kHeTenPoints, kRdaam, 37.5357246f},
    {kHeTenPoints, kZrdaam, 13.1380739f},
    {kLateReheating, kFarley2000, 2.82716012f},
    {kLateReheating, kRdaam, 111.798546f},
    {kLateReheating, kZrdaam, 2.38102412f},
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
