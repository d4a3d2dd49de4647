// The run's data file list as the window and the engine both read it:
// blank lines and a byte-order mark passed over, CR LF line ends taken,
// bytes that are no text refused as what they are.
#include "run_file_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class RunFileList : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/run_file_list_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        list = dir + "/TRACKMCMCFILES.txt";
    }
    void TearDown() override
    {
        std::remove(list.c_str());
        ::rmdir(list.c_str());
        ::rmdir(dir.c_str());
    }
    void write(const std::string& bytes)
    {
        std::FILE* f = std::fopen(list.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string dir, list;
};

TEST_F(RunFileList, PathsAreReadAsTheyStandWithTheirLines)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> paths;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"/d/a.txt\n/d/b.txt\n", {"/d/a.txt", "/d/b.txt"}, {1, 2}},
        {"/d/a.txt\n\n/d/b.txt", {"/d/a.txt", "/d/b.txt"}, {1, 3}},      // a blank line is no path
        {"/d/a.txt\r\n  \r\n/d/b c.txt\r\n", {"/d/a.txt", "/d/b c.txt"}, {1, 3}},
        {"\xEF\xBB\xBF/d/a.txt\n", {"/d/a.txt"}, {1}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        std::vector<RunFileListEntry> entries;
        RunFileListProblem problem;
        ASSERT_TRUE(ReadRunFileList(list, 50, &entries, &problem)) << problem.what;
        ASSERT_EQ(entries.size(), c.paths.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].path, c.paths[i]);
            EXPECT_EQ(entries[i].line, c.lines[i]);
        }
    }
}

TEST_F(RunFileList, WhatIsNoListIsRefusedAsWhatItIs)
{
    struct Case {
        std::string bytes;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {std::string("\xFF\xFE/\0d\0/\0a\0\n\0", 12), 1, "UTF-16"},  // was "path longer than 999 bytes"
        {std::string("/d/a.txt\n/d/\0b.txt\n", 19), 2, "NUL byte"},
        {"/d/a.txt\r\n/d/b.txt\r/d/c.txt\r", 2, "lone carriage return"},
        {"a\nb\nc\n", 3, "at most 2 data files"},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        std::vector<RunFileListEntry> entries;
        RunFileListProblem problem;
        EXPECT_FALSE(ReadRunFileList(list, 2, &entries, &problem));
        EXPECT_EQ(problem.line, c.line) << problem.what;
        EXPECT_NE(problem.what.find(c.words), std::string::npos) << problem.what;
    }
}

TEST_F(RunFileList, OnlyARegularFileIsRead)
{
    std::vector<RunFileListEntry> entries;
    RunFileListProblem problem;
    EXPECT_FALSE(ReadRunFileList(list, 50, &entries, &problem));  // missing
    EXPECT_NE(problem.what.find("cannot open"), std::string::npos) << problem.what;
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    EXPECT_FALSE(ReadRunFileList(list, 50, &entries, &problem));  // would wait for a writer
    EXPECT_NE(problem.what.find("not a regular file"), std::string::npos) << problem.what;
    std::remove(list.c_str());
    ASSERT_EQ(::mkdir(list.c_str(), 0700), 0);
    EXPECT_FALSE(ReadRunFileList(list, 50, &entries, &problem));
    EXPECT_NE(problem.what.find("is a directory"), std::string::npos) << problem.what;
}

}  // namespace
