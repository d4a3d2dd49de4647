// Multi-domain diffusion (40Ar/39Ar and 4He): release against the Crank
// solutions, spectra of simple histories, the derived laboratory schedule,
// the misfit, the "Ar"/"He" readers and the output files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Argon.h"
#include "run_state.h"
#include "temp_dir.h"

namespace {

// A 600 s laboratory step in Myr of 365.25-day years.
constexpr double kR = 0.001987, kLabStepMyr = 600.0 / 3.15576e13, kPi = 3.14159265359;

std::string fixture(const char* name) { return std::string(TEST_DATA_DIR) + "/argon/" + name; }

class ArgonTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.made());
    ARGONDONE = 0;
    He43MDD = 0;
    BinaryOutput = 0;
  }
  void TearDown() override {
    ARGONDONE = 0;
    He43MDD = 0;
    BinaryOutput = 0;
  }

  void readGood(int s) { ASSERT_EQ(Get_ArData(fixture("good_ar.txt").c_str(), s), 0) << ArgonFileMessage; }

  std::string readRunFile(const char* name) {
    std::ifstream in(run_.path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  RunDirectory run_{"argon_test"};
};

// One domain with a fixed schedule of laboratory temperatures (K).
void setSingleDomain(int s, int geometryCode, double D0, double E, const std::vector<double>& labK) {
  MNAr[s] = 1;
  ndomains[s] = 1;
  geometry[s] = geometryCode;
  ArD0[s][1] = D0;
  ArE[s][1] = E;
  Arfracvolume[s][1] = 1.0;
  labsteps[s] = static_cast<int>(labK.size());
  ArSeriesTolerance[s] = 1e-12;
  for (int i = 1; i <= labsteps[s]; ++i) {
    telabSTORE[s][i] = labK[i - 1];
    goal_loss[s][i] = static_cast<double>(i) / (labsteps[s] + 1);
    goal_age[s][i] = 10.0;
    goal_error[s][i] = 1.0;
    use_step[s][i] = 0;
  }
}

// Crank (1975): fraction released from a sphere (eq. 6.20) or a plane sheet
// (eq. 4.18) after reduced time z, where the sheet's z already holds the 1/4.
double crankRelease(int geometryCode, double z) {
  double sum = 0.0;
  if (geometryCode == 1) {
    for (int n = 1; n <= 200000; ++n) {
      double nn = static_cast<double>(n) * n;
      sum += std::exp(-nn * kPi * kPi * z) / nn;
    }
    return 1.0 - 6.0 / (kPi * kPi) * sum;
  }
  for (int m = 0; m <= 200000; ++m) {
    double k = 2.0 * m + 1.0;
    sum += std::exp(-k * k * kPi * kPi * z) / (k * k);
  }
  return 1.0 - 8.0 / (kPi * kPi) * sum;
}

TEST_F(ArgonTest, SingleDomainReleaseMatchesCrank) {
  const std::vector<double> labK = {950, 1000, 1050, 1100, 1150, 1200, 1250, 1300};
  struct Case {
    int geometryCode;
    double divisor;
  };
  for (Case c : {Case{1, 1.0}, Case{2, 4.0}}) {
    SCOPED_TRACE(c.geometryCode == 1 ? "sphere" : "plane sheet");
    const double D0 = 3e16, E = 40.0;
    setSingleDomain(12, c.geometryCode, D0, E, labK);
    double time[] = {10.0, 0.0};
    double temp[] = {20.0, 20.0};
    lovera(0, 12, 1, time, temp, 0);
    double z = 0.0;
    for (int i = 1; i <= labsteps[12]; ++i) {
      z += D0 / c.divisor * kLabStepMyr * std::exp(-E / (kR * labK[i - 1]));
      EXPECT_NEAR(cumloss39[12][i], crankRelease(c.geometryCode, z), 1e-5) << "step " << i << ", z " << z;
    }
    EXPECT_GT(cumloss39[12][labsteps[12]], 0.5);  // the steps cover most of the release
  }
}

TEST_F(ArgonTest, GrainHeldColdFromTheStartKeepsItsArgon) {
  // Held at 20 C from 100 Ma (after the hot start 0.1 Myr before): the grain
  // starts without argon and keeps what it makes, whether or not the hot
  // start degassed it. The laboratory steps release all of the gas.
  struct Case {
    double D0, E;  // 1/Myr, kcal/mol
  };
  std::vector<double> labK;
  for (int i = 0; i < 40; ++i) labK.push_back(800.0 + 150.0 * i);
  for (Case c : {Case{2.2e20, 49.2}, Case{1e17, 55.0}, Case{1e16, 52.0}, Case{1.2e16, 64.0}}) {
    SCOPED_TRACE(testing::Message() << "D0/a2 " << c.D0 << " E " << c.E);
    setSingleDomain(9, 1, c.D0, c.E, labK);
    double time[] = {100.0, 0.0};
    double temp[] = {20.0, 20.0};
    lovera(0, 9, 1, time, temp, 0);
    const double released = cumloss39[9][labsteps[9]];
    ASSERT_NEAR(released, 1.0, 1e-6);
    EXPECT_NEAR(bulkage[9] / released, 100.0, 0.5) << "total-gas age";
    EXPECT_NEAR(Arage[9][1], 100.0, 0.5) << "the rim's gas, released first";
  }
}

TEST_F(ArgonTest, InstantlyCooledGrainGivesAFlatSpectrumAtItsCoolingAge) {
  readGood(3);
  for (int helium : {0, 1}) {
    SCOPED_TRACE(helium ? "helium decay constant" : "argon decay constant");
    He43MDD = helium;
    double time[] = {100.0, 50.0, 50.0, 0.0};
    double temp[] = {600.0, 600.0, 20.0, 20.0};
    lovera(0, 3, 3, time, temp, 0);
    for (int i = 1; i <= labsteps[3]; ++i) EXPECT_NEAR(Arage[3][i], 50.0, 0.05) << "step " << i;
    EXPECT_NEAR(bulkage[3], 50.0 * cumloss39[3][labsteps[3]], 0.05);
  }
}

// Dodson (1973): closure temperature of a sphere cooling at `rate` (K/Myr),
// Tc = (E/R) / ln(55 tau D0/a2) with tau = R Tc^2 / (E rate).
double dodsonClosureK(double D0perMyr, double E, double rate) {
  double Tc = 600.0;
  for (int it = 0; it < 50; ++it) {
    double tau = kR * Tc * Tc / (E * rate);
    Tc = (E / kR) / std::log(55.0 * tau * D0perMyr);
  }
  return Tc;
}

TEST_F(ArgonTest, SteadilyCooledSphereRecordsItsClosureAge) {
  const double D0 = 3.16e17, E = 46.0;
  setSingleDomain(18, 1, D0, E, {900, 1000, 1100, 1200, 1300, 1400, 1500, 1700});
  struct Case {
    double start, rate;  // deg C at 100 Ma, deg C/Myr
  };
  for (Case c : {Case{500.0, 5.0}, Case{1000.0, 10.0}}) {
    SCOPED_TRACE(testing::Message() << c.rate << " C/Myr");
    double time[] = {100.0, 0.0};
    double temp[] = {c.start, c.start - 100.0 * c.rate};
    lovera(0, 18, 1, time, temp, 0);
    ASSERT_GT(cumloss39[18][8], 0.999);
    double closureC = dodsonClosureK(D0, E, c.rate) - 273.15;
    double expectedAge = (closureC - temp[1]) / c.rate;
    EXPECT_NEAR(bulkage[18] / cumloss39[18][8], expectedAge, 0.015 * expectedAge);
  }
}

TEST_F(ArgonTest, SlowlyCooledGrainHasAnAgeGradient) {
  readGood(3);
  double time[] = {100.0, 0.0};
  double temp[] = {350.0, 0.0};
  lovera(0, 3, 1, time, temp, 0);
  for (int i = 2; i <= labsteps[3]; ++i) EXPECT_GE(Arage[3][i], Arage[3][i - 1] - 1e-6) << "step " << i;
  EXPECT_GT(Arage[3][labsteps[3]] - Arage[3][1], 5.0);
  EXPECT_LT(Arage[3][labsteps[3]], 100.0);
}

TEST_F(ArgonTest, DoublingTheVolumeFractionsLeavesTheStepAges) {
  readGood(4);
  double time[] = {100.0, 40.0, 0.0};
  double temp[] = {400.0, 150.0, 10.0};
  lovera(0, 4, 2, time, temp, 0);
  std::vector<double> ages(Arage[4] + 1, Arage[4] + 1 + labsteps[4]);
  std::vector<double> released(cumloss39[4] + 1, cumloss39[4] + 1 + labsteps[4]);
  double bulk = bulkage[4];
  for (int j = 1; j <= ndomains[4]; ++j) Arfracvolume[4][j] *= 2.0;
  lovera(0, 4, 2, time, temp, 0);
  for (int i = 1; i <= labsteps[4]; ++i) {
    EXPECT_NEAR(Arage[4][i], ages[i - 1], 1e-9 * ages[i - 1]) << "step " << i;
    EXPECT_NEAR(cumloss39[4][i], 2.0 * released[i - 1], 1e-12) << "step " << i;
  }
  EXPECT_NEAR(bulkage[4], 2.0 * bulk, 1e-9 * bulk);
}

TEST_F(ArgonTest, DerivedScheduleReproducesTheObservedRelease) {
  readGood(5);
  for (int i = 2; i <= labsteps[5]; ++i) EXPECT_GT(telabSTORE[5][i], telabSTORE[5][i - 1]);
  double time[] = {100.0, 0.0};
  double temp[] = {300.0, 10.0};
  lovera(0, 5, 1, time, temp, 0);
  for (int i = 1; i < labsteps[5]; ++i) EXPECT_NEAR(cumloss39[5][i], goal_loss[5][i], 2e-3) << "step " << i;
  EXPECT_NEAR(cumloss39[5][labsteps[5]], 0.9999, 2e-3);  // an observed 1 is fitted as 0.9999
}

TEST_F(ArgonTest, DerivedScheduleMatchesTheStepTemperaturesSolvedByHand) {
  // The three spheres of good_ar.txt, each step solved by hand for the
  // temperature at which Crank's series (eq. 6.20, summed to 1e-18) gives the
  // observed cumulative release after the earlier steps' reduced times; the
  // observed 1 of the last step is taken as 0.9999. The last step is where a
  // search that stops at the first release within 1e-3 of the target goes
  // wrong: nearly all of the gas is out at any temperature above about 2000 K.
  const double byHandK[] = {877.7244, 938.4562,  978.4837,  1028.8683, 1186.8853,
                            1301.7416, 1516.9352, 1705.0182, 1764.4278, 2004.0486};
  readGood(9);
  ASSERT_EQ(labsteps[9], 10);
  for (int i = 1; i <= labsteps[9]; ++i) EXPECT_NEAR(telabSTORE[9][i], byHandK[i - 1], 0.01) << "step " << i;
}

TEST_F(ArgonTest, ScheduleIsRederivedOnlyBeforeTheFirstEvaluation) {
  readGood(6);
  std::vector<double> derived(telabSTORE[6] + 1, telabSTORE[6] + 1 + labsteps[6]);
  double time[] = {0.0, 1.0};
  double temp[] = {10.0, 10.0};
  for (int i = 1; i <= labsteps[6]; ++i) telabSTORE[6][i] = 700.0;
  ARGONDONE = 1;
  lovera(-1, 6, 1, time, temp, 0);
  EXPECT_EQ(telabSTORE[6][3], 700.0);
  ARGONDONE = 0;
  lovera(-1, 6, 1, time, temp, 0);
  for (int i = 1; i <= labsteps[6]; ++i) EXPECT_EQ(telabSTORE[6][i], derived[i - 1]);
  EXPECT_EQ(telab[2], derived[1]);
  EXPECT_EQ(tilab[2], kLabStepMyr);
}

TEST_F(ArgonTest, UnreachableTargetsEndTheDerivationWithAMessage) {
  readGood(7);
  std::vector<double> before(telabSTORE[7] + 1, telabSTORE[7] + 1 + labsteps[7]);
  goal_loss[7][4] = goal_loss[7][3] - 0.05;  // less than already released: no step gives it
  EXPECT_EQ(DeriveArgonSchedule(7), 4);
  EXPECT_NE(std::string(ArgonFileMessage).find("step 4"), std::string::npos) << ArgonFileMessage;
  for (int i = 1; i <= labsteps[7]; ++i) EXPECT_EQ(telabSTORE[7][i], before[i - 1]);
}

TEST_F(ArgonTest, MisfitIsTheMeanSquaredResidualOfTheUsedSteps) {
  readGood(8);
  double time[] = {100.0, 0.0};
  double temp[] = {350.0, 0.0};
  lovera(0, 8, 1, time, temp, 0);
  const int n = labsteps[8];
  for (int i = 1; i <= n; ++i) {
    goal_age[8][i] = Arage[8][i];
    goal_error[8][i] = 0.5;
    use_step[8][i] = 1;
  }
  goal_age[8][3] += 1.0;  // two errors off
  EXPECT_NEAR(lovera(0, 8, 1, time, temp, 0), -4.0 / n, 1e-9);
  for (int i = 1; i <= n; ++i) use_step[8][i] = i == 3;
  EXPECT_NEAR(lovera(0, 8, 1, time, temp, 0), -4.0, 1e-9);
  use_step[8][3] = 0;
  EXPECT_EQ(lovera(0, 8, 1, time, temp, 0), 0.0);
  EXPECT_EQ(ArgonLogLikelihood(8, time, temp, 2, 0, 0), 0.0);
  EXPECT_EQ(ArgonMisfit[8], 0.0);
}

// The "Thermal History" table of 4039ArDiff1.txt: (index, time, temperature).
std::vector<std::vector<double>> historyTable(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::vector<double>> rows;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line == "Thermal History") {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.find("---") == 0) break;
    std::istringstream fields(line);
    std::vector<double> row(3);
    fields >> row[0] >> row[1] >> row[2];
    rows.push_back(row);
  }
  return rows;
}

TEST_F(ArgonTest, CoolHistoriesGetAHotFirstPoint) {
  readGood(9);
  struct Case {
    double hottest;
    bool added;
  };
  for (Case c : {Case{200.0, true}, Case{499.9, true}, Case{500.0, false}, Case{650.0, false}}) {
    SCOPED_TRACE(c.hottest);
    std::remove(run_.path("4039ArDiff1.txt").c_str());
    double time[] = {30.0, 0.0};
    double temp[] = {c.hottest, 10.0};
    lovera(0, 9, 1, time, temp, 1);
    auto rows = historyTable(readRunFile("4039ArDiff1.txt"));
    ASSERT_EQ(rows.size(), c.added ? 3u : 2u);
    if (c.added) {
      EXPECT_EQ(rows[0][0], 2.0);
      EXPECT_NEAR(rows[0][1], 30.1, 1e-9);
      EXPECT_NEAR(rows[0][2], 500.0, 1e-9);
    }
    EXPECT_NEAR(rows[c.added ? 1 : 0][2], c.hottest, 1e-9);
    EXPECT_NEAR(rows.back()[1], 0.0, 1e-12);
  }
}

TEST_F(ArgonTest, OutputRunAppendsTheModelTables) {
  readGood(10);
  double time[] = {100.0, 50.0, 50.0, 0.0};
  double temp[] = {600.0, 600.0, 20.0, 20.0};
  double misfit = lovera(0, 10, 3, time, temp, 1);
  std::string text = readRunFile("4039ArDiff1.txt");
  EXPECT_NE(text.find("Floss39  Ageobs   Agemod (Ma) 40/39 Ar40   Ar39\n"), std::string::npos);
  char expected[128];
  std::snprintf(expected, sizeof expected, "\nIntegrated model age is %8.4f Ma\nTotal Ratio ", bulkage[10]);
  EXPECT_NE(text.find(expected), std::string::npos);
  std::snprintf(expected, sizeof expected, " %lg\n", misfit);
  EXPECT_NE(text.find(expected), std::string::npos);
  std::snprintf(expected, sizeof expected, "%7.5f\t%7.5f\t%7.2f\t%9.4f\t", goal_loss[10][1], cumloss39[10][1],
                goal_age[10][1], Arage[10][1]);
  EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST_F(ArgonTest, SummaryBlockHasTheLinesThePlotsRead) {
  readGood(11);
  double time[] = {100.0, 0.0};
  double temp[] = {350.0, 0.0};
  ArgonLogLikelihood(11, time, temp, 2, 0, 0);
  char buffer[4096] = {0};
  FILE* fp = fmemopen(buffer, sizeof buffer - 1, "w");
  WriteArgonSummaryBlock(fp, 11);
  std::fclose(fp);
  std::istringstream in(buffer);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u + 3u + 10u + 2u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Argon");
  EXPECT_EQ(lines[2], " 11");
  EXPECT_EQ(lines[3], "10 ");
  EXPECT_EQ(lines[5], "Floss39  Ageobs   Agemod (Ma)");
  char row[128];
  std::snprintf(row, sizeof row, "%7.5f\t%7.2f\t%9.4f", cumloss39[11][10], goal_age[11][10], Arage[11][10]);
  EXPECT_EQ(lines[16], row);
  std::snprintf(row, sizeof row, "Integrated model age is %8.4f Ma", bulkage[11]);
  EXPECT_EQ(lines[17], row);
  std::snprintf(row, sizeof row, " %lg", ArgonMisfit[11]);
  EXPECT_EQ(lines[18], row);
}

TEST_F(ArgonTest, ObservedHeadIsCreatedThenAppended) {
  readGood(13);
  readGood(14);
  ASSERT_EQ(WriteArgonObservedHead(13, 1), 0);
  ASSERT_EQ(WriteArgonObservedHead(14, 0), 0);
  std::string text = readRunFile("4039ArDiff.txt");
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "Sample 13 10");
  std::getline(in, line);
  char expected[160];
  std::snprintf(expected, sizeof expected, "%lf %lf %lf %d %lf %lf", 0.05, 41.0, 0.8, 1, 600.0, telabSTORE[13][1]);
  EXPECT_EQ(line, expected);
  EXPECT_NE(text.find("Sample 14 10\n"), std::string::npos);

  BinaryOutput = 1;
  ASSERT_EQ(WriteArgonObservedHead(13, 1), 0);  // creating again replaces the text
  std::string binary = readRunFile("4039ArDiff.txt");
  ASSERT_EQ(binary.size(), 2 * sizeof(int32_t) + 10 * (3 * sizeof(double) + sizeof(int32_t)));
  int32_t head[2];
  std::memcpy(head, binary.data(), sizeof head);
  EXPECT_EQ(head[0], 13);
  EXPECT_EQ(head[1], 10);
  double first[3];
  std::memcpy(first, binary.data() + sizeof head, sizeof first);
  EXPECT_EQ(first[0], 0.05);
  EXPECT_EQ(first[1], 41.0);
  EXPECT_EQ(first[2], 0.8);
}

TEST_F(ArgonTest, ReadersSetTheDataKindAndTheSchedule) {
  ASSERT_EQ(Get_HeMDDData(fixture("good_he.txt").c_str(), 15), 0) << ArgonFileMessage;
  EXPECT_EQ(He43MDD, 1);
  readGood(16);
  EXPECT_EQ(He43MDD, 0);
  EXPECT_EQ(HaveAr, 1);
  EXPECT_EQ(MNAr[16], 1);
  EXPECT_EQ(ndomains[16], 3);
  EXPECT_EQ(geometry[16], 1);
  EXPECT_EQ(ArSeriesTolerance[16], 1e-8);
  EXPECT_EQ(ArD0[16][2], 3.16e17);
  EXPECT_EQ(ArE[16][3], 46.0);
  EXPECT_EQ(Arfracvolume[16][3], 0.4);
  EXPECT_EQ(labsteps[16], 10);
  EXPECT_EQ(goal_loss[16][10], 1.0);
  EXPECT_EQ(goal_age[16][2], 43.5);
  EXPECT_EQ(goal_error[16][9], 0.9);
  EXPECT_EQ(use_step[16][9], 0);
  EXPECT_EQ(use_step[16][8], 1);
  EXPECT_EQ(ArStepTempIn[16][10], 1100.0);
  EXPECT_EQ(ArStepDurationIn[16][1], 600.0);
  for (int i = 1; i <= 10; ++i) EXPECT_GT(telabSTORE[16][i], 283.15);
}

TEST_F(ArgonTest, MalformedFilesAreRefusedNamingFileAndLine) {
  struct Case {
    const char* file;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"nonnumeric.txt", 6, "is not a number"},
      {"too_many_domains.txt", 3, "number of domains is 21"},
      {"too_many_steps.txt", 9, "outside 1 to 200"},
      {"bad_geometry.txt", 3, "geometry"},
      {"extra_field.txt", 5, "needs 3 numbers, found 4"},
      {"not_increasing.txt", 14, "does not exceed"},
      {"zero_error.txt", 16, "must be positive"},
      {"truncated.txt", 15, "the file ends"},
      {"unreachable.txt", 5, "cannot be reached"},
  };
  int (*const readers[])(const char*, int) = {Get_ArData, Get_HeMDDData};
  for (auto reader : readers)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.file << (reader == Get_ArData ? " as Ar" : " as He"));
      readGood(17);
      std::string path = fixture(c.file);
      EXPECT_EQ(reader(path.c_str(), 17), 1);
      std::string message = ArgonFileMessage;
      EXPECT_EQ(message.find(path + ", line " + std::to_string(c.line) + ": "), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_EQ(MNAr[17], 0);
      EXPECT_EQ(labsteps[17], 0);
      EXPECT_EQ(ArgonLogLikelihood(17, nullptr, nullptr, 0, 0, 0), 0.0);
    }
  EXPECT_EQ(Get_ArData(fixture("missing.txt").c_str(), 17), 1);
  EXPECT_NE(std::string(ArgonFileMessage).find("cannot open"), std::string::npos);
  EXPECT_EQ(Get_ArData(fixture("good_ar.txt").c_str(), MAXSETS), 1);
}

// Step values no laboratory gives, each put into a copy of the good file.
TEST_F(ArgonTest, ImpossibleStepValuesAreRefused) {
  struct Case {
    const char* from;
    const char* to;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"550 600 0.05 41.0 0.8 1", "-550 600 0.05 41.0 0.8 1", 11, "temperature of step 1 is -550 C, outside"},
      {"800 600 0.60 49.1 0.8 1", "1e30 600 0.60 49.1 0.8 1", 16, "temperature of step 6 is 1e+30 C"},
      {"600 600 0.12 43.5 0.8 1", "600 600 0.12 -43.5 0.8 1", 12, "age of step 2 is -43.5 Ma: a used step"},
  };
  std::ifstream in(fixture("good_ar.txt"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = good;
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    const std::string path = run_.path("steps.txt");
    std::ofstream(path, std::ios::binary) << text;
    readGood(17);
    EXPECT_EQ(Get_ArData(path.c_str(), 17), 1);
    const std::string message = ArgonFileMessage;
    EXPECT_EQ(message.find(path + ", line " + std::to_string(c.line) + ": "), 0u) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(labsteps[17], 0);
  }
  // An unused step may keep the negative apparent age of a gas-poor step.
  std::string text = good;
  text.replace(text.find("950 600 0.97 50.0 0.9 0"), 23, "950 600 0.97 -5.0 0.9 0");
  const std::string path = run_.path("steps.txt");
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(Get_ArData(path.c_str(), 17), 0) << ArgonFileMessage;
}

}  // namespace
