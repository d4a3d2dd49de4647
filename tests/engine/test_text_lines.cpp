// The line reader of the companion text files: records, comments, line
// numbers, strict numbers, and the "<path>, line <n>: <what>" complaints.
#include "text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>  // mkdir

#include "temp_dir.h"

namespace {

class TextLines : public ::testing::Test {
protected:
    void TearDown() override { TextClose(&tf_); }

    // Writes text to a file of the run directory and opens it as blank-separated records.
    void openRecords(const std::string& text)
    {
        path_ = run_.path("records.txt");
        std::ofstream(path_, std::ios::binary) << text;
        ASSERT_EQ(TextOpenRecords(&tf_, path_.c_str(), message_, sizeof message_), 0) << message_;
    }
    void openCompanion(const std::string& text)
    {
        path_ = run_.path("companion.txt");
        std::ofstream(path_, std::ios::binary) << text;
        ASSERT_EQ(CompanionOpen(&tf_, path_.c_str(), message_, sizeof message_), 0) << message_;
    }
    std::vector<std::string> fields() const
    {
        return {tf_.field, tf_.field + std::min(tf_.count, TEXT_LINE_FIELDS)};
    }

    RunDirectory run_{"text_lines"};
    std::string path_;
    TextFile tf_;
    char message_[512] = {};
};

TEST_F(TextLines, RecordsSkipBlankAndCommentLinesAndKeepTheirLineNumbers)
{
    openRecords("! heading\n\n  # note\n1 2\t3\r\n   \n  4  \n!5\n6 # not a comment here\n");
    struct Expected {
        int line;
        std::vector<std::string> fields;
    };
    const Expected records[] = {{4, {"1", "2", "3"}}, {6, {"4"}}, {8, {"6", "#", "not", "a", "comment", "here"}}};
    for (const Expected& e : records) {
        ASSERT_EQ(TextNextRecord(&tf_), 1);
        EXPECT_EQ(tf_.line, e.line);
        EXPECT_EQ(fields(), e.fields);
    }
    EXPECT_EQ(TextNextRecord(&tf_), 0);
    EXPECT_EQ(tf_.count, 0);
}

TEST_F(TextLines, CompanionTablesSplitAtCommasAndTakeOnlyHashComments)
{
    openCompanion("# a b\n1,2, 3\n!4\n");
    double v[3] = {};
    ASSERT_EQ(CompanionReadNumbers(&tf_, v, 3, "the first line"), 0) << message_;
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[2], 3.0);
    EXPECT_EQ(CompanionReadNumbers(&tf_, v, 1, "the second line"), 1);
    EXPECT_EQ(std::string(message_), path_ + ", line 3: field 1 of the second line, \"!4\", is not a number");
}

// A line with more fields than are kept still counts them all, so that the
// complaint says how many there were; nothing is stored past the array.
TEST_F(TextLines, FieldsPastTheCapacityAreCountedNotKept)
{
    std::string line;
    for (int i = 1; i <= TEXT_LINE_FIELDS + 4; i++) line += std::to_string(i) + " ";
    openRecords(line + "\n");
    ASSERT_EQ(TextNextRecord(&tf_), 1);
    EXPECT_EQ(tf_.count, TEXT_LINE_FIELDS + 4);
    EXPECT_EQ(std::string(tf_.field[TEXT_LINE_FIELDS - 1]), std::to_string(TEXT_LINE_FIELDS));
    EXPECT_EQ(TextExpectFields(&tf_, 5, "point line"), 1);
    EXPECT_EQ(std::string(message_),
              path_ + ", line 1: point line: 5 fields expected, " + std::to_string(TEXT_LINE_FIELDS + 4) + " found");
}

TEST_F(TextLines, ALineLongerThanTheBufferIsRefusedNamingIt)
{
    openRecords("1\n" + std::string(TEXT_LINE_BYTES + 10, '7') + "\n2\n");
    ASSERT_EQ(TextNextRecord(&tf_), 1);
    EXPECT_EQ(TextNextRecord(&tf_), -1);
    EXPECT_EQ(std::string(message_),
              path_ + ", line 2: line longer than " + std::to_string(TEXT_LINE_BYTES - 2) + " characters");
}

TEST_F(TextLines, ALineFillingTheBufferExactlyIsRead)
{
    const std::string longest(TEXT_LINE_BYTES - 2, '7');
    openRecords(longest + "\n" + longest);  // the last without its line end
    for (int line = 1; line <= 2; line++) {
        ASSERT_EQ(TextNextRecord(&tf_), 1) << message_;
        EXPECT_EQ(tf_.line, line);
        EXPECT_EQ(std::string(tf_.field[0]), longest);
    }
    EXPECT_EQ(TextNextRecord(&tf_), 0);
}

TEST(TextNumbers, OnlyAWholeFiniteNumberIsANumber)
{
    struct Case {
        const char* text;
        int verdict;
        double value;
    };
    const Case cases[] = {
        {"1.5", TEXT_NUMBER, 1.5},
        {"-2e3", TEXT_NUMBER, -2000.0},
        {"1e-320", TEXT_NUMBER, 1e-320},  // below the normal range: the nearest double
        {"", TEXT_NOT_A_NUMBER, 0},
        {"abc", TEXT_NOT_A_NUMBER, 0},
        {"2,5", TEXT_NOT_A_NUMBER, 0},
        {"1.5x", TEXT_NOT_A_NUMBER, 0},
        {"1e999", TEXT_NOT_FINITE, 0},
        {"inf", TEXT_NOT_FINITE, 0},
        {"nan", TEXT_NOT_FINITE, 0},
        // strtod reads hexadecimal, which no user writes for a measurement.
        {"0x10", TEXT_NOT_A_NUMBER, 0},
        {"0X1p3", TEXT_NOT_A_NUMBER, 0},
    };
    for (const Case& c : cases) {
        double v = -7.0;
        EXPECT_EQ(TextParseNumber(c.text, &v), c.verdict) << c.text;
        EXPECT_EQ(v, c.verdict == TEXT_NUMBER ? c.value : -7.0) << c.text << ": a refusal leaves the value";
    }
    long n = 0;
    EXPECT_TRUE(TextParseInteger("-42", &n));
    EXPECT_EQ(n, -42);
    for (const char* text : {"4.0", "", "12a", "99999999999999999999999", "0x10"})
        EXPECT_FALSE(TextParseInteger(text, &n)) << text;
}

TEST(TextComplaints, NameTheFileAndTheLineAndFitTheBuffer)
{
    char message[64];
    TextComplain(message, sizeof message, 0, "a.txt", 3, "field %d is bad", 2);
    EXPECT_STREQ(message, "a.txt, line 3: field 2 is bad");
    TextComplain(message, sizeof message, 0, "a.txt", 0, "cannot be opened");
    EXPECT_STREQ(message, "a.txt: cannot be opened");
    char tiny[12];
    TextComplain(tiny, sizeof tiny, 0, "a-rather-long-name.txt", 9, "%s", "more than fits");
    EXPECT_EQ(std::string(tiny), "a-rather-lo");
    EXPECT_EQ(TextComplain(nullptr, 0, 0, "a.txt", 1, "nowhere to go"), 1);
}

TEST(TextOpening, AMissingFileIsRefusedWithItsName)
{
    char message[256];
    TextFile tf;
    EXPECT_EQ(TextOpenRecords(&tf, "/nonexistent/Pr.txt", message, sizeof message), 1);
    EXPECT_STREQ(message, "/nonexistent/Pr.txt: cannot be opened");
    EXPECT_EQ(CompanionOpen(&tf, "/nonexistent/OS.txt", message, sizeof message), 1);
    EXPECT_EQ(std::string(message).rfind("/nonexistent/OS.txt: cannot open (", 0), 0u) << message;
    EXPECT_EQ(TextNextRecord(&tf), 0) << "a file that is not open has no records";
}

// A directory opens for reading on POSIX systems and then reads as nothing:
// it is named as a directory instead of as an empty or truncated file.
TEST(TextOpening, ADirectoryIsRefusedAsADirectory)
{
    RunDirectory run("text_lines_dir");
    const std::string folder = run.path("OS.txt");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_TRUE(PathIsDirectory(folder.c_str()));
    EXPECT_FALSE(PathIsDirectory(run.path("missing.txt").c_str()));
    char message[256];
    TextFile tf;
    testing::internal::CaptureStdout();
    EXPECT_EQ(TextOpenRecords(&tf, folder.c_str(), message, sizeof message), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(message), folder + ": is a directory, not a file");
    EXPECT_EQ(CompanionOpen(&tf, folder.c_str(), message, sizeof message), 1);
    EXPECT_EQ(std::string(message), folder + ": is a directory, not a file");
    EXPECT_EQ(tf.fp, nullptr);
}

TEST_F(TextLines, TheEndOfACompanionTableBlamesTheLineAfterTheLast)
{
    openCompanion("1 2\n# trailing note\n");
    double v[2];
    ASSERT_EQ(CompanionReadNumbers(&tf_, v, 2, "the header"), 0);
    EXPECT_EQ(CompanionReadNumbers(&tf_, v, 2, "a step line"), 1);
    EXPECT_EQ(std::string(message_), path_ + ", line 3: the file ends where a step line was expected");
}

}  // namespace
