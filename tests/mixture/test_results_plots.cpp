// Every plot of the results window built from sampler output: item counts
// and axis ranges over a table of plot codes, exact values on small
// hand-made files, and missing or truncated input.

#include <QtTest>

#include "../common/damaged_text.h"
#include "plot_text_check.h"
#include "plot_ages.h"
#include "plot_alphahist.h"
#include "plot_chain.h"
#include "plot_chainparams.h"
#include "plot_chainsa.h"
#include "plot_class.h"
#include "plot_dist.h"
#include "plot_hist.h"
#include "plot_radial.h"
#include "results_io.h"
#include "results_window.h"
#include "test_results_support.h"

namespace {

struct Code {
    const char* tag;
    int code, single, burn, monitor;
};

// The codes as the launchers pass them: for the chains BURN is the burn-in
// and Monitor the record cap; for the density plot BURN picks the view.
const Code codes[] = {
    {"radial", 1, 0, 0, 0},          {"chain LL", 2, 0, 20, 1000},       {"hist k", 3, 0, 0, 0},
    {"ages ML", 4, -1, 0, 0},        {"ages monitored", 4, 2, 0, 1},     {"ages chain k2", 4, 2, 0, 0},
    {"class MAP", 5, 0, 0, 0},       {"dist ML components", 6, -1, 1, 0}, {"dist monitored", 6, 2, 0, 1},
    {"dist chain k2", 6, 2, 1, 0},   {"error scale", 7, 0, 3, 0},         {"resampling", 8, 0, 20, 1000},
    {"parameters", 9, 2, 0, 0},
};

QPointF samplePoint(const QwtPlotCurve* curve, int i)
{
    return curve->sample(static_cast<size_t>(i));
}

QString axisNumber(double v)
{
    QString s;
    QTextStream(&s) << v;
    return s;
}

} // namespace

class ResultsPlotsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachCodeBuildsFromSamplerOutput_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("burn");
        QTest::addColumn<int>("monitor");
        QTest::addColumn<int>("curves");
        QTest::addColumn<int>("markers");
        // normal fixture: 10 grains; ML model k = 3, MAP k = 3, monitored
        // k = 2; k from 1 to 5 in the run log. skew fixture: ML k = 2, MAP
        // k = 1, monitored k = 2; k from 1 to 4.
        const int normalCurves[] = {9, 2, 8, 31, 28, 28, 3, 30, 32, 32, 23, 4, 2};
        const int skewCurves[] = {9, 2, 7, 28, 28, 28, 1, 28, 32, 32, 23, 4, 4};
        const int markers[] = {9, 1, 1, 2, 2, 2, 1, 1, 1, 1, 0, 1, 1};
        for (int set = 0; set < 2; ++set) {
            for (int i = 0; i < 13; ++i) {
                const Code& c = codes[i];
                const QString name = set ? "skew" : "normal";
                // Skewness chains exist for the skew-t run only.
                const int burn = (c.code == 9 && set == 1) ? 3 : c.burn;
                QTest::newRow(qPrintable(name + " " + c.tag))
                    << name << c.code << c.single << burn << c.monitor << (set ? skewCurves[i] : normalCurves[i])
                    << markers[i];
            }
        }
    }

    void eachCodeBuildsFromSamplerOutput()
    {
        QFETCH(QString, set);
        QFETCH(int, code);
        QFETCH(int, single);
        QFETCH(int, burn);
        QFETCH(int, monitor);
        QFETCH(int, curves);
        QFETCH(int, markers);
        ScratchWorkDir dir;
        dir.copyFixtures(set);
        Tessalyn_P window(nullptr, set == "normal", "/data/two_groups.txt", code, single, burn, monitor);
        const QwtPlot* plot = window.plot();
        QCOMPARE(curveCount(plot), curves);
        QCOMPARE(itemCount(plot, QwtPlotItem::Rtti_PlotMarker), markers);

        // The axis file records exactly the ranges the plot shows.
        const QStringList lines = axisLines(dir);
        QCOMPARE(lines.size(), 4);
        const auto x = axisRange(plot, QwtPlot::xBottom);
        const auto y = axisRange(plot, QwtPlot::yLeft);
        QCOMPARE(lines[0], "0|" + axisNumber(x.first) + "|" + axisNumber(x.second) + "| |");
        QCOMPARE(lines[1], QString("1| | | |"));
        QCOMPARE(lines[2], "2|" + axisNumber(y.first) + "|" + axisNumber(y.second) + "| |");
        const bool rightAxis = code == 2 || code == 6 || code == 8;
        QCOMPARE(plot->axisEnabled(QwtPlot::yRight), rightAxis);
        if (rightAxis) {
            const auto r = axisRange(plot, QwtPlot::yRight);
            QCOMPARE(lines[3], "3|" + axisNumber(r.first) + "|" + axisNumber(r.second) + "| |");
        } else {
            QCOMPARE(lines[3], QString("3| | | |"));
        }
        QVERIFY(x.first < x.second);
        QVERIFY(y.first < y.second);
    }

    // At the size the main window gives it, each plot window shows its
    // plot's title, axis titles, tick labels and marker labels whole, and no
    // caption over another.
    void plotTextShowsWhole_data() { eachCodeBuildsFromSamplerOutput_data(); }
    void plotTextShowsWhole()
    {
        QFETCH(QString, set);
        QFETCH(int, code);
        QFETCH(int, single);
        QFETCH(int, burn);
        QFETCH(int, monitor);
        ScratchWorkDir dir;
        dir.copyFixtures(set);
        Tessalyn_P window(nullptr, set == "normal", "/data/two_groups.txt", code, single, burn, monitor);
        window.resize(600, 500);
        window.show();
        QCoreApplication::processEvents();
        QStringList faults = plotcheck::windowPlotFaults(&window);
        for (const QwtPlot* plot : window.findChildren<QwtPlot*>())
            faults << plotcheck::overlappingMarkerLabels(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void missingInputLeavesAnEmptyPlotAndNoAxisFile_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 13; ++i)
            QTest::newRow(codes[i].tag) << i;
    }

    void missingInputLeavesAnEmptyPlotAndNoAxisFile()
    {
        QFETCH(int, index);
        const Code& c = codes[index];
        ScratchWorkDir dir;
        QScopedPointer<Tessalyn_P> window;
        const QByteArray printed = captureStdout([&] {
            window.reset(new Tessalyn_P(nullptr, true, "/data/two_groups.txt", c.code, c.single, c.burn, c.monitor));
        });
        QCOMPARE(printed, QByteArray(" returning \n"));
        QCOMPARE(window->plot()->itemList().size(), 0);
        QVERIFY(!dir.exists("Axis.txt"));
        // Nothing is created in place of the missing input either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A run's output that is a pipe or a folder is refused at open, and a
    // NUL byte ends the reading at its line, each said with the file's name:
    // before, a pipe held the window until something wrote into it, a folder
    // read as an empty file and a NUL cut a value short without a word.
    void resultsFileRefusesWhatIsNoText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("linesRead");
        QTest::addColumn<QString>("why");
        QTest::newRow("pipe") << "pipe" << 0 << damaged_text::specialFileRefusal("pipe");
        QTest::newRow("folder") << "folder" << 0 << damaged_text::specialFileRefusal("folder");
        QTest::newRow("NUL") << "NUL" << 1 << "line 2: holds a NUL byte";
    }

    void resultsFileRefusesWhatIsNoText()
    {
        QFETCH(QString, kind);
        QFETCH(int, linesRead);
        QFETCH(QString, why);
        ScratchWorkDir dir;
        const QString path = dir.path("Tessalyn_Norm.txt");
        if (kind == "NUL")
            QVERIFY(writeFileBytes(path, QByteArray("Distribution on no. of components\n1 0.\0""5\nENDCOMPONENTS\n", 55)));
        else
            QVERIFY(damaged_text::makeSpecialFile(QFile::encodeName(path).toStdString(), kind.toStdString()));
        int lines = 0;
        const QByteArray printed = captureStdout([&] {
            ResultsFile in("Tessalyn_Norm.txt");
            QString line;
            while (in.next(line))
                ++lines;
        });
        QCOMPARE(lines, linesRead);
        const QString said = QString::fromUtf8(printed);
        QVERIFY2(said.startsWith(path + ": " + why) && said.endsWith('\n') && said.count('\n') == 1, qPrintable(said));
    }

    void truncatedOutputStillBuilds_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("percent");
        for (int percent : {0, 3, 40, 85})
            for (int i = 0; i < 13; ++i)
                for (const char* set : {"normal", "skew"})
                    QTest::newRow(qPrintable(QString("%1 %2 %3%").arg(set).arg(codes[i].tag).arg(percent)))
                        << QString(set) << i << percent;
    }

    void truncatedOutputStillBuilds()
    {
        QFETCH(QString, set);
        QFETCH(int, index);
        QFETCH(int, percent);
        const Code& c = codes[index];
        ScratchWorkDir dir;
        dir.copyFixtures(set);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            dir.truncate(name, percent);
        const int burn = (c.code == 9 && set == "skew") ? 3 : c.burn;
        Tessalyn_P window(nullptr, set == "normal", "/data/two_groups.txt", c.code, c.single, burn, c.monitor);
        // A file cut short ends the reading; the plot is still complete. A
        // data copy without a single grain leaves the radial plot empty.
        const int lines = axisLines(dir).size();
        QVERIFY(lines == 4 || (c.code == 1 && lines == 0));
    }

    void componentHistogramOutline()
    {
        ScratchWorkDir dir;
        dir.write("Tessalyn_Norm.txt", "header\nDistribution on no. of components\n1 0.00005\n2 0.7\n3 0.29999\n"
                                       "ENDCOMPONENTS\n");
        Tessalyn_plotHist plot(nullptr, "f", 1);
        const QVector<QPointF> expected{{0.5, 0}, {1.5, 0.00005}, {2.5, 0.7}, {3.5, 0.29999}, {3.5, 0}};
        QCOMPARE(static_cast<int>(plot.d_crv1->dataSize()), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(samplePoint(plot.d_crv1, i), expected[i]);
        QCOMPARE(axisRange(&plot, QwtPlot::xBottom), qMakePair(0.0, 4.0));
        // One bar line at k - 0.5 per listed k (and the empty one of point
        // 0), then the base line.
        QCOMPARE(static_cast<int>(plot.d_crv2.size()), 5);
        QCOMPARE(samplePoint(plot.d_crv2[2], 1), QPointF(1.5, 0.7));
        QCOMPARE(samplePoint(plot.d_crv2[4], 1), QPointF(4.0, 0.0));
    }

    void errorScaleHistogramSkipsBurnInAndTheLastValue()
    {
        ScratchWorkDir dir;
        // Counts 0 and 1 are the burn-in (BURN 1); 1.5 comes last and only
        // sets the range.
        dir.write("Tessalyn_Norm.txt", "p\nNo. of components for starting model = 1\n0 1 -5 -6 9.0\n2 1 -5 -6 0.1\n"
                                       "4 1 -5 -6 1.0\n6 1 -5 -6 2.0\n8 1 -5 -6 1.5\n"
                                       "Distribution on no. of components\n1 1.0\nENDCOMPONENTS\n");
        Tessalyn_plotAlphaHist plot(nullptr, "f", 1, 1);
        const double dx = 1.0 / 19.0;
        QCOMPARE(static_cast<int>(plot.d_crvh->dataSize()), 21);
        QCOMPARE(plot.d_crvh->sample(0).x(), 1.0 - dx / 2);
        QCOMPARE(plot.d_crvh->sample(0).y(), 0.5);
        QCOMPARE(plot.d_crvh->sample(1).y(), 0.5);
        QCOMPARE(plot.d_crvh->sample(20).y(), 0.5);
        for (int j = 2; j < 20; ++j)
            QCOMPARE(plot.d_crvh->sample(j).y(), 0.0);
        const auto x = axisRange(&plot, QwtPlot::xBottom);
        QVERIFY(qAbs(x.first - 0.9 * (1.0 - dx / 2)) < 1e-6);
        QVERIFY(qAbs(x.second - 1.1 * (2.0 + dx / 2)) < 1e-6);
        QVERIFY(qAbs(axisRange(&plot, QwtPlot::yLeft).second - 0.55) < 1e-6);
    }

    void constantErrorScaleGetsANominalBin()
    {
        std::vector<double> values{1.0, 1.0, 1.0};
        const ErrorScaleBins bins = binErrorScales(values, 1.0, 1.0);
        QVERIFY(bins.dx > 0.0);
        QCOMPARE(bins.y[1], 1.0);
        QCOMPARE(bins.largestFraction, 1.0);
    }

    void chainSkipsBurnInCapsRecordsAndDropsTheLastOne()
    {
        ScratchWorkDir dir;
        QString log = "echo\nNo. of components for starting model = 1\n";
        for (int it = 0; it <= 1060; it += 10)
            log += QString("%1 %2 %3 %4 1.2\n").arg(it).arg(1 + (it / 10) % 3).arg(-100 - it).arg(-90 - it);
        log += "Distribution on no. of components\n1 1\nENDCOMPONENTS\n";
        dir.write("Tessalyn_Norm.txt", log);
        dir.write("SampledAges.txt", "10 1\n20 1\nRescale\n1 0 100\n" + [] {
            QString r;
            for (int it = 1000; it <= 1060; it += 10)
                r += QString("%1 2 -3 1 1 1.0 0.1 0.3 \n").arg(it);
            return r + "END\n1 0\n";
        }());
        Tessalyn_plotChain chain(nullptr, "f", 1, 1, 1000, 3);
        // Records of iterations 1010, 1020, 1030; the last is not drawn.
        QCOMPARE(static_cast<int>(chain.d_crv1->dataSize()), 2);
        QCOMPARE(chain.d_crv1->sample(0), QPointF(1011, -1100));
        QCOMPARE(axisRange(&chain, QwtPlot::xBottom), qMakePair(1011.0, 1031.0));

        Tessalyn_plotChainSA resampled(nullptr, "f", 1, 0, 1000, 100);
        QCOMPARE(resampled.d_crv1->sample(0).x(), 1010.0);
        // Ages 10 and 30 Ma: mean 20, sample standard deviation sqrt(200).
        QCOMPARE(resampled.d_crv1->sample(0).y(), 20.0);
        QVERIFY(qAbs(resampled.d_crv3->sample(0).y() - (20.0 + std::sqrt(200.0))) < 1e-4);
        QCOMPARE(static_cast<int>(resampled.d_crv1->dataSize()), 5);
    }

    void resamplingRecordsOfBothSamplersGiveTheSameAges()
    {
        ScratchWorkDir dir;
        // Normal records carry six leading fields, skew-t ones five.
        dir.write("SampledAges.txt", "10 1\n20 1\nRescale\n1 0 100\n"
                                     "2 2 -3 1 1 1.0 0.1 0.3 \n4 2 1 1 1.0 0.1 0.3 \n6 2 1 1 1.0 0.5 0.5 \nEND\n1 0\n");
        Tessalyn_plotChainSA plot(nullptr, "f", 0, 0, 0, 100);
        QCOMPARE(static_cast<int>(plot.d_crv1->dataSize()), 2);
        QCOMPARE(plot.d_crv1->sample(0).y(), 20.0);
        QCOMPARE(plot.d_crv1->sample(1).y(), 20.0);
        QCOMPARE(axisRange(&plot, QwtPlot::xBottom), qMakePair(2.0, 6.0));
    }

    void skewChainLinesWithTheJoinedErrorScale()
    {
        ScratchWorkDir dir;
        // The error scale 1.5 ends a sample's last line and is joined to the
        // next sample's component number: " 1.51 ...".
        dir.write("Tessalyn_Skew_02.txt", "1 10 1 0.5 3 4 10\n2 20 1 0.5 5 6 20\n 1.51 11 1 0.5 3 4 11\n"
                                          "2 21 1 0.5 5 6 21\n 1.4\n\nSummary\n2 2\n10.5 1 0.5 3 4 10.5\n");
        Tessalyn_plotChainParams means(nullptr, "f", 0, 0, 2);
        QCOMPARE(static_cast<int>(means.d_crv1[0]->dataSize()), 2);
        QCOMPARE(means.d_crv1[0]->sample(1), QPointF(1, 11));
        QCOMPARE(means.d_crv1[1]->sample(1), QPointF(1, 21));
        QCOMPARE(axisRange(&means, QwtPlot::yLeft), qMakePair(9.0, 1.1 * 21));

        Tessalyn_plotChainParams skewness(nullptr, "f", 0, 3, 2);
        QCOMPARE(curveCount(&skewness), 4);
        QCOMPARE(skewness.d_crv2[1]->sample(0).y(), 6.0);
        QCOMPARE(skewness.d_crv2[1]->pen().style(), Qt::DashLine);
        QCOMPARE(skewness.d_crv2[1]->pen().color(), skewness.d_crv1[1]->pen().color());
    }

    void parameterChainFileNames()
    {
        QCOMPARE(chainFileName(1, 1), QString("Tessalyn_Norm_01.txt"));
        QCOMPARE(chainFileName(1, 10), QString("Tessalyn_Norm_10.txt"));
        QCOMPARE(chainFileName(0, 3), QString("Tessalyn_Skew_03.txt"));
    }

    void radialPlotOfThreeGrains()
    {
        ScratchWorkDir dir;
        dir.write(".tessalyndata.txt", "3\n100 10\n110 5\n120 10\n");
        Tessalyn_plotRadial plot(nullptr, "f");
        QCOMPARE(plot.meanage, 110.0);
        QCOMPARE(samplePoint(plot.d_crv1, 0), QPointF(0.1, -1));
        QCOMPARE(samplePoint(plot.d_crv1, 1), QPointF(0.2, 0));
        QCOMPARE(samplePoint(plot.d_crv1, 2), QPointF(0.1, 1));
        QCOMPARE(axisRange(&plot, QwtPlot::xBottom).second, 0.264);
        QCOMPARE(axisRange(&plot, QwtPlot::yLeft), qMakePair(-1.32, 1.32));
        QCOMPARE(plot.d_mrkr[0]->label().text(), QString("110.0"));
        QCOMPARE(plot.d_mrkr[1]->label().text(), QString("140.0")); // oldest age of the scale
        QCOMPARE(plot.d_mrkr[4]->label().text(), QString("80.0"));  // youngest
        // Both arcs end at height 1.2 on the lines of 140 and 80 Ma (x = 0.04).
        const QPointF top = samplePoint(plot.d_radialscale1, static_cast<int>(plot.d_radialscale1->dataSize()) - 1);
        QVERIFY(top.y() / top.x() <= 30.0 + 1e-9);
        QVERIFY(top.x() > 0.04 - 1e-3);
    }

    // At the window's least size the scale's values and the reference age lie
    // on the canvas, apart from each other and off the arcs and the grains;
    // the reference age and the arcs' end values always show.
    void radialTextsStandApartAtTheLeastSize_data()
    {
        QTest::addColumn<QString>("grains");
        // The example's two age groups, with the oldest grain's error long.
        QTest::newRow("two groups") << QString("8\n52.0 4.0\n118.0 9.0\n48.0 3.5\n49.5 4.2\n121.5 8.0\n"
                                               "48.0 3.0\n125.0 10.0\n51.0 4.1\n");
        QTest::newRow("three grains") << QString("3\n100 10\n110 5\n120 10\n");
        QTest::newRow("one precise grain among wide ones")
            << QString("5\n30 6\n31 0.5\n45 9\n60 12\n90 20\n");
    }

    void radialTextsStandApartAtTheLeastSize()
    {
        QFETCH(QString, grains);
        ScratchWorkDir dir;
        dir.write(".tessalyndata.txt", grains);
        Tessalyn_P window(nullptr, true, "/data/grains.txt", 1, 0, 0, 0);
        window.resize(window.minimumSize());
        window.show();
        QCoreApplication::processEvents();
        auto* plot = dynamic_cast<Tessalyn_plotRadial*>(window.plot());
        QVERIFY(plot);
        const QStringList faults = plotcheck::plotFaults(plot) + plotcheck::overlappingMarkerLabels(plot) +
                                   plotcheck::labelsOverData(plot) + plotcheck::labelsOverMarkerLines(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        for (int slot : {0, 1, 4})
            QVERIFY2(plot->d_mrkr[slot] && plot->d_mrkr[slot]->isVisible(), qPrintable(QString::number(slot)));
    }

    // The title, the axis titles, the tick values and the labels are all in
    // one sans-serif family.
    void radialTextsAreInOneSansFamily()
    {
        ScratchWorkDir dir;
        dir.write(".tessalyndata.txt", "3\n100 10\n110 5\n120 10\n");
        Tessalyn_P window(nullptr, true, "/data/grains.txt", 1, 0, 0, 0);
        auto* plot = dynamic_cast<Tessalyn_plotRadial*>(window.plot());
        QVERIFY(plot);
        const QStringList faults = plotcheck::mixedOrSerifFamilies(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void expectedAgesFromTheChainUsePopulationSpread()
    {
        ScratchWorkDir dir;
        // Two grains; the records with k = 2 put grain 0 at 10 and 30 Ma
        // (spread 10 with divisor n), the k = 3 record is not taken.
        dir.write("SampledAges.txt", "10 2\n50 4\nRescale\n2 0 100\n"
                                     "2 2 -1 1 1 1.0 0.1 0.5 \n4 3 -1 1 1 1.0 0.9 0.9 \n6 2 -1 1 1 1.0 0.3 0.5 \n"
                                     "END\n1.5 0.25\n");
        dir.write("Tessalyn_Norm_02.txt", "1 20 5 0.5\n2 50 5 0.5\nSummary\n2 2\n20 5 0.5\n50 5 0.5\n");
        Tessalyn_plotAges plot(nullptr, "f", 1, 2, 0);
        QCOMPARE(static_cast<int>(plot.d_crv3.size()), 2);
        const QwtPlotCurve* bar = plot.d_crv3[0];
        QVERIFY(qAbs(bar->sample(0).y() - 10.0) < 1e-4);
        QVERIFY(qAbs(bar->sample(1).y() - 30.0) < 1e-4);
        // Shown error: 2 / 2 x 1.5.
        QCOMPARE(plot.d_crv2[0]->sample(0).x(), 10.0 - 1.5);
        QCOMPARE(plot.d_mrk1->label().text(), QString("Normal : k = 2 Nsamples = 2"));
        QCOMPARE(plot.d_mrk2->label().text(), QString("Error scaling 1.5  0.25"));
        QCOMPARE(static_cast<int>(plot.d_crvcomp.size()), 6);
        QCOMPARE(plot.d_crvcomp[0]->pen().color(), QColor(Qt::red));
        QCOMPARE(plot.d_crvcomp[3]->pen().color(), QColor(Qt::green));
        // Both axes share one range, so the one-to-one line is the diagonal.
        QCOMPARE(axisRange(&plot, QwtPlot::xBottom), axisRange(&plot, QwtPlot::yLeft));
    }

    void expectedAgesAtTheGrainCapacity_data()
    {
        QTest::addColumn<int>("grains");
        // At the capacity the grain loop itself meets "Rescale"; one past it
        // the grains left over are passed over up to that line.
        QTest::newRow("at the capacity") << MaxResultGrains;
        QTest::newRow("one past the capacity") << MaxResultGrains + 1;
    }

    void expectedAgesAtTheGrainCapacity()
    {
        QFETCH(int, grains);
        ScratchWorkDir dir;
        QString text = QString("10 2\n").repeated(grains) + "Rescale\n2 0 100\n";
        for (const char* value : {" 0.1", " 0.3"})
            text += "2 2 -1 1 1 1.0" + QString(value).repeated(grains) + " \n";
        dir.write("SampledAges.txt", text + "END\n1.5 0.25\n");
        dir.write("Tessalyn_Norm_02.txt", "1 20 5 0.5\nSummary\n1\n20 5 0.5\n");
        AgesModel model;
        QVERIFY(readAgesModel(1, 2, 0, model));
        QCOMPARE(static_cast<int>(model.sampled.size()), MaxResultGrains);
        QCOMPARE(model.samples, 2);
        QVERIFY(qAbs(model.sampled.front() - 20.0) < 1e-4);
        QVERIFY(qAbs(model.sampled.back() - 20.0) < 1e-4);
        QCOMPARE(model.meanErrorScale, 1.5);
        QCOMPARE(model.errorScaleSd, 0.25);
    }

    void classificationCurvesFollowTheSampledAges()
    {
        ScratchWorkDir dir;
        dir.write("TESSALYN_MAP", "2 -1 -2\nstuff\nCluster Observed\n10 0.9 0.1 \n20 0.6 0.4 \n30 0.2 0.8 \n"
                                  "Cluster Inferred\n12 0.9 0.1 \n35 0.6 0.4 \n28 0.2 0.8 \nEND\n");
        Tessalyn_plotClass plot(nullptr, "f", 0, 0, 0);
        QCOMPARE(static_cast<int>(plot.d_crv1.size()), 2);
        const QwtPlotCurve* first = plot.d_crv1[0];
        QCOMPARE(samplePoint(first, 0), QPointF(12, 0.9));
        QCOMPARE(samplePoint(first, 1), QPointF(28, 0.2));
        QCOMPARE(samplePoint(first, 2), QPointF(35, 0.6));
        QCOMPARE(plot.d_mrk1->label().text(), QString("Max. Posterior Skew"));
        QCOMPARE(axisRange(&plot, QwtPlot::yLeft), qMakePair(0.1, 1.1 * 0.9));
    }

    void classificationOfAnUnmonitoredKIsEmpty()
    {
        ScratchWorkDir dir;
        dir.copyFixtures("normal");
        QFile::remove(dir.path("Axis.txt"));
        Tessalyn_plotClass plot(nullptr, "f", 1, 2, 0);
        QCOMPARE(plot.itemList().size(), 0);
        QVERIFY(!dir.exists("Axis.txt"));
    }

    void modelWithMoreComponentsThanTheTablesHold()
    {
        ScratchWorkDir dir;
        // 60 components: the plots keep the first 50 and read no further.
        QString model = "60 -1 -2\n";
        for (int j = 1; j <= 60; ++j)
            model += QString("%1 %2 1 0.01\n").arg(j).arg(10 * j);
        model += "0 0\nAlpha\n1\nSampled data\n100 101 1 1\nIndividual Densities\n100 0.1\nDensity\n100 0.1\n"
                 "Cluster Observed\n101" + QString(" 0.01").repeated(60) + " \nCluster Inferred\n100" +
                 QString(" 0.01").repeated(60) + " \nEND\n";
        dir.write("TESSALYN_LL", model);
        Tessalyn_plotClass classes(nullptr, "f", 1, -1, 0);
        QCOMPARE(static_cast<int>(classes.d_crv1.size()), 50);
        QVERIFY(classes.d_crv1[49]->symbol() == nullptr); // no symbol from the 29th on
        QVERIFY(classes.d_crv1[27]->symbol() != nullptr);
        Tessalyn_plotDist dist(nullptr, "f", 1, 0, -1, 0);
        QCOMPARE(static_cast<int>(dist.d_crv1.size()), 150);
        QCOMPARE(dist.d_crv1[6]->pen().color(), QColor(Qt::red)); // colours repeat after six
        Tessalyn_plotAges ages(nullptr, "f", 1, -1, 0);
        QCOMPARE(static_cast<int>(ages.d_crvcomp.size()), 150);
    }

    // A maximum-likelihood model whose components are far narrower than the
    // density grid's spacing leaves every grid value 0. The histogram of the
    // observed ages then shows each bin's share of the grains per grid step,
    // the density's unit, and the left axis, the proportions and the model
    // label stand on that scale instead of collapsing onto the zero line.
    void collapsedModelKeepsTheHistogramAndItsScale_data()
    {
        QTest::addColumn<int>("components");
        QTest::newRow("Model Joint Distribution") << 0;
        QTest::newRow("Individual Component Distributions") << 1;
    }

    void collapsedModelKeepsTheHistogramAndItsScale()
    {
        QFETCH(int, components);
        ScratchWorkDir dir;
        // Four grains: three at 50 Ma, one at 120 Ma; the grid runs from 40
        // to 130 Ma in steps of 1 Ma (91 points) and holds no density.
        QString model = "2 -1 -2\n1 50.0 0.005 0.75\n2 120.0 0.01 0.25\n0 0\nAlpha\n1\nSampled data\n"
                        "50 50 2 2\n50 50 2 2\n50 50 2 2\n120 120 5 5\nIndividual Densities\n";
        for (int a = 40; a <= 130; ++a)
            model += QString("%1 0.000000 0.000000\n").arg(a);
        model += "Density\n";
        for (int a = 40; a <= 130; ++a)
            model += QString("%1 0.000000\n").arg(a);
        model += "Cluster Observed\n50 1 0 \nCluster Inferred\n50 1 0 \nEND\n";
        dir.write("TESSALYN_LL", model);
        Tessalyn_plotDist plot(nullptr, "f", 1, components, -1, 0);
        // dx = (120 - 50) / 19; the tallest bin holds 3 of 4 grains: its share
        // per 1 Ma grid step is 3 / 4 x 1 / dx.
        const double dx = 70.0 / 19.0, tallest = 0.75 / dx;
        double highest = 0.0;
        for (size_t i = 0; i < plot.d_crvh->dataSize(); ++i)
            highest = std::max(highest, plot.d_crvh->sample(i).y());
        QVERIFY2(qAbs(highest - tallest) < 1e-9, qPrintable(QString::number(highest)));
        QVERIFY(qAbs(axisRange(&plot, QwtPlot::yLeft).second - 1.1 * tallest) < 1e-9);
        // The largest proportion stands at the height of the tallest bar.
        QVERIFY(qAbs(axisRange(&plot, QwtPlot::yRight).second - 0.75 * 1.1) < 1e-9);
        QVERIFY(plot.d_mrk1->yValue() > 0.0);
        QCOMPARE(plot.d_mrk1->label().text(), QString("Max. Likelihood Normal"));
    }

    void densityLimitsFromTheChainAreOrderStatistics()
    {
        ScratchWorkDir dir;
        // 40 samples of one component whose central values are 1..40 in a
        // scrambled order: limits at positions 1 and 39 of the sorted list.
        QString chain;
        for (int s = 0; s < 40; ++s)
            chain += QString("1 %1 2 1\n").arg((s * 17) % 40 + 1);
        chain += "Summary\n1 40\n20.5 2 1\nAlpha\n1 0\nSampled data\n20 21 1 1\nIndividual Densities\n"
                 "10 0.01\n30 0.02\nDensity\n10 0.01\n30 0.02\nCluster Observed\n";
        dir.write("Tessalyn_Norm_01.txt", chain);
        Tessalyn_plotDist plot(nullptr, "f", 1, 0, 1, 0);
        QCOMPARE(static_cast<int>(plot.d_crv1.size()), 3);
        QCOMPARE(plot.d_crv1[0]->sample(0).x(), 20.5);
        QCOMPARE(plot.d_crv1[1]->sample(0).x(), 2.0);
        QCOMPARE(plot.d_crv1[2]->sample(0).x(), 40.0);
        QCOMPARE(plot.d_crv1[1]->yAxis(), int(QwtPlot::yRight));
        QVERIFY(plot.d_crv[1] == nullptr); // no band without the monitored file
    }

    void credibleLimitsAreOrderStatistics_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // Values 1..S: positions floor(0.025 S) and floor(0.975 S) from 0.
        QTest::newRow("S 1") << 1 << 1.0 << 1.0;
        QTest::newRow("S 39") << 39 << 1.0 << 39.0;
        QTest::newRow("S 40") << 40 << 2.0 << 40.0;
        QTest::newRow("S 200") << 200 << 6.0 << 196.0;
    }

    void credibleLimitsAreOrderStatistics()
    {
        QFETCH(int, count);
        QFETCH(double, lower);
        QFETCH(double, upper);
        std::vector<double> values;
        for (int i = count; i >= 1; --i)
            values.push_back(i);
        double lo = -1, hi = -1;
        QVERIFY(credibleLimits(values, lo, hi));
        QCOMPARE(lo, lower);
        QCOMPARE(hi, upper);
    }

    void credibleLimitsOfNoSample()
    {
        std::vector<double> none;
        double lo = -1, hi = -1;
        QVERIFY(!credibleLimits(none, lo, hi));
        QCOMPARE(lo, 0.0);
        QCOMPARE(hi, 0.0);
    }
};

QTEST_MAIN(ResultsPlotsTest)
#include "test_results_plots.moc"
