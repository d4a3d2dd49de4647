#include "zovez_plotpred_items.h"

#include "user_prompts.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <QFontMetrics>
#include <QtMath>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

namespace predplot {

const QStringList& sampleColourNames()
{
    static const QStringList names = [] {
        QStringList list = QColor::colorNames();
        const int replacements[] = {123, 14, 105, 19, 141, 51, 55, 58, 63, 68, 80,
                                    83,  98, 17,  118, 41, 128, 138, 134, 48, 66};
        const QStringList original = list;
        int k = 0;
        for (int from : replacements) {
            if (from < original.size() && k < list.size())
                list[k] = original.at(from);
            ++k;
        }
        return list;
    }();
    return names;
}

QColor sampleColour(int n)
{
    const QStringList& names = sampleColourNames();
    if (names.isEmpty())
        return QColor(Qt::black);
    const int size = names.size();
    return QColor(names.at(((n % size) + size) % size));
}

QColor namedColour(const QString& name, int factor)
{
    const QColor colour(name);
    return factor == 100 ? colour : colour.darker(factor);
}

QwtSymbol* symbol(QwtSymbol::Style style, const QBrush& brush, const QPen& pen, QSize size)
{
    return new QwtSymbol(style, brush, pen, size);
}

QwtPlotCurve* pointsCurve(const QString& title, const QVector<double>& x, const QVector<double>& y,
                          QwtSymbol* symbol, int xAxis, int yAxis)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setStyle(QwtPlotCurve::NoCurve);
    curve->setSymbol(symbol);
    curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    curve->setLegendIconSize(QSize(12, 12));
    curve->setAxes(xAxis, yAxis);
    curve->setSamples(x, y);
    return curve;
}

QwtPlotCurve* lineCurve(const QString& title, const QVector<double>& x, const QVector<double>& y, const QPen& pen,
                        int xAxis, int yAxis)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setAxes(xAxis, yAxis);
    curve->setSamples(x, y);
    curve->setPen(pen);
    curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    curve->setLegendIconSize(QSize(12, 12));
    return curve;
}

QwtPlotMarker* textLabel(QwtPlot* plot, const QString& text, const QFont& font, const QColor& colour,
                         Qt::Alignment alignment, double x, double y)
{
    auto* marker = new QwtPlotMarker();
    QwtText label(text);
    label.setFont(font);
    label.setColor(colour);
    marker->setLabel(label);
    marker->setLabelAlignment(alignment);
    marker->setValue(x, y);
    marker->setItemAttribute(QwtPlotItem::Legend, false);
    if (plot)
        marker->attach(plot);
    return marker;
}

QwtPlotCurve* bar(double x1, double y1, double x2, double y2, const QPen& pen, QwtSymbol* ends, int xAxis,
                  int yAxis)
{
    auto* curve = new QwtPlotCurve(QString());
    curve->setPen(pen);
    if (ends)
        curve->setSymbol(ends);
    curve->setItemAttribute(QwtPlotItem::Legend, false);
    curve->setAxes(xAxis, yAxis);
    const double x[2] = {x1, x2};
    const double y[2] = {y1, y2};
    curve->setSamples(x, y, 2);
    return curve;
}

QwtSymbol* barEnds(bool ignored, const QBrush& brush, const QPen& pen, QSize tick, QSize star,
                   QwtSymbol::Style starStyle)
{
    return ignored ? symbol(starStyle, brush, pen, star) : symbol(QwtSymbol::VLine, brush, pen, tick);
}

ItemKeeper::~ItemKeeper()
{
    for (QwtPlotItem* item : m_items)
        if (item && !item->plot())
            delete item;
}

void attachAll(const QVector<QwtPlotCurve*>& curves, QwtPlot* plot)
{
    for (QwtPlotCurve* curve : curves)
        attachCurve(curve, plot);
}

void detachAll(const QVector<QwtPlotCurve*>& curves)
{
    for (QwtPlotCurve* curve : curves)
        detachCurve(curve);
}

void attachCurve(QwtPlotCurve* curve, QwtPlot* plot)
{
    if (curve && curve->plot() != plot)
        curve->attach(plot);
}

void detachCurve(QwtPlotCurve* curve)
{
    if (curve)
        curve->detach();
}

void reportUnreadable(QWidget* parent, const QString& message)
{
    prompts().warning(parent, "Corvane", message);
}

void titleEmptyPlot(QwtPlot* plot, const QString& title)
{
    plot->setCanvasBackground(QBrush(Qt::white));
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        plot->setAxisFont(axis, plottt::plotFont());
    plot->setTitle(plottt::titled(title));
}

void leaveEmpty(QwtPlot* plot, QWidget* parent, const QString& title, const QString& message, bool doReplot)
{
    titleEmptyPlot(plot, title);
    plot->setAutoReplot(doReplot);
    plot->replot();
    plot->setAutoReplot(true);
    reportUnreadable(parent, message);
}

namespace {
constexpr int kRowGap = 3;

// As the marker draws it: in the canvas's font where the label sets none.
int rowHeight(const QwtPlotMarker* row)
{
    const QFont font = row->plot() ? row->plot()->canvas()->font() : QFont();
    return qCeil(row->label().textSize(font).height());
}
} // namespace

int rowsHeight(const QVector<QwtPlotMarker*>& rows)
{
    int height = 2 * kRowGap;
    for (const QwtPlotMarker* row : rows)
        height += rowHeight(row);
    return height;
}

// The pixels of a canvas `canvas` high over which a left or right axis
// spreads its range: less the room its end tick labels keep at each end
// (taken as a whole line of the axes' font, which is never less).
double scaleLength(int canvas)
{
    return canvas - 2 * QFontMetrics(plottt::plotFont()).height();
}

double topAboveBand(double lo, double hi, int band, int canvas)
{
    const double share = band / scaleLength(canvas);
    return (hi - share * lo) / (1 - share);
}

void hangRows(const QVector<QwtPlotMarker*>& rows, double x, double lo, double top, int canvas)
{
    const double perPixel = (top - lo) / scaleLength(canvas);
    int below = kRowGap; // the top of the next row's text, in pixels from the canvas's top
    for (QwtPlotMarker* row : rows) {
        row->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
        row->setValue(x, top - (below - row->spacing()) * perPixel);
        below += rowHeight(row);
    }
}

int leastCanvasForTitle(const QString& title)
{
    const QwtText text = plottt::titled(title);
    const QFontMetrics metrics(text.font());
    return metrics.horizontalAdvance(text.text()) + 2 * metrics.height();
}

} // namespace predplot
