#include "cell.h"

#include <QRegularExpression>
#include <QTableWidget>

namespace {

// The error value of every failed evaluation: an invalid variant.
const QVariant Invalid;

const QChar EndMark(QChar::Null);

bool isNumber(const QVariant &v)
{
    return v.isValid() && v.type() == QVariant::Double;
}

// Applies one of + - * / to two values; anything but two numbers, or a
// division by exactly zero, gives the error value.
QVariant combine(const QVariant &a, QChar op, const QVariant &b)
{
    if (!isNumber(a) || !isNumber(b))
        return Invalid;
    const double x = a.toDouble();
    const double y = b.toDouble();
    switch (op.toLatin1()) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    case '/': return y == 0.0 ? Invalid : QVariant(x / y);
    default: return Invalid;
    }
}

// Plain entries: a number when the whole text reads as one, else the text.
QVariant plainEntryValue(const QString &entry)
{
    bool ok = false;
    const double d = entry.toDouble(&ok);
    if (ok)
        return d;
    return entry;
}

} // namespace

Cell::Cell()
    : QTableWidgetItem(QTableWidgetItem::Type), cacheIsDirty(true)
{
}

Cell::Cell(const Cell &other)
    : QTableWidgetItem(other), cachedValue(other.cachedValue), cacheIsDirty(other.cacheIsDirty)
{
}

Cell::~Cell() = default;

QTableWidgetItem *Cell::clone() const
{
    return new Cell(*this);
}

void Cell::setData(int role, const QVariant &value)
{
    // The cached value goes stale before the table hears of the change, so a
    // cellChanged handler that reads the cell sees the new entry.
    if (role == Qt::EditRole)
        setDirty();
    QTableWidgetItem::setData(role, value);
}

QVariant Cell::data(int role) const
{
    if (role == Qt::DisplayRole) {
        // A typed entry shows as typed (1.000 stays 1.000, not 1): what the
        // cell shows is what is saved and what a refusal quotes. Only a
        // formula shows its result.
        const QString entry = formula();
        if (!entry.startsWith(QLatin1Char('=')) && !entry.startsWith(QLatin1Char('\'')))
            return entry;
        const QVariant v = value();
        return v.isValid() ? QVariant(v.toString()) : QVariant(QStringLiteral("####"));
    }
    if (role == Qt::TextAlignmentRole) {
        const QVariant v = value();
        if (v.isValid() && v.type() == QVariant::String)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QTableWidgetItem::data(role);
}

void Cell::setFormula(const QString &formula)
{
    setData(Qt::EditRole, formula);
}

QString Cell::formula() const
{
    return data(Qt::EditRole).toString();
}

void Cell::setDirty()
{
    cacheIsDirty = true;
}

QVariant Cell::value() const
{
    if (!cacheIsDirty)
        return cachedValue;
    cacheIsDirty = false;

    const QString entry = formula();
    if (entry.startsWith(QLatin1Char('\''))) {
        cachedValue = entry.mid(1);
    } else if (entry.startsWith(QLatin1Char('='))) {
        // Invalid first, so that a reference cycle coming back here reads
        // the error value instead of recursing.
        cachedValue = Invalid;
        QString expr = entry.mid(1);
        expr.remove(QLatin1Char(' '));
        expr.append(EndMark);
        int pos = 0;
        const QVariant result = evalExpression(expr, pos);
        cachedValue = (expr[pos] == EndMark) ? result : Invalid;
    } else {
        cachedValue = plainEntryValue(entry);
    }
    return cachedValue;
}

QVariant Cell::evalExpression(const QString &str, int &pos) const
{
    QVariant result = evalTerm(str, pos);
    while (str[pos] != EndMark) {
        const QChar op = str[pos];
        if (op != QLatin1Char('+') && op != QLatin1Char('-'))
            return result;
        ++pos;
        const QVariant term = evalTerm(str, pos);
        result = combine(result, op, term);
    }
    return result;
}

QVariant Cell::evalTerm(const QString &str, int &pos) const
{
    QVariant result = evalFactor(str, pos);
    while (str[pos] != EndMark) {
        const QChar op = str[pos];
        if (op != QLatin1Char('*') && op != QLatin1Char('/'))
            return result;
        ++pos;
        const QVariant factor = evalFactor(str, pos);
        result = combine(result, op, factor);
    }
    return result;
}

QVariant Cell::evalFactor(const QString &str, int &pos) const
{
    bool negative = false;
    if (str[pos] == QLatin1Char('-')) {
        negative = true;
        ++pos;
    }

    QVariant result;
    if (str[pos] == QLatin1Char('(')) {
        ++pos;
        result = evalExpression(str, pos);
        if (str[pos] != QLatin1Char(')'))
            return Invalid; // pos stays at the end mark or the stray character
        ++pos;
    } else {
        static const QRegularExpression reference(QStringLiteral("^[A-Za-z][1-9][0-9]{0,2}$"));
        QString token;
        while (str[pos].isLetterOrNumber() || str[pos] == QLatin1Char('.')) {
            token += str[pos];
            ++pos;
        }
        if (reference.match(token).hasMatch()) {
            const int column = token[0].toUpper().unicode() - 'A';
            const int row = token.midRef(1).toInt() - 1;
            result = referencedValue(row, column);
        } else {
            bool ok = false;
            const double d = token.toDouble(&ok);
            result = ok ? QVariant(d) : Invalid;
        }
    }

    if (negative)
        return isNumber(result) ? QVariant(-result.toDouble()) : Invalid;
    return result;
}

QVariant Cell::referencedValue(int row, int column) const
{
    const QTableWidget *table = tableWidget();
    if (!table)
        return Invalid; // a loose cell has nothing to refer to
    if (row >= table->rowCount() || column >= table->columnCount())
        return 0.0;
    const QTableWidgetItem *item = table->item(row, column);
    if (!item)
        return 0.0;
    if (const Cell *c = dynamic_cast<const Cell *>(item))
        return c->value();
    // An item the view created itself: read its entry as a plain entry.
    return plainEntryValue(item->data(Qt::EditRole).toString());
}
