#pragma once
// The synthetic-data options dialog: whether random errors are added to the
// synthetic single-grain (He, Ar) ages and vitrinite values that a forward
// run writes, each as a percentage or as an absolute value. Within a row the
// kind of field edited last wins. The dialog writes no setting itself: its
// owner reads the boxes and fields once the user has answered
// (takeSyntheticErrorSettings). Cancel, Escape and the frame's close button
// count as Cancel.

#include "answered_dialog.h"
// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_syntheticdialog.h")
#include "ui_syntheticdialog.h"
#endif

class SynDataOptionsDialog : public AnsweredDialog, public Ui::SynDataOptionsDialog
{
    Q_OBJECT

public:
    explicit SynDataOptionsDialog(QWidget *parent);
    ~SynDataOptionsDialog() override;

public slots:
    void SetVR();
    void SetHe();
    void MytextChanged();  // a percentage field finished: its row's absolute field empties
    void MytextChanged1(); // an absolute field finished: its row's percentage field empties

private:
    void updateOkButton();
};

// The synthetic-data error settings from a confirmed dialog: a row counts
// when its box is checked and one of its two values is above 0; a value not
// given is -1. The settings are the engine's (detrital.h).
void takeSyntheticErrorSettings(const SynDataOptionsDialog &dialog);
