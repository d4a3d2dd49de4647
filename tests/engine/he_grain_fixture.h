#pragma once
// Shared set-up of the (U-Th-Sm)/He grain-model tests: a time-temperature
// history, one sample reset to plain apatite spheres, and zone rows owned by
// the test.
#include "hediff.h"
#include "hediff_models.h"

#include <gtest/gtest.h>

#include <vector>

struct History {
    std::vector<double> t, T;  // Ma, deg C
    int last() const { return static_cast<int>(t.size()) - 1; }
};

// Set s holds `analyses` apatite spheres without ejection, broken crystals,
// zoning, profile, varying eU or Eb, step heating or synthetic output; its
// closure-time slots are `closure`.
inline void ResetHeSample(int s, int analyses, float* closure)
{
    for (int a = 0; a < MAXHE; a++) {
        HeMineral[a][s] = 0;
        HeMineralP[a][s] = 2;
        BrokenCrystal[s][a] = 0;
        MHeVaryeU_P[s][a] = 0.0f;
        MHe_eject[a][s] = 0.0f;
    }
    MNHe[s] = analyses;
    MNHe43[s] = 0;
    M_IsZoned[s] = 0;
    HaveProfile[s] = 0;
    HeClosureTime[s] = closure;
    Arbel = eUvary = Ebvary = 0;
    GEN_SYNTHETIC = 0;
    SingleModel = ForwardCalculation = 0;
}

// A fixture of one He sample reset as above, with its closure-time slots.
template <int Sample, int Analyses>
class HeSampleTest : public ::testing::Test {
protected:
    float closure[MAXHE + 1] = {};
    void SetUp() override { ResetHeSample(Sample, Analyses, closure); }
    void TearDown() override { HeClosureTime[Sample] = nullptr; }
};

// Zone rows (radius, U, Th, Sm) owned by the test, put in place of the run
// state's rows of one sample; the run state's own rows are put back after.
class ZoneRows {
protected:
    double zr[MAXZONES] = {}, zu[MAXZONES] = {}, zth[MAXZONES] = {}, zsm[MAXZONES] = {};

    void attachZones(int s)
    {
        double** rows[4] = {Z_R_zoned, Z_USpatial, Z_ThSpatial, Z_SmSpatial};
        double* own[4] = {zr, zu, zth, zsm};
        for (int k = 0; k < 4; k++) {
            saved_[k] = rows[k][s];
            rows[k][s] = own[k];
        }
    }
    void detachZones(int s)
    {
        double** rows[4] = {Z_R_zoned, Z_USpatial, Z_ThSpatial, Z_SmSpatial};
        for (int k = 0; k < 4; k++) rows[k][s] = saved_[k];
        M_IsZoned[s] = 0;
    }
    // Analysis 0 of set s: 100 ppm U only, no ejection, two uniform zones of
    // a 60 um grain (the finite-volume path with uniform zoning).
    void uniformTwoZones(int s)
    {
        zr[0] = 30e-6;
        zr[1] = 60e-6;
        zu[0] = zu[1] = 100;
        attachZones(s);
        MHe_obs[0][1][s] = 100;
        MHe_obs[0][2][s] = 0;
        MHe_obs[0][11][s] = 0;
        MHe_eject[0][s] = 0.0f;
    }

private:
    double* saved_[4] = {};
};
