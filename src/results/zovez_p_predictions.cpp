// The prediction views of the results window: switching between the
// prediction profile (or one sample's panel, or luminescence against
// elevation) and observed against predicted ages (or luminescence against
// time), switching a profile or an observed-against-predicted plot between
// single values and means, and showing the closure times on the profile.
// Layout switches build a new plot, which reads the run outputs again;
// detail switches only attach and detach the items the plot prepared.

#include "zovez_p.h"

#include "zovez_p_shell.h"
#include "zovez_plotpred.h"
#include "zovez_plotpredhist.h"
#include "zovez_plotpredosl.h"
#include "zovez_plotpredvobs.h"

#include "run_state.h"

#include <QAction>
#include <QColor>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <qwt_legend.h>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_picker.h>

using predplot::attachAll;
using predplot::attachCurve;
using predplot::detachAll;
using predplot::detachCurve;

namespace {

enum class PickerKind { ObsvPred, Profile, Panel, Luminescence };

// The tracker picker of a newly hosted prediction plot, reporting the
// pointer's position to the window's read-out.
QwtPlotPicker* newPredictionPicker(QObject* window, QwtPlot* plot, PickerKind kind)
{
    auto* picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand,
                                     kind == PickerKind::Luminescence ? QwtPicker::ActiveOnly : QwtPicker::AlwaysOn,
                                     plot->canvas());
    picker->setStateMachine(new QwtPickerTrackerMachine());
    switch (kind) {
    case PickerKind::ObsvPred:
        picker->setRubberBandPen(QColor(0, 0, 255, 50));
        picker->setRubberBand(QwtPicker::CrossRubberBand);
        picker->setTrackerPen(QColor(0, 0, 255, 0));
        break;
    case PickerKind::Profile:
    case PickerKind::Luminescence: picker->setRubberBand(QwtPicker::NoRubberBand); break;
    case PickerKind::Panel: break;
    }
    QObject::connect(picker, SIGNAL(moved(const QPoint&)), window, SLOT(moved(const QPoint&)));
    return picker;
}

void showPlot(QwtPlot* plot)
{
    plot->replot();
    plot->show();
    plot->activateWindow();
    plot->raise();
}

void attachHeliumSets(QwtPlot* plot, const QVector<QwtPlotCurve*>& a1, const QVector<QwtPlotCurve*>& a2,
                      const QVector<QwtPlotCurve*>& b1, const QVector<QwtPlotCurve*>& b2, bool on)
{
    for (const QVector<QwtPlotCurve*>* set : {&a1, &a2, &b1, &b2}) {
        if (on)
            attachAll(*set, plot);
        else
            detachAll(*set);
    }
}

void switchAll(QwtPlot* plot, std::initializer_list<QwtPlotCurve*> on, std::initializer_list<QwtPlotCurve*> off)
{
    for (QwtPlotCurve* c : on)
        attachCurve(c, plot);
    for (QwtPlotCurve* c : off)
        detachCurve(c);
}

// The profile's fission-track closure items in the view `mean`.
void showFtClosure(ZOVEZ_plotPred* p, bool mean)
{
    if (mean) {
        switchAll(p, {p->d_crv1M[2]}, {p->d_crvtc[0]});
        attachAll(p->d_crv9Mtc, p);
        detachAll(p->d_crv9tc);
    } else {
        switchAll(p, {p->d_crvtc[0]}, {p->d_crv1M[2]});
        detachAll(p->d_crv9Mtc);
        attachAll(p->d_crv9tc, p);
    }
}

// A single-grain family of the profile in the view `mean`; its closure
// items follow when `closure` (apatite and zircon only).
void showFamily(ZOVEZ_plotPred* p, int f, bool mean, bool closure)
{
    QwtPlotCurve* observed = p->d_crv1[ZOVEZ_plotPred::observedCurve(f)];
    QwtPlotCurve* predicted = p->d_crv1[ZOVEZ_plotPred::predictedCurve(f)];
    const bool heFamily = f == ZOVEZ_plotPred::Apatite || f == ZOVEZ_plotPred::Zircon;
    if (mean) {
        switchAll(p, {p->d_crvMP[f], p->d_crvM[f]}, {predicted, observed});
        attachAll(p->d_crvSD[f], p);
        attachAll(p->d_crvSDP[f], p);
        detachAll(p->d_crvHeerror[f]);
    } else {
        switchAll(p, {predicted}, {p->d_crvMP[f], p->d_crvM[f]});
        if (p->observedDataShown) {
            attachCurve(observed, p);
            attachAll(p->d_crvHeerror[f], p);
        }
        detachAll(p->d_crvSD[f]);
        detachAll(p->d_crvSDP[f]);
    }
    if (!heFamily || !closure)
        return;
    if (mean) {
        switchAll(p, {p->d_crvMPtc[f + 1]}, {p->d_crvtc[f + 1]});
        attachAll(p->d_crvSDPtc[f + 1], p);
    } else {
        switchAll(p, {p->d_crvtc[f + 1]}, {p->d_crvMPtc[f + 1]});
        if (p->d_crvtc[f + 1])
            p->d_crvtc[f + 1]->setVisible(true);
        detachAll(p->d_crvSDPtc[f + 1]);
    }
}

// A fission-track set of the profile (ages or lengths): its single values
// with their error bars and sampled bars, or its per-sample means with
// their bars. Observed items come back only when the plot drew them.
void showFtSet(ZOVEZ_plotPred* p, bool lengths, bool mean)
{
    const int k = lengths ? 1 : 0;
    QwtPlotCurve* observed = p->d_crv1[2 * k];
    QwtPlotCurve* predicted = p->d_crv1[2 * k + 1];
    const QVector<QwtPlotCurve*>& meanBars = lengths ? p->d_crv9aM : p->d_crv9M;
    const QVector<QwtPlotCurve*>& meanPredictedBars = lengths ? p->d_crv9aMP : p->d_crv9MP;
    const QVector<QwtPlotCurve*>& errorBars = lengths ? p->d_crv9a : p->d_crv9;
    const QVector<QwtPlotCurve*>& sampledBars = lengths ? p->d_crv4 : p->d_crv3;
    if (mean) {
        switchAll(p, {p->d_crv1M[k], p->d_crv1MP[k]}, {observed, predicted});
        attachAll(meanBars, p);
        attachAll(meanPredictedBars, p);
        detachAll(errorBars);
        detachAll(sampledBars);
        return;
    }
    switchAll(p, {predicted}, {p->d_crv1M[k], p->d_crv1MP[k]});
    detachAll(meanBars);
    detachAll(meanPredictedBars);
    attachAll(sampledBars, p);
    if (p->observedDataShown) {
        attachCurve(observed, p);
        attachAll(errorBars, p);
    }
}

bool* familyVisible(ZOVEZ_plotPred* p, int f)
{
    bool* flags[4] = {&p->AMeanVisible, &p->ZMeanVisible, &p->KMeanVisible, &p->OMeanVisible};
    return flags[f];
}

// The profile in its mean view; `flags` also records it in the plot's
// visibility flags, `ftClosure` brings the fission-track closure items along.
void profileToMeans(ZOVEZ_plotPred* p, bool closure, bool flags, bool ftClosure)
{
    if (p->MComp && p->iAFTMean > 0) {
        showFtSet(p, false, true);
        if (flags)
            p->AFTMeanVisible = true;
        if (closure && ftClosure)
            showFtClosure(p, true);
    }
    if (p->MComp && p->iMTLMean > 0) {
        showFtSet(p, true, true);
        if (flags)
            p->MTLMeanVisible = true;
    }
    for (int f = 0; f < 4; ++f)
        if (p->meanDone(f)) {
            showFamily(p, f, true, closure);
            if (flags)
                *familyVisible(p, f) = true;
        }
    attachHeliumSets(p, p->d_crv5, p->d_crv5a, p->d_crv6, p->d_crv6a, false);
}

void obsvPredToMeans(ZOVEZ_plotPredvObs* p, bool heliumSets)
{
    if (p->MComp) {
        attachAll(p->d_crv9M, p);
        attachAll(p->d_crv3M, p);
        attachCurve(p->d_crv1M, p);
        detachCurve(p->d_crv1[0]);
        detachAll(p->d_crv9);
        detachAll(p->d_crv3);
        detachAll(p->d_crv19);
    }
    if (heliumSets)
        attachHeliumSets(p, p->d_crv5, p->d_crv5a, p->d_crv6, p->d_crv6a, false);
    for (int f = 0; f < 4; ++f)
        if (p->meanDone(f)) {
            attachAll(p->d_crvM[f], p);
            attachAll(p->d_crvSD[f], p);
            attachAll(p->d_crvSDP[f], p);
            detachCurve(p->d_crv1[f + 1]);
            detachAll(p->d_crvMarkers[f]);
            detachAll(p->d_crvErrors[f]);
        }
}

void obsvPredToSingles(ZOVEZ_plotPredvObs* p)
{
    if (p->MComp) {
        detachAll(p->d_crv9M);
        detachAll(p->d_crv3M);
        detachCurve(p->d_crv1M);
        attachAll(p->d_crv9, p);
        attachAll(p->d_crv3, p);
        attachCurve(p->d_crv1[0], p);
        attachAll(p->d_crv19, p);
    }
    for (int f = 0; f < 4; ++f)
        if (p->meanDone(f)) {
            detachAll(p->d_crvM[f]);
            detachAll(p->d_crvSD[f]);
            detachAll(p->d_crvSDP[f]);
            attachCurve(p->d_crv1[f + 1], p);
            attachAll(p->d_crvMarkers[f], p);
            attachAll(p->d_crvErrors[f], p);
        }
    attachHeliumSets(p, p->d_crv5, p->d_crv5a, p->d_crv6, p->d_crv6a, true);
    // The one-to-one line stays the last item drawn.
    if (p->d_crv2) {
        p->d_crv2->detach();
        p->d_crv2->attach(p);
    }
}

// Hosts a newly built plot in the window: margins, a tracker picker,
// shown and made the central widget. Returns the picker.
QwtPlotPicker* hostNewPlot(QMainWindow* window, QwtPlot* plot, int margin, PickerKind kind)
{
    plot->setContentsMargins(margin, margin, margin, margin);
    QwtPlotPicker* picker = newPredictionPicker(window, plot, kind);
    showPlot(plot);
    window->setCentralWidget(plot);
    return picker;
}

// The existing plot, redrawn after a detail switch.
void rehost(QMainWindow* window, QwtPlot* plot)
{
    showPlot(plot);
    window->setCentralWidget(plot);
}

// Makes `to` the button's action in place of `from`, under `text`.
void swapButtonAction(QToolButton* button, QAction* to, QAction* from, const QString& text)
{
    if (!button || !to || !from)
        return;
    button->setDefaultAction(to);
    button->removeAction(from);
    button->setText(text);
}

// Puts `widget` on the tool bar once and shows it there (a widget hidden
// before it was placed is placed hidden).
void placeOnToolBar(QToolBar* bar, QWidget* widget)
{
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == widget) {
            a->setVisible(true);
            return;
        }
    bar->addWidget(widget)->setVisible(true);
}

} // namespace

void ZOVEZ_P::GetObsvPred()
{
    const bool panel = PlotiD < -3 || PlotiD > 3;
    if (plotOSL) {
        if (d_plotPredvObsOSLv)
            d_plotPredvObsOSLv->hide();
        d_plotPredvObsOSLv = nullptr;
    } else if (panel) {
        if (d_plotPredHist)
            d_plotPredHist->hide();
        d_plotPredHist = nullptr;
        myCHAIN = -myCHAIN;
    } else {
        if (d_plotPred)
            d_plotPred->hide();
        d_plotPred = nullptr;
        if (PlotiD == 3) {
            if (HaveDetrital && btnDetrital)
                btnDetrital->setEnabled(false);
            if (btn_tClosure)
                btn_tClosure->setEnabled(false);
        }
    }
    delete d_picker;
    d_picker = nullptr;

    if (plotOSL) {
        PlotiD = 4;
        d_plotPredvObsOSL = new ZOVEZ_plotPredvObsOSL(this, MyFileName, mySingle, myCHAIN);
        d_picker = hostNewPlot(this, d_plotPredvObsOSL, margin, PickerKind::ObsvPred);
    } else {
        auto* plot = new ZOVEZ_plotPredvObs(this, MyFileName, mySingle, myCHAIN);
        d_plotPredvObs = plot;
        if (panel) {
            PlotiD = -4;
            if (btnMean && getmean && refreshmean) {
                placeOnToolBar(toolBar, btnMean);
                btnMean->addAction(getmean);
                btnMean->addAction(refreshmean);
                getmean->setVisible(true);
                refreshmean->setVisible(true);
                btnMean->setDefaultAction(getmean);
            }
        } else {
            PlotiD = -3;
        }
        if (MeanDone)
            obsvPredToMeans(plot, false);
        d_picker = hostNewPlot(this, plot, margin, PickerKind::ObsvPred);
    }
    swapButtonAction(btnSynthetic, PredvElev, PredvObs, PlotiD == -4 ? "Summary plot" : "Profile plot");
    PvOCheck = true;
}

void ZOVEZ_P::RefreshPred()
{
    PlotiD = std::abs(PlotiD);
    if (plotOSL) {
        delete d_plotPredvObsOSL;
        d_plotPredvObsOSL = nullptr;
        d_plotPredvObsOSLv = nullptr;
        PlotiD = -3;
        d_plotPredvObsOSLv = new ZOVEZ_plotPredvObsOSLv(this, MyFileName, mySingle, myCHAIN);
        d_picker = hostNewPlot(this, d_plotPredvObsOSLv, margin, PickerKind::Luminescence);
    } else {
        delete d_plotPredvObs;
        d_plotPredvObs = nullptr;
        d_plotPred = nullptr;
        d_picker = nullptr; // it went with its plot
        if (PlotiD == 3) {
            auto* plot = new ZOVEZ_plotPred(this, MyFileName, mySingle, myCHAIN);
            d_plotPred = plot;
            if (HaveDetrital && btnDetrital)
                btnDetrital->setEnabled(true);
            if (btn_tClosure)
                btn_tClosure->setEnabled(true);
            if (MeanDone)
                profileToMeans(plot, tClosureDone, false, false);
            d_picker = hostNewPlot(this, plot, margin, PickerKind::Profile);
        } else if (PlotiD == 4) {
            myCHAIN = std::abs(myCHAIN);
            if (getmean)
                getmean->setVisible(false);
            if (refreshmean)
                refreshmean->setVisible(false);
            d_plotPredHist = new ZOVEZ_plotPredHist(this, MyFileName, mySingle, myCHAIN);
            d_picker = hostNewPlot(this, d_plotPredHist, margin, PickerKind::Panel);
        }
    }
    swapButtonAction(btnSynthetic, PredvObs, PredvElev, "Plot Obs v Pred");
    PvOCheck = false;
}

void ZOVEZ_P::GetMeanPred()
{
    if (PlotiD == 4 && !PvOCheck)
        return;
    if (!PvOCheck && PlotiD >= -3 && PlotiD <= 3) {
        auto* p = qobject_cast<ZOVEZ_plotPred*>(d_plotPred);
        if (!p)
            return;
        profileToMeans(p, tClosureDone, true, true);
        if (tClosureDone) {
            tcVisible = false;
            MeantcVisible = true;
        }
        rehost(this, p);
    } else {
        auto* p = qobject_cast<ZOVEZ_plotPredvObs*>(d_plotPredvObs);
        if (!p)
            return;
        obsvPredToMeans(p, true);
        rehost(this, p);
    }
    swapButtonAction(btnMean, refreshmean, getmean, "Plot Single grain ages");
    MeanDone = true;
}

void ZOVEZ_P::RefresFromMeanPred()
{
    if (PlotiD == 4 && !PvOCheck)
        return;
    if (!PvOCheck) {
        auto* p = qobject_cast<ZOVEZ_plotPred*>(d_plotPred);
        if (!p)
            return;
        attachHeliumSets(p, p->d_crv5, p->d_crv5a, p->d_crv6, p->d_crv6a, true);
        if (p->MComp) {
            if (p->iAFTMean > 0) {
                showFtSet(p, false, false);
                p->AFTMeanVisible = false;
                if (tClosureDone) {
                    showFtClosure(p, false);
                    tcVisible = true;
                    MeantcVisible = false;
                }
            }
            if (p->iMTLMean > 0) {
                showFtSet(p, true, false);
                p->MTLMeanVisible = false;
            }
        } else {
            tcVisible = tClosureDone;
            MeantcVisible = false;
            if (tClosureDone) {
                attachCurve(p->d_crvtc[0], p);
                attachAll(p->d_crv9tc, p);
            } else {
                detachAll(p->d_crv9tc);
            }
        }
        for (int f = 0; f < 4; ++f)
            if (p->meanDone(f)) {
                showFamily(p, f, false, tClosureDone);
                *familyVisible(p, f) = false;
                if (tClosureDone && f <= ZOVEZ_plotPred::Zircon) {
                    tcVisible = true;
                    MeantcVisible = false;
                }
            }
        rehost(this, p);
    } else {
        auto* p = qobject_cast<ZOVEZ_plotPredvObs*>(d_plotPredvObs);
        if (!p)
            return;
        obsvPredToSingles(p);
        rehost(this, p);
    }
    swapButtonAction(btnMean, getmean, refreshmean, "Plot Mean ages");
    MeanDone = false;
}

void ZOVEZ_P::Closure_Age()
{
    auto* p = qobject_cast<ZOVEZ_plotPred*>(d_plotPred);
    if (!p)
        return;
    if (!tClosureDone) {
        tClosureDone = true;
        const bool ftMean = MeanDone && p->MComp && p->iAFTMean > 0;
        if (MeanDone) {
            tcVisible = false;
            MeantcVisible = true;
            if (p->iAFTMean > 0) {
                if (ftMean) {
                    p->d_crvtc[0]->setVisible(false);
                    p->d_crvtc[0]->setItemAttribute(QwtPlotItem::Legend, false);
                    showFtClosure(p, true);
                }
            }
            for (int f = ZOVEZ_plotPred::Apatite; f <= ZOVEZ_plotPred::Zircon; ++f)
                if (p->meanDone(f))
                    showFamily(p, f, true, true);
        } else {
            tcVisible = true;
            MeantcVisible = false;
        }
        if (!ftMean) {
            // The single-value closure items: the oldest tracks and the He
            // grains' closure times, each with its legend entry.
            for (int k = 0; k < 3; ++k) {
                QwtPlotCurve* c = p->d_crvtc[k];
                if (!c || (MeanDone && k > 0 && p->meanDone(k - 1)))
                    continue;
                attachCurve(c, p);
                c->setVisible(true);
                c->setLegendIconSize(QSize(12, 12));
                c->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
                c->setItemAttribute(QwtPlotItem::Legend, true);
                if (k > 0 && !MeanDone) {
                    detachCurve(p->d_crvMPtc[k]);
                    detachAll(p->d_crvSDPtc[k]);
                }
            }
            attachAll(p->d_crv9tc, p);
            for (QwtPlotCurve* c : p->d_crv9tc)
                c->setVisible(true);
        }
        p->setAxisScale(QwtPlot::xTop, p->ClosureMin, p->ClosureMax);
    } else {
        tClosureDone = false;
        if (MeantcVisible && !tcVisible) {
            MeantcVisible = false;
            if (p->iAFTMean > 0) {
                if (p->MComp) {
                    detachCurve(p->d_crv1M[2]);
                    detachAll(p->d_crv9Mtc);
                } else {
                    p->d_crvtc[0]->setVisible(false);
                    p->d_crvtc[0]->setItemAttribute(QwtPlotItem::Legend, false);
                    detachAll(p->d_crv9tc);
                }
            }
            for (int f = ZOVEZ_plotPred::Apatite; f <= ZOVEZ_plotPred::Zircon; ++f)
                if (p->meanDone(f)) {
                    detachCurve(p->d_crvMPtc[f + 1]);
                    detachAll(p->d_crvSDPtc[f + 1]);
                }
        } else {
            tcVisible = MeantcVisible = false;
            for (int k = 0; k < 3; ++k)
                if (QwtPlotCurve* c = p->d_crvtc[k]) {
                    c->setVisible(false);
                    c->setItemAttribute(QwtPlotItem::Legend, false);
                }
            detachAll(p->d_crv9tc);
            for (int f = ZOVEZ_plotPred::Apatite; f <= ZOVEZ_plotPred::Zircon; ++f)
                if (p->meanDone(f)) {
                    detachCurve(p->d_crvMPtc[f + 1]);
                    detachAll(p->d_crvSDPtc[f + 1]);
                }
        }
        // The age axis back to the ages alone, in either view.
        p->setAxisScale(QwtPlot::xTop, p->Ymin, p->Ymax);
    }
    if (p->Mylegend)
        p->updateLegend();
    p->replot();
}
