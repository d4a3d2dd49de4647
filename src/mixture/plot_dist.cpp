#include "plot_dist.h"

#include "results_io.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <cmath>
#include <cstdio>

namespace {

const int MaxGrid = 1000;

void skipLines(ResultsFile& in, int count)
{
    QString line;
    for (int i = 0; i < count && in.next(line); ++i) {
    }
}

void readModelComponents(ResultsFile& in, bool norm, bool monitored, DistComponents& c)
{
    QStringList f;
    in.next(f);
    const int k = checkedComponentCount(in, fieldInt(f, 0));
    c.centre.assign(k, 0.0);
    c.lower.assign(k, 0.0);
    c.upper.assign(k, 0.0);
    c.proportion.assign(k, 0.0);
    const int centreField = monitored ? (norm ? 0 : 3) : 1;
    for (int j = 0; j < k && in.next(f); ++j) {
        c.centre[j] = fieldNumber(f, centreField);
        c.proportion[j] = fieldNumber(f, monitored ? 6 : 3);
        if (monitored) {
            c.lower[j] = fieldNumber(f, centreField + 1);
            c.upper[j] = fieldNumber(f, centreField + 2);
        }
    }
    if (norm)
        return;
    if (monitored) {
        skipLines(in, k); // spread and skewness with their limits
        return;
    }
    for (int j = 0; j < k && in.next(f); ++j) {
        c.centre[j] = fieldNumber(f, 1);
        c.proportion[j] = fieldNumber(f, 3);
    }
    skipLines(in, k); // skewness parameters
}

// Expected model from the chain: limits are order statistics of each
// component's sampled central values, one pass over the chain per component.
bool readChainComponents(ResultsFile& in, const QString& name, DistComponents& c)
{
    in.skipThrough("Summary");
    QStringList f;
    in.next(f);
    const int k = checkedComponentCount(in, fieldInt(f, 0));
    c.lower.assign(k, 0.0);
    c.upper.assign(k, 0.0);
    std::vector<std::vector<double>> columns;
    for (int i = 0; i < k; ++i) {
        if (!collectComponentColumns(name, k, i + 1, {1}, columns))
            return false;
        credibleLimits(columns[0], c.lower[i], c.upper[i]);
    }
    for (int j = 0; j < k && in.next(f); ++j) {
        c.centre.push_back(fieldNumber(f, 0));
        c.proportion.push_back(fieldNumber(f, 2));
    }
    c.lower.resize(c.centre.size());
    c.upper.resize(c.centre.size());
    return true;
}

} // namespace

Tessalyn_plotDist::Tessalyn_plotDist(QWidget* parent, const QString& filename, int NORM, int Components, int Single,
                                     int Monitor)
    : QwtPlot(parent)
{
    Q_UNUSED(filename);
    const bool autoReplot = beginPlot(this);
    const QString name = modelFileName(NORM, Single, Monitor);
    ResultsFile in(name);
    if (!inputOpened(in))
        return;
    const bool fromChain = Single > 0 && Monitor != 1;
    DistComponents comp;
    if (fromChain) {
        if (!readChainComponents(in, name, comp)) {
            reportMissingInput();
            return;
        }
    } else {
        readModelComponents(in, NORM != 0, Monitor == 1 && Single > 0, comp);
    }
    const int k = static_cast<int>(comp.centre.size());

    // Grains: sampled and observed ages set the histogram's span.
    in.skipThrough("Sampled data");
    QStringList f;
    std::vector<double> observed;
    double a0 = 1e30, a1 = -1e30;
    while (in.nextBefore("Individual Densities", f)) {
        observed.push_back(fieldNumber(f, 1));
        a0 = std::min({a0, fieldNumber(f, 0), observed.back()});
        a1 = std::max({a1, fieldNumber(f, 0), observed.back()});
    }
    if (a0 > a1)
        a0 = a1 = 0.0;

    std::vector<std::vector<double>> componentDensity(k);
    double cmax = -1.0;
    if (Components) {
        while (in.nextBefore("Density", f)) {
            if (static_cast<int>(componentDensity.empty() ? 0 : componentDensity[0].size()) >= MaxGrid)
                continue;
            for (int j = 0; j < k; ++j) {
                componentDensity[j].push_back(fieldNumber(f, j + 1));
                cmax = std::max(cmax, componentDensity[j].back());
            }
        }
    } else {
        in.skipThrough("Density");
    }

    double dx = (a1 - a0) / 19.0;
    if (!(dx > 0.0)) // one age only: a nominal bin keeps every grain in range
        dx = a0 != 0.0 ? std::fabs(a0) * 0.01 : 1.0;
    double hx[21], hy[21] = {};
    hx[0] = a0 - dx / 2.0;
    for (int i = 1; i <= 20; ++i)
        hx[i] = hx[i - 1] + dx;
    for (double age : observed) {
        const int b = static_cast<int>(std::floor(0.5 + (age - a0) / dx)) + 1;
        hy[std::max(1, std::min(20, b))] += 1.0;
    }
    hy[0] = hy[1];

    std::vector<double> gridAge, density, bandLow, bandHigh;
    double dmax = 0.0, ytop = 0.0;
    const bool band = Monitor == 1 && Single > 0;
    while (in.nextBefore("Cluster Observed", f) && static_cast<int>(gridAge.size()) < MaxGrid) {
        gridAge.push_back(fieldNumber(f, 0));
        density.push_back(fieldNumber(f, 1));
        a0 = std::min(a0, gridAge.back());
        a1 = std::max(a1, gridAge.back());
        dmax = std::max(dmax, density.back());
        if (band) {
            bandLow.push_back(fieldNumber(f, 2));
            bandHigh.push_back(fieldNumber(f, 3));
            ytop = std::max(ytop, bandHigh.back());
        }
    }
    const int G = static_cast<int>(gridAge.size());
    double countMax = 0.0;
    for (double c : hy)
        countMax = std::max(countMax, c);
    // The tallest bar reaches the density's peak. Components narrower than
    // the grid's spacing leave no density on the grid (the sampler writes it
    // as each grid point's share): the bars then give each bin's share of the
    // grains per grid step, the density's own unit, and set the scale.
    double peak = dmax;
    if (!(peak > 0.0) && countMax > 0.0) {
        const double step = G > 1 ? (gridAge.back() - gridAge.front()) / (G - 1) : dx;
        const double perStep = std::fabs(step) > 0.0 ? std::fabs(step) / dx : 1.0;
        peak = countMax / static_cast<double>(observed.size()) * perStep;
    }
    for (double& c : hy)
        c = countMax > 0.0 ? c / countMax * peak : 0.0;
    ytop = band ? std::max(ytop, peak) : peak;
    const double xlo = a0 - dx / 2.0, xhi = a1 + dx / 2.0;

    enableAxis(QwtPlot::yRight);
    setAxisTitle(QwtPlot::xBottom, "Age (Ma)");
    setAxisTitle(QwtPlot::yLeft, "Probability");
    setAxisTitle(QwtPlot::yRight, "Proportions");
    d_crvh = addCurve(this, "Component Distribution", QPen(Qt::gray, 1), hx, hy, 21);
    d_crvh->setStyle(QwtPlotCurve::Steps);
    for (int i = 0; i <= 20; ++i)
        d_crvh1.push_back(addSegment(this, QPen(Qt::gray), hx[i], 0.0, hx[i], hy[i]));
    d_crvh1.push_back(addSegment(this, QPen(Qt::gray), xlo, 0.0, xhi, 0.0));
    d_crv[0] = addCurve(this, QString(), QPen(Qt::black, 1), gridAge.data(), density.data(), G);
    if (band) {
        d_crv[1] = addCurve(this, QString(), QPen(Qt::lightGray, 1), gridAge.data(), bandHigh.data(), G);
        d_crv[2] = addCurve(this, QString(), QPen(Qt::lightGray, 1), gridAge.data(), bandLow.data(), G);
    }
    d_crv1.assign(3 * static_cast<size_t>(k), nullptr);
    const bool limits = Single > 0 || Monitor != 0;
    double pmax = 0.0;
    for (int j = 0; j < k; ++j) {
        QPen thick(componentColour(j));
        thick.setWidthF(1.5);
        QPen thin(componentColour(j), 1.0);
        const double p = comp.proportion[j];
        pmax = std::max(pmax, p);
        d_crv1[j] = addSegment(this, thick, comp.centre[j], 0.0, comp.centre[j], p, QwtPlot::yRight);
        if (limits) {
            d_crv1[k + j] = addSegment(this, thin, comp.lower[j], 0.0, comp.lower[j], p, QwtPlot::yRight);
            d_crv1[2 * k + j] = addSegment(this, thin, comp.upper[j], 0.0, comp.upper[j], p, QwtPlot::yRight);
        }
        if (Components) {
            std::vector<double> scaled(componentDensity[j]);
            for (double& v : scaled)
                v = cmax > 0.0 ? v * peak / cmax : 0.0;
            const int points = std::min(G, static_cast<int>(scaled.size()));
            d_crvc.push_back(addCurve(this, QString(), thin, gridAge.data(), scaled.data(), points));
        }
    }

    const double r = xhi - xlo;
    const AxisLine bottom{true, xlo - 0.05 * r, xhi + 0.05 * r};
    const AxisLine left{true, 0.0, 1.1 * ytop};
    const AxisLine right{true, 0.0, peak > 0.0 ? pmax * (1.1 * ytop) / peak : 1.1 * pmax};
    scaleAxesAndRecord(this, bottom, left, right);
    d_mrk1 = addLabel(this, modelLabel(NORM, Single), 0.92 * bottom.minimum, 1.1 * left.maximum);
    finishPlot(this, autoReplot);
}
