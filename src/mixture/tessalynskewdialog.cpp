#include "tessalynskewdialog.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "form_text_fit.h"
#include "linked_fields.h"
#include "mainwindow.h"
#include "mixture_limits.h"
#include "personal_validators.h"
#include "ui_tessalynskewdialog.h"

namespace {
// The smallest mean the field's three decimals can give above 0.
const double kSmallestPoissonMean = 0.001;
} // namespace

QList<NamedField> SkewParamFields::validatedFields() const
{
    return sharedNamedFields(*this) + QList<NamedField>{
        {NuPropSigma, QObject::tr("Skew parameters (zeta, nu) proposal scale")},
        {TrPropSigma, QObject::tr("Truncation for Prior 1 proposal scale")},
        {NegativeSkewText, QObject::tr("Negative weighting on skewness")},
        {SymmetricalText, QObject::tr("Symmetrical weighting on skewness")},
        {PositiveSkewText, QObject::tr("Positive weighting on skewness")}};
}

QList<QLineEdit *> SkewParamFields::coupledFields() const
{
    return {SigmaScaleMin,   SigmaScaleMax,   MuPropSigma, LambdaPropSigma, PiPropSigma,
            DataPropSigma_1, DataPropSigma_2, NuPropSigma, TrPropSigma};
}

QList<QLineEdit *> SkewParamFields::rateFields() const
{
    return {MuAccept, LambdaAccept, PiAccept, NuAccept, TrAccept, DataPropSigma_3, DataPropSigma_4, AlphaAccept};
}

void SkewParamFields::attachValidators() const
{
    for (QLineEdit *weight : {NegativeSkewText, SymmetricalText, PositiveSkewText})
        weight->setValidator(new QPersonalDoubleValidator(0.0, 100.0, 5, weight));
    ErrorScaleMin->setValidator(new QPersonalDoubleValidator(1e-8, 1e6, 8, ErrorScaleMin));
    for (QLineEdit *range : {ErrorScaleMax, SigmaScaleMin, SigmaScaleMax})
        range->setValidator(new QPersonalDoubleValidator(0.0, 1e6, 8, range));
    for (QLineEdit *scale : {MuPropSigma, LambdaPropSigma, PiPropSigma, DataPropSigma_1, DataPropSigma_2})
        scale->setValidator(new QPersonalDoubleValidator(0.0, 1.0, 5, scale));
    for (QLineEdit *scale : {NuPropSigma, TrPropSigma, AlphaPropSigma})
        scale->setValidator(new QPersonalDoubleValidator(0.0, 100.0, 5, scale));
    // The mean need not be whole (4.5 starts the chain at 4 components); the
    // sampler takes it above 0 and up to the most components it holds.
    MeanPoissonText->setValidator(
        new QPersonalDoubleValidator(kSmallestPoissonMean, MIX_LARGEST_POISSON_MEAN, 3, MeanPoissonText));
    for (QLineEdit *length : {Burnin, PostBurnin})
        length->setValidator(new QPersonalIntValidator(0, 10000000, length));
    Thinning->setValidator(new QPersonalIntValidator(1, 10000, Thinning));
}

void SkewFileImage::apply(const SkewParamFields &f) const
{
    texts.apply();
    FieldTexts mean;
    if (poissonPrior) {
        mean.set(f.MeanPoissonText, poissonMean);
        f.MeanPoissonText->setEnabled(true);
        f.MeanPoissonText->setModified(true);
        if (f.UniformButton->isChecked())
            f.PoissonButton->toggle();
    } else {
        mean.set(f.MeanPoissonText, " ");
        f.MeanPoissonText->setEnabled(false);
        f.MeanPoissonText->setModified(false);
        if (f.PoissonButton->isChecked())
            f.UniformButton->toggle();
    }
    mean.apply();
    if (lightSkew) {
        if (f.HeavySkewCheck->isChecked()) {
            f.ModerateSkewCheck->setChecked(true);
            f.HeavySkewCheck->setChecked(false);
        }
    } else if (f.ModerateSkewCheck->isChecked()) {
        f.ModerateSkewCheck->setChecked(false);
        f.HeavySkewCheck->setChecked(true);
    }
}

namespace {

// The groups only the skew layout has: the priors and the skew weights.
struct SkewPriorReader {
    ParamSlotReader &r;
    const SkewParamFields &f;
    SkewFileImage *image;

    bool priorOnK()
    {
        QString line;
        if (!r.slot(1, "the prior on the number of components", 1, &line))
            return false;
        bool ok = false;
        image->poissonPrior = line.toInt(&ok) == 2 && ok;
        if (!image->poissonPrior)
            return true;
        QStringList fields;
        if (!r.continuation("the Poisson mean", 1, &fields, &image->poissonMean))
            return false;
        r.fill(f.MeanPoissonText, image->poissonMean, "the Poisson mean");
        return true;
    }

    bool skewPrior()
    {
        QString line;
        if (!r.slot(2, "the prior for the skewness", 1, &line))
            return false;
        bool ok = false;
        image->lightSkew = line.toInt(&ok) == 1 && ok;
        return !image->lightSkew || r.pair("the truncation proposal line", f.TrPropSigma,
                                           "the truncation proposal scale", f.TrAccept,
                                           "the truncation proposal's acceptance rate");
    }

    bool weights()
    {
        if (!r.slot(3, "the skew weights line", 3))
            return false;
        const QStringList &w = image->lines[3];
        r.fill(f.NegativeSkewText, w.at(0), "the negative-skew weight");
        r.fill(f.SymmetricalText, w.at(1), "the symmetrical weight");
        r.fill(f.PositiveSkewText, w.at(2), "the positive-skew weight");
        return true;
    }
};

} // namespace

ParamLoad readSkewParamFile(const QString &path, const SkewParamFields &f, const QString &fixedAlphaText,
                            SkewFileImage *image, QString *reason)
{
    ParamSlotReader r(image->slotStore(), &image->texts);
    const ParamLoad opened = r.open(path, "BAYESSKEW", reason);
    if (opened != ParamLoad::Loaded)
        return opened;
    SkewPriorReader priors{r, f, image};
    QString dataLine;
    const bool read =
        r.slot(0, "the data-file line", 0, &dataLine) && priors.priorOnK() && priors.skewPrior() &&
        priors.weights() &&
        r.errorScale(SkewErrorScaleSlot, f.ErrorScaleMin, f.ErrorScaleMax, f.AlphaPropSigma, f.AlphaAccept,
                     fixedAlphaText, &image->errorScaleNegative) &&
        r.sigmaRange(5, f.SigmaScaleMin, f.SigmaScaleMax) &&
        r.proposals(7, {{"the mean proposal line", f.MuPropSigma, f.MuAccept},
                        {"the inverse-variance proposal line", f.LambdaPropSigma, f.LambdaAccept},
                        {"the proportions proposal line", f.PiPropSigma, f.PiAccept},
                        {"the skew-parameter proposal line", f.NuPropSigma, f.NuAccept},
                        {"the stage 1 data proposal line", f.DataPropSigma_1, f.DataPropSigma_3},
                        {"the stage 2 data proposal line", f.DataPropSigma_2, f.DataPropSigma_4}}) &&
        r.chain(13, f.Burnin, f.PostBurnin, f.Thinning);
    if (read)
        image->dataFile = dataLine;
    return r.verdict(read, reason);
}

QByteArray skewParamFileText(const SkewParamFields &f, const QString &dataFile, bool *sampled)
{
    QString text = QStringLiteral("BAYESSKEW\n") + dataFileLine(dataFile);
    if (f.PoissonButton->isChecked())
        text += QStringLiteral("2\n") + paramNumber(f.MeanPoissonText) + '\n';
    else
        text += QStringLiteral("1\n");
    if (f.ModerateSkewCheck->isChecked())
        text += QStringLiteral("1\n") + paramPairLine(f.TrPropSigma, f.TrAccept);
    else
        text += QStringLiteral("2\n");
    text += paramNumber(f.NegativeSkewText) + ' ' + paramNumber(f.SymmetricalText) + ' ' +
            paramNumber(f.PositiveSkewText) + '\n';
    text += errorScaleLines(f.ErrorScaleMin, f.ErrorScaleMax, f.AlphaPropSigma, f.AlphaAccept, sampled);
    text += sigmaRangeLines(f.SigmaScaleMin, f.SigmaScaleMax);
    text += paramPairLine(f.MuPropSigma, f.MuAccept);
    text += paramPairLine(f.LambdaPropSigma, f.LambdaAccept);
    text += paramPairLine(f.PiPropSigma, f.PiAccept);
    text += paramPairLine(f.NuPropSigma, f.NuAccept);
    text += paramPairLine(f.DataPropSigma_1, f.DataPropSigma_3);
    text += paramPairLine(f.DataPropSigma_2, f.DataPropSigma_4);
    text += chainLine(f.Burnin, f.PostBurnin, f.Thinning);
    return text.toUtf8();
}

ParamLoadMessages skewLoadMessages()
{
    return {QObject::tr("Cannot Open Previous Run file %1:\n%2."), QObject::tr("Tessalyn file has wrong format for SKEW"),
            QObject::tr("Will not open file %1: as a previous run parameter file")};
}

bool loadSkewParamFile(QWidget *parent, const QString &fileName, const SkewParamFields &fields,
                       const QString &fixedAlphaText, QStringList (&eek)[SkewLineSlots], SkewFileImage *image)
{
    QString reason;
    const ParamLoad result = readSkewParamFile(fileName, fields, fixedAlphaText, image, &reason);
    if (result != ParamLoad::Loaded) {
        reportParamLoadFailure(parent, result, fileName, reason, skewLoadMessages());
        return false;
    }
    image->storeSlots(eek);
    image->apply(fields);
    return true;
}

TessalynSkewDialog::TessalynSkewDialog(QWidget *parent)
    : QDialog(parent)
{
    Ui::TessalynSkewDialog form;
    form.setupUi(this);
    fitFormToText(this);
    bind(form);
    sizeRateFields(rateFields());
    // The hint saying why the run's parameters are held back has its room
    // from the start: its field names are long, a refusal takes three lines.
    reserveOkHint(okButton(), 3);
    okButton()->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);

    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &TessalynSkewDialog::Cancelled);
    // OK closes the dialog only once the file is written (WriteParams).
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TessalynSkewDialog::WriteParams);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TessalynSkewDialog::reject);
    connect(PoissonButton, &QRadioButton::clicked, this, &TessalynSkewDialog::SetPoisson);
    connect(UniformButton, &QRadioButton::clicked, this, &TessalynSkewDialog::SetUniform);
    connect(MeanPoissonText, &QLineEdit::selectionChanged, this, &TessalynSkewDialog::textChanged);
    connect(MeanPoissonText, &QLineEdit::textChanged, this, &TessalynSkewDialog::textChanged);
    connect(LoadPreviousButton, &QPushButton::clicked, this, &TessalynSkewDialog::ParamsFile);
    connect(ModerateSkewCheck, &QCheckBox::clicked, this, &TessalynSkewDialog::ChangeMSkew);
    connect(HeavySkewCheck, &QCheckBox::clicked, this, &TessalynSkewDialog::ChangeHSkew);

    setModal(true);
    show();

    SavedParamsFile = MyPath + "skewprevious.txt";
    // Validators come before the first read, so that the OK button reflects
    // the loaded values from the start; the defaults stand wherever a file
    // that exists cannot be read.
    attachValidators();
    setDefaults();
    if (QFile::exists(SavedParamsFile))
        ParamsFilePrevious();
    MeanPoissonText->setEnabled(false);
    MeanPoissonText->setModified(false);
    setAllEnabled(rateFields(), false);

    connectFieldRules(this, &TessalynSkewDialog::textChanged, coupledFields());
    // Editing without a selection change (backspacing a field empty) must
    // not leave OK enabled over a field that is not acceptable.
    for (const NamedField &field : validatedFields())
        connect(field.first, &QLineEdit::textChanged, this, &TessalynSkewDialog::textChanged);
    textChanged();
    // What is typed here and not written yet is lost at a quit unless the
    // user agrees.
    unsaved_input::watch(this);
}

TessalynSkewDialog::~TessalynSkewDialog() = default;

QPushButton *TessalynSkewDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void TessalynSkewDialog::setDefaults()
{
    const FieldTexts defaults{
        {NegativeSkewText, "33.33"}, {SymmetricalText, "33.33"}, {PositiveSkewText, "33.33"}, {ErrorScaleMin, "1.0"},
        {ErrorScaleMax, "1.0"},      {SigmaScaleMin, "0.0"},     {SigmaScaleMax, "0.0"},      {MuPropSigma, "0.1"},
        {LambdaPropSigma, "0.2"},    {PiPropSigma, "0.3"},       {NuPropSigma, "0.1"},        {MuAccept, "0.0"},
        {LambdaAccept, "0.0"},       {PiAccept, "0.0"},          {NuAccept, "0.0"},           {TrPropSigma, "4.5"},
        {TrAccept, "0.0"},           {DataPropSigma_1, "0.15"},  {DataPropSigma_3, "0.0"},    {DataPropSigma_2, "0.03"},
        {DataPropSigma_4, "0.0"},    {AlphaPropSigma, "0.0"},    {AlphaAccept, "0.0"},        {Burnin, "5000"},
        {PostBurnin, "10000"},       {Thinning, "1"}};
    defaults.apply();
}

void TessalynSkewDialog::loadFile(const QString &fileName, bool fromLoadButton)
{
    SkewFileImage image;
    if (!loadSkewParamFile(this, fileName, *this, "0.0", eek, &image))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (fromLoadButton)
        IALPHA = image.errorScaleNegative;
    else
        ratesDataFile = image.dataFile;
    textChanged();
    QApplication::restoreOverrideCursor();
}

void TessalynSkewDialog::ParamsFilePrevious()
{
    // No file yet (no OK in this folder) leaves the fields as they are, silently.
    if (QFile::exists(MyPath + "skewprevious.txt"))
        loadFile(MyPath + "skewprevious.txt", false);
}

void TessalynSkewDialog::loadParamsFrom(const QString &fileName)
{
    loadFile(fileName, true);
}

void TessalynSkewDialog::ParamsFile()
{
    const QString fileName =
        prompts().openFileName(this, tr("Open TessalynSkew parameter text file"), ".", tr(" (*.txt)"));
    if (!fileName.isEmpty())
        loadParamsFrom(fileName);
}

void TessalynSkewDialog::Cancelled()
{
    ICANCEL = true;
}

void TessalynSkewDialog::reject()
{
    Cancelled();
    IOK = false;
    QDialog::reject();
}

void TessalynSkewDialog::textChanged()
{
    holdBack(okButton(), paramFieldsRefusal(fieldsOkDependsOn(), *this));
}

QList<NamedField> TessalynSkewDialog::fieldsOkDependsOn() const
{
    // The mean is written only with the Poisson prior.
    if (PoissonButton->isChecked())
        return validatedFields() << NamedField(MeanPoissonText, tr("Mean for Poisson"));
    return validatedFields();
}

void TessalynSkewDialog::SetPoisson()
{
    MeanPoissonText->setEnabled(true);
    MeanPoissonText->setModified(true);
    textChanged();
}

void TessalynSkewDialog::SetUniform()
{
    MeanPoissonText->setEnabled(false);
    MeanPoissonText->setModified(false);
    textChanged();
}

void TessalynSkewDialog::ChangeHSkew()
{
    ModerateSkewCheck->setChecked(false);
}

void TessalynSkewDialog::ChangeMSkew()
{
    HeavySkewCheck->setChecked(false);
}

void TessalynSkewDialog::ChangeEMax()
{
    proposeLeaderText(ErrorScaleMin, ErrorScaleMax);
    AlphaSet();
}

void TessalynSkewDialog::WriteParams()
{
    // The OK button may be reached through the keyboard after a field went
    // bad without a notification; such input is never written.
    if (!paramFieldsRefusal(fieldsOkDependsOn(), *this).isEmpty()) {
        textChanged();
        return;
    }
    if (!sigmaRangeAcceptedAtOk(this, SigmaScaleMin, SigmaScaleMax))
        return;
    bool sampled = false;
    const QByteArray text = skewParamFileText(*this, CurrentFile, &sampled);
    // When the file cannot be written the user has been told; the dialog stays open.
    if (writeOnOk(this, MyPath + "skewprevious.txt", text, sampled))
        accept();
}

void TessalynSkewDialog::SetAlpha()
{
    IALPHA = followErrorScaleBounds(ErrorScaleMin, ErrorScaleMax, AlphaPropSigma, coupledFields());
}

void TessalynSkewDialog::AlphaSet()
{
    setAllEnabled(coupledFields(), true);
}
