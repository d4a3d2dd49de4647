#include "mfilesavedialog.h"
#include "form_text_fit.h"
#include "ui_mfilesavedialog.h"

#include <QPushButton>

MFileSaveDialog::MFileSaveDialog(QWidget *parent, QString MyFile)
    : QDialog(parent), CANCELLED(1), Save(false), SaveAs(false), ui(new Ui::MFileSaveDialog)
{
    ui->setupUi(this);
    fitFormToText(this);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    ui->FileNamelabel->setText(ui->FileNamelabel->text() + " " + MyFile);
    connect(ui->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &MFileSaveDialog::update);
    connect(ui->SaveAspushButton, &QPushButton::clicked, this, &MFileSaveDialog::Saved);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    show();
    raise();
    activateWindow();
}

MFileSaveDialog::~MFileSaveDialog()
{
    delete ui;
}

void MFileSaveDialog::update()
{
    Save = true;
    accept();
    CANCELLED = 0;
}

void MFileSaveDialog::Saved()
{
    SaveAs = true;
    accept();
    CANCELLED = 0;
}
