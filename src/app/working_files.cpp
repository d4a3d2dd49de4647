#include "working_files.h"
#include "text_file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <stdio.h>
#include <unistd.h>

#include "checked_save_file.h"

namespace {

const char kSessionPrefix[] = ".corvane-session-";
const char kLockName[] = "session.lock";

// A folder's files that the session made: all of them (the folder is the
// program's own), apart from those in keep.
void removeFolderFiles(const QString &folder, const QStringList &keep = {})
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (keep.contains(name) || name == QLatin1String(kLockName)) continue;
        QFile::remove(dir.filePath(name));
    }
}

} // namespace

QStringList workingFileNames()
{
    return {
        "MCMCLENGTHS.txt", "MCMCCOUNTS.txt", "MCMCHE.txt", "MCMCHESTORE.txt", "Profile.txt",
        "MCMCHeZ.txt", "MCMCVR.txt", "MCMC_out.txt", "MCMC_run.txt", "TRACKMCMCFILES.txt",
        "CentralAges.txt", "Axis.txt", "Axis1.txt", "Axis2.txt", "OldestTrack.txt",
        "MTdata.txt", "MTdata1.txt", "MCMC_tto_fix.txt", "CorvaneSummary.txt", "Corvfile.txt",
        "Corvane_SyntheticData.txt", "CorvaneCHAIN.txt", "Corvane_predictions.txt",
        "MCMC_tto_fix.txt", "Corvane_predep.txt", "43HeDiff.txt", "4039ArDiff.txt", "4039ArDiff1.txt",
        "Corvane_Hierachical.txt", "Corvane_LLo.txt", "MTReRun.txt", "HeZoned.txt",
        "OSLSummary.txt", "OSL_out.txt", "PDF.txt", "Tt.txt", "PlotData.txt", "Radial.txt",
        "Detrital.txt", "DetritalHypPDF.txt", "DetritalResampler.txt", "RunFile.run",
    };
}

QStringList preRunFileNames()
{
    return {
        "CorvaneSummary.txt", "Corvfile.txt", "CorvaneCHAIN.txt", "Corvane_predictions.txt",
        "MCMC_tto_fix.txt", "Corvane_predep.txt", "Corvane_Hierachical.txt", "Corvane_LLo.txt",
        "Corvane_SyntheticData.txt", "4039ArDiff1.txt", "OSLSummary.txt", "OSL_out.txt", "Tt.txt",
        "PlotData.txt", "Detrital.txt", "RunFile.run", "DetritalHypPDF.txt", "HeZoned.txt",
        // Appended to as a detrital run goes: a run starts them afresh.
        "DetritalResampler.txt", "SyntheticData.txt",
    };
}

QStringList exitWorkingFileNames()
{
    return {
        "MCMCLENGTHS.txt", "MCMCCOUNTS.txt", "MCMCHE.txt", "MCMCHESTORE.txt", "Profile.txt",
        "MCMCHeZ.txt", "MCMCVR.txt", "MCMC_out.txt", "MCMC_run.txt", "TRACKMCMCFILES.txt",
        "CentralAges.txt", "Axis.txt", "Axis1.txt", "Axis2.txt", "MTdata.txt", "MTdata1.txt",
        "MTdataSyn.txt", "Corvane_SyntheticData.txt", "PlotData.txt", "CAge.txt", "Radial.txt",
    };
}

QStringList exitRunOutputNames()
{
    return {
        "CorvaneSummary.txt", "Corvfile.txt", "CorvaneCHAIN.txt", "Corvane_predictions.txt",
        "MCMC_tto_fix.txt", "Corvane_predep.txt", "Corvane_Hierachical.txt", "Corvane_LLo.txt",
        "43HeDiff.txt", "4039ArDiff.txt", "4039ArDiff1.txt", "HeZoned.txt", "PDF.txt", "Tt.txt",
        "OSLSummary.txt", "OSL_out.txt", "OldestTrack.txt", "Detrital.txt", "DetritalHypPDF.txt", "RunFile.run",
    };
}

void removeFiles(const QString &directory, const QStringList &names, const QStringList &keep)
{
    for (const QString &name : names) {
        if (keep.contains(name)) continue;
        const QString path = directory + '/' + name;
        if (QFile::exists(path)) QFile::remove(path);
    }
}

void deleteWorkingFiles(const QString &directory)
{
    removeFiles(directory, workingFileNames(), notedUnsavedResults(directory));
}

QString crashMarkerName(const QString &directory)
{
    return directory + QStringLiteral("/CorvaneCRASH");
}

bool writeCrashMarker(const QString &markerName)
{
    QString problem;
    return writeFileReplacing(markerName, QByteArrayLiteral("true\n"), &problem);
}

QString unsavedResultsNoteName(const QString &folder)
{
    return folder + QStringLiteral("/UnsavedResults.txt");
}

namespace {

const char kRunKey[] = "run";
const char kTargetKey[] = "target";
const char kNewKey[] = "new";
const char kPhaseKey[] = "phase";

QString phaseWord(UnsavedResultsNote::Phase phase)
{
    switch (phase) {
    case UnsavedResultsNote::Phase::Replacing:
        return QStringLiteral("replacing");
    case UnsavedResultsNote::Phase::Replaced:
        return QStringLiteral("replaced");
    case UnsavedResultsNote::Phase::Waiting:
        break;
    }
    return QStringLiteral("waiting");
}

// Only plain names of the folder's own files: a damaged note never reaches
// outside it.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains('/') && name != QLatin1String("..") && name != QLatin1String(".");
}

} // namespace

void writeUnsavedResultsNote(const QString &folder, const UnsavedResultsNote &note)
{
    QStringList lines = note.results;
    if (!note.runName.isEmpty()) lines << QLatin1String(kRunKey) + '\t' + note.runName;
    for (const ResultTarget &t : note.targets) lines << QLatin1String(kTargetKey) + '\t' + t.source + '\t' + t.target;
    for (const QString &target : note.newTargets) lines << QLatin1String(kNewKey) + '\t' + target;
    lines << QLatin1String(kPhaseKey) + '\t' + phaseWord(note.phase);
    QString problem;
    writeFileReplacing(unsavedResultsNoteName(folder), (lines.join('\n') + '\n').toLocal8Bit(), &problem);
}

UnsavedResultsNote readUnsavedResultsNote(const QString &folder)
{
    UnsavedResultsNote note;
    QByteArray content;
    QString why;
    if (!readTextFile(unsavedResultsNoteName(folder), &content, &why)) return note;
    for (const QString &line : QString::fromLocal8Bit(content).split('\n')) {
        const QStringList fields = line.split('\t');
        const QString key = fields.first().trimmed();
        if (fields.size() == 1) {
            if (isPlainName(key)) note.results << key;
        } else if (key == QLatin1String(kRunKey)) {
            note.runName = fields.mid(1).join('\t');
        } else if (key == QLatin1String(kTargetKey) && fields.size() == 3 && isPlainName(fields[1]) &&
                   fields[2].startsWith('/')) {
            note.targets.append({fields[1], fields[2]});
        } else if (key == QLatin1String(kNewKey) && fields[1].startsWith('/')) {
            note.newTargets << fields[1];
        } else if (key == QLatin1String(kPhaseKey)) {
            if (fields[1] == QLatin1String("replacing")) note.phase = UnsavedResultsNote::Phase::Replacing;
            if (fields[1] == QLatin1String("replaced")) note.phase = UnsavedResultsNote::Phase::Replaced;
        }
    }
    return note;
}

void noteUnsavedResults(const QString &folder, const QStringList &names)
{
    UnsavedResultsNote note = readUnsavedResultsNote(folder);
    note.results = names;
    note.newTargets.clear();
    note.phase = UnsavedResultsNote::Phase::Waiting;
    writeUnsavedResultsNote(folder, note);
}

QStringList notedUnsavedResults(const QString &folder)
{
    return readUnsavedResultsNote(folder).results;
}

void forgetUnsavedResults(const QString &folder)
{
    QFile::remove(unsavedResultsNoteName(folder));
}

void giveUnsavedResultsTheirRunsNames(const QString &folder)
{
    UnsavedResultsNote note = readUnsavedResultsNote(folder);
    QStringList linked;
    for (ResultTarget &t : note.targets) {
        const QString name = QFileInfo(t.target).fileName();
        const int at = note.results.indexOf(t.source);
        if (at < 0 || name == t.source || !isPlainName(name) || QFileInfo::exists(folder + '/' + name)) continue;
        // A second name first, the note next, the working name last: a kill
        // at any step leaves every result under a name the note holds (the
        // next start removes a name it does not).
        if (::link(QFile::encodeName(folder + '/' + t.source).constData(),
                   QFile::encodeName(folder + '/' + name).constData()) != 0)
            continue;
        linked << t.source;
        note.results[at] = name;
        t.source = name;
    }
    if (linked.isEmpty()) return;
    writeUnsavedResultsNote(folder, note);
    for (const QString &name : linked) QFile::remove(folder + '/' + name);
}

bool liesInSessionFolder(const QString &path)
{
    // Through links too: a folder reached by another name is the same folder.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &candidate : {QFileInfo(path).absoluteFilePath(), canonical}) {
        if (candidate.isEmpty()) continue;
        for (const QString &part : QDir::cleanPath(candidate).split('/'))
            if (part.startsWith(QLatin1String(kSessionPrefix))) return true;
    }
    return false;
}

namespace {

std::vector<QString> leftoversOf(const QString &target, ReplacementLeftover kind)
{
    std::vector<QString> found;
    for (const std::string &path : ReplacementLeftovers(QFile::encodeName(target).toStdString(), kind))
        found.push_back(QFile::decodeName(path.c_str()));
    return found;
}

// Finishes or undoes a save of the note that a kill interrupted: unfinished
// copies go; a set caught while its copies replaced the targets gets its
// earlier files back (and loses the copies that had no earlier file), as if
// the save had not begun; a set that was replaced whole drops what it kept
// aside. Returns what was done, one text each; *saved tells whether the
// results reached their targets.
QStringList recoverInterruptedSave(const UnsavedResultsNote &note, bool *saved)
{
    QStringList done;
    *saved = note.phase == UnsavedResultsNote::Phase::Replaced;
    for (const ResultTarget &t : note.targets) {
        for (const QString &partial : leftoversOf(t.target, ReplacementLeftover::Partial))
            if (QFile::remove(partial)) done << QObject::tr("removed the unfinished copy %1").arg(partial);
        const std::vector<QString> earlier = leftoversOf(t.target, ReplacementLeftover::Earlier);
        if (note.phase == UnsavedResultsNote::Phase::Replaced) {
            for (const QString &aside : earlier) QFile::remove(aside);
            continue;
        }
        if (note.phase != UnsavedResultsNote::Phase::Replacing) continue;
        if (!earlier.empty()) {
            const QByteArray from = QFile::encodeName(earlier.front());
            if (::rename(from.constData(), QFile::encodeName(t.target).constData()) == 0)
                done << QObject::tr("put back the earlier %1").arg(t.target);
        } else if (note.newTargets.contains(t.target) && QFile::remove(t.target)) {
            done << QObject::tr("removed the incomplete set's %1").arg(t.target);
        }
    }
    return done;
}

// "<folder>/<result>, the run R's <target>" for each kept result.
QStringList describeKept(const QString &folder, const QStringList &kept, const UnsavedResultsNote &note)
{
    QStringList described;
    for (const QString &result : kept) {
        QString text = folder + '/' + result;
        for (const ResultTarget &t : note.targets)
            if (t.source == result) {
                text += note.runName.isEmpty() ? QObject::tr(" (to be saved as %1)").arg(t.target)
                                               : QObject::tr(" (run %1, to be saved as %2)").arg(note.runName, t.target);
                break;
            }
        described << text;
    }
    return described;
}

} // namespace

bool SessionFolder::create(const QString &startDir, QString *reason)
{
    path_ = startDir + '/' + QLatin1String(kSessionPrefix) + QStringLiteral("unmade");
    std::string why;
    if (!DirectoryIsWritable(QFile::encodeName(startDir).toStdString(), &why)) {
        *reason = QString::fromStdString(why);
        return false;
    }
    QByteArray pattern = QFile::encodeName(startDir + '/' + QLatin1String(kSessionPrefix) + "XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    path_ = QFile::decodeName(pattern);
    lock_.reset(new QLockFile(path_ + '/' + QLatin1String(kLockName)));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        *reason = QStringLiteral("Cannot write its lock file");
        return false;
    }
    return true;
}

void SessionFolder::release()
{
    if (path_.isEmpty() || !QDir(path_).exists()) return;
    const bool keeps = QFile::exists(unsavedResultsNoteName(path_));
    if (!keeps) removeFolderFiles(path_);
    if (lock_) lock_->unlock();
    if (!keeps) QDir().rmdir(path_);
}

EarlierSessions tidyEarlierSessions(const QString &startDir)
{
    EarlierSessions found;
    const QDir start(startDir);
    const QStringList folders = start.entryList({QLatin1String(kSessionPrefix) + '*'},
                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : folders) {
        const QString folder = start.filePath(name);
        std::string why;
        if (!DirectoryTakesNewFiles(QFile::encodeName(folder).toStdString(), &why)) {
            found.stuck << folder + QStringLiteral(": ") + QString::fromStdString(why);
            continue;
        }
        QLockFile lock(folder + '/' + QLatin1String(kLockName));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            // Held by a Corvane that is running now: its files are in use.
            if (lock.error() != QLockFile::LockFailedError)
                found.stuck << folder + QStringLiteral(": its lock file cannot be made");
            continue;
        }
        if (QFile::exists(crashMarkerName(folder))) found.crashed = true;
        const UnsavedResultsNote note = readUnsavedResultsNote(folder);
        bool saved = false;
        for (const QString &repair : recoverInterruptedSave(note, &saved))
            found.repairs << QObject::tr("%1: %2").arg(folder, repair);
        QStringList kept;
        for (const QString &result : note.results)
            if (!saved && QFile::exists(folder + '/' + result)) kept << result;
        if (kept.isEmpty()) {
            removeFolderFiles(folder);
            lock.unlock();
            if (QDir().rmdir(folder)) found.cleared << folder;
            continue;
        }
        kept << QFileInfo(unsavedResultsNoteName(folder)).fileName();
        removeFolderFiles(folder, kept);
        kept.removeLast();
        lock.unlock();
        found.keptFolders << folder;
        found.keptResults << describeKept(folder, kept, note);
    }
    return found;
}
