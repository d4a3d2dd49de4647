#pragma once
// What every reader of a text file of either program refuses or passes over
// in the same way, so that no reader misreads a file silently:
// - a number is decimal text and nothing else: strtod would also take
//   hexadecimal ("0x10" as 16), "inf" and "nan";
// - a NUL byte would end a C string early and cut a number short (1200000 read
//   as 120000), so a file holding one is refused;
// - a UTF-8 byte-order mark is passed over; UTF-16 text (every other byte NUL
//   for plain characters) is refused with a word on how to save the file;
// - lone carriage returns as line ends would run every line into one, so
//   they are refused, told as such;
// - a line longer than any a file of either program holds (a damaged file,
//   or one that is no text) is refused where it starts, before the reader
//   spends time and memory on it;
// - only a regular file is opened: a pipe would hold the reader, a device
//   such as /dev/zero flood it, a folder read as an empty file.

#include <cstddef>
#include <cstdio>
#include <string>

enum DecimalParse { DECIMAL_NUMBER = 0, DECIMAL_NOT_A_NUMBER = 1, DECIMAL_NOT_FINITE = 2 };

// The whole text as a finite decimal number into *v: DECIMAL_NUMBER, or why
// not (*v is then left alone). A result that underflows reads as the nearest
// double.
int ParseDecimal(const char* text, double* v);

// The same for a whole number within long (a decimal point or exponent is
// refused); false when it is not one.
bool ParseDecimalInteger(const char* text, long* v);

// A count of tracks (Ns, Ni, Nd) written as 1 to 3 digits followed by
// groups of a point and three zeros ("5.000", "1.000.000"): a whole number
// the way a German desktop groups thousands, which read with a decimal
// point would count a thousandth of the tracks. Every reader of counts
// refuses it; "5000.000", "5.0" or "5.000000" are unambiguous and read.
bool CountWithThousandsPoints(const char* text);
// What a reader says of such a count field, without the file and line.
std::string ThousandsPointsRefusal(const char* what, const char* text);

// Bytes of a UTF-8 byte-order mark at the start of text (3), or 0.
std::size_t ByteOrderMarkLength(const char* text, std::size_t length);

// The longest line a reader takes, its LF not counted: a data or
// settings line holds some hundreds of bytes, the widest line a run writes
// (a sampled age for each of 10,000 grains) some hundreds of kilobytes.
constexpr std::size_t TEXT_LINE_BYTE_LIMIT = 1024 * 1024;

// Why bytes (a whole file, or one line of it) cannot be read as text ("holds
// UTF-16 text ...", "holds a NUL byte ...", "ends its lines with a lone
// carriage return ...", "has a line longer than 1 MB ..."), or null when they
// can. UTF-16 is told by the start of the file (startOfFile).
const char* TextBytesFault(const char* bytes, std::size_t length, bool startOfFile);

// The line, counted from 1, on which the fault that TextBytesFault gave for
// the same bytes stands: its first NUL byte, lone carriage return or
// over-long line; line 1 for UTF-16 text.
int TextFaultLine(const char* bytes, std::size_t length, const char* fault);

// Reads one line into *line, its '\n' kept, but stops once the line is past
// TEXT_LINE_BYTE_LIMIT, so that a damaged file is not read to its end into
// one line (TextBytesFault then refuses what was read). False at the end of
// the file.
bool ReadBoundedLine(std::FILE* fp, std::string* line);

// Reads one line, its '\n' kept, into text (size bytes with the
// terminator), the byte-order mark of line 1 passed over. 1: a line; 0: the
// end of the file; -1: a line that does not fit; -2: bytes that are not text
// (*fault says why).
int ReadTextLine(std::FILE* fp, char* text, std::size_t size, int lineNumber, const char** fault);

// The largest file a reader takes: far beyond any data or settings file of
// either program, yet a bound on what a mistaken choice can make a reader hold.
constexpr long long TEXT_FILE_BYTE_LIMIT = 64LL * 1024 * 1024;

// Opens path for reading, like open(2) with O_RDONLY, but only a regular file
// of at most TEXT_FILE_BYTE_LIMIT bytes: a named pipe would hold the program
// until something writes into it, a device such as /dev/zero never ends, and
// a folder reads as an empty file. Returns the descriptor; -1 with *fault
// saying why the file is refused, or -1 with *fault null when it cannot be
// opened at all (errno tells why: ENOENT, EACCES, ...). A folder also leaves
// errno at EISDIR.
int OpenTextFileDescriptor(const char* path, const char** fault);

// The same check without the size bound, for the files a run writes and its
// windows read back: their size follows the run's length, not a user's
// choice, yet a pipe or device in their place must not hold the window.
int OpenRegularFileDescriptor(const char* path, const char** fault);

// The same as a stream opened with mode ("r" or "rb").
std::FILE* OpenTextFile(const char* path, const char* mode, const char** fault);

// The same as a stream, for a file the run wrote itself (OpenRegularFileDescriptor).
std::FILE* OpenRegularFile(const char* path, const char* mode, const char** fault);

// The messages themselves, for readers that look at a byte at a time.
extern const char* const TEXT_UTF16_FAULT;
extern const char* const TEXT_NUL_FAULT;
extern const char* const TEXT_LONE_CR_FAULT;
extern const char* const TEXT_LONG_LINE_FAULT;
extern const char* const TEXT_FOLDER_FAULT;
extern const char* const TEXT_SPECIAL_FILE_FAULT;
extern const char* const TEXT_TOO_LARGE_FAULT;
