#pragma once

// Helpers shared by the results-window tests: acting on a modal dialog once
// it is up, and reading the tool bar as the user sees it.

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "zovez_p_shell.h"
#include "zovez_p.h"

// Runs act on the next modal widget of type T (a file dialog, a message box)
// as soon as one is shown. After two seconds without one it closes whatever
// modal dialog is up, so that a test never hangs.
template <class T>
void onNextModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal && ++*tries < 200)
            return;
        timer->stop();
        timer->deleteLater();
        if (modal)
            act(modal);
        else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            other->reject(); // not the dialog expected: close it, the test's checks then fail
    });
    timer->start();
}

// The texts of the tool buttons placed on the window's tool bar, in order.
inline QStringList toolBarTexts(ZOVEZ_P& window, QStringList* disabled = nullptr)
{
    QStringList texts;
    for (QAction* action : window.toolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(window.toolBar->widgetForAction(action));
        if (!button || !action->isVisible())
            continue;
        texts << button->text();
        if (disabled && !button->isEnabled())
            *disabled << button->text();
    }
    return texts;
}

// Start values of the globals that the window reads while it is built.
inline void resetWindowGlobals()
{
    GraphicsFormat = 0;
    PlotSingleTt = 0;
    QUITALL = 0;
    HaveDetrital = 0;
    DoHyp = 0;
    NoPlotData = 0;
}
