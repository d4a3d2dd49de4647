// Choosing a number of components: the one to monitor during the next run,
// and the Expected model's k after a run.
#include "mainwindow.h"

#include <QAction>

#include "componentdialogs.h"

void MainWindow::getK()
{
    if (ICANCEL || running)
        return;
    closeResultsWindow();
    // The dialog is replaced later (deleteLater), since an earlier getK may
    // still be waiting on it further up the stack.
    if (kSelectDialog)
        kSelectDialog->deleteLater();
    kSelectDialog = new ComponentSelectDialog(this, kmax, kmin);
    ComponentSelectDialog *dialog = kSelectDialog;
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
    if (!waitForChoice(dialog)) {
        if (kSelectDialog == dialog)
            dialog->kcurrent = 0;
        return;
    }
    const bool monitored = kMonitorDialog && kMonitorDialog->kmonitor == dialog->kcurrent;
    plotDistributionAction3->setEnabled(true);
    plotPredictedAgesAction3->setEnabled(true);
    plotClassificationAction3->setEnabled(monitored);
    plotComponentsAction3->setEnabled(monitored);
    plotMuAction->setEnabled(true);
    plotSDAction->setEnabled(true);
    plotPIAction->setEnabled(true);
    if (!NORM)
        plotNUAction->setEnabled(true);
    SummaryStats3->setEnabled(true);
}

void MainWindow::kMonitor()
{
    if (ICANCEL || running)
        return;
    // Once the parameter dialogs exist: also return when the normal or the
    // skew parameter dialog exists and was left with Cancel (its ICANCEL).
    closeResultsWindow();
    if (kMonitorDialog)
        kMonitorDialog->deleteLater();
    kMonitorDialog = new ComponentMonitorDialog(this, Ndata, 1);
    ComponentMonitorDialog *dialog = kMonitorDialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (!waitForChoice(dialog)) {
        // Nothing is monitored after a Cancel.
        if (kMonitorDialog == dialog) {
            kMonitorDialog = nullptr;
            dialog->deleteLater();
        }
        return;
    }
    if (!kSelectDialog)
        kSelectDialog = new ComponentSelectDialog(this, kmax, kmin);
    kSelectDialog->kcurrent = dialog->kmonitor;
    QAction *const expected[] = {plotPredictedAgesAction3, plotClassificationAction3, plotDistributionAction3,
                                 plotComponentsAction3, SummaryStats3, plotMuAction, plotSDAction, plotPIAction};
    for (QAction *action : expected)
        action->setEnabled(true);
    if (!NORM)
        plotNUAction->setEnabled(true);
}
