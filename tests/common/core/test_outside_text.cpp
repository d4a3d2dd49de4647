// Files other programs wrote are read in the encoding they were saved in:
// UTF-8 with or without its mark, UTF-16 after its mark, else
// Windows-1252, with LF, CR LF or lone CR line ends; what is no text is
// refused with its line.
#include "outside_text.h"

#include "text_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf16(const std::string& ascii, bool bigEndian, bool mark = true)
{
    std::string out = mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
    for (char c : ascii) out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    return out;
}

struct Decoding {
    const char* name;
    std::string bytes;
    std::string text;  // in UTF-8, or empty when refused
    const char* encoding;
    const char* fault;
    int faultLine;
};

class DecodeOutsideTextTest : public testing::TestWithParam<Decoding> {};

TEST_P(DecodeOutsideTextTest, ReadsTheEncodingTheFileWasSavedIn)
{
    const Decoding& d = GetParam();
    const OutsideText t = DecodeOutsideText(d.bytes.data(), d.bytes.size());
    EXPECT_EQ(t.utf8, d.text);
    EXPECT_STREQ(t.fault, d.fault);
    if (d.fault) {
        EXPECT_EQ(t.faultLine, d.faultLine);
    } else {
        EXPECT_STREQ(t.encoding, d.encoding);
    }
}

const char* const MicroDpar = "Dpar (\xC2\xB5m)\n";  // UTF-8 of "Dpar (µm)"

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeOutsideTextTest,
    testing::Values(
        Decoding{"plain", "Length\tangle\n14.2\t30\n", "Length\tangle\n14.2\t30\n", "UTF-8", nullptr, 0},
        Decoding{"utf8", MicroDpar, MicroDpar, "UTF-8", nullptr, 0},
        Decoding{"utf8WithMark", std::string("\xEF\xBB\xBF") + MicroDpar, MicroDpar, "UTF-8", nullptr, 0},
        // Excel on Windows: the micro and degree signs a byte each.
        Decoding{"windows1252Micro", "Dpar (\xB5m)\n", MicroDpar, "Windows-1252", nullptr, 0},
        Decoding{"windows1252Degree", "C-axis angle (\xB0)\r\n", "C-axis angle (\xC2\xB0)\n", "Windows-1252",
                 nullptr, 0},
        // 0x80 to 0x9F are Windows-1252's own: the euro sign, the en dash.
        Decoding{"windows1252High", "\x80 \x96\n", "\xE2\x82\xAC \xE2\x80\x93\n", "Windows-1252", nullptr, 0},
        // One byte that is no UTF-8 makes the whole file Windows-1252.
        Decoding{"mixed", "\xC2\xB5 \xB5\n", "\xC3\x82\xC2\xB5 \xC2\xB5\n", "Windows-1252", nullptr, 0},
        // An overlong form or a surrogate is no UTF-8.
        Decoding{"overlong", "\xC0\xAF\n", "\xC3\x80\xC2\xAF\n", "Windows-1252", nullptr, 0},
        Decoding{"surrogateInUtf8", "\xED\xA0\x80\n", "\xC3\xAD\xC2\xA0\xE2\x82\xAC\n", "Windows-1252", nullptr, 0},
        Decoding{"utf16le", utf16("Ns\tNi\r\n12\t30\r\n", false), "Ns\tNi\n12\t30\n", "UTF-16LE", nullptr, 0},
        Decoding{"utf16be", utf16("Ns\tNi\n12\t30\n", true), "Ns\tNi\n12\t30\n", "UTF-16BE", nullptr, 0},
        Decoding{"utf16leMicro", std::string("\xFF\xFE" "D\0(\0\xB5\0)\0", 10), "D(\xC2\xB5)", "UTF-16LE", nullptr,
                 0},
        Decoding{"utf16SurrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", "UTF-16LE",
                 nullptr, 0},
        Decoding{"loneCarriageReturns", "S1\r1 2\r3 4\r", "S1\n1 2\n3 4\n", "UTF-8", nullptr, 0},
        Decoding{"mixedLineEnds", "a\r\nb\rc\nd", "a\nb\nc\nd", "UTF-8", nullptr, 0},
        // CR CR LF (a CR LF file copied again in text mode) ends one line,
        // not two: a blank line ends a binned file's bins and EarthChem's blocks.
        Decoding{"crCrLf", "S1\r\r\n1 2\r\r\n3 4\r\r\n", "S1\n1 2\n3 4\n", "UTF-8", nullptr, 0},
        Decoding{"crCrLfAfterAnEmptyLine", "a\r\n\r\r\nb", "a\n\nb", "UTF-8", nullptr, 0},
        // LF CR and CR CR CR LF end one line each, as every other form does:
        // a binned file of them read its first bin only.
        Decoding{"lfCr", "S1\n\r1 2\n\r3 4\n\r", "S1\n1 2\n3 4\n", "UTF-8", nullptr, 0},
        Decoding{"lfCrAroundAnEmptyLine", "a\n\r\n\rb", "a\n\nb", "UTF-8", nullptr, 0},
        Decoding{"crCrCrLf", "S1\r\r\r\n1 2\r\r\r\n3 4\r\r\r\n", "S1\n1 2\n3 4\n", "UTF-8", nullptr, 0},
        Decoding{"loneCrsEndAsManyLines", "a\r\rb", "a\n\nb", "UTF-8", nullptr, 0},
        Decoding{"nulAfterLfCr", std::string("S\n\r2\n\r1\0" "4\n", 9), "", nullptr, TEXT_NUL_FAULT, 3},
        Decoding{"empty", "", "", "UTF-8", nullptr, 0},
        // What is no text all the same.
        Decoding{"nul", std::string("S\n1\0" "4\n", 5), "", nullptr, TEXT_NUL_FAULT, 2},
        Decoding{"nulAfterLoneCr", std::string("S\r2\r1\0" "4\n", 7), "", nullptr, TEXT_NUL_FAULT, 3},
        Decoding{"utf16WithoutMark", utf16("Ns\tNi\n", false, false), "", nullptr, TEXT_UNMARKED_UTF16_FAULT, 1},
        Decoding{"utf16OddByte", std::string("\xFF\xFE" "a\0\n\0b", 7), "", nullptr, TEXT_DAMAGED_UTF16_FAULT, 2},
        Decoding{"utf16LoneSurrogate", std::string("\xFF\xFE" "a\0\r\0\x00\xD8" "b\0", 10), "", nullptr,
                 TEXT_DAMAGED_UTF16_FAULT, 2},
        Decoding{"utf16Nul", std::string("\xFE\xFF\0a\0\n\0\0", 8), "", nullptr, TEXT_NUL_FAULT, 2}),
    [](const testing::TestParamInfo<Decoding>& info) { return std::string(info.param.name); });

TEST(DecodeOutsideText, LongLinesCountLoneCarriageReturnsAsLineEnds)
{
    // Lines of a lone-CR file are short, however long the file.
    std::string shortLines;
    while (shortLines.size() <= TEXT_LINE_BYTE_LIMIT) shortLines += "14.2 30\r";
    EXPECT_EQ(DecodeOutsideText(shortLines.data(), shortLines.size()).fault, nullptr);
    const std::string longLine = "S\r" + std::string(TEXT_LINE_BYTE_LIMIT + 1, '1');
    const OutsideText t = DecodeOutsideText(longLine.data(), longLine.size());
    EXPECT_EQ(t.fault, TEXT_LONG_LINE_FAULT);
    EXPECT_EQ(t.faultLine, 2);
}

}  // namespace
