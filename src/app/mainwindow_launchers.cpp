// Slots of the main window whose work is done by the sheets, dialogs, run
// control and plots. Each stays empty until its window exists in the program;
// the actions are already wired to them.
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <cmath>

#include "hediff_models.h"  // ForwardCalculation
#include "mcmcdialog.h"

void MainWindow::SMCMCDialog()
{
    ForwardCalculation = 0;
    RunAction->setEnabled(true);
    delete MyMCMCDialog;
    MyMCMCDialog = new MCMCDialog(this, NFILES, TimeMaxTt, CRASH, ForwardPath);
    MyMCMCDialog->show();
    MyMCMCDialog->raise();
    MyMCMCDialog->activateWindow();
}

