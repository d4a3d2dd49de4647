#pragma once
// What the user typed into an open window and has not saved yet: a sheet's
// cells, a dialog's fields. Closing the program asks before it throws such
// values away, as an editor asks before it drops an unsaved document.

#include <QList>
#include <QStringList>

#include <functional>

class QDialog;
class QString;
class QTableWidget;
class QWidget;

namespace unsaved_input {

// Text typed or pasted into the dialog's fields (line edits, spin boxes),
// a spin box stepped by its arrows or the wheel, a box ticked or a choice
// picked by the user,
// counts as unsaved input until the dialog is closed (OK saves, Cancel drops
// it); so does a cell of its tables still in its editor with text typed or
// pasted into it. Moving the focus, Tab and selecting change nothing and do
// not count. The dialog's tables must exist by now.
void watch(QDialog *dialog);

// A cell of the table changed by the user counts as unsaved input of the
// dialog: typed, pasted, cleared, imported. Only a cell's editor that nobody
// typed into changes nothing when it hands its text back on Tab or a click
// elsewhere, even where it leaves an empty cell behind.
void watchCells(QWidget *dialog, QTableWidget *table);

// Other input of the user into a shown dialog: a cell typed, a paste. A
// dialog not shown yet is being filled by the program, not by the user.
void markTyped(QWidget *dialog);

// The dialog went back to the user without saving: what it holds is unsaved.
void markUnsaved(QWidget *dialog);

// What the dialog holds has been written where it is kept: nothing of it is
// lost any more by closing it.
void markSaved(QWidget *dialog);

// The window is shown and holds unsaved input: reading a file into it
// would throw that input away.
bool holdsUnsavedInput(const QWidget *window);

// The shown windows holding unsaved input.
QList<QWidget *> windowsHoldingUnsavedInput();

// Calls `noted` each time the window, or a window opened from it (one of its
// children), comes to hold unsaved input: the user typed into it.
void onInput(QWidget *window, std::function<void()> noted);

// Asked before an action that throws away values the user typed: those of
// the shown windows `holding` (as windowsHoldingUnsavedInput() lists them),
// and those of the windows named in `taken` (their titles), whose values
// were taken in by their OK and are not saved yet where they are kept.
// `doing` begins the sentence that says what throws them away ("Quitting"),
// `goOn` says what discarding them does ("quit"). True at once when nothing
// is named; true when the user chooses to discard, which forgets the input
// of `holding`; false (keep on editing) brings `holding` to the front, the
// first on top.
bool agreesToDrop(QWidget *parent, const QString &title, const QList<QWidget *> &holding, const QStringList &taken,
                  const QString &doing, const QString &goOn);

// Asked at every way of quitting the program: true when no shown window
// holds unsaved input or the user chooses to discard it; false (keep on
// editing) brings the first such window to the front. `title` is the
// question's title ("Quit Corvane"); `taken` names windows whose values were
// taken in and are not saved yet (see agreesToDrop). Discarded, the input is
// forgotten: the closing of the windows that follows asks nothing more.
bool agreesToDropUnsavedInput(QWidget *parent, const QString &title, const QStringList &taken = {});

} // namespace unsaved_input
