// The detrital views of a prediction window: the profile gives way to the
// detrital age distributions ("Plot Detrital Age") or to the inferred
// catchment hypsometry ("Plot TSD") and comes back newly built; the detrital
// plot switches between its age and track-length items, the hypsometry plot
// between its distribution and weighting items.

#include "zovez_p.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>
#include <qwt_picker_machine.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_picker.h>

#include "run_state.h"
#include "zovez_plotdetrital.h"
#include "zovez_plotdetritalhypso.h"
#include "zovez_plotpred.h"
#include "zovez_plottt_io.h"

namespace {

void enableButton(QToolButton* button, bool on)
{
    if (button) button->setEnabled(on);
}

void setActionLabel(QAction* action, const QString& text, const QString& icon)
{
    if (!action) return;
    action->setText(text);
    action->setIcon(QIcon(icon));
}

// The curves of one data kind of the detrital plot: histogram, its bars and
// base line, predicted, observed, average and its band.
QList<QwtPlotCurve*> kindCurves(QwtPlotCurve* hist, QwtPlotCurve* const* bars, QwtPlotCurve* predicted,
                                QwtPlotCurve* observed, QwtPlotCurve* const* average)
{
    QList<QwtPlotCurve*> curves{hist, predicted, observed, average[0], average[1], average[2]};
    for (int i = 0; i < 22; ++i) curves << bars[i];
    return curves;
}

void showCurves(const QList<QwtPlotCurve*>& curves, bool visible)
{
    for (QwtPlotCurve* c : curves)
        if (c) c->setVisible(visible);
}

} // namespace

// Gives a newly hosted plot its margins and a fresh tracker picker that
// reports to the read-out, and makes it the central widget (which disposes
// of the plot shown before).
void ZOVEZ_P::hostDetritalView(QwtPlot* plot)
{
    setUpPicker(plot);
    d_picker->setRubberBandPen(QColor(0, 0, 255, 50));
    d_picker->setRubberBand(QwtPicker::CrossRubberBand);
    d_picker->setTrackerPen(QColor(0, 0, 255, 0));
    connect(d_picker, SIGNAL(moved(const QPoint&)), this, SLOT(moved(const QPoint&)));
    plot->replot();
    plot->show();
    plot->activateWindow();
    plot->raise();
    setCentralWidget(plot);
}

// Hides the hosted plot, forgets it and its picker.
void ZOVEZ_P::dropHostedView(QwtPlot*& plot)
{
    if (plot) plot->hide();
    plot = nullptr;
    delete d_picker;
    d_picker = nullptr;
}

void ZOVEZ_P::leaveProfileForDetrital()
{
    dropHostedView(d_plotPred);
    enableButton(btnSynthetic, false);
    enableButton(btnMean, false);
    enableButton(btnOutput, false);
    setActionLabel(PlotDetritalHist, "Plot Profile", ":/images/PredvObs.png");
}

void ZOVEZ_P::backToProfile(QwtPlot*& shown, bool& shownFlag)
{
    dropHostedView(shown);
    shownFlag = false;
    enableButton(btnOutput, true);
    enableButton(btn_tClosure, true);
    ProfileDone = true;
    d_plotPred = new ZOVEZ_plotPred(this, MyFileName, mySingle, myCHAIN);
    enableButton(btnSynthetic, true);
    enableButton(btnMean, true);
    setActionLabel(PlotDetritalHist, "Plot Detrital Age", ":/images/Pdf_button.png");
    if (DoHyp && btnDetritalTSD) {
        btnDetritalTSD->setEnabled(true);
        btnDetritalTSD->setText("Plot TSD");
    }
    DetritalHypsoDone = false;
    hostDetritalView(d_plotPred);
}

void ZOVEZ_P::PlotDetrital()
{
    if (ProfileDone && !DetritalDone) {
        leaveProfileForDetrital();
        DetritalDone = true;
        DetritalHypsoDone = false;
        ProfileDone = false;
        auto* plot = new ZOVEZ_plotDetrital(this, MyFileName, mySingle, myCHAIN);
        d_plotDetrital = plot;
        enableButton(btn_tClosure, false);
        if (plot->Nlengths > 0) enableButton(btnDetritalLength, true);
        hostDetritalView(plot);
    } else if (DetritalDone) {
        backToProfile(d_plotDetrital, DetritalDone);
    } else if (DetritalHypsoDone) {
        backToProfile(d_plotDetritalHypso, DetritalHypsoDone);
    }
}

void ZOVEZ_P::PlotDetritalLength()
{
    auto* plot = qobject_cast<ZOVEZ_plotDetrital*>(d_plotDetrital);
    if (!plot || plot->Nlengths == 0) return;
    const QList<QwtPlotCurve*> lengths =
        kindCurves(plot->d_Hcrv1TL, plot->d_crv4TL, plot->d_crv1TL, nullptr, plot->d_crv2TL);
    QList<QwtPlotCurve*> ages;
    if (plot->Nages) ages << kindCurves(plot->d_Hcrv1, plot->d_crv4, plot->d_crv1, plot->d_crv3, plot->d_crv2);
    if (plot->NAHe)
        ages << kindCurves(plot->d_Hcrv1He, plot->d_crv4He, plot->d_crv1He, plot->d_crv3AHe, plot->d_crv2AHe);
    if (plot->NZHe)
        ages << kindCurves(plot->d_Hcrv1ZHe, plot->d_crv4ZHe, plot->d_crv1ZHe, plot->d_crv3ZHe, plot->d_crv2ZHe);
    const bool toLengths = !DetritalDoneLen;
    if (!toLengths && DetritalDone) return;
    DetritalDoneLen = toLengths;
    DetritalDone = !toLengths;
    DetritalHypsoDone = false;
    if (toLengths && DoHyp) enableButton(btnDetritalTSD, false);
    showCurves(lengths, toLengths);
    showCurves(ages, !toLengths);
    if (toLengths) {
        plot->setAxisScale(QwtPlot::xBottom, 0.0, 20.0);
        plot->setAxisScale(QwtPlot::yLeft, 0.0, plot->ymaxL * 1.05);
    } else {
        plot->setAxisScale(QwtPlot::xBottom, 0.0, plot->xmax);
        plot->setAxisScale(QwtPlot::yLeft, 0.0, plot->ymax * 1.05);
    }
    plot->setAxisTitle(QwtPlot::xBottom, plottt::titled(toLengths ? "Length (microns)" : "Age (Ma)"));
    if (PlotDetritalHistLen) PlotDetritalHistLen->setText(toLengths ? "Plot Detrital Age" : "Plot Detrital Length");
}

void ZOVEZ_P::PlotDetritalTSD()
{
    if (ProfileDone && !DetritalHypsoDone) {
        leaveProfileForDetrital();
        DetritalHypsoDone = true;
        DetritalDone = false;
        ProfileDone = false;
        d_plotDetritalHypso = new ZOVEZ_plotDetritalHypso(this, MyFileName, mySingle, myCHAIN);
        enableButton(btn_tClosure, false);
        hostDetritalView(d_plotDetritalHypso);
        if (btnDetritalTSD) btnDetritalTSD->setText("Plot Weighting");
        return;
    }
    auto* plot = qobject_cast<ZOVEZ_plotDetritalHypso*>(d_plotDetritalHypso);
    if (!plot || !DetritalHypsoDone) return;
    // A plot left empty by a damaged file has no items to switch.
    const bool toWeighting = plot->d_crv1 && plot->d_crv1->isVisible();
    if (plot->d_crv1) plot->showWeighting(toWeighting);
    if (btnDetritalTSD) btnDetritalTSD->setText(toWeighting ? "Plot TSD" : "Plot Weighting");
}
