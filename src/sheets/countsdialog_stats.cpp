// Age statistics of the count sheet: single-grain, pooled, mean and central
// ages with P(chi2) and dispersion (Galbraith & Laslett 1993 random-effects
// model; chi-square test of Galbraith 1981), and the conversion of
// laser-ablation ages into equivalent induced counts.

#include "cell.h"
#include "countresample.h"
#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "fission_track_ages.h"
#include "input_limits.h"
#include "ni_calibration.h"
#include "numerics.h"
#include "personal_validators.h"
#include "random.h"
#include "run_state.h"
#include "sheet_table.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QPalette>
#include <QPointer>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <type_traits>
#include <vector>

namespace {

using namespace ftages;


void showColoured(QLabel *label, const QString &text, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setText(text);
}

} // namespace

float CountsDialog::GetCentral_age(const double *NsIn, const double *NiIn, int N_crystal, double NdIn, float zetaIn,
                                   float rho_dIn, float *stdErrOut, float *PchiOut)
{
    const int n = std::abs(N_crystal);
    const bool updateMode = N_crystal >= 0;
    const double b = ratioConstant(zetaIn, rho_dIn);
    double sumRatio = 0.0;
    int withInduced = 0;
    for (int i = 0; i < n && updateMode; ++i) {
        // A grain without induced tracks has no finite age of its own: its
        // age cells stay empty (it counts in the central age all the same).
        const double t = ageOfRatio(b, NsIn[i] / NiIn[i]);
        SingleGrainAge[i] = std::isfinite(t) ? t : std::nan("");
        SingleGrainAgeError[i] = std::isfinite(t) ? singleGrainError(b, NsIn[i], NiIn[i], NdIn, t) : std::nan("");
    }
    for (int i = 0; i < n; ++i)
        if (NiIn[i] > 0.0) {
            sumRatio += NsIn[i] / NiIn[i];
            ++withInduced;
        }
    KinCompMin = KinCompMax = 0.0;
    if (Composition) {
        KinCompMin = 1000000.0;
        KinCompMax = -1000000.0;
        for (int i = 0; i < n; ++i) {
            KinCompMin = std::min(KinCompMin, KinComp[i]);
            KinCompMax = std::max(KinCompMax, KinComp[i]);
        }
    }
    // The statistics are those of the routine the run, the HeFTy conversion
    // and the composition plots take: one grain set, one answer.
    const CentralAge c = centralAge(NsIn, NiIn, n, NdIn, zetaIn, rho_dIn);
    *PchiOut = float(c.pChi);
    *stdErrOut = float(c.stdErr);
    pooledAge = float(c.pooledAge);
    meanAge = withInduced > 0 ? float(ageOfRatio(b, sumRatio / withInduced)) : 0.0f;
    Dispersion = float(100.0 * c.sigma);
    if (updateMode && !c.converged) {
        CentralAgeFit unfinished;
        unfinished.passes = CentralAgeMaxPasses;
        centralAgeNote = QString::fromStdString(centralAgeConvergenceNote(unfinished));
    }
    if (c.oneGrain)
        return float(c.age);

    RadialcheckBox->setVisible(true);
    RadialcheckBox->setEnabled(true);
    RadialcheckBox->setText(" Radial plot");
    AgeCompcheckBox->setVisible(true);
    AgeCompcheckBox->setEnabled(true);
    if (Composition) {
        AgeCompcheckBox_2->setEnabled(true);
        AgeCompcheckBox_2->setText("Age v Age");
        AgeCompcheckBox->setText("Age v composition");
    } else {
        // Without compositions the plot draws the grains against their own
        // ages, to group them by age; the box says why it offers no more.
        AgeCompcheckBox->setText("Age v Age (no composition)");
    }
    return float(c.age);
}

void CountsDialog::CenAge()
{
    zeta = float(calibrationValue(zetalineEdit));
    rho_d = float(calibrationValue(Rho_dlineEdit));
    Nd = NdlineEdit->text().toDouble();
    NoDataradioButton->setChecked(false);

    // The statistics are those of the grains the sheet counts and saves.
    takeGrainsFromTable();
    showCrystalCount(QStringLiteral("No. of crystals "));
    showTableLayout();

    central_age = std_err = Pchi = 0.0f;
    centralAgeNote.clear();
    // Laser-ablation ages are no counts: their statistics wait for their
    // conversion to Ni equivalents, and nothing is written beside them.
    if (readsLaserAges() && !NiConverted) {
        clearShownStatistics();
        showGrainAges();
        StatisticsNotice->setText(tr("No central age before the ages' conversion."));
        return;
    }
    if (N_crystals < 1) {
        showNoStatistics();
        return;
    }
    // Equivalents no grain can have (a calibration that dates in years)
    // make no statistics: the hint names the grain.
    const QString equivalents = niEquivalentFault();
    if (!equivalents.isEmpty()) {
        clearShownStatistics();
        showGrainAges();
        StatisticsNotice->setText(equivalents);
        return;
    }
    central_age = GetCentral_age(Ns, Ni, N_crystals, Nd, zeta, rho_d, &std_err, &Pchi);

    if (readsLaserAges() || ColumnCount <= 3)
        showGrainAges();
    const QString none = QString::fromUtf8("\u2014");
    if (countsHaveNoInducedTracks()) {
        // The engine dates such grains 0 for want of an age: the sheet shows
        // none rather than an age of 0 with an error of 0.
        CentralAgelineEdit->clear();
        showColoured(Pchisqlabel, "P(chisq) = " + none, QColor(Qt::darkGreen));
        Dispersionqlabel->setText("Dispersion = " + none);
        PooledAgeqlabel->setText("pooled age = " + none);
        showStatisticsNotice();
        return;
    }
    CentralAgelineEdit->setText(QString::number(central_age, 'f', 2) + QString::fromUtf8("\u00b1")
                                + QString::number(std_err, 'f', 2));
    if (countsHaveNoSpread()) {
        // The notice says why there is no test and no dispersion; the labels
        // show none rather than numbers that stand for nothing.
        showColoured(Pchisqlabel, "P(chisq) = " + none, QColor(Qt::darkGreen));
        Dispersionqlabel->setText("Dispersion = " + none);
    } else {
        showColoured(Pchisqlabel, "P(chisq) = " + QString::number(Pchi, 'f', 3),
                     Pchi < 0.05f ? QColor(Qt::red) : QColor(Qt::darkGreen));
        Dispersionqlabel->setText("Dispersion = " + QString::number(Dispersion, 'f', 3) + " % ");
    }
    PooledAgeqlabel->setText("pooled age = " + QString::number(pooledAge, 'f', 2) + " Ma");
    showStatisticsNotice();
}

void CountsDialog::clearShownStatistics()
{
    CentralAgelineEdit->clear();
    Pchisqlabel->clear();
    Dispersionqlabel->clear();
    PooledAgeqlabel->clear();
    StatisticsNotice->clear();
}

// A sheet without grains has no ages: none is shown, and the grains' age
// cells the sheet filled before are emptied.
void CountsDialog::showNoStatistics()
{
    clearShownStatistics();
    showGrainAges();
    showStatisticsNotice();
}

// The table read as its grains: rows 0 .. the last the table holds.
count_grains::Grains CountsDialog::grainList() const
{
    const count_grains::Layout layout = tableLayout();
    return count_grains::read(sheet::rowTexts(CountTableWidget, layout.columns.size(), 0, tableRows()), layout);
}

count_grains::Layout CountsDialog::tableLayout() const
{
    // Converted ages are Ni equivalents with decimals; counted Ni are whole.
    const count_grains::Layout layout = compositionColumn == 3 ? count_grains::laserLayout()
                                                               : count_grains::countLayout(niEquivalents);
    // Split into composition groups, a grain without a composition could be
    // placed in none of them.
    return compositionGroupsSet() ? count_grains::withCompositionRequired(layout) : layout;
}

// The per-grain arrays the statistics and plots read, from the table's grain
// list: grain k's counts and composition, and its row. Called after every
// change of the table, so that no count of an earlier state stays behind.
void CountsDialog::takeGrainsFromTable()
{
    const count_grains::Layout layout = tableLayout();
    const count_grains::Grains list = grainList();
    N_crystals = list.grains.size();
    grainRefusal = list.refusal;
    const QVector<double> equivalents = readsLaserAges() && NiConverted ? laserNiEquivalents(list) : QVector<double>();
    for (int k = 0; k < N_crystals; ++k) {
        const count_grains::Grain &g = list.grains[k];
        GrainRow[k] = g.row;
        Ns[k] = g.ns;
        Ni[k] = g.ni;
        KinComp[k] = g.hasComposition ? g.composition : 0.0;
        // A laser-ablation age's error goes with its grain, whatever rows
        // lie empty between the grains; the statistics take its Ni
        // equivalent once the grains are converted.
        if (layout.ageError >= 0) {
            NiErr[k] = g.ageError;
            age[k] = g.ns >= 1.0 ? g.ni : 0.0;
            if (!equivalents.isEmpty())
                Ni[k] = equivalents[k];
        }
    }
}

QVector<double> CountsDialog::laserNiEquivalents(const count_grains::Grains &list) const
{
    const int n = std::min<int>(list.grains.size(), MaxGrains);
    std::vector<double> ns(n), ages(n), errors(n), ni(n), ageCalc(n), errorCalc(n);
    for (int k = 0; k < n; ++k) {
        const count_grains::Grain &g = list.grains[k];
        ns[k] = g.ns;
        ages[k] = g.ns >= 1.0 ? g.ni : 0.0;
        errors[k] = g.ageError;
        ni[k] = g.ni; // a grain read from a file with the zeta s.e. keeps it
    }
    QVector<double> equivalents(n, std::nan(""));
    if (!zetalineEdit->hasAcceptableInput() || !Rho_dlineEdit->hasAcceptableInput())
        return equivalents;
    nicalibration::Grains g;
    g.n = n;
    g.ns = ns.data();
    g.age = ages.data();
    g.ageError = errors.data();
    g.ni = ni.data();
    g.ageCalc = ageCalc.data();
    g.errorCalc = errorCalc.data();
    g.keepZeroCountNi = negativeCompositionsAllowed() && MarrickFileOpen != 0;
    nicalibration::convertToNi(g, {calibrationValue(zetalineEdit), calibrationValue(Rho_dlineEdit), 0.0});
    for (int k = 0; k < n; ++k)
        if (std::isfinite(ni[k]))
            equivalents[k] = std::round(ni[k] * 1000.0) / 1000.0;
    return equivalents;
}

// A converted grain whose record gives no Ni equivalent (an age error no
// count of induced tracks reaches), or a calibration that gives none.
QString CountsDialog::niEquivalentFault() const
{
    if (!readsLaserAges() || !NiConverted)
        return QString();
    const count_grains::Grains list = grainList();
    if (!list.refusal.isEmpty())
        return QString();
    const QVector<double> equivalents = laserNiEquivalents(list);
    if (!zetalineEdit->hasAcceptableInput() || !Rho_dlineEdit->hasAcceptableInput())
        return tr("the Ni equivalents are worked out from zeta and rho_d: enter them");
    for (int k = 0; k < equivalents.size(); ++k) {
        const double ni = equivalents[k];
        // What the working file and a run take as Ni: a positive count a
        // grain can show.
        if (ni > 0.0 && ni + list.grains[k].ns <= MOST_TRACKS_PER_GRAIN)
            continue;
        const count_grains::Grain &g = list.grains[k];
        const QString value = g.ns >= 1.0 ? g.niText : numberFieldText(g.ageError);
        const QString equivalent = std::isfinite(ni) && ni > 0.0 ? numberFieldText(ni) : tr("none");
        return tr("row %1, %2: %3 gives the Ni equivalent %4 with this zeta and rho_d, outside 0 to %5 tracks")
            .arg(g.row + 1)
            .arg(columnName(g.ns >= 1.0 ? 1 : 2), value, equivalent)
            .arg(MOST_TRACKS_PER_GRAIN - g.ns, 0, 'g', 6);
    }
    return QString();
}

QVector<QStringList> CountsDialog::savedGrainFields() const
{
    const count_grains::Grains list = grainList();
    const bool laser = readsLaserAges();
    const QVector<double> equivalents = laser ? laserNiEquivalents(list) : QVector<double>();
    QVector<QStringList> fields;
    for (int k = 0; k < list.grains.size(); ++k) {
        const count_grains::Grain &g = list.grains[k];
        fields << QStringList{g.nsText, laser ? numberFieldText(equivalents[k]) : g.niText,
                              g.hasComposition ? g.compositionText : QString()};
    }
    return fields;
}

QVector<int> CountsDialog::resultColumns() const
{
    return readsLaserAges() ? QVector<int>{4} : QVector<int>{3, 4};
}

// The rows the working file keeps, in table order: the grains. None when the
// sheet says the sample has no count data.
QVector<int> CountsDialog::savedRows() const
{
    if (NoDataradioButton->isChecked())
        return {};
    QVector<int> rows;
    for (const count_grains::Grain &g : grainList().grains)
        rows << g.row;
    return rows;
}

// Each grain's age and error beside its own counts; the rows whose ages the
// sheet showed before and that hold no grain now are emptied. What the user
// left in an age cell (typed there under the laser-ablation layout) stays,
// and its grain shows no age until it is cleared.
void CountsDialog::showGrainAges()
{
    const QVector<int> columns = resultColumns();
    const bool laser = readsLaserAges();
    QVector<int> shown;
    for (int k = 0; k < N_crystals && !(laser && !NiConverted); ++k) {
        const int row = GrainRow[k];
        const bool free = std::all_of(columns.begin(), columns.end(),
                                      [&](int column) { return formula(row, column).isEmpty(); });
        if (!agesShownAt.contains(row) && !free)
            continue;
        if (laser) {
            // The Ni equivalent beside the laser-ablation grain it is worked out from.
            writeResult(row, 4, std::isfinite(Ni[k]) ? numberFieldText(Ni[k]) : QString());
        } else {
            const bool finite = std::isfinite(SingleGrainAge[k]);
            writeResult(row, 3, finite ? QString::number(SingleGrainAge[k], 'f', 2) : QString());
            writeResult(row, 4, finite ? QString::number(SingleGrainAgeError[k], 'f', 3) : QString());
        }
        shown << row;
    }
    for (int row : std::as_const(agesShownAt))
        if (!shown.contains(row))
            for (int column : columns)
                if (!formula(row, column).isEmpty())
                    writeResult(row, column, QString());
    agesShownAt = shown;
}

// The grains' rows moved up over the others, so that each row's computed age
// stands beside its own counts. Rows holding something that is not a grain
// (an Ns typed before its Ni, a formula) follow the grains: nothing the
// user typed is lost, and only rows left empty close up.
void CountsDialog::closeGrainRows(bool grainsFirst)
{
    const int rows = std::min(std::max(RowCount, CountTableWidget->rowCount()), int(MaxGrains));
    QVector<int> grainRows;
    for (const count_grains::Grain &g : grainList().grains)
        grainRows << g.row;
    struct Row
    {
        QStringList cells;
        bool agesShown = false; // its age cells hold the ages the sheet wrote
    };
    QVector<Row> grains, others, inOrder;
    for (int row = 0; row < rows; ++row) {
        Row kept;
        for (int column = 0; column < TableColumns; ++column)
            kept.cells << formula(row, column);
        kept.agesShown = agesShownAt.contains(row);
        // The ages the sheet wrote beside a row's counts go with them, and
        // are no entry of a row whose counts are gone.
        if (!grainRows.contains(row) && kept.agesShown) {
            for (int column : resultColumns())
                kept.cells[column] = QString();
            kept.agesShown = false;
        }
        if (grainRows.contains(row)) {
            grains << kept;
            inOrder << kept;
        } else if (!kept.cells.join(QString()).isEmpty()) {
            others << kept;
            inOrder << kept;
        }
    }
    const QVector<Row> kept = grainsFirst ? grains + others : inOrder;
    agesShownAt.clear();
    for (int row = 0; row < rows; ++row) {
        if (row < kept.size() && kept[row].agesShown)
            agesShownAt << row;
        for (int column = 0; column < TableColumns; ++column) {
            const QString wanted = row < kept.size() ? kept[row].cells.value(column) : QString();
            if (formula(row, column) != wanted)
                writeResult(row, column, wanted);
        }
    }
}

// Deleted cells leave the grains at once: the count, the mean composition
// and the statistics shown are made again from the rows that remain.
void CountsDialog::del()
{
    DataSheet::del();
    closeGrainRows(false);
    takeTableChange();
    if (N_crystals < 1 || !CentralAgelineEdit->text().isEmpty())
        CenAge();
}

// What every change of the table's cells makes again: the grains, their
// count, the mean composition and OK.
void CountsDialog::takeTableChange()
{
    takeGrainsFromTable();
    // Each converted grain's Ni equivalent follows its record at once.
    if (readsLaserAges() && NiConverted)
        showGrainAges();
    showCrystalCount(QStringLiteral("No. of crystals "));
    summariseGrainCompositions();
    updateOkButton();
}

// One grain, or grains without a spontaneous track: no chi-square test and
// no dispersion can be made of them.
bool CountsDialog::countsHaveNoSpread() const
{
    return N_crystals == 1 ||
           (N_crystals > 1 && std::all_of(Ns, Ns + N_crystals, [](double ns) { return ns <= 0.0; }));
}

// Grains with spontaneous tracks and not one induced track: the ratio Ns/Ni
// has no upper bound, so neither the grains nor the sample have an age.
bool CountsDialog::countsHaveNoInducedTracks() const
{
    return N_crystals > 0 && std::all_of(Ni, Ni + N_crystals, [](double ni) { return ni <= 0.0; });
}

// A plain word on what the numbers cannot say, where the statistics are
// degenerate: the labels then hold values that are limits or placeholders.
void CountsDialog::showStatisticsNotice()
{
    QString notice;
    if (N_crystals < 1)
        notice = grainRefusal.isEmpty() ? tr("No grains: no ages.") : tr("No grain reads: %1.").arg(grainRefusal);
    else if (zeta <= 0.0f || rho_d <= 0.0f)
        notice = tr("Zeta and rho_d must be above 0: every age is 0.");
    else if (Nd <= 0.0)
        notice = tr("Nd must be above 0: the errors cannot be computed.");
    else if (countsHaveNoInducedTracks())
        notice = tr("No induced tracks: no grain has an age (Ns/Ni has no upper bound); no central age, "
                    "dispersion or P(chisq).");
    else if (N_crystals == 1)
        notice = tr("One grain: its own age; no dispersion or P(chisq).");
    else if (countsHaveNoSpread())
        notice = tr("No spontaneous tracks: the error is the 95 % upper-limit age of all the grains' induced tracks; "
                    "no dispersion or P(chisq).");
    else
        notice = centralAgeNote;
    StatisticsNotice->setText(notice);
}

// ---- Laser-ablation ages --------------------------------------------------------------------

double CountsDialog::getXa(double NiValue, double G)
{
    return nicalibration::upperLimitGap(NiValue, G);
}

double CountsDialog::SIGN(double &a, float &b)
{
    return b >= 0.0f ? std::fabs(a) : -std::fabs(a);
}

double CountsDialog::zriddr(double x1, double x2, double xacc, double G)
{
    return nicalibration::ridders(x1, x2, xacc, G);
}

double CountsDialog::getNifromError(double Age, double zetaValue, double rhod)
{
    return nicalibration::niFromError(Age, zetaValue, rhod);
}

// The sheet's grains as the calibration works on them.
nicalibration::Grains CountsDialog::calibrationGrains()
{
    nicalibration::Grains g;
    g.n = N_crystals;
    g.ns = Ns;
    g.age = age;
    g.ageError = NiErr;
    g.ni = Ni;
    g.ageCalc = agecalc;
    g.errorCalc = NierrCalc;
    // Read from an outside file with negative compositions allowed, grains
    // without spontaneous tracks keep the Ni they came with.
    g.keepZeroCountNi = negativeCompositionsAllowed() && MarrickFileOpen != 0;
    return g;
}

void CountsDialog::GetNi()
{
    // Only laser-ablation ages convert: counts are no ages.
    if (!readsLaserAges() || NiConverted)
        return;
    // Every grain is converted or none: a row that does not read is named
    // by the hint and keeps the ages as they are.
    if (!grainList().refusal.isEmpty()) {
        ConvertAgecheckBox->setChecked(false);
        return;
    }
    // A typed value the field refuses (past its bound, malformed) is the
    // user's to mend: the conversion waits, and the hint names it.
    if (!typedCalibrationRefusal().isEmpty()) {
        ConvertAgecheckBox->setChecked(false);
        updateOkButton();
        return;
    }
    // The calibration typed is the one converted with; the search finds
    // only the values left empty, and fills only their fields.
    using nicalibration::Bound;
    nicalibration::Calibration x;
    struct Field
    {
        QLineEdit *edit;
        double *value;
        const Bound &bound;
        int fixedBit;
    };
    const Field fields[] = {{zetalineEdit, &x.zeta, nicalibration::ZetaBound, 1},
                            {Rho_dlineEdit, &x.rho_d, nicalibration::RhoDBound, 2},
                            {NdlineEdit, &x.Nd, nicalibration::NdBound, 4}};
    int mask = 0;
    for (const Field &f : fields) {
        const bool typed = !f.edit->text().isEmpty();
        *f.value = typed ? calibrationValue(f.edit) : f.bound.defaultValue;
        mask |= typed ? f.fixedBit : 0;
    }

    // The grains' records: Ns, age (none without spontaneous tracks), error.
    takeGrainsFromTable();
    nicalibration::Grains grains = calibrationGrains();
    if (mask == 7) {
        nicalibration::convertToNi(grains, x);
        nicalibration::recomputeAges(grains, x);
    } else {
        x = nicalibration::search(grains, x, mask);
        // Five significant digits for rho_d, written out: the field takes
        // no exponent.
        const QString found[] = {QString::number(x.zeta, 'f', 2),
                                 numberFieldText(QString::number(x.rho_d, 'g', 5).toDouble()),
                                 QString::number(static_cast<long long>(x.Nd))};
        for (int k = 0; k < 3; ++k)
            if (sheet::fillEmptyField(fields[k].edit, found[k]))
                sheet::markProgramValue(fields[k].edit);
    }
    Nd = x.Nd;
    zeta = float(x.zeta);
    rho_d = float(x.rho_d);
    // Converted, the grains stay the records typed: each Ni equivalent is
    // worked out from its grain and the calibration the fields now show,
    // and shown beside it.
    NiConverted = true;
    ConvertAgecheckBox->setChecked(true);
    takeTableChange();
    CenAge();
    // The conversion OK waited for is made: OK follows at once.
    updateOkButton();
}

void CountsDialog::convertAgesClicked(bool checked)
{
    commitOpenEditor();
    if (checked) {
        GetNi();
        return;
    }
    if (!NiConverted)
        return;
    // The ages wait for their conversion again: the equivalents go.
    NiConverted = false;
    takeTableChange();
    CenAge();
    updateOkButton();
}

void CountsDialog::GetNiForZeroAges(int N, const double *Area, const double *P, const double *sigP, double zetaU,
                                    double sigzetaU)
{
    for (int i = 0; i < N && i < MaxGrains; ++i) {
        if (Ns[i] >= 1.0)
            continue;
        const double r = P[i] / (sigP[i] * sigP[i] * Area[i]);
        Ni[i] = std::pow(P[i] / sigP[i], 2);
        SingleGrainAge[i] = AgeFactor * std::log(1.0 + zetaU * DecayPerMa * 1e-6 * r * 0.5 / (Ni[i] + 0.5));
        SingleGrainAgeError[i] =
            SingleGrainAge[i] * std::sqrt(2.0 + 1.0 / (Ni[i] + 0.5) + std::pow(sigzetaU / zetaU, 2));
    }
}

// ---- Count resampling -----------------------------------------------------------------------

void CountsDialog::ResampleAgeCountsData()
{
    drawnAtOk.reset(); // grains are drawn for this form's OK only
    myCountResample = new CountResample(this);
    myCountResample->OKed = myCountResample->CANCELLED = false;
    QPointer<CountResample> dialog = myCountResample;
    dialog->takesValues = [this, dialog] { return !dialog || resamplingTakes(*dialog); };
    // The form belongs to the sheet's grains: leaving the sheet (Cancel, its
    // frame) gives the form up with it, so nothing is drawn into a sheet
    // the user left.
    const QMetaObject::Connection leaving = connect(this, &QDialog::rejected, dialog, [dialog] {
        if (dialog && dialog->iclok == 0)
            static_cast<QDialog *>(dialog.data())->reject(); // as the form's Cancel

    });
    // The question goes through the one prompt seam, as every question does.
    prompts().awaitDialog(
        myCountResample, [dialog] { return !dialog || dialog->iclok != 0; }, [] { return QUITALL; });
    disconnect(leaving);
    if (QUITALL || !dialog)
        return;
    if (dialog->iclok == 1)
        SampleNsNi();
    AgeDone = true;
    dialog->hide();
    // Back to the sheet, unless it was left meanwhile: a sheet comes back
    // only by the user's choice.
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

// The resampling form waiting for its answer, or none.
CountResample *CountsDialog::openResamplingForm() const
{
    return myCountResample && myCountResample->iclok == 0 && myCountResample->isVisible() ? myCountResample
                                                                                          : nullptr;
}

void CountsDialog::Gen_Central_age(double *centage, double *relerr, double *stdErrOut, int Nc, const float *NsIn,
                                   const float *NiIn, float zetaIn, double totco, float rho_dIn, float *PooledAge,
                                   float *MeanAge)
{
    const double b = ratioConstant(zetaIn, rho_dIn);
    if (Nc == 1) {
        const double ns = NsIn[1], ni = NiIn[1];
        *centage = ageOfRatio(b, (ns + 0.5) / (ni + 0.5));
        if (ns > 0.0)
            *relerr = *stdErrOut = *centage * std::sqrt(1.0 / ns + 1.0 / ni + 1.0 / totco + 0.000625);
        else
            *relerr = *stdErrOut = upperLimitAge(b, ni); // the limit itself, not a product of two ages
        return;
    }
    std::vector<double> ns(NsIn + 1, NsIn + 1 + Nc), ni(NiIn + 1, NiIn + 1 + Nc);
    float sumNs = 0.0f, sumNi = 0.0f, sumRatio = 0.0f;
    for (int j = 1; j <= Nc; ++j) {
        sumNs = std::trunc(sumNs + NsIn[j]);
        sumNi = std::trunc(sumNi + NiIn[j]);
        sumRatio += NsIn[j] / NiIn[j];
    }
    *PooledAge = float(ageOfRatio(b, double(sumNs) / sumNi));
    *MeanAge = float(ageOfRatio(b, double(sumRatio / float(Nc))));
    const CentralAgeFit fit = ::fitCentralAge(ns.data(), ni.data(), Nc);
    *centage = ageOfRatio(b, std::exp(fit.mu));
    *stdErrOut = *centage * std::sqrt(1.0 / (fit.sumW * std::pow(fit.eta * (1.0 - fit.eta), 2)) + 1.0 / totco);
}

namespace {

// The Nd for which the entered relative error is what the counts and zeta
// leave to the dosimeter; the totals double while the estimate is negative.
// 0 when no Nd of at least 1 can give that error.
double deriveNd(double relativeError2, double zetaR, float *sumNs, float *sumNi)
{
    for (int doubling = 0; doubling < 60; ++doubling) {
        if (*sumNs <= 0.0f || *sumNi <= 0.0f)
            return 0.0;
        const double rest = relativeError2 - (zetaR + 1.0 / *sumNs + 1.0 / *sumNi);
        if (rest > 0.0) {
            const double nd = std::trunc(1000.0 / rest) / 1000.0;
            return nd >= 1.0 ? nd : 0.0; // below 1: the error is larger than any Nd can make it
        }
        *sumNs *= 2.0f;
        *sumNi *= 2.0f;
    }
    return 0.0;
}

} // namespace

// The most tracks the drawing can give one grain: its total drawn within the
// spread around the mean, then scaled with the others' to the whole count.
double CountsDialog::mostTracksDrawnToAGrain(const ResamplePlan &plan)
{
    const int base = plan.total / plan.grains;
    const double most = base * (1.0 + plan.spread), least = base * (1.0 - plan.spread);
    const double all = most + (plan.grains - 1) * least;
    return all > 0.0 ? double(plan.total) * most / all : double(plan.total);
}

namespace {

// Within this share of the error asked, the error the totals and Nd give
// counts as the one asked. A published error is often rounded to a whole Ma
// and carries the zeta error, which the central age's error leaves out.
const double ErrorMetWithin = 0.25;

// A rho-d the drawing derives, as the sheet's field shows it.
QString derivedRhoDText(float rhoD)
{
    return numberFieldText(QString::number(rhoD, 'g', 7).toDouble());
}

QString ageText(double age, double error)
{
    return QString::fromUtf8("%1 \u00b1 %2 Ma").arg(age, 0, 'f', 2).arg(error, 0, 'f', 2);
}

} // namespace

// What the form's values resolve to: the defaults filled in, the ratio and
// the totals made to agree, rho-d and Nd derived where neither the form nor
// the sheet gives them, or why no grains can be drawn from them, with the
// field to mend.
CountsDialog::ResamplePlan CountsDialog::planResampling(const CountResample &d) const
{
    ResamplePlan plan;
    plan.age = d.Age;
    plan.error = d.Error;
    plan.spread = CountResample::valueOf(d.ResamplelineEdit);
    if (!(plan.age > 0.0f && plan.error > 0.0f))
        return plan;
    plan.drawn = true;
    plan.grains = d.Nc < 1 ? 20 : d.Nc;
    plan.zeta = d.zeta;
    plan.dzeta = d.dzeta;
    plan.rhoD = CountResample::valueOf(d.rhodlineEdit);
    plan.nd = d.Nd;
    const bool zetaGiven = plan.zeta >= 0.1f;
    if (!takeSheetCalibration(d, plan))
        return plan;
    // No zeta in the form: the sheet's, or else 340, with an error of 5
    // unless the form gives one for the sheet's.
    if (!zetaGiven && plan.zeta < 0.1f) {
        plan.zeta = 340.0f;
        plan.dzeta = 5.0f;
    } else if (!zetaGiven && plan.dzeta <= 0.0f) {
        plan.dzeta = 5.0f;
    }
    plan.sumNs = d.SumNs;
    plan.sumNi = d.SumNi;
    plan.rho = d.RhosRhoi;
    if (plan.rho <= 0.0f && plan.sumNi > 0.0f)
        plan.rho = plan.sumNs / plan.sumNi;
    if (plan.rho > 0.0f) {
        if (plan.sumNs - 0.1f <= 0.0f && plan.sumNi - 0.1f <= 0.0f) {
            plan.sumNi = 1000.0f;
            plan.sumNs = 1000.0f * plan.rho;
        } else if (std::fabs(plan.sumNs / plan.sumNi - plan.rho) > 0.001f) {
            plan.sumNs = plan.sumNi * plan.rho;
        }
    }
    plan.total = int(plan.sumNs + plan.sumNi);
    if (plan.grains > MaxGrains) {
        plan.refusal = tr("At most %1 grains can be drawn.").arg(MaxGrains);
        plan.field = d.NclineEdit;
    } else if (plan.rho <= 0.0f || plan.sumNs <= 0.0f || plan.sumNi <= 0.0f) {
        plan.refusal = tr("Give the totals Sum(Ns) and Sum(Ni) or their ratio rhos/rhoi.");
        plan.field = d.SumNs > 0.0f ? d.SumNilineEdit : d.SumNslineEdit;
    } else if (const QString unmet = unmetAgeRefusal(d, plan); !unmet.isEmpty()) {
        plan.refusal = unmet;
    } else if (plan.total < plan.grains) {
        plan.refusal = tr("The counts hold fewer tracks than grains.");
        plan.field = d.NclineEdit;
    } else if (const double most = mostTracksDrawnToAGrain(plan); most > MOST_TRACKS_PER_GRAIN) {
        // The sheet would refuse the grains it drew.
        plan.refusal = tr("These counts give a grain up to %1 tracks, more than the %2 a grain holds: give more "
                          "grains or smaller totals.")
                           .arg(std::floor(most), 0, 'f', 0)
                           .arg(MOST_TRACKS_PER_GRAIN, 0, 'g', 6);
        plan.field = d.SumNs > 0.0f ? d.SumNslineEdit : d.SumNi > 0.0f ? d.SumNilineEdit : d.rhosrhoilineEdit;
    }
    return plan;
}

// The drawn grains give their age under the calibration the sheet shows.
// Rho-d given, the ratio of the totals fixes that age: it must lie within
// the error asked of the age asked. Left empty, rho-d is derived from the
// age asked, and Nd from the error asked (on the age the totals give, which
// is the age asked once rho-d is derived). Nd given, the totals and Nd fix
// the error. Fills in rho-d, Nd, the totals (doubled while no Nd can give
// the error) and the age and error the totals give.
QString CountsDialog::unmetAgeRefusal(const CountResample &d, ResamplePlan &plan)
{
    const bool rhoDGiven = plan.rhoD >= 1e-4f, ndGiven = plan.nd >= 1.0;
    if (!rhoDGiven)
        plan.rhoD = float((std::exp(DecayPerMa * plan.age) - 1.0) * 2000000.0 / plan.zeta / plan.rho / DecayPerMa);
    const double b = ratioConstant(plan.zeta, plan.rhoD);
    plan.countsAge = rhoDGiven ? ageOfRatio(b, plan.rho) : plan.age;
    const double zetaR = std::pow(plan.dzeta / plan.zeta / plan.zeta, 2);
    // Nd counts dosimeter tracks: the one derived is the nearest whole
    // number, as its field takes it.
    if (!ndGiven)
        plan.nd = std::round(deriveNd(std::pow(plan.error / plan.countsAge, 2), zetaR, &plan.sumNs, &plan.sumNi));
    plan.total = int(plan.sumNs + plan.sumNi);
    if (plan.nd >= 1.0)
        plan.countsError =
            plan.countsAge * std::sqrt(1.0 / plan.sumNs + 1.0 / plan.sumNi + 1.0 / plan.nd);
    const QString calibration =
        tr("Zeta %1, Rho_d %2 and Nd %3")
            .arg(plan.zetaText.isEmpty() ? numberFieldText(plan.zeta) : plan.zetaText,
                 plan.rhoDText.isEmpty() ? derivedRhoDText(plan.rhoD) : plan.rhoDText,
                 plan.nd >= 1.0 ? (plan.ndText.isEmpty() ? numberFieldText(plan.nd) : plan.ndText) : tr("(none)"));
    const QString totals = tr("Sum(Ns) %1 and Sum(Ni) %2").arg(numberFieldText(std::round(plan.sumNs)),
                                                              numberFieldText(std::round(plan.sumNi)));
    if (std::fabs(plan.countsAge - plan.age) > plan.error) {
        plan.field = d.AgelineEdit;
        const double ratioForAge = (std::exp(plan.age / AgeFactor) - 1.0) / b;
        return tr("%1 with %2 give %3, not the %4 asked: ask for that age, give the ratio rhos/rhoi %5 that "
                  "gives %6 Ma with this calibration, or leave Rho_d empty here and on the sheet to derive it "
                  "from the age.")
            .arg(calibration, totals,
                 plan.nd >= 1.0 ? ageText(plan.countsAge, plan.countsError)
                                : QString::fromUtf8("%1 Ma").arg(plan.countsAge, 0, 'f', 2),
                 ageText(plan.age, plan.error))
            .arg(ratioForAge, 0, 'g', 5)
            .arg(double(plan.age));
    }
    if (plan.nd < 1.0) {
        plan.field = d.NdlineEdit;
        return tr("No Nd gives an error of %1 Ma on %2 Ma with these counts: enter Nd.")
            .arg(plan.error)
            .arg(plan.countsAge, 0, 'g', 6);
    }
    if (std::fabs(plan.countsError - plan.error) > ErrorMetWithin * plan.error) {
        plan.field = d.ErrorlineEdit;
        return tr("%1 with %2 give %3, not the %4 asked: ask for that error, give other totals, or leave Nd "
                  "empty here and on the sheet to derive it from the error.")
            .arg(calibration, totals, ageText(plan.countsAge, plan.countsError), ageText(plan.age, plan.error));
    }
    return QString();
}

// The calibration typed on the sheet is the one its grains give their age
// with: a value the form leaves out is the sheet's, and one the form gives
// must be the sheet's, or the drawn grains would show another age than the
// one asked for. False, with the refusal and the form's field, when the
// two differ or the sheet's value is one its field refuses.
bool CountsDialog::takeSheetCalibration(const CountResample &d, ResamplePlan &plan) const
{
    const auto take = [&](const QLineEdit *sheetField, QLineEdit *formField, const QString &name, bool formGives,
                          auto &value, QString &text) {
        text = formGives ? formField->text() : QString();
        if (sheetField->text().isEmpty())
            return true;
        if (!sheetField->hasAcceptableInput()) {
            plan.refusal = tr("The count sheet's %1: mend it there or empty it to resample.")
                               .arg(numberFieldRefusal(sheetField, name));
        } else if (!formGives) {
            value = static_cast<std::remove_reference_t<decltype(value)>>(calibrationValue(sheetField));
            text = sheetField->text();
            return true;
        } else if (std::fabs(calibrationValue(sheetField) - double(value))
                   <= 1e-6 * std::max(std::fabs(calibrationValue(sheetField)), std::fabs(double(value)))) {
            return true;
        } else {
            plan.refusal = tr("%1 %2 is not the %3 typed on the count sheet, with which its grains give their age: "
                              "give that value here or leave the field empty.")
                               .arg(name, formField->text(), sheetField->text());
        }
        plan.field = formField;
        return false;
    };
    return take(zetalineEdit, d.zetalineEdit, tr("Zeta"), plan.zeta >= 0.1f, plan.zeta, plan.zetaText)
           && take(Rho_dlineEdit, d.rhodlineEdit, tr("Rho_d"), plan.rhoD >= 1e-4f, plan.rhoD, plan.rhoDText)
           && take(NdlineEdit, d.NdlineEdit, tr("Nd"), plan.nd >= 1.0, plan.nd, plan.ndText);
}

// The form's OK: values no grains can be drawn from, or grains drawn whose
// age is not the one asked, are named and their field marked, and the form
// stays open with what was typed. Grains that give the age asked are kept
// for the sheet to write.
bool CountsDialog::resamplingTakes(CountResample &d)
{
    drawnAtOk.reset();
    ResamplePlan plan = planResampling(d);
    if (plan.drawn && plan.refusal.isEmpty()) {
        drawnAtOk = drawResampledGrains(plan);
        plan.refusal = drawnAgeRefusal(plan, *drawnAtOk);
        plan.field = d.AgelineEdit;
    }
    if (plan.refusal.isEmpty())
        return true;
    drawnAtOk.reset();
    prompts().warning(&d, QStringLiteral("Corvane"), plan.refusal);
    d.markRefused(plan.field, plan.refusal);
    return false;
}

QString CountsDialog::drawnAgeRefusal(const ResamplePlan &plan, const ResampleDraw &drawn)
{
    if (std::fabs(drawn.age - plan.age) <= plan.error)
        return QString();
    return tr("The grains drawn give %1, not the %2 asked: press OK to draw again, or ask for an age nearer %3 Ma.")
        .arg(ageText(drawn.age, drawn.error), ageText(plan.age, plan.error))
        .arg(plan.countsAge, 0, 'f', 2);
}

// Grain totals spread around their mean, spontaneous counts drawn from them
// binomially, until the central age and its error come near those asked;
// each grain is the mean of the set nearest the error and the set nearest
// the age.
CountsDialog::ResampleDraw CountsDialog::drawResampledGrains(const ResamplePlan &plan) const
{
    const float ageIn = plan.age, errorIn = plan.error, f = plan.spread;
    const int Nc = plan.grains, total = plan.total;
    const float rho = plan.rho, sumNs = plan.sumNs;
    const double fNd = plan.nd;

    long idum = ResampleSeed != 0 ? -std::labs(ResampleSeed) : -long(std::clock()) - 1;
    ran3(&idum);
    const double p = rho / (rho + 1.0);
    const double errorTolerance = 0.05 * errorIn, ageTolerance = 0.01 * ageIn;
    const int base = total / Nc;
    const double minTotal = base * (1.0 - f), maxTotal = base * (1.0 + f);

    std::vector<float> ns(Nc + 2), ni(Nc + 2), t(Nc);
    std::vector<float> bestErrNs(Nc), bestErrNi(Nc), bestAgeNs(Nc), bestAgeNi(Nc);
    double bestErrorDistance = 1000000.0, bestAgeDistance = 1000000.0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        double sumT = 0.0;
        for (int j = 0; j < Nc; ++j) {
            t[j] = float(ran3(&idum) * (maxTotal - minTotal) + minTotal);
            sumT += t[j];
        }
        for (int j = 0; j < Nc; ++j)
            t[j] = float(t[j] * total / sumT);
        double drawnNs = 0.0;
        int grainDraws = 0;
        do {
            drawnNs = 0.0;
            for (int j = 0; j < Nc; ++j) {
                do
                    ns[j + 1] = bnldev(float(p), int(t[j]), &idum);
                while (ns[j + 1] < 0.0f);
                drawnNs += ns[j + 1];
                ++grainDraws;
            }
        } while (std::fabs(drawnNs - sumNs) > 0.1 && grainDraws < 1000);
        bool negative = false;
        for (int j = 0; j < Nc; ++j) {
            ni[j + 1] = t[j] - ns[j + 1];
            negative = negative || ni[j + 1] < 0.0f;
        }
        double errorDistance = 1000000.0, ageDistance = 1000000.0;
        if (!negative) {
            double centralAge = 0.0, relErr = 0.0, stdErr = 0.0;
            float pooled = 0.0f, mean = 0.0f;
            Gen_Central_age(&centralAge, &relErr, &stdErr, Nc, ns.data(), ni.data(), plan.zeta, fNd, plan.rhoD,
                            &pooled, &mean);
            errorDistance = std::fabs(errorIn - stdErr);
            ageDistance = std::fabs(centralAge - ageIn);
        }
        if (errorDistance < bestErrorDistance) {
            bestErrorDistance = errorDistance;
            std::copy(ns.begin() + 1, ns.begin() + 1 + Nc, bestErrNs.begin());
            std::copy(ni.begin() + 1, ni.begin() + 1 + Nc, bestErrNi.begin());
        }
        if (ageDistance < bestAgeDistance) {
            bestAgeDistance = ageDistance;
            std::copy(ns.begin() + 1, ns.begin() + 1 + Nc, bestAgeNs.begin());
            std::copy(ni.begin() + 1, ni.begin() + 1 + Nc, bestAgeNi.begin());
        }
        if (errorDistance <= errorTolerance && ageDistance <= ageTolerance)
            break;
    }
    ResampleDraw drawn;
    for (int j = 0; j < Nc; ++j) {
        drawn.ns.push_back(std::floor((bestErrNs[j] + bestAgeNs[j]) / 2.0 + 0.5));
        drawn.ni.push_back((bestErrNi[j] + bestAgeNi[j]) / 2.0);
    }
    const CentralAge shown = centralAge(drawn.ns.data(), drawn.ni.data(), Nc, fNd, plan.zeta, plan.rhoD);
    drawn.age = shown.age;
    drawn.error = shown.stdErr;
    return drawn;
}

void CountsDialog::SampleNsNi()
{
    std::optional<ResampleDraw> drawn;
    drawn.swap(drawnAtOk);
    const ResamplePlan plan = planResampling(*myCountResample);
    if (!plan.drawn)
        return;
    QString refusal = plan.refusal;
    if (refusal.isEmpty()) {
        if (!drawn)
            drawn = drawResampledGrains(plan);
        refusal = drawnAgeRefusal(plan, *drawn);
    }
    // No grains replace the table's unless they give the age asked.
    if (!refusal.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"), refusal);
        return;
    }
    writeResampledGrains(plan, *drawn);
}

void CountsDialog::writeResampledGrains(const ResamplePlan &plan, const ResampleDraw &drawn)
{
    const int Nc = plan.grains;
    zeta = plan.zeta;
    rho_d = plan.rhoD;
    N_crystals = Nc;
    Nd = plan.nd;
    std::copy(drawn.ns.begin(), drawn.ns.end(), Ns);
    std::copy(drawn.ni.begin(), drawn.ni.end(), Ni);

    // The sheet's fields left empty show the calibration the grains were
    // drawn with, as the form gave it or as the drawing found it; a typed
    // one is that calibration already.
    sheet::fillEmptyField(zetalineEdit, plan.zetaText.isEmpty() ? QString::number(zeta, 'f', 2) : plan.zetaText);
    sheet::fillEmptyField(Rho_dlineEdit, plan.rhoDText.isEmpty() ? derivedRhoDText(rho_d) : plan.rhoDText);
    sheet::fillEmptyField(NdlineEdit, plan.ndText.isEmpty() ? numberFieldText(Nd) : plan.ndText);
    for (QLineEdit *field : {zetalineEdit, Rho_dlineEdit, NdlineEdit})
        field->setStyleSheet("background-color: Lightgray");
    // A sheet loaded from a file has only the rows of its grains: the drawn
    // grains get rows of their own, and the loaded rows past them go.
    if (CountTableWidget->rowCount() < Nc + 1)
        CountTableWidget->setRowCount(Nc + 1);
    for (int row = Nc; row < CountTableWidget->rowCount(); ++row)
        for (int column = 0; column < TableColumns; ++column)
            if (!text(row, column).isEmpty())
                setFormula(row, column, QString());
    RowCount = Nc;
    ColumnCount = 2;
    niEquivalents = true; // each Ni is the mean of two draws
    // The drawn grains are counts, whatever the table read before.
    compositionColumn = 2;
    NiConverted = false;
    // The drawn grains replace the table's rows whole, ages shown and
    // laser-ablation compositions with them.
    agesShownAt.clear();
    // Each cell written reads the table's grains back into Ns and Ni: the
    // drawn counts are written from the draw, or a row that held a grain
    // would keep its old Ni.
    for (int j = 0; j < Nc; ++j) {
        setFormula(j, 0, numberFieldText(drawn.ns[j]));
        setFormula(j, 1, numberFieldText(std::round(drawn.ni[j] * 1000.0) / 1000.0));
        for (int column = 2; column < TableColumns; ++column)
            setFormula(j, column, QString());
    }
    recalculate();
    CenAge();
}
