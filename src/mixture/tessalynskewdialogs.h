#pragma once
// The post-run view of the skew parameters: after a completed skew-t run it
// shows "skewprevious.txt" as the sampler rewrote it, with the acceptance
// rate of every move. "Modify for Rerun" writes the shown values back for the
// next run, and so does OK when something was typed; "Save Current Run
// Parameters" writes them to a file the user names. The priors are shown as the run used them and cannot be changed
// here; the parameter dialog changes them.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "tessalynskewdialog.h"

class QPushButton;

class TessalynSkewDialogS : public QDialog, public SkewParamFields
{
    Q_OBJECT

public:
    explicit TessalynSkewDialogS(QWidget *parent = nullptr);
    ~TessalynSkewDialogS() override;

    // What the save button does once the user has named a file; an empty
    // name (the save dialog cancelled) writes nothing. False when nothing
    // was written.
    bool saveParamsTo(const QString &fileName);

    QPushButton *modifyButton = nullptr;

    QStringList eek[SkewLineSlots];
    QString CurrentFile;      // the data-file line of the file last read
    QString SavedParamsFile;  // the file named by the last save

public slots:
    void ParamsFile();
    void gotomodify();
    void SetPoisson();
    void SetUniform();
    void ChangeHSkew();
    void ChangeMSkew();
    void WriteParams();
    void textChanged();
    // OK writes what was typed here for the next run, as "Modify for Rerun" does.
    void acceptKeepingTyped();
    void SetAlpha();
    void AlphaSet();
    void ChangeEMax();

private:
    bool writeTo(const QString &fileName);
    void lockPriors();
    QPushButton *okButton() const;
};
