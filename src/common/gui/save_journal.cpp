#include "save_journal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kSaveKey[] = "save";
const char kEntryKey[] = "entry";
const char kAsideKey[] = "aside";
const int kIdentityFields = 7;

QString tr(const char *text)
{
    return QCoreApplication::translate("SaveJournal", text);
}

std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

void stepDone()
{
    if (stepHook()) stepHook()();
}

std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

FileIdentity identityOf(const QString &path)
{
    return IdentifyFile(encoded(path));
}

bool present(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool removeFile(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A name may hold any character: the note's tabs and line ends are escaped.
QString escaped(QString text)
{
    return text.replace('\\', QLatin1String("\\\\")).replace('\t', QLatin1String("\\t")).replace('\n', QLatin1String("\\n"));
}

QString unescaped(const QString &text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const QChar next = text[++i];
        plain += next == 't' ? QChar('\t') : next == 'n' ? QChar('\n') : next;
    }
    return plain;
}

QString phaseWord(SaveJournal::Phase phase)
{
    switch (phase) {
    case SaveJournal::Phase::Writing:
        return QStringLiteral("writing");
    case SaveJournal::Phase::Replacing:
        return QStringLiteral("replacing");
    case SaveJournal::Phase::Replaced:
        return QStringLiteral("replaced");
    case SaveJournal::Phase::Idle:
        break;
    }
    return QStringLiteral("idle");
}

QString identityText(const FileIdentity &id)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(id.exists ? 1 : 0)
        .arg(id.device)
        .arg(id.inode)
        .arg(id.size)
        .arg(id.modifiedSeconds)
        .arg(id.modifiedNanoseconds)
        .arg(id.digest, 0, 16);
}

bool readIdentity(const QString &text, FileIdentity *id)
{
    const QStringList parts = text.split(' ');
    if (parts.size() != kIdentityFields) return false;
    bool ok[kIdentityFields];
    id->exists = parts[0].toInt(&ok[0]) == 1;
    id->device = parts[1].toULongLong(&ok[1]);
    id->inode = parts[2].toULongLong(&ok[2]);
    id->size = parts[3].toLongLong(&ok[3]);
    id->modifiedSeconds = parts[4].toLongLong(&ok[4]);
    id->modifiedNanoseconds = parts[5].toLongLong(&ok[5]);
    id->digest = parts[6].toULongLong(&ok[6], 16);
    for (bool each : ok)
        if (!each) return false;
    return true;
}

// Only the save's own names beside its own target: a damaged journal never
// reaches another file.
bool isLeftoverNameOf(const QString &name, const QString &target, const char *infix)
{
    const QString prefix = target + QLatin1String(infix);
    return name.size() == prefix.size() + 6 && name.startsWith(prefix) && !name.midRef(prefix.size()).contains('/');
}

void markDamaged(SaveJournal *journal, const QString &why)
{
    if (journal->damage.isEmpty()) journal->damage = why;
}

// "save<TAB>phase<TAB>entries"; an earlier version wrote no count.
void readStageLine(const QStringList &fields, SaveJournal *journal)
{
    const QString word = fields.value(1).trimmed();
    const SaveJournal::Phase phases[] = {SaveJournal::Phase::Idle, SaveJournal::Phase::Writing,
                                         SaveJournal::Phase::Replacing, SaveJournal::Phase::Replaced};
    bool known = false;
    for (SaveJournal::Phase phase : phases)
        if (word == phaseWord(phase)) {
            journal->phase = phase;
            known = true;
        }
    if (!known) markDamaged(journal, tr("its stage reads \"%1\"").arg(word));
    for (int field = 2; field < fields.size() && field < 4; ++field) {
        bool counted = false;
        const int count = fields[field].trimmed().toInt(&counted);
        if (!counted || count < 0) {
            markDamaged(journal, tr("its stage line reads \"%1\"").arg(fields.join(' ')));
            return;
        }
        (field == 2 ? journal->announcedEntries : journal->announcedKeptAside) = count;
    }
}

// "aside<TAB>path<TAB>keptAs<TAB>identity": only a name beside the file's
// own, so that a damaged journal never reaches another folder.
void readAsideLine(const QStringList &fields, SaveJournal *journal)
{
    for (int i = 1; i < 3 && i < fields.size(); ++i)
        if (fields[i].startsWith('/')) journal->namedTargets << unescaped(fields[i]);
    KeptAside a;
    if (fields.size() == 4) {
        a.path = unescaped(fields[1]);
        a.keptAs = unescaped(fields[2]);
    }
    const bool beside = a.path.startsWith('/') && a.keptAs != a.path &&
                        a.keptAs.section('/', 0, -2) == a.path.section('/', 0, -2);
    if (!beside || !readIdentity(fields[3], &a.identity)) {
        markDamaged(journal, tr("a line of a file kept aside does not read as one"));
        return;
    }
    journal->keptAside.append(a);
}

} // namespace

QStringList saveJournalLines(const SaveJournal &journal)
{
    // The count lets a reader tell a journal cut at a line's end from a whole one.
    QString stage = QLatin1String(kSaveKey) + '\t' + phaseWord(journal.phase) + '\t' +
                    QString::number(journal.entries.size());
    if (!journal.keptAside.isEmpty()) stage += '\t' + QString::number(journal.keptAside.size());
    QStringList lines{stage};
    for (const JournalEntry &e : journal.entries)
        lines << QStringList{QLatin1String(kEntryKey), escaped(e.source), escaped(e.target), escaped(e.partial), escaped(e.earlier),
                             e.hadEarlier ? QStringLiteral("1") : QStringLiteral("0"), identityText(e.before),
                             identityText(e.written)}
                     .join('\t');
    for (const KeptAside &a : journal.keptAside)
        lines << QStringList{QLatin1String(kAsideKey), escaped(a.path), escaped(a.keptAs), identityText(a.identity)}
                     .join('\t');
    return lines;
}

bool readSaveJournalLine(const QStringList &fields, SaveJournal *journal)
{
    const QString key = fields.value(0).trimmed();
    if (key == QLatin1String(kSaveKey)) {
        readStageLine(fields, journal);
        return true;
    }
    if (key == QLatin1String(kAsideKey)) {
        readAsideLine(fields, journal);
        return true;
    }
    if (key != QLatin1String(kEntryKey)) return false;
    if (fields.size() > 2 && fields[2].startsWith('/')) journal->namedTargets << unescaped(fields[2]);
    JournalEntry e;
    if (fields.size() != 8) {
        markDamaged(journal, tr("an entry line is incomplete"));
        return true;
    }
    e.source = unescaped(fields[1]);
    e.target = unescaped(fields[2]);
    e.partial = unescaped(fields[3]);
    e.earlier = unescaped(fields[4]);
    e.hadEarlier = fields[5] == QLatin1String("1");
    if (!e.target.startsWith('/') || !isLeftoverNameOf(e.partial, e.target, ".partial-") ||
        !isLeftoverNameOf(e.earlier, e.target, ".earlier-") || !readIdentity(fields[6], &e.before) ||
        !readIdentity(fields[7], &e.written)) {
        markDamaged(journal, tr("an entry line does not read as one"));
        return true;
    }
    journal->entries.append(e);
    return true;
}

QString saveJournalDamage(const SaveJournal &journal)
{
    if (!journal.damage.isEmpty()) return journal.damage;
    if (journal.announcedEntries >= 0 && journal.announcedEntries != journal.entries.size())
        return tr("its stage line announces %1 file(s), its entry lines name %2")
            .arg(journal.announcedEntries)
            .arg(journal.entries.size());
    const int announcedAside = journal.announcedKeptAside < 0 ? 0 : journal.announcedKeptAside;
    if (journal.announcedEntries >= 0 && announcedAside != journal.keptAside.size())
        return tr("its stage line announces %1 file(s) kept aside, its lines name %2")
            .arg(announcedAside)
            .arg(journal.keptAside.size());
    return QString();
}

void setSaveStepHook(const std::function<void()> &hook)
{
    stepHook() = hook;
}

namespace {

// The stage reached is recorded; false when it could not be.
bool recordStage(SaveJournal &journal, SaveJournal::Phase phase, const JournalRecorder &record)
{
    journal.phase = phase;
    const bool kept = !record || record(journal);
    stepDone();
    return kept;
}

// Free names beside every target for its new and its earlier content.
bool planNames(const std::vector<FileCopy> &copies, SaveJournal *journal, QStringList *failed)
{
    for (const FileCopy &c : copies) {
        JournalEntry e;
        e.source = c.source;
        e.target = c.target;
        e.partial = QFile::decodeName(FreeSiblingName(encoded(c.target), ".partial-").c_str());
        e.earlier = QFile::decodeName(FreeSiblingName(encoded(c.target), ".earlier-").c_str());
        if (e.partial.isEmpty() || e.earlier.isEmpty()) {
            *failed << cannotWriteText(c.target, QString::fromLocal8Bit(std::strerror(errno ? errno : EEXIST)));
            return false;
        }
        journal->entries.append(e);
    }
    return true;
}

using PendingFiles = std::vector<std::unique_ptr<ReplacementFile>>;

// Writes the new content of entry number `index` into out, opened at the
// entry's recorded temporary name; false with *why.
using ContentWriter =
    std::function<bool(int index, const JournalEntry &entry, ReplacementFile &out, std::string *why)>;

// Every new content written in full under its recorded temporary name;
// each that fails is named.
bool writeAll(const ContentWriter &writeContent, SaveJournal *journal, PendingFiles *files, QStringList *failed,
              bool everyFailure)
{
    bool all = true;
    for (int i = 0; i < journal->entries.size(); ++i) {
        JournalEntry &e = journal->entries[i];
        files->push_back(std::make_unique<ReplacementFile>());
        ReplacementFile &out = *files->back();
        std::string why;
        const bool written = writeContent(i, e, out, &why);
        if (!written || !out.finishWriting()) {
            if (why.empty()) why = out.error();
            *failed << cannotWriteText(e.target, QString::fromStdString(why));
            out.cancel();
            all = false;
            if (!everyFailure) break;
            continue;
        }
        e.written = identityOf(e.partial);
        stepDone();
    }
    return all;
}

// Keeps entry's target aside under its recorded name (a second name where
// the file system has them). 0 or the errno; *moved tells whether the
// target itself was moved.
int keepEarlierAside(const JournalEntry &e, bool *moved)
{
    *moved = false;
    if (!e.hadEarlier) return 0;
    // A folder under the target's name is no earlier content: it stays, and
    // the file cannot take its place.
    struct stat st;
    if (::stat(QFile::encodeName(e.target).constData(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
    if (::link(QFile::encodeName(e.target).constData(), QFile::encodeName(e.earlier).constData()) == 0) return 0;
    if (!renameFile(e.target, e.earlier)) return errno;
    *moved = true;
    return 0;
}

// The targets already replaced get their earlier content back, the new ones go.
void undoReplaced(const SaveJournal &journal, std::size_t done)
{
    for (std::size_t i = done; i-- > 0;) {
        const JournalEntry &e = journal.entries[int(i)];
        if (!e.hadEarlier) {
            removeFile(e.target);
        } else if (!renameFile(e.earlier, e.target)) {
            RecordWriteFailure(encoded(e.target),
                               "its earlier content could not be put back; it is kept as " + encoded(e.earlier));
        }
    }
}

// The earlier files the new set does not replace take their own names,
// each once the journal names it. False, with those renamed put back and the
// reason named, when one cannot.
bool keepAllAside(const SaveJournal &journal, QStringList *failed)
{
    for (int i = 0; i < journal.keptAside.size(); ++i) {
        const KeptAside &a = journal.keptAside[i];
        const int err = present(a.keptAs) ? EEXIST : renameFile(a.path, a.keptAs) ? 0 : errno;
        if (err == 0) {
            stepDone();
            continue;
        }
        *failed << tr("%1 could not be kept as %2 (%3), so nothing was saved beside it")
                       .arg(a.path, a.keptAs, QString::fromLocal8Bit(std::strerror(err)));
        for (int j = i; j-- > 0;) renameFile(journal.keptAside[j].keptAs, journal.keptAside[j].path);
        return false;
    }
    return true;
}

// A save that failed: the earlier files kept aside get their names back
// before the journal says no save is under way.
void putKeptAsideBack(SaveJournal *journal)
{
    for (const KeptAside &a : journal->keptAside)
        if (!present(a.path) && present(a.keptAs)) renameFile(a.keptAs, a.path);
    journal->keptAside.clear();
}

} // namespace

namespace {

// The one way every set beside the user's files is replaced: each target in
// `copies` (its source only recorded) gets what writeContent writes.
bool replaceAllOrNoneJournaled(const std::vector<FileCopy> &copies, const ContentWriter &writeContent,
                               const JournalRecorder &record, QStringList *failed, bool everyFailure,
                               const QVector<KeptAside> &keepAside)
{
    SaveJournal journal;
    if (!planNames(copies, &journal, failed)) return false;
    for (KeptAside a : keepAside) {
        a.identity = identityOf(a.path);
        journal.keptAside.append(a);
    }
    if (!recordStage(journal, SaveJournal::Phase::Writing, record)) {
        *failed << cannotWriteText(copies.empty() ? QString() : copies.front().target,
                                   tr("its save could not be recorded in the session's folder"));
        return false;
    }
    if (!keepAllAside(journal, failed)) {
        journal.keptAside.clear();
        recordStage(journal, SaveJournal::Phase::Idle, record);
        return false;
    }
    PendingFiles files;
    bool ok = writeAll(writeContent, &journal, &files, failed, everyFailure);
    for (JournalEntry &e : journal.entries) {
        e.hadEarlier = present(e.target);
        e.before = identityOf(e.target);
    }
    if (ok && !recordStage(journal, SaveJournal::Phase::Replacing, record)) {
        *failed << cannotWriteText(copies.front().target, tr("its save could not be recorded in the session's folder"));
        ok = false;
    }
    if (!ok) {
        files.clear(); // the unfinished copies go
        putKeptAsideBack(&journal);
        recordStage(journal, SaveJournal::Phase::Idle, record);
        return false;
    }
    std::size_t done = 0;
    for (; done < files.size(); ++done) {
        const JournalEntry &e = journal.entries[int(done)];
        bool moved = false;
        int err = keepEarlierAside(e, &moved);
        if (err == 0) stepDone();
        if (err == 0) err = RenameChecked(encoded(e.partial), encoded(e.target));
        if (err != 0) {
            if (e.hadEarlier && !moved) removeFile(e.earlier);
            if (moved) renameFile(e.earlier, e.target);
            *failed << cannotWriteText(e.target, QString::fromLocal8Bit(std::strerror(err)));
            break;
        }
        files[done]->forgetTemporary();
        stepDone();
    }
    if (done < files.size()) {
        undoReplaced(journal, done);
        files.clear();
        putKeptAsideBack(&journal);
        recordStage(journal, SaveJournal::Phase::Idle, record);
        return false;
    }
    recordStage(journal, SaveJournal::Phase::Replaced, record);
    for (const JournalEntry &e : journal.entries) {
        if (!e.hadEarlier) continue;
        removeFile(e.earlier);
        stepDone();
    }
    return true;
}

} // namespace

bool copyAllOrNoneJournaled(const std::vector<FileCopy> &copies, const JournalRecorder &record, QStringList *failed,
                            bool everyFailure, const QVector<KeptAside> &keepAside)
{
    const ContentWriter copy = [](int, const JournalEntry &e, ReplacementFile &out, std::string *why) {
        return CopyIntoReplacement(encoded(e.source), encoded(e.target), out, why, encoded(e.partial));
    };
    return replaceAllOrNoneJournaled(copies, copy, record, failed, everyFailure, keepAside);
}

bool writeAllOrNoneJournaled(const std::vector<FileText> &files, const JournalRecorder &record, QStringList *failed)
{
    if (files.empty()) return true;
    std::vector<FileCopy> targets;
    for (const FileText &f : files) targets.push_back({QString(), f.name});
    const ContentWriter write = [&files](int i, const JournalEntry &e, ReplacementFile &out, std::string *) {
        const QByteArray &text = files[std::size_t(i)].text;
        return out.openAt(encoded(e.target), encoded(e.partial)) &&
               out.write(text.constData(), std::size_t(text.size()));
    };
    return replaceAllOrNoneJournaled(targets, write, record, failed, false, {});
}

namespace {

// A killed save's unfinished copy: it is the save's own (its name was
// recorded before it was made), so it goes.
void dropUnfinishedCopy(const JournalEntry &e, SaveRepair *repair)
{
    if (!present(e.partial)) return;
    if (removeFile(e.partial))
        repair->done << tr("removed the unfinished copy %1").arg(e.partial);
    else
        repair->undecided << tr("could not remove the unfinished copy %1: %2")
                                 .arg(e.partial, QString::fromLocal8Bit(std::strerror(errno)));
}

// One target of a save killed while its set replaced the earlier one.
void undoReplacement(const JournalEntry &e, SaveRepair *repair)
{
    dropUnfinishedCopy(e, repair);
    const FileIdentity now = identityOf(e.target);
    const bool asideThere = present(e.earlier);
    if (now.exists && now == e.written) {
        // The target holds what the killed save put there.
        if (!e.hadEarlier) {
            if (removeFile(e.target)) repair->done << tr("removed the incomplete set's %1").arg(e.target);
        } else if (asideThere && renameFile(e.earlier, e.target)) {
            repair->done << tr("put back the earlier %1").arg(e.target);
            repair->undone = true;
        } else {
            repair->undecided << tr("left %1 as the interrupted save wrote it: its earlier content is not there to "
                                    "put back")
                                     .arg(e.target);
        }
        return;
    }
    if (!asideThere) return;
    const FileIdentity aside = identityOf(e.earlier);
    if (now.exists && now == aside) {
        // Not replaced yet: the kept-aside name is a second name of the target.
        removeFile(e.earlier);
    } else if (!present(e.target) && aside == e.before && renameFile(e.earlier, e.target)) {
        repair->done << tr("put back the earlier %1").arg(e.target);
        repair->undone = true;
    } else {
        repair->undecided << tr("left %1, the earlier content of %2: %2 was changed since the interrupted save (by "
                                "you or another session), so it was not put back")
                                 .arg(e.earlier, e.target);
    }
}

// One target of a save that was complete when the session was killed.
void finishReplacement(const JournalEntry &e, SaveRepair *repair)
{
    dropUnfinishedCopy(e, repair);
    if (!present(e.earlier)) return;
    if (identityOf(e.earlier) == e.before)
        removeFile(e.earlier);
    else
        repair->undecided << tr("left %1: it changed after the interrupted save kept it aside").arg(e.earlier);
}

// An earlier file a killed save had renamed: an incomplete save gives it
// its name back while it holds what was renamed and nothing took its place;
// a complete one leaves it under its own name and says so.
void repairKeptAside(const KeptAside &a, bool saveComplete, SaveRepair *repair)
{
    if (!present(a.keptAs)) return; // not renamed yet, or already back
    const bool unchanged = identityOf(a.keptAs) == a.identity;
    if (saveComplete) {
        if (unchanged)
            repair->done << tr("kept the earlier %1 as %2: the saved set does not make it").arg(a.path, a.keptAs);
        return;
    }
    if (unchanged && !present(a.path) && renameFile(a.keptAs, a.path)) {
        repair->done << tr("put back the earlier %1 (the interrupted save had kept it as %2)").arg(a.path, a.keptAs);
        repair->undone = true;
        return;
    }
    repair->undecided << tr("left %1, the earlier %2: one of them was changed since the interrupted save (by you or "
                            "another session), so it was not put back")
                             .arg(a.keptAs, a.path);
}

} // namespace

SaveRepair repairInterruptedSave(const SaveJournal &journal)
{
    SaveRepair repair;
    if (!saveJournalDamage(journal).isEmpty()) return repair;
    for (const JournalEntry &e : journal.entries) {
        switch (journal.phase) {
        case SaveJournal::Phase::Writing:
            dropUnfinishedCopy(e, &repair);
            break;
        case SaveJournal::Phase::Replacing:
            undoReplacement(e, &repair);
            break;
        case SaveJournal::Phase::Replaced:
            finishReplacement(e, &repair);
            break;
        case SaveJournal::Phase::Idle:
            break;
        }
    }
    repair.saved = journal.phase == SaveJournal::Phase::Replaced;
    for (const KeptAside &a : journal.keptAside) repairKeptAside(a, repair.saved, &repair);
    return repair;
}

QString freeEarlierName(const QString &base, const QString &suffix, const QStringList &given)
{
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral("_earlier") + (n == 1 ? QString() : QString::number(n)) + suffix;
        if (!QFileInfo::exists(name) && !given.contains(name))
            return name;
    }
}
