#include "drawn_history_file.h"
#include "text_file_bytes.h"

#include <QCoreApplication>
#include <QFile>

#include "input_limits.h"
#include "run_state.h" // MAXSETS
#include "text_file_bytes.h"

namespace {

QStringList fieldsOf(QString line)
{
    line.replace('\t', ' ');
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString lineProblem(const QString& path, int line, const QString& what)
{
    return QCoreApplication::translate("DrawnHistory", "The thermal history file %1 cannot be used: line %2 %3.")
        .arg(path)
        .arg(line)
        .arg(what);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("DrawnHistory", text);
}

// Field k as a decimal number from lo to hi; otherwise *why says what is
// wrong with it. A history point outside these limits would break the plot's
// axes here and be refused by the run only later, naming its working copy.
bool pointValue(const QStringList& fields, int k, const char* what, double lo, double hi, double* v, QString* why)
{
    if (!parseDecimalText(fields[k], v)) {
        *why = tr("holds %1 \"%2\", which is not a decimal number").arg(tr(what), fields[k]);
        return false;
    }
    if (*v < lo || *v > hi) {
        *why = tr("holds %1 %2, outside %3 to %4").arg(tr(what), fields[k]).arg(lo).arg(hi);
        return false;
    }
    return true;
}

// The points run from the oldest to the present day, one time each: a time
// that goes back, or one told twice, gives the history no single path.
bool timeFollows(const DrawnHistory& history, double t, const QString& text, QString* why)
{
    if (history.time.isEmpty() || t < history.time.last())
        return true;
    const double before = history.time.last();
    *why = t == before ? tr("holds the time %1 Ma of the point before it: two points at one time").arg(text)
                       : tr("holds the time %1 Ma, older than the %2 Ma of the point before it: the points go from "
                            "the oldest to the present day")
                             .arg(text)
                             .arg(before, 0, 'g', 10);
    return false;
}

bool readPoint(const QStringList& fields, DrawnHistory* history, QString* why)
{
    if (fields.size() < 2) {
        *why = tr("should hold a time and a temperature (and an offset)");
        return false;
    }
    double t = 0, T = 0, off = 0;
    const bool withOffset = fields.size() > 2;
    if (!pointValue(fields, 0, "the time (Ma)", 0.0, OLDEST_TIME_MA, &t, why)
        || !pointValue(fields, 1, "the temperature (C)", LOWEST_TEMPERATURE_C, HIGHEST_TEMPERATURE_C, &T, why)
        || (withOffset && !pointValue(fields, 2, "the offset (C)", -WIDEST_OFFSET_C, WIDEST_OFFSET_C, &off, why))
        || !timeFollows(*history, t, fields[0], why))
        return false;
    history->time.append(t);
    history->temperature.append(T);
    history->offset.append(off);
    history->hasOffset.append(withOffset);
    return true;
}

// The count line's fields after the count, as the sampled-history window
// saves them: the gradient flag (0 or 1) and the two reference samples, each
// a sample of a run (from 0). Empty when they hold, else what is wrong.
QString countLineProblem(const QStringList& fields)
{
    static const char* const names[] = {"the gradient flag", "the upper reference sample",
                                        "the lower reference sample"};
    for (int k = 1; k < fields.size() && k <= 3; ++k) {
        bool whole = false;
        const int v = fields[k].toInt(&whole);
        const int most = k == 1 ? 1 : MAXSETS - 1;
        if (!whole || v < 0 || v > most)
            return tr("holds %1 \"%2\", which should be a whole number from 0 to %3").arg(tr(names[k - 1]), fields[k]).arg(most);
    }
    return QString();
}

} // namespace

bool readDrawnHistory(const QString& path, int maxPoints, bool sampleHeader, DrawnHistory* history,
                      QString* problem)
{
    problem->clear();
    *history = DrawnHistory();
    QFile file(path);
    if (!file.exists())
        return false;
    QString why;
    // As bytes: text mode would drop lone carriage returns before the check
    // below could refuse them ("3\r120" read as 3120).
    if (!openTextFileForReading(&file, &why)) {
        *problem = QCoreApplication::translate("DrawnHistory", "Cannot read the thermal history file %1:\n%2.")
                       .arg(path, why);
        return false;
    }
    QByteArray content = file.readAll();
    QString bytesProblem;
    if (!checkTextFileBytes(&content, &bytesProblem)) {
        *problem = tr("The thermal history file %1 cannot be used: %2.").arg(path, bytesProblem);
        return false;
    }
    QStringList lines = QString::fromLocal8Bit(content).split('\n');
    int index = 0;
    QStringList fields = fieldsOf(lines.value(index));
    if (sampleHeader && !fields.isEmpty() && (fields[0].contains("Ref") || fields[0].contains("Sta")))
        fields = fieldsOf(lines.value(++index));
    bool counted = false;
    const int count = fields.value(0).toInt(&counted);
    // A file the user opens holds a history, so at least one point; the
    // window's own working copy holds none while nothing is drawn.
    const int fewest = sampleHeader ? 1 : 0;
    if (!counted || count < fewest || count > maxPoints) {
        *problem = lineProblem(path, index + 1,
                               QCoreApplication::translate("DrawnHistory", "should hold the number of points (%1 to %2)")
                                   .arg(fewest)
                                   .arg(maxPoints));
        return false;
    }
    const QString countProblem = countLineProblem(fields);
    if (!countProblem.isEmpty()) {
        *problem = lineProblem(path, index + 1, countProblem);
        return false;
    }
    history->countFields = fields;
    for (int k = 1; k <= count; ++k) {
        ++index;
        if (index >= lines.size() || (index == lines.size() - 1 && lines[index].trimmed().isEmpty())) {
            *problem = lineProblem(path, index + 1,
                                   QCoreApplication::translate("DrawnHistory", "is missing: %1 points were announced")
                                       .arg(count));
            return false;
        }
        QString why;
        if (!readPoint(fieldsOf(lines[index]), history, &why)) {
            *problem = lineProblem(path, index + 1, why);
            return false;
        }
    }
    return true;
}
