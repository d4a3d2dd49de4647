#pragma once
// Text helpers shared by the sample settings dialog's files: the sheets and
// sample files separate fields by blanks or tabs, and numbers are shown fixed
// or in the six-digit general form of a text stream.

#include <cmath>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace samplesettings {

// Tabs and runs of blanks count as one separator; the ends are trimmed.
inline QStringList fieldsOf(const QString& line)
{
    return line.simplified().split(' ', Qt::SkipEmptyParts);
}

// Field i, or an empty text when the line is shorter.
inline QString field(const QStringList& fields, int i) { return i < fields.size() ? fields[i] : QString(); }

inline QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

inline QString general(double v) { return QString::number(v, 'g', 6); }

// A number as the sheet gave it, with all its digits and in its form (a
// zeta of 350.12345 is not cut to 350.123, a rho-d of 1234567 not written
// 1.23457e+06, one typed 1e6 not 1e+06, one typed 251.700 not 251.7): the
// count sheet's file holds the text typed; text that holds no number, in the
// six-digit general form.
inline QString numberAsGiven(const QString& text)
{
    bool ok = false;
    const QString given = text.trimmed();
    const double v = given.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return general(text.toFloat());
    return given;
}

// A count of tracks as the reader takes it: whole, with every digit (the
// count sheet's file may give it as 2000.000000).
inline QString wholeNumber(const QString& text)
{
    const double v = text.trimmed().toDouble();
    return std::isfinite(v) && std::fabs(v) < 9e15 ? QString::number(static_cast<long long>(std::llround(v))) : QStringLiteral("0");
}

// Annealing-model codes in the order of the dialog's annealing list: Ketcham
// et al 2007, Ketcham et al 1999, Laslett et al 1987, Tagami et 1998, Yamada
// et al 2007 long term and short term.
constexpr int kAnnealCodes[] = {105, 100, 102, 106, 107, 108};
constexpr int kAnnealCount = 6;

// List index of an annealing code, -1 for a code the list does not hold.
inline int annealIndexOfCode(int code)
{
    for (int i = 0; i < kAnnealCount; ++i)
        if (kAnnealCodes[i] == code) return i;
    return -1;
}

}  // namespace samplesettings
