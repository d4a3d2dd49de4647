#pragma once
// The post-run view of the normal parameters: after a completed normal run it
// shows "normprevious.txt" as the sampler rewrote it, with the acceptance
// rate measured for each move. "Modify for Rerun" writes the shown values
// back for the next run, and so does OK when something was typed;
// "Save Current Run Parameters" writes them to a file
// of the user's choice, which the parameter dialog's load button can read.

#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>

#include "tessalynnormdialog.h"

class QPushButton;

class TessalynNormDialogS : public QDialog, public NormParamFields
{
    Q_OBJECT

public:
    explicit TessalynNormDialogS(QWidget *parent = nullptr);
    ~TessalynNormDialogS() override;

    // What the save button does once the user has named a file; false when
    // the file could not be written (the user has been told).
    bool saveParamsTo(const QString &fileName);

    QPushButton *modifyButton = nullptr;

    QStringList eek[NormLineSlots];
    QDir CurrentDirectory;    // not used by the view
    QString CurrentFile;      // the data-file line of the file last read
    QString SavedParamsFile;  // the file the last write went to
    bool modified = false;    // "Modify for Rerun" has written the file

public slots:
    void ParamsFile();
    void WriteParams();
    void gotomodify();
    void textChanged();
    // OK writes what was typed here for the next run, as "Modify for Rerun" does.
    void acceptKeepingTyped();
    void ChangeEMax();
    void SetAlpha();
    void AlphaSet();

private:
    bool writeTo(const QString &fileName);
    bool writeForRerun();
    QPushButton *okButton() const;
};
