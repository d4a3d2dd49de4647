#include "plot_labels.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <algorithm>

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

class LabelKeeper : public QObject
{
public:
    explicit LabelKeeper(QwtPlot *plot) : QObject(plot), m_plot(plot)
    {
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

private:
    QwtPlot *m_plot;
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
        if (moved)
            m_plot->replot();
    }
};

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
    new LabelKeeper(plot);
}
