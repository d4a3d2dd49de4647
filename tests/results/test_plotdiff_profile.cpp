// The intra-grain profile plot built from the run summary of a small real
// run (five (U-Th-Sm)/He grains, the first with a measured age profile):
// the measured ages with their errors, the chosen model's age and
// concentration profiles beside the measured concentration, the label of
// each model, and damaged summaries.

#include <QtTest>

#include "scripted_prompts.h"
#include "test_plot_pred_support.h"
#include "test_plotdiff_support.h"
#include "zovez_plotdiff_profile.h"

class PlotDiffProfileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

private slots:
    void init() { QVERIFY(startEmptyRun(m_dir)); }

    // Maximum likelihood: four measured points, 51 radial nodes of which the
    // rim only ends the radius axis.
    void maximumLikelihood()
    {
        QVERIFY(useDiffRun("intragrain", dir(), {"CorvaneSummary.txt"}));
        ZOVEZ_plotProfile plot(nullptr, "run:_grain.txt", -1, 0);
        QCOMPARE(plot.title().text(), QString("run_grain.txt Profile : Max. Like"));
        QCOMPARE(curveXs(plot.d_crv1), (QVector<double>{0, 15.5, 30, 45}));
        QCOMPARE(curveYs(plot.d_crv1), (QVector<double>{82, 80.5, 71, 52.25}));
        QCOMPARE(curveYs(plot.d_crv4[3]), (QVector<double>{49.25, 55.25}));
        QVERIFY(!plot.d_crv4[4]);
        QCOMPARE(int(plot.d_crv3[0]->dataSize()), 50);
        QCOMPARE(curveYs(plot.d_crv3[0])[0], 91.50);
        QCOMPARE(int(plot.d_crv2[0]->dataSize()), 50);
        QCOMPARE(plot.d_crv2[0]->yAxis(), int(QwtPlot::yRight));
        QCOMPARE(legendTitles(plot), (QStringList{"Observed", "Predicted", "He conc", "U conc", "Measured conc"}));
        QCOMPARE(markerText(plot.d_mrk3), QString("LL= -54.22 : Pred. Age=47.15Ma tc = 103.9 Ma"));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Age (Ma)"));
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Radius (microns)"));
        QCOMPARE(plot.axisTitle(QwtPlot::yRight).text(), QString("Norm. Conc."));
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 72.0);
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 3);
        QVERIFY(axis[0].startsWith("0|0|72|"));
        QVERIFY(axis[2].startsWith("3|"));
    }

    // "U conc" is the uranium placement the model made, the radial nodes'
    // column, also for a grain with a measured profile; the concentration
    // measured at the points (normalised to its largest value) stands beside
    // it as "Measured conc", and is left out when a point does not carry it.
    void uPlacementBesideMeasuredProfile_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QVector<double>>("placement");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<double>("rightAxisFrom");
        QTest::newRow("measured profile") << 1157 << "0.000000\t1.000000\t0.900000\t0.000000\t0.000000\t91.502741"
                                          << QVector<double>{0.9, 1, 1, 1} << true << 0.25;
        QTest::newRow("a point without concentration") << 1152 << "15.500000\t63.507416\t80.500000\t4.000000"
                                                       << QVector<double>{1, 1, 1, 1} << false << 0.345;
    }

    void uPlacementBesideMeasuredProfile()
    {
        QFETCH(int, at);
        QFETCH(QString, with);
        QFETCH(QVector<double>, placement);
        QFETCH(bool, measured);
        QFETCH(double, rightAxisFrom);
        writeCutOutput("intragrain", "CorvaneSummary.txt", dir(), 100000, at, with);
        ZOVEZ_plotProfile plot(nullptr, "r", -1, 0);
        const QwtPlotCurve* u = plot.d_crv2[1];
        QVERIFY(u);
        QCOMPARE(u->title().text(), QString("U conc"));
        QCOMPARE(u->yAxis(), int(QwtPlot::yRight));
        QCOMPARE(int(u->dataSize()), 50);
        QCOMPARE(curveXs(u).mid(0, 4), (QVector<double>{0, 1.44, 2.88, 4.32}));
        QCOMPARE(curveYs(u).mid(0, 4), placement);
        QCOMPARE(curveXs(u).last(), 70.56);
        QCOMPARE(curveYs(u).last(), 0.465);
        const QStringList legend{"Observed", "Predicted", "He conc", "U conc"};
        QCOMPARE(legendTitles(plot), measured ? legend + QStringList{"Measured conc"} : legend);
        QCOMPARE(plot.d_crvMeasured != nullptr, measured);
        if (measured) {
            QCOMPARE(plot.d_crvMeasured->yAxis(), int(QwtPlot::yRight));
            QCOMPARE(curveXs(plot.d_crvMeasured), (QVector<double>{0, 15.5, 30, 45}));
            QCOMPARE(curveYs(plot.d_crvMeasured), (QVector<double>{0.25, 0.5, 1, 0.625}));
        }
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yRight).lowerBound(), rightAxisFrom);
    }

    void modelLabel_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("label");
        QTest::newRow("max post") << 0 << "LL= -55.02 : Pred. Age=46.09Ma tc = 102.3 Ma";
        QTest::newRow("expected") << 1 << "LL= -55.28 : Pred. Age=46.00Ma tc = 105.0 Ma";
        QTest::newRow("mode") << 100 << "LL= -55.43 : Pred. Age=46.02Ma tc = 105.0 Ma";
    }

    // The expected and mode models take their likelihood from their "Like
    // for" line; the mode reads its own block after the sample's "MODE".
    void modelLabel()
    {
        QFETCH(int, single);
        QFETCH(QString, label);
        QVERIFY(useDiffRun("intragrain", dir(), {"CorvaneSummary.txt"}));
        ZOVEZ_plotProfile plot(nullptr, "r", single, 0);
        QCOMPARE(markerText(plot.d_mrk3), label);
    }

    void damagedSummary_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("message");
        QTest::newRow("no profile") << 1148 << 0 << "" << "CorvaneSummary.txt, line 1149: no line starting \"AGEPROFILE\"";
        QTest::newRow("points cut") << 1152 << 0 << "" << "CorvaneSummary.txt, line 1153: the file ends before the last measured point";
        QTest::newRow("short point") << -1 << 1152 << "15.5\t63.5" << "CorvaneSummary.txt, line 1152: a measured point";
        QTest::newRow("no node count") << -1 << 1155 << "RunningAge" << "CorvaneSummary.txt, line 1155: the line \"HeProfile";
        QTest::newRow("no sample line") << 1030 << 0 << "" << "CorvaneSummary.txt, line 1031: no line \"Sample ID 0 ...\"";
    }

    void damagedSummary()
    {
        QFETCH(int, keep);
        QFETCH(int, at);
        QFETCH(QString, with);
        QFETCH(QString, message);
        writeCutOutput("intragrain", "CorvaneSummary.txt", dir(), keep, at, with);
        ScriptedPrompts answers;
        answers.answerWarning();
        ZOVEZ_plotProfile plot(nullptr, "r", -1, 0);
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY2(answers.asked[0].text.startsWith(dir() + "/" + message), qPrintable(answers.asked[0].text));
        QCOMPARE(plot.title().text(), QString("r Profile : Max. Like"));
        QVERIFY(plot.itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
    }
};

QTEST_MAIN(PlotDiffProfileTest)
#include "test_plotdiff_profile.moc"
