// Byte-damaged copies of a run's data file list (damaged_text.h), read as the
// window and the engine read it: each copy is refused naming a line of it, or
// read whole into paths that are text of one line each. The reader is free of
// Qt, so this also runs under the sanitizers.
#include "run_file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "../damaged_text.h"

using namespace damaged_text;

namespace {

int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace

TEST(RunFileListFuzz, DamagedListsAreRefusedAtALineOrReadAsPaths)
{
    char pattern[] = "/tmp/run_file_list_fuzz_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string list = std::string(pattern) + "/TRACKMCMCFILES.txt";
    const std::string original = "/data/rocks/AB-12.txt\n/data/rocks/AB-13.txt\r\n\n/data/rocks/well 3.txt\n";
    const int kMaxFiles = 3;
    Stream rng(4201);
    int refused = 0, read = 0;
    for (int k = 0; k < 400; k++) {
        const std::string text = damageBytes(original, rng);
        writeText(list, text);
        std::vector<RunFileListEntry> entries;
        RunFileListProblem problem;
        if (!ReadRunFileList(list, kMaxFiles, &entries, &problem)) {
            refused++;
            EXPECT_FALSE(problem.what.empty()) << text;
            EXPECT_GE(problem.line, 0) << text;
            EXPECT_LE(problem.line, lineCount(text)) << text << "\n-> " << problem.what;
            continue;
        }
        read++;
        EXPECT_LE(static_cast<int>(entries.size()), kMaxFiles) << text;
        for (const RunFileListEntry& e : entries) {
            EXPECT_FALSE(e.path.empty()) << text;
            EXPECT_EQ(e.path.find_first_of(std::string("\0\r\n", 3)), std::string::npos) << text;
            EXPECT_GE(e.line, 1) << text;
            EXPECT_LE(e.line, lineCount(text)) << text;
        }
    }
    std::remove(list.c_str());
    ::rmdir(pattern);
    // Both outcomes are exercised: the damage is neither always fatal nor always harmless.
    EXPECT_GE(refused, 40);
    EXPECT_GE(read, 40);
}
