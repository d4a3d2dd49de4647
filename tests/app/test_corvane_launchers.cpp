// The main window's launchers of the prior and MCMC settings dialogs: each
// opens its dialog, leaves the window usable and switches on what the next
// step of the work flow needs; the prior launcher makes the previous run's
// result entries stale.
#include <QAction>
#include <QMenu>
#include <QtTest>

#include "app_test_support.h"
#include "mainwindow.h"
#include "mcmcdialog.h"
#include "samplesettingsdialog.h"
#include "thermalhistorypdialog.h"

class CorvaneLaunchersTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init() { session.freshWorkingDirectory(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void priorLauncherOpensTheDialogAndTheRunMenu()
    {
        MainWindow w;
        w.plotLLChainAction->setEnabled(true);
        w.plotActionOffHist->setEnabled(true);
        w.THPDialog();
        QVERIFY(w.MyThermalHistoryPDialog);
        QVERIFY(w.MyThermalHistoryPDialog->isVisible());
        QVERIFY(w.THERMALDONE);
        QVERIFY(w.runMenu->isEnabled());
        QVERIFY(w.setRunAction->isEnabled());
        QVERIFY(!w.plotLLChainAction->isEnabled());
        QVERIFY(!w.plotActionOffHist->isEnabled());

        // A second call replaces the dialog rather than stacking another.
        QPointer<ThermalHistoryPDialog> first = w.MyThermalHistoryPDialog;
        w.THPDialog();
        QVERIFY(first.isNull());
        QVERIFY(w.MyThermalHistoryPDialog->isVisible());
    }

    void mcmcLauncherOpensTheDialogAndEnablesRun()
    {
        MainWindow w;
        w.RunAction->setEnabled(false);
        w.SMCMCDialog();
        QVERIFY(w.MyMCMCDialog);
        QVERIFY(w.MyMCMCDialog->isVisible());
        QVERIFY(w.RunAction->isEnabled());
        QPointer<MCMCDialog> first = w.MyMCMCDialog;
        w.SMCMCDialog();
        QVERIFY(first.isNull());
    }

    // The settings launcher waits for its dialog; leaving it with Escape
    // ends the wait as a Cancel does.
    void settingsLauncherWaitsUntilTheDialogIsLeft()
    {
        MainWindow w;
        QTimer::singleShot(0, [&w] {
            QVERIFY(w.MyThermalHistorySDialog);
            QVERIFY(w.MyThermalHistorySDialog->isVisible());
            QTest::keyClick(w.MyThermalHistorySDialog, Qt::Key_Escape);
        });
        w.THSDialog();
        QVERIFY(w.MyThermalHistorySDialog->CANCELLED);
        QVERIFY(!w.MyThermalHistorySDialog->SAVEed);
        QVERIFY(w.INDTHERMALDONE);
    }
};

QTEST_MAIN(CorvaneLaunchersTest)
#include "test_corvane_launchers.moc"
