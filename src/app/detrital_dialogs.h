#pragma once
// The dialog of a detrital sample opened without a profile of samples
// spanning its catchment: DetritalInputs_Dialog asks how many placeholder
// ("dummy") samples to spread over the catchment's elevations. It is
// modeless and polled through isOKed and isCancelled; Escape and the
// window's close button count as Cancel.

#if __has_include("ui_detrital_inputs_dialog.h")
#include "ui_detrital_inputs_dialog.h"
#endif

#include <QDialog>
#include <QString>

class QDialogButtonBox;

// A dialog answered by OK or Cancel and polled by its caller.
class OkCancelPolledDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OkCancelPolledDialog(QWidget *parent) : QDialog(parent) {}

    bool isOKed = false;
    bool isCancelled = false;

public slots:
    void update();     // OK
    void SetCancel();  // Cancel
    void reject() override;

protected:
    void connectButtons(QDialogButtonBox *buttons);
    // Why OK cannot take what the dialog holds, as the hint tells it; empty
    // when it can.
    virtual QString refusedField() const { return QString(); }
};

class DetritalInputs_Dialog : public OkCancelPolledDialog, public Ui::DetritalInputs_Dialog
{
    Q_OBJECT

public:
    // z1 and z2: the lowest and highest elevation of the hypsometry (m).
    DetritalInputs_Dialog(QWidget *parent, float z1, float z2);

    float z1 = 0, z2 = 0;
    float delta = 0;   // elevation interval between the placeholder samples (m)
    QString t1, t2, t3, t4, td;

    // The number of placeholder samples: at least 2, so that they span the range.
    static constexpr int MinimumCount = 2;

public slots:
    void setDelta(int count);

private:
    QString refusedField() const override;
    void showRange();
};
