// The 4He/3He step-heating plot built from a run summary and step-heating
// file in the sampler's layout: staircases of one sample, the chain's mean and
// bounds read past the fit's notes, the chosen model's section, zoning, the
// observed data left out, and runs whose files are missing or hold no step;
// and from the outputs of a small real run, the text lines of the observed and
// predicted fission-track and He values and the first grain's helium profile.

#include <QtTest>

#include "test_plot_tt_support.h"
#include "test_plotdiff_support.h"
#include "zovez_p_shell.h"
#include "zovez_plotdiff.h"

#include <qwt_plot_marker.h>
#include <qwt_text.h>

namespace {

QString diffFixture(const QString& name)
{
    return QString(TEST_DATA_DIR) + "/results/diff/he43/" + name;
}

QVector<double> xs(const QwtPlotCurve* curve)
{
    QVector<double> v;
    for (size_t i = 0; curve && i < curve->dataSize(); ++i) v << curve->sample(int(i)).x();
    return v;
}

QVector<double> ys(const QwtPlotCurve* curve)
{
    QVector<double> v;
    for (size_t i = 0; curve && i < curve->dataSize(); ++i) v << curve->sample(int(i)).y();
    return v;
}

int barsOfColour(const ZOVEZ_plot43He& plot, Qt::GlobalColor colour)
{
    int n = 0;
    for (const QwtPlotCurve* bar : plot.d_crv4)
        if (bar && bar->pen().color() == QColor(colour)) ++n;
    return n;
}

bool near(const QVector<double>& a, const QVector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a[i] - b[i]) > 1e-9) return false;
    return true;
}

// The place of a text line: where the text begins, at its top.
QPointF placeOf(const QwtPlotMarker* marker)
{
    return marker ? marker->value() : QPointF(-1, -1);
}

// The largest value of the plot's curves.
double curvesTop(const QwtPlot& plot)
{
    double top = -1e300;
    for (const QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve))
        for (double y : curveYs(static_cast<const QwtPlotCurve*>(item))) top = std::max(top, y);
    return top;
}

// The labels a plot has attached, in the order it attached them.
QStringList attachedLabels(const QwtPlot& plot)
{
    QStringList texts;
    for (const QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotMarker))
        texts << static_cast<const QwtPlotMarker*>(item)->label().text();
    return texts;
}

// Lines of the maximum-likelihood block of the "stepheat" run's summary.
constexpr int kTrackLine = 683;   // the line after "Oldest trk = ..."
constexpr int kTrackStats = 684;  // its chain statistics
constexpr int kHeliumStats = 952; // the chain statistics of the He analysis

const QString kTrackData = "0.000000 104.923502 69.620000 17.630000 14.333637 %1 1.410000 1.339743 1.500000 %2 "
                           "10.339690 0.450000 0.479693 0.100000";

} // namespace

Q_DECLARE_METATYPE(QVector<double>)

class PlotDiffPlot43HeTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    void useRun(const QString& diffFile = "43HeDiff.txt")
    {
        QFile::remove(dir() + "/CorvaneSummary.txt");
        QFile::remove(dir() + "/43HeDiff.txt");
        QVERIFY(QFile::copy(diffFixture("CorvaneSummary.txt"), dir() + "/CorvaneSummary.txt"));
        QVERIFY(QFile::copy(diffFixture(diffFile), dir() + "/43HeDiff.txt"));
    }

    // The upper end of the ratio axis of sample 1's maximum-likelihood plot.
    double ratioAxisTop(const QString& diffFile = "43HeDiff.txt")
    {
        useRun(diffFile);
        ZOVEZ_plot43He plot(nullptr, "r", -1, 1);
        return axisEnds(plot, QwtPlot::yLeft).second;
    }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        NoPlotData = 0;
        PlotPlotscale = 0;
    }

    // Maximum likelihood of sample 1: three steps, the third left out of the
    // fit; the chain's records follow blocks that hold the fit's notes.
    void maximumLikelihoodWithChain()
    {
        useRun();
        ZOVEZ_plot43He plot(nullptr, "run:_Rock43.txt", -1, 1);
        QCOMPARE(plot.title().text(), QString("run_Rock43.txt 1500.m : Max. Like"));
        const QVector<double> k{0, 0.25, 0.25, 0.6, 0.6, 1.0};
        QVERIFY(near(xs(plot.d_crv1), k));
        QVERIFY(near(ys(plot.d_crv1), {2, 2, 3, 3, 4, 4}));
        QVERIFY(near(ys(plot.d_crv2), {2.2, 2.2, 3.4, 3.4, 5.5, 5.5}));
        QVERIFY(near(ys(plot.d_crv3), {2.0, 2.0, 3.0, 3.0, 4.5, 4.5}));
        QVERIFY(near(ys(plot.d_crv5), {2.2, 2.2, 3.2, 3.2, 4.8, 4.8}));
        QVERIFY(near(ys(plot.d_crvL), {2.0, 2.0, 3.0, 3.0, 4.0, 4.0}));
        QVERIFY(near(ys(plot.d_crvU), {2.4, 2.4, 3.4, 3.4, 6.0, 6.0}));
        QCOMPARE(barsOfColour(plot, Qt::cyan), 4);
        QCOMPARE(barsOfColour(plot, Qt::red), 2);
        QCOMPARE(plot.d_mrk3->label().text(), QString("LL= -123.45 43He 2.5 Weight : 0.731"));
        // Constant zones: the bottom axis is shared with the normalised radius.
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("F3He/Radius"));
        // The text lines hang in a band of their own above the data.
        const double top = axisEnds(plot, QwtPlot::yLeft).second;
        QVERIFY(top > 1.05 * 6.0);
        QCOMPARE(attachedLabels(plot), (QStringList{"LL= -123.45 43He 2.5 Weight : 0.731",
                                                    "FTA O:60.00 P:55.12 SP: 54.00+3.250 Oldest track:80.50",
                                                    "HeO: 45.00 P:40.00 SO: 45.00+1.000 SP: 40.00+1.000 tc: 60.00"}));
        QVERIFY(placeOf(plot.d_mrk2[0]).y() > 1.05 * 6.0);
        QVERIFY(near(xs(plot.d_crveU), {0.2, 0.6, 0.6, 1.0}));
        QVERIFY(near(ys(plot.d_crveU), {0.5, 0.5, 1.0, 1.0}));
        QVERIFY(!plot.d_crveU_U);
        // The first analysis's helium profile over the normalised radius.
        QVERIFY(near(xs(plot.d_crveHe), {0.0, 0.5, 1.0}));
        QVERIFY(near(ys(plot.d_crveHe), {1.0, 0.5, 0.0}));
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 2);
        QVERIFY(axis[0].startsWith("0|0|1|"));
        QVERIFY(axis[1].startsWith("2|0|"));
        QVERIFY(qAbs(axis[1].section('|', 2, 2).toDouble() - top) < 1e-5 * top);
    }

    // Each model reads its own section; the expected model draws the eU band
    // of its "HeZoning" rows.
    void modelSections_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("likeLine");
        QTest::addColumn<QVector<double>>("calculated");
        QTest::addColumn<bool>("band");
        QTest::newRow("max post") << 0 << "r 1500.m : Max Post" << "LL= -124.11 43He 2.6 Weight : 0.700"
                                  << QVector<double>{2.5, 2.5, 3.5, 3.5, 4.5, 4.5} << false;
        QTest::newRow("expected") << 1 << "r 1500.m : Expected" << "LL= -125.00 43He 2.7 Weight : 0.650"
                                  << QVector<double>{2.2, 2.2, 3.1, 3.1, 4.2, 4.2} << true;
    }

    void modelSections()
    {
        QFETCH(int, single);
        QFETCH(QVector<double>, calculated);
        QFETCH(bool, band);
        useRun();
        ZOVEZ_plot43He plot(nullptr, "r", single, 1);
        QTEST(plot.title().text(), "title");
        QTEST(plot.d_mrk3->label().text(), "likeLine");
        QVERIFY(near(ys(plot.d_crv1), calculated));
        QCOMPARE(plot.d_crveU_U != nullptr, band);
        if (band) {
            QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("F3He/Radius"));
            const double e = std::sqrt(1.0 + 0.055225 * 4.0);
            QVERIFY(qAbs(ys(plot.d_crveU_U).value(0) - (22.35 + 2 * e) / 44.7) < 1e-9);
            QVERIFY(qAbs(ys(plot.d_crveU_L).value(0) - (22.35 - 2 * e) / 44.7) < 1e-9);
        } else {
            QVERIFY(!plot.d_crveU);
        }
    }

    // The expected and mode blocks of a run open each sample with the short
    // line "Sample ID = <s> Elevation <z> ..." before the model's own line.
    void expectedAndModeTitlesGiveTheElevation_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVector<double>>("calculated");
        QTest::newRow("expected") << 1 << "r 2000.m : Expected" << QVector<double>{2.2, 2.2, 3.1, 3.1};
        QTest::newRow("mode") << 100 << "r 2000.m : Mode" << QVector<double>{2.6, 2.6, 3.6, 3.6};
    }

    void expectedAndModeTitlesGiveTheElevation()
    {
        QFETCH(int, single);
        QFETCH(QVector<double>, calculated);
        const QString table = "i\tTemp\tTime\tFcalc\tFobs\tRcalc\tRobs\tRerror\tDiffusivity\n"
                              "1\t250.00\t 1.000\t0.2000\t0.2500\t%1\t2.1000\t0.1000\t1e-12\n"
                              "2\t300.00\t 1.000\t0.5000\t0.6000\t%2\t3.2000\t0.2000\t1e-11\n";
        writeText(dir() + "/CorvaneSummary.txt",
                  "Corvane run summary\nCHAIN 100 10 1\nCHAIN END\nEXPECTED\n"
                  "Continuous Expected Model conditioned on all models \n"
                  "Sample ID = 0 Elevation 2000.000000 2 0\n48 1.000000\n"
                  "Sample ID 0 Elevation 2000.000000 scale = 1.000000 LL = -150.000000 -125.000000\n"
                  "43He\n2 2.7 0.650000\n" +
                      table.arg("2.2000", "3.1000") +
                      "MODE\nSample ID = 0 Elevation 2000.000000\n48\n"
                      "Sample ID 0 Elevation 2000.000000 scale = 1.000000 LL = -160.000000 -130.000000\n"
                      "43He\n2 2.9 0.600000\n" +
                      table.arg("2.6000", "3.6000") + "MODEEND\n");
        QVERIFY(QFile::copy(diffFixture("43HeDiff.txt"), dir() + "/43HeDiff.txt"));
        ZOVEZ_plot43He plot(nullptr, "r", single, 0);
        QTEST(plot.title().text(), "title");
        QVERIFY(near(ys(plot.d_crv1), calculated));
    }

    // Without chain records the mean, bounds and red bars are left out.
    void forwardRunHasNoChainCurves()
    {
        useRun("43HeDiff_forward.txt");
        ZOVEZ_plot43He plot(nullptr, "r", -1, 1);
        QVERIFY(!plot.d_crv5);
        QVERIFY(!plot.d_crvU);
        QVERIFY(!plot.d_crvL);
        QCOMPARE(barsOfColour(plot, Qt::red), 0);
        QCOMPARE(barsOfColour(plot, Qt::cyan), 4);
        QCOMPARE(int(plot.d_crv1->dataSize()), 6);
        // The observed steps' top, 5.5, under the same text lines as the
        // chain's 97.5 % bound of 6.0.
        QCOMPARE(axisEnds(plot, QwtPlot::yLeft).second / ratioAxisTop(), 5.5 / 6.0);
    }

    void observedDataLeftOut()
    {
        useRun();
        NoPlotData = 1;
        ZOVEZ_plot43He plot(nullptr, "r", -1, 1);
        QCOMPARE(plot.d_mrk3->label().text(), QString("Predicted"));
        QVERIFY(!plot.d_crv2);
        QVERIFY(!plot.d_crv5);
        QCOMPARE(barsOfColour(plot, Qt::cyan), 0);
        QCOMPARE(barsOfColour(plot, Qt::red), 2);
        QCOMPARE(int(plot.d_crvU->dataSize()), 0);
        QCOMPARE(int(plot.d_crv1->dataSize()), 6);
    }

    // The used steps' top, 3.4, against the excluded step's 6.0.
    void excludedStepsIgnoredByScale()
    {
        PlotPlotscale = 1;
        const double used = ratioAxisTop();
        PlotPlotscale = 0;
        QCOMPARE(used / ratioAxisTop(), 3.4 / 6.0);
    }

    // A sample without a step table does not borrow the next sample's.
    void sampleWithoutSteps()
    {
        useRun();
        ZOVEZ_plot43He plot(nullptr, "r", -1, 0);
        QCOMPARE(plot.title().text(), QString("r 250.0m : Max. Like"));
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("F3He"));
        QCOMPARE(int(plot.d_crv1->dataSize()), 0);
        QVERIFY(!plot.d_crveU);
        QVERIFY(!plot.d_mrk4[0]);
        QVERIFY(!plot.d_mrk2[0]);
    }

    void missingFilesLeaveAnEmptyPlot_data()
    {
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("diff");
        QTest::newRow("no summary") << false << true;
        QTest::newRow("no step-heating file") << true << false;
    }

    void missingFilesLeaveAnEmptyPlot()
    {
        QFETCH(bool, summary);
        QFETCH(bool, diff);
        if (summary) QVERIFY(QFile::copy(diffFixture("CorvaneSummary.txt"), dir() + "/CorvaneSummary.txt"));
        if (diff) QVERIFY(QFile::copy(diffFixture("43HeDiff.txt"), dir() + "/43HeDiff.txt"));
        ZOVEZ_plot43He plot(nullptr, "r", -1, 1);
        QCOMPARE(attachedCurves(plot), 0);
        QVERIFY(!QFile::exists(dir() + "/Axis.txt"));
    }

    // A run with fission-track data and one He analysis: under the
    // likelihood line the fission-track lines, then the analysis's line, each
    // with the numbers of the chosen model's block, hanging one below the
    // other from the top left, above every curve.
    void textLinesOfARun_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("likeLine");
        QTest::addColumn<QStringList>("track");
        QTest::addColumn<QString>("helium");
        QTest::newRow("max like") << -1 << "LL= -10.23 43He 0.54349 Weight : 1.000"
                                  << QStringList{"FTA O:69.62 P:104.9 SP: 96.97+8.965 Oldest track:128.8",
                                                 "MTL Op : 14.10 P: 14.33 SP: 14.49+0.164",
                                                 "Kin O:0.450 P:0.479 S: 0.422+0.034"}
                                  << "HeO: 45.00 P:44.69 SP: 43.07+2.873 tc: 128.8";
        QTest::newRow("max post") << 0 << "LL= -10.26 43He 0.0362848 Weight : 1.000"
                                  << QStringList{"FTA O:69.62 P:87.33 SP: 96.97+8.965 Oldest track:95.13",
                                                 "MTL Op : 14.10 P: 14.74 SP: 14.49+0.164",
                                                 "Kin O:0.450 P:0.396 S: 0.422+0.034"}
                                  << "HeO: 45.00 P:43.38 SP: 43.07+2.873 tc: 95.13";
        QTest::newRow("mode") << 100 << "LL= -10.78 43He -0.104106 Weight : 1.000"
                              << QStringList{"FTA O:69.62 P:99.08 SP: 96.97+8.965 Oldest track:114.9",
                                             "MTL Op : 14.10 P: 14.45 SP: 14.49+0.164",
                                             "Kin O:0.450 P:0.422 S: 0.422+0.034"}
                              << "HeO: 45.00 P:43.13 SP: 43.07+2.873 tc: 114.9";
    }

    void textLinesOfARun()
    {
        QFETCH(int, single);
        QFETCH(QString, likeLine);
        QFETCH(QStringList, track);
        QFETCH(QString, helium);
        QVERIFY(useDiffRun("stepheat", dir(), {"CorvaneSummary.txt", "43HeDiff.txt"}));
        ZOVEZ_plot43He plot(nullptr, "r", single, 0);
        QCOMPARE(attachedLabels(plot), QStringList{likeLine} + track + QStringList{helium});
        const QVector<const QwtPlotMarker*> rows{plot.d_mrk3, plot.d_mrk4[0], plot.d_mrk4[1], plot.d_mrk4[2],
                                                 plot.d_mrk2[0]};
        QVERIFY(!plot.d_mrk2[1]);
        QVERIFY(placeOf(rows[0]).y() < axisEnds(plot, QwtPlot::yLeft).second);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(placeOf(rows[i]).x(), 0.01);
            if (i > 0) QVERIFY(placeOf(rows[i]).y() < placeOf(rows[i - 1]).y());
        }
        QVERIFY(placeOf(rows.last()).y() > 1.05 * curvesTop(plot));
    }

    // Each fission-track line is shown only when the sample has the data it
    // shows, the analysis's line always, in the form its chain statistics
    // give; the analysis's line moves up when fewer fission-track lines
    // stand above it.
    void linesFollowTheData_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QStringList>("track");
        QTest::addColumn<QString>("helium");
        const QString fta = "FTA O:69.62 P:104.9 SP: 96.97+8.965 Oldest track:128.8";
        const QString mtl = "MTL Op : 14.10 P: 14.33 SP: 14.49+0.164";
        const QString kin = "Kin O:0.450 P:0.479 S: 0.422+0.034";
        const QString he = "HeO: 45.00 P:44.69 SP: 43.07+2.873 tc: 128.8";
        QTest::newRow("no oldest track") << kTrackLine << kTrackData.arg("-14.100000", "-1.000000")
                                         << QStringList{mtl, kin} << he;
        QTest::newRow("no lengths") << kTrackLine << kTrackData.arg("-1.000000", "128.811768") << QStringList{fta}
                                    << he;
        QTest::newRow("no fission-track data") << kTrackLine << kTrackData.arg("-1.000000", "-1.000000")
                                               << QStringList{} << he;
        QTest::newRow("lengths not projected")
            << kTrackLine << kTrackData.arg("14.100000", "128.811768")
            << QStringList{fta, "MTL O: 14.10 P: 14.33 SP: 14.49+0.164", kin} << he;
        QTest::newRow("kinetic value not sampled")
            << kTrackStats << "96.972963 8.965647 14.494750 0.164296 0.000000 0.000000 0"
            << QStringList{fta, mtl, "Kin O:0.450 P:0.479 S: 0.000+0.000"} << he;
        QTest::newRow("observed age sampled") << kHeliumStats << "45.500000 1.250000 43.072192 2.873085 0"
                                              << QStringList{fta, mtl, kin}
                                              << "HeO: 45.00 P:44.69 SO: 45.50+1.250 SP: 43.07+2.873 tc: 128.8";
        QTest::newRow("no chain statistics") << kHeliumStats << "0.000000 0.000000 0.000000 0.000000 0"
                                             << QStringList{fta, mtl, kin}
                                             << "HeO: 45.00 P:44.69 FtC: 56.74 eU: 27.05 Req = 72.00 tc: 128.8";
    }

    void linesFollowTheData()
    {
        QFETCH(int, at);
        QFETCH(QString, with);
        QFETCH(QStringList, track);
        QFETCH(QString, helium);
        QVERIFY(useDiffRun("stepheat", dir(), {"43HeDiff.txt"}));
        writeCutOutput("stepheat", "CorvaneSummary.txt", dir(), 100000, at, with);
        ZOVEZ_plot43He plot(nullptr, "r", -1, 0);
        QStringList shown;
        for (const QwtPlotMarker* line : plot.d_mrk4)
            if (line) shown << markerText(line);
        QCOMPARE(shown, track);
        QCOMPARE(markerText(plot.d_mrk2[0]), helium);
        // The analysis's line follows the last line shown above it.
        const QwtPlotMarker* above = track.isEmpty() ? plot.d_mrk3 : plot.d_mrk4[track.size() - 1];
        QCOMPARE(attachedLabels(plot).indexOf(helium), attachedLabels(plot).indexOf(markerText(above)) + 1);
        QVERIFY(placeOf(plot.d_mrk2[0]).y() < placeOf(above).y());
    }

    // The first grain's helium profile over all the nodes of its fine grid,
    // out to the grain's radius.
    void heliumProfileOfARun()
    {
        QVERIFY(useDiffRun("stepheat", dir(), {"CorvaneSummary.txt", "43HeDiff.txt"}));
        ZOVEZ_plot43He plot(nullptr, "r", -1, 0);
        QCOMPARE(int(plot.d_crveHe->dataSize()), 201);
        QCOMPARE(curveXs(plot.d_crveHe).last(), 1.0);
        QCOMPARE(curveXs(plot.d_crveHe)[1], 0.36 / 72.000003);
        QCOMPARE(curveYs(plot.d_crveHe).first(), 1.0);
        QCOMPARE(curveYs(plot.d_crveHe).last(), 0.0);
    }

    void piksrtSortsAscending()
    {
        double values[] = {3, -1, 2, 2, 0};
        ZOVEZ_plot43He::piksrt(5, values);
        QCOMPARE(QVector<double>(std::begin(values), std::end(values)), (QVector<double>{-1, 0, 2, 2, 3}));
    }
};

QTEST_MAIN(PlotDiffPlot43HeTest)
#include "test_plotdiff_plot43he.moc"
