#pragma once
// Damaged copies of a text file for the reader fuzz tests of both programs:
// numbers made extreme, signs flipped, lines dropped, doubled, swapped or cut
// short, stray bytes (a NUL among them). The copies come from fixed seeds
// through a generator of their own, so every machine makes the same ones.

#include <cctype>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace damaged_text {

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// splitmix64: the same stream on every platform (the standard library's
// distributions are not).
class Stream {
public:
    explicit Stream(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }

private:
    uint64_t state_;
};

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Start and length of every field of a line.
inline std::vector<std::pair<size_t, size_t>> fieldsOf(const std::string& line)
{
    std::vector<std::pair<size_t, size_t>> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) i++;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) i++;
        if (i > start) fields.push_back({start, i - start});
    }
    return fields;
}

// Values that readers have got wrong: limits, signs, magnitudes past single
// and double precision, words that strtod takes as numbers, whole numbers
// past int.
const char* const kExtremes[] = {"0",    "-0",   "-1",        "1",           "1e9",   "-1e9",  "1e39",
                                 "-1e39", "1e-45", "1e308",   "1e400",       "nan",   "inf",   "-inf",
                                 "25.5", "91",   "4601",      "-273.16",     "2001",  "0.5",   "2147483648",
                                 "-2147483649",  "99999",     "x",           "1,5",   "0x10",  "1e-400"};

// Finite values that no sample has where they stand, though a reader that
// only asks for a decimal number takes them: magnitudes far beyond any
// measurement, negatives and zeros of quantities that are positive, a Dpar
// of 50 um, a temperature past the hottest rock, an age past the Earth's.
const char* const kImpossible[] = {"1e30", "-1e30", "1e308", "-1e308", "-3", "50", "0", "-1", "4601", "1e7"};

// Where the numbers of a text stand: line, start and length of every field
// that begins as a number does (a quote, sign or point before a digit).
struct NumberPlace {
    size_t line, start, length;
};
inline std::vector<NumberPlace> numbersOf(const std::vector<std::string>& lines, size_t firstLine)
{
    std::vector<NumberPlace> places;
    for (size_t i = firstLine; i < lines.size(); i++) {
        for (const auto& [start, length] : fieldsOf(lines[i])) {
            const std::string f = lines[i].substr(start, length);
            const size_t digit = f.find_first_not_of("\"+-.");
            if (digit != std::string::npos && std::isdigit(static_cast<unsigned char>(f[digit])))
                places.push_back({i, start, length});
        }
    }
    return places;
}

// One to three numbers (from line firstLine on) become impossible values.
inline std::string withImpossibleValues(const std::string& text, Stream& rng, size_t firstLine)
{
    std::vector<std::string> lines = splitLines(text);
    const size_t times = 1 + rng.below(3);
    for (size_t k = 0; k < times; k++) {
        const std::vector<NumberPlace> places = numbersOf(lines, firstLine);
        if (places.empty()) break;
        const NumberPlace p = places[rng.below(places.size())];
        lines[p.line].replace(p.start, p.length, kImpossible[rng.below(sizeof kImpossible / sizeof kImpossible[0])]);
    }
    return joinLines(lines);
}

// One damage to the text of a file. Line 0 (a sample's title) keeps its text:
// it is free text that runs may copy into their files.
inline std::string mutateOnce(const std::string& text, Stream& rng, size_t firstLine)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() <= firstLine) return text + "1\n";
    const size_t at = firstLine + rng.below(lines.size() - firstLine);
    std::string& line = lines[at];
    const auto fields = fieldsOf(line);
    switch (rng.below(10)) {
    case 0:
    case 1:
    case 2: {  // a field becomes an extreme value
        if (fields.empty()) break;
        const auto [start, length] = fields[rng.below(fields.size())];
        line.replace(start, length, kExtremes[rng.below(sizeof kExtremes / sizeof kExtremes[0])]);
        break;
    }
    case 3: {  // a field changes its sign
        if (fields.empty()) break;
        const size_t start = fields[rng.below(fields.size())].first;
        if (line[start] == '-') line.erase(start, 1);
        else line.insert(start, "-");
        break;
    }
    case 4:  // a line is lost
        lines.erase(lines.begin() + static_cast<long>(at));
        break;
    case 5:  // a line is doubled
        lines.insert(lines.begin() + static_cast<long>(at), line);
        break;
    case 6:  // two lines change places
        if (at + 1 < lines.size()) std::swap(lines[at], lines[at + 1]);
        break;
    case 7: {  // a field is lost or one too many is written
        if (!fields.empty() && rng.below(2) == 0) {
            const auto [start, length] = fields[rng.below(fields.size())];
            line.erase(start, length);
        } else {
            line += " 7";
        }
        break;
    }
    case 8: {  // stray bytes
        static const char kStray[] = {'\0', '\t', '\r', ',', '.', '-', '+', 'e', '#', '!', '\x7f', '\xc3'};
        line.insert(rng.below(line.size() + 1), 1, kStray[rng.below(sizeof kStray)]);
        break;
    }
    default:  // the file is cut short
        return joinLines(lines).substr(0, rng.below(text.size() + 1));
    }
    return joinLines(lines);
}

inline std::string mutate(const std::string& text, Stream& rng, size_t firstLine)
{
    std::string damaged = text;
    const size_t times = 1 + rng.below(3);
    for (size_t k = 0; k < times; k++) damaged = mutateOnce(damaged, rng, firstLine);
    return damaged;
}

// One damage to the bytes of a file, blind to its layout: a bit flipped, a
// byte lost, the file cut short, a NUL, a huge number or "nan" put anywhere,
// a line doubled.
inline std::string damageBytesOnce(const std::string& text, Stream& rng)
{
    static const char* const kInserted[] = {"nan", "-nan", "inf", "1e308", "1e999", "99999999999999999999",
                                            "2147483648", "-1e308", "0x7fffffff"};
    std::string damaged = text;
    const size_t at = rng.below(damaged.size() + 1);
    switch (rng.below(7)) {
    case 0:  // a bit flipped
        if (at < damaged.size()) damaged[at] = static_cast<char>(damaged[at] ^ (1 << rng.below(8)));
        break;
    case 1:  // a byte lost
        if (at < damaged.size()) damaged.erase(at, 1);
        break;
    case 2:  // the file cut short
        damaged.resize(at);
        break;
    case 3:  // a NUL
        damaged.insert(at, 1, '\0');
        break;
    case 4:  // a number too large, or no number at all
        damaged.insert(at, kInserted[rng.below(sizeof kInserted / sizeof kInserted[0])]);
        break;
    case 5: {  // the line around `at` doubled
        const size_t start = at == 0 ? 0 : damaged.rfind('\n', at - 1) + 1;
        size_t end = damaged.find('\n', at);
        end = end == std::string::npos ? damaged.size() : end + 1;
        damaged.insert(start, damaged.substr(start, end - start));
        break;
    }
    default:  // a field's digits doubled: a value ten to a thousand times larger
        if (at < damaged.size() && std::isdigit(static_cast<unsigned char>(damaged[at])))
            damaged.insert(at, damaged.substr(at, 1 + rng.below(3)));
        break;
    }
    return damaged;
}

inline std::string damageBytes(const std::string& text, Stream& rng)
{
    std::string damaged = text;
    const size_t times = 1 + rng.below(3);
    for (size_t k = 0; k < times; k++) damaged = damageBytesOnce(damaged, rng);
    return damaged;
}

// Finite numbers that no rock, track, history or flag can hold: a
// temperature below absolute zero or far above any rock, a length or angle
// past its range, a depth or error of 1e30, flags and sample numbers past
// their few values, negative rates. A reader that only refuses what is no
// number takes them all.
const char* const kImpossibleValues[] = {"-600", "1e30", "-1e30", "40", "400", "7", "-100", "99999",
                                         "-5",   "5000", "1e6",   "50", "-1",  "2500", "101"};

// One field somewhere below line firstLine becomes such a value.
inline std::string withImpossibleValue(const std::string& text, Stream& rng, size_t firstLine)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() <= firstLine) return text;
    std::string& line = lines[firstLine + rng.below(lines.size() - firstLine)];
    const auto fields = fieldsOf(line);
    if (fields.empty()) return text;
    const auto [start, length] = fields[rng.below(fields.size())];
    line.replace(start, length, kImpossibleValues[rng.below(sizeof kImpossibleValues / sizeof kImpossibleValues[0])]);
    return joinLines(lines);
}

// Line ends and lengths that readers have got wrong, one kind a copy: every
// line end from line *line on a lone carriage return (as old Mac OS editors
// save text), or line *line grown to 2 MB, past the longest line any reader
// takes. *line (from 1) is where the reader must say the damage starts:
// always before the last line, so that a carriage return is never only the
// file's last byte, which may be half a CR LF.
inline std::string damageLineEnds(const std::string& text, Stream& rng, int* line)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() < 2) lines.resize(2, "1");
    const size_t at = rng.below(lines.size() - 1);
    *line = static_cast<int>(at) + 1;
    if (rng.below(2) == 0) {
        lines[at].assign(size_t(2) << 20, static_cast<char>('1' + rng.below(9)));
        return joinLines(lines);
    }
    std::string damaged;
    for (size_t i = 0; i < lines.size(); i++) damaged += lines[i] + (i >= at ? "\r" : "\n");
    return damaged;
}

// Puts at path what a reader may be given where a file belongs: "pipe" (a
// named pipe, which blocks an open with no writer), "folder", or "device" (a
// link to /dev/zero, which never ends). False when it cannot be made.
inline bool makeSpecialFile(const std::string& path, const std::string& kind)
{
    if (kind == "pipe") return ::mkfifo(path.c_str(), 0600) == 0;
    if (kind == "folder") return ::mkdir(path.c_str(), 0700) == 0;
    return ::symlink("/dev/zero", path.c_str()) == 0;
}

// What the reading layer says of such a file.
inline const char* specialFileRefusal(const std::string& kind)
{
    return kind == "folder" ? "is a directory, not a file" : "is not a regular file";
}

// The words printf gives a value that is not a number or is infinite. Text
// in double quotes is left out: a refusal quotes the field it refuses.
inline bool holdsNotANumber(const std::string& text, size_t* where)
{
    // A word of its own: a file name such as a temporary folder's random
    // "_NAN9kh" is no printed value.
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    bool quoted = false;
    for (size_t i = 0; i + 3 <= text.size(); i++) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == '\n') quoted = false;
        if (quoted) continue;
        const std::string word = text.substr(i, 3);
        if (word != "nan" && word != "inf" && word != "NaN" && word != "Inf" && word != "NAN" && word != "INF")
            continue;
        if ((i > 0 && isWordChar(text[i - 1])) || (i + 3 < text.size() && isWordChar(text[i + 3]))) continue;
        *where = i;
        return true;
    }
    return false;
}

}  // namespace damaged_text
