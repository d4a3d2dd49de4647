#include "zovez_plotdetritalhypso.h"

#include "zovez_plotdetrital_data.h"
#include "zovez_plotdiff_items.h"

#include "shell_globals.h"

#include <QBrush>
#include <QFile>
#include <QPen>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include <algorithm>

using plotdetrital::HypsometryRecords;

namespace {

// The weight curves step from each elevation to the next: the first row is
// repeated at the lowest elevation and each inner row moves to the midpoint
// with the row above, so R rows give R + 1 points.
void toWeightSteps(HypsometryRecords& h)
{
    const int rows = h.elevation.size();
    if (rows == 0) return;
    for (QVector<double>* v : {&h.elevation, &h.inputW, &h.modelW, &h.lowerW, &h.centralW, &h.upperW})
        v->prepend(v->first());
    for (int n = 1; n < rows; ++n) h.elevation[n] = (h.elevation[n] + h.elevation[n + 1]) / 2.0;
}

// A distribution table shorter than the weights: the cumulative
// distribution is rebuilt from the weights; the band and central estimate
// end at 1.
void rebuildDistribution(HypsometryRecords& h)
{
    const int points = h.elevation.size();
    h.elevationP = h.elevation;
    const QVector<double>* from[] = {&h.modelW, &h.lowerW, &h.upperW, &h.centralW, &h.inputW};
    QVector<double>* to[] = {&h.model, &h.lower, &h.upper, &h.central, &h.input};
    for (int c = 0; c < 5; ++c) {
        QVector<double>& v = *to[c];
        v = QVector<double>(points, 0.0);
        for (int i = 1; i < points; ++i) v[i] = v[i - 1] + (*from[c])[i];
    }
    for (QVector<double>* v : {&h.lower, &h.upper, &h.central}) {
        const double end = points > 1 ? v->last() : 0.0;
        if (end > 0.0)
            for (int i = 1; i < points; ++i) (*v)[i] /= end;
    }
}

QwtPlotCurve* newHypsoCurve(const QString& title, const QColor& colour, double width, int symbolSize,
                            QwtPlotCurve::CurveStyle style)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(QPen(QBrush(colour), width));
    curve->setStyle(style);
    curve->setItemAttribute(QwtPlotItem::Legend, !title.isEmpty());
    if (symbolSize > 0) {
        curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(colour), QPen(Qt::black),
                                       QSize(symbolSize, symbolSize)));
        curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    } else if (!title.isEmpty()) {
        curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    }
    return curve;
}

} // namespace

ZOVEZ_plotDetritalHypso::ZOVEZ_plotDetritalHypso(QWidget* parent, QString filename, int Single, int CHAIN)
    : QwtPlot(parent)
{
    Q_UNUSED(CHAIN);
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    const QString title = filename + " : " + plotdetrital::titleWord(Single);

    HypsometryRecords h;
    if (!plotdiff::readRunOutput(this, parent, title, MyPath + "/Detrital.txt", [&h, Single](plotdiff::RecordFile& in) {
            return plotdetrital::readHypsometryRecords(in, Single, h);
        }))
        return;

    NHypsometry = h.elevation.size();
    for (int i = 0; i < NHypsometry; ++i) {
        xmin = std::min(xmin, h.elevation[i]);
        xmax = std::max(xmax, h.elevation[i]);
        ymaxW = std::max({ymaxW, h.upperW[i], h.modelW[i]});
    }
    ymaxW = std::max(ymaxW, 1.0 / NHypsometry);
    for (int i = 0; i < h.elevationP.size(); ++i) ymax = std::max({ymax, h.lower[i], h.model[i]});
    toWeightSteps(h);
    if (h.elevationP.size() < h.elevation.size()) rebuildDistribution(h);
    if (ymax <= 0.0) ymax = 1.0;

    setAxisTitle(QwtPlot::yLeft, plottt::titled("Probability"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Elevation (m)"));
    setCanvasBackground(QBrush(Qt::white));
    auto add = [this](QwtPlotCurve* curve, const QVector<double>& x, const QVector<double>& y, int code) {
        curve->setSamples(x, y);
        curve->attach(this);
        Plotted[++NCurves] = code;
        return curve;
    };
    const auto line = QwtPlotCurve::Lines;
    const auto steps = QwtPlotCurve::Steps;
    d_crv1 = add(newHypsoCurve("Input TSD", Qt::green, 3, 12, line), h.elevationP, h.input, 10);
    d_crv3 = add(newHypsoCurve("Inferred TSD", Qt::blue, 3, 12, line), h.elevationP, h.model, 11);
    d_crv2[2] = add(newHypsoCurve(QString(), Qt::lightGray, 1.5, 0, line), h.elevationP, h.upper, 12);
    d_crv2[0] = add(newHypsoCurve(QString(), Qt::lightGray, 1.5, 0, line), h.elevationP, h.lower, 12);
    d_crv2[1] = add(newHypsoCurve("Expected TSD", Qt::black, 2, 0, line), h.elevationP, h.central, 12);
    d_crv1W = add(newHypsoCurve("Input Weights", Qt::red, 3, 6, steps), h.elevation, h.inputW, 20);
    d_crv3W = add(newHypsoCurve("Inferred Weights", Qt::magenta, 3, 6, steps), h.elevation, h.modelW, 23);
    d_crv2W[2] = add(newHypsoCurve(QString(), Qt::lightGray, 3, 0, steps), h.elevation, h.upperW, 22);
    d_crv2W[0] = add(newHypsoCurve(QString(), Qt::lightGray, 1.5, 0, steps), h.elevation, h.lowerW, 22);
    d_crv2W[1] = add(newHypsoCurve("Expected Weights", Qt::black, 1.5, 0, steps), h.elevation, h.centralW, 22);

    const double x = xmin + 0.05 * (xmax - xmin);
    d_mrk1 = plotdiff::textMarker(this, "LL TSD  = " + QString::number(h.likelihood, 'f', 2), x,
                                  ymin + 0.9 * (ymax - ymin), 12, Qt::blue);
    d_mrk2 = plotdiff::textMarker(this, "LL NTSD = " + QString::number(h.likelihoodNoDetrital, 'f', 2), x,
                                  ymin + 0.8 * (ymax - ymin), 12, Qt::green);

    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) setAxisFont(axis, plottt::plotFont());
    setTitle(plottt::titled(title));
    setAxisTitle(QwtPlot::yLeft, plottt::titled("CDF"));
    setAxisScale(QwtPlot::yLeft, ymin, 1.05 * ymax);
    setAxisScale(QwtPlot::xBottom, xmin, xmax);
    plotdiff::finishReplot(this, savedAutoReplot);

    Mylegend = new QwtLegend();
    Mylegend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(Mylegend, QwtPlot::BottomLegend);
    connect(Mylegend, &QwtLegend::checked, this, &ZOVEZ_plotDetritalHypso::showItem);
    items = itemList(QwtPlotItem::Rtti_PlotCurve);
    itemsMarker = itemList(QwtPlotItem::Rtti_PlotMarker);
    for (int i = 0; i < items.size() && i < 12; ++i) items[i]->setVisible(Plotted[i] < 20 && Plotted[i] != 2);
    replot();

    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, xmin, xmax, plottt::majorStep(this, QwtPlot::xBottom)},
                                                 {2, ymin, 1.05 * ymax, plottt::majorStep(this, QwtPlot::yLeft)}});
}

void ZOVEZ_plotDetritalHypso::showWeighting(bool weighting)
{
    for (int i = 0; i < items.size() && i < 12; ++i) items[i]->setVisible((Plotted[i] >= 20) == weighting);
    const double low = weighting ? yminW : ymin, high = weighting ? ymaxW : ymax;
    setAxisScale(QwtPlot::yLeft, low, 1.05 * high);
    // The likelihood labels keep their places within the range shown.
    if (d_mrk1) d_mrk1->setYValue(low + 0.9 * (high - low));
    if (d_mrk2) d_mrk2->setYValue(low + 0.8 * (high - low));
    setAxisTitle(QwtPlot::yLeft, plottt::titled(weighting ? "Weighting" : "CDF"));
    replot();
}

void ZOVEZ_plotDetritalHypso::showItem(const QVariant& itemInfo, bool on)
{
    const int position = plotdiff::checkOnlyClicked(this, Mylegend, items, itemInfo);
    const int group = position < 12 ? Plotted[position] : 0;
    for (int i = 0; i < items.size() && i < 12; ++i)
        if (Plotted[i] == group) items[i]->setVisible(!on);
    replot();
}
