#include "outside_text.h"

#include "text_reading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

const char* const TEXT_UNMARKED_UTF16_FAULT =
    "holds UTF-16 text without the byte-order mark that tells its byte order: save the file as UTF-8, or as "
    "UTF-16 (\"Unicode text\") with its mark";
const char* const TEXT_DAMAGED_UTF16_FAULT =
    "holds UTF-16 text with a damaged character (half of a pair, or an odd last byte): the file is damaged";

namespace {

void appendUtf8(std::string* out, std::uint32_t c)
{
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The length of the well-formed UTF-8 character at s (at most n bytes), or 0.
std::size_t utf8CharLength(const unsigned char* s, std::size_t n)
{
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range: no overlong form, no surrogate
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (n < len || s[1] < lo || s[1] > hi) return 0;
    for (std::size_t i = 2; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return len;
}

bool isUtf8(const char* bytes, std::size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length;) {
        const std::size_t len = utf8CharLength(s + i, length - i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// Windows-1252's characters for 0x80 to 0x9F; the five bytes it leaves
// unassigned stand for the control characters of the same number.
const std::uint16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string fromWindows1252(const char* bytes, std::size_t length)
{
    std::string out;
    out.reserve(length + length / 8);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        appendUtf8(&out, c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : c);
    }
    return out;
}

// UTF-16 after its mark; false at a lone half of a surrogate pair or an odd
// last byte, *badUnit then the index of the code unit at fault.
bool fromUtf16(const char* bytes, std::size_t length, bool bigEndian, std::string* out, std::size_t* badUnit)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    const std::size_t units = length / 2;
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        return bigEndian ? (s[2 * i] << 8 | s[2 * i + 1]) : (s[2 * i + 1] << 8 | s[2 * i]);
    };
    out->reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            *badUnit = i;
            return false;
        }
        appendUtf8(out, c);
    }
    *badUnit = units;
    return length % 2 == 0;
}

// Every line end a lab's program writes becomes one LF: LF, CR LF and a
// lone CR (old Mac OS); LF CR (RISC OS, and files a Unix tool wrote with
// the ends the wrong way round); and CR LF after further CRs (CR CR LF,
// CR CR CR LF: a CR LF file saved again, once or more, through a
// text-mode copy on Windows), each one line end, not an empty line
// between every two. A run of lone CRs not followed by LF ends as many
// lines.
std::string withLineFeeds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\r')
                ++i;
            continue;
        }
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        std::size_t run = i;
        while (run < text.size() && text[run] == '\r')
            ++run;
        if (run < text.size() && text[run] == '\n')
            i = run;
    }
    return out;
}

OutsideText refused(const char* fault, int line, const char* encoding)
{
    return OutsideText{std::string(), fault, line, encoding};
}

}  // namespace

OutsideText DecodeOutsideText(const char* bytes, std::size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    OutsideText t{std::string(), nullptr, 0, "UTF-8"};
    std::string text;
    if (length >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF))) {
        const bool bigEndian = s[0] == 0xFE;
        t.encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
        std::size_t bad = 0;
        if (!fromUtf16(bytes + 2, length - 2, bigEndian, &text, &bad)) {
            // The line of the damaged character: the line ends decoded before it.
            std::string before;
            std::size_t ignored = 0;
            fromUtf16(bytes + 2, 2 * bad, bigEndian, &before, &ignored);
            before = withLineFeeds(before);
            return refused(TEXT_DAMAGED_UTF16_FAULT, 1 + int(std::count(before.begin(), before.end(), '\n')),
                           t.encoding);
        }
    } else if (TextBytesFault(bytes, length < 16 ? length : 16, true) == TEXT_UTF16_FAULT) {
        return refused(TEXT_UNMARKED_UTF16_FAULT, 1, "UTF-16");
    } else {
        const std::size_t mark = ByteOrderMarkLength(bytes, length);
        if (isUtf8(bytes + mark, length - mark)) {
            text.assign(bytes + mark, length - mark);
        } else {
            t.encoding = "Windows-1252";
            text = fromWindows1252(bytes, length);
        }
    }
    t.utf8 = withLineFeeds(text);
    if (const char* fault = TextBytesFault(t.utf8.data(), t.utf8.size(), false)) {
        t.fault = fault;
        t.faultLine = TextFaultLine(t.utf8.data(), t.utf8.size(), fault);
        t.utf8.clear();
    }
    return t;
}
