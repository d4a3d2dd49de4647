#pragma once
// Typing into a pair of linked fields as the user does, for the tests that go
// over every such pair of a program's forms: the field is focused, its whole
// text selected and typed over key by key (the first keystroke replaces the
// selection, which is when a rule hung on the selection used to fire), and
// then left with Tab, as the user moves on.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "ok_hint.h"

inline bool activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// field is a line edit or a spin box.
inline void typeOverAndLeave(QWidget *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// The hint beside a held button says what it refuses.
inline QString heldBackHint(QPushButton *button) { return okHintOf(button)->text(); }

// The hint names both fields of a pair and both texts as typed.
inline bool namesBoth(const QString &hint, const QString &firstName, const QString &firstText,
                      const QString &secondName, const QString &secondText)
{
    return hint.contains(firstName + " \"" + firstText + "\"") && hint.contains(secondName + " \"" + secondText + "\"");
}
