#pragma once
// Typing into a field as the user does: select what it shows, delete it and
// type key by key, so the field sees every keystroke (a spin box gets them
// itself, as it does from the keyboard).
#include <QTest>
#include <QWidget>

inline void retype(QWidget *field, const QString &text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}
