#include "working_files.h"
#include "text_file_bytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <stdio.h>
#include <unistd.h>

#include "checked_save_file.h"
#include "file_set_save.h"

namespace {

const char kSessionPrefix[] = ".corvane-session-";
const char kLockName[] = "session.lock";

// Names the program gives the files of its session folder beyond the
// working files' (the engine's logs, the marker, the note and the lock).
const char *const kOtherOwnNames[] = {
    "MTdataSyn.txt", "CAge.txt", "43HeDiffRERUN.txt", "DetritalHypsoSamples.txt", "RunningHeAges.txt",
    "SyntheticData.txt", "MTReRun.txt", "MYFileOut.txt", "CorvaneCRASH", "UnsavedResults.txt", "SetSaveJournal.txt",
    "SavedDraft.txt", kLockName,
};

// The name a write under way gives its file beside name: "<name>.partial-",
// "<name>.earlier-" or "<name>." and six characters. Empty for another name.
QString nameBeforeItsWrite(const QString &name)
{
    for (const char *infix : {".partial-", ".earlier-", "."}) {
        const int at = name.size() - 6 - int(std::strlen(infix));
        if (at > 0 && name.midRef(at, int(std::strlen(infix))) == QLatin1String(infix)) return name.left(at);
    }
    return QString();
}

} // namespace

// Whether the program made a file of this name in its session folder: one
// of its fixed names, a result the note keeps under its run's name, or what
// a write leaves beside one of them while it is under way.
static bool madeBySession(const QString &name, const QStringList &noted)
{
    static const QStringList own = [] {
        QStringList names = workingFileNames() + preRunFileNames() + exitWorkingFileNames() + exitRunOutputNames();
        for (const char *other : kOtherOwnNames) names << QLatin1String(other);
        return names;
    }();
    // The synthetic data sets of a run's samples: "SyntheticFT<n>.txt", "SyntheticHe43_<n>.txt".
    static const QRegularExpression synthetic(QStringLiteral("^Synthetic(FT|He43_)[0-9]+\\.txt$"));
    const auto known = [&noted](const QString &n) {
        return own.contains(n) || noted.contains(n) || synthetic.match(n).hasMatch();
    };
    return known(name) || known(nameBeforeItsWrite(name)) || name.startsWith(QLatin1String(".write-check."));
}

namespace {

// Removes the folder's files that the session made, apart from those in
// keep; returns the paths of the files it did not make, which stay.
QStringList removeFolderFiles(const QString &folder, const QStringList &keep = {})
{
    const QDir dir(folder);
    QStringList noted = keep;
    for (const ResultTarget &t : readUnsavedResultsNote(folder).targets) noted << t.source;
    noted += notedUnsavedResults(folder);
    QStringList foreign;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (keep.contains(name) || name == QLatin1String(kLockName)) continue;
        if (madeBySession(name, noted))
            QFile::remove(dir.filePath(name));
        else
            foreign << dir.filePath(name);
    }
    return foreign;
}

} // namespace

QStringList draftFileNames()
{
    return {"MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt", "MCMCHESTORE.txt", "MCMCHeZ.txt", "MCMCVR.txt"};
}

QString sheetOfDraftFile(const QString &name)
{
    if (name == QLatin1String("MCMCCOUNTS.txt")) return QStringLiteral("Track Count Data");
    if (name == QLatin1String("MCMCLENGTHS.txt")) return QStringLiteral("Track Length Data");
    if (name == QLatin1String("MCMCVR.txt")) return QStringLiteral("VR Data");
    if (name.startsWith(QLatin1String("MCMCHE")) || name == QLatin1String("MCMCHeZ.txt"))
        return QStringLiteral("Helium Data");
    return QString();
}

namespace {

// Some word of the text that is not a zero: a name, a place, a number.
bool holdsAWord(const QByteArray &text)
{
    for (const QByteArray &word : text.simplified().split(' ')) {
        if (word.isEmpty()) continue;
        bool number = false;
        const double value = word.toDouble(&number);
        if (!number || value != 0.0) return true;
    }
    return false;
}

} // namespace

QByteArray splitDraftFile(const QByteArray &content, QByteArray *header)
{
    int at = 0;
    for (int line = 0; line < 2; ++line) {
        const int end = content.indexOf('\n', at);
        if (end < 0) {
            *header = content;
            return QByteArray();
        }
        at = end + 1;
    }
    *header = content.left(at);
    return content.mid(at);
}

bool draftBodyHoldsValues(const QString &name, const QByteArray &body)
{
    // The He files hold analyses only; the others begin with how many
    // grains, tracks or reflectances follow, which "no data" writes as 0
    // above the placeholders of its values.
    if (sheetOfDraftFile(name) == QLatin1String("Helium Data")) return !body.trimmed().isEmpty();
    const QByteArray first = body.simplified().split(' ').value(0);
    bool number = false;
    const double count = first.toDouble(&number);
    return !first.isEmpty() && (!number || count != 0.0);
}

bool draftFileHoldsValues(const QString &name, const QByteArray &content)
{
    QByteArray header;
    const QByteArray body = splitDraftFile(content, &header);
    return holdsAWord(header) || draftBodyHoldsValues(name, body);
}

bool draftFileHoldsSheetValues(const QString &folder, const QString &name)
{
    QFile file(folder + '/' + name);
    QByteArray header;
    return file.open(QIODevice::ReadOnly) && draftBodyHoldsValues(name, splitDraftFile(file.readAll(), &header));
}

QStringList draftFilesHoldingValues(const QString &folder)
{
    QStringList holding;
    for (const QString &name : draftFileNames()) {
        QFile file(folder + '/' + name);
        if (file.open(QIODevice::ReadOnly) && draftFileHoldsValues(name, file.readAll())) holding << name;
    }
    return holding;
}

DraftFileDigest draftFileDigest(const QByteArray &content)
{
    QByteArray header;
    const QByteArray body = splitDraftFile(content, &header);
    return {QCryptographicHash::hash(header, QCryptographicHash::Sha1).toHex(),
            QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()};
}

DraftDigests digestDraftFiles(const QString &folder)
{
    DraftDigests digests;
    for (const QString &name : draftFileNames()) {
        QFile file(folder + '/' + name);
        if (file.open(QIODevice::ReadOnly)) digests.insert(name, draftFileDigest(file.readAll()));
    }
    return digests;
}

QStringList draftSheetsNotSaved(const QString &folder, const DraftDigests &saved)
{
    // Every sheet's file begins with the sample's name and place, whichever
    // sheet they were typed on: they are named as the field the user typed
    // them into, a sheet only for values of its own.
    QStringList sheets;
    bool nameUnsaved = false;
    const DraftFileDigest absent = draftFileDigest(QByteArray());
    for (const QString &name : draftFileNames()) {
        QFile file(folder + '/' + name);
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QByteArray header;
        const QByteArray body = splitDraftFile(content, &header);
        const DraftFileDigest now = draftFileDigest(content);
        const DraftFileDigest before = saved.value(name, absent);
        const QString title = sheetOfDraftFile(name);
        if (now.body != before.body && draftBodyHoldsValues(name, body) && !sheets.contains(title)) sheets << title;
        nameUnsaved = nameUnsaved || (now.header != before.header && draftFileHoldsValues(name, header + '\n'));
    }
    if (nameUnsaved && sheets.isEmpty()) sheets << QObject::tr("Sample");
    return sheets;
}

QString savedDraftNoteName()
{
    return QStringLiteral("SavedDraft.txt");
}

bool writeSavedDraftNote(const QString &folder, const DraftDigests &saved)
{
    QByteArray text;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        text += it.key().toUtf8() + '\t' + it.value().header + '\t' + it.value().body + '\n';
    QString problem;
    return writeFileReplacing(folder + '/' + savedDraftNoteName(), text, &problem);
}

DraftDigests readSavedDraftNote(const QString &folder)
{
    DraftDigests saved;
    QByteArray content;
    QString why;
    const QString name = folder + '/' + savedDraftNoteName();
    if (!QFileInfo::exists(name) || !readTextFile(name, &content, &why)) return saved;
    for (const QByteArray &line : content.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Only the draft's own names: a damaged note offers more, never less.
        if (fields.size() == 3 && draftFileNames().contains(QString::fromUtf8(fields[0])))
            saved.insert(QString::fromUtf8(fields[0]), {fields[1], fields[2]});
    }
    return saved;
}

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
        "OSLSummary.txt", "OSL_out.txt", "OSLDraws.txt", "PDF.txt", "Tt.txt", "PlotData.txt", "Radial.txt",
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
        "OSLSummary.txt", "OSL_out.txt", "OSLDraws.txt", "OldestTrack.txt", "Detrital.txt", "DetritalHypPDF.txt",
        "RunFile.run",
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
const char kPhaseKey[] = "phase";

// Only plain names of the folder's own files: a damaged note never reaches
// outside it.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains('/') && name != QLatin1String("..") && name != QLatin1String(".");
}

} // namespace

bool writeUnsavedResultsNote(const QString &folder, const UnsavedResultsNote &note)
{
    QStringList lines = note.results;
    if (!note.runName.isEmpty()) lines << QLatin1String(kRunKey) + '\t' + note.runName;
    for (const ResultTarget &t : note.targets) lines << QLatin1String(kTargetKey) + '\t' + t.source + '\t' + t.target;
    lines << saveJournalLines(note.journal);
    QString problem;
    return writeFileReplacing(unsavedResultsNoteName(folder), (lines.join('\n') + '\n').toUtf8(), &problem);
}

UnsavedResultsNote readUnsavedResultsNote(const QString &folder)
{
    UnsavedResultsNote note;
    QByteArray content;
    QString why;
    if (!QFile::exists(unsavedResultsNoteName(folder)) || !readTextFile(unsavedResultsNoteName(folder), &content, &why))
        return note;
    for (const QString &line : QString::fromUtf8(content).split('\n')) {
        const QStringList fields = line.split('\t');
        const QString key = fields.first().trimmed();
        if (readSaveJournalLine(fields, &note.journal)) continue;
        if (fields.size() == 1) {
            if (isPlainName(key)) note.results << key;
        } else if (key == QLatin1String(kRunKey)) {
            note.runName = fields.mid(1).join('\t');
        } else if (key == QLatin1String(kTargetKey) && fields.size() == 3 && isPlainName(fields[1]) &&
                   fields[2].startsWith('/')) {
            note.targets.append({fields[1], fields[2]});
        } else if (key == QLatin1String(kPhaseKey)) {
            // An earlier version's note: it named no file of its save.
            note.unrecordedSave = fields[1] == QLatin1String("replacing") || fields[1] == QLatin1String("replaced");
        }
    }
    return note;
}

void noteUnsavedResults(const QString &folder, const QStringList &names)
{
    UnsavedResultsNote note = readUnsavedResultsNote(folder);
    note.results = names;
    note.journal = SaveJournal();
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

QString setSaveJournalName(const QString &folder)
{
    return folder + QStringLiteral("/SetSaveJournal.txt");
}

bool writeSetSaveJournal(const QString &folder, const SaveJournal &journal)
{
    const QString name = setSaveJournalName(folder);
    if (journal.phase == SaveJournal::Phase::Idle) return !QFile::exists(name) || QFile::remove(name);
    QString problem;
    return writeFileReplacing(name, (saveJournalLines(journal).join('\n') + '\n').toUtf8(), &problem);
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

// What a note of an earlier version, killed while it replaced its targets,
// may have left beside them: named only, as whose they are is not recorded.
QStringList unrecordedLeftovers(const UnsavedResultsNote &note)
{
    QStringList named;
    if (!note.unrecordedSave) return named;
    for (const ResultTarget &t : note.targets)
        for (ReplacementLeftover kind : {ReplacementLeftover::Partial, ReplacementLeftover::Earlier})
            for (const std::string &path : ReplacementLeftovers(QFile::encodeName(t.target).toStdString(), kind))
                named << QObject::tr("left %1: the interrupted save did not record its files, so it may be another "
                                     "session's")
                             .arg(QFile::decodeName(path.c_str()));
    return named;
}

// Finishes or undoes the save that a kill interrupted, through its journal,
// and records in the note that this was done; returns what was done and
// what was left, one text each. *savedSources gets the results a complete
// save had copied out: they are saved, and only they.
QStringList recoverInterruptedSave(const QString &folder, UnsavedResultsNote *note, QStringList *savedSources)
{
    const SaveRepair repair = repairInterruptedSave(note->journal);
    if (repair.saved)
        for (const JournalEntry &e : note->journal.entries) *savedSources << QFileInfo(e.source).fileName();
    QStringList said = repair.done + repair.undecided + unrecordedLeftovers(*note);
    if (note->journal.phase != SaveJournal::Phase::Idle || note->unrecordedSave) {
        note->journal = SaveJournal();
        note->unrecordedSave = false;
        if (!writeUnsavedResultsNote(folder, *note))
            said << QObject::tr("could not record that the repair is done; the next start looks again");
    }
    return said;
}

// Where the outputs of a complete save are: the folders of its targets.
QString foldersOfTargets(const SaveJournal &journal)
{
    QStringList folders;
    for (const JournalEntry &e : journal.entries) {
        const QString dir = QFileInfo(e.target).absolutePath();
        if (!folders.contains(dir)) folders << dir;
    }
    return folders.join(QStringLiteral(", "));
}

QString unreadableNoteName(const QString &folder)
{
    return folder + QStringLiteral("/UnsavedResults-unreadable.txt");
}

// Why the folder's note of unsaved results cannot be taken as it reads: it
// is there but empty (a kill or a full disk while it was written) or cannot
// be read. Empty when there is none or it reads.
QString unsavedResultsNoteDamage(const QString &folder)
{
    const QString name = unsavedResultsNoteName(folder);
    if (!QFileInfo::exists(name)) return QString();
    QByteArray content;
    QString why;
    if (!readTextFile(name, &content, &why)) return why;
    if (content.isEmpty()) return QObject::tr("it is empty");
    return QString();
}

// The files beside the data of the run whose summary is in folder that a
// save of it could have touched: every file named like the run (its
// outputs, its forward outputs and the copies a save makes beside them) in
// the folders of its data files, relative paths read from startDir.
QStringList filesTheRunMayHaveSaved(const QString &folder, const QString &startDir)
{
    QByteArray summary;
    QString why;
    if (!readTextFile(folder + QStringLiteral("/CorvaneSummary.txt"), &summary, &why)) return {};
    const QStringList lines = QString::fromLocal8Bit(summary).split('\n');
    const QString runName = lines.value(0).trimmed();
    if (!isPlainName(runName)) return {};
    QStringList dataFolders;
    const int samples = lines.value(1).trimmed().toInt();
    for (int i = 0; i < samples && 2 + i < lines.size(); ++i) {
        const QString path = lines[2 + i].section(QStringLiteral(" : "), 0, 0);
        const QString dir = QFileInfo(QDir(startDir).absoluteFilePath(path)).absolutePath();
        if (!path.isEmpty() && !dataFolders.contains(dir)) dataFolders << dir;
    }
    QStringList files;
    for (const QString &dir : dataFolders)
        for (const QString &name :
             QDir(dir).entryList({runName + QStringLiteral(".*"), runName + QStringLiteral("_*")},
                                 QDir::Files | QDir::Hidden, QDir::Name))
            files << dir + '/' + name;
    return files;
}

// A note whose save journal cannot be read: what it would repair is not
// known, so nothing is touched. The note is kept under another name, which
// also keeps later starts from naming it again.
QString setAsideUnreadableNote(const QString &folder, const UnsavedResultsNote &note, const QString &why,
                               const QStringList &mayBeTouched = {})
{
    QStringList named = note.journal.namedTargets;
    for (const ResultTarget &t : note.targets)
        if (!named.contains(t.target)) named << t.target;
    for (const QString &file : mayBeTouched)
        if (!named.contains(file)) named << file;
    const QString kept = unreadableNoteName(folder);
    const bool moved = QFile::rename(unsavedResultsNoteName(folder), kept);
    QString text = QObject::tr("%1: the journal of a save this session was making cannot be read (%2). Nothing "
                               "was repaired or removed. The files it names beside your data may hold a mix of the "
                               "earlier and the new set, with unfinished copies (\".partial-\", \".earlier-\") "
                               "beside them:\n%3")
                       .arg(unsavedResultsNoteName(folder), why,
                            named.isEmpty() ? QObject::tr("(it names none that can be read)") : named.join('\n'));
    text += '\n';
    text += moved ? QObject::tr("The journal is kept as %1, with the session's folder as it is.").arg(kept)
                  : QObject::tr("It could not be kept under another name; the next start names it again.");
    return text;
}

QString unreadableSetJournalName(const QString &folder)
{
    return folder + QStringLiteral("/SetSaveJournal-unreadable.txt");
}

// The set a session was writing beside the user's files when it ended: put
// back or finished through its journal, which then goes, so that it is said
// once. False when the journal cannot be read: nothing is touched, it is
// kept under another name and named, and the folder stays as it is.
bool repairSetSave(const QString &folder, EarlierSessions *found)
{
    const QString name = setSaveJournalName(folder);
    if (!QFileInfo::exists(name)) return true;
    QByteArray content;
    QString why;
    SaveJournal journal;
    if (readTextFile(name, &content, &why)) {
        for (const QString &line : QString::fromUtf8(content).split('\n', Qt::SkipEmptyParts))
            if (!readSaveJournalLine(line.split('\t'), &journal))
                journal.damage = QObject::tr("a line reads \"%1\"").arg(line);
        why = content.isEmpty() ? QObject::tr("it is empty") : saveJournalDamage(journal);
    }
    if (!why.isEmpty()) {
        const bool moved = QFile::rename(name, unreadableSetJournalName(folder));
        found->unreadable << QObject::tr("%1: the journal of the files this session was writing beside yours cannot "
                                         "be read (%2). Nothing was repaired or removed; the files it names may "
                                         "hold a mix of the earlier and the new set, with unfinished copies "
                                         "(\".partial-\", \".earlier-\") beside them:\n%3\n%4")
                                 .arg(name, why,
                                      journal.namedTargets.isEmpty() ? QObject::tr("(it names none that can be read)")
                                                                     : journal.namedTargets.join('\n'),
                                      moved ? QObject::tr("The journal is kept as %1.").arg(unreadableSetJournalName(folder))
                                            : QObject::tr("The next start names it again."));
        return false;
    }
    const SaveRepair repair = repairInterruptedSave(journal);
    for (const QString &done : repair.done + repair.undecided)
        found->setRepairs << QObject::tr("%1: %2").arg(folder, done);
    if (repair.saved) {
        QStringList targets;
        for (const JournalEntry &e : journal.entries) targets << e.target;
        found->finished << QObject::tr("%1: the files it wrote beside yours are whole:\n%2")
                               .arg(folder, targets.join('\n'));
    }
    if (!QFile::remove(name))
        found->setRepairs << QObject::tr("%1: could not record that the repair is done; the next start looks again")
                                 .arg(folder);
    return true;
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

// The session folder that keeps the journal of the sets written beside the
// user's files: the one made last (one per running program).
static QString &journalingFolder()
{
    static QString folder;
    return folder;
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
    journalingFolder() = path_;
    const QString folder = path_;
    keepFileSetJournal([folder](const SaveJournal &journal) { return writeSetSaveJournal(folder, journal); });
    return true;
}

QStringList SessionFolder::release()
{
    if (!path_.isEmpty() && journalingFolder() == path_) {
        journalingFolder().clear();
        keepFileSetJournal({});
    }
    if (path_.isEmpty() || !QDir(path_).exists()) return {};
    const bool keeps = QFile::exists(unsavedResultsNoteName(path_));
    const QStringList foreign = keeps ? QStringList() : removeFolderFiles(path_);
    if (lock_) lock_->unlock();
    if (!keeps) QDir().rmdir(path_);
    return foreign;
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
        if (QFile::exists(unreadableNoteName(folder)) || QFile::exists(unreadableSetJournalName(folder))) {
            // Named once already; the folder stays as it is until the user clears it.
            lock.unlock();
            continue;
        }
        if (QFile::exists(crashMarkerName(folder))) found.crashed = true;
        if (!repairSetSave(folder, &found)) {
            lock.unlock();
            continue;
        }
        UnsavedResultsNote note = readUnsavedResultsNote(folder);
        // An empty or unreadable note names neither the unsaved results nor
        // the save under way: the folder, the run's outputs in it, stays.
        const QString noteDamage = unsavedResultsNoteDamage(folder);
        if (!noteDamage.isEmpty()) {
            found.unreadable << setAsideUnreadableNote(folder, note, noteDamage,
                                                       filesTheRunMayHaveSaved(folder, startDir));
            lock.unlock();
            continue;
        }
        const QString damage = saveJournalDamage(note.journal);
        if (!damage.isEmpty()) {
            found.unreadable << setAsideUnreadableNote(folder, note, damage);
            lock.unlock();
            continue;
        }
        const SaveJournal journal = note.journal;
        QStringList savedSources;
        for (const QString &repair : recoverInterruptedSave(folder, &note, &savedSources))
            found.repairs << QObject::tr("%1: %2").arg(folder, repair);
        if (!savedSources.isEmpty())
            found.finished << QObject::tr("%1: the save of %2 was complete; its outputs are saved whole in %3")
                                  .arg(folder,
                                       note.runName.isEmpty() ? QObject::tr("a run") : QObject::tr("run %1").arg(note.runName),
                                       foldersOfTargets(journal));
        QStringList kept;
        for (const QString &result : note.results)
            if (!savedSources.contains(result) && QFile::exists(folder + '/' + result)) kept << result;
        // A sample being built when the session ended without its clean-up:
        // its working files are the only copy of what was typed.
        if (!draftSheetsNotSaved(folder, readSavedDraftNote(folder)).isEmpty()) {
            const QStringList draft = draftFilesHoldingValues(folder) << savedDraftNoteName();
            found.foreign << removeFolderFiles(folder, kept + draft + QStringList{QFileInfo(unsavedResultsNoteName(folder)).fileName()});
            lock.unlock();
            found.drafts << folder;
            if (!kept.isEmpty()) {
                found.keptFolders << folder;
                found.keptResults << describeKept(folder, kept, note);
            }
            continue;
        }
        if (kept.isEmpty()) {
            const QStringList foreign = removeFolderFiles(folder);
            found.foreign << foreign;
            lock.unlock();
            if (foreign.isEmpty() && QDir().rmdir(folder)) found.cleared << folder;
            continue;
        }
        kept << QFileInfo(unsavedResultsNoteName(folder)).fileName();
        found.foreign << removeFolderFiles(folder, kept);
        kept.removeLast();
        lock.unlock();
        found.keptFolders << folder;
        found.keptResults << describeKept(folder, kept, note);
    }
    return found;
}
