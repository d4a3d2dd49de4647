#pragma once

#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;
class QwtPlotMarker;

// Density of ages of one model over a histogram of the observed ages, with
// a line per component at its central age as high as its proportion (right
// axis); credible limits, the density band and the component densities
// where the model and the view provide them.
class Tessalyn_plotDist : public QwtPlot
{
    Q_OBJECT

public:
    // Components: 0 joint view, 1 with the individual component densities.
    Tessalyn_plotDist(QWidget* parent, const QString& filename, int NORM, int Components, int Single, int Monitor);

    // Per component: the proportion lines [0, k), the lower-limit lines
    // [k, 2k), the upper-limit lines [2k, 3k); null where not drawn.
    std::vector<QwtPlotCurve*> d_crv1;
    QwtPlotCurve* d_crv[3] = {}; // model density, upper and lower band edge
    QwtPlotMarker* d_mrk1 = nullptr;
    QwtPlotCurve* d_crvh = nullptr;
    std::vector<QwtPlotCurve*> d_crvh1; // 21 bar lines, then the base line
    std::vector<QwtPlotCurve*> d_crvc;  // component densities
};

// The parameters of one model that the distribution plot draws.
struct DistComponents {
    std::vector<double> centre, lower, upper, proportion;
};
