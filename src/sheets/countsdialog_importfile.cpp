// "Open count data": fills the count sheet from an outside count file.

#include "countsdialog.h"
#include "user_prompts.h"
#include "countsdialog_globals.h"
#include "countsdialog_import.h"
#include "import_columns.h"
#include "personal_validators.h"
#include "run_state.h"
#include "sheet_table.h"
#include "text_file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <cmath>

namespace {

// A number with the given significant digits as %g gives it, but without
// exponent form, so that the field's validator accepts it.
QString significant(double value, int digits)
{
    if (value == 0.0 || !std::isfinite(value))
        return QString::number(value);
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, digits - 1 - magnitude);
    const double scale = std::pow(10.0, magnitude - digits + 1);
    QString text = QString::number(std::round(value / scale) * scale, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        // Like %g: no trailing zeros, no trailing point.
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A file's value as its field shows it: in the sheet's form for it where
// that form reads back as the value, else as the field takes it, so that no
// digit the sheet keeps is lost; empty when the field cannot take it.
QString shownWhole(const QLineEdit *field, const QString &form, double value)
{
    return form.toDouble() == value ? form : broughtFieldText(field, value);
}

} // namespace

// The chooser names every kind of count file it reads (the kind is told by
// the name chosen); closing it without a file is a silent cancel.
void CountsDialog::HeFTy()
{
    const QString fileName = prompts().openFileName(
        this, tr("Open count data: a HeFTy count export, TrackKey grain file (.GRA) or EarthChem data file"),
        QDir::currentPath(), tr("Count file (*)"));
    if (!fileName.isEmpty())
        importCountFile(fileName);
}

bool CountsDialog::importCountFile(const QString &fileName)
{
    using namespace count_import;
    const int kind = kindOf(fileName);
    QByteArray bytes;
    QString problem;
    if (fileName.isEmpty() || !readOutsideTextBytes(fileName, &bytes, &problem)) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          QStringLiteral("Cannot read file %1:\n%2.").arg(fileName, problem));
        return false;
    }
    // Bytes that are no text, or a value no sample can have: the file is
    // refused whole and the sheet stays as it was. The text is read in the
    // encoding the lab saved it in.
    Result r;
    QStringList lines;
    if (decodeOutsideText(bytes, &lines, &problem))
        r = parse(lines, kind, fileName);
    // A count file without a grain would leave the sheet without its grains.
    if (problem.isEmpty() && r.refusal.isEmpty() && r.complete)
        problem = import_columns::nothingBroughtRefusal(import_columns::Brought::Grains, r.grains.size());
    if (!problem.isEmpty() || !r.refusal.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          QStringLiteral("%1, %2\nThe count data were not opened.")
                              .arg(fileName, problem.isEmpty() ? r.refusal : problem));
        return false;
    }
    // The grains the sheet holds, and any value typed in a field the file
    // fills, go only when the user agrees.
    const QVector<FileValue> values = fileValues(r);
    if (const QString unfit = unfitFileValue(values); !unfit.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"),
                          QStringLiteral("%1, %2\nThe count data were not opened.").arg(fileName, unfit));
        return false;
    }
    if (!agreeToReplace(r, values, fileName))
        return false;
    HeFTy_TrackKey_EarthChem = kind;
    FileOpened = 1;
    OpenedFileName = fileName;
    EffClcheckBox->setChecked(r.marrick);

    if (!r.runName.isEmpty())
        RunName = r.runName;
    // A name the user typed stays, as on the length sheet.
    sheet::fillEmptyField(SampleID, r.sampleName);
    takeFileValues(values);
    if (r.hasStratUpper)
        StratAgeUpper = r.stratUpper;
    if (r.hasStratLower)
        StratAgeLower = r.stratLower;
    if (r.inUCL >= 0)
        InUCL = r.inUCL;
    FileOpened = r.fileOpened;
    OpenedFileName = r.openedFileName;
    // An EarthChem file of lengths but no counts gives the sample its name
    // and place; the grains the sheet holds stay.
    if (!r.complete)
        return false;

    zeta = float(calibrationValue(zetalineEdit));
    rho_d = float(calibrationValue(Rho_dlineEdit));
    Nd = NdlineEdit->text().toDouble();
    if (r.kinPar != -2)
        KinPar = r.kinPar;
    Composition = r.compositions;

    const bool laser = r.variant == 'L' || r.variant == 'M';
    const int n = r.grains.size();
    // The table is filled in bulk: the cell-entry rules stay out.
    CountsIn = true;
    NiConverted = false;
    // The file's grains replace the sheet's: no row or cell of an earlier
    // import or typing stays beside or below them to be read as a grain.
    CountTableWidget->setRowCount(0);
    CountTableWidget->setRowCount(n);
    ColumnCount = n > 0 ? 2 : ColumnCount;
    for (int i = 0; i < n; ++i) {
        const Grain &g = r.grains[i];
        Ns[i] = g.ns;
        Ni[i] = g.ni;
        GrainRow[i] = i;
        writeResult(i, 0, g.nsText);
        if (laser) {
            SingleGrainAge[i] = g.age;
            SingleGrainAgeError[i] = g.ageError;
            NiErr[i] = g.ageError;
            KinComp[i] = g.composition;
            // The grain's age beside its Ns. Without spontaneous tracks a grain
            // of a file with the zeta s.e. keeps the equivalent count its
            // ratio's precision gives, which its conversion takes; any other
            // such grain is dated by its error.
            const bool keepsCount = r.variant == 'M' && g.ns < 1.0;
            writeResult(i, 1, QString::number(keepsCount ? g.ni : g.age, 'g', 6));
            writeResult(i, 2, QString::number(g.niErr, 'g', 6));
            writeResult(i, 3, g.compositionText);
            ColumnCount = 3;
            continue;
        }
        writeResult(i, 1, g.niText);
        KinComp[i] = g.hasComposition ? g.composition : 0.0;
        if (g.hasComposition) {
            writeResult(i, 2, g.compositionText);
            ColumnCount = 3;
        }
    }
    N_crystals = n;
    compositionColumn = laser ? 3 : 2;
    if (Composition) {
        RowCount = n;
        summariseGrainCompositions();
        KinCompMin = KinAv - std::fabs(2.0 * KinSD);
        KinCompMax = KinAv + std::fabs(2.0 * KinSD);
    } else {
        KinAv = KinSD = 0.0;
    }
    if (!laser) {
        // The grains of the statistics are the rows the table takes as grains
        // when they are typed: a row without induced tracks (0 0 of a young
        // grain) stays in the table, shown and saved, but has no age.
        CountTableWidget->setRowCount(n);
        RowCount = n;
        takeGrainsFromTable();
    }
    if (laser || r.kind != HeFTyKind) {
        KinAv1 = KinAv;
        KinSD1 = KinSD;
    }
    if (laser) {
        ICPMSIN = true;
        if (r.variant == 'M') {
            MarrickFileOpen = 1;
            EffClcheckBox->setChecked(true);
        }
        GetNi();
    }

    CentralAgeradioButton->setCheckable(true);
    showTableLayout();
    showCrystalCount(QStringLiteral("No. of crystals "));
    recalculate();
    RowCount = n;
    // An empty row below the grains, as a pasted or reopened sheet has, takes
    // the next grain typed.
    CountTableWidget->setRowCount(n + 1);
    // No count file gives X and Y: a place the user typed stays, an empty
    // one shows 0.0 to be filled.
    sheet::fillEmptyField(Xlocation, QStringLiteral("0.0"));
    sheet::fillEmptyField(Ylocation, QStringLiteral("0.0"));
    AgeDone = true;
    CenAge();
    textChanged();
    show();
    raise();
    activateWindow();
    if (!r.notice.isEmpty())
        prompts().information(this, QStringLiteral("Corvane"), QStringLiteral("%1, %2").arg(fileName, r.notice));
    return true;
}

// What the file gives for the sheet's number fields: the elevation, and the
// calibration of an external-detector file (the laser-ablation layouts
// leave theirs to the conversion's search, which fills only empty fields).
QVector<CountsDialog::FileValue> CountsDialog::fileValues(const count_import::Result &r)
{
    QVector<FileValue> values;
    if (r.hasElevation)
        values.push_back({Zlocation, tr("Z"), shownWhole(Zlocation, QString::number(r.elevation, 'g', 6), r.elevation),
                          r.elevation});
    if (r.complete && r.hasCalibration && r.variant != 'L' && r.variant != 'M') {
        values.push_back(
            {zetalineEdit, tr("Zeta"), shownWhole(zetalineEdit, QString::number(r.zeta, 'f', 2), r.zeta), r.zeta});
        values.push_back(
            {Rho_dlineEdit, tr("Rho_d"), shownWhole(Rho_dlineEdit, significant(r.rhoD, 5), r.rhoD), r.rhoD});
        values.push_back({NdlineEdit, tr("Nd"), broughtFieldText(NdlineEdit, r.nd), r.nd});
    }
    // Each value is the one its field shows, which a typed value is held to.
    for (FileValue &v : values)
        if (!v.shown.isEmpty())
            v.value = v.shown.toDouble();
    return values;
}

// A file's value its field cannot show, named with why; empty when each
// field takes the file's value.
QString CountsDialog::unfitFileValue(const QVector<FileValue> &values)
{
    for (const FileValue &v : values)
        if (v.shown.isEmpty())
            return tr("%1, which the sheet's field cannot take")
                .arg(numberTextRefusal(v.field->validator(), numberFieldText(v.value), v.name));
    return QString();
}

// One question for all a file would replace: the grains the table holds,
// and each field whose typed value differs from the file's, named with both
// values. Nothing asked when the file replaces nothing of the user's: the
// program's own values (sheet::markProgramValue) are no typed ones.
bool CountsDialog::agreeToReplace(const count_import::Result &r, const QVector<FileValue> &values,
                                  const QString &fileName)
{
    QStringList typed;
    for (const FileValue &v : values)
        if (sheet::holdsOtherUserNumber(v.field, v.value))
            typed << tr("%1 \"%2\" by %3").arg(v.name, v.field->text(), v.shown);
    const bool grains = r.complete && tableHoldsEntries();
    if (!grains && typed.isEmpty())
        return true;
    QString question;
    if (grains && typed.isEmpty())
        question = tr("The sheet's grains (%1 read, and every value in the table) are replaced by the %2 grains of "
                      "%3. Replace them?")
                       .arg(N_crystals)
                       .arg(r.grains.size())
                       .arg(fileName);
    else if (grains)
        question = tr("The sheet's grains (%1 read, and every value in the table) are replaced by the %2 grains of "
                      "%3, and the values typed by the file's: %4. Replace them?")
                       .arg(N_crystals)
                       .arg(r.grains.size())
                       .arg(fileName, typed.join(QStringLiteral(", ")));
    else
        question = tr("The values typed are replaced by those of %1: %2. Replace them?")
                       .arg(fileName, typed.join(QStringLiteral(", ")));
    return prompts().question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::Cancel)
           == QMessageBox::Yes;
}

// The file's values, once the user agreed to what they replace: a field
// holding the same value as typed keeps its text; an empty one is filled.
void CountsDialog::takeFileValues(const QVector<FileValue> &values)
{
    for (const FileValue &v : values)
        if (sheet::holdsOtherTypedNumber(v.field, v.value))
            v.field->setText(v.shown);
        else
            sheet::fillEmptyField(v.field, v.shown);
}
