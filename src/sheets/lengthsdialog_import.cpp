// Track lengths from another program's export: HeFTy length files, TrackKey
// files (".GRA") and EarthChem downloads ("-earthchem" in the name). The file
// is first copied, normalised line by line, into the scratch file
// "Corvfile.txt"; the tracks are read from that copy.

#include "lengthsdialog.h"

#include "countsdialog_globals.h"
#include "countsdialog_import.h"
#include "input_limits.h"
#include "run_state.h"
#include "sheet_table.h"
#include "text_file_bytes.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include "checked_save_file.h"
#include <QScopedValueRollback>
#include <QTextStream>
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

// The composition kinds that outside files name, as the sample settings
// number them.
int kineticParameter(const QString &name, int current)
{
    static const char *const names[] = {"Dpar", "Cl(apfu)", "OH(apfu)", "Cl(wt%)", "rmr0"};
    for (int k = 0; k < 5; ++k)
        if (name == QLatin1String(names[k]))
            return k;
    return current;
}

// Tabs to blanks, white space trimmed and collapsed, commas to decimal
// points (to field separators in a TrackKey file). An empty cell between
// tabs stays an empty field in its column (two blanks): "13.1<tab><tab>1.8"
// has no angle, not the angle 1.8; cells past the last one filled are no
// fields.
QString normalised(QString line, int kind)
{
    line = count_import::fieldsOfLine(line);
    line.replace(QLatin1Char(','), kind == TrackKeyFile ? QLatin1Char(' ') : QLatin1Char('.'));
    return kind == TrackKeyFile ? line.simplified() : line;
}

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
    // Lengths with a composition and no angle: "Length Cl(wt%)".
    return w.size() > 1 && w[0].compare(QLatin1String("length"), Qt::CaseInsensitive) == 0
           && kineticParameter(w[1], -1) >= 0;
}

QString value(const QStringList &values, int oneBased)
{
    return values.value(oneBased - 1);
}

// Where a track line's values stand, as the readers below take them: the
// length always first; the angle second when the file gives angles; the
// composition where the layout puts it (none: empty), of kinetic code
// `code` (-1: unknown, only a number is asked for).
struct TrackLayout
{
    bool wide = false, angles = false, composition = false;
    int code = -1;
};

// A composition field holding letters names its kind (HeFTy's fourth column).
bool holdsLetters(const QString &field)
{
    return field.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

QString compositionText(const TrackLayout &layout, const QStringList &v, int kind)
{
    if (kind == EarthChemFile)
        return layout.composition ? value(v, 5) : QString();
    if (layout.wide)
        return v.size() > 3 ? value(v, 10) : value(v, 3);
    if (v.size() > 2)
        return (v.size() == 3 || (v.size() == 4 && holdsLetters(value(v, 4)))) ? value(v, 3) : value(v, 4);
    return !layout.angles && layout.composition ? value(v, 2) : QString();
}

// Why a value of a track line is no value a track can have, or empty.
QString trackProblem(const TrackLayout &layout, const QStringList &v, int kind)
{
    double length = 0, angle = 0, composition = 0;
    if (!parseDecimalText(value(v, 1), &length))
        return QObject::tr("the track length \"%1\" is not a number").arg(value(v, 1));
    if (length <= 0 || length > LONGEST_TRACK_UM)
        return QObject::tr("the track length %1 µm lies outside 0 to %2 µm").arg(value(v, 1)).arg(LONGEST_TRACK_UM);
    if (layout.angles && (!parseDecimalText(value(v, 2), &angle) || angle < 0 || angle > LARGEST_C_AXIS_ANGLE))
        return QObject::tr("the c-axis angle \"%1\" is no angle from 0 to %2 degrees")
            .arg(value(v, 2))
            .arg(LARGEST_C_AXIS_ANGLE);
    const QString comp = compositionText(layout, v, kind);
    if (comp.isEmpty())
        return QString();
    if (!parseDecimalText(comp, &composition))
        return QObject::tr("the composition \"%1\" is not a number").arg(comp);
    const bool named = layout.code >= 0 && layout.code <= 5;
    if (!named)  // a composition of no named parameter: only what any may be
        return CompositionFits(composition)
                   ? QString()
                   : QObject::tr("the composition %1 lies outside -%2 to %2").arg(comp).arg(LARGEST_COMPOSITION);
    if (KineticParameterFits(layout.code, composition))
        return QString();
    const KineticRange r = KineticParameterRange(layout.code);
    return QObject::tr("the %1 %2 lies outside %3 to %4 %5").arg(r.name, comp).arg(r.lo).arg(r.hi).arg(r.unit);
}

// The kind the composition column's heading names (-1: none): the tenth
// word of a wide header, the second of "Length Cl(wt%)", else the third.
int namedCompositionKind(const QStringList &words)
{
    const int at = words.size() > 6 ? 9 : (words.size() == 2 ? 1 : 2);
    return kineticParameter(words.value(at), -1);
}

// The layout a HeFTy column header gives (see readHeFTyCopy). A column whose
// heading names a kind (Dpar, Cl(wt%) ...) holds that kind; with negative
// compositions allowed, a header naming none is read as the zeta s.e.
// layout of effective Cl.
TrackLayout heftyLayout(const QString &header, int kinPar, int marrick)
{
    const QStringList words = header.split(QLatin1Char(' '));
    const int named = namedCompositionKind(words);
    TrackLayout layout;
    layout.wide = words.size() > 6 || (marrick != 0 && named < 0);
    if (layout.wide) {
        layout.angles = true;
        layout.composition = named >= 0 || marrick != 0;
        layout.code = named >= 0 ? named : (marrick != 0 ? 5 : -1);
    } else if (words.size() == 2) {
        layout.angles = words[1].compare(QLatin1String("angle"), Qt::CaseInsensitive) == 0;
        layout.composition = !layout.angles;
        layout.code = kineticParameter(words[1], kinPar);
    } else if (words.size() > 2) {
        layout.angles = layout.composition = true;
        layout.code = kineticParameter(words[2], kinPar);
    }
    return layout;
}

// The first line of an EarthChem copy from `from` on that `found` picks; -1 when none.
int firstLineFrom(const QStringList &copy, int from, const std::function<bool(const QString &)> &found)
{
    for (int i = std::max(from, 0); i < copy.size(); ++i)
        if (found(copy[i]))
            return i;
    return -1;
}

bool isEarthChemLengthHeader(const QString &line)
{
    return line.contains(QLatin1String("Length")) || line.contains(QLatin1String("Ro%")) || line.isEmpty();
}

// The track lines of an EarthChem copy, as readEarthChemCopy walks it: the
// sample number, the etch method, then the length header; the tracks end at
// a vitrinite block. *header is -1 when the file has no length block.
TrackLayout earthChemLayout(const QStringList &copy, int kinPar, int *header)
{
    int at = firstLineFrom(copy, 0, [](const QString &l) { return l.contains(QLatin1String("Sample Number:")); });
    at = at < 0 ? copy.size() : at + 1;
    const int etch = firstLineFrom(copy, at, [](const QString &l) { return l.contains(QLatin1String("Etch method:")); });
    at = etch < 0 ? copy.size() : etch + 1;
    *header = firstLineFrom(copy, at, isEarthChemLengthHeader);
    TrackLayout layout;
    if (*header < 0 || copy[*header].contains(QLatin1String("Ro%")) || copy[*header].isEmpty()) {
        *header = -1;
        return layout;
    }
    const QString &line = copy[*header];
    for (const char *kind : {"Dpar", "Cl(wt%)", "Cl(apfu)", "OH(apfu)", "rmr0"}) {
        if (line.contains(QLatin1String(kind))) {
            layout.code = kineticParameter(QLatin1String(kind), kinPar);
            layout.composition = true;
            break;
        }
    }
    layout.angles = line.contains(QLatin1String("angle"));
    return layout;
}

// The first track line holding a value no track can have (a length that is
// no number, not above 0 or past 25 µm, an angle past 0 to 90 degrees, a
// composition that is no number or outside its kind's range), as
// "line <n>: ..." of the file; empty when every track line holds. copy[0]
// stands at file line firstLine.
QString firstImpossibleTrack(int kind, const QStringList &copy, int firstLine, int kinPar, int marrick)
{
    int header = 0;
    const TrackLayout layout =
        kind == EarthChemFile ? earthChemLayout(copy, kinPar, &header) : heftyLayout(copy.value(0), kinPar, marrick);
    for (int i = header + 1; header >= 0 && i < copy.size(); ++i) {
        if (kind == EarthChemFile && copy[i].contains(QLatin1String("%Ro")))
            break;
        if (copy[i].isEmpty())
            continue;
        const QString why = trackProblem(layout, copy[i].split(QLatin1Char(' ')), kind);
        if (!why.isEmpty())
            return QObject::tr("line %1: %2").arg(firstLine + i).arg(why);
    }
    return QString();
}

// Why a length file, its lines in copy from file line start + 1 (from its
// column header for a HeFTy file), cannot be read at all; empty when it can.
QString importRefusal(int kind, int start, const QStringList &copy, int kinPar, int marrick)
{
    if (kind == TrackKeyFile)
        return QObject::tr("track lengths are not read from TrackKey files");
    if (kind == HeFTyFile && start < 0)
        return QObject::tr("no column header naming length and angle");
    return firstImpossibleTrack(kind, copy, std::max(start, 0) + 1, kinPar, marrick);
}

// The file's bytes as text lines: a NUL (which would cut a length short)
// or UTF-16 text is refused; lone carriage returns end lines like line feeds,
// as old Mac OS programs wrote them.
bool readOutsideLines(const QString &fileName, QStringList *lines, QString *problem)
{
    QByteArray content;
    if (!readTextFile(fileName, &content, problem))
        return false;
    content.replace("\r\n", "\n");
    content.replace('\r', '\n');
    if (!checkTextFileBytes(&content, problem))
        return false;
    *lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    return true;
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

void LengthsDialog::readNarrowTrack(int j, const QStringList &v, RunningStats &lengths, RunningStats &comps)
{
    ColumnCount = 2;
    Length[j] = value(v, 1).toDouble();
    if (LengthTableWidget->rowCount() <= j)
        LengthTableWidget->setRowCount(j + 1);
    setFormula(j, 0, value(v, 1));
    lengths.add(Length[j]);
    if (Angles) {
        Angle[j] = value(v, 2).toDouble();
        setFormula(j, 1, value(v, 2));
    } else if (Composition && v.size() <= 2) {
        // A composition in the second column counts in the average too.
        readComposition(j, value(v, 2), comps);
    }
    if (v.size() <= 2)
        return;
    ColumnCount = 3;
    const bool third = v.size() == 3 || (v.size() == 4 && holdsLetters(value(v, 4)));
    readComposition(j, third ? value(v, 3) : value(v, 4), comps);
}

void LengthsDialog::readWideTrack(int j, const QStringList &v, RunningStats &lengths, RunningStats &comps)
{
    ColumnCount = 2;
    RowCount = j + 1;
    Length[j] = value(v, 1).toDouble();
    lengths.add(Length[j]);
    if (LengthTableWidget->rowCount() < RowCount + 1)
        LengthTableWidget->setRowCount(RowCount + 1);
    setFormula(j, 0, value(v, 1));
    Angle[j] = value(v, 2).toDouble();
    setFormula(j, 1, value(v, 2));
    ColumnCount = 3;
    QString comp = v.size() > 3 ? value(v, 10) : value(v, 3);
    bool whole = false;
    if (v.size() > 3 && value(v, 12).toInt(&whole) != 0 && whole) {
        comp = value(v, 12);
        KinPar = 4;
    }
    readComposition(j, comp, comps);
}

namespace {

// Reads every non-empty line after the column header as one track, up to the
// capacity; returns the number read and counts the lines left out.
int readTracks(QTextStream &in, int capacity, int *dropped,
               const std::function<void(int, const QStringList &)> &readTrack)
{
    int j = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        if (j >= capacity) {
            ++*dropped;
            continue;
        }
        readTrack(j++, line.split(QLatin1Char(' ')));
    }
    return j;
}

// The sample's name and place typed on the sheets are the user's: a file
// read in only fills a field left empty.
void keepTypedOr(QLineEdit *field, const QString &fromFile)
{
    if (field->text().trimmed().isEmpty())
        field->setText(fromFile);
}

} // namespace

void LengthsDialog::readHeFTyCopy(QTextStream &in, const QString &header)
{
    keepTypedOr(SampleID, RunName);
    const QStringList words = header.split(QLatin1Char(' '));
    const TrackLayout layout = heftyLayout(header, KinPar, Marrick);
    const bool wide = layout.wide;
    RunningStats lengths, comps;
    NLengths = 0;
    KinSD = KinAv = 0.0;
    SD = MTL = 0.0f;
    int dropped = 0, tracks = 0;
    if (wide) {
        RowCount = KinPar = 0;
        Composition = false;
        Angles = true;
        tracks = readTracks(in, MaxLengths, &dropped, [&](int j, const QStringList &v) {
            readWideTrack(j, v, lengths, comps);
        });
        if (layout.composition) {
            Composition = true;
            KinPar = layout.code;
        }
    } else {
        if (words.size() == 1) {
            Composition = Angles = false;
        } else if (words.size() == 2) {
            if (words[1] == QLatin1String("angle") || words[1] == QLatin1String("Angle")
                || words[1] == QLatin1String("ANGLE")) {
                Angles = true;
                Composition = false; // lengths and angles: no composition of any track
            } else {
                Composition = true;
                KinPar = kineticParameter(words[1], KinPar);
            }
        } else {
            Angles = Composition = true;
            KinPar = kineticParameter(words[2], KinPar);
        }
        tracks = readTracks(in, MaxLengths, &dropped, [&](int j, const QStringList &v) {
            readNarrowTrack(j, v, lengths, comps);
        });
    }
    NLengths = tracks;
    if (dropped > 0)
        warnCapacity(dropped, tr("lines of the file"));
    finishImport(lengths, comps);
}

void LengthsDialog::readEarthChemCopy(QTextStream &in)
{
    QString line;
    auto readUntil = [&in, &line](const std::function<bool(const QString &)> &found) {
        while (!in.atEnd()) {
            line = in.readLine();
            if (found(line))
                return true;
        }
        return false;
    };
    if (readUntil([](const QString &l) { return l.contains(QLatin1String("Sample Number:")); }))
        keepTypedOr(SampleID, line.split(QLatin1Char(' ')).value(2));
    if (readUntil([](const QString &l) { return l.contains(QLatin1String("Etch method:")); })) {
        if (line.contains(QLatin1String("5.0M"))) {
            UCLEtch = 1;
            FMcheckBox->setChecked(true);
            FFMcheckBox->setChecked(false);
        } else if (line.contains(QLatin1String("5.5M"))) {
            UCLEtch = 0;
            FFMcheckBox->setChecked(true);
            FMcheckBox->setChecked(false);
        }
    }
    const bool header = readUntil([](const QString &l) {
        return l.contains(QLatin1String("Length")) || l.contains(QLatin1String("Ro%")) || l.isEmpty();
    });
    Composition = Angles = false;
    KinSD = KinAv = 0.0;
    SD = MTL = 0.0f;
    NLengths = 0;
    // A vitrinite block, or no length block at all: no tracks.
    if (!header || line.contains(QLatin1String("Ro%")) || line.isEmpty())
        return;
    for (const char *kind : {"Dpar", "Cl(wt%)", "Cl(apfu)", "OH(apfu)", "rmr0"}) {
        if (line.contains(QLatin1String(kind))) {
            KinPar = kineticParameter(QLatin1String(kind), KinPar);
            Composition = true;
            break;
        }
    }
    if (line.contains(QLatin1String("angle")))
        Angles = true;
    RunningStats lengths, comps;
    int j = 0, dropped = 0;
    while (!in.atEnd()) {
        line = in.readLine();
        if (line.contains(QLatin1String("%Ro")))
            break;
        if (line.isEmpty())
            continue;
        if (j >= MaxLengths) {
            ++dropped;
            continue;
        }
        const QStringList v = line.split(QLatin1Char(' '));
        ColumnCount = 2;
        Length[j] = value(v, 1).toDouble();
        lengths.add(Length[j]);
        if (LengthTableWidget->rowCount() <= j)
            LengthTableWidget->setRowCount(j + 1);
        setFormula(j, 0, value(v, 1));
        if (Angles) {
            Angle[j] = value(v, 2).toDouble();
            setFormula(j, 1, value(v, 2));
        }
        if (Composition)
            readComposition(j, value(v, 5), comps);
        ++j;
    }
    NLengths = j;
    if (dropped > 0)
        warnCapacity(dropped, tr("lines of the file"));
    finishImport(lengths, comps);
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
    showLengthCount();
    keepTypedOr(Xlocation, QStringLiteral("0.0"));
    keepTypedOr(Ylocation, QStringLiteral("0.0"));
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
    if (!readOutsideLines(fileName, &raw, &why)) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot read file %1:\n%2.").arg(fileName, why));
        return;
    }

    // The whole file is read and judged before the sheet changes: a refused
    // file leaves the sheet's name, Cf box and working copy as they were.
    QStringList copy;
    int start = 0;
    bool cfIrradiated = false;
    if (kind == HeFTyFile) {
        start = -1;
        for (int i = 1; i < raw.size() && start < 0; ++i) {
            const QString line = normalised(raw[i], kind);
            if (isColumnHeader(line))
                start = i;
            else if (line.contains(QLatin1String("Cf-irradiated")))
                cfIrradiated = true;
        }
    }
    for (int i = std::max(start, 0); i < raw.size() && start >= 0; ++i)
        copy << normalised(raw[i], kind);
    // A final line end gives no line of its own.
    if (!copy.isEmpty() && copy.last().isEmpty() && raw.last().isEmpty())
        copy.removeLast();
    const QString refusal = importRefusal(kind, start, copy, KinPar, Marrick);
    if (!refusal.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot read file %1:\n%2.").arg(fileName, refusal));
        return;
    }
    RunName = normalised(raw.value(0), kind);
    if (cfIrradiated) {
        Cftracks = 1;
        CfcheckBox->setChecked(true);
    }
    HeFTy_TrackKey_EarthChem = kind;
    QString text = copy.join(QLatin1Char('\n'));
    if (!copy.isEmpty())
        text += QLatin1Char('\n');
    const QString copyName = MyDir + QLatin1Char('/') + QLatin1String(CopyName);
    CheckedSaveFile scratch(copyName);
    if (!scratch.open(QIODevice::WriteOnly) || scratch.write(text.toUtf8()) < 0 || !scratch.commit())
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot write file %1:\n%2.").arg(copyName, scratch.errorString()));

    QTextStream in(&text);
    // The file was judged whole above: its tracks are taken as read.
    QScopedValueRollback<bool> bulk(inBulkChange, true);
    if (kind == EarthChemFile)
        readEarthChemCopy(in);
    else
        readHeFTyCopy(in, in.readLine());
}
