#include "samplesettingsvrnotice.h"

#include "ui_samplesettingsvrnotice.h"

VRStrat_Dialog::VRStrat_Dialog(QWidget* parent) : QDialog(parent), ui(new Ui::VRStrat_Dialog)
{
    ui->setupUi(this);
    ui->OKpushButton->setEnabled(true);
    connect(ui->OKpushButton, &QPushButton::clicked, this, &VRStrat_Dialog::update);
}

void VRStrat_Dialog::update()
{
    accept();
    isOKed = true;
}

VRStrat_Dialog::~VRStrat_Dialog() { delete ui; }

void VRStrat_Dialog::reject()
{
    QDialog::reject();
    isOKed = true;
}
