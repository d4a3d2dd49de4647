#pragma once
// The text of a file another program wrote (a lab's count, length or well
// file, a HeFTy export), read in the encoding it was written in. Labs save
// these files from spreadsheets and old programs on every desktop, so:
// - a file that starts with a UTF-16 byte-order mark (little or big endian,
//   as Excel's "Unicode text" writes it) is UTF-16;
// - else a file that is valid UTF-8, with or without its byte-order mark,
//   is UTF-8;
// - else it is Windows-1252, as Excel and Notepad on Windows save "text"
//   (a µ or ° a single byte);
// and lines end with LF, CR LF, a lone CR (old Mac OS), LF CR or CR LF
// after further CRs (CR CR LF, CR CR CR LF) alike. What is no
// text all the same (a NUL byte, UTF-16 without its mark, a damaged UTF-16
// character, a line past TEXT_LINE_BYTE_LIMIT) is refused with its line.
// The files this system writes itself are read by text_reading.h's rules.

#include <cstddef>
#include <string>

struct OutsideText {
    std::string utf8;      // the text in UTF-8, every line ended by '\n' but perhaps the last
    const char* fault;     // why the bytes are no text (a TEXT_*_FAULT), or null
    int faultLine;         // the line, from 1, the fault stands on
    const char* encoding;  // "UTF-8", "Windows-1252", "UTF-16LE" or "UTF-16BE"
};

OutsideText DecodeOutsideText(const char* bytes, std::size_t length);

// The messages of the faults that only outside text has.
extern const char* const TEXT_UNMARKED_UTF16_FAULT;
extern const char* const TEXT_DAMAGED_UTF16_FAULT;
