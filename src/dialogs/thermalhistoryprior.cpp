#include "thermalhistoryprior.h"
#include "text_file_bytes.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cmath>

#include "input_limits.h"
#include "text_reading.h"

namespace {

// Blanks and tabs in any run separate fields, as the sampler's reader sees them.
QStringList splitFields(const QString &line)
{
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Decimal text only: no hexadecimal, "inf" or "nan".
bool isNumber(const QString &text)
{
    double value = 0;
    const QByteArray bytes = text.toLatin1();
    return ParseDecimal(bytes.constData(), &value) == DECIMAL_NUMBER;
}

QString lineError(int lineNumber, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(lineNumber).arg(what);
}

// Reads the file's lines one by one and tells where a line is missing or wrong;
// the lines may sit in a larger file from its line firstLine on.
class PriorLineReader
{
public:
    PriorLineReader(const QStringList &lines, int firstLine) : lines_(lines), offset_(firstLine - 1) {}

    // The fields of the next line; false with *error set when the file ends.
    bool next(const QString &whatIsExpected, QStringList &fields, QString *error)
    {
        if (lineNumber_ >= lines_.size()) {
            *error = lineError(offset_ + lineNumber_ + 1,
                               QStringLiteral("the file ends where %1 was expected").arg(whatIsExpected));
            return false;
        }
        fields = splitFields(lines_.at(lineNumber_++));
        return true;
    }

    // Checks that every field is a number and that there are as many as allowed.
    bool check(const QStringList &fields, const QVector<int> &allowedCounts, const QString &what, QString *error) const
    {
        if (!allowedCounts.contains(fields.size())) {
            QStringList counts;
            for (int n : allowedCounts) counts << QString::number(n);
            *error = lineError(lineNumber(), QStringLiteral("%1 needs %2 numbers, found %3")
                                                .arg(what, counts.join(QStringLiteral(" or ")))
                                                .arg(fields.size()));
            return false;
        }
        for (const QString &field : fields) {
            if (!isNumber(field)) {
                *error = lineError(lineNumber(), QStringLiteral("\"%1\" in %2 is not a number").arg(field, what));
                return false;
            }
        }
        return true;
    }

    bool take(const QVector<int> &allowedCounts, const QString &what, QStringList &fields, QString *error)
    {
        return next(what, fields, error) && check(fields, allowedCounts, what, error);
    }

    // The line read last, as the file counts it.
    int lineNumber() const { return offset_ + lineNumber_; }

private:
    QStringList lines_;
    int offset_;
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

double numberOf(const QStringList &fields, int k)
{
    return QLocale::c().toDouble(fields.value(k));
}

bool refuseValue(const PriorLineReader &reader, const QString &what, const QString &why, QString *error)
{
    *error = lineError(reader.lineNumber(), QStringLiteral("%1: %2").arg(what, why));
    return false;
}

// The sampler's reader refuses a prior beyond these limits; the dialog
// refuses it at its line, before any field changes, rather than leave the
// refusal to the run.
bool checkTemperature(const PriorLineReader &reader, double T, double dT, const QString &what, QString *error)
{
    if (TemperatureBoxReachesBelowZeroKelvin(T, dT))
        return refuseValue(reader, what, QStringLiteral("temperature %1 +- %2 C reaches below absolute zero (%3 C)")
                                             .arg(T).arg(std::fabs(dT)).arg(LOWEST_TEMPERATURE_C), error);
    if (TemperatureBoxReachesTooHot(T, dT))
        return refuseValue(reader, what, QStringLiteral("temperature %1 +- %2 C reaches above %3 C")
                                             .arg(T).arg(std::fabs(dT)).arg(HIGHEST_TEMPERATURE_C), error);
    return true;
}

// A box: time and temperature, each a centre and a half-range.
bool checkBox(const PriorLineReader &reader, const QStringList &fields, const QString &what, QString *error)
{
    const double t = numberOf(fields, 0), dt = numberOf(fields, 1);
    if (t < 0)
        return refuseValue(reader, what,
                           QStringLiteral("time %1 Ma is negative: times count back from the present, 0 Ma").arg(t),
                           error);
    if (TimeBoxReachesBeyondTheEarth(t, dt))
        return refuseValue(reader, what, QStringLiteral("time %1 +- %2 Ma reaches beyond %3 Ma, the age of the Earth")
                                             .arg(t).arg(std::fabs(dt)).arg(OLDEST_TIME_MA), error);
    return checkTemperature(reader, numberOf(fields, 2), numberOf(fields, 3), what, error);
}

// The offsets between a profile's samples: mean and range, then the same at
// the present day.
bool checkOffsets(const PriorLineReader &reader, const QStringList &fields, const QString &what, QString *error)
{
    for (int k : {1, 3})
        if (OffsetTooWide(numberOf(fields, k), numberOf(fields, k + 1)))
            return refuseValue(reader, what, QStringLiteral("offset %1 +- %2 C is wider than the %3 C between absolute "
                                                            "zero and %4 C")
                                                 .arg(numberOf(fields, k)).arg(std::fabs(numberOf(fields, k + 1)))
                                                 .arg(WIDEST_OFFSET_C).arg(HIGHEST_TEMPERATURE_C), error);
    return true;
}

// The rate fields after the general box (older files have none, or no
// tolerance): the sampler's reader refuses a negative rate or tolerance and
// a no-reheating flag other than 0 or 1, naming only its working copy.
bool checkRateFields(const PriorLineReader &reader, const QStringList &fields, const QString &what, QString *error)
{
    if (fields.size() < 6) return true;
    const double rate = numberOf(fields, 4);
    if (!PriorRateFits(rate))
        return refuseValue(reader, what, QStringLiteral("the largest rate %1 C/Ma must lie from 0 to %2")
                                             .arg(fields[4]).arg(LARGEST_STORED_VALUE), error);
    bool whole = false;
    if (!NoReheatingFlagFits(fields[5].toLong(&whole)) || !whole)
        return refuseValue(reader, what, QStringLiteral("the no-reheating flag \"%1\" must be 0 or 1").arg(fields[5]),
                           error);
    if (fields.size() > 6 && !PriorRateToleranceFits(numberOf(fields, 6)))
        return refuseValue(reader, what, QStringLiteral("the rate tolerance %1 C must lie from 0 to %2")
                                             .arg(fields[6]).arg(LARGEST_STORED_VALUE), error);
    return true;
}

} // namespace

PriorRead readPriorFile(const QString &path, PriorFileContents &contents, QString *error)
{
    QFile file(path);
    QString why;
    if (path.isEmpty() || !openTextFileForReading(&file, &why)) {
        *error = path.isEmpty() ? QStringLiteral("No file name given") : why;
        return PriorRead::OpenFailed;
    }
    // A NUL would cut a number short, UTF-16 or lone carriage returns run
    // the lines together: such bytes are refused with their line.
    QByteArray content = file.readAll();
    if (!checkTextFileBytes(&content, error)) return PriorRead::Malformed;
    return parsePriorLines(textLines(content), 1, contents, error) ? PriorRead::Loaded : PriorRead::Malformed;
}

bool parsePriorLines(const QStringList &lines, int firstLine, PriorFileContents &contents, QString *error)
{
    PriorLineReader reader(lines, firstLine);
    PriorFileContents read;
    if (!readCount(reader, read.count, error)) return false;
    const QString generalLine = QStringLiteral("the general prior line");
    if (!reader.take({4, 6, 7}, generalLine, read.general, error) || !checkBox(reader, read.general, generalLine, error)
        || !checkRateFields(reader, read.general, generalLine, error))
        return false;
    for (int box = 1; box <= read.count - PRIOR_MIN_COUNT; box++) {
        QStringList fields;
        const QString what = QStringLiteral("constraint line %1").arg(box);
        if (!reader.take({4}, what, fields, error) || !checkBox(reader, fields, what, error)) return false;
        read.boxes.append(fields);
    }
    const QString presentDay = QStringLiteral("the present-day line");
    if (!reader.take({2}, presentDay, read.presentDay, error)
        || !checkTemperature(reader, numberOf(read.presentDay, 0), numberOf(read.presentDay, 1), presentDay, error))
        return false;
    const QString offsets = QStringLiteral("the offset line");
    if (!reader.take({5}, offsets, read.offsets, error) || !checkOffsets(reader, read.offsets, offsets, error))
        return false;
    QStringList mode;
    if (!reader.take({1}, QStringLiteral("the offset mode line"), mode, error)) return false;
    read.offsetMode = QLocale::c().toDouble(mode.first()) != 0.0 ? 1 : 0;
    contents = read;
    return true;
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

namespace {

// Numbers only, as many as the line may hold; and zero where it must.
bool numbersOnLine(const QString &line, int fewest, int most, std::initializer_list<int> zeros = {})
{
    const QStringList fields = splitFields(line);
    if (fields.size() < fewest || fields.size() > most) return false;
    for (const QString &field : fields)
        if (!isNumber(field)) return false;
    for (int k : zeros)
        if (QLocale::c().toDouble(fields.at(k)) != 0.0) return false;
    return true;
}

// The summary's listing of a drawn history: count - 1 points as boxes of
// time, range, temperature, range and offset, both ranges 0, then the
// present day, its range 0. A prior's general box always spans a time.
bool listsDrawnHistory(const QStringList &lines, int count)
{
    if (count < 2 || lines.size() <= count) return false;
    for (int i = 1; i < count; ++i)
        if (!numbersOnLine(lines.at(i), 5, 5, {1, 3})) return false;
    return numbersOnLine(lines.at(count), 2, 2, {1});
}

} // namespace

bool holdsDrawnHistory(const QString &path)
{
    QFile file(path);
    QString why;
    if (!openTextFileForReading(&file, &why)) return false;
    QByteArray content = file.readAll();
    if (!checkTextFileBytes(&content, &why)) return false;
    const QStringList lines = textLines(content);
    bool counted = false;
    const int count = lines.isEmpty() ? 0 : lines.first().trimmed().toInt(&counted);
    if (!counted || count < 1 || lines.size() <= count) return false;
    if (listsDrawnHistory(lines, count)) return true;
    for (int i = 1; i <= count; ++i)
        if (!numbersOnLine(lines.at(i), 2, 3)) return false;
    return true;
}
