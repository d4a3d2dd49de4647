#include "tessalynnormdialogs.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "form_text_fit.h"
#include "linked_fields.h"
#include "mainwindow.h"
#include "ui_tessalynnormdialogs.h"

TessalynNormDialogS::TessalynNormDialogS(QWidget *parent)
    : QDialog(parent)
{
    Ui::TessalynNormDialogS form;
    form.setupUi(this);
    fitFormToText(this);
    bind(form);
    sizeRateFields(rateFields());
    modifyButton = form.modifyButton;
    // The hint saying why the run's parameters are held back has its room
    // from the start: its field names are long, a refusal takes three lines.
    reserveOkHint(modifyButton, 3);

    setAllEnabled(rateFields(), false);
    // Validators come before the first read, so that a file with values the
    // fields do not accept keeps "Modify for Rerun" disabled.
    attachValidators();
    ParamsFile();
    okButton()->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    modifyButton->setEnabled(false);
    modified = false;

    connect(buttonBox, &QDialogButtonBox::accepted, this, &TessalynNormDialogS::acceptKeepingTyped);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(modifyButton, &QPushButton::clicked, this, &TessalynNormDialogS::gotomodify);
    connect(LoadPreviousButton, &QPushButton::clicked, this, &TessalynNormDialogS::WriteParams);
    connectFieldRules(this, &TessalynNormDialogS::textChanged, dependentFields());
    disableOnUnacceptableEdit(modifyButton, validatedFields(), this);
    // What is typed here and not written yet is lost at a quit unless the
    // user agrees.
    unsaved_input::watch(this);
}

TessalynNormDialogS::~TessalynNormDialogS() = default;

QPushButton *TessalynNormDialogS::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void TessalynNormDialogS::ParamsFile()
{
    const QString fileName = MyPath + "normprevious.txt";
    NormFileImage image;
    if (!loadNormParamFile(this, fileName, *this, tr("Cannot Open Previous Run file %1:\n%2."), eek, &image))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CurrentFile = image.dataFile;
    okButton()->setEnabled(false);
    // "Modify for Rerun" keeps its state unless the new values are not
    // acceptable; it must never offer to write such values.
    disableUnlessAcceptable(modifyButton, validatedFields(), *this);
    QApplication::restoreOverrideCursor();
}

bool TessalynNormDialogS::writeTo(const QString &fileName)
{
    bool sampled = false;
    const bool written = saveParamFile(this, fileName, normParamFileText(*this, CurrentFile, &sampled));
    okButton()->setEnabled(true);
    // Written, the values typed are kept: a quit no longer throws them away.
    if (written)
        unsaved_input::markSaved(this);
    return written;
}

void TessalynNormDialogS::gotomodify()
{
    writeForRerun();
}

bool TessalynNormDialogS::writeForRerun()
{
    SavedParamsFile = MyPath + "normprevious.txt";
    if (!writeTo(SavedParamsFile))
        return false;
    modified = true;
    return true;
}

bool TessalynNormDialogS::saveParamsTo(const QString &fileName)
{
    SavedParamsFile = fileName;
    if (fileName.isEmpty())
        return false;
    return writeTo(fileName);
}

void TessalynNormDialogS::WriteParams()
{
    if (refuseToWriteRefusedFields(this, validatedFields(), *this))
        return;
    saveParamsTo(prompts().saveFileName(this, tr("Save Parameter Settings from this run"), ".",
                                              tr("text file only (*.txt)")));
}

void TessalynNormDialogS::textChanged()
{
    holdBack(modifyButton, paramFieldsRefusal(validatedFields(), *this));
}

void TessalynNormDialogS::ChangeEMax()
{
    proposeLeaderText(ErrorScaleMin, ErrorScaleMax);
    SetAlpha();
}

void TessalynNormDialogS::SetAlpha()
{
    followErrorScaleBounds(ErrorScaleMin, ErrorScaleMax, AlphaPropSigma, dependentFields());
}

void TessalynNormDialogS::AlphaSet()
{
    setAllEnabled(dependentFields(), true);
}

void TessalynNormDialogS::acceptKeepingTyped()
{
    if (keepTypedAtOk(this, validatedFields(), *this, [this] { return writeForRerun(); }))
        accept();
}
