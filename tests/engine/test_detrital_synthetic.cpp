// The detrital grain generators, the synthetic detrital sample and its small
// numerical helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_detrital_fixture.h"

namespace {
using namespace detrital_test;

// A work cube [points][201][slots] the generators write into.
struct Cube {
    Cube(int points, int slots) : values(static_cast<size_t>(points) * NGRID * slots, 0.0f)
    {
        for (int i = 0; i < points; i++) {
            rowPtrs.emplace_back(NGRID);
            for (int j = 0; j < NGRID; j++)
                rowPtrs[i][j] = &values[(static_cast<size_t>(i) * NGRID + j) * slots];
        }
        for (auto& r : rowPtrs) pointPtrs.push_back(r.data());
    }
    float*** get() { return pointPtrs.data(); }
    std::vector<float> slice(int i, int slot) const
    {
        std::vector<float> v(NGRID);
        for (int j = 0; j < NGRID; j++) v[j] = rowPtrs[i][j][slot];
        return v;
    }
    std::vector<float> values;
    std::vector<std::vector<float*>> rowPtrs;
    std::vector<float**> pointPtrs;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int countLines(const std::string& text, const std::string& line)
{
    int n = 0;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) n += l == line;
    return n;
}

// ---- Generators ------------------------------------------------------------------------------

class DetritalGenerators : public DetritalModel {
protected:
    void SetUp() override
    {
        DetritalModel::SetUp();
        DetritalSampled = DetritalAHeSampled = DetritalZHeSampled = 0;
    }
};

TEST_F(DetritalGenerators, HeGrainsAreRepeatableFromTheSeed)
{
    Cube first(3, 2), second(3, 2);
    auto draw = [](Cube& c) {
        Detrital_pdfHe_save = c.get();
        ResetRandom();
        JSEED = -28543251L;
        Generate_DetritalAHe_data(30.0, 1, 1500.0, 0.3, 0, 0);
    };
    draw(first);
    draw(second);
    const auto a = first.slice(1, 0), b = second.slice(1, 0);
    EXPECT_EQ(a, b);
    EXPECT_NEAR(sumOf(a.data(), 0, 200), 1.0, 1e-5);
    EXPECT_NEAR(argMax(a.data(), NGRID) * DetritalAHe_delta_age, 30.0, 3.0);
    EXPECT_EQ(first.slice(0, 0), std::vector<float>(NGRID, 0.0f));  // other points untouched
    EXPECT_EQ(DetritalAHeSampled, 2 * DETRITAL_HE_GRAINS);
    Detrital_pdfHe_save = nullptr;
}

TEST_F(DetritalGenerators, HeGrainsNearZeroAgeUseTheTruncatedKernel)
{
    Cube c(1, 2);
    Detrital_pdfHe_save = c.get();
    ResetRandom();
    JSEED = -1L;
    Generate_DetritalAHe_data(0.05, 0, 1000.0, 1.0, 0, 0);
    const auto v = c.slice(0, 0);
    EXPECT_NEAR(sumOf(v.data(), 0, 200), 1.0, 1e-5);
    EXPECT_EQ(argMax(v.data(), NGRID), 0);
    Detrital_pdfHe_save = nullptr;
}

TEST_F(DetritalGenerators, GeneratorsIgnoreSlotsOutsideTheirArrays)
{
    Cube c(3, 2);
    Detrital_pdfHe_save = c.get();
    Generate_DetritalAHe_data(30.0, 3, 1500.0, 1.0, 0, 0);  // no point 3
    Generate_DetritalAHe_data(30.0, 0, 1500.0, 1.0, 0, 1);  // one class only
    Generate_DetritalAHe_data(30.0, -1, 1500.0, 1.0, 0, 0);
    EXPECT_EQ(c.values, std::vector<float>(c.values.size(), 0.0f));
    Detrital_pdfHe_save = nullptr;
}

TEST_F(DetritalGenerators, FissionTrackGrainsFillTheStoreByPoint)
{
    Cube c(3, 1);
    Detrital_pdf_save = c.get();
    for (int n = 0; n < 3; n++) Generate_Detrital_data(40.0, n, kHypsoElev[n], 0.3, 0, 0, n);
    ASSERT_EQ(DetritalSampled, 3 * DETRITAL_AFT_GRAINS);
    for (int n = 0; n < 3; n++)
        for (int k : {0, 57, 99}) {
            const int g = DETRITAL_AFT_GRAINS * n + k;
            EXPECT_EQ(StoreGrains[4][g], kHypsoElev[n]) << g;
            EXPECT_GE(StoreGrains[2][g], 0.0) << g;
            EXPECT_GT(StoreGrains[3][g], 0.0) << g;
        }
    auto v = c.slice(1, 0);
    NormaliseDetrital(v.data(), 0, 200);
    // The grid (10..110 Ma) holds the bulk of the grains around 40 Ma.
    const double peak = Detrital_pdfx[argMax(v.data(), NGRID)];
    EXPECT_GT(peak, 25.0);
    EXPECT_LT(peak, 55.0);
    Detrital_pdf_save = nullptr;
}

TEST_F(DetritalGenerators, SyntheticWeightZeroWritesHeadersOnly)
{
    GEN_SYNTHETIC = 2;
    Cube c(3, 1);
    Detrital_pdf_save = c.get();
    Generate_Detrital_data(40.0, 0, 1000.0, 0.0, 0, 0, 0);
    const std::string text = readFile(dir_.path("SyntheticData.txt"));
    EXPECT_NE(text.find("Detrital Data \n"), std::string::npos);
    EXPECT_NE(text.find("Nc = 0"), std::string::npos);
    EXPECT_EQ(text.find("Central A"), std::string::npos);
    EXPECT_EQ(DetritalSampled, 0);
    Detrital_pdf_save = nullptr;
}

// ---- Quadratic surface and Gaussian elimination ---------------------------------------------

TEST(DetritalSurface, EqualsBilinearInterpolationOnARectangle)
{
    float x[4] = {50.0f, 80.0f, 80.0f, 50.0f};
    float y[4] = {1000.0f, 1000.0f, 1500.0f, 1500.0f};
    float z[4] = {10.0f, 14.0f, 30.0f, 20.0f};
    const struct {
        float px, py, expected;
    } cases[] = {{50, 1000, 10}, {80, 1500, 30},    {65, 1000, 12},
                 {50, 1250, 15}, {65, 1250, 18.5f}, {71, 1400, 24.16f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(get_sampled_Heage(x, y, z, c.px, c.py), c.expected, 2e-3) << c.px << " " << c.py;
    }
}

TEST(DetritalSurface, GaussSolvesWithRowExchanges)
{
    // The first pivot is 0: elimination has to swap rows.
    double r1[4] = {0, 0, 2, 1}, r2[4] = {0, 1, 1, 1}, r3[4] = {0, 2, 1, 3};
    double* a[4] = {nullptr, r1, r2, r3};
    double b[4] = {0, 7, 6, 13};  // solution (1, 2, 3)
    double x[4] = {};
    gauss(a, b, x, 3);
    EXPECT_NEAR(x[1], 1.0, 1e-12);
    EXPECT_NEAR(x[2], 2.0, 1e-12);
    EXPECT_NEAR(x[3], 3.0, 1e-12);
}

// ---- Synthetic detrital sample -------------------------------------------------------------

class DetritalSyntheticSample : public DetritalModel {
protected:
    void SetUp() override
    {
        DetritalModel::SetUp();
        GEN_SYNTHETIC = 2;
        MN_crystal[0] = 0;
        MN_obstrack[0] = 0;
        MNHe[0] = 6;
        Projected[0] = -1;
        HeError = 0;
    }
    void TearDown() override
    {
        MNHe[0] = MN_crystal[0] = MN_obstrack[0] = 0;
        Projected[0] = 0;
        DetritalModel::TearDown();
    }
    std::string synthetic() { return readFile(dir_.path("SyntheticData.txt")); }
};

TEST_F(DetritalSyntheticSample, HeSampleIsRepeatableAndFollowsThePredictions)
{
    useAHe({30.0f});
    DetritalLike = -4.5;
    evaluate();
    const std::string once = synthetic();
    std::remove(dir_.path("SyntheticData.txt").c_str());
    evaluate();
    const std::string twice = synthetic();
    EXPECT_EQ(once, twice);

    const size_t at = once.find("Random Detrital Sample2\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(countLines(once, "A 20.0 0.005 138000 0 2 0"), 6);
    // Without an added error the ages are the predictions at the drawn
    // elevations (linear here) and the errors at least 0.2 Ma.
    std::istringstream in(once.substr(at));
    std::string line;
    int grains = 0;
    while (std::getline(in, line)) {
        if (line.rfind("0.0 1.0 1.0 ", 0) != 0) continue;
        double d1, d2, d3, elev, age, err, radius;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &d1, &d2, &d3, &elev, &age, &err,
                              &radius),
                  7);
        EXPECT_NEAR(age, aheAgeAt(elev), 1e-3) << line;
        EXPECT_GE(err, 0.2) << line;
        EXPECT_EQ(radius, 60.0);
        EXPECT_GE(elev, 1000.0);
        EXPECT_LE(elev, 2000.0);
        grains++;
    }
    EXPECT_EQ(grains, 6);
    EXPECT_EQ(DetritalLike, -4.5) << "no likelihood in the synthetic-data mode";
}

TEST_F(DetritalSyntheticSample, FissionTrackSampleHasTheRequestedGrainsAndLengths)
{
    MNHe[0] = 0;
    MN_crystal[0] = 12;
    MN_obstrack[0] = 30;
    useAFT({40.0});
    useLengths({14.0});
    evaluate();
    const std::string text = synthetic();
    const size_t at = text.find("Random Detrital Sample2\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream in(text.substr(at));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_GE(lines.size(), 12u + 12u + 30u);
    EXPECT_EQ(lines[2].substr(0, 8), "0 30 12 ");
    EXPECT_EQ(lines[4], "0 2.50 0.50");
    EXPECT_EQ(lines[6], "0");  // unprojected lengths
    double sum = 0.0;
    for (int i = 0; i < 12; i++) {
        int Ns = -1, Ni = -1;
        ASSERT_EQ(std::sscanf(lines[12 + i].c_str(), "%d\t%d", &Ns, &Ni), 2) << lines[12 + i];
        EXPECT_GE(Ns, 0);
        EXPECT_GT(Ni, 0);
    }
    for (int i = 0; i < 30; i++) sum += std::stod(lines[24 + i]);
    EXPECT_NEAR(sum / 30.0, 14.0, 0.5);  // drawn from the bell around 14 um
    // The drawn grains' counts and ages are kept at the front of the store.
    for (int i = 0; i < 12; i++) EXPECT_GT(StoreGrains[1][i], 0.0);
}

}  // namespace
