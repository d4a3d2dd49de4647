// Files that are no text as Tessalyn's three readers meet them (the grain
// ages, the normal and the skew-t parameter files): lone carriage returns as
// old Mac OS editors save them, and a line of 2 MB. Each is refused naming
// the file and the line where the fault stands.
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <functional>
#include <string>

#include "../../common/damaged_text.h"
#include "mixture_data.h"
#include "normal_mixture.h"
#include "skew_mixture.h"
#include "text_reading.h"

namespace fs = std::filesystem;

namespace {

// A reader given the path of a file: the message it refused the file with,
// or "" when it read it.
using Reader = std::function<std::string(const std::string& path)>;

std::string readGrainAges(const std::string& path)
{
    std::string dir = fs::path(path).parent_path().string() + "/";
    return myreader(path.c_str(), static_cast<int>(dir.size()), dir.data()) < 0 ? myreaderMessage : "";
}

std::string readNormalParameters(const std::string& path)
{
    char message[1024] = {};
    NormSettings s;
    return ReadNormParameterFile(path.c_str(), &s, message, sizeof message) == NORM_PARAMS_READ ? "" : message;
}

std::string readSkewParameters(const std::string& path)
{
    char message[1024] = {};
    SkewParams p;
    return ReadSkewParams(path.c_str(), &p, message, sizeof message) == 0 ? "" : message;
}

const std::string kAges = "Site 4\n1250.5\n2 3 8 350.0 1200000.0 5000\n120.0 20.0 100.0 40.0\n0.0 10.0\n"
                          "52.0 4.0 30 60 1.5 1\n118.0 9.0 55 50 2.0 2\n48.0 3.5 25 55 -1.0 3\n";
const std::string kNormal =
    "BAYESNORM\n/d/site4.txt\n-1\n0.5 2\n0.05 0\n1\n1 50\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n3 8 2\n";
const std::string kSkew =
    "BAYESSKEW\n/d/site4.txt\n2\n3\n1\n4.5 0\n33.33 33.33 33.33\n-1\n0.5 2\n0.05 0\n1\n1 50\n0.035 0\n0.2 0\n"
    "0.4 0\n0.45 0\n1.0 0\n0.2 0\n3 8 2\n";

// The sound text with line `line` (from 1) replaced.
std::string withLine(const std::string& text, int line, const std::string& replacement)
{
    std::vector<std::string> lines = damaged_text::splitLines(text);
    lines[static_cast<size_t>(line - 1)] = replacement;
    return damaged_text::joinLines(lines);
}

// The sound text with every line end a lone carriage return from line `from` on.
std::string loneCarriageReturnsFrom(const std::string& text, int from)
{
    std::string out = text;
    int line = 1;
    for (char& c : out)
        if (c == '\n' && ++line > from) c = '\r';
    return out;
}

struct FaultCase {
    const char* name;
    Reader read;
    std::string text;
    int line;
    const char* fault;
};

class MixtureTextFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessalyn_faults_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(MixtureTextFaults, LoneCarriageReturnsAndOverlongLinesAreRefusedWithTheirLine)
{
    const std::string overlong(2 * TEXT_LINE_BYTE_LIMIT, '4');
    const FaultCase cases[] = {
        // Four bytes were enough to end Tessalyn: the search for the line of
        // the fault ran past the end of the text.
        {"grain ages of four bytes", readGrainAges, "S\r1\r", 1, TEXT_LONE_CR_FAULT},
        {"grain ages, lone CR from line 4", readGrainAges, loneCarriageReturnsFrom(kAges, 4), 4, TEXT_LONE_CR_FAULT},
        {"normal parameters, lone CR", readNormalParameters, "BAYESNORM\r/d/x.txt\r1\r", 1, TEXT_LONE_CR_FAULT},
        {"normal parameters, lone CR from line 5", readNormalParameters, loneCarriageReturnsFrom(kNormal, 5), 5,
         TEXT_LONE_CR_FAULT},
        // The skew-t reader named line 1 for any lone CR.
        {"skew parameters, lone CR from line 4", readSkewParameters, loneCarriageReturnsFrom(kSkew, 4), 4,
         TEXT_LONE_CR_FAULT},
        {"grain ages, 2 MB line", readGrainAges, withLine(kAges, 7, overlong), 7, TEXT_LONG_LINE_FAULT},
        {"grain ages, 2 MB title", readGrainAges, withLine(kAges, 1, overlong), 1, TEXT_LONG_LINE_FAULT},
        {"normal parameters, 2 MB line", readNormalParameters, withLine(kNormal, 8, overlong), 8,
         TEXT_LONG_LINE_FAULT},
        {"normal parameters, 2 MB data-file line", readNormalParameters, withLine(kNormal, 2, overlong), 2,
         TEXT_LONG_LINE_FAULT},
        {"skew parameters, 2 MB line", readSkewParameters, withLine(kSkew, 9, overlong), 9, TEXT_LONG_LINE_FAULT},
    };
    for (const FaultCase& c : cases) {
        const std::string path = dir_ + "/input.txt";
        damaged_text::writeText(path, c.text);
        EXPECT_EQ(c.read(path), path + ", line " + std::to_string(c.line) + ": " + c.fault) << c.name;
    }
}

}  // namespace
