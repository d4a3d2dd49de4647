#pragma once
// The thermal-history prior dialog: the general time-temperature box with its
// rate limit, up to five constraint boxes, the present-day temperature and,
// for a profile of several samples, the offsets (or gradients) between the
// samples. OK writes the prior file "MTdata.txt" in the working directory,
// which the sampler reads when a run starts. Modeless; the main window keeps
// the object after it is hidden and reads its public members.

#include <QDialog>
#include <QString>

class OffsetDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
struct PriorFileContents;

namespace Ui {
class ThermalHistoryPDialog;
}

class ThermalHistoryPDialog : public QDialog
{
    Q_OBJECT

public:
    // With offerWorkingPrior false a prior file already in the working
    // directory was written for other data: the dialog offers these data's
    // defaults, and the file stays until OK replaces it.
    ThermalHistoryPDialog(QWidget *parent, float MaxAge, double TimeMaxTt, int NFILES, bool CRASH,
                          QString ForwardPath, bool offerWorkingPrior = true);
    ~ThermalHistoryPDialog() override;

    bool isConstrained;            // some constraint box is checked
    bool NoReheat;                 // false at construction; kept for the main window's code
    QString MyForwardPath;         // the working directory
    OffsetDialog *MyOffsetDialog;  // notice put up by reading a zero offset; null otherwise
    int Ntime;                     // 2 + the number of checked constraint boxes
    int iOffsetVary;               // 0 when offsets vary over time, else 1
    int Nfiles;                    // data files of the run
    QString TFilename;             // the prior file that WriteParams and ParamsFilePrevious use

signals:
    // The prior file in the working directory was written from the dialog.
    void workingPriorWritten();

public slots:
    bool WriteParams();  // false: the prior could not be written (warned)
    void ParamsFilePrevious();
    void SaveFile();
    void OpenFile();
    void constrain();
    void constrain2();
    void constrain3();
    void constrain4();
    void constrain5();
    void MytextChanged();
    void SetMaxdT();
    void MyvalueChanged(int i);
    void Offset();

private:
    struct ConstraintRow {
        QCheckBox *check;
        QLineEdit *timeMean, *timeRange, *tempMean, *tempRange;
    };

    QString workingPriorFile() const;
    ConstraintRow row(int box) const;  // box 1 to 5
    QLineEdit *offsetField(int k) const;
    QLabel *offsetLabel(int k) const;
    int checkedBoxCount() const;

    void setUpMinimumPoints();
    void showAges(float MaxAge);
    void showElevationDifference();
    void applyDefaults(double T);
    // The prior the last run kept in the working folder, or the defaults
    // (span T) with a word on why, when what stands there is no prior.
    void startFromWorkingPrior(double T);
    void applyDefaultOffsets();
    void attachValidators();
    void connectFieldChecks();

    bool writePriorTo(const QString &fileName);
    QString priorText() const;
    void fillFrom(const PriorFileContents &contents);
    void fillOffsetsFrom(const PriorFileContents &contents);
    void putUpOffsetNoticeIfNeeded();
    // A profile of samples at different heights: its offsets are sampled.
    bool profileOffsetsSampled() const;
    void showNoOffsetAtOneHeight();

    void constrainBox(int box);
    void proposeRanges();
    void refreshOffsetLabels();
    void updateOkButton();
    QString refusedField() const;
    void setOkEnabled(bool enabled);
    bool okEnabled() const;

    Ui::ThermalHistoryPDialog *ui;
};
