// Vitrinite reflectance (EasyRo-type kinetics): accuracy against a direct
// integration of the same reactions, path properties, scoring and the
// summary line.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "BurnhamEasyRo.h"
#include "run_state.h"

namespace {

// Sweeney & Burnham (1990): activation energies 34..72 kcal/mol in steps of
// 2, one frequency factor of 1e13 per second, %Ro = exp(-1.6 + 3.7 F).
const double kEasyRoWeights[20] = {0.03, 0.03, 0.04, 0.04, 0.05, 0.05, 0.06, 0.04, 0.04, 0.07,
                                   0.06, 0.06, 0.06, 0.05, 0.05, 0.04, 0.03, 0.02, 0.02, 0.01};
const double kEasyRoA = 3.1558e26;  // per Myr
constexpr int kSet = 4;

void loadEasyRoIntoSet(int s) {
  MNVR_E[s] = 20;
  for (int j = 0; j < 20; ++j) {
    MVREa[j][s] = 4.184 * (34.0 + 2.0 * j);
    MVRA[j][s] = kEasyRoA;
    MVRF[j][s] = kEasyRoWeights[j];
  }
  MVRa[s] = -1.6f;
  MVRb[s] = 3.7f;
}

// %Ro from integrating each first-order reaction's rate A exp(-E / (R T))
// along a linear heating path with Simpson's rule.
double directEasyRo(double T0, double T1, double durationMyr) {
  const double R = 0.0083144;
  const int n = 20000;  // even
  double h = durationMyr / n, F = 0.0;
  for (int j = 0; j < 20; ++j) {
    double E = 4.184 * (34.0 + 2.0 * j), integral = 0.0;
    for (int k = 0; k <= n; ++k) {
      double T = T0 + (T1 - T0) * k / n + 273.15;
      double w = (k == 0 || k == n) ? 1.0 : (k % 2 ? 4.0 : 2.0);
      integral += w * kEasyRoA * std::exp(-E / (R * T));
    }
    integral *= h / 3.0;
    F += kEasyRoWeights[j] * (1.0 - std::exp(-integral));
  }
  return std::exp(-1.6 + 3.7 * F);
}

TEST(Vitrinite, MatchesDirectIntegrationAtConstantHeatingRates) {
  loadEasyRoIntoSet(kSet);
  const double rates[] = {1.0, 10.0};
  const double targets[] = {100.0, 150.0, 200.0};
  for (double rate : rates)
    for (double target : targets) {
      SCOPED_TRACE(testing::Message() << rate << " C/Myr to " << target << " C");
      const double start = 20.0, duration = (target - start) / rate;
      double time[] = {duration, 0.0};
      double temp[] = {start, target};
      double ro = VitriniteReflectance(kSet, time, temp, 2);
      EXPECT_NEAR(ro, directEasyRo(start, target, duration), 0.01);
      EXPECT_GT(ro, 0.2);
    }
}

TEST(Vitrinite, SplittingAnIntervalChangesNothing) {
  loadEasyRoIntoSet(kSet);
  double time1[] = {130.0, 0.0};
  double temp1[] = {20.0, 150.0};
  double time5[] = {130.0, 104.0, 78.0, 52.0, 26.0, 0.0};
  double temp5[] = {20.0, 46.0, 72.0, 98.0, 124.0, 150.0};
  EXPECT_NEAR(VitriniteReflectance(kSet, time5, temp5, 6), VitriniteReflectance(kSet, time1, temp1, 2), 1e-9);
}

TEST(Vitrinite, CoolingBackAddsWhatTheHeatingAdded) {
  loadEasyRoIntoSet(kSet);
  // Heating 50 -> 160 C over 20 Myr, then cooling back over another 20 Myr.
  double time[] = {40.0, 20.0, 0.0};
  double temp[] = {50.0, 160.0, 50.0};
  double heatCool = VitriniteReflectance(kSet, time, temp, 3);
  std::vector<double> afterHeatCool(esum, esum + NEact);

  LoadVitriniteTable(kSet);
  EasyBurnham(50.0, 160.0, 20.0);
  double heatOnce = Easyconvert();
  EasyBurnham(50.0, 160.0, 20.0);
  double heatTwice = Easyconvert();
  for (int j = 0; j < NEact; ++j) EXPECT_NEAR(afterHeatCool[j], esum[j], 1e-12 * esum[j]);
  EXPECT_NEAR(heatCool, heatTwice, 1e-12);
  EXPECT_GT(heatCool, heatOnce);  // cooling never lowers the reflectance
}

TEST(Vitrinite, IsothermalIntervalIsTheLimitOfANearlyIsothermalOne) {
  loadEasyRoIntoSet(kSet);
  LoadVitriniteTable(kSet);
  EasyBurnham(120.0, 120.0, 5.0);
  std::vector<double> isothermal(esum, esum + NEact);
  LoadVitriniteTable(kSet);
  EasyBurnham(120.0 - 1e-3, 120.0 + 1e-3, 5.0);
  // Equal to the accuracy of the rational approximation of the integral (its
  // derivative departs from the exact integrand by some 0.2 %).
  for (int j = 0; j < NEact; ++j) EXPECT_NEAR(esum[j], isothermal[j], 5e-3 * isothermal[j]);
  const double R = 0.0083144, secmy = 31557600000000.0;
  EXPECT_NEAR(isothermal[0], std::exp(-MVREa[0][kSet] / (R * 393.15)) * secmy * 5.0, 1e-12 * isothermal[0]);
}

TEST(Vitrinite, LimitsOfTheReflectanceLaw) {
  MVRa[kSet] = -1.6f;
  MVRb[kSet] = 3.7f;
  MNVR_E[kSet] = 0;  // empty table
  double time[] = {100.0, 0.0};
  double temp[] = {20.0, 200.0};
  const double a = -1.6f, b = 3.7f;  // the coefficients as the float law holds them
  EXPECT_DOUBLE_EQ(VitriniteReflectance(kSet, time, temp, 2), std::exp(a));

  MNVR_E[kSet] = 1;  // one reaction of weight 1, far past completion
  MVREa[0][kSet] = 100.0;
  MVRA[0][kSet] = 1e30;
  MVRF[0][kSet] = 1.0;
  EXPECT_NEAR(VitriniteReflectance(kSet, time, temp, 2), std::exp(a + b), 1e-9);

  loadEasyRoIntoSet(kSet);
  LoadVitriniteTable(kSet);
  EXPECT_DOUBLE_EQ(Easyconvert(), std::exp(a));  // all integrals 0
}

TEST(Vitrinite, ReactionCountPastTheTableIsClamped) {
  loadEasyRoIntoSet(kSet);
  MNVR_E[kSet] = 25;
  LoadVitriniteTable(kSet);
  EXPECT_EQ(NEact, MAXVRREACT);
  MNVR_E[kSet] = -3;
  LoadVitriniteTable(kSet);
  EXPECT_EQ(NEact, 0);
  LoadVitriniteTable(MAXSETS);
  EXPECT_EQ(NEact, 0);
}

TEST(Vitrinite, LogLikelihoodUsesTheErrorScale) {
  loadEasyRoIntoSet(kSet);
  double time[] = {60.0, 0.0};
  double temp[] = {20.0, 140.0};
  double predicted = 0.0;
  MVR[kSet] = 0.0f;  // no observation: predict only
  EXPECT_EQ(VitriniteLogLikelihood(kSet, time, temp, 2, &predicted), 0.0);
  EXPECT_GT(predicted, 0.2);
  EXPECT_EQ(VRPredicted[kSet], predicted);

  struct Case {
    double offset, error, scale, expected;
  };
  const Case cases[] = {
      {0.0, 0.05, 1.0, -std::log(0.05)},
      {0.1, 0.05, 1.0, -2.0 - std::log(0.05)},
      {0.1, 0.05, 2.0, -0.5 - std::log(0.1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " scale " << c.scale);
    MVR[kSet] = static_cast<float>(predicted + c.offset);
    MVRErr[kSet] = static_cast<float>(c.error);
    MVRalpha[kSet] = static_cast<float>(c.scale);
    EXPECT_NEAR(VitriniteLogLikelihood(kSet, time, temp, 2, nullptr), c.expected, 1e-4);
    EXPECT_EQ(VRLogLikelihood[kSet], VitriniteLogLikelihood(kSet, time, temp, 2, nullptr));
  }
}

std::string summaryLine(int s, double mean, double spread) {
  char buffer[512] = {0};
  FILE* fp = fmemopen(buffer, sizeof buffer - 1, "w");
  WriteVitriniteSummaryLine(fp, s, mean, spread);
  std::fclose(fp);
  return buffer;
}

TEST(Vitrinite, SummaryLineHasTheWordsThePlotsRead) {
  loadEasyRoIntoSet(kSet);
  double time[] = {60.0, 0.0};
  double temp[] = {20.0, 140.0};
  MVR[kSet] = 0.9f;
  MVRErr[kSet] = 0.05f;
  MVRalpha[kSet] = 2.0f;
  MVRconstrain[kSet] = 1;
  VitriniteLogLikelihood(kSet, time, temp, 2, nullptr);
  std::string line = summaryLine(kSet, 0.71, 0.02);
  std::istringstream words(line);
  std::vector<std::string> w;
  for (std::string word; words >> word;) w.push_back(word);
  ASSERT_EQ(w.size(), 12u) << line;
  EXPECT_EQ(w[0], "VR");
  EXPECT_EQ(w[1], "=");
  EXPECT_NEAR(std::stod(w[2]), VRPredicted[kSet], 5e-4);
  EXPECT_EQ(w[3], "0.900");
  EXPECT_EQ(w[4], "0.05");
  EXPECT_EQ(w[5], "0.710");
  EXPECT_EQ(w[6], "0.02");
  EXPECT_EQ(w[7], "2.000");  // the plots scale the error by this word
  EXPECT_EQ(w[9], "1");
  EXPECT_EQ(w[10], "GOF");
  double z = (VRPredicted[kSet] - 0.9) / (0.05 * 2.0);
  EXPECT_NEAR(std::stod(w[11]), z * z, 1e-5);
  EXPECT_EQ(line.back(), '\n');

  MVR[kSet] = 0.0f;
  VitriniteLogLikelihood(kSet, time, temp, 2, nullptr);
  line = summaryLine(kSet, 0.0, 0.0);
  EXPECT_EQ(line.rfind("VR = ", 0), 0u);
  std::istringstream shortWords(line);
  int count = 0;
  for (std::string word; shortWords >> word;) ++count;
  EXPECT_EQ(count, 3) << line;
}

}  // namespace
