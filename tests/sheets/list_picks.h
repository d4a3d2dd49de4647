#pragma once
// A list entry picked as the user does: by keys on the focused list (Home,
// then Down to the entry, through the entries between), or by the mouse
// wheel over it, a notch per entry.

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

inline void pickEntry(QComboBox *list, int entry, bool byKeys)
{
    if (byKeys) {
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Home);
        for (int k = 0; k < entry; ++k)
            QTest::keyClick(list, Qt::Key_Down);
        return;
    }
    const QPoint centre = list->rect().center();
    for (int guard = 0; list->currentIndex() != entry && guard < 2 * list->count(); ++guard) {
        QWheelEvent wheel(centre, list->mapToGlobal(centre), QPoint(), QPoint(0, list->currentIndex() < entry ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
    }
}
