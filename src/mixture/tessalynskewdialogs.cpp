#include "tessalynskewdialogs.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>

#include "form_text_fit.h"
#include "linked_fields.h"
#include "mainwindow.h"
#include "ui_tessalynskewdialogs.h"

TessalynSkewDialogS::TessalynSkewDialogS(QWidget *parent)
    : QDialog(parent)
{
    Ui::TessalynSkewDialogS form;
    form.setupUi(this);
    fitFormToText(this);
    bind(form);
    sizeRateFields(rateFields());
    modifyButton = form.modifyButton;
    // The hint saying why the run's parameters are held back has its room
    // from the start: its field names are long, a refusal takes three lines.
    reserveOkHint(modifyButton, 3);

    // Validators come before the first read, so that a file with values the
    // fields do not accept keeps "Modify for Rerun" disabled.
    attachValidators();
    ParamsFile();
    okButton()->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TessalynSkewDialogS::acceptKeepingTyped);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    modifyButton->setEnabled(false);
    connect(modifyButton, &QPushButton::clicked, this, &TessalynSkewDialogS::gotomodify);
    connect(LoadPreviousButton, &QPushButton::clicked, this, &TessalynSkewDialogS::WriteParams);

    setWindowModality(Qt::ApplicationModal);
    show();

    lockPriors();
    setAllEnabled(rateFields(), false);

    connectFieldRules(this, &TessalynSkewDialogS::textChanged, coupledFields());
    disableOnUnacceptableEdit(modifyButton, validatedFields(), this);
    // What is typed here and not written yet is lost at a quit unless the
    // user agrees.
    unsaved_input::watch(this);
}

TessalynSkewDialogS::~TessalynSkewDialogS() = default;

QPushButton *TessalynSkewDialogS::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

// The view shows the priors the run used; what it writes back must be what
// it shows, so the prior widgets take no input here.
void TessalynSkewDialogS::lockPriors()
{
    for (QWidget *prior : std::initializer_list<QWidget *>{UniformButton, PoissonButton, ModerateSkewCheck,
                                                           HeavySkewCheck, MeanPoissonText})
        prior->setEnabled(false);
    MeanPoissonText->setModified(false);
}

void TessalynSkewDialogS::ParamsFile()
{
    const QString fileName = MyPath + "skewprevious.txt";
    SkewFileImage image;
    if (!loadSkewParamFile(this, fileName, *this, "1.0", eek, &image))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lockPriors();
    CurrentFile = image.dataFile;
    okButton()->setEnabled(false);
    // "Modify for Rerun" keeps its state unless the new values are not
    // acceptable; it must never offer to write such values.
    disableUnlessAcceptable(modifyButton, validatedFields(), *this);
    QApplication::restoreOverrideCursor();
}

bool TessalynSkewDialogS::writeTo(const QString &fileName)
{
    bool sampled = false;
    const bool written = saveParamFile(this, fileName, skewParamFileText(*this, CurrentFile, &sampled));
    okButton()->setEnabled(true);
    // Written, the values typed are kept: a quit no longer throws them away.
    if (written)
        unsaved_input::markSaved(this);
    return written;
}

void TessalynSkewDialogS::gotomodify()
{
    writeTo(MyPath + "skewprevious.txt");
}

bool TessalynSkewDialogS::saveParamsTo(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    SavedParamsFile = fileName;
    return writeTo(fileName);
}

void TessalynSkewDialogS::WriteParams()
{
    if (refuseToWriteRefusedFields(this, validatedFields(), *this))
        return;
    saveParamsTo(prompts().saveFileName(this, tr("Save Parameter Settings from this run"), ".",
                                              tr("text file only (*.txt)")));
}

void TessalynSkewDialogS::textChanged()
{
    holdBack(modifyButton, paramFieldsRefusal(validatedFields(), *this));
}

void TessalynSkewDialogS::SetPoisson()
{
    MeanPoissonText->setEnabled(true);
    MeanPoissonText->setModified(true);
}

void TessalynSkewDialogS::SetUniform()
{
    MeanPoissonText->setEnabled(false);
    MeanPoissonText->setModified(false);
}

void TessalynSkewDialogS::ChangeHSkew()
{
    ModerateSkewCheck->setChecked(false);
}

void TessalynSkewDialogS::ChangeMSkew()
{
    HeavySkewCheck->setChecked(false);
}

void TessalynSkewDialogS::SetAlpha()
{
    followErrorScaleBounds(ErrorScaleMin, ErrorScaleMax, AlphaPropSigma, coupledFields());
}

void TessalynSkewDialogS::AlphaSet()
{
    if (ErrorScaleMin->text() != ErrorScaleMax->text())
        setAllEnabled(coupledFields(), true);
}

void TessalynSkewDialogS::ChangeEMax()
{
    proposeLeaderText(ErrorScaleMin, ErrorScaleMax);
    AlphaSet();
}

void TessalynSkewDialogS::acceptKeepingTyped()
{
    if (keepTypedAtOk(this, validatedFields(), *this, [this] { return writeTo(MyPath + "skewprevious.txt"); }))
        accept();
}
