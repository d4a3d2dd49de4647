#include "session_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include "checked_save_file.h"
#include "text_file_bytes.h"

namespace {

const char *const kPrefix = "Tessalyn-session-";
const char *const kLockName = ".lock";
// Names the data file of the run whose outputs the folder holds, so that a
// later start can say whose results were left unsaved.
const char *const kRunDataNote = ".run-data-file";

QString tr(const char *text)
{
    return QCoreApplication::translate("SessionFolder", text);
}

// Takes the folder's lock when no running Tessalyn holds it; only the
// process's existence decides, however old the lock is.
std::unique_ptr<QLockFile> lockFolder(const QString &folder)
{
    std::unique_ptr<QLockFile> lock(new QLockFile(folder + kLockName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Removes the scratch files and, when nothing else is left, the folder; the
// note naming the run's data file goes with the last result.
void tidy(const QString &folder)
{
    for (const QString &name : SessionFolder::scratchFiles())
        QFile::remove(folder + name);
    if (filesIn(folder) == QStringList{kRunDataNote})
        QFile::remove(folder + kRunDataNote);
    QDir().rmdir(folder);
}

// The data file the folder's note names; empty without a readable note.
QString runDataFileOf(const QString &folder)
{
    QByteArray text;
    QString why;
    if (!QFile::exists(folder + kRunDataNote) || !readTextFile(folder + kRunDataNote, &text, &why))
        return QString();
    return QString::fromUtf8(text).trimmed();
}

} // namespace

const QStringList &SessionFolder::scratchFiles()
{
    static const QStringList names = {".tessalyndata.txt", "Axis.txt"};
    return names;
}

SessionFolder::SessionFolder(const QString &workingDirectory)
{
    QDir dir(workingDirectory);
    const QString base = kPrefix + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString name = base;
    for (int n = 2; dir.exists(name) && n < 1000; n++)
        name = base + QString("-%1").arg(n);
    path_ = dir.absoluteFilePath(name) + "/";
    if (!dir.mkdir(name)) {
        problem_ = tr("Cannot create the working folder %1: the run's files cannot be written there.").arg(path_);
        return;
    }
    lock_ = lockFolder(path_);
}

SessionFolder::~SessionFolder()
{
    if (!problem_.isEmpty())
        return;
    if (lock_)
        lock_->unlock();
    lock_.reset();
    tidy(path_);
}

bool SessionFolder::noteRunDataFile(const QString &folder, const QString &dataFile, QString *problem)
{
    return writeFileReplacing(folder + kRunDataNote, dataFile.toUtf8() + '\n', problem);
}

QStringList SessionFolder::keepEarlierResults(const QString &workingDirectory)
{
    QStringList kept;
    const QDir dir(workingDirectory);
    for (const QString &name : dir.entryList({QString(kPrefix) + "*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.absoluteFilePath(name) + "/";
        std::unique_ptr<QLockFile> lock = lockFolder(folder);
        if (!lock)
            continue;  // a Tessalyn still running there
        lock->unlock();
        const QString dataFile = runDataFileOf(folder);
        tidy(folder);
        QStringList results = filesIn(folder);
        results.removeAll(kRunDataNote);
        if (results.isEmpty())
            continue;
        if (dataFile.isEmpty())
            kept << tr("Results of an earlier session that were not saved are kept in %1: %2.")
                        .arg(folder, results.join(", "));
        else
            kept << tr("Results of the run on %3 that an earlier session did not save are kept in %1: %2.")
                        .arg(folder, results.join(", "), dataFile);
    }
    return kept;
}
