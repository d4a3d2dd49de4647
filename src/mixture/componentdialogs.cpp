#include "componentdialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "ui_componentmonitordialog.h"
#include "ui_componentselectdialog.h"

namespace {

template <class Dialog>
void connectForm(Dialog *dialog, int largest, int smallest)
{
    dialog->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    dialog->buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    dialog->spinBox->setMinimum(smallest);
    dialog->spinBox->setMaximum(largest);
    dialog->spinBox->setValue(smallest);
    QObject::connect(dialog->spinBox, QOverload<int>::of(&QSpinBox::valueChanged), dialog, &Dialog::valChanged);
    QPushButton *ok = dialog->buttonBox->button(QDialogButtonBox::Ok);
    QObject::connect(ok, &QPushButton::clicked, dialog, &Dialog::kupdate);
    QObject::connect(ok, &QPushButton::clicked, dialog, QOverload<>::of(&QWidget::repaint));
    QObject::connect(dialog->buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, dialog,
                     &Dialog::kdowndate);
}

} // namespace

ComponentSelectDialog::ComponentSelectDialog(QWidget *parent, int largest, int smallest)
    : QDialog(parent)
{
    Ui::ComponentSelectDialog form;
    form.setupUi(this);
    label1 = form.label1;
    spinBox = form.spinBox;
    buttonBox = form.buttonBox;
    k1 = smallest;
    k2 = largest;
    connectForm(this, largest, smallest);
}

void ComponentSelectDialog::valChanged(int)
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void ComponentSelectDialog::kupdate()
{
    kcurrent = spinBox->value();
    if (kcurrent < k1)
        kcurrent = k1;
    if (kcurrent > k2)
        kcurrent = k2;
    iflag = 1;
    OKed = 1;
}

void ComponentSelectDialog::kdowndate()
{
    iflag = 0;
    Cancelled = 1;
}

void ComponentSelectDialog::reject()
{
    if (!OKed)
        kdowndate();
    QDialog::reject();
}

ComponentMonitorDialog::ComponentMonitorDialog(QWidget *parent, int largest, int smallest)
    : QDialog(parent)
{
    Ui::ComponentMonitorDialog form;
    form.setupUi(this);
    label1 = form.label1;
    label1_2 = form.label1_2;
    spinBox = form.spinBox;
    buttonBox = form.buttonBox;
    connectForm(this, largest, smallest);
}

void ComponentMonitorDialog::valChanged(int)
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void ComponentMonitorDialog::kupdate()
{
    kmonitor = spinBox->value();
    iflag = 1;
    OKed = 1;
}

void ComponentMonitorDialog::kdowndate()
{
    iflag = 0;
    Cancelled = 1;
}

void ComponentMonitorDialog::reject()
{
    if (!OKed)
        kdowndate();
    QDialog::reject();
}
