#include "text_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "text_reading.h"

int TextComplainV(char* message, std::size_t messageSize, int echo, const char* path, int line, const char* format,
                  va_list args)
{
    if (!message || messageSize == 0) return 1;
    if (!path) path = "";
    const int used = line > 0 ? std::snprintf(message, messageSize, "%s, line %d: ", path, line)
                              : std::snprintf(message, messageSize, "%s: ", path);
    if (used < 0) {
        message[0] = '\0';
    } else if (static_cast<std::size_t>(used) < messageSize) {
        std::vsnprintf(message + used, messageSize - static_cast<std::size_t>(used), format, args);
    }
    if (echo) std::printf("%s\n", message);
    return 1;
}

int TextComplain(char* message, std::size_t messageSize, int echo, const char* path, int line, const char* format,
                 ...)
{
    va_list args;
    va_start(args, format);
    TextComplainV(message, messageSize, echo, path, line, format, args);
    va_end(args);
    return 1;
}

int TextFail(TextFile* tf, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextComplainV(tf->message, tf->messageSize, tf->echo, tf->path, tf->line, format, args);
    va_end(args);
    return 1;
}

int TextFailAt(TextFile* tf, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TextComplainV(tf->message, tf->messageSize, tf->echo, tf->path, line, format, args);
    va_end(args);
    return 1;
}

bool PathIsDirectory(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int TextOpen(TextFile* tf, const char* path, char* message, std::size_t messageSize, int echo)
{
    tf->path = path ? path : "";
    tf->line = 0;
    tf->count = 0;
    tf->message = message;
    tf->messageSize = messageSize;
    tf->echo = echo;
    if (message && messageSize) message[0] = '\0';
    tf->fp = nullptr;
    errno = 0;
    tf->fp = OpenTextFile(path, "r", &tf->openFault);
    return tf->fp ? 0 : 1;
}

void TextClose(TextFile* tf)
{
    if (tf->fp) std::fclose(tf->fp);
    tf->fp = nullptr;
}

int TextOpenRecords(TextFile* tf, const char* path, char* message, std::size_t messageSize)
{
    tf->separators = TEXT_BLANKS;
    tf->comments = "!#";
    if (TextOpen(tf, path, message, messageSize, 1) == 0) return 0;
    return TextFail(tf, "%s", tf->openFault ? tf->openFault : "cannot be opened");
}

namespace {

// Splits tf->text in place; every field is counted, the first
// TEXT_LINE_FIELDS are kept.
void split_fields(TextFile* tf)
{
    tf->count = 0;
    char* cursor = tf->text;
    while (true) {
        cursor += std::strspn(cursor, tf->separators);
        if (*cursor == '\0') return;
        char* start = cursor;
        cursor += std::strcspn(cursor, tf->separators);
        if (tf->count < TEXT_LINE_FIELDS) tf->field[tf->count] = start;
        tf->count++;
        if (*cursor == '\0') return;
        *cursor++ = '\0';
    }
}

bool is_comment(const TextFile* tf)
{
    return std::strchr(tf->comments, tf->field[0][0]) != nullptr;
}

}  // namespace

int TextNextRecord(TextFile* tf)
{
    tf->count = 0;
    if (!tf->fp) return 0;
    for (;;) {
        const char* fault = nullptr;
        const int got = ReadTextLine(tf->fp, tf->text, sizeof tf->text, tf->line + 1, &fault);
        if (got == 0) break;
        tf->line++;
        if (got == -1) {
            TextFail(tf, "line longer than %d characters", TEXT_LINE_BYTES - 2);
            return -1;
        }
        if (got == -2) {
            TextFail(tf, "%s", fault);
            return -1;
        }
        split_fields(tf);
        if (tf->count > 0 && !is_comment(tf)) return 1;
    }
    tf->count = 0;
    return 0;
}

int TextParseNumber(const char* text, double* v)
{
    // The same codes as ParseDecimal's.
    return ParseDecimal(text, v);
}

bool TextParseInteger(const char* text, long* v) { return ParseDecimalInteger(text, v); }

int TextNumberField(TextFile* tf, int i, const char* name, double lo, bool loOpen, double* v)
{
    if (i < 0 || i >= tf->count || i >= TEXT_LINE_FIELDS) return TextFail(tf, "field %d (%s) is missing", i + 1, name);
    const char* text = tf->field[i];
    if (TextParseNumber(text, v) != TEXT_NUMBER)
        return TextFail(tf, "field %d (%s) is not a number: \"%s\"", i + 1, name, text);
    if (loOpen ? !(*v > lo) : !(*v >= lo))
        return TextFail(tf, "field %d (%s) is %s, it must be %s %g", i + 1, name, text, loOpen ? "above" : "at least",
                        lo);
    return 0;
}

int TextExpectFields(TextFile* tf, int wanted, const char* what)
{
    if (tf->count == wanted) return 0;
    return TextFail(tf, "%s: %d field%s expected, %d found", what, wanted, wanted == 1 ? "" : "s", tf->count);
}

// ---- Companion tables ---------------------------------------------------------------

int CompanionOpen(TextFile* tf, const char* path, char* message, std::size_t messageSize)
{
    tf->separators = TEXT_BLANKS_AND_COMMAS;
    tf->comments = "#";
    if (TextOpen(tf, path, message, messageSize, 0) == 0) return 0;
    const int why = errno;
    if (tf->openFault) return TextComplain(message, messageSize, 0, tf->path, 0, "%s", tf->openFault);
    if (message && messageSize)
        std::snprintf(message, messageSize, "%s: cannot open (%s)", tf->path, std::strerror(why));
    return 1;
}

int CompanionReadNumbers(TextFile* tf, double* values, int count, const char* what)
{
    if (count < 0 || count > TEXT_LINE_FIELDS) return TextFail(tf, "internal: too many fields asked for %s", what);
    const int got = TextNextRecord(tf);
    if (got < 0) return 1;
    if (got == 0) {
        // The missing line is the one after the last.
        tf->line++;
        return TextFail(tf, "the file ends where %s was expected", what);
    }
    const int checked = tf->count < count ? tf->count : count;
    for (int i = 0; i < checked; ++i) {
        const int parsed = TextParseNumber(tf->field[i], &values[i]);
        if (parsed == TEXT_NOT_A_NUMBER)
            return TextFail(tf, "field %d of %s, \"%s\", is not a number", i + 1, what, tf->field[i]);
        if (parsed == TEXT_NOT_FINITE)
            return TextFail(tf, "field %d of %s, \"%s\", is not finite", i + 1, what, tf->field[i]);
    }
    if (tf->count != count) return TextFail(tf, "%s needs %d numbers, found %d", what, count, tf->count);
    return 0;
}

int CompanionReadInt(TextFile* tf, int* value, int lo, int hi, const char* what)
{
    double v = 0.0;
    if (CompanionReadNumbers(tf, &v, 1, what)) return 1;
    if (v != std::floor(v)) return TextFail(tf, "%s must be a whole number, found %g", what, v);
    if (v < lo || v > hi) return TextFail(tf, "%s is %g, outside %d to %d", what, v, lo, hi);
    *value = static_cast<int>(v);
    return 0;
}

int CompanionExpectEnd(TextFile* tf)
{
    const int got = TextNextRecord(tf);
    if (got < 0) return 1;
    if (got > 0) return TextFail(tf, "unexpected data after the end of the table");
    return 0;
}
