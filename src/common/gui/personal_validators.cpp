#include "personal_validators.h"

#include <QLocale>

namespace {

QLocale neutralLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

// The value of text as typed, read with a decimal point and no group
// separators whatever the locale; text that is no number counts as 0.
double typedDouble(const QString &input)
{
    bool ok = false;
    const double value = neutralLocale().toDouble(input, &ok);
    return ok ? value : 0.0;
}

qlonglong typedInteger(const QString &input)
{
    bool ok = false;
    const qlonglong value = neutralLocale().toLongLong(input, &ok);
    return ok ? value : 0;
}

} // namespace

QPersonalDoubleValidator::QPersonalDoubleValidator(double bottom, double top, int decimals, QObject *parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{
}

QValidator::State QPersonalDoubleValidator::validate(QString &input, int &pos) const
{
    const State state = QDoubleValidator::validate(input, pos);
    if (state == Intermediate && typedDouble(input) > top())
        return Invalid;
    return state;
}

QPersonalIntValidator::QPersonalIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State QPersonalIntValidator::validate(QString &input, int &pos) const
{
    const State state = QIntValidator::validate(input, pos);
    if (state == Intermediate && top() < typedInteger(input))
        return Invalid;
    return state;
}
