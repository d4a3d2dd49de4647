#include "summary_replot.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTextStream>

#include "input_limits.h"
#include "run_state.h" // MAXSETS
#include "thermalhistoryprior.h"
#include "text_file_bytes.h"
#include "text_reading.h"

namespace {

const char *const kContext = "SummaryReplot";

// The prior file's point count, the present day included (the prior reader's limit).
constexpr long MostHistoryPoints = 100000;
// Vitrinite values of one sample: far above any measured well.
constexpr long MostVitriniteValues = 10000;

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// Tabs as blanks, white space simplified, split at single blanks.
QStringList processed(const QString &line)
{
    QString text = line;
    text.replace('\t', ' ');
    return text.simplified().split(' ');
}

int integerField(const QStringList &fields, int k)
{
    return fields.value(k).toInt(nullptr, 10);
}

// Opens a file a run wrote: a pipe or device in its place is refused at once
// rather than holding the window.
bool openRunOutput(QFile *file, QIODevice::OpenMode mode, QString *problem)
{
    QString why;
    if (openRunOutputForReading(file, &why, mode)) return true;
    *problem = tr("Cannot read file %1:\n%2.").arg(file->fileName(), why);
    return false;
}

// The summary line by line, numbered from 1.
class SummaryLines
{
public:
    SummaryLines(const QString &path, const QByteArray &content) : path(path)
    {
        lines = QString::fromLocal8Bit(content).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (QString &line : lines)
            if (line.endsWith('\r')) line.chop(1);
    }

    bool next(QString *line)
    {
        if (number >= lines.size()) return false;
        *line = lines.at(number++);
        return true;
    }
    bool peek(QString *line) const
    {
        if (number >= lines.size()) return false;
        *line = lines.at(number);
        return true;
    }
    bool refuse(QString *problem, const QString &why) const
    {
        *problem = tr("%1, line %2: %3").arg(path).arg(number).arg(why);
        return false;
    }
    bool refuseEnd(QString *problem, const QString &expected)
    {
        ++number;
        return refuse(problem, tr("the summary ends early: %1 is missing").arg(expected));
    }

    // Field k as a whole number from lo to hi into *v; refused otherwise (a
    // count out of range would size arrays or overflow the sums made of it).
    bool whole(const QStringList &fields, int k, const char *what, long lo, long hi, int *v, QString *problem) const
    {
        long value = 0;
        const QByteArray text = fields.value(k).trimmed().toLatin1();
        if (!ParseDecimalInteger(text.constData(), &value) || value < lo || value > hi)
            return refuse(problem, tr("%1 \"%2\" should be a whole number from %3 to %4")
                                       .arg(tr(what), fields.value(k))
                                       .arg(lo)
                                       .arg(hi));
        *v = int(value);
        return true;
    }
    // Field k as a finite decimal number from lo to hi into *v.
    bool decimal(const QStringList &fields, int k, const char *what, double lo, double hi, float *v,
                 QString *problem) const
    {
        double value = 0;
        if (!parseDecimalText(fields.value(k), &value) || value < lo || value > hi)
            return refuse(problem, tr("%1 \"%2\" should be a number from %3 to %4")
                                       .arg(tr(what), fields.value(k))
                                       .arg(lo)
                                       .arg(hi));
        *v = float(value);
        return true;
    }

private:
    QString path;
    QStringList lines;
    int number = 0;
};

bool readHeader(SummaryLines &in, ReplotSummary *s, QString *problem)
{
    QString line;
    if (!in.next(&s->runName)) return in.refuseEnd(problem, tr("the run name"));
    if (!in.next(&line)) return in.refuseEnd(problem, tr("the number of data files"));
    bool ok = false;
    const int count = line.trimmed().toInt(&ok, 10);
    if (!ok || count < 1 || count > MAXSETS)
        return in.refuse(problem, tr("the number of data files should be a whole number from 1 to %1").arg(MAXSETS));
    s->samples.resize(count);
    for (ReplotSample &sample : s->samples) {
        if (!in.next(&line)) return in.refuseEnd(problem, tr("a data file line"));
        const QStringList parts = line.split(QStringLiteral(" : "));
        if (parts.size() <= 3) sample.path = parts.at(0);
        if (parts.size() >= 2 && !in.decimal(parts, 1, "the elevation", -LARGEST_STORED_VALUE, LARGEST_STORED_VALUE,
                                             &sample.depth, problem))
            return false;
        if (parts.size() == 3 && !in.whole(parts, 2, "the placeholder flag", 0, 1, &sample.dummy, problem))
            return false;
    }
    for (ReplotSample &sample : s->samples) {
        if (!in.next(&line)) return in.refuseEnd(problem, tr("a line of the samples' numbers"));
        const QStringList f = processed(line);
        if (f.size() < 6) return in.refuse(problem, tr("six numbers are expected, not %1").arg(f.size()));
        if (!in.decimal(f, 0, "the kinetic-parameter error", -LARGEST_STORED_VALUE, LARGEST_STORED_VALUE,
                        &sample.kinValueErr, problem)
            || !in.whole(f, 1, "the number of He analyses", 0, MAXHE, &sample.nHe, problem)
            || !in.whole(f, 2, "the predepositional code", 0, 3, &sample.predep, problem)
            || !in.whole(f, 3, "the number of vitrinite values", 0, MostVitriniteValues, &sample.nVR, problem)
            || !in.whole(f, 4, "the fission-track resampling flag", 0, 1, &sample.sampleFT, problem)
            || !in.whole(f, 5, "the vitrinite resampling flag", 0, 1, &sample.sampleVR, problem))
            return false;
    }
    return true;
}

bool temperatureWithinLimits(const SummaryLines &in, double T, double dT, QString *problem)
{
    if (!TemperatureBoxReachesBelowZeroKelvin(T, dT) && !TemperatureBoxReachesTooHot(T, dT)) return true;
    return in.refuse(problem, tr("the temperature %1 +- %2 C reaches outside %3 to %4 C")
                                  .arg(T)
                                  .arg(AbsoluteValue(dT))
                                  .arg(LOWEST_TEMPERATURE_C)
                                  .arg(HIGHEST_TEMPERATURE_C));
}

// A box of the prior echo (centre and half-range of time, then of
// temperature) within the limits the sampler read it under.
bool boxWithinLimits(const SummaryLines &in, const QStringList &f, QString *problem)
{
    float v[4];
    // A box at the time of the one before it was moved 0.001 Ma younger.
    const char *const what[4] = {"the box time", "the box time range", "the box temperature",
                                 "the box temperature range"};
    const double lo[4] = {-0.001, -OLDEST_TIME_MA, LOWEST_TEMPERATURE_C, -WIDEST_OFFSET_C};
    const double hi[4] = {OLDEST_TIME_MA, OLDEST_TIME_MA, HIGHEST_TEMPERATURE_C, WIDEST_OFFSET_C};
    for (int k = 0; k < 4; ++k)
        if (!in.decimal(f, k, what[k], lo[k], hi[k], &v[k], problem)) return false;
    if (TimeBoxReachesBeyondTheEarth(v[0], v[1]))
        return in.refuse(problem, tr("the box time %1 +- %2 Ma reaches beyond %3 Ma").arg(v[0]).arg(v[1]).arg(OLDEST_TIME_MA));
    return temperatureWithinLimits(in, v[2], v[3], problem);
}

// The echo's boxes, the present day and, for a profile, the offsets and
// present-day offsets: what a plot draws of the prior and what a replot
// writes back as the working prior, so nothing the sampler would refuse.
bool readEchoedBoxes(SummaryLines &in, ReplotSummary *s, int count, QString *problem)
{
    QString line;
    for (int i = 0; i < count; ++i) {
        if (!in.next(&line)) return in.refuseEnd(problem, tr("a box of the prior"));
        const QStringList f = processed(line);
        if (!boxWithinLimits(in, f, problem)) return false;
        s->priorLines << f.join(' ');
    }
    // A shortened summary may lack the present day and the offsets; a line
    // the echo names by its first word is none of them.
    const auto numbersFollow = [&in] {
        static const QStringList keys{"Setting", "Max", "Age/VR", "Reference", "DoHyp", "Gradient"};
        QString next;
        return in.peek(&next) && !keys.contains(processed(next).value(0));
    };
    if (!numbersFollow()) return true;
    in.next(&line);
    QStringList f = processed(line);
    float now[2];
    if (!in.decimal(f, 0, "the present-day temperature", LOWEST_TEMPERATURE_C, HIGHEST_TEMPERATURE_C, &now[0], problem)
        || !in.decimal(f, 1, "the present-day range", -WIDEST_OFFSET_C, WIDEST_OFFSET_C, &now[1], problem)
        || !temperatureWithinLimits(in, now[0], now[1], problem))
        return false;
    s->priorLines << f.join(' ');
    if (s->samples.size() < 2) return true;
    for (int first : {1, 0}) { // "mode mean range", then "mean range" at the present day
        if (!numbersFollow()) return true;
        in.next(&line);
        f = processed(line);
        float offset[2];
        if (!in.decimal(f, first, "the offset", -WIDEST_OFFSET_C, WIDEST_OFFSET_C, &offset[0], problem)
            || !in.decimal(f, first + 1, "the offset range", -WIDEST_OFFSET_C, WIDEST_OFFSET_C, &offset[1], problem))
            return false;
        if (OffsetTooWide(offset[0], offset[1]))
            return in.refuse(problem, tr("the offset %1 +- %2 C is wider than %3 C").arg(offset[0]).arg(offset[1]).arg(WIDEST_OFFSET_C));
        s->priorLines << f.join(' ');
    }
    return true;
}

// "Max allowable dTdt = <rate> No reheating = <flag> Rate Tolerance <tolerance>".
bool rateLineWithinLimits(const SummaryLines &in, const QStringList &f, QString *problem)
{
    double rate = 0, tolerance = 0;
    long flag = 0;
    const QByteArray flagText = f.value(8).toLatin1();
    if (!parseDecimalText(f.value(4), &rate) || !PriorRateFits(rate))
        return in.refuse(problem, tr("the largest rate \"%1\" should be a number from 0 to 3.4e38").arg(f.value(4)));
    if (!ParseDecimalInteger(flagText.constData(), &flag) || !NoReheatingFlagFits(flag))
        return in.refuse(problem, tr("the no-reheating flag \"%1\" should be 0 or 1").arg(f.value(8)));
    if (!parseDecimalText(f.value(11), &tolerance) || !PriorRateToleranceFits(tolerance))
        return in.refuse(problem, tr("the rate tolerance \"%1\" should be a number from 0 to 3.4e38").arg(f.value(11)));
    return true;
}

// The hierarchy line, then the prior echo up to the next "Setting" line:
// the prior file gets the point count, the echo's lines and the "Gradient"
// line; the reference and hypsometry lines set the run's values.
bool readPriorEcho(SummaryLines &in, ReplotSummary *s, QString *problem)
{
    QString line;
    if (!in.next(&line)) return in.refuseEnd(problem, tr("the line \"HIERACHICAL\""));
    const QStringList h = line.split(' ');
    if (h.value(0) == QLatin1String("HIERACHICAL") && !in.whole(h, 1, "the hierarchy code", 0, 3, &s->hierarchy, problem))
        return false;
    if (!in.next(&line)) return in.refuseEnd(problem, tr("the line \"Setting tt points 1 = \""));
    const QStringList points = processed(line);
    if (points.value(0) != QLatin1String("Setting"))
        return in.refuse(problem, tr("the line \"Setting tt points 1 = <n>\" is expected"));
    // The prior file that is rebuilt holds the count and the present day.
    int count = 0;
    if (!in.whole(points, points.size() - 1, "the number of history points", 1, MostHistoryPoints - 1, &count, problem))
        return false;
    s->priorLines << QString::number(count + 1);
    if (!readEchoedBoxes(in, s, count, problem)) return false;
    for (;;) {
        if (!in.next(&line)) return in.refuseEnd(problem, tr("the line \"Setting tt points 2 = \""));
        const QStringList f = processed(line);
        const QString key = f.value(0);
        if (key == QLatin1String("Setting")) return true;
        if (key == QLatin1String("DoHyp")) {
            s->hasDoHyp = true;
            if (!in.whole(f, 1, "the hypsometry mode", 0, 2, &s->doHyp, problem)
                || !in.whole(f, 2, "the number of hypsometric points", 0, MAXHYPSO, &s->nHypsometry, problem))
                return false;
            continue;
        }
        if (key == QLatin1String("Reference")) {
            if (f.size() < 5) return in.refuse(problem, tr("the reference line holds too few numbers"));
            s->hasReference = true;
            // The reference samples are samples of this run, counted from 0.
            const int last = s->samples.size() - 1;
            if (!in.whole(f, 2, "the upper reference sample", 0, last, &s->nzr1, problem)
                || !in.whole(f, 3, "the lower reference sample", 0, last, &s->nzr2, problem)
                || !in.decimal(f, 4, "the elevation difference (km)", -LARGEST_STORED_VALUE, LARGEST_STORED_VALUE,
                               &s->elevationDiff, problem))
                return false;
            continue;
        }
        if (key == QLatin1String("Max") && f.value(1) == QLatin1String("allowable")
            && !rateLineWithinLimits(in, f, problem))
            return false;
        if (key == QLatin1String("Gradient")) {
            s->hasGradient = true;
            if (!in.whole(f, 1, "the gradient flag", 0, 1, &s->gradient, problem)) return false;
        }
        s->priorLines << f.join(' ');
    }
}

// The echo prints six decimals ("120.000000"); the prior file takes the
// number as a field shows it ("120").
QString shortDecimal(const QString &text)
{
    QString t = text;
    if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QStringList shortDecimals(const QStringList &fields)
{
    QStringList shortened;
    for (const QString &f : fields) shortened << shortDecimal(f);
    return shortened;
}

// An inversion's prior echo written back in the layout of the prior file
// the prior dialog writes and the sampler reads, so that the prior dialog
// opened after a replot starts from the run's prior and a later run takes
// it: the general box with the rate line's limits, each further box a
// constraint (whose temperature range the dialog always writes fixed), the
// present day, the profile offsets and the gradient flag. A drawn
// history's listing (every range 0), or an echo cut short before its rate
// line, stays as listed: the plots draw it, the prior dialog names it.
QStringList priorFileOfEcho(const QStringList &echo, int samples)
{
    const int boxes = echo.value(0).toInt() - 1;
    if (boxes < 1 || echo.size() < boxes + 2) return echo;
    const QStringList general = shortDecimals(processed(echo.at(1)));
    const QStringList present = shortDecimals(processed(echo.at(boxes + 1)));
    if (general.value(1).toDouble() == 0.0 || general.value(3).toDouble() == 0.0 || present.size() != 2)
        return echo;
    QStringList offsets{QStringLiteral("1"), QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("0.0"),
                        QStringLiteral("0.0")};
    int next = boxes + 2;
    if (samples > 1 && next + 1 < echo.size() && processed(echo.at(next)).size() == 3
        && processed(echo.at(next + 1)).size() == 2) {
        offsets = shortDecimals(processed(echo.at(next)) + processed(echo.at(next + 1)));
        next += 2;
    }
    QStringList rate;
    QString gradient = QStringLiteral("0");
    for (; next < echo.size(); ++next) {
        const QStringList f = processed(echo.at(next));
        if (f.value(0) == QLatin1String("Max") && f.value(1) == QLatin1String("allowable"))
            rate = QStringList{shortDecimal(f.value(4)), f.value(8), toleranceField(f.value(11))};
        else if (f.value(0) == QLatin1String("Gradient"))
            gradient = f.value(1);
    }
    if (rate.isEmpty()) return echo;
    // The sampler lists a box given no time range with -0.001.
    const auto timeRange = [](const QString &range) {
        return range == QLatin1String("-0.001") ? QStringLiteral("0") : range;
    };
    QStringList file{echo.at(0), (QStringList{general.at(0), timeRange(general.value(1))} + general.mid(2, 2) + rate)
                                     .join(QLatin1Char(' '))};
    for (int i = 2; i <= boxes; ++i) {
        const QStringList f = shortDecimals(processed(echo.at(i)));
        file << QStringList{f.value(0), timeRange(f.value(1)), f.value(2), constraintRangeField(f.value(3))}.join(
            QLatin1Char(' '));
    }
    file << present.at(0) + QLatin1Char(' ') + presentDayRangeField(present.at(1));
    file << offsets.join(QLatin1Char(' ')) << gradient;
    return file;
}

bool readChainAndProfiles(SummaryLines &in, ReplotSummary *s, QString *problem)
{
    QString line;
    do {
        if (!in.next(&line)) return in.refuseEnd(problem, tr("the line \"CHAIN\""));
    } while (!line.contains(QLatin1String("CHAIN")));
    s->chainLines = 1;
    for (;;) {
        if (!in.next(&line)) return in.refuseEnd(problem, tr("the line \"CHAIN END\""));
        if (line == QLatin1String("CHAIN END")) break;
        ++s->chainLines;
    }
    const auto startsSample = [](const QString &l) { return l.split(' ').value(0) == QLatin1String("Sample"); };
    bool found = false;
    while (!found && in.next(&line)) found = startsSample(line);
    for (int v = 0; found && v < s->samples.size(); ++v) {
        found = false;
        while (in.next(&line)) {
            if (startsSample(line)) {
                found = true;
                break;
            }
            if (line == QLatin1String("AGEPROFILE")) s->samples[v].ageProfile = true;
        }
    }
    return true;
}

void scanTextBlocks(QFile &file, const QString &key, int count, QVector<int> *steps)
{
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = processed(in.readLine());
        if (f.value(0) != key || f.size() < 3) return;
        const int k = integerField(f, 1), n = integerField(f, 2);
        if (k >= 0 && k < count) (*steps)[k] = n;
        for (int i = 0; i < n && !in.atEnd(); ++i) in.readLine();
        if (k >= count - 1) return;
    }
}

void scanBinaryBlocks(QFile &file, StepHeatingKind kind, int count, bool littleEndian, QVector<int> *steps)
{
    QDataStream in(&file);
    in.setByteOrder(littleEndian ? QDataStream::LittleEndian : QDataStream::BigEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    const qint64 recordBytes = kind == StepHeatingKind::He43 ? 2 * 4 + 12 * 8 : 3 * 8 + 4;
    int previous = -1;
    for (;;) {
        qint32 k = 0, n = 0;
        in >> k >> n;
        if (in.status() != QDataStream::Ok || n < 0) return;
        if (kind == StepHeatingKind::He43 && k == -42) return;
        if (kind == StepHeatingKind::Ar && k != previous + 1) return;
        if (k >= 0 && k < count) (*steps)[k] = 1;
        if (in.skipRawData(int(n * recordBytes)) != n * recordBytes) return;
        previous = k;
    }
}

} // namespace

QString summaryPathFor(const QString &chosen)
{
    QString p = chosen;
    const int slash = p.lastIndexOf('/');
    int u = p.lastIndexOf('_');
    if (u < slash) u = -1;
    if (!p.contains(QLatin1String("_pred")) && p.left(p.lastIndexOf('.')).contains('_')) u = -1;
    int d = p.lastIndexOf('.');
    static const char *const suffixes[] = {"_4039ArDiff.txt", "_pred.txt",    "_tto_fix.txt", "_OSLSummary.txt",
                                           "_43HeDiff.txt",   "_HeZoned.txt", "_predep.txt",  "_LLo.txt",
                                           "_Hierachical.txt", "_Detrital.txt", "_OSLDraws.txt"};
    for (const char *suffix : suffixes) {
        if (!p.contains(QLatin1String(suffix))) continue;
        d = p.lastIndexOf(QLatin1String(suffix));
        p = p.left(d) + QStringLiteral(".txt");
        break;
    }
    const int r = p.lastIndexOf(QLatin1String(".run"));
    if ((u != -1 && d - u > 3) || r != -1) p = p.left(u != -1 ? u : r) + QStringLiteral(".txt");
    return p;
}

bool readReplotSummary(const QString &path, ReplotSummary *summary, QString *problem)
{
    QFile file(path);
    // Opened as bytes: text mode would drop lone carriage returns before the
    // check below could refuse them, running the lines together.
    if (!openRunOutput(&file, QIODevice::ReadOnly, problem)) return false;
    *summary = ReplotSummary();
    QByteArray content = file.readAll();
    // Past what one block of memory holds, the read gives nothing: the file's
    // size is the reason, not an empty summary's missing run name.
    if (content.isEmpty() && file.size() > 0) {
        *problem = tr("Cannot read %1: at %2 bytes it is too large to read whole.")
                       .arg(path)
                       .arg(file.size());
        return false;
    }
    QString bytesProblem;
    if (!checkTextFileBytes(&content, &bytesProblem)) {
        *problem = tr("%1, %2").arg(path, bytesProblem);
        return false;
    }
    SummaryLines in(path, content);
    if (!readHeader(in, summary, problem) || !readPriorEcho(in, summary, problem)
        || !readChainAndProfiles(in, summary, problem))
        return false;
    summary->priorLines = priorFileOfEcho(summary->priorLines, summary->samples.size());
    return true;
}

bool scanStepHeatingFile(const QString &path, StepHeatingKind kind, int count, bool littleEndian,
                         QVector<int> *steps, bool *binary, QString *problem)
{
    QFile file(path);
    if (!openRunOutput(&file, QIODevice::ReadOnly, problem)) return false;
    steps->fill(0, count);
    // Told as every reader of the plots tells it, so that the scan counts
    // the blocks the plots will read.
    *binary = runOutputWrittenBinary(path);
    if (*binary)
        scanBinaryBlocks(file, kind, count, littleEndian, steps);
    else
        scanTextBlocks(file, QStringLiteral("Sample"), count, steps);
    return true;
}

bool scanLuminescenceSummary(const QString &path, int count, QVector<int> *measurements, QString *problem)
{
    QFile file(path);
    if (!openRunOutput(&file, QIODevice::ReadOnly, problem)) return false;
    measurements->fill(0, count);
    QTextStream in(&file);
    int last = -1;
    while (!in.atEnd() && last < count - 1) {
        const QStringList f = processed(in.readLine());
        if (f.value(0) != QLatin1String("MEAN") || f.size() < 3) continue;
        last = integerField(f, 1);
        const int n = integerField(f, 2);
        if (last >= 0 && last < count) (*measurements)[last] = n;
        for (int i = 0; i < n && !in.atEnd(); ++i) in.readLine();
    }
    return true;
}
