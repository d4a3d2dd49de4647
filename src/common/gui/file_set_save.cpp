#include "file_set_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "replace_agreement.h"
#include "user_prompts.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FileSetSave", text);
}

QString absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Replacing a file with the bytes it holds loses nothing: converting the
// same export again, saving the same sample again.
bool holdsAlready(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.size() != text.size() || !file.open(QIODevice::ReadOnly)) return false;
    return file.readAll() == text;
}

// The files of the set that exist now and that the user has not agreed to
// replace yet.
QStringList inTheWay(const FileSetPlan &plan, const QStringList &agreed)
{
    QStringList existing;
    for (const FileText &f : plan.files) {
        const QFileInfo info(f.name);
        // A folder under the name is not replaced: its write fails and is said.
        if (!info.exists() || info.isDir() || agreed.contains(absolute(f.name))) continue;
        if (info.isFile() && holdsAlready(f.name, f.text)) continue;
        existing << f.name;
    }
    return existing;
}

// A name given to two files of the set: the later would take the earlier's place.
QStringList sharedNames(const FileSetPlan &plan)
{
    QHash<QString, int> seen;
    QStringList shared;
    for (const FileText &f : plan.files) {
        const QString name = absolute(f.name);
        if (++seen[name] == 2) shared << f.name;
    }
    return shared;
}

QString listed(const QStringList &names)
{
    return QStringLiteral("  ") + names.join(QStringLiteral("\n  "));
}

JournalRecorder &fileSetJournal()
{
    static JournalRecorder record;
    return record;
}

// One set, all or none, with its journal kept until the set is whole.
bool writeJournaled(const std::vector<FileText> &files, QStringList *problems)
{
    const JournalRecorder record = fileSetJournal();
    if (!writeAllOrNoneJournaled(files, record, problems)) return false;
    // The set is whole: nothing is left for a later start to repair.
    if (record) record(SaveJournal());
    return true;
}

} // namespace

void keepFileSetJournal(const JournalRecorder &record)
{
    fileSetJournal() = record;
}

QString replaceQuestionText(const QStringList &existing, const FileSetPlan &plan)
{
    QStringList named;
    for (const QString &name : existing)
        named << (QFileInfo(name).permissions() & QFileDevice::WriteOwner ? name : name + tr(" (write-protected)"));
    QString text;
    if (!named.isEmpty()) text += tr("These files exist and will be replaced:\n%1\n\n").arg(listed(named));
    if (!plan.aside.isEmpty()) text += plan.aside + QStringLiteral("\n\n");
    return text + plan.closing;
}

// Refused with *problems naming each name the set gives twice.
static bool refusedForSharedNames(const FileSetPlan &plan, QStringList *problems)
{
    const QStringList shared = sharedNames(plan);
    for (const QString &name : shared)
        *problems << tr("Two files of this set would both be written to %1; nothing was written.").arg(name);
    return !shared.isEmpty();
}

FileSetOutcome writeFileSet(QWidget *parent, const QString &title, const std::function<FileSetPlan()> &plan,
                            QStringList *problems, const QStringList &agreed)
{
    QStringList chosen;
    for (const QString &name : agreed) chosen << absolute(name);
    // A shared name is refused before any question: no answer makes it right.
    FileSetPlan planned = plan();
    if (refusedForSharedNames(planned, problems)) return FileSetOutcome::Refused;
    bool first = true;
    QStringList existing;
    const auto planAgain = [&] {
        if (!first) planned = plan();
        first = false;
        existing = inTheWay(planned, chosen);
        return existing + planned.asideFiles;
    };
    const auto ask = [&] {
        return prompts().question(parent, title, replaceQuestionText(existing, planned),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    if (!agreeToReplace(planAgain, ask)) return FileSetOutcome::Declined;
    if (refusedForSharedNames(planned, problems)) return FileSetOutcome::Refused;
    if (!planned.eachOnItsOwn)
        return writeJournaled(planned.files, problems) ? FileSetOutcome::Written : FileSetOutcome::Failed;
    bool all = true;
    for (const FileText &f : planned.files)
        all = writeJournaled({f}, problems) && all;
    return all ? FileSetOutcome::Written : FileSetOutcome::Failed;
}

bool writeFileSetOrWarn(QWidget *parent, const QString &title, const std::function<FileSetPlan()> &plan,
                        const QStringList &agreed, const QString &afterFailure)
{
    QStringList problems;
    const FileSetOutcome outcome = writeFileSet(parent, title, plan, &problems, agreed);
    if (outcome == FileSetOutcome::Written) return true;
    if (outcome == FileSetOutcome::Declined) return false;
    if (!afterFailure.isEmpty()) problems << afterFailure;
    prompts().warning(parent, title, problems.join(QStringLiteral("\n\n")));
    return false;
}
