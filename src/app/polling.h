#pragma once
// The wait of a launcher for a modeless window: pending events are processed
// until the window's answer is in or the program is closing. The windows and
// menus stay usable meanwhile, and a slot reached during the wait may start a
// wait of its own, nested in this one; so the condition reads its pointers
// afresh (QPointer) on every pass.

#include <QApplication>
#include <QPointer>
#include <QWidget>

// Returns false when the wait ended because quitting became non-zero.
template <typename Done>
bool pollUntil(Done done, const int &quitting)
{
    while (!done() && !quitting) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !quitting;
}

// After a launcher's wait: true when the window waited on is gone, or was
// given up meanwhile (the launcher's pointer to its kind of window, `current`,
// holds another or none). A window given up is deleted here: its launcher is
// the one place sure that none of the window's own code still runs.
template <typename W>
bool givenUp(QPointer<W> &waitedOn, const W *current)
{
    if (waitedOn && waitedOn.data() == current) return false;
    delete waitedOn.data();
    return true;
}

inline void showInFront(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
}
