#include "drawn_history_file.h"
#include "text_file_bytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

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

bool readPoint(const QStringList& fields, DrawnHistory* history)
{
    if (fields.size() < 2)
        return false;
    bool ok[3] = {true, true, true};
    const double t = fields[0].toDouble(&ok[0]);
    const double T = fields[1].toDouble(&ok[1]);
    const bool withOffset = fields.size() > 2;
    const double off = withOffset ? fields[2].toDouble(&ok[2]) : 0.0;
    if (!ok[0] || !ok[1] || !ok[2])
        return false;
    history->time.append(t);
    history->temperature.append(T);
    history->offset.append(off);
    history->hasOffset.append(withOffset);
    return true;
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
    if (!openTextFileForReading(&file, &why, QIODevice::Text)) {
        *problem = QCoreApplication::translate("DrawnHistory", "Cannot read the thermal history file %1:\n%2.")
                       .arg(path, why);
        return false;
    }
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split('\n');
    int index = 0;
    QStringList fields = fieldsOf(lines.value(index));
    if (sampleHeader && !fields.isEmpty() && (fields[0].contains("Ref") || fields[0].contains("Sta")))
        fields = fieldsOf(lines.value(++index));
    bool counted = false;
    const int count = fields.value(0).toInt(&counted);
    if (!counted || count < 0 || count > maxPoints) {
        *problem = lineProblem(path, index + 1,
                               QCoreApplication::translate("DrawnHistory", "should hold the number of points (0 to %1)")
                                   .arg(maxPoints));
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
        if (!readPoint(fieldsOf(lines[index]), history)) {
            *problem = lineProblem(path, index + 1,
                                   QCoreApplication::translate("DrawnHistory",
                                                               "should hold a time and a temperature (and an offset)"));
            return false;
        }
    }
    return true;
}
