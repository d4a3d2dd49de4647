#pragma once
// The normal-mixture parameter dialog and the parameter file
// "normprevious.txt" it writes for the normal sampler. The sampler reads the
// file at the start of a run and rewrites it after a completed run with the
// measured acceptance rate beside each proposal scale, so every showing of
// the dialog starts from the last run's settings and shows its rates. The
// post-run view (tessalynnormdialogs.h) shares the fields, the reader and the
// writer declared here.

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "tessalynparamfile.h"

class QLineEdit;
class QPushButton;

// The widgets of the normal forms that the file and the rules touch: the
// normal form has no widget beyond the shared ones.
struct NormParamFields : SharedParamFields {
    // The thirteen fields whose validators decide the confirming button,
    // with the names their labels show.
    QList<NamedField> validatedFields() const;
    // The seven fields locked while the error scale is being made sampled.
    QList<QLineEdit *> dependentFields() const;
    // The display-only acceptance rates.
    QList<QLineEdit *> rateFields() const;
    void attachValidators() const;
};

// Line slots of a normal parameter file: 0 the data-file line, 1 the
// error-scale line, 2 the sigma flag, 3 the integer after a zero flag, 4 to 8
// the five proposal lines, 9 the chain line, 10 spare.
enum { NormLineSlots = 11 };

// One read of a normal parameter file.
struct NormFileImage : ParamFileImage<NormLineSlots> {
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
// Reads fileName into a normal form: on success the read slots reach eek,
// the texts reach the fields and image tells the rest. A failed read is
// shown to parent (openFormat for a file that cannot be opened), changes
// nothing and gives false.
bool loadNormParamFile(QWidget *parent, const QString &fileName, const NormParamFields &fields,
                       const QString &openFormat, QStringList (&eek)[NormLineSlots], NormFileImage *image);

class TessalynNormDialog : public QDialog, public NormParamFields, public ParamDialogAnswer
{
    Q_OBJECT

public:
    explicit TessalynNormDialog(QWidget *parent = nullptr);
    ~TessalynNormDialog() override;

    // Reloads MyPath + "normprevious.txt" into the fields.
    void ParamsFilePrevious();
    // What the load button does once the user has named a file.
    void loadParamsFrom(const QString &fileName);

    // SavedParamsFile is MyPath + "normprevious.txt", the file the run uses.
    QStringList eek[NormLineSlots];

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
