// One table of physical limits, held alike by every reader of a sample's
// values that has no window: Corvane's sample file reader (its He analyses
// too), Tessalyn's grain file reader and Corvane reading the component files
// Tessalyn exports. The rows are the shared table's (tests/common/limit_rows.h),
// which the window readers' crossing test takes too: a value just inside is
// read by every reader that carries the quantity (and exported into a file
// Corvane reads), one just outside refused naming the file and the line that
// holds the value.
#include <gtest/gtest.h>

#include <stdlib.h> // mkdtemp

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "../../common/limit_rows.h"
#include "mixture_data.h"
#include "mixture_test_files.h"
#include "skew_mixture.h"

namespace fs = std::filesystem;

namespace limit_table {
void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.name; }
} // namespace limit_table

namespace {

using namespace limit_table;

// The values of a sound sample, by quantity; a row changes one (and its
// base settings).
using Values = std::map<Quantity, std::string>;

Values soundValues()
{
    return {{Quantity::Elevation, "100"}, {Quantity::ConstraintLines, "2"}, {Quantity::Zeta, "350"},
            {Quantity::RhoD, "1200000"},  {Quantity::Nd, "5000"},           {Quantity::Ns, "10"},
            {Quantity::Ni, "20"},         {Quantity::TrackLength, "14"},    {Quantity::CAxisAngle, "40"},
            {Quantity::HeAge, "50"},      {Quantity::HeAgeError, "2"},      {Quantity::Uranium, "10"},
            {Quantity::Thorium, "20"},    {Quantity::Samarium, "0"},        {Quantity::GrainRadius, "100"},
            {Quantity::GrainComposition, "1.5"}};
}

Values rowValues(const LimitRow& row, const char* value)
{
    Values v = soundValues();
    for (const Setting& s : row.base)
        v[s.quantity] = s.value;
    v[row.quantity] = value;
    return v;
}

// Where each reader finds a value: the line of its file.
int corvaneLine(const LimitRow& row)
{
    if (row.dated)
        return 3;
    switch (row.quantity) {
    case Quantity::Elevation: return 2;
    case Quantity::Ns:
    case Quantity::Ni:
    case Quantity::GrainComposition: return 15;
    case Quantity::TrackLength:
    case Quantity::CAxisAngle: return 17;
    case Quantity::HeAge:
    case Quantity::HeAgeError:
    case Quantity::Uranium:
    case Quantity::Thorium:
    case Quantity::Samarium:
    case Quantity::GrainRadius: return 20;
    default: return 3;
    }
}

int tessalynLine(const LimitRow& row)
{
    if (row.dated)
        return 6;
    switch (row.quantity) {
    case Quantity::Elevation: return 2;
    case Quantity::Ns:
    case Quantity::Ni:
    case Quantity::GrainComposition: return 6;
    default: return 3;
    }
}

// A Corvane sample file as Tessalyn's export lays it out: two grains, and
// its constraint lines (count - 1 boxes and the present day); then a track
// length and an He analysis of a spherical grain.
std::string corvaneSample(Values v)
{
    std::string text = "Limits row\n0.000000 0.0 " + v[Quantity::Elevation] + "\n" + v[Quantity::ConstraintLines] +
                       " 1 2 " + v[Quantity::Zeta] + " " + v[Quantity::RhoD] + " " + v[Quantity::Nd] +
                       "\n105\n0 1.500000 0.100000\n1 16.3\n1\n0\n1\n";
    const int count = std::atoi(v[Quantity::ConstraintLines].c_str());
    for (int k = 1; k < count && k < 10; k++)
        text += std::to_string(100 * k) + " 20 100 40\n";
    text += "0 10\n50 5\n0 0\n0 0\n" + v[Quantity::Ns] + " " + v[Quantity::Ni] + " " + v[Quantity::GrainComposition] +
            "\n12 22 1.6\n";
    text += v[Quantity::TrackLength] + " " + v[Quantity::CAxisAngle] + " 1.5\n";
    text += "1\n0\n5 " + v[Quantity::Uranium] + " " + v[Quantity::Thorium] + " " + v[Quantity::Samarium] + " " +
            v[Quantity::HeAge] + " " + v[Quantity::HeAgeError] + " " + v[Quantity::GrainRadius] +
            " 0 0\nA 20 0.005 138000 0 2 0\n";
    return text;
}

// Tessalyn's grain file with the same values: two grains.
std::string tessalynGrains(Values v)
{
    return "Limits row\n" + v[Quantity::Elevation] + "\n" + v[Quantity::ConstraintLines] + " 0 2 " +
           v[Quantity::Zeta] + " " + v[Quantity::RhoD] + " " + v[Quantity::Nd] + "\n120 20 100 40\n0 10\n10 1 " +
           v[Quantity::Ns] + " " + v[Quantity::Ni] + " " + v[Quantity::GrainComposition] + " 1\n11 1 12 22 1.6 2\n";
}

class LimitsOfEveryReader : public ::testing::TestWithParam<LimitRow> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/limits_every_reader_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Tessalyn's reader: empty when it takes the file, else its refusal.
    std::string tessalynRefusal(const std::string& path)
    {
        std::string d = dir_;
        const int read = myreader(path.c_str(), static_cast<int>(d.size()), d.data());
        return read == 2 ? std::string() : std::string(myreaderMessage);
    }

    // Exports the loaded grains as one component: the file's path.
    std::string exportOneComponent()
    {
        double p0 = 1.0, p1 = 1.0;
        double* rows[2] = {&p0, &p1};
        R = 2;
        testing::internal::CaptureStdout();
        createCorvane(1, rows, -1, 0.0);
        const bool finished = FinishCorvaneExport();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(finished);
        return CorvaneExportFiles().empty() ? std::string() : CorvaneExportFiles().front();
    }

    std::string dir_;
};

TEST_P(LimitsOfEveryReader, InsideIsReadEverywhere)
{
    const LimitRow& row = GetParam();
    for (const char* value : row.inside) {
        const Values v = rowValues(row, value);
        SCOPED_TRACE(std::string(row.name) + " " + value);
        if (row.readers & EngineSampleFile) {
            const std::string sample = write("sample.txt", corvaneSample(v));
            EXPECT_EQ(corvaneRefusals({sample}), "") << corvaneSample(v);
        }
        if (row.readers & TessalynGrainFile) {
            const std::string grains = write("grains.txt", tessalynGrains(v));
            ASSERT_EQ(tessalynRefusal(grains), "");
        }
        if (row.readers & TessalynExport) {
            const std::string exported = exportOneComponent();
            ASSERT_FALSE(exported.empty());
            EXPECT_EQ(corvaneRefusals({exported}), "") << slurp(exported);
        }
    }
}

// Tessalyn refuses what it cannot export: its export is only crossed with
// the values inside.
TEST_P(LimitsOfEveryReader, OutsideIsRefusedEverywhereWithFileAndLine)
{
    const LimitRow& row = GetParam();
    for (const char* value : row.outside) {
        const Values v = rowValues(row, value);
        SCOPED_TRACE(std::string(row.name) + " " + value);
        if (row.readers & EngineSampleFile) {
            const std::string sample = write("sample.txt", corvaneSample(v));
            EXPECT_EQ(corvaneRefusals({sample}).rfind(sample + ", line " + std::to_string(corvaneLine(row)) + ": ", 0),
                      0u)
                << corvaneRefusals({sample});
        }
        if (row.readers & TessalynGrainFile) {
            const std::string grains = write("grains.txt", tessalynGrains(v));
            const std::string refusal = tessalynRefusal(grains);
            EXPECT_EQ(refusal.rfind(grains + ", line " + std::to_string(tessalynLine(row)) + ": ", 0), 0u) << refusal;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LimitsOfEveryReader, ::testing::ValuesIn(rowsReadBy(QtFreeReaders)),
                         [](const ::testing::TestParamInfo<LimitRow>& info) { return rowTestName(info.param); });

} // namespace
