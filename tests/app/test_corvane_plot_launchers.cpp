// The Plotting menu after a run: the result entries and per-sample actions a
// run builds, the launchers' plot codes, names and arguments, the bounded
// window list (one window, or up to 40 cascaded), the per-sample choice, the
// sampling monitors and the per-sample menus of a reopened run. The run's
// outputs are those of a small real run made once (tests/data/results).
#include <QtTest>
#include <QScreen>
#include <QToolBar>

#include <QScrollArea>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>

#include "run_test_support.h"
#include "scripted_prompts.h"
#include "thermalhistorypdialog.h"
#include "zovez_p.h"
#include "zovez_plottt.h"
#include "zovez_plottt_chain.h"
#include "zovez_plottt_density.h"

namespace {

ZOVEZ_P *newestWindow(MainWindow &w)
{
    return w.nplots > 0 ? w.plot1[w.nplots - 1] : nullptr;
}

int attachedCurves(QwtPlot *plot)
{
    return plot ? plot->itemList(QwtPlotItem::Rtti_PlotCurve).size() : 0;
}

QString monitorFixture(const QString &run, const QString &name)
{
    return QString(TEST_DATA_DIR) + "/results/monitors/" + run + "/" + name;
}

// Puts the record files of a sampling-monitor fixture run in the working
// directory, where the run would have left them (and takes out the run's own).
void placeMonitorFiles(const QString &run, bool withHierarchical = true)
{
    for (const char *name : {"Corvane_predictions.txt", "Corvane_Hierachical.txt", "Corvane_predep.txt"}) {
        QFile::remove(ScratchSession::workingFile(name));
        if (QFile::exists(monitorFixture(run, name)) && (withHierarchical || QString(name) != "Corvane_Hierachical.txt"))
            QVERIFY(QFile::copy(monitorFixture(run, name), ScratchSession::workingFile(name)));
    }
}

// The trace plots' titles of the He monitor a window shows.
QStringList traceTitles(ZOVEZ_P *window)
{
    QStringList titles;
    for (QwtPlot *plot : window->shownMonitor()->findChildren<QwtPlot *>()) {
        const QString title = plot->title().text();
        if (!title.startsWith("He Sampled") && !title.startsWith("He Accepted") && !title.startsWith("Hist"))
            titles << title;
    }
    return titles;
}

} // namespace

class CorvanePlotLaunchersTest : public WindowTestCase
{
    Q_OBJECT

    // A run of the two-sample profile (or the one sample) whose outputs are
    // the fixture's.
    void run(bool profile, int thinning = 3, const QString &top = runDataPath("apatite_top.txt"))
    {
        if (profile) {
            writeRunInputs(session, {top, "apatite_ft_sample.txt"});
            QFile::remove(ScratchSession::workingFile("MTdata.txt"));
            QVERIFY(QFile::copy(runDataPath("profile_MTdata.txt"), ScratchSession::workingFile("MTdata.txt")));
        } else {
            writeRunInputs(session, {"apatite_ft_sample.txt"});
        }
        // A forward calculation evaluates the history in place: a single path.
        if (thinning == 0) {
            QFile::remove(ScratchSession::workingFile("MTdata.txt"));
            QVERIFY(QFile::copy(runDataPath("single_path.txt"), ScratchSession::workingFile("MTdata.txt")));
        }
        setChain(*w, 100, 300, thinning);
        w->runSampler = fixtureSampler(session, profile ? "run_profile" : "run_one");
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
    }
    // Another run under the run name of one this window saved: its save
    // replaces the first run's set once the user agrees.
    void runAgain(bool profile, int thinning = 3)
    {
        prompts->answerQuestion(QMessageBox::Yes);
        run(profile, thinning);
    }

    // The run outputs hold no luminescence, spectrum or intra-grain profile:
    // a view of such data says once which file lacks its records.
    static QString missingRecordsFile(int plotit)
    {
        switch (plotit) {
        case -30:
        case -4000: return "OSLSummary.txt";
        case -40: return "4039ArDiff.txt";
        case -400: return "CorvaneSummary.txt";
        default: return QString();
        }
    }
    void expectMissingRecords(int plotit)
    {
        if (!missingRecordsFile(plotit).isEmpty())
            prompts->answerWarning();
    }
    void checkMissingRecords(int plotit)
    {
        if (!missingRecordsFile(plotit).isEmpty())
            QVERIFY(prompts->lastMessage().contains(missingRecordsFile(plotit)));
    }

private slots:
    // The per-sample actions of a run: one per data file in every submenu,
    // active where the sample has what the view shows.
    void runBuildsThePerSampleActions()
    {
        run(true);
        const QStringList files{"apatite_top.txt", "apatite_ft_sample.txt"};
        for (QMenu *menu : {w->plotLLSubMenui, w->plotMAPSubMenui, w->plotModeSubMenui, w->plotModeSubMenuTti,
                            w->plotEXPSubMenui, w->plotEXPSubMenuTti, w->plotExpSubMenKin, w->plotExpSubMenHe,
                            w->plotExpSubMenPredep}) {
            QCOMPARE(actionTexts(menu), files);
            QVERIFY(menu->isEnabled() || menu == w->plotExpSubMenKin || menu == w->plotExpSubMenHe ||
                    menu == w->plotExpSubMenPredep);
        }
        QCOMPARE(w->plotExpSubMenHe->title(), QString("Individual He/VR sampling"));
        QCOMPARE(w->PlotActionIndL[0]->statusTip(), QString("Plot predictions for an individual sample"));
        QCOMPARE(w->PlotActionIndTti[1]->statusTip(), QString("Plot T(t) for an individual sample"));
        QCOMPARE(w->PlotActionIndHe[0]->statusTip(), QString("Plot He sampling for an individual sample"));
        // Fission-track data: FT sampling; no He: none; a stratigraphic
        // constraint: predepositional sampling.
        QVERIFY(w->PlotActionIndKin[1]->isEnabled() && w->PlotActionIndKin[1]->isCheckable());
        QVERIFY(!w->PlotActionIndHe[1]->isEnabled() && !w->PlotActionIndHe[1]->isCheckable());
        QVERIFY(w->PlotActionIndPredep[0]->isEnabled());
        // Two data files: the offsets of the profile.
        QVERIFY(w->plotActionOffsetExp->isEnabled());
        QVERIFY(w->plotActionOffHist1->isEnabled());
        QVERIFY(!w->plotActionOffHist->isEnabled()); // no prior dialog says whether the offsets vary
        // The recent-file list starts with the run's files, the last first.
        QCOMPARE(w->recentFiles.mid(0, 2), QStringList({"data/apatite_ft_sample.txt", "data/apatite_top.txt"}));

        // A second run on the same data builds no second set.
        runAgain(true);
        QCOMPARE(actionTexts(w->plotEXPSubMenuTti), files);
    }

    // The palaeo-offset histogram is offered after a profile run only when
    // the prior lets the offsets vary over time.
    void palaeoOffsetHistogramFollowsThePrior_data()
    {
        QTest::addColumn<bool>("offsetsVary");
        QTest::newRow("offsets vary") << true;
        QTest::newRow("offsets fixed") << false;
    }

    void palaeoOffsetHistogramFollowsThePrior()
    {
        QFETCH(bool, offsetsVary);
        w->MyThermalHistoryPDialog = new ThermalHistoryPDialog(w.get(), 0.0f, 100.0, 2, false, session.workPath());
        w->MyThermalHistoryPDialog->iOffsetVary = offsetsVary ? 0 : 1;
        w->plotActionOffHist->setEnabled(!offsetsVary); // what an earlier run left
        run(true);
        QCOMPARE(w->plotActionOffHist->isEnabled(), offsetsVary);
        QVERIFY(w->plotActionOffHist1->isEnabled());
    }

    // The top sample moved down to the other one's elevation: the run holds
    // the offset between them at 0, and the offset history, asked for, says
    // why there is none instead of drawing a flat line.
    void offsetHistoryOfAProfileAtOneHeight()
    {
        QByteArray top = ScratchSession::readFile(runDataPath("apatite_top.txt"));
        QVERIFY(top.contains("\n0.0 0.0 1000.0\n"));
        top.replace("\n0.0 0.0 1000.0\n", "\n0.0 0.0 0.0\n");
        const QString level = session.workPath("apatite_level.txt");
        QVERIFY(ScratchSession::writeFile(level, top));
        run(true, 3, level);
        QCOMPARE(ElevationDiffModel, 0.0f);
        QVERIFY(w->plotActionOffsetExp->isEnabled());
        const int windows = w->nplots;
        prompts->answerInformation();
        w->plotActionOffsetExp->trigger();
        QCOMPARE(prompts->count("information"), 1);
        QVERIFY2(prompts->lastMessage("information").contains("no elevation difference"),
                 qPrintable(prompts->lastMessage("information")));
        QCOMPARE(w->nplots, windows);

        // At two elevations the same entry draws the history.
        runAgain(true);
        QVERIFY(ElevationDiffModel > 0.9f);
        w->plotActionOffsetExp->trigger();
        QCOMPARE(prompts->count("information"), 1);
        QVERIFY(newestWindow(*w));
        QCOMPARE(newestWindow(*w)->PlotiD1, 6);
    }

    // A forward calculation enables only the maximum-likelihood entries.
    void forwardRunEnablesOnlyTheMaximumLikelihoodEntries()
    {
        run(false, 0);
        QVERIFY(w->plotActionTtLL->isEnabled());
        QVERIFY(w->plotActionPredLL->isEnabled());
        QVERIFY(w->SummaryStatsActionLL->isEnabled());
        QVERIFY(w->plotLLSubMenui->isEnabled());
        for (QAction *a : {w->plotLLChainAction, w->plotMAPChainAction, w->plotActionTtMAP, w->plotActionTtMode,
                           w->plotActionTtExp, w->PlotAllAction, w->plotActionOffsetExp})
            QVERIFY(!a->isEnabled());
        QVERIFY(!w->plotEXPSubMenuTti->isEnabled());
    }

    // The launchers' plot codes, models and arguments, and the plots they
    // host show the run's data.
    void launchersOpenTheirPlots_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<int>("plotit");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("chain");
        QTest::newRow("likelihood chain") << "plotChain0" << 1 << 0 << 100;
        QTest::newRow("posterior chain") << "plotChain1" << 1 << 1 << 100;
        QTest::newRow("ML histories") << "plotTtLL" << 2 << -1 << 2;
        QTest::newRow("MAP histories") << "plotTtMAP" << 2 << 0 << 2;
        QTest::newRow("mode histories") << "plotTtMode" << 2 << 100 << 2;
        QTest::newRow("expected histories") << "plotTtExp" << 2 << 1 << 2;
        QTest::newRow("ML predictions") << "plotPredLL" << 3 << -1 << 2;
        QTest::newRow("expected predictions") << "plotPredExp" << 3 << 1 << 2;
        QTest::newRow("offsets") << "plotOffsetExp" << 6 << 1 << 1;
        QTest::newRow("present-day offset histogram") << "plotOffHist1" << 7 << 1 << 1;
        QTest::newRow("palaeo-offset histogram") << "plotOffHist" << 7 << 0 << 0;
    }

    void launchersOpenTheirPlots()
    {
        QFETCH(QString, launcher);
        QFETCH(int, plotit);
        QFETCH(int, single);
        QFETCH(int, chain);
        run(true);
        QVERIFY(QMetaObject::invokeMethod(w.data(), qPrintable(launcher)));
        ZOVEZ_P *window = newestWindow(*w);
        QVERIFY(window);
        QCOMPARE(window->PlotiD1, plotit);
        QCOMPARE(window->mySingle, single);
        QCOMPARE(window->myCHAIN, chain);
        QCOMPARE(window->MyFileName, QString("Corvane"));
        // 600 by 500, or larger where the whole tool bar and the plot need it.
        QVERIFY(window->width() >= 600 && window->width() >= window->toolBar->sizeHint().width());
        QVERIFY(window->height() >= 500 && window->height() <= window->minimumSizeHint().height() + 500);
        QVERIFY(window->isVisible());
        QCOMPARE(window->parent(), w.data());
        if (plotit == 1) QVERIFY(attachedCurves(window->d_plotCh) >= 1);
        if (plotit == 2) QVERIFY(attachedCurves(window->d_plotTt) >= 2);
        QCOMPARE(prompts->count("warning"), 0);
    }

    // A results window's title says what it holds: the menu entry that
    // opened it and the run (and sample) it shows.
    void windowsAreTitledByTheirMenuEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Max Like history") << "ML history" << "Max. Likelihood Model > Thermal History - Corvane";
        QTest::newRow("expected predictions")
            << "expected predictions" << "Expected Model > Summary Model Predictions - Corvane";
        QTest::newRow("a sample's FT sampling")
            << "FT sampling" << "Expected Model > Plot Individual FT sampling > apatite_ft_sample.txt - "
                                "Corvane_apatite_ft_sample.txt";
    }
    void windowsAreTitledByTheirMenuEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        run(true);
        const QHash<QString, QAction *> entries = {{"ML history", w->plotActionTtLL},
                                                   {"expected predictions", w->plotActionPredExp},
                                                   {"FT sampling", w->PlotActionIndKin[1]}};
        entries.value(entry)->trigger();
        QVERIFY(newestWindow(*w));
        QCOMPARE(newestWindow(*w)->windowTitle(), title);
    }

    // The per-sample launchers: the sample whose action is checked, the
    // previous choice unchecked, the same sample again when it is clicked
    // twice; the window is named after the sample.
    void perSampleChoice()
    {
        run(true);
        QAction **actions = w->PlotActionIndTti;
        actions[1]->trigger(); // checks it, then the launcher runs
        ZOVEZ_P *window = newestWindow(*w);
        QCOMPARE(window->MyFileName, QString("Corvane_apatite_ft_sample.txt"));
        QCOMPARE(window->PlotiD, 5);
        QCOMPARE(window->mySingle, 1);
        QCOMPARE(window->myCHAIN, 1);
        QCOMPARE(w->toggleExpTt, 1);
        auto *density = qobject_cast<QSpectrogramPlot *>(window->d_plotSpectro);
        QVERIFY(density && density->nx > 0 && density->amax1 > 0);

        actions[0]->trigger(); // a new choice: the previous one is unchecked
        QCOMPARE(newestWindow(*w)->myCHAIN, 0);
        QVERIFY(actions[0]->isChecked());
        QVERIFY(!actions[1]->isChecked());
        QCOMPARE(w->toggleExpTt, 0);

        actions[1]->trigger();
        actions[1]->trigger(); // the same sample twice: it again, still checked
        QCOMPARE(newestWindow(*w)->myCHAIN, 1);
        QVERIFY(actions[1]->isChecked());
        QVERIFY(!actions[0]->isChecked());
        QCOMPARE(w->toggleExpTt, 1);

        w->PlotActionIndTtModei[1]->trigger();
        QCOMPARE(newestWindow(*w)->mySingle, 101);
        w->PlotActionIndL[1]->trigger();
        QCOMPARE(newestWindow(*w)->PlotiD1, 4);
        QCOMPARE(newestWindow(*w)->mySingle, -1);
        QCOMPARE(prompts->count("warning"), 0);
    }

    // Which view a sample's predictions open, by its data and the view modes.
    void samplePredictionCode_data()
    {
        QTest::addColumn<int>("noTracks");
        QTest::addColumn<int>("he43");
        QTest::addColumn<int>("ar");
        QTest::addColumn<int>("profileData");
        QTest::addColumn<int>("osl");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("plotit");
        QTest::newRow("tracks") << 0 << 0 << 0 << 0 << 0 << "" << 4;
        QTest::newRow("tracks, 4He/3He view without such data") << 0 << 0 << 0 << 0 << 0 << "he43" << 4;
        QTest::newRow("no tracks, 4He/3He data") << 1 << 1 << 0 << 0 << 0 << "" << -4;
        QTest::newRow("no tracks, Ar data") << 1 << 0 << 1 << 0 << 0 << "" << -40;
        QTest::newRow("tracks and a profile") << 0 << 0 << 0 << 1 << 0 << "" << -400;
        QTest::newRow("profile, Ar view wins") << 0 << 0 << 1 << 1 << 0 << "ar" << -40;
        QTest::newRow("luminescence view") << 0 << 0 << 0 << 0 << 1 << "osl" << -4000;
        QTest::newRow("no tracks, luminescence") << 1 << 0 << 0 << 0 << 1 << "" << -4000;
    }

    void samplePredictionCode()
    {
        QFETCH(int, noTracks);
        QFETCH(int, he43);
        QFETCH(int, ar);
        QFETCH(int, profileData);
        QFETCH(int, osl);
        QFETCH(QString, mode);
        QFETCH(int, plotit);
        run(false);
        NOTRACKS[0] = noTracks;
        MNHe43[0] = he43;
        MNAr[0] = ar;
        HaveProfile[0] = profileData;
        HaveOSL[0] = NumberOSL[0] = osl;
        w->plot43He = mode == "he43";
        w->plotAr = mode == "ar";
        w->plotOSL = mode == "osl";
        expectMissingRecords(plotit);
        w->plotPredExpi();
        QCOMPARE(newestWindow(*w)->PlotiD1, plotit);
        checkMissingRecords(plotit);
        NOTRACKS[0] = MNHe43[0] = MNAr[0] = HaveProfile[0] = HaveOSL[0] = NumberOSL[0] = 0;
    }

    // The summary predictions: profile or observed against predicted, or
    // the luminescence views when the run has luminescence data and the
    // luminescence view is on.
    void summaryPredictionCode_data()
    {
        QTest::addColumn<int>("plotSwitch");
        QTest::addColumn<int>("oslData");
        QTest::addColumn<bool>("oslView");
        QTest::addColumn<int>("plotit");
        QTest::newRow("profile") << 0 << 0 << false << 3;
        QTest::newRow("observed v predicted") << 1 << 0 << false << -3;
        QTest::newRow("luminescence v elevation") << 0 << 1 << true << -30;
        QTest::newRow("luminescence v time") << 1 << 1 << true << -4000;
        QTest::newRow("luminescence data, view off") << 0 << 1 << false << 3;
    }

    void summaryPredictionCode()
    {
        QFETCH(int, plotSwitch);
        QFETCH(int, oslData);
        QFETCH(bool, oslView);
        QFETCH(int, plotit);
        run(false);
        PlotSwitch = plotSwitch;
        HaveOSLData = oslData;
        w->plotOSL = oslView;
        expectMissingRecords(plotit);
        w->plotPredMAP();
        QCOMPARE(newestWindow(*w)->PlotiD1, plotit);
        checkMissingRecords(plotit);
        QCOMPARE(newestWindow(*w)->mySingle, 0);
        HaveOSLData = 0;
    }

    // Kept samples of the chain: post-burn-in over thinning; a thinning of 0
    // or below keeps every iteration; a reopened run gives its own count.
    void retainedIterations_data()
    {
        QTest::addColumn<QString>("postburn");
        QTest::addColumn<QString>("thinning");
        QTest::addColumn<int>("chain");
        QTest::newRow("thinning 3") << "10000" << "3" << 3333;
        QTest::newRow("thinning -1") << "10000" << "-1" << 10000;
        QTest::newRow("thinning 0") << "10000" << "0" << 10000;
        QTest::newRow("not a number") << "many" << "2" << 0;
    }

    void retainedIterations()
    {
        QFETCH(QString, postburn);
        QFETCH(QString, thinning);
        QFETCH(int, chain);
        run(false);
        w->MyMCMCDialog->PostBurninlineEdit->setText(postburn);
        w->MyMCMCDialog->ThinninglineEdit->setText(thinning);
        w->plotChain1();
        QCOMPARE(newestWindow(*w)->myCHAIN, chain);
        w->ReplotFile = true;
        w->ReplotFileChain = 77;
        w->plotChain1();
        QCOMPARE(newestWindow(*w)->myCHAIN, 77);
    }

    // One-window mode: a new view replaces the window, which goes.
    void oneWindowModeReplacesTheWindow()
    {
        run(true);
        QCOMPARE(w->NPLOTSMAX, 1);
        w->plotTtLL();
        QPointer<ZOVEZ_P> first = w->plot1[0];
        const QPoint shownAt = first->pos();
        w->plotTtExp();
        QCOMPARE(w->nplots, 1);
        QVERIFY(w->plot1[0] != first.data());
        QVERIFY(!first || !first->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(w->plot1[0]->pos(), shownAt); // not moved
        QVERIFY(w->plot1[0]->isVisible());
        QCOMPARE(w->plot1[0]->PlotiD, 2);
    }

    // Many-window mode: the first 40 windows cascade by 10 pixels, starting
    // again at the first one's place when the next would reach past the
    // screen (the test screen holds few steps), so that every window opens
    // wholly on the screen; the 41st closes the oldest, moves the others down
    // and takes the last entry, at the 40th window's place.
    void manyWindowModeStopsAtForty()
    {
        run(true);
        w->NPLOTSMAX = 40;
        QList<QPointer<ZOVEZ_P>> opened;
        for (int i = 0; i < 40; ++i) {
            w->plotOffHist();
            opened << w->plot1[i];
        }
        QCOMPARE(w->nplots, 40);
        const QRect screen = w->screen()->availableGeometry();
        const QPoint origin = opened.first()->pos();
        int startedAgain = 0;
        for (int i = 0; i < 40; ++i) {
            QVERIFY2(screen.contains(opened.at(i)->frameGeometry()), qPrintable(QString::number(i)));
            if (i == 0) continue;
            const QPoint at = opened.at(i)->pos();
            if (at == origin)
                ++startedAgain;
            else
                QCOMPARE(at, opened.at(i - 1)->pos() + QPoint(10, 10));
        }
        QVERIFY(startedAgain > 0);
        const QPoint fortieth = opened.last()->pos();
        w->plotOffHist();
        QCOMPARE(w->nplots, 40);
        QVERIFY(!opened.first() || !opened.first()->isVisible());
        for (int i = 0; i < 39; ++i) QCOMPARE(w->plot1[i], opened.at(i + 1).data());
        QVERIFY(w->plot1[39] != nullptr);
        QCOMPARE(w->plot1[39]->pos(), fortieth);
        QVERIFY(w->plot1[0]->isVisible());
        QVERIFY(w->plot1[40] == nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(opened.first().isNull());
    }

    // After the run's clean-up emptied the list's entries the count stays;
    // the next launches fill the list from its start again, within its 41
    // entries.
    void listAfterTheRunsCleanUpStaysBounded()
    {
        run(true);
        w->NPLOTSMAX = 40;
        for (int i = 0; i < 40; ++i) w->plotOffHist();
        for (ZOVEZ_P *&entry : w->plot1) {
            delete entry;
            entry = nullptr;
        }
        for (int i = 0; i < 5; ++i) {
            w->plotOffHist();
            QVERIFY(w->nplots >= 1 && w->nplots <= 40);
            QCOMPARE(newestWindow(*w)->PlotiD, 7);
        }
        QVERIFY(w->plot1[40] == nullptr);
    }

    void launchersDoNothingWhileLoadingFailed()
    {
        run(false);
        w->ICANCEL = true;
        for (const char *launcher : {"plotChain0", "plotTtLL", "plotPredLL", "plotOffsetExp", "plotTtExpi"})
            QVERIFY(QMetaObject::invokeMethod(w.data(), launcher));
        QCOMPARE(w->nplots, 0);
    }

    // The sampling monitors open a results window of their code for the
    // chosen sample (its chain argument). The He monitor passes over samples
    // without He or resampled vitrinite, and sits in a scroll area of its own.
    void samplingMonitorsOpenTheirWindows()
    {
        run(true);
        for (const char *name : {"Corvane_predictions.txt", "Corvane_LLo.txt", "Corvane_predep.txt"})
            QVERIFY(QFile::copy(QString(TEST_DATA_DIR) + "/results/monitors/resampled/" + name,
                                ScratchSession::workingFile(name)));
        struct Expected {
            QAction *action;
            int code;
            int plots;
        };
        for (const Expected &e : {Expected{w->PlotActionIndKin[1], 8, 6}, Expected{w->PlotActionIndPredep[1], 10, 4}}) {
            e.action->trigger();
            ZOVEZ_P *window = newestWindow(*w);
            QVERIFY(window);
            QCOMPARE(window->PlotiD, e.code);
            QCOMPARE(window->myCHAIN, 1);
            QVERIFY(window->MyFileName.endsWith("_apatite_ft_sample.txt"));
            // The size asked for, or what the monitor's grid needs to be read.
            QCOMPARE(window->size(), QSize(600, 500).expandedTo(window->minimumSize()));
            QCOMPARE(window->shownMonitor()->findChildren<QwtPlot *>().size(), e.plots);
        }
        QCOMPARE(w->toggleKin, 1);
        QCOMPARE(w->togglePredep, 1);

        w->PlotActionIndHe[1]->setCheckable(true);
        w->PlotActionIndHe[1]->setChecked(true);
        w->MyPlotWidgeHe();
        QCOMPARE(w->toggleHe, 0); // sample 1 has no He analyses
        ZOVEZ_P *he = newestWindow(*w);
        QCOMPARE(he->PlotiD1, 9);
        QVERIFY(w->scrollArea && w->scrollArea->widget() == he);
        QCOMPARE(w->scrollArea->windowTitle(), QString("He monitor: Corvane_apatite_top.txt"));
        // The whole monitor shows, without scroll bars over its edges.
        QCOMPARE(w->scrollArea->maximumViewportSize(), he->size());
        QCOMPARE(he->shownMonitor()->findChildren<QwtPlot *>().size(), 6);

        // The hierarchical monitor has entries of its own.
        w->MyPlotWidgeHier();
        QCOMPARE(newestWindow(*w)->PlotiD1, -9);
    }

    // The per-sample menus of a reopened run: the previous entries come off,
    // and new ones only for the outputs that were found.
    void reopenedRunMenus()
    {
        run(true);
        w->detachSampleActions();
        for (QMenu *menu : {w->plotLLSubMenui, w->plotEXPSubMenuTti, w->plotExpSubMenKin})
            QVERIFY(menu->actions().isEmpty());

        w->ReplotFileChain = 1; // a forward model
        w->buildReplotActions(true, true, true);
        QCOMPARE(actionTexts(w->plotLLSubMenui), QStringList({"apatite_top.txt", "apatite_ft_sample.txt"}));
        QVERIFY(w->plotEXPSubMenuTti->actions().isEmpty());
        QVERIFY(w->ReplotFile);
        QCOMPARE(PassReplotFile, 1);

        w->detachSampleActions();
        w->ReplotFileChain = 40;
        eUvary = 1;
        w->buildReplotActions(false, true, false);
        eUvary = 0;
        QCOMPARE(w->plotLLSubMenui->actions().size(), 2);
        QVERIFY(w->plotEXPSubMenuTti->actions().isEmpty()); // no density file
        QVERIFY(w->PlotActionIndTti[0] != nullptr);          // built all the same
        QCOMPARE(w->plotExpSubMenKin->actions().size(), 2);
        QVERIFY(w->plotExpSubMenPredep->actions().isEmpty());
        // The run's files tell nothing the chain varied of a sample's He: its
        // switch alone offers no monitor.
        QCOMPARE(w->plotExpSubMenHe->title(), QString("Individual He/VR sampling"));
        QCOMPARE(actionTexts(w->plotExpSubMenHe), QStringList({"apatite_top.txt", "apatite_ft_sample.txt"}));
        QVERIFY(!w->PlotActionIndHe[0]->isEnabled() && !w->PlotActionIndHe[1]->isEnabled());
        QVERIFY(w->plotLLChainAction->isEnabled());
        QVERIFY(w->plotActionOffHist->isEnabled());
    }

    // A run whose He analyses vary an eU, an age and a G2015 Eb: the He
    // submenu offers the He age monitor (the resampled age) and the
    // hierarchical monitor (eU and Eb) of the sample, each named by what it
    // shows, after the run and for the run reopened from its files.
    void heSubmenuOffersEachMonitorOfWhatTheChainVaried_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("after the run") << "run";
        QTest::newRow("reopened") << "reopened";
        QTest::newRow("reopened, binary files") << "binary";
    }
    void heSubmenuOffersEachMonitorOfWhatTheChainVaried()
    {
        QFETCH(QString, how);
        writeRunInputs(session, {monitorFixture("inputs", "helium_mixed.txt")});
        setChain(*w, 100, 300, 3);
        const auto fixture = fixtureSampler(session, "run_one");
        w->runSampler = [fixture](const SamplerArguments &a) {
            fixture(a);
            placeMonitorFiles("mixed");
        };
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        QVERIFY(w->ALREADYRUN);
        const int binaryBefore = BinaryOutput;
        if (how != "run") {
            w->detachSampleActions();
            w->ReplotFileChain = 40;
            eUvary = Ebvary = 0; // a summary names one switch of a mixed run at most
            if (how == "binary") {
                placeMonitorFiles("mixed_binary");
                BinaryOutput = 1;
            }
            w->buildReplotActions(true, true, false);
        }
        QCOMPARE(w->plotExpSubMenHe->title(), QString("Individual He/eU/Eb/VR sampling"));
        QCOMPARE(actionTexts(w->plotExpSubMenHe), QStringList({"helium_mixed.txt: He Age Sampling",
                                                               "helium_mixed.txt: eU % variation, Eb (kJ/mol)"}));
        QAction *ages = w->PlotActionIndHe[0], *varied = w->PlotActionIndHier[0];
        QVERIFY(ages && ages->isEnabled() && varied && varied->isEnabled());
        QCOMPARE(ages->statusTip(), QString("Plot He sampling for an individual sample"));
        QCOMPARE(varied->statusTip(), QString("Plot eU and Eb sampling for an individual sample"));

        ages->trigger();
        ZOVEZ_P *ageMonitor = newestWindow(*w);
        QCOMPARE(ageMonitor->PlotiD1, 9);
        QCOMPARE(traceTitles(ageMonitor), QStringList({"He Age Sampling Corvane_helium_mixed.txt"}));
        // The resampled age moves along the chain; the eU grain's stays as measured.
        QwtPlot *trace = ageMonitor->shownMonitor()->findChildren<QwtPlot *>().first();
        QwtPlotCurve *age = nullptr, *eUGrain = nullptr;
        for (QwtPlotItem *item : trace->itemList(QwtPlotItem::Rtti_PlotCurve)) {
            auto *curve = static_cast<QwtPlotCurve *>(item);
            if (curve->title().text() == "He Acc 1") age = curve;
            if (curve->title().text() == "He Acc 0") eUGrain = curve;
        }
        QVERIFY(age && eUGrain);
        QVERIFY(age->boundingRect().height() > 0);
        QCOMPARE(eUGrain->boundingRect().height(), 0.0);

        varied->trigger();
        ZOVEZ_P *hierarchical = newestWindow(*w);
        QCOMPARE(hierarchical->PlotiD1, -9);
        QCOMPARE(traceTitles(hierarchical), QStringList({"eU % variation Corvane_helium_mixed.txt",
                                                         "Eb (kJ/mol) Corvane_helium_mixed.txt"}));
        BinaryOutput = binaryBefore;
    }

    // Of each sample the entries offer what the run's files say the chain
    // varied; a sample of which it varied nothing has one entry that offers
    // nothing. Without the hierarchical file (a saved run that varied no
    // error scale, eU or Eb keeps none) the predictions' records tell.
    void heSubmenuFollowsTheRunsFiles_data()
    {
        QTest::addColumn<QString>("fixtureRun");
        QTest::addColumn<bool>("withHierarchical");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("entries");
        const QStringList ages{"apatite_top.txt: He Age Sampling, VR Error scale", "apatite_ft_sample.txt"};
        QTest::newRow("ages and vitrinite") << "resampled" << true << "Individual He/VR sampling" << ages;
        QTest::newRow("binary") << "resampled_binary" << true << "Individual He/VR sampling" << ages;
        QTest::newRow("no hierarchical file") << "resampled" << false << "Individual He/VR sampling" << ages;
        QTest::newRow("error scales") << "hierarchical" << true << "Individual Error Scale sampling"
                                      << QStringList({"apatite_top.txt: He Error scale", "apatite_ft_sample.txt"});
    }
    void heSubmenuFollowsTheRunsFiles()
    {
        QFETCH(QString, fixtureRun);
        QFETCH(bool, withHierarchical);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        run(true);
        placeMonitorFiles(fixtureRun, withHierarchical);
        const int binaryBefore = BinaryOutput;
        BinaryOutput = fixtureRun.endsWith("_binary") ? 1 : 0;
        w->detachSampleActions();
        w->ReplotFileChain = 40;
        w->buildReplotActions(true, true, false);
        BinaryOutput = binaryBefore;
        QCOMPARE(w->plotExpSubMenHe->title(), title);
        QCOMPARE(actionTexts(w->plotExpSubMenHe), entries);
        const QList<QAction *> offered = w->plotExpSubMenHe->actions();
        QVERIFY(offered.first()->isEnabled() && offered.first()->isCheckable());
        QVERIFY(!offered.last()->isEnabled() && !offered.last()->isCheckable());
    }
};

QTEST_MAIN(CorvanePlotLaunchersTest)
#include "test_corvane_plot_launchers.moc"
