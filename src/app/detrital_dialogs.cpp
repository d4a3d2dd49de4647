#include "detrital_dialogs.h"

#include <QPushButton>

#include "unsaved_input.h"
#include "user_prompts.h"

namespace {
QString shortNumber(float v)
{
    return QString::number(v, 'g', 6);
}
} // namespace

void OkCancelPolledDialog::connectButtons(QDialogButtonBox *buttons)
{
    buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &OkCancelPolledDialog::update);
    connect(buttons, &QDialogButtonBox::rejected, this, &OkCancelPolledDialog::reject);
}

void OkCancelPolledDialog::update()
{
    // The dialog stays up with what was typed, for the user to mend.
    const QString refused = refusedField();
    if (!refused.isEmpty()) {
        prompts().warning(this, QStringLiteral("Corvane"), refused);
        return;
    }
    QDialog::accept();
    isOKed = true;
    isCancelled = false;
}

void OkCancelPolledDialog::SetCancel()
{
    QDialog::accept();
    isCancelled = true;
    isOKed = false;
}

// Escape and the window's close button answer as Cancel does.
void OkCancelPolledDialog::reject()
{
    SetCancel();
}

DetritalInputs_Dialog::DetritalInputs_Dialog(QWidget *parent, float z1, float z2)
    : OkCancelPolledDialog(parent), z1(z1), z2(z2)
{
    setupUi(this);
    t1 = shortNumber(z1);
    t2 = shortNumber(z2);
    delta = (z2 - z1) / 9.0f;
    td = shortNumber(delta);
    t4 = label->text();
    showRange();

    // Fewer than two samples cannot span the catchment.
    spinBox->setRange(MinimumCount, 99);
    spinBox->setValue(10);
    connectButtons(OKpushButton);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &DetritalInputs_Dialog::setDelta);
    unsaved_input::watch(this);
}

QString DetritalInputs_Dialog::refusedField() const
{
    const QString refused = spinBox->refusal(tr("Placeholder samples"));
    return refused.isEmpty() ? refused : tr("To write the placeholder samples: %1.").arg(refused);
}

void DetritalInputs_Dialog::showRange()
{
    t3 = t4 + " " + t1 + " to " + t2 + " Interval : " + td + " m";
    label->setText(t3);
}

void DetritalInputs_Dialog::setDelta(int count)
{
    delta = (z2 - z1) / static_cast<float>(count - 1);
    td = shortNumber(delta);
    showRange();
}
