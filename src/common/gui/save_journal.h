#pragma once
// A save that replaces a set of files beside the user's own is a
// transaction with a journal kept in the saving session's folder. Before a
// file is made the journal names every file the save will make (each new
// content's temporary "<target>.partial-XXXXXX" and the name its earlier
// content is kept under, "<target>.earlier-XXXXXX"); before any target is
// replaced it records what each target held and what the save wrote (device,
// inode, size, time and digest). A later start that finds the journal of a
// killed session repairs exactly those files, acts on a target only while
// it still holds what the killed session left there, and then marks the
// journal done: another session's files, and a file the user or another
// session saved since, are never touched.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

#include "checked_file.h"
#include "checked_save_file.h"

struct JournalEntry
{
    QString source;        // the file copied
    QString target;
    QString partial;       // the new content's temporary name
    QString earlier;       // the name the target's earlier content is kept under
    bool hadEarlier = false; // the target existed when its replacement began
    FileIdentity before;   // the target's content then
    FileIdentity written;  // the new content the save wrote
};

// A file of the earlier set that the new set does not replace: it is kept
// under a name of its own (so that no name of the set holds two runs'
// files), recorded in the journal before it is renamed.
struct KeptAside
{
    QString path;          // its name in the earlier set
    QString keptAs;        // the name of its own, beside it
    FileIdentity identity; // its content when it was renamed
};

struct SaveJournal
{
    // Idle: no save under way (or its repair is done). Writing: the new
    // contents are being written under their temporary names. Replacing:
    // every new content is complete and they are taking their targets'
    // places. Replaced: every target holds its new content.
    enum class Phase { Idle, Writing, Replacing, Replaced };
    Phase phase = Phase::Idle;
    QVector<JournalEntry> entries;
    // Renamed before the new contents are written: a complete save leaves
    // them under their own names, an incomplete one gets them back.
    QVector<KeptAside> keptAside;
    // As read back: the number of entries (and of files kept aside) its stage
    // line announces (-1 when the line, written by an earlier version, or by
    // a save that kept none aside, announces none), the targets
    // its entry lines name, whole or not, and why it cannot be trusted (a
    // line cut or changed since it was written).
    int announcedEntries = -1;
    int announcedKeptAside = -1;
    QStringList namedTargets;
    QString damage;
};

// base + "_earlier" + suffix, or with 2, 3, ... after "_earlier" when that
// name is taken (or already given to another file of the set): the name an
// earlier set's file is kept under when a new set takes its name.
QString freeEarlierName(const QString &base, const QString &suffix, const QStringList &given);

// The journal as lines of a session's note ("save<TAB>phase", "entry<TAB>...").
QStringList saveJournalLines(const SaveJournal &journal);
// Reads one line of a note (split at tabs) into journal; false when the line
// is not the journal's. A damaged entry is dropped and the journal marked
// damaged.
bool readSaveJournalLine(const QStringList &fields, SaveJournal *journal);
// Why a journal read line by line cannot be trusted, its entries counted
// against what its stage line announced; empty when it can. Nothing is
// repaired from a damaged journal: what it would act on is not known.
QString saveJournalDamage(const SaveJournal &journal);

// Keeps the journal where a later start finds it; false when it could not be
// written, and the save then stops before it changes anything beside the user's files.
using JournalRecorder = std::function<bool(const SaveJournal &journal)>;

// Copies every source to its target, all together or none (as copyAllOrNone),
// with record told of each stage. A complete save leaves its journal at
// Replaced: the caller records that its own follow-up is done (the results
// left the session's note or folder) last, so that a start after a kill
// between the two still knows the save was complete. False with *failed naming each file that
// failed; every target then holds what it held before.
// With everyFailure it tries every copy once one failed, so that each one
// that fails is named; otherwise it stops at the first.
// keepAside: files of the earlier set the copies do not replace, each renamed
// to its keptAs name once the journal names it, before anything is written;
// a save that fails puts them back.
bool copyAllOrNoneJournaled(const std::vector<FileCopy> &copies, const JournalRecorder &record, QStringList *failed,
                            bool everyFailure = false, const QVector<KeptAside> &keepAside = {});

// The same for files written whole from memory (a set a save, a conversion
// or a set-up writes beside the user's own): each entry's source is empty.
bool writeAllOrNoneJournaled(const std::vector<FileText> &files, const JournalRecorder &record, QStringList *failed);

// What a start did with the journal of a session killed while it saved.
struct SaveRepair
{
    QStringList done;      // one text per file removed or put back
    QStringList undecided; // one text per file left where it is, with why
    bool saved = false;    // every target held the new content: the save was complete
    bool undone = false;   // targets the save had replaced got their earlier content back
};

// Finishes a complete save (drops the earlier contents kept aside, names the
// earlier files kept under names of their own) or undoes an incomplete one
// (removes its unfinished copies, puts the earlier contents and the earlier
// files renamed back, removes targets that had none), touching only the files the
// journal names and each target only while it still holds what the save
// wrote. Running it again on the same journal changes nothing more; a
// damaged journal changes nothing at all.
SaveRepair repairInterruptedSave(const SaveJournal &journal);

// Tests: called after each step of a journaled save reached the disk, so
// that a test can stop the process there as a kill would.
void setSaveStepHook(const std::function<void()> &hook);
