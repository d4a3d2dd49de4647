#include "checked_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CheckedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/checked_fileXXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
        TakeWriteFailures();
    }
    void TearDown() override
    {
        ClearWriteFaults();
        TakeWriteFailures();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const char* name) const { return dir_ + "/" + name; }
    static std::string contents(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Only the named files are left in the folder: no temporary file stays behind.
    std::size_t filesLeft() const
    {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }
    std::string dir_;
};

const std::string kEarlier = "the earlier file, which must survive\n";

TEST_F(CheckedFileTest, ReplacesOnlyAfterEverythingWasWritten)
{
    put(path("out.txt"), kEarlier);
    ReplacementFile f(path("out.txt"));
    ASSERT_TRUE(f.write("new text\n"));
    EXPECT_EQ(contents(path("out.txt")), kEarlier) << "the target must not change before the commit";
    ASSERT_TRUE(f.commit()) << f.error();
    EXPECT_EQ(contents(path("out.txt")), "new text\n");
    EXPECT_EQ(filesLeft(), 1u);
    EXPECT_TRUE(TakeWriteFailures().empty());
}

// Each way a disk lets a writer down leaves the earlier file as it was, no
// temporary file behind, and a recorded failure naming the file.
TEST_F(CheckedFileTest, AFailingDiskLeavesTheEarlierFile)
{
    struct Case {
        const char* what;
        WriteFaults faults;
        const char* reason;
    };
    WriteFaults full;
    full.diskSpace = 0;
    WriteFaults runsShort;
    runsShort.diskSpace = 5;
    WriteFaults refused;
    refused.failOpen = true;
    WriteFaults lateError;
    lateError.failClose = true;
    // The content is flushed to the disk before the rename: a device that
    // cannot take it fails the commit instead of leaving the name over
    // content a power cut would lose.
    WriteFaults flushFails;
    flushFails.failSync = true;
    const Case cases[] = {
        {"full disk", full, "No space left on device"},
        {"short write", runsShort, "No space left on device"},
        {"cannot create", refused, "Permission denied"},
        {"error at close", lateError, "Input/output error"},
        {"error at the flush to disk", flushFails, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(path("out.txt"), kEarlier);
        SetWriteFaults(c.faults);
        const std::string text(10000, 'x');
        std::string problem;
        EXPECT_FALSE(WriteFileReplacing(path("out.txt"), text, &problem));
        EXPECT_EQ(problem, c.reason);
        EXPECT_EQ(contents(path("out.txt")), kEarlier);
        EXPECT_EQ(filesLeft(), 1u);
        const auto failures = TakeWriteFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, path("out.txt"));
        ClearWriteFaults();
    }
}

TEST_F(CheckedFileTest, FaultsActOnlyOnTheNamedFiles)
{
    WriteFaults full;
    full.diskSpace = 0;
    full.pathPart = "pred";
    SetWriteFaults(full);
    std::string problem;
    EXPECT_TRUE(WriteFileReplacing(path("summary.txt"), "fine", &problem));
    EXPECT_FALSE(WriteFileReplacing(path("run_pred.txt"), "lost", &problem));
}

TEST_F(CheckedFileTest, StreamsCommitAtCloseAndReportFailure)
{
    put(path("w.txt"), kEarlier);
    FILE* fp = OpenOutputFile(path("w.txt").c_str(), "w+");
    ASSERT_NE(fp, nullptr);
    std::fprintf(fp, "%d %s\n", 42, "rows");
    // A file opened for update is read back by some writers before it is closed.
    std::rewind(fp);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, fp), nullptr);
    EXPECT_STREQ(line, "42 rows\n");
    EXPECT_EQ(contents(path("w.txt")), kEarlier);
    EXPECT_EQ(std::fclose(fp), 0);
    EXPECT_EQ(contents(path("w.txt")), "42 rows\n");

    WriteFaults full;
    full.diskSpace = 100;
    SetWriteFaults(full);
    fp = OpenOutputFile(path("w.txt").c_str(), "w");
    ASSERT_NE(fp, nullptr);
    for (int i = 0; i < 1000; i++) std::fprintf(fp, "row %d\n", i);
    EXPECT_EQ(std::fclose(fp), EOF);
    EXPECT_EQ(contents(path("w.txt")), "42 rows\n");
    EXPECT_FALSE(TakeWriteFailures().empty());
}

TEST_F(CheckedFileTest, AppendingKeepsWhatTheFileHeld)
{
    put(path("log.txt"), "first\n");
    FILE* fp = OpenOutputFile(path("log.txt").c_str(), "a");
    ASSERT_NE(fp, nullptr);
    std::fputs("second\n", fp);
    EXPECT_EQ(std::fclose(fp), 0);
    EXPECT_EQ(contents(path("log.txt")), "first\nsecond\n");

    WriteFaults full;
    full.diskSpace = 0;
    SetWriteFaults(full);
    fp = OpenOutputFile(path("log.txt").c_str(), "a+");
    ASSERT_NE(fp, nullptr);
    std::fputs("third\n", fp);
    EXPECT_EQ(std::fclose(fp), EOF);
    EXPECT_EQ(contents(path("log.txt")), "first\nsecond\n");
    EXPECT_EQ(TakeWriteFailures().size(), 1u);
}

TEST_F(CheckedFileTest, CopiesCompletelyOrNotAtAll)
{
    const std::string big(300000, 'b');
    put(path("source.txt"), big);
    put(path("copy.txt"), kEarlier);
    WriteFaults full;
    full.diskSpace = 4096;
    SetWriteFaults(full);
    std::string problem;
    EXPECT_FALSE(CopyFileReplacing(path("source.txt"), path("copy.txt"), &problem));
    EXPECT_EQ(contents(path("copy.txt")), kEarlier);
    ClearWriteFaults();
    ASSERT_TRUE(CopyFileReplacing(path("source.txt"), path("copy.txt"), &problem)) << problem;
    EXPECT_EQ(contents(path("copy.txt")), big);
    EXPECT_FALSE(CopyFileReplacing(path("missing.txt"), path("copy.txt"), &problem));
    EXPECT_EQ(contents(path("copy.txt")), big);
}

// A copy reads its source to the end: a pipe or a folder in the source's
// place is refused at once, and the target stays as it was.
TEST_F(CheckedFileTest, CopyRefusesAPipeOrFolderAsItsSource)
{
    put(path("copy.txt"), kEarlier);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    for (const char* source : {"pipe", "folder"}) {
        std::string problem;
        EXPECT_FALSE(CopyFileReplacing(path(source), path("copy.txt"), &problem)) << source;
        EXPECT_FALSE(problem.empty()) << source;
        EXPECT_EQ(contents(path("copy.txt")), kEarlier) << source;
    }
}

TEST_F(CheckedFileTest, TellsAReadOnlyFolder)
{
    std::string reason;
    EXPECT_TRUE(DirectoryIsWritable(dir_, &reason));
    EXPECT_FALSE(DirectoryIsWritable(dir_ + "/no/such/folder", &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(filesLeft(), 0u);
}

// A folder on a full disk cannot take a written file, yet still takes new
// (empty) files and so can be cleared; one that cannot be written takes neither.
TEST_F(CheckedFileTest, AFullDiskStillTakesNewFiles)
{
    struct Case {
        const char* what;
        WriteFaults faults;
        bool writable;
        bool takesNewFiles;
    };
    WriteFaults full;
    full.diskSpace = 0;
    WriteFaults readOnly;
    readOnly.failOpen = true;
    const Case cases[] = {{"fine", WriteFaults(), true, true},
                          {"full disk", full, false, true},
                          {"read-only", readOnly, false, false}};
    for (const Case& c : cases) {
        SetWriteFaults(c.faults);
        std::string reason;
        EXPECT_EQ(DirectoryIsWritable(dir_, &reason), c.writable) << c.what;
        EXPECT_EQ(DirectoryTakesNewFiles(dir_, &reason), c.takesNewFiles) << c.what;
        ClearWriteFaults();
        EXPECT_EQ(filesLeft(), 0u) << c.what;
    }
    std::string reason;
    EXPECT_FALSE(DirectoryTakesNewFiles(dir_ + "/no/such/folder", &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

// A set of files replaces its earlier set whole or not at all: a rename that
// fails partway puts every target already renamed back to what it held
// (and removes one that was new), and leaves no file of the set behind.
TEST_F(CheckedFileTest, ASetIsReplacedWholeOrNotAtAll)
{
    const char* names[] = {"a.txt", "b.txt", "new.txt", "c.txt"};
    struct Case {
        const char* failing;  // the target whose rename fails; none: all succeed
    };
    const Case cases[] = {{"a.txt"}, {"new.txt"}, {"c.txt"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        for (const char* name : names) std::filesystem::remove(path(name));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) put(path(name), std::string("earlier ") + name);
        std::vector<std::unique_ptr<ReplacementFile>> files;
        std::vector<ReplacementFile*> set;
        for (const char* name : names) {
            files.push_back(std::make_unique<ReplacementFile>(path(name)));
            ASSERT_TRUE(files.back()->write(std::string("new ") + name));
            ASSERT_TRUE(files.back()->finishWriting());
            set.push_back(files.back().get());
        }
        WriteFaults renameFails;
        renameFails.failRename = *c.failing != '\0';
        renameFails.pathPart = path(c.failing);
        SetWriteFaults(renameFails);
        const bool all = CommitTogether(set);
        ClearWriteFaults();
        const auto failures = TakeWriteFailures();
        if (*c.failing == '\0') {
            EXPECT_TRUE(all);
            for (const char* name : names) EXPECT_EQ(contents(path(name)), std::string("new ") + name);
            EXPECT_TRUE(failures.empty());
            EXPECT_EQ(filesLeft(), 4u);
            continue;
        }
        EXPECT_FALSE(all);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(contents(path(name)), std::string("earlier ") + name);
        EXPECT_FALSE(std::filesystem::exists(path("new.txt")));
        EXPECT_EQ(filesLeft(), 3u) << "no new or earlier copy may stay beside the set";
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, path(c.failing));
        EXPECT_EQ(failures[0].reason, "Input/output error");
    }
}

}  // namespace

namespace {

class ChosenTemporaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = "/tmp/chosen_temporaryXXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        ClearWriteFaults();
        TakeWriteFailures();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

// A name chosen and recorded before the file is made is made only when it
// is free: a journal that names it never names another's file.
TEST_F(ChosenTemporaryTest, AChosenTemporaryNameIsMadeOnlyWhenFree)
{
    const std::string target = dir_ + "/r.txt";
    const std::string name = FreeSiblingName(target, ".partial-");
    ASSERT_EQ(name.size(), target.size() + std::string(".partial-").size() + 6);
    EXPECT_EQ(name.compare(0, target.size() + 9, target + ".partial-"), 0);
    EXPECT_NE(FreeSiblingName(target, ".partial-"), name);

    std::ofstream(name) << "another session's copy";
    ReplacementFile taken;
    EXPECT_FALSE(taken.openAt(target, name));
    EXPECT_EQ(taken.error(), "File exists");
    std::ifstream in(name);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "another session's copy");

    const std::string free = FreeSiblingName(target, ".partial-");
    ReplacementFile mine;
    ASSERT_TRUE(mine.openAt(target, free));
    EXPECT_EQ(mine.temporaryName(), free);
    ASSERT_TRUE(mine.write("new"));
    ASSERT_TRUE(mine.commit());
    EXPECT_FALSE(std::filesystem::exists(free));
    EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
