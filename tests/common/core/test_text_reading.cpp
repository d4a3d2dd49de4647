// What every line reader of both programs refuses or reads past: NUL bytes
// that cut a line short, UTF-16 text, lone carriage returns, lines past the
// longest taken, and the UTF-8 byte-order mark. (The
// decimal-only numbers are checked with the engine's text lines.)
#include "text_reading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines as ReadTextLine gives them from a file holding bytes.
struct LineRead {
    int result;
    std::string text;
    const char* fault;
};

std::vector<LineRead> readLines(const std::string& bytes, size_t size = 64)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    std::vector<LineRead> lines;
    std::vector<char> buffer(size);
    for (int line = 1;; line++) {
        const char* fault = nullptr;
        const int got = ReadTextLine(f, buffer.data(), buffer.size(), line, &fault);
        lines.push_back({got, got == 1 ? std::string(buffer.data()) : std::string(), fault});
        if (got != 1) break;
    }
    std::fclose(f);
    return lines;
}

TEST(TextReading, LinesThatAreNoTextAreRefusedAndTheMarkIsReadPast)
{
    const auto marked = readLines("\xEF\xBB\xBF" "3\n120 110\n");
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[0].text, "3\n");
    EXPECT_EQ(marked[1].text, "120 110\n");
    EXPECT_EQ(marked[2].result, 0);

    const auto nul = readLines(std::string("3\n12\0" "0 110\n", 11));
    ASSERT_EQ(nul.size(), 2u);
    EXPECT_EQ(nul[1].result, -2);
    EXPECT_STREQ(nul[1].fault, TEXT_NUL_FAULT);

    for (const std::string& utf16 : {std::string("\xff\xfe" "3\0\n\0", 6), std::string("\xfe\xff\0" "3\0\n", 6),
                                     std::string("3\0\n\0", 4)}) {
        const auto lines = readLines(utf16);
        EXPECT_EQ(lines[0].result, -2);
        EXPECT_STREQ(lines[0].fault, TEXT_UTF16_FAULT);
    }

    const auto longLine = readLines(std::string(20, '1') + "\n", 8);
    EXPECT_EQ(longLine[0].result, -1);
    const auto exact = readLines("1234567", 8);  // fills the buffer, then the file ends
    EXPECT_EQ(exact[0].result, 1);
    EXPECT_EQ(exact[0].text, "1234567");
}

TEST(TextReading, LoneCarriageReturnsStrayNulsAndOverlongLinesAreToldWithTheirLine)
{
    const std::string widest(TEXT_LINE_BYTE_LIMIT, '7');
    struct Case {
        std::string bytes;
        const char* fault;
        int line;
    };
    const Case cases[] = {
        {"3\r120 110\r", TEXT_LONE_CR_FAULT, 1},      // old Mac OS line ends
        {"S\r1\r", TEXT_LONE_CR_FAULT, 1},            // no LF at all: the search must not run off the end
        {"3\n120 110\n4\r5\n", TEXT_LONE_CR_FAULT, 3},
        {"3\r\n120 110\r\n", nullptr, 0},            // CR LF is a line end like LF
        {"3\n120\r", nullptr, 0},                     // a CR last may be half a CR LF cut by a buffer
        {std::string("1\0" "20 110\n", 9), TEXT_NUL_FAULT, 1},  // a NUL second: damaged, not UTF-16
        {std::string("1\n2\n\0" "3\n", 7), TEXT_NUL_FAULT, 3},
        {std::string("1\0", 2), TEXT_UTF16_FAULT, 1},  // too short to tell: the first pair decides
        {std::string("1\0" "2\0" "\n\0", 6), TEXT_UTF16_FAULT, 1},
        {std::string("\0" "1\0" "2\0\n", 6), TEXT_UTF16_FAULT, 1},
        {"1\n" + widest + "\n2\n", nullptr, 0},       // the longest line taken, its LF not counted
        {"1\n" + widest.substr(1) + "\r\n2\n", nullptr, 0},
        {"1\n" + widest + "7\n2\n", TEXT_LONG_LINE_FAULT, 2},
        {"1\n2\n" + widest + "7", TEXT_LONG_LINE_FAULT, 3},  // no line end after it
    };
    for (const Case& c : cases) {
        const std::string shown = c.bytes.substr(0, 12);
        const char* fault = TextBytesFault(c.bytes.data(), c.bytes.size(), true);
        EXPECT_STREQ(fault, c.fault) << "bytes starting \"" << shown << "\"";
        if (fault) EXPECT_EQ(TextFaultLine(c.bytes.data(), c.bytes.size(), fault), c.line) << shown;
    }
    const auto lines = readLines("3\r120 110\r");
    EXPECT_EQ(lines[0].result, -2);
    EXPECT_STREQ(lines[0].fault, TEXT_LONE_CR_FAULT);
}

// A line reader stops a line of 2 MB just past the limit, without reading
// the rest of the file, and what it kept is refused as too long.
TEST(TextReading, ABoundedLineKeepsNoMoreThanTheLimit)
{
    std::FILE* f = std::tmpfile();
    std::fputs("header\n", f);
    const std::string huge(2 * TEXT_LINE_BYTE_LIMIT, '5');
    std::fwrite(huge.data(), 1, huge.size(), f);
    std::fputs("\n1\n", f);
    std::rewind(f);
    std::string line;
    ASSERT_TRUE(ReadBoundedLine(f, &line));
    EXPECT_EQ(line, "header\n");
    ASSERT_TRUE(ReadBoundedLine(f, &line));
    EXPECT_EQ(line.size(), TEXT_LINE_BYTE_LIMIT + 1);
    EXPECT_EQ(std::ftell(f), long(7 + TEXT_LINE_BYTE_LIMIT + 1));
    EXPECT_STREQ(TextBytesFault(line.data(), line.size(), false), TEXT_LONG_LINE_FAULT);
    std::fclose(f);
}

// A scratch folder with a regular file, a named pipe and a sub-folder in it.
class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/text_reading_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::FILE* f = std::fopen((dir + "/plain.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("3\n", f);
        std::fclose(f);
        ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
        ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0700), 0);
    }
    void TearDown() override
    {
        for (const char* name : {"/plain.txt", "/pipe"})
            std::remove((dir + name).c_str());
        ::rmdir((dir + "/folder").c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(SpecialFiles, OnlyARegularFileIsOpenedAndNothingWaitsOrFloods)
{
    struct Case {
        std::string path;
        const char* fault;  // null: opened, or not there at all
        bool opens;
    };
    const Case cases[] = {
        {dir + "/plain.txt", nullptr, true},
        {dir + "/pipe", TEXT_SPECIAL_FILE_FAULT, false},  // would wait for a writer forever
        {"/dev/zero", TEXT_SPECIAL_FILE_FAULT, false},    // would never end
        {"/dev/null", TEXT_SPECIAL_FILE_FAULT, false},
        {dir + "/folder", TEXT_FOLDER_FAULT, false},      // would read as an empty file
        {dir + "/missing.txt", nullptr, false},
    };
    for (const Case& c : cases) {
        const char* fault = "unset";
        errno = 0;
        std::FILE* f = OpenTextFile(c.path.c_str(), "r", &fault);
        EXPECT_EQ(f != nullptr, c.opens) << c.path;
        EXPECT_STREQ(fault, c.fault) << c.path;
        if (f) {
            char line[8] = {};
            EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
            EXPECT_STREQ(line, "3\n");
            std::fclose(f);
        }
    }
    const char* fault = nullptr;
    errno = 0;
    EXPECT_EQ(OpenTextFile((dir + "/folder").c_str(), "r", &fault), nullptr);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(OpenTextFile((dir + "/missing.txt").c_str(), "r", &fault), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(SpecialFiles, AFileFarLargerThanAnyDataFileIsRefusedBeforeItIsRead)
{
    const std::string big = dir + "/plain.txt";
    ASSERT_EQ(::truncate(big.c_str(), TEXT_FILE_BYTE_LIMIT + 1), 0);  // sparse: no disk used
    const char* fault = nullptr;
    EXPECT_EQ(OpenTextFile(big.c_str(), "r", &fault), nullptr);
    EXPECT_STREQ(fault, TEXT_TOO_LARGE_FAULT);
    ASSERT_EQ(::truncate(big.c_str(), TEXT_FILE_BYTE_LIMIT), 0);
    std::FILE* f = OpenTextFile(big.c_str(), "r", &fault);
    EXPECT_NE(f, nullptr);
    if (f) std::fclose(f);
}

}  // namespace
