// The history density image and its colour maps: the grid written by the
// sampler (text and binary forms of the same run), small grids in the
// writer's layout for the edge cases, and the ramps' colours.

#include <QtTest>

#include <cerrno>

#include "../common/system_error_text.h"

#include "scripted_prompts.h"
#include "test_plot_tt_support.h"
#include "zovez_plottt_density.h"

#include <cmath>
#include <qwt_matrix_raster_data.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

class PlotTtDensityTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    void useRun1SummaryAndPrior()
    {
        QVERIFY(copyFixture("run1/CorvaneSummary.txt", dir(), "CorvaneSummary.txt"));
        QVERIFY(copyFixture("run1/MTdata.txt", dir(), "MTdata.txt"));
    }

    void useRun1(bool binary)
    {
        useRun1SummaryAndPrior();
        QVERIFY(copyFixture(binary ? "run1/MCMC_tto_fix.bin" : "run1/MCMC_tto_fix.txt", dir(), "MCMC_tto_fix.txt"));
        BinaryOutput = binary;
    }

    // A small grid with the summary and prior of run1 (whose sample is 0).
    void useGrid(const QString& grid)
    {
        useRun1SummaryAndPrior();
        writeText(dir() + "/MCMC_tto_fix.txt", grid);
    }

    static QRgb rgbAt(const QwtColorMap& map, double min, double max, double value)
    {
        return map.rgb(QwtInterval(min, max), value) | 0xff000000u;
    }

private slots:
    void init() { QVERIFY(startEmptyRun(m_dir)); }

    void samplerGrid_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("text") << false;
        QTest::newRow("binary") << true;
    }

    void samplerGrid()
    {
        QFETCH(bool, binary);
        useRun1(binary);
        QSpectrogramPlot plot(nullptr, "run1 sample 0", 0);
        // Header "83 160 1.000000 9": 83 columns of 1 Ma, 160 cells from -9 C.
        QCOMPARE(plot.nx, 83);
        QCOMPARE(plot.ny, 160);
        QCOMPARE(plot.iav_scale, 1.0);
        QVERIFY(plot.Astore);
        double column0 = 0;
        for (int k = 0; k < plot.ny; ++k)
            column0 += plot.Astore[0][k];
        QVERIFY(qFuzzyCompare(column0, 1.0)); // every kept history is somewhere at present
        QCOMPARE(plot.Astore[plot.nx][0], 0.0);
        QCOMPARE(plot.Astore[0][plot.ny], 0.0);
        QCOMPARE(plot.amin1, 0.0);
        QVERIFY(plot.amax1 > 0.0 && plot.amax1 <= 1.0);

        QCOMPARE(axisEnds(plot, QwtPlot::xBottom), qMakePair(83.0, 0.0));
        QCOMPARE(axisEnds(plot, QwtPlot::yLeft), qMakePair(151.0, -9.0));
        QVERIFY(plot.m_spectrogram && plot.m_spectrogram->plot() == &plot);
        const QwtInterval x = plot.m_spectrogram->data()->interval(Qt::XAxis);
        const QwtInterval y = plot.m_spectrogram->data()->interval(Qt::YAxis);
        const QwtInterval z = plot.m_spectrogram->data()->interval(Qt::ZAxis);
        QCOMPARE(x.maxValue(), 83.0);
        QCOMPARE(y.minValue(), -9.0);
        QCOMPARE(y.maxValue(), 151.0);
        QCOMPARE(z.maxValue(), 0.75 * plot.amax1);
        QCOMPARE(plot.m_DataRange.maxValue(), 0.75 * plot.amax1);
        // The first cell of a column lies at -9 .. -8 C.
        QCOMPARE(plot.m_spectrogram->data()->value(0.5, -8.5), plot.Astore[0][0]);

        // Curves: three models of 3, 3 and 84 points, the smoothed mode and
        // the two bounds; the prior's two boxes and present-day bar; the
        // stratigraphic box of the maximum-likelihood block.
        QCOMPARE(int(plot.d_crv1->dataSize()), 3);
        QCOMPARE(int(plot.d_crv2->dataSize()), 3);
        QCOMPARE(int(plot.d_crv3->dataSize()), 84);
        QCOMPARE(int(plot.d_crv8->dataSize()), 84);
        QCOMPARE(int(plot.d_crv4->dataSize()), 84);
        QCOMPARE(plot.d_crv3->title().text(), QString("Expected Model"));
        QCOMPARE(plot.d_crv8->pen().color(), QColor(Qt::white));
        QVERIFY(!plot.d_crv4->testItemAttribute(QwtPlotItem::Legend));
        QCOMPARE(plot.d_box.size(), 3);
        QCOMPARE(plot.d_box.at(0)->pen().color(), QColor(Qt::red));
        QCOMPARE(plot.d_box.at(1)->pen().color(), QColor(Qt::black));
        QCOMPARE(int(plot.d_box.at(2)->dataSize()), 2);
        QVERIFY(plot.s_box);
        QCOMPARE(plot.s_box->pen().color(), QColor(Qt::green));
        QCOMPARE(attachedCurves(plot), 10);
        QVERIFY(plot.m_spectrogram->z() < plot.d_crv1->z());

        QCOMPARE(plot.axisTitle(QwtPlot::yRight).text(), QString("Relative Probability"));
        QVERIFY(plot.axisEnabled(QwtPlot::yRight));
        QVERIFY(!plot.axisScaleDraw(QwtPlot::yRight)->hasComponent(QwtAbstractScaleDraw::Labels));
        QVERIFY(plot.axisWidget(QwtPlot::yRight)->isColorBarEnabled());

        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 3);
        QCOMPARE(axis.at(0).section('|', 0, 2), QString("0|83|0"));
        QCOMPARE(axis.at(1).section('|', 0, 2), QString("2|151|0"));
        QCOMPARE(axis.at(2).section('|', 0, 2),
                 QString("3|%1|%2").arg(QString::number(plot.amin1)).arg(QString::number(plot.amax1, 'g', 6)));
    }

    void textAndBinaryGridsAgree()
    {
        useRun1(false);
        QSpectrogramPlot text(nullptr, "t", 0);
        useRun1(true);
        MYLITTLEENDIAN = 1;
        QSpectrogramPlot binary(nullptr, "b", 0);
        QCOMPARE(binary.nx, text.nx);
        for (int c = 0; c < text.nx; ++c)
            for (int k = 0; k < text.ny; ++k)
                QCOMPARE(binary.Astore[c][k], text.Astore[c][k]);
    }

    void smallGrids_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("sample");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("value");
        // Header of two fields: 1 Ma columns, no cells below 0 C.
        QTest::newRow("two-field header") << "Sample 0 Elevation 0\n2 3\n1 3 0 4\n2 2 0 4\n0 0 0 0\n" << 0 << 1.0
                                          << 0.0 << 0.25;
        // Three cells below 0 C; the second sample's record.
        QTest::newRow("offset cells") << "Sample 0 Elevation 10\n1 2 5.0 0\n1 1 2\n0 0 0\n"
                                         "Sample 1 Elevation 0\n2 4 2.5 3\n4 0 0 0 4\n0 4 0 0 4\n0 0 0 0 0\n"
                                      << 1 << 2.5 << -3.0 << 1.0;
    }

    void smallGrids()
    {
        QFETCH(QString, grid);
        QFETCH(int, sample);
        QFETCH(double, width);
        QFETCH(double, bottom);
        QFETCH(double, value);
        useGrid(grid);
        QSpectrogramPlot plot(nullptr, "small", sample);
        QCOMPARE(plot.nx, 2);
        QCOMPARE(plot.iav_scale, width);
        QCOMPARE(plot.m_spectrogram->data()->interval(Qt::YAxis).minValue(), bottom);
        QCOMPARE(plot.m_spectrogram->data()->interval(Qt::XAxis).maxValue(), 2 * width);
        QCOMPARE(plot.Astore[0][0], value);
        QCOMPARE(plot.m_spectrogram->data()->value(0.5 * width, bottom + 0.5), value);
    }

    void badGridsLeaveAnEmptyPlot_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("no record of the sample") << "Sample 4 Elevation 0\n1 1\n1 1\n0 0\n";
        QTest::newRow("short row") << "Sample 0 Elevation 0\n2 3\n1 3 4\n";
        QTest::newRow("ends in the grid") << "Sample 0 Elevation 0\n2 3\n1 3 0 4\n";
        QTest::newRow("no cells") << "Sample 0 Elevation 0\n2 0\n0\n0\n";
        QTest::newRow("huge grid") << "Sample 0 Elevation 0\n2000000000 2000000000\n";
        QTest::newRow("empty file") << "";
    }

    void badGridsLeaveAnEmptyPlot()
    {
        QFETCH(QString, grid);
        useGrid(grid);
        QSpectrogramPlot plot(nullptr, "bad", 0);
        QVERIFY(!plot.m_spectrogram);
        QVERIFY(!plot.Astore);
        QCOMPARE(attachedCurves(plot), 0);
        QVERIFY(!QFile::exists(dir() + "/Axis.txt"));
    }

    void badBinaryGrids_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("corruptMarker");
        QTest::newRow("truncated") << 5000 << false;
        QTest::newRow("no record marker") << 0 << true;
    }

    void badBinaryGrids()
    {
        QFETCH(int, cut);
        QFETCH(bool, corruptMarker);
        useRun1(true);
        QFile file(fixturePath("run1/MCMC_tto_fix.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        if (cut)
            bytes.truncate(cut);
        if (corruptMarker)
            bytes[0] = 7;
        QFile out(dir() + "/MCMC_tto_fix.txt");
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        QSpectrogramPlot plot(nullptr, "bad", 0);
        QVERIFY(!plot.m_spectrogram);
        QVERIFY(!plot.Astore);
    }

    void missingInputs()
    {
        {
            QSpectrogramPlot noGrid(nullptr, "none", 0);
            QVERIFY(!noGrid.Astore);
            QCOMPARE(attachedCurves(noGrid), 0);
        }
        // No summary: axes and titles, no curves and no image.
        useRun1(false);
        QFile::remove(dir() + "/CorvaneSummary.txt");
        {
            QSpectrogramPlot noSummary(nullptr, "no summary", 0);
            QVERIFY(noSummary.Astore);
            QCOMPARE(attachedCurves(noSummary), 0);
            QVERIFY(!noSummary.m_spectrogram);
            QCOMPARE(noSummary.axisTitle(QwtPlot::xBottom).text(), QString("Time (Ma)"));
        }
    }

    // The user hears of a prior file that is missing or unreadable. Without
    // it the image is complete, only without its prior boxes; an unreadable
    // one ends the image after the model curves.
    void priorFileProblemsAreTold_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("missing: drawn without the boxes") << false;
        QTest::newRow("unreadable: ends after the models") << true;
    }

    void priorFileProblemsAreTold()
    {
        QFETCH(bool, unreadable);
        useRun1(false);
        QFile::remove(dir() + "/MTdata.txt");
        if (unreadable)
            QDir().mkpath(dir() + "/MTdata.txt"); // exists, cannot be opened as a file
        ScriptedPrompts user;
        user.answerWarning();
        QSpectrogramPlot plot(nullptr, "prior", 0);
        QCOMPARE(user.count("warning"), 1);
        QCOMPARE(user.asked[0].title, QString("Corvane"));
        const QString expected = "Cannot Open Previous Parameters file " + dir() + "/MTdata.txt:\n" +
                                 (unreadable ? QString() : systemErrorText(ENOENT) + ".");
        QVERIFY2(user.asked[0].text.startsWith(expected), qPrintable(user.asked[0].text));
        QVERIFY(plot.d_box.isEmpty());
        QVERIFY(plot.d_crv3 && plot.d_crv3->plot() == &plot); // the models drawn so far stay
        if (unreadable) {
            QCOMPARE(attachedCurves(plot), 6);
            QVERIFY(!plot.m_spectrogram);
            QVERIFY(!QFile::exists(dir() + "/Axis.txt"));
            return;
        }
        // Complete: the stratigraphic box, the image with its colour bar, the
        // axis-scale file.
        QCOMPARE(attachedCurves(plot), 7);
        QVERIFY(plot.s_box);
        QVERIFY(plot.m_spectrogram && plot.m_spectrogram->plot() == &plot);
        QVERIFY(plot.axisWidget(QwtPlot::yRight)->isColorBarEnabled());
        QCOMPARE(readLines(dir() + "/Axis.txt").size(), 3);
        QCOMPARE(plot.m_spectrogram->data()->value(0.5, -8.5), plot.Astore[0][0]);
    }

    // Box colours by position: "r" red, "b" black; the bar takes the colour
    // the last box left.
    void priorOverlay_data()
    {
        QTest::addColumn<QString>("prior");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<bool>("bar");
        QTest::newRow("general box, a constraint, a bar") << "3\n100 50 80 60\n40 5 60 10\n10 -2\n" << "rb" << true;
        QTest::newRow("first box with a negative range") << "2\n100 50 80 -60\n10 5\n" << "b" << false;
        QTest::newRow("drawn history points") << "4\n0 10\n50 90 0\n100 20\n20 30\n" << "rbb" << false;
        QTest::newRow("file ends early") << "5\n100 50 80 60\n" << "r" << false;
    }

    void priorOverlay()
    {
        QFETCH(QString, prior);
        QFETCH(QString, colours);
        QFETCH(bool, bar);
        useRun1(false);
        writeText(dir() + "/MTdata.txt", prior);
        QSpectrogramPlot plot(nullptr, "prior", 0);
        QCOMPARE(plot.d_box.size(), colours.size() + (bar ? 1 : 0));
        for (int i = 0; i < plot.d_box.size(); ++i) {
            const QChar c = colours.at(std::min(i, int(colours.size()) - 1));
            QCOMPARE(plot.d_box.at(i)->pen().color(), QColor(c == 'r' ? Qt::red : Qt::black));
        }
        // The first box as a closed rectangle, half-widths by magnitude.
        const QwtPlotCurve* first = plot.d_box.at(0);
        const QStringList w = prior.split('\n').value(1).split(' ');
        const bool box = w.size() > 3;
        const double t = w[0].toDouble(), tw = box ? std::fabs(w[1].toDouble()) : 0.0;
        const double T = w[box ? 2 : 1].toDouble(), Tw = box ? std::fabs(w[3].toDouble()) : 0.0;
        QCOMPARE(int(first->dataSize()), 5);
        QCOMPARE(first->sample(0), QPointF(t + tw, T + Tw));
        QCOMPARE(first->sample(2), QPointF(t - tw, T - Tw));
        QCOMPARE(first->sample(4), first->sample(0));
        if (bar) {
            QCOMPARE(plot.d_box.last()->sample(0), QPointF(0, 12));
            QCOMPARE(plot.d_box.last()->sample(1), QPointF(0, 8));
        }
        QVERIFY(plot.m_spectrogram);
    }

    void unreadableGridWarns()
    {
        QDir().mkpath(dir() + "/MCMC_tto_fix.txt");
        ScriptedPrompts user;
        user.answerWarning();
        QSpectrogramPlot plot(nullptr, "x", 0);
        const AskedQuestion* box = user.last("warning");
        QVERIFY(box);
        const QString title = box->title, text = box->text;
        QCOMPARE(title, QString("Corvane"));
        QVERIFY(text.startsWith("Cannot Open Previous Parameters file " + dir() + "/MCMC_tto_fix.txt:\n"));
        QVERIFY(!plot.Astore);
    }

    void fixedRangesAndDirections_data()
    {
        QTest::addColumn<int>("autoplot");
        QTest::addColumn<int>("tscale");
        QTest::addColumn<int>("timescale");
        QTest::addColumn<double>("left0");
        QTest::addColumn<double>("left1");
        QTest::addColumn<double>("bottom0");
        QTest::addColumn<double>("bottom1");
        QTest::addColumn<QString>("axisLine0");
        QTest::newRow("fixed ranges") << 1 << 1 << 1 << 150.0 << 0.0 << 100.0 << 0.0 << "0|100|0";
        QTest::newRow("cold at the bottom") << 0 << 2 << 1 << -9.0 << 151.0 << 83.0 << 0.0 << "0|83|0";
        QTest::newRow("present on the left") << 0 << 1 << -1 << 151.0 << -9.0 << 0.0 << 83.0 << "0|0|83";
    }

    void fixedRangesAndDirections()
    {
        QFETCH(int, autoplot);
        QFETCH(int, tscale);
        QFETCH(int, timescale);
        QFETCH(double, left0);
        QFETCH(double, left1);
        QFETCH(double, bottom0);
        QFETCH(double, bottom1);
        QFETCH(QString, axisLine0);
        useRun1(false);
        MYAUTOPLOT = autoplot;
        PlotTimeMin = PlotTempMin = 0;
        PlotTimeMax = 100;
        PlotTempMax = 150;
        PlotTscale = tscale;
        Plottimescale = timescale;
        QSpectrogramPlot plot(nullptr, "ranges", 0);
        QCOMPARE(axisEnds(plot, QwtPlot::yLeft), qMakePair(left0, left1));
        QCOMPARE(axisEnds(plot, QwtPlot::xBottom), qMakePair(bottom0, bottom1));
        // The raster keeps the grid's own extent.
        QCOMPARE(plot.m_spectrogram->data()->interval(Qt::XAxis).maxValue(), 83.0);
        QCOMPARE(readLines(dir() + "/Axis.txt").value(0).section('|', 0, 2), axisLine0);
    }

    void rangeHelpers_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<bool>("time");
        QTest::addColumn<double>("first");
        QTest::newRow("time, past left") << 1 << true << 100.0;
        QTest::newRow("time, past right") << -1 << true << 0.0;
        QTest::newRow("temperature, hot at the bottom") << 1 << false << 150.0;
        QTest::newRow("temperature, 2 does not reverse") << 2 << false << 0.0;
    }

    void rangeHelpers()
    {
        QFETCH(int, setting);
        QFETCH(bool, time);
        QFETCH(double, first);
        QSpectrogramPlot plot(nullptr, "helpers", 0);
        if (time) {
            Plottimescale = setting;
            plot.setRangeX(100, 0);
            plot.updateAxes();
            QCOMPARE(axisEnds(plot, QwtPlot::xBottom).first, first);
        } else {
            PlotTscale = setting;
            plot.setRangeY(150, 0);
            plot.updateAxes();
            QCOMPARE(axisEnds(plot, QwtPlot::yLeft).first, first);
        }
    }

    void rampColours()
    {
        useRun1(false);
        QSpectrogramPlot plot(nullptr, "ramps", 0);
        QCOMPARE(plot.m_colormapID, QSpectrogramPlot::standard);
        const QwtColorMap* standard = plot.m_spectrogram->colorMap();
        QCOMPARE(rgbAt(*standard, 0, 0.5, 0.5), QColor(Qt::red).rgb());
        QCOMPARE(rgbAt(*standard, 0, 0.5, 0.9), QColor(Qt::red).rgb());
        QCOMPARE(rgbAt(*standard, 0, 0.5, 0.0), QColor(Qt::white).rgb());
        QCOMPARE(rgbAt(*standard, 0, 0.5, 0.25), QColor(Qt::yellow).rgb());

        const ColorMap jet;
        QCOMPARE(rgbAt(jet, 0, 1, 0), QColor(0, 0, 189).rgb());
        QCOMPARE(rgbAt(jet, 0, 1, 1), QColor(189, 0, 0).rgb());
        QCOMPARE(rgbAt(jet, 0, 1, 9.0 / 13), QColor(255, 255, 0).rgb());
        // The colour bar shows the jet ramp over the data range.
        const QwtColorMap* bar = plot.axisWidget(QwtPlot::yRight)->colorMap();
        QCOMPARE(rgbAt(*bar, 0, 1, 0), QColor(0, 0, 189).rgb());
        QCOMPARE(plot.axisWidget(QwtPlot::yRight)->colorBarInterval().maxValue(), plot.m_DataRange.maxValue());

        plot.setColorMap(QSpectrogramPlot::gray);
        QCOMPARE(rgbAt(*plot.m_spectrogram->colorMap(), 0, 1, 0), QColor(Qt::black).rgb());
        QCOMPARE(rgbAt(*plot.m_spectrogram->colorMap(), 0, 1, 1), QColor(Qt::white).rgb());
        // An unknown choice keeps the ramp the image has.
        plot.setColorMap(static_cast<QSpectrogramPlot::colormap>(3));
        QCOMPARE(rgbAt(*plot.m_spectrogram->colorMap(), 0, 1, 1), QColor(Qt::white).rgb());
        plot.setDataRange(0.1, 0.2);
        plot.initColorBar();
        plot.updateAxes();
        QCOMPARE(axisEnds(plot, QwtPlot::yRight), qMakePair(0.1, 0.2));
    }

    void releasedTableIsNotReleasedTwice()
    {
        useRun1(false);
        auto* plot = new QSpectrogramPlot(nullptr, "release", 0);
        plot->releaseAstore();
        QVERIFY(!plot->Astore);
        delete plot;
    }
};

QTEST_MAIN(PlotTtDensityTest)
#include "test_plot_tt_density.moc"
