// The results window's prediction views and history-view actions: switching
// between the profile (or one sample's panel, or luminescence against
// elevation) and observed against predicted ages, the mean view and the
// closure times, saving the profile's data, the time window picked on the
// density image, the offset histograms and the sampled-model overlays.

#include <QtTest>

#include "test_plot_pred_support.h"
#include "test_zovez_p_support.h"

#include "zovez_p_density.h"
#include "zovez_plotpred.h"
#include "zovez_plotpredhist.h"
#include "zovez_plotpredosl.h"
#include "zovez_plotpredvobs.h"
#include "zovez_plottt.h"
#include "zovez_plottt_density.h"
#include "zovez_plottt_offhist.h"
#include "zovez_plottt_pdf.h"

#include <QAction>
#include <qwt_plot_picker.h>
#include <qwt_scale_widget.h>

class ZovezPPredictionsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    static bool allAttached(const QVector<QwtPlotCurve*>& curves, const QwtPlot& plot, bool on)
    {
        for (QwtPlotCurve* c : curves)
            if (c && attached(c, plot) != on)
                return false;
        return true;
    }

    static QToolButton* lastButton(ZOVEZ_P& w)
    {
        const QList<QAction*> actions = w.toolBar->actions();
        return actions.isEmpty() ? nullptr : qobject_cast<QToolButton*>(w.toolBar->widgetForAction(actions.last()));
    }

    // A summary whose chain records hold the given palaeo (first) and
    // present-day (second) offsets of a profile.
    void writeOffsetChain(const QVector<QPair<double, double>>& offsets, bool profile = true)
    {
        QString text = "HIERACHICAL 0\nCHAIN 10 0 1\n";
        int iteration = 1;
        for (const auto& o : offsets) {
            if (profile)
                text += QString("%1 -5.0 -6.0 1 100.0 50.0 %2 0.0 10.0 %3 \n").arg(iteration++).arg(o.first).arg(o.second);
            else
                text += QString("%1 -5.0 -6.0 1 100.0 50.0 0.0 10.0 \n").arg(iteration++);
        }
        writeText(dir() + "/CorvaneSummary.txt", text + "CHAIN END\n");
    }

    // A density window holding the image of run1's sample 0.
    // run1's density outputs, in place before the window that reads them.
    void copyDensityOutputs()
    {
        QVERIFY(copyFixture("run1/CorvaneSummary.txt", dir(), "CorvaneSummary.txt"));
        QVERIFY(copyFixture("run1/MTdata.txt", dir(), "MTdata.txt"));
        QVERIFY(copyFixture("run1/MCMC_tto_fix.txt", dir(), "MCMC_tto_fix.txt"));
    }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        resetPredictionGlobals(dir());
        resetWindowGlobals();
    }

    // ---- Layout and detail switches ---------------------------------------------------

    void profileAndObservedAgainstPredicted()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "profile", 3, -1, 3);
        QVERIFY(qobject_cast<ZOVEZ_plotPred*>(w.d_plotPred));
        QCOMPARE(w.centralWidget(), static_cast<QWidget*>(w.d_plotPred));
        w.PredvObs->trigger();
        QCOMPARE(w.PlotiD, -3);
        QVERIFY(!w.d_plotPred);
        auto* obs = qobject_cast<ZOVEZ_plotPredvObs*>(w.d_plotPredvObs);
        QVERIFY(obs);
        QCOMPARE(w.centralWidget(), static_cast<QWidget*>(obs));
        QCOMPARE(obs->iFTAGE, 3);
        QVERIFY(w.PvOCheck);
        QCOMPARE(w.btnSynthetic->text(), QString("Profile plot"));
        QVERIFY(!w.btn_tClosure->isEnabled());
        QCOMPARE(w.shownPlot(), static_cast<QwtPlot*>(obs));

        w.PredvElev->trigger();
        QCOMPARE(w.PlotiD, 3);
        QVERIFY(!w.d_plotPredvObs);
        QVERIFY(qobject_cast<ZOVEZ_plotPred*>(w.d_plotPred));
        QCOMPARE(w.centralWidget(), static_cast<QWidget*>(w.d_plotPred));
        QCOMPARE(w.btnSynthetic->text(), QString("Plot Obs v Pred"));
        QVERIFY(w.btn_tClosure->isEnabled());
        QVERIFY(!w.PvOCheck);
        QCOMPARE(prompts.asked.size(), 0);
    }

    void meanViewOfTheProfile()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "profile", 3, -1, 3);
        auto* p = qobject_cast<ZOVEZ_plotPred*>(w.d_plotPred);
        QVERIFY(p);
        w.getmean->trigger();
        QVERIFY(w.MeanDone);
        QVERIFY(p->AMeanVisible && p->ZMeanVisible);
        QVERIFY(attached(p->d_crvM[0], *p) && attached(p->d_crvMP[1], *p));
        QVERIFY(!attached(p->d_crv1[4], *p) && !attached(p->d_crv1[5], *p));
        QVERIFY(allAttached(p->d_crvSD[0], *p, true) && allAttached(p->d_crvHeerror[0], *p, false));
        QVERIFY(allAttached(p->d_crv5, *p, false) && allAttached(p->d_crv5a, *p, false));
        QCOMPARE(w.btnMean->text(), QString("Plot Single grain ages"));

        w.refreshmean->trigger();
        QVERIFY(!w.MeanDone);
        QVERIFY(!p->AMeanVisible);
        QVERIFY(!attached(p->d_crvM[0], *p) && attached(p->d_crv1[4], *p) && attached(p->d_crv1[5], *p));
        QVERIFY(allAttached(p->d_crvSD[0], *p, false) && allAttached(p->d_crvHeerror[0], *p, true));
        QVERIFY(allAttached(p->d_crv5, *p, true) && allAttached(p->d_crv5a, *p, true));
        QCOMPARE(w.btnMean->text(), QString("Plot Mean ages"));
    }

    // Each switch of the profile's view changes a button's text; none of them
    // pushes a button, "Save Data to file" last, behind the overflow menu.
    void everyViewKeepsTheWholeToolBar()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "profile", 3, -1, 3);
        w.resize(600, 500); // the size the main window gives its plot windows
        w.show();
        const auto whole = [&w](const char* view) {
            QCoreApplication::processEvents();
            auto* more = w.toolBar->findChild<QToolButton*>("qt_toolbar_ext_button");
            QVERIFY2(!more || !more->isVisible(), view);
            QVERIFY2(w.btnOutput->isVisible(), view);
            QCOMPARE(lastButton(w), w.btnOutput);
        };
        whole("profile");
        w.getmean->trigger();
        whole("profile, mean ages");
        w.PredvObs->trigger();
        whole("observed v predicted, mean ages");
        w.refreshmean->trigger();
        whole("observed v predicted, single grains");
        w.PredvElev->trigger();
        whole("profile, single grains");
    }

    void meanViewCarriesOverToObservedAgainstPredicted()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "profile", 3, -1, 3);
        w.getmean->trigger();
        w.PredvObs->trigger();
        auto* obs = qobject_cast<ZOVEZ_plotPredvObs*>(w.d_plotPredvObs);
        QVERIFY(obs);
        QVERIFY(allAttached(obs->d_crvM[0], *obs, true) && allAttached(obs->d_crvMarkers[0], *obs, false));
        QVERIFY(!attached(obs->d_crv1[1], *obs));
        // Its sampled single-grain bars stay as they were drawn.
        QVERIFY(allAttached(obs->d_crv5, *obs, true));
        w.refreshmean->trigger();
        QVERIFY(allAttached(obs->d_crvM[0], *obs, false) && allAttached(obs->d_crvMarkers[0], *obs, true));
        QCOMPARE(obs->itemList(QwtPlotItem::Rtti_PlotCurve).last(), static_cast<QwtPlotItem*>(obs->d_crv2));
    }

    void closureAges()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "profile", 3, -1, 3);
        auto* p = qobject_cast<ZOVEZ_plotPred*>(w.d_plotPred);
        QVERIFY(p && !p->d_crvtc[1]->isVisible());
        w.btn_tClosure->click();
        QVERIFY(w.tClosureDone && w.tcVisible && !w.MeantcVisible);
        for (int k = 0; k < 3; ++k) {
            QVERIFY(attached(p->d_crvtc[k], *p) && p->d_crvtc[k]->isVisible());
            QVERIFY(p->d_crvtc[k]->testItemAttribute(QwtPlotItem::Legend));
        }
        QVERIFY(allAttached(p->d_crv9tc, *p, true));
        QCOMPARE(axisEnds(*p, QwtPlot::xTop).second, p->ClosureMax);
        // In the mean view the He grains' mean closure times take over.
        w.getmean->trigger();
        QVERIFY(w.MeantcVisible && !w.tcVisible);
        QVERIFY(attached(p->d_crvMPtc[1], *p) && !attached(p->d_crvtc[1], *p));
        w.btn_tClosure->click();
        QVERIFY(!w.tClosureDone && !w.MeantcVisible);
        QVERIFY(!attached(p->d_crvMPtc[1], *p));
        QCOMPARE(axisEnds(*p, QwtPlot::xTop).second, p->Ymax);
    }

    void panelWindowShowsItsSampleAgainstPredictions()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "profile_bottom", 4, -1, 2);
        QVERIFY(qobject_cast<ZOVEZ_plotPredHist*>(w.d_plotPredHist));
        QVERIFY(!toolBarTexts(w).contains("Plot Mean Ages"));
        w.PredvObs->trigger();
        QCOMPARE(w.PlotiD, -4);
        QCOMPARE(w.myCHAIN, -2);
        auto* obs = qobject_cast<ZOVEZ_plotPredvObs*>(w.d_plotPredvObs);
        QVERIFY(obs);
        QCOMPARE(obs->iFTAGE, 1);
        QCOMPARE(legendTitles(*obs), (QStringList{"FT Age", "1000 m", "AHe Age", "ZHe Age"}));
        QCOMPARE(w.btnSynthetic->text(), QString("Summary plot"));
        QVERIFY2(toolBarTexts(w).contains("Plot Mean Ages"), qPrintable(toolBarTexts(w).join(",")));
        w.PredvElev->trigger();
        QCOMPARE(w.PlotiD, 4);
        QCOMPARE(w.myCHAIN, 2);
        QVERIFY(qobject_cast<ZOVEZ_plotPredHist*>(w.d_plotPredHist));
        QVERIFY(!w.getmean->isVisible() && !w.refreshmean->isVisible());
        // A second switch keeps one mean button on the tool bar.
        w.PredvObs->trigger();
        QCOMPARE(toolBarTexts(w).count("Plot Mean Ages"), 1);
        // The mean actions do nothing on the panel itself.
        w.PredvElev->trigger();
        w.GetMeanPred();
        QVERIFY(!w.MeanDone);
    }

    void luminescenceWindow()
    {
        QVERIFY(usePredRun("luminescence", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_P w(nullptr, "osl", -30, -1, 1);
        QVERIFY(qobject_cast<ZOVEZ_plotPredvObsOSLv*>(w.d_plotPredvObsOSLv));
        w.PredvObs->trigger();
        QCOMPARE(w.PlotiD, 4);
        QVERIFY(qobject_cast<ZOVEZ_plotPredvObsOSL*>(w.d_plotPredvObsOSL));
        QCOMPARE(w.shownPlot(), w.d_plotPredvObsOSL);
        w.PredvElev->trigger();
        QCOMPARE(w.PlotiD, -3);
        QVERIFY(qobject_cast<ZOVEZ_plotPredvObsOSLv*>(w.d_plotPredvObsOSLv));
        QCOMPARE(prompts.asked.size(), 0);
    }

    void savingTheProfilesData()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        const QString target = dir() + "/saved.txt";
        prompts.answerSaveFile(target);
        ZOVEZ_P w(nullptr, "profile", 3, -1, 3);
        w.btnOutput->click();
        QCOMPARE(readLines(target), readLines(predFixture("profile/PlotData.golden.txt")));
    }

    void windowOfARunWithoutOutputs_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("profile") << 3;
        QTest::newRow("obs v pred") << -3;
        QTest::newRow("panel") << 4;
        QTest::newRow("luminescence") << -30;
        QTest::newRow("offset histogram") << 7;
    }

    void windowOfARunWithoutOutputs()
    {
        QFETCH(int, code);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_P w(nullptr, "empty", code, -1, 1);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains(dir()), qPrintable(prompts.lastMessage()));
        QVERIFY(w.shownPlot() && !w.shownPlot()->title().text().isEmpty());
    }

    // ---- The time window of the density image --------------------------------------

    void timeWindowFile_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("line3");
        // run1's grid: 83 columns of 1 Ma, 160 one-degree cells from -9 C.
        QTest::newRow("inside") << QRectF(QPointF(10.2, 20.5), QPointF(39.8, 80.7)) << "xmin 10 xmax 39 ymin 20.5 ymax 80.7"
                                << "Imin 10 Imax 39 Jmin 29 Jmax 89" << "nx 29 ny 60";
        // The grid's own last column and cell end a window that reaches past
        // them: the zeros kept beyond are not averaged in.
        QTest::newRow("beyond the grid") << QRectF(QPointF(-5, -20), QPointF(200, 500)) << "xmin 0 xmax 83 ymin -9 ymax 151"
                                         << "Imin 0 Imax 82 Jmin 0 Jmax 159" << "nx 82 ny 159";
        QTest::newRow("to the grid's oldest edge") << QRectF(QPointF(80.5, 20), QPointF(83, 40))
                                                   << "xmin 80 xmax 83 ymin 20 ymax 40"
                                                   << "Imin 80 Imax 82 Jmin 29 Jmax 49" << "nx 2 ny 20";
        QTest::newRow("one column") << QRectF(QPointF(10.2, 20), QPointF(10.7, 40)) << "xmin 10 xmax 10 ymin 20 ymax 40"
                                    << "Imin 10 Imax 10 Jmin 29 Jmax 49" << "nx 1 ny 20";
    }

    void timeWindowFile()
    {
        QFETCH(QRectF, rect);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, line3);
        ScriptedPrompts prompts;
        copyDensityOutputs();
        ZOVEZ_P w(nullptr, "run1", 5, -1, 0);
        QVERIFY(qobject_cast<QSpectrogramPlot*>(w.d_plotSpectro));
        auto* density = qobject_cast<QSpectrogramPlot*>(w.d_plotSpectro);
        int columns = 0, cells = 0;
        const QStringList lines = timeWindowText(density, rect, &columns, &cells).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.at(0), line1);
        QCOMPARE(lines.at(1), line2);
        QCOMPARE(lines.at(2), line3);
        QCOMPARE(lines.at(3), QString("AVERAGE "));
        const QStringList bounds = line2.split(' ');
        const int jmin = bounds.at(5).toInt(), jmax = bounds.at(7).toInt();
        QCOMPARE(lines.size(), 4 + jmax - jmin + 1);
        // Each cell's line: its temperature, its place, the mean and spread
        // of its probability over the window's columns.
        const int imin = bounds.at(1).toInt(), imax = bounds.at(3).toInt();
        const QStringList first = lines.at(4).split(' ');
        QCOMPARE(first.at(0).toInt(), jmin - 9);
        QCOMPARE(first.at(1), QString("0"));
        double mean = 0;
        for (int i = imin; i <= imax; ++i)
            mean += density->Astore[i][jmin];
        mean /= imax - imin + 1;
        QVERIFY(qAbs(first.at(2).toDouble() - mean) <= 1e-5 * std::max(1.0, mean));
    }

    void pickingAWindowShowsItsDistribution()
    {
        ScriptedPrompts prompts;
        copyDensityOutputs();
        ZOVEZ_P w(nullptr, "run1", 5, -1, 0);
        QVERIFY(qobject_cast<QSpectrogramPlot*>(w.d_plotSpectro));
        w.btnSynthetic->click(); // "Extract pdf of T(t)" arms the selection
        QVERIFY(w.PDFCheck);
        QVERIFY(w.d_plotSpectro->canvas()->findChild<QwtPlotPicker*>("timeWindowSelection"));
        QMetaObject::invokeMethod(&w, "selected", Q_ARG(QRectF, QRectF(QPointF(10.7, 2), QPointF(11.3, 60))));
        QCOMPARE(w.PlotiD, 5); // two columns: the file is written, the image stays
        QVERIFY(QFile::exists(dir() + "/PDF.txt"));
        QMetaObject::invokeMethod(&w, "selected", Q_ARG(QRectF, QRectF(QPointF(2, 0), QPointF(40, 100))));
        QCOMPARE(w.PlotiD, -5);
        auto* pdf = qobject_cast<ZOVEZ_plotPDF*>(w.d_plotPDF);
        QVERIFY(pdf);
        QCOMPARE(w.centralWidget(), static_cast<QWidget*>(pdf));
        QCOMPARE(w.shownPlot(), static_cast<QwtPlot*>(pdf));
        QVERIFY(pdf->sum[0] > 0 && pdf->sum[0] <= 1.0 + 1e-9);
        QCOMPARE(pdf->axisTitle(QwtPlot::xBottom).text(), QString("Temperature (°C)"));
        QCOMPARE(pdf->axisTitle(QwtPlot::yLeft).text(), QString("Probability"));
        QCOMPARE(w.btnSynthetic->text(), QString("Return to T(t)"));
        w.btnSynthetic->click();
        QCOMPARE(w.PlotiD, 5);
        QVERIFY(!w.PDFCheck);
        QVERIFY(qobject_cast<QSpectrogramPlot*>(w.d_plotSpectro));
        QCOMPARE(lastButton(w)->text(), QString("Extract pdf of T(t)"));
        QCOMPARE(prompts.asked.size(), 0);
    }

    void distributionOfAPickedWindow_data()
    {
        QTest::addColumn<QString>("rows"); // after the four head lines
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("cap"); // the highest upper envelope
        QTest::newRow("sums to 0.6") << "10 0 0.01 0.02\n11 1 0.1 0.05\n12 2 0.2 0.05\n13 3 0.29 0.1\n" << 0.6 << 10.0
                                     << -1.0 << 0.49;
        QTest::newRow("capped") << "10 0 0.005 0.001\n11 1 0.005 0.001\n12 2 0.9 0.1\n13 3 0.09 0.01\n" << 1.0 << 11.0
                                << 13.0 << 1.0;
        QTest::newRow("odd rows") << "10 0 0.5 0.1 7\n11 1 0.5 0.1\n12 2\n13 3 0.5 0.1\n" << 1.0 << 0.0 << 13.0 << 0.7;
    }

    void distributionOfAPickedWindow()
    {
        QFETCH(QString, rows);
        QFETCH(double, sum);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, cap);
        writeText(dir() + "/PDF.txt",
                  "xmin 10 xmax 40 ymin 10 ymax 13\nImin 10 Imax 40 Jmin 10 Jmax 13\nnx 30 ny 3\nAVERAGE \n" + rows);
        ScriptedPrompts prompts;
        ZOVEZ_plotPDF plot(nullptr, "window");
        QVERIFY(qAbs(plot.sum[0] - sum) < 1e-9);
        QCOMPARE(plot.CIL[0], lower);
        QCOMPARE(plot.CIU[0], upper);
        double highest = 0;
        for (const QPointF& p : points(plot.d_crv2[0]))
            highest = std::max(highest, p.y());
        QVERIFY(qAbs(highest - cap) < 1e-9);
        QCOMPARE(plot.d_mrk->label().text(), "Sum probability = " + QString::number(sum, 'f', 3));
        QCOMPARE(plot.d_mrk2->label().text(), QString(" Pdf for 10 to 40 Ma "));
        QCOMPARE(legendTitles(plot), QStringList{"Mean"});
    }

    void emptyOrMissingWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QString() << "does not exist";
        QTest::newRow("cut short") << "xmin 10 xmax 40 ymin 10 ymax 13\n" << "line 2:";
        QTest::newRow("no probability")
            << "xmin 1 xmax 4 ymin 1 ymax 3\nImin 1 Imax 4 Jmin 1 Jmax 3\nnx 3 ny 2\nAVERAGE \n1 0 0 0\n2 1 0 0\n3 2 0 0\n"
            << "no sampled history";
    }

    void emptyOrMissingWindow()
    {
        QFETCH(QString, text);
        QFETCH(QString, says);
        if (!text.isEmpty())
            writeText(dir() + "/PDF.txt", text);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotPDF plot(nullptr, "window");
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains(says), qPrintable(prompts.lastMessage()));
        QCOMPARE(plot.title().text(), QString("window"));
        QCOMPARE(attachedCurves(plot), 0);
    }

    // ---- Offset histograms -------------------------------------------------------------

    // The cell drawn over each value: cell i spans edges[i] to edges[i + 1].
    static int drawnCell(const ZOVEZ_plotOffHist& plot, double value)
    {
        int cell = -1;
        for (int i = 0; i < ZOVEZ_plotOffHist::kCells; ++i)
            if (plot.edges[i] <= value)
                cell = i;
        return cell;
    }

    void offsetCells_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QVector<double>>("probabilities"); // of the cell drawn over each value
        QTest::newRow("one value") << QVector<double>{5, 5, 5} << QVector<double>{1, 1, 1};
        QTest::newRow("0 and 10") << QVector<double>{0, 10} << QVector<double>{0.5, 0.5};
        QTest::newRow("0.4 to 2.2") << QVector<double>{0.4, 0.405, 1.3, 2.2}
                                    << QVector<double>{0.5, 0.5, 0.25, 0.25};
    }

    void offsetCells()
    {
        QFETCH(QVector<double>, values);
        QFETCH(QVector<double>, probabilities);
        for (int single : {0, 1}) {
            QVector<QPair<double, double>> offsets;
            for (double v : values)
                offsets << qMakePair(single == 0 ? v : -3.0, single == 1 ? v : -3.0);
            writeOffsetChain(offsets);
            ScriptedPrompts prompts;
            ZOVEZ_plotOffHist plot(nullptr, "profile", single, single);
            QCOMPARE(plot.records, values.size());
            for (int k = 0; k < values.size(); ++k) {
                const int cell = drawnCell(plot, values[k]);
                QVERIFY2(cell >= 0 && values[k] < plot.edges[cell + 1], qPrintable(QString::number(values[k])));
                QVERIFY2(qAbs(plot.cells[cell] - probabilities[k]) < 1e-12, qPrintable(QString::number(values[k])));
            }
            double total = 0;
            for (int i = 0; i < ZOVEZ_plotOffHist::kCells; ++i)
                total += plot.cells[i];
            QVERIFY(qAbs(total - 1) < 1e-12);
            QCOMPARE(plot.title().text(), QString(single ? "profile : Present Day Offset" : "profile : PalaeoOffset"));
            QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Temperature Offset (°C)"));
        }
    }

    // In a profile with stratigraphic constraints a "Ki" line can end a
    // record's line before the lower sample's path, which then stands on a
    // line of its own, starting with its point count.
    void pathsOnLinesOfTheirOwnAreNoOffsets()
    {
        const QString path = "3 880.000000 445.000000 600.000000 500.000000 10.000000 20.000000 0.000000 5.000000 \n";
        QString text = "HIERACHICAL 0\nCHAIN 10 0 1\n";
        text += "1 -5.0 -6.0 1 100.0 50.0 1.5 0.0 10.0 1010.4 2 90.0 40.0 0.0 10.0 Ki 0 1.650000\n" + path;
        text += "2 -5.0 -6.0 1 100.0 50.0 2.5 0.0 10.0 1012.2 2 90.0 40.0 0.0 10.0 Ki 0 1.660000\n" + path;
        writeText(dir() + "/CorvaneSummary.txt", text + "CHAIN END\n");
        ScriptedPrompts prompts;
        ZOVEZ_plotOffHist present(nullptr, "profile", 1, 1);
        QCOMPARE(present.records, 2);
        // 1000 plus the lower sample's temperature, less the upper's 10 C.
        QVERIFY(present.edges[0] > -1 && present.edges[21] < 3);
        QCOMPARE(present.cells[drawnCell(present, 0.4)], 0.5);
        ZOVEZ_plotOffHist palaeo(nullptr, "profile", 0, 0);
        QCOMPARE(palaeo.records, 2);
        QVERIFY(palaeo.edges[0] > 1 && palaeo.edges[21] < 3);
    }

    // Upper reference sample second of five (as in a detrital run that has
    // its placeholders ignored): the "Ki" lines of the first sample end the
    // record's line after its head, and its path follows on a line of its
    // own, after an accepted kinetic move ("ACc") too. Every record is read
    // with its offsets (was: "the run has one sample").
    void offsetsOfAProfileWhoseUpperSampleIsNotTheFirst()
    {
        const QString kinetics = "Ki 1 2.019096\nKi 2 2.000000\nKi 3 2.000000\nKi 4 2.000000\n";
        QString text = "HIERACHICAL 0\nCHAIN 10 0 1\n";
        text += "11 -5.0 -6.0 1 Ki 0 2.000000\n" + kinetics;
        text += "90.0 70.0 1.5 0.0 10.0 1010.4 \nKi 0 2.000000\n" + kinetics;
        text += "12 ACc Ki 1 2.019096 2.000000\nACc Ki 2 2.000000 2.000000\n";
        text += "-5.5 -6.5 1 Ki 0 2.000000\n" + kinetics;
        text += "91.0 71.0 2.5 0.0 10.0 1011.2 \nKi 0 2.000000\n" + kinetics;
        writeText(dir() + "/CorvaneSummary.txt", text + "CHAIN END\n");
        ScriptedPrompts prompts;
        ZOVEZ_plotOffHist palaeo(nullptr, "river", 0, 0);
        QCOMPARE(prompts.asked.size(), 0);
        QCOMPARE(palaeo.records, 2);
        QCOMPARE(palaeo.cells[drawnCell(palaeo, 1.5)], 0.5);
        QCOMPARE(palaeo.cells[drawnCell(palaeo, 2.5)], 0.5);
        // 1000 plus the lower sample's temperature, less the upper's 10 C.
        ZOVEZ_plotOffHist present(nullptr, "river", 1, 1);
        QCOMPARE(present.records, 2);
        QCOMPARE(present.cells[drawnCell(present, 0.4)], 0.5);
        QCOMPARE(present.cells[drawnCell(present, 1.2)], 0.5);
    }

    // A cold profile's present-day temperatures lie below 0 C: their marks
    // lie below 1000 and are read back all the same (here -8 C above, -5 C
    // and -4 C below).
    void markedOffsetsOfSubZeroPresentDays()
    {
        QString text = "HIERACHICAL 0\nCHAIN 10 0 1\n";
        text += "1 -5.0 -6.0 1 100.0 50.0 1.5 0.0 -8.0 995.0\n";
        text += "2 -5.0 -6.0 1 100.0 50.0 2.5 0.0 -8.0 996.0\n";
        writeText(dir() + "/CorvaneSummary.txt", text + "CHAIN END\n");
        ScriptedPrompts prompts;
        ZOVEZ_plotOffHist present(nullptr, "cold", 1, 1);
        QCOMPARE(present.records, 2);
        QVERIFY(present.edges[0] > 2 && present.edges[21] < 5);
        QCOMPARE(present.cells[drawnCell(present, 3.0)], 0.5);
        QCOMPARE(present.cells[drawnCell(present, 4.0)], 0.5);
    }

    void offsetsOfTheProfileRun()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotOffHist present(nullptr, "profile", 1, 1);
        // The present-day offsets are written as 1000 plus the lower sample's
        // temperature: read back as offsets, near the prior's 5 +- 3 C and the
        // samples' fixed 5 and 20 C.
        QCOMPARE(present.records, 100);
        QVERIFY(present.edges[0] > 0 && present.edges[21] < 30);
        ZOVEZ_plotOffHist palaeo(nullptr, "profile", 0, 0);
        QVERIFY(palaeo.edges[0] >= 5 && palaeo.edges[21] <= 45);
        QCOMPARE(prompts.asked.size(), 0);
    }

    void offsetsOfARunOfOneSample()
    {
        writeOffsetChain({{1, 2}, {3, 4}}, false);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotOffHist plot(nullptr, "one", 0, 0);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains("line 3: the chain's histories carry no temperature offsets"),
                 qPrintable(prompts.lastMessage()));
        QCOMPARE(attachedCurves(plot), 0);
    }

    // ---- Sampled-model overlays --------------------------------------------------------

    void sampledHistoryOverlays()
    {
        QVERIFY(copyFixture("run1/CorvaneSummary.txt", dir(), "CorvaneSummary.txt"));
        QVERIFY(copyFixture("run1/MTdata.txt", dir(), "MTdata.txt"));
        PlotSingleTt = 1;
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        ZOVEZ_P w(nullptr, "run1", 2, -1, 1);
        auto* tt = qobject_cast<ZOVEZ_plotTt*>(w.d_plotTt);
        if (!tt) {
            tt = new ZOVEZ_plotTt(&w, "run1", -1, 1);
            w.d_plotTt = tt;
            w.setCentralWidget(tt);
        }
        QVERIFY(tt->NTt > 2);
        w.btnOffsetCold->click(); // "Sampled Like"
        QVERIFY(w.PLOTTED_LIKE && !w.PLOTTED_POST);
        QVERIFY(attached(tt->d_crvPlotAllL[1], *tt) && !attached(tt->d_crvPlotAllP[1], *tt));
        QCOMPARE(tt->axisTitle(QwtPlot::yRight).text(), QString("Likelihood %"));
        QVERIFY(tt->axisEnabled(QwtPlot::yRight) && tt->m_rightAxis->isColorBarEnabled());
        QCOMPARE(axisEnds(*tt, QwtPlot::yRight), qMakePair(0.0, 100.0));
        // The summary model is drawn over the coloured histories.
        QVERIFY(tt->itemList(QwtPlotItem::Rtti_PlotCurve).indexOf(tt->d_crv1[0]) >
                tt->itemList(QwtPlotItem::Rtti_PlotCurve).indexOf(tt->d_crvPlotAllL[1]));
        w.btnOffsetHot->click(); // "Sampled Post" replaces it in one step
        QVERIFY(w.PLOTTED_POST && !w.PLOTTED_LIKE);
        QVERIFY(!attached(tt->d_crvPlotAllL[1], *tt) && attached(tt->d_crvPlotAllP[1], *tt));
        QCOMPARE(tt->axisTitle(QwtPlot::yRight).text(), QString("Posterior %"));
        w.btnOffsetHot->click(); // and again takes it away
        QVERIFY(!w.PLOTTED_POST);
        QVERIFY(!attached(tt->d_crvPlotAllP[1], *tt));
        QVERIFY(!tt->axisEnabled(QwtPlot::yRight));
        QVERIFY(attached(tt->d_crv1[0], *tt));
    }
};

QTEST_MAIN(ZovezPPredictionsTest)
#include "test_zovez_p_predictions.moc"
