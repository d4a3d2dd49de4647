#pragma once
// Scratch surroundings for the main window's tests (scratch_session.h) and
// a catcher that answers the warning boxes a test provokes.

#include <QMessageBox>

#include "scratch_session.h"

// Answers every message box that opens while it lives, keeping their texts.
class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher()
    {
        connect(&timer, &QTimer::timeout, this, [this]() {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    titles << box->windowTitle();
                    texts << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        timer.start(10);
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer timer;
};
