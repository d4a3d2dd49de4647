#pragma once
// The one rule every data sheet's table follows. A sheet declares its columns
// once (name as its header shows it, kind, bounds, required or optional);
// readRecords turns the table's texts into records, and the sheet's
// statistics, plots, working file, OK and hint take those records only. A row
// whose declared cells are all empty is no record; any other row is a record
// that reads or is refused naming its row, column and text: nothing typed is
// dropped or turned into another number on the way.
//
// Pasting, sorting and deleting go through the same layer: a paste puts each
// field of a block into its own column (an empty field stays an empty cell),
// and a sort moves whole rows' texts, never writing a value.

#include "sheet_table.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace sheet {

enum class ColumnKind {
    Count,    // tracks counted: digits only (blanks at the ends aside), a whole number within the bounds
    Decimal,  // a finite decimal number within the bounds
    Text      // any text; never refused
};

struct Column
{
    QString name;  // as the header shows it: refusals name it
    ColumnKind kind = ColumnKind::Decimal;
    double lo = 0.0, hi = 0.0;
    bool loIncluded = true, hiIncluded = true;
    bool required = false;  // a record must have it
};

// The value of one cell of a record.
struct Field
{
    QString text;          // as typed, blanks at the ends removed
    bool present = false;  // the cell holds text
    double value = 0.0;    // its number (Count, Decimal) when present
};

struct Record
{
    int row = 0;  // the table row, from 0
    QVector<Field> fields;  // one per declared column

    bool has(int column) const { return fields.value(column).present; }
    double value(int column) const { return fields.value(column).value; }
};

struct Records
{
    QVector<Record> records;  // the rows that read, in table order
    QString refusal;          // the first refused cell ("row 2, Ni: ..."), or empty
    int refusedRows = 0;      // rows with text that do not read

    bool ok() const { return refusal.isEmpty(); }
};

// Why text cannot stand in a cell of column (named "row R, <name>"), or empty
// when it can; *value receives its number. An empty text is refused only when
// the column is required.
QString cellFault(const Column &column, int row, const QString &text, double *value);

// A cell's text as its column reads it: in a decimal column a decimal comma
// (14,2) is read as the decimal point it stands for, whatever the sheet, as
// a paste from a spreadsheet of any locale means it; a count keeps its comma,
// to be refused as no count, and a text column keeps its text.
QString decimalCommaRead(const Column &column, const QString &text);

// A cell typed with a decimal comma in a decimal column of the table (declared
// column c at table column firstColumn + c) takes the point it stands for, as
// the count sheet's cells do: the cell then shows, and every writer saves,
// the number as it is read. True when the cell was rewritten; its change
// has then been reported again, with the point.
bool pointTypedDecimalComma(QTableWidget *table, int row, int column, const QVector<Column> &columns,
                            int firstColumn = 0);

// The records of a table given as its rows' cell texts, column by column as
// declared (a row shorter than the declaration has empty cells there).
Records readRecords(const QVector<QStringList> &rows, const QVector<Column> &columns);
// The same for a table's cells: rows 0 .. rowCount - 1 (the whole table when
// rowCount is negative), declared column c read from table column
// firstColumn + c; a cell shows its entry as typed (a formula its value),
// and is read by decimalCommaRead.
Records readRecords(const QTableWidget *table, const QVector<Column> &columns, int firstColumn = 0,
                    int rowCount = -1);
QVector<QStringList> rowTexts(const QTableWidget *table, int columnCount, int firstColumn = 0,
                              int rowCount = -1);

// A pasted block's fields, line by line. Lines end at carriage returns, line
// feeds or both; empty lines at the end are dropped (an empty line inside the
// block is a row of no fields). Fields are separated by tabs when the block
// has any; otherwise by semicolons when it has any; otherwise by runs of
// blanks; a block of none of these is separated by commas when a line holds
// more than one comma or a comma beside a point (12,30,1.5), else a comma is
// a decimal comma. Decimal commas become points, as a paste from a
// spreadsheet in any locale means them, unless decimalCommas is false (the
// caller then reads each field's commas as its column takes them); an empty
// field stays empty, and empty fields at a line's end are dropped.
QVector<QStringList> pastedFields(const QString &clipboardText, bool decimalCommas = true);

// The widest line of a pasted block, in fields.
int pastedWidth(const QVector<QStringList> &rows);

// Puts a pasted block into the table from (topRow, leftColumn) through place
// (the sheet's own entry step), each field in its column: an empty field
// empties its cell, and so does a line shorter than the block where the
// block has fields. Fields past columnCount have no column and are not
// placed; rows past rowLimit are not placed either; the table grows rows as
// needed. Returns the number of non-empty fields left out (the caller says
// so).
int placePastedFields(QTableWidget *table, const QVector<QStringList> &rows, int topRow, int leftColumn,
                      int columnCount, int rowLimit, const PlaceFormula &place);

// Sorts rows 0 .. rowCount - 1 by the number in keyColumn (its text where it
// does not read), moving each row's entries across columns 0 ..
// columnCount - 1 whole through place. Rows with an empty key keep their
// order after those with one; rows with no text at all go last. Nothing is
// written but the rows' own entries, and only where a row moved. Returns
// where each row came from: row r now holds what row from[r] held.
QVector<int> sortRowsByColumn(QTableWidget *table, int rowCount, int columnCount, int keyColumn, bool ascending,
                              const PlaceFormula &place);

} // namespace sheet
