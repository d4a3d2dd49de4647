#pragma once
// What the MCMC settings dialog and the post-run dialog share: their forms
// hold the same fields under the same names, so both are handled through one
// table of widget pointers in the order of the settings file's lines.

#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Line 2 of the settings file: proposal steps and scales.
enum McmcStep { kStepTime, kStepTemp, kStepOffset, kStepBirthTemp, kStepBirthOffset, kStepFT, kStepHe, kStepVR };
// Line 3: acceptance rates in the sampler's move order (temperature first).
enum McmcRate { kRateTemp, kRateTime, kRateOffset, kRateDeath, kRateBirth, kRateFT, kRateHe, kRateVR };

// The widgets both forms share, published under the forms' own names so
// that callers outside this library (the main window, the tests) reach
// them as members of the dialog without the generated form headers.
struct McmcFormWidgets
{
    QLineEdit *BurninlineEdit = nullptr;
    QLineEdit *PostBurninlineEdit = nullptr;
    QLineEdit *ThinninglineEdit = nullptr;
    QLineEdit *TimesigmalineEdit = nullptr;   // step of the time move
    QLineEdit *TempsigmalineEdit = nullptr;   // step of the temperature move
    QLineEdit *OffsetsigmalineEdit = nullptr; // step of the offset move
    QLineEdit *TSCALElineEdit = nullptr;      // birth temperature scale (hidden)
    QLineEdit *OFFSCALElineEdit = nullptr;    // birth offset scale (hidden)
    QLineEdit *FTsigmalineEdit = nullptr;     // data-parameter resampling scales
    QLineEdit *HesigmalineEdit = nullptr;
    QLineEdit *VRsigmalineEdit = nullptr;
    QLineEdit *TimesigmalineEdit_2 = nullptr; // acceptance-rate read-outs
    QLineEdit *TempsigmalineEdit_2 = nullptr;
    QLineEdit *OffsetsigmalineEdit_2 = nullptr;
    QLineEdit *FTsigmalineEdit_1 = nullptr;
    QLineEdit *HesigmalineEdit_1 = nullptr;
    QLineEdit *VRsigmalineEdit_1 = nullptr;
    QLineEdit *BirthlineEdit = nullptr;
    QLineEdit *DeathlineEdit = nullptr;
    QRadioButton *radioButton = nullptr;   // "Resample proposed"
    QRadioButton *radioButton_2 = nullptr; // "Reject proposed"
    QCheckBox *radioButtonRejectComplex = nullptr;
    QDialogButtonBox *buttonBox = nullptr; // OK and Cancel
    QLabel *labelBirth = nullptr;          // "Proposal  Birth" and its two labels (hidden)
    QLabel *labelBirthTemp = nullptr;
    QLabel *labelBirthOffset = nullptr;
};

// Copies the shared widgets of a built form (Ui::MCMCDialog or Ui::MCMCDialogPost).
template <class Form>
void publishMcmcForm(const Form &form, McmcFormWidgets *w)
{
    w->BurninlineEdit = form.BurninlineEdit;
    w->PostBurninlineEdit = form.PostBurninlineEdit;
    w->ThinninglineEdit = form.ThinninglineEdit;
    w->TimesigmalineEdit = form.TimesigmalineEdit;
    w->TempsigmalineEdit = form.TempsigmalineEdit;
    w->OffsetsigmalineEdit = form.OffsetsigmalineEdit;
    w->TSCALElineEdit = form.TSCALElineEdit;
    w->OFFSCALElineEdit = form.OFFSCALElineEdit;
    w->FTsigmalineEdit = form.FTsigmalineEdit;
    w->HesigmalineEdit = form.HesigmalineEdit;
    w->VRsigmalineEdit = form.VRsigmalineEdit;
    w->TimesigmalineEdit_2 = form.TimesigmalineEdit_2;
    w->TempsigmalineEdit_2 = form.TempsigmalineEdit_2;
    w->OffsetsigmalineEdit_2 = form.OffsetsigmalineEdit_2;
    w->FTsigmalineEdit_1 = form.FTsigmalineEdit_1;
    w->HesigmalineEdit_1 = form.HesigmalineEdit_1;
    w->VRsigmalineEdit_1 = form.VRsigmalineEdit_1;
    w->BirthlineEdit = form.BirthlineEdit;
    w->DeathlineEdit = form.DeathlineEdit;
    w->radioButton = form.radioButton;
    w->radioButton_2 = form.radioButton_2;
    w->radioButtonRejectComplex = form.radioButtonRejectComplex;
    w->buttonBox = form.buttonBox;
    w->labelBirth = form.labelBirth;
    w->labelBirthTemp = form.labelBirthTemp;
    w->labelBirthOffset = form.labelBirthOffset;
}

// The same widgets as tables in the order of the settings file's lines.
struct McmcFormFields
{
    QLineEdit *chain[3];      // burn-in, post-burn-in, thinning
    QLineEdit *steps[8];      // McmcStep order
    QLineEdit *rates[8];      // McmcRate order, read-only
    QRadioButton *resample;   // "Resample proposed"
    QRadioButton *reject;     // "Reject proposed"
    QCheckBox *rejectComplex; // "Reject more complex models ..."
    QWidget *birthGroup[3];   // the birth heading and its two labels
};

McmcFormFields mcmcFormFields(const McmcFormWidgets &w);

// A field's or the file's text as a number; text that is no number counts as 0.
int mcmcTextInt(const QString &text);
float mcmcTextFloat(const QString &text);

// The eleven fields the user edits: the chain fields and the eight steps.
QList<QLineEdit *> mcmcEditableFields(const McmcFormFields &f);

// Hides the birth scales with their heading and labels (their values are still used).
void hideMcmcBirthGroup(const McmcFormFields &f);

// Text colours of the two policy buttons; with rateColours also the
// read-outs' own disabled colours (the post-run dialog's look).
void styleMcmcForm(const McmcFormFields &f, bool rateColours);

// Fields 1 to 3 of line 1 into burn-in, post-burn-in and thinning.
void showMcmcChain(const McmcFormFields &f, const QStringList &chain);
// Fields 1 to 8 of line 2 as they stand.
void showMcmcSteps(const McmcFormFields &f, const QStringList &steps);
// Fields 1 to 8 of line 3: an offset rate containing "nan" shows "0.0", and
// so does an empty FT, He or VR rate; an empty birth rate shows "0.0" only
// with emptyBirthAsZero.
void showMcmcRates(const McmcFormFields &f, const QStringList &rates, bool emptyBirthAsZero);
// Checks the policy button of gaussian (non-zero: resample). With lockOther
// the other button is made uncheckable so that the policy cannot be changed.
void showMcmcPolicy(const McmcFormFields &f, int gaussian, bool lockOther);

// The three lines of the dialogs' form of the settings file.
QStringList mcmcChainTexts(const McmcFormFields &f, int gaussian, int rejectComplex);
QStringList mcmcStepTexts(const McmcFormFields &f);
QStringList mcmcRateTexts(const McmcFormFields &f);

// With one data file there is no offset between samples to move: the offset
// step and the birth offset scale show 0, greyed, with a tip saying why, so
// that the dialogs and the run file agree on what the run was given.
void showNoOffsetForOneFile(const McmcFormFields &f, int nfiles);
// Validators of the editable fields (owned by their fields); the offset step
// and the birth offset scale must be positive only with two or more data files.
void attachMcmcValidators(const McmcFormFields &f, int thinningBottom, int nfiles);
// The first field the settings cannot take, with its name, text and bound;
// empty when there is none. The offset fields count only with two or more
// data files.
QString mcmcFieldsRefusal(const McmcFormFields &f, int nfiles);
