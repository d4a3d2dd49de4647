#include "acknowledgednotice.h"

#include <QPushButton>

AcknowledgedNotice::AcknowledgedNotice(QWidget* parent) : QDialog(parent) {}

void AcknowledgedNotice::useOkButton(QPushButton* okButton)
{
    okButton->setEnabled(true);
    connect(okButton, &QPushButton::clicked, this, &AcknowledgedNotice::update);
}

void AcknowledgedNotice::update()
{
    accept();
    isOKed = true;
}

void AcknowledgedNotice::reject()
{
    QDialog::reject();
    isOKed = true;
}
