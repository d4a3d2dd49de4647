#include "mcmc_settings_file.h"
#include "text_file_bytes.h"
#include "user_prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include "checked_save_file.h"
#include <QTextStream>

namespace {

constexpr int kLinesPerGroup = 3;

QString tr(const char *text)
{
    return QCoreApplication::translate("McmcSettingsFile", text);
}

// Every line of the file without its line end; a carriage return before the
// line feed is accepted. Blank lines after the last group (an editor's
// final empty line) are not part of any group.
QStringList fileLines(const QByteArray &content)
{
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    if (content.endsWith('\n'))
        lines.removeLast();
    for (QString &text : lines) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList splitChainLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

QStringList splitStepLine(const QString &text)
{
    QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // The sampler pads its steps to a width of six: the padding is no part of the value.
    for (QString &part : parts)
        part.remove(QLatin1Char(' '));
    return parts;
}

QStringList splitRateLine(const QString &text)
{
    return text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

QString fieldCountProblem(int lineNumber, int found, int needed, const QString &separator)
{
    return tr("line %1 has %2 fields separated by %3, %4 are needed")
        .arg(lineNumber)
        .arg(found)
        .arg(separator)
        .arg(needed);
}

// Splits the group whose first line is lines[first]; false with *problem
// when one of its lines has too few fields.
bool splitGroup(const QStringList &lines, int first, McmcSettingsGroup *group, QString *problem)
{
    group->chain = splitChainLine(lines[first]);
    group->steps = splitStepLine(lines[first + 1]);
    group->rates = splitRateLine(lines[first + 2]);
    const int lineNumber = first + 1;
    if (group->chain.size() < kMcmcChainFields) {
        *problem = fieldCountProblem(lineNumber, group->chain.size(), kMcmcChainFields, tr("single blanks"));
        return false;
    }
    if (group->steps.size() < kMcmcStepFields) {
        *problem = fieldCountProblem(lineNumber + 1, group->steps.size(), kMcmcStepFields, tr("\"|\""));
        return false;
    }
    if (group->rates.size() < kMcmcRateFields) {
        *problem = fieldCountProblem(lineNumber + 2, group->rates.size(), kMcmcRateFields, tr("\"|\""));
        return false;
    }
    return true;
}

// A problem found in the file starts with its name: "<path>, line <n>: ...".
McmcSettingsRead namingTheFile(McmcSettingsRead result, const QString &path)
{
    result.problem = path + QStringLiteral(", ") + result.problem;
    return result;
}

QString joinedWithBars(const QStringList &fields)
{
    QString text;
    for (const QString &field : fields)
        text += field + QLatin1Char('|');
    return text;
}

} // namespace

QString mcmcSettingsPath(const QString &dir)
{
    return dir + QStringLiteral("/MCMC_run.txt");
}

McmcSettingsRead readMcmcSettingsFile(const QString &path)
{
    McmcSettingsRead result;
    QFile file(path);
    if (!openTextFileForReading(&file, &result.problem)) {
        result.status = McmcSettingsRead::CannotOpen;
        return result;
    }
    QByteArray content = file.readAll();
    result.status = McmcSettingsRead::Malformed;
    if (!checkTextFileBytes(&content, &result.problem))
        return namingTheFile(result, path);
    const QStringList lines = fileLines(content);
    if (lines.isEmpty()) {
        result.problem = tr("line 1: the file holds no settings");
        return namingTheFile(result, path);
    }
    const int complete = lines.size() - lines.size() % kLinesPerGroup;
    if (complete != lines.size()) {
        result.problem = tr("line %1: the group of three lines that starts here is incomplete").arg(complete + 1);
        return namingTheFile(result, path);
    }
    for (int first = 0; first < lines.size(); first += kLinesPerGroup) {
        if (!splitGroup(lines, first, &result.group, &result.problem))
            return namingTheFile(result, path);
    }
    result.status = McmcSettingsRead::Read;
    return result;
}

bool writeMcmcSettingsFile(const QString &path, const QStringList &chain, const QStringList &steps,
                           const QStringList &rates, QString *error)
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QString text = chain.join(QLatin1Char(' ')) + QLatin1Char('\n') + joinedWithBars(steps) + QLatin1Char('\n')
                         + joinedWithBars(rates) + QLatin1Char('\n');
    file.write(text.toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool forgetMeasuredRates(const QString &dir, QString *error)
{
    const QString path = mcmcSettingsPath(dir);
    if (!QFile::exists(path))
        return true;
    const McmcSettingsRead read = readMcmcSettingsFile(path);
    if (read.status != McmcSettingsRead::Read) {
        *error = read.problem;
        return false;
    }
    QStringList rates = read.group.rates;
    bool measured = false;
    for (QString &rate : rates) {
        if (rate.trimmed().isEmpty())
            continue;
        measured = measured || rate.trimmed().toDouble() != 0.0;
        rate = QStringLiteral("0");
    }
    if (!measured)
        return true;
    return writeMcmcSettingsFile(path, read.group.chain, read.group.steps, rates, error);
}

void warnCannotOpenSettings(QWidget *parent, const QString &path, const QString &deviceError)
{
    prompts().warning(parent, QStringLiteral("Corvane"),
                         tr("Cannot Open Previous Run file %1:\n%2.").arg(path, deviceError));
}

void warnCannotReadSettings(QWidget *parent, const QString &problem)
{
    prompts().warning(parent, QStringLiteral("Corvane"), tr("Cannot read the MCMC settings:\n%1.").arg(problem));
}

void warnCannotWriteSettings(QWidget *parent, const QString &path, const QString &deviceError)
{
    prompts().warning(parent, QStringLiteral("Corvane"), tr("Cannot write file %1:\n%2.").arg(path, deviceError));
}

bool readMcmcSettingsOrWarn(QWidget *parent, const QString &dir, McmcSettingsGroup *group)
{
    const QString path = mcmcSettingsPath(dir);
    const McmcSettingsRead read = readMcmcSettingsFile(path);
    if (read.status == McmcSettingsRead::CannotOpen) {
        warnCannotOpenSettings(parent, path, read.problem);
        return false;
    }
    if (read.status == McmcSettingsRead::Malformed) {
        warnCannotReadSettings(parent, read.problem);
        return false;
    }
    *group = read.group;
    return true;
}

bool writeMcmcSettingsOrWarn(QWidget *parent, const QString &dir, const QStringList &chain, const QStringList &steps,
                             const QStringList &rates)
{
    const QString path = mcmcSettingsPath(dir);
    QString error;
    if (writeMcmcSettingsFile(path, chain, steps, rates, &error))
        return true;
    warnCannotWriteSettings(parent, path, error);
    return false;
}
