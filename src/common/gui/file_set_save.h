#pragma once
// Every set of files that a save, a conversion or a set-up writes beside the
// user's own files goes through writeFileSet: the set is planned, the user
// is asked once, naming each file of the set that exists now, and the set is
// written whole or not at all through the checked file layer. Nothing of the
// user's is replaced without a question naming it, and no two files of one
// set share a name (the later would silently take the earlier's place).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "checked_save_file.h"
#include "save_journal.h"

class QWidget;

// What one save writes and what its question says besides the files it replaces.
struct FileSetPlan
{
    std::vector<FileText> files; // every file of the set with its whole new content
    QString aside;               // a paragraph of its own before the closing line, may be empty
    QStringList asideFiles;      // files aside names (left as they are): one present is asked about too
    QString closing;             // the question's last line ("Create the 3 VR only data files?")
    // Files that stand each on its own (plots of a run): each is written
    // whole or not at all, and one that fails leaves the others written.
    bool eachOnItsOwn = false;
};

enum class FileSetOutcome
{
    Written,  // every file holds its new content
    Declined, // the user said No: nothing was written
    Refused,  // two files of the set share a name: nothing was written (*problems says which)
    Failed    // a write failed: every earlier file is as it was (*problems names each), but with
              // eachOnItsOwn only the files that failed are
};

// Where the journal of each set's write is kept while it is under way (the
// program's session folder), so that a start after a kill puts the set back
// or finishes it: record keeps it, and a journal at its idle stage says that
// no write is under way. Without one (a window used on its own) a set is still
// written all or none, only a kill cannot be repaired.
void keepFileSetJournal(const JournalRecorder &record);

// The text of the question for the files named (existing ones, a
// write-protected one marked so): "These files exist and will be replaced:" ...
QString replaceQuestionText(const QStringList &existing, const FileSetPlan &plan);

// Plans the set with plan(), asks (title as the window's title, through the
// one prompt seam) when a file of the set exists, plans again once the user
// answered and asks again while a file the question named changed, vanished
// or appeared, then writes all or none. A file that already holds exactly
// its new content is not asked about (replacing it loses nothing), nor are
// the files in agreed (their names the user chose in a save chooser, which
// asked before it returned). *problems receives the texts of a refusal or
// of the writes that failed; the caller says them.
FileSetOutcome writeFileSet(QWidget *parent, const QString &title, const std::function<FileSetPlan()> &plan,
                            QStringList *problems, const QStringList &agreed = {});

// writeFileSet for a caller that says a refusal or a failure in a warning
// (its texts, then `afterFailure` when given): true when the set was
// written, false after a No or the warning.
bool writeFileSetOrWarn(QWidget *parent, const QString &title, const std::function<FileSetPlan()> &plan,
                        const QStringList &agreed = {}, const QString &afterFailure = QString());
