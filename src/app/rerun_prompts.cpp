#include "rerun_prompts.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

#include "form_text_fit.h"
#include "user_prompts.h"

ReRunDialog::ReRunDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &ReRunDialog::setOK);
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &ReRunDialog::update);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &ReRunDialog::setCancel);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    RandomradioButton->setChecked(false);
    MaxLikeradioButton->setChecked(false);
    StartradioButton->setChecked(false);
    // No starting model can be entered: the option is shown but never chosen.
    StartradioButton->setCheckable(false);
    LastradioButton->setChecked(true);
    fitFormToText(this);
}

void ReRunDialog::setOK()
{
    isOKed = true;
    CANCELLED = false;
}

void ReRunDialog::setCancel()
{
    CANCELLED = true;
    isOKed = false;
}

void ReRunDialog::update()
{
    if (LastradioButton->isChecked())
        runID = LastModel;
    else if (MaxLikeradioButton->isChecked())
        runID = MaxLikelihoodModel;
    else if (RandomradioButton->isChecked())
        runID = RandomModel;
    accept();
    CANCELLED = false;
}

void ReRunDialog::reject()
{
    QDialog::reject();
    if (!isOKed) setCancel();
}

RerunFilesNotFound::RerunFilesNotFound(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    OKpushButton->setEnabled(true);
    connect(OKpushButton, &QPushButton::clicked, this, &RerunFilesNotFound::update);
    fitFormToText(this);
}

void RerunFilesNotFound::update()
{
    accept();
    isOKed = true;
}

void RerunFilesNotFound::reject()
{
    QDialog::reject();
    if (!isOKed) isCancelled = true;
}

ReRunDialog *askHowTheChainStarts(QWidget *parent, const int &quitting)
{
    QPointer<ReRunDialog> prompt = new ReRunDialog(parent);
    const bool answered = prompts().awaitDialog(
        prompt, [&prompt] { return !prompt || prompt->answered(); }, [&quitting] { return quitting != 0; });
    if (prompt && answered && prompt->isOKed) return prompt;
    delete prompt;
    return nullptr;
}

QString locateMissingDataFile(QWidget *parent, const QString &missing, const QString &startDir,
                              const int &quitting)
{
    const QString name = missing.mid(missing.lastIndexOf('/') + 1);
    QPointer<RerunFilesNotFound> notice = new RerunFilesNotFound(parent);
    notice->label2->setText(name);
    const bool answered = prompts().awaitDialog(
        notice, [&notice] { return !notice || notice->answered(); }, [&quitting] { return quitting != 0; });
    const bool located = notice && answered && notice->isOKed;
    delete notice;
    if (!located) return QString();
    return prompts().openFileName(parent, QCoreApplication::translate("MainWindow", "Locate the data file %1").arg(name),
                                  startDir, QCoreApplication::translate("MainWindow", "Data file (*.*)"));
}
