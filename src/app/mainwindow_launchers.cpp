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

// The (U-Th-Sm)/He and vitrinite sheets' launchers. Until those sheets are
// part of the program, the input chain says so in the log and goes on
// without them to the sample settings.
void MainWindow::newHeAge() { passOverMissingSheet(tr("(U-Th-Sm)/He"), &MainWindow::newVR); }
void MainWindow::newVR() { passOverMissingSheet(tr("vitrinite reflectance"), &MainWindow::THSDialog); }
void MainWindow::newArAge() {}

// The helium sheet's part in the count and length sheets' launchers: whether
// it exists, is not cancelled and holds analyses (then the new sheet takes
// its title), and its discarding (its zoned-grain sheet first).
bool MainWindow::heliumSheetGivesTitle() const { return false; }
void MainWindow::discardHeliumSheet() { HEDONE = false; }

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
