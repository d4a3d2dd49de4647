#pragma once
// What the user typed into an open window and has not saved yet: a sheet's
// cells, a dialog's fields. Closing the program asks before it throws such
// values away, as an editor asks before it drops an unsaved document.

#include <QList>

class QDialog;
class QWidget;

namespace unsaved_input {

// Text typed into the dialog's fields (line edits, spin boxes) counts as
// unsaved input until the dialog is closed (OK saves, Cancel drops it).
void watch(QDialog *dialog);

// Other input of the user into a shown dialog: a cell typed, a paste. A
// dialog not shown yet is being filled by the program, not by the user.
void markTyped(QWidget *dialog);

// The dialog went back to the user without saving: what it holds is unsaved.
void markUnsaved(QWidget *dialog);

// The shown windows holding unsaved input.
QList<QWidget *> windowsHoldingUnsavedInput();

} // namespace unsaved_input
