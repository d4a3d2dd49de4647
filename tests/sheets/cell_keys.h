#pragma once
// Keys into a sheet's table as a user types them, so that a test goes
// through the cell editors, their commits and the sheet's reaction to them.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTableWidget>
#include <QTest>

// Types text where the table's focus is: an editor left open by a Tab takes
// the keys; a cell not yet open opens with its first key (replacing what
// it showed). An empty text types nothing.
inline void typeIntoCurrentCell(QTableWidget *table, const QString &text)
{
    if (text.isEmpty())
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != table && table->isAncestorOf(focus)) {
        QTest::keyClicks(focus, text);
        return;
    }
    QTest::keyClicks(table, text.left(1));
    // The first key may leave no widget with the keyboard (the window it
    // went to has gone): the rest then goes nowhere, as a user's would.
    if (QWidget *editor = QApplication::focusWidget())
        QTest::keyClicks(editor, text.mid(1));
}

// The cell made current, its editor opened by the first key, the rest
// typed into it, and Return to leave it, unless it is left open.
inline void typeIntoCell(QTableWidget *table, int row, int column, const QString &text, bool leaveOpen = false)
{
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, text.at(0).toLatin1());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(editor && table->isAncestorOf(editor), "no cell editor opened");
    QTest::keyClicks(editor, text.mid(1));
    if (!leaveOpen) {
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the posted call runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}
