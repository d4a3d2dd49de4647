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

bool readyForChainRecords(ResultsFile& in)
{
    if (!inputOpened(in))
        return false;
    QString line;
    while (in.next(line) && !isStartModelLine(line)) {
    }
    return true;
}

ChainSpan chainSpan(const std::vector<double>& iteration)
{
    if (iteration.empty())
        return {0, 0.0f, 0.0f};
    return {static_cast<int>(iteration.size()) - 1, static_cast<float>(iteration.front()),
            static_cast<float>(iteration.back())};
}

void setChainAxisTitles(QwtPlot* plot, const QString& leftTitle)
{
    plot->insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
    plot->enableAxis(QwtPlot::yRight);
    plot->setAxisTitle(QwtPlot::xBottom, "Iteration");
    plot->setAxisTitle(QwtPlot::yLeft, leftTitle);
    plot->setAxisTitle(QwtPlot::yRight, "No. of Components");
}

Tessalyn_plotChain::Tessalyn_plotChain(QWidget* parent, const QString& filename, int NORM, int Single, int BURN,
                                       int CHAIN)
    : QwtPlot(parent)
{
    const bool autoReplot = beginPlot(this);
    ResultsFile in(runLogName(NORM));
    if (!readyForChainRecords(in))
        return;
    QString line;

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
    const ChainSpan span = chainSpan(iteration);
    if (iteration.empty())
        vmin = vmax = kmin = kmax = 0.0f;

    const QString quantity = Single == 0 ? "Log Likelihood" : (Single == 1 ? "Log Posterior" : "Data Error Scale");
    setTitle(filename);
    setChainAxisTitles(this, Single == 0 || Single == 1 ? quantity : QString("Data Error Scale Factor"));

    d_crv1 = addCurve(this, quantity + " ", QPen(Qt::blue), iteration.data(), value.data(), span.drawn,
                      QwtPlot::yLeft);
    d_crv2 = addCurve(this, "No. of Components", QPen(Qt::green), iteration.data(), k.data(), span.drawn,
                      QwtPlot::yRight);
    d_mrk1 = addLabel(this, methodName(NORM), span.xmin, 1.05 * vmax);

    scaleAxesAndRecord(this, AxisLine{true, span.xmin, span.xmax}, AxisLine{true, 0.9f * vmin, 1.1f * vmax},
                       AxisLine{true, 0.8f * kmin, 1.2f * kmax});
    finishPlot(this, autoReplot);
}
