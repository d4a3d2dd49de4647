// The bundled Tessalyn example must agree with itself: each grain's listed age
// and error are what its track counts give with the file's zeta, dosimeter
// density and dosimeter count, so the components a fit finds in the listed
// ages are the ones the export's central ages of the counts report.
#include <gtest/gtest.h>

#include <stdlib.h> // mkdtemp

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mixture_data.h"
#include "normal_shared.h"
#include "skew_mixture.h"

namespace {

struct Grain {
    double age, error, ns, ni;
};

struct ExampleFile {
    double zeta = 0.0, rhod = 0.0, nd = 0.0;
    std::vector<Grain> grains;
};

// Title line, depth, counts line, one constraint record of four numbers and
// the present-day one of two, then the grain records.
ExampleFile read_example(const std::string& path)
{
    std::ifstream in(path);
    std::string title;
    std::getline(in, title);
    ExampleFile f;
    double depth, constraints, lengths, count, skip;
    in >> depth >> constraints >> lengths >> count >> f.zeta >> f.rhod >> f.nd;
    for (int i = 0; i < 6; i++)
        in >> skip;
    for (int i = 0; i < static_cast<int>(count) && in; i++) {
        Grain g;
        double comp, id;
        in >> g.age >> g.error >> g.ns >> g.ni >> comp >> id;
        f.grains.push_back(g);
    }
    return f;
}

// The fission-track age equation with the decay constant 1.55125e-10 / yr
// and the geometry factor 0.5, in Ma.
double age_of_ratio(double ratio, double zeta, double rhod)
{
    const double lambda = 1.55125e-10;
    return std::log(1.0 + 0.5 * lambda * zeta * rhod * ratio) / lambda / 1e6;
}

const std::string kExample = std::string(TEST_DATA_DIR) + "/../../examples/tessalyn_grain_ages.txt";

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ExampleGrainAges, ListedAgesAndErrorsAreThoseOfTheCounts)
{
    const ExampleFile f = read_example(kExample);
    ASSERT_EQ(f.grains.size(), 8u);
    std::vector<float> young_ns, young_ni, old_ns, old_ni;
    for (const Grain& g : f.grains) {
        const double age = age_of_ratio(g.ns / g.ni, f.zeta, f.rhod);
        // Poisson errors of both counts and of the dosimeter count.
        const double error = age * std::sqrt(1.0 / g.ns + 1.0 / g.ni + 1.0 / f.nd);
        EXPECT_NEAR(g.age, age, 0.051) << g.ns << "/" << g.ni;
        EXPECT_NEAR(g.error, error, 0.051) << g.ns << "/" << g.ni;
        (g.age < 80.0 ? young_ns : old_ns).push_back(static_cast<float>(g.ns));
        (g.age < 80.0 ? young_ni : old_ni).push_back(static_cast<float>(g.ni));
    }
    // The two groups' central ages, as the export reports its components,
    // lie amid their listed ages.
    struct Group {
        std::vector<float>&ns, &ni;
        double lo, hi;
    } groups[] = {{young_ns, young_ni, 48.0, 52.0}, {old_ns, old_ni, 118.0, 125.1}};
    for (Group& g : groups) {
        double centage, relerr, std_err, pchi;
        float pooled, mean;
        Central_age(&centage, &relerr, &std_err, static_cast<int>(g.ns.size()), g.ns.data(), g.ni.data(),
                    static_cast<float>(f.zeta), f.nd, static_cast<float>(f.rhod), &pooled, &mean, &pchi);
        EXPECT_GT(centage, g.lo);
        EXPECT_LT(centage, g.hi);
    }
}

// The example exported as its two age populations, as a fit finds them: each
// component's file holds its own grains, with a deposition box younger than
// every one of them, and is the one Corvane's reader is tested on
// (tests/data/set_up/tessalyn_example_MP_*.corvane).
TEST(ExampleGrainAges, ExportedComponentsHoldTheirGrainsAndAYoungerDeposition)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/tessalyn_example_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = std::string(pattern) + "/";
    fs::copy_file(kExample, dir + "ages.txt");
    R = 1;  // as a chain on a file of one grain leaves it: a new file's export takes all of its own
    ASSERT_EQ(myreader((dir + "ages.txt").c_str(), static_cast<int>(dir.size()), dir.data()), 8) << myreaderMessage;

    std::vector<std::vector<double>> rows;
    std::vector<double*> cls;
    double youngest[2] = {1e9, 1e9};
    for (int i = 0; i < NCountsNew; i++) {
        const int component = NewAge[i] < 80.0f ? 0 : 1;
        rows.push_back({component == 0 ? 1.0 : 0.0, component == 1 ? 1.0 : 0.0});
        youngest[component] = std::min(youngest[component], static_cast<double>(NewAge[i]));
    }
    for (auto& row : rows)
        cls.push_back(row.data());
    createCorvane(2, cls.data(), -1, 0.0);
    ASSERT_TRUE(FinishCorvaneExport());

    const int grains[2] = {5, 3};
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(c + 1);
        const std::string name = "agesMP_" + std::to_string(c + 1) + ".corvane";
        std::ifstream in(dir + name);
        std::string title, line;
        double x, y, depth, nt, nl, nc;
        std::getline(in, title);
        in >> x >> y >> depth >> nt >> nl >> nc;
        EXPECT_EQ(nc, grains[c]);
        for (int skip = 0; skip < 3 + 6 + 3; skip++)  // rest of line 3, lines 4 to 9
            in >> line;
        double deposition[4];
        for (double& v : deposition)
            in >> v;
        EXPECT_LT(deposition[0] + deposition[1], youngest[c]) << "deposited after its youngest grain formed";
        EXPECT_EQ(read_text(dir + name),
                  read_text(std::string(TEST_DATA_DIR) + "/set_up/tessalyn_example_MP_" + std::to_string(c + 1) +
                            ".corvane"));
    }
    fs::remove_all(dir);
}

} // namespace
