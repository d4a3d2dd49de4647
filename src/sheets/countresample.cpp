#include "countresample.h"
#include "unsaved_input.h"

#include "form_text_fit.h"
#include "ok_hint.h"
#include "personal_validators.h"

#include <QCloseEvent>
#include <QPushButton>
#include <cmath>

CountResample::CountResample(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    fitFormToText(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &CountResample::updateC);
    ResamplelineEdit->setText("0.5");
    // The form belongs to the count sheet: its numbers read a decimal comma
    // as the sheet's calibration fields and cells do.
    auto decimal = [](QLineEdit *edit, double top, int decimals = 5) {
        auto *validator = new QPersonalDoubleValidator(0.0, top, decimals, edit);
        validator->setDecimalCommaRead(true);
        edit->setValidator(validator);
    };
    decimal(AgelineEdit, 10000);
    decimal(ErrorlineEdit, 10000);
    NclineEdit->setValidator(new QPersonalIntValidator(0, 10000000, NclineEdit));
    decimal(SumNslineEdit, 100000000);
    decimal(SumNilineEdit, 100000000);
    decimal(rhosrhoilineEdit, 100000000);
    decimal(zetalineEdit, 10000);
    decimal(dzetalineEdit, 10000);
    decimal(rhodlineEdit, 100000000);
    NdlineEdit->setValidator(new QPersonalIntValidator(0, 10000000, NdlineEdit));
    decimal(ResamplelineEdit, 0.95);
    for (QLineEdit *field : findChildren<QLineEdit *>())
        connect(field, &QLineEdit::textChanged, this, &CountResample::holdOkBack);
    holdOkBack();
    unsaved_input::watch(this);
}

void CountResample::holdOkBack()
{
    if (marked) // the user is mending what was refused
        marked->setStyleSheet(QString());
    marked = nullptr;
    // Each field by the label above it.
    const QList<NamedField> fields = {
        {AgelineEdit, label_Age->text()},         {ErrorlineEdit, label_Error->text()},
        {NclineEdit, label_Nc->text()},           {SumNslineEdit, label_SumNs->text()},
        {SumNilineEdit, label_SumNi->text()},     {rhosrhoilineEdit, label_rhosrhoi->text()},
        {zetalineEdit, label_zeta->text()},       {dzetalineEdit, label_dzeta->text()},
        {rhodlineEdit, label_rhod->text()},       {NdlineEdit, label_Nd->text()},
        {ResamplelineEdit, label_Resample->text()}};
    const QString refused = firstFieldRefusal(fields, true);
    holdBack(buttonBox->button(QDialogButtonBox::Ok),
             refusalFor(tr("To resample"), refused));
}

float CountResample::valueOf(const QLineEdit *field)
{
    const double value = numberFieldValue(field);
    return std::isfinite(value) ? float(value) : 0.0f;
}

void CountResample::update()
{
    Age = valueOf(AgelineEdit);
    Error = valueOf(ErrorlineEdit);
    Nc = int(valueOf(NclineEdit));
    SumNs = valueOf(SumNslineEdit);
    SumNi = valueOf(SumNilineEdit);
    RhosRhoi = valueOf(rhosrhoilineEdit);
    zeta = valueOf(zetalineEdit);
    dzeta = valueOf(dzetalineEdit);
    Rhod = valueOf(rhodlineEdit);
    Nd = valueOf(NdlineEdit);
    isOKed = true;
    CANCELLED = false;
    iclok = 1;
}

void CountResample::updateC()
{
    CANCELLED = true;
    OKed = false;
    iclok = 2;
}

// OK (by click or Enter) reads the fields and lets the sheet check them; a
// refusal leaves the form open as typed, so nothing typed is lost.
void CountResample::accept()
{
    update();
    if (takesValues && !takesValues()) {
        isOKed = false;
        iclok = 0;
        return;
    }
    QDialog::accept();
}

void CountResample::markRefused(QLineEdit *field, const QString &refusal)
{
    showHeldBackHint(buttonBox->button(QDialogButtonBox::Ok), refusal);
    if (!field)
        return;
    marked = field;
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c00000; }"));
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

// Escape and the window frame leave the dialog as Cancel does, so the sheet's
// wait ends.
void CountResample::reject()
{
    if (iclok == 0)
        updateC();
    QDialog::reject();
}

void CountResample::closeEvent(QCloseEvent *event)
{
    if (iclok == 0)
        updateC();
    QDialog::closeEvent(event);
}
