// Construction of the sample settings dialog and the slots that follow the
// user's model and kinetic choices.

#include "samplesettingsdialog.h"
#include "window_teardown.h"
#include "ok_hint.h"
#include "unsaved_input.h"
#include "samplesettingstext.h"
#include "ui_samplesettingsdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "form_text_fit.h"
#include "input_limits.h"
#include "personal_validators.h"
#include "projection_flag.h"
#include "run_state.h"
#include "samplesettingsvrnotice.h"
#include "shell_globals.h"

namespace {

// Kinetic codes: 0 Dpar, 1 Cl apfu, 2 OH apfu, 3 Cl wt %, 4 rmr0, 5 effective Cl.
const double kKinLower[] = {1, 0, 0, 0, 0, -6};
const double kKinUpper[] = {4, 2, 2, 6, 1, 1};
// Text put into the value field when the parameter is chosen; empty: none.
const char* const kKinDefault[] = {"2.00", "0.01", "0.05", "0.04", "0.83", ""};
// Values that stand for another parameter's default: a value near one of
// these with no uncertainty is replaced by the new parameter's default.
const double kKinForeignDefault[6][2] = {{0.8, 0.04}, {0, 0}, {0, 0}, {2, 0.8}, {2, 0.04}, {0, 0}};
const bool kKinReplacesForeign[] = {true, false, false, true, true, false};

// The fields write their text as shown, and a sample file's reader takes a
// number with any decimals: a reviewed file's values (a kinetic value of
// seven decimals, a box of 15.125 Ma) pass as read. The limit is only the
// digits a double holds.
const int kFileDecimals = 15;

// Fixed initial lengths of the Tagami and Yamada models (list index 3 to 5).
float fixedInitialLength(int index)
{
    switch (index) {
    case 3: return 11.35f;
    case 4: return 11.63f;
    case 5: return 11.17f;
    default: return 16.3f;
    }
}

using samplesettings::annealIndexOfCode;
using samplesettings::fixed;
using samplesettings::kAnnealCount;
using samplesettings::general;

bool isFinite(float v) { return std::isfinite(v); }

}  // namespace

ThermalHistorySDialog::ThermalHistorySDialog(
    QWidget* parent, float MaxAge, float MTL, float SD, QString MFileName, int Anneal, int KinPar,
    float KinValue, float KinValueErr, int CalcInitialLength, float InitialLength, int Projtracks,
    int Cftracks, int UCLEtch, int NHe, float AlphaDam, int N_VR, int VRConstrain, float VRObserved,
    int NFile, bool INPUTDATA, float Tmin, float Tmax, float Temin, float Temax, float PTemin,
    float PTemax, QString StoreDir, bool MyMulti)
    : QDialog(parent), ui(new Ui::ThermalHistorySDialog)
{
    ui->setupUi(this);
    fitFormToText(this);
    unsaved_input::watch(this);
    WorkDir = MyDir.isEmpty() ? QDir::currentPath() : MyDir;
    MyFile = MFileName;
    NFiles = NFile;
    MyStoreDir = StoreDir;
    multi = MyMulti;
    ui->NComp_label->setText(multi ? QStringLiteral("Multi-comp") : QString());
    for (int k = 0; k < 6; ++k) {
        kinpar_limits[k] = kKinLower[k];
        kinpar_limits[6 + k] = kKinUpper[k];
    }

    ui->buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    okButton()->setEnabled(false);
    // Narrow, with long field names: a refusal takes three lines.
    reserveOkHint(okButton(), 3);
    // The notice of a kinetic value outside the models' calibration comes
    // and goes as the value is typed.
    keepRoomForLines(ui->KinNoticelabel, 3);
    ui->SavepushButton->setEnabled(true);
    LOCALINPUTDATA = INPUTDATA;
    if (!INPUTDATA) {
        okButton()->setEnabled(true);
        CHANGED = false;
        MYSAVE = false;
        connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ThermalHistorySDialog::Modified);
    }

    // A save that did not happen is no save: the caller would otherwise take an
    // empty or stale file name as the sample's file.
    connect(ui->SavepushButton, &QPushButton::clicked, this, [this] {
        if (saveAs()) SAVEset();
    });
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ThermalHistorySDialog::takeOK);
    // A box ticked or unticked changes what the saves may write.
    connect(ui->ConstraincheckBox, &QCheckBox::clicked, this, [this] {
        constrain();
        MytextChanged();
    });
    connect(ui->PTempConstraincheckBox, &QCheckBox::clicked, this, [this] {
        Pconstrain();
        MytextChanged();
    });
    connect(ui->DparcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::DparSet);
    connect(ui->ClWtcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::ClWtSet);
    connect(ui->ClApcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::ClApSet);
    connect(ui->OHApcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::OHApSet);
    connect(ui->Rmr0checkBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::Rmr0Set);
    connect(ui->EffClcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::EffClSet);
    connect(ui->CalcInitialLengthcheckBox, &QCheckBox::clicked, this,
            &ThermalHistorySDialog::CalcInitialLengthSet);
    connect(ui->FMcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::UCLSet);
    connect(ui->FFMcheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::UCLSet);
    connect(ui->CfLengthscheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::CfSet);
    connect(ui->AnnealcomboBox, QOverload<int>::of(&QComboBox::activated), this,
            &ThermalHistorySDialog::MySetAnneal);
    connect(ui->ProjectedLengthscheckBox, &QCheckBox::clicked, this, &ThermalHistorySDialog::ProjSet);
    connect(ui->RadDamcomboBox, QOverload<int>::of(&QComboBox::activated), this,
            &ThermalHistorySDialog::MyRadDam);

    ui->ResampleLengthcheckBox->setChecked(InitialLength < 0);
    InitialLength = std::fabs(InitialLength);

    NNHe = NHe;
    VRCon = VRConstrain;
    VRObs = VRObserved;
    NN_VR = N_VR;
    NAlphaDam = isFinite(AlphaDam) ? static_cast<int>(AlphaDam) : 0;
    if (Arbel) NAlphaDam = 8;
    ui->RadDamcomboBox->setCurrentIndex(std::abs(NAlphaDam) <= 8 ? std::abs(NAlphaDam) : 0);
    showMixedDamageModels();

    if (NN_VR > 0) {
        MyVRStratDialog = new VRStrat_Dialog(this);
    } else {
        ui->VRcheckBox->setChecked(false);
        ui->VRcheckBox->setEnabled(false);
    }

    const QStringList parts = MFileName.split('/', Qt::SkipEmptyParts);
    if (!parts.isEmpty()) ui->SampleNamelabel->setText(parts.last());

    Ncounts = MaxAge > 0 ? 1 : 0;
    Nlengths = MTL > 0 ? 1 : 0;
    ui->OldestAgePlineEdit->setText(fixed(MaxAge > 0 ? MaxAge : 0, 2));
    ui->OldestAgePlineEdit->setEnabled(false);
    ui->MTLlineEdit->setText(fixed(MTL > 0 ? MTL : 0, 2));
    ui->SDlineEdit->setText(fixed(SD >= 0 ? SD : 0, 3));

    Ntime = 0;
    ui->PreDepcheckBox->setCheckable(true);
    if (!Ncounts && !Nlengths && NNHe <= 0 && NN_VR > 0) {
        ui->PreDepcheckBox->setChecked(false);
        ui->PreDepcheckBox->setCheckable(false);
    }
    showConstraintArguments(Tmin, Tmax, Temin, Temax, PTemin, PTemax);

    takeHeliumCount(NNHe);
    takeKineticArguments(KinPar, KinValue, KinValueErr);
    if (!MFileName.isEmpty() && QFileInfo(MFileName).isFile()) {
        readSampleFile(MFileName);
    } else {
        takeModelArguments(Anneal, CalcInitialLength, InitialLength, Projtracks, Cftracks, UCLEtch,
                           VRConstrain);
    }

    setFieldValidator(ui->TimeMinlineEdit, 0, OLDEST_TIME_MA, kFileDecimals);
    setFieldValidator(ui->TimeMaxlineEdit, 0, OLDEST_TIME_MA, kFileDecimals);
    setFieldValidator(ui->TempMaxlineEdit, 0, 800, kFileDecimals);
    setFieldValidator(ui->TempMinlineEdit, -100, 800, kFileDecimals);
    setFieldValidator(ui->PTempMaxlineEdit, 0, 500, kFileDecimals);
    setFieldValidator(ui->PTempMinlineEdit, -100, 500, kFileDecimals);
    setFieldValidator(ui->InitialLengthlineEdit, 8, 20, kFileDecimals);
    setFieldValidator(ui->KinParErrlineEdit, -LARGEST_COMPOSITION, LARGEST_COMPOSITION, kFileDecimals);

    // The check runs at each keystroke too, so that the buttons follow the
    // field being typed into before the user reaches for them. Neither
    // typing nor selecting moves another field's text: a time range is
    // offered its mean only when the user leaves a field, and only when the
    // user has not typed the range.
    for (QLineEdit* edit : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMaxlineEdit, ui->TempMinlineEdit,
                            ui->PTempMaxlineEdit, ui->PTempMinlineEdit, ui->KinParlineEdit, ui->KinParErrlineEdit,
                            ui->InitialLengthlineEdit}) {
        connect(edit, &QLineEdit::selectionChanged, this, [this, edit] {
            if (edit->hasSelectedText()) MytextChanged();
        });
        connect(edit, &QLineEdit::textEdited, this, [this] { runInputCheck(false); });
    }
    for (QLineEdit* edit : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMaxlineEdit, ui->TempMinlineEdit,
                            ui->PTempMaxlineEdit, ui->PTempMinlineEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { runInputCheck(true); });
    connect(ui->KinParlineEdit, &QLineEdit::textChanged, this, &ThermalHistorySDialog::showCalibrationNotice);

    kineticTextShown = ui->KinParlineEdit->text();

    if (!INPUTDATA) {
        textChanged();
        // Filling the form is no change: OK on an untouched file saves nothing.
        CHANGED = false;
    } else {
        // OK and "Save data for reload" save the sample as gathered, once
        // it has what the vitrinite notice asked for.
        const QString missing = vitriniteConstraintsMissing();
        holdBack(okButton(), missing);
        ui->SavepushButton->setEnabled(missing.isEmpty());
    }
}

ThermalHistorySDialog::~ThermalHistorySDialog()
{
    detachChildrenFrom(this);
    delete ui;
}

QPushButton* ThermalHistorySDialog::okButton() const
{
    return ui->buttonBox->button(QDialogButtonBox::Ok);
}

QCheckBox* ThermalHistorySDialog::kineticBox(int code) const
{
    switch (code) {
    case 0: return ui->DparcheckBox;
    case 1: return ui->ClApcheckBox;
    case 2: return ui->OHApcheckBox;
    case 3: return ui->ClWtcheckBox;
    case 4: return ui->Rmr0checkBox;
    case 5: return ui->EffClcheckBox;
    default: return nullptr;
    }
}

void ThermalHistorySDialog::checkOnlyKineticBox(int code)
{
    for (int k = 0; k < 6; ++k) kineticBox(k)->setChecked(k == code);
}

// Unchecks every compositional parameter but effective Cl, which the
// fixed-length models and the "no kinetic data" case leave as it is.
void ThermalHistorySDialog::uncheckComposition()
{
    for (int k = 0; k < 5; ++k) kineticBox(k)->setChecked(false);
}

void ThermalHistorySDialog::setFieldValidator(QLineEdit* edit, double bottom, double top,
                                              int decimals)
{
    edit->setValidator(new QPersonalDoubleValidator(bottom, top, decimals, this));
}

// One validator serves the value field for the whole life of the dialog; a
// change of parameter only changes its range. Without a parameter in force the
// union of all ranges applies.
//
// The field takes what the kind can physically be (the one limits table); a
// value outside the calibration of the annealing models is kept and shown
// with a notice, as a measured value may lie there.
void ThermalHistorySDialog::setKineticValidator(int code)
{
    kineticCode = (code >= 0 && code < 6) ? code : -1;
    const KineticRange range = KineticParameterRange(kineticCode);
    const double bottom = kineticCode >= 0 ? range.lo : KineticParameterRange(5).lo;
    const double top = kineticCode >= 0 ? range.hi : KineticParameterRange(0).hi;
    if (!kineticValidator) {
        kineticValidator = new QPersonalDoubleValidator(bottom, top, kFileDecimals, this);
        ui->KinParlineEdit->setValidator(kineticValidator);
    } else {
        kineticValidator->setRange(bottom, top, kFileDecimals);
    }
    showCalibrationNotice();
}

// A value the kind can have but the annealing models were not calibrated
// for: said, and kept. A model that takes no value has nothing to say.
void ThermalHistorySDialog::showCalibrationNotice()
{
    QString notice;
    bool ok = false;
    const double value = ui->KinParlineEdit->text().toDouble(&ok);
    if (kineticCode >= 0 && ok && ui->KinParlineEdit->isEnabled() && (value < kinpar_limits[kineticCode] || value > kinpar_limits[6 + kineticCode])) {
        const KineticRange range = KineticParameterRange(kineticCode);
        const QString unit = range.unit[0] ? QStringLiteral(" ") + QLatin1String(range.unit) : QString();
        notice = tr("%1 %2%3 lies outside the models' calibration (%4 to %5%3); it is kept.")
                     .arg(QLatin1String(range.name), ui->KinParlineEdit->text(), unit)
                     .arg(kinpar_limits[kineticCode])
                     .arg(kinpar_limits[6 + kineticCode]);
    }
    ui->KinNoticelabel->setText(notice);
}

void ThermalHistorySDialog::showConstraintArguments(float Tmin, float Tmax, float Temin,
                                                    float Temax, float PTemin, float PTemax)
{
    if (std::fabs(Tmin) > 0) {
        ui->PreDepcheckBox->setChecked(Tmin > 0 && Tmax > 0);
        ui->TimeMinlineEdit->setText(fixed(std::fabs(Tmin), 2));
        ui->TimeMaxlineEdit->setText(fixed(std::fabs(Tmax), 2));
        ui->TempMinlineEdit->setText(fixed(Temin, 2));
        ui->TempMaxlineEdit->setText(fixed(Temax, 2));
        isConstrained = true;
        ui->ConstraincheckBox->setChecked(true);
    } else {
        for (QLineEdit* e : {ui->TimeMinlineEdit, ui->TimeMaxlineEdit, ui->TempMinlineEdit, ui->TempMaxlineEdit})
            e->clear();
    }
    if (StratAgeUpper > 0 && StratAgeLower > 0) {
        ui->TimeMinlineEdit->setText(fixed(0.5 * (StratAgeUpper + StratAgeLower), 2));
        ui->TimeMaxlineEdit->setText(fixed(0.5 * std::fabs(StratAgeUpper - StratAgeLower), 2));
    }
    if (PTemin > 0) {
        ui->PTempMinlineEdit->setText(fixed(PTemin, 2));
        ui->PTempMaxlineEdit->setText(fixed(std::fabs(PTemax), 2));
        PisConstrained = true;
        ui->PTempConstraincheckBox->setChecked(true);
    } else {
        ui->PTempMinlineEdit->clear();
        ui->PTempMaxlineEdit->clear();
    }
}

// The kind of the value (its code) is the one the sheets were given by an
// import, or the one a file names; a value is never taken for another kind
// because of its size. A value of no named kind is Dpar, the sheets' own.
void ThermalHistorySDialog::takeKineticArguments(int KinPar, float KinValue, float KinValueErr)
{
    int code = KinPar;
    float value = isFinite(KinValue) ? KinValue : -100.0f;
    float err = isFinite(KinValueErr) ? KinValueErr : 0.0f;
    if (value > 0 || code == 5) ui->KinParlineEdit->setText(fixed(value, 3));
    if (err >= 0) ui->KinParErrlineEdit->setText(fixed(err, 3));

    const bool fileExists = !MyFile.isEmpty() && QFileInfo(MyFile).isFile();
    kineticKindGiven = fileExists || code >= 0 || value > 0;
    if (fileExists) return;

    // Without its parameter a value is saved as Dpar, so that box is ticked;
    // without a value the sample has no kinetic data.
    const bool noKineticData = code < 0 && value <= 0;
    if (code < 0 && value > 0) code = 0;

    int inForce = -1;
    if (code >= 0 && code < 6) {
        // Sheets write 0 or -100 for "no composition": the kind's default
        // stands in for the missing value.
        const bool noValue = code != 5 && value <= 0;
        ui->KinParlineEdit->setText(noValue ? QString::fromLatin1(kKinDefault[code]) : fixed(value, 3));
        ui->KinParErrlineEdit->setText(fixed(std::max(err, 0.0f), 3));
        ui->CalcInitialLengthcheckBox->setChecked(true);
        checkOnlyKineticBox(code);
        inForce = code;
    } else if (noKineticData) {
        uncheckComposition();
        ui->ClWtcheckBox->setChecked(true);
        ui->CalcInitialLengthcheckBox->setChecked(false);
        value = 0.04f;
        err = 0;
        ui->KinParlineEdit->setText(fixed(value, 3));
        ui->KinParErrlineEdit->setText(fixed(err, 3));
        inForce = 3;
    }
    setKineticValidator(inForce);
}

void ThermalHistorySDialog::takeModelArguments(int Anneal, int CalcInitialLength,
                                               float InitialLength, int Projtracks, int Cftracks,
                                               int UCLEtch, int VRConstrain)
{
    forgetSetAside();
    const int code = Anneal == -100 ? 105 : Anneal;
    const int index = annealIndexOfCode(code);
    if (index >= 0) {
        ui->AnnealcomboBox->setCurrentIndex(index);
        annealmodel = code;
    }
    if (index >= 3) {
        setinitiallength = 0;
        InitialLength = fixedInitialLength(index);
    }

    int calc = CalcInitialLength == -100 ? 1 : CalcInitialLength;
    // Ketcham et al. (2007) always works the length out, as its save writes.
    if (code == 102 || code > 105) calc = 0;
    if (code == 105) calc = 1;
    SCalcInitialLength = calc;
    ui->CalcInitialLengthcheckBox->setChecked(calc == 1);

    ui->InitialLengthlineEdit->setText(general(InitialLength));
    initiallength = InitialLength;

    SProjtracks = Projtracks;
    showProjection(Projtracks);
    SCftracks = Cftracks;
    ui->CfLengthscheckBox->setChecked(Cftracks == 1);
    SUCL = UCLEtch;
    showEtchant(UCLEtch);
    if (index >= 0) showFixedModelSettings(index);

    VRCon = VRConstrain;
    showVitrinite();
}

void ThermalHistorySDialog::showProjection(int flag)
{
    if (flag > 0)
        ui->ProjectedLengthscheckBox->setChecked(true);
    else if (flag == -1)
        ui->ProjectedLengthscheckBox->setChecked(false);
    else
        ui->ProjectedLengthscheckBox->setEnabled(false);
}

void ThermalHistorySDialog::showEtchant(int flag)
{
    ui->FFMcheckBox->setChecked(flag == 0);
    ui->FMcheckBox->setChecked(flag != 0);
}

void ThermalHistorySDialog::showVitrinite()
{
    line = QStringLiteral("Vitrinite : ") + general(std::fabs(VRObs));
    ui->VRlabel->setText(line);
    ui->VRcheckBox->setChecked(VRCon != 0);
}

// ---- Model choices ------------------------------------------------------------

void ThermalHistorySDialog::MySetAnneal(int index)
{
    if (index < 0 || index >= kAnnealCount) return;
    if (index <= 1) {
        ui->CalcInitialLengthcheckBox->setChecked(true);
        SCalcInitialLength = 1;
        bringBackSetAside();
        showFieldsOfModel(index);
        // A fixed model's own length that is no length for this one goes;
        // a length typed since stays.
        if (initiallength < 14 && ui->InitialLengthlineEdit->text() == general(initiallength))
            ui->InitialLengthlineEdit->setText(QStringLiteral(" "));
    } else {
        applyFixedLengthModel(index, fixedInitialLength(index));
    }
    textChanged();
}

// Laslett et al (index 2) and the Tagami and Yamada models take no kinetic
// parameter and no length options; Laslett's data were etched in 5.0 molar acid.
void ThermalHistorySDialog::applyFixedLengthModel(int index, float length)
{
    setAsideBoxesForFixedModel({{ui->ProjectedLengthscheckBox, false}, {ui->CfLengthscheckBox, false}});
    initiallength = length;
    setAsideForFixedModel({{ui->InitialLengthlineEdit, general(length)}});
    showFixedModelSettings(index);
}

// The run takes the kinetic value and the etchant only under the Ketcham
// models, and works the initial length out only under Ketcham et al. (1999)
// as the box says (Ketcham et al. (2007) always does); every model takes an
// initial length typed. A box or field the model does not take is greyed and
// shows what the save writes.
void ThermalHistorySDialog::showFieldsOfModel(int index)
{
    const bool kinetic = index <= 1;
    for (int k = 0; k < 6; ++k) kineticBox(k)->setEnabled(kinetic);
    for (QWidget* w : {static_cast<QWidget*>(ui->KinParlineEdit), static_cast<QWidget*>(ui->KinParErrlineEdit),
                       static_cast<QWidget*>(ui->FFMcheckBox), static_cast<QWidget*>(ui->FMcheckBox)})
        w->setEnabled(kinetic);
    ui->CalcInitialLengthcheckBox->setEnabled(index == 1);
    showCalibrationNotice();
}

// A fixed-length model, chosen or read from a file, shows its own settings
// where it takes none of the sample's: no kind (effective Cl apart, which
// is the sample's), 0.0, the length not worked out, Laslett et al.'s 5.0
// molar etchant or none. What they held is set aside.
void ThermalHistorySDialog::showFixedModelSettings(int index)
{
    if (index >= 2) {
        SCalcInitialLength = 0;
        QList<QPair<QCheckBox*, bool>> ticks{
            {ui->CalcInitialLengthcheckBox, false}, {ui->FFMcheckBox, false}, {ui->FMcheckBox, index == 2}};
        for (int k = 0; k < 5; ++k) ticks.append({kineticBox(k), false});
        setAsideBoxesForFixedModel(ticks);
        setAsideForFixedModel(
            {{ui->KinParlineEdit, QStringLiteral("0.0")}, {ui->KinParErrlineEdit, QStringLiteral("0.0")}});
    }
    showFieldsOfModel(index);
}

namespace {

QString shownValue(const QLineEdit* field) { return field->text(); }
bool shownValue(const QCheckBox* box) { return box->isChecked(); }
void showValue(QLineEdit* field, const QString& text) { field->setText(text); }
void showValue(QCheckBox* box, bool ticked) { box->setChecked(ticked); }

// From one fixed model to another the first value set aside stays held,
// unless the widget was changed by the user under the earlier model.
template <class Record, class Widget, class Value>
void setAsideIn(QList<Record>& kept, const QList<QPair<Widget*, Value>>& modelValues)
{
    for (const auto& [widget, value] : modelValues) {
        auto earlier = std::find_if(kept.begin(), kept.end(),
                                    [widget = widget](const Record& r) { return r.widget == widget; });
        if (earlier != kept.end() && shownValue(widget) == earlier->shown)
            earlier->shown = value;
        else if (earlier != kept.end())
            *earlier = {widget, shownValue(widget), value};
        else
            kept.append({widget, shownValue(widget), value});
        showValue(widget, value);
    }
}

// What was set aside comes back where the widget still shows the model's.
template <class Record>
void bringBackFrom(QList<Record>& kept)
{
    for (const Record& r : kept)
        if (shownValue(r.widget) == r.shown)
            showValue(r.widget, r.held);
    kept.clear();
}

} // namespace

void ThermalHistorySDialog::setAsideForFixedModel(const QList<QPair<QLineEdit*, QString>>& modelTexts)
{
    setAsideIn(setAside, modelTexts);
}

void ThermalHistorySDialog::setAsideBoxesForFixedModel(const QList<QPair<QCheckBox*, bool>>& modelTicks)
{
    setAsideIn(setAsideBoxes, modelTicks);
}

void ThermalHistorySDialog::showModelChosenBySave(int index)
{
    ui->AnnealcomboBox->setCurrentIndex(index);
    forgetSetAside();
    showFieldsOfModel(index);
}

// Values a model set aside belong to the sample shown before.
void ThermalHistorySDialog::forgetSetAside()
{
    setAside.clear();
    setAsideBoxes.clear();
}

void ThermalHistorySDialog::bringBackSetAside()
{
    bringBackFrom(setAside);
    bringBackFrom(setAsideBoxes);
}

void ThermalHistorySDialog::MyRadDam(int index)
{
    NAlphaDam = index;
    CHANGED = true;
}

void ThermalHistorySDialog::chooseKinetic(int code)
{
    checkOnlyKineticBox(code);
    setKineticValidator(code);
    // The user changing the kind: a value outside the new kind's calibration
    // was the other kind's, and the new kind's default replaces it.
    bool number = false;
    const double typed = ui->KinParlineEdit->text().toDouble(&number);
    const bool acceptable = number && typed >= kinpar_limits[code] && typed <= kinpar_limits[6 + code];
    if (kKinReplacesForeign[code]) {
        const double value = ui->KinParlineEdit->text().toDouble();
        const double err = ui->KinParErrlineEdit->text().toDouble();
        const bool nearForeign = std::fabs(value - kKinForeignDefault[code][0]) < 0.001 ||
                                 std::fabs(value - kKinForeignDefault[code][1]) < 0.001;
        if (nearForeign && err == 0) ui->KinParlineEdit->setText(kKinDefault[code]);
    }
    if (code != 5 && !acceptable) ui->KinParlineEdit->setText(kKinDefault[code]);
    showCalibrationNotice();
    CHANGED = true;
    textChanged();
}

void ThermalHistorySDialog::DparSet() { chooseKinetic(0); }
void ThermalHistorySDialog::ClApSet() { chooseKinetic(1); }
void ThermalHistorySDialog::OHApSet() { chooseKinetic(2); }
void ThermalHistorySDialog::ClWtSet() { chooseKinetic(3); }
void ThermalHistorySDialog::Rmr0Set() { chooseKinetic(4); }
void ThermalHistorySDialog::EffClSet() { chooseKinetic(5); }

void ThermalHistorySDialog::CalcInitialLengthSet()
{
    SCalcInitialLength = SCalcInitialLength == 0 ? 1 : 0;
    CHANGED = true;
}

void ThermalHistorySDialog::CfSet()
{
    SCftracks = SCftracks == 1 ? 0 : 1;
    ui->CfLengthscheckBox->setChecked(SCftracks == 1);
    CHANGED = true;
}

// On or off, the lengths keep what their rows carry: angles (1, -1) or
// not (2, 0).
void ThermalHistorySDialog::ProjSet()
{
    SProjtracks = ProjectionFlag(!ProjectionFlagChosen(SProjtracks), ProjectionFlagCarriesAngles(SProjtracks));
    ui->ProjectedLengthscheckBox->setChecked(ProjectionFlagChosen(SProjtracks));
    CHANGED = true;
}

void ThermalHistorySDialog::UCLSet()
{
    SUCL = SUCL == 0 ? 1 : 0;
    showEtchant(SUCL);
    CHANGED = true;
}

void ThermalHistorySDialog::OKset() { OKed = true; }

// What the settings held is in the sample file now.
void ThermalHistorySDialog::SAVEset()
{
    SAVEed = true;
    unsaved_input::markSaved(this);
}

// OK saves a sample gathered from the data sheets once, and closes only once
// it is saved: a file name or replacement declined, or a save refused, keep
// the dialog open with every value, as "Save data for reload" does. A dialog
// opened for an existing file saves through Modified, which asked the user
// already; saving here as well would overwrite the file the user chose to keep.
void ThermalHistorySDialog::takeOK()
{
    if (LOCALINPUTDATA && !SAVEed) {
        if (!saveAs()) return;
        SAVEset();
    }
    accept();
    OKset();
}

void ThermalHistorySDialog::reject()
{
    if (mayClose && !mayClose()) return;
    CANCELLED = true;
    QDialog::reject();
}

void ThermalHistorySDialog::takeHeliumCount(int analyses)
{
    NNHe = analyses;
    ui->Helabel->setText(tr("No. of Helium :") + " " + QString::number(NNHe));
}
