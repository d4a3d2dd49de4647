#pragma once
// The skew-mixture parameter dialog and the parameter file
// "skewprevious.txt" it writes for the skew-t sampler: the priors on the
// number of components and on the skewness, the skew weights, the data-error
// scale, the sigma range, every proposal scale and the chain length. The
// sampler rewrites the file after a completed run with the measured
// acceptance rates, which the dialog shows the next time it loads the file.
// The post-run view (tessalynskewdialogs.h) shares the fields, the reader and
// the writer declared here.

#include <QDialog>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include "tessalynparamfile.h"

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The widgets of the skew forms that the file and the rules touch, under
// their form names (the forms' generated classes stay inside the library).
struct SkewParamFields {
    QPushButton *LoadPreviousButton = nullptr;
    QCheckBox *ModerateSkewCheck = nullptr;
    QCheckBox *HeavySkewCheck = nullptr;
    QLineEdit *NegativeSkewText = nullptr;
    QLineEdit *SymmetricalText = nullptr;
    QLineEdit *PositiveSkewText = nullptr;
    QRadioButton *UniformButton = nullptr;
    QRadioButton *PoissonButton = nullptr;
    QLineEdit *MeanPoissonText = nullptr;
    QLineEdit *ErrorScaleMin = nullptr;
    QLineEdit *ErrorScaleMax = nullptr;
    QLineEdit *SigmaScaleMin = nullptr;
    QLineEdit *SigmaScaleMax = nullptr;
    QLineEdit *MuPropSigma = nullptr;
    QLineEdit *LambdaPropSigma = nullptr;
    QLineEdit *PiPropSigma = nullptr;
    QLineEdit *NuPropSigma = nullptr;
    QLineEdit *MuAccept = nullptr;
    QLineEdit *LambdaAccept = nullptr;
    QLineEdit *PiAccept = nullptr;
    QLineEdit *NuAccept = nullptr;
    QLineEdit *TrPropSigma = nullptr;
    QLineEdit *TrAccept = nullptr;
    QLineEdit *DataPropSigma_1 = nullptr;
    QLineEdit *DataPropSigma_3 = nullptr;
    QLineEdit *DataPropSigma_2 = nullptr;
    QLineEdit *DataPropSigma_4 = nullptr;
    QLineEdit *AlphaPropSigma = nullptr;
    QLineEdit *AlphaAccept = nullptr;
    QLineEdit *Burnin = nullptr;
    QLineEdit *PostBurnin = nullptr;
    QLineEdit *Thinning = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The eighteen fields whose validators decide the confirming button.
    QList<QLineEdit *> validatedFields() const;
    // The nine fields locked while the error scale is being made sampled.
    QList<QLineEdit *> coupledFields() const;
    // The eight display-only acceptance rates.
    QList<QLineEdit *> rateFields() const;
    void attachValidators() const;

    template <class Form>
    void bind(const Form &form)
    {
        LoadPreviousButton = form.LoadPreviousButton;
        ModerateSkewCheck = form.ModerateSkewCheck;
        HeavySkewCheck = form.HeavySkewCheck;
        NegativeSkewText = form.NegativeSkewText;
        SymmetricalText = form.SymmetricalText;
        PositiveSkewText = form.PositiveSkewText;
        UniformButton = form.UniformButton;
        PoissonButton = form.PoissonButton;
        MeanPoissonText = form.MeanPoissonText;
        ErrorScaleMin = form.ErrorScaleMin;
        ErrorScaleMax = form.ErrorScaleMax;
        SigmaScaleMin = form.SigmaScaleMin;
        SigmaScaleMax = form.SigmaScaleMax;
        MuPropSigma = form.MuPropSigma;
        LambdaPropSigma = form.LambdaPropSigma;
        PiPropSigma = form.PiPropSigma;
        NuPropSigma = form.NuPropSigma;
        MuAccept = form.MuAccept;
        LambdaAccept = form.LambdaAccept;
        PiAccept = form.PiAccept;
        NuAccept = form.NuAccept;
        TrPropSigma = form.TrPropSigma;
        TrAccept = form.TrAccept;
        DataPropSigma_1 = form.DataPropSigma_1;
        DataPropSigma_3 = form.DataPropSigma_3;
        DataPropSigma_2 = form.DataPropSigma_2;
        DataPropSigma_4 = form.DataPropSigma_4;
        AlphaPropSigma = form.AlphaPropSigma;
        AlphaAccept = form.AlphaAccept;
        Burnin = form.Burnin;
        PostBurnin = form.PostBurnin;
        Thinning = form.Thinning;
        buttonBox = form.buttonBox;
    }
};

// Line indices of a skew parameter file (0 the data-file line, 1 the prior
// on k, 2 the skew prior, 3 the weights, 4 the error scale, 5 the sigma flag,
// 6 the integer after a zero flag, 7 to 12 the proposal lines, 13 the chain
// line); continuation lines have no index of their own.
enum { SkewLineSlots = 18, SkewErrorScaleSlot = 4 };

// One read of a skew parameter file, held apart from the widgets until the
// whole file has proved readable.
struct SkewFileImage {
    QStringList lines[SkewLineSlots];
    bool visited[SkewLineSlots] = {};
    FieldTexts texts;
    bool poissonPrior = false;  // prior on k is 2
    QString poissonMean;        // its line, as it stands
    bool lightSkew = false;     // skew prior is 1
    bool errorScaleNegative = false;
    QString dataFile;

    void storeSlots(QStringList (&eek)[SkewLineSlots]) const;
    // Puts the field texts in place and swaps the prior widgets to what the
    // file says (they are toggled, never set outright).
    void apply(const SkewParamFields &fields) const;
};

// Reads path in the skew layout; fixedAlphaText is what the error-scale
// proposal shows when the file has a fixed error scale. Anything but Loaded
// leaves *reason saying why.
ParamLoad readSkewParamFile(const QString &path, const SkewParamFields &fields, const QString &fixedAlphaText,
                            SkewFileImage *image, QString *reason);
// The file as the dialogs write it; *sampled tells whether the error scale is
// sampled.
QByteArray skewParamFileText(const SkewParamFields &fields, const QString &dataFile, bool *sampled);
// The messages of a failed skew read.
ParamLoadMessages skewLoadMessages();

class TessalynSkewDialog : public QDialog, public SkewParamFields
{
    Q_OBJECT

public:
    explicit TessalynSkewDialog(QWidget *parent = nullptr);
    ~TessalynSkewDialog() override;

    // Reloads MyPath + "skewprevious.txt" into the fields.
    void ParamsFilePrevious();
    // What the load button does once the user has named a file.
    void loadParamsFrom(const QString &fileName);

    QStringList eek[SkewLineSlots];
    QDir CurrentDirectory;    // set by the main window; not read here
    QString CurrentFile;      // data file, written as line 2
    QString SavedParamsFile;  // MyPath + "skewprevious.txt", the file the run uses
    bool ICANCEL = false;     // the dialog was left without OK (Cancel, Escape, close button)
    bool IALPHA = false;      // the data-error scale is to be sampled
    bool IOK = false;         // the dialog was left with OK and the file written

public slots:
    void Cancelled();
    void textChanged();
    void ParamsFile();
    void SetPoisson();
    void SetUniform();
    void ChangeHSkew();
    void ChangeMSkew();
    void ChangeEMax();
    void WriteParams();
    void SetAlpha();
    void AlphaSet();
    // Escape and the window's close button leave the dialog as Cancel does,
    // so a caller waiting for an answer is not left waiting.
    void reject() override;

private:
    void setDefaults();
    void loadFile(const QString &fileName, bool fromLoadButton);
    QPushButton *okButton() const;
};
