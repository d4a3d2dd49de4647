// Luminescence models: Cholesky factor and correlated draw, the single-trap
// age, the trapping/thermal-loss/tunnelling model and the "OS" reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convergence_table.h"
#include "forward_resolution.h"
#include "osl.h"
#include "random.h"
#include "run_state.h"
#include "temp_dir.h"

namespace {

using convergence::History;
using Matrix = double[8][8];

void multiplyTransposeByFactor(Matrix U, Matrix out, int N) {
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      out[i][j] = 0.0;
      for (int k = 1; k <= N; ++k) out[i][j] += U[k][i] * U[k][j];
    }
}

// A symmetric positive-definite 7 x 7 matrix: B^T B + I for a fixed B.
void fillSpd(Matrix A) {
  Matrix B;
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) B[i][j] = std::sin(1.3 * i + 0.7 * j * j) * (1.0 + 0.1 * i);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) {
      A[i][j] = i == j ? 1.0 : 0.0;
      for (int k = 1; k <= 7; ++k) A[i][j] += B[k][i] * B[k][j];
    }
}

struct CholeskyCase {
  const char* name;
  void (*fill)(Matrix);
  int nullity;
};

void fillIdentity(Matrix A) {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) A[i][j] = i == j ? 1.0 : 0.0;
}
void fillZero(Matrix A) {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) A[i][j] = 0.0;
}
// Rank 1: v v^T.
void fillRankOne(Matrix A) {
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) A[i][j] = (i + 1.0) * (j + 1.0);
}

TEST(OslCholesky, FactorReproducesMatrixAndCountsNullity) {
  const CholeskyCase cases[] = {
      {"identity", fillIdentity, 0},
      {"zero", fillZero, 7},
      {"positive definite", fillSpd, 0},
      {"rank one", fillRankOne, 6},
  };
  for (const CholeskyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix A, U, back;
    c.fill(A);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) U[i][j] = 99.0;  // stale contents must not survive
    int nullity = -1;
    cholesky(A, U, 7, &nullity);
    EXPECT_EQ(nullity, c.nullity);
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j < i; ++j) EXPECT_EQ(U[i][j], 0.0) << "below the diagonal at " << i << "," << j;
    multiplyTransposeByFactor(U, back, 7);
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= 7; ++j) EXPECT_NEAR(back[i][j], A[i][j], 1e-9 * (1.0 + std::fabs(A[i][j])));
  }
}

TEST(OslCholesky, IdentityGivesIdentity) {
  Matrix A, U;
  fillIdentity(A);
  int nullity = -1;
  cholesky(A, U, 7, &nullity);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(U[i][j], i == j ? 1.0 : 0.0);
}

TEST(OslDraw, ZeroFactorReturnsTheMeanExactly) {
  Matrix P;
  fillZero(P);
  double mu[8] = {0, 3.0, 300.0, 1.0, 1.6, 12.0, 1.0, -5.5};
  double v[8] = {0};
  for (int draw = 0; draw < 3; ++draw) {
    ranmvn(7, mu, P, v);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(v[i], mu[i]);
  }
}

TEST(OslDraw, DrawsHaveTheFactorsCovariance) {
  Matrix A, U;
  fillSpd(A);
  int nullity = 0;
  cholesky(A, U, 7, &nullity);
  double mu[8] = {0, 1, -2, 3, -4, 5, -6, 7};
  const int draws = 40000;
  double mean[8] = {0}, cov[8][8] = {{0}};
  std::vector<double> samples(static_cast<size_t>(draws) * 8);
  for (int k = 0; k < draws; ++k) {
    double* v = &samples[static_cast<size_t>(k) * 8];
    ranmvn(7, mu, U, v);
    for (int i = 1; i <= 7; ++i) mean[i] += v[i] / draws;
  }
  for (int k = 0; k < draws; ++k) {
    double* v = &samples[static_cast<size_t>(k) * 8];
    for (int i = 1; i <= 7; ++i)
      for (int j = 1; j <= 7; ++j) cov[i][j] += (v[i] - mean[i]) * (v[j] - mean[j]) / (draws - 1);
  }
  for (int i = 1; i <= 7; ++i) {
    EXPECT_NEAR(mean[i], mu[i], 5.0 * std::sqrt(A[i][i] / draws));
    for (int j = 1; j <= 7; ++j)
      EXPECT_NEAR(cov[i][j], A[i][j], 0.05 * std::sqrt(A[i][i] * A[j][j])) << i << "," << j;
  }
}

TEST(OslDraw, UniformGeneratorReseedsReproduciblyInsideTheOpenInterval) {
  int seed = -17;
  std::vector<double> first;
  for (int k = 0; k < 1000; ++k) first.push_back(ranosl(&seed));
  EXPECT_EQ(seed, 1);
  seed = -17;
  double sum = 0.0;
  for (int k = 0; k < 1000; ++k) {
    double u = ranosl(&seed);
    EXPECT_EQ(u, first[k]);
    EXPECT_GT(u, 0.0);
    EXPECT_LT(u, 1.0);
    sum += u;
  }
  EXPECT_NEAR(sum / 1000, 0.5, 0.03);
}

TEST(OslDraw, NormalDeviatesHaveUnitVariance) {
  int seed = -3;
  double sum = 0.0, sumSq = 0.0;
  const int n = 40000;
  for (int k = 0; k < n; ++k) {
    double z = gasdev(&seed);
    sum += z;
    sumSq += z * z;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.02);
  EXPECT_NEAR(sumSq / n, 1.0, 0.03);
}

// ---- Single-trap model ----------------------------------------------------------------
// Equilibrium age of the single-trap model at T deg C: ln((g + k) / k) / g.
double singleTrapEquilibriumAge(double T) {
  const double g = 10.0 / 3.0;
  double k = 1416165120000000.0 * std::exp(-0.89 / (8.617e-05 * (T + 273.15)));
  return std::log((g + k) / k) / g;
}

TEST(OslSingleTrap, IsZeroWhenTheLastIntervalEndsAbove60C) {
  double temperature[] = {20.0, 20.0, 61.0};
  double time[] = {10.0, 5.0, 0.0};
  EXPECT_EQ(osl(temperature, time, 2), 0.0f);
}

TEST(OslSingleTrap, LongHoldApproachesTheSaturationAge) {
  struct Hold {
    double years, temperature;
  };
  // 300 Myr makes rate x dt > 1, where an explicit step would run past
  // saturation; the relaxation is exact at a constant temperature.
  const Hold holds[] = {{10.0, 20.0}, {10.0, 0.0}, {300.0, 20.0}, {300.0, 40.0}};
  for (const Hold& h : holds) {
    SCOPED_TRACE(testing::Message() << h.years << " Myr at " << h.temperature << " C");
    double temperature[] = {h.temperature, h.temperature};
    double time[] = {h.years, 0.0};
    float age = osl(temperature, time, 1);
    ASSERT_TRUE(std::isfinite(age));
    EXPECT_NEAR(age, singleTrapEquilibriumAge(h.temperature), 1e-4 * singleTrapEquilibriumAge(h.temperature));
  }
}

// The age must not depend on how finely the history is given: a hold, a
// cooling, a reheating and a late reheating given with 10 and 100 times more
// points (on the same straight lines) agree within 0.02 %.
TEST(OslSingleTrap, AgeDoesNotDependOnHowFinelyTheHistoryIsGiven) {
  struct Path {
    const char* name;
    std::vector<double> time, temp;
  };
  const Path paths[] = {{"hold at 20 C", {1.0, 0.0}, {20.0, 20.0}},
                        {"cooling", {1.0, 0.0}, {60.0, 10.0}},
                        {"reheating", {1.0, 0.5, 0.2, 0.0}, {10.0, 40.0, 15.0, 20.0}},
                        {"late reheating", {1.0, 0.05, 0.01, 0.0}, {10.0, 10.0, 45.0, 15.0}}};
  auto age = [](const Path& p, int factor) {
    std::vector<double> time, temp;
    for (size_t i = 0; i + 1 < p.time.size(); ++i)
      for (int k = 0; k < factor; ++k) {
        time.push_back(p.time[i] + (p.time[i + 1] - p.time[i]) * k / factor);
        temp.push_back(p.temp[i] + (p.temp[i + 1] - p.temp[i]) * k / factor);
      }
    time.push_back(p.time.back());
    temp.push_back(p.temp.back());
    return static_cast<double>(osl(temp.data(), time.data(), static_cast<int>(time.size()) - 1));
  };
  for (const Path& p : paths) {
    const double own = age(p, 1);
    ASSERT_GT(own, 0.0) << p.name;
    EXPECT_NEAR(age(p, 10), own, 2e-4 * own) << p.name << ", 10 times more points";
    EXPECT_NEAR(age(p, 100), own, 2e-4 * own) << p.name << ", 100 times more points";
  }
}

// Where the path crosses 60 C within an interval, the closure is judged on
// the path: the same path given with a point at the crossing, or with 100
// times the points, has the same age. (Judged on the younger end of each
// interval, a cooling interval began trapping at its hot end and a heating
// one emptied the trap only where it ended.)
TEST(OslSingleTrap, ClosureIsJudgedOnThePathNotOnWhereItsIntervalsEnd) {
  const History paths[] = {{"cooling through 60 C", {1.0, 0.0}, {90.0, 10.0}},
                           {"heating through 60 C, then cooling", {1.0, 0.5, 0.0}, {20.0, 75.0, 10.0}},
                           {"crossing 60 C four times", {1.0, 0.8, 0.5, 0.3, 0.0}, {30.0, 64.0, 40.0, 61.0, 20.0}}};
  for (const History& p : paths) {
    SCOPED_TRACE(p.name);
    History crossings{p.name, {p.time[0]}, {p.temp[0]}};
    for (size_t i = 1; i < p.time.size(); ++i) {
      const double share = (60.0 - p.temp[i - 1]) / (p.temp[i] - p.temp[i - 1]);
      if (share > 0.0 && share < 1.0) {
        crossings.time.push_back(p.time[i - 1] + share * (p.time[i] - p.time[i - 1]));
        crossings.temp.push_back(60.0);
      }
      crossings.time.push_back(p.time[i]);
      crossings.temp.push_back(p.temp[i]);
    }
    ASSERT_GT(crossings.time.size(), p.time.size());
    auto age = [](History h) { return osl(h.temp.data(), h.time.data(), static_cast<int>(h.time.size()) - 1); };
    const double own = age(p);
    ASSERT_GT(own, 0.0);
    EXPECT_NEAR(age(crossings), own, 2e-4 * own) << "with a point at each crossing";
    EXPECT_NEAR(age(convergence::withMorePoints(p, 100)), own, 2e-4 * own) << "100 times the points";
  }
}

TEST(OslSingleTrap, ForgetsEverythingBeforeTheLastReset) {
  // Both histories pass 120 C at 3 Ma and then share their path.
  double hotA[] = {10.0, 120.0, 30.0, 15.0};
  double hotB[] = {50.0, 120.0, 30.0, 15.0};
  double time[] = {20.0, 3.0, 1.0, 0.0};
  EXPECT_EQ(osl(hotA, time, 3), osl(hotB, time, 3));
  // A younger end above 60 C also resets, whatever came before.
  double warmA[] = {0.0, 65.0, 20.0, 20.0};
  double warmB[] = {40.0, 65.0, 20.0, 20.0};
  EXPECT_EQ(osl(warmA, time, 3), osl(warmB, time, 3));
  EXPECT_GT(osl(warmA, time, 3), 0.0f);
}

// ---- Full model ------------------------------------------------------------------------
class OslModel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.made());
    OSLwrite = 0;
    oslfp = nullptr;
  }
  void TearDown() override {
    OSLwrite = 0;
    oslfp = nullptr;
  }

  // Kinetics without spread: the draw is then the mean.
  void setKinetics(int s, const double (&mean)[7]) {
    for (int p = 1; p <= 7; ++p) oslmean[s][p] = mean[p - 1];
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) oslcholesky[s][i][j] = 0.0;
  }

  RunDirectory run_{"osl_test"};
};

// Steady state of trapping against first-order thermal loss without
// tunnelling: n* = r / (r + k), r = dose rate / D0.
TEST_F(OslModel, LongHoldApproachesTheTrappingSaturationLevel) {
  const double kB = 8.617343e-05, T = 293.15, sPerMyrAt10 = 1e10 * 31536000000000.0;
  const double r = 3000.0 / 300.0;  // per Myr
  // Trap depth giving a thermal loss rate equal to r at 20 C.
  const double Ebalanced = -std::log(r / sPerMyrAt10) * kB * T;
  struct Case {
    const char* name;
    double E;
    double expected;
  };
  const Case cases[] = {{"deep trap: full saturation", 2.5, 1.0}, {"balanced loss", Ebalanced, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double mean[7] = {3.0, 300.0, 1.0, c.E, 10.0, 1.0, -12.0};
    setKinetics(2, mean);
    double temp[] = {20.0, 20.0};
    double time[] = {10.0, 0.0};
    double misfit = 0.0;
    double prediction = oslTovin(1, 2, 0, temp, time, 1, 0.5, 0.1, &misfit);
    EXPECT_NEAR(prediction, c.expected, 2e-3);
    EXPECT_NEAR(misfit, -std::pow((0.5 - prediction) / 0.1, 2), 1e-12);
    EXPECT_GE(NStepsLast[2], OSL_FIRST_SUBSTEPS);
  }
}

// Trapping against thermal loss of general order, without tunnelling:
// r (1 - n)^a = k n^b at the steady state. Orders below 1 fill an empty
// trap as the others do; an infinite slope of n^b at n = 0 must not hold it
// empty.
TEST_F(OslModel, LongHoldReachesTheSteadyStateOfEachKineticOrder) {
  const double kB = 8.617343e-05, T = 293.15, sPerMyrAt10 = 1e10 * 31536000000000.0;
  const double r = 3000.0 / 300.0;  // per Myr
  const double Ebalanced = -std::log(r / sPerMyrAt10) * kB * T;  // k = r at 20 C
  struct Case {
    double a, b;
  };
  const Case cases[] = {{1.0, 0.9}, {1.0, 1.0}, {1.0, 1.1}, {0.9, 0.95}, {1.1, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b);
    // The steady state: (1 - n)^a = n^b, by bisection.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
      const double n = 0.5 * (lo + hi);
      (std::pow(1.0 - n, c.a) > std::pow(n, c.b) ? lo : hi) = n;
    }
    const double mean[7] = {3.0, 300.0, c.a, Ebalanced, 10.0, c.b, -12.0};
    setKinetics(1, mean);
    double temp[] = {20.0, 20.0};
    double time[] = {10.0, 0.0};
    double misfit = 0.0;
    EXPECT_NEAR(oslTovin(1, 1, 0, temp, time, 1, 0.5, 0.1, &misfit), lo, 2e-3);
  }
}

TEST_F(OslModel, TunnellingLowersTheTrappedFraction) {
  const double without[7] = {3.0, 300.0, 1.0, 2.5, 10.0, 1.0, -12.0};
  const double with[7] = {3.0, 300.0, 1.0, 2.5, 10.0, 1.0, -5.0};
  double temp[] = {20.0, 20.0};
  double time[] = {1.0, 0.0};
  double misfit = 0.0;
  setKinetics(0, without);
  double clean = oslTovin(1, 0, 0, temp, time, 1, 0.5, 0.1, &misfit);
  setKinetics(0, with);
  double tunnelled = oslTovin(1, 0, 0, temp, time, 1, 0.5, 0.1, &misfit);
  EXPECT_GT(tunnelled, 0.0);
  EXPECT_LT(tunnelled, clean - 0.01);
}

TEST_F(OslModel, PerfectPredictionHasZeroMisfitAndWritesTheCurve) {
  const double mean[7] = {3.0, 300.0, 1.2, 1.55, 12.0, 1.3, -5.5};
  setKinetics(3, mean);
  double temp[] = {80.0, 30.0, 10.0};
  double time[] = {2.0, 0.5, 0.0};
  double misfit = 1.0;
  double prediction = oslTovin(7, 3, 1, temp, time, 2, 0.0, 0.05, &misfit);
  ASSERT_TRUE(std::isfinite(prediction));

  std::string summary = run_.path("OSLSummary.txt");
  oslfp = std::fopen(summary.c_str(), "w");
  ASSERT_NE(oslfp, nullptr);
  OSLwrite = 1;
  double again = oslTovin(8, 3, 1, temp, time, 2, prediction, 0.05, &misfit);
  std::fclose(oslfp);
  oslfp = nullptr;
  EXPECT_EQ(again, prediction);
  EXPECT_EQ(misfit, 0.0);

  std::ifstream in(summary);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Sample 3 Analysis 2 100");
  int rows = 0;
  double t = 0, c = 0, lastT = 0, lastC = 0;
  while (in >> t >> c) {
    ++rows;
    lastT = t;
    lastC = c;
  }
  EXPECT_EQ(rows, 101);
  EXPECT_NEAR(lastT, 2.0, 1e-6);
  EXPECT_NEAR(lastC, prediction, 1e-6);

  std::ifstream log(run_.path("OSL_out.txt"));
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Iteration 8"), std::string::npos);
}

TEST_F(OslModel, EveryPassFailingGivesTheFailureMisfitNotNaN) {
  // A trap depth of -50 eV makes the thermal rate overflow at every
  // refinement, and an empty trap's loss, infinity times zero, is not a number.
  const double mean[7] = {3.0, 300.0, 1.0, -50.0, 10.0, 1.0, -12.0};
  setKinetics(4, mean);
  double temp[] = {20.0, 20.0};
  double time[] = {1.0, 0.0};
  double misfit = 0.0;
  double prediction = oslTovin(1, 4, 0, temp, time, 1, 0.5, 0.1, &misfit);
  EXPECT_EQ(prediction, 0.0);
  EXPECT_EQ(misfit, OSL_FAILED_MISFIT);
  EXPECT_EQ(NStepsLast[4], OSL_FIRST_SUBSTEPS << (OSL_MAX_PASSES - 1));  // refinement stopped at its bound
}

// A filling order below 1 with a huge dose rate: a step linearised at an
// empty trap overshoots a full one, and the power of the negative remainder
// was not a number at every refinement, so the history scored as impossible.
// The trap fills and stays full.
TEST_F(OslModel, AFillingOrderBelowOneFillsTheTrapWithoutOvershooting) {
  const double mean[7] = {1e9, 1.0, 0.5, 2.5, 10.0, 1.0, -12.0};
  setKinetics(4, mean);
  double temp[] = {20.0, 20.0};
  double time[] = {1.0, 0.0};
  double misfit = 0.0;
  EXPECT_NEAR(oslTovin(1, 4, 0, temp, time, 1, 0.5, 0.1, &misfit), 1.0, 1e-9);
  EXPECT_NEAR(misfit, -25.0, 1e-6);
}

// A long stretch near 100 C with a loss order below 1, then cooling: steps
// that overshoot to an empty trap leave a saw-tooth over the hot stretch at
// most steps the refinement can afford, while the present-day fraction, set
// by the cooling, hardly moves. The evaluation stops refining once two passes
// agree, and its answer is that of the same path given with many more points.
TEST_F(OslModel, HotStretchSawToothStopsRefiningOncePassesAgree) {
  const double mean[7] = {3.26221, 306.308, 0.95492, 1.56467, 11.936205, 0.903482, -5.257695};
  setKinetics(5, mean);
  const double error = 0.05;
  double temp[] = {101.156548, 26.890898, 10.0};
  double time[] = {78.68911, 14.903058, 0.0};
  double misfit = 0.0;
  const double coarse = oslTovin(1, 5, 0, temp, time, 2, 0.62, error, &misfit);
  EXPECT_LE(NStepsLast[5], 2 * OSL_FIRST_SUBSTEPS);

  // The same path through 64 points per interval.
  const int per = 64;
  std::vector<double> fineTemp, fineTime;
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < per; ++k) {
      const double f = static_cast<double>(k) / per;
      fineTemp.push_back(temp[i] + f * (temp[i + 1] - temp[i]));
      fineTime.push_back(time[i] + f * (time[i + 1] - time[i]));
    }
  fineTemp.push_back(temp[2]);
  fineTime.push_back(time[2]);
  const double fine = oslTovin(1, 5, 0, fineTemp.data(), fineTime.data(), 2 * per, 0.62, error, &misfit);
  ASSERT_TRUE(std::isfinite(coarse));
  EXPECT_GT(coarse, 0.3);
  EXPECT_NEAR(coarse, fine, 2e-3 * error);
}

// ---- Convergence of both models --------------------------------------------------------
// Histories of the regimes where the answers once hung on the steps or on
// the points: hot today, very young, long holds, many points, paths through
// 60 C within an interval, a saw-tooth near 100 C, late reheatings and random
// paths from a fixed seed.

History randomPath(convergence::Draws& draws, int index, double oldest) {
  History h{"random path " + std::to_string(index), {}, {}};
  const int points = 2 + static_cast<int>(draws.uniform(0.0, 5.0));
  double t = oldest * draws.uniform(0.05, 1.0);
  for (int i = 0; i < points; ++i, t *= draws.uniform(0.05, 0.9)) {
    h.time.push_back(t);
    h.temp.push_back(draws.uniform(0.0, 120.0));
  }
  h.time.push_back(0.0);
  h.temp.push_back(draws.uniform(0.0, 40.0));
  return h;
}

History sawTooth() {
  History h{"saw-tooth near 100 C, 100 points", {}, {}};
  for (int i = 0; i <= 99; ++i) {
    h.time.push_back(20.0 - 0.2 * i);
    h.temp.push_back(i == 99 ? 15.0 : (i % 2 ? 104.0 : 96.0) - 0.8 * i);
  }
  return h;
}

std::vector<History> luminescencePaths() {
  std::vector<History> paths = {
      {"heated to 105 C today", {120.0, 20.0, 0.0}, {10.0, 70.0, 105.0}},
      {"held at 130 C until today", {20.0, 10.0, 0.0}, {60.0, 130.0, 130.0}},
      {"cooled from 90 C in 50 kyr", {0.05, 0.0}, {90.0, 15.0}},
      {"held at 25 C for 300 Myr", {300.0, 0.0}, {25.0, 25.0}},
      {"cooling through 60 C within the interval", {5.0, 0.0}, {120.0, 10.0}},
      {"late reheating to 90 C", {100.0, 10.0, 3.0, 0.0}, {20.0, 30.0, 90.0, 10.0}},
      {"hot stretch then cooling", {78.68911, 14.903058, 0.0}, {101.156548, 26.890898, 10.0}},
      sawTooth()};
  convergence::Draws draws(50);
  for (int i = 0; i < 4; ++i) paths.push_back(randomPath(draws, i, i % 2 ? 300.0 : 2.0));
  return paths;
}

struct KineticsCase {
  const char* name;
  double mean[7];
};

const KineticsCase kConvergenceKinetics[] = {
    {"FirstOrderLoss", {3.0, 300.0, 1.0, 1.6, 12.0, 1.0, -5.5}},
    {"OrdersBelowOne", {3.26221, 306.308, 0.95492, 1.56467, 11.936205, 0.903482, -5.257695}},
    {"OrdersAboveOne", {3.0, 300.0, 1.1, 1.5, 12.0, 1.3, -5.5}}};

// The default step once took the first pass whenever it did not oscillate,
// up to 5 % from the answer on the same path given with 100 times more points
// (10 times for the long path).
class OslConvergence : public testing::TestWithParam<KineticsCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.made());
    for (int p = 1; p <= 7; ++p) oslmean[kSet][p] = GetParam().mean[p - 1];
    for (auto& row : oslcholesky[kSet])
      for (double& v : row) v = 0.0;
  }
  static double trappedFraction(const History& h, int steps) {
    ScopedForwardRefinement refine(steps, 1);
    std::vector<double> time = h.time, temp = h.temp;
    double misfit = 0.0;
    return oslTovin(1, kSet, 0, temp.data(), time.data(), static_cast<int>(time.size()) - 1, 0.5, 0.05, &misfit);
  }
  static constexpr int kSet = 6;
  RunDirectory run_{"osl_convergence"};
};

TEST_P(OslConvergence, TrappedFractionsWithin0p1PercentOfMorePointsAndOfFinerSteps) {
  for (const History& h : luminescencePaths()) {
    SCOPED_TRACE(h.name);
    const double own = trappedFraction(h, 1);
    ASSERT_TRUE(std::isfinite(own));
    ASSERT_GT(own, 0.0);
    const int more = h.time.size() > 20 ? 10 : 100;
    EXPECT_NEAR(trappedFraction(convergence::withMorePoints(h, more), 1), own, 1e-3 * own) << more << " times the points";
    EXPECT_NEAR(trappedFraction(h, 16), own, 1e-3 * own) << "16 times finer steps";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinetics, OslConvergence, testing::ValuesIn(kConvergenceKinetics),
                         [](const testing::TestParamInfo<KineticsCase>& info) { return std::string(info.param.name); });

// The single-trap age of the same histories squeezed into the last 1 Myr at
// 20 C plus half their temperatures (deg C), where most pass 60 C within an
// interval.
TEST(OslSingleTrap, AgesWithin0p1PercentOfMorePointsAndOfFinerSteps) {
  for (const History& given : luminescencePaths()) {
    History h = given;
    for (double& t : h.time) t /= given.time.front();
    for (double& T : h.temp) T = 20.0 + 0.5 * T;
    SCOPED_TRACE(h.name);
    auto age = [](const History& p, int steps) {
      ScopedForwardRefinement refine(steps, 1);
      std::vector<double> time = p.time, temp = p.temp;
      return static_cast<double>(osl(temp.data(), time.data(), static_cast<int>(time.size()) - 1));
    };
    const double own = age(h, 1);
    EXPECT_NEAR(age(convergence::withMorePoints(h, 100), 1), own, 1e-3 * own) << "100 times the points";
    EXPECT_NEAR(age(h, 30), own, 1e-3 * own) << "30 times finer steps";
  }
}

TEST_F(OslModel, ScoringSumsTheAnalysesMisfits) {
  const double mean[7] = {3.0, 300.0, 1.0, 2.5, 10.0, 1.0, -12.0};
  setKinetics(5, mean);
  NumberOSL[5] = 2;
  OSLObs[5][0][0] = 0.9;
  OSLObs[5][0][1] = 0.1;
  OSLObs[5][1][0] = 0.7;
  OSLObs[5][1][1] = 0.2;
  double temp[] = {20.0, 20.0};
  double time[] = {10.0, 0.0};
  double sum = LuminescenceLogLikelihood(5, time, temp, 2, 3);
  double p = OSLPRED[5];
  EXPECT_NEAR(p, 1.0, 2e-3);
  EXPECT_NEAR(sum, -std::pow((0.9 - p) / 0.1, 2) - std::pow((0.7 - p) / 0.2, 2), 1e-12);
  EXPECT_EQ(OSLMisfit[5], sum);
  EXPECT_EQ(OSLAGE[5], osl(temp, time, 1));
  NumberOSL[5] = 0;
  EXPECT_EQ(LuminescenceLogLikelihood(5, time, temp, 2, 3), 0.0);
}

// Each analysis draws its own kinetics; the summary line of each analysis
// carries that analysis' prediction, so that the predictions printed give
// back the set's printed misfit.
TEST_F(OslModel, SummaryLinesCarryEachAnalysisOwnPrediction) {
  const double mean[7] = {3.0, 300.0, 1.0, 1.3, 10.0, 1.0, -12.0};
  setKinetics(5, mean);
  oslcholesky[5][4][4] = 0.2;  // a spread in trap depth: each draw predicts otherwise
  ResetRandom();
  NumberOSL[5] = 3;
  const double observed[3][2] = {{0.9, 0.1}, {0.5, 0.2}, {0.2, 0.05}};
  for (int a = 0; a < 3; ++a) {
    OSLObs[5][a][0] = observed[a][0];
    OSLObs[5][a][1] = observed[a][1];
  }
  double temp[] = {40.0, 20.0};
  double time[] = {10.0, 0.0};
  const double sum = LuminescenceLogLikelihood(5, time, temp, 2, 3);
  std::FILE* fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  WriteLuminescenceSummary(fp, 5);
  std::rewind(fp);
  double printedSum = 0.0, first = -1.0;
  bool differ = false;
  for (int a = 0; a < 3; ++a) {
    int index = 0;
    double obs = 0, err = 0, predicted = 0, misfit = 0, age = 0;
    ASSERT_EQ(std::fscanf(fp, "OSL %d %lf %lf %lf %lg %lf\n", &index, &obs, &err, &predicted, &misfit, &age), 6);
    EXPECT_EQ(index, a + 1);
    EXPECT_NEAR(misfit, sum, 1e-5 * std::fabs(sum));  // printed with six digits
    printedSum -= std::pow((obs - predicted) / err, 2);
    if (a == 0) first = predicted;
    differ = differ || std::fabs(predicted - first) > 1e-3;
  }
  std::fclose(fp);
  EXPECT_TRUE(differ) << "the draws gave one prediction; the check needs several";
  EXPECT_NEAR(printedSum, sum, 1e-3 * std::fabs(sum));
  NumberOSL[5] = 0;
}

// ---- "OS" companion file -----------------------------------------------------------------
std::string fixture(const char* name) { return std::string(TEST_DATA_DIR) + "/osl/" + name; }

TEST(OslFile, ReadsAnalysesKineticsAndFactor) {
  ASSERT_EQ(Get_OSLData(fixture("good.txt").c_str(), 6), 0) << OSLFileMessage;
  EXPECT_EQ(NumberOSL[6], 2);
  EXPECT_EQ(HaveOSL[6], 1);
  EXPECT_EQ(HaveOSLData, 1);
  EXPECT_DOUBLE_EQ(OSLDATA[6][0], 0.62);
  EXPECT_DOUBLE_EQ(OSLDATA[6][1], 0.05);
  EXPECT_DOUBLE_EQ(OSLObs[6][1][0], 0.58);
  EXPECT_DOUBLE_EQ(OSLObs[6][1][1], 0.04);
  const double mean[8] = {0, 3.0, 300.0, 1.0, 1.6, 12.0, 1.0, -5.5};
  for (int p = 1; p <= 7; ++p) EXPECT_DOUBLE_EQ(oslmean[6][p], mean[p]);
  EXPECT_DOUBLE_EQ(oslsd[6][2], 20.0);
  EXPECT_DOUBLE_EQ(oslsd[6][5], 0.5);
  Matrix back;
  multiplyTransposeByFactor(oslcholesky[6], back, 7);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 7; ++j) EXPECT_NEAR(back[i][j], oslcovar[6][i][j], 1e-12);
  EXPECT_DOUBLE_EQ(oslcovar[6][4][5], 0.02);
}

TEST(OslFile, MalformedFilesAreRefusedNamingFileAndLine) {
  struct Case {
    const char* file;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"nonnumeric.txt", 4, "is not a number"},
      {"too_many_analyses.txt", 2, "outside 1 to 20"},
      {"zero_error.txt", 3, "must be positive"},
      {"short_means.txt", 6, "needs 7 numbers, found 6"},
      {"asymmetric.txt", 11, "not symmetric"},
      {"truncated.txt", 11, "the file ends"},
      {"trailing.txt", 14, "unexpected data"},
      {"missing.txt", 0, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = fixture(c.file);
    EXPECT_EQ(Get_OSLData(path.c_str(), 7), 1);
    std::string message = OSLFileMessage;
    EXPECT_EQ(message.find(path), 0u) << message;
    if (c.line > 0) {
      EXPECT_NE(message.find(", line " + std::to_string(c.line) + ":"), std::string::npos) << message;
    }
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(NumberOSL[7], 0);
    EXPECT_EQ(HaveOSL[7], 0);
  }
}

TEST(OslFile, SampleIndexOutsideTheRunIsRefused) {
  EXPECT_EQ(Get_OSLData(fixture("good.txt").c_str(), MAXSETS), 1);
  EXPECT_EQ(Get_OSLData(fixture("good.txt").c_str(), -1), 1);
}

}  // namespace
