#include "place_line.h"

#include "text_file_bytes.h"

namespace sheet {

namespace {
const int PlaceFields = 3;
}

QString placeLine(const QString &x, const QString &y, const QString &z)
{
    // As typed: every digit of a seven-digit northing stays. nan and inf are
    // no place: the run refuses a sample file that says them.
    const auto field = [](const QString &text) {
        const QString typed = text.trimmed();
        double v = 0.0;
        return typed.isEmpty() || parseDecimalText(typed, &v) ? typed : QStringLiteral("0");
    };
    return QStringList{field(x), field(y), field(z)}.join(QLatin1Char(' '));
}

QStringList readPlaceLine(const QString &line)
{
    QString blanks = line;
    blanks.replace(QLatin1Char('\t'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    QStringList fields = blanks.split(QLatin1Char(' '));
    if (fields.size() > PlaceFields)
        fields = blanks.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (fields.size() < PlaceFields)
        fields << QString();
    return fields.mid(0, PlaceFields);
}

QString samplePlaceLine(const QString &line)
{
    return readPlaceLine(line).join(QLatin1Char(' '));
}

QStringList missingPlaceFields(const QString &line)
{
    static const char *const names[PlaceFields] = {"X", "Y", "Z"};
    const QStringList fields = readPlaceLine(line);
    QStringList missing;
    for (int i = 0; i < PlaceFields; ++i)
        if (fields.at(i).trimmed().isEmpty())
            missing << QLatin1String(names[i]);
    return missing;
}

} // namespace sheet
