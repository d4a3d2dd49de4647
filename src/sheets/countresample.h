#pragma once
// The count sheet's resampling dialog: a published age with its error and
// summary counts, from which the sheet invents single-grain counts. It is
// shown without modality and polled through iclok.

// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_countresample.h")
#include "ui_countresample.h"
#endif

#include <QDialog>

class CountResample : public QDialog, public Ui::CountResample
{
    Q_OBJECT

public:
    explicit CountResample(QWidget *parent);

    float Age = 0, Error = 0, SumNs = 0, SumNi = 0, RhosRhoi = 0, zeta = 0, dzeta = 0, Rhod = 0, Nd = 0;
    int Nc = 0;
    bool OKed = false, CANCELLED = false, isOKed = false;
    int iclok = 0; // 0 open, 1 after OK, 2 after Cancel

public slots:
    void update();
    void updateC();

private:
    // OK is offered while each field is empty or holds what it can take; the
    // hint beside it names the field that does not.
    void holdOkBack();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
};
