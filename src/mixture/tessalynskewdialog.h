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
#include <QList>
#include <QString>
#include <QStringList>

#include "tessalynparamfile.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The widgets of the skew forms that the file and the rules touch, under
// their form names: the shared ones and the skew priors, weights and moves.
struct SkewParamFields : SharedParamFields {
    QCheckBox *ModerateSkewCheck = nullptr;
    QCheckBox *HeavySkewCheck = nullptr;
    QLineEdit *NegativeSkewText = nullptr;
    QLineEdit *SymmetricalText = nullptr;
    QLineEdit *PositiveSkewText = nullptr;
    QRadioButton *UniformButton = nullptr;
    QRadioButton *PoissonButton = nullptr;
    QLineEdit *MeanPoissonText = nullptr;
    QLineEdit *NuPropSigma = nullptr;
    QLineEdit *NuAccept = nullptr;
    QLineEdit *TrPropSigma = nullptr;
    QLineEdit *TrAccept = nullptr;

    // The eighteen fields whose validators decide the confirming button,
    // with the names their labels show.
    QList<NamedField> validatedFields() const;
    // The nine fields locked while the error scale is being made sampled.
    QList<QLineEdit *> coupledFields() const;
    // The eight display-only acceptance rates.
    QList<QLineEdit *> rateFields() const;
    void attachValidators() const;

    template <class Form>
    void bind(const Form &form)
    {
        SharedParamFields::bind(form);
        ModerateSkewCheck = form.ModerateSkewCheck;
        HeavySkewCheck = form.HeavySkewCheck;
        NegativeSkewText = form.NegativeSkewText;
        SymmetricalText = form.SymmetricalText;
        PositiveSkewText = form.PositiveSkewText;
        UniformButton = form.UniformButton;
        PoissonButton = form.PoissonButton;
        MeanPoissonText = form.MeanPoissonText;
        NuPropSigma = form.NuPropSigma;
        NuAccept = form.NuAccept;
        TrPropSigma = form.TrPropSigma;
        TrAccept = form.TrAccept;
    }
};

// Line indices of a skew parameter file (0 the data-file line, 1 the prior
// on k, 2 the skew prior, 3 the weights, 4 the error scale, 5 the sigma flag,
// 6 the integer after a zero flag, 7 to 12 the proposal lines, 13 the chain
// line); continuation lines have no index of their own.
enum { SkewLineSlots = 18, SkewErrorScaleSlot = 4 };

// One read of a skew parameter file, with what it says about the priors.
struct SkewFileImage : ParamFileImage<SkewLineSlots> {
    bool poissonPrior = false;  // prior on k is 2
    QString poissonMean;        // its line, as it stands
    bool lightSkew = false;     // skew prior is 1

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
// Reads fileName into a skew form: on success the read slots reach eek, the
// texts and the priors reach the widgets and image tells the rest. A failed
// read is shown to parent, changes nothing and gives false.
bool loadSkewParamFile(QWidget *parent, const QString &fileName, const SkewParamFields &fields,
                       const QString &fixedAlphaText, QStringList (&eek)[SkewLineSlots], SkewFileImage *image);

class TessalynSkewDialog : public QDialog, public SkewParamFields, public ParamDialogAnswer
{
    Q_OBJECT

public:
    explicit TessalynSkewDialog(QWidget *parent = nullptr);
    ~TessalynSkewDialog() override;

    // Reloads MyPath + "skewprevious.txt" into the fields.
    void ParamsFilePrevious();
    // What the load button does once the user has named a file.
    void loadParamsFrom(const QString &fileName);

    // SavedParamsFile is MyPath + "skewprevious.txt", the file the run uses.
    QStringList eek[SkewLineSlots];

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
    // The validated fields, and the Poisson mean while that prior is chosen.
    QList<NamedField> fieldsOkDependsOn() const;
    void setDefaults();
    void loadFile(const QString &fileName, bool fromLoadButton);
    QPushButton *okButton() const;
};
