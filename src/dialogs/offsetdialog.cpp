#include "offsetdialog.h"
#include "form_text_fit.h"
#include "ui_offsetdialog.h"

#include <QPushButton>

OffsetDialog::OffsetDialog(QWidget *parent)
    : QDialog(parent), isOKed(false), isCancelled(false), ui(new Ui::OffsetDialog)
{
    ui->setupUi(this);
    fitFormToText(this);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    connect(ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &OffsetDialog::update);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Escape and the window frame reject the dialog too.
    connect(this, &QDialog::rejected, this, &OffsetDialog::markCancelled);
}

OffsetDialog::~OffsetDialog()
{
    delete ui;
}

void OffsetDialog::update()
{
    accept();
    isOKed = true;
}

void OffsetDialog::markCancelled()
{
    isCancelled = true;
}
