// The main window's launchers of the prior and MCMC settings dialogs: each
// opens its dialog, leaves the window usable and switches on what the next
// step of the work flow needs; the prior launcher makes the previous run's
// result entries stale.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "app_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "lengthsdialog.h"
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

    // HeFTy counts with Dpar, then lengths without a composition column: the
    // settings keep the counts' Dpar, not the tracks averaged in as 0.
    void lengthsWithoutCompositionsKeepTheCountsKinetics()
    {
        MainWindow w;
        auto *counts = new CountsDialog(&w, 0, false);
        counts->N_crystals = 20;
        counts->central_age = 50;
        counts->KinPar = 0;
        counts->KinAv = 1.75;
        counts->KinSD = 0.187;
        auto *lengths = new LengthsDialog(&w, 0, false, false, false, -1);
        lengths->NLengths = 17;
        lengths->MTL = 13.5f;
        lengths->SD = 1.5f;
        lengths->KinPar = 3;
        lengths->KinAv = lengths->KinSD = 0;
        lengths->Composition = false;
        w.MyCountsDialog = counts;
        w.MyLengthsDialog = lengths;
        QString value, error;
        bool dpar = false, clWt = true;
        QTimer::singleShot(0, [&] {
            ThermalHistorySDialog *d = w.MyThermalHistorySDialog;
            value = d->findChild<QLineEdit *>("KinParlineEdit")->text();
            error = d->findChild<QLineEdit *>("KinParErrlineEdit")->text();
            dpar = d->findChild<QCheckBox *>("DparcheckBox")->isChecked();
            clWt = d->findChild<QCheckBox *>("ClWtcheckBox")->isChecked();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.THSDialog();
        QCOMPARE(value, QString("1.750"));
        QCOMPARE(error, QString("0.187"));
        QVERIFY(dpar);
        QVERIFY(!clWt);
    }
};

QTEST_MAIN(CorvaneLaunchersTest)
#include "test_corvane_launchers.moc"
