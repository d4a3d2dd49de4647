#include "working_files.h"
#include "text_file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

void noteUnsavedResults(const QString &folder, const QStringList &names)
{
    QString problem;
    writeFileReplacing(unsavedResultsNoteName(folder), (names.join('\n') + '\n').toLocal8Bit(), &problem);
}

QStringList notedUnsavedResults(const QString &folder)
{
    QByteArray content;
    QString why;
    if (!readTextFile(unsavedResultsNoteName(folder), &content, &why)) return {};
    QStringList names;
    for (const QString &line : QString::fromLocal8Bit(content).split('\n')) {
        // Only plain names of the folder's own files: a damaged note never
        // reaches outside it.
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.contains('/') && name != QLatin1String("..")) names << name;
    }
    return names;
}

void forgetUnsavedResults(const QString &folder)
{
    QFile::remove(unsavedResultsNoteName(folder));
}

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
        QStringList kept;
        for (const QString &result : notedUnsavedResults(folder))
            if (QFile::exists(folder + '/' + result)) kept << result;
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
        for (const QString &result : kept) found.keptResults << folder + '/' + result;
    }
    return found;
}
