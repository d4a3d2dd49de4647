// The age-composition window: regrouping the grains by a dragged rectangle,
// the central age of a group, and the switch between age against
// composition and age against age.

#include "zovez_p.h"

#include "countsdialog_globals.h"
#include "fission_track_ages.h"
#include "myagecompplot.h"
#include "myplotradial.h"
#include "shell_globals.h"

#include <QAction>
#include <QRectF>
#include <QToolButton>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <vector>

namespace {

const int MaxGroups = 20;
const int PickedClass = 6;

} // namespace

MyplotRadial* ZOVEZ_P::radialPlot() const
{
    return PlotiD == 11 ? dynamic_cast<MyplotRadial*>(MyplotRadialPlot) : nullptr;
}

MyAgeCompPlot* ZOVEZ_P::ageCompPlot() const
{
    if (PlotiD == 12)
        return dynamic_cast<MyAgeCompPlot*>(MyplotAgeCompPlot);
    if (PlotiD == 13)
        return dynamic_cast<MyAgeCompPlot*>(MyplotLenCompPlot);
    return nullptr;
}

float ZOVEZ_P::GetCentral_age(double* Ns, double* Ni, int N_crystal, int Nd, float zeta, float rho_d,
                              float* std_err, float* Pchi)
{
    ftages::CentralAgeOptions options;
    options.grainZetaVariance = ftages::ZetaVariance;
    options.noInducedAsOneGrain = true;
    const ftages::CentralAge c = ftages::centralAge(Ns, Ni, N_crystal, Nd, zeta, rho_d, options);
    *std_err = float(c.stdErr);
    *Pchi = float(c.pChi);
    return float(c.age);
}

void ZOVEZ_P::selectedComp(const QRectF& rect)
{
    showInfo();
    // Only the count sheet's age-composition window regroups; the length
    // sheet's composition window shows its groups as they came.
    MyAgeCompPlot* plot = PlotiD == 12 ? ageCompPlot() : nullptr;
    if (!plot || plot->Ncomponents > MaxGroups)
        return;
    const int n = plot->ArraySize;
    const double cmin = rect.bottomLeft().x(), cmax = rect.bottomRight().x();

    // Scratch copies: a selection that would make too many groups is refused
    // whole.
    std::vector<int> cls(plot->classify, plot->classify + n);
    for (int b = 0; b < n; ++b)
        if (cmin <= plot->comp[b] && plot->comp[b] < cmax)
            cls[b] = PickedClass;
    std::vector<double> lower{plot->compmin}, upper;
    for (int b = 1; b < n; ++b) {
        if (cls[b] == cls[b - 1])
            continue;
        upper.push_back((plot->comp[b - 1] + plot->comp[b]) / 2.0);
        lower.push_back(upper.back());
    }
    upper.push_back(plot->compmax * 1.001);
    const int groups = int(lower.size());
    if (groups > MaxGroups)
        return;
    std::vector<int> sizes(groups, 0);
    for (int b = 0, k = 0; b < n; ++b) {
        while (k < groups - 1 && plot->comp[b] >= upper[k])
            ++k;
        cls[b] = k + 1;
        ++sizes[k];
    }

    std::copy(cls.begin(), cls.end(), plot->classify);
    plot->Ncomponents = groups;
    for (int g = 0; g < MaxGroups; ++g) {
        plot->d_dot[g]->detach();
        plot->d_dotR[g]->detach();
        for (QwtPlotMarker* marker : {plot->d_mrk3[g], plot->d_mrk3R[g]}) {
            marker->setLabel(QwtText());
            marker->detach();
        }
    }
    const bool ageView = plot->showsAgeView();
    const QFont font(MyFontName, 12, 75);
    for (int g = 0; g < groups; ++g) {
        plot->compL[g] = lower[g];
        plot->compU[g] = upper[g];
        plot->NArraySize[g] = sizes[g];
        int m = 0;
        for (int b = 0; b < n; ++b) {
            if (!(lower[g] <= plot->comp[b] && plot->comp[b] < upper[g]))
                continue;
            plot->Ep[m] = plot->comp[b];
            plot->Ap[m] = plot->age[b];
            plot->Nsp[m] = plot->Ns[b];
            plot->Nip[m] = plot->Ni[b];
            ++m;
        }
        // A group left without grains (neighbours of equal composition in
        // different classes) shows no age.
        plot->cenAge[g] = 0.0;
        plot->chi[g] = 1.0;
        if (m > 0) {
            float stdErr = 0.0f, pChi = 0.0f;
            plot->cenAge[g] = GetCentral_age(plot->Nsp, plot->Nip, m, int(plot->Nd), float(plot->zeta),
                                             float(plot->rhod), &stdErr, &pChi);
            plot->chi[g] = pChi;
        }
        plot->setGroupPoints(g, plot->Ep, plot->Ap, m, font);
        // The points join the view on show, so a regrouping in the age view
        // stays visible there.
        (ageView ? plot->d_dotR[g] : plot->d_dot[g])->attach(plot);
    }
    plot->replot();
}

namespace {

// Shows one view's items of the age-composition plot and hides the other's.
void showView(MyAgeCompPlot* plot, bool ageView)
{
    if (ageView) {
        plot->d_crv1R->attach(plot);
        plot->d_crv1->detach();
    } else {
        plot->d_crv1->attach(plot);
        plot->d_crv1R->detach();
    }
    for (int i = 0; i < plot->ArraySize; ++i) {
        (ageView ? plot->d_crv[i] : plot->d_crvR[i])->detach();
        (ageView ? plot->d_crvR[i] : plot->d_crv[i])->attach(plot);
    }
    for (int g = 0; g < plot->Ncomponents && g < MaxGroups; ++g) {
        (ageView ? plot->d_dot[g] : plot->d_dotR[g])->detach();
        (ageView ? plot->d_mrk3[g] : plot->d_mrk3R[g])->detach();
        (ageView ? plot->d_dotR[g] : plot->d_dot[g])->attach(plot);
        (ageView ? plot->d_mrk3R[g] : plot->d_mrk3[g])->attach(plot);
    }
}

} // namespace

void ZOVEZ_P::GetAgevAge()
{
    MyAgeCompPlot* plot = ageCompPlot();
    PlotAgevAge = 1;
    if (plot) {
        const double s = plot->myscale;
        plot->setAxisTitle(QwtPlot::xBottom, "Age (Ma)");
        showView(plot, true);
        plot->setAxisScale(QwtPlot::xBottom, plot->AgeMin * s * 0.9, plot->AgeMax * s * 1.1, 0);
        plot->setAxisScale(QwtPlot::yLeft, plot->AgeMin * s * 0.9, plot->AgeMax * s * 1.1, 0);
        plot->replot();
    }
    if (btnSynthetic && PredvObs && PredvElev) {
        btnSynthetic->removeAction(PredvObs);
        btnSynthetic->setDefaultAction(PredvElev);
        btnSynthetic->setText("Plot Age v Comp");
    }
}

void ZOVEZ_P::GetAgevComp()
{
    MyAgeCompPlot* plot = ageCompPlot();
    PlotAgevAge = 0;
    if (plot) {
        const double s = plot->myscale;
        double low = plot->xmin * s * 0.9;
        if (low < 0.0)
            low = plot->xmin * s * 1.1; // a negative bound moves outwards too
        plot->setAxisTitle(QwtPlot::xBottom, "Composition");
        showView(plot, false);
        plot->setAxisScale(QwtPlot::xBottom, low, plot->xmax * s * 1.1, 0);
        plot->setAxisScale(QwtPlot::yLeft, plot->ymin * s * 0.9, plot->ymax * s * 1.1, 0);
        plot->replot();
    }
    if (btnSynthetic && PredvObs && PredvElev) {
        btnSynthetic->removeAction(PredvElev);
        btnSynthetic->setDefaultAction(PredvObs);
        btnSynthetic->setText("Plot Age v Age");
    }
}
