#include "personal_validators.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

#include "bound_text.h"

namespace {

bool isWholeNumberText(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text).hasMatch();
}

bool isDecimalText(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    return decimal.match(text).hasMatch();
}

// The decimals the value of decimal text needs: those after its point, less
// its exponent (1e-6 needs 6, 2.50e1 needs 1), trailing zeros not counted.
int decimalsNeeded(const QString &text)
{
    // A plain character search: every keystroke in a number field comes here.
    int e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        e = text.indexOf(QLatin1Char('E'));
    const QString mantissa = e < 0 ? text : text.left(e);
    const int exponent = e < 0 ? 0 : text.mid(e + 1).toInt();
    const int point = mantissa.indexOf(QLatin1Char('.'));
    QString fraction = point < 0 ? QString() : mantissa.mid(point + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return std::max(0, int(fraction.size()) - exponent);
}

double decimalValue(const QString &text)
{
    return QLocale::c().toDouble(text);
}

// A bound as the user would type it back, with the digits that tell it from
// the refused value.
QString boundText(double bound, double value)
{
    const double magnitude = std::fabs(bound);
    if (bound == std::floor(bound) && magnitude < 1e15)
        return QString::number(bound, 'f', 0);
    return QString::number(bound, 'g', DigitsToTellApart(value, bound));
}

// A whole number written with a separator between groups of three digits,
// the same one throughout ("5,000", "12.000", "1,000,000"): the only text a
// count field can propose a number for, the separators taken out.
bool isGroupedWholeNumberText(const QString &text)
{
    static const QRegularExpression grouped(
        QStringLiteral("^[+-]?[0-9]{1,3}(?:(,[0-9]{3})+|(\\.[0-9]{3})+)$"));
    return grouped.match(text).hasMatch();
}

// The text with its decimal commas as points, when that makes a number.
QString withDecimalPoint(const QString &text)
{
    const QString pointed = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    return isDecimalText(pointed) ? pointed : QString();
}

// Why a count field cannot take text that is no run of digits. Only a
// number grouped in thousands is proposed without its separators: "2,5" or
// "5000.5" are no count, and their digits run together ("25", "50005") would
// be ten times the number meant.
QString wholeNumberRefusal(const QString &text)
{
    if (isGroupedWholeNumberText(text))
        return QObject::tr("is not a whole number: a count takes digits only (%1)")
            .arg(QString(text).remove(QLatin1Char(',')).remove(QLatin1Char('.')));
    if (!withDecimalPoint(text).isEmpty())
        return QObject::tr("is not a whole number: a count takes digits only");
    return QObject::tr("is not a number");
}

// Why a number field cannot take text with a comma: a decimal comma is
// answered with the text as it reads with a point; anything else is no number.
QString commaRefusal(const QString &text)
{
    const QString pointed = withDecimalPoint(text);
    if (pointed.isEmpty())
        return QObject::tr("is not a number");
    return QObject::tr("has a decimal comma: type a decimal point (%1)").arg(pointed);
}

QString rangeRefusal(double value, double bottom, double top)
{
    if (value > top)
        return QObject::tr("is above %1").arg(boundText(top, value));
    if (value < bottom)
        return QObject::tr("is below %1").arg(boundText(bottom, value));
    return QString();
}

} // namespace

QPersonalDoubleValidator::QPersonalDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
}

QValidator::State QPersonalDoubleValidator::validate(QString &input, int &) const
{
    return refusal(input).isEmpty() ? Acceptable : Intermediate;
}

void QPersonalDoubleValidator::fixup(QString &) const
{
}

QString QPersonalDoubleValidator::refusal(const QString &typed) const
{
    const QString text = decimalCommaRead ? decimalPointText(typed) : typed;
    if (text.isEmpty())
        return tr("is empty");
    if (text.contains(QLatin1Char(',')))
        return commaRefusal(text);
    if (!isDecimalText(text))
        return tr("is not a number");
    const double value = decimalValue(text);
    if (!std::isfinite(value))
        return tr("is above %1").arg(boundText(top(), top()));
    const QString outside = rangeRefusal(value, bottom(), top());
    if (!outside.isEmpty())
        return outside;
    if (bottomExcluded && value <= bottom())
        return tr("is not above %1").arg(boundText(bottom(), value));
    if (decimalsNeeded(text) > decimals())
        return tr("has more than %1 decimals").arg(decimals());
    return QString();
}

QPersonalIntValidator::QPersonalIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State QPersonalIntValidator::validate(QString &input, int &) const
{
    return refusal(input).isEmpty() ? Acceptable : Intermediate;
}

void QPersonalIntValidator::fixup(QString &) const
{
}

QString QPersonalIntValidator::refusal(const QString &text) const
{
    if (text.isEmpty())
        return tr("is empty");
    if (!isWholeNumberText(text))
        return wholeNumberRefusal(text);
    return rangeRefusal(decimalValue(text), bottom(), top());
}

QString numberTextRefusal(const QValidator *validator, const QString &text, const QString &name)
{
    QString why;
    if (const auto *real = qobject_cast<const QPersonalDoubleValidator *>(validator))
        why = real->refusal(text);
    else if (const auto *whole = qobject_cast<const QPersonalIntValidator *>(validator))
        why = whole->refusal(text);
    if (why.isEmpty())
        return QString();
    if (text.isEmpty())
        return QObject::tr("%1 is empty").arg(name);
    return QObject::tr("%1 \"%2\" %3").arg(name, text, why);
}

QString numberFieldRefusal(const QLineEdit *field, const QString &name)
{
    return numberTextRefusal(field->validator(), field->text(), name);
}

QString decimalPointText(const QString &text)
{
    if (!text.contains(QLatin1Char(',')))
        return text;
    const QString pointed = withDecimalPoint(text);
    return pointed.isEmpty() ? text : pointed;
}

double numberFieldValue(const QLineEdit *field)
{
    const auto *real = qobject_cast<const QPersonalDoubleValidator *>(field->validator());
    const QString text = real && real->readsDecimalComma() ? decimalPointText(field->text()) : field->text();
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : std::nan("");
}

QString numberFieldText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString broughtFieldText(const QLineEdit *field, double value)
{
    const QString whole = numberFieldText(value);
    const QValidator *validator = field->validator();
    if (numberTextRefusal(validator, whole, QString()).isEmpty())
        return whole;
    const auto *real = qobject_cast<const QPersonalDoubleValidator *>(validator);
    if (!real)
        return QString();
    const QString rounded = numberFieldText(QString::number(value, 'f', real->decimals()).toDouble());
    const double kept = decimalValue(rounded);
    const double singlePrecision = std::ldexp(1.0, -24);
    if (std::fabs(kept - value) > singlePrecision * std::fabs(value)
        || !numberTextRefusal(validator, rounded, QString()).isEmpty())
        return QString();
    return rounded;
}
