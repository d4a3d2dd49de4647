#include "session_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include "checked_save_file.h"
#include "save_journal.h"
#include "saved_runs.h"
#include "text_file_bytes.h"

namespace {

const char *const kPrefix = "Tessalyn-session-";
const char *const kLockName = ".lock";
// Names the data file of the run whose outputs the folder holds, so that a
// later start can say whose results were left unsaved.
const char *const kRunDataNote = ".run-data-file";
// The journal of a save under way; a kill leaves it for the next start.
const char *const kJournalName = ".save-journal";
// A journal that could not be read, kept under this name: a start names it
// once and leaves the folder as it is.
const char *const kUnreadableJournalName = "save-journal-unreadable.txt";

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

// What an interrupted write of the folder's own notes leaves beside them
// ("<note>.partial-XXXXXX"): never a result.
bool isUnfinishedNote(const QString &name)
{
    for (const char *note : {kJournalName, kRunDataNote}) {
        const QString prefix = QLatin1String(note) + QLatin1String(".partial-");
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            return true;
    }
    return false;
}

// An output of a run that holds nothing: nothing to keep.
bool isEmptyOutput(const QString &folder, const QString &name)
{
    const bool output = name.startsWith(QLatin1String("Tessalyn_")) || name.startsWith(QLatin1String("TESSALYN_")) ||
                        name == QLatin1String("SampledAges.txt");
    return output && QFileInfo(folder + name).size() == 0;
}

// Removes the scratch files, what interrupted writes of the notes left and
// empty outputs, and, when nothing else is left, the folder; the note
// naming the run's data file goes with the last result.
void tidy(const QString &folder)
{
    for (const QString &name : SessionFolder::scratchFiles())
        QFile::remove(folder + name);
    for (const QString &name : filesIn(folder))
        if (isUnfinishedNote(name) || isEmptyOutput(folder, name))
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

// The journal the folder holds; one that is empty, cannot be read or has no
// stage line is damaged: nothing says what the save had done.
SaveJournal readJournal(const QString &folder)
{
    SaveJournal journal;
    QByteArray text;
    QString why;
    if (!readTextFile(folder + kJournalName, &text, &why)) {
        journal.damage = why;
        return journal;
    }
    if (text.trimmed().isEmpty()) {
        journal.damage = tr("it is empty");
        return journal;
    }
    bool staged = false;
    for (const QString &line : QString::fromUtf8(text).split('\n')) {
        const QStringList fields = line.split('\t');
        if (readSaveJournalLine(fields, &journal) && fields.value(0).trimmed() == QLatin1String("save"))
            staged = true;
    }
    if (!staged && journal.damage.isEmpty())
        journal.damage = tr("it has no stage line");
    return journal;
}

// Every file beside dataFile that a save of its run could have touched:
// the outputs under their names (complete and partial), the run's Corvane
// export, the unfinished copies a save leaves (".partial-", ".earlier-") and
// the earlier files it keeps beside a new set ("_earlier").
QStringList filesASaveCouldTouch(const QString &dataFile)
{
    QStringList files;
    if (dataFile.isEmpty())
        return files;
    const QFileInfo data(dataFile);
    const QString stem = data.path() + '/' + data.completeBaseName();
    for (const QString &at : {stem, stem + partialRunPrefix()})
        for (const QString &name : runOutputNames() + exportNamesAt(at))
            if (QFileInfo(at + name).isFile())
                files << at + name;
    for (const QString &name : QDir(data.path()).entryList({data.completeBaseName() + "*"}, QDir::Files | QDir::Hidden))
        if (name.contains(QLatin1String(".partial-")) || name.contains(QLatin1String(".earlier-")) ||
            name.contains(QLatin1String("_earlier")))
            files << data.path() + '/' + name;
    return files;
}

// A journal that cannot be read: what it would repair is not known, so
// nothing is touched. It is kept under another name, which also keeps later
// starts from naming it again. A journal cut short names only some of the
// files its save touched: every file the save could have touched is named.
QStringList setAsideUnreadableJournal(const QString &folder, const QString &dataFile, const SaveJournal &journal,
                                      const QString &why)
{
    const bool moved = QFile::rename(folder + kJournalName, folder + kUnreadableJournalName);
    QStringList named = journal.namedTargets;
    for (const QString &file : filesASaveCouldTouch(dataFile))
        if (!named.contains(file))
            named << file;
    QStringList said;
    said << tr("The journal of a save an earlier session was making cannot be read (%1): %2. Nothing was repaired "
               "or removed. The files beside the data that the save could have touched may hold a mix of the earlier and "
               "the new set, with unfinished copies (\".partial-\", \".earlier-\") beside them: %3.")
                .arg(why, folder + kJournalName,
                     named.isEmpty() ? tr("none is known, as the folder names no data file") : named.join(", "));
    said << (moved ? tr("The journal is kept as %1, with the folder as it is.").arg(folder + kUnreadableJournalName)
                   : tr("It could not be kept under another name; the next start names it again."));
    return said;
}

// Finishes or undoes the save a killed session left in its journal, and
// says which set beside the data file is whole. The folder's lock is held
// while this runs, and the journal goes before it is let go, so the repair
// runs once. The results of a complete save leave the folder. False when
// the journal cannot be read: the folder is then left as it is.
bool repairKilledSave(const QString &folder, const QString &dataFile, QStringList *said)
{
    if (!QFile::exists(folder + kJournalName))
        return true;
    const SaveJournal journal = readJournal(folder);
    const QString damage = saveJournalDamage(journal);
    if (!damage.isEmpty()) {
        *said << setAsideUnreadableJournal(folder, dataFile, journal, damage);
        return false;
    }
    const SaveRepair repair = repairInterruptedSave(journal);
    QString owner = dataFile;
    if (owner.isEmpty())
        owner = journal.entries.isEmpty() ? tr("an earlier session's data file")
                                          : tr("a data file in %1").arg(QFileInfo(journal.entries[0].target).path());
    if (repair.saved) {
        *said << tr("An earlier session was stopped at the end of its save: the new set of the run on %1 is whole "
                    "beside it.")
                     .arg(owner);
        for (const JournalEntry &e : journal.entries)
            if (e.source.startsWith(folder))
                QFile::remove(e.source);
    } else if (journal.phase != SaveJournal::Phase::Idle) {
        *said << tr("An earlier session was stopped while it saved the run on %1: the earlier files beside it are "
                    "whole as they were, and the run's results stay in %2.")
                     .arg(owner, folder);
    }
    const QStringList details = repair.done + repair.undecided;
    if (!details.isEmpty())
        *said << tr("%1: %2.").arg(folder, details.join("; "));
    if (!QFile::remove(folder + kJournalName))
        *said << tr("%1: could not record that the repair is done; the next start looks again.").arg(folder);
    return true;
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
        if (QFile::exists(folder + kUnreadableJournalName))
            continue;  // named once already; the folder stays until the user clears it
        const QString dataFile = runDataFileOf(folder);
        if (!repairKilledSave(folder, dataFile, &kept))
            continue;
        lock->unlock();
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
