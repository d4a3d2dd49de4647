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
#include "text_file_bytes.h"

#include <cstdlib>
#include <functional>

#include "normal_shared.h"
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

// The session folder's outputs sorted for a save: those copied (with the
// path of each copy), those only deleted, and the files of earlier runs
// beside the data file that the save keeps under their mixture's own names
// before it replaces them.
struct RunOutputSet {
    std::vector<FileCopy> copies;
    std::vector<FileCopy> keptAside;
    QStringList dropped;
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
};

// The models, their chains, the sampled ages and the Corvane export are kept
// whatever "Delete all files on quitting" says; a run log goes to the name
// the user chose. The outputs both mixtures name alike are saved under the
// name of the mixture that wrote them as well, so each run's are found by
// its mixture's name whatever ran after it. An empty file holds no result
// (no component number was monitored, say) and is not saved. stem is the
// data file's, followed by the partial prefix for a cancelled run's set,
// whose logs are kept too: they say that the set is partial.
RunOutputSet sortRunOutputs(const QString &stem, bool deleteAll, const QString &normLog, const QString &skewLog,
                            RunMixture sharedMixture, bool partial)
{
    QStringList alwaysKept = exportNamesAt(SessionPath);
    if (partial)
        alwaysKept << "Tessalyn_Norm.txt" << "Tessalyn_Skew.txt";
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
        set.copies.push_back({working.filePath(), chosen.isEmpty() ? stem + name : chosen});
        if (sharedOutputNames().contains(name) && sharedMixture != RunMixture::Unknown)
            set.copies.push_back({working.filePath(), stem + ownNameOf(name, sharedMixture == RunMixture::Normal)});
    }
    return set;
}

// The mixture's own name under which the copy at stem + shared is found
// already, with the same content; empty when there is none.
QString keptUnderOwnName(const QString &stem, const QString &shared)
{
    const FileIdentity plain = IdentifyFile(QFile::encodeName(stem + shared).toStdString());
    for (bool normal : {true, false}) {
        const QString own = stem + ownNameOf(shared, normal);
        const FileIdentity copy = IdentifyFile(QFile::encodeName(own).toStdString());
        if (plain.exists && copy.exists && copy.size == plain.size && copy.digest == plain.digest)
            return own;
    }
    return QString();
}

// A save replaces the copies under the names both mixtures share. Those that
// hold an earlier run of the other mixture, or of a run an older version
// saved under these names only, are first kept under that run's mixture's
// own name, in the same transaction, unless they are found there already or
// this save's own run of that mixture takes the name.
void keepEarlierRunsAside(const QString &stem, RunMixture thisRun, RunOutputSet *set)
{
    for (const QString &shared : sharedOutputNames()) {
        const QString plain = stem + shared;
        if (!set->writes(plain) || !QFileInfo(plain).isFile() || !keptUnderOwnName(stem, shared).isEmpty())
            continue;
        const RunMixture earlier = mixtureOfOutput(stem, shared);
        if (earlier == RunMixture::Unknown || earlier == thisRun)
            continue;
        const QString own = stem + ownNameOf(shared, earlier == RunMixture::Normal);
        if (!set->writes(own))
            set->keptAside.push_back({plain, own});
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
    const QString name = path.mid(stem.size());
    if (!sharedOutputNames().contains(name))
        return QString();
    const QString own = keptUnderOwnName(stem, name);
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

// The files of earlier runs a save would replace, grouped by the run each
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
        const RunMixture m = path.startsWith(stem) ? mixtureOfOutput(stem, path.mid(stem.size())) : RunMixture::Unknown;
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

} // namespace

// Saves the run's outputs beside dataFile all together or not at all, and
// then deletes them from the session folder; on failure every earlier copy
// and every working file stays as it was, and *failed names what failed
// (*declined tells whether the user chose to keep the earlier files).
// Files there, this session's earlier saves among them, are replaced only
// when the user agrees. A cancelled run's set goes under names of its own,
// never mixed with a complete set. A journal in the session folder follows
// the save, so that a kill at any moment leaves the earlier set or the new
// one whole.
bool MainWindow::saveRunOutputs(const QString &dataFile, QStringList *failed, bool *declined)
{
    if (declined)
        *declined = false;
    exchangeStoredNames();
    const QString dataStem = stemOf(dataFile.isEmpty() ? dataFile : QFileInfo(dataFile).absoluteFilePath());
    const bool partial = !cancelledRunText.isEmpty();
    const QString stem = partial && !dataStem.isEmpty() ? dataStem + partialRunPrefix() : dataStem;
    const RunMixture sharedMixture = sharedOutputsMixture();
    RunOutputSet set =
        sortRunOutputs(stem, Idelete == 1, StoreRunFileNORM, StoreRunFileSKEW, sharedMixture, partial);
    if (stem.isEmpty() && !set.copies.empty()) {
        *failed << tr("No data file is loaded: the run's files have nowhere to go.");
        return false;
    }
    for (FileCopy &c : set.copies)
        c.target = QFileInfo(c.target).absoluteFilePath();
    if (!stem.isEmpty())
        keepEarlierRunsAside(stem, sharedMixture, &set);
    const QStringList others = filesHoldingEarlierResults(set.allCopies());
    const QString question =
        !partial ? tr("These files exist already and were not written by this run:\n%1\n\nReplace them "
                      "with the run's outputs? (No keeps them; the outputs then stay in %2.)")
                 : tr("The run was cancelled (%3); its outputs are partial and are saved under names beginning "
                      "\"%4\", apart from any complete set. These files exist already:\n%1\n\nReplace them "
                      "with the cancelled run's partial outputs? (No keeps every earlier file; the partial outputs "
                      "then stay in %2.)")
                       .arg(QStringLiteral("%1"), QStringLiteral("%2"), cancelledRunText, stem);
    const auto bySession = [this](const QStringList &paths) { return savedByThisSession(paths); };
    if (!others.isEmpty() &&
        prompts().question(this, tr("Tessalyn"),
                           question.arg(earlierRunsText(others, stem, set, bySession), SessionPath),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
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
    if (!copyAllOrNoneJournaled(copies, record, failed)) {
        QFile::remove(journal);
        return false;
    }
    for (const QString &working : set.working())
        QFile::remove(working);
    // Last: a start after a kill before this line reads in the journal that
    // the save was complete, and says so.
    QFile::remove(journal);
    exitCopies.clear();
    keptAsideCopies.clear();
    for (const FileCopy &c : set.keptAside)
        keptAsideCopies << tr("%1 as %2").arg(c.source, c.target);
    for (const FileCopy &c : copies) {
        exitCopies << c.target;
        savedBySession.insert(c.target, IdentifyFile(QFile::encodeName(c.target).toStdString()));
    }
    StoreRunFileNORM.clear();
    StoreRunFileSKEW.clear();
    resultsDataFile.clear();
    sharedOutputsNormal.reset();
    lastSaveWasPartial = partial;
    cancelledRunText.clear();
    return true;
}

// Copies an earlier save left beside the data file that this save did not
// replace: named, so that the new set is not taken for the whole of them.
QStringList MainWindow::earlierCopiesBesideTheNewSet(const QString &stem) const
{
    QStringList earlier;
    if (stem.isEmpty() || exitCopies.isEmpty())
        return earlier;
    for (const QString &name : outputNamesAt(stem))
        if (QFile::exists(stem + name) && !exitCopies.contains(stem + name))
            earlier << stem + name;
    return earlier;
}

// Says where a saved set went and which earlier copies stay beside it.
void MainWindow::reportSavedOutputs(const QString &dataFile)
{
    if (exitCopies.isEmpty())
        return;
    textEdit->setTextColor(Qt::darkGreen);
    if (lastSaveWasPartial) {
        // The complete set beside the data file is not this run's: the
        // partial one has names of its own.
        textEdit->append(tr("The partial results of the cancelled run on %1 are saved beside it under names "
                            "beginning \"%2\"; any complete set there is as it was.")
                             .arg(dataFile, stemOf(dataFile) + partialRunPrefix()));
        textEdit->setTextColor(Qt::black);
        return;
    }
    textEdit->append(tr("The results of the run on %1 are saved beside it.").arg(dataFile));
    if (!keptAsideCopies.isEmpty())
        textEdit->append(tr("An earlier run's files under the names both mixtures share are kept under its mixture's "
                            "own names:\n%1")
                             .arg(keptAsideCopies.join('\n')));
    textEdit->setTextColor(Qt::black);
    const QStringList earlier = earlierCopiesBesideTheNewSet(stemOf(dataFile));
    if (!earlier.isEmpty())
        prompts().information(this, tr("Tessalyn"),
                              tr("These files of an earlier session stay beside this session's and are not part of "
                                 "it:\n%1")
                                  .arg(earlier.join('\n')));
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
        reportSavedOutputs(owner);
        exitCopies.clear();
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
    for (const QString &scratch : {"Axis.txt", ".tessalyndata.txt"})
        QFile::remove(SessionPath + scratch);
    const QString owner = resultsOwner();
    QStringList failed;
    bool declined = false;
    if (saveRunOutputs(owner, &failed, &declined)) {
        reportSavedOutputs(owner);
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
    exitCopies.clear();

    std::free(myfoo);
    myfoo = nullptr;
    foolength = 0;
    std::free(xx);
    std::free(err);
    xx = nullptr;
    err = nullptr;
    R1 = 0;
}
