// Reading the thermal-history prior file "MTdata.txt" in its box and
// single-path forms.
#include "prior_file.h"
#include "run_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TEST_DATA_DIR) + "/prior_file/" + name;
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points myfoo at a fresh directory of its own and puts the run-state values
// the readers use back as they were afterwards.
class PriorFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "priorXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = std::string(buf.data()) + "/";
        prefix_.assign(dir_.begin(), dir_.end());
        prefix_.push_back('\0');
        saved_myfoo_ = myfoo;
        saved_sets_ = ndata_sets;
        saved_fix_ = FixPresTemp;
        had_arrays_ = prior_capacity > 0;
        myfoo = prefix_.data();
        ndata_sets = 1;
        FixPresTemp = 1;
    }

    void TearDown() override
    {
        std::remove((dir_ + "MTdata.txt").c_str());
        std::remove(dir_.substr(0, dir_.size() - 1).c_str());
        myfoo = saved_myfoo_;
        ndata_sets = saved_sets_;
        FixPresTemp = saved_fix_;
        if (!had_arrays_ && !MemorySet) ReleasePriorArrays();  // else the run state's
    }

    void write_prior(const std::string& text)
    {
        std::ofstream out(dir_ + "MTdata.txt", std::ios::binary | std::ios::trunc);
        out << text;
    }

    void use_fixture(const std::string& name) { write_prior(read_all(fixture(name))); }

    std::string prior_path() const { return dir_ + "MTdata.txt"; }

    std::string dir_;

private:
    std::vector<char> prefix_;
    char* saved_myfoo_ = nullptr;
    int saved_sets_ = 0;
    int saved_fix_ = 0;
    bool had_arrays_ = false;
};

struct Point {
    double time, etime, temp, etemp;
    int fixed;
};

void expect_point(int i, const Point& p)
{
    SCOPED_TRACE("point " + std::to_string(i));
    EXPECT_NEAR(timee[i], p.time, 1e-9);
    EXPECT_NEAR(etime[i], p.etime, 1e-9);
    EXPECT_NEAR(temp[i], p.temp, 1e-9);
    EXPECT_NEAR(etemp[i], p.etemp, 1e-9);
    EXPECT_EQ(ttfixed[i], p.fixed);
}

struct Fixed {
    float time, time_err, temp, temp_err;
};

void expect_fixed(int m, const Fixed& f)
{
    SCOPED_TRACE("fixed entry " + std::to_string(m));
    EXPECT_FLOAT_EQ(rtime_fixed[m], f.time);
    EXPECT_FLOAT_EQ(rtime_err_fixed[m], f.time_err);
    EXPECT_FLOAT_EQ(rtemp_fixed[m], f.temp);
    EXPECT_FLOAT_EQ(rtemp_err_fixed[m], f.temp_err);
}

}  // namespace

// ---------------------------------------------------------------------------
// Box form as the prior dialog writes it.

TEST_F(PriorFile, NoConstraintBoxesOneSample)
{
    offmin = 5;  // left from an earlier profile run
    joffset = NFIX = 1;
    use_fixture("no_boxes_one_sample.txt");
    ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
    EXPECT_STREQ(PriorFileMessage, "");

    ASSERT_EQ(ntime, 1);
    expect_point(0, {100, 50, 70, 70, -1});
    expect_point(1, {0, 0, 10, 0, 0});  // "-0" fixes the present day
    ASSERT_EQ(rnfixed, 1);
    expect_fixed(0, {0, 0, 10, 0});
    EXPECT_DOUBLE_EQ(MaxdTdt, 10.0);
    EXPECT_EQ(NoReheat, 0);
    EXPECT_EQ(RateTolerance, 0.0f);
    EXPECT_DOUBLE_EQ(TimeMax, 200.0);
    // One sample: the offset line is not read and no offsets survive.
    EXPECT_EQ(offmin, 0.0f);
    EXPECT_EQ(offmax, 0.0f);
    EXPECT_EQ(joffset, 0);
    EXPECT_EQ(NFIX, 0);
}

TEST_F(PriorFile, FiveConstraintBoxesTwoSamples)
{
    ndata_sets = 2;
    use_fixture("five_boxes_two_samples.txt");
    ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;

    ASSERT_EQ(ntime, 6);
    expect_point(0, {200, 100, 100, 100, -1});
    expect_point(1, {150, 10, 80, -10, 0});
    expect_point(2, {120, 5, 60, -5, 1});
    expect_point(3, {100, 10, 50, 0, 2});
    expect_point(4, {60, 20, 40, -15, 3});
    expect_point(5, {20, 5, 30, -10, 4});
    expect_point(6, {0, 0, 10, 5, -1});  // a positive present-day range stays free
    ASSERT_EQ(rnfixed, 5);
    expect_fixed(0, {150, 10, 80, 10});
    expect_fixed(2, {100, 10, 50, 0});
    expect_fixed(4, {20, 5, 30, 10});

    EXPECT_DOUBLE_EQ(MaxdTdt, 5.0);
    EXPECT_EQ(NoReheat, 1);
    EXPECT_FLOAT_EQ(RateTolerance, 2.5f);
    EXPECT_DOUBLE_EQ(TimeMax, 400.0);

    EXPECT_EQ(joffset, 0);
    EXPECT_EQ(NFIX, 0);
    EXPECT_FLOAT_EQ(offmin, 10.0f);
    EXPECT_FLOAT_EQ(offmax, 30.0f);
    EXPECT_FLOAT_EQ(poffmin, 3.0f);
    EXPECT_FLOAT_EQ(poffmax, 7.0f);
}

TEST_F(PriorFile, SampleFilesFixingThePresentDayMakeItAFixedPoint)
{
    // Five constraint boxes and a fixed present day: six fixed points, one
    // more than the five boxes the tables were once sized for.
    ndata_sets = 2;
    FixPresTemp = 0;
    use_fixture("five_boxes_two_samples.txt");
    ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
    expect_point(6, {0, 0, 10, 0, 5});
    ASSERT_EQ(rnfixed, 6);
    expect_fixed(5, {0, 0, 10, 0});
}

TEST_F(PriorFile, RereadingResetsTheFixedTable)
{
    ndata_sets = 2;
    use_fixture("five_boxes_two_samples.txt");
    ASSERT_EQ(Get_TTData(), 0);
    ndata_sets = 1;
    use_fixture("no_boxes_one_sample.txt");
    ASSERT_EQ(Get_TTData(), 0);
    EXPECT_EQ(rnfixed, 1);
    EXPECT_EQ(ttfixed[1], 0);
}

// ---------------------------------------------------------------------------
// Adjustments made while the boxes are read.

struct AdjustCase {
    const char* what;
    const char* boxes;  // box lines after the general line
    int count;
    int point;
    Point expected;
    int fixed_points;
};

TEST_F(PriorFile, BoxAdjustments)
{
    const AdjustCase cases[] = {
        {"time equal to the previous box is lowered by 0.001",
         "100 50 70 70 10 0 0\n60 5 50 -5\n60 5 40 -5\n", 4, 2, {59.999, 5, 40, -5, 1}, 3},
        {"time within 1e-6 of the previous box counts as equal",
         "100 50 70 70 10 0 0\n60 5 50 -5\n60.0000005 5 40 -5\n", 4, 2, {59.9990005, 5, 40, -5, 1}, 3},
        {"box reaching below 0 Ma is moved up",
         "100 50 70 70 10 0 0\n10 20 50 -5\n", 3, 1, {15, 7.5, 50, -5, 0}, 2},
        {"general box reaching below 0 Ma is moved up and stays free",
         "10 20 70 70 10 0 0\n", 2, 0, {15, 7.5, 70, 70, -1}, 1},
        {"zero time range becomes -0.001 and fixes the box",
         "100 50 70 70 10 0 0\n50 0 60 5\n", 3, 1, {50, -0.001, 60, 5, 0}, 2},
        {"a box with both ranges positive is free",
         "100 50 70 70 10 0 0\n50 5 60 5\n", 3, 1, {50, 5, 60, 5, -1}, 1},
        {"general box with a negative temperature range is fixed",
         "100 50 70 -70 10 0 0\n", 2, 0, {100, 50, 70, -70, 0}, 2},
    };
    for (const AdjustCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_prior(std::to_string(c.count) + "\n" + c.boxes + "10 -0\n1 0.0 0.0 0.0 0.0\n0\n");
        ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
        expect_point(c.point, c.expected);
        EXPECT_EQ(rnfixed, c.fixed_points);
        if (c.expected.fixed >= 0) {
            const int m = c.expected.fixed;
            expect_fixed(m, {static_cast<float>(c.expected.time), static_cast<float>(std::fabs(c.expected.etime)),
                             static_cast<float>(c.expected.temp), static_cast<float>(std::fabs(c.expected.etemp))});
        }
    }
}

struct SpanCase {
    const char* general;
    double span;
};

TEST_F(PriorFile, TimeSpanIsRoundedUpToFiveMa)
{
    const SpanCase cases[] = {
        {"100 50 70 70 10 0 0", 200},
        {"121.2 0.5 70 70 10 0 0", 125},  // 122.2 truncates to 122
        {"124.9 0.04 70 70 10 0 0", 125},
        {"3 1 70 70 10 0 0", 5},
    };
    for (const SpanCase& c : cases) {
        write_prior(std::string("2\n") + c.general + "\n10 -0\n1 0.0 0.0 0.0 0.0\n0\n");
        ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
        EXPECT_DOUBLE_EQ(TimeMax, c.span) << c.general;
    }
}

TEST_F(PriorFile, PresentDayRangeAndTheSampleFiles)
{
    write_prior("2\n100 50 70 70 10 0 0\n12 4\n1 0.0 0.0 0.0 0.0\n0\n");
    ASSERT_EQ(Get_TTData(), 0);
    expect_point(1, {0, 0, 12, 4, -1});
    EXPECT_EQ(rnfixed, 0);

    FixPresTemp = 0;
    ASSERT_EQ(Get_TTData(), 0);
    expect_point(1, {0, 0, 12, 0, 0});
    EXPECT_EQ(rnfixed, 1);
}

TEST_F(PriorFile, BlanksAndTabsBothSeparateFields)
{
    ndata_sets = 2;
    write_prior("3\r\n100\t50\t70\t70\t10\t0 0.5\r\n\r\n60   5 50\t-5\r\n10 -0\r\n1\t0.0\t4\t0.0\t1\r\n0\r\n");
    ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
    expect_point(1, {60, 5, 50, -5, 0});
    EXPECT_FLOAT_EQ(RateTolerance, 0.5f);
    EXPECT_EQ(joffset, 1);
    EXPECT_FLOAT_EQ(offmin, -4.0f);
    EXPECT_FLOAT_EQ(offmax, 4.0f);
    EXPECT_FLOAT_EQ(poffmin, -1.0f);
}

TEST_F(PriorFile, MoreThanFiftyPointsGrowTheArrays)
{
    std::string text = "60\n300 10 70 70 10 0 0\n";
    for (int i = 1; i < 59; i++) text += std::to_string(300 - 5 * i) + " 1 50 5\n";
    write_prior(text + "10 5\n1 0.0 0.0 0.0 0.0\n0\n");
    ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
    EXPECT_EQ(ntime, 59);
    EXPECT_GE(prior_capacity, 60 + 55);
    expect_point(58, {10, 1, 50, 5, -1});
    expect_point(59, {0, 0, 10, 5, -1});
    offset[prior_capacity - 1] = 1.0f;  // offset grew with the others
    // So did the working history the forward model evaluates (the sanitizer
    // build catches a write past any of them).
    rtime[prior_capacity - 1] = rtemp[prior_capacity - 1] = 1.0;
    rtime_store[prior_capacity - 1] = rtemp_store[prior_capacity - 1] = 1.0;
    offset_store[prior_capacity - 1] = 1.0f;
}

// ---------------------------------------------------------------------------
// Refused files: a clear message naming the file and the line, and failure.

struct BadCase {
    const char* what;
    const char* text;  // nullptr: no file at all
    const char* where;
    const char* says;
    int sets = 1;      // data sets of the run
};

// Runs reader on every case: it fails, and its message names the prior file,
// the line and what is wrong, and is printed.
template <typename Reader>
void expect_refused(const std::vector<BadCase>& cases, Reader reader, const std::string& path,
                    const std::function<void(const BadCase&)>& write)
{
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ndata_sets = c.sets;
        write(c);
        testing::internal::CaptureStdout();
        EXPECT_EQ(reader(), 1);
        const std::string printed = testing::internal::GetCapturedStdout();
        const std::string message = PriorFileMessage;
        EXPECT_EQ(message.find(path), 0u) << message;
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(printed.find(message), std::string::npos) << printed;
    }
}

TEST_F(PriorFile, RefusedBoxFiles)
{
    const std::vector<BadCase> cases = {
        {"missing file", nullptr, "MTdata.txt: ", "cannot open"},
        {"empty file", "", "line 1:", "number of points"},
        {"truncated after the boxes", "4\n100 50 70 70 10 0 0\n60 5 50 -5\n", "line 4:", "constraint box"},
        {"no present-day line", "2\n100 50 70 70 10 0 0\n", "line 3:", "present-day"},
        {"non-numeric field", "2\n100 50 seventy 70 10 0 0\n10 -0\n", "line 2:", "\"seventy\""},
        {"count is not a whole number", "2.5\n100 50 70 70 10 0 0\n10 -0\n", "line 1:", "whole number"},
        {"count of one", "1\n10 -0\n", "line 1:", "must be 2 to 100000"},
        {"count past the capacity", "100001\n100 50 70 70 10 0 0\n", "line 1:", "must be 2 to 100000"},
        {"older four-field general line", "2\n100 50 70 70\n10 -0\n", "line 2:", "needs 7 fields, found 4"},
        {"constraint line too short", "3\n100 50 70 70 10 0 0\n60 5 50\n10 -0\n", "line 3:", "needs 4 fields"},
        {"more fixed points than the tables hold",
         "9\n100 50 70 -70 10 0 0\n90 1 1 -1\n80 1 1 -1\n70 1 1 -1\n60 1 1 -1\n50 1 1 -1\n40 1 1 -1\n30 1 1 "
         "-1\n10 -0\n",
         "line 9:", "more than 7 fixed points"},
        // Times from the present to the age of the Earth.
        {"general box at -1e10 Ma", "2\n-1e10 50 70 70 10 0 0\n10 -0\n", "line 2:", "-1e+10 Ma is negative"},
        {"constraint box at a negative time", "3\n100 50 70 70 10 0 0\n-5 1 50 5\n10 -0\n", "line 3:",
         "is negative"},
        {"time range of 1e7 Ma", "2\n100 1e7 70 70 10 0 0\n10 -0\n", "line 2:", "reaches beyond 4600 Ma"},
        {"box reaching past 4600 Ma", "3\n100 50 70 70 10 0 0\n4000 601 50 5\n10 -0\n", "line 3:",
         "reaches beyond 4600 Ma"},
        // Temperatures from absolute zero to 2000 C.
        {"temperature range of 1e7 C", "2\n100 50 70 1e7 10 0 0\n10 -0\n", "line 2:", "below absolute zero"},
        {"box reaching above 2000 C", "2\n100 50 1990 -20 10 0 0\n10 -0\n", "line 2:", "above 2000 C"},
        {"box below absolute zero", "3\n100 50 70 70 10 0 0\n50 5 -500 -600\n10 -0\n", "line 3:",
         "below absolute zero"},
        {"present day at 1e9 C", "2\n100 50 70 70 10 0 0\n1e9 -0\n", "line 3:", "above 2000 C"},
        {"present day at -1e9 C", "2\n100 50 70 70 10 0 0\n-1e9 5\n", "line 3:", "below absolute zero"},
        // Offsets and the grid the run would have to hold.
        {"offset of 1e6 C", "2\n100 50 70 70 10 0 0\n10 -0\n1 1e6 0 0 0\n", "line 4:", "offset 1e+06", 2},
        {"present-day offset range of 1e4 C", "2\n100 50 70 70 10 0 0\n10 -0\n1 10 5 0 1e4\n", "line 4:",
         "present-day offset", 2},
        {"grid of 50 samples over 4500 Ma and 1900 C", "2\n4000 500 1000 900 10 0 0\n10 -0\n1 0 0 0 0\n",
         "line 2:", "history density grid of 50 data sets", 50},
        {"grid of 50 samples widened by the offsets", "2\n1000 500 100 50 10 0 0\n10 -0\n1 0 2000 0 0\n",
         "line 4:", "history density grid of 50 data sets", 50},
        // Numbers past single precision, which the run keeps them in.
        {"rate tolerance of 1e39", "2\n100 50 70 70 10 0 1e39\n10 -0\n", "line 2:", "beyond 3.4e38"},
        // The rate fields: a limit, a flag and a temperature step.
        {"rate of 1e39", "2\n100 50 70 70 1e39 0 0\n10 -0\n", "line 2:",
         "the largest rate 1e+39 C/Ma lies beyond 3.4e38"},
        {"negative rate", "2\n100 50 70 70 -10 0 0\n10 -0\n", "line 2:", "the largest rate -10 C/Ma is negative"},
        {"negative rate tolerance", "2\n100 50 70 70 10 0 -5\n10 -0\n", "line 2:",
         "the rate tolerance -5 C is negative"},
        {"no-reheating flag 7", "2\n100 50 70 70 10 7 0\n10 -0\n", "line 2:", "the no-reheating flag is 7"},
        // Texts strtod would misread without a word.
        {"hexadecimal time", "2\n0x64 50 70 70 10 0 0\n10 -0\n", "line 2:", "(\"0x64\") is not a number"},
        {"UTF-16 text", "\xff\xfe" "2\n", "line 1:", "holds UTF-16 text"},
    };
    expect_refused(cases, Get_TTData, prior_path(), [this](const BadCase& c) {
        std::remove(prior_path().c_str());
        if (c.text != nullptr) write_prior(c.text);
    });
}

// A NUL byte would cut a time short (120 read as 1); an editor's byte-order
// mark is no part of the point count.
TEST_F(PriorFile, NulBytesAreRefusedAndTheByteOrderMarkIsReadPast)
{
    write_prior(std::string("3\n1\0" "20 110\n50 60\n0 10\n", 22));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Get_TTDataSYN(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(PriorFileMessage),
              prior_path() + ", line 2: holds a NUL byte: the file is damaged or is not a text file");
    write_prior("\xEF\xBB\xBF" "3\n120 110\n50 60\n0 10\n");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    EXPECT_DOUBLE_EQ(timee[0], 120.0);
}

TEST_F(PriorFile, ADirectoryInPlaceOfThePriorFileIsNamedAsSuch)
{
    ASSERT_TRUE(std::filesystem::create_directory(prior_path()));
    testing::internal::CaptureStdout();
    EXPECT_EQ(Get_TTData(), 1);
    EXPECT_EQ(std::string(PriorFileMessage), prior_path() + ": is a directory, not a file");
    EXPECT_EQ(Get_TTDataSYN(), 1);
    EXPECT_EQ(std::string(PriorFileMessage), prior_path() + ": is a directory, not a file");
    testing::internal::GetCapturedStdout();
}

// The widest prior within the limits still fits the run (one sample).
TEST_F(PriorFile, TheWidestPossiblePriorIsRead)
{
    write_prior("2\n2300 2300 863.425 1136.575 10 0 0\n-273.15 -0\n");
    ASSERT_EQ(Get_TTData(), 0) << PriorFileMessage;
    EXPECT_DOUBLE_EQ(timee[0], 2300.0);
    write_prior("3\n4600 2000\n0 -273.15\n0 10\n");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    EXPECT_DOUBLE_EQ(timee[0], 4600.0);
}

TEST_F(PriorFile, RefusesOffsetLineMissingForAProfile)
{
    ndata_sets = 3;
    write_prior("2\n100 50 70 70 10 0 0\n10 -0\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Get_TTData(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string(PriorFileMessage).find("line 4: the file ends where the offset line"), std::string::npos)
        << PriorFileMessage;
}

TEST_F(PriorFile, RefusesWhenNoWorkingDirectoryIsSet)
{
    myfoo = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Get_TTData(), 1);
    EXPECT_EQ(Get_TTDataSYN(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string(PriorFileMessage).find("working directory is not set"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Single-path form.

TEST_F(PriorFile, SinglePathComesBackSortedWithTheLastTimeZero)
{
    ndata_sets = 2;
    use_fixture("path_unsorted_two_samples.txt");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    ASSERT_EQ(ntime, 4);
    const double times[] = {55, 40, 20, 5, 0};
    const double temps[] = {140, 110, 90, 60, 20};
    const float offsets[] = {3.5f, 3.0f, 2.0f, 2.5f, 1.5f};
    const int fixed[] = {0, 0, 0, 0, -1};
    for (int i = 0; i <= ntime; i++) {
        expect_point(i, {times[i], 0, temps[i], 0, fixed[i]});
        EXPECT_FLOAT_EQ(offset[i], offsets[i]) << i;
    }
    EXPECT_EQ(rnfixed, 0);
    EXPECT_EQ(offmin, 0.0f);
    EXPECT_EQ(offmax, 0.0f);
    EXPECT_EQ(joffset, 0);
    EXPECT_EQ(NFIX, 0);
}

TEST_F(PriorFile, SinglePathOfOneSampleIgnoresOffsets)
{
    use_fixture("path_unsorted_two_samples.txt");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    for (int i = 0; i <= ntime; i++) EXPECT_EQ(offset[i], 0.0f) << i;
    EXPECT_DOUBLE_EQ(timee[0], 55.0);
}

TEST_F(PriorFile, SinglePathSavedFromTheHistoryPlot)
{
    // Header line and a count line carrying offset mode and reference samples.
    use_fixture("path_saved_from_plot.txt");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    ASSERT_EQ(ntime, 2);
    expect_point(0, {30, 0, 100, 0, 0});
    expect_point(2, {0, 0, 12, 0, -1});
}

TEST_F(PriorFile, SinglePathOfAProfileWithoutDrawnOffsets)
{
    ndata_sets = 3;
    write_prior("3\n50 100\n10 40\n0 10\n");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    for (int i = 0; i <= ntime; i++) EXPECT_EQ(offset[i], 0.0f) << i;
}

TEST_F(PriorFile, SinglePathOfManySamplesReadsOneFixedOffset)
{
    ndata_sets = 30;
    write_prior("3\n50 100 4\n10 40 4\n0 10 4\n12.5\n3.25\n");
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    EXPECT_FLOAT_EQ(offmin, 12.5f);
    EXPECT_FLOAT_EQ(offmax, 12.5f);
    EXPECT_FLOAT_EQ(poffmin, 3.25f);
    EXPECT_FLOAT_EQ(poffmax, 3.25f);
    EXPECT_EQ(joffset, 1);
    EXPECT_EQ(NFIX, 1);

    ndata_sets = 29;  // one fewer: no offset pair is read
    ASSERT_EQ(Get_TTDataSYN(), 0);
    EXPECT_EQ(offmin, 0.0f);
    EXPECT_EQ(joffset, 0);
}

TEST_F(PriorFile, LongDrawnPathGrowsTheArrays)
{
    std::string text = "80\n";
    for (int i = 0; i < 80; i++) text += std::to_string(i) + " " + std::to_string(10 + i) + "\n";
    write_prior(text);
    ASSERT_EQ(Get_TTDataSYN(), 0) << PriorFileMessage;
    EXPECT_EQ(ntime, 79);
    EXPECT_GE(prior_capacity, 80 + 55);
    EXPECT_DOUBLE_EQ(timee[0], 79.0);
    EXPECT_DOUBLE_EQ(temp[0], 89.0);
    EXPECT_DOUBLE_EQ(timee[79], 0.0);
    EXPECT_EQ(ttfixed[0], 0);  // written youngest first: the present day still ends last
    EXPECT_EQ(ttfixed[79], -1);
}

TEST_F(PriorFile, RefusedSinglePathFiles)
{
    const std::vector<BadCase> cases = {
        {"fewer points than the count", "4\n50 100\n10 40\n0 10\n", "line 5:", "point line"},
        {"non-numeric temperature", "2\n50 hot\n0 10\n", "line 2:", "\"hot\""},
        {"point line of one field", "2\n50\n0 10\n", "line 2:", "needs 2 to 3 fields"},
        {"header and nothing else", "Reference sample 1\n", "line 2:", "number of points"},
        {"count past the capacity", "200000\n50 100\n", "line 1:", "must be 2 to 100000"},
        {"point at a negative time", "3\n50 100\n-5 40\n0 10\n", "line 3:", "point time -5 Ma is negative"},
        {"point older than the Earth", "2\n5000 100\n0 10\n", "line 2:", "reaches beyond 4600 Ma"},
        {"path temperature of 1e9 C", "2\n50 1e9\n0 10\n", "line 2:", "above 2000 C"},
        {"path temperature of -1e9 C", "2\n50 100\n0 -1e9\n", "line 3:", "below absolute zero"},
        {"path temperature beyond single precision", "2\n50 1e39\n0 10\n", "line 2:", "above 2000 C"},
        {"offset of 1e5 C", "2\n50 100 1e5\n0 10 0\n", "line 2:", "offset 100000", 2},
        {"fixed offset of a large profile too wide", "2\n50 100\n0 10\n1e4\n0\n", "line 4:", "the offset", 30},
        {"grid of 50 samples widened by the fixed offset", "2\n4600 100\n0 10\n2000\n0\n", "line 4:",
         "history density grid of 50 data sets", 50},
    };
    expect_refused(cases, Get_TTDataSYN, prior_path(), [this](const BadCase& c) { write_prior(c.text); });

    ndata_sets = 31;  // the offset pair is missing
    write_prior("2\n50 100 4\n0 10 4\n12.5\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Get_TTDataSYN(), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string(PriorFileMessage).find("line 5: the file ends where the present-day offset"),
              std::string::npos)
        << PriorFileMessage;
}
