// Mutated input files, in process: the sample reader with its companion files
// (a detrital river sample and its hypsometry among them), the prior reader
// and the restart reader take some 690 damaged copies of the test fixtures
// (damaged_text.h). Each copy is either refused with a message that names its
// file, or read and then run through the sampler (a forward calculation or a
// thinning-0 run for a sample, a short chain for a box prior or a restart);
// no run may crash, hang or write "nan" or "inf" into any of its files. A
// failure names the case and shows its text.
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <string>
#include <vector>

#include "../common/damaged_text.h"
#include "globals_guard.h"
#include "hediff_stepheat.h"
#include "prior_file.h"
#include "sampler_run_end.h"
#include "track_mcmc_records.h"  // RestartFileMessage

namespace fs = std::filesystem;

using namespace damaged_text;

namespace {

const std::string kData = std::string(TEST_DATA_DIR) + "/";

// Single-path prior of a forward calculation; a box prior for a short chain.
const char* const kPathPrior = "3\n120 110\n50 60\n0 10\n";
const char* const kBoxPrior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n";

class ReaderFuzz : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto* flag : {&GEN_SYNTHETIC, &OUTPUT3, &ndata_sets, &ConstrainStratAge, &BinaryOutput, &nzr1R, &nzr2R})
            guard_.Keep(*flag);
        guard_.Keep(fDialog);
        guard_.Keep(Reload43);
        guard_.Keep(IGNORE_ALL);
        guard_.Keep(DummySample);
        fDialog = nullptr;
        BinaryOutput = 0;
        nzr1R = nzr2R = -1;
    }
    void TearDown() override { finishCase(); }

    // A fresh working directory for one case.
    void startCase()
    {
        finishCase();
        char pattern[] = "/tmp/corvane_fuzz_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
        in_ = dir_ + "in/";  // the run's input files, which hold what the mutations wrote
        fs::create_directory(in_);
        for (int s = 0; s < MAXSETS; s++) Reload43[s] = IGNORE_ALL[s] = DummySample[s] = 0;
    }

    void finishCase()
    {
        if (dir_.empty()) return;
        EndSamplerRun();
        fs::remove_all(dir_);
        dir_.clear();
    }

    // Sets up the run's files; true when every file was read. A refusal must
    // start with the name of a file of the run (a sample, a companion or the
    // file list).
    bool setUpRun(const std::vector<std::string>& paths, const std::string& what)
    {
        std::string list;
        for (const std::string& p : paths) list += p + "\n";
        writeText(dir_ + "TRACKMCMCFILES.txt", list);
        double span = 0;
        int hierarchical = 0;
        std::string d = dir_;
        const float oldest = setup(static_cast<int>(paths.size()), &span, &hierarchical, static_cast<int>(d.size()),
                                   d.data());
        if (oldest >= 0) return true;
        const std::string message = SetupMessage;
        const bool named = message.rfind(in_, 0) == 0 || message.rfind(kData, 0) == 0 ||
                           message.rfind(dir_ + "TRACKMCMCFILES.txt", 0) == 0;
        EXPECT_TRUE(named) << what << ": the refusal names no file of the run: " << message;
        return false;
    }

    void runSampler(int burn, int m, int thin)
    {
        trackmcmc(0, 0, burn, m, thin, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        CloseRunOutputFiles();
    }

    // No file of the run holds a value that is not a number.
    void expectNoNotANumber(const std::string& what, const std::string& input)
    {
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            if (name == "TRACKMCMCFILES.txt" || name == "MTdata.txt") continue;
            const std::string text = readText(entry.path().string());
            size_t at = 0;
            if (holdsNotANumber(text, &at))
                ADD_FAILURE() << what << ": " << name << " holds \"" << text.substr(at > 60 ? at - 60 : 0, 120)
                              << "\"\ninput:\n" << input;
        }
    }

    // Sets the run's files up (the case's inputs already written) and, when they
    // are read, runs the history of the single-path prior: every other case as
    // one forward calculation, the others as a run of thinning 0, which also
    // writes the end-of-run summaries. Then looks through the run's files.
    void forwardCase(const std::string& what, const std::string& input, const std::vector<std::string>& paths,
                     const char* prior = kPathPrior)
    {
        writeText(dir_ + "MTdata.txt", prior);
        testing::internal::CaptureStdout();
        const bool read = setUpRun(paths, what);
        if (read && (accepted_ + refused_) % 2 == 0) runSampler(0, 1, 5);
        else if (read) runSampler(1, 5, 0);
        testing::internal::GetCapturedStdout();
        (read ? accepted_ : refused_)++;
        expectNoNotANumber(what, input);
    }

    // Both outcomes occurred, or the damage was too mild or too wild to test anything.
    void expectBothOutcomes(int least)
    {
        EXPECT_GE(accepted_, least);
        EXPECT_GE(refused_, least);
    }

    std::string dir_, in_;
    int accepted_ = 0, refused_ = 0;
    GlobalsGuard guard_;
};

struct SampleFixture {
    const char* file;  // under tests/data
    int cases;
};

// Damaged sample files, each read alone and, when accepted, forward-modelled.
TEST_F(ReaderFuzz, DamagedSampleFilesAreRefusedOrRunCleanly)
{
    const SampleFixture fixtures[] = {{"set_up/assembled.txt", 60},  {"set_up/hefty_Corvane.txt", 40},
                                      {"set_up/W1_VR_0.txt", 30},    {"set_up/site4MP_1.corvane", 30},
                                      {"set_up/synthetic.txt", 30}};
    Stream rng(20240611);
    for (const SampleFixture& f : fixtures) {
        const std::string original = readText(kData + f.file);
        for (int k = 0; k < f.cases; k++) {
            const std::string text = mutate(original, rng, 1);
            startCase();
            writeText(in_ + "s.txt", text);
            forwardCase(std::string(f.file) + " case " + std::to_string(k), text, {in_ + "s.txt"});
            if (HasFailure()) return;
        }
    }
    expectBothOutcomes(20);
}

struct CompanionFixture {
    const char* infix;
    const char* file;  // under tests/data
    int cases;
};

// Damaged companion files beside a sound sample with one He analysis.
TEST_F(ReaderFuzz, DamagedCompanionFilesAreRefusedOrRunCleanly)
{
    const std::string sample = "C\n0 0 100\n0 2 2 350 1e6 2000\n105\n0 2 0.1\n1 16.3\n1\n0\n1\n50 2\n14 1.4\n1.5 0.15\n"
                               "10 20\n12 25\n14 30\n13 40\n1\n0\n5 10 20 0 50 2 100 80 80\nA 20 0.005 138000 0 2 0\n";
    const CompanionFixture fixtures[] = {{"OS", "set_up/companion_OS.txt", 40},
                                         {"Pr", "set_up/companion_Pr.txt", 30},
                                         {"Ar", "set_up/companion_Ar.txt", 30},
                                         {"He", "set_up/companion_Ar.txt", 10},
                                         {"43", "set_up/companion_43.txt", 20}};
    Stream rng(77031);
    for (const CompanionFixture& f : fixtures) {
        const std::string original = readText(kData + f.file);
        for (int k = 0; k < f.cases; k++) {
            const std::string text = mutate(original, rng, 0);
            startCase();
            writeText(in_ + "s.txt", sample);
            writeText(in_ + "s" + f.infix + ".txt", text);
            forwardCase(std::string(f.infix) + " companion case " + std::to_string(k), text, {in_ + "s.txt"});
            if (HasFailure()) return;
        }
    }
    expectBothOutcomes(10);
}

// Lone carriage returns as line ends (as old Mac OS editors save text) and
// a line of 2 MB, in a sample file or the prior: each copy is refused naming
// its file and the line where the damage starts, the long line without
// being read whole.
TEST_F(ReaderFuzz, DamagedLineEndsAreRefusedAtTheirLine)
{
    const std::string sample = kData + "set_up/hefty_Corvane.txt";
    Stream rng(1717);
    for (int k = 0; k < 12; k++) {
        const std::string what = "line-end case " + std::to_string(k);
        int line = 0;
        std::string file, said;
        startCase();
        testing::internal::CaptureStdout();
        if (k % 2 == 0) {
            file = in_ + "s.txt";
            writeText(file, damageLineEnds(readText(sample), rng, &line));
            writeText(dir_ + "MTdata.txt", kPathPrior);
            EXPECT_FALSE(setUpRun({file}, what)) << what;
            said = SetupMessage;
        } else {
            file = dir_ + "MTdata.txt";
            writeText(file, damageLineEnds(kBoxPrior, rng, &line));
            EXPECT_TRUE(setUpRun({sample}, what)) << SetupMessage;
            runSampler(2, 4, 2);
            said = PriorFileMessage;
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.rfind(file + ", line " + std::to_string(line) + ": ", 0), 0u) << what << ": " << said;
        if (HasFailure()) return;
    }
}

struct PriorFixture {
    const char* file;  // under tests/data, or the text itself when it holds a newline
    bool path;         // the single-path form (a forward calculation), else boxes (a short chain)
    int sets;          // copies of the sample in the run
    int cases;
};

// Damaged prior files with a sound sample: a short chain for the box form, a
// forward calculation for the single path.
TEST_F(ReaderFuzz, DamagedPriorFilesAreRefusedOrRunCleanly)
{
    const PriorFixture fixtures[] = {{kBoxPrior, false, 1, 50},
                                     {"prior_file/no_boxes_one_sample.txt", false, 1, 30},
                                     {"prior_file/five_boxes_two_samples.txt", false, 2, 40},
                                     {kPathPrior, true, 1, 30},
                                     {"prior_file/path_unsorted_two_samples.txt", true, 2, 20},
                                     {"prior_file/path_saved_from_plot.txt", true, 1, 10}};
    const std::string sample = kData + "set_up/hefty_Corvane.txt";
    Stream rng(5150);
    for (const PriorFixture& f : fixtures) {
        const std::string fixture = f.file;
        const std::string original = fixture.find('\n') != std::string::npos ? fixture : readText(kData + fixture);
        for (int k = 0; k < f.cases; k++) {
            const std::string what = "prior " + std::to_string(&f - fixtures) + " case " + std::to_string(k);
            const std::string text = mutate(original, rng, 0);
            startCase();
            writeText(dir_ + "MTdata.txt", text);
            testing::internal::CaptureStdout();
            ASSERT_TRUE(setUpRun(std::vector<std::string>(static_cast<size_t>(f.sets), sample), what)) << SetupMessage;
            if (f.path) runSampler(0, 1, 5);
            else runSampler(2, 4, 2);
            testing::internal::GetCapturedStdout();
            // A refused prior ends the run with the file and line in its summary.
            const bool read = PriorFileMessage[0] == '\0';
            if (!read) {
                EXPECT_NE(readText(dir_ + "CorvaneSummary.txt").find(std::string(PriorFileMessage)), std::string::npos)
                    << what << ": " << PriorFileMessage;
            }
            (read ? accepted_ : refused_)++;
            expectNoNotANumber(what, text);
            if (HasFailure()) return;
        }
    }
    expectBothOutcomes(20);
}

// A damaged river sample or catchment hypsometry beside the profile of the
// detrital fixtures.
TEST_F(ReaderFuzz, DamagedDetritalFilesAreRefusedOrRunCleanly)
{
    const std::string fixtures = kData + "detrital/";
    const std::string river = readText(fixtures + "river.txt"), hypsometry = readText(fixtures + "riverHy.txt");
    Stream rng(909);
    std::vector<std::string> paths;
    for (const char* name : {"dummy_top.txt", "profile_real.txt", "dummy_mid.txt", "dummy_base.txt"})
        paths.push_back(fixtures + name);
    for (int k = 0; k < 80; k++) {
        const bool damageRiver = k % 3 != 2;
        const std::string text = mutate(damageRiver ? river : hypsometry, rng, damageRiver ? 1 : 0);
        startCase();
        writeText(in_ + "river.txt", damageRiver ? text : river);
        writeText(in_ + "riverHy.txt", damageRiver ? hypsometry : text);
        paths.resize(4);
        paths.push_back(in_ + "river.txt");
        // The profile's five samples take offsets.
        forwardCase(std::string(damageRiver ? "river" : "hypsometry") + " case " + std::to_string(k), text, paths,
                    "3\n120 110 20\n50 60 20\n0 10 20\n");
        if (HasFailure()) return;
    }
    expectBothOutcomes(10);
}

// Damaged restart files of a short chain, continued from the last model or
// the maximum-likelihood one: each is refused before the chain with a
// message that names it, or continued for a few iterations.
TEST_F(ReaderFuzz, DamagedRestartFilesAreRefusedOrContinueCleanly)
{
    const std::string sample = kData + "set_up/hefty_Corvane.txt";
    startCase();
    writeText(dir_ + "MTdata.txt", kBoxPrior);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(setUpRun({sample}, "the first chain")) << SetupMessage;
    runSampler(2, 4, 2);
    testing::internal::GetCapturedStdout();
    const std::string original = readText(dir_ + "MTReRun.txt");
    ASSERT_FALSE(original.empty());

    Stream rng(31337);
    for (int k = 0; k < 100; k++) {
        const std::string what = "restart case " + std::to_string(k);
        const std::string text = mutate(original, rng, 0);
        const int kind = 1 + k % 2;
        startCase();
        writeText(dir_ + "MTdata.txt", kBoxPrior);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(setUpRun({sample}, what)) << SetupMessage;
        writeText(dir_ + "MTReRun.txt", text);
        trackmcmc(0, kind, 2, 4, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        CloseRunOutputFiles();
        testing::internal::GetCapturedStdout();
        const std::string message = RestartFileMessage;
        const bool read = message.empty();
        if (!read) {
            EXPECT_EQ(message.rfind(dir_ + "MTReRun.txt", 0), 0u) << what << ": " << message;
            fs::remove(dir_ + "MTReRun.txt");  // left for inspection: it holds the damaged input
            EXPECT_NE(readText(dir_ + "CorvaneSummary.txt").find(message), std::string::npos) << what;
        }
        (read ? accepted_ : refused_)++;
        expectNoNotANumber(what, text);
        if (HasFailure()) return;
    }
    expectBothOutcomes(10);
}

}  // namespace
