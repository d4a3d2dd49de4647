#pragma once
// The hint that says why a dialog's OK is held back. A grey OK alone leaves
// the user guessing which field is wrong; the hint, a red line of its own
// just above the dialog's buttons, names the field, the text as typed and the
// bound it passes ("To save the sheet: Nd \"10000001\" is above 10000000.").

#include <QList>
#include <QString>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

// A number field of a form with the name its label shows.
using NamedField = std::pair<const QLineEdit *, QString>;

// The first field whose text the form cannot take, worded by
// numberFieldRefusal; empty when each takes its text. Empty fields are
// skipped when the form leaves them unset.
QString firstFieldRefusal(const QList<NamedField> &fields, bool skipEmpty);

// A refusal as the hint says it, after what it keeps from being done ("To
// save the sheet: " + refused + "."); empty when nothing is refused.
QString refusalFor(const QString &toDo, const QString &refused);

// The hint line of the dialog of ok (OK, or the button the hint is for), made
// the first time it is asked for: just above the buttons in the dialog's
// layout, or below the whole form when the form places its widgets itself.
// Its room, two lines, is kept from then on (keepRoomForLines): a hint that
// comes, grows or goes moves no button and resizes no form.
QLabel *okHintOf(QPushButton *ok);

// Every form that may show the hint makes it as it is built, before it is
// shown and before anything asks for the hint: made at the first key, its
// room would push the buttons from under the user's pointer, and a click
// where OK was drawn would miss it. A narrow form whose refusals wrap onto
// more lines keeps room for as many (two at the least).
void reserveOkHint(QPushButton *ok, int lines = 2);

// A label the form fills as the user types (the hint, a notice) keeps the
// room of `lines` lines of its font from now on, whatever it says: its text
// never widens or heightens the form, a text longer than the room shows
// shortened (a text as typed, between quotes, loses its middle first) with
// the whole as its tool tip, and no widget beside or below it moves. Call it
// as the form is built, before the form is shown.
void keepRoomForLines(QLabel *label, int lines);

// The hint and tool tip of a button held back say what is refused (nothing
// when refused is empty).
void showHeldBackHint(QPushButton *button, const QString &refused);
// The button is offered only when nothing is refused; its hint says what is.
void holdBack(QPushButton *button, const QString &refused);
