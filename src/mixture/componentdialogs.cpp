#include "componentdialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "form_text_fit.h"
#include "unsaved_input.h"
#include "user_prompts.h"
#include "ui_componentmonitordialog.h"
#include "ui_componentselectdialog.h"

template <class Dialog>
void ComponentChoiceDialog::connectForm(Dialog *dialog, int largest, int smallest)
{
    QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
    QPushButton *cancel = buttonBox->button(QDialogButtonBox::Cancel);
    ok->setEnabled(true);
    cancel->setEnabled(true);
    spinBox->setMinimum(smallest);
    spinBox->setMaximum(largest);
    spinBox->setValue(smallest);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ComponentChoiceDialog::valChanged);
    connect(ok, &QPushButton::clicked, dialog, &Dialog::kupdate);
    connect(ok, &QPushButton::clicked, this, QOverload<>::of(&QWidget::repaint));
    connect(cancel, &QPushButton::clicked, this, &ComponentChoiceDialog::kdowndate);
    unsaved_input::watch(this);
}

void ComponentChoiceDialog::valChanged(int)
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void ComponentChoiceDialog::kdowndate()
{
    iflag = 0;
    Cancelled = 1;
}

QString ComponentChoiceDialog::refusedNumber() const
{
    return spinBox->refusal(tr("Number of components"));
}

// A refused number is told here, once; kupdate() leaves the choice open.
void ComponentChoiceDialog::accept()
{
    const QString refused = refusedNumber();
    if (!refused.isEmpty()) {
        prompts().warning(this, QStringLiteral("Tessalyn"), refused + QLatin1Char('.'));
        return;
    }
    QDialog::accept();
}

void ComponentChoiceDialog::reject()
{
    if (!OKed)
        kdowndate();
    QDialog::reject();
}

ComponentSelectDialog::ComponentSelectDialog(QWidget *parent, int largest, int smallest)
    : ComponentChoiceDialog(parent)
{
    Ui::ComponentSelectDialog form;
    form.setupUi(this);
    fitFormToText(this);
    label1 = form.label1;
    spinBox = form.spinBox;
    buttonBox = form.buttonBox;
    k1 = smallest;
    k2 = largest;
    connectForm(this, largest, smallest);
}

void ComponentSelectDialog::kupdate()
{
    if (!refusedNumber().isEmpty())
        return;
    kcurrent = spinBox->value();
    if (kcurrent < k1)
        kcurrent = k1;
    if (kcurrent > k2)
        kcurrent = k2;
    iflag = 1;
    OKed = 1;
}

ComponentMonitorDialog::ComponentMonitorDialog(QWidget *parent, int largest, int smallest)
    : ComponentChoiceDialog(parent)
{
    Ui::ComponentMonitorDialog form;
    form.setupUi(this);
    fitFormToText(this);
    label1 = form.label1;
    label1_2 = form.label1_2;
    spinBox = form.spinBox;
    buttonBox = form.buttonBox;
    connectForm(this, largest, smallest);
}

void ComponentMonitorDialog::kupdate()
{
    if (!refusedNumber().isEmpty())
        return;
    kmonitor = spinBox->value();
    iflag = 1;
    OKed = 1;
}
