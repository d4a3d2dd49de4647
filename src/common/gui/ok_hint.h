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

// The hint line of the dialog of ok (OK, or the button the hint is for), made the first time it is asked for (put
// just above the buttons in the dialog's layout, or below the whole form when
// the form places its widgets itself).
QLabel *okHintOf(QPushButton *ok);

// The hint and tool tip of a button held back say what is refused (nothing
// when refused is empty).
void showHeldBackHint(QPushButton *button, const QString &refused);
// The button is offered only when nothing is refused; its hint says what is.
void holdBack(QPushButton *button, const QString &refused);
