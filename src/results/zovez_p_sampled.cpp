// The thermal-history window's sampled-model overlays: "Sampled Like" and
// "Sampled Post" show the chain's kept histories coloured by their rank of
// likelihood or of posterior, with the colour bar on the right axis, and
// bring the summary models, bounds and boxes on top of them; pressing the
// same button again takes the overlay away. The two overlays exclude each
// other.

#include "zovez_p.h"

#include "zovez_plottt.h"

#include "run_state.h"
#include "shell_globals.h"

#include <qwt_plot_curve.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

namespace {

void setCurves(ZOVEZ_plotTt* p, const std::vector<QwtPlotCurve*>& curves, const std::vector<QwtPlotCurve*>& offsets,
               bool attach)
{
    for (int i = 1; i < p->NTt; ++i) {
        for (const std::vector<QwtPlotCurve*>* set : {&curves, &offsets}) {
            if (set == &offsets && !p->multiple)
                continue;
            QwtPlotCurve* c = i < int(set->size()) ? set->at(i) : nullptr;
            if (!c)
                continue;
            if (attach)
                c->attach(p);
            else
                c->detach();
        }
    }
}

void setBoundCurves(ZOVEZ_plotTt* p, bool attach, const QPen& first, const QPen& second)
{
    if (p->mySingle <= 0)
        return;
    for (int k = 0; k < 2; ++k) {
        if (k == 1 && !p->SecondPlot)
            continue;
        for (QwtPlotCurve* c : {p->d_crvp[k], p->d_crvn[k]}) {
            if (!c)
                continue;
            c->setPen(k == 0 ? first : second);
            if (attach)
                c->attach(p);
            else
                c->detach();
        }
    }
}

void setBoxesAndModels(ZOVEZ_plotTt* p, bool attach, bool blackReferences)
{
    for (QwtPlotCurve* c : p->d_box)
        if (c)
            attach ? c->attach(p) : c->detach();
    for (QwtPlotCurve* c : p->s_box)
        if (c)
            attach ? c->attach(p) : c->detach();
    for (int i = p->llimit - 1; i <= p->ulimit - 1; ++i) {
        if (i < 0 || i >= ZOVEZ_plotTt::kMaxSamples || !p->d_crv1[i])
            continue;
        if (attach && blackReferences && (i == nzr1 || i == nzr2))
            p->d_crv1[i]->setPen(QPen(QBrush(Qt::black), 2.5));
        attach ? p->d_crv1[i]->attach(p) : p->d_crv1[i]->detach();
    }
}

void hideColourBar(ZOVEZ_plotTt* p)
{
    if (p->m_rightAxis)
        p->m_rightAxis->setColorBarEnabled(false);
    p->axisScaleDraw(QwtPlot::yRight)->enableComponent(QwtAbstractScaleDraw::Labels, false);
    p->title2 = QwtText(QString());
    p->setAxisTitle(QwtPlot::yRight, p->title2);
    p->enableAxis(QwtPlot::yRight, false);
}

// Takes the overlay off: the default pens come back, the axes keep their ranges.
void overlayOff(ZOVEZ_plotTt* p, bool likelihood)
{
    if (likelihood)
        setCurves(p, p->d_crvPlotAllL, p->d_crvPlotAllOffsetL, false);
    else
        setCurves(p, p->d_crvPlotAllP, p->d_crvPlotAllOffsetP, false);
    if (p->multiple) {
        if (nzr1 >= 0 && nzr1 < ZOVEZ_plotTt::kMaxSamples && p->d_crv1[nzr1])
            p->d_crv1[nzr1]->setPen(QPen(QBrush(Qt::red), 1.5));
        if (nzr2 >= 0 && nzr2 < ZOVEZ_plotTt::kMaxSamples && p->d_crv1[nzr2])
            p->d_crv1[nzr2]->setPen(QPen(QBrush(Qt::blue), 1.5));
    }
    for (int k = 0; k < 2; ++k) {
        if (k == 1 && !p->SecondPlot)
            continue;
        const QPen pen(QBrush(k == 0 ? Qt::cyan : Qt::magenta), 1);
        if (p->mySingle > 0)
            for (QwtPlotCurve* c : {p->d_crvp[k], p->d_crvn[k]})
                if (c)
                    c->setPen(pen);
    }
    hideColourBar(p);
    p->replot();
}

void overlayOn(ZOVEZ_plotTt* p, bool likelihood)
{
    setBoundCurves(p, false, QPen(), QPen());
    setBoxesAndModels(p, false, false);
    if (likelihood)
        setCurves(p, p->d_crvPlotAllL, p->d_crvPlotAllOffsetL, true);
    else
        setCurves(p, p->d_crvPlotAllP, p->d_crvPlotAllOffsetP, true);
    p->title2 = QwtText(likelihood ? "Likelihood %" : "Posterior %");
    p->setAxisTitle(QwtPlot::yRight, p->title2);
    if (PlotTscale == 1)
        p->setAxisScale(QwtPlot::yLeft, p->PymaxL * 1.05, p->PyminL * 0.95);
    else
        p->setAxisScale(QwtPlot::yLeft, p->PyminL * 0.95, p->PymaxL * 1.05);
    const double oldest = likelihood ? p->PxminL : p->PxminP, present = likelihood ? p->PxmaxL : p->PxmaxP;
    for (int axis : {QwtPlot::xBottom, QwtPlot::xTop}) {
        if (Plottimescale > 0)
            p->setAxisScale(axis, oldest, present);
        else
            p->setAxisScale(axis, present, oldest);
    }
    setBoundCurves(p, true, QPen(QBrush(Qt::black), 2), QPen(QBrush(Qt::darkGray), 2));
    if (p->m_rightAxis)
        p->m_rightAxis->setColorBarEnabled(true);
    p->enableAxis(QwtPlot::yRight, true);
    p->setAxisScale(QwtPlot::yRight, 0, 100, 20);
    p->axisScaleDraw(QwtPlot::yRight)->enableComponent(QwtAbstractScaleDraw::Labels, true);
    setBoxesAndModels(p, true, true);
    p->replot();
    p->show();
    p->activateWindow();
    p->raise();
}

// Switches the overlay of `likelihood` (or posterior) on or off; `shown` and
// `otherShown` are the window's flags of this overlay and of the other.
void toggleOverlay(ZOVEZ_plotTt* p, bool likelihood, bool& shown, bool& otherShown)
{
    hideColourBar(p);
    if (otherShown) {
        if (likelihood)
            setCurves(p, p->d_crvPlotAllP, p->d_crvPlotAllOffsetP, false);
        else
            setCurves(p, p->d_crvPlotAllL, p->d_crvPlotAllOffsetL, false);
        otherShown = false;
    }
    shown = !shown;
    if (shown)
        overlayOn(p, likelihood);
    else
        overlayOff(p, likelihood);
}

} // namespace

void ZOVEZ_P::PlotLikeSample()
{
    if (auto* p = qobject_cast<ZOVEZ_plotTt*>(d_plotTt))
        toggleOverlay(p, true, PLOTTED_LIKE, PLOTTED_POST);
}

void ZOVEZ_P::PlotPostSample()
{
    if (auto* p = qobject_cast<ZOVEZ_plotTt*>(d_plotTt))
        toggleOverlay(p, false, PLOTTED_POST, PLOTTED_LIKE);
}
