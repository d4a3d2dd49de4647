// What every line reader of both programs refuses or reads past: NUL bytes
// that cut a line short, UTF-16 text, and the UTF-8 byte-order mark. (The
// decimal-only numbers are checked with the engine's text lines.)
#include "text_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace
