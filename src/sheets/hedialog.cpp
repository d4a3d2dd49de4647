// The helium sheet window: construction, the unit, geometry and option
// slots, the field bookkeeping that decides when an analysis is complete,
// the title taken from the other sheets and the ways the sheet ends.

#include "hedialog.h"
#include "window_teardown.h"
#include "unsaved_input.h"
#include "ok_hint.h"
#include "form_text_fit.h"

#include "he_grain.h"
#include "heg2015dialog.h"
#include "hezoneddialog.h"
#include "input_limits.h"
#include "linked_fields.h"
#include "personal_validators.h"
#include "sheet_table.h"
#include "text_file_bytes.h"
#include "shell_globals.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>

namespace {

using sheet::workingFile;

// Unchecks one of the sheet's exclusive radio buttons from the program.
void uncheckRadio(QRadioButton *button)
{
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

} // namespace

HeDialog::HeDialog(QWidget *parent, int ii, int MyNHe, int /*IAlpha*/, int TitleDone, bool REVIEW)
    : QDialog(parent)
{
    setupUi(this);
    fitFormToText(this);
    setWindowTitle(tr("Helium Data"));
    reserveOkHint(okButton());
    unsaved_input::watch(this);
    MyReview = REVIEW;
    // Validators first: the title lookup below already asks whether fields
    // hold acceptable input.
    attachValidators();
    label_23->clear();
    Mass->clear();
    Mass->hide();
    eUlineEdit->hide();
    FttoReqcheckBox->hide();

    // A sheet opened on stored analyses shows what the working file holds
    // (a count from elsewhere, say of a review left before, may not fit it).
    if (MyNHe > 0)
        MyNHe = snapshotWorkingFile(MyNHe);
    if (MyNHe > 0) {
        RELOAD = true;
        NHe_RELOAD = MyNHe;
    } else if (REVIEW || MyNHe < 0) {
        NoDataradioButton->setChecked(true);
    }
    SavepushButton->setEnabled(false);
    Req->hide();
    if (REVIEW && MyNHe > 1) {
        SavepushButton->setText(tr("Review next age"));
        SavepushButton->setEnabled(true);
        SavepushButton->setDefault(true);
    }
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    okButton()->setEnabled(NoDataradioButton->isChecked() && REVIEW);
    if (!RELOAD) {
        for (QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID})
            field->clear();
        ClearParams();
    }
    AgecheckBox->setCheckable(false);
    AgecheckBox->setChecked(false);
    // Units belong to this sheet: it starts from the working file's own.
    setUnits(he_grain::Ppm, he_grain::NccPerGram, false);
    if (ii == 0 && !RELOAD && MyNHe >= 0) {
        alpha_eject = 20.0f;
        showEjection();
        ActEnlineEdit->setText(QStringLiteral("138000"));
        DolineEdit->setText(QStringLiteral("0.005"));
        Alpha = 0;
        apatiteRadioButton->setChecked(true);
        SpherecomboBox->setCurrentIndex(0);
    }
    NHe = 0;
    NoHeAges->setText(RELOAD ? tr("No. of He Ages = ") + QString::number(MyNHe)
                             : tr("No. of He Ages entered = ") + QString::number(NHe));
    eUcheckBox->setCheckable(false);
    eUlineEdit->setEnabled(false);
    okButton()->setEnabled(okButton()->isEnabled() || RELOAD || REVIEW);

    makeFirstConnections();
    RadDamcomboBox->setEnabled(false);
    ZonedcheckBox->setChecked(false);
    ZonedcheckBox->setCheckable(false);
    ZonedcheckBox->setEnabled(false);
    connect(ZonedcheckBox, &QCheckBox::clicked, this, &HeDialog::Zonation);
    // OK and its hint follow the name and place as they are typed: a field
    // typed into and left by a click elsewhere changes no selection.
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID}) {
        connect(field, &QLineEdit::selectionChanged, this, &HeDialog::textChanged);
        connect(field, &QLineEdit::textEdited, this, &HeDialog::textChanged);
    }
    if (TitleDone == 1)
        GetTitle();
    if (SampleID->text().isEmpty() && Xlocation->text().isEmpty() && Ylocation->text().isEmpty()
        && Zlocation->text().isEmpty()) {
        setTabOrder(HeAgelineEdit, SampleID);
        setTabOrder(SampleID, Xlocation);
        setTabOrder(Xlocation, Ylocation);
        setTabOrder(Ylocation, Zlocation);
        setTabOrder(Zlocation, HeAgelineEdit);
    }
    makeLastConnections();
    CANCELLED = OKed = false;
    if (RELOAD) {
        LoadFile();
        textChanged();
        okButton()->setEnabled(true);
    }
    if (!okButton()->isEnabled())
        showHeldBackHint(okButton(), stillToFill());
}

// What a grey OK waits for, as the hint says it.
QString HeDialog::stillToFill() const
{
    return tr("To save the sheet: enter the sample's name and Z and an analysis (its age and error, or U, Th and "
              "He, with its length), or choose \"%1\".")
        .arg(NoDataradioButton->text());
}

// Closing the dialog (in QDialog's destructor, once this sheet's members are
// gone) takes the focus from its fields: nothing of the sheet may answer.
HeDialog::~HeDialog() { detachChildrenFrom(this); }

QPushButton *HeDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void HeDialog::attachValidators()
{
    HeAgelineEdit->setValidator(new QPersonalDoubleValidator(0, OLDEST_TIME_MA, 6, HeAgelineEdit));
    // An age error down to the smallest the run takes, digit for digit, and
    // up to the largest (a negative error marks the analysis resampled).
    HeAgeErrorlineEdit->setValidator(
        new QPersonalDoubleValidator(-OLDEST_TIME_MA, OLDEST_TIME_MA, 6, HeAgeErrorlineEdit));
    for (QLineEdit *field : {UlineEdit, ThlineEdit, SmlineEdit})
        field->setValidator(new QPersonalDoubleValidator(0, MOST_PPM, 20, field));
    HeNcclineEdit->setValidator(
        new QPersonalDoubleValidator(-MOST_HE_NCC_PER_GRAM, MOST_HE_NCC_PER_GRAM, 20, HeNcclineEdit));
    HeLengthlineEdit->setValidator(new QPersonalDoubleValidator(0.1, 1e7, 3, HeLengthlineEdit));
    HeWidthlineEdit->setValidator(new QPersonalDoubleValidator(-1e7, 1e7, 3, HeWidthlineEdit));
    setThicknessRange(0);
    // Diffusivities are small numbers written with their significant digits
    // (the damage models put 6.0714e-5 here): the decimals leave room for them.
    DolineEdit->setValidator(new QPersonalDoubleValidator(SMALLEST_HE_D0_M2_S, LARGEST_HE_D0_M2_S, 16, DolineEdit));
    ActEnlineEdit->setValidator(new QPersonalDoubleValidator(SMALLEST_HE_ACTIVATION_ENERGY_J_MOL,
                                                             LARGEST_HE_ACTIVATION_ENERGY_J_MOL, 2, ActEnlineEdit));
    // A distance the file holds comes back with its digits (18.0123).
    HeEjectlineEdit->setValidator(new QPersonalDoubleValidator(0, 100, 6, HeEjectlineEdit));
    eUlineEdit->setValidator(new QPersonalDoubleValidator(0, LARGEST_EU_VARIATION_PERCENT, 3, eUlineEdit));
    Zlocation->setValidator(new QPersonalDoubleValidator(-LARGEST_ELEVATION_M, LARGEST_ELEVATION_M, 5, Zlocation));
    sheet::acceptOnlyPlaceNumbers(Xlocation, Ylocation);
}

// The first number field holding what the sheet cannot save, named as the
// sheet shows it, with the text and the bound; empty when there is none.
// Empty optional fields are left to the rule that needs them.
QString HeDialog::refusedField() const
{
    const QString place = sheet::placeRefusal(Xlocation, Ylocation, Zlocation);
    if (!place.isEmpty())
        return tr("To save the analysis: %1.").arg(place);
    const std::pair<const QLineEdit *, QString> fields[] = {
        {HeAgelineEdit, tr("He age")},     {HeAgeErrorlineEdit, tr("age error")},
        {UlineEdit, tr("U")},          {ThlineEdit, tr("Th")},            {SmlineEdit, tr("Sm")},
        {HeNcclineEdit, tr("He")},     {HeLengthlineEdit, tr("length")},  {HeWidthlineEdit, tr("width")},
        {HeThicknesslineEdit, tr("thickness")}, {DolineEdit, tr("Do")},  {ActEnlineEdit, tr("Ea")},
        {HeEjectlineEdit, tr("ejection")}};
    const QString ageFault = ageBeyondTheEarth();
    if (!ageFault.isEmpty())
        return tr("To save the analysis: %1").arg(ageFault);
    for (const auto &field : fields)
        if (!field.first->text().isEmpty() && !field.first->hasAcceptableInput()
            && (sectionUsed() || (field.first != HeWidthlineEdit && field.first != HeThicknesslineEdit)))
            return tr("To save the analysis: %1.").arg(numberFieldRefusal(field.first, field.second));
    // A length below 1 is an Ft waiting to become the grain's radius (no
    // dated grain is that short; from 1 on it may be the grain's length).
    const QString ftFault = unsolvedFt();
    if (!ftFault.isEmpty())
        return tr("To save the analysis: %1").arg(ftFault);
    const double length = HeLengthlineEdit->text().toDouble();
    if (length > 0.0 && length < 1.0)
        return tr("To save the analysis: the length \"%1\" is read as the grain's Ft: tick \"%2\" for its radius, "
                  "or enter the length in microns.")
            .arg(HeLengthlineEdit->text(), FttoReqcheckBox->text());
    // Amounts of the whole grain are held to the contents' bound once converted.
    const he_grain::Amounts given = amounts();
    if (given.parentUnit != he_grain::Ppm && given.convertible()) {
        const QLineEdit *parents[3] = {UlineEdit, ThlineEdit, SmlineEdit};
        const char *names[3] = {"U", "Th", "Sm"};
        for (int k = 0; k < 3; ++k)
            if (given.ppm(k) > MOST_PPM)
                return tr("To save the analysis: %1 \"%2\" %3 is %4 ppm of the grain, above %5 ppm.")
                    .arg(QLatin1String(names[k]), parents[k]->text(), UcomboBox->currentText(),
                         QString::number(given.ppm(k), 'g', 6), QString::number(MOST_PPM, 'g', 6));
    }
    // He of the whole grain, or per gram in nmol, is held to the bound of
    // the ncc per gram the file keeps, which its reader takes back.
    if (given.heUnit != he_grain::NccPerGram && given.convertible()
        && std::fabs(given.nccPerGram()) > MOST_HE_NCC_PER_GRAM)
        return tr("To save the analysis: He \"%1\" %2 is %3 ncc/gm, above %4 ncc/gm.")
            .arg(HeNcclineEdit->text(), HecomboBox->currentText(), QString::number(given.nccPerGram(), 'g', 6),
                 QString::number(MOST_HE_NCC_PER_GRAM, 'g', 6));
    return QString();
}

void HeDialog::setThicknessRange(double bottom)
{
    HeThicknesslineEdit->setValidator(new QPersonalDoubleValidator(bottom, 1e7, 3, HeThicknesslineEdit));
}

void HeDialog::makeFirstConnections()
{
    // OK leaves the sheet once its analysis is written: one that cannot be
    // written keeps the sheet open on it, with what was typed.
    disconnect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(okButton(), &QPushButton::clicked, this, [this] {
        if (!writeParams()) {
            comeBackUnsaved();
            return;
        }
        UnsetCancel();
        // An OK that wrote no analysis gives the earlier sheets the name and
        // place typed here, as the way back does.
        carryTitleBack();
        keepRemainingStoredAnalyses();
        // Only "No He Data" leaves with a form open: it gives the form up.
        cancelAwaitedForm();
        accept();
    });
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &HeDialog::SetCancel);
    // Closing the window by its frame counts as Cancel, so the main
    // window's wait for a flag ends.
    connect(this, &QDialog::rejected, this, [this] {
        if (!OKed && !NODATA && !ReturnToPrevious)
            SetCancel();
    });
    connect(RadDamcomboBox, qOverload<int>(&QComboBox::activated), this, &HeDialog::MyRadDam);
    connect(SpherecomboBox, qOverload<int>(&QComboBox::activated), this, &HeDialog::SetGeometry);
    // A geometry set by the sheet (a mineral, a stored analysis) greys the
    // dimensions it does not use as a pick does.
    connect(SpherecomboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &HeDialog::showGeometry);
    connect(UcomboBox, qOverload<int>(&QComboBox::activated), this, &HeDialog::UsetUnits);
    connect(HecomboBox, qOverload<int>(&QComboBox::activated), this, &HeDialog::HesetUnits);
    // However a unit is picked (click, keys, wheel), what the fields hold is
    // read in it from then on, and every value derived from them follows.
    for (QComboBox *units : {UcomboBox, HecomboBox})
        connect(units, qOverload<int>(&QComboBox::currentIndexChanged), this, &HeDialog::unitsChanged);
    connect(FttoReqcheckBox, &QCheckBox::clicked, this, &HeDialog::FttosReq);
    for (QRadioButton *mineral : {apatiteRadioButton, apatiteRadioButton_2, apatiteRadioButton_3, apatiteRadioButton_4})
        connect(mineral, &QRadioButton::clicked, this, &HeDialog::Mineral);
    for (QCheckBox *box : {HeResamplecheckBox, HeResamplecheckBox_1, HeIgnorecheckBox}) {
        box->setCheckable(true);
        box->setChecked(false);
    }
    connect(HeResamplecheckBox_1, &QCheckBox::clicked, this, &HeDialog::Resample1);
    connect(HeResamplecheckBox, &QCheckBox::clicked, this, &HeDialog::Resample);
    connect(HeIgnorecheckBox, &QCheckBox::clicked, this, &HeDialog::Ignore);
    connect(eUcheckBox, &QCheckBox::clicked, this, &HeDialog::eUResample);
}

void HeDialog::makeLastConnections()
{
    connect(AgecheckBox, &QCheckBox::clicked, this, &HeDialog::CheckOnOff);
    for (QLineEdit *field : {HeAgelineEdit, HeAgeErrorlineEdit})
        connect(field, &QLineEdit::selectionChanged, this, &HeDialog::textChanged);
    // A field's new value takes part in the age once the selection moves
    // on; a field being typed in does not start it (typing over a selection
    // changes the selection at the first key).
    for (QLineEdit *field : {HeNcclineEdit, UlineEdit, ThlineEdit, SmlineEdit, HeLengthlineEdit, HeWidthlineEdit,
                             HeThicknesslineEdit})
        connect(field, &QLineEdit::selectionChanged, this, [this, field] {
            if (!halfTyped.contains(field))
                GetHeAge();
        });
    for (QLineEdit *field : {UlineEdit, ThlineEdit, SmlineEdit, HeNcclineEdit})
        connect(field, &QLineEdit::selectionChanged, this, &HeDialog::textChanged);
    // What follows from a field (the age, a length solved from an Ft) is
    // worked out from the value the user leaves in it: the keys on the way
    // ("21" of "21.5") start nothing, and an age worked out from the field's
    // earlier value goes at the first key.
    for (QLineEdit *field : leftFieldsRework()) {
        connect(field, &QLineEdit::textEdited, this, [this, field] { fieldEdited(field); });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { fieldLeft(field); });
        field->installEventFilter(this);
    }
    for (QLineEdit *field : {HeLengthlineEdit, HeWidthlineEdit, HeThicknesslineEdit, DolineEdit, ActEnlineEdit,
                             HeEjectlineEdit})
        connect(field, &QLineEdit::selectionChanged, this, &HeDialog::textChanged);
    connect(ReturnpushButton, &QPushButton::clicked, this, &HeDialog::RetToPrev);
    // An age typed is the user's: the sheet no longer works one out for it.
    connect(HeAgelineEdit, &QLineEdit::textEdited, this, [this] {
        ageFromContents = false;
        switchAgeOff();
    });
    // A length typed replaces one worked out from an Ft; a distance, width,
    // thickness, geometry or mineral changed moves the length of a grain
    // given by its Ft, which keeps that Ft (followSolve).
    connect(HeLengthlineEdit, &QLineEdit::textEdited, this, [this] { Ft_store = -1.0f; });
    // The distance field of a K-Ar/Ar grain holds its J-factor: its title says the value it holds.
    connect(HeEjectlineEdit, &QLineEdit::textChanged, this, [this] {
        if (MyMineral == he_grain::PotassiumBearing)
            label_18->setText(ejectionLabel(MyMineral));
    });
    // Req, mass, Ft and the corrected age follow every field they come from,
    // at each keystroke.
    for (QLineEdit *field : {HeAgelineEdit, HeEjectlineEdit, HeLengthlineEdit, HeWidthlineEdit, HeThicknesslineEdit})
        connect(field, &QLineEdit::textChanged, this, &HeDialog::showGrainQuantities);
    // The hint beside OK follows each keystroke in a number field.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        if (field->validator())
            connect(field, &QLineEdit::textChanged, this, [this] { showHeldBackHint(okButton(), refusedField()); });
    connect(eUcheckBox, &QCheckBox::clicked, this, &HeDialog::GeteUvariation);
    connect(SavepushButton, &QPushButton::clicked, this, [this] {
        if (!writeParams())
            return;
        ClearParams();
        // Analyses stored in the working file are no sample yet: until OK
        // the sheet holds them unsaved, and a quit asks.
        if (!RELOAD || NHe > NHe_RELOAD)
            unsaved_input::markUnsaved(this);
    });
    connect(NoDataradioButton, &QRadioButton::clicked, this, &HeDialog::NoData);
}

// ---- Small slots ----------------------------------------------------------------------------

void HeDialog::SetCancel()
{
    CANCELLED = true;
    OKed = false;
    cancelAwaitedForm();
}

void HeDialog::UnsetCancel()
{
    CANCELLED = false;
    OKed = true;
}

// A geometry pick keeps every dimension typed: an infinite cylinder or slab
// has only its length, so its width and thickness keep their text, greyed,
// for a later geometry that uses them. Req, the mass, Ft and the corrected
// age follow the geometry on show at once.
void HeDialog::SetGeometry(int)
{
    geometryGiven = true;
    showGeometry();
    GetHeAge();
    textChanged();
}

void HeDialog::showGeometry()
{
    const int geometry = SpherecomboBox->currentIndex();
    if (geometry != 3)
        setThicknessRange(0);
    greyUnusedSection();
    label_14->setText(geometry == 1   ? tr("Cylinder radius (microns)")
                      : geometry == 2 ? tr("Slab thickness (microns)")
                                      : tr("length (microns)"));
    label_15->setText(tr("width (microns)"));
    label_20->setText(tr("thickness (microns)"));
    if (geometry > 2 && HeThicknesslineEdit->text().isEmpty() && !HeWidthlineEdit->text().isEmpty()) {
        label_15->setText(tr("diameter (microns)"));
        label_20->clear();
        setThicknessRange(-1e7);
    }
}

// The grain's width and thickness take part for every geometry but the
// infinite cylinder and slab, whatever the mineral.
bool HeDialog::sectionUsed() const
{
    const int geometry = SpherecomboBox->currentIndex();
    return geometry != 1 && geometry != 2;
}

void HeDialog::greyUnusedSection()
{
    const bool section = sectionUsed();
    for (QWidget *widget : std::initializer_list<QWidget *>{HeWidthlineEdit, HeThicknesslineEdit, label_15, label_20})
        widget->setEnabled(section);
}

double HeDialog::widthShown() const
{
    return sectionUsed() ? HeWidthlineEdit->text().toDouble() : 0.0;
}

double HeDialog::thicknessShown() const
{
    return sectionUsed() ? HeThicknesslineEdit->text().toDouble() : 0.0;
}

// The user picked the parents' unit: amounts of the whole grain in moles or
// atoms go with the grain's He in the same kind of unit, and contents in
// ppm with the He unit the user had before (per gram).
void HeDialog::UsetUnits(int)
{
    const int unit = UcomboBox->currentIndex();
    if (unit == he_grain::ParentNmol || unit == he_grain::ParentAtoms)
        moveHeliumUnit(unit == he_grain::ParentNmol ? he_grain::HeNmol : he_grain::HeAtoms, false);
    else if (heUnitBeforeLink >= 0)
        moveHeliumUnit(heUnitBeforeLink, true);
    textChanged();
}

// The He unit follows the parents' pick while the He field is empty. A He
// amount already there is read in the unit shown beside it, as it was
// typed or read: its unit stays the one the user picked, so that no pick of
// another list changes what that number means.
// `back`: the unit goes back to the one the user had before.
void HeDialog::moveHeliumUnit(int heUnit, bool back)
{
    if (back)
        heUnitBeforeLink = -1;
    if (HecomboBox->currentIndex() == heUnit || !HeNcclineEdit->text().isEmpty())
        return;
    if (!back && heUnitBeforeLink < 0)
        heUnitBeforeLink = HecomboBox->currentIndex();
    {
        const QSignalBlocker quiet(HecomboBox);
        HecomboBox->setCurrentIndex(heUnit);
    }
    unitsChanged();
}

void HeDialog::HesetUnits(int)
{
    // The unit the user picks is the He's own from now on.
    heUnitBeforeLink = -1;
    textChanged();
}

// The sheet itself shows amounts in these units (a new sheet, a stored
// analysis, a zoning's means); without rework the fields it has not yet
// shown, a stored analysis before its fields) rework nothing.
void HeDialog::setUnits(int parentUnit, int heUnit, bool rework)
{
    heUnitBeforeLink = -1;
    {
        const QSignalBlocker parentQuiet(UcomboBox), heQuiet(HecomboBox);
        UcomboBox->setCurrentIndex(parentUnit);
        HecomboBox->setCurrentIndex(heUnit);
    }
    if (rework)
        unitsChanged();
    else
        showUnits();
}

void HeDialog::showUnits()
{
    // The bound of a content holds for ppm; a grain's amount in moles or
    // atoms is bounded once it is converted (at saving).
    const double top = UcomboBox->currentIndex() == he_grain::Ppm ? MOST_PPM : 1e30;
    for (QLineEdit *field : {UlineEdit, ThlineEdit, SmlineEdit})
        if (auto *range = qobject_cast<QDoubleValidator *>(const_cast<QValidator *>(field->validator())))
            range->setTop(top);
    UcomboBoxIndex = UcomboBox->currentIndex();
    HecomboBoxIndex = StoreHecomboBoxIndex = HecomboBox->currentIndex();
    label_10->setText(tr("Th (%1)").arg(UcomboBox->currentText()));
    label_21->setText(tr("Sm (%1)").arg(UcomboBox->currentText()));
}

void HeDialog::unitsChanged()
{
    showUnits();
    GetHeAge();
    textChanged();
}

// The box starts not checkable, so that a click's own toggle cannot part
// it from AgeDown; the slot keeps its state. A box that cannot be checked
// would never show its mark, so it becomes checkable here.
void HeDialog::CheckOnOff()
{
    AgeDown = !AgeDown;
    AgecheckBox->setCheckable(true);
    AgecheckBox->setCheckState(AgeDown ? Qt::Checked : Qt::Unchecked);
    if (AgeDown)
        GetHeAge();
}

void HeDialog::Resample()
{
    if (HeResamplecheckBox->isChecked())
        HeResamplecheckBox_1->setChecked(false);
    Hierachical = false;
}

void HeDialog::Resample1()
{
    Hierachical = HeResamplecheckBox_1->isChecked();
    if (Hierachical)
        HeResamplecheckBox->setChecked(false);
}

void HeDialog::Ignore()
{
    MyIgnore = !MyIgnore;
    HeResamplecheckBox->setChecked(false);
    HeResamplecheckBox_1->setChecked(false);
}

void HeDialog::eUResample()
{
    eUpeturb = eUcheckBox->isChecked();
    eUlineEdit->setEnabled(eUpeturb);
    if (!eUpeturb) {
        eUlineEdit->clear();
        eUpercent = 0.0f;
    }
    // The run varies the eU of an analysis it resamples, in place of its age.
    if (eUpeturb)
        markForResampling();
}

// "Resample He age with MCMC" marks the analysis for the run's resampling,
// of its eU or Eb when it asks for one; the error and ignore boxes exclude it.
void HeDialog::markForResampling()
{
    HeResamplecheckBox->setChecked(true);
    HeResamplecheckBox_1->setChecked(false);
    HeIgnorecheckBox->setChecked(false);
    Hierachical = false;
    MyIgnore = false;
}

// A model without the eU variation: the box shows what is written, no
// variation, and cannot be ticked.
void HeDialog::dropEUVariation()
{
    eUcheckBox->setChecked(false);
    eUcheckBox->setCheckable(false);
    eUResample();
    GeteUvariation();
}

// An eU or Eb variation varies only for an analysis marked for resampling,
// and an eU variation needs its percentage: what is missing, else empty.
QString HeDialog::variationHeldBack() const
{
    const bool eU = eUcheckBox->isChecked();
    if (eU && !(eUlineEdit->text().toDouble() > 0))
        return tr("To save the analysis: enter the % variation of its eU, or untick \"Resample eU\".");
    bool g2015 = false;
    const bool eb = damageCode(&g2015) < -3;
    if ((!eU && !eb) || HeResamplecheckBox->isChecked())
        return QString();
    if (eU)
        return tr("To save the analysis: its eU varies by the %1 % entered only when \"Resample He age with "
                  "MCMC\" is ticked (its age then stays as measured). Tick that box, or untick \"Resample eU\".")
            .arg(eUlineEdit->text());
    return tr("To save the analysis: its Eb varies (\"Resample Eb\" of its G2015 model) only when \"Resample He "
              "age with MCMC\" is ticked (its age then stays as measured). Tick that box, or choose the G2015 "
              "model again without \"Resample Eb\".");
}

void HeDialog::GeteUvariation()
{
    eUpeturb = eUcheckBox->isChecked();
    eUlineEdit->setVisible(eUpeturb);
    eUlineEdit->setEnabled(eUpeturb);
    label_23->setFrameStyle(eUpeturb ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame | QFrame::Plain);
    label_23->setText(eUpeturb ? tr("Enter % variation") : QString());
}

// ---- Field bookkeeping -------------------------------------------------------------------------

// "Req = " and the radius cut (not rounded) after two decimals.
void HeDialog::showRadius(double radius)
{
    QString text = QString::number(radius, 'g', 6);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point > 0 && text.size() - point > 3)
        text.chop(text.size() - point - 3);
    FttoReqcheckBox->hide();
    Req->setText(tr("Req = ") + text);
    Req->show();
}

// The distance worked out for the grain goes into the field unless the user
// typed one there.
void HeDialog::showEjection()
{
    proposeText(HeEjectlineEdit, QString::number(alpha_eject, 'f', 2));
}

void HeDialog::textChanged()
{
    greyUnusedSection();
    showGrainQuantities();
    const int geometry = SpherecomboBox->currentIndex();
    if (geometry > 2 && HeThicknesslineEdit->text().isEmpty() && !HeWidthlineEdit->text().isEmpty()) {
        label_15->setText(tr("diameter (microns)"));
        label_20->clear();
    }
    if (!HeThicknesslineEdit->text().isEmpty()) {
        label_15->setText(tr("width (microns)"));
        label_20->setText(tr("thickness (microns)"));
    }

    const auto ok = [](const QLineEdit *field) { return field->hasAcceptableInput(); };
    // A width or thickness the geometry does not use keeps its text, whatever it is.
    const auto okOrEmpty = [this](const QLineEdit *field) {
        return field->text().isEmpty() || field->hasAcceptableInput()
               || (!sectionUsed() && (field == HeWidthlineEdit || field == HeThicknesslineEdit));
    };
    const bool ageOk = ok(HeAgelineEdit) && ok(HeAgeErrorlineEdit);
    const bool lengthOk = ok(HeLengthlineEdit);
    const bool headerOk = !SampleID->text().isEmpty() && ok(Zlocation);
    const QString refused = refusedField();
    showHeldBackHint(okButton(), refused);
    SavepushButton->setToolTip(refused);
    const bool sectionOk = !sectionUsed() || (ok(HeWidthlineEdit) && ok(HeThicknesslineEdit));
    if (ok(UlineEdit) && ok(ThlineEdit) && ok(SmlineEdit) && ok(HeNcclineEdit) && lengthOk && sectionOk) {
        AgecheckBox->setCheckable(true);
        SavepushButton->setEnabled(true);
        RadDamcomboBox->setEnabled(true);
        if (ageOk && (!RELOAD || NHe > NHe_RELOAD))
            NoHeAges->setText(tr("No. of He Ages entered = ") + QString::number(NHe));
    }
    if (ok(UlineEdit) && lengthOk)
        RadDamcomboBox->setEnabled(true);
    // Any value typed makes an analysis that OK saves or holds, never drops.
    if (!analysisBegun())
        return;
    uncheckRadio(NoDataradioButton);
    NoDataradioButton->setCheckable(false);
    // "No He Data" and the minerals share one row of choices: a sheet that
    // opened on "No He Data" ticked none, yet its analysis is saved as a
    // mineral, which shows.
    setMineralButton(MyMineral);

    // An analysis has its age and error, typed or worked out of the
    // contents when it is saved; a damage model also needs U or Th.
    const QString ageHeld = ageHeldBack();
    const bool grainOk = lengthOk && okOrEmpty(HeWidthlineEdit) && okOrEmpty(HeThicknesslineEdit)
                         && ok(DolineEdit) && ok(ActEnlineEdit) && ok(HeEjectlineEdit) && headerOk;
    const bool damageParentsOk = Alpha == 0 || ok(UlineEdit) || ok(ThlineEdit);
    // A grain whose Ft no length gives waits for the user, named.
    const QString unconvertible = unconvertibleAmounts();
    const bool complete = grainOk && ageHeld.isEmpty() && damageParentsOk && unsolvedFt().isEmpty()
                          && unconvertible.isEmpty();
    okButton()->setEnabled(complete);
    if (!complete && refused.isEmpty()) {
        QString why = stillToFill();
        if (grainOk && !ageHeld.isEmpty())
            why = ageHeld;
        else if (grainOk && !unconvertible.isEmpty())
            why = unconvertible;
        else if (grainOk && !damageParentsOk)
            why = tr("To save the analysis: the damage model needs the grain's U or Th.");
        showHeldBackHint(okButton(), why);
    }
    SavepushButton->setEnabled(complete);
    if (complete)
        OKtoWrite = true;
    // A sample holds MaxAnalyses analyses: no further one can be added.
    if (!RELOAD && NHe >= MaxAnalyses)
        SavepushButton->setEnabled(false);

    if (!lengthOk || !okOrEmpty(HeWidthlineEdit) || !okOrEmpty(HeThicknesslineEdit))
        return;
    // Only the first analysis of a sample carries a zoning profile: the file
    // keeps none for the others, so their box stays off.
    const bool zonable = geometry == 0 && NHe == 0;
    ZonedcheckBox->setEnabled(zonable);
    ZonedcheckBox->setCheckable(zonable);
}

// A value of the analysis on show is typed. The distance the sheet offers
// with every analysis does not count; one the user typed does, so that OK
// and the way back name what it still needs rather than drop it.
bool HeDialog::analysisBegun() const
{
    for (const QLineEdit *field : {HeAgelineEdit, HeAgeErrorlineEdit, UlineEdit, ThlineEdit, SmlineEdit, HeNcclineEdit,
                                   HeLengthlineEdit, HeWidthlineEdit, HeThicknesslineEdit})
        if (!field->text().isEmpty())
            return true;
    return typedByUser(HeEjectlineEdit);
}

void HeDialog::GetTitle()
{
    if (!sheet::showSheetTitle({workingFile("MCMCHE.txt"), workingFile("MCMCLENGTHS.txt"),
                                workingFile("MCMCCOUNTS.txt")},
                               SampleID, Xlocation, Ylocation, Zlocation))
        return;
    textChanged();
}

// ---- Ways out -----------------------------------------------------------------------------------

void HeDialog::RetToPrev()
{
    ReturnToPrevious = true;
    if (!writeParams()) {
        comeBackUnsaved();
        return;
    }
    carryTitleBack();
    keepRemainingStoredAnalyses();
}

// The name and place typed here go back with the user even when no analysis
// was written: the earlier sheets' files take them, as an analysis's save
// would give them, else the sheet gone back to would not show them and its
// own save would write over them. This sheet's own file, left by an earlier
// leaving, takes them too: the sheet opens again on its name and place.
void HeDialog::carryTitleBack()
{
    if (NoDataradioButton->isChecked())
        return;
    if (SampleID->text().isEmpty() && Xlocation->text().trimmed().isEmpty() && Ylocation->text().trimmed().isEmpty()
        && Zlocation->text().trimmed().isEmpty())
        return;
    const QString header = sheet::headerText(SampleID->text(), Xlocation->text(), Ylocation->text(), Zlocation->text());
    sheet::carryHeaderToOtherSheets(QString(), header, true);
}

// Leaving the sheet did not write its working file: the sheet is not done,
// so the next sheets never read an old or missing file.
void HeDialog::comeBackUnsaved()
{
    OKed = NODATA = ReturnToPrevious = false;
    unsaved_input::markUnsaved(this);
    sheet::showAgainOnceHandled(this);
    bringAwaitedFormForward();
}

void HeDialog::NoData()
{
    // The sample has no He data: the form of the analysis on show goes too.
    cancelAwaitedForm();
    // The choice shows, and is what the sheet writes, even where the sheet
    // had made the button a plain one (an analysis on show).
    NoDataradioButton->setCheckable(true);
    NoDataradioButton->setChecked(true);
    NHe = -1;
    NODATA = true;
    okButton()->setEnabled(true);
    okButton()->click();
}

// The fields whose value, once left, reworks the age and a length solved
// from an Ft.
QList<QLineEdit *> HeDialog::leftFieldsRework() const
{
    return {HeNcclineEdit, UlineEdit, ThlineEdit, SmlineEdit, HeLengthlineEdit, HeWidthlineEdit, HeThicknesslineEdit,
            HeEjectlineEdit};
}

// Leaving a field being typed in: the focus goes, or Return, Enter, Tab.
bool HeDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && halfTyped.contains(field)) {
        bool leaving = event->type() == QEvent::FocusOut;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            leaving = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
        }
        if (leaving)
            fieldLeft(field);
    }
    return QDialog::eventFilter(watched, event);
}

// A key in a field: an age worked out from the contents and the grain no
// longer belongs to what is shown (the distance plays no part in it).
void HeDialog::fieldEdited(QLineEdit *field)
{
    halfTyped.insert(field);
    if (field != HeEjectlineEdit && ageFromContents && !HeAgelineEdit->text().isEmpty())
        clearComputedAge();
}

void HeDialog::fieldLeft(QLineEdit *field)
{
    if (!halfTyped.remove(field))
        return;
    GetHeAge();
    textChanged();
}

// Keys are kept from the dialog's own handling: Escape does not close the
// sheet and Return does not press a button.
void HeDialog::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void HeDialog::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
