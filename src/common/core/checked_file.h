#pragma once
// Every file the programs write goes through here. A file that replaces
// another is written beside it under a temporary name and renamed over it
// only when every write, the flush and the close succeeded, so a full disk or
// a failing device leaves the earlier file exactly as it was. Each failure is
// also kept in a list that the windows show after a run, so that a writer
// deep inside a computation cannot lose one silently.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// What the names of the files kept beside a target while it is replaced add
// to the target's own name: the new content's temporary name and the earlier
// content's. A target's name must leave room for them within the file
// system's limit on a name. Their infixes (".partial-", ".earlier-") let a
// later start find what a kill left behind.
constexpr const char* REPLACEMENT_NAME_SUFFIX = ".partial-XXXXXX";
constexpr const char* EARLIER_CONTENT_NAME_SUFFIX = ".earlier-XXXXXX";

// A file written under a temporary name beside its target.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    explicit ReplacementFile(const std::string& target) { open(target); }
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Starts the temporary file; false (with error()) when it cannot be made.
    bool open(const std::string& target);
    // The same under a temporary name chosen (and recorded) beforehand, made
    // only when no file has that name: a journal that names it before it
    // exists never names another's file.
    bool openAt(const std::string& target, const std::string& temporary);
    // The temporary name while the file is unfinished or finished but not
    // yet renamed; empty otherwise.
    const std::string& temporaryName() const { return temporary_; }
    // The finished file was renamed by the caller: it is no longer ours to drop.
    void forgetTemporary() { temporary_.clear(); }
    bool isOpen() const { return fd_ >= 0; }
    // Writes all n bytes or fails; after a failure every later write and the
    // commit fail too, so a caller may check only at the end.
    bool write(const void* data, std::size_t n);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes the temporary file to the disk, closes it and renames it over
    // the target, then flushes the folder so that the new name lasts too: a
    // power cut never leaves the target's name with empty content. On any
    // failure the temporary file is removed and the target left untouched.
    bool commit();
    // The first half of commit: flushes and closes the temporary file, which
    // stays until commit renames it or cancel drops it. A caller that replaces
    // several files together finishes all of them before it renames any.
    bool finishWriting();
    // Drops what was written; the target stays as it was.
    void cancel();
    // The finished file takes the target's place; an earlier target is kept
    // as *backup (a second name of the same content, or the file itself moved
    // aside where the file system has no second names) until the caller
    // drops or restores it. *backup is empty when there was no target.
    bool commitKeepingEarlier(std::string* backup);

    const std::string& target() const { return target_; }
    // Why the last operation failed ("No space left on device", ...).
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

    // The open descriptor of the temporary file (for reading back what was written).
    int descriptor() const { return fd_; }

private:
    void fail(int err);
    bool startFor(const std::string& target);
    void adoptTemporary(int fd, const std::string& temporary);
    bool renameOverTarget();

    std::string target_;
    std::string temporary_;
    std::string error_;
    int fd_ = -1;
};

// Opens path like fopen. Reading modes are plain fopen. "w"/"w+" (with or
// without "b") write through a ReplacementFile that fclose commits; fclose then
// returns EOF when anything failed. "a"/"a+" append to the file itself, which
// never removes what it held, with every write checked. Failures are recorded
// (see TakeWriteFailures) whether or not the caller looks at the results.
FILE* OpenOutputFile(const char* path, const char* mode);

// Opens out on target and writes source's content into it, without the
// commit: a caller that replaces several files together commits them once
// all were written. False with *problem ("<why>"); out is then cancelled.
// With temporary given, out is opened at that name (see openAt).
bool CopyIntoReplacement(const std::string& source, const std::string& target, ReplacementFile& out,
                         std::string* problem, const std::string& temporary = std::string());

// Replaces the targets of finished files (see finishWriting) all together
// or not at all: each earlier target is kept aside until every rename
// succeeded, and put back when one fails. False with the failed file's
// error(); every target then holds what it held before and no file of the
// set is left behind. allReplaced, when given, runs once every target holds
// its new content and before the earlier ones kept aside are dropped, so a
// caller can record that the set is complete.
bool CommitTogether(const std::vector<ReplacementFile*>& files, const std::function<void()>& allReplaced = {});

// What a replacement leaves beside its target while it is under way, and
// what stays there when the program is killed before it ends: the unfinished
// new content ("<target>.partial-XXXXXX") and, while a set is replaced
// together, the earlier content kept aside ("<target>.earlier-XXXXXX").
enum class ReplacementLeftover { Partial, Earlier };
// The paths of such leftovers of target now present beside it.
std::vector<std::string> ReplacementLeftovers(const std::string& target, ReplacementLeftover kind);

// A free name beside target made of target, infix (".partial-" or
// ".earlier-") and six random characters; no file is made.
std::string FreeSiblingName(const std::string& target, const char* infix);

// rename(2) through the tests' fault seam (failRename); 0 or the errno.
int RenameChecked(const std::string& from, const std::string& to);

// What tells one content of a file from another: where it lives, its size
// and modification time, and a digest of its bytes. Two identities are equal
// only when the file was not replaced, changed or rewritten in between.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::uint64_t digest = 0;
    bool operator==(const FileIdentity& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedSeconds == o.modifiedSeconds && modifiedNanoseconds == o.modifiedNanoseconds &&
               digest == o.digest;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};
// The identity of the file at path now (exists false when there is none or
// it cannot be read).
FileIdentity IdentifyFile(const std::string& path);

// Copies source over target through a ReplacementFile; false with *problem
// ("<why>") on failure, the target then unchanged.
bool CopyFileReplacing(const std::string& source, const std::string& target, std::string* problem);

// Writes text as the whole new content of path; false with *problem.
bool WriteFileReplacing(const std::string& path, const std::string& text, std::string* problem);

// A write that did not happen: the file's name and why.
struct WriteFailure {
    std::string path;
    std::string reason;
};
// Adds a failure of the caller's own to the list.
void RecordWriteFailure(const std::string& path, const std::string& reason);
// The failures recorded since the last call, oldest first; the list is emptied.
std::vector<WriteFailure> TakeWriteFailures();

// True when a file can be written in directory (tried with a real file of a
// few kilobytes that is removed at once, so a full disk is told too);
// *reason says why not.
bool DirectoryIsWritable(const std::string& directory, std::string* reason);

// True when a new (empty) file can be made in directory, which is removed at
// once; *reason says why not ("Permission denied", "Read-only file system").
// Unlike DirectoryIsWritable it asks for no free space, so a full disk, where
// files can still be removed, passes.
bool DirectoryTakesNewFiles(const std::string& directory, std::string* reason);

// The seam tests use to make writes fail as they do on a full or broken disk.
// The faults act only on files whose path contains pathPart (all when empty).
struct WriteFaults {
    long long diskSpace = -1;   // bytes still free; a write past them runs short, then ENOSPC (-1: unlimited)
    bool failOpen = false;      // creating a file fails with EACCES
    bool failClose = false;     // the close reports EIO although every write went through
    bool failSync = false;      // flushing the file to the disk reports EIO
    bool failRename = false;    // renaming a finished file over its target reports EIO
    std::string pathPart;
};
void SetWriteFaults(const WriteFaults& faults);
void ClearWriteFaults();
