// The results window: plot codes, tool bar, and the status-bar read-out.

#include <QtTest>

#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>

#include "plot_text_check.h"
#include "scripted_prompts.h"
#include "test_zovez_p_support.h"

namespace {
const QString kHint = "Cursor Position: Click mouse button in plot region";
}

class ZovezPTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_run;
    // The prediction plots find no prediction summaries in the run outputs
    // and say so once each; the answerer takes those messages.
    std::unique_ptr<ScriptedPrompts> m_user;

private slots:
    // The windows' plots read a real run's outputs (the history plots put up
    // no warning); the sheets' plots read and write their hand-off and axis
    // files in the same scratch directory.
    void init()
    {
        resetWindowGlobals();
        m_user.reset(new ScriptedPrompts);
        m_user->acceptUnscriptedMessages = true;
        QVERIFY(useRunOutputs(m_run.path()));
    }
    void cleanup() { m_user.reset(); }

    void constructionByPlotCode_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("chain");
        QTest::addColumn<int>("plotId");
        QTest::addColumn<int>("plotOsl");
        QTest::addColumn<int>("plot43He");
        QTest::addColumn<bool>("hier");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<QString>("status");

        QTest::newRow("drawing") << 0 << 1 << 1 << 0 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("chain") << 1 << 0 << 100 << 1 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("histories") << 2 << -1 << 1 << 2 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("profile") << 3 << 0 << 2 << 3 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("obs v pred") << -3 << 0 << 2 << -3 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("OSL v elevation") << -30 << 0 << 2 << -3 << 2 << 0 << false << false << true << kHint;
        QTest::newRow("length histogram") << 4 << 0 << 0 << 4 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("4He/3He") << -4 << 0 << 0 << 4 << 0 << 1 << false << false << true << kHint;
        QTest::newRow("40Ar/39Ar") << -40 << 0 << 0 << 4 << 0 << 2 << false << false << true << kHint;
        QTest::newRow("age profile") << -400 << 0 << 0 << 4 << 0 << 3 << false << false << true << kHint;
        QTest::newRow("OSL v time") << -4000 << 0 << 0 << 4 << 1 << 0 << false << false << true << kHint;
        QTest::newRow("density") << 5 << 101 << 0 << 5 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("offsets") << 6 << 1 << 1 << 6 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("offset histogram") << 7 << 0 << 0 << 7 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("kinetic monitor") << 8 << -1 << 0 << 8 << 0 << 0 << false << true << false << QString();
        QTest::newRow("kinetic alias") << -8 << -1 << 0 << 8 << 0 << 0 << false << true << false << QString();
        QTest::newRow("He monitor") << 9 << -1 << 0 << 9 << 0 << 0 << false << true << false << QString();
        QTest::newRow("hierarchical") << -9 << -1 << 0 << 9 << 0 << 0 << true << true << false << QString();
        QTest::newRow("predepositional") << 10 << -1 << 0 << 10 << 0 << 0 << false << true << false << QString();
        QTest::newRow("radial") << -1 << -1 << -1 << 11 << 0 << 0 << false << false << true << kHint;
        QTest::newRow("age-comp") << -1 << -1 << -2 << 12 << 0 << 0 << false << false << true << QString();
        QTest::newRow("length-comp") << -1 << -1 << -3 << 13 << 0 << 0 << false << false << true << QString();
    }

    void constructionByPlotCode()
    {
        QFETCH(int, plotit);
        QFETCH(int, single);
        QFETCH(int, chain);
        QFETCH(int, plotId);
        QFETCH(int, plotOsl);
        QFETCH(int, plot43He);
        QFETCH(bool, hier);
        QFETCH(bool, monitor);
        QFETCH(bool, picker);
        QFETCH(QString, status);

        ZOVEZ_P window(nullptr, "run7", plotit, single, chain);
        QCOMPARE(window.PlotiD, plotId);
        QCOMPARE(window.PlotiD1, plotit);
        QCOMPARE(window.plotOSL, plotOsl);
        QCOMPARE(window.plot43He, plot43He);
        QCOMPARE(window.plotHier, hier);
        QCOMPARE(window.MyFileName, QString("run7"));
        QCOMPARE(window.mySingle, single);
        QCOMPARE(window.myCHAIN, chain);
        // Titled by what it holds: its kind, or the run it shows.
        QVERIFY2(window.windowTitle().contains("run7"), qPrintable(window.windowTitle()));
        if (monitor) {
            QVERIFY(window.shownMonitor());
            QVERIFY(!window.shownPlot());
            const auto* scroll = qobject_cast<QScrollArea*>(window.centralWidget());
            QVERIFY(scroll && scroll->widget() == window.shownMonitor());
        } else {
            QwtPlot* plot = window.shownPlot();
            QVERIFY(plot);
            QCOMPARE(window.centralWidget(), static_cast<QWidget*>(plot));
            // A placeholder names its kind above the name; a plot of the run
            // shows the name in its own title; the step-heating plot of a run
            // without such data stays untitled.
            if (plotit != -4)
                QVERIFY(plot->title().text().contains("run7"));
            QCOMPARE(plot->contentsMargins(), QMargins(45, 45, 45, 45));
        }
        QCOMPARE(window.findChildren<QwtPlotPicker*>().size(), picker ? 1 : 0);
        QCOMPARE(window.statusBar()->currentMessage(), status);
        QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
    }

    // Each plot window, at the size the main window gives it, shows its
    // plots' titles, axis titles and tick labels whole and apart.
    void plotTextShowsWhole_data() { constructionByPlotCode_data(); }
    void plotTextShowsWhole()
    {
        QFETCH(int, plotit);
        QFETCH(int, single);
        QFETCH(int, chain);
        ZOVEZ_P window(nullptr, "run7", plotit, single, chain);
        window.resize(600, 500);
        window.show();
        QCoreApplication::processEvents();
        const QStringList faults = plotcheck::windowPlotFaults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Only the member of the passed code holds a plot: the aliases of code 4
    // host their own plot, never the length histogram.
    void aliasesFillOnlyTheirOwnMember()
    {
        ZOVEZ_P osl(nullptr, "r", -4000, 0, 0);
        QVERIFY(osl.d_plotPredvObsOSL);
        QVERIFY(!osl.d_plotPredHist);
        ZOVEZ_P profile(nullptr, "r", -400, 0, 0);
        QVERIFY(profile.d_plotProfile);
        QVERIFY(!profile.d_plotPredHist);
        ZOVEZ_P oslElevation(nullptr, "r", -30, 0, 0);
        QVERIFY(oslElevation.d_plotPredvObsOSLv);
        QVERIFY(!oslElevation.d_plotPredvObs);
        ZOVEZ_P hier(nullptr, "r", -9, -1, 0);
        QVERIFY(hier.MyPlotWidgetHier);
        QVERIFY(!hier.MyPlotWidgetHe);
    }

    // A code outside the table builds an empty window: a titled placeholder,
    // no picker, no read-out, and nothing for printing or export to find.
    void unknownCodeBuildsAnEmptyWindow()
    {
        ZOVEZ_P window(nullptr, "r", 42, 0, 0);
        QVERIFY(window.centralWidget());
        QVERIFY(!window.shownPlot());
        QVERIFY(!window.shownMonitor());
        QVERIFY(window.findChildren<QwtPlotPicker*>().isEmpty());
        QVERIFY(window.statusBar()->currentMessage().isEmpty());
        QVERIFY(window.readoutText(QPoint(10, 10)).isEmpty());
        QVERIFY(window.writeShownPlot(QDir::temp().filePath("never_written.pdf")).isEmpty());
        QVERIFY(!QFile::exists(QDir::temp().filePath("never_written.pdf")));
        ZOVEZ_P sheet(nullptr, "r", -1, -1, -7);
        QCOMPARE(sheet.PlotiD, -1);
        QVERIFY(!sheet.shownPlot());
    }

    // The composition plots pick rectangles: released rectangles go to the
    // grouping of grains.
    void compositionPlotsDragRectangles()
    {
        ZOVEZ_P window(nullptr, "sheet", -1, -1, -2);
        auto* picker = window.findChild<QwtPlotPicker*>();
        QVERIFY(picker);
        QCOMPARE(picker->rubberBand(), QwtPicker::RectRubberBand);
        QCOMPARE(picker->rubberBandPen().color(), QColor(Qt::black));
        ZOVEZ_P radial(nullptr, "sheet", -1, -1, -1);
        QCOMPARE(radial.findChild<QwtPlotPicker*>()->rubberBandPen().color(), QColor(0, 0, 255, 50));
        QCOMPARE(radial.findChild<QwtPlotPicker*>()->trackerPen().color().alpha(), 0);
    }

    void toolBarByPlotCode_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("chain");
        QTest::addColumn<int>("graphicsFormat");
        QTest::addColumn<int>("plotSingleTt");
        QTest::addColumn<int>("haveDetrital");
        QTest::addColumn<int>("doHyp");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("disabled");

        const QStringList common = {"Save Plot (pdf)", "Set Axes Scales", "Print"};
        const QStringList commonSvg = {"Save Plot (SVG)", "Set Axes Scales", "Print"};
        QTest::newRow("chain") << 1 << 0 << 10 << 0 << 0 << 0 << 0 << common << QStringList();
        QTest::newRow("chain SVG") << 1 << 0 << 10 << 1 << 0 << 0 << 0 << commonSvg << QStringList();
        QTest::newRow("histories, no single") << 2 << -1 << 1 << 0 << 0 << 0 << 0
                                              << (common + QStringList{"Save T(t) to file", "Sampled Like",
                                                                       "Sampled Post"})
                                              << QStringList{"Sampled Like", "Sampled Post"};
        QTest::newRow("histories, single") << 2 << -1 << 1 << 0 << 1 << 0 << 0
                                           << (common + QStringList{"Save T(t) to file", "Sampled Like",
                                                                    "Sampled Post"})
                                           << QStringList();
        QTest::newRow("profile, detrital and hypsometry")
            << 3 << 0 << 1 << 0 << 0 << 2 << 1
            << (common + QStringList{"Plot Obs v Pred", "Plot Mean Ages", "Plot Closure Ages", "Plot Detrital Age",
                                     "Plot Detrital Length", "Plot TSD", "Save Data to file"})
            << QStringList{"Plot Detrital Length"};
        QTest::newRow("profile, detrital") << 3 << 0 << 1 << 0 << 0 << 2 << 0
                                           << (common + QStringList{"Plot Obs v Pred", "Plot Mean Ages",
                                                                    "Plot Closure Ages", "Plot Detrital Age",
                                                                    "Plot Detrital Length", "Save Data to file"})
                                           << QStringList{"Plot Detrital Length"};
        QTest::newRow("profile") << 3 << 0 << 1 << 0 << 0 << 0 << 1
                                 << (common + QStringList{"Plot Obs v Pred", "Plot Mean Ages", "Plot Closure Ages",
                                                          "Save Data to file"})
                                 << QStringList();
        QTest::newRow("obs v pred") << -3 << 0 << 1 << 0 << 0 << 0 << 0 << common << QStringList();
        QTest::newRow("OSL v elevation") << -30 << 0 << 1 << 0 << 0 << 0 << 0
                                         << (common + QStringList{"Plot Obs v Pred"}) << QStringList();
        QTest::newRow("length histogram") << 4 << 0 << 0 << 0 << 0 << 0 << 0
                                          << (common + QStringList{"Plot Obs v Pred"}) << QStringList();
        QTest::newRow("4He/3He") << -4 << 0 << 0 << 0 << 0 << 0 << 0 << common << QStringList();
        QTest::newRow("density") << 5 << 101 << 0 << 0 << 1 << 0 << 0
                                 << (common + QStringList{"Extract pdf of T(t)", "Sampled Like", "Sampled Post"})
                                 << QStringList{"Sampled Like", "Sampled Post"};
        QTest::newRow("offsets") << 6 << 1 << 1 << 0 << 0 << 0 << 0 << common << QStringList();
        QTest::newRow("monitor") << 8 << -1 << 0 << 0 << 0 << 0 << 0 << common << QStringList();
        QTest::newRow("radial") << -1 << -1 << -1 << 0 << 0 << 0 << 0 << common << QStringList();
        QTest::newRow("age-comp") << -1 << -1 << -2 << 0 << 0 << 0 << 0
                                  << QStringList{"Save Plot (pdf)", "Set Axes Scales", "Plot Age v Age", "Print"}
                                  << QStringList();
        QTest::newRow("drawing, one file")
            << 0 << 1 << 1 << 0 << 0 << 0 << 0
            << QStringList{"Ignore Input Data", "Open T(t) file", "Save T(t) to file", "Set Axes Scales", "Run",
                           "Stop", "Plot T(t) (pdf)", "No synthetic datafile"}
            << QStringList();
        QTest::newRow("drawing, profile SVG")
            << 0 << 3 << 1 << 1 << 0 << 0 << 0
            << QStringList{"Ignore Input Data", "Open T(t) file", "Save T(t) to file", "Set Axes Scales",
                           "Edit Cold", "Edit Hot", "Run", "Stop", "Plot T(t) (SVG)", "No synthetic datafile"}
            << QStringList();
    }

    void toolBarByPlotCode()
    {
        QFETCH(int, plotit);
        QFETCH(int, single);
        QFETCH(int, chain);
        QFETCH(int, graphicsFormat);
        QFETCH(int, plotSingleTt);
        QFETCH(int, haveDetrital);
        QFETCH(int, doHyp);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, disabled);
        GraphicsFormat = graphicsFormat;
        PlotSingleTt = plotSingleTt;
        HaveDetrital = haveDetrital;
        DoHyp = doHyp;

        ZOVEZ_P window(nullptr, "run", plotit, single, chain);
        window.resize(600, 500); // the size the main window gives its plot windows
        window.show();
        QCoreApplication::processEvents();
        // No button falls into the tool bar's overflow menu.
        auto *more = window.toolBar->findChild<QToolButton *>("qt_toolbar_ext_button");
        QVERIFY(!more || !more->isVisible());
        QStringList shownDisabled;
        QCOMPARE(toolBarTexts(window, &shownDisabled), texts);
        QCOMPARE(shownDisabled, disabled);
        // Every button shows a picture above its text: an icon whose file is
        // missing from the resources still counts as set, so draw it.
        for (QAction* action : window.toolBar->actions()) {
            auto* button = qobject_cast<QToolButton*>(window.toolBar->widgetForAction(action));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY2(!button->icon().pixmap(32, 32).isNull(), qPrintable(button->text()));
        }
    }

    // The drawing window opens as wide as its tool bar; the synthetic-data
    // switch's longer "Yes" text once pushed the last button behind the
    // overflow menu, and its picture was missing.
    void drawingToolBarStaysWholeWithEitherSyntheticChoice_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("one file") << 1;
        QTest::newRow("profile") << 3;
    }
    void drawingToolBarStaysWholeWithEitherSyntheticChoice()
    {
        QFETCH(int, samples);
        ZOVEZ_P window(nullptr, "draw", 0, samples, 1);
        window.resize(std::max(700, window.toolBar->sizeHint().width()), 500); // as the main window opens it
        window.show();
        for (const QString& choice : {"Yes synthetic datafile", "No synthetic datafile"}) {
            window.btnSynthetic->click();
            if (window.mySynDataOptionsDialog)
                window.mySynDataOptionsDialog->close();
            QCoreApplication::processEvents();
            QCOMPARE(window.btnSynthetic->text(), choice);
            auto* more = window.toolBar->findChild<QToolButton*>("qt_toolbar_ext_button");
            QVERIFY2(!more || !more->isVisible(), qPrintable(choice));
            QVERIFY2(!window.btnSynthetic->icon().pixmap(32, 32).isNull(), qPrintable(choice));
            QVERIFY(window.btnSynthetic->isVisible());
        }
        delete window.mySynDataOptionsDialog;
        window.mySynDataOptionsDialog = nullptr;
    }

    // "Run" shows a coloured picture: a pale grey one reads as a button that
    // cannot be pressed.
    void drawingRunButtonLooksPressable()
    {
        ZOVEZ_P window(nullptr, "draw", 0, 1, 1);
        const QImage picture = window.btnPrint->icon().pixmap(32, 32).toImage();
        QCOMPARE(window.btnPrint->text(), QString("Run"));
        int opaque = 0, coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.alpha() < 128)
                    continue;
                ++opaque;
                if (c.hsvSaturation() > 128)
                    ++coloured;
            }
        QVERIFY(opaque > 0);
        QVERIFY2(coloured * 2 > opaque, qPrintable(QString("%1 of %2").arg(coloured).arg(opaque)));
    }

    // The length histogram's mean-age button exists with both of its actions
    // but stays off the tool bar until the observed-v-predicted view.
    void lengthHistogramKeepsMeanButtonHidden()
    {
        ZOVEZ_P window(nullptr, "run", 4, 0, 0);
        window.show();
        QVERIFY(window.btnMean);
        QVERIFY(!window.btnMean->isVisible());
        QCOMPARE(window.getmean->text(), QString("Plot Mean Ages"));
        QCOMPARE(window.refreshmean->text(), QString("Plot Single Grain Ages"));
        QCOMPARE(window.PredvElev->text(), QString("Plot Profile"));
    }

    // "Ignore Input Data" flips the process-wide flag; the label names what
    // the next press does, also in a window built while the flag is set.
    void ignoreInputDataToggles()
    {
        ZOVEZ_P window(nullptr, "run", 0, 1, 1);
        window.btnNoData->click();
        QCOMPARE(NoPlotData, 1);
        QCOMPARE(window.btnNoData->text(), QString("Plot Input Data"));
        ZOVEZ_P second(nullptr, "run", 0, 1, 1);
        QCOMPARE(second.btnNoData->text(), QString("Plot Input Data"));
        second.btnNoData->click();
        QCOMPARE(NoPlotData, 0);
        QCOMPARE(second.btnNoData->text(), QString("Ignore Input Data"));
    }

    void readout_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("text");
        QTest::newRow("chain rounds iterations") << 1 << 1234.5 << -55.5 << "Iterations =1235  LL/LP =-55.5 k =-55";
        QTest::newRow("histories") << 2 << 120.5 << 80.0 << "Time (Ma) =120.5 Temperature (C) =80 ";
        QTest::newRow("length histogram reads integers")
            << 4 << 12.5 << 3.5 << "Length (microns) =13 No. of lengths =4 ";
        QTest::newRow("obs v pred") << -3 << 10.5 << 12.0 << "Obs. Age (Ma) =10.5 Pred. Age (Ma) =12 ";
        QTest::newRow("4He/3He") << -4 << 0.5 << 2.0 << "F3He =0.500000 4He/3He =2.000000 ";
        QTest::newRow("offsets") << 6 << 50.0 << -1.5 << "Time = 50 Offset = -1.5";
        QTest::newRow("drawing reads 0 below the origin")
            << 0 << -3.0 << -10.0 << "Time (Ma) =0 Temperature (C) =0 ";
        QTest::newRow("drawing rounds to 0.01") << 0 << 12.5 << 100.0 << "Time (Ma) =12.5 Temperature (C) =100 ";
    }

    void readout()
    {
        QFETCH(int, plotit);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, text);
        ZOVEZ_P window(nullptr, "run", plotit, 1, 1);
        window.resize(600, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QwtPlot* plot = window.shownPlot();
        // Scales of exactly two units per pixel, settled against the layout,
        // put the chosen values 100 pixels from the axes' starts. New tick
        // labels may move the canvas: settle until it stays.
        // Room for any tick label, so new labels cannot move the canvas.
        for (int axis : {QwtPlot::yLeft, QwtPlot::yRight})
            plot->axisScaleDraw(axis)->setMinimumExtent(80);
        const auto settled = [plot, x, y] {
            const double px = qRound(plot->canvasMap(QwtPlot::xBottom).p1()) + 100;
            const double py = qRound(plot->canvasMap(QwtPlot::yLeft).p1()) - 100;
            return qFuzzyCompare(plot->invTransform(QwtPlot::xBottom, px), x) &&
                   qFuzzyCompare(plot->invTransform(QwtPlot::yLeft, py), y);
        };
        for (int pass = 0; pass < 3 || !settled(); ++pass) {
            QVERIFY(pass < 10);
            const QwtScaleMap xMap = plot->canvasMap(QwtPlot::xBottom);
            const QwtScaleMap yMap = plot->canvasMap(QwtPlot::yLeft);
            plot->setAxisScale(QwtPlot::xBottom, x - 50, x - 50 + 0.5 * (xMap.p2() - xMap.p1()));
            plot->setAxisScale(QwtPlot::yLeft, y - 50, y - 50 + 0.5 * (yMap.p1() - yMap.p2()));
            plot->setAxisScale(QwtPlot::yRight, y - 50, y - 50 + 0.5 * (yMap.p1() - yMap.p2()));
            plot->updateAxes();
            plot->updateLayout();
        }
        const QPoint pos(qRound(plot->canvasMap(QwtPlot::xBottom).p1()) + 100,
                         qRound(plot->canvasMap(QwtPlot::yLeft).p1()) - 100);
        QCOMPARE(plot->invTransform(QwtPlot::xBottom, pos.x()), x);
        QCOMPARE(plot->invTransform(QwtPlot::yLeft, pos.y()), y);
        auto* picker = window.findChild<QwtPlotPicker*>();
        emit static_cast<QwtPicker*>(picker)->moved(pos);
        QCOMPARE(window.statusBar()->currentMessage(), text);
        emit static_cast<QwtPicker*>(picker)->selected(QPolygon(QVector<QPoint>{pos}));
        QCOMPARE(window.statusBar()->currentMessage(), kHint);
    }

    void radialAgeAndErrorFollowsTheScale()
    {
        double age = 0;
        double error = 0;
        radialAgeAndError(4.0, 2.0, 30.0, 0, 0.0, &age, &error);
        QCOMPARE(age, 30.5);
        QCOMPARE(error, 0.25);
        // On a log plot the age at y = 0 is the central age.
        const double ca = 5.0;
        radialAgeAndError(3.0, 0.0, std::log(100.0 + ca), 1, ca, &age, &error);
        QVERIFY(qAbs(age - 100.0) < 1e-9);
        QVERIFY(qAbs(error - (100.0 + ca) / 3.0) < 1e-9);
    }
};

QTEST_MAIN(ZovezPTest)
#include "test_zovez_p.moc"
