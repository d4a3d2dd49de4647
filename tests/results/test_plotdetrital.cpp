// The detrital distribution and hypsometry plots built from "Detrital.txt"
// of a small real run (a river sample with fission-track ages and lengths,
// three apatite and one zircon He grain, and an estimated hypsometry of
// four elevations below a profile): histograms and distributions, the
// legend's group switches, the two hypsometry views, and damaged files.

#include <QtTest>

#include "scripted_prompts.h"
#include "test_plotdiff_support.h"
#include "zovez_plotdetrital.h"
#include "zovez_plotdetritalhypso.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_scale_div.h>

#include <QRegularExpression>

namespace {

bool shown(const QwtPlotCurve* c)
{
    return c && c->isVisible();
}

double trapezoid(const QwtPlotCurve* c)
{
    const QVector<double> x = curveXs(c), y = curveYs(c);
    double sum = 0.0;
    for (int i = 1; i < x.size(); ++i) sum += (x[i] - x[i - 1]) * (y[i] + y[i - 1]) / 2.0;
    return sum;
}

double total(const QVector<double>& v)
{
    double s = 0.0;
    for (double x : v) s += x;
    return s;
}

// The legend entry of `item` clicked by the user.
void clickLegend(QwtPlot& plot, QwtLegend* legend, QwtPlotItem* item)
{
    for (QWidget* w : legend->legendWidgets(plot.itemToInfo(item)))
        if (auto* label = qobject_cast<QwtLegendLabel*>(w)) QTest::mouseClick(label, Qt::LeftButton);
}

bool checked(QwtPlot& plot, QwtLegend* legend, QwtPlotItem* item)
{
    for (QWidget* w : legend->legendWidgets(plot.itemToInfo(item)))
        if (auto* label = qobject_cast<QwtLegendLabel*>(w)) return label->isChecked();
    return false;
}

} // namespace

class PlotDetritalTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    // The fixture with its observed AFT block (lines 2 to 11) replaced.
    void writeAftAges(const QStringList& ages)
    {
        QFile in(diffRunFile("detrital", "Detrital.txt"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
        QStringList block{QString::number(ages.size()), "Age \t Error \t Comp"};
        for (const QString& a : ages) block << a + "\t1.0\t0";
        lines = lines.mid(0, 1) + block + lines.mid(11);
        writeText(dir() + "/Detrital.txt", lines.join('\n'));
    }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        QVERIFY(useDiffRun("detrital", dir(), {"Detrital.txt"}));
    }

    // Maximum likelihood: every age kind with its histogram and distribution
    // group; the length groups start hidden.
    void detritalAgesOfTheRun()
    {
        ZOVEZ_plotDetrital plot(nullptr, "run_river.txt", -1, 5);
        QCOMPARE(plot.title().text(), QString("run_river.txt : Max Like"));
        QCOMPARE(plot.Nages, 8);
        QCOMPARE(plot.Nlengths, 6);
        QCOMPARE(plot.NAHe, 3);
        QCOMPARE(plot.NZHe, 1);
        QCOMPARE(plot.Np, 201);
        QCOMPARE(plot.Nplen, 200);
        QCOMPARE(int(plot.d_crv1TL->dataSize()), 201);
        QVERIFY(shown(plot.d_crv1) && shown(plot.d_Hcrv1) && shown(plot.d_crv4[21]) && shown(plot.d_crv2ZHe[0]));
        QVERIFY(!shown(plot.d_crv1TL) && !shown(plot.d_Hcrv1TL) && !shown(plot.d_crv2TL[1]));
        // Observed and model distributions sum to 1; predicted lengths
        // integrate to 1; the AFT histogram is a density on the grid's scale.
        QVERIFY(qAbs(total(curveYs(plot.d_crv3)) - 1.0) < 1e-9);
        QVERIFY(qAbs(total(curveYs(plot.d_crv1He)) - 1.0) < 1e-9);
        QVERIFY(qAbs(trapezoid(plot.d_crv1TL) - 1.0) < 1e-9);
        const QVector<double> edges = curveXs(plot.d_Hcrv1), heights = curveYs(plot.d_Hcrv1);
        const QVector<double> grid = curveXs(plot.d_crv1);
        QCOMPARE(edges.size(), 21);
        const double width = edges[1] - edges[0], spacing = grid[2] - grid[1];
        QVERIFY(qAbs(total(heights) * width / spacing - 1.0) < 1e-9);
        // The single zircon grain gives zero-width bins: no height.
        QCOMPARE(total(curveYs(plot.d_Hcrv1ZHe)), 0.0);
        QCOMPARE(markerText(plot.d_mrk1), QString("LL= -45.65 : -45.65"));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Probability"));
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Age (Ma)"));
        QVERIFY(plot.xmin >= 0.0);
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 2);
        QVERIFY(axis[0].startsWith("0|") && axis[0].endsWith("|"));
        QVERIFY(axis[1].startsWith("2|0|") && axis[1].endsWith("|"));
    }

    void modelColumn_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("label");
        QTest::newRow("max post") << 0 << "Max Post" << "LL= -45.65 : -45.65";
        QTest::newRow("expected") << 1 << "Average" << "LL= -88.68 : -88.68";
        QTest::newRow("mode") << 100 << "Average" << "LL= -91.31 : -91.31";
    }

    void modelColumn()
    {
        QFETCH(int, single);
        QFETCH(QString, word);
        QFETCH(QString, label);
        ZOVEZ_plotDetrital plot(nullptr, "r", single, 5);
        QCOMPARE(plot.title().text(), "r : " + word);
        QCOMPARE(markerText(plot.d_mrk1), label);
        QVERIFY(qAbs(total(curveYs(plot.d_crv1)) - 1.0) < 1e-9);
    }

    // Ages 0, 4 and 20 Ma: bins of 1.1 Ma from -1 Ma; each grain counts in
    // the bin that ends above it, each height a third of the grid spacing
    // over the bin width.
    void histogramOfThreeAges()
    {
        writeAftAges({"0", "4", "20"});
        ZOVEZ_plotDetrital plot(nullptr, "r", -1, 5);
        const QVector<double> edges = curveXs(plot.d_Hcrv1), heights = curveYs(plot.d_Hcrv1);
        QVERIFY(qAbs(edges[0] + 1.0) < 1e-12);
        QVERIFY(qAbs(edges[1] - edges[0] - 1.1) < 1e-12);
        const QVector<double> grid = curveXs(plot.d_crv1);
        const double expected = (grid[2] - grid[1]) / 3.3;
        // Each height stands over the ages it counts: from the edge before it.
        const int bins[] = {1, 5, 20};
        const double ages[] = {0.0, 4.0, 20.0};
        for (int g = 0; g < 3; ++g) QVERIFY(edges[bins[g] - 1] <= ages[g] && ages[g] < edges[bins[g]]);
        for (int i = 0; i < 21; ++i)
            QVERIFY2(qAbs(heights[i] - ((i == 1 || i == 5 || i == 20) ? expected : 0.0)) < 1e-9, qPrintable(QString::number(i)));
    }

    // A click on "Predicted AFT" hides the whole AFT kind and leaves its
    // entry checked; a second click shows it again. "Average AFT Age" hides
    // the mean with its band, nothing else.
    void legendHidesGroups()
    {
        ZOVEZ_plotDetrital plot(nullptr, "r", -1, 5);
        plot.show();
        clickLegend(plot, plot.Mylegend, plot.d_crv1);
        QVERIFY(!shown(plot.d_crv1) && !shown(plot.d_Hcrv1) && !shown(plot.d_crv4[3]) && !shown(plot.d_crv3) &&
                !shown(plot.d_crv2[2]));
        QVERIFY(shown(plot.d_crv1He) && shown(plot.d_Hcrv1He) && shown(plot.d_crv1ZHe));
        QVERIFY(checked(plot, plot.Mylegend, plot.d_crv1));
        QVERIFY(!checked(plot, plot.Mylegend, plot.d_crv1He));
        // AHe shown, AFT hidden: the x axis follows the oldest AHe grain.
        QVERIFY(plot.xmaxAHe != plot.xmaxAFT);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.05 * std::max(plot.xmaxAHe, plot.xmaxZHe));
        clickLegend(plot, plot.Mylegend, plot.d_crv1);
        QVERIFY(shown(plot.d_crv1) && shown(plot.d_Hcrv1));
        QVERIFY(checked(plot, plot.Mylegend, plot.d_crv1));

        clickLegend(plot, plot.Mylegend, plot.d_crv2[0]);
        QVERIFY(!shown(plot.d_crv2[0]) && !shown(plot.d_crv2[1]) && !shown(plot.d_crv2[2]));
        QVERIFY(shown(plot.d_crv1) && shown(plot.d_crv3));
        QVERIFY(!checked(plot, plot.Mylegend, plot.d_crv1));
    }

    // The hypsometry of maximum likelihood: weight steps at the midpoints
    // between the elevations, the distribution at its own rows.
    void hypsometryViews()
    {
        ZOVEZ_plotDetritalHypso plot(nullptr, "run_river.txt", -1, 5);
        QCOMPARE(plot.title().text(), QString("run_river.txt : Max Like"));
        QCOMPARE(plot.NHypsometry, 4);
        QCOMPARE(curveXs(plot.d_crv3W), (QVector<double>{900, 1100, 1500, 1900, 2100}));
        QCOMPARE(curveYs(plot.d_crv3W), (QVector<double>{0.269671, 0.269671, 0, 0, 0.730329}));
        QCOMPARE(curveYs(plot.d_crv1W), (QVector<double>{0.15, 0.15, 0.35, 0.35, 0.15}));
        QCOMPARE(curveXs(plot.d_crv3), (QVector<double>{900, 1100, 1500, 1900, 2100}));
        QCOMPARE(curveYs(plot.d_crv3), (QVector<double>{0, 0.269671, 0.269671, 0.269671, 1}));
        QCOMPARE(markerText(plot.d_mrk1), QString("LL TSD  = -45.65"));
        QCOMPARE(markerText(plot.d_mrk2), QString("LL NTSD = -93.96"));
        QVERIFY(shown(plot.d_crv1) && shown(plot.d_crv2[1]) && !shown(plot.d_crv1W) && !shown(plot.d_crv2W[0]));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("CDF"));
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Elevation (m)"));

        plot.showWeighting(true);
        QVERIFY(!shown(plot.d_crv1) && shown(plot.d_crv3W) && shown(plot.d_crv2W[2]));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Weighting"));
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.05 * 0.730329);
        // The labels move into the weights' range.
        QCOMPARE(plot.d_mrk1->yValue(), 0.9 * 0.730329);
        plot.showWeighting(false);
        QVERIFY(shown(plot.d_crv1) && !shown(plot.d_crv3W));

        plot.show();
        clickLegend(plot, plot.Mylegend, plot.d_crv2[1]);
        QVERIFY(!shown(plot.d_crv2[0]) && !shown(plot.d_crv2[1]) && !shown(plot.d_crv2[2]) && shown(plot.d_crv1));
        clickLegend(plot, plot.Mylegend, plot.d_crv2[1]);
        QVERIFY(shown(plot.d_crv2[0]) && shown(plot.d_crv2[1]));
    }

    // The expected model's columns and likelihoods; a distribution table cut
    // short is rebuilt from the weights.
    void hypsometryExpectedAndRebuilt()
    {
        {
            ZOVEZ_plotDetritalHypso plot(nullptr, "r", 1, 5);
            QCOMPARE(curveYs(plot.d_crv3W), (QVector<double>{0.577794, 0.577794, 0, 0, 0.422206}));
            QCOMPARE(markerText(plot.d_mrk1), QString("LL TSD  = -88.68"));
            QCOMPARE(markerText(plot.d_mrk2), QString("LL NTSD = -91.58"));
        }
        QFile in(diffRunFile("detrital", "Detrital.txt"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
        const int header = lines.lastIndexOf(QRegularExpression("^Elevation\tInput\t.*"));
        QVERIFY(header > 0);
        lines.erase(lines.begin() + header + 2, lines.begin() + header + 6);
        writeText(dir() + "/Detrital.txt", lines.join('\n'));
        ZOVEZ_plotDetritalHypso plot(nullptr, "r", -1, 5);
        QCOMPARE(curveXs(plot.d_crv3), (QVector<double>{900, 1100, 1500, 1900, 2100}));
        const QVector<double> cdf = curveYs(plot.d_crv3);
        QCOMPARE(cdf.size(), 5);
        QVERIFY(qAbs(cdf[4] - 1.0) < 1e-9 && cdf[0] == 0.0);
        QVERIFY(qAbs(curveYs(plot.d_crv2[1]).last() - 1.0) < 1e-9);
        QCOMPARE(markerText(plot.d_mrk1), QString("LL TSD  = -45.65"));
    }

    void damagedFile_data()
    {
        QTest::addColumn<bool>("hypsometry");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("message");
        QTest::newRow("grains cut") << false << 6 << 0 << "" << "Detrital.txt, line 7: the file ends before the last grain";
        QTest::newRow("no likelihoods") << false << 3287 << 0 << "" << "Detrital.txt, line 3288: no line holding \"Max Like Detrital\"";
        QTest::newRow("short table row") << false << -1 << 3300 << "6.0\t0.1" << "Detrital.txt, line 3300: a row of 10 columns";
        QTest::newRow("wrong table") << false << -1 << 3293 << "FTX\t201\t8" << "Detrital.txt, line 3293: the table \"FTA\"";
        QTest::newRow("short weights row") << true << -1 << 4121 << "1300.0\t0.35" << "Detrital.txt, line 4121: a weights row";
        QTest::newRow("no likelihood line") << true << 4149 << 0 << "" << "Detrital.txt, line 4150: no line starting \"MaxLikeSamp\"";
    }

    // A damaged file leaves an empty titled plot and one message naming the
    // file and line.
    void damagedFile()
    {
        QFETCH(bool, hypsometry);
        QFETCH(int, keep);
        QFETCH(int, at);
        QFETCH(QString, with);
        QFETCH(QString, message);
        writeCutOutput("detrital", "Detrital.txt", dir(), keep, at, with);
        ScriptedPrompts answers;
        answers.answerWarning();
        QScopedPointer<QwtPlot> plot(hypsometry ? static_cast<QwtPlot*>(new ZOVEZ_plotDetritalHypso(nullptr, "r", -1, 5))
                                                : new ZOVEZ_plotDetrital(nullptr, "r", -1, 5));
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY2(answers.asked[0].text.startsWith(dir() + "/" + message), qPrintable(answers.asked[0].text));
        QCOMPARE(plot->title().text(), QString("r : Max Like"));
        QVERIFY(plot->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
    }

    void missingFile()
    {
        QFile::remove(dir() + "/Detrital.txt");
        ScriptedPrompts answers;
        answers.answerWarning().answerWarning();
        ZOVEZ_plotDetrital ages(nullptr, "r", -1, 5);
        ZOVEZ_plotDetritalHypso hypsometry(nullptr, "r", -1, 5);
        QCOMPARE(answers.asked.size(), 2);
        QVERIFY(answers.asked[1].text.contains("Detrital.txt"));
        QCOMPARE(ages.Nages, 0);
        QVERIFY(!hypsometry.d_crv1);
    }
};

QTEST_MAIN(PlotDetritalTest)
#include "test_plotdetrital.moc"
