// Launching the result plots: at most one results window lives, a summary
// closes it and brings the log forward, a cancelled run blocks every
// launcher, and the chain plots get the run lengths of the last run.
#include <QAction>
#include <QPointer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "mainwindow.h"
#include "results_window.h"
#include "tessalyn_test_support.h"

class TessalynPlotsTest : public QObject, MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        openWindow();
        QVERIFY(copyFixture("site4.txt", work->path("site4.txt")));
        QVERIFY(window->loadFile(work->path("site4.txt")));
    }

    void cleanup() { closeWindow(); }

    void runLengthsForTheChainPlots_data()
    {
        QTest::addColumn<QString>("burnin");
        QTest::addColumn<QString>("post");
        QTest::addColumn<QString>("thinning");
        QTest::addColumn<int>("burn");
        QTest::addColumn<int>("retained");
        QTest::addColumn<int>("burnSamples");
        QTest::newRow("thinned by 3") << "5000" << "10000" << "3" << 5000 << 3333 << 1666;
        QTest::newRow("no thinning") << "20" << "40" << "1" << 20 << 40 << 20;
        QTest::newRow("thinning zero") << "20" << "40" << "0" << 0 << 0 << 0;
        QTest::newRow("thinning empty") << "20" << "40" << "" << 0 << 0 << 0;
    }

    void runLengthsForTheChainPlots()
    {
        QFETCH(QString, burnin);
        QFETCH(QString, post);
        QFETCH(QString, thinning);
        MixtureRunSettings settings;
        settings.burnin = burnin;
        settings.postBurnin = post;
        settings.thinning = thinning;
        const PlotRunLengths lengths = plotRunLengths(settings);
        QTEST(lengths.burn, "burn");
        QTEST(lengths.retained, "retained");
        QTEST(lengths.burnSamples, "burnSamples");
    }

    void secondPlotReplacesTheFirst()
    {
        window->plotRadial();
        QPointer<Tessalyn_P> first = window->plot1;
        QVERIFY(first);
        QCOMPARE(first->PlotiD, 1);
        QCOMPARE(first->parent(), window.get());
        QCOMPARE(first->size(), QSize(600, 500).expandedTo(first->minimumSize())); // room for its texts
        QCOMPARE(window->nplots, 1);

        window->plotHist();
        QVERIFY(!first);
        QVERIFY(window->plot1);
        QCOMPARE(window->plot1->PlotiD, 3);
        QCOMPARE(window->nplots, 1);
        QCOMPARE(window->findChildren<Tessalyn_P *>().size(), 1);
    }

    // A results window's title says what it holds: the Plotting menu's entry
    // that opened it and the data file whose run it shows.
    void windowsAreTitledByTheirMenuEntry()
    {
        ScriptedPrompts prompts; // a plot without its run's files may say so
        prompts.acceptUnscriptedMessages = true;
        const QList<QPair<QAction *, QString>> entries = {
            {window->plotRadialAction, "Radial Plot - site4.txt"},
            {window->plotHistKAction, "Number of components histogram - site4.txt"},
            {window->plotPredictedAgesAction1, "Max. Likelihood Model > Sampled v Observed Ages - site4.txt"},
            {window->plotClassificationAction2, "Max. Posterior Model > Classification Probabilities - site4.txt"},
            {window->plotLLChainAction, "Examine Chain.. > Likelihood Chain - site4.txt"}};
        for (const auto &entry : entries) {
            entry.first->setEnabled(true);
            entry.first->trigger();
            QVERIFY(window->plot1);
            QCOMPARE(window->plot1->windowTitle(), entry.second);
        }
    }

    void summaryClosesTheResultsWindow()
    {
        window->plotRadial();
        QPointer<Tessalyn_P> plot = window->plot1;
        window->SummStats2();
        QVERIFY(!plot);
        QCOMPARE(window->nplots, 0);
        QCOMPARE(window->centralWidget(), window->textEdit);
        // A plot after a summary opens a new window.
        window->plotRadial();
        QVERIFY(window->plot1);
        QCOMPARE(window->nplots, 1);
    }

    void loadingAgainClosesTheResultsWindow()
    {
        window->plotRadial();
        QPointer<Tessalyn_P> plot = window->plot1;
        QVERIFY(window->loadFile(work->path("site4.txt")));
        QVERIFY(!plot);
        QCOMPARE(window->nplots, 0);
    }

    void cancelledRunBlocksEveryLauncher()
    {
        ICANCEL = 1;
        window->plotRadial();
        window->plotChain0();
        window->SummStats1();
        QVERIFY(!window->plot1);
        QCOMPARE(window->nplots, 0);
        ICANCEL = 0;
    }

    void expectedModelNeedsAChosenK()
    {
        window->plotDistribution3();
        window->plotMU();
        window->SummStats3();
        QVERIFY(!window->plot1);
    }
};

QTEST_MAIN(TessalynPlotsTest)
#include "test_tessalyn_plots.moc"
