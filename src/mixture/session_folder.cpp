#include "session_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

namespace {

const char *const kPrefix = "Tessalyn-session-";
const char *const kLockName = ".lock";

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

// Removes the scratch files and, when nothing else is left, the folder.
void tidy(const QString &folder)
{
    for (const QString &name : SessionFolder::scratchFiles())
        QFile::remove(folder + name);
    QDir().rmdir(folder);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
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
        tidy(folder);
        const QStringList results = filesIn(folder);
        if (!results.isEmpty())
            kept << tr("Results of an earlier session that were not saved are kept in %1: %2.")
                        .arg(folder, results.join(", "));
    }
    return kept;
}
