// The detrital views of a prediction window, on the outputs of a small real
// run with a river sample and an estimated hypsometry: the profile gives
// way to the detrital ages and to the hypsometry and comes back; the
// detrital plot switches to its track lengths, the hypsometry plot to its
// weights; presses that do not apply change nothing.

#include <QtTest>

#include "test_plot_pred_support.h"
#include "test_plotdiff_support.h"
#include "test_zovez_p_support.h"

#include "zovez_plotdetrital.h"
#include "zovez_plotdetritalhypso.h"
#include "zovez_plotpred.h"

#include <QAction>

class ZovezPDetritalTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    static ZOVEZ_plotDetrital* detrital(ZOVEZ_P& w) { return qobject_cast<ZOVEZ_plotDetrital*>(w.d_plotDetrital); }
    static ZOVEZ_plotDetritalHypso* hypsometry(ZOVEZ_P& w)
    {
        return qobject_cast<ZOVEZ_plotDetritalHypso*>(w.d_plotDetritalHypso);
    }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        resetPredictionGlobals(dir());
        resetWindowGlobals();
        QVERIFY(useDiffRun("detrital", dir(), {"CorvaneSummary.txt", "MCMC_tto_fix.txt", "MTdata.txt", "Detrital.txt"}));
        HaveDetrital = 5;
        DoHyp = 1;
    }
    void cleanup()
    {
        HaveDetrital = 0;
        DoHyp = 0;
    }

    // Profile -> detrital ages -> lengths -> ages -> profile.
    void detritalAgesAndLengths()
    {
        ZOVEZ_P w(nullptr, "run", 3, -1, 5);
        w.show();
        QVERIFY(w.d_plotPred && w.ProfileDone);
        QVERIFY(!w.btnDetritalLength->isEnabled());
        w.btnDetrital->click();
        ZOVEZ_plotDetrital* plot = detrital(w);
        QVERIFY(plot);
        QVERIFY(!w.d_plotPred);
        QVERIFY(w.DetritalDone && !w.ProfileDone && !w.DetritalHypsoDone);
        QCOMPARE(w.centralWidget(), static_cast<QWidget*>(plot));
        QCOMPARE(w.shownPlot(), static_cast<QwtPlot*>(plot));
        QCOMPARE(w.PlotDetritalHist->text(), QString("Plot Profile"));
        QVERIFY(!w.btnSynthetic->isEnabled() && !w.btnMean->isEnabled() && !w.btnOutput->isEnabled());
        QVERIFY(!w.btn_tClosure->isEnabled());
        QVERIFY(w.btnDetritalLength->isEnabled());
        QCOMPARE(plot->contentsMargins(), QMargins(45, 45, 45, 45));

        w.btnDetritalLength->click();
        QVERIFY(w.DetritalDoneLen && !w.DetritalDone);
        QVERIFY(plot->d_crv1TL->isVisible() && plot->d_Hcrv1TL->isVisible() && plot->d_crv4TL[21]->isVisible());
        QVERIFY(!plot->d_crv1->isVisible() && !plot->d_crv4He[0]->isVisible() && !plot->d_crv2ZHe[0]->isVisible());
        QCOMPARE(plot->axisTitle(QwtPlot::xBottom).text(), QString("Length (microns)"));
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 20.0);
        QCOMPARE(w.PlotDetritalHistLen->text(), QString("Plot Detrital Age"));
        QVERIFY(!w.btnDetritalTSD->isEnabled());

        // "Plot Profile" in the length view changes nothing.
        w.btnDetrital->click();
        QCOMPARE(detrital(w), plot);
        QVERIFY(w.DetritalDoneLen);

        w.btnDetritalLength->click();
        QVERIFY(w.DetritalDone && !w.DetritalDoneLen);
        QVERIFY(plot->d_crv1->isVisible() && !plot->d_crv1TL->isVisible());
        QCOMPARE(plot->axisTitle(QwtPlot::xBottom).text(), QString("Age (Ma)"));
        QCOMPARE(w.PlotDetritalHistLen->text(), QString("Plot Detrital Length"));

        w.btnDetrital->click();
        QVERIFY(w.ProfileDone && !w.DetritalDone);
        QVERIFY(!w.d_plotDetrital);
        QVERIFY(qobject_cast<ZOVEZ_plotPred*>(w.d_plotPred));
        QCOMPARE(w.centralWidget(), static_cast<QWidget*>(w.d_plotPred));
        QCOMPARE(w.PlotDetritalHist->text(), QString("Plot Detrital Age"));
        QVERIFY(w.btnSynthetic->isEnabled() && w.btnOutput->isEnabled() && w.btn_tClosure->isEnabled());
        QVERIFY(w.btnDetritalTSD->isEnabled());
        // The length button stays enabled but does nothing in the profile.
        QVERIFY(w.btnDetritalLength->isEnabled());
        w.btnDetritalLength->click();
        QVERIFY(w.ProfileDone && !w.DetritalDoneLen);
    }

    // Profile -> hypsometry (distribution) -> weights -> distribution -> profile.
    void hypsometryViews()
    {
        ZOVEZ_P w(nullptr, "run", 3, -1, 5);
        w.show();
        w.btnDetritalTSD->click();
        ZOVEZ_plotDetritalHypso* plot = hypsometry(w);
        QVERIFY(plot);
        QVERIFY(w.DetritalHypsoDone && !w.ProfileDone);
        QCOMPARE(w.shownPlot(), static_cast<QwtPlot*>(plot));
        QCOMPARE(w.btnDetritalTSD->text(), QString("Plot Weighting"));
        QVERIFY(plot->d_crv1->isVisible());

        w.btnDetritalTSD->click();
        QVERIFY(!plot->d_crv1->isVisible() && plot->d_crv1W->isVisible());
        QCOMPARE(plot->axisTitle(QwtPlot::yLeft).text(), QString("Weighting"));
        QCOMPARE(w.btnDetritalTSD->text(), QString("Plot TSD"));
        w.btnDetritalTSD->click();
        QVERIFY(plot->d_crv1->isVisible() && !plot->d_crv1W->isVisible());
        QCOMPARE(plot->axisTitle(QwtPlot::yLeft).text(), QString("CDF"));
        w.btnDetritalTSD->click();   // weights shown when the profile comes back

        w.btnDetrital->click();
        QVERIFY(w.ProfileDone && !w.DetritalHypsoDone && !w.d_plotDetritalHypso);
        QVERIFY(qobject_cast<ZOVEZ_plotPred*>(w.d_plotPred));
        QCOMPARE(w.btnDetritalTSD->text(), QString("Plot TSD"));
    }

    // "Plot TSD" while the detrital ages are shown changes nothing.
    void hypsometryPressInDetritalAges()
    {
        ZOVEZ_P w(nullptr, "run", 3, -1, 5);
        w.btnDetrital->click();
        w.btnDetritalTSD->click();
        QVERIFY(w.DetritalDone && !w.DetritalHypsoDone && !w.d_plotDetritalHypso);
        QVERIFY(detrital(w));
    }
};

QTEST_MAIN(ZovezPDetritalTest)
#include "test_zovez_p_detrital.moc"
