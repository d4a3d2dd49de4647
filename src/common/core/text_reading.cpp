#include "text_reading.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

const char* const TEXT_UTF16_FAULT =
    "holds UTF-16 text, which this program does not read: save the file as UTF-8 or plain text";
const char* const TEXT_NUL_FAULT = "holds a NUL byte: the file is damaged or is not a text file";

namespace {

bool hasHexadecimalMark(const char* text) { return std::strpbrk(text, "xX") != nullptr; }

bool startsUtf16(const char* bytes, std::size_t length)
{
    if (length < 2) return false;
    const unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    // A byte-order mark of either order, or a plain character beside a NUL.
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a != 0 && b == 0) || (a == 0 && b != 0);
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
    return nullptr;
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
