// The sampled-history plot, the chain plot and the offset plot, each built
// from a run summary that the sampler wrote (run1: one sample) or one in its
// layout (profile: three samples, sample 1 left out of the inversion, a
// chain whose accepted kinetic moves split a record over two lines).

#include <QtTest>

#include "plot_text_check.h"
#include "scripted_prompts.h"
#include "test_plot_tt_support.h"
#include "zovez_p.h"
#include "zovez_plottt.h"
#include "zovez_plottt_chain.h"
#include "zovez_plottt_offset.h"

#include <qwt_plot_marker.h>

#include <algorithm>

Q_DECLARE_METATYPE(Qt::GlobalColor)

namespace {

// One sample's run whose every model starts cold at the old end (5 C at
// 100 Ma, bounds down to 1 C), heats to 90 C and cools to 10 C today: the
// curves run through the top left corner of a plot with the cold side up.
QString coldStartSummary()
{
    // The maximum-likelihood and maximum-posterior sections read alike.
    const QString bestModel = "LL = -4.0 Posterior -8.0\n2\n 0 100 5 7\n"
                              "Sample ID 0 Elevation 0 scale = 1 LL = -4 -4\n0\n2\n"
                              "100 5 7\n50 90 7\n0 10 7\nHe = 0 0\n\n";
    return "CHAIN 1 0 1\nCHAIN END\n\nMax Like\n" + bestModel + "Max Post\n" + bestModel + R"(EXPECTED
Continuous Expected Model conditioned on all models
Sample ID = 0 Elevation 0 2 0
2 1.0
100 5 5 1 12 0 1 12 4 0 1
50 90 90 70 110 0 70 110 4 0 1
0 10 10 5 15 0 5 15 4 0 1
Sample ID 0 Elevation 0 scale = 1 LL = -4 -4
0

MODE
Sample ID = 0 Elevation 0
2
100 5 5 1 12
50 90 90 70 110
0 10 10 5 15
Sample ID 0 Elevation 0 scale = 1 LL = -4 -4
0
MODEEND
)";
}

// Who chose the thermal-history plot's ranges: none (they follow the data),
// the user before the plot was built, or the user in its window afterwards.
enum Ranges { FollowData, SetBeforehand, SetInWindow };

} // namespace

class PlotTtHistoryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    void useFixtures(const QString& folder, bool withPrior = true)
    {
        QVERIFY(copyFixture(folder + "/CorvaneSummary.txt", dir(), "CorvaneSummary.txt"));
        QFile::remove(dir() + "/MTdata.txt");
        if (withPrior)
            QVERIFY(copyFixture("run1/MTdata.txt", dir(), "MTdata.txt"));
    }

    void useProfile()
    {
        useFixtures("profile", false);
        nzr2 = 0;
        nzr1 = 2;
        Depth[0] = 1000;
        Depth[1] = 500;
        Depth[2] = 0;
    }

private slots:
    void init() { QVERIFY(startEmptyRun(m_dir)); }

    // ---- Sampled-history plot --------------------------------------------------

    void singleSampleModels_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("titleSuffix");
        QTest::addColumn<int>("exportFields");
        QTest::newRow("max likelihood") << -1 << 3 << "Max Like" << 2;
        QTest::newRow("max posterior") << 0 << 3 << "Max Post" << 2;
        QTest::newRow("expected") << 1 << 84 << "EXPECTED" << 4;
        QTest::newRow("mode") << 100 << 84 << "Mode" << 4;
    }

    void singleSampleModels()
    {
        QFETCH(int, single);
        QFETCH(int, points);
        QFETCH(QString, titleSuffix);
        QFETCH(int, exportFields);
        useFixtures("run1");
        ZOVEZ_plotTt plot(nullptr, "run1", single, 1);

        QCOMPARE(plot.llimit, 1);
        QCOMPARE(plot.ulimit, 1);
        QVERIFY(plot.d_crv1[0]);
        QVERIFY(!plot.d_crv1[1]);
        QCOMPARE(int(plot.d_crv1[0]->dataSize()), points);
        QCOMPARE(plot.d_crv1[0]->pen().color(), QColor(Qt::blue)); // the one sample is nzr2
        QCOMPARE(plot.title().text(), "run1 : " + titleSuffix);
        QCOMPARE(plot.d_crvp[0] != nullptr, single >= 1);
        QCOMPARE(plot.d_crvn[0] != nullptr, single >= 1);
        // The sample's stratigraphic box (15 +- 5 Ma, 20 +- 20 C).
        QCOMPARE(plot.Nstrat, 1);
        QVERIFY(plot.s_box[1]);
        QCOMPARE(int(plot.s_box[1]->dataSize()), 5);
        // Prior: the general box, one constraint box and the present-day bar.
        QVERIFY(plot.d_box[0] && plot.d_box[1] && plot.d_box[2]);
        QVERIFY(!plot.d_box[3]);
        QCOMPARE(plot.d_box[0]->pen().color(), QColor(Qt::red));
        QCOMPARE(plot.d_box[1]->pen().color(), QColor(Qt::black));
        QCOMPARE(int(plot.d_box[2]->dataSize()), 2);
        QCOMPARE(plot.d_box[2]->sample(0).x(), 0.0);
        QVERIFY(plot.d_mrk2 && plot.d_mrk3);
        QCOMPARE(plot.d_mrk2->yValue(), 60.0);
        QCOMPARE(plot.d_mrk3->yValue(), 120.0);

        const QStringList rows = readLines(dir() + "/Tt.txt");
        QCOMPARE(rows.value(0), QString("Standard sample  1"));
        QCOMPARE(rows.value(1), QString::number(points));
        QCOMPARE(rows.size(), points + 2);
        QCOMPARE(rows.value(2).split('\t').size(), exportFields);

        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList f = axis.at(i).split('|');
            QCOMPARE(f.size(), 5);
            QCOMPARE(f.at(0), QString::number(i));
            QVERIFY(f.at(4).isEmpty());
        }
        const auto time = axisEnds(plot, QwtPlot::xBottom);
        // The time axes run from the oldest model time to the present.
        QCOMPARE(axis.at(0).split('|').at(1), QString::number(time.first, 'g', 6));
        QCOMPARE(axis.at(0).split('|').at(2), QString("0"));
        QCOMPARE(time.second, 0.0);
        QCOMPARE(time.first, plot.d_crv1[0]->sample(0).x());
    }

    void profileExpectedModel()
    {
        useProfile();
        ScriptedPrompts user;
        user.answerWarning(); // the profile run left no prior file
        ZOVEZ_plotTt plot(nullptr, "prof", 1, 3);
        QVERIFY(plot.multiple);
        QCOMPARE(plot.ulimit, 3);
        QVERIFY(plot.d_crv1[0] && plot.d_crv1[1] && plot.d_crv1[2]);
        QCOMPARE(plot.d_crv1[0]->pen().color(), QColor(Qt::blue));   // nzr2
        QCOMPARE(plot.d_crv1[1]->pen().color(), QColor(Qt::yellow)); // LL 0: left out
        QCOMPARE(plot.d_crv1[2]->pen().color(), QColor(Qt::red));    // nzr1
        QCOMPARE(plot.d_crv1[1]->pen().widthF(), 1.2);
        QVERIFY(plot.d_crvp[0] && plot.d_crvp[1] && plot.SecondPlot);
        QCOMPARE(plot.d_crvp[0]->pen().color(), QColor(Qt::cyan));
        QCOMPARE(plot.d_crvp[1]->pen().color(), QColor(Qt::magenta));
        // The expected model's last point takes its bounds from fields 6 and 7.
        QCOMPARE(plot.d_crvn[0]->sample(2).y(), 24.0);
        QCOMPARE(plot.d_crvp[0]->sample(2).y(), 36.0);
        QCOMPARE(plot.d_crvp[0]->sample(1).y(), 70.0);
        QVERIFY(plot.s_box[3]);
        QVERIFY(!plot.s_box[1] && !plot.s_box[2]);
        QVERIFY(!plot.d_box[0]); // no prior file

        // Everything lies between 24 C (a lower bound) and 102 C (an upper
        // bound); above the cold end the run name has a band of its own.
        const auto left = axisEnds(plot, QwtPlot::yLeft);
        QCOMPARE(left.first, 1.05 * 102);
        QVERIFY(left.second < 0.95 * 24);

        const QStringList rows = readLines(dir() + "/Tt.txt");
        QCOMPARE(rows.value(0), QString("Reference sample  1"));
        QCOMPARE(rows.value(1), QString("3 0 2 0"));
        // time, temperature, offset, scaled offset, lower, upper
        QCOMPARE(rows.value(2).split('\t'), QString("100\t90\t6\t6\t80\t100").split('\t'));
        QCOMPARE(rows.value(5), QString("Standard sample  2"));
        QCOMPARE(rows.value(7).split('\t').size(), 4);
    }

    void profileWithDetritalAndGradient()
    {
        useProfile();
        ScriptedPrompts user;
        user.answerWarning(); // the profile run left no prior file
        HaveDetrital = 3;
        Gradient = 1;
        ElevationDiffModel = 2;
        ZOVEZ_plotTt plot(nullptr, "prof", -1, 3);
        QCOMPARE(plot.ulimit, 2);
        QVERIFY(plot.d_crv1[0] && plot.d_crv1[1]);
        QVERIFY(!plot.d_crv1[2]);
        const QStringList rows = readLines(dir() + "/Tt.txt");
        QVERIFY(!rows.join('\n').contains("sample  3"));
        QCOMPARE(rows.value(0), QString("Reference sample  1"));
        // Offset 7 x 2 (gradient), scaled by the drawn span 500 m over 1000 m.
        QCOMPARE(rows.value(2).split('\t'), QString("100\t80\t14\t7").split('\t'));
    }

    void modeModelExportsNoOffsets()
    {
        useProfile();
        ScriptedPrompts user;
        user.answerWarning(); // the profile run left no prior file
        ZOVEZ_plotTt plot(nullptr, "prof", 100, 3);
        const QStringList rows = readLines(dir() + "/Tt.txt");
        QCOMPARE(rows.value(2).split('\t'), QString("100\t91\t78\t104").split('\t'));
        QCOMPARE(plot.d_crvp[0]->sample(0).y(), 104.0);
    }

    void temperatureAxisOrientation_data()
    {
        QTest::addColumn<int>("tscale");
        QTest::addColumn<int>("timescale");
        QTest::addColumn<int>("autoplot");
        QTest::addColumn<double>("left0");
        QTest::addColumn<double>("left1");
        QTest::addColumn<double>("time0");
        QTest::addColumn<double>("time1");
        QTest::newRow("hot at the bottom") << 1 << 1 << 0 << 94.5 << 28.5 << 100.0 << 0.0;
        QTest::newRow("hot at the top") << -1 << 1 << 0 << 28.5 << 94.5 << 100.0 << 0.0;
        QTest::newRow("only 1 reverses") << 2 << -1 << 0 << 28.5 << 94.5 << 0.0 << 100.0;
        QTest::newRow("fixed ranges") << 1 << 1 << 1 << 157.5 << 0.0 << 100.0 << 0.0;
    }

    void temperatureAxisOrientation()
    {
        QFETCH(int, tscale);
        QFETCH(int, timescale);
        QFETCH(int, autoplot);
        QFETCH(double, left0);
        QFETCH(double, left1);
        QFETCH(double, time0);
        QFETCH(double, time1);
        useProfile();
        ScriptedPrompts user;
        user.answerWarning(); // the profile run left no prior file
        PlotTscale = tscale;
        Plottimescale = timescale;
        MYAUTOPLOT = autoplot;
        PlotTimeMax = 100;
        PlotTimeMin = 0;
        PlotTempMax = 150;
        PlotTempMin = 0;
        // Maximum-posterior models: 30 C .. 90 C (their box does not widen the range).
        ZOVEZ_plotTt plot(nullptr, "prof", 0, 3);
        const auto left = axisEnds(plot, QwtPlot::yLeft);
        const auto time = axisEnds(plot, QwtPlot::xBottom);
        QCOMPARE(left.first, left0);
        if (autoplot) {
            QCOMPARE(left.second, left1);
        } else { // beyond the data's top end: the band of the run name
            QVERIFY2((left.second - left1) * (left1 - left0) > 0, qPrintable(QString::number(left.second)));
        }
        QCOMPARE(time.first, time0);
        QCOMPARE(time.second, time1);
        QCOMPARE(axisEnds(plot, QwtPlot::xTop), time);
    }

    void priorBoxes_data()
    {
        QTest::addColumn<QString>("prior");
        QTest::addColumn<int>("filledSlots");
        QTest::addColumn<bool>("bar");
        QTest::newRow("five constraints and a bar")
            << "7\n100 50 80 60\n90 5 80 5\n70 5 60 5\n50 5 50 5\n30 5 40 5\n20 5 30 5\n10 -0.0005\n" << 7 << true;
        QTest::newRow("positive present-day range") << "2\n100 50 80 60\n10 5\n" << 1 << false;
        QTest::newRow("more boxes than slots")
            << "9\n100 50 80 60\n90 5 80 5\n70 5 60 5\n50 5 50 5\n30 5 40 5\n20 5 30 5\n15 5 30 5\n12 5 30 5\n10 -1\n"
            << 7 << false;
        QTest::newRow("file ends early") << "5\n100 50 80 60\n" << 1 << false;
    }

    void priorBoxes()
    {
        QFETCH(QString, prior);
        QFETCH(int, filledSlots);
        QFETCH(bool, bar);
        useFixtures("run1", false);
        writeText(dir() + "/MTdata.txt", prior);
        ZOVEZ_plotTt plot(nullptr, "run1", -1, 1);
        int filled = 0;
        for (QwtPlotCurve* c : plot.d_box)
            filled += c != nullptr;
        QCOMPARE(filled, filledSlots);
        QCOMPARE(plot.d_box[filledSlots - 1]->dataSize() == 2, bar);
        QVERIFY(QFile::exists(dir() + "/Axis.txt"));
    }

    void missingOrTruncatedSummary()
    {
        ZOVEZ_plotTt empty(nullptr, "none", -1, 1);
        QCOMPARE(attachedCurves(empty), 0);
        QVERIFY(!QFile::exists(dir() + "/Axis.txt"));
        QCOMPARE(readLines(dir() + "/Tt.txt").size(), 0);

        // The expected section ends inside sample 2: sample 1 is drawn and
        // reading stops at the end of the file.
        QStringList lines = readLines(fixturePath("profile/CorvaneSummary.txt"));
        const int cut = lines.indexOf("Sample ID = 1 Elevation 500.000000 2 0") + 3;
        writeText(dir() + "/CorvaneSummary.txt", lines.mid(0, cut).join('\n'));
        nzr1 = 2;
        ScriptedPrompts user;
        user.answerWarning(); // no prior file beside the cut summary
        ZOVEZ_plotTt truncated(nullptr, "cut", 1, 3);
        QVERIFY(truncated.d_crv1[0]);
        QVERIFY(!truncated.d_crv1[1]);
        QVERIFY(QFile::exists(dir() + "/Axis.txt"));
    }

    void unwritableExportKeepsThePlot()
    {
        useFixtures("run1");
        TmpPath = dir() + "/no/such/folder";
        ZOVEZ_plotTt plot(nullptr, "run1", -1, 1);
        QVERIFY(plot.d_crv1[0]);
        QVERIFY(QFile::exists(dir() + "/Axis.txt"));
    }

    // A plot without prior boxes could pass for one whose prior allows every
    // history: the missing file is named as an unreadable one is, and the
    // plot is built complete without the boxes.
    void missingPriorIsToldAndThePlotCompletes()
    {
        useFixtures("run1", false);
        ScriptedPrompts user;
        user.answerWarning();
        ZOVEZ_plotTt plot(nullptr, "run1", -1, 1);
        QCOMPARE(user.count("warning"), 1);
        QCOMPARE(user.asked[0].title, QString("Corvane"));
        QVERIFY2(user.asked[0].text.startsWith("Cannot Open Previous Parameters file " + dir() + "/MTdata.txt:\n"),
                 qPrintable(user.asked[0].text));
        QVERIFY(plot.d_crv1[0]);
        QVERIFY(!plot.d_box[0]);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Temperature (C)"));
        QVERIFY(QFile::exists(dir() + "/Axis.txt"));
    }

    void unreadablePriorWarnsAndStops()
    {
        useFixtures("run1", false);
        QDir().mkpath(dir() + "/MTdata.txt"); // exists, cannot be opened as a file
        ScriptedPrompts user;
        user.answerWarning();
        ZOVEZ_plotTt plot(nullptr, "run1", -1, 1);
        const AskedQuestion* box = user.last("warning");
        QVERIFY(box);
        const QString title = box->title, text = box->text;
        QCOMPARE(title, QString("Corvane"));
        QVERIFY(text.startsWith("Cannot Open Previous Parameters file " + dir() + "/MTdata.txt:\n"));
        QVERIFY(plot.d_crv1[0]);                   // the models drawn so far stay
        QVERIFY(!QFile::exists(dir() + "/Axis.txt")); // construction ended
    }

    // ---- The run name written on the canvas ------------------------------------

    // The run name stands in a corner of every model's plot, in its results
    // window at the least size the window keeps: it must lie on no curve
    // (models, bounds, prior boxes), whichever way the temperature axis runs
    // and whoever chose the ranges, and every other text stays whole.
    void runNameClearOfTheCurves_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("tscale");
        QTest::addColumn<int>("ranges");
        QTest::newRow("max likelihood") << -1 << 1 << int(FollowData);
        QTest::newRow("max posterior") << 0 << 1 << int(FollowData);
        QTest::newRow("expected") << 1 << 1 << int(FollowData);
        QTest::newRow("mode") << 100 << 1 << int(FollowData);
        QTest::newRow("expected, hot side up") << 1 << -1 << int(FollowData);
        QTest::newRow("expected, ranges set") << 1 << 1 << int(SetBeforehand);
        QTest::newRow("expected, rescaled in the window") << 1 << 1 << int(SetInWindow);
    }

    void runNameClearOfTheCurves()
    {
        QFETCH(int, single);
        QFETCH(int, tscale);
        QFETCH(int, ranges);
        writeText(dir() + "/CorvaneSummary.txt", coldStartSummary());
        QVERIFY(copyFixture("run1/MTdata.txt", dir(), "MTdata.txt"));
        PlotTscale = tscale;
        if (ranges == SetBeforehand) {
            MYAUTOPLOT = 1;
            PlotTimeMax = 100;
            PlotTimeMin = 0;
            PlotTempMax = 150;
            PlotTempMin = 0;
        }
        ScriptedPrompts user;
        ZOVEZ_P window(nullptr, "Rock A run", 2, single, 1);
        window.resize(1, 1); // the window keeps its least size
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(user.asked.size(), 0);
        auto* plot = qobject_cast<ZOVEZ_plotTt*>(window.shownPlot());
        QVERIFY(plot && plot->d_mrk1);
        QCOMPARE(plot->d_mrk1->label().text(), QString("Rock A run"));
        if (ranges == SetInWindow) { // the band taken away: the data's own ranges
            plot->setAxisScale(QwtPlot::yLeft, 1.05 * 150, 0.95 * 1);
            plot->replot();
            QCoreApplication::processEvents();
        }
        const QStringList faults = plotcheck::windowPlotFaults(&window) + plotcheck::overlappingMarkerLabels(plot) +
                                   plotcheck::labelsOverData(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(QString("at %1x%2:\n").arg(window.width()).arg(window.height()) +
                                              faults.join('\n')));
        // The bottom of the axis stays where the data put it (the prior
        // box's hot edge at 150 C, or the coldest bound, 1 C); a band for
        // the name is taken above the data only where the ranges follow it.
        const auto left = axisEnds(*plot, QwtPlot::yLeft);
        QCOMPARE(left.first, tscale == 1 ? 1.05 * 150 : 0.95 * 1);
        if (ranges == SetBeforehand)
            QCOMPARE(left.second, 0.0);
    }

    // ---- Ranked sampled histories ------------------------------------------------

    void rankedHistoriesOfSamplerRun()
    {
        useFixtures("run1");
        PlotSingleTt = 1;
        auto* plot = new ZOVEZ_plotTt(nullptr, "run1", 0, 1);
        QCOMPARE(plot->NTt, 30);
        QCOMPARE(int(plot->d_crvPlotAllL.size()), 30);
        QVERIFY(!plot->d_crvPlotAllL[0] && !plot->d_crvPlotAllP[0]);
        for (int r = 1; r < 30; ++r) {
            QVERIFY(plot->d_crvPlotAllL[r] && plot->d_crvPlotAllP[r]);
            QVERIFY(!plot->d_crvPlotAllL[r]->plot()); // shown later by the results window
            QVERIFY(!plot->d_crvPlotAllOffsetL[r]);   // one sample: no offset curves
        }
        // Rank 0 the lowest log likelihood, rank K - 1 the highest.
        QVERIFY(std::is_sorted(plot->store_like.rbegin(), plot->store_like.rend()));
        QVERIFY(std::is_sorted(plot->store_post.rbegin(), plot->store_post.rend()));
        QCOMPARE(plot->d_crvPlotAllL[29]->pen().color().alpha(), 100);
        QCOMPARE(plot->d_crvPlotAllP[29]->pen().color().alpha(), 255 * 29 / 30);
        QCOMPARE(plot->d_crvPlotAllP[15]->pen().color().alpha(), 127);
        QCOMPARE(plot->title2.text(), QString("Posterior %"));
        QVERIFY(!plot->axisEnabled(QwtPlot::yRight));
        QCOMPARE(plot->m_DataRange.maxValue(), 100.0);
        // The best history takes the red end of the map.
        const QColor best = plot->d_crvPlotAllL[29]->pen().color();
        QVERIFY(best.red() > 200 && best.green() < 60);
        delete plot; // releases the detached curves (checked by the sanitizer build)
    }

    void rankedHistoryThinning_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("kept");
        QTest::newRow("one record: nothing ranked") << 1 << 1;
        QTest::newRow("1999 all kept") << 1999 << 1999;
        QTest::newRow("2000 every second") << 2000 << 1000;
        QTest::newRow("2999 every second") << 2999 << 1500;
        QTest::newRow("3000 every third") << 3000 << 1000;
    }

    void rankedHistoryThinning()
    {
        QFETCH(int, records);
        QFETCH(int, kept);
        QString text = "CHAIN 1 0 1\n";
        for (int i = 1; i <= records; ++i)
            text += QString("%1 -%2 -%3 1 10.0 20.0 0.0 5.0 \n").arg(i).arg(i % 97).arg(i % 89);
        text += "CHAIN END\n";
        writeText(dir() + "/CorvaneSummary.txt", text);
        PlotSingleTt = 1;
        ScriptedPrompts user;
        user.answerWarning(); // a chain without a prior file
        ZOVEZ_plotTt plot(nullptr, "thin", -1, 1);
        QCOMPARE(plot.NTt, kept);
        QCOMPARE(int(plot.d_crvPlotAllL.size()), kept);
        const int curves = int(std::count_if(plot.d_crvPlotAllL.begin(), plot.d_crvPlotAllL.end(),
                                             [](QwtPlotCurve* c) { return c != nullptr; }));
        QCOMPARE(curves, kept >= 2 ? kept - 1 : 0);
        QCOMPARE(plot.title2.text(), QString("Likelihood %"));
    }

    void rankedProfileHistories()
    {
        useProfile();
        ScriptedPrompts user;
        user.answerWarning(); // the profile run left no prior file
        PlotSingleTt = 1;
        Gradient = 1;
        ElevationDiffModel = 2;
        ZOVEZ_plotTt plot(nullptr, "prof", -1, 3);
        QCOMPARE(plot.NTt, 4); // the record split by the kinetic move included
        // Likelihood rank 1 is iteration 2 (log likelihood -10): offset 6 C
        // as a gradient times 2, and the present-day point at 1030 - 1000.
        QwtPlotCurve* upper = plot.d_crvPlotAllL[1];
        QwtPlotCurve* lower = plot.d_crvPlotAllOffsetL[1];
        QVERIFY(upper && lower);
        QCOMPARE(int(upper->dataSize()), 2);
        QCOMPARE(upper->sample(0).y(), 85.0);
        QCOMPARE(lower->sample(0).y(), 97.0);
        QCOMPARE(lower->sample(1).y(), 30.0);
        QCOMPARE(lower->pen(), upper->pen());
    }

    // ---- Chain plot ----------------------------------------------------------------

    void chainRecords_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("chain");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("curveTitle");
        QTest::addColumn<QString>("axisTitle");
        QTest::newRow("likelihood") << 0 << 10 << 4 << "Likelihood" << "Log Likelihood";
        QTest::newRow("posterior") << 1 << 10 << 4 << "Posterior" << "Log Posterior";
        QTest::newRow("fewer than recorded") << 0 << 2 << 2 << "Likelihood" << "Log Likelihood";
        QTest::newRow("none asked") << 0 << 0 << 0 << "Likelihood" << "Log Likelihood";
    }

    void chainRecords()
    {
        QFETCH(int, single);
        QFETCH(int, chain);
        QFETCH(int, stored);
        QFETCH(QString, curveTitle);
        QFETCH(QString, axisTitle);
        useProfile();
        ZOVEZ_plotChain plot(nullptr, "prof", single, chain);
        QCOMPARE(int(plot.d_crv1->dataSize()), stored);
        QCOMPARE(int(plot.d_crv2->dataSize()), stored);
        QCOMPARE(plot.d_crv1->title().text(), curveTitle);
        QCOMPARE(plot.d_crv1->pen().color(), QColor(single ? Qt::blue : Qt::red));
        QCOMPARE(plot.d_crv2->yAxis(), int(QwtPlot::yRight));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), axisTitle);

        const QStringList file = readLines(dir() + "/CorvaneCHAIN.txt");
        QCOMPARE(file.value(stored), QString("FINAL %1").arg(stored - 1));
        if (stored == 0)
            return;
        // Iteration 1 at x 2; field 3 (2) gives 3 points.
        QCOMPARE(plot.d_crv1->sample(0).x(), 2.0);
        QCOMPARE(plot.d_crv2->sample(0).y(), 3.0);
        QCOMPARE(plot.d_crv1->sample(0).y(), single ? -20.25 : -10.5);
        // The record split by the kinetic move's lines, and one with a tab.
        QCOMPARE(file.value(0).left(16), QString("0 1 -10.500000 -"));
        if (stored > 1)
            QCOMPARE(file.value(1).left(33), QString("1 2 -10.000000 -19.000000 1 100.0"));
        if (stored == 4) {
            QCOMPARE(file.value(2).left(26), QString("2 3 -9.500000 -18.500000 1"));
            QCOMPARE(file.value(5), QString("SCALE Xmin  2"));
            QCOMPARE(file.value(6), QString("SCALE Xmax  5"));
            QCOMPARE(file.value(9), QString("SCALE y2min  2"));
            QCOMPARE(file.value(10), QString("SCALE y2max  3"));
            const QStringList axis = readLines(dir() + "/Axis.txt");
            QCOMPARE(axis.size(), 3);
            QCOMPARE(axis.at(0).section('|', 0, 2), QString("0|2|5"));
            QCOMPARE(axis.at(2).section('|', 0, 2), QString("3|1.6|3.6"));
            QVERIFY(qFuzzyCompare(axisEnds(plot, QwtPlot::yRight).first, 1.6));
            QVERIFY(qFuzzyCompare(axisEnds(plot, QwtPlot::yRight).second, 3.6));
        }
    }

    void chainOfSamplerRun()
    {
        useFixtures("run1");
        ZOVEZ_plotChain plot(nullptr, "run1", 0, 30);
        // 60 iterations after a burn-in of 20, thinning 2: 30 kept samples,
        // each with a record whatever the kinetic moves wrote around it.
        QCOMPARE(int(plot.d_crv1->dataSize()), 30);
        QCOMPARE(plot.d_crv1->sample(0).x(), 23.0);
        QCOMPARE(plot.d_crv1->sample(29).x(), 81.0);
        QCOMPARE(axisEnds(plot, QwtPlot::xBottom), qMakePair(23.0, 81.0));
    }

    void chainEdgeCases()
    {
        // Equal values widen the left axis by 0.1 % each way (descending when negative);
        // an earlier line holding "CHAIN" starts the section there.
        writeText(dir() + "/CorvaneSummary.txt",
                  "CHAINED header\n1500 -250.0 -260.0 4 1 2 \n1502 -250.0 -261.0 4 1 2 \nCHAIN END\n");
        {
            ZOVEZ_plotChain plot(nullptr, "flat", 0, 5);
            QCOMPARE(plot.d_crv1->sample(0).x(), 1501.0);
            QCOMPARE(plot.d_crv2->sample(0).y(), 5.0);
            const auto left = axisEnds(plot, QwtPlot::yLeft);
            QCOMPARE(left.first, -249.75);
            QCOMPARE(left.second, -250.25);
        }
        // A second build replaces the chain file.
        writeText(dir() + "/CorvaneSummary.txt", "CHAIN 1 0 1\n7 -1.0 -2.0 1 \n");
        {
            ZOVEZ_plotChain plot(nullptr, "again", 0, 5); // no "CHAIN END": stops at the end
            QCOMPARE(int(plot.d_crv1->dataSize()), 1);
        }
        QCOMPARE(readLines(dir() + "/CorvaneCHAIN.txt").value(0), QString("0 7 -1.0 -2.0 1"));
        // A chain without records: no ranges, so no axis-scale file.
        QFile::remove(dir() + "/Axis.txt");
        writeText(dir() + "/CorvaneSummary.txt", "CHAIN 1 0 -1\nCHAIN END\n");
        ZOVEZ_plotChain none(nullptr, "forward", 0, 5);
        QCOMPARE(int(none.d_crv1->dataSize()), 0);
        QVERIFY(!QFile::exists(dir() + "/Axis.txt"));
    }

    void chainWithoutSummary()
    {
        ZOVEZ_plotChain plot(nullptr, "none", 0, 5);
        QVERIFY(!plot.d_crv1);
        QCOMPARE(attachedCurves(plot), 0);
        QVERIFY(!QFile::exists(dir() + "/CorvaneCHAIN.txt"));
    }

    // ---- Offset plot ----------------------------------------------------------------

    void offsetAverage_data()
    {
        QTest::addColumn<int>("gradient");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("axisTitle");
        QTest::newRow("offset") << 0 << "prof : Offset average" << "Temperature Offset (C)";
        QTest::newRow("gradient") << 1 << "prof :  Temp. Gradient average" << "Temp. Gradient (C/km)";
    }

    void offsetAverage()
    {
        QFETCH(int, gradient);
        QFETCH(QString, title);
        QFETCH(QString, axisTitle);
        useProfile();
        Gradient = gradient;
        ZOVEZ_plotOffset plot(nullptr, "prof");
        QCOMPARE(plot.title().text(), title);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), axisTitle);
        QCOMPARE(int(plot.d_crv1->dataSize()), 3);
        // The first time (70) is younger than the second (80): it takes 80.
        QCOMPARE(plot.d_crv1->sample(0).x(), 80.0);
        QCOMPARE(plot.d_crvp->sample(1).y(), 8.0);
        QCOMPARE(plot.d_crvn->sample(2).y(), 3.5);
        QCOMPARE(axisEnds(plot, QwtPlot::xBottom), qMakePair(80.0, 0.0));
        QCOMPARE(axisEnds(plot, QwtPlot::xTop), qMakePair(80.0, 0.0));
        QCOMPARE(axisEnds(plot, QwtPlot::yLeft), qMakePair(0.95 * 3.5, 1.05 * 8.0));
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 3);
        QCOMPARE(axis.at(1).section('|', 0, 2), QString("1|80|0"));
        QCOMPARE(axis.at(2).section('|', 0, 2), QString("2|3.325|8.4"));
    }

    void offsetEdgeCases()
    {
        writeText(dir() + "/CorvaneSummary.txt",
                  "CHAIN 1 0 1\nCHAIN END\nOffset average\n2\n20 0 0\n10 0 0\nOffset average end\n");
        {
            ZOVEZ_plotOffset zero(nullptr, "zero");
            QCOMPARE(axisEnds(zero, QwtPlot::yLeft), qMakePair(-0.95, 1.05));
        }
        // Fewer lines than announced, then no section at all.
        writeText(dir() + "/CorvaneSummary.txt", "CHAIN 1 0 1\nCHAIN END\nOffset average\n40\n20 1 1\n");
        {
            ZOVEZ_plotOffset shortSection(nullptr, "short");
            QCOMPARE(int(shortSection.d_crv1->dataSize()), 1);
        }
        QFile::remove(dir() + "/Axis.txt");
        writeText(dir() + "/CorvaneSummary.txt", "CHAIN 1 0 1\nCHAIN END\n");
        ZOVEZ_plotOffset none(nullptr, "none");
        QCOMPARE(int(none.d_crv1->dataSize()), 0);
        QVERIFY(!QFile::exists(dir() + "/Axis.txt"));
        ZOVEZ_plotOffset* missing = nullptr;
        QFile::remove(dir() + "/CorvaneSummary.txt");
        missing = new ZOVEZ_plotOffset(nullptr, "missing");
        QVERIFY(!missing->d_crv1);
        delete missing;
    }
};

QTEST_MAIN(PlotTtHistoryTest)
#include "test_plot_tt_history.moc"
