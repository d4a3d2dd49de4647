#pragma once
// A data-sheet window built around one table of Cell items: the cell access,
// copy, cut, delete, find, sort and recalculation that every such sheet
// offers to the Edit menu, and the Copy and Paste keys inside the window.
// Every data sheet derives from it; each names its table with setTable and
// supplies its own paste and clear (and, where it differs, its own delete).
//
// setFormula here stores the entry and nothing more: no recalculation and no
// modified(), so a sheet that fills many cells repaints once at the end; a
// sheet that reacts to each entry overrides it.

#include "sheet_table.h"

#include <QDialog>
#include <QTableWidgetSelectionRange>
#include <QVector>

class Cell;
class QKeyEvent;
class QTableWidget;

class DataSheet : public QDialog
{
    Q_OBJECT

public:
    explicit DataSheet(QWidget *parent);
    ~DataSheet() override;

    bool eventFilter(QObject *object, QEvent *event) override;

    bool autoRecalculate() const { return autoRecalc; }
    Cell *cell(int row, int column) const;
    QString formula(int row, int column) const;
    QString text(int row, int column) const;
    virtual void setFormula(int row, int column, const QString &formula);
    QString currentLocation() const;
    QString currentFormula() const;
    QTableWidgetSelectionRange selectedRange() const;
    // Stable sort of the selected rows by entry text; the selection is cleared.
    void sort(const SpreadsheetCompare &compare);
    // Loads cells from a sheet stream; a warning titled "Spreadsheet" when
    // the file cannot be read. Every decimal comma becomes a point when
    // commasToPoints is set.
    bool readFile(const QString &fileName);

    // The region that recalculation and search visit.
    int RowCount = 0;
    int ColumnCount = 0;
    // The table has had the keyboard focus: the Copy and Paste keys act.
    bool InTableWidget = false;

signals:
    void modified();

public slots:
    void cut();
    void copy();
    virtual void Mypaste() = 0;
    virtual void del();
    void selectCurrentRow();
    void selectCurrentColumn();
    void recalculate();
    void setAutoRecalculate(bool recalc);
    void findNext(const QString &str, Qt::CaseSensitivity cs);
    void findPrevious(const QString &str, Qt::CaseSensitivity cs);
    void somethingChanged();

protected:
    // Names the sheet's table: typed entries become cells, and the window
    // watches the table's focus for the Copy and Paste keys.
    void setTable(QTableWidget *table);
    QTableWidget *table() const { return sheetTable; }
    // Empties the table and gives it rows x columns with letter headers.
    virtual void clear() = 0;
    void resetTable(int rows, int columns);
    // Leaving the sheet did not write its working file (the warning named
    // it): the sheet comes back, with what the user typed, once the click
    // that hid it is handled, and the sheet is not taken as done, so the
    // next sheets never read an old or missing file.
    // The way back wrote the working file: the sheet goes at once, as OK
    // does, so that nothing is typed into it after its values were taken
    // and before the main window turns to the sheet before it.
    void leaveByWayBack();
    void comeBackUnsaved();

    // The lines a paste places: the clipboard text cut at its line ends
    // (carriage return, line feed or both), up to the first empty line after
    // the first, with the number of values of the first line (tab-separated,
    // else blank-separated).
    struct PasteBlock
    {
        QStringList lines;
        int columns = 0;
    };
    static PasteBlock pasteBlock(const QString &text);
    // A block fits a single selected cell (its top left) or a selection of
    // exactly its size; otherwise the user is told and false returned.
    bool pasteAreaFits(const QTableWidgetSelectionRange &range, int rows, int columns);

    // What a paste did: the block's lines and width, and the non-empty fields that
    // had no column (past columnCount) or no row (past rowLimit).
    struct PastedBlock
    {
        int lines = 0;
        int width = 0; // fields of its widest line
        int leftOut = 0;
    };
    // Puts a pasted block (sheet::pastedFields) into the table from
    // (topRow, leftColumn), one column per field through setFormula
    // (placePastedFields): an empty field empties its cell, and the block's
    // width never changes what the columns hold. The caller tells the user
    // of fields left out (tellFieldsLeftOut).
    PastedBlock pasteBlockAt(const QVector<QStringList> &rows, int topRow, int leftColumn, int columnCount,
                             int rowLimit);
    void tellFieldsLeftOut(int leftOut, const QString &columnNames);
    // Sorts rows 0 .. rowCount - 1 by keyColumn, moving each row's entries
    // across columns 0 .. columnCount - 1 whole (sheet::sortRowsByColumn):
    // no value is written that was not a row's own, and empty keys go last.
    // Returns where each row came from (row r holds what row from[r] held).
    QVector<int> sortRowsBy(int keyColumn, int rowCount, int columnCount, bool ascending);
    // A click on the header of one of columns 0 .. columnCount - 1 sorts
    // rows 0 .. rowCount - 1 by it (sortRowsBy), ascending, and the next
    // click on the same header descending; a column without any text sorts
    // nothing. The sheet hears of it through rowsToBeSorted before and
    // rowsSorted after.
    void sortOnHeaderClicks(int columnCount, int rowCount);
    virtual void rowsToBeSorted() {}
    virtual void rowsSorted() {}
    // A cell still in its editor takes what was typed there, so that a
    // header click or a paste acts on the table the user sees.
    void commitOpenEditor();

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    bool autoRecalc = true;
    bool commasToPoints = false;

private:
    // Moves the keyboard on from the table for a Tab it would keep; true
    // when it did.
    bool leaveTableByTab(const QKeyEvent *key);
    void sortByHeader(int column);

    QTableWidget *sheetTable = nullptr;
    int headerSortColumns = 0, headerSortRows = 0;
    int lastSortColumn = -1;
    bool lastSortAscending = false;
};

// One row comparator for every sheet's sort.
using SpreadsheetCompareV = SpreadsheetCompare;
using SpreadsheetCompareH = SpreadsheetCompare;
