#include "zovez_plottt_offset.h"

#include "zovez_plottt_io.h"

#include "shell_globals.h"
#include "track_mcmc_fix.h"

#include <QBrush>
#include <QFile>
#include <QPen>
#include <QVector>
#include <algorithm>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

using plottt::LineReader;
using plottt::number;

namespace {

struct OffsetSeries
{
    QVector<double> time, mean, upper, lower;
    double tmax = -1e10, ymin = 1e10, ymax = -1e10;
};

// Reads the "Offset average" section after the chain; an empty series when
// the summary has none.
OffsetSeries readOffsetAverage(LineReader& in)
{
    OffsetSeries series;
    if (!in.skipToLineContaining("CHAIN") || !in.skipToLine("Offset average"))
        return series;
    QStringList words;
    if (!in.nextWords(words))
        return series;
    const int count = plottt::integer(words, 0);
    for (int i = 0; i < count && in.nextWords(words); ++i) {
        const double t = number(words, 0), m = number(words, 1), sd = number(words, 2);
        series.time << t;
        series.mean << m;
        series.upper << m + sd;
        series.lower << m - sd;
        series.tmax = std::max(series.tmax, t);
        series.ymin = std::min(series.ymin, m - sd);
        series.ymax = std::max(series.ymax, m + sd);
    }
    // The oldest column may be cut short: start the curves at the second time.
    if (series.time.size() >= 2 && series.time[1] > series.time[0])
        series.time[0] = series.time[1];
    if (series.ymin == series.ymax) {
        series.ymax += 1.0;
        series.ymin -= 1.0;
    }
    return series;
}

QwtPlotCurve* attachedCurve(QwtPlot* plot, const QColor& colour, double width)
{
    auto* curve = new QwtPlotCurve(QString());
    curve->setPen(QPen(QBrush(colour), width, Qt::SolidLine));
    curve->setYAxis(QwtPlot::yLeft);
    curve->attach(plot);
    return curve;
}

} // namespace

ZOVEZ_plotOffset::ZOVEZ_plotOffset(QWidget* parent, QString filename) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);

    QFile summary(MyPath + "/CorvaneSummary.txt");
    if (!plottt::openRunSummary(&summary))
        return;
    LineReader in(&summary);
    const OffsetSeries series = readOffsetAverage(in);
    summary.close();

    const QString titleText = filename + " : " + (Gradient ? " Temp. Gradient average" : "Offset average");
    setCanvasBackground(QBrush(Qt::white));
    enableAxis(QwtPlot::xTop);

    d_crv1 = attachedCurve(this, Qt::red, 1.5);
    d_crv1->setSamples(series.time, series.mean);
    d_crvp = attachedCurve(this, Qt::magenta, 1);
    d_crvp->setSamples(series.time, series.upper);
    d_crvn = attachedCurve(this, Qt::magenta, 1);
    d_crvn->setSamples(series.time, series.lower);

    const bool haveSeries = !series.time.isEmpty();
    if (haveSeries) {
        setAxisScale(QwtPlot::xBottom, series.tmax, 0.0);
        setAxisScale(QwtPlot::xTop, series.tmax, 0.0);
        setAxisScale(QwtPlot::yLeft, 0.95 * series.ymin, 1.05 * series.ymax);
    }

    for (int axis : {QwtPlot::yLeft, QwtPlot::xBottom, QwtPlot::xTop})
        setAxisFont(axis, plottt::plotFont());
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Time (Ma)"));
    setAxisTitle(QwtPlot::xTop, plottt::titled("Time (Ma)"));
    setAxisTitle(QwtPlot::yLeft, plottt::titled(Gradient ? "Temp. Gradient (C/km)" : "Temperature Offset (C)"));
    setTitle(plottt::titled(titleText));

    setAutoReplot(savedAutoReplot);
    replot();
    setAutoReplot(true);
    // Without a section the ranges are undefined: no axis-scale file.
    if (!haveSeries)
        return;

    const double delx = plottt::majorStep(this, QwtPlot::xBottom);
    const double dely = plottt::majorStep(this, QwtPlot::yLeft);
    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, series.tmax, 0.0, delx},
                                                 {1, series.tmax, 0.0, delx},
                                                 {2, 0.95 * series.ymin, 1.05 * series.ymax, dely}});
}
