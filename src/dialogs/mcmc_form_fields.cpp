#include "mcmc_form_fields.h"

#include "ok_hint.h"
#include "personal_validators.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPalette>
#include <QRadioButton>

namespace {

const QColor kDisabledGrey(127, 127, 127);

struct ReadoutColours
{
    McmcRate rate;
    QColor background;
    QColor text;
};

// Disabled background and text of each read-out (He and VR share theirs).
const ReadoutColours kReadoutColours[] = {
    {kRateTime, QColor(255, 141, 147), QColor(127, 6, 8)},
    {kRateTemp, QColor(255, 154, 161), QColor(127, 77, 80)},
    {kRateOffset, QColor(255, 171, 168), QColor(127, 85, 84)},
    {kRateFT, QColor(255, 178, 175), QColor(127, 89, 87)},
    {kRateHe, QColor(255, 167, 177), QColor(127, 83, 88)},
    {kRateVR, QColor(255, 167, 177), QColor(127, 83, 88)},
    {kRateBirth, QColor(163, 255, 150), QColor(81, 127, 75)},
    {kRateDeath, QColor(146, 255, 136), QColor(73, 127, 68)},
};

void colourButtonText(QWidget *button, const QColor &colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledGrey);
    button->setPalette(palette);
}

void colourReadout(QLineEdit *readout, const QColor &background, const QColor &text)
{
    QPalette palette = readout->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Text, text);
    readout->setPalette(palette);
}

QString rateOrZero(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("0.0") : text;
}

} // namespace

McmcFormFields mcmcFormFields(const McmcFormWidgets &w)
{
    return McmcFormFields{
        {w.BurninlineEdit, w.PostBurninlineEdit, w.ThinninglineEdit},
        {w.TimesigmalineEdit, w.TempsigmalineEdit, w.OffsetsigmalineEdit, w.TSCALElineEdit, w.OFFSCALElineEdit,
         w.FTsigmalineEdit, w.HesigmalineEdit, w.VRsigmalineEdit},
        {w.TempsigmalineEdit_2, w.TimesigmalineEdit_2, w.OffsetsigmalineEdit_2, w.DeathlineEdit, w.BirthlineEdit,
         w.FTsigmalineEdit_1, w.HesigmalineEdit_1, w.VRsigmalineEdit_1},
        w.radioButton,
        w.radioButton_2,
        w.radioButtonRejectComplex,
        {w.labelBirth, w.labelBirthTemp, w.labelBirthOffset},
    };
}

int mcmcTextInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

float mcmcTextFloat(const QString &text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? value : 0.0f;
}

QList<QLineEdit *> mcmcEditableFields(const McmcFormFields &f)
{
    QList<QLineEdit *> fields;
    for (QLineEdit *field : f.chain)
        fields << field;
    for (QLineEdit *field : f.steps)
        fields << field;
    return fields;
}

void hideMcmcBirthGroup(const McmcFormFields &f)
{
    for (QWidget *label : f.birthGroup)
        label->hide();
    f.steps[kStepBirthTemp]->hide();
    f.steps[kStepBirthOffset]->hide();
}

void styleMcmcForm(const McmcFormFields &f, bool rateColours)
{
    colourButtonText(f.resample, QColor(88, 149, 255));
    colourButtonText(f.reject, QColor(164, 25, 255));
    if (!rateColours)
        return;
    for (const ReadoutColours &colours : kReadoutColours)
        colourReadout(f.rates[colours.rate], colours.background, colours.text);
}

void showMcmcChain(const McmcFormFields &f, const QStringList &chain)
{
    for (int k = 0; k < 3; ++k)
        f.chain[k]->setText(chain.value(k));
}

void showMcmcSteps(const McmcFormFields &f, const QStringList &steps)
{
    for (int k = 0; k < 8; ++k)
        f.steps[k]->setText(steps.value(k));
}

void showMcmcRates(const McmcFormFields &f, const QStringList &rates, bool emptyBirthAsZero)
{
    for (int k = 0; k < 8; ++k)
        f.rates[k]->setText(rates.value(k));
    // An offset move that was never tried is a rate of 0/0, which reaches
    // the file as "nan" in one spelling or another: nothing was measured.
    if (rates.value(kRateOffset).contains(QLatin1String("nan"), Qt::CaseInsensitive))
        f.rates[kRateOffset]->setText(QStringLiteral("0.0"));
    if (emptyBirthAsZero)
        f.rates[kRateBirth]->setText(rateOrZero(rates.value(kRateBirth)));
    for (McmcRate rate : {kRateFT, kRateHe, kRateVR})
        f.rates[rate]->setText(rateOrZero(rates.value(rate)));
}

void showMcmcPolicy(const McmcFormFields &f, int gaussian, bool lockOther)
{
    QRadioButton *chosen = gaussian != 0 ? f.resample : f.reject;
    QRadioButton *other = gaussian != 0 ? f.reject : f.resample;
    chosen->setCheckable(true);
    chosen->setChecked(true);
    if (lockOther)
        other->setCheckable(false);
}

QStringList mcmcChainTexts(const McmcFormFields &f, int gaussian, int rejectComplex)
{
    return {f.chain[0]->text(), f.chain[1]->text(), f.chain[2]->text(), QString::number(gaussian),
            QString::number(rejectComplex)};
}

QStringList mcmcStepTexts(const McmcFormFields &f)
{
    QStringList texts;
    for (QLineEdit *field : f.steps)
        texts << field->text();
    return texts;
}

QStringList mcmcRateTexts(const McmcFormFields &f)
{
    QStringList texts;
    for (QLineEdit *field : f.rates)
        texts << field->text();
    return texts;
}

void showNoOffsetForOneFile(const McmcFormFields &f, int nfiles)
{
    if (nfiles != 1)
        return;
    const QString why = QObject::tr("One sample: there is no offset between samples to move, so the offset steps "
                                    "are 0.");
    for (McmcStep step : {kStepOffset, kStepBirthOffset}) {
        f.steps[step]->setText(QStringLiteral("0.0"));
        f.steps[step]->setEnabled(false);
        f.steps[step]->setToolTip(why);
    }
}

void attachMcmcValidators(const McmcFormFields &f, int thinningBottom, int nfiles)
{
    f.chain[0]->setValidator(new QPersonalIntValidator(0, 100000000, f.chain[0]));
    f.chain[1]->setValidator(new QPersonalIntValidator(0, 100000000, f.chain[1]));
    f.chain[2]->setValidator(new QPersonalIntValidator(thinningBottom, 10000, f.chain[2]));
    for (McmcStep step : {kStepTemp, kStepTime, kStepBirthTemp})
        f.steps[step]->setValidator(new QPersonalDoubleValidator(-1000, 1000, 4, f.steps[step]));
    // With one data file the offset steps move nothing: they take what the
    // other steps take.
    const double offsetBottom = nfiles >= 2 ? 0.001 : -1000;
    for (McmcStep step : {kStepOffset, kStepBirthOffset})
        f.steps[step]->setValidator(new QPersonalDoubleValidator(offsetBottom, 1000, 4, f.steps[step]));
    for (McmcStep step : {kStepFT, kStepHe, kStepVR})
        f.steps[step]->setValidator(new QPersonalDoubleValidator(-10, 10, 4, f.steps[step]));
}

QString mcmcFieldsRefusal(const McmcFormFields &f, int nfiles)
{
    static const char *const chainNames[3] = {"Burn-in", "Post-burn-in", "Thinning"};
    static const char *const stepNames[8] = {"Time step",       "Temperature step",  "Offset step",
                                             "Birth temperature step", "Birth offset step", "FT annealing step",
                                             "He diffusion step", "Vitrinite reflectance step"};
    for (int k = 0; k < 3; ++k)
        if (!f.chain[k]->hasAcceptableInput())
            return numberFieldRefusal(f.chain[k], QObject::tr(chainNames[k]));
    for (int step = 0; step < 8; ++step) {
        // With one data file there is no offset to move: its step need not be
        // filled in, but what is typed there is written, so it is judged.
        const bool offsetField = step == kStepOffset || step == kStepBirthOffset;
        if (offsetField && nfiles < 2 && f.steps[step]->text().isEmpty())
            continue;
        if (!f.steps[step]->hasAcceptableInput())
            return numberFieldRefusal(f.steps[step], QObject::tr(stepNames[step]));
    }
    return QString();
}
