#include "tessalynnormdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "mainwindow.h"
#include "personal_validators.h"
#include "ui_tessalynnormdialog.h"

QList<QLineEdit *> NormParamFields::validatedFields() const
{
    return {Burnin,          PostBurnin,      Thinning,      MuPropSigma,   LambdaPropSigma,
            PiPropSigma,     DataPropSigma_1, DataPropSigma_2, ErrorScaleMin, ErrorScaleMax,
            SigmaScaleMin,   SigmaScaleMax,   AlphaPropSigma};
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

void NormFileImage::storeSlots(QStringList (&eek)[NormLineSlots]) const
{
    for (int i = 0; i < NormLineSlots; i++) {
        if (visited[i])
            eek[i] = lines[i];
    }
}

namespace {

// Takes the next line into slot of the image.
bool takeSlot(ParamFileLines &in, NormFileImage *image, int slot, const QString &what, int minFields,
              QString *whole = nullptr)
{
    if (!in.take(what, minFields, &image->lines[slot], whole))
        return false;
    image->visited[slot] = true;
    return true;
}

bool readErrorScaleGroup(ParamFileLines &in, const NormParamFields &f, NormFileImage *image)
{
    QString line;
    if (!takeSlot(in, image, 1, "the error-scale line", 1, &line))
        return false;
    bool ok = false;
    const double value = line.toDouble(&ok);
    image->errorScaleNegative = ok && value < 0.0;
    if (!image->errorScaleNegative) {
        image->texts.set(f.ErrorScaleMin, line);
        image->texts.set(f.ErrorScaleMax, line);
        image->texts.set(f.AlphaPropSigma, "0.0");
        image->texts.set(f.AlphaAccept, "0.0");
        return true;
    }
    QStringList range, proposal;
    if (!in.take("the error-scale range", 2, &range) || !in.take("the error-scale proposal line", 2, &proposal))
        return false;
    image->texts.set(f.ErrorScaleMin, range.at(0));
    image->texts.set(f.ErrorScaleMax, range.at(1));
    image->texts.set(f.AlphaPropSigma, proposal.at(0));
    image->texts.set(f.AlphaAccept, proposal.at(1));
    return true;
}

bool readSigmaGroup(ParamFileLines &in, const NormParamFields &f, NormFileImage *image)
{
    QString flagLine;
    if (!takeSlot(in, image, 2, "the sigma-range flag", 1, &flagLine))
        return false;
    bool ok = false;
    const int flag = flagLine.toInt(&ok);
    if (ok && flag != 0) {
        // The range line takes the place of slot 3, which keeps what it held.
        QStringList range;
        if (!in.take("the sigma range", 2, &range))
            return false;
        image->texts.set(f.SigmaScaleMin, range.at(0));
        image->texts.set(f.SigmaScaleMax, range.at(1));
        return true;
    }
    image->texts.set(f.SigmaScaleMin, flagLine);
    image->texts.set(f.SigmaScaleMax, flagLine);
    return takeSlot(in, image, 3, "the line after the sigma-range flag", 1);
}

bool readProposalLines(ParamFileLines &in, const NormParamFields &f, NormFileImage *image)
{
    const struct {
        const char *what;
        QLineEdit *scale, *rate;
    } pairs[] = {{"the mean proposal line", f.MuPropSigma, f.MuAccept},
                 {"the inverse-variance proposal line", f.LambdaPropSigma, f.LambdaAccept},
                 {"the proportions proposal line", f.PiPropSigma, f.PiAccept},
                 {"the stage 1 data proposal line", f.DataPropSigma_1, f.DataPropSigma_3},
                 {"the stage 2 data proposal line", f.DataPropSigma_2, f.DataPropSigma_4}};
    int slot = 4;
    for (const auto &pair : pairs) {
        if (!takeSlot(in, image, slot++, pair.what, 2))
            return false;
        image->texts.set(pair.scale, image->lines[slot - 1].at(0));
        image->texts.set(pair.rate, image->lines[slot - 1].at(1));
    }
    return true;
}

bool readChainLine(ParamFileLines &in, const NormParamFields &f, NormFileImage *image)
{
    if (!takeSlot(in, image, 9, "the chain line (burn-in, post-burn-in, thinning)", 3))
        return false;
    const QStringList &chain = image->lines[9];
    image->texts.set(f.Burnin, chain.at(0));
    image->texts.set(f.PostBurnin, chain.at(1));
    image->texts.set(f.Thinning, chain.at(2));
    return in.onlyBlankLinesLeft();
}

} // namespace

ParamLoad readNormParamFile(const QString &path, const NormParamFields &fields, NormFileImage *image,
                            QString *reason)
{
    ParamFileLines in;
    const ParamLoad opened = in.open(path, "BAYESNORM", reason);
    if (opened != ParamLoad::Loaded)
        return opened;
    QString dataLine;
    const bool read = takeSlot(in, image, 0, "the data-file line", 0, &dataLine) &&
                      readErrorScaleGroup(in, fields, image) && readSigmaGroup(in, fields, image) &&
                      readProposalLines(in, fields, image) && readChainLine(in, fields, image);
    if (!read) {
        *reason = in.failure();
        return ParamLoad::Malformed;
    }
    image->dataFile = dataLine;
    return ParamLoad::Loaded;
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

TessalynNormDialog::TessalynNormDialog(QWidget *parent)
    : QDialog(parent)
{
    Ui::TessalynNormDialog form;
    form.setupUi(this);
    bind(form);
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

    connect(ErrorScaleMin, &QLineEdit::selectionChanged, this, &TessalynNormDialog::ChangeEMax);
    connect(ErrorScaleMin, &QLineEdit::selectionChanged, this, &TessalynNormDialog::MytextChanged);
    connect(ErrorScaleMin, &QLineEdit::selectionChanged, this, &TessalynNormDialog::SetAlpha);
    connect(ErrorScaleMax, &QLineEdit::selectionChanged, this, &TessalynNormDialog::MytextChanged);
    connect(ErrorScaleMax, &QLineEdit::selectionChanged, this, &TessalynNormDialog::SetAlpha);
    for (QLineEdit *field : {SigmaScaleMin, SigmaScaleMax, MuPropSigma, LambdaPropSigma, PiPropSigma, DataPropSigma_1,
                             DataPropSigma_2, Burnin, PostBurnin, Thinning})
        connect(field, &QLineEdit::selectionChanged, this, &TessalynNormDialog::MytextChanged);
    connect(AlphaPropSigma, &QLineEdit::selectionChanged, this, &TessalynNormDialog::AlphaSet);
    connect(AlphaPropSigma, &QLineEdit::selectionChanged, this, &TessalynNormDialog::MytextChanged);
    // Editing without a selection change (backspacing a field empty) must
    // not leave OK enabled over a field that is not acceptable.
    for (QLineEdit *field : validatedFields())
        connect(field, &QLineEdit::textChanged, this, &TessalynNormDialog::MytextChanged);
    connect(LoadPreviousButton, &QPushButton::clicked, this, &TessalynNormDialog::ParamsFile);
    MytextChanged();
}

TessalynNormDialog::~TessalynNormDialog() = default;

QPushButton *TessalynNormDialog::okButton() const
{
    return buttonBox->button(QDialogButtonBox::Ok);
}

void TessalynNormDialog::setDefaults()
{
    const QPair<QLineEdit *, const char *> defaults[] = {
        {ErrorScaleMin, "1.0"},    {ErrorScaleMax, "1.0"},      {SigmaScaleMin, "0.0"},   {SigmaScaleMax, "0.0"},
        {MuPropSigma, "0.1"},      {LambdaPropSigma, "0.2"},    {PiPropSigma, "0.3"},     {MuAccept, "0.0"},
        {LambdaAccept, "0.0"},     {PiAccept, "0.0"},           {DataPropSigma_1, "0.15"}, {DataPropSigma_3, "0.0"},
        {DataPropSigma_2, "0.03"}, {DataPropSigma_4, "0.0"},    {AlphaPropSigma, "0.0"},  {AlphaAccept, "0.0"},
        {Burnin, "5000"},          {PostBurnin, "10000"},       {Thinning, "1"}};
    FieldTexts texts;
    for (const auto &entry : defaults)
        texts.set(entry.first, entry.second);
    texts.apply();
}

void TessalynNormDialog::loadFile(const QString &fileName, const QString &openFormat, bool fromLoadButton)
{
    NormFileImage image;
    QString reason;
    const ParamLoad result = readNormParamFile(fileName, *this, &image, &reason);
    if (result != ParamLoad::Loaded) {
        reportParamLoadFailure(this, result, fileName, reason, normLoadMessages(openFormat));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    image.storeSlots(eek);
    image.texts.apply();
    if (fromLoadButton) {
        if (image.errorScaleNegative)
            IALPHA = true;
    } else {
        for (QLineEdit *field : {MuPropSigma, LambdaPropSigma, PiPropSigma, DataPropSigma_1, DataPropSigma_2})
            field->setEnabled(true);
    }
    MytextChanged();
    QApplication::restoreOverrideCursor();
}

void TessalynNormDialog::ParamsFilePrevious()
{
    loadFile(MyPath + "normprevious.txt", tr("Cannot Open Previous Parameters file %1:\n%2."), false);
}

void TessalynNormDialog::loadParamsFrom(const QString &fileName)
{
    loadFile(fileName, tr("Cannot Open Previous Run file %1:\n%2."), true);
}

void TessalynNormDialog::ParamsFile()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, tr("Open TessalynNormal parameter text file"), ".", tr(" (*.txt)"));
    if (!fileName.isEmpty())
        loadParamsFrom(fileName);
}

void TessalynNormDialog::MytextChanged()
{
    okButton()->setEnabled(allAcceptable(validatedFields()));
}

void TessalynNormDialog::WriteParams()
{
    // The OK button may be reached through the keyboard after a field went
    // bad without a notification; such input is never written.
    if (!allAcceptable(validatedFields())) {
        MytextChanged();
        return;
    }
    const QString target = MyPath + "normprevious.txt";
    bool sampled = false;
    const QByteArray text = normParamFileText(*this, CurrentFile, &sampled);
    if (!saveParamFile(this, target, text))
        return;  // the user has been told; the dialog stays open
    SavedParamsFile = target;
    IALPHA = sampled;
    ICANCEL = false;
    IOK = true;
    accept();
}

void TessalynNormDialog::ChangeEMax()
{
    ErrorScaleMax->setText(ErrorScaleMin->text());
    SetAlpha();
}

void TessalynNormDialog::SetAlpha()
{
    AlphaPropSigma->setEnabled(false);
    setAllEnabled(dependentFields(), true);
    IALPHA = false;
    if (ErrorScaleMin->text() != ErrorScaleMax->text()) {
        IALPHA = true;
        AlphaPropSigma->selectAll();
        AlphaPropSigma->setEnabled(true);
        setAllEnabled(dependentFields(), false);
    }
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
