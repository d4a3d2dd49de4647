// Track lengths from another program's export: HeFTy length files and
// EarthChem downloads ("-earthchem" in the name); TrackKey files (".GRA")
// are named and not read. The tracks are read from the file's lines by the
// columns its header names; a normalised copy is left in the scratch file
// "Corvfile.txt".

#include "lengthsdialog.h"

#include "countsdialog_globals.h"
#include "countsdialog_import.h"
#include "import_columns.h"
#include "input_limits.h"
#include "run_state.h"
#include "sheet_table.h"
#include "text_file_bytes.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include "checked_save_file.h"
#include <QScopedValueRollback>
#include <cmath>
#include <functional>

namespace {

enum Kind { HeFTyFile = 1, TrackKeyFile = 2, EarthChemFile = 3 };

const char *const CopyName = "Corvfile.txt";

int kindOf(const QString &fileName)
{
    if (fileName.contains(QLatin1String("-earthchem")))
        return EarthChemFile;
    if (fileName.endsWith(QLatin1String(".GRA")))
        return TrackKeyFile;
    return HeFTyFile;
}

// Tabs to blanks, white space trimmed and collapsed, commas to decimal
// points: the working copy's lines.
QString normalised(QString line)
{
    line = count_import::fieldsOfLine(line);
    line.replace(QLatin1Char(','), QLatin1Char('.'));
    return line;
}

// A HeFTy file's column header: its first two words length and angle (in
// the spellings HeFTy writes), a line holding both words, a line naming a
// length and an angle column in any order, or a length followed by a
// composition ("Length Cl(wt%)").
bool isColumnHeader(const QString &line)
{
    const QStringList w = line.split(QLatin1Char(' '));
    if (w.size() > 1) {
        const QString pair = w[0] + QLatin1Char(' ') + w[1];
        for (const char *p : {"length angle", "Length angle", "Length Angle", "LENGTH Angle"})
            if (pair == QLatin1String(p))
                return true;
    }
    if (line.contains(QLatin1String("length")) && line.contains(QLatin1String("angle")))
        return true;
    using import_columns::Quantity;
    const import_columns::Header named = import_columns::readHeader(line, 0, import_columns::trackColumns());
    if (named.has(Quantity::Length) && named.has(Quantity::Angle))
        return true;
    // A header naming a length or an angle beside a name refused (an "Lc"
    // beside "angle"): the file is refused naming that column, not read as
    // one without a header.
    if (!named.ok() && (named.has(Quantity::Length) || named.has(Quantity::Angle)))
        return true;
    return w.size() > 1 && w[0].compare(QLatin1String("length"), Qt::CaseInsensitive) == 0
           && import_columns::kineticKindOf(w.mid(1).join(QLatin1Char(' '))) != import_columns::NoKind;
}

} // namespace

// The tracks of a length file: its column header and, for each track line,
// the line's number and its fields, one per column of the header.
struct ImportedTracks
{
    import_columns::Header header;
    QVector<int> lines;
    QVector<QStringList> tracks;
    QString refusal; // the first line that reads no track, or a header that reads no file
};

namespace {


// Why a track's fields hold no track (a length that is no number, not
// above 0 or past 25 um, an angle past 0 to 90 degrees, a composition that
// is no number or outside its kind's range), or empty.
QString trackProblem(const import_columns::Header &header, const QStringList &fields)
{
    using import_columns::Quantity;
    const QString lengthText = header.field(fields, Quantity::Length);
    double length = 0, angle = 0, composition = 0;
    if (!parseDecimalText(lengthText, &length))
        return QObject::tr("the track length \"%1\" is not a number").arg(lengthText);
    if (length <= 0 || length > LONGEST_TRACK_UM)
        return QObject::tr("the track length %1 µm lies outside 0 to %2 µm").arg(lengthText).arg(LONGEST_TRACK_UM);
    const QString angleText = header.field(fields, Quantity::Angle);
    if (header.has(Quantity::Angle)
        && (!parseDecimalText(angleText, &angle) || angle < 0 || angle > LARGEST_C_AXIS_ANGLE))
        return QObject::tr("the c-axis angle \"%1\" is no angle from 0 to %2 degrees")
            .arg(angleText)
            .arg(LARGEST_C_AXIS_ANGLE);
    // An empty composition cell: the track has none.
    const QString comp = header.field(fields, Quantity::Kinetic);
    if (comp.isEmpty())
        return QString();
    if (!parseDecimalText(comp, &composition))
        return QObject::tr("the %1 \"%2\" is not a number").arg(header.nameOf(Quantity::Kinetic), comp);
    if (KineticParameterFits(header.kineticKind, composition))
        return QString();
    const KineticRange r = KineticParameterRange(header.kineticKind);
    return QObject::tr("the %1 %2 lies outside %3 to %4 %5").arg(r.name, comp).arg(r.lo).arg(r.hi).arg(r.unit).trimmed();
}

// Reads the track lines of a file's lines from the column header at index
// headerAt up to its end, or to the line before the first that ends() picks.
// Empty lines are no tracks; every other line is a track or refuses the file.
ImportedTracks readTracksBelow(const QStringList &lines, int headerAt, const std::function<bool(const QString &)> &ends)
{
    ImportedTracks table;
    table.header = import_columns::readHeader(lines.value(headerAt), headerAt + 1, import_columns::trackColumns());
    if (!table.header.ok()) {
        table.refusal = table.header.refusal;
        return table;
    }
    for (int i = headerAt + 1; i < lines.size(); ++i) {
        if (ends(lines[i]))
            break;
        if (lines[i].trimmed().isEmpty())
            continue;
        QStringList fields;
        if (!table.header.rowFields(lines[i], i + 1, &fields, &table.refusal))
            return table;
        const QString why = trackProblem(table.header, fields);
        if (!why.isEmpty()) {
            table.refusal = QObject::tr("line %1: %2").arg(i + 1).arg(why);
            return table;
        }
        // The sheet, the working file and a run hold MaxLengths tracks: a
        // file of more is refused rather than read in part.
        if (table.tracks.size() == LengthsDialog::MaxLengths) {
            table.refusal = QObject::tr("line %1: track %2, but the sheet holds at most %3 track lengths")
                                .arg(i + 1)
                                .arg(table.tracks.size() + 1)
                                .arg(int(LengthsDialog::MaxLengths));
            return table;
        }
        table.lines << i + 1;
        table.tracks << fields;
    }
    return table;
}

// The index of the first line from `from` on that `found` picks; -1 when none.
int firstLineFrom(const QStringList &lines, int from, const std::function<bool(const QString &)> &found)
{
    for (int i = std::max(from, 0); i < lines.size(); ++i)
        if (found(lines[i]))
            return i;
    return -1;
}

// The length header of an EarthChem download: the first line with
// "Length" after its sample number and etch method; -1 when its length
// block is missing (a vitrinite block "Ro%" or an empty line comes first).
int earthChemLengthHeader(const QStringList &lines)
{
    int at = firstLineFrom(lines, 0, [](const QString &l) { return l.contains(QLatin1String("Sample Number:")); });
    at = at < 0 ? lines.size() : at + 1;
    const int etch = firstLineFrom(lines, at, [](const QString &l) { return l.contains(QLatin1String("Etch method:")); });
    at = etch < 0 ? lines.size() : etch + 1;
    const int header = firstLineFrom(lines, at, [](const QString &l) {
        return l.contains(QLatin1String("Length")) || l.contains(QLatin1String("Ro%")) || l.trimmed().isEmpty();
    });
    if (header < 0 || !lines[header].contains(QLatin1String("Length")) || lines[header].contains(QLatin1String("Ro%")))
        return -1;
    return header;
}

} // namespace

// A track's composition as the file gives it; a track without one adds
// nothing to the mean and spread of the compositions.
void LengthsDialog::readComposition(int j, const QString &text, RunningStats &comps)
{
    KinComp[j] = text.toDouble();
    setFormula(j, 2, text);
    if (!text.isEmpty())
        comps.add(KinComp[j]);
}

// Each track's length, angle and composition from the columns its header
// names: the composition's kind is that of its column's name.
void LengthsDialog::readTrackTable(const ImportedTracks &table)
{
    using import_columns::Quantity;
    const import_columns::Header &header = table.header;
    Angles = header.has(Quantity::Angle);
    Composition = header.has(Quantity::Kinetic);
    if (Composition)
        KinPar = header.kineticKind;
    RunningStats lengths, comps;
    NLengths = 0;
    KinSD = KinAv = 0.0;
    SD = MTL = 0.0f;
    ColumnCount = Composition ? 3 : 2;
    // The file's tracks replace the sheet's: no angle or composition of
    // earlier tracks stays beside or below them.
    const int n = table.tracks.size();
    LengthTableWidget->setRowCount(0);
    LengthTableWidget->setRowCount(n);
    for (int j = 0; j < n; ++j) {
        const QStringList &fields = table.tracks[j];
        const QString length = header.field(fields, Quantity::Length);
        Length[j] = length.toDouble();
        setFormula(j, 0, length);
        lengths.add(Length[j]);
        if (Angles) {
            Angle[j] = header.field(fields, Quantity::Angle).toDouble();
            setFormula(j, 1, header.field(fields, Quantity::Angle));
        }
        if (Composition)
            readComposition(j, header.field(fields, Quantity::Kinetic), comps);
    }
    NLengths = n;
    finishImport(lengths, comps);
}

void LengthsDialog::takeEarthChemNameAndEtchant(const QStringList &lines)
{
    const int name = firstLineFrom(lines, 0, [](const QString &l) { return l.contains(QLatin1String("Sample Number:")); });
    if (name < 0)
        return;
    sheet::fillEmptyField(SampleID, lines[name].split(QLatin1Char(' ')).value(2));
    const int etch = firstLineFrom(lines, name + 1, [](const QString &l) { return l.contains(QLatin1String("Etch method:")); });
    if (etch < 0)
        return;
    if (lines[etch].contains(QLatin1String("5.0M"))) {
        UCLEtch = 1;
        FMcheckBox->setChecked(true);
        FFMcheckBox->setChecked(false);
    } else if (lines[etch].contains(QLatin1String("5.5M"))) {
        UCLEtch = 0;
        FFMcheckBox->setChecked(true);
        FMcheckBox->setChecked(false);
    }
}

void LengthsDialog::finishImport(RunningStats &lengths, RunningStats &comps)
{
    KinAv1 = comps.mean;
    KinSD1 = comps.sum;
    if (Composition) {
        KinAv = comps.mean;
        KinSD = comps.sd();
        KinCompMin = KinAv - std::fabs(2.0 * KinSD);
        KinCompMax = KinAv + std::fabs(2.0 * KinSD);
        label_comp->setText(tr("Average comp. ") + QString::number(KinAv, 'f', 3) + QLatin1Char('+')
                            + QString::number(KinSD, 'f', 4));
    }
    MTL = float(lengths.mean);
    MTLlineEdit->setText(QString::number(MTL, 'f', 3));
    SD = float(lengths.sd());
    SDlineEdit->setText(QString::number(SD, 'f', 3));
    holdTrackSummary(NLengths > 0);
    followProjection();
    showLengthCount();
    sheet::fillEmptyField(Xlocation, QStringLiteral("0.0"));
    sheet::fillEmptyField(Ylocation, QStringLiteral("0.0"));
    recalculate();
    RowCount = NLengths;
    LengthTableWidget->setRowCount(NLengths);
    rememberSummarisedCompositions();
    textChanged();
    show();
    raise();
    activateWindow();
}

void LengthsDialog::HeFTy()
{
    QString fileName = OpenedFileName;
    if (FileOpened == 0)
        fileName = prompts().openFileName(this, tr("Select a length file to open"), QDir::currentPath(),
                                          tr("Data file (*)"));
    if (fileName.isEmpty())
        return;
    const int kind = kindOf(fileName);
    // An outside file is only read: it is never created or changed here.
    QStringList raw;
    QString why;
    if (!readOutsideTextLines(fileName, &raw, &why)) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot read file %1:\n%2.").arg(fileName, why));
        return;
    }
    if (kind == TrackKeyFile) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot read file %1:\n%2.").arg(fileName, tr("track lengths are not read from TrackKey files")));
        return;
    }

    // A spreadsheet's CSV is read as the tab-separated file it was saved
    // from; a refusal names its separator.
    const import_columns::Separator separator = import_columns::separatorOf(raw);
    raw = import_columns::tabSeparated(raw, separator);
    const auto refuse = [&](const QString &why) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot read file %1:\n%2.").arg(fileName, why + import_columns::separatorNote(separator)));
    };

    // The whole file is read and judged before the sheet changes: a refused
    // file leaves the sheet's name, Cf box and working copy as they were.
    // Values are read with decimal points, whichever the file wrote.
    QStringList lines = raw, normal;
    for (QString &line : lines)
        line.replace(QLatin1Char(','), QLatin1Char('.'));
    for (const QString &line : raw)
        normal << normalised(line);
    int header = -1;
    bool cfIrradiated = false;
    if (kind == HeFTyFile) {
        for (int i = 1; i < normal.size() && header < 0; ++i) {
            if (isColumnHeader(normal[i]))
                header = i;
            else if (normal[i].contains(QLatin1String("Cf-irradiated")))
                cfIrradiated = true;
        }
        if (header < 0) {
            // A HeFTy export begins with the sample's name: a column header on
            // line 1 stands where the name does.
            const QString why = !normal.isEmpty() && isColumnHeader(normal[0])
                                    ? tr("line 1: a column header where the sample's name stands; a HeFTy length "
                                         "export gives the sample's name on line 1 and the column header after it")
                                    : tr("no column header naming length and angle");
            refuse(why);
            return;
        }
    } else {
        header = earthChemLengthHeader(normal);
    }
    using import_columns::nothingBroughtRefusal;
    using import_columns::Brought;
    ImportedTracks table;
    if (header >= 0) {
        table = readTracksBelow(lines, header, [kind](const QString &l) {
            return kind == EarthChemFile && l.contains(QLatin1String("%Ro"));
        });
        // A header and no row (an export cut short, or EarthChem's length
        // block of a sample without lengths) brings no track.
        if (table.refusal.isEmpty())
            table.refusal = nothingBroughtRefusal(Brought::Tracks, table.tracks.size());
    } else {
        table.refusal = nothingBroughtRefusal(Brought::Tracks, 0, import_columns::BroughtFrom::NoTable);
    }
    if (!table.refusal.isEmpty()) {
        refuse(table.refusal);
        return;
    }
    if (!agreeToReplaceTracks(table.tracks.size(), fileName))
        return;
    RunName = normal.value(0);
    if (cfIrradiated) {
        Cftracks = 1;
        CfcheckBox->setChecked(true);
    }
    HeFTy_TrackKey_EarthChem = kind;
    writeImportCopy(kind == HeFTyFile ? normal.mid(header) : normal);

    // The file was judged whole above: its tracks are taken as read.
    QScopedValueRollback<bool> bulk(inBulkChange, true);
    if (kind == HeFTyFile) {
        sheet::fillEmptyField(SampleID, RunName);
    } else {
        takeEarthChemNameAndEtchant(normal);
    }
    readTrackTable(table);
    const QString notice = table.header.notReadNotice();
    if (!notice.isEmpty())
        prompts().information(this, QStringLiteral("Corvane"), QStringLiteral("%1, %2").arg(fileName, notice));
}

bool LengthsDialog::tableHoldsTracks() const
{
    // The projected lengths beside them are the sheet's own.
    for (int row = 0; row < LengthTableWidget->rowCount(); ++row)
        for (int column = 0; column < 3; ++column)
            if (!formula(row, column).trimmed().isEmpty())
                return true;
    return false;
}

bool LengthsDialog::agreeToReplaceTracks(int incoming, const QString &fileName)
{
    if (!tableHoldsTracks())
        return true;
    const auto answer = prompts().question(
        this, windowTitle(),
        tr("The sheet's tracks (%1 read, and every value in the table) are replaced by the %2 tracks of %3. "
           "Replace them?")
            .arg(NLengths)
            .arg(incoming)
            .arg(fileName),
        QMessageBox::Yes | QMessageBox::Cancel);
    return answer == QMessageBox::Yes;
}

// The normalised copy of the file read, "Corvfile.txt" in the working
// directory (from its column header on for a HeFTy file).
void LengthsDialog::writeImportCopy(const QStringList &copy)
{
    QString text = copy.join(QLatin1Char('\n'));
    if (!copy.isEmpty())
        text += QLatin1Char('\n');
    const QString copyName = MyDir + QLatin1Char('/') + QLatin1String(CopyName);
    CheckedSaveFile scratch(copyName);
    if (!scratch.open(QIODevice::WriteOnly) || scratch.write(text.toUtf8()) < 0 || !scratch.commit())
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot write file %1:\n%2.").arg(copyName, scratch.errorString()));
}
