#include "mcmcdialogpost.h"
#include "unsaved_input.h"
#include "ok_hint.h"

#include "mcmc_form_fields.h"
#include "ui_mcmcdialogpost.h"
#include "mcmc_settings_file.h"

#include "form_text_fit.h"
#include "track_mcmc_fix.h"

#include <QFile>
#include <QPushButton>

#include <cmath>

double ForwardSkipRatio = 0;

namespace {

// A rate below this means the move did not take part in the run; a rate
// that is not a number is not below it.
constexpr float kUnusedRate = 1e-6f;

bool moveUnused(const QString &rate)
{
    const float value = mcmcTextFloat(rate);
    return !std::isnan(value) && value < kUnusedRate;
}

} // namespace

MCMCDialogPost::MCMCDialogPost(QWidget *parent, int NFILES, QString ForwardPath, int proposal, int rejectcpmplex)
    : QDialog(parent), MyForwardPath(ForwardPath), Nfiles(NFILES)
{
    Ui::MCMCDialogPost form;
    form.setupUi(this);
    fitFormToText(this);
    publishMcmcForm(form, this);
    ReRunpushButton = form.ReRunpushButton;
    OutsidePriors = form.OutsidePriors;
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    ReRunpushButton->setEnabled(false);
    // One hint line says why OK or the save is held back.
    reserveOkHint(buttonBox->button(QDialogButtonBox::Ok));
    connect(ReRunpushButton, &QPushButton::clicked, this, &MCMCDialogPost::WriteParams);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ForwardSkipRatio = 0;

    const McmcFormFields f = fields();
    styleMcmcForm(f, true);
    // The policy is the run's: shown, not offered for change.
    GaussianProposal = proposal;
    showMcmcPolicy(f, GaussianProposal, true);
    RejectComplex = rejectcpmplex;
    radioButtonRejectComplex->setCheckable(true);
    radioButtonRejectComplex->setChecked(RejectComplex != 0);
    hideMcmcBirthGroup(f);

    RERUN = false;
    const bool haveFile = QFile::exists(mcmcSettingsPath(MyForwardPath));
    if (!haveFile || !loadSettingsFile()) {
        fillDefaults();
        // The settings shown are no file's yet: they are saved before OK.
        holdBack(buttonBox->button(QDialogButtonBox::Ok),
                 tr("To close with OK: edit, then \"%1\".")
                     .arg(ReRunpushButton->text().remove('&')));
    }
    showNoOffsetForOneFile(f, Nfiles);

    // Values from the file are not checked on loading: the validators come after.
    attachMcmcValidators(f, 1, Nfiles);
    // The test runs at each keystroke too: OK closes without saving, so it
    // must be off while the fields hold an unsaved edit, before the user
    // reaches for it; leaving the field would disable it under the click.
    for (QLineEdit *field : mcmcEditableFields(f)) {
        connect(field, &QLineEdit::selectionChanged, this, &MCMCDialogPost::MytextChanged);
        connect(field, &QLineEdit::textEdited, this, &MCMCDialogPost::MytextChanged);
    }
    greyUnusedMoves();
    // The dialog stays open beside the main window: what is typed into it and
    // not saved for the rerun is lost at a quit unless the user agrees.
    unsaved_input::watch(this);
}

McmcFormFields MCMCDialogPost::fields()
{
    return mcmcFormFields(*this);
}

void MCMCDialogPost::fillDefaults()
{
    const McmcFormFields f = fields();
    showMcmcChain(f, {QStringLiteral("10000"), QStringLiteral("10000"), QStringLiteral("1")});
    showMcmcSteps(f, {QStringLiteral("20.0"), QStringLiteral("20.0"), QStringLiteral("5.0"), QStringLiteral("50.0"),
                      QStringLiteral("2.0"), QStringLiteral("1.0"), QStringLiteral("1.0"), QStringLiteral("1.0")});
    for (QLineEdit *rate : f.rates)
        rate->setText(QStringLiteral("0.0"));
    f.rates[kRateBirth]->clear();
    f.rates[kRateDeath]->clear();
    // The policy and the reject-complex box keep showing the run's choices
    // (set above), so that a save without the file does not lose them.
}

void MCMCDialogPost::greyUnusedMoves()
{
    const McmcFormFields f = fields();
    for (McmcRate rate : {kRateFT, kRateHe, kRateVR, kRateOffset}) {
        if (moveUnused(f.rates[rate]->text()))
            f.rates[rate]->setStyleSheet(QStringLiteral("background-color: Lightgray"));
    }
}

void MCMCDialogPost::ParamsFilePrevious()
{
    loadSettingsFile();
}

bool MCMCDialogPost::loadSettingsFile()
{
    McmcSettingsGroup group;
    if (!readMcmcSettingsOrWarn(this, MyForwardPath, &group))
        return false;
    showGroup(group);
    holdBack(buttonBox->button(QDialogButtonBox::Ok), QString());
    return true;
}

void MCMCDialogPost::showGroup(const McmcSettingsGroup &group)
{
    const McmcFormFields f = fields();
    showMcmcChain(f, group.chain);
    showOutsidePriorShare();
    GaussianProposal = mcmcTextInt(group.chain[3]);
    RejectComplex = mcmcTextInt(group.chain[4]);
    showMcmcPolicy(f, GaussianProposal, true);
    radioButtonRejectComplex->setCheckable(true);
    radioButtonRejectComplex->setChecked(RejectComplex != 0);
    showMcmcSteps(f, group.steps);
    showMcmcRates(f, group.rates, false);
    showNoOffsetForOneFile(f, Nfiles);
}

void MCMCDialogPost::showOutsidePriorShare()
{
    // The run report's figure: the count and its divisor are both of the
    // post-burn-in iterations the last run made.
    ForwardSkipRatio = OutsidePriorShare();
    OutsidePriors->setText(QString::number(ForwardSkipRatio, 'f', 3));
}

void MCMCDialogPost::MytextChanged()
{
    const QString refused = mcmcFieldsRefusal(fields(), Nfiles);
    holdBack(ReRunpushButton, refused);
    if (!refused.isEmpty())
        return;
    QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
    ok->setDefault(false);
    ok->setAutoDefault(false);
    holdOkUntilSaved();
    ReRunpushButton->setDefault(true);
    ReRunpushButton->setAutoDefault(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
}

// OK closes without saving: while the fields hold what no file has, it is
// grey and the hint says how to go on.
void MCMCDialogPost::holdOkUntilSaved()
{
    holdBack(buttonBox->button(QDialogButtonBox::Ok),
             tr("To close with OK: \"%1\" first.").arg(ReRunpushButton->text().remove('&')));
}

void MCMCDialogPost::takeSettingsFromFields()
{
    Burnin = mcmcTextInt(BurninlineEdit->text());
    PostBurnin = mcmcTextInt(PostBurninlineEdit->text());
    Thinning = mcmcTextInt(ThinninglineEdit->text());
    TimeSigma = mcmcTextFloat(TimesigmalineEdit->text());
    TempSigma = mcmcTextFloat(TempsigmalineEdit->text());
    OffsetSigma = mcmcTextFloat(OffsetsigmalineEdit->text());
    TSCALE = mcmcTextFloat(TSCALElineEdit->text());
    OFFSCALE = mcmcTextFloat(OFFSCALElineEdit->text());
    FTscale = mcmcTextFloat(FTsigmalineEdit->text());
    Hescale = mcmcTextFloat(HesigmalineEdit->text());
    VRscale = mcmcTextFloat(VRsigmalineEdit->text());
}

void MCMCDialogPost::WriteParams()
{
    // The next Run takes the members once RERUN is set, so they follow the
    // fields even when the file cannot be written (the old file then stays).
    RejectComplex = radioButtonRejectComplex->isChecked() ? 1 : 0;
    takeSettingsFromFields();
    const McmcFormFields f = fields();
    // Written, the values typed are kept: a quit no longer throws them away.
    if (writeMcmcSettingsOrWarn(this, MyForwardPath, mcmcChainTexts(f, GaussianProposal, RejectComplex),
                                mcmcStepTexts(f), mcmcRateTexts(f)))
        unsaved_input::markSaved(this);

    RERUN = true;
    QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
    holdBack(ok, QString());
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // Disabling the focused button would pass the focus on to the burn-in
    // field, whose select-all runs the validity test and enables the save
    // again: the focus goes to OK first.
    if (focusWidget() == ReRunpushButton)
        ok->setFocus(Qt::OtherFocusReason);
    ReRunpushButton->setDefault(false);
    ReRunpushButton->setAutoDefault(false);
    ReRunpushButton->setEnabled(false);
}
