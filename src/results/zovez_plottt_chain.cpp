#include "zovez_plottt_chain.h"

#include "zovez_plottt_io.h"

#include "shell_globals.h"

#include <QBrush>
#include <QFile>
#include <QPen>
#include "checked_save_file.h"
#include <QTextStream>
#include <QVector>
#include <algorithm>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

using plottt::LineReader;
using plottt::number;

namespace {

// The stored chain records and their ranges.
struct ChainRecords
{
    QVector<double> iteration, value, points;
    double xmin = 1e10, xmax = -1e10, y1min = 1e10, y1max = -1e10, y2min = 1e10, y2max = -1e10;

    void add(double x, double y1, double y2)
    {
        iteration << x;
        value << y1;
        points << y2;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        y1min = std::min(y1min, y1);
        y1max = std::max(y1max, y1);
        y2min = std::min(y2min, y2);
        y2max = std::max(y2max, y2);
    }
    int size() const { return iteration.size(); }
};

QString scaleLine(const char* label, double value)
{
    return QString("SCALE %1  %2\n").arg(label).arg(value, 0, 'g', 6);
}

} // namespace

ZOVEZ_plotChain::ZOVEZ_plotChain(QWidget* parent, QString filename, int Single, int CHAIN) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);

    QFile summary(MyPath + "/CorvaneSummary.txt");
    if (!plottt::openRunSummary(&summary))
        return;
    CheckedSaveFile chainFile(MyPath + "/CorvaneCHAIN.txt");
    if (!chainFile.open(QIODevice::WriteOnly)) {
        plottt::reportReturning();
        return;
    }
    QTextStream chainOut(&chainFile);

    LineReader in(&summary);
    in.skipToLineContaining("CHAIN");
    const bool posterior = Single == 1;
    ChainRecords records;
    plottt::ChainRecordAssembler assembler;
    QString line, record;
    while (in.next(line) && line != "CHAIN END") {
        if (records.size() >= CHAIN || !assembler.take(line, record))
            continue; // read to the end of the section, stored no more
        const QStringList fields = record.split(' ');
        chainOut << records.size() << " " << record << "\n";
        records.add(number(fields, 0) + 1, number(fields, posterior ? 2 : 1), number(fields, 3) + 1);
    }
    summary.close();
    if (plottt::reportUnreadableLine(parent, in, summary.fileName())) {
        return; // the chain file keeps what it held
    }
    const int n = records.size();
    chainOut << "FINAL " << n - 1 << "\n";

    setCanvasBackground(QBrush(Qt::white));
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
    enableAxis(QwtPlot::yRight);

    d_crv1 = new QwtPlotCurve(posterior ? "Posterior" : "Likelihood");
    d_crv1->setPen(QPen(QBrush(posterior ? Qt::blue : Qt::red), 1, Qt::SolidLine));
    d_crv1->setYAxis(QwtPlot::yLeft);
    d_crv1->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    d_crv1->attach(this);
    d_crv2 = new QwtPlotCurve("No. of T(t) points");
    d_crv2->setPen(QPen(QBrush(Qt::green), 1, Qt::SolidLine));
    d_crv2->setYAxis(QwtPlot::yRight);
    d_crv2->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    d_crv2->attach(this);
    d_crv1->setSamples(records.iteration, records.value);
    d_crv2->setSamples(records.iteration, records.points);

    if (n > 0) {
        const double xmin = records.iteration.first(), xmax = records.iteration.last();
        d_mrk1 = new QwtPlotMarker();
        QwtText label(filename);
        label.setFont(QFont(MyFontName, 12, QFont::Bold));
        label.setColor(Qt::black);
        d_mrk1->setLabel(label);
        // Above the lowest value, so the canvas does not cut the name off.
        d_mrk1->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
        d_mrk1->setValue(xmin, records.y1min);
        d_mrk1->attach(this);

        chainOut << scaleLine("Xmin", xmin) << scaleLine("Xmax", xmax) << scaleLine("y1min", records.y1min)
                 << scaleLine("y1max", records.y1max) << scaleLine("y2min", records.y2min)
                 << scaleLine("y2max", records.y2max);

        double y1min = records.y1min, y1max = records.y1max;
        if (y1min == y1max) {
            y1min *= 0.999;
            y1max *= 1.001;
        }
        setAxisScale(QwtPlot::xBottom, xmin, xmax);
        setAxisScale(QwtPlot::yLeft, y1min, y1max);
        setAxisScale(QwtPlot::yRight, 0.8 * records.y2min, 1.2 * records.y2max);
    }
    chainOut.flush();
    if (!chainFile.commit())
        plottt::reportReturning();

    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Iteration"));
    setAxisTitle(QwtPlot::yLeft, plottt::titled(posterior ? "Log Posterior" : "Log Likelihood"));
    setAxisTitle(QwtPlot::yRight, plottt::titled("No. of T(t) points"));
    setTitle(plottt::titled(filename));

    setAutoReplot(savedAutoReplot);
    replot();
    setAutoReplot(true);
    // Without records the ranges are undefined: no axis-scale file.
    if (n == 0)
        return;

    const QwtScaleDiv& x = axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& y1 = axisScaleDiv(QwtPlot::yLeft);
    const QwtScaleDiv& y2 = axisScaleDiv(QwtPlot::yRight);
    plottt::writeAxisFile(MyPath + "/Axis.txt",
                          {{0, x.lowerBound(), x.upperBound(), plottt::majorStep(this, QwtPlot::xBottom)},
                           {2, y1.lowerBound(), y1.upperBound(), plottt::majorStep(this, QwtPlot::yLeft)},
                           {3, y2.lowerBound(), y2.upperBound(), plottt::majorStep(this, QwtPlot::yRight)}},
                          false);
}
