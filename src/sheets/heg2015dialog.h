#pragma once
// The parameters of the G2015 radiation-damage diffusion model for one
// helium analysis: diffusion coefficient and activation energy of the
// undamaged crystal, the damage-effect parameters c and Eb (with the range
// over which a run may resample Eb), and the model that anneals the damage
// with its three coefficients. The helium sheet opens one each time G2015 is
// chosen, waits for OKed or CANCELLED, and reads the fields as typed. OK is
// held, naming field, text and bound, while a value the sheet writes is no
// number or a sampled Eb lies outside its range.

#include <QDialog>
#if __has_include("ui_heg2015dialog.h")
#include "ui_heg2015dialog.h"
#endif

class HeG2015Dialog : public QDialog, public Ui::HeG2015Dialog
{
    Q_OBJECT

public:
    HeG2015Dialog(QWidget *parent, QString Req);

    int annealG2015 = 1; // 1 Gautheron et al. 2009, 2 Ketcham et al. (2007), 3 Laslett et al. (1987)
    int ResampleEb = 0;
    bool OKed = false;
    bool CANCELLED = false;

    // Why OK is held: the first value the sheet would write that the sample
    // reader refuses, with its field, text and bound; empty when none.
    QString refusal() const;

    // The parameters given before, shown as given: a parameter line as the
    // sheet writes it (c, Eb, the annealing coefficients, Eb's range when
    // `code` is negative), the damage code it goes with, and D0 and Ea.
    void showGiven(const QString &line, int code, const QString &dx, const QString &ex);

public slots:
    // Cancel, Escape and the close button: values typed here are asked
    // about before they go.
    void reject() override;
    void SetCancel();
    void UnsetCancel();
    void SetEbVary();
    void SetAnnealingModel(int index);

private:
    void updateOkButton();
};
