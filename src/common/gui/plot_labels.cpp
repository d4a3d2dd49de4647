#include "plot_labels.h"

#include <QEvent>
#include <QHash>
#include <QLineF>
#include <QObject>
#include <QPointF>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>

namespace {

// The shift that brings `inner` inside `outer`, as far as it fits.
double inward(double low, double high, double outerLow, double outerHigh)
{
    if (low < outerLow)
        return outerLow - low;
    if (high > outerHigh)
        return std::max(outerLow - low, outerHigh - high);
    return 0.0;
}

const char *const KeeperName = "labelKeeper";

// The label of a marker without lines, drawn with the canvas's font.
QRectF labelRect(const QwtPlot *plot, const QwtPlotMarker *marker)
{
    const QPointF at(plot->canvasMap(marker->xAxis()).transform(marker->xValue()),
                     plot->canvasMap(marker->yAxis()).transform(marker->yValue()));
    return markerLabelRect(marker, at, marker->label().textSize(plot->canvas()->font()));
}

bool meetsAny(const QRectF &label, const QList<QRectF> &others)
{
    return std::any_of(others.begin(), others.end(), [&](const QRectF &o) { return o.intersects(label); });
}

// What the plot's visible curves draw on the canvas, in canvas pixels: the
// segments of their lines and the boxes of their symbols.
struct DrawnData
{
    QList<QLineF> segments;
    QList<QRectF> symbols;
};

// The lines of the plot's visible line markers (a reference age, an axis
// through zero) run across the whole canvas.
void addMarkerLines(const QwtPlot *plot, DrawnData &drawn)
{
    const QSizeF canvas = plot->canvas()->size();
    for (const QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto *marker = static_cast<const QwtPlotMarker *>(item);
        const QwtPlotMarker::LineStyle style = marker->lineStyle();
        if (!marker->isVisible() || style == QwtPlotMarker::NoLine || marker->linePen().style() == Qt::NoPen)
            continue;
        if (style == QwtPlotMarker::HLine || style == QwtPlotMarker::Cross) {
            const double y = plot->canvasMap(marker->yAxis()).transform(marker->yValue());
            drawn.segments << QLineF(0.0, y, canvas.width(), y);
        }
        if (style == QwtPlotMarker::VLine || style == QwtPlotMarker::Cross) {
            const double x = plot->canvasMap(marker->xAxis()).transform(marker->xValue());
            drawn.segments << QLineF(x, 0.0, x, canvas.height());
        }
    }
}

DrawnData drawnData(const QwtPlot *plot)
{
    DrawnData drawn;
    addMarkerLines(plot, drawn);
    for (const QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        if (!curve->isVisible())
            continue;
        const QwtScaleMap x = plot->canvasMap(curve->xAxis()), y = plot->canvasMap(curve->yAxis());
        const QwtSymbol *symbol = curve->symbol();
        const bool dotted = symbol && symbol->style() != QwtSymbol::NoSymbol;
        const bool lined = curve->style() != QwtPlotCurve::NoCurve && curve->pen().style() != Qt::NoPen;
        QPointF previous;
        for (size_t i = 0; i < curve->dataSize(); ++i) {
            const QPointF value = curve->sample(static_cast<int>(i));
            const QPointF at(x.transform(value.x()), y.transform(value.y()));
            if (dotted)
                drawn.symbols << QRectF(at - QPointF(symbol->size().width(), symbol->size().height()) / 2,
                                        QSizeF(symbol->size()));
            if (lined && i > 0)
                drawn.segments << QLineF(previous, at);
            previous = at;
        }
    }
    return drawn;
}

bool crosses(const QLineF &segment, const QRectF &box)
{
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()},
                            {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()},
                            {box.bottomLeft(), box.topLeft()}};
    QPointF where;
    return std::any_of(std::begin(edges), std::end(edges), [&](const QLineF &edge) {
        return segment.intersects(edge, &where) == QLineF::BoundedIntersection;
    });
}

bool liesOver(const QRectF &label, const DrawnData &drawn)
{
    return meetsAny(label, drawn.symbols) ||
           std::any_of(drawn.segments.begin(), drawn.segments.end(),
                       [&](const QLineF &segment) { return crosses(segment, label); });
}

// The vertical span of `segment` over the columns from `left` to `right`;
// false when it passes beside them.
bool spanOver(const QLineF &segment, double left, double right, double *top, double *bottom)
{
    const double x1 = std::min(segment.x1(), segment.x2()), x2 = std::max(segment.x1(), segment.x2());
    if (x2 < left || x1 > right)
        return false;
    if (x2 - x1 <= 0.0) {
        *top = std::min(segment.y1(), segment.y2());
        *bottom = std::max(segment.y1(), segment.y2());
        return true;
    }
    const auto yAt = [&](double x) {
        return segment.y1() + (segment.y2() - segment.y1()) * (x - segment.x1()) / (segment.x2() - segment.x1());
    };
    const double ya = yAt(std::max(left, x1)), yb = yAt(std::min(right, x2));
    *top = std::min(ya, yb);
    *bottom = std::max(ya, yb);
    return true;
}

// The least shift up or down that takes `label` off every one of `others`
// and off the plotted `data` while it stays inside `canvas`, away from the
// canvas's middle when that side has room; 0 when it is free already or
// cannot be freed. A free place always begins just past the edge of
// something in the way, so those edges are the shifts to try.
double freeingShift(const QRectF &label, const QList<QRectF> &others, const DrawnData &data, const QRectF &canvas)
{
    const auto taken = [&](const QRectF &at) { return meetsAny(at, others) || liesOver(at, data); };
    if (!taken(label))
        return 0.0;
    const double gap = 1.0;
    QList<double> shifts;
    const auto addSpan = [&](double top, double bottom) {
        shifts << top - gap - label.bottom() << bottom + gap - label.top();
    };
    for (const QRectF &o : others + data.symbols)
        addSpan(o.top(), o.bottom());
    for (const QLineF &segment : data.segments) {
        double top = 0.0, bottom = 0.0;
        if (spanOver(segment, label.left(), label.right(), &top, &bottom))
            addSpan(top, bottom);
    }
    shifts << canvas.top() - label.top() << canvas.bottom() - label.bottom();
    // A label pushed against the canvas's edge ends there only to within
    // the rounding of the scale maps.
    const QRectF room = canvas.adjusted(-0.01, -0.01, 0.01, 0.01);
    const double outward = label.center().y() < canvas.center().y() ? -1.0 : 1.0;
    double best = 0.0;
    bool found = false, bestOutward = false;
    for (double dy : shifts) {
        const QRectF moved = label.translated(0, dy);
        if (!room.contains(moved) || taken(moved))
            continue;
        const bool isOutward = dy * outward > 0;
        if (!found || (isOutward && !bestOutward) || (isOutward == bestOutward && std::fabs(dy) < std::fabs(best))) {
            best = dy;
            bestOutward = isOutward;
            found = true;
        }
    }
    return best;
}

class LabelKeeper : public QObject
{
public:
    explicit LabelKeeper(QwtPlot *plot) : QObject(plot), m_plot(plot)
    {
        setObjectName(KeeperName);
        plot->canvas()->installEventFilter(this);
        // Rescaled axes move the labels too; queued, so that the replot that
        // changed the scales has finished.
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
            connect(plot->axisWidget(axis), &QwtScaleWidget::scaleDivChanged, this, [this] { keep(); },
                    Qt::QueuedConnection);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_plot->canvas())
            keep();
        return false;
    }

    void setGiving(const QList<QwtPlotMarker *> &values, const QList<QwtPlotMarker *> &captions)
    {
        m_values = values;
        m_captions = captions;
        keep();
    }

private:
    QwtPlot *m_plot;
    QList<QwtPlotMarker *> m_values, m_captions;
    struct Placement
    {
        QPointF placed; // where the plot put the label
        QPointF shown;  // where it was moved to
    };
    QHash<const QwtPlotMarker *, Placement> m_labels;

    void keep()
    {
        // A little inside the edge, clear of the canvas frame.
        const QRectF canvas = QRectF(QPointF(0, 0), m_plot->canvas()->size()).adjusted(3, 3, -3, -3);
        bool moved = false;
        for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
            auto *marker = static_cast<QwtPlotMarker *>(item);
            if (marker->label().isEmpty() || marker->lineStyle() != QwtPlotMarker::NoLine)
                continue;
            // A marker the plot placed anew (or a new one) starts afresh.
            auto known = m_labels.find(marker);
            if (known == m_labels.end() || known->shown != marker->value())
                known = m_labels.insert(marker, {marker->value(), marker->value()});
            const QPointF placed = known->placed;
            const QwtScaleMap x = m_plot->canvasMap(marker->xAxis());
            const QwtScaleMap y = m_plot->canvasMap(marker->yAxis());
            QPointF at(x.transform(placed.x()), y.transform(placed.y()));
            const QRectF label = markerLabelRect(marker, at, marker->label().textSize(m_plot->canvas()->font()));
            // A label far outside, with its point, belongs to a part of the
            // plot scrolled out of view.
            if (!canvas.adjusted(-label.width(), -label.height(), label.width(), label.height()).intersects(label))
                continue;
            at += QPointF(inward(label.left(), label.right(), canvas.left(), canvas.right()),
                          inward(label.top(), label.bottom(), canvas.top(), canvas.bottom()));
            const QPointF value(x.invTransform(at.x()), y.invTransform(at.y()));
            known->shown = value;
            if (value != marker->value()) {
                marker->setValue(value);
                moved = true;
            }
        }
        moved = keepApart(canvas) || moved;
        if (moved)
            m_plot->replot();
    }

    // The labels of the other markers stand; a scale value that meets one of
    // them, a value shown before it or the plotted data is hidden, and a
    // caption that meets any shown label or the plotted data moves up or down
    // until it meets neither.
    bool keepApart(const QRectF &canvas)
    {
        if (m_values.isEmpty() && m_captions.isEmpty())
            return false;
        bool changed = false;
        QList<QRectF> shown;
        for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
            auto *marker = static_cast<QwtPlotMarker *>(item);
            if (marker->isVisible() && !marker->label().isEmpty() && marker->lineStyle() == QwtPlotMarker::NoLine &&
                !m_values.contains(marker) && !m_captions.contains(marker))
                shown << labelRect(m_plot, marker);
        }
        const DrawnData data = drawnData(m_plot);
        QList<QRectF> others = shown; // the labels that stand, captions placed so far
        QHash<QwtPlotMarker *, QRectF> values; // the values shown
        for (QwtPlotMarker *value : m_values) {
            const QRectF label = labelRect(m_plot, value);
            const bool room = !meetsAny(label, shown) && !liesOver(label, data);
            changed = changed || room != value->isVisible();
            value->setVisible(room);
            if (room) {
                shown << label;
                values.insert(value, label);
            }
        }
        const auto taken = [&](const QRectF &at, const QList<QRectF> &labels) {
            return meetsAny(at, labels) || liesOver(at, data);
        };
        for (QwtPlotMarker *caption : m_captions) {
            const QRectF label = labelRect(m_plot, caption);
            double dy = freeingShift(label, shown, data, canvas);
            if (taken(label.translated(0, dy), shown)) {
                // No place off the values: the values give way to the
                // caption, at the nearest place off the rest.
                dy = freeingShift(label, others, data, canvas);
                const QRectF at = label.translated(0, dy);
                for (auto value = values.begin(); value != values.end();) {
                    if (!value.value().intersects(at)) {
                        ++value;
                        continue;
                    }
                    value.key()->setVisible(false);
                    shown.removeOne(value.value());
                    value = values.erase(value);
                    changed = true;
                }
            }
            shown << label.translated(0, dy);
            others << label.translated(0, dy);
            if (dy == 0.0)
                continue;
            const QwtScaleMap y = m_plot->canvasMap(caption->yAxis());
            caption->setYValue(y.invTransform(y.transform(caption->yValue()) + dy));
            const auto known = m_labels.find(caption);
            if (known != m_labels.end())
                known->shown = caption->value();
            changed = true;
        }
        return changed;
    }
};

LabelKeeper *keeperOf(QwtPlot *plot)
{
    if (auto *keeper = plot->findChild<QObject *>(KeeperName, Qt::FindDirectChildrenOnly))
        return static_cast<LabelKeeper *>(keeper);
    return new LabelKeeper(plot);
}

} // namespace

// Where a marker without lines draws its label, relative to its point.
QRectF markerLabelRect(const QwtPlotMarker *marker, const QPointF &at, const QSizeF &size)
{
    const Qt::Alignment align = marker->labelAlignment();
    const double gap = marker->spacing();
    double x = at.x() - size.width() / 2, y = at.y() - size.height() / 2;
    if (align & Qt::AlignLeft)
        x = at.x() - gap - size.width();
    else if (align & Qt::AlignRight)
        x = at.x() + gap;
    if (align & Qt::AlignTop)
        y = at.y() - gap - size.height();
    else if (align & Qt::AlignBottom)
        y = at.y() + gap;
    return QRectF(QPointF(x, y), size);
}

void keepLabelsOnCanvas(QwtPlot *plot)
{
    keeperOf(plot);
}

void keepLabelsApart(QwtPlot *plot, const QList<QwtPlotMarker *> &values, const QList<QwtPlotMarker *> &captions)
{
    keeperOf(plot)->setGiving(values, captions);
}

bool liesOverPlottedData(const QwtPlot *plot, const QRectF &label)
{
    return liesOver(label, drawnData(plot));
}
