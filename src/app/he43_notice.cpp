#include "he43_notice.h"

GetDiffHe43::GetDiffHe43(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    isOKed = false;
    OKpushButton->setEnabled(true);
    connect(OKpushButton, &QPushButton::clicked, this, &GetDiffHe43::update);
}

void GetDiffHe43::update()
{
    accept();
    isOKed = true;
}

void GetDiffHe43::reject()
{
    QDialog::reject();
    isOKed = true;
}
