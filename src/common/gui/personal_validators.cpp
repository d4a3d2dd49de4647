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
    const int e = text.indexOf(QRegularExpression(QStringLiteral("[eE]")));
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

QString commaRefusal(const QString &text, bool whole)
{
    if (whole)
        return QObject::tr("is not a whole number: a count takes digits only (%1)")
            .arg(QString(text).remove(QLatin1Char(',')).remove(QLatin1Char('.')));
    return QObject::tr("has a decimal comma: type a decimal point (%1)")
        .arg(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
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

QString QPersonalDoubleValidator::refusal(const QString &text) const
{
    if (text.isEmpty())
        return tr("is empty");
    if (text.contains(QLatin1Char(',')))
        return commaRefusal(text, false);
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
    if (text.contains(QLatin1Char(',')) || (text.contains(QLatin1Char('.')) && isDecimalText(text)))
        return commaRefusal(text, true);
    if (!isWholeNumberText(text))
        return isDecimalText(text) ? tr("is not a whole number: a count takes digits only") : tr("is not a number");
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

QString numberFieldText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 0);
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}
