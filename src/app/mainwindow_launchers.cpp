// Slots of the main window whose work is done by the sheets, dialogs, run
// control and plots. Each stays empty until its window exists in the program;
// the actions are already wired to them.
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QShortcut>

#include <cmath>

#include "hediff_models.h"  // ForwardCalculation
#include "mcmcdialog.h"

// While the drawing waits, the MCMC settings hold the drawing's one-step
// setting and are given back as they were when it ends: settings made now
// would be lost, and an inversion run with them would take the drawn history
// for its prior and be filed as the drawing's evaluation.
void MainWindow::SMCMCDialog()
{
    if (drawingOpen) {
        logLine(Qt::blue, whyRunIsNotOffered());
        return;
    }
    ForwardCalculation = 0;
    RunAction->setEnabled(true);
    delete MyMCMCDialog;
    countOpenedDataFiles();
    MyMCMCDialog = new MCMCDialog(this, NFILES, TimeMaxTt, CRASH, ForwardPath);
    MyMCMCDialog->show();
    MyMCMCDialog->raise();
    MyMCMCDialog->activateWindow();
}


// A disabled action takes no shortcut: Ctrl+R would do nothing without a
// word. While Run is greyed, a shortcut of the same keys says what Run needs.
void MainWindow::listenForRunWhileNotOffered()
{
    runNotOfferedShortcut = new QShortcut(RunAction->shortcut(), this);
    runNotOfferedShortcut->setEnabled(!RunAction->isEnabled());
    // With both registered, Qt may see the keys as ambiguous.
    connect(runNotOfferedShortcut, &QShortcut::activated, this, &MainWindow::sayWhyRunIsNotOffered);
    connect(runNotOfferedShortcut, &QShortcut::activatedAmbiguously, this, &MainWindow::sayWhyRunIsNotOffered);
    connect(RunAction, &QAction::changed, this,
            [this] { runNotOfferedShortcut->setEnabled(!RunAction->isEnabled()); });
}

QString MainWindow::whyRunIsNotOffered() const
{
    if (runInProgress) return tr("A run is in progress: Run starts again when it has ended.");
    if (drawingOpen)
        return tr("The drawing window is open: its Run evaluates the drawn history. To run an inversion, press "
                  "Stop in the drawing window (the run set up before the drawing comes back), then set the MCMC "
                  "parameters (MCMC run > Set MCMC parameters, Ctrl+M) and Run.");
    if (!setRunAction->isEnabled() && usableInput())
        return tr("Run needs the thermal-history prior of this data set: set it with Thermal History Constraints > "
                  "Inverse model prior (Ctrl+T), then the MCMC parameters (Ctrl+M).");
    if (!setRunAction->isEnabled())
        return tr("Run needs a data set and its thermal-history prior: open or build the data (File menu), then "
                  "set the prior (Thermal History Constraints > Inverse model prior, Ctrl+T).");
    return tr("Run needs the MCMC parameters of this data set: set them with MCMC run > Set MCMC parameters "
              "(Ctrl+M), then Run.");
}

void MainWindow::sayWhyRunIsNotOffered()
{
    if (RunAction->isEnabled()) return;
    logLine(Qt::blue, whyRunIsNotOffered());
}
