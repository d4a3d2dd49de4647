// The helium sheet's working file "MCMCHE.txt": the sample name, its
// location and damage-model code, then one block per analysis: the data line
// (He, U, Th, Sm, age, error, length, width, thickness; minus signs carry
// the zoned, resample, ignore and fragment flags), the zoning block of a
// zoned first analysis, the mineral line (letter, ejection, Do, Ea, damage
// code, geometry, eU variation) and, for the G2015 model, its parameter line.
// docs/sample-data-file.md describes the same block as the sample file
// carries it.
//
// A sheet opened on stored analyses reads them from the snapshot
// "MCMCHESTORE.txt" and shows them one at a time. A working file that does
// not hold this layout is refused whole, with its file and line, before
// anything on the sheet changes.

#include "hedialog.h"
#include "place_line.h"

#include "he_grain.h"
#include "input_limits.h"
#include "linked_fields.h"
#include "heg2015dialog.h"
#include "hezoneddialog.h"
#include "run_state.h" // Arbel
#include "set_up_fix.h" // HeAnalysisTextRefusal
#include "sheet_table.h"
#include "text_file_bytes.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

// The file's text with its first two lines (name, place) replaced by header.
QByteArray replaceHeader(const QByteArray &content, const QString &header)
{
    int cut = 0;
    for (int line = 0; line < 2 && cut >= 0; ++line) {
        cut = content.indexOf('\n', cut);
        if (cut >= 0)
            ++cut;
    }
    return header.toUtf8() + (cut >= 0 ? content.mid(cut) : QByteArray());
}

using sheet::workingFile;

QStringList valuesOf(const QString &line)
{
    return sheet::valueFields(line);
}

bool allNumbers(const QStringList &values, int from, int to)
{
    double value = 0;
    for (int i = from; i < to && i < values.size(); ++i)
        if (!sheet::readNumber(values[i], &value))
            return false;
    return true;
}

bool isInteger(const QString &text, int *value)
{
    return sheet::readWholeNumber(text, value);
}

bool isG2015Code(int code)
{
    return std::abs(code) >= 4 && std::abs(code) <= 6;
}

bool negative(const QString &text)
{
    return text.trimmed().startsWith(QLatin1Char('-'));
}

// A stored value shown again as the file writes it, without the minus sign
// that flags it: rounding it here would save a changed number.
QString absolute(const QString &text)
{
    const QString t = text.trimmed();
    return negative(t) ? t.mid(1) : t;
}

// A flag is a minus sign in front of the text.
QString flagged(const QString &text)
{
    return negative(text) ? text : QLatin1Char('-') + text;
}

// The text a data line holds for an amount or size left empty: its value
// for the run is 0, and the sheet shows it back empty.
const char *const LeftEmpty = "0.0";

QString emptyAsZero(const QString &text)
{
    return text.isEmpty() ? QString::fromLatin1(LeftEmpty) : text;
}

// A stored amount or size as its field shows it: empty where the file says
// it was left empty.
QString shownAmount(const QString &stored)
{
    const QString text = stored.trimmed();
    return text == QLatin1String(LeftEmpty) ? QString() : text;
}

} // namespace

// One stored analysis.
struct HeAnalysisBlock
{
    QStringList raw;     // its lines as stored
    QStringList data;    // the data line's values
    QStringList zoning;  // the zoning block's lines, when the grain is zoned
    QStringList mineral; // the mineral line's values
    QString g2015;       // the G2015 parameter line, when the code asks for one
    int code = 0;        // the damage code of its mineral line (0 for the three-value form)
};

struct HeWorkingFile
{
    QString name;
    QStringList location;
    int code = 0;
    QVector<HeAnalysisBlock> blocks;

    bool parse(const QStringList &lines, QString *error);

private:
    bool fail(QString *error, int line, const QString &what)
    {
        *error = QObject::tr("line %1: %2").arg(line).arg(what);
        return false;
    }
    bool parseBlock(const QStringList &lines, int *next, int last, QString *error);
};

bool HeWorkingFile::parseBlock(const QStringList &lines, int *next, int last, QString *error)
{
    HeAnalysisBlock block;
    const int first = *next;
    const int number = blocks.size() + 1;
    const auto take = [&]() { return lines.value((*next)++); };
    const auto atEnd = [&]() { return *next > last; };

    block.data = valuesOf(take());
    if ((block.data.size() != 8 && block.data.size() != 9) || !allNumbers(block.data, 0, 9))
        return fail(error, *next, QObject::tr("analysis %1 needs He, U, Th, Sm, age, error, length, width and "
                                              "thickness (8 or 9 numbers)")
                                      .arg(number));
    if (atEnd())
        return fail(error, *next + 1, QObject::tr("the file ends before the mineral line of analysis %1").arg(number));
    QStringList line = valuesOf(take());
    if (line.size() == 1) {
        int zones = 0;
        if (!isInteger(line[0], &zones) || std::abs(zones) < 1 || std::abs(zones) > HeZonedDialog::MaxZones)
            return fail(error, *next, QObject::tr("\"%1\" is no number of zone rows from 1 to %2")
                                          .arg(line[0])
                                          .arg(int(HeZonedDialog::MaxZones)));
        block.zoning << lines[*next - 1];
        for (int k = 0; k < std::abs(zones); ++k) {
            const QStringList row = valuesOf(take());
            if (row.size() < 4 || !allNumbers(row, 0, 4))
                return fail(error, *next, QObject::tr("zone row %1 needs radius, U, Th and Sm").arg(k + 1));
            block.zoning << lines[*next - 1];
        }
        const QStringList flags = valuesOf(take());
        int flag = 0;
        if (flags.size() < 3 || !isInteger(flags[0], &flag) || !isInteger(flags[1], &flag)
            || !isInteger(flags[2], &flag))
            return fail(error, *next, QObject::tr("the zoning-variation code and the smallest and largest number "
                                                  "of zones expected"));
        block.zoning << lines[*next - 1];
        line = valuesOf(take());
    }
    block.mineral = line;
    const int n = line.size();
    const bool numbersOk = n == 3 ? allNumbers(line, 0, 3) : allNumbers(line, 1, 4) && allNumbers(line, 6, 7);
    int geometry = 0;
    if ((n != 3 && n != 6 && n != 7) || !numbersOk
        || (n >= 6 && (!isInteger(line[4], &block.code) || !isInteger(line[5], &geometry))))
        return fail(error, *next, QObject::tr("the mineral line of analysis %1 needs the mineral letter, ejection, "
                                              "Do, Ea, damage code, geometry and eU variation")
                                      .arg(number));
    if (isG2015Code(block.code)) {
        block.g2015 = take();
        const int needed = block.code < 0 ? 7 : 5;
        if (valuesOf(block.g2015).size() < needed)
            return fail(error, *next, QObject::tr("the G2015 line of analysis %1 needs %2 values").arg(number).arg(needed));
    }
    block.raw = lines.mid(first, *next - first);
    blocks << block;
    return true;
}

bool HeWorkingFile::parse(const QStringList &lines, QString *error)
{
    name = lines.value(0);
    location = sheet::readPlaceLine(lines.value(1));
    int last = lines.size() - 1;
    while (last >= 2 && lines[last].trimmed().isEmpty())
        --last;
    if (last < 2)
        return true; // a sample without He data: its name and location alone
    if (!isInteger(valuesOf(lines[2]).value(0), &code))
        return fail(error, 3, QObject::tr("\"%1\" is no damage-model code").arg(lines[2]));
    int next = 3;
    while (next <= last) {
        if (blocks.size() == HeDialog::MaxAnalyses)
            return fail(error, next + 1, QObject::tr("more than %1 analyses; a sample holds at most %1")
                                             .arg(int(HeDialog::MaxAnalyses)));
        if (!parseBlock(lines, &next, last, error))
            return false;
    }
    return true;
}

// ---- Writing -------------------------------------------------------------------------------------

// The damage code of the analysis: G2015 from its dialog (negative when Eb
// is resampled), Willett as -2, else the list's entry. *g2015 tells whether
// the code and parameter line come from the dialog. G2015 models the damage
// of an apatite: a grain shown as another mineral (Zircon clicked after the
// model was chosen) is saved as that mineral, without it.
int HeDialog::damageCode(bool *g2015) const
{
    const int entry = RadDamcomboBox->currentIndex();
    *g2015 = false;
    if (entry == 4 && MyMineral != he_grain::Apatite)
        return 0;
    *g2015 = entry == 4 && MyHeG2015Dialog && MyHeG2015Dialog->OKed;
    if (*g2015)
        return (3 + MyHeG2015Dialog->annealG2015) * (MyHeG2015Dialog->ResampleEb ? -1 : 1);
    if (entry == 4 && storedG2015Code != 0)
        return storedG2015Code;
    return entry == 5 ? -2 : entry;
}

// The sample's damage code written above its first analysis: that
// analysis's own, or the one the reviewed file held while the analysis
// keeps the model it was shown with.
int HeDialog::sampleDamageCode(int analysisCode) const
{
    if (RELOAD && sampleCodeRead && analysisCode == firstAnalysisCode)
        return storedSampleCode;
    return analysisCode;
}

QString HeDialog::dataLine() const
{
    const bool zoned = Zoned && NHe == 1;
    const int geometry = SpherecomboBox->currentIndex();
    // The amounts in the file's units: as given when given in them, else
    // converted in full from what was typed.
    const he_grain::Amounts given = amounts();
    QString u = emptyAsZero(given.ppmText(he_grain::Uranium)), th = emptyAsZero(given.ppmText(he_grain::Thorium)),
            sm = emptyAsZero(given.ppmText(he_grain::Samarium));
    if (zoned) {
        u = flagged(u);
        th = flagged(th);
        sm = flagged(sm);
    }
    QString age = HeAgelineEdit->text(), error = HeAgeErrorlineEdit->text();
    if (HeResamplecheckBox_1->isChecked()) {
        error = flagged(error);
    } else if (HeResamplecheckBox->isChecked()) {
        age = flagged(age);
    } else if (HeIgnorecheckBox->isChecked()) {
        age = flagged(age);
        error = flagged(error);
    }
    // An infinite cylinder or slab has only its length: the width and
    // thickness its fields keep (greyed) for another geometry are not its own.
    QString length = HeLengthlineEdit->text(), width = emptyAsZero(HeWidthlineEdit->text()),
            thickness = emptyAsZero(HeThicknesslineEdit->text());
    if (!sectionUsed())
        width = thickness = QString::fromLatin1(LeftEmpty);
    if (geometry == 3 || geometry == 4)
        width = flagged(width);
    if (geometry == 4)
        length = flagged(length);
    return QStringList{emptyAsZero(given.nccPerGramText()), u, th, sm, age, error, length, width, thickness}
        .join(QLatin1Char(' '));
}

QString HeDialog::mineralLine(int code) const
{
    static const char letters[5] = {'A', 'A', 'Z', 'K', 'O'};
    const int mineral = MyMineral >= 1 && MyMineral <= 4 ? MyMineral : 1;
    // Only apatite carries the apatite models, only zircon Guenthner's.
    if ((mineral == he_grain::Apatite && code == 3) || (mineral == he_grain::Zircon && code != 3)
        || mineral > he_grain::Zircon)
        code = 0;
    const int geometry = SpherecomboBox->currentIndex();
    // The geometry shown, for every mineral.
    const int geometryCode = 2 - (geometry > 2 ? 0 : geometry);
    // The eU variation as typed (12.50 comes back 12.50), 0 for none.
    const QString eU = eUpercent > 0 ? sheet::numberAsTyped(eUlineEdit->text()) : QStringLiteral("0");
    return QStringList{QString(QLatin1Char(letters[mineral])), HeEjectlineEdit->text(), DolineEdit->text(),
                       ActEnlineEdit->text(), QString::number(code), QString::number(geometryCode), eU}
        .join(QLatin1Char(' '));
}

QString HeDialog::g2015Line(int code) const
{
    const HeG2015Dialog *d = MyHeG2015Dialog;
    QString line;
    for (const QLineEdit *field : {d->clineEdit, d->EblineEdit, d->C1lineEdit, d->C2lineEdit, d->C3lineEdit})
        line += field->text() + QLatin1Char(' ');
    if (code < 0)
        line += d->ReSampleEbMinlineEdit->text() + QLatin1Char(' ') + d->ReSampleEbMaxlineEdit->text()
                + QLatin1Char(' ');
    return line;
}

// A profile given in the zoned-grain sheet, else the one stored with the analysis.
QString HeDialog::zoningLines() const
{
    if (MyHeZonedDialog && MyHeZonedDialog->OKed)
        return MyHeZonedDialog->zoningBlock();
    return storedZoning.isEmpty() ? QString() : storedZoning.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// An age past the age of the Earth, worked out from He, U, Th and Sm or
// typed, comes from a slip in one of them: the analysis it belongs to and
// its field are named; empty when the age can be.
QString HeDialog::ageBeyondTheEarth() const
{
    const QString age = HeAgelineEdit->text();
    if (!(age.toDouble() > OLDEST_TIME_MA))
        return QString();
    const QString source = ageFromContents ? tr("computed from the He, U, Th and Sm entered")
                                   : tr("as entered");
    return tr("He analysis %1: He age \"%2\" Ma, %3, is older than the Earth (%4 Ma).")
        .arg(NHe + 1)
        .arg(age, source)
        .arg(OLDEST_TIME_MA);
}

// The radius the run takes for the grain as written (a sphere's radius,
// the equivalent sphere of a block, a broken grain's length) lies outside
// what a dated grain can be: a length left as an Ft (below 2) or a slip of
// units. The analysis and its field are named; empty when it lies within.
QString HeDialog::grainRadiusOutsideLimits() const
{
    const double length = std::fabs(HeLengthlineEdit->text().toDouble());
    const double width = widthShown(), thickness = thicknessShown();
    const double radius = width > 0 ? he_grain::blockRadius(length, width, thickness > 0 ? thickness : width) : length;
    if (radius >= SMALLEST_GRAIN_RADIUS_UM && radius <= LARGEST_GRAIN_RADIUS_UM)
        return QString();
    return tr("He analysis %1, length: the grain's radius %2 um lies outside %3 to %4 um.")
        .arg(NHe + 1)
        .arg(radius, 0, 'g', 8)
        .arg(SMALLEST_GRAIN_RADIUS_UM)
        .arg(LARGEST_GRAIN_RADIUS_UM);
}

// Where the analyses of a sheet that could not save its analysis on show
// are: that one stays on the sheet, the ones added before it in the file.
QString HeDialog::analysesKeptAt(const QString &fileName) const
{
    const int before = std::max(0, NHe - (RELOAD ? NHe_RELOAD : 0));
    if (before == 0)
        return tr("The analysis on show stays in this sheet, as typed.");
    return tr("The analysis on show stays in this sheet, as typed; the %1 added before it are in %2.")
        .arg(before)
        .arg(fileName);
}

// What writing an analysis changes on the sheet before the analysis is
// known to be whole: an analysis the reader refuses leaves it as it was.
// (Its fields are never written into: an empty one is written as 0.0.)
struct HeDialog::SheetBeforeWriting
{
    explicit SheetBeforeWriting(const HeDialog *d)
        : nHe(d->NHe), noData(d->NODATA), storeRaddam(d->StoreRaddam), arbel(Arbel), ftStore(d->Ft_store),
          alphaEject(d->alpha_eject), ea(d->Ea), doValue(d->Do)
    {
    }
    void restore(HeDialog *d) const
    {
        d->NHe = nHe;
        d->NODATA = noData;
        d->StoreRaddam = storeRaddam;
        Arbel = arbel;
        d->Ft_store = ftStore;
        d->alpha_eject = alphaEject;
        d->Ea = ea;
        d->Do = doValue;
    }

    int nHe;
    bool noData;
    int storeRaddam, arbel;
    float ftStore, alphaEject, ea, doValue;
};

// The reader refuses the analysis as it would be written: the message names the
// part of the sheet its line comes from, in the reader's words, and leads
// to its field.
void HeDialog::refuseAnalysisLine(const HeAnalysisRefusal &refused)
{
    const int zoningLineCount = (Zoned && NHe == 0) ? zoningLines().count(QLatin1Char('\n')) : 0;
    const int mineral = 2 + zoningLineCount;
    const bool ageTyped = !ageFromContents && !HeAgelineEdit->text().isEmpty();
    QWidget *field = ageTyped ? HeAgelineEdit : HeNcclineEdit;
    QString part = ageTyped ? tr("age (Ma)") : tr("He");
    if (refused.line > 1 && refused.line < mineral) {
        field = ZonedcheckBox;
        part = tr("zoning");
    } else if (refused.line == mineral) {
        field = HeEjectlineEdit;
        part = tr("ejection, Do and Ea");
    } else if (refused.line > mineral) {
        field = RadDamcomboBox;
        part = tr("G2015 parameters (choose \"G2015\" again to give them)");
    }
    prompts().warning(this, QStringLiteral("Corvane"),
                      tr("To save the analysis, check its %1: %2.\nThe sample reader would refuse it: the analysis "
                         "is not saved.")
                          .arg(part, QString::fromStdString(refused.what)));
    field->setFocus();
}

bool HeDialog::writeAnalysis()
{
    if (!NoDataradioButton->isChecked()) {
        const QString ageFault = ageBeyondTheEarth();
        const QString fault = ageFault.isEmpty() ? grainRadiusOutsideLimits() : ageFault;
        if (!fault.isEmpty()) {
            prompts().warning(this, QStringLiteral("Corvane"),
                              tr("%1\nCheck these values: the analysis is not saved.").arg(fault));
            (ageFault.isEmpty() ? HeLengthlineEdit : HeAgelineEdit)->setFocus();
            return false;
        }
    }
    // An analysis that is not written is not counted: the next try writes
    // it as the same analysis, with the same header.
    const int writtenBefore = NHe;
    const bool noDataBefore = NODATA;
    const QString countShownBefore = NoHeAges->text();
    const SheetBeforeWriting before(this);
    ++NHe;
    StoreRaddam = RadDamcomboBox->currentIndex();
    Ft_store = -1.0f;
    if (NoDataradioButton->isChecked()) {
        NHe = 0;
        NoHeAges->setText(tr("No. of He Ages = 0 of ") + QString::number(0));
    }
    const QString fileName = workingFile("MCMCHE.txt");
    QByteArray content;
    QString why;
    // The analyses written before are kept: a file that cannot be read is
    // not replaced by this analysis alone.
    if (NHe > 1 && QFile::exists(fileName)
        && (!readTextFile(fileName, &content, &why) || !checkTextFileBytes(&content, &why))) {
        NHe = writtenBefore;
        NoHeAges->setText(countShownBefore);
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), fileName, why);
        return false;
    }
    RunName = SampleID->text();
    const QString header = sheet::headerText(RunName, Xlocation->text(), Ylocation->text(), Zlocation->text());
    QString text;
    if (NHe == 0) {
        NODATA = true;
        text = header;
    } else {
        NoHeAges->setText(tr("No. of He Ages = ") + QString::number(NHe + 1));
        bool g2015 = false;
        const int code = damageCode(&g2015);
        if (NHe == 1) {
            const int sampleCode = sampleDamageCode(code);
            Arbel = sampleCode == -2 ? 1 : 0;
            text = header + QString::number(sampleCode) + QLatin1Char('\n');
            alpha_eject = HeEjectlineEdit->text().toFloat();
            Ea = ActEnlineEdit->text().toFloat();
            Do = DolineEdit->text().toFloat();
        }
        eUpercent = (eUcheckBox->isChecked() && !eUlineEdit->text().isEmpty()) ? eUlineEdit->text().toFloat() : 0.0f;
        QString block = dataLine() + QLatin1Char('\n');
        if (Zoned && NHe == 1)
            block += zoningLines();
        block += mineralLine(code) + QLatin1Char('\n');
        if (g2015)
            block += g2015Line(code) + QLatin1Char('\n');
        else if (isG2015Code(code))
            block += lineAlpha + QLatin1Char('\n');
        // What the sample reader refuses, the sheet holds: the reader's own
        // check, run on the lines about to be written.
        const HeAnalysisRefusal refused = HeAnalysisTextRefusal(block.toStdString(), NHe - 1, NHe == 1 ? sampleDamageCode(code) : code);
        if (!refused.what.empty()) {
            before.restore(this);
            NoHeAges->setText(countShownBefore);
            refuseAnalysisLine(refused);
            return false;
        }
        text += block;
    }
    // The name and place are the sample's, whichever analysis is on show:
    // the analyses written before go under the ones shown now, and every
    // sheet's file starts with them.
    if (NHe > 1)
        content = replaceHeader(content, header);
    sheet::carryHeaderToOtherSheets(QStringLiteral("MCMCHE.txt"), header);
    QString error;
    if (!sheet::saveText(fileName, content + text.toUtf8(), &error)) {
        NHe = writtenBefore;
        NODATA = noDataBefore;
        NoHeAges->setText(countShownBefore);
        prompts().warning(this, QStringLiteral("Corvane"),
                          tr("Cannot write file %1:\n%2.").arg(fileName, error) + QLatin1Char('\n')
                              + analysesKeptAt(fileName));
        return false;
    }
    // "No He Data" written: the copy of the analyses stored before is no
    // part of the sample any more.
    if (NHe == 0)
        QFile::remove(workingFile("MCMCHESTORE.txt"));
    rewroteFile = rewroteFile || NHe >= 1;
    if (!RELOAD && NHe == MaxAnalyses)
        prompts().information(this, QStringLiteral("Corvane"),
                              tr("This sample now holds %1 He analyses, the most a sample can hold.")
                                  .arg(int(MaxAnalyses)));
    return true;
}

// The Do and Ea the user typed, named as a question names them, while the
// fields show them (a model with kinetics of its own shows its own).
QStringList HeDialog::kineticsWithoutAnalysis() const
{
    QStringList typed;
    for (const auto &field : {qMakePair(DolineEdit, tr("Do")), qMakePair(ActEnlineEdit, tr("Ea"))})
        if (field.first->isEnabled() && typedByUser(field.first))
            typed << QStringLiteral("%1 %2").arg(field.second, field.first->text());
    if (!typed.isEmpty())
        typed.last() += tr(" (no analysis to go with them)");
    return typed;
}

bool HeDialog::writeParams()
{
    // The analysis on show is written once it is whole: a form opened for
    // part of it is answered first, and stays open with what it holds.
    const QString formOpen = NoDataradioButton->isChecked() ? QString() : formStillOpen();
    if (!formOpen.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"), formOpen);
        bringAwaitedFormForward();
        return false;
    }
    // A value typed into an empty field and not left yet moved no
    // selection, so the sheet has not counted it: it counts it now, and an
    // analysis begun that way is saved or held, never dropped.
    if (!OKtoWrite && !RELOAD && !NoDataradioButton->isChecked()) {
        textChanged();
        if (!OKtoWrite && analysisBegun()) {
            QString why = refusedField();
            for (const QString &next : {ageHeldBack(), unconvertibleAmounts(), stillToFill()})
                if (why.isEmpty())
                    why = next;
            prompts().warning(this, QStringLiteral("Corvane"), why);
            return false;
        }
    }
    // Do and Ea go into the file with an analysis only: typed on a sheet
    // that writes none now, leaving asks before it drops them.
    if (!OKtoWrite && !NoDataradioButton->isChecked()
        && !sheet::mayLeaveIncomplete(this, ReturnToPrevious ? ReturnpushButton->text() : okButton()->text(),
                                      kineticsWithoutAnalysis()))
        return false;
    // "No He Data" on a sheet come back to rewrites its working file with the
    // sheet's name and place alone, whatever the fields of an analysis hold:
    // a name typed there is kept, not the file's earlier one.
    if (OKtoWrite || (NoDataradioButton->isChecked() && QFile::exists(workingFile("MCMCHE.txt")))) {
        const bool noData = NoDataradioButton->isChecked();
        // Every value derived from the analysis is worked out once more from
        // what it holds now, so that none saved is left from an earlier
        // unit, size or amount. An analysis without an age is dated from
        // its contents, as "Calculate Age" dates it, and saved with that age.
        if (!noData)
            calculate(AgeDown || ageFromContents || (HeAgelineEdit->text().isEmpty() && ageCalculable()));
        // A field changed after the analysis was complete may hold what the
        // sheet cannot save (leaving it does not say so).
        QString refused = noData ? QString() : refusedField();
        if (refused.isEmpty() && !noData)
            refused = ageHeldBack();
        if (refused.isEmpty() && !noData)
            refused = unconvertibleAmounts();
        if (refused.isEmpty() && !noData)
            refused = variationHeldBack();
        if (!refused.isEmpty()) {
            prompts().warning(this, QStringLiteral("Corvane"), refused);
            return false;
        }
        if (!noData && NHe >= MaxAnalyses)
            prompts().warning(this, QStringLiteral("Corvane"),
                              tr("A sample holds at most %1 He analyses: this analysis is not saved.")
                                  .arg(int(MaxAnalyses)));
        else if (!writeAnalysis())
            return false;
    }
    // "No He Data" leaves no analysis to go on to: the stored ones are gone
    // from the file, and the sheet counts none.
    if (!NoDataradioButton->isChecked() && (RELOAD || NHe < NHe_RELOAD)) {
        ++NHe_current;
        if (RELOAD)
            NHe = NHe_current;
        okButton()->setEnabled(true);
        NoHeAges->setText(tr("No. of He Ages = ") + QString::number(NHe + 1) + tr(" of ")
                          + QString::number(NHe_RELOAD));
        LoadFile();
    }
    return true;
}

// Copies the working file to the snapshot the sheet shows stored analyses
// from, and tells how many it holds: 0 when there is no file to show (none,
// or one without analyses), `expected` when it holds no layout the sheet
// reads (showing it names the fault).
int HeDialog::snapshotWorkingFile(int expected)
{
    // A working file that cannot be read at all (an over-long line, a pipe
    // in its place) is named here: without a snapshot the sheet would open
    // empty without a word.
    QByteArray stored;
    QString why;
    const QString current = workingFile("MCMCHE.txt");
    QFile::remove(workingFile("MCMCHESTORE.txt"));
    if (!readTextFile(current, &stored, &why)) {
        if (QFileInfo::exists(current) || QFileInfo(current).isSymLink())
            sheet::warnCannotRead(this, QStringLiteral("Corvane"), current, why);
        return 0;
    }
    sheet::saveText(workingFile("MCMCHESTORE.txt"), stored, nullptr);
    HeWorkingFile file;
    QStringList lines;
    QString error;
    if (sheet::readLines(current, &lines, &error) != sheet::Reading::Read || !file.parse(lines, &error))
        return expected;
    return file.blocks.size();
}

// A reviewed sample left before every stored analysis was shown keeps the
// ones not shown: they follow the analyses written, as they were stored.
void HeDialog::keepRemainingStoredAnalyses()
{
    if (!RELOAD || !MyReview || NODATA || !rewroteFile)
        return;
    QStringList lines;
    QString error;
    HeWorkingFile stored;
    if (sheet::readLines(workingFile("MCMCHESTORE.txt"), &lines, &error) != sheet::Reading::Read
        || !stored.parse(lines, &error) || NHe_current >= stored.blocks.size())
        return;
    QStringList rest;
    for (int k = NHe_current; k < stored.blocks.size(); ++k)
        rest << stored.blocks[k].raw;
    const QString fileName = workingFile("MCMCHE.txt");
    QByteArray content;
    if (!readTextFile(fileName, &content, &error) || !checkTextFileBytes(&content, &error)) {
        sheet::warnCannotRead(this, QStringLiteral("Corvane"), fileName, error);
        return;
    }
    content += (rest.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!sheet::saveText(fileName, content, &error)) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot write file %1:\n%2.").arg(fileName, error));
        return;
    }
    NHe = stored.blocks.size();
}

void HeDialog::ClearParams()
{
    const QuietFields quiet(this);
    OKtoWrite = RELOAD && NHe <= NHe_RELOAD;
    if (NHe >= NHe_RELOAD - 1 || NHe_current >= NHe_RELOAD - 1)
        SavepushButton->setText(tr("Add another age"));
    if (!RELOAD || NHe >= NHe_RELOAD)
        label_HeCorr->clear();
    if (RELOAD && NHe < NHe_RELOAD && NHe_current < NHe_RELOAD)
        return;
    // The next grain's distance is the contents' until the user types one.
    storedEjection = ageFromContents = false;
    Ft_store = -1.0f;
    HeEjectlineEdit->setModified(false);
    NoHeAges->setText(tr("No. of He Ages = ") + QString::number(NHe));
    for (QLineEdit *field : {HeAgelineEdit, HeAgeErrorlineEdit, UlineEdit, ThlineEdit, SmlineEdit, HeNcclineEdit})
        field->clear();
    if (SpherecomboBox->currentIndex() == 3 && HeThicknesslineEdit->text().isEmpty()) {
        label_15->setText(tr("width (microns)"));
        label_20->setText(tr("thickness (microns)"));
    }
    for (QLineEdit *field : {HeLengthlineEdit, HeWidthlineEdit, HeThicknesslineEdit})
        field->clear();
    // The next grain's fields hold nothing the user typed: the age, error
    // and distance worked out for it are offered again.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setModified(false);
    // A K-Ar/Ar grain's distance needs no contents: the next one is offered it at once.
    if (MyMineral == he_grain::PotassiumBearing)
        proposeEjection(he_grain::PotassiumJFactor);
    // The next grain's Ft, Req and mass are shown once its own are known.
    label_FtCorr->clear();
    Req->hide();
    Mass->clear();
    Mass->hide();
    MyIgnore = false;
    HeIgnorecheckBox->setChecked(false);
    RadDamcomboBox->setCurrentIndex(StoreRaddam);
    if (StoreRaddam == 0) {
        DolineEdit->setEnabled(true);
        ActEnlineEdit->setEnabled(true);
    }
    // The next grain keeps the units picked in this sheet.
    SavepushButton->setEnabled(false);
    HeEjectlineEdit->setEnabled(true);
    storedZoning.clear();
    storedG2015Code = 0;
    if (NHe > 0) {
        // Only the first analysis of a sample can be zoned.
        ZonedcheckBox->setChecked(false);
        ZonedcheckBox->setCheckable(false);
        ZonedcheckBox->setEnabled(false);
        Zoned = false;
    }
}

// ---- Reading -------------------------------------------------------------------------------------

void HeDialog::selectDamageEntry(int code)
{
    int entry = code;
    if (code == -2)
        entry = 5;
    else if (isG2015Code(code))
        entry = 4;
    if (entry >= 0 && entry <= 5)
        RadDamcomboBox->setCurrentIndex(entry);
}

void HeDialog::showDataLine(const QStringList &values)
{
    const bool eight = values.size() == 8;
    const QString age = values.value(eight ? 3 : 4), error = values.value(eight ? 4 : 5);
    HeAgelineEdit->setText(absolute(age));
    HeAgeErrorlineEdit->setText(absolute(error));
    const bool ageFlag = negative(age), errorFlag = negative(error);
    HeIgnorecheckBox->setChecked(ageFlag && errorFlag);
    HeResamplecheckBox->setChecked(ageFlag && !errorFlag);
    HeResamplecheckBox_1->setChecked(errorFlag && !ageFlag);
    MyIgnore = HeIgnorecheckBox->isChecked();
    Hierachical = HeResamplecheckBox_1->isChecked();

    HeNcclineEdit->setText(shownAmount(absolute(values.value(0))));
    // The zoning flag is a sign in front of U, not the minus of an exponent
    // (a U of 4.7e-09 ppm, converted from atoms, is no zoned grain).
    if (negative(values.value(1))) {
        ZonedcheckBox->setEnabled(true);
        ZonedcheckBox->setCheckable(true);
        ZonedcheckBox->setChecked(true);
        QPalette palette = ZonedcheckBox->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0, 127));
        ZonedcheckBox->setPalette(palette);
        Zoned = true;
    }
    UlineEdit->setText(shownAmount(absolute(values.value(1))));
    ThlineEdit->setText(shownAmount(absolute(values.value(2))));
    // A line of the older form has no Sm: the field stays empty.
    SmlineEdit->setText(eight ? QString() : shownAmount(absolute(values.value(3))));
    const int first = eight ? 5 : 6;
    const QString length = values.value(first), width = values.value(first + 1);
    // Each analysis has its own geometry: a whole grain's comes with its
    // mineral line, whatever the analysis shown before was.
    SpherecomboBox->setCurrentIndex(negative(length) ? 4 : negative(width) ? 3 : 0);
    geometryGiven = true;
    HeLengthlineEdit->setText(absolute(length));
    HeWidthlineEdit->setText(shownAmount(absolute(width)));
    HeThicknesslineEdit->setText(shownAmount(values.value(first + 2)));
}

void HeDialog::showMineralLine(const QStringList &values, int sampleCode)
{
    const bool fragment = SpherecomboBox->currentIndex() > 2;
    // The D0 and Ea read are the analysis's own, kept under a model that
    // brings its own.
    modelKineticsShown = false;
    if (values.size() == 3) {
        HeEjectlineEdit->setText(values[0]);
        DolineEdit->setText(values[1]);
        ActEnlineEdit->setText(values[2]);
        MyMineral = (sampleCode == 3 || values[2].toDouble() < 0.00032) ? he_grain::Zircon : he_grain::Apatite;
        setMineralButton(MyMineral);
        SpherecomboBox->setCurrentIndex(0);
        showEUVariation(QString(), sampleCode);
    } else {
        const int code = values[4].toInt();
        Alpha = code == -2 ? 5 : code;
        if (code == -2)
            Arbel = 1;
        if (!fragment)
            SpherecomboBox->setCurrentIndex(std::max(0, std::min(2, 2 - values[5].toInt())));
        selectDamageEntry(code);
        const QChar letter = values[0].isEmpty() ? QChar() : values[0].at(0).toUpper();
        const int mineral = letter == 'A' ? 1 : letter == 'Z' ? 2 : letter == 'K' ? 3 : letter == 'O' ? 4 : 0;
        if (mineral > 0) {
            MyMineral = mineral;
            setMineralButton(mineral);
        }
        DolineEdit->setText(values[2]);
        ActEnlineEdit->setText(values[3]);
        HeEjectlineEdit->setText(values[1]);
        showEUVariation(values.value(6), code);
    }
    // The title says what the field now holds (a K-Ar/Ar grain's J-factor).
    label_18->setText(ejectionLabel(MyMineral));
    alpha_eject = HeEjectlineEdit->text().toFloat();
    if (Alpha > 1) {
        DolineEdit->setEnabled(false);
        ActEnlineEdit->setEnabled(false);
    }
    showKineticsInUse();
}

// The eU variation of a stored analysis is its own, whatever the one shown
// before had: the run varies the analysis's eU by the percentage its line
// gives (with any damage model, G2015's too, before its Eb) when the
// analysis is marked for resampling. The box can be ticked where the sheet
// itself offers the variation: for a damage model other than G2015.
void HeDialog::showEUVariation(const QString &percent, int code)
{
    eUpercent = percent.toFloat();
    const bool varied = eUpercent > 0;
    const bool offered = code != 0 && !isG2015Code(code);
    eUcheckBox->setCheckable(varied || offered);
    eUcheckBox->setChecked(varied);
    eUlineEdit->setText(varied ? percent : QString());
    if (!varied)
        eUpercent = 0.0f;
    GeteUvariation();
}

void HeDialog::showStoredAnalysis(const HeWorkingFile &file, int index)
{
    const HeAnalysisBlock &block = file.blocks[index];
    // A stored analysis is shown as the file holds it, in the file's units,
    // and its age is the file's.
    setUnits(he_grain::Ppm, he_grain::NccPerGram, false);
    switchAgeOff();
    showDataLine(block.data);
    showMineralLine(block.mineral, file.code);
    offeredError.clear();
    leaveDerivedAgeEmpty();
    storedEjection = true; // the distance saved with the analysis
    ageFromContents = false;
    storedZoning = index == 0 ? block.zoning : QStringList();
    storedG2015Code = isG2015Code(block.code) ? block.code : 0;
    lineAlpha = block.g2015;
    showGrainQuantities();
}

bool HeDialog::LoadFile()
{
    const QString store = workingFile("MCMCHESTORE.txt");
    const QString current = workingFile("MCMCHE.txt");
    const QString fileName = RELOAD ? store : current;
    if (RELOAD && !MyReview) {
        // Without review the working file stays as it was opened.
        QByteArray kept;
        QString why;
        if (readTextFile(store, &kept, &why))
            sheet::saveText(current, kept, nullptr);
    }
    QStringList lines;
    if (!sheet::readWorkingFile(this, fileName, &lines))
        return false;
    if (lines.value(0).isEmpty() && NHe_RELOAD == 0) {
        GetTitle();
        return false;
    }
    HeWorkingFile stored;
    QString error;
    if (!stored.parse(lines, &error)) {
        prompts().warning(this, QStringLiteral("Corvane"), tr("Cannot read file %1:\n%2.").arg(fileName, error));
        return false;
    }
    const QuietFields quiet(this);
    storedAnalyses = stored.blocks.size();
    RunName = stored.name;
    SampleID->setText(stored.name);
    Xlocation->setText(stored.location.value(0));
    Ylocation->setText(stored.location.value(1));
    Zlocation->setText(stored.location.value(2));
    Arbel = stored.code == -2 ? 1 : 0;
    Alpha = stored.code == -2 ? 5 : stored.code;
    selectDamageEntry(stored.code);
    RadDamcomboBox->setEnabled(true);
    SavepushButton->setEnabled(true);
    if (NHe_current > 0) {
        ZonedcheckBox->setChecked(false);
        ZonedcheckBox->setCheckable(false);
        ZonedcheckBox->setEnabled(false);
        Zoned = false;
    }
    if (NHe_current < stored.blocks.size())
        showStoredAnalysis(stored, NHe_current);
    if (NHe_current == 0) {
        bool g2015 = false;
        sampleCodeRead = true;
        storedSampleCode = stored.code;
        firstAnalysisCode = damageCode(&g2015);
    }
    if (NHe_current >= NHe_RELOAD)
        okButton()->setEnabled(true);
    if (NHe_current == 0)
        NoHeAges->setText(tr("No. of He Ages = 1 of ") + QString::number(NHe_RELOAD));
    return true;
}
