// The main window's launchers of the prior and MCMC settings dialogs: each
// opens its dialog, leaves the window usable and switches on what the next
// step of the work flow needs; the prior launcher makes the previous run's
// result entries stale. The count sheet's launcher keeps the sheet in step
// with the groups chosen on its age-composition plot.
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
#include "myagecompplot.h"
#include "myplotradial.h"
#include "zovez_p.h"
#include <qwt_plot_curve.h>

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

    // A sheet of six grains in two composition groups. On its
    // age-composition plot the user splits the second group; back on the
    // sheet, its label, its grouping, its radial plot (where the user left
    // it) and its table follow the plot's three groups.
    void countSheetFollowsGroupsMovedOnTheCompositionPlot()
    {
        MainWindow w;
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MCMCCOUNTS.txt"),
                                          "S\n1 2 3\n6 350 50000.0 5000.000000\n1.700000 -0.500000\n2\n"
                                          "1.0 1.7\n1.7 2.5\n\n"
                                          "10 20 1.1\n12 22 1.2\n14 20 1.3\n20 10 2.1\n22 12 2.2\n25 10 2.3\n"));
        w.RELOADCOUNTS = true;
        const QRect movedRadial(130, 140, 820, 610);
        QString labelBefore;
        int groupsBefore = 0;
        // Each step runs on its own pass of the launcher's wait, as the
        // user's clicks would.
        QTimer::singleShot(0, [&] {
            CountsDialog *sheet = w.MyCountsDialog;
            groupsBefore = sheet->Ncompositions;
            sheet->Radial();
            sheet->radialplot->setGeometry(movedRadial);
            sheet->AgeComp();
            labelBefore = sheet->ComponentsLabel->text();
            QTimer::singleShot(0, [&] {
                // A rectangle dragged over 2.2 and 2.3 makes them a group of their own.
                w.MyCountsDialog->agecompplot->selectedComp(QRectF(QPointF(2.15, 0), QPointF(2.5, 1)));
                QTimer::singleShot(0, [&] {
                    w.MyCountsDialog->activateWindow();
                    QTimer::singleShot(0, [&] { w.MyCountsDialog->SetCancel(); });
                });
            });
        });
        w.CDialog();

        CountsDialog *sheet = w.MyCountsDialog;
        QCOMPARE(groupsBefore, 2);
        QCOMPARE(labelBefore, QString("Compositional groups : 2"));
        QCOMPARE(sheet->ComponentsLabel->text(), QString("Compositional groups  : 3"));
        QVERIFY(sheet->CompBins);
        QVERIFY(!sheet->CompChanged);
        MyplotRadial *radial = sheet->radialplot->radialPlot();
        QCOMPARE(radial->Ncomponents, 3);
        const size_t groupSizes[] = {3, 1, 2};
        for (int g = 0; g < 3; ++g)
            QCOMPARE(radial->d_dot[g]->dataSize(), groupSizes[g]);
        QCOMPARE(sheet->radialplot->geometry(), movedRadial);

        const MyAgeCompPlot *plot = sheet->agecompplot->ageCompPlot();
        const int groupOfRow[] = {0, 0, 0, 1, 2, 2};
        for (int row = 0; row < 6; ++row) {
            const int g = groupOfRow[row];
            QCOMPARE(sheet->CountTableWidget->item(row, 2)->background().color(),
                     QColor(plot->MyColours.value(g)).lighter(120));
            QCOMPARE(sheet->CountTableWidget->item(row, 3)->background().color(), QColor(Qt::white));
        }
    }
};

QTEST_MAIN(CorvaneLaunchersTest)
#include "test_corvane_launchers.moc"
