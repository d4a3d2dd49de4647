// One table of physical limits, held alike by every reader of a sample's
// counts: Corvane's sample file reader, Tessalyn's grain file reader and
// Corvane reading the component files Tessalyn exports. Each row is a
// quantity of the limits table with values just inside (read by every
// reader, and exported into a file Corvane reads) and just outside (refused
// by every reader, naming the file and the line that holds the value).
#include <gtest/gtest.h>

#include <stdlib.h> // mkdtemp

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "mixture_data.h"
#include "mixture_test_files.h"
#include "skew_mixture.h"

namespace fs = std::filesystem;

namespace {

// The values a row may change; the rest keep a sound sample's.
struct Values {
    std::string elevation = "100";
    std::string constraints = "2";
    std::string zeta = "350";
    std::string rhod = "1200000";
    std::string nd = "5000";
    std::string ns = "10";
    std::string ni = "20";
};

using Field = std::string Values::*;

struct LimitRow {
    const char* quantity;
    Field field;
    std::vector<const char*> inside, outside;
    int corvaneLine, tessalynLine; // where each reader finds an outside value
    Values base = Values();
};

void PrintTo(const LimitRow& row, std::ostream* os) { *os << row.quantity; }

Values with(Values v, Field f, const std::string& value)
{
    v.*f = value;
    return v;
}

Values countedPastTheEarthBase()
{
    Values v;
    v.zeta = "10000";
    return v;
}

std::vector<LimitRow> limitRows()
{
    return {
        {"elevation (m)", &Values::elevation, {"50000", "-50000", "0"}, {"50001", "-1e6", "1e30", "50000.001"}, 2, 2},
        {"constraint lines", &Values::constraints, {"2", "6"}, {"-5", "99999", "7"}, 3, 3},
        {"zeta", &Values::zeta, {"10000", "1"}, {"10000.01", "1e30"}, 3, 3},
        {"rho-d", &Values::rhod, {"100000000"}, {"100000001", "1e30"}, 3, 3, with(Values(), &Values::zeta, "1")},
        {"Nd", &Values::nd, {"1", "10000000", "5000.000", "5.0"}, {"0.5", "10000001", "5.000", "1.000.000"}, 3, 3},
        {"tracks of one grain (Ns + Ni)", &Values::ni, {"90000"}, {"90001", "1e30"}, 15, 6, with(Values(), &Values::ns, "10000")},
        {"Ni written with points between thousands", &Values::ni, {"20.000000", "20"}, {"1.000", "20.000"}, 15, 6},
        // zeta 1e4 and rho-d 1e8 date Ns/Ni 10/20 to some 23,700 Ma.
        {"counts dated past the Earth's age", &Values::rhod, {"1000000"}, {"100000000"}, 3, 6,
         countedPastTheEarthBase()},
    };
}

std::string rowName(const LimitRow& row)
{
    std::string name;
    for (const char* p = row.quantity; *p; p++)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// A Corvane sample file as Tessalyn's export lays it out: two grains, and
// its constraint lines (count - 1 boxes and the present day).
std::string corvaneSample(const Values& v)
{
    std::string text = "Limits row\n0.000000 0.0 " + v.elevation + "\n" + v.constraints + " 0 2 " + v.zeta + " " +
                       v.rhod + " " + v.nd + "\n105\n0 1.500000 0.100000\n1 16.3\n1\n0\n1\n";
    const int count = std::atoi(v.constraints.c_str());
    for (int k = 1; k < count && k < 10; k++)
        text += std::to_string(100 * k) + " 20 100 40\n";
    text += "0 10\n50 5\n0 0\n0 0\n" + v.ns + " " + v.ni + " 1.5\n12 22 1.6\n";
    return text;
}

// Tessalyn's grain file with the same values: two grains.
std::string tessalynGrains(const Values& v)
{
    return "Limits row\n" + v.elevation + "\n" + v.constraints + " 0 2 " + v.zeta + " " + v.rhod + " " + v.nd +
           "\n120 20 100 40\n0 10\n10 1 " + v.ns + " " + v.ni + " 1.5 1\n11 1 12 22 1.6 2\n";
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
        const Values v = with(row.base, row.field, value);
        SCOPED_TRACE(std::string(row.quantity) + " " + value);
        const std::string sample = write("sample.txt", corvaneSample(v));
        EXPECT_EQ(corvaneRefusals({sample}), "") << corvaneSample(v);
        const std::string grains = write("grains.txt", tessalynGrains(v));
        ASSERT_EQ(tessalynRefusal(grains), "");
        const std::string exported = exportOneComponent();
        ASSERT_FALSE(exported.empty());
        EXPECT_EQ(corvaneRefusals({exported}), "") << slurp(exported);
    }
}

TEST_P(LimitsOfEveryReader, OutsideIsRefusedEverywhereWithFileAndLine)
{
    const LimitRow& row = GetParam();
    for (const char* value : row.outside) {
        const Values v = with(row.base, row.field, value);
        SCOPED_TRACE(std::string(row.quantity) + " " + value);
        const std::string sample = write("sample.txt", corvaneSample(v));
        EXPECT_EQ(corvaneRefusals({sample}).rfind(sample + ", line " + std::to_string(row.corvaneLine) + ": ", 0), 0u)
            << corvaneRefusals({sample});
        const std::string grains = write("grains.txt", tessalynGrains(v));
        const std::string refusal = tessalynRefusal(grains);
        EXPECT_EQ(refusal.rfind(grains + ", line " + std::to_string(row.tessalynLine) + ": ", 0), 0u) << refusal;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LimitsOfEveryReader, ::testing::ValuesIn(limitRows()),
                         [](const ::testing::TestParamInfo<LimitRow>& info) { return rowName(info.param); });

} // namespace
