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
