// The per-run and per-sample prediction plots, the argon and 4He/3He spectra
// and the intra-grain profile of real runs, each in its results window at the least size the window keeps: every
// title, axis title and tick label whole, no caption over another, and the
// captions written on the canvas clear of the plotted data.

#include <QtTest>

#include "plot_text_check.h"
#include "scripted_prompts.h"
#include "test_plot_pred_support.h"
#include "test_plotdiff_support.h"
#include "zovez_p.h"

class PlotPredTextTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        resetPredictionGlobals(dir());
        PlotPlotscale = 0;
        He43MDD = 0;
    }

    void plotTextsWholeAtTheLeastSize_data()
    {
        QTest::addColumn<QString>("run");   // a prediction fixture, or a step-heating or profile run
        QTest::addColumn<int>("code");      // as the launchers pass it
        QTest::addColumn<int>("single");    // the model
        QTest::addColumn<int>("chain");     // the sample, or the profile's sample count
        QTest::newRow("profile, max like") << "profile" << 3 << -1 << 3;
        QTest::newRow("profile, expected") << "profile" << 3 << 1 << 3;
        QTest::newRow("profile of one sample") << "example" << 3 << 1 << 1;
        QTest::newRow("lengths, one sample") << "example" << 4 << -1 << 0;
        QTest::newRow("lengths, helium rows") << "helium" << 4 << 1 << 0;
        QTest::newRow("lengths, profile middle") << "profile" << 4 << 1 << 1;
        QTest::newRow("lengths, vitrinite") << "vitrinite" << 4 << 100 << 0;
        QTest::newRow("obs v pred, profile") << "profile" << -3 << -1 << 3;
        QTest::newRow("obs v pred, vitrinite") << "vitrinite" << -3 << 0 << 1;
        QTest::newRow("luminescence in time") << "luminescence" << -4000 << 1 << 0;
        QTest::newRow("luminescence v elevation") << "luminescence" << -30 << 1 << 1;
        QTest::newRow("argon spectrum, max like") << "argon" << -40 << -1 << 0;
        QTest::newRow("argon spectrum, expected") << "argon" << -40 << 1 << 0;
        QTest::newRow("4He/3He steps, max like") << "stepheat" << -4 << -1 << 0;
        QTest::newRow("4He/3He steps, mode") << "stepheat" << -4 << 100 << 0;
        QTest::newRow("intra-grain profile, max like") << "intragrain" << -400 << -1 << 0;
    }

    void plotTextsWholeAtTheLeastSize()
    {
        QFETCH(QString, run);
        QFETCH(int, code);
        QFETCH(int, single);
        QFETCH(int, chain);
        const QMap<QString, QStringList> diffRuns{{"argon", {"CorvaneSummary.txt", "4039ArDiff.txt"}},
                                                  {"stepheat", {"CorvaneSummary.txt", "43HeDiff.txt"}},
                                                  {"intragrain", {"CorvaneSummary.txt"}}};
        if (diffRuns.contains(run))
            QVERIFY(useDiffRun(run, dir(), diffRuns[run]));
        else
            QVERIFY(usePredRun(run, dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P window(nullptr, run + ".txt", code, single, chain);
        window.resize(1, 1); // the window keeps its least size
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(prompts.asked.size(), 0);
        QwtPlot* plot = window.shownPlot();
        QVERIFY(plot);
        QVERIFY(!plot->itemList().isEmpty());
        const QStringList faults = plotcheck::windowPlotFaults(&window) + plotcheck::overlappingMarkerLabels(plot) +
                                   plotcheck::labelsOverData(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(QString("at %1x%2:\n").arg(window.width()).arg(window.height()) +
                                              faults.join('\n')));
    }
};

QTEST_MAIN(PlotPredTextTest)
#include "test_plot_pred_text.moc"
