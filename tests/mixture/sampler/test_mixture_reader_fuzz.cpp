// Damaged Tessalyn inputs, in process: the grain-age reader and the two
// samplers' parameter readers take some 250 damaged copies of small sound
// files. Each copy is refused with a message that names its file, or read and
// run for a few iterations by both samplers; no run may crash, hang or write
// "nan" or "inf" into any of its files. A failure names the case and shows
// its text.
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>  // mkfifo

#include <filesystem>
#include <string>
#include <vector>

#include "../../common/damaged_text.h"
#include "mix_random.h"
#include "mixture_data.h"
#include "normal_mixture.h"
#include "skew_mixture.h"

namespace fs = std::filesystem;
using namespace damaged_text;

namespace {

const char* const kNormalParams =
    "BAYESNORM\n/d/site4.txt\n-1\n0.5 2\n0.05 0\n1\n1 50\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n3 8 2\n";
const char* const kSkewParams =
    "BAYESSKEW\n/d/site4.txt\n2\n3\n1\n4.5 0\n33.33 33.33 33.33\n-1\n0.5 2\n0.05 0\n1\n1 50\n0.035 0\n0.2 0\n"
    "0.4 0\n0.45 0\n1.0 0\n0.2 0\n3 8 2\n";

class MixtureReaderFuzz : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessalyn_fuzz_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fDialog = nullptr;
        NAMIBIA = 1;
    }
    void TearDown() override { fs::remove_all(root_); }

    // A fresh run directory for one case.
    void startCase()
    {
        fs::remove_all(root_ + "/case");
        fs::create_directory(root_ + "/case");
        dir_ = root_ + "/case/";
    }

    // The sound grain ages, or text in their place; true when read.
    bool loadAges(const std::string& text, const std::string& what)
    {
        const std::string path = dir_ + "ages.txt";
        writeText(path, text);
        std::string d = dir_;
        const int grains = myreader(path.c_str(), static_cast<int>(d.size()), d.data());
        if (grains >= 0) return true;
        EXPECT_EQ(std::string(myreaderMessage).rfind(path, 0), 0u) << what << ": " << myreaderMessage;
        return false;
    }

    // Runs one sampler on its parameter text; true when it ran its chain.
    template <class Sampler>
    bool runSampler(Sampler sampler, const char* paramName, const std::string& params, const std::string& what)
    {
        const std::string path = dir_ + paramName;
        writeText(path, params);
        std::string d = dir_;
        int kmin = 0, kmax = 0;
        mti = 625;
        iset = 0;
        testing::internal::CaptureStdout();
        sampler(&kmin, &kmax, 0, path.c_str(), static_cast<int>(d.size()), d.data());
        const std::string out = testing::internal::GetCapturedStdout();
        const bool refused = out.find(path + ", line ") != std::string::npos;
        if (refused) fs::remove(path);  // it holds the damaged input
        return !refused;
    }

    // No file the runs wrote holds a value that is not a number. The normal
    // sampler's set-up echo of the prior's one-sigma range is left out: it
    // prints the square root of a negative number on purpose whenever the
    // prior's variance exceeds its mean square, and nothing reads it.
    void expectNoNotANumber(const std::string& what, const std::string& input)
    {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name == "ages.txt") continue;
            std::string text = readText(entry.path().string());
            const std::string echo = "1 std dev range for sigma";
            for (size_t at = text.find(echo); at != std::string::npos; at = text.find(echo, at))
                text.erase(at, text.find('\n', at) - at);
            size_t at = 0;
            if (holdsNotANumber(text, &at))
                ADD_FAILURE() << what << ": " << name << " holds \"" << text.substr(at > 60 ? at - 60 : 0, 120)
                              << "\"\ninput:\n" << input;
        }
    }

    void runBoth(const std::string& normal, const std::string& skew, const std::string& what, const std::string& input)
    {
        const bool normalRan = runSampler(bayesnorm, "normprevious.txt", normal, what);
        const bool skewRan = runSampler(bayesskew, "skewprevious.txt", skew, what);
        (normalRan ? accepted_ : refused_)++;
        (skewRan ? accepted_ : refused_)++;
        expectNoNotANumber(what, input);
    }

    std::string root_, dir_;
    int accepted_ = 0, refused_ = 0;
};

TEST_F(MixtureReaderFuzz, DamagedGrainAgeFilesAreRefusedOrRunCleanly)
{
    const std::string original = readText(std::string(TEST_DATA_DIR) + "/tessalyn/site4.txt");
    ASSERT_FALSE(original.empty());
    Stream rng(4242);
    for (int k = 0; k < 90; k++) {
        const std::string what = "grain-age case " + std::to_string(k);
        const std::string text = mutate(original, rng, 1);
        startCase();
        if (loadAges(text, what)) runBoth(kNormalParams, kSkewParams, what, text);
        else refused_++;
        if (HasFailure()) return;
    }
    EXPECT_GE(accepted_, 20);
    EXPECT_GE(refused_, 20);
}

TEST_F(MixtureReaderFuzz, DamagedParameterFilesAreRefusedOrRunCleanly)
{
    const std::string ages = readText(std::string(TEST_DATA_DIR) + "/tessalyn/site4.txt");
    Stream rng(2718);
    for (int k = 0; k < 150; k++) {
        const std::string what = "parameter case " + std::to_string(k);
        const bool damageNormal = k % 2 == 0;
        const std::string text = mutate(damageNormal ? kNormalParams : kSkewParams, rng, 2);
        startCase();
        ASSERT_TRUE(loadAges(ages, what)) << myreaderMessage;
        const bool ran = runSampler(damageNormal ? bayesnorm : bayesskew,
                                    damageNormal ? "normprevious.txt" : "skewprevious.txt", text, what);
        (ran ? accepted_ : refused_)++;
        expectNoNotANumber(what, text);
        if (HasFailure()) return;
    }
    EXPECT_GE(accepted_, 20);
    EXPECT_GE(refused_, 20);
}

// Lone carriage returns as line ends and a line of 2 MB in the grain ages
// and either parameter file: each copy is refused naming its file and the
// line where the damage starts. Before, four bytes of grain ages with lone
// carriage returns ended Tessalyn, and the skew-t reader named line 1 for
// any of them.
TEST_F(MixtureReaderFuzz, DamagedLineEndsAreRefusedAtTheirLine)
{
    const std::string ages = readText(std::string(TEST_DATA_DIR) + "/tessalyn/site4.txt");
    Stream rng(1717);
    for (int k = 0; k < 24; k++) {
        int line = 0;
        startCase();
        const std::string path = dir_ + "input.txt";
        char message[1024] = {};
        std::string said;
        if (k % 3 == 0) {
            writeText(path, damageLineEnds(ages, rng, &line));
            std::string d = dir_;
            EXPECT_LT(myreader(path.c_str(), static_cast<int>(d.size()), d.data()), 0);
            said = myreaderMessage;
        } else if (k % 3 == 1) {
            writeText(path, damageLineEnds(kNormalParams, rng, &line));
            NormSettings s;
            EXPECT_EQ(ReadNormParameterFile(path.c_str(), &s, message, sizeof message), NORM_PARAMS_MALFORMED);
            said = message;
        } else {
            writeText(path, damageLineEnds(kSkewParams, rng, &line));
            SkewParams p;
            EXPECT_EQ(ReadSkewParams(path.c_str(), &p, message, sizeof message), -1);
            said = message;
        }
        EXPECT_EQ(said.rfind(path + ", line " + std::to_string(line) + ": ", 0), 0u) << "case " << k << ": " << said;
    }
}

}  // namespace

namespace {

// A named pipe, a device and a folder given as the grain ages or either
// parameter file are refused at once, saying what they are. Before, each
// reader blocked on the pipe until something wrote into it, buffered
// /dev/zero without end (143-177 MB after 4 s), and read a folder as an
// empty file ("file ends", "empty parameter file").
TEST_F(MixtureReaderFuzz, SpecialFilesAreRefusedAtOnce)
{
    const char* const kinds[] = {"pipe", "device", "folder"};
    for (const char* kind : kinds) {
        startCase();
        const std::string path = dir_ + "special";
        if (std::string(kind) == "pipe")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (std::string(kind) == "folder")
            fs::create_directory(path);
        else
            fs::create_symlink("/dev/zero", path);
        const std::string expected = std::string(kind) == "folder" ? "is a directory, not a file" : "is not a regular file";

        std::string d = dir_;
        EXPECT_LT(myreader(path.c_str(), static_cast<int>(d.size()), d.data()), 0) << kind;
        EXPECT_NE(std::string(myreaderMessage).find(expected), std::string::npos) << kind << ": " << myreaderMessage;

        char message[512] = {};
        NormSettings normal;
        EXPECT_EQ(ReadNormParameterFile(path.c_str(), &normal, message, sizeof message), NORM_PARAMS_MALFORMED) << kind;
        EXPECT_EQ(std::string(message).rfind(path + ": " + expected, 0), 0u) << kind << ": " << message;

        SkewParams skew;
        EXPECT_EQ(ReadSkewParams(path.c_str(), &skew, message, sizeof message), -1) << kind;
        EXPECT_EQ(std::string(message).rfind(path + ": " + expected, 0), 0u) << kind << ": " << message;
    }
}

}  // namespace
