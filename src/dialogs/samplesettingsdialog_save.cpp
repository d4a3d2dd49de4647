// Assembly of the sample data file: the data sheets' working files in the
// working directory ("MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt",
// "MCMCVR.txt") and the dialog's model choices become one file in the layout
// that the engine's reader MGet_Data1 reads (docs/sample-data-file.md). When
// the count sheet groups its grains by age, one further file per group holds
// that group's counts.
//
// The whole file is built in memory and written through CheckedSaveFile, so an
// existing sample file is replaced only by a complete new one. A sheet file
// that declares more rows than it holds, or more than the reader can take, is
// refused with a message naming the file and line.

#include <QFile>
#include <QFileInfo>
#include "user_prompts.h"
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include "checked_save_file.h"
#include "file_set_save.h"
#include "projection_flag.h"
#include "text_file_bytes.h"
#include <QRegularExpression>
#include <QVector>
#include <cmath>
#include <limits>

#include "run_state.h"
#include "set_up_fix.h"
#include "samplesettingsdialog.h"
#include "ok_hint.h"
#include "ui_samplesettingsdialog.h"
#include "samplesettingstext.h"
#include "place_line.h"

namespace {

const int kMaxBins = 20;       // composition bins the reader holds
const int kMaxGroups = 20;     // age groups of the count sheet
const int kMaxGrains = 500;    // counted grains per sample
const int kMaxLengths = 2000;  // track lengths per sample
const int kMaxHe = 30;         // He analyses per sample
const int kMaxZones = 14;      // zoning rows of a zoned grain
const int kMaxReactions = 20;  // vitrinite reaction rows
const int kMixedDamageModels = 7;  // the sample's damage code when its analyses name different models

using samplesettings::field;
using samplesettings::fieldsOf;
using samplesettings::general;
using samplesettings::numberAsGiven;
using samplesettings::wholeNumber;

// One working file, read whole. Lines past its end read as empty, as the
// sheets' short files (no data of that kind) are meant to.
class SheetFile
{
public:
    bool open(const QString& path)
    {
        name = path;
        if (!QFile::exists(path)) return true;
        QByteArray content;
        if (!readTextFile(path, &content, &error) || !checkTextFileBytes(&content, &error)) return false;
        lines = content.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (QByteArray& l : lines)
            if (l.endsWith('\r')) l.chop(1);
        return true;
    }
    QByteArray nextRaw() { return pos < lines.size() ? lines[pos++] : (++pos, QByteArray()); }
    QString next() { return QString::fromLocal8Bit(nextRaw()); }
    bool atEnd() const { return pos >= lines.size(); }
    int lineNumber() const { return pos; }  // number of the line read last

    QString name;
    QString error;

private:
    QList<QByteArray> lines;
    int pos = 0;
};

struct Bin
{
    float lower, upper;
};

// A kinetic line "value uncertainty" of the count or length sheet; values
// below -10 (the sheets write -100 for none) mean the sheet has no kinetic data.
struct KineticLine
{
    bool valid = false;
    bool binned = false;
    QString valueText, errText;
    double value = 0, err = 0;
    int code = -1;  // the kind an import named (third field); -1: none
};

KineticLine parseKinetic(const QString& line)
{
    KineticLine k;
    const QStringList f = fieldsOf(line);
    if (f.size() < 2) return k;
    bool ok1 = false, ok2 = false;
    k.value = f[0].toDouble(&ok1);
    k.err = f[1].toDouble(&ok2);
    k.valid = ok1 && ok2 && k.value >= -10 && k.err >= -10;
    k.valueText = f[0];
    k.errText = f[1];
    bool named = false;
    const int code = f.size() > 2 ? f[2].toInt(&named) : -1;
    if (named && code >= 0 && code <= 5) k.code = code;
    k.binned = k.valid && f[1].contains('-');
    if (k.binned) {
        // The working files of an opened sample carry a "-" before the value
        // as well as before the uncertainty; the value is its magnitude.
        k.err = std::fabs(k.err);
        k.value = std::fabs(k.value);
        if (k.valueText.startsWith('-')) k.valueText.remove(0, 1);
    }
    return k;
}

// A number as its field shows it, negated as a sign in the file says how it
// is used ("-0" too: a fixed present day without a range).
QString withSign(const QString& shown, bool negate)
{
    QString magnitude = shown.trimmed();
    const bool negative = magnitude.startsWith('-');
    if (negative || magnitude.startsWith('+')) magnitude.remove(0, 1);
    return negative != negate ? QStringLiteral("-") + magnitude : magnitude;
}

class SampleAssembly
{
public:
    SampleAssembly(ThermalHistorySDialog& dialog, const QString& dir) : d(dialog), dir(dir) {}

    bool build();
    std::vector<FileText> groupFiles(const QString& target) const;
    // The He sheet's analyses alone, as the sample file gets them.
    bool heliumBlock() { return writeHeliumBlock(); }

    QStringList out;       // the lines of the sample file
    QString message;       // why the assembly stopped; empty after success

    // The data sheet whose working file gave line `line` (from 1) of the
    // sample file; empty for the settings' own lines.
    QString sheetOfLine(int line) const
    {
        if (line >= vrAt) return QStringLiteral("VR Data");
        if (line >= heAt) return QStringLiteral("Helium Data");
        if (line >= lengthRowsAt) return QStringLiteral("Track Length Data");
        if (line >= countRowsAt || line == countsLine3At) return QStringLiteral("Track Count Data");
        return QString();
    }

private:
    bool fail(const SheetFile& s, const QString& what);
    bool failOpen(const SheetFile& s);
    bool openSheet(SheetFile& s, const QString& name);
    bool readCount(SheetFile& s, const QString& text, int max, const QString& what, int& n);
    bool readBins(SheetFile& s, QVector<Bin>& bins);
    bool readAgeGroups(SheetFile& s);
    bool readCountHeader();
    bool readLengthHeader();
    bool kineticUntouched() const;
    void takeSheetKinetics(const KineticLine& k);
    bool writeNameLines();
    bool takeNameLines(const SheetFile& from, const QString& name, const QString& place);
    QStringList constraintLines();
    void chooseAnnealing();
    void writeKineticLines();
    void writeLengthFlags();
    void writeSummaryLines();
    bool copyRows(SheetFile& s, int n, QStringList& rows);
    bool writeHeliumBlock();
    bool copyAnalysis(SheetFile& he, int& code);
    QString replaceDamageCode(const QString& line, int excludedCode, int& code);
    bool copyLine(SheetFile& s, const QString& what);
    bool writeVitriniteBlock();

    ThermalHistorySDialog& d;
    QString dir;
    SheetFile counts, lengths;

    int Nc = 0, Nl = 0;
    QString zeta = "0", rhod = "0", Nd = "0";
    KineticLine countKin, lengthKin;
    QVector<Bin> bins, binsL;
    int NAgeComponents = 0;
    int NArraySize[kMaxGroups] = {};
    float MeanAge[kMaxGroups] = {}, MeanChi[kMaxGroups] = {};

    int ititle = 0;
    QStringList nameLines;
    QStringList modelLines;  // annealing model to the last constraint line
    int constraintCount = 0;
    QString countsLine3;
    QString mtlLine, sdLine;
    QStringList countRows;
    // Where each sheet's lines begin in `out` (from 1); past the end when
    // the sample has none of them.
    static constexpr int None = std::numeric_limits<int>::max();
    int countsLine3At = None, countRowsAt = None, lengthRowsAt = None, heAt = None, vrAt = None;
};

bool SampleAssembly::fail(const SheetFile& s, const QString& what)
{
    message = QStringLiteral("%1, line %2: %3").arg(s.name).arg(s.lineNumber()).arg(what);
    return false;
}

bool SampleAssembly::failOpen(const SheetFile& s)
{
    message = QObject::tr("Cannot read file %1:\n%2.").arg(s.name, s.error);
    return false;
}

bool SampleAssembly::openSheet(SheetFile& s, const QString& name)
{
    return s.open(dir + "/" + name) || failOpen(s);
}

bool SampleAssembly::readCount(SheetFile& s, const QString& text, int max, const QString& what,
                               int& n)
{
    if (text.isEmpty()) {
        n = 0;
        return true;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v != std::floor(v)) return fail(s, QStringLiteral("\"%1\" is not a number of %2").arg(text, what));
    n = static_cast<int>(std::fabs(v));
    if (n > max) return fail(s, QStringLiteral("%1 %2, at most %3").arg(n).arg(what).arg(max));
    return true;
}

bool SampleAssembly::readBins(SheetFile& s, QVector<Bin>& out)
{
    int n = 0;
    if (!readCount(s, field(fieldsOf(s.next()), 0), kMaxBins, "composition bins", n)) return false;
    for (int i = 0; i < n; ++i) {
        if (s.atEnd()) { s.next(); return fail(s, QStringLiteral("the file ends before bin %1 of %2").arg(i + 1).arg(n)); }
        const QStringList f = fieldsOf(s.next());
        out.append({field(f, 0).toFloat(), field(f, 1).toFloat()});
    }
    return true;
}

// The count sheet's age groups: their number, then one line of triples
// (running total of grains, age, uncertainty).
bool SampleAssembly::readAgeGroups(SheetFile& s)
{
    if (!readCount(s, field(fieldsOf(s.next()), 0), kMaxGroups, "age groups", NAgeComponents))
        return false;
    const QStringList f = fieldsOf(s.next());
    if (NAgeComponents > 1 && f.size() < 3 * NAgeComponents)
        return fail(s, QStringLiteral("%1 age groups need %2 fields").arg(NAgeComponents).arg(3 * NAgeComponents));
    int previous = 0;
    for (int i = 0; i < NAgeComponents; ++i) {
        NArraySize[i] = field(f, 3 * i).toInt();
        MeanAge[i] = field(f, 3 * i + 1).toFloat();
        MeanChi[i] = field(f, 3 * i + 2).toFloat();
        if (NAgeComponents > 1 && (NArraySize[i] < previous || NArraySize[i] > Nc))
            return fail(s, QStringLiteral("age group %1 ends at grain %2 of %3").arg(i + 1).arg(NArraySize[i]).arg(Nc));
        previous = NArraySize[i];
    }
    return true;
}

bool SampleAssembly::readCountHeader()
{
    const QStringList f = fieldsOf(counts.next());
    if (!readCount(counts, field(f, 0), kMaxGrains, "counted grains", Nc)) return false;
    if (f.size() > 1) zeta = f[1];
    if (f.size() > 2) rhod = f[2];
    if (f.size() > 3) Nd = f[3];
    countKin = parseKinetic(counts.next());
    if (countKin.valid) {
        takeSheetKinetics(countKin);
        if (countKin.binned) {
            d.multi = true;
            return readBins(counts, bins);
        }
    }
    return readAgeGroups(counts);
}

bool SampleAssembly::readLengthHeader()
{
    if (!readCount(lengths, field(fieldsOf(lengths.next()), 0), kMaxLengths, "track lengths", Nl))
        return false;
    lengthKin = parseKinetic(lengths.next());
    if (!lengthKin.valid) return true;
    if (lengthKin.binned) {
        d.multi = true;
        if (!readBins(lengths, binsL)) return false;
    }
    // Lengths measured without a composition leave "0 0" on their sheet's
    // kinetic line: that is no value, and the one typed or counted stays.
    // A value typed in the dialog stays too, and values of two kinds are
    // not one mean.
    if (lengthKin.value <= 0 || !kineticUntouched()) return true;
    const bool countsValue = countKin.value > 0 && countKin.valid && Nc > 0;
    if (countsValue && countKin.code >= 0 && lengthKin.code >= 0 && countKin.code != lengthKin.code) return true;
    if (countsValue) {
        const double n = Nl + Nc;
        const double value = (Nc * countKin.value + Nl * lengthKin.value) / n;
        const double err = std::sqrt((Nc * countKin.err * countKin.err +
                                      Nl * lengthKin.err * lengthKin.err) / n);
        d.ui->KinParlineEdit->setText(QString::number(value, 'f', 3));
        d.ui->KinParErrlineEdit->setText(QString::number(err, 'f', 3));
    } else if (lengthKin.err >= 0) {
        takeSheetKinetics(lengthKin);
    }
    return true;
}

// The value the dialog shows is the one saved: the sheets' line replaces it
// only while the user has not changed it (it then holds the same value in
// more digits, or stands in for none); a value read from a sample file is
// never replaced. The sheets' kind becomes the dialog's only when the dialog
// was given none.
bool SampleAssembly::kineticUntouched() const
{
    return !d.kineticFromFile && d.ui->KinParlineEdit->text() == d.kineticTextShown;
}

void SampleAssembly::takeSheetKinetics(const KineticLine& k)
{
    if (!kineticUntouched()) return;
    d.ui->KinParlineEdit->setText(k.valueText);
    d.ui->KinParErrlineEdit->setText(k.errText);
    d.kineticTextShown = k.valueText;
    // A value of no named kind is Dpar, as the sheets take it.
    if (!d.kineticKindGiven && (k.code >= 0 || k.value > 0)) {
        d.checkOnlyKineticBox(k.code >= 0 ? k.code : 0);
        d.kineticKindGiven = true;
    }
}

// Annealing model from the list. A fixed-length model's kinetic fields are
// greyed and hold what is written: its own 0.0, or a reviewed file's value.
void SampleAssembly::chooseAnnealing()
{
    const int index = d.ui->AnnealcomboBox->currentIndex();
    if (index < 0 || index >= samplesettings::kAnnealCount) return;
    d.annealmodel = samplesettings::kAnnealCodes[index];
}

void SampleAssembly::writeKineticLines()
{
    // No kind ticked: Dpar, the sheets' own kind; never one guessed from the value.
    d.kinpar = "0";
    const std::pair<QCheckBox*, const char*> order[] = {
        {d.ui->DparcheckBox, "0"}, {d.ui->ClWtcheckBox, "3"}, {d.ui->ClApcheckBox, "1"},
        {d.ui->OHApcheckBox, "2"}, {d.ui->Rmr0checkBox, "4"}, {d.ui->EffClcheckBox, "5"}};
    for (const auto& entry : order)
        if (entry.first->isChecked()) {
            d.kinpar = entry.second;
            break;
        }
    // A model that takes the kinetic value shows the kind written; a
    // fixed-length model shows none ticked, as its file comes back.
    if (d.kinpar == "0" && d.ui->AnnealcomboBox->currentIndex() <= 1) d.ui->DparcheckBox->setChecked(true);
    if (d.ui->KinParlineEdit->text().isEmpty()) {
        if (d.kinpar == "0") d.ui->KinParlineEdit->setText("2.0");
        if (d.kinpar == "3") d.ui->KinParlineEdit->setText("0.04");
    }

    // Bins of either sheet travel with the file; the sheet with more bins wins.
    if (d.multi && (bins.size() > 1 || binsL.size() > 1)) {
        modelLines << "-" + d.kinpar + " " + d.ui->KinParlineEdit->text() + " " + d.ui->KinParErrlineEdit->text();
        const QVector<Bin>& chosen = binsL.size() > bins.size() ? binsL : bins;
        modelLines << QString::number(chosen.size());
        for (const Bin& b : chosen) modelLines << general(b.lower) + " " + general(b.upper);
        return;
    }
    bool okValue = false, okErr = false;
    const double value = d.ui->KinParlineEdit->text().toDouble(&okValue);
    const double err = d.ui->KinParErrlineEdit->text().toDouble(&okErr);
    if (!okValue || !std::isfinite(value)) {
        d.ui->KinParlineEdit->setText("0.0");
        d.ui->KinParErrlineEdit->setText("0.0");
    }
    if (!okErr || !std::isfinite(err)) d.ui->KinParErrlineEdit->setText("0.0");
    modelLines << d.kinpar + " " + d.ui->KinParlineEdit->text() + " " + d.ui->KinParErrlineEdit->text();
}

void SampleAssembly::writeLengthFlags()
{
    d.setinitiallength = (d.ui->CalcInitialLengthcheckBox->isChecked() || d.annealmodel == 105) ? 1 : 0;
    const QString length = d.ui->InitialLengthlineEdit->text().trimmed();
    modelLines << QString::number(d.setinitiallength) +
                      (d.ui->ResampleLengthcheckBox->isChecked() ? " -" : " ") + length;
    d.SProjtracks1 = d.SProjtracks;
    // Lengths that carry their c-axis angles (1 or -1) keep -1 when they are
    // not to be projected: with 0 the run would read a two-field row's angle
    // as the track's composition; those without (2 or 0) keep 0, or the run
    // would read a composition as the angle.
    if (!d.ui->ProjectedLengthscheckBox->isChecked())
        d.SProjtracks = ProjectionFlag(false, ProjectionFlagCarriesAngles(d.SProjtracks1));
    modelLines << QString::number(d.SProjtracks);
    d.SCftracks = d.ui->CfLengthscheckBox->isChecked() ? 1 : 0;
    modelLines << QString::number(d.SCftracks);
    d.SUCL = d.ui->FMcheckBox->isChecked() ? 1 : 0;
    modelLines << QString::number(d.SUCL);
}

// Only complete boxes become lines, and line 3 counts the lines written, so
// the reader never takes a data line for a constraint.
QStringList SampleAssembly::constraintLines()
{
    QStringList lines;
    const bool boxFilled = !d.ui->TimeMinlineEdit->text().isEmpty() && !d.ui->TimeMaxlineEdit->text().isEmpty() &&
                           !d.ui->TempMinlineEdit->text().isEmpty() && !d.ui->TempMaxlineEdit->text().isEmpty();
    // The fields' texts as they stand: the input check holds back a pair
    // the run's reader would refuse, and nothing is cut here.
    const bool boxLine = d.isConstrained && boxFilled;
    if (boxLine) {
        const bool negate = !d.ui->PreDepcheckBox->isChecked();
        lines << withSign(d.ui->TimeMinlineEdit->text(), negate) + " " +
                     withSign(d.ui->TimeMaxlineEdit->text(), negate) + " " + d.ui->TempMinlineEdit->text().trimmed() +
                     " " + d.ui->TempMaxlineEdit->text().trimmed();
    }
    if (d.PisConstrained && !d.ui->PTempMinlineEdit->text().isEmpty() && !d.ui->PTempMaxlineEdit->text().isEmpty()) {
        const QString P = d.ui->PTempMinlineEdit->text().trimmed();
        // A negative range fixes the present day, as the dialog's samples
        // do; a range read from a file as one stays one, and a fixed one read
        // without its sign after a box line (which fixes it as well) keeps
        // its text while that box line stays.
        const bool keepUnsigned = d.presentDayAsRange || (d.presentDayReadUnsigned && boxLine);
        lines << P + " " + withSign(d.ui->PTempMaxlineEdit->text(), !keepUnsigned);
    }
    return lines;
}

void SampleAssembly::writeSummaryLines()
{
    QByteArray central = counts.nextRaw();
    for (char& c : central)
        if (static_cast<unsigned char>(c) >= 128) c = ' ';
    const QStringList f = fieldsOf(QString::fromLatin1(central));
    const double age = d.ui->OldestAgePlineEdit->text().toDouble();
    const QString ageLine = f.size() >= 2 ? f[0] + " " + f[1]
                                          : d.ui->OldestAgePlineEdit->text() + " " + general(age / 10);
    out << ageLine;
    mtlLine = d.ui->MTLlineEdit->text() + " " + general(d.ui->MTLlineEdit->text().toDouble() / 10);
    sdLine = d.ui->SDlineEdit->text() + " " + general(d.ui->SDlineEdit->text().toDouble() / 10);
    out << mtlLine << sdLine;
}

// Data rows keep their first three fields (count: Ns, Ni, composition;
// length: length, angle, composition).
bool SampleAssembly::copyRows(SheetFile& s, int n, QStringList& rows)
{
    for (int i = 0; i < n; ++i) {
        if (s.atEnd()) {
            s.next();
            return fail(s, QStringLiteral("the file ends after %1 of its %2 data rows").arg(i).arg(n));
        }
        const QStringList f = fieldsOf(s.next());
        rows << (f.size() > 2 ? QStringList(f.mid(0, 3)).join(' ') : f.join(' '));
    }
    return true;
}

bool SampleAssembly::copyLine(SheetFile& s, const QString& what)
{
    if (s.atEnd()) {
        s.next();
        return fail(s, QStringLiteral("the file ends before %1").arg(what));
    }
    out << s.next();
    return true;
}

// A five-field mineral line takes the sample's damage model unless the
// Willett model or mixed models are in force. Returns the line as written and
// the analysis's damage code in code.
QString SampleAssembly::replaceDamageCode(const QString& line, int excludedCode, int& code)
{
    QStringList f = line.split(' ');
    if (f.size() == 5 && !Arbel && std::abs(d.NAlphaDam) != excludedCode) {
        f[4] = QString::number(d.NAlphaDam);
        code = d.NAlphaDam;
        return f.join(' ');
    }
    code = f.size() >= 5 ? f[4].toInt() : 0;
    return line;
}

bool SampleAssembly::copyAnalysis(SheetFile& he, int& code)
{
    if (!copyLine(he, "an analysis line")) return false;
    if (he.atEnd()) { he.next(); return fail(he, "the file ends before a mineral line"); }
    const QString next = he.next();
    code = 0;
    const QStringList f = next.split(' ');
    if (f.size() == 1) {
        int zones = 0;
        out << next;
        if (!readCount(he, f[0], kMaxZones, "zoning rows", zones)) return false;
        for (int i = 0; i < zones + 1; ++i)
            if (!copyLine(he, "the end of the zoning rows")) return false;
        if (he.atEnd()) { he.next(); return fail(he, "the file ends before a mineral line"); }
        out << replaceDamageCode(he.next(), 7, code);
    } else {
        out << replaceDamageCode(next, 7, code);
    }
    // G2015 models carry their damage parameters on one more line, after a
    // zoned grain's mineral line as after a plain one.
    if (std::abs(code) >= 4 && std::abs(code) <= 6) return copyLine(he, "the damage-parameter line");
    return true;
}

bool SampleAssembly::writeHeliumBlock()
{
    SheetFile he;
    if (!openSheet(he, "MCMCHE.txt")) return false;
    if (d.NNHe > kMaxHe) return fail(he, QStringLiteral("%1 He analyses, at most %2").arg(d.NNHe).arg(kMaxHe));
    out << QString::number(d.NNHe);
    if (Arbel) d.NAlphaDam = -2;
    const int damageLine = out.size();
    out << QString::number(d.NAlphaDam);
    for (int i = 0; i < 3; ++i) he.next();
    QVector<int> models;
    for (int a = 0; a < d.NNHe; ++a) {
        int code = 0;
        if (!copyAnalysis(he, code)) return false;
        // A model is its code's magnitude (a negative G2015 code samples its
        // Eb), Willett's -2 apart; codes from 10 substitute default kinetics.
        const int model = code == -2 ? -2 : std::abs(code) % 10;
        if (!models.contains(model)) models << model;
    }
    // Analyses naming different models make a mixed sample.
    if (models.size() > 1 && !Arbel) {
        d.NAlphaDam = kMixedDamageModels;
        d.ui->RadDamcomboBox->setCurrentIndex(kMixedDamageModels);
        out[damageLine] = QString::number(kMixedDamageModels);
    }
    return true;
}

bool SampleAssembly::writeVitriniteBlock()
{
    SheetFile vr;
    if (!openSheet(vr, "MCMCVR.txt")) return false;
    vr.next();
    vr.next();
    if (vr.atEnd()) { vr.next(); return fail(vr, "the file holds no vitrinite data"); }
    // Without He analyses the reader takes a negative count in the place of
    // the He count as the start of the vitrinite block.
    const int count = fieldsOf(vr.next()).value(0).toInt();
    out << QString::number(d.NNHe > 0 ? count : -std::abs(count));
    for (int i = 0; i < 3; ++i)
        if (!copyLine(vr, "the vitrinite header lines")) return false;
    int reactions = 0;
    if (vr.atEnd()) { vr.next(); return fail(vr, "the file ends before the number of reactions"); }
    const QString countLine = vr.next();
    out << countLine;
    if (!readCount(vr, field(fieldsOf(countLine), 0), kMaxReactions, "reactions", reactions)) return false;
    for (int i = 0; i < reactions; ++i)
        if (!copyLine(vr, "the last reaction row")) return false;
    return true;
}

// The sheets' name line as it is and their place line whole: the sample
// file's reader needs X, Y and Z, and a 0 put in for one left empty would
// place the sample where nobody said it is.
bool SampleAssembly::takeNameLines(const SheetFile& from, const QString& name, const QString& place)
{
    const QStringList missing = sheet::missingPlaceFields(place);
    if (!missing.isEmpty())
        return fail(from, QObject::tr("the sample's place has no %1: enter it on the data sheets")
                              .arg(missing.join(QObject::tr(", "))));
    nameLines << name << sheet::samplePlaceLine(place);
    return true;
}

bool SampleAssembly::writeNameLines()
{
    const QString c1 = counts.next(), c2 = counts.next();
    const QString l1 = lengths.next(), l2 = lengths.next();
    if (!c1.trimmed().isEmpty()) {
        ititle = 1;
        return takeNameLines(counts, c1, c2);
    }
    if (!l1.trimmed().isEmpty()) {
        ititle = 2;
        return takeNameLines(lengths, l1, l2);
    }
    return true;
}

bool SampleAssembly::build()
{
    if (!openSheet(counts, "MCMCCOUNTS.txt") || !openSheet(lengths, "MCMCLENGTHS.txt")) return false;
    if (!writeNameLines()) return false;
    if (ititle == 0) {
        SheetFile other;
        const QString name = d.NNHe > 0 ? "MCMCHE.txt" : "MCMCVR.txt";
        if (!openSheet(other, name)) return false;
        const QString first = other.next(), second = other.next();
        if (d.NNHe > 0 && first.trimmed().isEmpty()) {
            SheetFile vr;
            if (!openSheet(vr, "MCMCVR.txt")) return false;
            const QString name = vr.next();
            if (!takeNameLines(vr, name, vr.next())) return false;
        } else {
            if (!takeNameLines(other, first, second)) return false;
            ititle = 3;
        }
    }
    if (!readCountHeader() || !readLengthHeader()) return false;

    // He analyses alone under a damage model: Dpar 2 stands in for the
    // kinetic value nobody gave; one typed or read from the file stays. (A
    // fixed-length model greys the field: it shows the program's value.)
    const bool kineticGiven = !kineticUntouched() && d.ui->KinParlineEdit->isEnabled();
    if (Nc == 0 && Nl == 0 && d.NNHe > 0 && d.NAlphaDam != 0 && lengthKin.value < 0 && !kineticGiven) {
        d.ui->KinParlineEdit->setText("2.000");
        d.ui->KinParErrlineEdit->setText("0.000");
        d.kineticTextShown = d.ui->KinParlineEdit->text();  // still the program's, not typed
        d.kinpar = "0";
        for (QCheckBox* b : {d.ui->ClWtcheckBox, d.ui->ClApcheckBox, d.ui->OHApcheckBox, d.ui->Rmr0checkBox, d.ui->EffClcheckBox})
            b->setChecked(false);
        d.ui->DparcheckBox->setChecked(true);
        d.showModelChosenBySave(0);
    }

    chooseAnnealing();
    modelLines << QString::number(d.annealmodel);
    writeKineticLines();
    writeLengthFlags();
    const QStringList constraints = constraintLines();
    constraintCount = constraints.size();
    modelLines << constraints;
    countsLine3 = QString::number(constraintCount) + " " + QString::number(Nl) + " " +
                  QString::number(Nc) + " " + numberAsGiven(zeta) + " " + numberAsGiven(rhod) + " " +
                  wholeNumber(Nd);

    out << nameLines;
    countsLine3At = out.size() + 1;
    out << countsLine3 << modelLines;
    writeSummaryLines();

    QStringList lengthRows;
    if (!copyRows(counts, Nc, countRows) || !copyRows(lengths, Nl, lengthRows)) return false;
    countRowsAt = out.size() + 1;
    out << countRows;
    lengthRowsAt = out.size() + 1;
    out << lengthRows;

    if (d.NNHe > 0) heAt = out.size() + 1;
    if (d.NNHe > 0 && !writeHeliumBlock()) return false;
    if (d.NN_VR > 0) vrAt = out.size() + 1;
    if (d.NN_VR > 0 && !writeVitriniteBlock()) return false;
    return true;
}

// One file per age group: the group's grains with its own age, no lengths,
// no He or vitrinite data. Rock.txt gives Rock1.txt, Rock2.txt ...
std::vector<FileText> SampleAssembly::groupFiles(const QString& target) const
{
    std::vector<FileText> files;
    if (NAgeComponents <= 1) return files;
    const QString stem = target.size() >= 4 ? target.left(target.size() - 4) : target;
    int first = 0;
    for (int i = 0; i < NAgeComponents; ++i) {
        const int n = i + 1;
        const int grains = NArraySize[i] - first;
        QStringList lines;
        lines << nameLines.value(0) + "_" + QString::number(n) << nameLines.value(1);
        lines << QString::number(constraintCount) + " 0 " + QString::number(grains) + " " +
                     numberAsGiven(zeta) + " " + numberAsGiven(rhod) + " " + wholeNumber(Nd);
        lines << modelLines;
        lines << general(MeanAge[i]) + " " + general(MeanChi[i]) << mtlLine << sdLine;
        lines << countRows.mid(first, grains);
        first = NArraySize[i];
        files.push_back({stem + QString::number(n) + ".txt", (lines.join('\n') + "\n").toLocal8Bit()});
    }
    return files;
}

}  // namespace

// A value the sheets let through but no sample has (a composition or an
// error of 1e30 typed into a cell) would stop the run later, naming a file
// the user did not write by hand: the run's own reader judges the text first.
bool ThermalHistorySDialog::acceptedByTheRun(const QByteArray& text, const QString& name,
                                             const std::function<QString(int)>& sheetOfLine)
{
    const QString refusal = QString::fromStdString(SampleTextRefusal(text.toStdString(), name.toStdString()));
    if (refusal.isEmpty()) return true;
    // The reader names the line; the sheet that gave it is where the value
    // is corrected, and the refusal leads there.
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral(", line (\\d+): ")).match(refusal);
    const QString sheet = line.hasMatch() && sheetOfLine ? sheetOfLine(line.captured(1).toInt()) : QString();
    if (sheet.isEmpty()) {
        prompts().warning(this, "Corvane",
                          tr("%1\n\nThe run would refuse this sample file, so it is not written; correct the value "
                             "in the data sheets.")
                              .arg(refusal));
        return false;
    }
    const QString what = refusal.mid(line.capturedEnd());
    const bool leads = openSheetToCorrect != nullptr;
    prompts().warning(this, "Corvane",
                      tr("\"%1\": %2\n\n(%3)\n\nThe run would refuse this sample file, so it is not written; "
                         "correct the value on the \"%1\" sheet%4, then save again.")
                          .arg(sheet, what, refusal, leads ? tr(", which opens on it now") : QString()));
    if (leads) openSheetToCorrect(sheet, what);
    return false;
}

// The sample's name heads the file and names it in the run's summary and
// plots: a file without it is written only when the user says so. (Its
// place the run's reader requires.)
bool ThermalHistorySDialog::mayWriteUntitled(const QString& name)
{
    if (!name.trimmed().isEmpty()) return true;
    const QString question =
        tr("The sample has no sample name: the data sheets left it empty.\n\nSave %1 without it? (No saves nothing; "
           "enter it on the count or length sheet.)")
            .arg(MyfileName);
    return prompts().question(this, "Corvane", question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

// The damage list shows "Mixed" from the start where the He sheet's analyses
// name different models, as the sample file will be written.
void ThermalHistorySDialog::showMixedDamageModels()
{
    if (NNHe <= 0 || Arbel) return;
    SampleAssembly probe(*this, WorkDir);
    probe.heliumBlock();
}

// The chooser offers text files only: a name chosen without ".txt" gets it.
// The chooser asked about replacing the name typed, not this one: the save's
// question names a file of this name.
QString ThermalHistorySDialog::withTextSuffix(const QString& chosen)
{
    if (chosen.isEmpty() || chosen.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) return chosen;
    return chosen + QLatin1String(".txt");
}

// The sample and its age-group files are written together after one
// question naming every file of the set that exists, but the name `agreed`,
// whose replacement the save chooser (or the question before a save under
// the name opened) asked about already. After a No nothing is written.
bool ThermalHistorySDialog::writeSampleFiles(const std::vector<FileText>& files, const QString& agreed)
{
    const auto plan = [&files, this] {
        FileSetPlan p;
        p.files = files;
        p.closing = files.size() > 1
                        ? tr("Save %1 and its %2 age-group files?").arg(MyfileName).arg(files.size() - 1)
                        : tr("Save %1?").arg(MyfileName);
        return p;
    };
    return writeFileSetOrWarn(this, "Corvane", plan, {agreed});
}

bool ThermalHistorySDialog::saveAs()
{
    FileSaved = false;
    // Every way to a save comes here: a row typed in part is named, not dropped.
    const QString halfRow = halfFilledRow();
    if (!halfRow.isEmpty()) {
        prompts().warning(this, "Corvane", halfRow);
        return false;
    }
    QString agreed;  // the name the user already agreed to replace
    if (MYSAVE) {
        agreed = prompts().saveFileName(this, tr("Save Data in Corvane format"), MyFile, tr("text file only (*.txt)"));
        if (agreed.isEmpty()) return false;
        MyfileName = withTextSuffix(agreed);
    } else {
        if (MyfileName.isEmpty()) MyfileName = MyFile;
        agreed = MyfileName;
    }
    if (MyfileName.isEmpty()) return false;

    bool lengthOk = false;
    ui->InitialLengthlineEdit->text().toFloat(&lengthOk);
    if (!lengthOk) {
        prompts().warning(this, "Corvane", tr("Enter the initial track length before saving."));
        return false;
    }

    SampleAssembly assembly(*this, WorkDir);
    if (!assembly.build()) {
        prompts().warning(this, "Corvane", assembly.message);
        return false;
    }
    // The sample and its age groups are judged, then written, as one set.
    std::vector<FileText> files{{MyfileName, (assembly.out.join('\n') + "\n").toLocal8Bit()}};
    for (FileText& group : assembly.groupFiles(MyfileName))
        files.push_back(std::move(group));
    const auto sheetOfLine = [&assembly](int line) { return assembly.sheetOfLine(line); };
    for (const FileText& f : files)
        if (!acceptedByTheRun(f.text, f.name, &f == &files.front() ? sheetOfLine : std::function<QString(int)>()))
            return false;
    if (!mayWriteUntitled(assembly.out.value(0))) return false;
    if (!writeSampleFiles(files, agreed)) return false;
    holdBack(okButton(), QString());
    FileSaved = true;
    if (sampleSaved) sampleSaved();
    return true;
}
