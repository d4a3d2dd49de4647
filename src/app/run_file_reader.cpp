#include "run_file_reader.h"

#include <QCoreApplication>
#include <QFile>

#include "input_limits.h"
#include "text_file_bytes.h"
#include "thermalhistoryprior.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const char *const kContext = "RunFileReader";
constexpr int kSettingsFields = 22;
constexpr int kSettingsFileRates = 8;

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

// A line's fields: tabs count as blanks, and every single blank separates
// (two blanks in a row give an empty field).
QStringList blankFields(const QString &line)
{
    QString text = line;
    text.replace('\t', ' ');
    return text.split(' ');
}

bool isInteger(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok && value) *value = v;
    return ok;
}

bool isNumber(const QString &text)
{
    double v = 0;
    return parseDecimalText(text, &v);
}

// A field written as a number that is no decimal one: nan, inf, 1e400,
// hexadecimal or a number with letters after it. (A prior line may also
// hold a file's path, which is not judged.)
bool isNoDecimalNumber(const QString &field)
{
    static const QRegularExpression numberLike(QStringLiteral("^[+-]?(\\d|\\.\\d|nan|inf)"),
                                               QRegularExpression::CaseInsensitiveOption);
    return numberLike.match(field).hasMatch() && !isNumber(field);
}

// The file's lines in order, without their line feeds; a last line feed
// ends the last line and starts none.
class RunFileLines
{
public:
    RunFileLines(const QString &path, const QByteArray &content) : path(path)
    {
        lines = QString::fromLocal8Bit(content).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (QString &line : lines)
            if (line.endsWith('\r')) line.chop(1);
    }

    bool atEnd() const { return next >= lines.size(); }
    QString peek() const { return atEnd() ? QString() : lines.at(next); }
    int lineNumber() const { return next; } // of the line taken last, from 1
    QString take() { return lines.at(next++); }
    QStringList rest()
    {
        const QStringList remaining = lines.mid(next);
        next = lines.size();
        return remaining;
    }
    const QStringList &all() const { return lines; }

    bool refuse(QString *problem, const QString &why, int line = -1) const
    {
        *problem = tr("%1, line %2: %3").arg(path).arg(line < 0 ? lineNumber() : line).arg(why);
        return false;
    }
    // A refusal that already says "line N: why", N counted in this file.
    bool refuseAsSaid(QString *problem, const QString &lineAndWhy) const
    {
        *problem = tr("%1, %2").arg(path, lineAndWhy);
        return false;
    }
    bool refuseEnd(QString *problem, const QString &expected) const
    {
        return refuse(problem, tr("the run file ends early: %1 is missing").arg(expected), lines.size() + 1);
    }

private:
    QString path;
    QStringList lines;
    int next = 0;
};

bool readFileLines(RunFileLines &in, ReopenedRun *run, QString *problem)
{
    if (in.atEnd()) return in.refuseEnd(problem, tr("the number of data files"));
    int count = 0;
    if (!isInteger(blankFields(in.take()).value(0), &count) || count < 1 || count > MAXFILES)
        return in.refuse(problem, tr("the number of data files should be a whole number from 1 to %1").arg(MAXFILES));
    for (int i = 0; i < count; ++i) {
        if (in.atEnd()) return in.refuseEnd(problem, tr("data file %1 of %2").arg(i + 1).arg(count));
        const QStringList fields = in.take().split('\t');
        if (fields.first().trimmed().isEmpty()) return in.refuse(problem, tr("the data file's name is empty"));
        int dummy = -1;
        if (fields.size() > 1 && !isInteger(fields.last(), &dummy))
            return in.refuse(problem, tr("the placeholder flag after the tab should be 0 or 1"));
        run->paths << fields.first();
        run->dummy << dummy;
    }
    return true;
}

// What the settings fields (the 22 of the present layout) may hold: the
// ranges the settings dialog lets a user type. A run file edited by hand to
// "nan" or 1e30 would otherwise reach the sampler as 0 (a forward
// evaluation in place of the chain) or as an endless chain.
struct SettingBound
{
    const char *name;
    double lo, hi;
    bool whole;
};

const SettingBound kSettingBounds[kSettingsFields] = {
    {"the burn-in", 0, 100000000, true},
    {"the post-burn-in", 0, 100000000, true},
    {"the thinning", -3, 10000, true},
    {"the proposal policy", 0, 1, true},
    {"the more-complex-model policy", 0, 1, true},
    {"the time step", -1000, 1000, false},
    {"the temperature step", -1000, 1000, false},
    {"the offset step", -1000, 1000, false},
    {"the birth temperature scale", -1000, 1000, false},
    {"the birth offset scale", -1000, 1000, false},
    {"the fission-track scale", -10, 10, false},
    {"the He scale", -10, 10, false},
    {"the vitrinite scale", -10, 10, false},
};
// The acceptance rates that follow are read-outs of the last run, fractions
// of its proposals.
constexpr int kFirstRate = 13;

bool settingsWithinBounds(const RunFileLines &in, const QStringList &settings, QString *problem)
{
    for (int k = 0; k < settings.size(); ++k) {
        double v = 0;
        parseDecimalText(settings.at(k), &v); // every field was checked to be a number
        const bool rate = k >= kFirstRate;
        const SettingBound b = rate ? SettingBound{"an acceptance rate", 0, 1, false} : kSettingBounds[k];
        if (!std::isfinite(v) || v < b.lo || v > b.hi)
            return in.refuse(problem, tr("%1 (\"%2\") should lie from %3 to %4")
                                          .arg(tr(b.name), settings.at(k))
                                          .arg(b.lo)
                                          .arg(b.hi));
        if (b.whole && v != std::floor(v))
            return in.refuse(problem, tr("%1 (\"%2\") should be a whole number").arg(tr(b.name), settings.at(k)));
    }
    return true;
}

bool readSettingsLine(RunFileLines &in, ReopenedRun *run, QString *problem)
{
    if (in.atEnd()) return in.refuseEnd(problem, tr("the settings line"));
    QStringList fields = blankFields(in.take());
    if (fields.size() == 1) {
        if (!isInteger(fields.first(), &run->predictIgnoredAtEnd))
            return in.refuse(problem, tr("the prediction flag should be 0 or 1"));
        run->hasPredictionFlag = true;
        if (in.atEnd()) return in.refuseEnd(problem, tr("the settings line"));
        fields = blankFields(in.take());
    }
    if (fields.size() < 20 || fields.size() > kSettingsFields)
        return in.refuse(problem, tr("the settings line should hold 20 to 22 numbers, not %1").arg(fields.size()));
    for (int k = 0; k < fields.size(); ++k)
        if (!isNumber(fields.at(k)))
            return in.refuse(problem, tr("setting %1 (\"%2\") is not a number").arg(k + 1).arg(fields.at(k)));
    run->settings = upgradedSettings(fields);
    return settingsWithinBounds(in, run->settings, problem);
}

// A forward run evaluates one given history, and its run file records that
// history where other runs record the prior: the point count, then one line
// of time, temperature and, in a profile, offset per point. The prior form's
// second line holds the general box with its rate fields (four fields or more).
bool startsSinglePath(const QString &secondLine)
{
    const QStringList fields = secondLine.simplified().split(' ', Qt::SkipEmptyParts);
    if (fields.size() < 2 || fields.size() > 3) return false;
    for (const QString &field : fields)
        if (!isNumber(field)) return false;
    return true;
}

// Lines of the prior block, its first included: a prior form of count P has
// P + 3; a single-path history of P points has P + 1, and two more (the
// offsets) when the run has more than 29 data files.
int priorBlockLines(int count, const QString &secondLine, int dataFiles)
{
    if (!startsSinglePath(secondLine)) return count + 3;
    return count + 1 + (dataFiles > 29 ? 2 : 0);
}

// A point of a single-path history: time, temperature and (in a profile) the
// offset, within the limits the sampler's reader holds them to.
QString pointProblem(const QStringList &fields)
{
    double v[3] = {0, 0, 0};
    for (int k = 0; k < fields.size() && k < 3; ++k)
        if (!parseDecimalText(fields.at(k), &v[k])) return tr("\"%1\" in the history is not a number").arg(fields.at(k));
    if (fields.size() < 2) return tr("a point of the history needs a time and a temperature");
    if (v[0] < 0 || v[0] > OLDEST_TIME_MA)
        return tr("the history's time %1 Ma lies outside 0 to %2 Ma").arg(fields.at(0)).arg(OLDEST_TIME_MA);
    if (v[1] < LOWEST_TEMPERATURE_C || v[1] > HIGHEST_TEMPERATURE_C)
        return tr("the history's temperature %1 C lies outside %2 to %3 C")
            .arg(fields.at(1))
            .arg(LOWEST_TEMPERATURE_C)
            .arg(HIGHEST_TEMPERATURE_C);
    if (OffsetTooWide(v[2], 0)) return tr("the history's offset %1 C is wider than %2 C").arg(fields.at(2)).arg(WIDEST_OFFSET_C);
    return QString();
}

// The recorded prior is checked as the prior dialog and the sampler check
// it, before anything of the current data set is replaced: a prior that the
// next Run would refuse is refused here, naming the run file and its line,
// not the working copy the run would read.
bool priorWithinLimits(const RunFileLines &in, const ReopenedRun &run, int first, QString *problem)
{
    const QStringList &lines = run.priorLines;
    if (!startsSinglePath(lines.value(1))) {
        PriorFileContents contents;
        QString why;
        return parsePriorLines(lines, first, contents, &why) || in.refuseAsSaid(problem, why);
    }
    const int points = lines.first().toInt();
    for (int k = 1; k <= points && k < lines.size(); ++k) {
        const QString why = pointProblem(lines.at(k).simplified().split(' ', Qt::SkipEmptyParts));
        if (!why.isEmpty()) return in.refuse(problem, why, first + k);
    }
    return true;
}

// The reference line (when there is one) and the prior block. A line in
// place of the prior's first line that holds no single positive count means
// the run file records no prior: the default prior stands in for it, and the
// rest of the file is not used.
bool readPriorBlock(RunFileLines &in, ReopenedRun *run, QString *problem)
{
    if (in.atEnd()) return in.refuseEnd(problem, tr("the prior"));
    QString line = in.take();
    QStringList fields = blankFields(line);
    if (fields.size() > 2 && fields.first() == QLatin1String("Reference")) {
        if (!isInteger(fields.at(1), &run->nzr1R) || !isInteger(fields.at(2), &run->nzr2R))
            return in.refuse(problem, tr("the reference samples should be two whole numbers"));
        // Each names one of the run's samples, counted from 0: another
        // number would be passed over for a reference the user never chose.
        const int last = int(run->paths.size()) - 1;
        for (const int sample : {run->nzr1R, run->nzr2R})
            if (sample < 0 || sample > last)
                return in.refuse(problem, tr("the reference sample %1 is none of the run's samples 0 to %2")
                                              .arg(sample)
                                              .arg(last));
        run->hasReference = true;
        if (in.atEnd()) return in.refuseEnd(problem, tr("the prior"));
        line = in.take();
        fields = blankFields(line);
        // A continued run says from what; a run file of an earlier version
        // never does.
        if (fields.first() == QLatin1String("Continued")) {
            if (fields.size() < 3 || !isInteger(fields.at(1), &run->continuedRestart) ||
                (run->continuedRestart != 1 && run->continuedRestart != 2))
                return in.refuse(problem, tr("the continued run's line should hold the restart mode 1 or 2 and "
                                             "the run file it continued"));
            run->continuedFrom = line.section(QLatin1Char(' '), 2);
            if (in.atEnd()) return in.refuseEnd(problem, tr("the prior"));
            line = in.take();
            fields = blankFields(line);
        }
    }
    int count = 0;
    if (fields.size() != 1 || !isInteger(fields.first(), &count) || count < 1) {
        in.rest();
        return true;
    }
    const int first = in.lineNumber();
    const int blockLines = priorBlockLines(count, in.peek(), run->paths.size());
    run->priorLines << fields.join(' ');
    for (int k = 1; k < blockLines; ++k) {
        if (in.atEnd())
            return in.refuse(problem,
                             tr("the prior that begins here should have %1 lines; the run file ends after %2")
                                 .arg(blockLines)
                                 .arg(k),
                             first);
        run->priorLines << in.take();
        for (const QString &field : blankFields(run->priorLines.last()))
            if (isNoDecimalNumber(field))
                // Refused here, naming this file: the prior's own reader
                // would name only its working copy, after the data set
                // had been replaced.
                return in.refuse(problem, tr("\"%1\" in the prior is not a number").arg(field));
    }
    if (!priorWithinLimits(in, *run, first, problem)) return false;
    run->restartLines = in.rest();
    return true;
}

// The run file ends with the run's time; a file cut short lacks it.
bool endsWithRunTime(const RunFileLines &in, QString *problem)
{
    const QStringList &lines = in.all();
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).trimmed().isEmpty()) continue;
        if (lines.at(i).startsWith(QLatin1String("Time for run "))) return true;
        break;
    }
    return in.refuseEnd(problem, tr("the last line \"Time for run <t> seconds\""));
}

} // namespace

bool readRunFile(const QString &path, ReopenedRun *run, QString *problem)
{
    QFile file(path);
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        *problem = tr("Cannot read file %1:\n%2.").arg(path, why);
        return false;
    }
    *run = ReopenedRun();
    QByteArray content = file.readAll();
    QString notText;
    if (!checkTextFileBytes(&content, &notText)) {
        *problem = tr("%1, %2").arg(path, notText);
        return false;
    }
    RunFileLines in(path, content);
    return readFileLines(in, run, problem) && readSettingsLine(in, run, problem) &&
           readPriorBlock(in, run, problem) && endsWithRunTime(in, problem);
}

QStringList upgradedSettings(QStringList fields)
{
    if (fields.size() == 21) {
        fields.insert(4, QStringLiteral("1"));
    } else if (fields.size() == 20) {
        fields.insert(3, QStringLiteral("1"));
        fields.insert(3, QStringLiteral("0"));
    }
    return fields;
}

QByteArray settingsFileText(const QStringList &s)
{
    const QString text = s.mid(0, 5).join(' ') + '\n' + s.mid(5, 8).join('|') + '\n' +
                         s.mid(13, kSettingsFileRates).join('|') + '\n';
    return text.toLocal8Bit();
}

namespace {

// The name with its trailing number (digits kept to their width) raised by
// step: run99 + 1 is run100, run09 + 1 is run10; a name without one gets
// step itself (test -> test1).
QString withNumberRaised(const QString &name, int step)
{
    int digits = 0;
    while (digits < name.size() && digits < 9 && name.at(name.size() - 1 - digits).isDigit()) ++digits;
    if (digits == 0) return name + QString::number(step);
    const qlonglong next = name.right(digits).toLongLong() + step;
    return name.left(name.size() - digits) + QStringLiteral("%1").arg(next, digits, 10, QLatin1Char('0'));
}

} // namespace

QString rerunName(const QString &runFilePath)
{
    const int slash = runFilePath.lastIndexOf('/');
    QString name = runFilePath.mid(slash + 1);
    const int extension = name.lastIndexOf(QLatin1String(".run"));
    if (extension >= 0) name.truncate(extension);
    // The next number whose run file does not stand beside this one yet.
    const QString folder = runFilePath.left(slash + 1);
    for (int step = 1;; ++step) {
        const QString proposed = withNumberRaised(name, step);
        if (step >= 1000 || !QFile::exists(folder + proposed + QLatin1String(".run"))) return proposed;
    }
}

QStringList defaultPriorLines(double timeMaxTt, int nfiles)
{
    const QString t = QString::number(timeMaxTt, 'g', 6);
    // The offset line and the offset mode (0: offsets in C) close the file
    // as the prior dialog writes it, so that a run's file records a prior of
    // the length its count announces and reopens.
    return {QStringLiteral("2"), QStringList{t, t, "70", "70", "1000", "0", "0"}.join(' '), QStringLiteral("10 -10"),
            nfiles > 1 ? QStringLiteral("1 30 30 30 30") : QStringLiteral("1 0 0 0 0"), QStringLiteral("0")};
}
