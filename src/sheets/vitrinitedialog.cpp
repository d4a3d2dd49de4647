// The vitrinite sheet window: construction, the observation and coefficient
// fields, the switch between the built-in kinetic models, and the paste into
// the kinetic table.

#include "vitrinitedialog.h"
#include <QAbstractItemDelegate>
#include "ok_hint.h"
#include "linked_fields.h"
#include "unsaved_input.h"
#include "form_text_fit.h"
#include "input_limits.h"

#include "cell.h"
#include "personal_validators.h"
#include "sheet_table.h"
#include "shell_globals.h"
#include "user_prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>

namespace {

// Stoichiometric factors of the two built-in models, one per reaction; the
// reactions share their activation energies, 34 to 72 kcal/mol in steps of 2.
const double EasyRo_F[VitriniteDialog::MaxReactions] = {
    0.03, 0.03, 0.04, 0.04, 0.05, 0.05, 0.06, 0.04, 0.04, 0.07,
    0.06, 0.06, 0.06, 0.05, 0.05, 0.04, 0.03, 0.02, 0.02, 0.01};
const double HaskelRo_F[VitriniteDialog::MaxReactions] = {
    0.004722674899586, 0.020843962651278, 0.039100639954538, 0.057154557079919, 0.024272539807153,
    0.038363674768777, 0.027065654059142, 0.021758933500188, 0.03012560180604,  0.010844150629536,
    0.048753676223264, 0.150184896262318, 0.094717433706657, 0.083585605156928, 0.063982869575166,
    0.059895338767867, 0.030068402735421, 0.014041142372199, 0.040225760469645, 0.007363201014068};
const double KjPerKcal = 4.184;

// The window of a typed a that selects a built-in model.
bool namesBasinRo(double a) { return a > -1.39 && a < -1.37; }
bool namesEasyRo(double a) { return a > -1.601 && a < -1.599; }

} // namespace

VitriniteDialog::VitriniteDialog(QWidget *parent, int TitleDone, bool RELOAD)
    : DataSheet(parent)
{
    setupUi(this);
    fitFormToText(this);
    setTable(VRTableWidget);
    reserveOkHint(okButton());
    commasToPoints = true;
    // The table never re-sorts itself (the sheet writes its kinetic rows
    // cell by cell, and a row would move between two of its cells): a
    // header click sorts the reactions by that column, whole rows moving.
    VRTableWidget->setSortingEnabled(false);
    sortOnHeaderClicks(TableColumns, MaxReactions);

    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID, VR_lineEdit, ERR_lineEdit})
        field->clear();
    if (TitleDone == 1)
        GetTitle();
    if (SampleID->text().isEmpty() && Xlocation->text().isEmpty() && Ylocation->text().isEmpty()
        && Zlocation->text().isEmpty()) {
        setTabOrder(VRTableWidget, SampleID);
        setTabOrder(SampleID, Xlocation);
        setTabOrder(Xlocation, Ylocation);
        setTabOrder(Ylocation, Zlocation);
        setTabOrder(Zlocation, VRTableWidget);
    }
    VR_F_checkBox->setCheckable(true);
    FreqFactcheckBox->setCheckable(true);

    VR_lineEdit->setValidator(new QPersonalDoubleValidator(-100, 100, 3, VR_lineEdit));
    ERR_lineEdit->setValidator(new QPersonalDoubleValidator(-100, 100, 3, ERR_lineEdit));
    a_lineEdit->setValidator(new QPersonalDoubleValidator(-101, 100, 6, a_lineEdit));
    b_lineEdit->setValidator(new QPersonalDoubleValidator(-100, 100, 6, b_lineEdit));
    c_lineEdit->setValidator(new QPersonalDoubleValidator(-1e10, 1e10, 6, c_lineEdit));
    d_lineEdit->setValidator(new QPersonalDoubleValidator(-1e10, 1e10, 6, d_lineEdit));
    Zlocation->setValidator(new QPersonalDoubleValidator(-LARGEST_ELEVATION_M, LARGEST_ELEVATION_M, 5, Zlocation));
    sheet::acceptOnlyPlaceNumbers(Xlocation, Ylocation);

    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    okButton()->setEnabled(false);
    VR_F_checkBox->setChecked(false);
    FreqFactcheckBox->setChecked(false);
    VRResamplecheckBox->setCheckable(true);
    VRResamplecheckBox_1->setCheckable(true);
    VRResamplecheckBox->setChecked(false);
    VRResamplecheckBox_1->setChecked(false);
    makeConnections();

    fillKineticTable();
    // The frequency factors are long numbers: their column shows them whole.
    VRTableWidget->resizeColumnToContents(2);
    a_lineEdit->setText(QString::number(a, 'f', 2));
    b_lineEdit->setText(QString::number(b, 'f', 2));
    c_lineEdit->setText(QString::number(c, 'f', 2));
    d_lineEdit->setText(QString::number(d, 'f', 2));
    showCoefficientsInUse();

    if (RELOAD)
        LoadFile();
    // A sheet read back without a value is "No Vitrinite Data", which OK
    // saves as such; one read with a value is held as typed values are, and
    // the hint says why only while OK is held.
    if (RELOAD && N_VR == 0) {
        NoDataradioButton->setChecked(true);
        holdBack(okButton(), QString());
    } else {
        checkOk();
    }
    ModelA = a_lineEdit->text();
}

VitriniteDialog::~VitriniteDialog() = default;

QPushButton *VitriniteDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void VitriniteDialog::makeConnections()
{
    connect(ReturnpushButton, &QPushButton::clicked, this, &VitriniteDialog::RetToPrev);
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID})
        connect(field, &QLineEdit::selectionChanged, this, &VitriniteDialog::textChanged);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &VitriniteDialog::SetCancel);
    connect(okButton(), &QPushButton::clicked, this, &VitriniteDialog::UnsetCancel);
    connect(okButton(), &QPushButton::clicked, this, &VitriniteDialog::saveOnLeaving);
    connect(CalibratecheckBox, &QCheckBox::clicked, this, &VitriniteDialog::SetCalibrate);
    // Closing the window by its frame or Escape counts as Cancel, so the
    // main window's wait for a flag ends.
    connect(this, &QDialog::rejected, this, [this] {
        if (!OKed && !NODATA && !ReturnToPrevious)
            SetCancel();
    });
    connect(VR_F_checkBox, &QCheckBox::clicked, this, &VitriniteDialog::VR_F);
    // An a or b the user types is the relation the sample takes: it ticks
    // "VR = exp(a + bF)", else the file would hold the model's a and b in
    // place of what the sheet shows.
    for (QLineEdit *field : {a_lineEdit, b_lineEdit})
        connect(field, &QLineEdit::textEdited, this, [this] { VR_F_checkBox->setChecked(true); });
    connect(FreqFactcheckBox, &QCheckBox::clicked, this, &VitriniteDialog::FreqFact);
    // The frequency factors worked out from c and d follow them as typed.
    for (QLineEdit *field : {c_lineEdit, d_lineEdit})
        connect(field, &QLineEdit::textChanged, this, &VitriniteDialog::UpdateFF);
    connect(ERR_lineEdit, &QLineEdit::selectionChanged, this, &VitriniteDialog::VRIN);
    connect(VR_lineEdit, &QLineEdit::selectionChanged, this, &VitriniteDialog::VRIN);
    connect(VR_lineEdit, &QLineEdit::selectionChanged, this, &VitriniteDialog::MytextChanged);
    connect(ERR_lineEdit, &QLineEdit::selectionChanged, this, &VitriniteDialog::MytextChanged);
    connect(a_lineEdit, &QLineEdit::editingFinished, this, &VitriniteDialog::MytextChanged);
    connect(VRfileradioButton, &QRadioButton::clicked, this, &VitriniteDialog::VRfiles);
    connect(NoDataradioButton, &QRadioButton::clicked, this, &VitriniteDialog::NoData);
    connect(VRResamplecheckBox_1, &QCheckBox::clicked, this, &VitriniteDialog::Resample1);
    connect(VRResamplecheckBox, &QCheckBox::clicked, this, &VitriniteDialog::Resample);
    // OK follows what the fields hold as the user types or pastes, not only
    // when a field's selection changes.
    for (QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID, VR_lineEdit, ERR_lineEdit, a_lineEdit,
                             b_lineEdit, c_lineEdit, d_lineEdit})
        connect(field, &QLineEdit::textChanged, this, &VitriniteDialog::checkOk);
    // Typed reactions feed the frequency factors computed from c and d.
    connect(VRTableWidget, &QTableWidget::cellChanged, this, &VitriniteDialog::InACell);
    // Only the user's edit commits a cell editor's text.
    connect(VRTableWidget->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &VitriniteDialog::reactionsEntered);
    // A deleted cell sends no cell change, only the model's: OK and its
    // hint follow it too.
    connect(VRTableWidget->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        if (!sheet::cellAt(VRTableWidget, topLeft.row(), topLeft.column()))
            checkOk();
    });
}

void VitriniteDialog::setKineticColumn(int column, const double *values, char format, int decimals)
{
    for (int r = 0; r < N_Ea && r < MaxReactions; ++r)
        setFormula(r, column, QString::number(values[r], format, decimals));
}

void VitriniteDialog::fillKineticTable()
{
    for (int r = 0; r < N_Ea; ++r) {
        E[r] = (34 + 2 * r) * KjPerKcal;
        F[r] = EasyRo_F[r];
        A[r] = Astd_ref;
    }
    setKineticColumn(0, E, 'f', 4);
    setKineticColumn(1, F, 'f', 3);
    setKineticColumn(2, A, 'e', 3);
}

// ---- Small slots ------------------------------------------------------------------------

void VitriniteDialog::SetCancel()
{
    CANCELLED = true;
    OKed = false;
}

void VitriniteDialog::UnsetCancel()
{
    CANCELLED = false;
    OKed = true;
}

void VitriniteDialog::RetToPrev()
{
    // A reflectance without its error (or an error alone) is no value the
    // sheet can take.
    QStringList typed;
    if (!NoDataradioButton->isChecked() && VR_lineEdit->text().trimmed().isEmpty() != ERR_lineEdit->text().trimmed().isEmpty()
        && unsaved_input::holdsUnsavedInput(this)) {
        if (!VR_lineEdit->text().trimmed().isEmpty()) typed << tr("VR %1").arg(VR_lineEdit->text());
        if (!ERR_lineEdit->text().trimmed().isEmpty()) typed << tr("error %1").arg(ERR_lineEdit->text());
    }
    // The kinetics and the boxes are written with a whole observation only:
    // typed or ticked without one (no VR, or a VR without its error), the
    // way back would drop them unasked.
    const bool observationWhole = !VR_lineEdit->text().trimmed().isEmpty() && !ERR_lineEdit->text().trimmed().isEmpty();
    if (!NoDataradioButton->isChecked() && !observationWhole) {
        for (const QLineEdit *field : {a_lineEdit, b_lineEdit, c_lineEdit, d_lineEdit})
            if (typedByUser(field))
                typed << QStringLiteral("%1 %2").arg(field->objectName().left(1), field->text());
        if (ReactionsTyped)
            typed << tr("the reactions typed in the kinetic table");
        for (const QCheckBox *box :
             {CalibratecheckBox, VRResamplecheckBox, VRResamplecheckBox_1, VR_F_checkBox, FreqFactcheckBox})
            if (box->isChecked())
                typed << tr("\"%1\" ticked").arg(box->text());
        if (!typed.isEmpty())
            typed.last() += tr(" (no VR value to go with them)");
    } else if (!NoDataradioButton->isChecked() && relationWithoutCoefficients()) {
        typed << tr("\"%1\" ticked with c and d 0").arg(FreqFactcheckBox->text());
    }
    if (!sheet::mayLeaveIncomplete(this, ReturnpushButton->text(), typed))
        return;
    ReturnToPrevious = true;
    saveOnLeaving();
}

void VitriniteDialog::saveOnLeaving()
{
    if (writeFile()) {
        if (ReturnToPrevious)
            leaveByWayBack();
        return;
    }
    OKed = NODATA = ReturnToPrevious = false;
    comeBackUnsaved();
}

void VitriniteDialog::SetCalibrate()
{
    Calibrate = !Calibrate;
}

void VitriniteDialog::Resample()
{
    if (VRResamplecheckBox->isChecked()) {
        VRResamplecheckBox_1->setChecked(false);
        Hierachical = false;
    }
}

void VitriniteDialog::Resample1()
{
    if (VRResamplecheckBox_1->isChecked()) {
        VRResamplecheckBox->setChecked(false);
        Hierachical = true;
    }
}

// Unticked, the file holds the model's own a and b: the fields show them, the
// a and b typed set aside; ticked again, those come back. Neither names a
// model: the kinetic table stays as it is.
void VitriniteDialog::VR_F()
{
    QLineEdit *fields[] = {a_lineEdit, b_lineEdit};
    KeptCoefficient *kept[] = {&keptA, &keptB};
    const QString models[] = {QString::number(a, 'f', 2), QString::number(b, 'f', 2)};
    const bool own = VR_F_checkBox->isChecked();
    if (!own && !typedRelationKept) {
        if (fields[0]->text() == models[0] && fields[1]->text() == models[1])
            return;
        typedRelationKept = true;
        for (int i = 0; i < 2; ++i) {
            *kept[i] = keptFrom(fields[i]);
            if (i == 0)
                ModelA = models[i];  // shown, not typed: no model is chosen by it
            fields[i]->setText(models[i]);
        }
    } else if (own && typedRelationKept) {
        typedRelationKept = false;
        ModelA = kept[0]->text;
        for (int i = 0; i < 2; ++i)
            giveBack(fields[i], *kept[i]);
    } else {
        return;
    }
    checkOk();
}

void VitriniteDialog::NoData()
{
    N_VR = 0;
    NODATA = true;
    okButton()->setEnabled(true);
    okButton()->click();
}

void VitriniteDialog::InACell(int row, int column)
{
    if (sheet::pointTypedDecimalComma(VRTableWidget, row, column, reactionColumns()))
        return;
    checkOk();
    const QTableWidgetItem *item = VRTableWidget->item(row, column);
    if (!item || item->text().isEmpty() || row < 0 || row >= MaxReactions)
        return;
    const double value = item->text().toDouble();
    switch (column) {
    case 0:
        E[row] = value;
        if (row >= N_Ea1)
            ++N_Ea1;
        UpdateFF();
        break;
    case 1: F[row] = value; break;
    case 2: A[row] = value; break;
    default: break;
    }
}

// ---- Fields and the kinetic model --------------------------------------------------------

// The first field typed wrong, named as the sheet shows it, with the text and
// the bound; empty when there is none.
QString VitriniteDialog::refusedField() const
{
    QString refused = sheet::placeRefusal(Xlocation, Ylocation, Zlocation);
    if (refused.isEmpty())
        refused = firstFieldRefusal({{VR_lineEdit, label->text()},
                                     {ERR_lineEdit, label_2->text()},
                                     {a_lineEdit, label_11->text()},
                                     {b_lineEdit, label_10->text()},
                                     {c_lineEdit, label_3->text()},
                                     {d_lineEdit, label_9->text()}},
                                    true);
    if (refused.isEmpty() && !NoDataradioButton->isChecked())
        refused = derivedFactorRefusal();
    if (refused.isEmpty() && !NoDataradioButton->isChecked())
        refused = reactionRecords().refusal;
    return refusalFor(tr("To save the sheet"), refused);
}

void VitriniteDialog::checkOk()
{
    const QString refused = refusedField();
    okButton()->setEnabled(fieldsAcceptable());
    showHeldBackHint(okButton(), refused.isEmpty() && !okButton()->isEnabled() ? stillToFill() : refused);
}

// The first field still empty that OK waits for, named as the sheet shows it.
QString VitriniteDialog::stillToFill() const
{
    const std::pair<const QLineEdit *, QString> fields[] = {
        {VR_lineEdit, label->text()}, {ERR_lineEdit, label_2->text()}, {a_lineEdit, label_11->text()},
        {b_lineEdit, label_10->text()}, {c_lineEdit, label_3->text()}, {d_lineEdit, label_9->text()},
        {SampleID, tr("the sample name")}, {Xlocation, tr("X")}, {Ylocation, tr("Y")}, {Zlocation, tr("Z")}};
    for (const auto &field : fields)
        if (field.first->text().isEmpty())
            return tr("To save the sheet: enter %1.").arg(field.second);
    return relationHeldBack();
}

bool VitriniteDialog::fieldsAcceptable() const
{
    if (!refusedField().isEmpty())
        return false;
    for (const QLineEdit *field : {VR_lineEdit, ERR_lineEdit, a_lineEdit, b_lineEdit, c_lineEdit, d_lineEdit})
        if (!field->hasAcceptableInput())
            return false;
    for (const QLineEdit *field : {Xlocation, Ylocation, Zlocation, SampleID})
        if (field->text().isEmpty())
            return false;
    return relationHeldBack().isEmpty();
}

// Entering an observation or a reaction takes back "No Vitrinite Data",
// else what is typed would be left out of the file unasked; the pair of
// radio buttons then shows neither.
void VitriniteDialog::takeBackNoData()
{
    if (!NoDataradioButton->isChecked())
        return;
    NoDataradioButton->setAutoExclusive(false);
    NoDataradioButton->setChecked(false);
    NoDataradioButton->setAutoExclusive(true);
}

void VitriniteDialog::reactionsEntered()
{
    ReactionsTyped = true;
    takeBackNoData();
}

void VitriniteDialog::cleanFieldsAndCheckOk(bool fromObservation)
{
    // A typed decimal comma stays as typed and is refused with the hint, as in
    // every number field; only pasted and imported text has its commas read
    // as points.
    if (fromObservation)
        takeBackNoData();
    checkOk();
    // Only a new a names a model: a change of any other field leaves the
    // coefficients typed for the model as they are.
    if (a_lineEdit->text() == ModelA)
        return;
    ModelA = a_lineEdit->text();
    const double typedA = ModelA.toDouble();
    if (namesBasinRo(typedA)) {
        Haskel2Easy = false;
        HaskelSwitch();
    } else if (namesEasyRo(typedA)) {
        Haskel2Easy = true;
        HaskelSwitch();
    }
    ModelA = a_lineEdit->text();
}

void VitriniteDialog::MytextChanged()
{
    cleanFieldsAndCheckOk(true);
}

void VitriniteDialog::textChanged()
{
    cleanFieldsAndCheckOk(false);
}

void VitriniteDialog::HaskelSwitch()
{
    const double *factors = Haskel2Easy ? EasyRo_F : HaskelRo_F;
    // A relation ticked keeps the c and d typed for it: the model's own (0)
    // would give it up unasked.
    const bool relationKept = FreqFactcheckBox->isChecked();
    if (Haskel2Easy) {
        Astd_ref = Astd;
        a_lineEdit->setText(QString::number(a, 'f', 2));
        b_lineEdit->setText(QString::number(b, 'f', 2));
        if (!relationKept) {
            c_lineEdit->setText(QString::number(c, 'f', 2));
            d_lineEdit->setText(QString::number(d, 'f', 2));
        }
    } else {
        Astd_ref = Astdhaskel;
        a_lineEdit->setText(QString::number(aHaskel, 'f', 4));
        b_lineEdit->setText(QString::number(bHaskel, 'f', 2));
        if (!relationKept) {
            c_lineEdit->setText(QString::number(cHaskel, 'f', 2));
            d_lineEdit->setText(QString::number(dHaskel, 'f', 2));
        }
    }
    for (int r = 0; r < N_Ea && r < MaxReactions; ++r) {
        A[r] = Astd_ref;
        F[r] = factors[r];
    }
    // Frequency factors worked out from c and d stay on show: the model's
    // go aside with the ones kept, and come back with them.
    if (derivedFactorsShown) {
        for (int r = 0; r < N_Ea && r < keptFactors.size(); ++r)
            keptFactors[r] = QString::number(A[r], 'e', 3);
    } else {
        setKineticColumn(2, A, 'e', 3);
    }
    setKineticColumn(1, F, 'f', 3);
    Haskel2Easy = !Haskel2Easy;
    No_A = TableColumns;
}

void VitriniteDialog::FreqFact()
{
    FreqFactMod = FreqFactcheckBox->isChecked();
    showCoefficientsInUse();
    UpdateFF();
    checkOk();
}

void VitriniteDialog::UpdateFF()
{
    showFrequencyFactorsInUse();
}

// ---- Frequency factors from c and d ---------------------------------------------------------

bool VitriniteDialog::frequencyFactorsDerived() const
{
    return FreqFactcheckBox->isChecked() && (linkedValue(c_lineEdit) != 0.0 || linkedValue(d_lineEdit) != 0.0);
}

bool VitriniteDialog::relationWithoutCoefficients() const
{
    return FreqFactcheckBox->isChecked() && !frequencyFactorsDerived();
}

QString VitriniteDialog::relationHeldBack() const
{
    if (!relationWithoutCoefficients())
        return QString();
    return tr("To save the sheet: enter c or d, or untick \"%1\".").arg(FreqFactcheckBox->text());
}

namespace {

// exp(c + d E) for an activation energy the cell shows; false for a cell
// without a number.
bool derivedFactor(const QString &energy, double c, double d, double *factor)
{
    double e = 0;
    if (!sheet::readNumber(energy, &e))
        return false;
    *factor = std::exp(c + d * e);
    return true;
}

} // namespace

QString VitriniteDialog::derivedFactorRefusal() const
{
    if (!frequencyFactorsDerived())
        return QString();
    for (int r = 0; r < MaxReactions; ++r) {
        double factor = 0;
        if (derivedFactor(text(r, 0), linkedValue(c_lineEdit), linkedValue(d_lineEdit), &factor)
            && !(factor <= LARGEST_STORED_VALUE))
            return tr("c %1 and d %2 give reaction %3 a frequency factor past %4 /m.y.")
                .arg(c_lineEdit->text(), d_lineEdit->text())
                .arg(r + 1)
                .arg(LARGEST_STORED_VALUE, 0, 'g', 3);
    }
    return QString();
}

void VitriniteDialog::greyFrequencyFactor(int row, bool derived)
{
    QTableWidgetItem *item = VRTableWidget->item(row, 2);
    if (!item)
        return;
    const Qt::ItemFlags editable = item->flags() | Qt::ItemIsEditable;
    item->setFlags(derived ? editable & ~Qt::ItemIsEditable : editable);
    item->setForeground(derived ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush());
}

void VitriniteDialog::showFrequencyFactorsInUse()
{
    if (derivationHeld)
        return;
    if (!frequencyFactorsDerived()) {
        giveBackKeptFrequencyFactors();
        return;
    }
    if (!derivedFactorsShown) {
        keptFactors.clear();
        for (int r = 0; r < MaxReactions; ++r)
            keptFactors << formula(r, 2);
        derivedFactorsShown = true;
    }
    const double cValue = linkedValue(c_lineEdit), dValue = linkedValue(d_lineEdit);
    for (int r = 0; r < MaxReactions; ++r) {
        double factor = 0;
        const QString shown = derivedFactor(text(r, 0), cValue, dValue, &factor)
                                  ? QString::number(factor, 'e', 3) : QString();
        // Only a changed text is written: the table hears of no change
        // that is none.
        if (formula(r, 2) != shown || !cell(r, 2))
            setFormula(r, 2, shown);
        greyFrequencyFactor(r, true);
    }
    No_A = TableColumns;
}

void VitriniteDialog::giveBackKeptFrequencyFactors()
{
    if (!derivedFactorsShown)
        return;
    derivedFactorsShown = false;
    for (int r = 0; r < MaxReactions; ++r) {
        if (formula(r, 2) != keptFactors.value(r))
            setFormula(r, 2, keptFactors.value(r));
        greyFrequencyFactor(r, false);
    }
    keptFactors.clear();
}

VitriniteDialog::KeptCoefficient VitriniteDialog::keptFrom(const QLineEdit *field)
{
    return {field->text(), typedByUser(field)};
}

void VitriniteDialog::giveBack(QLineEdit *field, const KeptCoefficient &kept)
{
    field->setText(kept.text);
    field->setModified(kept.typed);
}

void VitriniteDialog::showCoefficientsInUse()
{
    const bool used = FreqFactcheckBox->isChecked();
    QLineEdit *fields[] = {c_lineEdit, d_lineEdit};
    KeptCoefficient *kept[] = {&keptC, &keptD};
    if (!used && !coefficientsKept) {
        coefficientsKept = true;
        for (int i = 0; i < 2; ++i) {
            *kept[i] = keptFrom(fields[i]);
            // A field already at 0 keeps its text (a file read back is
            // written as it was).
            if (linkedValue(fields[i]) != 0.0 || !fields[i]->hasAcceptableInput())
                fields[i]->setText(QStringLiteral("0.0"));
        }
    } else if (used && coefficientsKept) {
        coefficientsKept = false;
        for (int i = 0; i < 2; ++i)
            giveBack(fields[i], *kept[i]);
    }
    for (QLineEdit *field : fields)
        field->setEnabled(used);
}

void VitriniteDialog::VRIN()
{
    if (!VR_lineEdit->text().isEmpty() && !ERR_lineEdit->text().isEmpty()) {
        VRin = true;
        N_VR = 1;
        VRObs = VR_lineEdit->text().toFloat();
        VRerr = ERR_lineEdit->text().toFloat();
    }
    // A reaction is a row with an activation energy; the rows that have one
    // are counted. A row with other values and no energy is refused at OK,
    // never cleared: what was typed stays.
    N_Ea = reactionRows().size();
}

// ---- Paste -----------------------------------------------------------------------------------

// The per-reaction values the frequency factors follow, from the cells of
// the rows pasted or sorted.
void VitriniteDialog::takePastedValues(int top, int rows)
{
    double *values[TableColumns] = {E, F, A};
    for (int r = top; r < top + rows && r < MaxReactions; ++r)
        for (int column = 0; column < TableColumns; ++column)
            if (!formula(r, column).isEmpty())
                values[column][r] = text(r, column).toDouble();
}

void VitriniteDialog::Mypaste()
{
    const QTableWidgetSelectionRange range = selectedRange();
    if (range.rowCount() == 0)
        return;
    const QVector<QStringList> block = sheet::pastedFields(QApplication::clipboard()->text());
    if (block.isEmpty())
        return;
    const int top = range.topRow();
    const int rows = block.size();
    const int width = sheet::pastedWidth(block);
    if (!pasteAreaFits(range, rows, width))
        return;
    RowCount = top + rows;
    ColumnCount = std::max(width, range.rightColumn() + 1);
    // Frequency factors pasted where the sheet works them out from c and d
    // go aside with the ones kept there.
    giveBackKeptFrequencyFactors();
    derivationHeld = true;
    // The kinetic table holds MaxReactions rows; lines below it are not pasted.
    const int fitting = std::min(rows, MaxReactions - top);
    if (fitting < rows)
        prompts().information(this, QStringLiteral("Spreadsheet"),
                              tr("The kinetic table holds %1 reactions: the last %2 pasted line(s) are left out.")
                                  .arg(MaxReactions)
                                  .arg(rows - fitting));
    sheet::placePastedFields(VRTableWidget, block, top, range.leftColumn(), TableColumns, MaxReactions,
                             [this](int row, int column, const QString &entry) { setFormula(row, column, entry); });
    reactionsEntered();
    takePastedValues(top, fitting);
    VRin = true;
    N_Ea = reactionRows().size();
    No_A = std::max<int>(ColumnCount, No_A);
    derivationHeld = false;
    UpdateFF();
    somethingChanged();
    checkOk();
}

// The frequency factors kept aside move with their rows too: they are put
// back before the sort and set aside again after it.
void VitriniteDialog::rowsToBeSorted()
{
    giveBackKeptFrequencyFactors();
    derivationHeld = true;
}

// The reactions' values follow their rows.
void VitriniteDialog::rowsSorted()
{
    derivationHeld = false;
    UpdateFF();
    takePastedValues(0, MaxReactions);
    N_Ea = reactionRows().size();
    checkOk();
}

// A frequency factor worked out from c and d, deleted, is worked out again.
void VitriniteDialog::del()
{
    DataSheet::del();
    UpdateFF();
}

void VitriniteDialog::clear()
{
    resetTable(N_Ea, No_A);
}
