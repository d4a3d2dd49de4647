// Data files of the sizes detrital samples reach, 1,000 and 10,000 grains:
// read whole with every companion value moving with its grain, run by both
// samplers, and exported with every grain and track in one component's file.
// One grain past the most a file may hold is refused with the file and line.
#include <gtest/gtest.h>

#include <stdlib.h> // mkdtemp

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "input_limits.h"
#include "many_grains_file.h"
#include "mix_random.h"
#include "mixture_data.h"
#include "mixture_test_files.h"
#include "normal_mixture.h"
#include "skew_mixture.h"

namespace fs = std::filesystem;

namespace {

// Short chains: long enough to reach every output and the export.
const char* const kNormalParams =
    "BAYESNORM\nmany.txt\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n4 8 2\n";
const char* const kSkewParams = "BAYESSKEW\nmany.txt\n1\n2\n33.33 33.33 33.33\n1.0\n0\n0\n0.035 0\n0.2 0\n0.4 0\n"
                                "0.45 0\n1.0 0\n0.2 0\n4 8 2\n";
const int kLengths = 300;

class GrainFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessalyn_many_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
        fDialog = nullptr;
        NAMIBIA = 1;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir_ + name, std::ios::binary) << text;
        return dir_ + name;
    }
    int read(const std::string& path)
    {
        std::string d = dir_;
        return myreader(path.c_str(), static_cast<int>(d.size()), d.data());
    }
    template <class Sampler>
    void run(Sampler sampler, const char* paramName, const char* params)
    {
        const std::string path = write(paramName, params);
        std::string d = dir_;
        int kmin = 0, kmax = 0;
        sgenrand(4357);
        iset = 0;
        testing::internal::CaptureStdout();
        sampler(&kmin, &kmax, 0, path.c_str(), static_cast<int>(d.size()), d.data());
        testing::internal::GetCapturedStdout();
    }

    std::string dir_;
};

class ManyGrains : public GrainFiles, public ::testing::WithParamInterface<int> {
};

// (Ns, Ni, composition) of grains, in an order that does not depend on
// where they came from.
using Counts = std::tuple<int, float, float>;

std::vector<Counts> exportedGrains(const std::string& path, int* grains, int* lengths)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<Counts> counts;
    if (lines.size() < 14) {
        ADD_FAILURE() << path << " holds " << lines.size() << " lines";
        return counts;
    }
    const std::vector<double> head = numbers(lines[2]);
    *lengths = static_cast<int>(head.at(1));
    *grains = static_cast<int>(head.at(2));
    // Header, one deposition line and the present day, three summary lines.
    const size_t first = 14;
    EXPECT_EQ(lines.size(), first + *grains + *lengths) << path;
    for (size_t at = first; at < first + *grains && at < lines.size(); at++) {
        const std::vector<double> v = numbers(lines[at]);
        counts.emplace_back(static_cast<int>(v.at(0)), static_cast<float>(v.at(1)), static_cast<float>(v.at(2)));
    }
    return counts;
}

TEST_P(ManyGrains, FileIsReadWholeAndSortedByAge)
{
    const int grains = GetParam();
    const std::string path = write("many.txt", many_grains_text(grains, kLengths));
    ASSERT_EQ(read(path), grains) << myreaderMessage;
    EXPECT_EQ(R1, grains);
    EXPECT_EQ(NCountsNew, grains);
    EXPECT_EQ(NLengthsNew, kLengths);
    for (size_t size : {NewAge.size(), NewAgeError.size(), New_Ns.size(), New_Ni.size(), New_AgeComp.size(),
                        NewAgeID.size()})
        EXPECT_EQ(size, static_cast<size_t>(grains));
    const std::vector<GrainRecord> file = many_grains_records(grains);
    std::vector<int> seen(grains, 0);
    for (int i = 0; i < grains; i++) {
        if (i > 0)
            ASSERT_LE(xx[i - 1], xx[i]) << "grain " << i;
        ASSERT_GE(NewAgeID[i], 1);
        ASSERT_LE(NewAgeID[i], grains);
        const GrainRecord& g = file[NewAgeID[i] - 1];
        seen[NewAgeID[i] - 1]++;
        ASSERT_EQ(xx[i], double(g.age)) << "grain " << i;
        ASSERT_EQ(err[i], double(g.error)) << "grain " << i;
        ASSERT_EQ(NewAge[i], g.age);
        ASSERT_EQ(NewAgeError[i], g.error);
        ASSERT_EQ(New_Ns[i], g.ns);
        ASSERT_EQ(New_Ni[i], g.ni);
        ASSERT_EQ(New_AgeComp[i], g.comp);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), grains) << "every grain once";
    EXPECT_EQ(NewLenID[kLengths - 1], many_grains_track_owner(kLengths - 1, grains));

    // The working copy keeps the file's order.
    const std::vector<double> copy = numbers(slurp(dir_ + ".tessalyndata.txt"));
    ASSERT_EQ(copy.size(), 1u + 2u * grains);
    EXPECT_EQ(copy[0], grains);
    EXPECT_EQ(copy[1], file[0].age);
    EXPECT_EQ(copy[2 * grains - 1], file[grains - 1].age);
    EXPECT_EQ(copy[2 * grains], file[grains - 1].error);
}

// A component of more grains than a Corvane sample holds is named in the
// summary instead of written; every other grain is in a component's file.
TEST_P(ManyGrains, BothSamplersRunAndTheExportAccountsForEveryGrain)
{
    const int grains = GetParam();
    const std::string data = write("many.txt", many_grains_text(grains, kLengths));
    ASSERT_EQ(read(data), grains) << myreaderMessage;

    run(bayesnorm, "normprevious.txt", kNormalParams);
    EXPECT_EQ(NormRunStatus, NORM_RUN_COMPLETED);
    run(bayesskew, "skewprevious.txt", kSkewParams);
    ASSERT_EQ(SkewLastRunStatus, SKEW_RUN_COMPLETED);

    const std::string summary = slurp(dir_ + "manySCorv.txt");
    const size_t at = summary.find("Max Post : k = ");
    ASSERT_NE(at, std::string::npos) << summary;
    const int k = std::stoi(summary.substr(at + 15));
    ASSERT_GE(k, 1);
    std::vector<Counts> exported;
    int exportedTracks = 0, notExported = 0;
    bool everyComponentWritten = true;
    for (int c = 1; c <= k; c++) {
        const std::string component = std::to_string(c) + " of " + std::to_string(k);
        const size_t line = summary.find("Component : " + component + " | Nc = ", at);
        ASSERT_NE(line, std::string::npos) << summary;
        const int held = std::stoi(summary.substr(line + 20 + component.size()));
        if (summary.find("Component " + component + " not exported: its " + std::to_string(held) +
                         " grains are more than the " + std::to_string(MOST_COUNTED_GRAINS)) != std::string::npos) {
            EXPECT_GT(held, MOST_COUNTED_GRAINS);
            EXPECT_FALSE(std::ifstream(dir_ + "manyMP_" + std::to_string(c) + ".corvane").good());
            notExported += held;
            everyComponentWritten = false;
            continue;
        }
        int inFile = 0, tracks = 0;
        const std::vector<Counts> some = exportedGrains(dir_ + "manyMP_" + std::to_string(c) + ".corvane", &inFile,
                                                        &tracks);
        EXPECT_EQ(inFile, held) << "component " << component;
        exported.insert(exported.end(), some.begin(), some.end());
        exportedTracks += tracks;
    }
    std::vector<Counts> loaded;
    for (const GrainRecord& g : many_grains_records(grains))
        loaded.emplace_back(static_cast<int>(g.ns), g.ni, g.comp);
    std::sort(loaded.begin(), loaded.end());
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(static_cast<int>(exported.size()) + notExported, grains);
    EXPECT_TRUE(std::includes(loaded.begin(), loaded.end(), exported.begin(), exported.end()))
        << "the components' files hold loaded grains, each once";
    if (everyComponentWritten)
        EXPECT_EQ(exportedTracks, kLengths);
    else
        EXPECT_LE(exportedTracks, kLengths);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ManyGrains, ::testing::Values(1000, 10000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_grains";
                         });

// One grain past the most is refused by the count on the counts line, before
// any grain is read, and what was loaded stays.
TEST_F(GrainFiles, OneGrainPastTheMostIsRefusedWithTheFileAndLine)
{
    const std::string loaded = write("loaded.txt", many_grains_text(3, 0));
    ASSERT_EQ(read(loaded), 3);
    const double* const agesBefore = xx;

    const std::string path = write("too_many.txt", many_grains_text(10001, 0));
    EXPECT_EQ(read(path), MYREADER_MALFORMED);
    EXPECT_EQ(std::string(myreaderMessage), path + ", line 3: 10001 grains is outside 0 to 10000");
    EXPECT_EQ(R1, 3);
    EXPECT_EQ(xx, agesBefore);
    EXPECT_EQ(NCountsNew, 3);
    EXPECT_EQ(NewAge.size(), 3u);
    EXPECT_EQ(numbers(slurp(dir_ + ".tessalyndata.txt")).at(0), 3.0);
}

} // namespace
