#include "text_reading.h"

#include <cctype>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const TEXT_UTF16_FAULT =
    "holds UTF-16 text, which this program does not read: save the file as UTF-8 or plain text";
const char* const TEXT_NUL_FAULT = "holds a NUL byte: the file is damaged or is not a text file";
const char* const TEXT_LONE_CR_FAULT =
    "ends its lines with a lone carriage return (CR), as old Mac OS files do: save the file with LF or CR LF "
    "line ends";
const char* const TEXT_LONG_LINE_FAULT =
    "has a line longer than 1 MB, far beyond any line this program reads: the file is damaged or is not the "
    "file meant";
const char* const TEXT_FOLDER_FAULT = "is a directory, not a file";
const char* const TEXT_SPECIAL_FILE_FAULT =
    "is not a regular file (a pipe, a device or a socket): only a text file saved on disk can be read";
const char* const TEXT_TOO_LARGE_FAULT = "is larger than 64 MB, far beyond any file this program reads";

namespace {

bool hasHexadecimalMark(const char* text) { return std::strpbrk(text, "xX") != nullptr; }

bool startsUtf16(const char* bytes, std::size_t length)
{
    if (length < 2) return false;
    const unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) return true;  // a byte-order mark
    // Without a mark: plain characters each beside a NUL, on the same side, for
    // as many as the start holds (up to eight). One NUL after the first byte
    // alone is a damaged or binary file, not UTF-16 text.
    const std::size_t pairs = std::min<std::size_t>(length / 2, 8);
    if (length >= 4 && pairs < 2) return false;
    const bool nulFirst = a == 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const char first = bytes[2 * i], second = bytes[2 * i + 1];
        const bool isPair = nulFirst ? (first == 0 && second != 0) : (first != 0 && second == 0);
        if (!isPair) return false;
    }
    return true;
}

// A carriage return that no line feed follows; one at the very end of the
// bytes may be the first half of a CR LF cut by the reader's buffer.
const char* firstLoneCarriageReturn(const char* bytes, std::size_t length)
{
    for (const char* cr = static_cast<const char*>(std::memchr(bytes, '\r', length)); cr;
         cr = static_cast<const char*>(std::memchr(cr + 1, '\r', length - std::size_t(cr + 1 - bytes)))) {
        if (std::size_t(cr + 1 - bytes) < length && cr[1] != '\n') return cr;
    }
    return nullptr;
}

// Where the first line longer than TEXT_LINE_BYTE_LIMIT starts, or null.
const char* longLineStart(const char* bytes, std::size_t length)
{
    const char* const end = bytes + length;
    for (const char* line = bytes; line < end;) {
        const char* eol = static_cast<const char*>(std::memchr(line, '\n', std::size_t(end - line)));
        if (std::size_t((eol ? eol : end) - line) > TEXT_LINE_BYTE_LIMIT) return line;
        if (!eol) break;
        line = eol + 1;
    }
    return nullptr;
}

// The first byte of the fault, or null when it belongs to no one byte.
const char* faultStart(const char* bytes, std::size_t length, const char* fault)
{
    if (fault == TEXT_NUL_FAULT) return static_cast<const char*>(std::memchr(bytes, '\0', length));
    if (fault == TEXT_LONE_CR_FAULT) return firstLoneCarriageReturn(bytes, length);
    if (fault == TEXT_LONG_LINE_FAULT) return longLineStart(bytes, length);
    return nullptr;
}

}  // namespace

int ParseDecimal(const char* text, double* v)
{
    if (!text || hasHexadecimalMark(text)) return DECIMAL_NOT_A_NUMBER;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(text, &end);
    if (end == text || *end != '\0') return DECIMAL_NOT_A_NUMBER;
    if (!std::isfinite(x)) return DECIMAL_NOT_FINITE;
    *v = x;
    return DECIMAL_NUMBER;
}

bool CountWithThousandsPoints(const char* text)
{
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '+') p++;
    int lead = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) p++, lead++;
    if (lead < 1 || lead > 3) return false;
    int groups = 0;
    while (p[0] == '.' && p[1] == '0' && p[2] == '0' && p[3] == '0') p += 4, groups++;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    return groups > 0 && *p == '\0';
}

std::string ThousandsPointsRefusal(const char* what, const char* text)
{
    return std::string(what) + " \"" + text +
           "\" is written with a point between thousands: tracks counted are a whole number, written "
           "without a separator (5000, or 5 for five tracks)";
}

bool ParseDecimalInteger(const char* text, long* v)
{
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE) return false;
    *v = x;
    return true;
}

std::size_t ByteOrderMarkLength(const char* text, std::size_t length)
{
    return length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

const char* TextBytesFault(const char* bytes, std::size_t length, bool startOfFile)
{
    if (startOfFile && startsUtf16(bytes, length)) return TEXT_UTF16_FAULT;
    if (std::memchr(bytes, '\0', length)) return TEXT_NUL_FAULT;
    if (firstLoneCarriageReturn(bytes, length)) return TEXT_LONE_CR_FAULT;
    if (longLineStart(bytes, length)) return TEXT_LONG_LINE_FAULT;
    return nullptr;
}

int TextFaultLine(const char* bytes, std::size_t length, const char* fault)
{
    const char* at = faultStart(bytes, length, fault);
    return at ? 1 + static_cast<int>(std::count(bytes, at, '\n')) : 1;
}

bool ReadBoundedLine(std::FILE* fp, std::string* line)
{
    line->clear();
    int c = 0;
    while (line->size() <= TEXT_LINE_BYTE_LIMIT && (c = std::fgetc(fp)) != EOF) {
        line->push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    return !line->empty();
}

int ReadTextLine(std::FILE* fp, char* text, std::size_t size, int lineNumber, const char** fault)
{
    *fault = nullptr;
    if (!fp || size < 2) return 0;
    std::size_t n = 0;
    int c = 0;
    while (n + 1 < size && (c = std::fgetc(fp)) != EOF) {
        text[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    text[n] = '\0';
    if (n == 0) return 0;
    if ((*fault = TextBytesFault(text, n, lineNumber == 1)) != nullptr) return -2;
    if (n + 1 == size && text[n - 1] != '\n') {
        const int next = std::fgetc(fp);
        if (next != EOF) return -1;
    }
    if (lineNumber == 1) {
        const std::size_t mark = ByteOrderMarkLength(text, n);
        std::memmove(text, text + mark, n - mark + 1);
    }
    return 1;
}

namespace {

// Why an open file cannot be read as a text file, or null.
const char* openedFileFault(int fd, long long byteLimit)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) return TEXT_SPECIAL_FILE_FAULT;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return TEXT_FOLDER_FAULT;
    }
    if (!S_ISREG(info.st_mode)) return TEXT_SPECIAL_FILE_FAULT;
    if (info.st_size > byteLimit) return TEXT_TOO_LARGE_FAULT;
    return nullptr;
}

int openRegularFile(const char* path, long long byteLimit, const char** fault)
{
    *fault = nullptr;
    if (!path) {
        errno = ENOENT;
        return -1;
    }
    // Non-blocking, so that opening a named pipe with no writer returns at
    // once and the check below can refuse it; reads are blocking again after.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if ((*fault = openedFileFault(fd, byteLimit)) != nullptr) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* streamOf(int fd, const char* mode)
{
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int why = errno;
        ::close(fd);
        errno = why;
    }
    return f;
}

}  // namespace

int OpenTextFileDescriptor(const char* path, const char** fault)
{
    return openRegularFile(path, TEXT_FILE_BYTE_LIMIT, fault);
}

int OpenRegularFileDescriptor(const char* path, const char** fault)
{
    return openRegularFile(path, LLONG_MAX, fault);
}

std::FILE* OpenTextFile(const char* path, const char* mode, const char** fault)
{
    return streamOf(OpenTextFileDescriptor(path, fault), mode);
}

std::FILE* OpenRegularFile(const char* path, const char* mode, const char** fault)
{
    return streamOf(OpenRegularFileDescriptor(path, fault), mode);
}
