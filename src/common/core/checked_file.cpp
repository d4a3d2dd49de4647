#include "checked_file.h"

#include "text_reading.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixed parts of REPLACEMENT_NAME_SUFFIX and EARLIER_CONTENT_NAME_SUFFIX.
const char kPartialInfix[] = ".partial-";
const char kEarlierInfix[] = ".earlier-";

std::mutex& stateMutex()
{
    static std::mutex m;
    return m;
}

WriteFaults& faults()
{
    static WriteFaults f;
    return f;
}

std::vector<WriteFailure>& failures()
{
    static std::vector<WriteFailure> list;
    return list;
}

void recordFailure(const std::string& path, const std::string& reason)
{
    std::lock_guard<std::mutex> lock(stateMutex());
    failures().push_back({path, reason});
}

bool faultApplies(const std::string& path)
{
    const WriteFaults& f = faults();
    return f.pathPart.empty() || path.find(f.pathPart) != std::string::npos;
}

// Whether the tests asked this kind of step (one of WriteFaults' flags) to
// fail for this path.
bool injected(bool WriteFaults::*step, const std::string& path)
{
    std::lock_guard<std::mutex> lock(stateMutex());
    return faults().*step && faultApplies(path);
}

// 0, or the errno of a flush of fd's data to the disk that failed.
int syncToDisk(int fd, const std::string& path)
{
    if (injected(&WriteFaults::failSync, path)) return EIO;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A file system that cannot flush (some virtual ones) holds nothing a power cut could lose.
        if (errno == EINVAL || errno == EROFS) return 0;
        return errno;
    }
    return 0;
}

// The folder's entry of a renamed file reaches the disk; a folder that
// cannot be opened or flushed changes nothing of what was written.
void syncFolderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// How many of n bytes the (simulated) disk still takes.
std::size_t bytesTheDiskTakes(const std::string& path, std::size_t n)
{
    std::lock_guard<std::mutex> lock(stateMutex());
    WriteFaults& f = faults();
    if (f.diskSpace < 0 || !faultApplies(path)) return n;
    const std::size_t room = static_cast<std::size_t>(f.diskSpace);
    const std::size_t taken = n < room ? n : room;
    f.diskSpace -= static_cast<long long>(taken);
    return taken;
}

// Writes all n bytes to fd; 0, or the errno that stopped it.
int writeAll(int fd, const std::string& path, const char* data, std::size_t n)
{
    while (n > 0) {
        const std::size_t allowed = bytesTheDiskTakes(path, n);
        if (allowed == 0) return ENOSPC;
        const ssize_t done = ::write(fd, data, allowed);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (done == 0) return ENOSPC;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return 0;
}

mode_t modeForNewFiles()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

}  // namespace

ReplacementFile::~ReplacementFile() { cancel(); }

void ReplacementFile::fail(int err)
{
    error_ = std::strerror(err);
    recordFailure(target_, error_);
}

// Forgets an earlier temporary and takes the new target; false when a test
// makes opening it fail.
bool ReplacementFile::startFor(const std::string& target)
{
    cancel();
    target_ = target;
    error_.clear();
    if (injected(&WriteFaults::failOpen, target)) {
        fail(EACCES);
        return false;
    }
    return true;
}

// The new temporary takes the target's permissions, or a new file's.
void ReplacementFile::adoptTemporary(int fd, const std::string& temporary)
{
    fd_ = fd;
    temporary_ = temporary;
    struct stat existing;
    const mode_t mode = ::stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : modeForNewFiles();
    ::fchmod(fd_, mode);
}

bool ReplacementFile::open(const std::string& target)
{
    if (!startFor(target))
        return false;
    // The temporary name sits beside the target so that the rename stays on
    // one file system and is atomic; its infix lets a later start find one
    // that a kill left behind.
    std::string pattern = target + REPLACEMENT_NAME_SUFFIX;
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    adoptTemporary(fd, pattern);
    return true;
}

bool ReplacementFile::openAt(const std::string& target, const std::string& temporary)
{
    if (!startFor(target))
        return false;
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    adoptTemporary(fd, temporary);
    return true;
}

bool ReplacementFile::write(const void* data, std::size_t n)
{
    if (fd_ < 0) {
        if (error_.empty()) fail(EBADF);
        return false;
    }
    if (!error_.empty()) return false;
    const int err = writeAll(fd_, target_, static_cast<const char*>(data), n);
    if (err != 0) {
        fail(err);
        return false;
    }
    return true;
}

bool ReplacementFile::finishWriting()
{
    if (fd_ < 0) {
        // Finished already: only the rename is left.
        if (!temporary_.empty() && error_.empty()) return true;
        if (error_.empty()) fail(EBADF);
        return false;
    }
    int err = error_.empty() ? 0 : -1;
    if (err == 0) err = syncToDisk(fd_, target_);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (err == 0 && closed != 0) err = errno;
    if (err == 0 && injected(&WriteFaults::failClose, target_)) err = EIO;
    if (err != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        if (err > 0) fail(err);
        return false;
    }
    return true;
}

bool ReplacementFile::commit()
{
    if (!finishWriting()) return false;
    return renameOverTarget();
}

bool ReplacementFile::renameOverTarget()
{
    const int err = injected(&WriteFaults::failRename, target_) ? EIO
                    : ::rename(temporary_.c_str(), target_.c_str()) != 0 ? errno
                                                                          : 0;
    if (err != 0) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        fail(err);
        return false;
    }
    temporary_.clear();
    syncFolderOf(target_);
    return true;
}

namespace {

// A free name beside path for its earlier content.
std::string backupNameFor(const std::string& path)
{
    std::string pattern = path + EARLIER_CONTENT_NAME_SUFFIX;
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) return std::string();
    ::close(fd);
    ::unlink(pattern.c_str());
    return pattern;
}

// Keeps path's content under backup: a second name where the file system has
// them, so the target never goes missing; else the file itself moved aside.
// 0, or the errno that prevented both; *moved tells which was done.
int keepAside(const std::string& path, const std::string& backup, bool* moved)
{
    *moved = false;
    if (::link(path.c_str(), backup.c_str()) == 0) return 0;
    if (::rename(path.c_str(), backup.c_str()) != 0) return errno;
    *moved = true;
    return 0;
}

}  // namespace

bool ReplacementFile::commitKeepingEarlier(std::string* backup)
{
    backup->clear();
    if (!finishWriting()) return false;
    struct stat existing;
    bool moved = false;
    if (::lstat(target_.c_str(), &existing) == 0) {
        const std::string aside = backupNameFor(target_);
        const int err = aside.empty() ? errno : keepAside(target_, aside, &moved);
        if (err != 0) {
            ::unlink(temporary_.c_str());
            temporary_.clear();
            fail(err);
            return false;
        }
        *backup = aside;
    }
    if (renameOverTarget()) return true;
    if (!backup->empty()) {
        // A second name goes; a file moved aside gets its name back.
        if (moved) ::rename(backup->c_str(), target_.c_str());
        else ::unlink(backup->c_str());
        backup->clear();
    }
    return false;
}

bool CommitTogether(const std::vector<ReplacementFile*>& files, const std::function<void()>& allReplaced)
{
    std::vector<std::string> backups(files.size());
    std::size_t done = 0;
    while (done < files.size() && files[done]->commitKeepingEarlier(&backups[done])) ++done;
    const bool all = done == files.size();
    if (all && allReplaced) allReplaced();
    for (std::size_t i = done; i < files.size(); ++i) files[i]->cancel();
    // Backwards, so that a target named twice ends with its first content.
    for (std::size_t i = done; i-- > 0;) {
        const std::string& target = files[i]->target();
        if (all) {
            if (!backups[i].empty()) ::unlink(backups[i].c_str());
        } else if (backups[i].empty()) {
            ::unlink(target.c_str());
        } else if (::rename(backups[i].c_str(), target.c_str()) != 0) {
            recordFailure(target, "its earlier content could not be put back; it is kept as " + backups[i]);
        }
    }
    return all;
}

void ReplacementFile::cancel()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

// ---- Streams -----------------------------------------------------------------------------------

namespace {

// One fopen-style stream: either a replacement (committed by fclose) or a
// file appended to in place.
struct OutputStream {
    ReplacementFile replacement;
    std::string path;
    int appendFd = -1;
    bool failed = false;

    int fd() const { return appendFd >= 0 ? appendFd : replacement.descriptor(); }
};

ssize_t streamWrite(void* cookie, const char* data, size_t n)
{
    auto* s = static_cast<OutputStream*>(cookie);
    if (s->appendFd < 0) return s->replacement.write(data, n) ? static_cast<ssize_t>(n) : -1;
    if (s->failed) return -1;
    const int err = writeAll(s->appendFd, s->path, data, n);
    if (err == 0) return static_cast<ssize_t>(n);
    s->failed = true;
    recordFailure(s->path, std::strerror(err));
    errno = err;
    return -1;
}

ssize_t streamRead(void* cookie, char* data, size_t n)
{
    auto* s = static_cast<OutputStream*>(cookie);
    return ::read(s->fd(), data, n);
}

int streamSeek(void* cookie, off64_t* offset, int whence)
{
    auto* s = static_cast<OutputStream*>(cookie);
    const off64_t at = ::lseek64(s->fd(), *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int streamClose(void* cookie)
{
    auto* s = static_cast<OutputStream*>(cookie);
    bool ok;
    if (s->appendFd >= 0) {
        ok = !s->failed;
        int err = 0;
        if (::close(s->appendFd) != 0) err = errno;
        if (err == 0 && injected(&WriteFaults::failClose, s->path)) err = EIO;
        if (ok && err != 0) {
            recordFailure(s->path, std::strerror(err));
            ok = false;
        }
    } else {
        ok = s->replacement.commit();
    }
    delete s;
    return ok ? 0 : -1;
}

FILE* streamOver(OutputStream* s, const char* mode)
{
    cookie_io_functions_t io = {streamRead, streamWrite, streamSeek, streamClose};
    FILE* f = ::fopencookie(s, mode, io);
    if (f == nullptr) delete s;
    return f;
}

}  // namespace

FILE* OpenOutputFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) return nullptr;
    const char kind = mode[0];
    if (kind != 'w' && kind != 'a') return std::fopen(path, mode);
    auto* s = new (std::nothrow) OutputStream;
    if (s == nullptr) return nullptr;
    s->path = path;
    if (kind == 'w') {
        if (!s->replacement.open(path)) {
            delete s;
            return nullptr;
        }
        return streamOver(s, mode);
    }
    if (injected(&WriteFaults::failOpen, path)) {
        recordFailure(path, std::strerror(EACCES));
        delete s;
        errno = EACCES;
        return nullptr;
    }
    const int access = std::strchr(mode, '+') != nullptr ? O_RDWR : O_WRONLY;
    s->appendFd = ::open(path, access | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (s->appendFd < 0) {
        const int err = errno;
        recordFailure(path, std::strerror(err));
        delete s;
        errno = err;
        return nullptr;
    }
    return streamOver(s, mode);
}

bool CopyIntoReplacement(const std::string& source, const std::string& target, ReplacementFile& out,
                         std::string* problem, const std::string& temporary)
{
    // A pipe or device in the source's place would hold the copy for ever.
    const char* fault = nullptr;
    const int in = OpenRegularFileDescriptor(source.c_str(), &fault);
    if (in < 0) {
        *problem = fault ? fault : std::strerror(errno);
        out.cancel();
        return false;
    }
    bool ok = temporary.empty() ? out.open(target) : out.openAt(target, temporary);
    char block[1 << 16];
    while (ok) {
        const ssize_t got = ::read(in, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            *problem = std::strerror(errno);
            ::close(in);
            out.cancel();
            return false;
        }
        ok = out.write(block, static_cast<std::size_t>(got));
    }
    ::close(in);
    if (!ok) {
        *problem = out.error();
        out.cancel();
    }
    return ok;
}

bool CopyFileReplacing(const std::string& source, const std::string& target, std::string* problem)
{
    ReplacementFile out;
    if (!CopyIntoReplacement(source, target, out, problem)) return false;
    if (out.commit()) return true;
    *problem = out.error();
    return false;
}

bool WriteFileReplacing(const std::string& path, const std::string& text, std::string* problem)
{
    ReplacementFile out;
    const bool ok = out.open(path) && out.write(text) && out.commit();
    if (!ok) *problem = out.error();
    return ok;
}

void RecordWriteFailure(const std::string& path, const std::string& reason) { recordFailure(path, reason); }

std::vector<WriteFailure> TakeWriteFailures()
{
    std::lock_guard<std::mutex> lock(stateMutex());
    std::vector<WriteFailure> taken;
    taken.swap(failures());
    return taken;
}

namespace {

// A new empty file of a free name in directory, its name in *path: the
// descriptor, or -1 with *reason saying why none could be made.
int newCheckFile(const std::string& directory, std::string* path, std::string* reason)
{
    *path = (directory.empty() ? std::string(".") : directory) + "/.write-check.XXXXXX";
    if (injected(&WriteFaults::failOpen, *path)) {
        *reason = std::strerror(EACCES);
        return -1;
    }
    const int fd = ::mkstemp(&(*path)[0]);
    if (fd < 0) *reason = std::strerror(errno);
    return fd;
}

}  // namespace

bool DirectoryIsWritable(const std::string& directory, std::string* reason)
{
    std::string pattern;
    const int fd = newCheckFile(directory, &pattern, reason);
    if (fd < 0) return false;
    // A full disk still makes an empty file: a block of content tells it.
    const std::string block(4096, ' ');
    int err = writeAll(fd, pattern, block.data(), block.size());
    if (err == 0) err = syncToDisk(fd, pattern);
    ::close(fd);
    ::unlink(pattern.c_str());
    if (err != 0) *reason = std::strerror(err);
    return err == 0;
}

bool DirectoryTakesNewFiles(const std::string& directory, std::string* reason)
{
    std::string path;
    const int fd = newCheckFile(directory, &path, reason);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

void SetWriteFaults(const WriteFaults& f)
{
    std::lock_guard<std::mutex> lock(stateMutex());
    faults() = f;
}

void ClearWriteFaults() { SetWriteFaults(WriteFaults()); }

std::vector<std::string> ReplacementLeftovers(const std::string& target, ReplacementLeftover kind)
{
    const std::string::size_type slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) +
                               (kind == ReplacementLeftover::Partial ? kPartialInfix : kEarlierInfix);
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // mkstemp's six characters, nothing more: a user's longer name is not ours.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            found.push_back(folder + '/' + name);
    }
    ::closedir(dir);
    return found;
}

std::string FreeSiblingName(const std::string& target, const char* infix)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex randomMutex;
    static std::uint64_t state = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + infix;
        {
            std::lock_guard<std::mutex> lock(randomMutex);
            if (state == 0) {
                std::random_device device;
                state = ((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                         (static_cast<std::uint64_t>(::getpid()) << 16)) | 1;
            }
            for (int i = 0; i < 6; ++i) {
                // xorshift64*: enough to keep sessions' names apart.
                state ^= state >> 12;
                state ^= state << 25;
                state ^= state >> 27;
                name += kLetters[((state * 2685821657736338717ULL) >> 32) % 62];
            }
        }
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return std::string();
}

int RenameChecked(const std::string& from, const std::string& to)
{
    if (injected(&WriteFaults::failRename, to)) return EIO;
    return ::rename(from.c_str(), to.c_str()) != 0 ? errno : 0;
}

FileIdentity IdentifyFile(const std::string& path)
{
    FileIdentity id;
    const char* fault = nullptr;
    const int fd = OpenRegularFileDescriptor(path.c_str(), &fault);
    if (fd < 0) return id;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return id;
    }
    // FNV-1a over every byte: any change of content that kept the size and
    // the time still gives another digest.
    std::uint64_t digest = 1469598103934665603ULL;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return id;
        }
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            digest ^= static_cast<unsigned char>(block[i]);
            digest *= 1099511628211ULL;
        }
    }
    ::close(fd);
    id.exists = true;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    id.digest = digest;
    return id;
}
