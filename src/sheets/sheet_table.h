#pragma once
// Spreadsheet operations shared by every data sheet. Each sheet keeps its own
// QTableWidget of Cell items and its data region (RowCount x ColumnCount); the
// sheets expose these operations under their own member names and decide how
// their setFormula reacts (recalculation, modified()), so the helpers here take
// the sheet's own placing step where an operation stores entries.

#include <QString>
#include <QStringList>
#include <QTableWidgetSelectionRange>
#include <functional>

class Cell;
class QLineEdit;
class QTableWidget;
class QWidget;

// Orders the rows of a block for a sort: up to three keys, each a column of
// the block (0 = its first column) or -1 when unused.
class SpreadsheetCompare
{
public:
    enum { KeyCount = 3 };
    int keys[KeyCount] = {-1, -1, -1};
    bool ascending[KeyCount] = {true, true, true};

    bool operator()(const QStringList &row1, const QStringList &row2) const;
};

namespace sheet {

using PlaceFormula = std::function<void(int row, int column, const QString &formula)>;

enum class Placed { Outside, Existing, Created };

// The item at (row, column) when it is a Cell; null for no item, a plain item,
// or a position outside the table.
Cell *cellAt(const QTableWidget *table, int row, int column);
QString formulaAt(const QTableWidget *table, int row, int column);
QString textAt(const QTableWidget *table, int row, int column);

// Stores the entry in the cell at (row, column), creating the cell when the
// position is empty or holds a plain item; the cell ends dirty.
Placed placeFormula(QTableWidget *table, int row, int column, const QString &formula);

QTableWidgetSelectionRange firstSelectedRange(const QTableWidget *table);
QString currentLocation(const QTableWidget *table);

// The selected block's entries, tab between cells, line feed between rows.
QString selectionText(const QTableWidget *table);
void copySelection(const QTableWidget *table);
// Deletes the items of every selected range; true when any item was selected.
bool deleteSelection(QTableWidget *table);

void markDirty(QTableWidget *table, int rowCount, int columnCount);

// Search over the data region for a displayed text containing str. On a match
// the position becomes current and true is returned; otherwise false.
bool findNext(QTableWidget *table, int rowCount, int columnCount, const QString &str,
              Qt::CaseSensitivity cs);
bool findPrevious(QTableWidget *table, int rowCount, int columnCount, const QString &str,
                  Qt::CaseSensitivity cs);

// Stable sort of the selected block's rows by entry text, written back through
// place; the caller clears the selection and reports the change.
void sortSelection(QTableWidget *table, const SpreadsheetCompare &compare, const PlaceFormula &place);

// Resets the table to the data region with letter headers and cell A1
// current, then shrinks it to one row of finalColumns.
void clearTable(QTableWidget *table, int rowCount, int columnCount, int finalColumns);

// Reads a sheet stream (records of quint16 row, quint16 column, QString
// formula, big-endian, Qt 4.3 stream): opens the file, runs clearSheet, then
// places each record. The table grows to hold every record, so nothing read is
// lost. Returns false with the reason in *error when the file cannot be opened
// (the table is then untouched) or when it ends inside a record (the records
// before that one are kept).
bool readStream(QTableWidget *table, const QString &fileName, const std::function<void()> &clearSheet,
                const PlaceFormula &place, QString *error);

// The warning shown when a sheet file cannot be read.
void warnCannotRead(QWidget *parent, const QString &title, const QString &fileName,
                    const QString &reason);

// A way out of the sheet (its "Return to ..." button, `way`) that would
// leave out values the user typed there and that are not complete enough to
// be taken (`typed`, each as "field value"): the user is asked first. True
// when they may go; false keeps the user on the sheet with them.
bool mayLeaveIncomplete(QWidget *sheet, const QString &way, const QStringList &typed);

// Replaces the first two lines of another sheet's working file by this
// sheet's header (name line, then X, Y and elevation line) and keeps the rest;
// a missing file gets the header alone. The file is replaced only once its new
// contents are written; one that cannot be read or written is left as it is.
void synchroniseHeader(const QString &fileName, const QString &header);
// Every other sheet's working file of the sample (counts, lengths, He,
// vitrinite) takes the header of the sheet whose file is ownFile; a missing
// one gets the header alone, unless onlyExisting. The zoning of the He
// analysis takes it only where it is written already: a sample without one
// gets none.
void carryHeaderToOtherSheets(const QString &ownFile, const QString &header, bool onlyExisting = false);

// The sample name and location (X, Y, Z) that another sheet's working file
// begins with: the first of `fileNames` that can be read and holds a name or
// a place, its place line read as readPlaceLine (place_line.h) reads it.
struct SheetTitle
{
    QString name;
    QString x, y, z;
};
bool readSheetTitle(const QStringList &fileNames, SheetTitle *title);
// Puts such a title into a sheet's name and location fields; false, with
// the fields unchanged, when no file has one.
bool showSheetTitle(const QStringList &fileNames, QLineEdit *name, QLineEdit *x, QLineEdit *y, QLineEdit *z);

// X and Y of a sheet take only decimal numbers as typed (no "nan" or "inf").
void acceptOnlyPlaceNumbers(QLineEdit *x, QLineEdit *y);
// The first of a sheet's X, Y and Z (named as their labels show them) that
// holds what the sheet cannot take, with the text and the bound; empty when
// each is empty or takes its text.
QString placeRefusal(const QLineEdit *x, const QLineEdit *y, const QLineEdit *z);

// What a file, a search or a solve brings for a field the user types in
// fills the field only when it is empty: a value typed there stays as
// typed. True when the field took the value brought.
bool fillEmptyField(QLineEdit *field, const QString &brought);
// True when the field holds a typed value other than `value` (the text read
// as the field reads it; one that reads as no number differs from every
// value): a file's value goes there only after the user agrees.
bool holdsOtherTypedNumber(const QLineEdit *field, double value);
// The program put this text into the field itself (a value the calibration
// search found, a zero a "No ... Data" save wrote for an empty field): until
// the field shows another text, the value is the program's, not the user's.
void markProgramValue(QLineEdit *field);
// The replace question's one test: true when the field holds a number the
// user gave (not the program's own) other than `value`. Only such values are
// named in the question as typed, and only they make it asked.
bool holdsOtherUserNumber(const QLineEdit *field, double value);

// The header lines a sheet writes: its name, then its place line
// (placeLine of place_line.h: X, Y and Z each as typed, an empty field empty,
// a text that is no number 0); each line ends with a line feed.
QString headerText(const QString &name, const QString &x, const QString &y, const QString &z);

// A working file of the sheets: MyDir + "/" + name.
QString workingFile(const QString &name);

// A number written with six significant digits (the shorter of fixed and
// exponent form), as the sheets' working files hold their numbers.
QString general(double v);
// A number field's text as a working file holds it: the text as typed
// (trimmed) when it reads as a number, so that the sheet shows it back at
// the precision typed; else the number it reads as, in general form (0 for
// no number).
QString numberAsTyped(const QString &text);

// The values of a line: tabs and runs of blanks separate them.
QStringList valueFields(const QString &line);

// A field of a working file as a number: decimal text only (no nan, inf or
// hexadecimal) and within single precision, as the sheets keep it.
bool readNumber(const QString &text, double *value);
// A field as a signed whole number of at most a billion in size, so that its
// magnitude (a sign marks a flag in these files) is a whole number too.
bool readWholeNumber(const QString &text, int *value);

// A working file's lines. Missing: no such file; Unreadable: it cannot be
// opened (the reason in *error); Read: *lines holds its lines.
enum class Reading { Missing, Unreadable, Read };
Reading readLines(const QString &fileName, QStringList *lines, QString *error);
// A sheet's working file to load: false for a missing file and, after the
// warning "Cannot write file" (the wording of every sheet's loader), for one
// that cannot be opened.
bool readWorkingFile(QWidget *parent, const QString &fileName, QStringList *lines);

// Loads a sheet's working file in two steps, so that a malformed file
// changes nothing: read parses the lines (false, with "line N: what" in
// *fault, refuses the whole file), then the caller shows what was parsed.
// Unnamed: the file begins with an empty line and holds nothing past its
// place line (the sheet takes its title from the other sheets instead);
// Refused: a warning named the file and line.
enum class Loading { Absent, Unnamed, Refused, Parsed };
Loading parseWorkingFile(QWidget *parent, const QString &fileName,
                         const std::function<bool(const QStringList &lines, QString *fault)> &read);

// Writes text to fileName through a save file, so that the file is replaced
// only once the whole text is written. On failure *error holds the reason.
bool saveText(const QString &fileName, const QByteArray &text, QString *error);

// A form opened from a sheet (a grain's zoning, its damage parameters)
// asks at Cancel, Escape and its close button before it drops values typed
// into it, as a sheet's close button does: true when nothing typed is
// unsaved or the user discards it; false keeps the form open with them.
bool mayDropFormInput(QWidget *form);

// A sheet whose working file could not be written comes back, with what the
// user typed, once the click that hid it is handled.
void showAgainOnceHandled(QWidget *sheetWindow);

} // namespace sheet
