// Every component file the export writes is one Corvane's own sample reader
// takes, whatever the grains' counts: components of grains without
// spontaneous tracks, grains without any track or without induced tracks,
// single grains with large errors and widely spread components. Nothing
// written holds NaN or infinity; a component whose central age no sample
// can have is left out with its reason in the summary, never written.
#include <gtest/gtest.h>

#include <stdlib.h> // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "input_limits.h"
#include "mixture_data.h"
#include "mixture_test_files.h"
#include "skew_mixture.h"

namespace fs = std::filesystem;

namespace {

struct Grain {
    int ns;
    double ni;
    double comp;
    int component; // 0-based
};

struct ExportCase {
    const char* name;
    std::vector<Grain> grains;
    int components;
    const char* zetaRhodNd;     // the counts line's constants
    const char* expectedInFile; // a line of component 1's file, or ""
    const char* expectedInSummary;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

// More grains in component 1 than a Corvane sample holds, one in component 2.
std::vector<Grain> moreGrainsThanASampleHolds()
{
    std::vector<Grain> grains(MOST_COUNTED_GRAINS + 1, Grain{10, 20, 1.5, 0});
    grains.push_back(Grain{12, 22, 1.6, 1});
    return grains;
}

std::vector<ExportCase> exportCases()
{
    return {
        // Age 0 with the upper limit of their 30 induced tracks in place of
        // its error, and no spread.
        {"grains all without spontaneous tracks", {{0, 10, 1.5, 0}, {0, 12, 1.6, 0}, {0, 8, 1.7, 0}}, 1,
         "350 1200000 5000", "0.000000 22.015244", "Nc = 3 Dispersion (%) = 0.000000 Pchi = 100.000000"},
        {"a grain without any track among others", {{0, 0, 1.5, 0}, {10, 20, 1.6, 0}, {12, 22, 1.7, 0}}, 1,
         "350 1200000 5000", "", "Nc = 3 Dispersion (%) = 0.000000 Pchi = 8"},
        {"a grain without induced tracks among others", {{5, 0, 1.5, 0}, {10, 20, 1.6, 0}, {12, 22, 1.7, 0}}, 1,
         "350 1200000 5000", "", "Nc = 3 "},
        {"grains all without induced tracks", {{5, 0, 1.5, 0}, {7, 0, 1.6, 0}}, 1, "350 1200000 5000",
         "0.000000 0.000000", "Pchi = 100.000000"},
        {"one grain without induced tracks", {{5, 0, 1.5, 0}}, 1, "350 1200000 5000", "0.000000 0.000000",
         "Nc = 1 "},
        // Age 0 with the upper limit of its 25 induced tracks as its error
        // (the central-age line, after the present day), as Corvane's
        // central age gives it.
        {"one grain without spontaneous tracks", {{0, 25, 1.5, 0}}, 1, "350 1200000 5000",
         "0.000000 10.000000\n0.000000 26.678642",
         "Nc = 1 Age upper limit 95% (Ma) = 26.67864"},
        {"one grain whose error passes 100 Ma", {{1, 1, 1.5, 0}}, 1, "350 1200000 5000", "",
         "Nc = 1 Age error (Ma) = 2"},
        {"a component spread over 100 %", {{1, 200, 1.5, 0}, {300, 100, 1.6, 0}, {2, 150, 1.5, 0}}, 1,
         "350 1200000 5000", "", "Dispersion (%) = 1"},
        {"no grain in the second component", {{10, 20, 1.5, 0}}, 2, "350 1200000 5000", "",
         "Component : 2 of 2 | Nc = 0: no grain, no file written"},
        {"compositions all standing for none", {{10, 20, -1, 0}, {12, 22, -100, 0}}, 1, "350 1200000 5000",
         "0 0.000000 0.000000", ""},
        {"compositions at the largest Dpar", {{10, 20, 10, 0}, {12, 22, 10, 0}}, 1, "350 1200000 5000",
         "0 10.000000 0.000000", ""},
        {"counting constants at their largest", {{10, 20, 1.5, 0}, {12, 22, 1.6, 0}}, 1, "10000 1000 10000000",
         "", "Nc = 2 "},
        {"grains without induced tracks making the central age older than the Earth",
         {{2000, 0, 1.5, 0}, {3000, 0, 1.6, 0}, {1, 1, 1.5, 0}, {30, 2, 1.5, 1}}, 2, "350 1200000 5000", "",
         "Component 1 of 2 not exported: its central age "},
        {"more grains in a component than a Corvane sample holds", moreGrainsThanASampleHolds(), 2,
         "350 1200000 5000", "", "Component 1 of 2 not exported: its 501 grains are more than the 500"},
    };
}

class ComponentExportInCorvane : public ::testing::TestWithParam<ExportCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessalyn_export_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Loads the case's grains through the grain file reader.
    void load(const ExportCase& c)
    {
        std::string text = "Export case\n100.0\n2 0 " + std::to_string(c.grains.size()) + " " + c.zetaRhodNd +
                           "\n120.0 20.0 100.0 40.0\n0.0 10.0\n";
        // Listed ages rise with the grain's place, within the Earth's age.
        const double step = std::min(10.0, 4000.0 / static_cast<double>(c.grains.size()));
        int id = 1;
        for (const Grain& g : c.grains) {
            char line[160];
            std::snprintf(line, sizeof line, "%g 1 %d %g %g %d\n", step * id, g.ns, g.ni, g.comp, id);
            text += line;
            id++;
        }
        const std::string path = dir_ + "grains.txt";
        std::ofstream(path, std::ios::binary) << text;
        std::string d = dir_;
        ASSERT_EQ(myreader(path.c_str(), static_cast<int>(d.size()), d.data()), static_cast<int>(c.grains.size()))
            << myreaderMessage;
    }

    // The reader sorts the grains by the listed age, which rises with their
    // place in the case: the classification rows follow the case's order.
    void exportComponents(const ExportCase& c)
    {
        const int n = static_cast<int>(c.grains.size());
        std::vector<std::vector<double>> rows(n, std::vector<double>(c.components, 0.0));
        std::vector<double*> cls;
        for (int i = 0; i < n; i++) {
            rows[i][c.grains[i].component] = 1.0;
            cls.push_back(rows[i].data());
        }
        R = n;
        testing::internal::CaptureStdout();
        createCorvane(c.components, cls.data(), -1, 0.0);
        const bool finished = FinishCorvaneExport();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(finished);
    }

    std::string dir_;
};

bool holdsNanOrInfinity(const std::string& text)
{
    static const std::regex word("(^|[^A-Za-z])(nan|inf|infinity)([^A-Za-z]|$)", std::regex::icase);
    return std::regex_search(text, word);
}

TEST_P(ComponentExportInCorvane, EveryWrittenFileReadsBackInCorvane)
{
    const ExportCase& c = GetParam();
    load(c);
    exportComponents(c);

    const std::vector<std::string>& written = CorvaneExportFiles();
    const std::string summary = slurp(dir_ + "grainsSCorv.txt");
    EXPECT_FALSE(holdsNanOrInfinity(summary)) << summary;
    for (const std::string& f : written)
        EXPECT_FALSE(holdsNanOrInfinity(slurp(f))) << f << ":\n" << slurp(f);
    if (!written.empty())
        EXPECT_EQ(corvaneRefusals(written), "");
    EXPECT_NE(summary.find(c.expectedInSummary), std::string::npos) << summary;
    if (c.expectedInFile[0] != '\0') {
        ASSERT_FALSE(written.empty());
        EXPECT_NE(slurp(written[0]).find("\n" + std::string(c.expectedInFile) + "\n"), std::string::npos)
            << slurp(written[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComponentExportInCorvane, ::testing::ValuesIn(exportCases()),
                         [](const ::testing::TestParamInfo<ExportCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; p++)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A grain without any track says nothing about the ratio: P(chi^2) and the
// central age are those of the other grains, as Corvane's central age gives.
TEST(ComponentCentralAge, AGrainWithoutTracksChangesNothing)
{
    float ns[3] = {10, 12, 0}, ni[3] = {20, 22, 0};
    double age3, disp3, se3, p3, age2, disp2, se2, p2;
    float pooled, mean;
    Central_age(&age3, &disp3, &se3, 3, ns, ni, 350.0f, 5000.0, 1.2e6f, &pooled, &mean, &p3);
    EXPECT_TRUE(std::isfinite(mean) && std::isfinite(pooled));
    Central_age(&age2, &disp2, &se2, 2, ns, ni, 350.0f, 5000.0, 1.2e6f, &pooled, &mean, &p2);
    EXPECT_EQ(age3, age2);
    EXPECT_EQ(se3, se2);
    EXPECT_EQ(p3, p2);
    EXPECT_GT(p3, 0.0);
}

// Grains without a spontaneous track agree on the age 0 whatever their
// induced counts: no spread, and the age's upper limit is that of their
// induced tracks pooled, as one grain holding them all would have it; it
// does not depend on which grain comes last.
TEST(ComponentCentralAge, GrainsWithoutSpontaneousTracksHaveThePooledUpperLimit)
{
    float ns[3] = {0, 0, 0}, ni[3] = {10, 12, 8}, pooledNs[1] = {0}, pooledNi[1] = {30};
    double age, disp, se, p, oneAge, oneLimit, oneSe, oneP;
    float pooled, mean;
    Central_age(&age, &disp, &se, 3, ns, ni, 350.0f, 5000.0, 1.2e6f, &pooled, &mean, &p);
    Central_age(&oneAge, &oneLimit, &oneSe, 1, pooledNs, pooledNi, 350.0f, 5000.0, 1.2e6f, &pooled, &mean, &oneP);
    EXPECT_EQ(age, 0.0);
    EXPECT_EQ(disp, 0.0);
    EXPECT_EQ(p, 1.0);
    EXPECT_NEAR(se, oneLimit, 1e-9 * oneLimit);
    EXPECT_NEAR(se, 22.015244, 1e-5);
    std::swap(ni[0], ni[2]);
    double seReordered;
    Central_age(&age, &disp, &seReordered, 3, ns, ni, 350.0f, 5000.0, 1.2e6f, &pooled, &mean, &p);
    EXPECT_EQ(seReordered, se);
}

// A grain without induced tracks has a ratio but no age: the mean of the
// ratios is that of the grains that have one, never infinite.
TEST(ComponentCentralAge, AGrainWithoutInducedTracksLeavesTheMeanAgeFinite)
{
    float ns[3] = {10, 12, 5}, ni[3] = {20, 24, 0};
    double age, disp, se, p;
    float pooled, mean;
    Central_age(&age, &disp, &se, 3, ns, ni, 350.0f, 5000.0, 1.2e6f, &pooled, &mean, &p);
    const double b = 7.75625e-11 * 350.0 * 1.2e6;
    EXPECT_NEAR(mean, 6446.414182111201 * std::log(1.0 + b * 0.5), 1e-3);
    for (double v : {age, disp, se, p, double(pooled)})
        EXPECT_TRUE(std::isfinite(v)) << v;
}

} // namespace
