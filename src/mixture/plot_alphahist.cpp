#include "plot_alphahist.h"

#include "plot_chain.h"
#include "results_io.h"

#include <qwt_plot_curve.h>

#include <cmath>

ErrorScaleBins binErrorScales(const std::vector<double>& counted, double smallest, double largest)
{
    ErrorScaleBins bins{};
    bins.dx = (largest - smallest) / 19.0;
    if (!(bins.dx > 0.0)) // all values equal: one bin of nominal width
        bins.dx = smallest != 0.0 ? std::fabs(smallest) * 0.01 : 1.0;
    bins.x[0] = smallest - bins.dx / 2.0;
    for (int j = 1; j <= 20; ++j)
        bins.x[j] = bins.x[j - 1] + bins.dx;
    for (double v : counted) {
        int b = static_cast<int>(std::floor((v - smallest) / bins.dx + 0.5)) + 1;
        b = std::max(1, std::min(20, b));
        bins.y[b] += 1.0;
    }
    bins.y[0] = bins.y[1];
    const double n = counted.empty() ? 1.0 : static_cast<double>(counted.size());
    for (double& y : bins.y) {
        y /= n;
        bins.largestFraction = std::max(bins.largestFraction, y);
    }
    return bins;
}

Tessalyn_plotAlphaHist::Tessalyn_plotAlphaHist(QWidget* parent, const QString& filename, int NORM, int BURN)
    : QwtPlot(parent)
{
    Q_UNUSED(filename);
    const bool autoReplot = beginPlot(this);
    ResultsFile in(runLogName(NORM));
    if (!readyForChainRecords(in))
        return;
    QString line;
    std::vector<double> values;
    float smallest = 1e10f, largest = -1e10f;
    for (int count = 0; in.next(line) && line != "Distribution on no. of components"; ++count) {
        if (count <= BURN)
            continue;
        const float v = static_cast<float>(fieldNumber(splitFields(line), 4));
        values.push_back(v);
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    if (values.empty())
        smallest = largest = 0.0f;
    // The last value read sets the range but is not counted.
    if (!values.empty())
        values.pop_back();
    const ErrorScaleBins bins = binErrorScales(values, smallest, largest);
    const double lo = smallest - bins.dx / 2.0;
    const double hi = largest + bins.dx / 2.0;

    setTitle("Distribution of Data Error Scaling Factor");
    setAxisTitle(QwtPlot::xBottom, "Data Error Scaling Factor");
    setAxisTitle(QwtPlot::yLeft, "Probability");
    d_crvh = addCurve(this, "Component Distribution", QPen(Qt::gray), bins.x, bins.y, 21);
    d_crvh->setStyle(QwtPlotCurve::Steps);
    for (int j = 0; j <= 20; ++j)
        d_crvh1.push_back(addSegment(this, QPen(Qt::gray), bins.x[j], 0.0, bins.x[j], bins.y[j]));
    d_crvh1.push_back(addSegment(this, QPen(Qt::gray), lo, 0.0, hi, 0.0));

    scaleAxesAndRecord(this, AxisLine{true, static_cast<float>(0.9 * lo), static_cast<float>(1.1 * hi)},
                       AxisLine{true, 0.0, static_cast<float>(1.1 * bins.largestFraction)});
    finishPlot(this, autoReplot);
}
