#include "sheet_columns.h"

#include "bound_text.h"
#include "cell.h"
#include "personal_validators.h"
#include "text_file_bytes.h"
#include "text_reading.h"

#include <QObject>
#include <QRegularExpression>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

QString at(const Column &column, int row)
{
    return QObject::tr("row %1, %2").arg(row + 1).arg(column.name);
}

QString boundFault(const Column &column, int row, const QString &text, double value)
{
    const bool aboveLo = column.loIncluded ? value >= column.lo : value > column.lo;
    const bool belowHi = column.hiIncluded ? value <= column.hi : value < column.hi;
    if (aboveLo && belowHi)
        return QString();
    const int digits = DigitsToTellApart(value, aboveLo ? column.hi : column.lo);
    return QObject::tr("%1: %2 lies outside %3 to %4")
        .arg(at(column, row), text)
        .arg(column.lo, 0, 'g', digits)
        .arg(column.hi, 0, 'g', digits);
}

// A text that reads as no number is named with the bounds a number there
// keeps, so the user knows what to type instead.
QString notANumberFault(const Column &column, int row, const QString &text)
{
    const int digits = DigitsToTellApart(column.lo, column.hi);
    return QObject::tr("%1: \"%2\" is not a number from %3 to %4")
        .arg(at(column, row), text)
        .arg(column.lo, 0, 'g', digits)
        .arg(column.hi, 0, 'g', digits);
}

// Tracks counted are a whole number: a fraction is a slip, and a count
// grouped with points (5.000) would be read as a thousandth of the tracks.
QString countFault(const Column &column, int row, const QString &text, double value)
{
    const QByteArray written = text.toUtf8();
    if (CountWithThousandsPoints(written.constData()))
        return QString::fromStdString(ThousandsPointsRefusal(at(column, row).toUtf8().constData(),
                                                             written.constData()));
    if (std::floor(value) != value || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return QObject::tr("%1: %2 is no whole number of tracks").arg(at(column, row), text);
    return QString();
}

// A count is written in digits alone: "12.0" or "+12" is no way of writing
// tracks counted, and the point of "5000.000" may be a slip of a thousands
// separator. The digits the count would have are named.
QString digitsFault(const Column &column, int row, const QString &text, double value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(text).hasMatch())
        return QString();
    return QObject::tr("%1: %2 is not written in digits alone: write the tracks counted as %3")
        .arg(at(column, row), text)
        .arg(value, 0, 'f', 0);
}

QString emptyFault(const Column &column, int row)
{
    if (column.kind == ColumnKind::Count)
        return QObject::tr("%1: no count: type the tracks counted, or clear the row").arg(at(column, row));
    return QObject::tr("%1: empty: type a value, or clear the row").arg(at(column, row));
}

bool rowIsEmpty(const QStringList &cells, int columnCount)
{
    for (int c = 0; c < columnCount; ++c)
        if (!cells.value(c).trimmed().isEmpty())
            return false;
    return true;
}

// The one separator a tab-less block uses, or a null character for blanks.
QChar blockSeparator(const QStringList &lines)
{
    const QString all = lines.join(QLatin1Char('\n'));
    if (all.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    if (all.contains(QLatin1Char(';')))
        return QLatin1Char(';');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.contains(QRegularExpression(QStringLiteral("\\s"))))
            return QChar();
    }
    for (const QString &line : lines)
        if (line.count(QLatin1Char(',')) > 1 || (line.contains(QLatin1Char(',')) && line.contains(QLatin1Char('.'))))
            return QLatin1Char(',');
    return QChar();
}

QStringList splitLine(const QString &line, QChar separator, bool decimalCommas)
{
    QStringList fields;
    if (separator.isNull())
        fields = line.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    else
        fields = line.split(separator);
    for (QString &field : fields) {
        field = field.trimmed();
        if (separator != QLatin1Char(',') && decimalCommas)
            field.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    while (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

// A sort key: the number a text reads as, else the text itself.
struct SortKey
{
    bool empty = true;
    bool number = false;
    double value = 0.0;
    QString text;
};

SortKey sortKey(const QString &entry)
{
    SortKey key;
    key.text = entry.trimmed();
    key.empty = key.text.isEmpty();
    key.number = !key.empty && parseDecimalText(key.text, &key.value);
    return key;
}

bool keyBefore(const SortKey &a, const SortKey &b, bool ascending)
{
    // Numbers before texts, each in the order asked; empty keys never move
    // ahead of a key.
    if (a.number != b.number)
        return a.number;
    if (a.number)
        return ascending ? a.value < b.value : a.value > b.value;
    const int order = QString::localeAwareCompare(a.text, b.text);
    return ascending ? order < 0 : order > 0;
}

} // namespace

QString cellFault(const Column &column, int row, const QString &text, double *value)
{
    const QString written = text.trimmed();
    if (written.isEmpty())
        return column.required ? emptyFault(column, row) : QString();
    if (column.kind == ColumnKind::Text)
        return QString();
    // A comma in tracks counted may part thousands (1,234) or be a
    // decimal comma: either way it is no count, and the user is told why.
    if (column.kind == ColumnKind::Count && written.contains(QLatin1Char(',')))
        return QObject::tr("%1: %2 holds a comma: tracks counted are a whole number, written without a "
                           "thousands separator")
            .arg(at(column, row), written);
    double v = 0.0;
    if (!parseDecimalText(written, &v))
        return notANumberFault(column, row, written);
    QString fault = column.kind == ColumnKind::Count ? countFault(column, row, written, v) : QString();
    if (fault.isEmpty())
        fault = boundFault(column, row, written, v);
    if (fault.isEmpty() && column.kind == ColumnKind::Count)
        fault = digitsFault(column, row, written, v);
    if (fault.isEmpty() && value)
        *value = v;
    return fault;
}

Records readRecords(const QVector<QStringList> &rows, const QVector<Column> &columns)
{
    Records result;
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows[row];
        if (rowIsEmpty(cells, columns.size()))
            continue;
        Record record;
        record.row = row;
        QString fault;
        for (int c = 0; c < columns.size() && fault.isEmpty(); ++c) {
            Field field;
            field.text = cells.value(c).trimmed();
            field.present = !field.text.isEmpty();
            fault = cellFault(columns[c], row, field.text, &field.value);
            record.fields << field;
        }
        if (!fault.isEmpty()) {
            if (result.refusal.isEmpty())
                result.refusal = fault;
            ++result.refusedRows;
            continue;
        }
        result.records << record;
    }
    return result;
}

QVector<QStringList> rowTexts(const QTableWidget *table, int columnCount, int firstColumn, int rowCount)
{
    QVector<QStringList> rows;
    const int n = rowCount < 0 ? table->rowCount() : std::min(rowCount, table->rowCount());
    for (int row = 0; row < n; ++row) {
        QStringList cells;
        for (int c = 0; c < columnCount; ++c)
            cells << textAt(table, row, firstColumn + c);
        rows << cells;
    }
    return rows;
}

QString decimalCommaRead(const Column &column, const QString &text)
{
    return column.kind == ColumnKind::Decimal ? decimalPointText(text) : text;
}

bool pointTypedDecimalComma(QTableWidget *table, int row, int column, const QVector<Column> &columns,
                            int firstColumn)
{
    const int declared = column - firstColumn;
    Cell *c = cellAt(table, row, column);
    if (!c || declared < 0 || declared >= columns.size())
        return false;
    const QString entry = c->formula();
    if (entry.startsWith(QLatin1Char('=')))
        return false;
    const QString pointed = decimalCommaRead(columns[declared], entry);
    if (pointed == entry)
        return false;
    c->setFormula(pointed);
    return true;
}

Records readRecords(const QTableWidget *table, const QVector<Column> &columns, int firstColumn, int rowCount)
{
    QVector<QStringList> rows = rowTexts(table, columns.size(), firstColumn, rowCount);
    for (QStringList &cells : rows)
        for (int c = 0; c < cells.size() && c < columns.size(); ++c)
            cells[c] = decimalCommaRead(columns[c], cells[c]);
    return readRecords(rows, columns);
}

QVector<QStringList> pastedFields(const QString &clipboardText, bool decimalCommas)
{
    QString text = clipboardText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QChar separator = blockSeparator(lines);
    QVector<QStringList> rows;
    for (const QString &line : lines)
        rows << splitLine(line, separator, decimalCommas);
    return rows;
}

int pastedWidth(const QVector<QStringList> &rows)
{
    int width = 0;
    for (const QStringList &fields : rows)
        width = std::max(width, int(fields.size()));
    return width;
}

int placePastedFields(QTableWidget *table, const QVector<QStringList> &rows, int topRow, int leftColumn,
                      int columnCount, int rowLimit, const PlaceFormula &place)
{
    int leftOut = 0;
    // A line shorter than the block (its empty fields at the end dropped, or
    // an empty line) has empty fields up to the block's width: the cells
    // under them are emptied, as under any empty field.
    const int width = pastedWidth(rows);
    for (int i = 0; i < rows.size(); ++i) {
        const int row = topRow + i;
        for (int j = 0; j < width; ++j) {
            const QString field = rows[i].value(j);
            const int column = leftColumn + j;
            if (row >= rowLimit || column >= columnCount) {
                leftOut += field.isEmpty() ? 0 : 1;
                continue;
            }
            if (row >= table->rowCount())
                table->setRowCount(row + 1);
            if (field.isEmpty() && formulaAt(table, row, column).isEmpty())
                continue;
            place(row, column, field);
        }
    }
    return leftOut;
}

QVector<int> sortRowsByColumn(QTableWidget *table, int rowCount, int columnCount, int keyColumn, bool ascending,
                              const PlaceFormula &place)
{
    struct Row
    {
        QStringList entries;
        SortKey key;
        bool blank = true;
        int from = 0;
    };
    const int n = std::min(rowCount, table->rowCount());
    std::vector<Row> rows;
    for (int r = 0; r < n; ++r) {
        Row row;
        for (int c = 0; c < columnCount; ++c)
            row.entries << formulaAt(table, r, c);
        row.blank = rowIsEmpty(row.entries, columnCount);
        row.key = sortKey(textAt(table, r, keyColumn));
        row.from = r;
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [ascending](const Row &a, const Row &b) {
        if (a.blank != b.blank)
            return b.blank;
        if (a.key.empty != b.key.empty)
            return b.key.empty;
        return !a.key.empty && keyBefore(a.key, b.key, ascending);
    });
    QVector<int> from;
    for (int r = 0; r < n; ++r) {
        from << rows[r].from;
        for (int c = 0; c < columnCount; ++c)
            if (formulaAt(table, r, c) != rows[r].entries[c])
                place(r, c, rows[r].entries[c]);
    }
    return from;
}

} // namespace sheet
