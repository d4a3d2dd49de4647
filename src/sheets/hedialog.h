#pragma once
// The (U-Th-Sm)/He sheet: one sample's single-grain analyses (and K-Ar/Ar or
// other single-grain diffusion ages that share its fields), entered one at a
// time: U, Th, Sm and He in selectable units, grain size and geometry,
// mineral, radiation-damage model with its diffusion parameters, ejection
// distance, the age and its error, and whether the run resamples the age,
// its error or the grain's eU, ignores the age or treats the grain as zoned.
//
// Each analysis goes to the working file "MCMCHE.txt" when the user presses
// "Add another age" or OK. A sheet opened on analyses that already exist
// shows them one after the other from the snapshot "MCMCHESTORE.txt". The
// main window polls OKed, CANCELLED, NODATA and ReturnToPrevious.

#include <QDialog>
#include <QPointer>
#include <functional>
#include "zoned_grain.h"
#include "he_grain.h"
#include <QSet>
#include <QSignalBlocker>
#include <QStringList>
#include <vector>
#if __has_include("ui_hedialog.h")
#include "ui_hedialog.h"
#endif

class HeZonedDialog;
class HeG2015Dialog;
struct HeAnalysisRefusal;
struct HeWorkingFile;

class HeDialog : public QDialog, public Ui::HeDialog
{
    Q_OBJECT

public:
    // Analyses a sample holds, as the run reads them.
    enum { MaxAnalyses = 30 };

    HeDialog(QWidget *parent, int ii, int MyNHe, int IAlpha, int TitleDone, bool REVIEW);
    ~HeDialog() override;

    bool LoadFile();
    void GetTitle();
    // The G2015 form as choosing G2015 opens it for the analysis on show
    // (not yet shown): the parameters given before, or the form's defaults.
    HeG2015Dialog *makeG2015Form();

    int NHe = 0;
    int NHe_RELOAD = 0;
    int NHe_current = 0;
    float alpha_eject = 20.0f;
    float Do = 0.0f, Ea = 0.0f;
    HeZonedDialog *MyHeZonedDialog = nullptr;
    HeG2015Dialog *MyHeG2015Dialog = nullptr;
    bool CANCELLED = false;
    bool OKed = false;
    bool NODATA = false;
    bool ReturnToPrevious = false;
    bool Hierachical = false;
    bool Zoned = false;
    double EqRadius = 0.0;
    int Alpha = 0;
    int MyMineral = 1;
    int StoreRaddam = 0;
    // The units picked in this sheet (its lists' entries); a new sheet starts
    // from ppm and ncc/gm, a stored analysis is shown in them.
    int StoreHecomboBoxIndex = 0, HecomboBoxIndex = 0;
    int UcomboBoxIndex = 0;
    bool eUpeturb = false;
    float eUpercent = 0.0f;
    bool MyIgnore = false;
    QString RunName;
    bool RELOAD = false;
    bool MyReview = false;
    bool AgeDown = false;
    bool OKtoWrite = false;
    float Ft_store = -1.0f;
    QString lineAlpha;

private slots:
    // False when the analysis could not be written (the warning named the
    // file): the sheet stays on it, with what was typed.
    bool writeParams();
    void ClearParams();
    void textChanged();
    void SetCancel();
    void UnsetCancel();
    void MyRadDam(int index);
    void HesetUnits(int index);
    void UsetUnits(int index);
    void NoData();
    void GetHeAge();
    void CheckOnOff();
    void Resample();
    void Resample1();
    void Ignore();
    void eUResample();
    void Zonation();
    void Mineral();
    void GeteUvariation();
    void SetGeometry(int index);
    void FttosReq();
    void RetToPrev();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPushButton *okButton() const;
    QString stillToFill() const;
    void makeFirstConnections();
    void makeLastConnections();
    void attachValidators();
    QString refusedField() const;
    void setThicknessRange(double bottom);
    void calculate(bool ageWanted);
    void computeAge(bool ageWanted);
    void switchAgeOff();
    void proposeEjection(float distance);
    void lengthForFt(bool asked);
    he_grain::Amounts amounts() const;
    void setUnits(int parentUnit, int heUnit, bool rework = true);
    void moveHeliumUnit(int heUnit, bool back);
    void showGeometry();
    bool sectionUsed() const;
    void greyUnusedSection();
    double widthShown() const;
    double thicknessShown() const;
    double grainRadius() const;
    void showGrainQuantities();
    void unitsChanged();
    void showUnits();
    QString unconvertibleAmounts() const;
    double alphaRetention() const;
    GrainZoningRows zoningOnShow() const;
    void showRetention(double age);
    bool ageCalculable() const;
    double derivedAge() const;
    void showDerivedAge();
    void leaveDerivedAgeEmpty();
    void offerError(const QString &text);
    QStringList ageCalculationLacks() const;
    QString ageHeldBack() const;
    QString contentsGiveNoAge() const;
    QString variationHeldBack() const;
    void markForResampling();
    void dropEUVariation();
    void showRadius(double radius);
    void showEjection();
    bool ejectionKept() const;
    int damageCode(bool *g2015) const;
    int sampleDamageCode(int analysisCode) const;
    QString dataLine() const;
    QString mineralLine(int code) const;
    QString g2015Line(int code) const;
    QString zoningLines() const;
    bool writeAnalysis();
    struct SheetBeforeWriting;
    void refuseAnalysisLine(const HeAnalysisRefusal &refused);
    QString ageBeyondTheEarth() const;
    QString grainRadiusOutsideLimits() const;
    void comeBackUnsaved();
    void carryTitleBack();
    int snapshotWorkingFile(int expected);
    QString analysesKeptAt(const QString &fileName) const;
    void keepRemainingStoredAnalyses();
    void showStoredAnalysis(const HeWorkingFile &file, int index);
    void showDataLine(const QStringList &values);
    void showMineralLine(const QStringList &values, int sampleCode);
    void showEUVariation(const QString &percent, int code);
    void selectDamageEntry(int code);
    void showKineticsInUse();
    void giveBackKeptKinetics();
    void setMineralButton(int mineral);
    QString ejectionLabel(int mineral) const;
    QList<QLineEdit *> leftFieldsRework() const;
    void fieldEdited(QLineEdit *field);
    void fieldLeft(QLineEdit *field);
    void settleTyping();
    void followSolve();
    bool ftGivesLength() const;
    void offerGeometry(int geometry);
    void clearComputedAge();
    QString unsolvedFt() const;
    bool analysisBegun() const;
    QStringList kineticsWithoutAnalysis() const;
    double radiusForFt() const;
    QString massOfNoVolume(bool brief) const;
    HeG2015Dialog *makeG2015Form(const QString &radius);
    bool waitForG2015();
    bool waitForZoning();
    bool waitForAnswer(QDialog *form, const std::function<bool()> &answered);
    bool sheetLeft() const;
    QString formStillOpen() const;
    void cancelAwaitedForm();
    void bringAwaitedFormForward();

    // The analysis on show came from the working file with this G2015 code
    // (0 for none) and this zoning block (empty for none): a sheet that
    // writes it back keeps them.
    int storedG2015Code = 0;
    QStringList storedZoning;
    // A reviewed sample's damage code as its file holds it (it may say 7 or
    // 8, which the sample settings write), and the code its first analysis
    // was shown with: a review that keeps that analysis's model writes the
    // sample's code back as read.
    bool sampleCodeRead = false;
    int storedSampleCode = 0, firstAnalysisCode = 0;
    // A damage model with kinetics of its own is picked: D0 and Ea show the
    // model's (what is saved and what the run uses), and the ones the fields
    // held before are kept here, with whether the user typed them, for when
    // the model is unpicked.
    bool modelKineticsShown = false;
    QString keptDo, keptEa;
    bool keptDoTyped = false, keptEaTyped = false;
    // The user picked the grain's geometry, or the analysis on show came
    // with one: no mineral or model picked changes it.
    bool geometryGiven = false;
    // The analysis on show came from the working file with its ejection
    // distance: the contents propose no other.
    bool storedEjection = false;
    // The age on show was worked out from He, U, Th and Sm.
    bool ageFromContents = false;
    // The error the sheet last offered beside an age it worked out: an
    // error field showing another text holds the analysis's own error.
    QString offeredError;
    // Fields the user is typing in (edited since last left): nothing is
    // worked out from their half-typed text; leaving them (focus, Return,
    // OK) reworks what follows from them.
    QSet<QLineEdit *> halfTyped;
    // The Ft as typed for "Get Req from Ft": the length field shows it again
    // when no length of the grain gives it.
    QString ftText;
    // The He unit the user had before a U unit of nmol or atoms moved the
    // empty He field's unit with it (-1: none moved): U back to ppm brings it
    // back.
    int heUnitBeforeLink = -1;
    // Analyses of the snapshot, known once it has been read.
    int storedAnalyses = 0;
    // This sheet has begun the working file anew.
    bool rewroteFile = false;
    // The age calculation is running: the fields it rewrites do not start
    // it again.
    bool computingAge = false;
    // The forms opened for part of the analysis on show (its G2015
    // parameters, its zoning) while the sheet waits for their answers, the
    // innermost last: the analysis is not complete before they are answered.
    QList<QPointer<QDialog>> awaitedForms;
    QDialog *awaitedForm() const;
    // Blocks the fields' signals while the sheet itself fills or clears
    // them, so that only the user's own moves start the calculations.
    class QuietFields;
};

class HeDialog::QuietFields
{
public:
    explicit QuietFields(HeDialog *sheet)
    {
        const QList<QLineEdit *> fields = sheet->findChildren<QLineEdit *>();
        blockers.reserve(size_t(fields.size()));
        for (QLineEdit *field : fields)
            blockers.emplace_back(field);
    }

private:
    std::vector<QSignalBlocker> blockers;
};
