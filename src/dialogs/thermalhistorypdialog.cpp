#include "thermalhistorypdialog.h"
#include "window_teardown.h"
#include "unsaved_input.h"
#include "linked_fields.h"
#include "ok_hint.h"
#include "user_prompts.h"
#include "ui_thermalhistorypdialog.h"

#include "offsetdialog.h"
#include "personal_validators.h"
#include "thermalhistoryprior.h"

#include "form_text_fit.h"
#include "input_limits.h"
#include "text_file_bytes.h"
#include "run_state.h"
#include "track_mcmc_fix.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include "checked_save_file.h"
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

const char *const PRIOR_FILE_NAME = "/MTdata.txt";

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Shortest form with up to 6 significant digits (400, 135.5, 0).
QString shortForm(double value)
{
    return QString::number(value, 'g', 6);
}

double valueOf(const QLineEdit *field)
{
    return field->text().toDouble();
}

bool acceptable(const QLineEdit *field)
{
    return !field->text().isEmpty() && field->hasAcceptableInput();
}

// A rate field holds a number the sampler takes; a file may have put in one
// beyond what the field lets a user type, which stays as good as typed.
bool holdsFitting(const QLineEdit *field, bool (*fits)(double))
{
    double value = 0;
    return parseDecimalText(field->text(), &value) && fits(value);
}

// The tolerance field shows "FH" until a rate is typed: no tolerance (0).
bool toleranceAcceptable(const QLineEdit *field)
{
    return field->text() == QLatin1String("FH") || holdsFitting(field, PriorRateToleranceFits);
}

// Kilometres shown as metres truncated to whole tens (1.2345 km gives 1230).
double truncatedMetres(float km)
{
    return static_cast<int>(km * 100.0f) * 10.0;
}

// The equivalent of an offset-field value in the other offset mode: a
// temperature offset for a gradient, a gradient for an offset. Without an
// elevation difference there is no gradient to speak of, so it is 0.
double otherModeValue(double value, bool gradientMode, double elevationDiff)
{
    if (gradientMode) return value * elevationDiff;
    if (std::fabs(elevationDiff) < 1e-5) return 0.0;
    return value / elevationDiff;
}

void warn(QWidget *parent, const QString &text)
{
    prompts().warning(parent, QStringLiteral("Corvane"), text);
}

QPersonalDoubleValidator *numberValidator(double bottom, double top, int decimals, QLineEdit *field)
{
    return new QPersonalDoubleValidator(bottom, top, decimals, field);
}

} // namespace

ThermalHistoryPDialog::ThermalHistoryPDialog(QWidget *parent, float MaxAge, double TimeMaxTt, int NFILES, bool CRASH,
                                             QString ForwardPath, bool offerWorkingPrior)
    : QDialog(parent),
      isConstrained(false),
      NoReheat(false),
      MyOffsetDialog(nullptr),
      Ntime(PRIOR_MIN_COUNT),
      iOffsetVary(1),
      Nfiles(NFILES),
      ui(new Ui::ThermalHistoryPDialog)
{
    Q_UNUSED(CRASH);
    ui->setupUi(this);
    fitFormToText(this);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    setOkEnabled(false);
    reserveOkHint(ui->buttonBox->button(QDialogButtonBox::Ok));

    // OK closes the dialog only once the prior is written: a file that
    // cannot be written leaves the typed values in their fields.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, [this] {
        if (WriteParams())
            accept();
    });
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->ConstraincheckBox, &QCheckBox::clicked, this, &ThermalHistoryPDialog::constrain);
    connect(ui->ConstraincheckBox_2, &QCheckBox::clicked, this, &ThermalHistoryPDialog::constrain2);
    connect(ui->ConstraincheckBox_3, &QCheckBox::clicked, this, &ThermalHistoryPDialog::constrain3);
    connect(ui->ConstraincheckBox_4, &QCheckBox::clicked, this, &ThermalHistoryPDialog::constrain4);
    connect(ui->ConstraincheckBox_5, &QCheckBox::clicked, this, &ThermalHistoryPDialog::constrain5);
    connect(ui->OffsetcheckBox, &QCheckBox::clicked, this, &ThermalHistoryPDialog::Offset);
    connect(ui->OpenButton, &QPushButton::clicked, this, &ThermalHistoryPDialog::OpenFile);
    connect(ui->SaveButton, &QPushButton::clicked, this, &ThermalHistoryPDialog::SaveFile);

    setUpMinimumPoints();

    if (Gradient != 0) {
        ui->label_14->setText(QStringLiteral("Gradient (°C/km)"));
        ui->label_15->setText(QStringLiteral("Gradient (°C/km)"));
        ui->label_27->setText(QStringLiteral("Temp. Offset (°C)"));
        ui->label_28->setText(QStringLiteral("Temp. Offset (°C)"));
    }

    showAges(MaxAge);
    double T = TimeMaxTt;
    if (T <= 0.0) T = 1.0;
    if (StratTimeMax * 0.5 > T) T = StratTimeMax * 0.5;

    MyForwardPath = ForwardPath;
    TFilename = workingPriorFile();
    const bool priorExists = offerWorkingPrior && QFileInfo::exists(TFilename);

    showElevationDifference();
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) row(box).check->setChecked(false);
    QPalette red = ui->label_23->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    for (int k = 1; k <= 4; k++) offsetLabel(k)->setPalette(red);

    if (priorExists)
        startFromWorkingPrior(T);
    else
        applyDefaults(T);

    // Attached only now, so values put in above stay as they are even when
    // they lie outside a field's range; the input check then judges them.
    attachValidators();
    connectFieldChecks();
    // The dialog stays open beside the main window: what is typed into it is
    // lost at a quit unless the user agrees.
    unsaved_input::watch(this);
}

ThermalHistoryPDialog::~ThermalHistoryPDialog()
{
    detachChildrenFrom(this);
    delete ui;
}

QString ThermalHistoryPDialog::workingPriorFile() const
{
    return MyForwardPath + QLatin1String(PRIOR_FILE_NAME);
}

ThermalHistoryPDialog::ConstraintRow ThermalHistoryPDialog::row(int box) const
{
    switch (box) {
    case 2:
        return {ui->ConstraincheckBox_2, ui->TimeMinClineEdit_2, ui->TimeMaxClineEdit_2, ui->TempMinClineEdit_2,
                ui->TempMaxClineEdit_2};
    case 3:
        return {ui->ConstraincheckBox_3, ui->TimeMinClineEdit_3, ui->TimeMaxClineEdit_3, ui->TempMinClineEdit_3,
                ui->TempMaxClineEdit_3};
    case 4:
        return {ui->ConstraincheckBox_4, ui->TimeMinClineEdit_4, ui->TimeMaxClineEdit_4, ui->TempMinClineEdit_4,
                ui->TempMaxClineEdit_4};
    case 5:
        return {ui->ConstraincheckBox_5, ui->TimeMinClineEdit_5, ui->TimeMaxClineEdit_5, ui->TempMinClineEdit_5,
                ui->TempMaxClineEdit_5};
    default:
        return {ui->ConstraincheckBox, ui->TimeMinClineEdit, ui->TimeMaxClineEdit, ui->TempMinClineEdit,
                ui->TempMaxClineEdit};
    }
}

// Offset fields 1 to 4: past mean and range, present-day mean and range.
QLineEdit *ThermalHistoryPDialog::offsetField(int k) const
{
    QLineEdit *const fields[] = {ui->OffsetMeanlineEdit, ui->OffsetRangelineEdit, ui->POffsetMeanlineEdit,
                                 ui->POffsetRangelineEdit};
    return fields[std::clamp(k, 1, 4) - 1];
}

QLabel *ThermalHistoryPDialog::offsetLabel(int k) const
{
    QLabel *const labels[] = {ui->label_23, ui->label_24, ui->label_25, ui->label_26};
    return labels[std::clamp(k, 1, 4) - 1];
}

int ThermalHistoryPDialog::checkedBoxCount() const
{
    int checked = 0;
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++)
        if (row(box).check->isChecked()) checked++;
    return checked;
}

void ThermalHistoryPDialog::setOkEnabled(bool enabled)
{
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}

bool ThermalHistoryPDialog::okEnabled() const
{
    return ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

// ---------------------------------------------------------------------------
// Construction

void ThermalHistoryPDialog::setUpMinimumPoints()
{
    if (NTIME_MIN == 0)
        NTIME_MIN = ui->NumberTtspinBox->value();
    else
        ui->NumberTtspinBox->setValue(NTIME_MIN);
    ui->NumberTtspinBox->hide();
    ui->NumberTtspinBox->setEnabled(false);
    ui->labeldT->hide();
    ui->lineEditdT->hide();
    ui->lineEditdT->setText(QStringLiteral("FH"));
    ui->label_29->hide();
    // Connected only now, so aligning the spin box above does not echo back.
    connect(ui->NumberTtspinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ThermalHistoryPDialog::MyvalueChanged);
}

void ThermalHistoryPDialog::showAges(float MaxAge)
{
    ui->MaxAgeLabel->setText(QStringLiteral("Oldest Age in profile = ") + fixed(MaxAge, 1) + QStringLiteral(" Ma"));
    ui->OldestAgePlineEdit->hide();
    ui->OldestAgePlineEdit->setEnabled(false);
    if (StratTimeMax > 0.0)
        ui->OldestStratAge->setText(QStringLiteral("Oldest Strat Age = ") + fixed(StratTimeMax, 1) +
                                    QStringLiteral(" Ma"));
    else
        ui->OldestStratAge->hide();
}

void ThermalHistoryPDialog::showElevationDifference()
{
    if (Nfiles <= 1) return;
    ui->label_30->setText(ui->label_30->text() + fixed(truncatedMetres(ElevationDiff), 1) + QStringLiteral(" m ") +
                          fixed(truncatedMetres(ElevationDiffModel), 1) + QStringLiteral(" m "));
}

void ThermalHistoryPDialog::applyDefaults(double T)
{
    const bool luminescenceOnly = HaveOSLData == 1 && HaveFT == 0 && HaveHe == 0;
    const QString timeText = luminescenceOnly ? QStringLiteral("0.5") : fixed(T, 2);
    ui->TimeMinlineEdit->setText(timeText);
    ui->TimeMaxlineEdit->setText(timeText);

    double v;
    if (HaveAr == 1 || T > 1000.0 || HaveKAr == 1)
        v = He43MDD == 1 ? 100.0 : 400.0;
    else if (HaveFTZr == 1)
        v = std::max(200.0, TmaxVR / 2.0);
    else if (luminescenceOnly)
        v = 50.0;
    else if (HaveHeZr == 1)
        v = 100.0;
    else
        v = std::max(70.0, TmaxVR / 2.0);
    ui->TempMinlineEdit->setText(shortForm(v));
    ui->TempMaxlineEdit->setText(shortForm(v));

    ui->MaxRateEdit->setText(QStringLiteral("1000"));
    ui->PTempMinlineEdit->setText(QStringLiteral("10"));
    ui->PTempMaxlineEdit->setText(QStringLiteral("10"));
    if (FixPresTemp == 0 || (DeltaT > 0 && dTdz > 0)) {
        ui->PTempMinlineEdit->setEnabled(false);
        ui->PTempMaxlineEdit->setEnabled(false);
    }

    applyDefaultOffsets();
    if (dTdz > 0 || FixPresTemp == 0) {
        ui->POffsetMeanlineEdit->setEnabled(false);
        ui->POffsetRangelineEdit->setText(QStringLiteral("0"));
        ui->POffsetRangelineEdit->setEnabled(false);
        ui->label_26->setText(QStringLiteral("0"));
    }
    ui->OffsetcheckBox->setChecked(false);
    if (Nfiles >= 2 && !profileOffsetsSampled()) showNoOffsetAtOneHeight();
    if (Nfiles == 1) {
        for (int k = 1; k <= 4; k++) {
            offsetField(k)->setEnabled(false);
            offsetField(k)->setText(QStringLiteral("0"));
        }
        ui->OffsetcheckBox->setEnabled(false);
        for (QLabel *label : {ui->label_23, ui->label_24, ui->label_25, ui->label_26, ui->label_27, ui->label_28})
            label->hide();
    }
    iOffsetVary = 1;
    setOkEnabled(true);
}

void ThermalHistoryPDialog::applyDefaultOffsets()
{
    const double edm = ElevationDiffModel;
    // DeltaT < 0: the samples' present-day temperatures give no offset. Over
    // reference samples at two heights the offsets then start from a gradient
    // of 30 +- 10 deg C/km, whether the prior's present-day temperature is
    // sampled (FixPresTemp 1) or each sample's own (0); a negative offset
    // would be no offset the sampler can draw.
    if (DeltaT < 0 && (FixPresTemp == 0 || std::fabs(edm) >= 0.0001)) {
        const double means[] = {30.0, 10.0, 30.0, 10.0};
        for (int k = 1; k <= 4; k++) {
            const double gradient = means[k - 1];
            if (Gradient == 1) {
                offsetField(k)->setText(shortForm(gradient));
                offsetLabel(k)->setText(fixed(gradient * edm, 2));
            } else {
                offsetField(k)->setText(fixed(gradient * edm, 2));
                offsetLabel(k)->setText(shortForm(gradient));
            }
        }
        ui->POffsetMeanlineEdit->setEnabled(true);
        ui->POffsetRangelineEdit->setEnabled(true);
        return;
    }
    const double g = (std::fabs(DeltaT) > 0 && std::fabs(edm) > 0) ? DeltaT / edm : 0.0;
    const bool gradientMode = Gradient == 1;
    const QString fieldText = gradientMode ? fixed(g, 2) : fixed(DeltaT, 2);
    const QString labelText = gradientMode ? fixed(DeltaT, 3) : fixed(g, 3);
    const bool disable = gradientMode ? std::fabs(g) < 0.0001 : std::fabs(edm) < 0.0001;
    for (int k = 1; k <= 4; k++) {
        offsetField(k)->setText(fieldText);
        offsetLabel(k)->setText(labelText);
        if (disable) offsetField(k)->setEnabled(false);
    }
}

void ThermalHistoryPDialog::attachValidators()
{
    for (QLineEdit *field : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit})
        field->setValidator(numberValidator(0, OLDEST_TIME_MA, 2, field));
    ui->TempMinlineEdit->setValidator(numberValidator(-50, 1000, 2, ui->TempMinlineEdit));
    ui->TempMaxlineEdit->setValidator(numberValidator(-100, 1000, 2, ui->TempMaxlineEdit));
    // The rate and its tolerance take what the prior file holds.
    ui->MaxRateEdit->setValidator(numberValidator(0, LARGEST_STORED_VALUE, 2, ui->MaxRateEdit));
    ui->lineEditdT->setValidator(numberValidator(0, LARGEST_STORED_VALUE, 2, ui->lineEditdT));
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) {
        const ConstraintRow r = row(box);
        r.timeMean->setValidator(numberValidator(0, OLDEST_TIME_MA, 2, r.timeMean));
        r.timeRange->setValidator(numberValidator(0, OLDEST_TIME_MA, 2, r.timeRange));
        r.tempMean->setValidator(numberValidator(-50, 1000, 2, r.tempMean));
        r.tempRange->setValidator(numberValidator(-100, 1000, 2, r.tempRange));
    }
    ui->PTempMinlineEdit->setValidator(numberValidator(-50, 1000, 2, ui->PTempMinlineEdit));
    ui->PTempMaxlineEdit->setValidator(numberValidator(-100, 1000, 2, ui->PTempMaxlineEdit));
    for (int k = 1; k <= 4; k++) offsetField(k)->setValidator(numberValidator(0, 1000, 4, offsetField(k)));
}

void ThermalHistoryPDialog::connectFieldChecks()
{
    QList<QLineEdit *> checked = {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMinlineEdit,
                                  ui->TempMaxlineEdit};
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) {
        const ConstraintRow r = row(box);
        checked << r.timeMean << r.timeRange << r.tempRange;
        if (box != 5) checked << r.tempMean;
    }
    checked << ui->PTempMinlineEdit << ui->PTempMaxlineEdit;
    for (int k = 1; k <= 4; k++) checked << offsetField(k);
    for (QLineEdit *field : checked) {
        // Leaving a field offers a range its mean; selecting text moves nothing.
        connect(field, &QLineEdit::editingFinished, this, &ThermalHistoryPDialog::proposeRanges);
        connect(field, &QLineEdit::editingFinished, this, &ThermalHistoryPDialog::MytextChanged);
        // A text the field cannot take never finishes editing: OK follows
        // every keystroke too.
        connect(field, &QLineEdit::textChanged, this, &ThermalHistoryPDialog::updateOkButton);
    }
    connect(ui->TempMinClineEdit_5, &QLineEdit::selectionChanged, this, &ThermalHistoryPDialog::MytextChanged);
    connect(ui->MaxRateEdit, &QLineEdit::editingFinished, this, &ThermalHistoryPDialog::SetMaxdT);
    for (QLineEdit *field : {ui->MaxRateEdit, ui->lineEditdT, ui->TempMinClineEdit_5})
        connect(field, &QLineEdit::textChanged, this, &ThermalHistoryPDialog::updateOkButton);
    connect(ui->lineEditdT, &QLineEdit::selectionChanged, this, &ThermalHistoryPDialog::MytextChanged);
    connect(ui->lineEditdT, &QLineEdit::editingFinished, this, &ThermalHistoryPDialog::MytextChanged);
}

// ---------------------------------------------------------------------------
// Small slots

void ThermalHistoryPDialog::SetMaxdT()
{
    ui->labeldT->show();
    ui->lineEditdT->show();
    // A tolerance the user typed stays when the rate changes.
    proposeText(ui->lineEditdT, QStringLiteral("0.0"));
    RateTolerance = ui->lineEditdT->text().toFloat();
}

void ThermalHistoryPDialog::MyvalueChanged(int i)
{
    NTIME_MIN = i;
}

void ThermalHistoryPDialog::Offset()
{
    iOffsetVary = ui->OffsetcheckBox->isChecked() ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Writing

QString ThermalHistoryPDialog::priorText() const
{
    QString text;
    QTextStream out(&text);
    // The count follows the boxes actually written, so line 1 always matches.
    out << PRIOR_MIN_COUNT + checkedBoxCount() << '\n';
    out << ui->TimeMinlineEdit->text() << ' ' << ui->TimeMaxlineEdit->text() << ' ' << ui->TempMinlineEdit->text()
        << ' ' << ui->TempMaxlineEdit->text() << ' ' << ui->MaxRateEdit->text() << ' '
        << (ui->NoReheatingradioButton->isChecked() ? '1' : '0') << ' ' << toleranceField(ui->lineEditdT->text())
        << '\n';
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) {
        const ConstraintRow r = row(box);
        if (!r.check->isChecked()) continue;
        out << r.timeMean->text() << ' ' << r.timeRange->text() << ' ' << r.tempMean->text() << ' '
            << constraintRangeField(r.tempRange->text()) << '\n';
    }
    out << ui->PTempMinlineEdit->text() << ' ' << presentDayRangeField(ui->PTempMaxlineEdit->text()) << '\n';
    out << iOffsetVary;
    for (int k = 1; k <= 4; k++)
        out << ' ' << (profileOffsetsSampled() ? offsetField(k)->text() : QStringLiteral("0.0"));
    out << '\n' << Gradient << '\n';
    out.flush();
    return text;
}

bool ThermalHistoryPDialog::writePriorTo(const QString &fileName)
{
    // Written whole under a temporary name and then put in place, so the
    // previous file survives a write that fails.
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(priorText().toUtf8()) < 0 || !file.commit()) {
        warn(this, tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    if (fileName == workingPriorFile()) emit workingPriorWritten();
    return true;
}

bool ThermalHistoryPDialog::WriteParams()
{
    NTIME_MIN = ui->NumberTtspinBox->value();
    if (profileOffsetsSampled()) {
        const double mean = valueOf(ui->OffsetMeanlineEdit);
        const double range = valueOf(ui->OffsetRangelineEdit);
        double presentMean = 1.0, presentRange = 1.0;
        if (DeltaT < 0) {
            presentMean = valueOf(ui->POffsetMeanlineEdit);
            presentRange = valueOf(ui->POffsetRangelineEdit);
        }
        if (DeltaT != 0 && (mean == 0 || range == 0 || presentMean == 0 || presentRange == 0)) setOkEnabled(false);
    }
    RateTolerance = ui->lineEditdT->text().toFloat();
    Ntime = PRIOR_MIN_COUNT + checkedBoxCount();
    return writePriorTo(TFilename);
}

void ThermalHistoryPDialog::SaveFile()
{
    if (!okEnabled()) return;
    const QString chosen = prompts().saveFileName(this, tr("Thermal history file"), QDir::currentPath(),
                                                        tr("text file (*.txt)"));
    // A cancelled chooser writes no copy; the working file is rewritten all the same.
    bool written = true;
    if (!chosen.isEmpty()) {
        TFilename = chosen;
        written = WriteParams();
    }
    TFilename = workingPriorFile();
    written = WriteParams() && written;
    // Saved where the user chose and for the run, the typed values are no
    // longer lost by a quit.
    if (written && !chosen.isEmpty())
        unsaved_input::markSaved(this);
}

// ---------------------------------------------------------------------------
// Reading

void ThermalHistoryPDialog::OpenFile()
{
    const QString chosen = prompts().openFileName(this, tr("Thermal history file"), QDir::currentPath(),
                                                        tr("text file (*.txt)"));
    // A cancelled chooser leaves everything as it is.
    if (chosen.isEmpty()) return;
    TFilename = chosen;
    ParamsFilePrevious();
    TFilename = workingPriorFile();
}

void ThermalHistoryPDialog::startFromWorkingPrior(double T)
{
    PriorFileContents contents;
    QString error;
    if (readPriorFile(TFilename, contents, &error) == PriorRead::Loaded) {
        ParamsFilePrevious();
        return;
    }
    applyDefaults(T);
    // The working folder is the program's own: the user hears what happened,
    // not the name of a file they never made.
    const QString why = holdsDrawnHistory(TFilename)
                            ? tr("The last run evaluated a drawn thermal history (or a summary of one was opened "
                                 "for plotting): that history, not a prior, stands where the prior is kept.")
                            : tr("The prior kept from the last run cannot be read (%1).").arg(error);
    prompts().information(this, tr("Thermal history prior"),
                          why + QLatin1Char(' ')
                              + tr("The dialog starts from the default prior; \"Open Existing Thermal history "
                                   "file\" starts it from a prior file of yours."));
}

void ThermalHistoryPDialog::ParamsFilePrevious()
{
    PriorFileContents contents;
    QString error;
    switch (readPriorFile(TFilename, contents, &error)) {
    case PriorRead::OpenFailed:
        warn(this, tr("Cannot Open Previous Run file %1:\n%2.").arg(QDir::toNativeSeparators(TFilename), error));
        return;
    case PriorRead::Malformed:
        warn(this, tr("Cannot read file %1:\n%2.").arg(QDir::toNativeSeparators(TFilename), error));
        return;
    case PriorRead::Loaded:
        break;
    }
    fillFrom(contents);
    setOkEnabled(true);
    putUpOffsetNoticeIfNeeded();
}

void ThermalHistoryPDialog::fillFrom(const PriorFileContents &contents)
{
    Ntime = contents.count;

    const QStringList &general = contents.general;
    ui->NoReheatingradioButton->setChecked(false);
    ui->MaxRateEdit->setText(QStringLiteral("1000"));
    RateTolerance = 0;
    ui->lineEditdT->setText(QStringLiteral("0"));
    if (general.size() >= 6) {
        ui->MaxRateEdit->setText(general[4]);
        MaxdTdt = general[4].toDouble();
        ui->NoReheatingradioButton->setChecked(general[5] == QLatin1String("1"));
    }
    if (general.size() >= 7) {
        RateTolerance = general[6].toFloat();
        if (RateTolerance > 0) {
            ui->lineEditdT->show();
            ui->labeldT->show();
            ui->lineEditdT->setText(shortForm(RateTolerance));
        }
    }
    ui->TimeMinlineEdit->setText(general[0]);
    ui->TimeMaxlineEdit->setText(general[1]);
    ui->TempMinlineEdit->setText(general[2]);
    ui->TempMaxlineEdit->setText(general[3]);

    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) {
        const ConstraintRow r = row(box);
        if (box <= contents.boxes.size()) {
            const QStringList &fields = contents.boxes[box - 1];
            r.timeMean->setText(fields[0]);
            r.timeRange->setText(fields[1]);
            r.tempMean->setText(fields[2]);
            r.tempRange->setText(fixed(std::fabs(fields[3].toDouble()), 1));
            r.check->setChecked(true);  // no click, so Ntime stays as read
            if (box == 1) isConstrained = true;
        } else {
            for (QLineEdit *field : {r.timeMean, r.timeRange, r.tempMean, r.tempRange}) field->clear();
            r.check->setChecked(false);
        }
    }
    if (contents.boxes.isEmpty()) isConstrained = false;

    ui->PTempMinlineEdit->setText(contents.presentDay[0]);
    QString presentRange = contents.presentDay[1];
    if (presentRange.startsWith(QLatin1Char('-'))) presentRange.remove(0, 1);
    ui->PTempMaxlineEdit->setText(presentRange);

    fillOffsetsFrom(contents);

    iOffsetVary = qRound(contents.offsets[0].toDouble());
    ui->OffsetcheckBox->setChecked(iOffsetVary == 0);
    if (FixPresTemp == 0) {
        ui->POffsetRangelineEdit->setText(QStringLiteral("0.0"));
        for (QLineEdit *field : {ui->POffsetMeanlineEdit, ui->POffsetRangelineEdit, ui->PTempMinlineEdit,
                                 ui->PTempMaxlineEdit})
            field->setEnabled(false);
    }
    if (Nfiles == 1) {
        for (int k = 1; k <= 4; k++) {
            offsetField(k)->setText(QStringLiteral("0.0"));
            offsetField(k)->setEnabled(false);
        }
        ui->OffsetcheckBox->setChecked(false);
        ui->OffsetcheckBox->setEnabled(false);
        for (QLabel *label : {ui->label_23, ui->label_24, ui->label_25, ui->label_26, ui->label_27, ui->label_28})
            label->hide();
        iOffsetVary = 1;
    }
    if (Nfiles >= 2 && !profileOffsetsSampled()) showNoOffsetAtOneHeight();
}

bool ThermalHistoryPDialog::profileOffsetsSampled() const
{
    return Nfiles >= 2 && ProfileHasHeight(ElevationDiffModel);
}

// Reference samples at one height share one history: the offsets between
// them are 0 and fixed, whatever their present-day temperatures or a file
// said, and the dialog shows them so.
void ThermalHistoryPDialog::showNoOffsetAtOneHeight()
{
    const QString why = tr("The profile's reference samples stand at one elevation: no offset between them is "
                           "sampled.");
    for (int k = 1; k <= 4; k++) {
        offsetField(k)->setText(QStringLiteral("0.0"));
        offsetField(k)->setEnabled(false);
        offsetField(k)->setToolTip(why);
        offsetLabel(k)->setText(fixed(0.0, 3));
    }
    ui->OffsetcheckBox->setChecked(false);
    ui->OffsetcheckBox->setEnabled(false);
    ui->OffsetcheckBox->setToolTip(why);
    iOffsetVary = 1;
}

// The file's offsets shown in the dialog's current offset mode, with the other
// mode's value in the label beneath each field.
void ThermalHistoryPDialog::fillOffsetsFrom(const PriorFileContents &contents)
{
    const bool gradientNow = Gradient != 0;
    const bool sameMode = (contents.offsetMode != 0) == gradientNow;
    const double e = ElevationDiffModel;
    const bool noElevation = std::fabs(e) < 1e-5;
    for (int k = 1; k <= 4; k++) {
        const QString &text = contents.offsets[k];
        const double v = text.toDouble();
        QString field = text;
        double label = 0.0;
        if (gradientNow) {
            if (sameMode) {
                label = v * e;
            } else {
                field = fixed(noElevation ? 0.0 : v / e, 3);
                label = v;
            }
        } else if (!noElevation) {
            if (sameMode) {
                label = v / e;
            } else {
                field = fixed(v * e, 3);
                label = v;
            }
        } else if (!sameMode) {
            field = fixed(0.0, 3);
        }
        offsetField(k)->setText(field);
        offsetLabel(k)->setText(fixed(label, 3));
        if (noElevation) offsetField(k)->setEnabled(false);
    }
}

void ThermalHistoryPDialog::putUpOffsetNoticeIfNeeded()
{
    if (!profileOffsetsSampled()) return;
    if (valueOf(ui->OffsetMeanlineEdit) != 0 && valueOf(ui->OffsetRangelineEdit) != 0) return;
    // Each reading makes a fresh notice; an earlier one is no longer wanted.
    if (MyOffsetDialog) MyOffsetDialog->deleteLater();
    MyOffsetDialog = new OffsetDialog(this);
    MyOffsetDialog->show();
    MyOffsetDialog->raise();
    MyOffsetDialog->activateWindow();
    setOkEnabled(false);
}

// ---------------------------------------------------------------------------
// Constraint boxes and input checks

void ThermalHistoryPDialog::constrainBox(int box)
{
    isConstrained = checkedBoxCount() > 0;
    const ConstraintRow r = row(box);
    if (r.check->isChecked()) {
        Ntime++;
    } else {
        Ntime--;
        for (QLineEdit *field : {r.timeMean, r.timeRange, r.tempMean, r.tempRange}) field->clear();
    }
    // A box checked with empty fields would write a line the sampler misreads.
    updateOkButton();
}

void ThermalHistoryPDialog::constrain() { constrainBox(1); }
void ThermalHistoryPDialog::constrain2() { constrainBox(2); }
void ThermalHistoryPDialog::constrain3() { constrainBox(3); }
void ThermalHistoryPDialog::constrain4() { constrainBox(4); }
void ThermalHistoryPDialog::constrain5() { constrainBox(5); }

// A box must not reach past the present: a range larger than its mean is cut
// to the mean, unless the user typed it (then OK names the pair).
void ThermalHistoryPDialog::proposeRanges()
{
    proposeRangeWithinMean(ui->TimeMinlineEdit, ui->TimeMaxlineEdit);
    if (Nfiles > 1) {
        proposeRangeWithinMean(ui->OffsetMeanlineEdit, ui->OffsetRangelineEdit);
        proposeRangeWithinMean(ui->POffsetMeanlineEdit, ui->POffsetRangelineEdit);
    }
}

void ThermalHistoryPDialog::refreshOffsetLabels()
{
    const bool gradientMode = Gradient != 0;
    for (int k = 1; k <= 4; k++)
        offsetLabel(k)->setText(fixed(otherModeValue(valueOf(offsetField(k)), gradientMode, ElevationDiffModel), 3));
}

void ThermalHistoryPDialog::MytextChanged()
{
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) {
        const ConstraintRow r = row(box);
        const bool filled = acceptable(r.timeMean) && acceptable(r.timeRange) && acceptable(r.tempMean) &&
                            acceptable(r.tempRange);
        if (filled && !r.check->isChecked()) {
            r.check->setChecked(true);
            constrainBox(box);
        }
    }
    if (Nfiles > 1)
        refreshOffsetLabels();
    updateOkButton();
}

void ThermalHistoryPDialog::updateOkButton()
{
    const QString refused = refusedField();
    holdBack(ui->buttonBox->button(QDialogButtonBox::Ok), refused);
}

// The first field whose text the prior cannot take, named as the dialog
// shows it, with the text and the bound; empty when every field the prior
// writes holds a number it takes. Every checked box is written as a line; a
// box not checked is named when a field of it holds what it cannot take, as
// the box would otherwise be left out without a word.
QString ThermalHistoryPDialog::refusedField() const
{
    QList<NamedField> fields = {{ui->TimeMinlineEdit, tr("General prior time mean")},
                                {ui->TimeMaxlineEdit, tr("General prior time range")},
                                {ui->TempMinlineEdit, tr("General prior temperature mean")},
                                {ui->TempMaxlineEdit, tr("General prior temperature range")},
                                {ui->PTempMinlineEdit, tr("Present day temperature mean")},
                                {ui->PTempMaxlineEdit, tr("Present day temperature range")},
                                {ui->MaxRateEdit, tr("Maximum rate")}};
    QList<NamedField> typedOnly;
    for (int box = 1; box <= PRIOR_DIALOG_BOXES; box++) {
        const ConstraintRow r = row(box);
        const QString name = tr("Constraint %1 ").arg(box);
        (r.check->isChecked() ? fields : typedOnly)
            << NamedField(r.timeMean, name + tr("time mean")) << NamedField(r.timeRange, name + tr("time range"))
            << NamedField(r.tempMean, name + tr("temperature mean"))
            << NamedField(r.tempRange, name + tr("temperature range"));
    }
    if (Nfiles > 1) {
        const QString names[4] = {tr("Offset mean"), tr("Offset range"), tr("Present day offset mean"),
                                  tr("Present day offset range")};
        for (int k = 1; k <= 4; k++) fields << NamedField(offsetField(k), names[k - 1]);
    }
    QString refused = firstFieldRefusal(fields, false);
    if (refused.isEmpty())
        refused = firstFieldRefusal(typedOnly, true);
    // The general box and the offsets span mean - range to mean + range and
    // must not reach past the present; a typed range is not cut.
    QList<std::pair<NamedField, NamedField>> boxes = {
        {{ui->TimeMaxlineEdit, tr("General prior time range")}, {ui->TimeMinlineEdit, tr("General prior time mean")}}};
    if (Nfiles > 1)
        boxes << std::make_pair(NamedField(ui->OffsetRangelineEdit, tr("Offset range")),
                                NamedField(ui->OffsetMeanlineEdit, tr("Offset mean")))
              << std::make_pair(NamedField(ui->POffsetRangelineEdit, tr("Present day offset range")),
                                NamedField(ui->POffsetMeanlineEdit, tr("Present day offset mean")));
    for (const auto &box : boxes)
        if (refused.isEmpty())
            refused = pastMeanRefusal(box.first, box.second);
    if (!refused.isEmpty())
        return tr("To write the prior: %1.").arg(refused);
    if (!toleranceAcceptable(ui->lineEditdT))
        return tr("To write the prior: %1.").arg(numberFieldRefusal(ui->lineEditdT, tr("Max dT allowed")));
    return QString();
}
