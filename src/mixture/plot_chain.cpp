#include "plot_chain.h"

#include "results_io.h"

#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <cmath>
#include <limits>
#include <vector>

bool isStartModelLine(const QString& line)
{
    return line.startsWith("No. of components for starting model = ");
}

Tessalyn_plotChain::Tessalyn_plotChain(QWidget* parent, const QString& filename, int NORM, int Single, int BURN,
                                       int CHAIN)
    : QwtPlot(parent)
{
    const bool autoReplot = beginPlot(this);
    ResultsFile in(NORM ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt");
    if (!in.isOpen()) {
        reportMissingInput();
        return;
    }
    QString line;
    while (in.next(line) && !isStartModelLine(line)) {
    }

    const int valueField = Single == 0 ? 2 : (Single == 1 ? 3 : 4);
    std::vector<double> iteration, value, k;
    float vmin = 1e10f, vmax = -std::numeric_limits<float>::infinity();
    float kmin = 1e10f, kmax = -std::numeric_limits<float>::infinity();
    while (in.next(line) && line != "Distribution on no. of components") {
        const QStringList f = splitFields(line);
        if (fieldInt(f, 0) <= BURN || static_cast<int>(iteration.size()) >= CHAIN)
            continue;
        iteration.push_back(fieldNumber(f, 0) + 1.0);
        k.push_back(fieldNumber(f, 1));
        value.push_back(fieldNumber(f, valueField));
        vmin = std::min(vmin, static_cast<float>(value.back()));
        vmax = std::max(vmax, static_cast<float>(value.back()));
        kmin = std::min(kmin, static_cast<float>(k.back()));
        kmax = std::max(kmax, static_cast<float>(k.back()));
    }
    // The last record read is not drawn, but it still ends the x range.
    const int records = static_cast<int>(iteration.size());
    const int drawn = records > 0 ? records - 1 : 0;
    const float xmin = records > 0 ? static_cast<float>(iteration.front()) : 0.0f;
    const float xmax = records > 0 ? static_cast<float>(iteration.back()) : 0.0f;
    if (records == 0)
        vmin = vmax = kmin = kmax = 0.0f;

    const QString quantity = Single == 0 ? "Log Likelihood" : (Single == 1 ? "Log Posterior" : "Data Error Scale");
    setTitle(filename);
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
    enableAxis(QwtPlot::yRight);
    setAxisTitle(QwtPlot::xBottom, "Iteration");
    setAxisTitle(QwtPlot::yLeft, Single == 0 || Single == 1 ? quantity : QString("Data Error Scale Factor"));
    setAxisTitle(QwtPlot::yRight, "No. of Components");

    d_crv1 = addCurve(this, quantity + " ", QPen(Qt::blue), iteration.data(), value.data(), drawn, QwtPlot::yLeft);
    d_crv2 = addCurve(this, "No. of Components", QPen(Qt::green), iteration.data(), k.data(), drawn, QwtPlot::yRight);
    d_mrk1 = addLabel(this, methodName(NORM), xmin, 1.05 * vmax);

    const AxisLine bottom{true, xmin, xmax};
    const AxisLine left{true, 0.9f * vmin, 1.1f * vmax};
    const AxisLine right{true, 0.8f * kmin, 1.2f * kmax};
    setAxisScale(QwtPlot::xBottom, bottom.minimum, bottom.maximum);
    setAxisScale(QwtPlot::yLeft, left.minimum, left.maximum);
    setAxisScale(QwtPlot::yRight, right.minimum, right.maximum);
    writePlotAxisFile(bottom, left, right);
    finishPlot(this, autoReplot);
}
