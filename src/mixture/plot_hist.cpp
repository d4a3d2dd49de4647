#include "plot_hist.h"

#include "results_io.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <limits>

Tessalyn_plotHist::Tessalyn_plotHist(QWidget* parent, const QString& filename, int NORM)
    : QwtPlot(parent)
{
    const bool autoReplot = beginPlot(this);
    ResultsFile in(runLogName(NORM));
    if (!inputOpened(in))
        return;
    in.skipThrough("Distribution on no. of components");
    std::vector<double> kpos{0.5}, prob{0.0};
    float pmin = 1e10f, pmax = -std::numeric_limits<float>::infinity();
    QStringList f;
    while (in.nextBefore("ENDCOMPONENTS", f)) {
        kpos.push_back(fieldNumber(f, 0) - 0.5);
        prob.push_back(fieldNumber(f, 1));
        pmin = std::min(pmin, static_cast<float>(prob.back()));
        pmax = std::max(pmax, static_cast<float>(prob.back()));
    }
    const int m = static_cast<int>(kpos.size()) - 1;
    if (m == 0)
        pmin = pmax = 0.0f;
    kpos.push_back(kpos.back());
    prob.push_back(0.0);
    for (int n = 1; n <= m + 1; ++n)
        kpos[n] += 1.0;
    const float xmax = static_cast<float>(kpos.back() + 0.5);

    setTitle(filename);
    setAxisTitle(QwtPlot::yLeft, "P(k)");
    setAxisTitle(QwtPlot::xBottom, "No. of Components (k)");

    // The library's default steps rise first, then run across: each k's bar
    // top spans k - 0.5 to k + 0.5.
    d_crv1 = addCurve(this, "Component Distribution", QPen(Qt::blue), kpos.data(), prob.data(), m + 2);
    d_crv1->setStyle(QwtPlotCurve::Steps);
    for (int i = 0; i <= m; ++i)
        d_crv2.push_back(addSegment(this, QPen(Qt::blue), kpos[i] - 1.0, 0.0, kpos[i] - 1.0, prob[i]));
    d_crv2.push_back(addSegment(this, QPen(Qt::black), 0.0, 0.0, xmax, 0.0));

    const AxisLine bottom{true, 0.0, xmax};
    const AxisLine left{true, 0.9f * pmin, 1.1f * pmax};
    scaleAxesAndRecord(this, bottom, left);
    setAxisMaxMajor(QwtPlot::xBottom, m + 1);
    setAxisMaxMinor(QwtPlot::xBottom, 1);
    d_mrk1 = addLabel(this, methodName(NORM), 0.8 * xmax, 0.95 * left.maximum);
    finishPlot(this, autoReplot, false);
}
