#pragma once
// Typing into a field as the user does: select what it shows, delete it and
// type key by key, so the field sees every keystroke (a spin box gets them
// itself, as it does from the keyboard).
#include <QAbstractSpinBox>
#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

inline void retype(QWidget *field, const QString &text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// The ways a user changes a spin box's number without typing digits.
inline QStringList spinBoxSteps()
{
    return {"Up key", "Down key", "Page Up", "wheel", "up arrow button"};
}

// Steps the box one of those ways, as the user does: a key, a notch of the
// mouse wheel over it, a click on the arrow drawn in its frame.
inline void stepSpinBox(QAbstractSpinBox *box, const QString &how)
{
    if (how == "Up key" || how == "Down key" || how == "Page Up") {
        QTest::keyClick(box, how == "Up key" ? Qt::Key_Up : how == "Down key" ? Qt::Key_Down : Qt::Key_PageUp);
    } else if (how == "wheel") {
        const QPointF at(box->width() / 2, box->height() / 2);
        QWheelEvent notch(at, box->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &notch);
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = box->buttonSymbols();
        option.frame = box->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, up.center());
    }
}
