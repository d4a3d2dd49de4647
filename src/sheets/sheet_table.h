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

// Replaces the first two lines of another sheet's working file by this
// sheet's header (name line, then X, Y and elevation line) and keeps the rest;
// a missing file gets the header alone. The file is replaced only once its new
// contents are written; one that cannot be read or written is left as it is.
void synchroniseHeader(const QString &fileName, const QString &header);

} // namespace sheet
