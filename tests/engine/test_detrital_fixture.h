#pragma once
// A small catchment for the detrital model's tests: three hypsometric points
// (1000, 1500, 2000 m, weights 0.2, 0.3, 0.5) under four profile points whose
// predicted ages are linear in elevation and whose predicted track-length
// distributions are the same bell around 14 um. Observed grains are added by
// the test; evaluate() runs one SampleDetrital as the driver calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "detrital.h"
#include "random.h"
#include "temp_dir.h"
#include "track.h"

namespace detrital_test {

inline double sumOf(const float* v, int lo, int hi)
{
    double s = 0.0;
    for (int j = lo; j <= hi; j++) s += v[j];
    return s;
}

inline int argMax(const float* v, int n)
{
    return static_cast<int>(std::max_element(v, v + n) - v);
}

inline void setGrid(float* grid, float* step, float lower, float upper)
{
    *step = (upper - lower) / 200.0f;
    for (int i = 0; i < NGRID; i++) grid[i] = lower + static_cast<float>(i) * *step;
}

// Profile points in the driver's order (decreasing elevation).
constexpr int kPoints = 4;
const float kProfileElev[kPoints] = {2100.0f, 1600.0f, 1100.0f, 900.0f};
const double kHypsoElev[3] = {1000.0, 1500.0, 2000.0};

inline double aftAgeAt(double elev)
{
    return 20.0 + 0.02 * (elev - 900.0);
}
inline double aheAgeAt(double elev)
{
    return 10.0 + 0.03 * (elev - 900.0);
}

class DetritalModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.made());
        GEN_SYNTHETIC = 0;
        DoHyp = 0;
        THIS_IS_EXPECTED = 0;
        NHypsometry = 3;
        NDetritalComp = 0;
        NDetritalAHeGrains = 1;
        NDetritalZHeGrains = 0;
        NDetritalAFT = NDetritalLength = NDetritalAHe = NDetritalZHe = 0;
        hypsoElev_.assign(kHypsoElev, kHypsoElev + 3);
        ppo_ = {0.2, 0.3, 0.5};
        ppoInitial_ = ppo_;
        prob_ = {0.2, 0.5, 1.0};
        HypsoElev = hypsoElev_.data();
        HypsoPPo = ppo_.data();
        HypsoPPoInitial = ppoInitial_.data();
        HypsoProb = prob_.data();
        for (int i = 0; i < 3; i++) DetritalWProb[i] = ppoInitial_[i];
        DetritalPropAFTA[0] = DetritalPropAFTL[0] = 1.0;
        DetritalPropAHeR[0] = 1.0;
        // The AFT grid starts above 0 Ma: at 0 the log-normal kernels of the
        // widest generated grains (few tracks) are evaluated at 1e-6 Ma, where
        // they are large enough to swamp the distribution.
        Detrital_AgeMin_Obs = 10.0f;
        DetritalAHe_AgeMin_Obs = 0.0f;
        setGrid(Detrital_pdfx, &Detrital_delta_age, 10.0f, 110.0f);
        setGrid(DetritalAHe_pdfx, &DetritalAHe_delta_age, 0.0f, 100.0f);
        MN_DetritalObs_Min = 200;
        MN_DetritalObs_Max = 800;
        ndata_upperD = 1;
        Mzeta[0] = 350.0;
        Mrho_d[0] = 1.0e6;
        Mtotco[0] = 5000.0;
        for (int n = 0; n < kPoints; n++) {
            DetritalAFTPredDepth[n] = DetritalHeAgePredDepth[n] = kProfileElev[n];
            DetritalFTage[n][0] = static_cast<float>(aftAgeAt(kProfileElev[n]));
            DetritalHeAgePredicted[n][0] = aheAgeAt(kProfileElev[n]);
            DetritalHeAgePredictedRadius[n][0] = 60.0;
        }
        ASSERT_EQ(AllocateDetritalStateArrays(), 0);
        ASSERT_EQ(AllocateDetritalRunArrays(), 0);
        // Every profile point predicts the same length distribution around 14 um.
        for (int n = 0; n < kPoints; n++)
            for (int j = 1; j <= 200; j++)
                StoreLengths[n][0][j] = std::exp(-0.5 * std::pow((j - 140) / 8.0, 2));
    }

    void TearDown() override
    {
        FreeDetritalWorkArrays();
        FreeDetritalRunArrays();
        FreeDetritalStateArrays();
        HypsoElev = HypsoPPo = HypsoPPoInitial = HypsoProb = nullptr;
        DetritalAge = DetritalAgeError = DetritalLength = nullptr;
        DetritalHeAge = DetritalHeAgeError = DetritalHeR = nullptr;
        DetritalAgeComp = DetritalLengthComp = nullptr;
        NHypsometry = NDetritalAFT = NDetritalLength = NDetritalAHe = NDetritalZHe = 0;
        NDetritalAHeGrains = NDetritalZHeGrains = NDetritalComp = 0;
        std::fill(DetritalPropAHeR, DetritalPropAHeR + 10, 0.0);
        std::fill(DetritalPropAFTA, DetritalPropAFTA + MAXCOMPBINS, 0.0);
        std::fill(DetritalPropAFTL, DetritalPropAFTL + MAXCOMPBINS, 0.0);
        GEN_SYNTHETIC = 0;
        DoHyp = 0;
        THIS_IS_EXPECTED = 0;
        NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = -1;
    }

    void useAFT(std::vector<double> ages)
    {
        aftAge_ = std::move(ages);
        aftErr_.assign(aftAge_.size(), 2.0);
        aftComp_.assign(aftAge_.size(), 0);
        DetritalAge = aftAge_.data();
        DetritalAgeError = aftErr_.data();
        DetritalAgeComp = aftComp_.data();
        NDetritalAFT = static_cast<int>(aftAge_.size());
        get_AFTobs_PDF(NDetritalAFT, DetritalAge, DetritalAgeError);
    }
    void useLengths(std::vector<double> lengths)
    {
        len_ = std::move(lengths);
        lenComp_.assign(len_.size(), 0);
        DetritalLength = len_.data();
        DetritalLengthComp = lenComp_.data();
        NDetritalLength = static_cast<int>(len_.size());
        get_Lenobs_PDF(NDetritalLength, DetritalLength);
    }
    void useAHe(std::vector<float> ages)
    {
        heAge_ = std::move(ages);
        heErr_.assign(heAge_.size(), 1.0f);
        heR_.assign(heAge_.size(), 60.0f);
        DetritalHeAge = heAge_.data();
        DetritalHeAgeError = heErr_.data();
        DetritalHeR = heR_.data();
        NDetritalAHe = static_cast<int>(heAge_.size());
        get_AHeobs_PDF(NDetritalAHe, DetritalHeAge, DetritalHeAgeError);
    }
    double evaluate(int Niteration = 5)
    {
        NDATAAFT_depth = NDATAHe_depth = kPoints - 1;
        NDATAZHe_depth = -1;
        ResetRandom();
        return SampleDetrital(1, Niteration);
    }

    RunDirectory dir_{"corvane_detrital"};
    std::vector<double> hypsoElev_, ppo_, ppoInitial_, prob_;
    std::vector<double> aftAge_, aftErr_, len_;
    std::vector<int> aftComp_, lenComp_;
    std::vector<float> heAge_, heErr_, heR_;
};

}  // namespace detrital_test
