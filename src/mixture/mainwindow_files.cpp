// The working files of the runs, kept in the session's own folder: deleted
// before every run of the same data file, and saved beside their own data
// file, all together or not at all, before another data file is loaded
// and when the window closes.
#include "mainwindow.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextEdit>
#include "checked_save_file.h"
#include "save_journal.h"
#include "replace_agreement.h"
#include "text_file_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "normal_shared.h"
#include "results_io.h"
#include "saved_runs.h"
#include "user_prompts.h"

namespace {

const char *const kModelFiles[] = {"TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON"};

// The session's journal of a save under way (see save_journal.h).
const char *const kJournalName = ".save-journal";

// "Tessalyn_Norm_01.txt" ... "Tessalyn_Norm_50.txt" and the same for Skew.
QString chainFileName(const char *prefix, int k)
{
    return QString("%1%2.txt").arg(prefix).arg(k, 2, 10, QChar('0'));
}

} // namespace

void MainWindow::deleteAllFiles()
{
    Idelete = Idelete ? 0 : 1;
    deleteAllFilesAction->setChecked(Idelete != 0);
}

// A data file's path without its extension; copies of working files are
// named by this stem followed by the working file's name. Empty for no file.
static QString stemOf(const QString &dataFile)
{
    if (dataFile.isEmpty())
        return QString();
    const QFileInfo data(dataFile);
    return data.path() + '/' + data.completeBaseName();
}

// The data file whose run's outputs the session folder holds: the one the
// last run read, or before any run the one loaded.
QString MainWindow::resultsOwner() const
{
    return resultsDataFile.isEmpty() ? CurrentFileOpen : resultsDataFile;
}

// A run-summary name stored under either mixture applies to the run log of
// the mixture now in use.
void MainWindow::exchangeStoredNames()
{
    QString &current = NORM ? StoreRunFileNORM : StoreRunFileSKEW;
    QString &other = NORM ? StoreRunFileSKEW : StoreRunFileNORM;
    if (current.isEmpty())
        current = other;
    other.clear();
}

// The names of the outputs at stem (the session folder or a data file's
// stem): the fixed ones and those of a skew run's Corvane export.
static QStringList outputNamesAt(const QString &stem)
{
    return runOutputNames() + exportNamesAt(stem);
}

namespace {

// One run's set among the session folder's outputs: the files of one
// mixture (or, for the shared names no run of the session is known to have
// written, of none), saved beside the data file under stem: the data file's
// own for a complete run, followed by the partial prefix for a cancelled one.
struct RunSet {
    RunMixture mixture = RunMixture::Unknown;
    QString stem;
    QString cancelled;         // "stopped at iteration N of M"; empty for a complete run
    bool writesShared = false; // it takes the names both mixtures share
};

// Where each mixture's set goes, by whether its run was cancelled.
struct SetStems {
    QString data; // the data file's stem; empty when no data file is loaded
    QString cancelledNormal, cancelledSkew;
    QString cancelled(RunMixture m) const
    {
        return m == RunMixture::Normal ? cancelledNormal : m == RunMixture::Skew ? cancelledSkew : QString();
    }
    QString of(RunMixture m) const
    {
        return data.isEmpty() || cancelled(m).isEmpty() ? data : data + partialRunPrefix();
    }
};

// The session folder's outputs sorted for a save: those copied (with the
// path of each copy), those only deleted, the files of earlier runs beside
// the data file that the save keeps under their mixture's own names before
// it replaces them, and those under the names a set takes that it does not
// replace, kept under "_earlier" names so that no name of a set holds
// another run's file.
struct RunOutputSet {
    std::vector<FileCopy> copies;
    std::vector<FileCopy> keptAside;
    QVector<KeptAside> earlierKept;
    QStringList dropped;
    std::vector<RunSet> sets;
    // The working files the save takes from the session folder.
    QStringList working() const
    {
        QStringList names = dropped;
        for (const FileCopy &c : copies)
            names << c.source;
        return names;
    }
    std::vector<FileCopy> allCopies() const
    {
        std::vector<FileCopy> all = keptAside;
        all.insert(all.end(), copies.begin(), copies.end());
        return all;
    }
    bool writes(const QString &target) const
    {
        for (const FileCopy &c : copies)
            if (c.target == target)
                return true;
        return false;
    }
    bool keepsAside(const QString &path) const
    {
        for (const KeptAside &k : earlierKept)
            if (k.path == path)
                return true;
        return false;
    }
    RunSet &setOf(RunMixture mixture, const SetStems &stems)
    {
        for (RunSet &run : sets)
            if (run.mixture == mixture)
                return run;
        sets.push_back({mixture, stems.of(mixture), stems.cancelled(mixture), false});
        return sets.back();
    }
};

// The mixture whose set a working file is part of.
RunMixture setOfWorkingFile(const QString &name, RunMixture sharedMixture)
{
    return sharedOutputNames().contains(name) ? sharedMixture : mixtureOfOutput(SessionPath, name);
}

// The models, their chains, the sampled ages and the Corvane export are kept
// whatever "Delete all files on quitting" says; a run log goes to the name
// the user chose. The outputs both mixtures name alike are saved under the
// name of the mixture that wrote them as well, so each run's are found by
// its mixture's name whatever ran after it. An empty file holds no result
// (no component number was monitored, say) and is not saved. Each mixture's
// files go under its own set's stem (see SetStems); a cancelled run's logs
// are kept too: they say that the set is partial.
RunOutputSet sortRunOutputs(const SetStems &stems, bool deleteAll, const QString &normLog, const QString &skewLog,
                            RunMixture sharedMixture)
{
    QStringList alwaysKept = exportNamesAt(SessionPath);
    if (!stems.cancelledNormal.isEmpty())
        alwaysKept << "Tessalyn_Norm.txt";
    if (!stems.cancelledSkew.isEmpty())
        alwaysKept << "Tessalyn_Skew.txt";
    for (const QString &shared : sharedOutputNames())
        alwaysKept << shared << ownNameOf(shared, true) << ownNameOf(shared, false);
    RunOutputSet set;
    for (const QString &name : outputNamesAt(SessionPath)) {
        const QFileInfo working(SessionPath + name);
        if (!working.exists())
            continue;
        const QString chosen = name == "Tessalyn_Norm.txt"   ? normLog
                               : name == "Tessalyn_Skew.txt" ? skewLog
                                                             : QString();
        const bool kept = !chosen.isEmpty() || alwaysKept.contains(name) || !deleteAll;
        if (!kept || working.size() == 0) {
            set.dropped << working.filePath();
            continue;
        }
        RunSet &run = set.setOf(setOfWorkingFile(name, sharedMixture), stems);
        set.copies.push_back({working.filePath(), chosen.isEmpty() ? run.stem + name : chosen});
        if (!sharedOutputNames().contains(name))
            continue;
        run.writesShared = true;
        if (sharedMixture != RunMixture::Unknown)
            set.copies.push_back({working.filePath(), run.stem + ownNameOf(name, sharedMixture == RunMixture::Normal)});
    }
    return set;
}

// A save replaces the copies under the names both mixtures share. Those that
// hold an earlier run of the other mixture, or of a run an older version
// saved under these names only, are first kept under that run's mixture's
// own name, in the same transaction, unless they are found there already or
// this save's own run of that mixture takes the name.
void keepEarlierRunsAside(const RunSet &run, RunOutputSet *set)
{
    for (const QString &shared : sharedOutputNames()) {
        const QString plain = run.stem + shared;
        if (!set->writes(plain) || !QFileInfo(plain).isFile() || !ownCopyOf(run.stem, shared).isEmpty())
            continue;
        const RunMixture earlier = mixtureOfOutput(run.stem, shared);
        if (earlier == RunMixture::Unknown || earlier == run.mixture)
            continue;
        const QString own = run.stem + ownNameOf(shared, earlier == RunMixture::Normal);
        if (!set->writes(own))
            set->keptAside.push_back({plain, own});
    }
}

// Every name a run's set takes under its stem: its mixture's own names (for a
// skew run its export's as well), and the names both mixtures share when it
// writes them or when they hold an earlier run of its mixture. A file under
// one of them that the set does not replace is another run's, and does not
// stay among the set's.
QStringList namesTakenBy(const RunSet &run)
{
    QStringList names;
    if (run.mixture != RunMixture::Unknown)
        for (const QString &name : runOutputNames())
            if (!sharedOutputNames().contains(name) && mixtureOfOutput(run.stem, name) == run.mixture)
                names << name;
    if (run.mixture == RunMixture::Skew)
        names << exportNamesAt(run.stem);
    for (const QString &shared : sharedOutputNames())
        if (run.writesShared ||
            (run.mixture != RunMixture::Unknown && mixtureOfOutput(run.stem, shared) == run.mixture))
            names << shared;
    return names;
}

// The files of earlier runs under the names each set takes that no copy of
// the save replaces: each is kept beside them under an "_earlier" name,
// renamed in the save's transaction.
void keepUnreplacedFilesAside(RunOutputSet *set)
{
    QStringList given;
    for (const RunSet &run : set->sets) {
        for (const QString &name : namesTakenBy(run)) {
            const QString path = QFileInfo(run.stem + name).absoluteFilePath();
            if (!QFileInfo(path).isFile() || set->writes(path) || set->keepsAside(path))
                continue;
            const int dot = name.lastIndexOf('.');
            const QString suffix = dot > 0 ? name.mid(dot) : QString();
            given << freeEarlierName(path.chopped(suffix.size()), suffix, given);
            set->earlierKept.append({path, given.last(), {}});
        }
    }
}

} // namespace

// The mixture whose run wrote the session's outputs both mixtures name alike.
RunMixture MainWindow::sharedOutputsMixture() const
{
    if (sharedOutputsNormal)
        return *sharedOutputsNormal ? RunMixture::Normal : RunMixture::Skew;
    return mixtureOfOutput(SessionPath, "SampledAges.txt");
}

bool MainWindow::hasUnsavedResults() const
{
    for (const QString &name : outputNamesAt(SessionPath))
        if (QFile::exists(SessionPath + name))
            return true;
    return false;
}

// The files of the set that exist beside the data file: each holds a run
// saved there (another session's, or an earlier run of this one), or the
// user's own file, and is replaced only when the user agrees. Only the
// session's working copies, in its own folder, go without a question.
QStringList MainWindow::filesHoldingEarlierResults(const std::vector<FileCopy> &copies) const
{
    QStringList others;
    // A run log's name was chosen in a save dialog, which asked already.
    const QStringList chosen = {QFileInfo(StoreRunFileNORM).absoluteFilePath(),
                                QFileInfo(StoreRunFileSKEW).absoluteFilePath()};
    for (const FileCopy &c : copies) {
        const QFileInfo target(c.target);
        if (!target.exists() || target.isDir() || chosen.contains(target.absoluteFilePath()) ||
            others.contains(target.filePath()))
            continue;
        others << target.filePath();
    }
    return others;
}

// True when every one of paths is as this session's save wrote it.
bool MainWindow::savedByThisSession(const QStringList &paths) const
{
    for (const QString &path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const auto written = savedBySession.constFind(absolute);
        if (written == savedBySession.constEnd() ||
            *written != IdentifyFile(QFile::encodeName(absolute).toStdString()))
            return false;
    }
    return !paths.isEmpty();
}

namespace {

// The name under which the earlier content of path stays found once the
// save is done; empty when the save replaces it everywhere.
QString keptAs(const QString &path, const QString &stem, const RunOutputSet &set)
{
    for (const FileCopy &c : set.keptAside)
        if (c.source == path)
            return c.target;
    for (const KeptAside &k : set.earlierKept)
        if (k.path == path)
            return k.keptAs;
    const QString name = path.mid(stem.size());
    if (!sharedOutputNames().contains(name))
        return QString();
    const QString own = ownCopyOf(stem, name);
    return set.writes(own) ? QString() : own;
}

// What the run log beside the data file says of its run: whether it was
// cancelled, and its numbers of iterations in the log's own words.
QString runLogSays(const QString &log)
{
    QStringList lines;
    QString why;
    if (!QFileInfo(log).isFile())
        return MainWindow::tr("no run log %1").arg(log);
    if (!readTextFileLines(log, &lines, &why))
        return MainWindow::tr("its log %1 cannot be read").arg(log);
    QStringList said;
    if (isCancelledRunLogLine(lines.value(0)))
        said << lines.value(0).trimmed();
    const int at = lines.indexOf(QStringLiteral("No. of MCMC iterations, burn-in and thinning factor"));
    if (at >= 0 && at + 1 < lines.size())
        said << MainWindow::tr("MCMC iterations, burn-in and thinning factor %1").arg(lines[at + 1].simplified());
    else
        said << MainWindow::tr("its log %1 names no iterations").arg(log);
    return said.join("; ");
}

// When the files were saved (the last of them) and by whom, and what their
// run's log says of it.
QString savedRunText(const QStringList &paths, const QString &log, bool bySession)
{
    QDateTime latest;
    for (const QString &path : paths) {
        const QDateTime modified = QFileInfo(path).lastModified();
        if (!latest.isValid() || modified > latest)
            latest = modified;
    }
    const QString when = latest.toString("yyyy-MM-dd hh:mm:ss");
    return (bySession ? MainWindow::tr("saved by this session at %1") : MainWindow::tr("saved %1")).arg(when) +
           "; " + runLogSays(log);
}

// The files of earlier runs at stem a save would replace, grouped by the run each
// holds, each run named by its mixture, when it was saved and its
// iterations, for the question that asks whether they go.
QString earlierRunsText(const QStringList &paths, const QString &stem, const RunOutputSet &set,
                        const std::function<bool(const QStringList &)> &savedByThisSession)
{
    QStringList normal, skew, unknown;
    QStringList normalPaths, skewPaths;
    for (const QString &path : paths) {
        QString line = path;
        if (!(QFileInfo(path).permissions() & QFileDevice::WriteOwner))
            line = MainWindow::tr("%1 (write-protected)").arg(path);
        const QString kept = keptAs(path, stem, set);
        if (!kept.isEmpty())
            line += MainWindow::tr(" (kept as %1)").arg(kept);
        const RunMixture m = mixtureOfOutput(stem, path.mid(stem.size()));
        (m == RunMixture::Normal ? normal : m == RunMixture::Skew ? skew : unknown) << line;
        if (m != RunMixture::Unknown)
            (m == RunMixture::Normal ? normalPaths : skewPaths) << path;
    }
    QStringList text;
    if (!normal.isEmpty())
        text << MainWindow::tr("Of an earlier normal mixture run (%1):")
                    .arg(savedRunText(normalPaths, stem + "Tessalyn_Norm.txt", savedByThisSession(normalPaths)))
             << normal;
    if (!skew.isEmpty())
        text << MainWindow::tr("Of an earlier skew-t mixture run (%1):")
                    .arg(savedRunText(skewPaths, stem + "Tessalyn_Skew.txt", savedByThisSession(skewPaths)))
             << skew;
    if (!unknown.isEmpty())
        text << MainWindow::tr("Not recognised as the outputs of a Tessalyn run:") << unknown;
    return text.join('\n');
}

// What the question before a save and the log after it say of one run's set.
QString runSetName(const RunSet &run)
{
    return run.mixture == RunMixture::Normal ? MainWindow::tr("normal mixture run")
           : run.mixture == RunMixture::Skew ? MainWindow::tr("skew-t mixture run")
                                             : MainWindow::tr("run");
}

QString runSetText(const RunSet &run)
{
    if (!run.cancelled.isEmpty())
        return MainWindow::tr("The %1 was cancelled (%2); its outputs are partial and are saved under names beginning "
                              "\"%3\", apart from any complete set.")
            .arg(runSetName(run), run.cancelled, run.stem);
    return MainWindow::tr("The %1's outputs are complete and are saved under names beginning \"%2\".")
        .arg(runSetName(run), run.stem);
}

QString savedSetText(const RunSet &run, const QString &dataFile)
{
    if (!run.cancelled.isEmpty())
        return MainWindow::tr("The partial results of the cancelled %1 on %2 are saved beside it under names "
                              "beginning \"%3\"; any complete set there is as it was.")
            .arg(runSetName(run), dataFile, run.stem);
    return MainWindow::tr("The results of the %1 on %2 are saved beside it.").arg(runSetName(run), dataFile);
}

// The question before a save replaces files beside the data file: what each
// set is and where it goes, then the earlier files grouped by their run, at
// each set's stem.
QString replaceQuestion(const RunOutputSet &set, const QStringList &others,
                        const std::function<bool(const QStringList &)> &bySession)
{
    QStringList sets, earlier;
    for (const RunSet &run : set.sets)
        sets << runSetText(run);
    QStringList stems;
    for (const RunSet &run : set.sets)
        if (!stems.contains(run.stem))
            stems << run.stem;
    // The longer stem first: a partial stem begins with the complete one.
    std::sort(stems.begin(), stems.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList left = others;
    for (const QString &stem : stems) {
        QStringList here;
        for (const QString &path : left)
            if (path.startsWith(stem) && (stem.endsWith(partialRunPrefix()) || !path.startsWith(stem + partialRunPrefix())))
                here << path;
        for (const QString &path : here)
            left.removeAll(path);
        if (!here.isEmpty())
            earlier << earlierRunsText(here, stem, set, bySession);
    }
    if (!left.isEmpty())
        earlier << MainWindow::tr("Not recognised as the outputs of a Tessalyn run:") << left;
    return sets.join('\n') + '\n' +
           MainWindow::tr("These files exist already and were not written by this run:\n%1\n\nReplace them "
                          "with the new outputs? Those the new outputs do not replace are kept under the names "
                          "given beside them. (No keeps every earlier file; the outputs then stay in %2.)")
               .arg(earlier.join('\n'), SessionPath);
}

} // namespace

// Saves the run's outputs beside dataFile all together or not at all, and
// then deletes them from the session folder; on failure every earlier copy
// and every working file stays as it was, and *failed names what failed
// (*declined tells whether the user chose to keep the earlier files).
// Files there, this session's earlier saves among them, are replaced only
// when the user agrees. Each mixture's set goes under its own run's names:
// a cancelled run's under names of their own, never mixed with a complete
// set, whatever else the session ran. A journal in the session folder
// follows the save, so that a kill at any moment leaves the earlier set or
// the new one whole.
bool MainWindow::saveRunOutputs(const QString &dataFile, QStringList *failed, bool *declined)
{
    if (declined)
        *declined = false;
    exchangeStoredNames();
    SetStems stems;
    stems.data = stemOf(dataFile.isEmpty() ? dataFile : QFileInfo(dataFile).absoluteFilePath());
    stems.cancelledNormal = cancelledRunInFolder(true);
    stems.cancelledSkew = cancelledRunInFolder(false);
    const auto plan = [&] {
        RunOutputSet planned =
            sortRunOutputs(stems, Idelete == 1, StoreRunFileNORM, StoreRunFileSKEW, sharedOutputsMixture());
        for (FileCopy &c : planned.copies)
            c.target = QFileInfo(c.target).absoluteFilePath();
        for (const RunSet &run : planned.sets)
            if (!run.stem.isEmpty())
                keepEarlierRunsAside(run, &planned);
        keepUnreplacedFilesAside(&planned);
        return planned;
    };
    RunOutputSet set = plan();
    if (stems.data.isEmpty() && !set.copies.empty()) {
        *failed << tr("No data file is loaded: the run's files have nowhere to go.");
        return false;
    }
    // The question waits for the user while another session may save beside
    // the data file: the save is planned again once it is answered, and asks
    // again when the earlier files it would replace or keep aside are no
    // longer those the user agreed to.
    const auto bySession = [this](const QStringList &paths) { return savedByThisSession(paths); };
    QStringList others;
    const auto planAgain = [&] {
        set = plan();
        others = filesHoldingEarlierResults(set.allCopies());
        QStringList named = others;
        for (const KeptAside &k : set.earlierKept) {
            if (!others.contains(k.path))
                others << k.path;
            named << k.path << k.keptAs;
        }
        return named;
    };
    const auto ask = [&] {
        return prompts().question(this, tr("Tessalyn"), replaceQuestion(set, others, bySession),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    if (!agreeToReplace(planAgain, ask)) {
        *failed << tr("At your choice, the files beside %1 were kept as they were.").arg(dataFile);
        if (declined)
            *declined = true;
        return false;
    }
    const QString journal = SessionPath + kJournalName;
    const JournalRecorder record = [journal](const SaveJournal &j) {
        QString problem;
        return writeFileReplacing(journal, saveJournalLines(j).join('\n').toUtf8() + '\n', &problem);
    };
    const std::vector<FileCopy> copies = set.allCopies();
    if (!copyAllOrNoneJournaled(copies, record, failed, false, set.earlierKept)) {
        QFile::remove(journal);
        return false;
    }
    for (const QString &working : set.working())
        QFile::remove(working);
    // Last: a start after a kill before this line reads in the journal that
    // the save was complete, and says so.
    QFile::remove(journal);
    savedReport.clear();
    for (const RunSet &run : set.sets)
        savedReport << savedSetText(run, dataFile);
    QStringList keptAside, earlierKept;
    for (const FileCopy &c : set.keptAside)
        keptAside << tr("%1 as %2").arg(c.source, c.target);
    for (const KeptAside &k : set.earlierKept)
        earlierKept << tr("%1 as %2").arg(k.path, k.keptAs);
    if (!keptAside.isEmpty())
        savedReport << tr("An earlier run's files under the names both mixtures share are kept under its mixture's "
                          "own names:\n%1")
                           .arg(keptAside.join('\n'));
    if (!earlierKept.isEmpty())
        savedReport << tr("Earlier files under the names of the saved sets that the new ones do not replace are "
                          "kept beside them:\n%1")
                           .arg(earlierKept.join('\n'));
    for (const FileCopy &c : copies)
        savedBySession.insert(c.target, IdentifyFile(QFile::encodeName(c.target).toStdString()));
    StoreRunFileNORM.clear();
    StoreRunFileSKEW.clear();
    resultsDataFile.clear();
    sharedOutputsNormal.reset();
    cancelledNormalRun.clear();
    cancelledSkewRun.clear();
    return true;
}

// A mixture's outputs in the session folder are a cancelled run's when its
// run was cancelled in this session, or when its log says so (the first line
// a cancel puts there, which stays with the working files).
QString MainWindow::cancelledRunInFolder(bool normal) const
{
    const QString known = normal ? cancelledNormalRun : cancelledSkewRun;
    if (!known.isEmpty())
        return known;
    QStringList lines;
    QString why;
    const QString log = SessionPath + runLogName(normal);
    if (!QFileInfo(log).isFile() || !readTextFileLines(log, &lines, &why))
        return QString();
    return stoppedAtIn(lines.value(0));
}

// Says where each set the last save wrote went and which earlier files it
// kept aside, once.
void MainWindow::reportSavedOutputs()
{
    if (savedReport.isEmpty())
        return;
    textEdit->setTextColor(Qt::darkGreen);
    for (const QString &text : savedReport)
        textEdit->append(text);
    textEdit->setTextColor(Qt::black);
    savedReport.clear();
}

// The results of another data file's run are saved before this one's data
// takes their place; when they cannot be, the user decides whether they go.
// False when the user keeps them (the load does not happen).
bool MainWindow::saveResultsOfAnotherDataFile(const QString &dataFile)
{
    const QString owner = resultsOwner();
    const bool sameFile = QFileInfo(owner).absoluteFilePath() == QFileInfo(dataFile).absoluteFilePath();
    if (owner.isEmpty() || sameFile || !hasUnsavedResults())
        return true;
    QStringList failed;
    bool declined = false;
    if (saveRunOutputs(owner, &failed, &declined)) {
        reportSavedOutputs();
        enableRunResults(false);
        return true;
    }
    const QString text =
        declined ? tr("At your choice, the results of the run on %1 were not saved beside it; they stay in %2."
                      "\n\nDiscard them and go on with %3?")
                       .arg(owner, SessionPath, dataFile)
                 : tr("The results of the run on %1 cannot be saved beside it:\n\n%2\n\nNothing of them was "
                      "written. Discard them and go on with %3?")
                       .arg(owner, firstFew(failed, tr("... and %1 more.")), dataFile);
    if (prompts().question(this, tr("Tessalyn"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes) {
        logInRed({tr("The results of the run on %1 are kept in %2; %3 was not taken up.").arg(owner, SessionPath,
                                                                                            dataFile)});
        return false;
    }
    for (const QString &name : outputNamesAt(SessionPath))
        QFile::remove(SessionPath + name);
    resultsDataFile.clear();
    sharedOutputsNormal.reset();
    cancelledNormalRun.clear();
    cancelledSkewRun.clear();
    enableRunResults(false);
    logInRed({tr("The results of the run on %1 were discarded.").arg(owner)});
    return true;
}

// The outputs of an earlier run that the next run's clean-up removes: those
// of the mixture in use, and the ones both mixtures name alike unless they
// are the other mixture's (which the clean-up keeps under its prefix).
QStringList MainWindow::outputsTheNextRunReplaces() const
{
    const QString method = NORM ? "Tessalyn_Norm" : "Tessalyn_Skew";
    QStringList names = {method + ".txt", method + "_cred.txt", method + "_props.txt"};
    for (int k = 1; k <= 50; k++)
        names << chainFileName(NORM ? "Tessalyn_Norm_" : "Tessalyn_Skew_", k);
    const bool sharedAreTheOthers = sharedOutputsNormal && *sharedOutputsNormal != NORM;
    for (const QString &shared : sharedOutputNames()) {
        names << ownNameOf(shared, NORM);
        if (!sharedAreTheOthers)
            names << shared;
    }
    // A skew run's export replaces the session's earlier skew run's.
    if (!NORM)
        names << exportNamesAt(SessionPath);
    // An empty file holds no result (see sortRunOutputs).
    QStringList present;
    for (const QString &name : names)
        if (QFileInfo(SessionPath + name).size() > 0)
            present << name;
    return present;
}

// Only the working files go: the copies an earlier save kept beside the data
// file are the user's, and the next save replaces them safely.
void MainWindow::Precleanupfiles()
{
    QFile::remove(SessionPath + "Axis.txt");
    exchangeStoredNames();
    setAsideTheOtherMixturesOutputs();
    for (const char *name : kModelFiles)
        QFile::remove(SessionPath + name);
    for (const QString &shared : sharedOutputNames())
        QFile::remove(SessionPath + ownNameOf(shared, NORM));
    const char *prefix = NORM ? "Tessalyn_Norm_" : "Tessalyn_Skew_";
    for (int k = 1; k <= 50; k++)
        QFile::remove(SessionPath + chainFileName(prefix, k));
    const QString log = NORM ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt";
    QFile::remove(SessionPath + log);
    const QString method = NORM ? "Tessalyn_Norm" : "Tessalyn_Skew";
    QFile::remove(SessionPath + method + "_cred.txt");
    QFile::remove(SessionPath + method + "_props.txt");
    // A skew run's export replaces the session's earlier skew run's.
    if (!NORM)
        for (const QString &name : exportNamesAt(SessionPath))
            QFile::remove(SessionPath + name);
    // The data copy is not an output: the radial plot of the loaded ages
    // reads it after the run as before it.
    QFile::remove(SessionPath + "SampledAges.txt");
}

// The outputs both mixtures write under one name belong to the run before
// this one: when that was a run of the other mixture they keep its prefix,
// and the run about to start is recorded as theirs.
void MainWindow::setAsideTheOtherMixturesOutputs()
{
    if (sharedOutputsNormal && *sharedOutputsNormal != NORM) {
        for (const QString &shared : sharedOutputNames()) {
            const QString aside = SessionPath + ownNameOf(shared, *sharedOutputsNormal);
            QFile::remove(aside);
            if (QFile::exists(SessionPath + shared))
                QFile::rename(SessionPath + shared, aside);
        }
    }
    sharedOutputsNormal = NORM;
}

// Runs whenever the window closes, by Exit or by its frame: the run's outputs
// go beside their own data file, all together or not at all.
void MainWindow::cleanupfiles()
{
    // Closing must not pull the files and the data from under a running sampler.
    if (running)
        return;
    for (const char *scratch : {"Axis.txt", ".tessalyndata.txt"})
        QFile::remove(SessionPath + scratch);
    const QString owner = resultsOwner();
    QStringList failed;
    bool declined = false;
    if (saveRunOutputs(owner, &failed, &declined)) {
        reportSavedOutputs();
    } else if (declined) {
        prompts().warning(this, tr("Tessalyn"),
                          tr("At your choice, the run's set was not saved beside %1; every earlier file there is "
                             "as it was. The run's files stay in %2.")
                              .arg(owner, SessionPath));
    } else {
        prompts().warning(this, tr("Tessalyn"),
                          firstFew(failed, tr("... and %1 more.")) +
                              tr("\n\nNothing of the run's set was saved beside %1; every earlier file there is as "
                                 "it was. The run's files stay in %2.")
                                  .arg(owner, SessionPath));
    }

    std::free(myfoo);
    myfoo = nullptr;
    foolength = 0;
    std::free(xx);
    std::free(err);
    xx = nullptr;
    err = nullptr;
    R1 = 0;
}
