#include "heg2015dialog.h"
#include "form_text_fit.h"

#include "input_limits.h"
#include "linked_fields.h"
#include "ok_hint.h"
#include "personal_validators.h"
#include "sheet_table.h"
#include "unsaved_input.h"

#include <QPushButton>

#include <cstdlib>
#include <iterator>

namespace {

using sheet::general;

struct AnnealingModel
{
    double c1, c2, c3;
    bool threeCoefficients;
};

// Coefficients of the models that anneal the damage, by annealG2015 - 1.
const AnnealingModel AnnealingModels[3] = {
    {13, 0.225, -5451, true},        // Gautheron et al. 2009
    {0.83, 0.0, 0.0, false},         // Ketcham et al. (2007): rmr0 alone
    {-4.87, 0.000168, -28.12, true}, // Laslett et al. (1987)
};

// The damage and annealing parameters are written as typed, with as many
// decimals as typed; only a number the run keeps is taken.
constexpr int kAnyDecimals = 1000;

} // namespace

HeG2015Dialog::HeG2015Dialog(QWidget *parent, QString Req)
    : QDialog(parent)
{
    setupUi(this);
    fitFormToText(this);
    for (QWidget *w : {static_cast<QWidget *>(ReSampleEbMinlineEdit), static_cast<QWidget *>(ReSampleEbMaxlineEdit),
                       static_cast<QWidget *>(label_16), static_cast<QWidget *>(label_17)})
        w->hide();
    DxlineEdit->setText(general(3e-7));
    ExlineEdit->setText(general(100000));
    for (QLineEdit *unused : {DylineEdit, DzlineEdit, EylineEdit, EzlineEdit}) {
        unused->clear();
        unused->setEnabled(false);
    }
    RactlineEdit->setText(Req);
    clineEdit->setText(general(2.4e-7));
    EblineEdit->setText(general(30));
    SetAnnealingModel(0);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    connect(AnnealcomboBox, qOverload<int>(&QComboBox::activated), this, &HeG2015Dialog::SetAnnealingModel);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &HeG2015Dialog::UnsetCancel);
    connect(ReSampleEbcheckBox, &QCheckBox::clicked, this, &HeG2015Dialog::SetEbVary);
    for (QLineEdit *field : {clineEdit, C1lineEdit, C2lineEdit, C3lineEdit})
        field->setValidator(
            new QPersonalDoubleValidator(-LARGEST_STORED_VALUE, LARGEST_STORED_VALUE, kAnyDecimals, field));
    // Eb and its range are trapping energies; Dx and Ex become the analysis's
    // D0 and Ea on the sheet, and hold the sheet's bounds.
    for (QLineEdit *field : {EblineEdit, ReSampleEbMinlineEdit, ReSampleEbMaxlineEdit})
        field->setValidator(new QPersonalDoubleValidator(0, LARGEST_TRAPPING_ENERGY_KJ_MOL, kAnyDecimals, field));
    DxlineEdit->setValidator(
        new QPersonalDoubleValidator(SMALLEST_HE_D0_M2_S, LARGEST_HE_D0_M2_S, 16, DxlineEdit));
    ExlineEdit->setValidator(new QPersonalDoubleValidator(SMALLEST_HE_ACTIVATION_ENERGY_J_MOL,
                                                          LARGEST_HE_ACTIVATION_ENERGY_J_MOL, 2, ExlineEdit));
    for (QLineEdit *field : {DxlineEdit, ExlineEdit, clineEdit, EblineEdit, C1lineEdit, C2lineEdit, C3lineEdit,
                             ReSampleEbMinlineEdit, ReSampleEbMaxlineEdit})
        connect(field, &QLineEdit::textChanged, this, &HeG2015Dialog::updateOkButton);
    connect(ReSampleEbcheckBox, &QCheckBox::toggled, this, &HeG2015Dialog::updateOkButton);
    updateOkButton();
    // Escape or the window's close button count as Cancel, so the helium
    // sheet's wait for a flag ends.
    connect(this, &QDialog::rejected, this, [this] {
        if (!OKed)
            SetCancel();
    });
    // What is typed here is the dialog's own until OK hands it to the sheet:
    // a quit meanwhile names this dialog.
    unsaved_input::watch(this);
}

void HeG2015Dialog::SetAnnealingModel(int)
{
    annealG2015 = AnnealcomboBox->currentIndex() + 1;
    const AnnealingModel &model = AnnealingModels[annealG2015 - 1];
    label_15->setText(model.threeCoefficients ? tr("c1") : tr("rmr0"));
    label_14->setText(model.threeCoefficients ? tr("c2") : QString());
    label_13->setText(model.threeCoefficients ? tr("c3") : QString());
    C1lineEdit->setText(general(model.c1));
    C2lineEdit->setText(model.threeCoefficients ? general(model.c2) : QStringLiteral("0.0"));
    C3lineEdit->setText(model.threeCoefficients ? general(model.c3) : QStringLiteral("0.0"));
    C2lineEdit->setEnabled(model.threeCoefficients);
    C3lineEdit->setEnabled(model.threeCoefficients);
}

void HeG2015Dialog::showGiven(const QString &line, int code, const QString &dx, const QString &ex)
{
    const int model = std::abs(code) - 4;
    if (model < 0 || model >= AnnealcomboBox->count())
        return;
    AnnealcomboBox->setCurrentIndex(model);
    SetAnnealingModel(model);
    const QStringList values = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QLineEdit *const fields[] = {clineEdit, EblineEdit, C1lineEdit, C2lineEdit, C3lineEdit,
                                 ReSampleEbMinlineEdit, ReSampleEbMaxlineEdit};
    for (int i = 0; i < values.size() && i < int(std::size(fields)); ++i)
        fields[i]->setText(values[i]);
    if ((code < 0) != ReSampleEbcheckBox->isChecked()) {
        ReSampleEbcheckBox->setChecked(code < 0);
        SetEbVary();
    }
    DxlineEdit->setText(dx);
    ExlineEdit->setText(ex);
}

QString HeG2015Dialog::refusal() const
{
    const bool sampled = ReSampleEbcheckBox->isChecked();
    const NamedField eb{EblineEdit, tr("Eb")}, lower{ReSampleEbMinlineEdit, tr("Minimum")},
        upper{ReSampleEbMaxlineEdit, tr("Maximum")};
    QList<NamedField> fields{{DxlineEdit, tr("Dx")}, {ExlineEdit, tr("Ex")}, {clineEdit, tr("c")}, eb,
                             {C1lineEdit, label_15->text()}};
    for (const auto &field : {NamedField{C2lineEdit, label_14->text()}, NamedField{C3lineEdit, label_13->text()}})
        if (field.first->isEnabled())
            fields << field;
    if (sampled)
        fields << lower << upper;
    const QString refused = firstFieldRefusal(fields, false);
    if (!refused.isEmpty() || !sampled)
        return refused;
    const double ebValue = linkedValue(EblineEdit), lowerValue = linkedValue(ReSampleEbMinlineEdit),
                 upperValue = linkedValue(ReSampleEbMaxlineEdit);
    if (!EbRangeInOrder(lowerValue, upperValue))
        return pairRefusal(upper, tr("is below"), lower);
    if (!EbWithinItsRange(ebValue, lowerValue, upperValue))
        return ebValue < lowerValue ? pairRefusal(eb, tr("is below"), lower) : pairRefusal(eb, tr("is above"), upper);
    return QString();
}

void HeG2015Dialog::updateOkButton()
{
    holdBack(buttonBox->button(QDialogButtonBox::Ok),
             refusalFor(tr("To use these parameters"), refusal()));
}

void HeG2015Dialog::SetEbVary()
{
    ResampleEb = ResampleEb == 1 ? 0 : 1;
    for (QWidget *w : {static_cast<QWidget *>(ReSampleEbMinlineEdit), static_cast<QWidget *>(ReSampleEbMaxlineEdit),
                       static_cast<QWidget *>(label_16), static_cast<QWidget *>(label_17)})
        w->setVisible(ResampleEb == 1);
}

void HeG2015Dialog::UnsetCancel()
{
    CANCELLED = false;
    OKed = true;
    ResampleEb = ReSampleEbcheckBox->isChecked() ? 1 : 0;
}

void HeG2015Dialog::reject()
{
    if (!sheet::mayDropFormInput(this))
        return;
    QDialog::reject();
}

void HeG2015Dialog::SetCancel()
{
    CANCELLED = true;
    OKed = false;
    ResampleEb = 0;
}
