#include "zovez_plottt_io.h"
#include "text_file_bytes.h"
#include "text_reading.h"

#include "shell_globals.h"
#include "user_prompts.h"

#include <QFile>
#include <QIODevice>
#include "checked_save_file.h"
#include <cstdio>
#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

namespace plottt {

QStringList splitLine(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

double number(const QStringList& words, int i)
{
    if (i < 0 || i >= words.size())
        return 0.0;
    bool ok = false;
    const double value = words.at(i).toDouble(&ok);
    return ok ? value : 0.0;
}

int integer(const QStringList& words, int i)
{
    if (i < 0 || i >= words.size())
        return 0;
    bool ok = false;
    const int value = words.at(i).toInt(&ok);
    return ok ? value : 0;
}

QString word(const QStringList& words, int i)
{
    return (i >= 0 && i < words.size()) ? words.at(i) : QString();
}

LineReader::LineReader(QIODevice* device) : m_stream(device) {}

bool LineReader::next(QString& line)
{
    if (!m_problem.isEmpty() || m_stream.atEnd())
        return false;
    // One character past the longest line taken tells an over-long one,
    // which ends the reading where it starts instead of being read whole.
    line = m_stream.readLine(qint64(TEXT_LINE_BYTE_LIMIT) + 1);
    ++m_line;
    if (line.size() > int(TEXT_LINE_BYTE_LIMIT)) {
        m_fault = QString::fromLatin1(TEXT_LONG_LINE_FAULT);
        m_problem = QStringLiteral("line %1: %2").arg(m_line).arg(m_fault);
        line.clear();
        return false;
    }
    return true;
}

bool LineReader::nextWords(QStringList& words)
{
    QString line;
    if (!next(line))
        return false;
    words = splitLine(line);
    return true;
}

bool LineReader::skipToLine(const QString& text)
{
    QString line;
    while (next(line))
        if (line == text)
            return true;
    return false;
}

bool LineReader::skipToLineContaining(const QString& text)
{
    QString line;
    while (next(line))
        if (line.contains(text))
            return true;
    return false;
}

bool LineReader::skipToFirstWord(const QString& first, QStringList& words)
{
    while (nextWords(words))
        if (word(words, 0) == first)
            return true;
    return false;
}

void LineReader::rewind()
{
    m_stream.seek(0);
    m_line = 0;
    m_problem.clear();
    m_fault.clear();
}

namespace {

bool isInteger(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// Iteration, log likelihood, log posterior and last point index, all numbers,
// the two counts written as integers. A stratigraphic path that a "Ki" or
// "He" line has pushed onto a line of its own starts with its point count too,
// but its fourth field is a time written with decimals: it is no record.
bool isCompleteRecord(const QStringList& fields)
{
    if (fields.size() < 4 || !isInteger(fields.at(0)) || !isInteger(fields.at(3)))
        return false;
    for (int i = 1; i <= 2; ++i)
        if (!isNumber(fields.at(i)))
            return false;
    return true;
}

} // namespace

// The record's numbers: in a profile run the sampler can write its "Ki"
// words on the record's own line before ending it.
static QStringList leadingNumbers(const QStringList& fields)
{
    int end = 0;
    while (end < fields.size() && isNumber(fields.at(end)))
        ++end;
    return fields.mid(0, end);
}

bool ChainRecordAssembler::take(const QString& line, QString& record)
{
    const QString cleaned = QString(line).replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
    QStringList fields = cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool wordsFollow = false; // a "Ki" or "He" line went on from these numbers
    if (!(fields.size() >= 2 && fields.at(1) == "ACc")) {
        const QStringList numbers = leadingNumbers(fields);
        wordsFollow = !numbers.isEmpty() && numbers.size() < fields.size();
        if (!numbers.isEmpty())
            fields = numbers;
    }
    const QString text = fields.join(QLatin1Char(' '));
    if (fields.isEmpty())
        return false;
    if (fields.size() >= 2 && isInteger(fields.at(0)) && fields.at(1) == "ACc") {
        m_iteration = fields.at(0);
        m_head.clear();
        return false;
    }
    QString candidate = text;
    if (!m_iteration.isEmpty() && isNumber(fields.at(0))) {
        candidate = m_iteration + " " + text;
        m_iteration.clear();
    } else if (!m_head.isEmpty() && isNumber(fields.at(0)) && !isCompleteRecord(fields)) {
        record = m_head + " " + text;
        m_head.clear();
        return true;
    }
    const QStringList candidateFields = candidate.split(QLatin1Char(' '));
    if (!isCompleteRecord(candidateFields))
        return false; // "ACc Ki", "Ki" and "He" lines
    m_iteration.clear();
    m_head.clear();
    // A head that a "Ki" or "He" line cut short has its path still to come.
    if (candidateFields.size() == 4 && wordsFollow) {
        m_head = candidate;
        return false;
    }
    record = candidate;
    return true;
}

int countChainRecords(LineReader& in)
{
    in.rewind();
    if (!in.skipToLineContaining("CHAIN"))
        return 0;
    ChainRecordAssembler assembler;
    QString line, record;
    int count = 0;
    while (in.next(line) && line != "CHAIN END")
        count += assembler.take(line, record) ? 1 : 0;
    return count;
}

double majorStep(const QwtPlot* plot, int axis)
{
    const QList<double> ticks = plot->axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick);
    return ticks.size() >= 2 ? ticks.at(1) - ticks.at(0) : 0.0;
}

bool replaceFile(const QString& path, const QString& text)
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool writeAxisFile(const QString& path, const QVector<AxisLine>& lines, bool reportFailure)
{
    QString text;
    QTextStream out(&text);
    for (const AxisLine& line : lines)
        out << line.id << "|" << line.minimum << "|" << line.maximum << "|" << line.step << "|\n";
    out.flush();
    if (replaceFile(path, text))
        return true;
    if (reportFailure)
        reportReturning();
    return false;
}

QFont plotFont(double scale)
{
    QFont font(MyFontName, MyFontSize, MyFontWeight);
    if (scale != 1.0)
        font.setPointSizeF(scale * MyFontSize);
    return font;
}

QwtText titled(const QString& text)
{
    QwtText t(text);
    t.setFont(plotFont(1.1111));
    return t;
}

void reportReturning()
{
    std::printf(" returning \n");
    std::fflush(stdout);
}

void warnCannotOpenParameters(QWidget* parent, const QFile& file, const QString& why)
{
    prompts().warning(parent, "Corvane", QString("Cannot Open Previous Parameters file %1:\n%2.").arg(file.fileName(), why));
}

bool openRunSummary(QFile* summary)
{
    if (!summary->exists())
        return false;
    QString why;
    if (!openRunOutputForReading(summary, &why)) {
        reportReturning();
        return false;
    }
    return true;
}

bool reportUnreadableLine(QWidget* parent, const LineReader& in, const QString& path)
{
    if (in.problem().isEmpty())
        return false;
    prompts().warning(parent, "Corvane", in.problemIn(path));
    return true;
}

} // namespace plottt
