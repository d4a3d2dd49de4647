#include "mcmcdialog.h"
#include "unsaved_input.h"
#include "ok_hint.h"

#include "mcmc_form_fields.h"
#include "text_file_bytes.h"
#include "ui_mcmcdialog.h"
#include "mcmc_settings_file.h"
#include "shell_globals.h"

#include "form_text_fit.h"
#include "run_state.h"
#include "track.h"
#include "track_mcmc_fix.h"

#include <QFile>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>

namespace {

// Widths of the prior's general box, from line 2 of "MTdata.txt": twice its
// second (time half-width) and twice its fourth field (temperature half-width).
struct PriorWidths
{
    double time = 0;
    double temp = 0;
};

bool readPriorWidths(const QString &path, PriorWidths *widths)
{
    QFile file(path);
    QString why;
    if (!openTextFileForReading(&file, &why))
        return false;
    QTextStream in(&file);
    in.readLine();
    const QStringList box = in.readLine().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // A box line too short to give both ranges leaves the defaults to TimeMaxTt alone.
    if (box.size() < 4)
        return false;
    widths->time = 2.0 * mcmcTextFloat(box[1]);
    widths->temp = 2.0 * mcmcTextFloat(box[3]);
    return true;
}

struct DefaultSteps
{
    double time;   // T
    double temp;   // S
    double offset; // O, the offset step before any gradient scaling
};

// Default proposal steps from the model time span, capped by the prior box so
// that one step never crosses more than a fifth of it.
DefaultSteps defaultSteps(double timeMaxTt, const QString &dir, int gaussian)
{
    DefaultSteps steps{30.0, 30.0, 10.0};
    if (timeMaxTt > 1000) {
        steps.time = timeMaxTt / 20;
        steps.temp = 50;
    }
    PriorWidths widths;
    if (ForwardRun == 0 && readPriorWidths(dir + QStringLiteral("/MTdata.txt"), &widths)) {
        // A box of no width (or an unreadable one) would give a step of 0 and
        // a chain that cannot move: only a positive width caps a step.
        if (widths.time > 0) {
            if (HaveAr != 0)
                steps.time = widths.time / 10;
            steps.time = std::min(steps.time, widths.time / 5);
        }
        if (widths.temp > 0)
            steps.temp = std::min(steps.temp, widths.temp / 5);
    }
    if (gaussian == 20) {
        steps.time /= 2;
        steps.temp /= 2;
        steps.offset = 5;
    }
    return steps;
}

// In gradient mode the offset step is a gradient: the temperature step over
// the elevation difference, when that is at least 1 km.
QString offsetStepText(double base)
{
    if (Gradient != 0 && static_cast<int>(ElevationDiff) != 0)
        return QString::number(base / ElevationDiff, 'f', 2);
    return QString::number(base, 'g', 6);
}

bool readsAsZero(const QString &text)
{
    return mcmcTextFloat(text) == 0.0f;
}

} // namespace

MCMCDialog::MCMCDialog(QWidget *parent, int NFILES, double TimeMaxTt, bool CRASH, QString ForwardPath)
    : QDialog(parent), MyForwardPath(ForwardPath), Nfiles(NFILES)
{
    Q_UNUSED(CRASH);
    Ui::MCMCDialog form;
    form.setupUi(this);
    fitFormToText(this);
    publishMcmcForm(form, this);
    QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    ok->setEnabled(false);
    // OK closes the dialog only once the settings are written: a file that
    // cannot be written leaves the typed values in their fields.
    connect(buttonBox, &QDialogButtonBox::accepted, this, [this] {
        if (WriteParams())
            accept();
    });
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this](int result) { closedWithCancel = result != QDialog::Accepted; });

    GaussianProposal = GaussianProposalStore;
    RejectComplex = RejectComplexStore;

    const McmcFormFields f = fields();
    hideMcmcBirthGroup(f);
    styleMcmcForm(f, false);
    radioButtonRejectComplex->setCheckable(true);
    showMcmcPolicy(f, GaussianProposal, false);
    radioButtonRejectComplex->setChecked(RejectComplex != 0);
    connect(radioButton, &QRadioButton::clicked, this, &MCMCDialog::SetProposal);
    connect(radioButton_2, &QRadioButton::clicked, this, &MCMCDialog::SetProposal);
    thinningToolTip();

    // A settings file that cannot be used is reported by the reader; the
    // computed defaults then stand rather than empty fields, which a run
    // would read as a forward calculation of no iterations.
    const bool haveFile = QFile::exists(mcmcSettingsPath(MyForwardPath));
    if (!haveFile || !loadSettingsFile())
        fillDefaults(TimeMaxTt);
    showNoOffsetForOneFile(f, Nfiles);
    // The line that says why OK is held back has its place from the start:
    // made at the first key, it would push OK up under the user's pointer,
    // and a click where OK was drawn would close nothing.
    holdBack(ok, QString());

    // Values from the file are not checked on loading: the validators come after.
    attachMcmcValidators(f, -2, Nfiles);
    for (QLineEdit *field : mcmcEditableFields(f)) {
        connect(field, &QLineEdit::selectionChanged, this, &MCMCDialog::MytextChanged);
        // A text the field cannot take stays in it: OK follows every keystroke.
        connect(field, &QLineEdit::textEdited, this, &MCMCDialog::MytextChanged);
    }
    // The dialog stays open beside the main window: what is typed into it is
    // lost at a quit unless the user agrees.
    unsaved_input::watch(this);
}

McmcFormFields MCMCDialog::fields()
{
    return mcmcFormFields(*this);
}

void MCMCDialog::thinningToolTip()
{
    ThinninglineEdit->setToolTip(
        tr("1 or more: keep every n-th model after the burn-in.\n"
           "0: one forward calculation after the burn-in.\n"
           "-1: one forward calculation of a chosen thermal history that also writes synthetic data.\n"
           "-2: a chain with a chosen thermal history held fixed."));
}

void MCMCDialog::fillDefaults(double timeMaxTt)
{
    const DefaultSteps steps = defaultSteps(timeMaxTt, MyForwardPath, GaussianProposal);
    const McmcFormFields f = fields();
    showMcmcChain(f, {QStringLiteral("10000"), QStringLiteral("10000"), QStringLiteral("1")});
    f.steps[kStepTemp]->setText(QString::number(steps.temp, 'g', 2));
    f.steps[kStepTime]->setText(QString::number(steps.time, 'g', 2));
    f.steps[kStepOffset]->setText(offsetStepText(steps.offset));
    for (McmcStep step : {kStepFT, kStepHe, kStepVR})
        f.steps[step]->setText(QStringLiteral("1"));
    f.steps[kStepBirthTemp]->setText(QString::number(1.5 * steps.temp, 'g', 6));
    f.steps[kStepBirthOffset]->setText(offsetStepText(steps.offset));
    for (QLineEdit *rate : f.rates)
        rate->setText(QStringLiteral("0"));
}

void MCMCDialog::ParamsFilePrevious()
{
    loadSettingsFile();
}

bool MCMCDialog::loadSettingsFile()
{
    McmcSettingsGroup group;
    if (!readMcmcSettingsOrWarn(this, MyForwardPath, &group))
        return false;
    showGroup(group);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    return true;
}

void MCMCDialog::showGroup(const McmcSettingsGroup &group)
{
    const McmcFormFields f = fields();
    showMcmcChain(f, group.chain);
    GaussianProposal = mcmcTextInt(group.chain[3]);
    RejectComplex = mcmcTextInt(group.chain[4]);
    GaussianProposalStore = GaussianProposal;
    RejectComplexStore = RejectComplex;
    showMcmcPolicy(f, GaussianProposal, false);
    radioButtonRejectComplex->setCheckable(true);
    radioButtonRejectComplex->setChecked(RejectComplex != 0);

    showMcmcSteps(f, group.steps);
    // A single sample has no offset to move (the sampler records 1 for it);
    // with several, a zero step would freeze the offsets.
    if (Nfiles > 1) {
        if (readsAsZero(group.steps[kStepOffset]))
            f.steps[kStepOffset]->setText(QStringLiteral("2.0"));
        if (readsAsZero(group.steps[kStepBirthOffset]))
            f.steps[kStepBirthOffset]->setText(QStringLiteral("10.0"));
    }
    showMcmcRates(f, group.rates, true);
    showNoOffsetForOneFile(f, Nfiles);
}

void MCMCDialog::MytextChanged()
{
    const QString refused = mcmcFieldsRefusal(fields(), Nfiles);
    holdBack(buttonBox->button(QDialogButtonBox::Ok), refused);
}

bool MCMCDialog::WriteParams()
{
    // The run reads RejectComplex and the stores whatever happens to the
    // file, so they follow the dialog even when the file cannot be written.
    RejectComplex = radioButtonRejectComplex->isChecked() ? 1 : 0;
    GaussianProposalStore = GaussianProposal;
    RejectComplexStore = RejectComplex;
    const McmcFormFields f = fields();
    return writeMcmcSettingsOrWarn(this, MyForwardPath, mcmcChainTexts(f, GaussianProposal, RejectComplex),
                                   mcmcStepTexts(f), mcmcRateTexts(f));
}

void MCMCDialog::SetProposal()
{
    GaussianProposal = radioButton->isChecked() ? 1 : 0;
    GaussianProposalStore = GaussianProposal;
}
