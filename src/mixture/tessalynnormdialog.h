#pragma once
// The normal-mixture parameter dialog and the parameter file
// "normprevious.txt" it writes for the normal sampler. The sampler reads the
// file at the start of a run and rewrites it after a completed run with the
// measured acceptance rate beside each proposal scale, so every showing of
// the dialog starts from the last run's settings and shows its rates. The
// post-run view (tessalynnormdialogs.h) shares the fields, the reader and the
// writer declared here.

#include <QDialog>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include "tessalynparamfile.h"

class QDialogButtonBox;
class QLineEdit;
class QPushButton;

// The widgets of the normal forms that the file and the rules touch, under
// their form names. The forms' generated classes stay inside the library, so
// each dialog keeps these pointers itself.
struct NormParamFields {
    QPushButton *LoadPreviousButton = nullptr;
    QLineEdit *ErrorScaleMin = nullptr;
    QLineEdit *ErrorScaleMax = nullptr;
    QLineEdit *SigmaScaleMin = nullptr;
    QLineEdit *SigmaScaleMax = nullptr;
    QLineEdit *MuPropSigma = nullptr;
    QLineEdit *LambdaPropSigma = nullptr;
    QLineEdit *PiPropSigma = nullptr;
    QLineEdit *MuAccept = nullptr;
    QLineEdit *LambdaAccept = nullptr;
    QLineEdit *PiAccept = nullptr;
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

    // The thirteen fields whose validators decide the confirming button.
    QList<QLineEdit *> validatedFields() const;
    // The seven fields locked while the error scale is being made sampled.
    QList<QLineEdit *> dependentFields() const;
    // The display-only acceptance rates.
    QList<QLineEdit *> rateFields() const;
    void attachValidators() const;

    // Copies the widget pointers of a generated form.
    template <class Form>
    void bind(const Form &form)
    {
        LoadPreviousButton = form.LoadPreviousButton;
        ErrorScaleMin = form.ErrorScaleMin;
        ErrorScaleMax = form.ErrorScaleMax;
        SigmaScaleMin = form.SigmaScaleMin;
        SigmaScaleMax = form.SigmaScaleMax;
        MuPropSigma = form.MuPropSigma;
        LambdaPropSigma = form.LambdaPropSigma;
        PiPropSigma = form.PiPropSigma;
        MuAccept = form.MuAccept;
        LambdaAccept = form.LambdaAccept;
        PiAccept = form.PiAccept;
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

// Line slots of a normal parameter file: 0 the data-file line, 1 the
// error-scale line, 2 the sigma flag, 3 the integer after a zero flag, 4 to 8
// the five proposal lines, 9 the chain line, 10 spare.
enum { NormLineSlots = 11 };

// One read of a normal parameter file, held apart from the widgets until the
// whole file has proved readable.
struct NormFileImage {
    QStringList lines[NormLineSlots];
    bool visited[NormLineSlots] = {};
    FieldTexts texts;
    bool errorScaleNegative = false;
    QString dataFile;  // line 2 as it stands

    // Keeps the slots the read reached; the others keep their contents.
    void storeSlots(QStringList (&eek)[NormLineSlots]) const;
};

// Reads path in the normal layout. Anything but Loaded leaves image unusable
// and *reason saying why (the system's error text, or the line and its fault).
ParamLoad readNormParamFile(const QString &path, const NormParamFields &fields, NormFileImage *image,
                            QString *reason);
// The file as the dialogs write it; *sampled tells whether the error scale is
// sampled (its bounds differ as numbers).
QByteArray normParamFileText(const NormParamFields &fields, const QString &dataFile, bool *sampled);
// The wrong-header box that both normal readers show.
ParamLoadMessages normLoadMessages(const QString &openFormat);

class TessalynNormDialog : public QDialog, public NormParamFields
{
    Q_OBJECT

public:
    explicit TessalynNormDialog(QWidget *parent = nullptr);
    ~TessalynNormDialog() override;

    // Reloads MyPath + "normprevious.txt" into the fields.
    void ParamsFilePrevious();
    // What the load button does once the user has named a file.
    void loadParamsFrom(const QString &fileName);

    QStringList eek[NormLineSlots];
    QDir CurrentDirectory;    // set by the main window; not read here
    QString CurrentFile;      // data file, written as line 2
    QString SavedParamsFile;  // MyPath + "normprevious.txt", the file the run uses
    bool ICANCEL = false;     // the dialog was left without OK (Cancel, Escape, close button)
    bool IALPHA = false;      // the data-error scale is to be sampled
    bool IOK = false;         // the dialog was left with OK and the file written

public slots:
    void MytextChanged();
    void ParamsFile();
    void WriteParams();
    void ChangeEMax();
    void SetAlpha();
    void AlphaSet();
    void Cancelled();
    // Escape and the window's close button leave the dialog as Cancel does,
    // so a caller waiting for an answer is not left waiting.
    void reject() override;

private:
    void setDefaults();
    void loadFile(const QString &fileName, const QString &openFormat, bool fromLoadButton);
    QPushButton *okButton() const;
};
