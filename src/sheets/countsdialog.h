#pragma once
// The fission-track count sheet: one sample's grain table (Ns, Ni or LA-ICPMS
// age, composition or age error, single-grain age and error) with its header
// (name, location, zeta, rho_d, Nd). It keeps the sample in the working file
// "MCMCCOUNTS.txt" and is polled by the main window through OKed, CANCELLED
// and NODATA.

#include "data_sheet.h"
#include "count_grains.h"
#include "ni_calibration.h"
// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_countsdialog.h")
#include "ui_countsdialog.h"
#endif

#include <QDialog>
#include <QTableWidgetSelectionRange>
#include <QVector>
#include <optional>
#include <vector>

class Cell;
class QHeaderView;
class QLabel;
class QItemSelection;
class QVBoxLayout;
class ZOVEZ_P;
class CountResample;
namespace count_import {
struct Result;
}

class CountsDialog : public DataSheet, public Ui::CountsDialog
{
    Q_OBJECT

public:
    enum { MaxGrains = 500, MaxGroups = 20, TableColumns = 5 };

    CountsDialog(QWidget *parent, int TitleDone, bool RELOAD);
    ~CountsDialog() override;

    bool eventFilter(QObject *object, QEvent *event) override;

    void clear() override;
    void sortS(const SpreadsheetCompare &compare) { sort(compare); }

    // Working file "MCMCCOUNTS.txt" in MyDir.
    bool LoadFile();
    void GetTitle();

    // Fills the sheet from an outside count file (HeFTy, TrackKey or
    // EarthChem); false when the file cannot be read or lacks its sections.
    bool importCountFile(const QString &fileName);

    // Fission-track age statistics of grains 0 .. |N_crystal|-1 (ages in Ma).
    // A negative count marks a group of the sheet's grains: the single-grain
    // age and error arrays are then left as they are.
    float GetCentral_age(const double *Ns, const double *Ni, int N_crystal, double Nd, float zeta, float rho_d,
                         float *std_err, float *Pchi);
    // The Ni for which the age at the upper 95 % limit of a zero spontaneous
    // count is Age; -1000000 when there is none.
    static double getNifromError(double Age, double zeta, double rhod);
    static double getXa(double Ni, double G);
    static double zriddr(double x1, double x2, double xacc, double G);
    // Central age of a drawn set: counts at positions 1 .. Nc.
    static void Gen_Central_age(double *centage, double *relerr, double *std_err, int Nc, const float *Ns,
                                const float *Ni, float zeta, double totco, float rho_d, float *PooledAge,
                                float *MeanAge);
    // Draws single-grain counts that give the resampling dialog's age and error.
    void SampleNsNi();
    // The resampling form's values as the drawing takes them.
    struct ResamplePlan
    {
        bool drawn = false; // an age and an error above 0 were given
        float age = 0, error = 0, spread = 0, zeta = 0, dzeta = 0, sumNs = 0, sumNi = 0, rho = 0, rhoD = 0;
        int grains = 0, total = 0;
        double nd = 0;
        QString refusal;            // why no grains can be drawn, or empty
        QLineEdit *field = nullptr; // the field to mend
        // The calibration as the form or the sheet gives it, as typed;
        // empty for a value the drawing finds.
        QString zetaText, rhoDText, ndText;
        // The age and error (Ma) the totals give under the calibration: the
        // pooled age of their ratio, its error from the counts and Nd.
        double countsAge = 0, countsError = 0;
    };
    ResamplePlan planResampling(const CountResample &d) const;
    bool takeSheetCalibration(const CountResample &d, ResamplePlan &plan) const;
    static double mostTracksDrawnToAGrain(const ResamplePlan &plan);
    // Why the calibration and the totals cannot give the age and error
    // asked, naming what they give; empty when they can.
    static QString unmetAgeRefusal(const CountResample &d, ResamplePlan &plan);
    // Grains drawn for a plan, with the central age and error the sheet
    // shows for them under the plan's calibration.
    struct ResampleDraw
    {
        std::vector<double> ns, ni;
        double age = 0, error = 0;
    };
    ResampleDraw drawResampledGrains(const ResamplePlan &plan) const;
    // Why drawn grains cannot replace the table: their age is farther from
    // the one asked than the error asked. Empty when they can.
    static QString drawnAgeRefusal(const ResamplePlan &plan, const ResampleDraw &drawn);
    void writeResampledGrains(const ResamplePlan &plan, const ResampleDraw &drawn);
    // The grains drawn when the form's OK took its values, for the sheet to
    // write once the form has closed.
    std::optional<ResampleDraw> drawnAtOk;
    // Seed of the resampling draws; 0 takes it from the processor clock.
    long ResampleSeed = 0;
    double SIGN(double &a, float &b);

    // An entry replacing another recalculates the sheet and reports the change.
    void setFormula(int row, int column, const QString &formula) override;

    // The plot hand-off file "Radial.txt" as the radial plot reads it and as
    // the composition plots read it: one block per group of the grains whose
    // value lies in the group's bounds (for the composition plots each
    // group's central age is computed anew).
    QString radialHandOffText();
    QString compositionHandOffText();

    bool CountsIn = false;
    // The laser-ablation grains are converted: each grain stays the record
    // typed (Ns, age, error, Comp), its Ni equivalent worked out from it and
    // the calibration and shown beside it.
    bool NiConverted = false;
    // Ni holds equivalents with decimals (converted laser-ablation ages,
    // drawn means, a reopened file holding them), not tracks counted.
    bool niEquivalents = false;
    bool CANCELLED = false;
    bool OKed = false;
    bool NODATA = false;
    bool SortAscend = false;
    bool CompChanged = false;
    bool AgevAgeCheck = false;
    bool logRadial = true;
    int HeFTy_TrackKey_EarthChem = 0;
    int MarrickFileOpen = 0;
    bool SortedByComp = false;
    bool RELOADDATA = false;
    bool MyMultiComp = false;
    bool CompBins = false;
    bool DoneRadial = false;
    bool DoneCompPlot = false;
    bool FirstTime = true;
    int mysortcol = 0;
    int Ncompositions = 1;
    double compL[MaxGroups] = {};
    double compU[MaxGroups] = {};
    double ScenAge[MaxGroups] = {};
    double Schi[MaxGroups] = {};
    double compLL[MaxGroups] = {};
    double compUL[MaxGroups] = {};
    int NArraySize[MaxGroups] = {};
    double Ns[MaxGrains] = {};
    double Ni[MaxGrains] = {};
    double KinComp[MaxGrains] = {};
    double NiErr[MaxGrains] = {};
    double NierrCalc[MaxGrains] = {};
    double agecalc[MaxGrains] = {};
    double age[MaxGrains] = {};
    double SingleGrainAge[MaxGrains] = {};
    double SingleGrainAgeError[MaxGrains] = {};
    int GrainRow[MaxGrains] = {};      // the table row of grain k
    QString grainRefusal;               // the first grain cell that does not read ("row 2, Ni: ..."), or empty
    // Rows whose result cells hold what the sheet wrote: the ages and
    // errors beside counts, the Ni equivalents beside laser-ablation grains.
    QVector<int> agesShownAt;
    int Nsort[MaxGrains] = {};
    double KinAv = -100.0;
    double KinSD = -100.0;
    double KinAv1 = 0.0;
    double KinSD1 = 0.0;
    double KinCompMin = 0.0;
    double KinCompMax = 0.0;
    int CurrentCol = 0;
    int CurrentRow = 0;
    int LastDone = 0;
    int N_crystals = 0;
    int NbinsL = 0;
    double Nd = 0.0;
    float zeta = 0.0f;
    float rho_d = 0.0f;
    float central_age = 0.0f;
    float std_err = 0.0f;
    float Pchi = 0.0f;
    float pooledAge = 0.0f;
    float meanAge = 0.0f;
    float Dispersion = 0.0f;
    QString centralAgeNote; // why the sheet's central age may be off (its fit did not converge), or empty
    QString noCompositionText; // the working file's line for "no composition" as read, or empty
    bool ICPMSIN = false;
    bool ICPMSManual = false;
    int filled[TableColumns] = {};
    int KinPar = -1;
    int OutsideBins = 0;
    ZOVEZ_P *radialplot = nullptr;
    ZOVEZ_P *agecompplot = nullptr;
    QVBoxLayout *layout = nullptr;
    QHeaderView *my_vertical_header = nullptr;
    CountResample *myCountResample = nullptr;
    QString RunName;
    QLabel *okHint = nullptr; // what keeps OK grey, naming the field
    bool ReturnToPrevious = false;
    bool Composition = false;
    // 3 when the table reads laser-ablation ages and their errors (the
    // layout the user chose in LayoutcomboBox, converted or not), else 2.
    int compositionColumn = 2;
    bool AgeDone = false;
    bool centralAgeWithdrawn = false; // the age shown went while a grain was half typed

    // Tints each grain's compared cell (its composition, or its age when the
    // plot groups by age alone) in the colour of the plot's group holding it.
    void tintPlotGroups(const class MyAgeCompPlot &plot);

public slots:
    void SetCancel();
    void UnsetCancel();
    void Mypaste() override;
    void del() override;
    void InACell(int row, int column);
    void InACell1(int row, int column);
    void InACell2(int row, int column);
    void my_itemChanged(QTableWidgetItem *item);
    void my_itemClicked(QTableWidgetItem *item);
    void my_sectionClicked(int logicalIndex);
    void mySelectionChange(const QItemSelection &selected, const QItemSelection &deselected);
    void Radial();
    void AgeComp();
    void SetAgeComp();
    void MycursorPositionChanged(int myold, int mynew);
    void HeFTy();
    void ResampleAgeCountsData();
    void GetNiForZeroAges(int N, const double *Area, const double *P, const double *sigP, double zetaU,
                          double sigzetaU);

private slots:
    void CenAge();
    void GetNi();
    // The conversion box clicked: ticked converts, unticked shows the ages
    // waiting for their conversion again.
    void convertAgesClicked(bool checked);
    void textChanged();
    void MytextChanged();
    bool writeFile();
    QString valueOutsideLimits(const QVector<int> &savedRows) const;
    void NoData();
    void checkBoxStateChanged(int state);
    void checkBoxStateChanged2(int state);
    // The layout chosen in LayoutcomboBox: 0 external detector, 1 laser
    // ablation. Values already in the table are read anew only when the
    // user agrees.
    void chooseTableLayout(int index);

private:
    // The table reads laser-ablation ages (Ns, age, error, Comp).
    bool readsLaserAges() const { return compositionColumn == 3; }
    // The box and the headers show the layout the table is read by.
    void showTableLayout();
    // Switches the reading of the table; the ages the sheet wrote go.
    void setLaserLayout(bool laser);
    // The columns the user types into: the layout's own (the age columns
    // are the sheet's results).
    bool takesEntry(int column) const;
    QString layoutName(bool laser) const;
    QString columnName(int column) const;
    bool tableHoldsEntries() const;
    // A value an imported file gives for one of the sheet's number fields:
    // the field, its name, the text it would show, and the value.
    struct FileValue
    {
        QLineEdit *field;
        QString name;
        QString shown;
        double value;
    };
    QVector<FileValue> fileValues(const count_import::Result &r);
    static QString unfitFileValue(const QVector<FileValue> &values);
    bool agreeToReplace(const count_import::Result &r, const QVector<FileValue> &values, const QString &fileName);
    void takeFileValues(const QVector<FileValue> &values);
    // A value left in a column the layout does not read (the ages' columns,
    // or the column past a laser-ablation row), named with its row; empty
    // when there is none.
    QString strayValue() const;
    // What of the table OK cannot save: a grain cell that does not read or
    // a stray value; empty when there is none.
    QString tableFault() const;
    // A pasted block of laser-ablation lines (four values a line) met by
    // the external-detector layout: the user is offered the laser-ablation
    // layout, or told why it is not pasted. True when it is then pasted.
    bool takeLaserBlock();
    // The resampling form's OK: false, having named the refusal and marked
    // its field on the form, when no grains can be drawn from its values.
    bool resamplingTakes(CountResample &d);
    CountResample *openResamplingForm() const;
    // The same for a block whose header names counts, met by the
    // laser-ablation layout.
    bool takeCountBlock();
    // Offers the layout a pasted block belongs to, or tells why it is not
    // pasted (held) when the table holds values; true when it is then pasted.
    bool offerLayoutForBlock(bool laser, const QString &what, const QString &held);
    // A pasted block's header line read (and taken off the block): the
    // fields of counts are put in the sheet's order; *laser tells the
    // layout the header names. False, told, when it names neither.
    bool readPastedHeader(QVector<QStringList> &block, bool *laser);
    // Decimal commas read as points in the columns of decimals; a count
    // keeps its comma, as pasted, and is refused as no count.
    void readDecimalCommas(QVector<QStringList> &block, int leftColumn) const;
    void readTypedDecimalComma(int row, int column);
    void clearShownStatistics();
    void followCalibration();
    nicalibration::Grains calibrationGrains();
    // The Ni equivalent of each laser-ablation grain of list, from its
    // record and the calibration the fields show, with the three decimals
    // the sheet shows and saves; NaN where none can be worked out.
    QVector<double> laserNiEquivalents(const count_grains::Grains &list) const;
    QString niEquivalentFault() const;
    // What the working file saves of each grain: Ns, Ni (a laser-ablation
    // grain's equivalent) and the composition as shown.
    QVector<QStringList> savedGrainFields() const;
    // The columns holding the sheet's own results in the layout read.
    QVector<int> resultColumns() const;
    count_grains::Grains grainList() const;
    void takeGrainsFromTable();
    QVector<int> savedRows() const;
    void showGrainAges();
    void showNoStatistics();
    void takeTableChange();
    // Rows no longer holding a grain lose the ages the sheet wrote beside
    // them and emptied rows close up, the others keeping their order;
    // grainsFirst also moves the grains up to rows 0 .. N-1.
    void closeGrainRows(bool grainsFirst = true);
    void writeResult(int row, int column, const QString &text);
    void showStatisticsNotice();
    bool countsHaveNoSpread() const;
    bool countsHaveNoInducedTracks() const;
    void makeConnections();
    bool calibrationAcceptable() const;
    // A calibration field's value and its text with a decimal point, read
    // as the cells read theirs (a decimal comma as the point).
    static double calibrationValue(const QLineEdit *field);
    static QString calibrationText(const QLineEdit *field);
    // Why a calibration the conversion would take as typed cannot be taken
    // (a field refused: above its bound, malformed), naming field, value and
    // bound; empty when every field is empty or acceptable.
    QString typedCalibrationRefusal() const;
    bool headerComplete() const;
    void updateOkButton();
    QString okBlockedBy() const;
    void showCrystalCount(const QString &prefix);
    void setColumnHeader(int column, const QString &text);
    QPushButton *okButton() const;
    // "Allow negative compositions" as the box shows it now; the session's
    // choice (Marrick) takes it when OK saves the sheet.
    bool negativeCompositionsAllowed() const;
    void takeNegativeCompositionChoice();
    void applyCellEntry(int row, int column);
    void keepValueOfFormula(int row, int column);
    void refreshShownStatistics();
    // The table's declared columns: external-detector counts, or
    // laser-ablation ages typed beside Ns until they are converted.
    count_grains::Layout tableLayout() const;
    int tableRows() const;
    // Laser-ablation ages not yet converted to Ni equivalents: the working
    // file holds counts, so the sheet cannot be saved yet; empty otherwise.
    QString unconvertedAges() const;
    bool columnHoldsText(int column) const;
    void summariseGrainCompositions();
    void forgetComposition();
    void warnFile(const QString &fileName, const QString &reason);
    void writeGroupBlock(class QTextStream &out, int n);
    void writeCompositionBounds(class QTextStream &out);
    const class MyAgeCompPlot *groupingPlot() const;
    // The grains are split into composition groups: the groups drawn on the
    // sheet's plot by composition, or the bins the sheet reopened or took
    // from the length sheet. Every grain then needs its composition.
    bool compositionGroupsSet() const;
    void loadLengthBins();
    bool loadGrains(const QList<QStringList> &rows);
    void adoptLengthBins();
    void rewriteLengthBins();
    void countGroups();
    bool groupsByComposition() const;
    double groupValue(int row, bool byComposition) const;
    bool groupHolds(int g, double value) const;
    std::vector<int> groupRows(int g, bool byComposition) const;
    void setGroupCentralAge(int g, const std::vector<int> &rows);
    int groupedGrains(bool byComposition) const;
    QString grainRecord(int row, double value) const;
    void writeSingleGroup(class QTextStream &out, bool byComposition);
    bool writeHandOff(const QString &text);
    void refineAgeGroups(class MyAgeCompPlot *plot);
    void adoptPlotGroups(const class MyAgeCompPlot *plot);
};
