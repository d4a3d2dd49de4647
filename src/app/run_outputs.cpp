#include "run_outputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cstring>
#include <vector>

#include "checked_save_file.h"
#include "run_file_reader.h"

#include "run_state.h"

RunOutputKinds runOutputKindsFromRunState(bool hierarchicalRun)
{
    RunOutputKinds k;
    k.stratAge = ConstrainStratAge != 0;
    k.initialLength = HaveLLo != 0;
    k.hierarchical = hierarchicalRun || eUvary != 0 || Ebvary != 0;
    k.he43 = HaveHe43 != 0;
    k.ar = HaveAr != 0;
    k.osl = HaveOSLData != 0;
    return k;
}

namespace {

// The detrital run's logs are appended to as the run goes: they leave the
// working folder with their run, so that no later run takes them for its own.
bool isMovedOutput(const QString &source)
{
    return source == QLatin1String("SyntheticData.txt") || source == QLatin1String("DetritalResampler.txt");
}

struct Entry {
    const char *source;
    const char *suffix;
    bool wanted;
};

// Every output a save may copy, and whether this run's is wanted.
std::vector<Entry> outputEntries(bool summary, const RunOutputKinds &k)
{
    return {
        {"CorvaneSummary.txt", ".txt", summary},
        {"Corvane_predictions.txt", "_pred.txt", summary},
        {"MCMC_tto_fix.txt", "_tto_fix.txt", summary},
        {"Corvane_predep.txt", "_predep.txt", summary && k.stratAge},
        {"Corvane_LLo.txt", "_LLo.txt", k.initialLength},
        {"OldestTrack.txt", "_OldestTrack.txt", true},
        {"Detrital.txt", "_Detrital.txt", true},
        {"DetritalHypPDF.txt", "_DetritalHypPDF.txt", true},
        {"Corvane_Hierachical.txt", "_Hierachical.txt", k.hierarchical},
        {"43HeDiff.txt", "_43HeDiff.txt", k.he43},
        {"HeZoned.txt", "_HeZoned.txt", true},
        {"4039ArDiff.txt", "_4039ArDiff.txt", k.ar},
        {"OSLSummary.txt", "_OSLSummary.txt", k.osl},
        {"OSL_out.txt", "_OSL_out.txt", k.osl},
        {"OSLDraws.txt", "_OSLDraws.txt", k.osl},
        {"SyntheticData.txt", "_SyntheticData.txt", true},
        {"DetritalResampler.txt", "_DetritalResampler.txt", true},
        {"RunFile.run", ".run", true},
    };
}

} // namespace

QVector<OutputCopy> outputCopies(const QString &dir, const RunOutputKinds &k)
{
    // Only files: a folder of a working file's name holds no output.
    const auto exists = [&dir](const char *name) { return QFileInfo(dir + '/' + name).isFile(); };
    const bool summary = exists("CorvaneSummary.txt");
    QVector<OutputCopy> copies;
    for (const Entry &e : outputEntries(summary, k)) {
        // A source that is not there has nothing to save; an earlier copy of
        // it in the output directory stays. An empty one holds no output
        // either (the sampler opens some logs for every run, a forward run's
        // predictions and density grid stay empty).
        if (e.wanted && exists(e.source) && QFileInfo(dir + '/' + e.source).size() > 0)
            copies.append({e.source, e.suffix, isMovedOutput(e.source)});
    }
    return copies;
}

QStringList savedOutputSources()
{
    const RunOutputKinds every{true, true, true, true, true, true};
    QStringList sources;
    for (const Entry &e : outputEntries(true, every)) sources << QString::fromLatin1(e.source);
    return sources;
}

QVector<KeptAside> outputsLeftBeside(const QString &base, const QVector<OutputCopy> &copies,
                                     const QStringList &skipped, SetFiles files)
{
    const auto copied = [&copies](const QString &suffix) {
        return std::any_of(copies.begin(), copies.end(), [&](const OutputCopy &c) { return c.suffix == suffix; });
    };
    QStringList suffixes;
    if (files != SetFiles::Plots) {
        const RunOutputKinds every{true, true, true, true, true, true};
        for (const Entry &e : outputEntries(true, every))
            if (!skipped.contains(QLatin1String(e.source))) suffixes << QString::fromLatin1(e.suffix);
    }
    const QString runName = QFileInfo(base).fileName();
    for (const QString &plot : exportedPlotsOf(base)) suffixes << plot.mid(runName.size());
    QVector<KeptAside> left;
    QStringList given;
    for (const QString &suffix : suffixes) {
        if (copied(suffix) || !QFileInfo(base + suffix).isFile()) continue;
        given << QFileInfo(freeEarlierName(base, suffix, given)).absoluteFilePath();
        left.append({QFileInfo(base + suffix).absoluteFilePath(), given.last(), {}});
    }
    return left;
}

QStringList exportedPlotsOf(const QString &base)
{
    const QFileInfo at(base);
    const QString runName = at.fileName();
    if (runName.isEmpty()) return {};
    QStringList dataFiles;
    ReopenedRun run;
    QString problem;
    if (readRunFile(base + QStringLiteral(".run"), &run, &problem))
        for (const QString &path : run.paths) dataFiles << path.mid(path.lastIndexOf('/') + 1);
    QStringList plots;
    // Not a name filter: a run name may hold the filter's wildcards.
    for (const QString &name : at.dir().entryList(QDir::Files, QDir::Name))
        if (name.startsWith(runName) && isExportedPlotName(name, runName, dataFiles)) plots << name;
    return plots;
}

int longestSavedFileNameBytes(const QString &runName)
{
    const RunOutputKinds every{true, true, true, true, true, true};
    QStringList outputs;
    for (const Entry &e : outputEntries(true, every)) outputs << QString::fromLatin1(e.suffix);
    const int base = QFile::encodeName(runName + forwardRunSuffix()).size();
    int longest = 0;
    for (const QString &suffix : outputs)
        longest = std::max<int>(longest, base + suffix.size() + int(std::strlen(EARLIER_CONTENT_NAME_SUFFIX)));
    for (const QString &suffix : exportedSummaryPlotSuffixes())
        longest = std::max<int>(longest, base + suffix.size() + int(std::strlen(REPLACEMENT_NAME_SUFFIX)));
    return longest;
}

bool copyReplacing(const QString &source, const QString &target, bool removeSource, QString *problem)
{
    if (!copyFileReplacing(source, target, problem)) return false;
    if (removeSource) QFile::remove(source);
    return true;
}

QString savedRunDescription(const QString &runName, const QString &runFile, const QDateTime &saved)
{
    ReopenedRun run;
    QString problem;
    QString iterations;
    if (readRunFile(runFile, &run, &problem) && run.settings.size() >= 2)
        iterations = QObject::tr("%1 burn-in and %2 post-burn-in iterations").arg(run.settings[0], run.settings[1]);
    else
        iterations = QObject::tr("iterations unknown: %1").arg(problem.isEmpty() ? QObject::tr("no run file") : problem);
    return QObject::tr("run %1, saved %2, %3")
        .arg(runName, saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), iterations);
}

QString workingRunFileName()
{
    return QStringLiteral("RunFile.run");
}

namespace {

// Why target cannot take a copy of source, or an empty text.
QString refusedCopy(const QString &source, const QString &target)
{
    if (!QFile::exists(source)) {
        QString problem;
        copyFileReplacing(source, target, &problem); // names the missing source
        return problem;
    }
    // A folder of the target's name would refuse the rename only once the
    // other files were replaced.
    if (QFileInfo(target).isDir()) return cannotWriteText(target, QStringLiteral("Is a directory"));
    return QString();
}

} // namespace

SaveResult saveOutputs(const QString &dir, const QString &base, const QVector<OutputCopy> &copies,
                       const JournalRecorder &record, const QVector<KeptAside> &keepAside)
{
    SaveResult result;
    std::vector<FileCopy> files;
    for (const OutputCopy &c : copies) {
        const QString problem = refusedCopy(dir + '/' + c.source, base + c.suffix);
        if (!problem.isEmpty()) result.problems << problem;
        files.push_back({dir + '/' + c.source, QFileInfo(base + c.suffix).absoluteFilePath()});
    }
    if (result.problems.isEmpty() && copyAllOrNoneJournaled(files, record, &result.problems, true, keepAside)) {
        for (const OutputCopy &c : copies) {
            result.copied << base + c.suffix;
            if (c.move) QFile::remove(dir + '/' + c.source);
            if (c.source == QLatin1String("CorvaneSummary.txt")) result.summarySaved = true;
        }
        return result;
    }
    // Nothing replaced anything: the earlier set stays whole, and every
    // output stays in the working directory.
    for (const OutputCopy &c : copies) result.failedSources << c.source;
    return result;
}
