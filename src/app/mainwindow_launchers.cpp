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

// Conversion of outside fission-track exports.
void MainWindow::ConvertHeFTy() {}

// Run control.
void MainWindow::Prevopen() {}
void MainWindow::browse() {}
void MainWindow::plotMyTt() {}
void MainWindow::MCMCRun() {}

// Plot options dialog.
void MainWindow::PlotOptions() {}

// Plot launching and replot.
void MainWindow::replotfile() {}
void MainWindow::plotChain0() {}
void MainWindow::plotChain1() {}
void MainWindow::plotTtLL() {}
void MainWindow::plotPredLL() {}
void MainWindow::plotTtMAP() {}
void MainWindow::plotPredMAP() {}
void MainWindow::plotTtMode() {}
void MainWindow::plotPredMode() {}
void MainWindow::plotTtExp() {}
void MainWindow::plotOffsetExp() {}
void MainWindow::plotOffHist1() {}
void MainWindow::plotOffHist() {}
void MainWindow::plotPredExp() {}
void MainWindow::Autoplot() {}

// The "Summary Information" entries have no behaviour of their own.
void MainWindow::SummaryStatsLL() {}
void MainWindow::SummaryStatsMAP() {}
void MainWindow::SummaryStatsMode() {}
void MainWindow::SummaryStatsExp() {}
