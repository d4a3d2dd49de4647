#pragma once
// Per-sample settings of Corvane: annealing model, kinetic parameter, initial
// track length, track-length options, radiation-damage model, vitrinite use
// and the optional constraint boxes of one sample. From these choices and the
// data sheets' working files it assembles the sample data file that the
// engine's reader (MGet_Data1) reads, and keeps the run's file list in step
// when the sample is saved under a new name.
//
// The dialog is modeless; its owner polls OKed, SAVEed and CANCELLED.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "ok_hint.h"
#include "run_state.h"
#include "checked_save_file.h"


namespace Ui {
class ThermalHistorySDialog;
}
class QCheckBox;
class QLineEdit;
class QPushButton;
class QDoubleValidator;
class MFileSaveDialog;
class VRStrat_Dialog;

// Upper and lower stratigraphic ages (Ma) left by the count sheet's import;
// -1 when none. Defined with the count sheet.
extern float StratAgeUpper;
extern float StratAgeLower;

class ThermalHistorySDialog : public QDialog
{
    Q_OBJECT

public:
    ThermalHistorySDialog(QWidget* parent, float MaxAge, float MTL, float SD, QString MFileName,
                          int Anneal, int KinPar, float KinValue, float KinValueErr,
                          int CalcInitialLength, float InitialLength, int Projtracks, int Cftracks,
                          int UCLEtch, int NHe, float AlphaDam, int N_VR, int VRConstrain,
                          float VRObserved, int NFile, bool INPUTDATA, float Tmin, float Tmax,
                          float Temin, float Temax, float PTemin, float PTemax, QString StoreDir,
                          bool MyMulti);
    ~ThermalHistorySDialog() override;

    // Whether the run's reader takes text as the sample file name; if not,
    // its message is shown and false returned.
    // sheetOfLine names the data sheet that gave a line of the text: a
    // refusal there names it and leads to it through openSheetToCorrect.
    bool acceptedByTheRun(const QByteArray& text, const QString& name,
                          const std::function<QString(int)>& sheetOfLine = {});
    // Opens the data sheet (its title) on the value a save refused (the
    // reader's words), over the settings, which stay open. Unset, the
    // refusal only names the sheet.
    std::function<void(const QString& sheet, const QString& refusal)> openSheetToCorrect;
    // The number of He analyses the sample holds, as the He sheet's OK left
    // it (a correction may add or drop analyses), and the line that shows it.
    void takeHeliumCount(int analyses);

    // The designer form; its widgets carry the names the other windows use.
    Ui::ThermalHistorySDialog* ui;

    bool isConstrained = false;
    bool PisConstrained = false;
    QString MyFile;
    QString MyStoreDir;
    MFileSaveDialog* MyMFileSaveDialog = nullptr;
    QString line;
    VRStrat_Dialog* MyVRStratDialog = nullptr;
    int Ntime = 0;
    int NNHe = 0;
    int NAlphaDam = 0;
    int NN_VR = 0;
    int VRCon = 0;
    bool PTempFixed = false;
    // The sample file read held the present day as a range (a positive one
    // with no box line): a save keeps it one.
    bool presentDayAsRange = false;
    // The present-day line read after a box line gave its range without a
    // sign (the box line fixes it all the same): a save keeps it so.
    bool presentDayReadUnsigned = false;
    bool CHANGED = true;
    bool FileSaved = false;
    bool OKed = false;
    bool SAVEed = false;
    // Set by Cancel, Escape or the window's close button, so that a caller
    // polling OKed and SAVEed also stops waiting then.
    bool CANCELLED = false;
    // Asked by Cancel, Escape and the close button before the dialog closes:
    // false keeps it open (the sample being built holds values not saved
    // and the user keeps them). Unset, the dialog always closes.
    std::function<bool()> mayClose;
    // Told each time the sample file is written.
    std::function<void()> sampleSaved;
    int annealmodel = 105;
    int NFiles = 1;
    QString kinpar;
    QString kinetic_par, kinetic_par_err;
    QString MyfileName;
    int setinitiallength = 1;
    float initiallength = 16.3f;
    int SCalcInitialLength = 1;
    int SProjtracks = 0;
    int SProjtracks1 = 0;
    int SCftracks = 0;
    int SUCL = DEFAULT_ETCHANT;
    float VRObs = 0;
    int Ncounts = 0, Nlengths = 0;
    bool MYSAVE = true;
    double kinpar_limits[12];
    bool LOCALINPUTDATA = false;
    bool multi = false;
    // The kinetic value as the dialog first showed it, and whether its kind
    // came from the sheets or a file: a value the user did not change is
    // saved as the sheets hold it; one typed is saved as typed.
    QString kineticTextShown;
    bool kineticKindGiven = false;
    // The kinetic value is a sample file's: the sheets' lines do not replace it.
    bool kineticFromFile = false;
    void checkOnlyKineticBox(int code);
    // The model at list index `index` chosen by the save, not the user: its
    // fields shown as it takes them, nothing set aside.
    void showModelChosenBySave(int index);

    // Directory of the data sheets' working files, of the temporary files and
    // of the run's file list "TRACKMCMCFILES.txt": the process's current
    // directory when the dialog is built (the program's working directory).
    QString WorkDir;

    bool ParamsFilePrevious(QString MFileName);
    // A sample under review: its file's settings replace those the sheets
    // and the run's summary gave, kept as the file writes them.
    bool showReviewedFile(const QString& path);

public slots:
    bool saveAs();
    void Modified();
    void MySetAnneal(int index);
    void MyRadDam(int index);
    void DparSet();
    void ClApSet();
    void OHApSet();
    void ClWtSet();
    void Rmr0Set();
    void EffClSet();
    void CalcInitialLengthSet();
    void CfSet();
    void ProjSet();
    void UCLSet();
    void OKset();
    void SAVEset();
    void takeOK();
    void constrain();
    void Pconstrain();
    bool mayClearConstraintRow(QCheckBox* row, const QList<NamedField>& fields);
    void MytextChanged();
    void textChanged();
    void reject() override;

private:
    // The first field holding what the sample cannot take, named as the
    // dialog shows it, with the text and the bound; empty when there is none.
    QString refusedField() const;
    // The two constraint rows' fields, as the form names them: the
    // constrained point's time and temperature, each a mean and a range, then
    // the present day's temperature mean and range.
    QList<QList<NamedField>> constraintRows() const;
    // A constraint row holding some of its values and not all, which no
    // sample file can keep, named with the fields it still needs; empty when
    // each row is whole or empty.
    QString halfFilledRow() const;
    QString okHeldBackBy(const QString& refused, bool kineticOk, bool boxOk, bool presentOk) const;
    // Why a sample with vitrinite data cannot be saved yet: its constraint
    // box or present-day temperature is not filled in; empty otherwise.
    QString vitriniteConstraintsMissing() const;
    bool mayWriteUntitled(const QString& name);
    bool writeSampleFiles(const std::vector<FileText>& files, const QString& agreed);
    QString withTextSuffix(const QString& chosen);
    void showMixedDamageModels();
    QPushButton* okButton() const;
    QCheckBox* kineticBox(int code) const;
    void uncheckComposition();
    void setFieldValidator(QLineEdit* edit, double bottom, double top, int decimals);
    void setKineticValidator(int code);
    void chooseKinetic(int code);
    void applyFixedLengthModel(int index, float length);
    // A model with a fixed initial length and no kinetic parameter shows its
    // own values in the kinetic and length fields; what they held before is
    // set aside and comes back when a model that takes them is chosen again,
    // unless the field was typed into since.
    template <class Widget, class Value>
    struct SetAsideValue {
        Widget* widget;
        Value held;   // what it held before the fixed model's choice
        Value shown;  // what the fixed model put in
    };
    QList<SetAsideValue<QLineEdit, QString>> setAside;
    // The boxes such a model ticks or clears are set aside the same way.
    QList<SetAsideValue<QCheckBox, bool>> setAsideBoxes;
    void setAsideForFixedModel(const QList<QPair<QLineEdit*, QString>>& modelTexts);
    void setAsideBoxesForFixedModel(const QList<QPair<QCheckBox*, bool>>& modelTicks);
    void bringBackSetAside();
    void forgetSetAside();
    // Which fields the model at list index `index` takes: those it does not
    // take show the model's own setting, greyed, as the save writes it.
    void showFieldsOfModel(int index);
    // A sample file's settings under a fixed-length model, shown as the
    // model shows them when it is chosen in the list.
    void showFixedModelSettings(int index);
    void takeKineticArguments(int KinPar, float KinValue, float KinValueErr);
    void showCalibrationNotice();
    void takeModelArguments(int Anneal, int CalcInitialLength, float InitialLength, int Projtracks,
                            int Cftracks, int UCLEtch, int VRConstrain);
    void showConstraintArguments(float Tmin, float Tmax, float Temin, float Temax, float PTemin,
                                 float PTemax);
    // capRanges: a time range larger than its mean that the user did not
    // type is offered the mean (not while the user types, when the mean may
    // still be growing).
    void runInputCheck(bool capRanges);
    void showProjection(int flag);
    void showEtchant(int flag);
    void showVitrinite();
    bool readSampleFile(const QString& path);
    void showPresentDay(const QStringList& meanAndRange, bool fixesIt);
    bool rewriteFileList();

    QDoubleValidator* kineticValidator = nullptr;
    int kineticCode = -1;  // the kind the value field holds; -1: none chosen
};
