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

#include "scratch_session.h"
#include "scripted_prompts.h"
#include "mcmc_form_fields.h"
#include "set_up_fix.h"
#include <QClipboard>
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_countresample.h"
#include "countresample.h"
#include "countsdialog.h"
#include "countsdialog_globals.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "lengthsdialog.h"
#include "mainwindow.h"
#include "unsaved_input.h"
#include "mcmcdialog.h"
#include "samplesettingsdialog.h"
#include "thermalhistorypdialog.h"
#include "myagecompplot.h"
#include "myplotradial.h"
#include "zovez_p.h"
#include <qwt_plot_curve.h>

// Leaves the length sheet that follows the count sheet with Cancel as soon
// as it shows, noting whether it offered "Verify compositional bins".
class LengthSheetLeaver : public QObject
{
public:
    bool offeredBinCheck = false;
    std::function<void()> onShow; // what the test looks at as the sheet shows

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *sheet = qobject_cast<LengthsDialog *>(object);
        if (sheet && event->type() == QEvent::Show) {
            offeredBinCheck = sheet->CompBinscheckBox->isVisibleTo(sheet);
            if (onShow) onShow();
            QMetaObject::invokeMethod(sheet, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

class CorvaneLaunchersTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    // Five grains: Ns, Ni and composition, mean 2.0, spread sqrt(0.05).
    static QStringList fiveGrains()
    {
        return {"30 70 2.1", "45 55 1.9", "20 80 2.3", "38 62 2", "52 48 1.7"};
    }

    // Header fields that make OK acceptable once the sheet has grains.
    static void fillHeader(CountsDialog &d)
    {
        d.SampleID->setText("S1");
        d.Xlocation->setText("10.5");
        d.Ylocation->setText("-3");
        d.Zlocation->setText("1200");
        d.zetalineEdit->setText("350");
        d.Rho_dlineEdit->setText("1234000");
        d.NdlineEdit->setText("5000");
    }

    static void pasteRows(CountsDialog &sheet, const QStringList &rows)
    {
        sheet.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        sheet.InACell1(0, 0);
        QStringList lines = rows;
        lines.replaceInStrings(" ", "\t");
        QApplication::clipboard()->setText(lines.join("\n"));
        sheet.Mypaste();
    }

    // The count sheet of File > Build New filled with the grains in the
    // named way; OK pressed, and the length sheet that follows left with
    // Cancel. Returns whether the length sheet offered "Verify compositional
    // bins".
    bool buildCountSheet(MainWindow &w, const QString &way, const QStringList &grains,
                         const std::function<void(CountsDialog &)> &beforeOk = {})
    {
        QTimer::singleShot(0, [&] {
            CountsDialog *sheet = w.MyCountsDialog;
            if (way == "typed") {
                QAbstractItemModel *table = sheet->CountTableWidget->model();
                for (int row = 0; row < grains.size(); ++row) {
                    const QStringList f = grains[row].split(' ');
                    for (int column = 0; column < f.size(); ++column)
                        table->setData(table->index(row, column), f[column], Qt::EditRole);
                }
            } else if (way == "pasted") {
                pasteRows(*sheet, grains);
            } else {
                const QString file = session.workPath("grains from HeFTy");
                ScratchSession::writeFile(file, ("S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n"
                                                 "350.0 x 1234000 5000\nNs Ni Dpar\n" + grains.join("\n") + "\n")
                                                    .toUtf8());
                sheet->importCountFile(file);
            }
            fillHeader(*sheet);
            if (beforeOk) beforeOk(*sheet);
            QPushButton *ok = sheet->buttonBox->button(QDialogButtonBox::Ok);
            if (ok->isEnabled())
                ok->click();
            else
                sheet->reject(); // the checks after the build then fail

        });
        LengthSheetLeaver leaver;
        qApp->installEventFilter(&leaver);
        w.BuildAction->trigger();
        qApp->removeEventFilter(&leaver);
        return leaver.offeredBinCheck;
    }

    // The sample file the sample settings dialog saves from the sheets, and
    // the kinetic value it offered.
    QByteArray saveSample(MainWindow &w, const QString &path, QString *offered)
    {
        QTimer::singleShot(0, [&] {
            ThermalHistorySDialog *d = w.MyThermalHistorySDialog;
            *offered = d->findChild<QLineEdit *>("KinParlineEdit")->text() + " "
                       + d->findChild<QLineEdit *>("KinParErrlineEdit")->text()
                       + (d->findChild<QCheckBox *>("DparcheckBox")->isChecked() ? " Dpar" : " not Dpar");
            d->MYSAVE = false;
            d->MyfileName = path;
            d->saveAs();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.THSDialog();
        return ScratchSession::readFile(path);
    }

    // Types "field=value" entries into the resampling form, as keys would.
    static void typeIntoForm(QDialog *form, const QStringList &entries)
    {
        for (const QString &entry : entries) {
            QLineEdit *field = form->findChild<QLineEdit *>(entry.section('=', 0, 0));
            field->selectAll();
            QTest::keyClicks(field, entry.section('=', 1));
        }
    }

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

    // A count sheet of 20 grains of Dpar 1.75 +- 0.187 and a length sheet of
    // 17 tracks whose compositions are of lengthKind, as the settings
    // dialog finds them.
    static void giveSheets(MainWindow &w, int lengthKind, double lengthAv, double lengthSD, bool composition)
    {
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
        lengths->KinPar = lengthKind;
        lengths->KinAv = lengthAv;
        lengths->KinSD = lengthSD;
        lengths->Composition = composition;
        w.MyCountsDialog = counts;
        w.MyLengthsDialog = lengths;
    }

    // HeFTy counts with Dpar, then lengths without a composition column: the
    // settings keep the counts' Dpar, not the tracks averaged in as 0.
    void lengthsWithoutCompositionsKeepTheCountsKinetics()
    {
        MainWindow w;
        giveSheets(w, 3, 0, 0, false);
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

    void twoKindsAreNotPooled_data()
    {
        QTest::addColumn<int>("lengthKind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("said"); // empty: nothing
        QTest::newRow("Dpar and Dpar") << 0 << "1.635" << QString();
        QTest::newRow("Dpar and no named kind") << -1 << "1.635" << QString();
        QTest::newRow("Dpar and Cl wt %")
            << 3 << "1.750"
            << "Corvane|The count sheet's compositions are Dpar (um) and the length sheet's Cl (wt %): values of two "
               "kinds are not pooled into one. The sample settings take the count sheet's Dpar (um).";
    }

    // Counts of Dpar 1.75 (20 grains) and tracks of 1.5 (17): one kind gives
    // one mean over grains and tracks; two kinds are not averaged, the
    // counts' Dpar stands and the user is told why.
    void twoKindsAreNotPooled()
    {
        QFETCH(int, lengthKind);
        QFETCH(QString, said);
        MainWindow w;
        giveSheets(w, lengthKind, 1.5, 0.1, true);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QString value;
        bool dpar = false;
        QTimer::singleShot(0, [&] {
            ThermalHistorySDialog *d = w.MyThermalHistorySDialog;
            value = d->findChild<QLineEdit *>("KinParlineEdit")->text();
            dpar = d->findChild<QCheckBox *>("DparcheckBox")->isChecked();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.THSDialog();
        QTEST(value, "value");
        QVERIFY(dpar);
        QCOMPARE(user.lastMessage(), said);
    }

    // The same grains typed one by one, pasted or imported give the same
    // sample file, and the run reads the same kinetic value from it: the
    // grains' mean composition and its spread.
    void typedPastedAndImportedCountsGiveOneSample()
    {
        QByteArray samples[3];
        const QString ways[3] = {"typed", "pasted", "imported"};
        for (int k = 0; k < 3; ++k) {
            MainWindow w;
            buildCountSheet(w, ways[k], fiveGrains());
            QString offered;
            const QString path = session.workPath(ways[k] + ".txt");
            samples[k] = saveSample(w, path, &offered);
            QCOMPARE(offered, QString("2.000 0.224 Dpar"));
            QVERIFY2(samples[k].contains("\n0 2.000000 0.223607\n"), samples[k].constData());

            QCOMPARE(MGet_Data1(path.toLocal8Bit().constData(), 0), 0);
            QCOMPARE(kinpar[0], 0);
            QCOMPARE(kinetic_par[0], 2.0);
            QCOMPARE(kinetic_par_error[0], 0.223607);
            freeAllSetupMemory();
        }
        QCOMPARE(samples[1], samples[0]);
        QCOMPARE(samples[2], samples[0]);
    }

    // Five grains of compositions 1, 3, 5, 8 and 10; a rectangle dragged from
    // 4.5 to 8.5 on their age-composition plot makes three groups, which the
    // count sheet keeps at OK: the length sheet then offers to verify its
    // composition bins, and the sample file carries the three bins.
    void compositionGroupsReachTheLengthSheetAndTheSample()
    {
        MainWindow w;
        const QStringList grains = {"10 20 1", "12 30 3", "20 10 5", "15 15 8", "8 40 10"};
        int groups = 0;
        const bool verifyBins = buildCountSheet(w, "pasted", grains, [&](CountsDialog &sheet) {
            QVERIFY(QMetaObject::invokeMethod(&sheet, "CenAge"));
            sheet.AgeCompcheckBox->setChecked(true);
            sheet.agecompplot->selectedComp(QRectF(QPointF(4.5, 0), QPointF(8.5, 1)));
            groups = sheet.agecompplot->ageCompPlot()->Ncomponents;
        });
        QCOMPARE(groups, 3);
        QVERIFY(w.MyCountsDialog->MyMultiComp);
        QVERIFY(verifyBins);

        QString offered;
        const QByteArray sample = saveSample(w, session.workPath("grouped.txt"), &offered);
        // The grains' mean composition with the bins' flags, then the three
        // bins, split at 4 and 9.
        // Typed without a kind, they are Dpar whatever their mean.
        QVERIFY2(sample.contains("\n-0 5.400000 -3.646917\n3\n"), sample.constData());
        QVERIFY2(offered.endsWith(" Dpar"), qPrintable(offered));
        const QStringList lines = QString::fromUtf8(sample).split('\n');
        const int bins = lines.indexOf("-0 5.400000 -3.646917") + 2;
        QVERIFY2(lines.value(bins).endsWith(" 4"), qPrintable(lines.value(bins)));
        QCOMPARE(lines.value(bins + 1), QString("4 9"));
        QVERIFY2(lines.value(bins + 2).startsWith("9 "), qPrintable(lines.value(bins + 2)));
    }

    // A sample without lengths gets in the sample settings the etchant that a
    // new length sheet starts with, and nothing of what an earlier sample's
    // count import reported (its etchant, its stratigraphic ages).
    void sampleSettingsTakeTheLengthSheetsEtchant()
    {
        MainWindow w;
        InUCL = ETCHANT_5_0_MOLAR;
        StratAgeUpper = 90;
        StratAgeLower = 110;
        buildCountSheet(w, "pasted", fiveGrains());
        LengthsDialog lengths(nullptr, 0, false, false, false, -1);
        QVERIFY(lengths.findChild<QCheckBox *>("FFMcheckBox")->isChecked()); // "5.5 M"
        bool fiveFive = false, fiveZero = true;
        QString constraintTime = "unread";
        QTimer::singleShot(0, [&] {
            ThermalHistorySDialog *d = w.MyThermalHistorySDialog;
            fiveFive = d->findChild<QCheckBox *>("FFMcheckBox")->isChecked();
            fiveZero = d->findChild<QCheckBox *>("FMcheckBox")->isChecked();
            constraintTime = d->findChild<QLineEdit *>("TimeMinlineEdit")->text();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // The pasted grains are no file's yet: leaving the settings asks.
        ScriptedPrompts user;
        user.answerQuestion(QMessageBox::Discard);
        w.THSDialog();
        QVERIFY(fiveFive);
        QVERIFY(!fiveZero);
        QCOMPARE(constraintTime, QString());
    }

    // Acceptance rates measured by the runs of one data set are not shown by
    // the MCMC settings dialog of the next, built on the sheets; the
    // settings themselves stay.
    void newDataSetShowsNoEarlierAcceptanceRates()
    {
        MainWindow w;
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MCMC_run.txt"),
                                          "100 200 3 0 0\n9|10|1|15|1|1|1|1|\n"
                                          "0.2500|0.3100|0.0000|0.4000|0.1200|0.5000|0.0000|0.0000|\n"));
        buildCountSheet(w, "pasted", fiveGrains());
        w.SMCMCDialog();
        const QStringList rates = mcmcRateTexts(mcmcFormFields(*w.MyMCMCDialog));
        for (const QString &rate : rates)
            QVERIFY2(rate.toDouble() == 0.0, qPrintable(rates.join('|')));
        QCOMPARE(w.MyMCMCDialog->BurninlineEdit->text(), QString("100"));
    }

    // A sheet of six grains in two composition groups. On its
    // age-composition plot the user splits the second group; back on the
    // sheet, its label, its grouping, its radial plot (where the user left
    // it) and its table follow the plot's three groups.
    // The grains the resampling form is to draw belong to the count sheet:
    // the sheet's OK while the form waits holds, naming the form, and the
    // sheet's OK after the form's draws and saves them; the count sheet is
    // gone when the length sheet comes.
    void countSheetOkWaitsForTheResamplingForm()
    {
        MainWindow w;
        ScriptedPrompts user;
        bool countSheetShownBesideLengths = true;
        QByteArray savedCounts;
        user.answerDialogBy([&](QDialog *form) {
            typeIntoForm(form, {"AgelineEdit=100", "ErrorlineEdit=6", "NclineEdit=20", "NdlineEdit=5000"});
            CountsDialog *sheet = w.MyCountsDialog;
            sheet->buttonBox->button(QDialogButtonBox::Ok)->click();
            QVERIFY2(user.lastMessage().contains("\"Input age details for resampling\" is still open"),
                     qPrintable(user.lastMessage()));
            QVERIFY(!sheet->OKed);
            QVERIFY(form->isVisible());
            // Totals whose ratio gives the age asked under the sheet's typed calibration.
            typeIntoForm(form, {"SumNslineEdit=560", "SumNilineEdit=1200"});
            static_cast<CountResample *>(form)->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        user.answerWarning();
        QTimer::singleShot(0, [&] {
            CountsDialog *sheet = w.MyCountsDialog;
            pasteRows(*sheet, fiveGrains());
            fillHeader(*sheet);
            sheet->ResamplepushButton->click();
            QCOMPARE(sheet->N_crystals, 20);
            sheet->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        LengthSheetLeaver leaver;
        leaver.onShow = [&] {
            countSheetShownBesideLengths = w.MyCountsDialog && w.MyCountsDialog->isVisible();
            savedCounts = ScratchSession::readFile(ScratchSession::workingFile("MCMCCOUNTS.txt"));
        };
        qApp->installEventFilter(&leaver);
        w.BuildAction->trigger();
        qApp->removeEventFilter(&leaver);
        QVERIFY(!countSheetShownBesideLengths);
        // The twenty drawn grains are saved under the sheet's typed zeta: the
        // resampling form gave none, and fills only a field left empty.
        QVERIFY2(savedCounts.split('\n').value(2).startsWith("20 350 "), savedCounts.left(200).constData());
        QCOMPARE(user.count("warning"), 1);
    }

    // Leaving the count sheet while its resampling form waits gives the form
    // up with the sheet: nothing is drawn into the sheet left, and the sheet
    // does not come back.
    void leavingTheCountSheetGivesUpItsResamplingForm_data()
    {
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("Cancel") << false;
        QTest::newRow("window frame") << true;
    }

    void leavingTheCountSheetGivesUpItsResamplingForm()
    {
        QFETCH(bool, byFrame);
        MainWindow w;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true; // a question about typed values, if asked, keeps nothing
        bool formGivenUp = false;
        user.answerDialogBy([&](QDialog *form) {
            typeIntoForm(form, {"AgelineEdit=100", "ErrorlineEdit=6", "SumNslineEdit=600", "SumNilineEdit=1200"});
            CountsDialog *sheet = w.MyCountsDialog;
            if (byFrame) {
                // The sheet holds typed grains: its close asks before it gives them up.
                user.answerQuestion(QMessageBox::Discard);
                sheet->close();
            }
            else
                sheet->buttonBox->button(QDialogButtonBox::Cancel)->click();
            formGivenUp = !form->isVisible() && static_cast<CountResample *>(form)->iclok == 2;
        });
        QPointer<CountsDialog> sheet;
        QTimer::singleShot(0, [&] {
            sheet = w.MyCountsDialog;
            pasteRows(*sheet, fiveGrains());
            fillHeader(*sheet);
            sheet->ResamplepushButton->click();
        });
        w.BuildAction->trigger();
        QCoreApplication::processEvents();
        QVERIFY(formGivenUp);
        QVERIFY(!sheet || !sheet->isVisible());
        QVERIFY(!sheet || sheet->N_crystals == 5);
    }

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
        bool typedInSheet = true;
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
                    QTimer::singleShot(0, [&] {
                        // The sheet read from its file shows the plot's
                        // groups: nothing in it was typed.
                        typedInSheet = unsaved_input::windowsHoldingUnsavedInput().contains(w.MyCountsDialog);
                        w.MyCountsDialog->SetCancel();
                    });
                });
            });
        });
        w.CDialog();

        CountsDialog *sheet = w.MyCountsDialog;
        QCOMPARE(groupsBefore, 2);
        QVERIFY(!typedInSheet);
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
