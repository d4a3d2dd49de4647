#include "tessalynnormdialog.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "form_text_fit.h"
#include "linked_fields.h"
#include "mainwindow.h"
#include "personal_validators.h"
#include "ui_tessalynnormdialog.h"

QList<NamedField> NormParamFields::validatedFields() const
{
    return sharedNamedFields(*this);
}

QList<QLineEdit *> NormParamFields::dependentFields() const
{
    return {SigmaScaleMin, SigmaScaleMax, MuPropSigma, LambdaPropSigma, PiPropSigma, DataPropSigma_1, DataPropSigma_2};
}

QList<QLineEdit *> NormParamFields::rateFields() const
{
    return {MuAccept, LambdaAccept, PiAccept, DataPropSigma_3, DataPropSigma_4, AlphaAccept};
}

void NormParamFields::attachValidators() const
{
    for (QLineEdit *range : {ErrorScaleMin, ErrorScaleMax})
        range->setValidator(new QPersonalDoubleValidator(1e-8, 1e6, 8, range));
    for (QLineEdit *range : {SigmaScaleMin, SigmaScaleMax})
        range->setValidator(new QPersonalDoubleValidator(0.0, 1e6, 8, range));
    for (QLineEdit *scale : {MuPropSigma, LambdaPropSigma, PiPropSigma})
        scale->setValidator(new QPersonalDoubleValidator(0.0, 1.0, 5, scale));
    for (QLineEdit *scale : {DataPropSigma_1, DataPropSigma_2})
        scale->setValidator(new QPersonalDoubleValidator(0.0, 10.0, 5, scale));
    AlphaPropSigma->setValidator(new QPersonalDoubleValidator(0.0, 100.0, 5, AlphaPropSigma));
    for (QLineEdit *length : {Burnin, PostBurnin})
        length->setValidator(new QPersonalIntValidator(0, 10000000, length));
    Thinning->setValidator(new QPersonalIntValidator(1, 10000, Thinning));
}

ParamLoad readNormParamFile(const QString &path, const NormParamFields &f, NormFileImage *image, QString *reason)
{
    ParamSlotReader r(image->slotStore(), &image->texts);
    const ParamLoad opened = r.open(path, "BAYESNORM", reason);
    if (opened != ParamLoad::Loaded)
        return opened;
    QString dataLine;
    const bool read =
        r.slot(0, "the data-file line", 0, &dataLine) &&
        r.errorScale(1, f.ErrorScaleMin, f.ErrorScaleMax, f.AlphaPropSigma, f.AlphaAccept, "0.0",
                     &image->errorScaleNegative) &&
        r.sigmaRange(2, f.SigmaScaleMin, f.SigmaScaleMax) &&
        r.proposals(4, {{"the mean proposal line", f.MuPropSigma, f.MuAccept},
                        {"the inverse-variance proposal line", f.LambdaPropSigma, f.LambdaAccept},
                        {"the proportions proposal line", f.PiPropSigma, f.PiAccept},
                        {"the stage 1 data proposal line", f.DataPropSigma_1, f.DataPropSigma_3},
                        {"the stage 2 data proposal line", f.DataPropSigma_2, f.DataPropSigma_4}}) &&
        r.chain(9, f.Burnin, f.PostBurnin, f.Thinning);
    if (read)
        image->dataFile = dataLine;
    return r.verdict(read, reason);
}

QByteArray normParamFileText(const NormParamFields &f, const QString &dataFile, bool *sampled)
{
    QString text = QStringLiteral("BAYESNORM\n") + dataFileLine(dataFile);
    text += errorScaleLines(f.ErrorScaleMin, f.ErrorScaleMax, f.AlphaPropSigma, f.AlphaAccept, sampled);
    text += sigmaRangeLines(f.SigmaScaleMin, f.SigmaScaleMax);
    text += paramPairLine(f.MuPropSigma, f.MuAccept);
    text += paramPairLine(f.LambdaPropSigma, f.LambdaAccept);
    text += paramPairLine(f.PiPropSigma, f.PiAccept);
    text += paramPairLine(f.DataPropSigma_1, f.DataPropSigma_3);
    text += paramPairLine(f.DataPropSigma_2, f.DataPropSigma_4);
    text += chainLine(f.Burnin, f.PostBurnin, f.Thinning);
    return text.toUtf8();
}

ParamLoadMessages normLoadMessages(const QString &openFormat)
{
    return {openFormat, QObject::tr("Tessalyn file has wrong format"),
            QObject::tr("Will not open file %1 as a previous run parameter file")};
}

bool loadNormParamFile(QWidget *parent, const QString &fileName, const NormParamFields &fields,
                       const QString &openFormat, QStringList (&eek)[NormLineSlots], NormFileImage *image)
{
    QString reason;
    const ParamLoad result = readNormParamFile(fileName, fields, image, &reason);
    if (result != ParamLoad::Loaded) {
        reportParamLoadFailure(parent, result, fileName, reason, normLoadMessages(openFormat));
        return false;
    }
    image->storeSlots(eek);
    image->texts.apply();
    return true;
}

TessalynNormDialog::TessalynNormDialog(QWidget *parent)
    : QDialog(parent)
{
    Ui::TessalynNormDialog form;
    form.setupUi(this);
    fitFormToText(this);
    bind(form);
    sizeRateFields(rateFields());
    // The hint saying why the run's parameters are held back has its room
    // from the start: its field names are long, a refusal takes three lines.
    reserveOkHint(okButton(), 3);
    SavedParamsFile = MyPath + "normprevious.txt";

    QPushButton *cancel = buttonBox->button(QDialogButtonBox::Cancel);
    connect(cancel, &QPushButton::clicked, this, &TessalynNormDialog::Cancelled);
    // OK closes the dialog only once the file is written (WriteParams).
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TessalynNormDialog::WriteParams);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TessalynNormDialog::reject);

    setAllEnabled(rateFields(), false);
    // Validators come before the first read, so that the OK button reflects
    // the loaded values from the start.
    attachValidators();
    // The defaults stand wherever a file that exists cannot be read.
    setDefaults();
    if (QFile::exists(SavedParamsFile))
        ParamsFilePrevious();

    connectFieldRules(this, &TessalynNormDialog::MytextChanged, dependentFields());
    // Here a new lower bound also decides at once whether the scale is sampled.
    connect(ErrorScaleMin, &QLineEdit::selectionChanged, this, &TessalynNormDialog::SetAlpha);
    // Editing without a selection change (backspacing a field empty) must
    // not leave OK enabled over a field that is not acceptable.
    for (const NamedField &field : validatedFields())
        connect(field.first, &QLineEdit::textChanged, this, &TessalynNormDialog::MytextChanged);
    connect(LoadPreviousButton, &QPushButton::clicked, this, &TessalynNormDialog::ParamsFile);
    MytextChanged();
    // What is typed here and not written yet is lost at a quit unless the
    // user agrees.
    unsaved_input::watch(this);
}

TessalynNormDialog::~TessalynNormDialog() = default;

QPushButton *TessalynNormDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void TessalynNormDialog::setDefaults()
{
    const FieldTexts defaults{
        {ErrorScaleMin, "1.0"},    {ErrorScaleMax, "1.0"},      {SigmaScaleMin, "0.0"},   {SigmaScaleMax, "0.0"},
        {MuPropSigma, "0.1"},      {LambdaPropSigma, "0.2"},    {PiPropSigma, "0.3"},     {MuAccept, "0.0"},
        {LambdaAccept, "0.0"},     {PiAccept, "0.0"},           {DataPropSigma_1, "0.15"}, {DataPropSigma_3, "0.0"},
        {DataPropSigma_2, "0.03"}, {DataPropSigma_4, "0.0"},    {AlphaPropSigma, "0.0"},  {AlphaAccept, "0.0"},
        {Burnin, "5000"},          {PostBurnin, "10000"},       {Thinning, "1"}};
    defaults.apply();
}

void TessalynNormDialog::loadFile(const QString &fileName, const QString &openFormat, bool fromLoadButton)
{
    NormFileImage image;
    if (!loadNormParamFile(this, fileName, *this, openFormat, eek, &image))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (fromLoadButton) {
        if (image.errorScaleNegative)
            IALPHA = true;
    } else {
        ratesDataFile = image.dataFile;
        for (QLineEdit *field : {MuPropSigma, LambdaPropSigma, PiPropSigma, DataPropSigma_1, DataPropSigma_2})
            field->setEnabled(true);
    }
    MytextChanged();
    QApplication::restoreOverrideCursor();
}

void TessalynNormDialog::ParamsFilePrevious()
{
    // No file yet (no OK in this folder) leaves the fields as they are, silently.
    if (QFile::exists(MyPath + "normprevious.txt"))
        loadFile(MyPath + "normprevious.txt", tr("Cannot Open Previous Parameters file %1:\n%2."), false);
}

void TessalynNormDialog::loadParamsFrom(const QString &fileName)
{
    loadFile(fileName, tr("Cannot Open Previous Run file %1:\n%2."), true);
}

void TessalynNormDialog::ParamsFile()
{
    const QString fileName =
        prompts().openFileName(this, tr("Open TessalynNormal parameter text file"), ".", tr(" (*.txt)"));
    if (!fileName.isEmpty())
        loadParamsFrom(fileName);
}

void TessalynNormDialog::MytextChanged()
{
    holdBack(okButton(), paramFieldsRefusal(validatedFields(), *this));
}

void TessalynNormDialog::WriteParams()
{
    // The OK button may be reached through the keyboard after a field went
    // bad without a notification; such input is never written.
    if (!paramFieldsRefusal(validatedFields(), *this).isEmpty()) {
        MytextChanged();
        return;
    }
    if (!sigmaRangeAcceptedAtOk(this, SigmaScaleMin, SigmaScaleMax))
        return;
    bool sampled = false;
    const QByteArray text = normParamFileText(*this, CurrentFile, &sampled);
    // When the file cannot be written the user has been told; the dialog stays open.
    if (writeOnOk(this, MyPath + "normprevious.txt", text, sampled))
        accept();
}

void TessalynNormDialog::ChangeEMax()
{
    proposeLeaderText(ErrorScaleMin, ErrorScaleMax);
    SetAlpha();
}

void TessalynNormDialog::SetAlpha()
{
    // The proposal is enabled only for a sampled scale; switching it off
    // and on again would move the keyboard focus out of it into Burn-in,
    // where the user's next keystrokes would land.
    IALPHA = followErrorScaleBounds(ErrorScaleMin, ErrorScaleMax, AlphaPropSigma, dependentFields());
    AlphaPropSigma->setEnabled(IALPHA);
}

void TessalynNormDialog::AlphaSet()
{
    setAllEnabled(dependentFields(), true);
    IALPHA = true;
}

void TessalynNormDialog::Cancelled()
{
    ICANCEL = true;
}

void TessalynNormDialog::reject()
{
    Cancelled();
    IOK = false;
    QDialog::reject();
}
