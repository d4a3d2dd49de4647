#include "thermalhistoryprior.h"
#include "text_file_bytes.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cmath>

namespace {

// Blanks and tabs in any run separate fields, as the sampler's reader sees them.
QStringList splitFields(const QString &line)
{
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value);
}

QString lineError(int lineNumber, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(lineNumber).arg(what);
}

// Reads the file's lines one by one and tells where a line is missing or wrong.
class PriorLineReader
{
public:
    explicit PriorLineReader(QFile &file) : in_(&file) {}

    // The fields of the next line; false with *error set when the file ends.
    bool next(const QString &whatIsExpected, QStringList &fields, QString *error)
    {
        ++lineNumber_;
        if (in_.atEnd()) {
            *error = lineError(lineNumber_, QStringLiteral("the file ends where %1 was expected").arg(whatIsExpected));
            return false;
        }
        fields = splitFields(in_.readLine());
        return true;
    }

    // Checks that every field is a number and that there are as many as allowed.
    bool check(const QStringList &fields, const QVector<int> &allowedCounts, const QString &what, QString *error) const
    {
        if (!allowedCounts.contains(fields.size())) {
            QStringList counts;
            for (int n : allowedCounts) counts << QString::number(n);
            *error = lineError(lineNumber_, QStringLiteral("%1 needs %2 numbers, found %3")
                                                .arg(what, counts.join(QStringLiteral(" or ")))
                                                .arg(fields.size()));
            return false;
        }
        for (const QString &field : fields) {
            if (!isNumber(field)) {
                *error = lineError(lineNumber_, QStringLiteral("\"%1\" in %2 is not a number").arg(field, what));
                return false;
            }
        }
        return true;
    }

    bool take(const QVector<int> &allowedCounts, const QString &what, QStringList &fields, QString *error)
    {
        return next(what, fields, error) && check(fields, allowedCounts, what, error);
    }

    int lineNumber() const { return lineNumber_; }

private:
    QTextStream in_;
    int lineNumber_ = 0;
};

bool readCount(PriorLineReader &reader, int &count, QString *error)
{
    QStringList fields;
    const QString what = QStringLiteral("the count of box lines");
    if (!reader.take({1}, what, fields, error)) return false;
    bool ok = false;
    count = fields.first().toInt(&ok);
    if (!ok || count < PRIOR_MIN_COUNT || count > PRIOR_MAX_COUNT) {
        *error = lineError(reader.lineNumber(), QStringLiteral("%1 must be a whole number from %2 to %3, found \"%4\"")
                                                    .arg(what)
                                                    .arg(PRIOR_MIN_COUNT)
                                                    .arg(PRIOR_MAX_COUNT)
                                                    .arg(fields.first()));
        return false;
    }
    return true;
}

} // namespace

PriorRead readPriorFile(const QString &path, PriorFileContents &contents, QString *error)
{
    QFile file(path);
    QString why;
    if (path.isEmpty() || !openTextFileForReading(&file, &why, QIODevice::Text)) {
        *error = path.isEmpty() ? QStringLiteral("No file name given") : why;
        return PriorRead::OpenFailed;
    }
    PriorLineReader reader(file);
    PriorFileContents read;
    if (!readCount(reader, read.count, error)) return PriorRead::Malformed;
    if (!reader.take({4, 6, 7}, QStringLiteral("the general prior line"), read.general, error))
        return PriorRead::Malformed;
    for (int box = 1; box <= read.count - PRIOR_MIN_COUNT; box++) {
        QStringList fields;
        if (!reader.take({4}, QStringLiteral("constraint line %1").arg(box), fields, error))
            return PriorRead::Malformed;
        read.boxes.append(fields);
    }
    if (!reader.take({2}, QStringLiteral("the present-day line"), read.presentDay, error))
        return PriorRead::Malformed;
    if (!reader.take({5}, QStringLiteral("the offset line"), read.offsets, error))
        return PriorRead::Malformed;
    QStringList mode;
    if (!reader.take({1}, QStringLiteral("the offset mode line"), mode, error)) return PriorRead::Malformed;
    read.offsetMode = QLocale::c().toDouble(mode.first()) != 0.0 ? 1 : 0;
    contents = read;
    return PriorRead::Loaded;
}

namespace {

QString withoutLeadingMinus(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1Char('-')) ? trimmed.mid(1) : trimmed;
}

} // namespace

QString constraintRangeField(const QString &rangeText)
{
    return QLatin1Char('-') + withoutLeadingMinus(rangeText);
}

QString presentDayRangeField(const QString &rangeText)
{
    if (rangeText.toFloat() < 0.001f) return QLatin1Char('-') + withoutLeadingMinus(rangeText);
    return rangeText;
}

QString toleranceField(const QString &toleranceText)
{
    return QString::number(toleranceText.toFloat(), 'g', 6);
}
