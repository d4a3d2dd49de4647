#include "sheet_table.h"
#include "place_line.h"

#include <QVariant>
#include "input_limits.h"
#include "ok_hint.h"
#include "personal_validators.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include "cell.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include "checked_save_file.h"
#include "text_file_bytes.h"
#include <QFileInfo>
#include <QMessageBox>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

bool SpreadsheetCompare::operator()(const QStringList &row1, const QStringList &row2) const
{
    for (int i = 0; i < KeyCount; ++i) {
        const int column = keys[i];
        if (column < 0 || column >= row1.size() || column >= row2.size())
            continue;
        if (row1[column] != row2[column])
            return ascending[i] ? row1[column] < row2[column] : row1[column] > row2[column];
    }
    return false;
}

namespace sheet {

namespace {

bool insideTable(const QTableWidget *table, int row, int column)
{
    return row >= 0 && column >= 0 && row < table->rowCount() && column < table->columnCount();
}

QString columnLetter(int column)
{
    return QString(QChar('A' + column));
}

void makeCurrent(QTableWidget *table, int row, int column)
{
    table->clearSelection();
    table->setCurrentCell(row, column);
    if (QWidget *w = table->window())
        w->activateWindow();
}

bool matches(const QTableWidget *table, int row, int column, const QString &str, Qt::CaseSensitivity cs)
{
    return textAt(table, row, column).contains(str, cs);
}

} // namespace

Cell *cellAt(const QTableWidget *table, int row, int column)
{
    if (!insideTable(table, row, column))
        return nullptr;
    return dynamic_cast<Cell *>(table->item(row, column));
}

QString formulaAt(const QTableWidget *table, int row, int column)
{
    if (!insideTable(table, row, column))
        return QString();
    if (const Cell *c = cellAt(table, row, column))
        return c->formula();
    if (const QTableWidgetItem *item = table->item(row, column))
        return item->data(Qt::EditRole).toString();
    return QString();
}

QString textAt(const QTableWidget *table, int row, int column)
{
    if (!insideTable(table, row, column))
        return QString();
    if (const QTableWidgetItem *item = table->item(row, column))
        return item->text();
    return QString();
}

Placed placeFormula(QTableWidget *table, int row, int column, const QString &formula)
{
    if (!insideTable(table, row, column))
        return Placed::Outside;
    if (Cell *c = cellAt(table, row, column)) {
        c->setFormula(formula);
        return Placed::Existing;
    }
    // An empty position, or a plain item the view created: put a cell there.
    Cell *c = new Cell;
    c->setFormula(formula);
    table->setItem(row, column, c);
    return Placed::Created;
}

QTableWidgetSelectionRange firstSelectedRange(const QTableWidget *table)
{
    const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
    if (ranges.isEmpty())
        return QTableWidgetSelectionRange();
    return ranges.first();
}

QString currentLocation(const QTableWidget *table)
{
    return columnLetter(table->currentColumn()) + QString::number(table->currentRow() + 1);
}

QString selectionText(const QTableWidget *table)
{
    const QTableWidgetSelectionRange range = firstSelectedRange(table);
    QStringList rows;
    for (int i = 0; i < range.rowCount(); ++i) {
        QStringList entries;
        for (int j = 0; j < range.columnCount(); ++j)
            entries << formulaAt(table, range.topRow() + i, range.leftColumn() + j);
        rows << entries.join(QLatin1Char('\t'));
    }
    return rows.join(QLatin1Char('\n'));
}

void copySelection(const QTableWidget *table)
{
    QApplication::clipboard()->setText(selectionText(table), QClipboard::Clipboard);
}

bool deleteSelection(QTableWidget *table)
{
    const QList<QTableWidgetItem *> items = table->selectedItems();
    for (QTableWidgetItem *item : items)
        delete item; // the table forgets a deleted item's position
    return !items.isEmpty();
}

void markDirty(QTableWidget *table, int rowCount, int columnCount)
{
    for (int row = 0; row < rowCount; ++row)
        for (int column = 0; column < columnCount; ++column)
            if (Cell *c = cellAt(table, row, column))
                c->setDirty();
    table->viewport()->update();
}

bool findNext(QTableWidget *table, int rowCount, int columnCount, const QString &str,
              Qt::CaseSensitivity cs)
{
    int row = table->currentRow();
    int column = table->currentColumn() + 1;
    if (row < 0)
        row = 0;
    while (row < rowCount) {
        while (column < columnCount) {
            if (matches(table, row, column, str, cs)) {
                makeCurrent(table, row, column);
                return true;
            }
            ++column;
        }
        column = 0;
        ++row;
    }
    return false;
}

bool findPrevious(QTableWidget *table, int rowCount, int columnCount, const QString &str,
                  Qt::CaseSensitivity cs)
{
    int row = std::min(table->currentRow(), rowCount - 1);
    int column = table->currentColumn() - 1;
    if (table->currentRow() >= rowCount)
        column = columnCount - 1;
    while (row >= 0) {
        column = std::min(column, columnCount - 1);
        while (column >= 0) {
            if (matches(table, row, column, str, cs)) {
                makeCurrent(table, row, column);
                return true;
            }
            --column;
        }
        column = columnCount - 1;
        --row;
    }
    return false;
}

void sortSelection(QTableWidget *table, const SpreadsheetCompare &compare, const PlaceFormula &place)
{
    const QTableWidgetSelectionRange range = firstSelectedRange(table);
    std::vector<QStringList> rows;
    for (int i = 0; i < range.rowCount(); ++i) {
        QStringList row;
        for (int j = 0; j < range.columnCount(); ++j)
            row << formulaAt(table, range.topRow() + i, range.leftColumn() + j);
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), compare);
    for (int i = 0; i < range.rowCount(); ++i)
        for (int j = 0; j < range.columnCount(); ++j)
            place(range.topRow() + i, range.leftColumn() + j, rows[i][j]);
}

void clearTable(QTableWidget *table, int rowCount, int columnCount, int finalColumns)
{
    table->setRowCount(std::max(rowCount, 0));
    table->setColumnCount(std::max(columnCount, 0));
    for (int i = 0; i < columnCount; ++i)
        table->setHorizontalHeaderItem(i, new QTableWidgetItem(columnLetter(i)));
    table->setCurrentCell(0, 0);
    table->setRowCount(1);
    table->setColumnCount(finalColumns);
}

bool readStream(QTableWidget *table, const QString &fileName, const std::function<void()> &clearSheet,
                const PlaceFormula &place, QString *error)
{
    QFile file(fileName);
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_4_3);
    clearSheet();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool complete = true;
    int record = 0;
    while (!in.atEnd()) {
        quint16 row = 0;
        quint16 column = 0;
        QString formula;
        in >> row >> column >> formula;
        ++record;
        if (in.status() != QDataStream::Ok) {
            if (error)
                *error = QStringLiteral("record %1 is incomplete").arg(record);
            complete = false;
            break;
        }
        // Grow the table so that every record finds its position.
        if (row >= table->rowCount())
            table->setRowCount(row + 1);
        if (column >= table->columnCount())
            table->setColumnCount(column + 1);
        place(row, column, formula);
    }
    QApplication::restoreOverrideCursor();
    return complete;
}

void warnCannotRead(QWidget *parent, const QString &title, const QString &fileName,
                    const QString &reason)
{
    prompts().warning(parent, title,
                         QStringLiteral("Cannot read file %1:\n%2.").arg(fileName, reason));
}

void synchroniseHeader(const QString &fileName, const QString &header)
{
    QStringList rest;
    QString why;
    // A file that cannot be read is left as it is rather than replaced by
    // a header alone.
    if (readLines(fileName, &rest, &why) == Reading::Unreadable)
        return;
    rest = rest.mid(2);
    CheckedSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return;
    QByteArray bytes = header.toUtf8();
    for (const QString &line : rest)
        bytes += line.toUtf8() + '\n';
    out.write(bytes);
    out.commit();
}

namespace {

// Some field of the place is a number other than zero: a place (an empty
// one is written as empty fields, or as zeros by older files).
bool holdsNonZero(const QStringList &place)
{
    for (const QString &field : place) {
        bool number = false;
        const double value = field.toDouble(&number);
        if (number && value != 0.0)
            return true;
    }
    return false;
}

} // namespace

bool readSheetTitle(const QStringList &fileNames, SheetTitle *title)
{
    for (const QString &fileName : fileNames) {
        QStringList lines;
        QString why;
        if (readLines(fileName, &lines, &why) != Reading::Read)
            continue;
        const QString first = lines.value(0);
        const QStringList fields = readPlaceLine(lines.value(1));
        // A place typed without a name is the sample's too: the next sheet
        // shows it, or its own empty fields would be written over it.
        if (first.isEmpty() && !holdsNonZero(fields))
            continue;
        title->name = first;
        title->x = fields.value(0);
        title->y = fields.value(1);
        title->z = fields.value(2);
        return true;
    }
    return false;
}

bool showSheetTitle(const QStringList &fileNames, QLineEdit *name, QLineEdit *x, QLineEdit *y, QLineEdit *z)
{
    SheetTitle title;
    if (!readSheetTitle(fileNames, &title))
        return false;
    name->setText(title.name);
    x->setText(title.x);
    y->setText(title.y);
    z->setText(title.z);
    return true;
}

void acceptOnlyPlaceNumbers(QLineEdit *x, QLineEdit *y)
{
    for (QLineEdit *field : {x, y})
        field->setValidator(new QPersonalDoubleValidator(-LARGEST_STORED_VALUE, LARGEST_STORED_VALUE, 10, field));
}

QString placeRefusal(const QLineEdit *x, const QLineEdit *y, const QLineEdit *z)
{
    return firstFieldRefusal({{x, QObject::tr("X")}, {y, QObject::tr("Y")}, {z, QObject::tr("Z")}}, true);
}

bool fillEmptyField(QLineEdit *field, const QString &brought)
{
    if (!field->text().trimmed().isEmpty())
        return false;
    field->setText(brought);
    return true;
}

bool holdsOtherTypedNumber(const QLineEdit *field, double value)
{
    if (field->text().trimmed().isEmpty())
        return false;
    const double typed = numberFieldValue(field);
    if (!std::isfinite(typed))
        return true;
    return std::fabs(typed - value) > 1e-9 * std::max(std::fabs(typed), std::fabs(value));
}

namespace {
const char programTextProperty[] = "programText";
}

void markProgramValue(QLineEdit *field)
{
    field->setProperty(programTextProperty, field->text());
}

bool holdsOtherUserNumber(const QLineEdit *field, double value)
{
    const QVariant program = field->property(programTextProperty);
    if (program.isValid() && program.toString() == field->text())
        return false;
    return holdsOtherTypedNumber(field, value);
}

QString headerText(const QString &name, const QString &x, const QString &y, const QString &z)
{
    return name + QLatin1Char('\n') + placeLine(x, y, z) + QLatin1Char('\n');
}

void carryHeaderToOtherSheets(const QString &ownFile, const QString &header, bool onlyExisting)
{
    for (const char *other : {"MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt", "MCMCVR.txt", "MCMCHeZ.txt"}) {
        const QString fileName = workingFile(QLatin1String(other));
        const bool mayMake = !onlyExisting && QLatin1String(other) != QLatin1String("MCMCHeZ.txt");
        if (QLatin1String(other) != ownFile && (mayMake || QFile::exists(fileName)))
            synchroniseHeader(fileName, header);
    }
}

QString workingFile(const QString &name)
{
    return MyDir + QLatin1Char('/') + name;
}

QString general(double v)
{
    return QString::number(v, 'g', 6);
}

QString numberAsTyped(const QString &text)
{
    double value = 0;
    if (readNumber(text, &value))
        return text.trimmed();
    return general(text.toFloat());
}

QStringList valueFields(const QString &line)
{
    QString text = line;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool readNumber(const QString &text, double *value)
{
    double v = 0;
    if (!parseDecimalText(text, &v) || std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    *value = v;
    return true;
}

bool readWholeNumber(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < -1000000000 || v > 1000000000)
        return false;
    *value = v;
    return true;
}

Reading readLines(const QString &fileName, QStringList *lines, QString *error)
{
    if (!QFileInfo(fileName).exists())
        return Reading::Missing;
    return readTextFileLines(fileName, lines, error) ? Reading::Read : Reading::Unreadable;
}

bool readWorkingFile(QWidget *parent, const QString &fileName, QStringList *lines)
{
    QString error;
    const Reading reading = readLines(fileName, lines, &error);
    if (reading == Reading::Unreadable)
        prompts().warning(parent, QStringLiteral("Corvane"),
                          QStringLiteral("Cannot read file %1:\n%2.").arg(fileName, error));
    return reading == Reading::Read;
}

Loading parseWorkingFile(QWidget *parent, const QString &fileName,
                         const std::function<bool(const QStringList &lines, QString *fault)> &read)
{
    QStringList lines;
    if (!readWorkingFile(parent, fileName, &lines))
        return Loading::Absent;
    // A file without a name holding nothing past its place line is a sheet
    // never filled in; one that holds more is read, its name left empty:
    // what was saved without a name comes back.
    bool heldPastPlace = false;
    for (int k = 2; k < lines.size() && !heldPastPlace; ++k)
        heldPastPlace = !lines[k].trimmed().isEmpty();
    if (lines.value(0).isEmpty() && !heldPastPlace)
        return Loading::Unnamed;
    QString fault;
    if (!read(lines, &fault)) {
        prompts().warning(parent, QStringLiteral("Corvane"),
                          QStringLiteral("Cannot read file %1:\n%2.").arg(fileName, fault));
        return Loading::Refused;
    }
    return Loading::Parsed;
}

bool saveText(const QString &fileName, const QByteArray &text, QString *error)
{
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void showAgainOnceHandled(QWidget *sheetWindow)
{
    QMetaObject::invokeMethod(
        sheetWindow,
        [sheetWindow] {
            sheetWindow->show();
            sheetWindow->raise();
            sheetWindow->activateWindow();
        },
        Qt::QueuedConnection);
}

bool mayDropFormInput(QWidget *form)
{
    if (!unsaved_input::holdsUnsavedInput(form))
        return true;
    return unsaved_input::agreesToDrop(form, form->windowTitle(), {form}, {},
                                       QObject::tr("Closing \"%1\"").arg(form->windowTitle()),
                                       QObject::tr("close it"));
}

bool mayLeaveIncomplete(QWidget *sheet, const QString &way, const QStringList &typed)
{
    if (typed.isEmpty())
        return true;
    const QString question =
        QObject::tr("What is typed on \"%1\" is not complete, so \"%2\" would leave it out: %3.\n\n"
                    "Leave it out? (Cancel keeps it on the sheet to complete.)")
            .arg(sheet->windowTitle(), QString(way).remove(QLatin1Char('&')), typed.join(QStringLiteral(", ")));
    return prompts().question(sheet, QStringLiteral("Corvane"), question, QMessageBox::Discard | QMessageBox::Cancel,
                              QMessageBox::Cancel)
           == QMessageBox::Discard;
}

} // namespace sheet
