#pragma once

// Helpers shared by the results-window tests: acting on a modal dialog once
// it is up, and reading the tool bar as the user sees it.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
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

// The outputs of a small real run (one sample, or a profile of two), copied
// into `dir`, where the plots of the results window then read them.
inline bool useRunOutputs(const QString& dir, const QString& run = "run_one")
{
    for (const char* name : {"CorvaneSummary.txt", "MCMC_tto_fix.txt", "MTdata.txt"}) {
        QFile::remove(dir + '/' + name);
        if (!QFile::copy(QString(TEST_DATA_DIR) + "/results/" + run + '/' + name, dir + '/' + name))
            return false;
    }
    MyDir = MyPath = TmpPath = dir;
    return true;
}
