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
#include <QPointer>
#include <functional>

class CountResample : public QDialog, public Ui::CountResample
{
    Q_OBJECT

public:
    explicit CountResample(QWidget *parent);

    float Age = 0, Error = 0, SumNs = 0, SumNi = 0, RhosRhoi = 0, zeta = 0, dzeta = 0, Rhod = 0, Nd = 0;
    int Nc = 0;
    bool OKed = false, CANCELLED = false, isOKed = false;
    int iclok = 0; // 0 open, 1 after OK, 2 after Cancel

    // The sheet's check of the values at OK, set by the sheet that opened the
    // form: false when it refuses them, having said why and marked the field
    // (markRefused). The form then stays open with what was typed.
    std::function<bool()> takesValues;
    // Leads the user to the field a refusal names: the field takes the focus
    // with its text selected and a red frame, and the hint by OK says why,
    // until the next key typed into the form.
    void markRefused(QLineEdit *field, const QString &refusal);
    QLineEdit *markedField() const { return marked; }
    // A field's number as the form reads it (a decimal comma as the point);
    // 0 for an empty field or text that is no number.
    static float valueOf(const QLineEdit *field);

public slots:
    void update();
    void updateC();

private:
    // OK is offered while each field is empty or holds what it can take; the
    // hint beside it names the field that does not.
    void holdOkBack();
    QPointer<QLineEdit> marked;

protected:
    void closeEvent(QCloseEvent *event) override;
    void accept() override;
    void reject() override;
};
