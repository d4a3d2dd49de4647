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
#include "offsetdialog.h"
#include "samplesettingsdialog.h"
#include "samplesettingsvrnotice.h"
#include "shell_globals.h"
#include "thermalhistorypdialog.h"

// Data-sheet launchers: the input chain count -> length -> helium -> vitrinite
// sheets, then the sample settings dialog.
void MainWindow::newFTAge() {}
void MainWindow::CDialog() {}
void MainWindow::newFTLen() {}
void MainWindow::LDialog() {}
void MainWindow::newHeAge() {}
void MainWindow::newVR() {}
void MainWindow::newArAge() {}

// Parameter-dialog launchers: file input, prior, sample settings, MCMC settings.
void MainWindow::Mopen() {}
void MainWindow::THPDialog()
{
    float MaxAge = 0;
    ForwardCalculation = 0;
    delete MyThermalHistoryPDialog;
    MyThermalHistoryPDialog = new ThermalHistoryPDialog(this, MaxAge, TimeMaxTt, NFILES, CRASH, ForwardPath);

    // A prior read with a zero offset puts up its notice first; the user
    // answers it before the prior dialog shows. Cancel, Escape or the
    // window's close button answer it as well, so the wait always ends.
    QPointer<OffsetDialog> notice = MyThermalHistoryPDialog->MyOffsetDialog;
    if (notice && std::fabs(ElevationDiffModel) > 0) {
        while (notice && !notice->isOKed && !notice->isCancelled && !QUIT_SENT)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (QUIT_SENT) return;
    }
    if (notice) notice->hide();
    MyThermalHistoryPDialog->show();
    MyThermalHistoryPDialog->raise();
    MyThermalHistoryPDialog->activateWindow();

    // A new prior makes the previous run's result plots stale.
    QAction *const stale[] = {plotLLChainAction,   plotMAPChainAction,    plotActionTtLL,       plotActionPredLL,
                              SummaryStatsActionLL, plotActionTtMAP,      plotActionPredMAP,    SummaryStatsActionMAP,
                              plotActionTtExp,      plotActionPredExp,    SummaryStatsActionExp, plotActionOffsetExp};
    for (QAction *a : stale) a->setEnabled(false);
    for (QMenu *m : {plotEXPSubMenuTti, plotEXPSubMenui, plotLLSubMenui, plotMAPSubMenui}) m->setEnabled(false);
    plotActionOffHist->setEnabled(false);
    plotActionOffHist1->setEnabled(false);

    THERMALDONE = true;
    runMenu->setEnabled(true);
    setRunAction->setEnabled(true);
}
// Until the data sheets feed it, the settings dialog starts from its
// defaults for one sample file.
void MainWindow::THSDialog()
{
    delete MyThermalHistorySDialog;
    MyThermalHistorySDialog = nullptr;
    NHe = 0;
    NFILES = 1;
    MyThermalHistorySDialog = new ThermalHistorySDialog(
        this, -1, -1, -1, QString(), -100, -100, -100, -100, -100, 16.3f, 0, 0, 1, NHe, 0, N_VR, 0, 0, NFILES,
        false, 0, 0, 0, 0, 0, 0, MyDir, false);
    if (VRStrat_Dialog *notice = MyThermalHistorySDialog->MyVRStratDialog) {
        notice->setWindowModality(Qt::ApplicationModal);
        notice->show();
        while (!notice->isOKed && !QUIT_SENT) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (QUIT_SENT) return;
        delete notice;
        MyThermalHistorySDialog->MyVRStratDialog = nullptr;
    }
    MyThermalHistorySDialog->show();
    MyThermalHistorySDialog->raise();
    MyThermalHistorySDialog->activateWindow();
    // The pointer is read afresh each time: a later call may replace the dialog.
    for (;;) {
        if (QUIT_SENT) return;
        ThermalHistorySDialog *d = MyThermalHistorySDialog;
        if (!d || d->SAVEed || d->OKed || d->CANCELLED) break;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ThermalHistorySDialog *d = MyThermalHistorySDialog;
    if (!d) return;
    if (d->SAVEed) setCurrentFile(d->MyfileName);
    INDTHERMALDONE = true;
}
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
