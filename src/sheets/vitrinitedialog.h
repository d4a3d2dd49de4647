#pragma once
// The vitrinite-reflectance sheet: one sample's observed VR (%Ro) with its
// error, how it enters the inversion (calibration, resampling), and the
// kinetic model that turns a thermal history into a reflectance: up to 20
// parallel reactions (Eact in kJ/mol, weight F, frequency factor A per m.y.)
// with VR = exp(a + b F) and optionally Ln(A) = c + d Eact. EasyRo and
// basin%Ro are built in and chosen by the value typed for a.
//
// The sheet keeps the sample in the working file "MCMCVR.txt", or splits a
// well file of VR measurements into one VR-only sample file per depth
// ("Create data files"). The main window polls OKed, CANCELLED, NODATA and
// ReturnToPrevious.

#include "data_sheet.h"
#include "sheet_columns.h"

struct VrWorkingFile;
// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_vitrinitedialog.h")
#include "ui_vitrinitedialog.h"
#endif

#include <QVector>

class QPushButton;

class VitriniteDialog : public DataSheet, public Ui::VitriniteDialog
{
    Q_OBJECT

public:
    enum { MaxReactions = 20, TableColumns = 3 };

    VitriniteDialog(QWidget *parent, int TitleDone, bool RELOAD);
    ~VitriniteDialog() override;

    bool LoadFile();
    void HaskelSwitch();
    void GetTitle();

    bool VRin = false;
    bool CANCELLED = false;
    bool OKed = false;
    bool NODATA = false;
    bool Hierachical = false;
    int FilesDone = 0;
    double Astd = 3.1558e26;
    double Astdhaskel = 3.2646e26;
    double Astd_ref = 3.1558e26;
    double E[MaxReactions] = {};
    double F[MaxReactions] = {};
    double A[MaxReactions] = {};
    double a = -1.6, b = 3.7, c = 0.0, d = 0.0;
    double aHaskel = -1.3863, bHaskel = 3.7, cHaskel = 0.0, dHaskel = 0.0;
    int N_VR = 0;
    int N_Ea = MaxReactions;
    int No_A = TableColumns;
    int N_Ea1 = 0;
    bool Haskel2Easy = false;
    float VRObs = 0.0f, VRerr = 0.0f;
    QString RunName;
    bool ReturnToPrevious = false;
    bool Calibrate = false;
    bool FreqFactMod = false;

public slots:
    void SetCancel();
    void UnsetCancel();
    void Mypaste() override;
    void InACell(int row, int column);
    void SetCalibrate();
    void textChanged();
    void MytextChanged();
    bool writeFile();
    void saveOnLeaving();
    void NoData();
    void VR_F();
    void FreqFact();
    void UpdateFF();
    void VRIN();
    void Resample();
    void Resample1();
    void RetToPrev();
    void VRfiles();

    void del() override;

protected:
    void clear() override;
    void rowsToBeSorted() override;
    void rowsSorted() override;

private:
    QPushButton *okButton() const;
    void makeConnections();
    void fillKineticTable();
    void setKineticColumn(int column, const double *values, char format, int decimals);
    void cleanFieldsAndCheckOk(bool fromObservation);
    void takeBackNoData();
    // The user typed or pasted into the kinetic table.
    void reactionsEntered();
    bool ReactionsTyped = false;
    // The text of a when it last chose the model.
    QString ModelA;
    bool fieldsAcceptable() const;
    QString stillToFill() const;
    QString refusedField() const;
    void checkOk();
    QString headerLines() const;
    QString observationLine() const;
    QString coefficientLine(bool fieldsAlways) const;
    // The kinetic table's columns: activation energy, weight and frequency
    // factor, within the bounds the run's set-up holds them to.
    QVector<sheet::Column> reactionColumns() const;
    // The table's rows that are reactions (those with an activation
    // energy), or the first cell that cannot stand.
    sheet::Records reactionRecords() const;
    QVector<int> reactionRows() const;
    QString kineticBlock();

    // "Calculate Ln(A)  = c + d*Eact" ticked with c or d not 0: column A
    // shows exp(c + d Eact) for each reaction, greyed, and that is what is
    // saved and what the run uses; the A the column held are kept aside
    // and come back when the relation is given up.
    bool frequencyFactorsDerived() const;
    // The box ticked with c and d 0 asks for nothing the file can hold.
    bool relationWithoutCoefficients() const;
    QString relationHeldBack() const;
    // The first derived frequency factor past what the file keeps, as a
    // refusal naming c and d; empty when there is none.
    QString derivedFactorRefusal() const;
    void showFrequencyFactorsInUse();
    void giveBackKeptFrequencyFactors();
    void greyFrequencyFactor(int row, bool derived);
    // Unticked, c and d take no part: they show, greyed, the 0 the file
    // holds, and what they held comes back when the box is ticked again.
    void showCoefficientsInUse();
    bool derivedFactorsShown = false;
    QStringList keptFactors;
    // Held while a paste, a sort or a file read moves whole rows.
    bool derivationHeld = false;
    struct KeptCoefficient
    {
        QString text;
        bool typed = false;
    };
    bool coefficientsKept = false;
    KeptCoefficient keptC, keptD;
    // The relation's a and b typed, while "VR = exp(a + bF)" is unticked.
    bool typedRelationKept = false;
    KeptCoefficient keptA, keptB;
    // A field's text and whether the user typed it, set aside and given back.
    static KeptCoefficient keptFrom(const QLineEdit *field);
    static void giveBack(QLineEdit *field, const KeptCoefficient &kept);
    void warnCannotWrite(const QString &fileName, const QString &reason);
    void applyLoadedFile(const VrWorkingFile &file);
    void takePastedValues(int top, int rows);
};
