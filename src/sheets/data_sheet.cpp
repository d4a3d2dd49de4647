#include "data_sheet.h"
#include "window_teardown.h"

#include "cell.h"
#include "sheet_columns.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include <functional>

namespace {
// A Copy or Paste key press waits for its key release; one sheet has the
// keyboard at a time, so the sheets share the two flags.
bool foundCopy = false;
bool foundPaste = false;
} // namespace

DataSheet::DataSheet(QWidget *parent)
    : QDialog(parent)
{
}

// A cell still being edited commits its text when the window's children are
// destroyed, after the sheet's own members are gone: the sheet no longer
// takes that entry, nor any field's focus-out.
DataSheet::~DataSheet()
{
    if (sheetTable) sheetTable->blockSignals(true);
    detachChildrenFrom(this);
}

void DataSheet::setTable(QTableWidget *table)
{
    sheetTable = table;
    table->setItemPrototype(new Cell);
    table->installEventFilter(this);
    table->setMouseTracking(true);
    // Cells typed, pasted or imported into the shown sheet, and its fields,
    // are the user's until the sheet is saved or cancelled.
    unsaved_input::watch(this);
    unsaved_input::watchCells(this, table);
}

namespace {

int lastShown(int count, const std::function<bool(int)> &hidden)
{
    int last = count - 1;
    while (last > 0 && hidden(last))
        --last;
    return last;
}

} // namespace

// Tab moves through the table's cells; from its last cell (Shift+Tab: from
// its first), or from any cell with Ctrl held, it moves on to the sheet's
// next field. The table would otherwise take Tab round its cells for ever,
// and the keyboard never reach the fields and buttons after it.
bool DataSheet::leaveTableByTab(const QKeyEvent *key)
{
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const bool forward = key->key() == Qt::Key_Tab && !shift;
    const bool backward = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && shift);
    if (!forward && !backward)
        return false;
    const int row = sheetTable->currentRow(), column = sheetTable->currentColumn();
    const bool atEnd = forward
                           ? row == lastShown(sheetTable->rowCount(), [this](int r) { return sheetTable->isRowHidden(r); })
                                 && column == lastShown(sheetTable->columnCount(),
                                                        [this](int c) { return sheetTable->isColumnHidden(c); })
                           : row <= 0 && column <= 0;
    if (!atEnd && !(key->modifiers() & Qt::ControlModifier))
        return false;
    focusNextPrevChild(forward);
    return true;
}

bool DataSheet::eventFilter(QObject *object, QEvent *event)
{
    if (object == sheetTable && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (leaveTableByTab(key))
            return true;
        // The Delete key is Edit > Delete's shortcut, which the main
        // window does not hear while the sheet has the keyboard: the table
        // deletes as the menu does (a cell being edited keeps the key).
        if (key->matches(QKeySequence::Delete)) {
            del();
            return true;
        }
    }
    if (event->type() != QEvent::FocusIn)
        return false;
    InTableWidget = (object == sheetTable);
    return true;
}

// Only recorded: the standard dialog handling is left out, so that Escape
// does not close the sheet and Return does not press a default button.
void DataSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        foundCopy = true;
    else if (event->matches(QKeySequence::Paste))
        foundPaste = true;
}

void DataSheet::keyReleaseEvent(QKeyEvent *event)
{
    if (foundCopy && InTableWidget) {
        copy();
        foundCopy = false;
    } else if (foundPaste && InTableWidget) {
        Mypaste();
        foundPaste = false;
    } else if (event->matches(QKeySequence::Copy)) {
        foundCopy = false;
    } else if (event->matches(QKeySequence::Paste)) {
        foundPaste = false;
    }
}

Cell *DataSheet::cell(int row, int column) const
{
    return sheet::cellAt(sheetTable, row, column);
}

QString DataSheet::formula(int row, int column) const
{
    return sheet::formulaAt(sheetTable, row, column);
}

QString DataSheet::text(int row, int column) const
{
    return sheet::textAt(sheetTable, row, column);
}

void DataSheet::setFormula(int row, int column, const QString &formula)
{
    sheet::placeFormula(sheetTable, row, column, formula);
}

QString DataSheet::currentLocation() const
{
    return sheet::currentLocation(sheetTable);
}

QString DataSheet::currentFormula() const
{
    return formula(sheetTable->currentRow(), sheetTable->currentColumn());
}

QTableWidgetSelectionRange DataSheet::selectedRange() const
{
    return sheet::firstSelectedRange(sheetTable);
}

void DataSheet::sort(const SpreadsheetCompare &compare)
{
    sheet::sortSelection(sheetTable, compare,
                         [this](int row, int column, const QString &f) { setFormula(row, column, f); });
    sheetTable->clearSelection();
    somethingChanged();
}

bool DataSheet::readFile(const QString &fileName)
{
    QString error;
    const bool read = sheet::readStream(
        sheetTable, fileName, [this] { clear(); },
        [this](int row, int column, const QString &f) {
            setFormula(row, column, commasToPoints ? QString(f).replace(',', '.') : f);
        },
        &error);
    if (!read)
        sheet::warnCannotRead(this, QStringLiteral("Spreadsheet"), fileName, error);
    return read;
}

void DataSheet::resetTable(int rows, int columns)
{
    sheet::clearTable(sheetTable, rows, columns, columns);
    sheetTable->setRowCount(rows);
}

DataSheet::PasteBlock DataSheet::pasteBlock(const QString &text)
{
    PasteBlock block;
    if (text.isEmpty())
        return block;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList pieces = lines.split(QLatin1Char('\n'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0 && pieces[i].isEmpty())
            break;
        block.lines << pieces[i];
    }
    const QString &first = block.lines.first();
    block.columns = first.count(QLatin1Char('\t')) + 1;
    if (block.columns == 1)
        block.columns = first.count(QLatin1Char(' ')) + 1;
    return block;
}

bool DataSheet::pasteAreaFits(const QTableWidgetSelectionRange &range, int rows, int columns)
{
    if (range.rowCount() * range.columnCount() == 1)
        return true;
    if (range.rowCount() == rows && range.columnCount() == columns)
        return true;
    prompts().information(this, QStringLiteral("Spreadsheet"),
                          tr("The information cannot be pasted because the copy and paste areas aren't "
                             "the same size."));
    return false;
}

DataSheet::PastedBlock DataSheet::pasteBlockAt(const QVector<QStringList> &rows, int topRow, int leftColumn,
                                               int columnCount, int rowLimit)
{
    PastedBlock pasted;
    pasted.lines = rows.size();
    pasted.width = sheet::pastedWidth(rows);
    pasted.leftOut = sheet::placePastedFields(sheetTable, rows, std::max(topRow, 0), std::max(leftColumn, 0),
                                              columnCount, rowLimit,
                                              [this](int row, int column, const QString &f) { setFormula(row, column, f); });
    return pasted;
}

void DataSheet::tellFieldsLeftOut(int leftOut, const QString &columnNames)
{
    if (leftOut <= 0)
        return;
    prompts().information(this, windowTitle(),
                          tr("%n pasted value(s) had no place in this sheet (%1) and were left out.", nullptr, leftOut)
                              .arg(columnNames));
}

QVector<int> DataSheet::sortRowsBy(int keyColumn, int rowCount, int columnCount, bool ascending)
{
    return sheet::sortRowsByColumn(sheetTable, rowCount, columnCount, keyColumn, ascending,
                                   [this](int row, int column, const QString &f) { setFormula(row, column, f); });
}

void DataSheet::sortOnHeaderClicks(int columnCount, int rowCount)
{
    headerSortColumns = columnCount;
    headerSortRows = rowCount;
    connect(sheetTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataSheet::sortByHeader);
}

void DataSheet::sortByHeader(int column)
{
    commitOpenEditor();
    if (column < 0 || column >= headerSortColumns)
        return;
    bool anyText = false;
    for (int row = 0; row < headerSortRows && !anyText; ++row)
        anyText = !text(row, column).trimmed().isEmpty();
    if (!anyText)
        return;
    const bool ascending = column != lastSortColumn || !lastSortAscending;
    lastSortColumn = column;
    lastSortAscending = ascending;
    rowsToBeSorted();
    sortRowsBy(column, headerSortRows, headerSortColumns, ascending);
    sheetTable->horizontalHeader()->setSortIndicatorShown(true);
    sheetTable->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    rowsSorted();
    somethingChanged();
}

void DataSheet::commitOpenEditor()
{
    // The open editor stands in the view as the current cell's widget.
    QWidget *editor = sheetTable->indexWidget(sheetTable->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = sheetTable->itemDelegate(sheetTable->currentIndex());
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataSheet::cut()
{
    copy();
    del();
}

void DataSheet::copy()
{
    sheet::copySelection(sheetTable);
}

void DataSheet::del()
{
    if (sheet::deleteSelection(sheetTable))
        somethingChanged();
}

void DataSheet::selectCurrentRow()
{
    sheetTable->selectRow(sheetTable->currentRow());
}

void DataSheet::selectCurrentColumn()
{
    sheetTable->selectColumn(sheetTable->currentColumn());
}

void DataSheet::recalculate()
{
    sheet::markDirty(sheetTable, RowCount, ColumnCount);
}

void DataSheet::setAutoRecalculate(bool recalc)
{
    autoRecalc = recalc;
    if (autoRecalc)
        recalculate();
}

void DataSheet::findNext(const QString &str, Qt::CaseSensitivity cs)
{
    if (!sheet::findNext(sheetTable, RowCount, ColumnCount, str, cs))
        QApplication::beep();
}

void DataSheet::findPrevious(const QString &str, Qt::CaseSensitivity cs)
{
    if (!sheet::findPrevious(sheetTable, RowCount, ColumnCount, str, cs))
        QApplication::beep();
}

void DataSheet::leaveByWayBack()
{
    unsaved_input::markSaved(this);
    hide();
}

void DataSheet::comeBackUnsaved()
{
    unsaved_input::markUnsaved(this);
    sheet::showAgainOnceHandled(this);
}

void DataSheet::somethingChanged()
{
    if (autoRecalc)
        recalculate();
    emit modified();
}
