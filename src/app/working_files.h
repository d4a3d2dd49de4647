#pragma once
// The fixed names of the working files and run outputs that Corvane keeps in
// its working directory, the crash marker that tells a start-up whether
// the previous use of the program ended without its clean-up, and the
// session's working folder that holds them all.
//
// Each session keeps its working files in a folder of its own inside the
// directory Corvane starts in (".corvane-session-XXXXXX"), never beside the
// user's files: no saved output and no user's file can share a working
// file's name, and a clean-up there removes only what the program made.

#include <QLockFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "save_journal.h"

// Every working file and run output the program can leave behind, in the order
// the start-up clean-up removes them (the density grid comes twice).
QStringList workingFileNames();

// The previous run's outputs, removed before each run (those that the
// sampler makes only for some data too, so that a later run never saves an
// earlier one's as its own).
QStringList preRunFileNames();

// What a normal exit removes: first the working files (before the last run's
// leftovers are moved and its outputs saved once more), then the run outputs
// (after that save, which still needs them). The restart file is in neither.
QStringList exitWorkingFileNames();
QStringList exitRunOutputNames();

// The working files of a sample being built in the data sheets: what each
// sheet's OK, its way back or "Add another age" took. Together they are the
// draft, which a kill must not lose.
QStringList draftFileNames();

// The title of the sheet whose values the working file `name` holds
// ("Track Count Data", "Helium Data"...), empty for any other file.
QString sheetOfDraftFile(const QString &name);

// A working file of the draft: its first two lines (the sample's name and
// place, which every sheet writes) into *header, the sheet's own lines
// returned.
QByteArray splitDraftFile(const QByteArray &content, QByteArray *header);

// The sheet's own lines of the working file `name` hold a value somebody
// typed (a grain, a track, an analysis, a reflectance); what a sheet left
// with "no data" writes holds none.
bool draftBodyHoldsValues(const QString &name, const QByteArray &body);

// The working file holds a value somebody typed: the sample's name or
// place, or a value of its sheet.
bool draftFileHoldsValues(const QString &name, const QByteArray &content);

// The working file `name` in `folder` holds values of its sheet's own (a
// grain, a track, an analysis, a reflectance), not only the sample's name.
bool draftFileHoldsSheetValues(const QString &folder, const QString &name);

// The draft files of `folder` that hold values, by name.
QStringList draftFilesHoldingValues(const QString &folder);

// What a working file of the draft held when its sample was last saved or a
// data file was read into it: the digests of its two parts (the sample's
// name and place, the sheet's own lines). A file that was absent has the
// digests of an empty one.
struct DraftFileDigest
{
    QByteArray header, body;
};
using DraftDigests = QMap<QString, DraftFileDigest>;
DraftFileDigest draftFileDigest(const QByteArray &content);
// The digests of the draft files of folder as they are now.
DraftDigests digestDraftFiles(const QString &folder);

// The sheets ("Track Count Data", ...) whose own values the draft files of
// folder hold while no saved or read file does (their lines differ from
// `saved`); "Sample" alone when only the sample's name or place typed on a
// sheet is new. What a question or a kept draft names: only what was typed.
QStringList draftSheetsNotSaved(const QString &folder, const DraftDigests &saved);

// The note in a session's folder of what its draft files held when last
// saved or read in, so that a later start offers only what was typed since
// (never a sample saved meanwhile, nor the copies of a data file only read).
QString savedDraftNoteName();
bool writeSavedDraftNote(const QString &folder, const DraftDigests &saved);
DraftDigests readSavedDraftNote(const QString &folder);

// Removes every working file present in `directory` but the unsaved results
// its note names; the crash marker stays.
void deleteWorkingFiles(const QString &directory);

// Removes the files `names` that are present in `directory`, except those in
// `keep`. A missing file is no error.
void removeFiles(const QString &directory, const QStringList &names, const QStringList &keep = {});

// directory + "/CorvaneCRASH".
QString crashMarkerName(const QString &directory);

// Writes the marker ("true" and a line feed). Returns false when it cannot be
// created; start-up then goes on without one.
bool writeCrashMarker(const QString &markerName);

// The results a session could not save yet, named in its folder's note of
// unsaved results: a later start keeps them there and says where they are.
// The note is written the moment a run ends and goes only once its save
// succeeded (or the user let a new run replace them), so a kill at any
// moment in between loses nothing.
QString unsavedResultsNoteName(const QString &folder);

// One result and the file its save makes of it.
struct ResultTarget
{
    QString source; // name in the session folder
    QString target; // path of the saved copy
};

struct UnsavedResultsNote
{
    QStringList results;          // names in the session folder
    QString runName;              // the run they belong to
    QVector<ResultTarget> targets; // where the save puts them
    // The save under way: the exact names it makes beside the targets and
    // what each target held and was given, so that a later start repairs a
    // killed save once and touches nothing else.
    SaveJournal journal;
    // A note of an earlier version that was killed while it replaced its
    // targets: it did not record its files' names, which are only named.
    bool unrecordedSave = false;
};

// False when the note could not be written.
bool writeUnsavedResultsNote(const QString &folder, const UnsavedResultsNote &note);
UnsavedResultsNote readUnsavedResultsNote(const QString &folder);
// The note with only `names` left unsaved (its run and targets kept).
void noteUnsavedResults(const QString &folder, const QStringList &names);
QStringList notedUnsavedResults(const QString &folder);
void forgetUnsavedResults(const QString &folder);
// The noted results take the names their saved copies would have (R.txt,
// R.run, ...) inside the folder, where no other file has that name: what a
// session leaves unsaved says by its names which run it is. Each keeps its
// working name where it cannot be given a second name.
void giveUnsavedResultsTheirRunsNames(const QString &folder);

// The journal of the set of files (a sample with its age groups, a
// conversion's, the placeholders...) a session is writing beside the user's
// own: see save_journal.h. Written at each stage of the set's write, gone once
// the set is whole or given up; a start that finds one in the folder of a
// session that ended puts the set back or finishes it.
QString setSaveJournalName(const QString &folder);
// False when it could not be written; an idle journal removes the file.
bool writeSetSaveJournal(const QString &folder, const SaveJournal &journal);

// True when path is (or lies inside) a session's working folder, of this
// session or another: such a folder goes at Exit or at a later start, so it
// can never hold a saved output.
bool liesInSessionFolder(const QString &path);

// This session's working folder, made in startDir and held (through its
// lock file) until release.
class SessionFolder
{
public:
    // False, with *reason, when no folder can be made in startDir; path()
    // then still names the folder the session would have used.
    bool create(const QString &startDir, QString *reason);
    QString path() const { return path_; }
    // Ends the session: the folder goes with what the session made in it
    // unless results were kept (a note of unsaved results), which stay with
    // the folder. A file the session did not make (the user's) stays, and so
    // does the folder then: returns the paths of such files.
    QStringList release();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

// What a start found of the sessions that used startDir before and ended.
struct EarlierSessions
{
    bool crashed = false;     // one ended without its clean-up (its crash marker was there)
    QStringList cleared;      // folders removed: nothing in them was unsaved
    QStringList keptFolders;  // folders kept because they hold unsaved results
    QStringList keptResults;  // the results kept, as paths, each with the run and copy it belongs to
    QStringList stuck;        // folders that cannot be cleared, each with why ("<folder>: Permission denied")
    QStringList repairs;      // what a save interrupted by a kill had left beside the user's files, and what was done
    QStringList setRepairs;   // the same for a set of files (a sample, a conversion's...) written beside the user's
    QStringList foreign;      // files in a folder that no session made (the user's), kept with their folder
    QStringList finished;     // saves a kill interrupted after they were complete: where their outputs are whole
    QStringList unreadable;   // notes whose save journal cannot be read, with what they name; nothing was touched
    QStringList drafts;       // folders keeping the draft of a sample that was being built, not saved
};

// Goes through the session folders in startDir that no running Corvane
// holds: a folder with a note of unsaved results keeps those and loses its
// working files; a folder holding the draft of a sample being built keeps
// that draft's files (only the user's answer at Build New removes them);
// any other folder goes with everything in it. A folder that
// can no longer be written (made read-only) is left as it is and listed as
// stuck, so that the start can say so instead of passing it over for ever. A
// save that a kill interrupted is finished or undone first: its unfinished
// copies beside the targets go, and a set caught halfway through its
// replacement gets its earlier files back (the results stay in the folder).
// The repair is done while the folder's lock is held, and recorded in the
// note before it is let go, so it runs once whoever starts next.
EarlierSessions tidyEarlierSessions(const QString &startDir);
