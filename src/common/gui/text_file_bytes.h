#pragma once
// The bytes of a text file that a window reads, checked once for every
// reader of both programs: a UTF-8 byte-order mark is passed over, UTF-16
// text, a NUL byte (which would cut a value short), lone carriage returns and
// an over-long line are refused with the line they stand on. Numbers then go through the same decimal-only parsing as the
// engines' readers (text_reading.h).

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

class QFile;

// Opens *file (its name set) for reading in mode, only when it is a regular
// file of a size a reader can take: a named pipe would hold the window until
// something writes into it, a device such as /dev/zero never ends, a folder
// reads as an empty file. A line longer than TEXT_LINE_BYTE_LIMIT is refused
// here too, so that no reader line by line spends time on it: the file is
// read up to it once, and left at its start. false with *problem saying why
// ("is a directory, not a file", "No such file or directory", "line 3: has
// a line longer than 1 MB ...").
bool openTextFileForReading(QFile *file, QString *problem, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// The same for a file a run wrote, which may be of any size; its reader
// caps the length of each line it reads.
bool openRunOutputForReading(QFile *file, QString *problem, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// Whether the run output at path was written in binary, whatever the
// session's output option is now: the sampler's binary records hold counts
// and values as 4- and 8-byte numbers, whose first record always holds a NUL
// byte, and no text output holds one. A file that cannot be opened or is
// empty reads alike either way: false.
bool runOutputWrittenBinary(const QString &path);

// A text quoted from a damaged file, as a message shows it: every character
// that does not print (bytes of a binary file among them) as "?", and at most
// `most` characters, a longer text cut with "...".
QString readableExcerpt(const QString &text, int most = 40);

// The whole file at path, opened as above; false with *problem.
bool readTextFile(const QString &path, QByteArray *content, QString *problem);

// The lines of the text file at path, read as above and checked as by
// checkTextFileBytes: line ends LF or CR LF, the last line end closing the
// last line. false with *problem: why the file cannot be opened, or
// "line <n>: <why>" for bytes that are no text.
bool readTextFileLines(const QString &path, QStringList *lines, QString *problem);

// The lines of content that checkTextFileBytes passed, split as above.
QStringList textLines(const QByteArray &content);

// Strips the byte-order mark from *content; true when the rest is text,
// else false with *problem "line <n>: <why>".
bool checkTextFileBytes(QByteArray *content, QString *problem);

// The lines of a file another program wrote (a lab's count, length or well
// file, a HeFTy export), decoded as outside_text.h tells: UTF-8, UTF-16
// with its mark or Windows-1252, lines ended by LF, CR LF or a lone CR, the
// last line end closing the last line. false with *problem "line <n>:
// <why>" for bytes that are no text.
bool decodeOutsideText(const QByteArray &content, QStringList *lines, QString *problem);

// The bytes of such a file, opened as openTextFileForReading opens it but
// for its long lines, which decodeOutsideText judges once it knows its line
// ends; false with *problem.
bool readOutsideTextBytes(const QString &path, QByteArray *content, QString *problem);

// The same for the file at path, read by readOutsideTextBytes and decoded;
// false with *problem.
bool readOutsideTextLines(const QString &path, QStringList *lines, QString *problem);

// text as a finite decimal number (no hexadecimal, "inf" or "nan"), blanks
// around it ignored; false when it is not one.
bool parseDecimalText(const QString &text, double *value);

// What a reader says of a file that lacks a line it needs ("zeta line"):
// the file's last line, which the reader reached looking for it, or, for a
// file without lines, that it has none (never a line 0). lineCount is the
// number of lines the file has.
QString missingLineFault(int lineCount, const QString &what);
