// Observed against predicted ages, the per-sample panel and the two
// luminescence plots, built from real sampler runs: the one-to-one line and
// the error bars, one picked sample, the mean view left ready, the panel's
// histogram and rows of text, the luminescence series of each model, and
// what each plot does with run outputs that are missing or cut short.

#include <QtTest>

#include "test_plot_pred_support.h"
#include "zovez_plotpred_summary.h"
#include "zovez_plotpredhist.h"
#include "zovez_plotpredosl.h"
#include "zovez_plotpredvobs.h"

class PlotPredViewsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    static bool heItemsPresent(const ZOVEZ_plotPredvObs& plot)
    {
        for (int f = 0; f < 4; ++f)
            if (plot.d_crv1[1 + f] || plot.meanDone(f) || !plot.d_crvMarkers[f].isEmpty() ||
                !plot.d_crvErrors[f].isEmpty())
                return true;
        return !plot.d_crv5.isEmpty() || !plot.d_crv6.isEmpty();
    }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        resetPredictionGlobals(dir());
    }

    // ---- Observed against predicted ---------------------------------------------------

    void oneToOneLineSpansTheSharedRange()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObs plot(nullptr, "profile", -1, 3);
        const QPair<double, double> x = axisEnds(plot, QwtPlot::xBottom), y = axisEnds(plot, QwtPlot::yLeft);
        QCOMPARE(x, y);
        const QVector<QPointF> line = points(plot.d_crv2);
        QCOMPARE(line.size(), 2);
        QCOMPARE(line.first(), QPointF(x.first, x.first));
        QCOMPARE(line.last(), QPointF(x.second, x.second));
        // Drawn over everything else, out of the legend.
        QCOMPARE(plot.itemList(QwtPlotItem::Rtti_PlotCurve).last(), static_cast<QwtPlotItem*>(plot.d_crv2));
        QVERIFY(!plot.d_crv2->testItemAttribute(QwtPlotItem::Legend));
        QVERIFY(insideFrame(plot, plot.d_mrk2));
        // Every error bar lies inside the range.
        for (const QVector<QwtPlotCurve*>* bars : {&plot.d_crv9, &plot.d_crvErrors[0], &plot.d_crvErrors[1]})
            for (QwtPlotCurve* c : *bars)
                for (const QPointF& p : points(c))
                    QVERIFY(p.x() >= x.first && p.x() <= x.second);
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Observed Age (Ma)"));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Predicted Age (Ma)"));
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 2);
        QVERIFY(axis.at(0).startsWith("2|") && axis.at(1).startsWith("0|"));
    }

    void errorBarsAreTwoSigmaAtThePrediction()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObs plot(nullptr, "profile", -1, 3);
        predsum::ModelBlocks blocks;
        predsum::ReadError error;
        QVERIFY(predsum::readModel(dir() + "/CorvaneSummary.txt", predsum::Model::MaxLikelihood, &blocks, &error));
        QCOMPARE(plot.iFTAGE, 3);
        for (int s = 0; s < 3; ++s) {
            const predsum::GroupPart& p = blocks.samples.at(s).parts.first();
            const QVector<QPointF> bar = points(plot.d_crv9.at(s));
            QCOMPARE(bar.first(), QPointF(p.observedAge() - 2 * p.ageError(), p.predictedAge()));
            QCOMPARE(bar.last(), QPointF(p.observedAge() + 2 * p.ageError(), p.predictedAge()));
            // The sampled prediction stands up at the observed age.
            const QVector<QPointF> sampled = points(plot.d_crv3.at(s));
            QCOMPARE(sampled.first().x(), p.observedAge());
            QCOMPARE(sampled.last().x(), p.observedAge());
        }
        // Grains: the apatite grain of 45 +- 3 Ma at the top.
        const QVector<QPointF> grain = points(plot.d_crvErrors[0].at(0));
        QCOMPARE(grain.first().x(), 45.0 - 6);
        QCOMPARE(grain.last().x(), 45.0 + 6);
        // The legend names each sample's elevation once, by its first marker.
        QCOMPARE(legendTitles(plot), (QStringList{"FT Age", "2000 m", "1500 m", "1000 m", "AHe Age", "ZHe Age"}));
    }

    void pickedSample_data()
    {
        QTest::addColumn<int>("sample"); // as the window passes it: minus the index
        QTest::addColumn<int>("ages");
        QTest::addColumn<bool>("helium");
        QTest::addColumn<QString>("elevation");
        QTest::newRow("top") << 0 << 1 << true << "2000 m";
        QTest::newRow("middle, without He") << -1 << 1 << false << "1500 m";
        QTest::newRow("bottom") << -2 << 1 << true << "1000 m";
    }

    void pickedSample()
    {
        QFETCH(int, sample);
        QFETCH(int, ages);
        QFETCH(bool, helium);
        QFETCH(QString, elevation);
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObs plot(nullptr, "profile", -1, sample);
        QCOMPARE(plot.iFTAGE, ages);
        QCOMPARE(heItemsPresent(plot), helium);
        QVERIFY(legendTitles(plot).contains(elevation));
        if (!helium)
            QCOMPARE(legendTitles(plot), (QStringList{"FT Age", elevation}));
    }

    void meanViewIsReadyButDetached()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObs plot(nullptr, "profile", -1, 3);
        QVERIFY(plot.AMeanDone && plot.ZMeanDone && !plot.KMeanDone && !plot.OMeanDone);
        QCOMPARE(plot.NAHeM, 1); // apatite at 2000 m and at 1000 m
        QCOMPARE(plot.NZHeM, 0);
        QCOMPARE(plot.d_crvM[0].size(), 2);
        QCOMPARE(plot.d_crvM[0].first()->title().text(), QString("Ap 2000 m"));
        QCOMPARE(plot.d_crvM[0].last()->title().text(), QString("1000 m"));
        QCOMPARE(plot.d_crvM[1].first()->title().text(), QString("Zr 1000 m"));
        for (const QVector<QwtPlotCurve*>* set : {&plot.d_crvM[0], &plot.d_crvSD[0], &plot.d_crvSDP[0]})
            for (QwtPlotCurve* c : *set)
                QVERIFY(!attached(c, plot));
        // Two grains of 62 and 70 Ma: spread |a - b| / sqrt 2.
        const QVector<QPointF> bar = points(plot.d_crvSD[1].first());
        QVERIFY(qAbs((bar.last().x() - bar.first().x()) / 4 - 8 / std::sqrt(2.0)) < 1e-4);
        QVERIFY(!plot.MComp);
        QVERIFY(!plot.d_crv1M);
    }

    // A run of vitrinite samples has no ages to compare: the plot compares
    // the reflectance its summary gives ("VR = 0.849 0.850 0.05 ..." for the
    // maximum likelihood: predicted 0.849, observed 0.850 +- 0.05) on axes
    // of their own, not an empty age frame.
    void runWithoutAgesComparesVitrinite()
    {
        QVERIFY(usePredRun("vitrinite", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObs plot(nullptr, "well", -1, 1);
        QCOMPARE(prompts.asked.size(), 0);
        QCOMPARE(plot.title().text(), QString("well : Max. Likelihood"));
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Observed VR (%)"));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Predicted VR (%)"));
        const QVector<QPointF> vr = points(curveTitled(plot, "VR"));
        QCOMPARE(vr, QVector<QPointF>{QPointF(0.850, 0.849)});
        // The frame holds the point and its 2-sigma bar, 0.75 to 0.95.
        const QPair<double, double> x = axisEnds(plot, QwtPlot::xBottom);
        QVERIFY2(x.first < 0.75 && x.second > 0.95 && x.second < 1.1, qPrintable(QString("%1 %2").arg(x.first).arg(x.second)));
        QCOMPARE(axisEnds(plot, QwtPlot::yLeft), x);
        QVERIFY(plot.d_crv2 && attached(plot.d_mrk2, plot));
    }

    void unreadableSummaryGivesOneMessage()
    {
        writeText(dir() + "/CorvaneSummary.txt", "Max Like\nLL = -3 Posterior -4\nSample ID 0 Elevation 5 scale\n");
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotPredvObs plot(nullptr, "run", -1, 1);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY(prompts.lastMessage().contains(", line 3: "));
        QCOMPARE(plot.title().text(), QString("run : Max. Likelihood"));
        QCOMPARE(attachedCurves(plot), 0);
    }

    // ---- The per-sample panel -------------------------------------------------------

    void panelOfEachSample_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("single");
        QTest::addColumn<QStringList>("starts"); // the rows' beginnings
        QTest::addColumn<bool>("lengths");
        // Samples without fission-track data have no age row of zeros and no
        // empty track-length histogram: their panel is their rows.
        QTest::newRow("example") << "example" << 0 << -1 << QStringList{"FTA O:85.50 P:", "MTL Op : ", "Kin O:0.450 P:"}
                                 << true;
        QTest::newRow("profile middle") << "profile" << 1 << 0 << QStringList{"FTA O:46.60 P:", "MTL O: 13.97 P: ",
                                                                             "Kin O:1.800 P:"} << true;
        QTest::newRow("helium") << "helium" << 0 << 1
                                << QStringList{"HeO: 42.00 P:", "HeO: 48.00 P:", "HeO: 36.00 P:", "HeO: 95.00 P:",
                                               "HeO: 104.0 P:"} << false;
        QTest::newRow("vitrinite") << "vitrinite" << 0 << 100 << QStringList{"VR O: 0.850 0.05 P: "} << false;
    }

    void panelOfEachSample()
    {
        QFETCH(QString, kind);
        QFETCH(int, sample);
        QFETCH(int, single);
        QFETCH(QStringList, starts);
        QFETCH(bool, lengths);
        QVERIFY(usePredRun(kind, dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredHist plot(nullptr, "run_" + kind, single, sample);
        QCOMPARE(prompts.asked.size(), 0);
        QCOMPARE(plot.d_mrk2.size(), starts.size());
        for (int n = 0; n < starts.size(); ++n)
            QVERIFY2(plot.d_mrk2.at(n)->label().text().startsWith(starts.at(n)),
                     qPrintable(plot.d_mrk2.at(n)->label().text()));
        // A mode history past the rate limit carries the sampler's penalty,
        // no likelihood.
        const QString likelihood = plot.d_mrk3->label().text();
        QVERIFY2(likelihood.startsWith("LL= -") || likelihood == "LL= outside the prior", qPrintable(likelihood));
        QVERIFY2(!likelihood.contains("0000000000"), qPrintable(likelihood));
        QCOMPARE(plot.axisEnabled(QwtPlot::xBottom), lengths);
        QCOMPARE(plot.axisEnabled(QwtPlot::yLeft), lengths);
        QCOMPARE(plot.d_crv1 != nullptr && attached(plot.d_crv1, plot), lengths);
        if (lengths) {
            QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("MTL microns"));
            QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("No. of tracks (m)"));
        }
        QVERIFY(plot.title().text().startsWith("run_" + kind + " "));
    }

    void histogramAndScaledDistribution()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredHist plot(nullptr, "run", -1, 2);
        // The bottom sample's histogram as the sampler wrote it: 9 tracks
        // between 13 and 14 um, the highest bar.
        const QVector<QPointF> bars = points(plot.d_crv1);
        QCOMPARE(bars.size(), 21);
        QCOMPARE(bars.at(13), QPointF(14, 9));
        QCOMPARE(bars.at(20).y(), bars.at(19).y());
        double highest = 0;
        for (const QPointF& p : points(plot.d_crv3[0]))
            highest = std::max(highest, p.y());
        QVERIFY(qAbs(highest - 9) < 1e-9); // the distribution peaks at the highest bar
        QCOMPARE(points(plot.d_crv4[13]), (QVector<QPointF>{{13, 0}, {13, 9}}));
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 2);
        QVERIFY(axis.at(0).startsWith("0|0|20|"));
        // The likelihood is the sample's own term, cut after two decimals.
        QVERIFY(plot.d_mrk3->label().text().contains(QRegularExpression("^LL= -\\d+\\.\\d\\d$")));
    }

    void panelWithoutObservedData()
    {
        QVERIFY(usePredRun("example", dir()));
        NoPlotData = 1;
        ScriptedPrompts prompts;
        ZOVEZ_plotPredHist plot(nullptr, "run", -1, 0);
        QVERIFY(!attached(plot.d_crv1, plot));
        QVERIFY(!attached(plot.d_mrk3, plot));
        QVERIFY(attached(plot.d_crv4[21], plot));
        QVERIFY(plot.d_mrk2.first()->label().text().startsWith("FTA P:"));
    }

    void panelOfASampleTheSummaryLacks()
    {
        QVERIFY(usePredRun("example", dir()));
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotPredHist plot(nullptr, "run", -1, 4);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains("no predictions of sample 4"), qPrintable(prompts.lastMessage()));
        QCOMPARE(plot.d_mrk2.size(), 0);
    }

    // ---- Luminescence ----------------------------------------------------------------

    // The run evaluates each model once more at its end, in the order of the
    // summary's sections (maximum likelihood, maximum posterior, expected,
    // mode), writing one series per evaluation and analysis. Each model's
    // plot shows its own: the series end at the start of that model's
    // history (the expected and mode models share the expected model's time
    // grid) with the model's prediction for each analysis, as the summary's
    // "OSL 1" and "OSL 2" lines of each section give them. Its likelihood is
    // the model's, by hand -((0.62 - p1) / 0.05)^2 - ((0.58 - p2) / 0.04)^2
    // (the sections' "OSL" lines give the same), not the chain's last misfit
    // and mean prediction of the "MEAN" line (-0.10 and 0.577892).
    void luminescenceSeriesOfEachModel_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QPointF>("last"); // the first series' last time and level
        QTest::addColumn<double>("second"); // the second analysis' prediction
        QTest::addColumn<QString>("likelihood");
        QTest::addColumn<QString>("model"); // as the title names it
        QTest::newRow("max like") << -1 << 1 << QPointF(111.685577, 0.578370) << 0.528047 << "-2.38"
                                  << "Max. Likelihood";
        QTest::newRow("max post") << 0 << 2 << QPointF(71.095924, 0.477383) << 0.490546 << "-13.14"
                                  << "Max Posterior";
        QTest::newRow("expected") << 1 << 3 << QPointF(111.0, 0.805159) << 0.502224 << "-17.49" << "Expected";
        QTest::newRow("mode") << 100 << 4 << QPointF(111.0, 0.340920) << 0.476388 << "-37.86" << "Mode";
        QTest::newRow("mode, first code") << 99 << 4 << QPointF(111.0, 0.340920) << 0.476388 << "-37.86" << "Mode";
    }

    void luminescenceSeriesOfEachModel()
    {
        QFETCH(int, single);
        QFETCH(int, ordinal);
        QFETCH(QPointF, last);
        QFETCH(double, second);
        QFETCH(QString, likelihood);
        QFETCH(QString, model);
        QVERIFY(usePredRun("luminescence", dir()));
        QCOMPARE(predplot::luminescenceOrdinal(single), ordinal);
        predplot::LuminescenceSummary summary;
        QString error;
        QVERIFY2(predplot::readLuminescence(dir() + "/OSLSummary.txt", 0, ordinal, &summary, &error), qPrintable(error));
        QCOMPARE(summary.time.size(), 101);
        QCOMPARE(summary.samples.size(), 1);
        const predplot::LuminescenceSample& s = summary.samples.first();
        QCOMPARE(s.elevation, 1200.0);
        QCOMPARE(s.observed, 0.62);
        QCOMPARE(s.observedError, 0.05);
        QCOMPARE(s.modelPredictions, (QVector<double>{last.y(), second}));
        QCOMPARE(QString::number(s.modelLikelihood, 'f', 2), likelihood);
        QCOMPARE(QString::number(summary.likelihoodSum, 'f', 2), likelihood);
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObsOSL plot(nullptr, "run", single, 0);
        QCOMPARE(prompts.asked.size(), 0);
        QCOMPARE(plot.title().text(), "run : 1200 m " + model);
        QCOMPARE(plot.d_mrk2->label().text(), "LL= " + likelihood);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Predicted nN"));
        // The series starts with the history (empty traps at 0) and ends at
        // the present: its axis is the time since the history's start.
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Time since the history's start (Ma)"));
        // The legend names the predicted series, the observation, which
        // stands at the last time of the series, and the two red lines of the
        // chain's spread of the prediction, which run from there back to 90 %
        // of that time.
        const QString spread = QString::fromUtf8("Chain mean \u00b1 2 sd");
        QCOMPARE(legendTitles(plot), (QStringList{"Predicted", "Observed", spread}));
        const double lower = s.predicted - 2 * s.predictedError, upper = s.predicted + 2 * s.predictedError;
        QCOMPARE(points(curveTitled(plot, spread)),
                 (QVector<QPointF>{{summary.time.last(), lower}, {0.9 * summary.time.last(), lower}}));
        bool upperBound = false;
        for (const QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve))
            upperBound = upperBound || points(static_cast<const QwtPlotCurve*>(item)) ==
                                           QVector<QPointF>{{summary.time.last(), upper}, {0.9 * summary.time.last(), upper}};
        QVERIFY(upperBound);
        const QVector<QPointF> predicted = points(curveTitled(plot, "Predicted"));
        QCOMPARE(predicted.size(), summary.time.size());
        QCOMPARE(predicted.last(), last);
        QCOMPARE(predicted.first().x(), 0.0);
        const QVector<QPointF> observed = points(curveTitled(plot, "Observed"));
        QCOMPARE(observed.first(), QPointF(summary.time.last(), 0.62));
        // The second analysis: its series ends at its own prediction, and its
        // observation stands at the present too.
        bool secondSeries = false, secondObserved = false;
        for (const QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve)) {
            const QVector<QPointF> p = points(static_cast<const QwtPlotCurve*>(item));
            secondSeries = secondSeries || (p.size() == 101 && p.last() == QPointF(last.x(), second));
            secondObserved = secondObserved || (!p.isEmpty() && p.first() == QPointF(last.x(), 0.58));
        }
        QVERIFY(secondSeries && secondObserved);
        QVERIFY(insideFrame(plot, plot.d_mrk2));
    }

    // Against elevation, each model's plot shows the model's own prediction
    // of each analysis and its likelihood (the expected model's here).
    void luminescenceAgainstElevation()
    {
        QVERIFY(usePredRun("luminescence", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPredvObsOSLv plot(nullptr, "run", 1, 1);
        QCOMPARE(legendTitles(plot), (QStringList{"Observed", "Predicted"}));
        QCOMPARE(points(curveTitled(plot, "Observed")).first(), QPointF(0.62, 1200));
        QCOMPARE(points(curveTitled(plot, "Predicted")).first(), QPointF(0.805159, 1200));
        const QPair<double, double> left = axisEnds(plot, QwtPlot::yLeft);
        QVERIFY(left.first < 1200 && left.second > 1200);
        const QPair<double, double> bottom = axisEnds(plot, QwtPlot::xBottom);
        QVERIFY(bottom.first < 0.502224 && bottom.second > 0.805159);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Elevation (m)"));
        QCOMPARE(plot.d_mrk2->label().text(), QString("LL= -17.49"));
        QVERIFY(insideFrame(plot, plot.d_mrk2));
        predplot::LuminescenceSummary summary;
        QString error;
        QVERIFY(predplot::readLuminescence(dir() + "/OSLSummary.txt", -1, 0, &summary, &error));
        // Both analyses of the sample are drawn, each with its two-sigma bar
        // and the model's prediction.
        QCOMPARE(summary.samples.first().observations, (QVector<double>{0.62, 0.58}));
        QCOMPARE(summary.samples.first().observationErrors, (QVector<double>{0.05, 0.04}));
        bool point = false, barEnd = false, secondPrediction = false;
        for (const QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve))
            for (const QPointF& p : points(static_cast<const QwtPlotCurve*>(item))) {
                point = point || p == QPointF(0.58, 1200);
                barEnd = barEnd || p == QPointF(0.58 - 2 * 0.04, 1200);
                secondPrediction = secondPrediction || p == QPointF(0.502224, 1200);
            }
        QVERIFY(point && barEnd && secondPrediction);
    }

    void luminescenceSummaryMissingOrCutShort_data()
    {
        QTest::addColumn<QString>("text"); // empty: no summary
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QString() << "does not exist";
        QTest::newRow("no MEAN line") << "520 0 2 0.5 0.5 Rej\n" << "no \"MEAN\" line";
        QTest::newRow("cut after MEAN") << "MEAN 0 2 1200 -1.5\n" << "line 2: the file ends";
        QTest::newRow("cut in a series") << "MEAN 0 2 1200 -1.5\n0.6 0.05 0.5 0.02\nx\nSample 0 Analysis 1 100\n0\t0\n"
                                         << "line 6: the file ends within";
    }

    void luminescenceSummaryMissingOrCutShort()
    {
        QFETCH(QString, text);
        QFETCH(QString, says);
        if (!text.isEmpty())
            writeText(dir() + "/OSLSummary.txt", text);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotPredvObsOSL plot(nullptr, "run", -1, 0);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains(says), qPrintable(prompts.lastMessage()));
        QCOMPARE(attachedCurves(plot), 0);
    }
};

QTEST_MAIN(PlotPredViewsTest)
#include "test_plot_pred_views.moc"
