#pragma once
// Line reader of the small text files that come with a sample (luminescence,
// multi-domain argon, 4He/3He step heating, concentration profile): records of
// fields on content lines, numbers parsed strictly, and every complaint
// formatted as "<path>, line <n>: <what>" (or "<path>: <what>" when no line is
// to blame) into the caller's message buffer.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

constexpr int TEXT_LINE_BYTES = 4096;  // a line with its end and terminator
constexpr int TEXT_LINE_FIELDS = 16;   // fields kept of one line

// Separators and comment starts of the two layouts in use.
constexpr const char* TEXT_BLANKS = " \t\r\n\v\f";
constexpr const char* TEXT_BLANKS_AND_COMMAS = " \t\r\n\v\f,";

struct TextFile {
    FILE* fp = nullptr;
    const char* path = "";
    int line = 0;                       // number of the last line read (from 1)
    const char* separators = TEXT_BLANKS;
    const char* comments = "#";         // a record whose first field starts so is a comment
    char* message = nullptr;            // caller's buffer
    std::size_t messageSize = 0;
    int echo = 0;                       // 1: complaints are also printed to standard output
    char text[TEXT_LINE_BYTES];
    char* field[TEXT_LINE_FIELDS];      // the first fields of the record, inside text
    int count = 0;                      // fields of the record, also those past TEXT_LINE_FIELDS
    const char* openFault = nullptr;    // why TextOpen refused the file (a folder, a pipe, ...), or null
};

// Formats "<path>, line <line>: <what>" (line > 0) or "<path>: <what>" into
// message (echoed to standard output when echo); returns 1.
int TextComplain(char* message, std::size_t messageSize, int echo, const char* path, int line, const char* format,
                 ...);
int TextComplainV(char* message, std::size_t messageSize, int echo, const char* path, int line, const char* format,
                  va_list args);

// The same complaint about the file's current line; returns 1.
int TextFail(TextFile* tf, const char* format, ...);
// The same about line (0: about the file as a whole); returns 1.
int TextFailAt(TextFile* tf, int line, const char* format, ...);

// True when path names a directory. fopen opens a directory for reading on
// POSIX systems and the first read then fails, so a reader that does not ask
// would report a directory as an empty or truncated file.
bool PathIsDirectory(const char* path);
// The complaint about a directory given where a file belongs.
constexpr const char* TEXT_IS_DIRECTORY = "is a directory, not a file";

// Opens path for reading and clears the message; 0, or 1 when it cannot be
// opened (the message is then left to the caller: tf->openFault says why a
// folder, pipe, device or oversized file is refused, else errno tells why).
int TextOpen(TextFile* tf, const char* path, char* message, std::size_t messageSize, int echo);
void TextClose(TextFile* tf);

// Opens a file of blank-separated records with '!' and '#' comment lines whose
// complaints are also echoed to standard output; 0, or 1 with
// "<path>: cannot be opened" (or "<path>: is a directory, not a file") in message.
int TextOpenRecords(TextFile* tf, const char* path, char* message, std::size_t messageSize);

// Reads the next record: blank lines and comment lines are skipped, the
// fields of the record are split at the separators. 1: a record in
// field[0..min(count, TEXT_LINE_FIELDS)-1]; 0: end of file; -1: a line longer
// than the buffer (reported).
int TextNextRecord(TextFile* tf);

// Strict conversions: the whole text must be the number.
enum { TEXT_NUMBER = 0, TEXT_NOT_A_NUMBER = 1, TEXT_NOT_FINITE = 2 };
int TextParseNumber(const char* text, double* v);  // TEXT_NUMBER, or why not
bool TextParseInteger(const char* text, long* v);   // decimal, within long

// Field i (from 0) of the record as a number that is at least lo (above lo
// when loOpen); name tells it in the complaint, which counts fields from 1.
// 0, or 1 (reported).
int TextNumberField(TextFile* tf, int i, const char* name, double lo, bool loOpen, double* v);

// "<what>: <wanted> fields expected, <count> found" unless the record has
// exactly wanted fields; 0, or 1 (reported).
int TextExpectFields(TextFile* tf, int wanted, const char* what);

// ---- Companion tables: lines of numbers only ----------------------------------------
// Opens path with blanks and commas as separators and '#' as the comment
// start; 0, or 1 with "<path>: cannot open (<reason>)" (or "<path>: is a
// directory, not a file") in message.
int CompanionOpen(TextFile* tf, const char* path, char* message, std::size_t messageSize);

// Reads the next record and parses exactly count numbers (at most
// TEXT_LINE_FIELDS) into values; what names the line in complaints ("the
// header line" ...). 0, or 1 at the end of the file, on a field that is not
// a finite number, a line too long or a wrong number of fields.
int CompanionReadNumbers(TextFile* tf, double* values, int count, const char* what);

// Like CompanionReadNumbers for one value that must be a whole number in [lo, hi].
int CompanionReadInt(TextFile* tf, int* value, int lo, int hi, const char* what);

// Fails unless only blank or comment lines remain.
int CompanionExpectEnd(TextFile* tf);
