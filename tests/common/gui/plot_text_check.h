#pragma once
// Checks that a plot shows its texts whole with the fonts of this platform,
// at the size it has: its title, each axis title along and across its axis,
// the tick labels of each axis, which must not run into each other, and the
// labels of its markers, which must lie on the canvas that clips them (and,
// where asked, apart from each other). Each function returns one line per
// fault, naming the plot and the text, so that a failing test says what it
// found.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include "plot_labels.h"
#include <qwt_plot.h>
#include <qwt_plot_layout.h>
#include <qwt_abstract_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text.h>
#include <qwt_text_label.h>

#include <QLineF>
#include <QVector>

#include <cmath>

namespace plotcheck {

inline QString plotName(const QwtPlot* plot)
{
    const QString title = plot->title().text().simplified();
    return QString("plot \"%1\"").arg(title.isEmpty() ? plot->objectName() : title);
}

inline void checkTitle(const QwtPlot* plot, QStringList& faults)
{
    const QwtTextLabel* label = plot->titleLabel();
    if (!label || !label->isVisible() || label->text().isEmpty())
        return;
    const QRect room = label->contentsRect();
    QSizeF text = label->text().textSize(label->font());
    if (label->text().renderFlags() & Qt::TextWordWrap)
        text = QSizeF(0, label->text().heightForWidth(room.width(), label->font()));
    if (text.width() > room.width() + 1 || text.height() > room.height() + 1)
        faults << QString("%1: title %2x%3 in %4x%5")
                      .arg(plotName(plot))
                      .arg(std::ceil(text.width()))
                      .arg(std::ceil(text.height()))
                      .arg(room.width())
                      .arg(room.height());
}

inline bool vertical(int axis)
{
    return axis == QwtPlot::yLeft || axis == QwtPlot::yRight;
}

inline void checkAxisTitle(const QwtPlot* plot, int axis, QStringList& faults)
{
    const QwtScaleWidget* scale = plot->axisWidget(axis);
    const QwtText title = scale->title();
    if (title.isEmpty())
        return;
    const QSizeF text = title.textSize(scale->font());
    const int length = vertical(axis) ? scale->height() : scale->width();
    const int depth = vertical(axis) ? scale->width() : scale->height();
    if (text.width() > length)
        faults << QString("%1: axis title \"%2\" is %3 long on an axis of %4")
                      .arg(plotName(plot), title.text())
                      .arg(std::ceil(text.width()))
                      .arg(length);
    const int needed = scale->dimForLength(length, scale->font());
    if (needed > depth + 1)
        faults << QString("%1: axis \"%2\" needs %3 across, has %4")
                      .arg(plotName(plot), title.text())
                      .arg(needed)
                      .arg(depth);
}

inline void checkTickLabels(const QwtPlot* plot, int axis, QStringList& faults)
{
    const QwtScaleWidget* scale = plot->axisWidget(axis);
    const QwtScaleDraw* draw = scale->scaleDraw();
    if (!draw->hasComponent(QwtAbstractScaleDraw::Labels))
        return;
    const QwtScaleMap map = draw->scaleMap();
    const QList<double> ticks = draw->scaleDiv().ticks(QwtScaleDiv::MajorTick);
    bool havePrevious = false;
    double previousAt = 0, previousHalf = 0;
    QString previousText;
    for (double value : ticks) {
        if (!draw->scaleDiv().contains(value))
            continue;
        const QString text = draw->label(value).text();
        if (text.isEmpty())
            continue;
        const QSizeF size = draw->labelSize(scale->font(), value);
        const double at = map.transform(value);
        const double half = (vertical(axis) ? size.height() : size.width()) / 2;
        if (havePrevious && std::fabs(at - previousAt) < previousHalf + half)
            faults << QString("%1: tick labels \"%2\" and \"%3\" of the axis \"%4\" overlap")
                          .arg(plotName(plot), previousText, text, scale->title().text());
        havePrevious = true;
        previousAt = at;
        previousHalf = half;
        previousText = text;
    }
}

// Where a marker without lines draws its label on the canvas.
inline QRectF markerLabelRect(const QwtPlot* plot, const QwtPlotMarker* marker)
{
    const QPointF at(plot->canvasMap(marker->xAxis()).transform(marker->xValue()),
                     plot->canvasMap(marker->yAxis()).transform(marker->yValue()));
    return markerLabelRect(marker, at, marker->label().textSize(plot->canvas()->font()));
}

// The canvas clips what is drawn on it: a marker's label must lie inside.
inline void checkMarkerLabels(const QwtPlot* plot, QStringList& faults)
{
    const QRectF canvas(QPointF(0, 0), plot->canvas()->size());
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto* marker = static_cast<const QwtPlotMarker*>(item);
        if (!marker->isVisible() || marker->label().isEmpty() || marker->lineStyle() != QwtPlotMarker::NoLine)
            continue;
        const QRectF label = markerLabelRect(plot, marker);
        if (!canvas.intersects(label))
            continue; // a label scrolled out of view with its point
        if (!canvas.adjusted(-1, -1, 1, 1).contains(label))
            faults << QString("%1: label \"%2\" at %3,%4 (%5x%6) leaves the canvas of %7x%8")
                          .arg(plotName(plot), marker->label().text())
                          .arg(label.x()).arg(label.y())
                          .arg(label.width()).arg(label.height())
                          .arg(canvas.width()).arg(canvas.height());
    }
}

// Labels written over each other on the canvas cannot be read: a plot whose
// captions and scale values share the canvas is checked for them too.
inline QStringList overlappingMarkerLabels(const QwtPlot* plot)
{
    QStringList faults;
    QList<QPair<QString, QRectF>> shown;
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto* marker = static_cast<const QwtPlotMarker*>(item);
        if (marker->isVisible() && !marker->label().isEmpty() && marker->lineStyle() == QwtPlotMarker::NoLine)
            shown.append({marker->label().text(), markerLabelRect(plot, marker)});
    }
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i].second.intersects(shown[j].second))
                faults << QString("%1: labels \"%2\" and \"%3\" overlap")
                              .arg(plotName(plot), shown[i].first, shown[j].first);
    return faults;
}

// Every fault of one plot as it is shown.
inline QStringList plotFaults(const QwtPlot* plot)
{
    QStringList faults;
    checkTitle(plot, faults);
    checkMarkerLabels(plot, faults);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (!plot->axisEnabled(axis))
            continue;
        checkAxisTitle(plot, axis, faults);
        checkTickLabels(plot, axis, faults);
    }
    return faults;
}

// Every fault of the visible plots inside `window`.
inline QStringList windowPlotFaults(const QWidget* window)
{
    QStringList faults;
    for (const QwtPlot* plot : window->findChildren<QwtPlot*>())
        if (plot->isVisible())
            faults << plotFaults(plot);
    return faults;
}

// ---- Texts over the plotted data -------------------------------------------------

// What a curve draws on the canvas, in canvas pixels: the segments of its
// line (a step curve goes across, then up or down) and the boxes of its symbols.
struct DrawnCurve
{
    QVector<QLineF> segments;
    QVector<QRectF> symbols;
};

inline DrawnCurve drawnCurve(const QwtPlot* plot, const QwtPlotCurve* curve)
{
    DrawnCurve drawn;
    const QwtScaleMap x = plot->canvasMap(curve->xAxis()), y = plot->canvasMap(curve->yAxis());
    const QwtSymbol* symbol = curve->symbol();
    const bool lined = curve->style() == QwtPlotCurve::Lines || curve->style() == QwtPlotCurve::Steps;
    const bool stepped = curve->style() == QwtPlotCurve::Steps;
    const bool inverted = curve->testCurveAttribute(QwtPlotCurve::Inverted);
    QPointF previous;
    for (size_t i = 0; i < curve->dataSize(); ++i) {
        const QPointF value = curve->sample(int(i));
        const QPointF at(x.transform(value.x()), y.transform(value.y()));
        if (symbol && symbol->style() != QwtSymbol::NoSymbol) {
            const QSizeF size = symbol->size();
            drawn.symbols << QRectF(at - QPointF(size.width() / 2, size.height() / 2), size);
        }
        if (lined && curve->pen().style() != Qt::NoPen && i > 0) {
            if (stepped) {
                const QPointF corner = inverted ? QPointF(previous.x(), at.y()) : QPointF(at.x(), previous.y());
                drawn.segments << QLineF(previous, corner) << QLineF(corner, at);
            } else {
                drawn.segments << QLineF(previous, at);
            }
        }
        previous = at;
    }
    return drawn;
}

inline bool crosses(const QLineF& segment, const QRectF& box)
{
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                             {box.topRight(), box.bottomRight()},
                             {box.bottomRight(), box.bottomLeft()},
                             {box.bottomLeft(), box.topLeft()}};
    QPointF where;
    for (const QLineF& edge : edges)
        if (segment.intersects(edge, &where) == QLineF::BoundedIntersection)
            return true;
    return false;
}

// Captions and values written on the canvas over the plotted points, lines or
// bars: the text cannot be read and hides what it covers. One line per label
// and curve, naming the curve by its title (or its place in the item list).
inline QStringList labelsOverData(const QwtPlot* plot)
{
    QStringList faults;
    const QwtPlotItemList curves = plot->itemList(QwtPlotItem::Rtti_PlotCurve);
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto* marker = static_cast<const QwtPlotMarker*>(item);
        if (!marker->isVisible() || marker->label().isEmpty() || marker->lineStyle() != QwtPlotMarker::NoLine)
            continue;
        // The ink of the text, not the room a layout may give it.
        const QRectF label = markerLabelRect(plot, marker).adjusted(1, 2, -1, -2);
        for (int c = 0; c < curves.size(); ++c) {
            const auto* curve = static_cast<const QwtPlotCurve*>(curves.at(c));
            if (!curve->isVisible())
                continue;
            const DrawnCurve drawn = drawnCurve(plot, curve);
            bool covered = false;
            for (const QRectF& symbol : drawn.symbols)
                covered = covered || symbol.intersects(label);
            for (const QLineF& segment : drawn.segments)
                covered = covered || crosses(segment, label);
            if (covered) {
                const QString name = curve->title().text().isEmpty() ? QString("curve %1").arg(c)
                                                                     : "\"" + curve->title().text() + "\"";
                faults << QString("%1: label \"%2\" lies over %3").arg(plotName(plot), marker->label().text(), name);
            }
        }
    }
    return faults;
}

// The families the plot's texts are drawn in, as the font database resolves
// them, each with the texts drawn in it: the title, the axis titles, the tick
// labels of each shown axis and the labels of the markers.
inline QMap<QString, QStringList> textFamilies(const QwtPlot* plot)
{
    QMap<QString, QStringList> families;
    const auto note = [&](const QFont& font, const QString& text) {
        families[QFontInfo(font).family()] << text;
    };
    if (const QwtTextLabel* title = plot->titleLabel(); title && !title->text().isEmpty())
        note(title->text().usedFont(title->font()), "title");
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (!plot->axisEnabled(axis))
            continue;
        const QwtScaleWidget* scale = plot->axisWidget(axis);
        if (!scale->title().isEmpty())
            note(scale->title().usedFont(scale->font()), "axis title " + scale->title().text());
        if (scale->scaleDraw()->hasComponent(QwtAbstractScaleDraw::Labels))
            note(scale->font(), "tick labels of " + scale->title().text());
    }
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const QwtText label = static_cast<const QwtPlotMarker*>(item)->label();
        if (!label.isEmpty())
            note(label.usedFont(plot->canvas()->font()), "label " + label.text());
    }
    return families;
}

// A plot's texts in more than one family, or in a serif one: one line naming
// each family and its texts.
inline QStringList mixedOrSerifFamilies(const QwtPlot* plot)
{
    QFont serif(QStringLiteral("serif"));
    serif.setStyleHint(QFont::Serif);
    const QString serifFamily = QFontInfo(serif).family();
    const QMap<QString, QStringList> families = textFamilies(plot);
    QStringList faults;
    if (families.size() == 1 && families.firstKey() != serifFamily)
        return faults;
    for (auto it = families.cbegin(); it != families.cend(); ++it)
        faults << QString("%1%2: %3").arg(it.key(), it.key() == serifFamily ? " (serif)" : "",
                                          it.value().join(", "));
    return faults;
}

// Captions and values written across the line of a line marker (a reference
// value, an axis through zero), which runs over the whole canvas.
inline QStringList labelsOverMarkerLines(const QwtPlot* plot)
{
    QStringList faults;
    const QSizeF canvas = plot->canvas()->size();
    QList<QLineF> lines;
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto* marker = static_cast<const QwtPlotMarker*>(item);
        const QwtPlotMarker::LineStyle style = marker->lineStyle();
        if (!marker->isVisible() || style == QwtPlotMarker::NoLine)
            continue;
        if (style != QwtPlotMarker::VLine) {
            const double y = plot->canvasMap(marker->yAxis()).transform(marker->yValue());
            lines << QLineF(0, y, canvas.width(), y);
        }
        if (style != QwtPlotMarker::HLine) {
            const double x = plot->canvasMap(marker->xAxis()).transform(marker->xValue());
            lines << QLineF(x, 0, x, canvas.height());
        }
    }
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
        const auto* marker = static_cast<const QwtPlotMarker*>(item);
        if (!marker->isVisible() || marker->label().isEmpty() || marker->lineStyle() != QwtPlotMarker::NoLine)
            continue;
        const QRectF label = markerLabelRect(plot, marker).adjusted(1, 2, -1, -2);
        for (const QLineF& line : lines)
            if (crosses(line, label))
                faults << QString("%1: label \"%2\" lies across a marker line").arg(plotName(plot),
                                                                                   marker->label().text());
    }
    return faults;
}

// ---- Plots laid out in a grid, and the same plots drawn into an export ----

// The labelled major ticks of an axis that lie on its scale.
inline QList<double> labelledTicks(const QwtPlot* plot, int axis)
{
    QList<double> shown;
    const QwtScaleDraw* draw = plot->axisWidget(axis)->scaleDraw();
    if (!draw->hasComponent(QwtAbstractScaleDraw::Labels))
        return shown;
    for (double value : draw->scaleDiv().ticks(QwtScaleDiv::MajorTick))
        if (draw->scaleDiv().contains(value) && !draw->label(value).isEmpty())
            shown << value;
    return shown;
}

// Tick labels of `axis` that run into each other when its scale spans
// `length` pixels (less the room its ends keep free); `name` names the plot.
inline void checkTickLabelsOver(const QwtPlot* plot, const QString& name, int axis, double length,
                                QStringList& faults)
{
    const QwtScaleWidget* scale = plot->axisWidget(axis);
    const QwtScaleDraw* draw = scale->scaleDraw();
    const QwtScaleDiv& div = draw->scaleDiv();
    const QList<double> ticks = labelledTicks(plot, axis);
    const double perUnit = length / std::fabs(div.upperBound() - div.lowerBound());
    for (int i = 1; i < ticks.size(); ++i) {
        auto extent = [&](double value) {
            const QSizeF size = draw->labelSize(scale->font(), value);
            return (vertical(axis) ? size.height() : size.width()) / 2;
        };
        if (std::fabs(ticks[i] - ticks[i - 1]) * perUnit < extent(ticks[i - 1]) + extent(ticks[i]))
            faults << QString("%1: tick labels \"%2\" and \"%3\" of the axis \"%4\" overlap at %5 pixels")
                          .arg(name, draw->label(ticks[i - 1]).text(), draw->label(ticks[i]).text(),
                               scale->title().text())
                          .arg(std::round(length));
    }
}

inline QString axisName(int axis)
{
    static const char* const names[] = {"left", "right", "bottom", "top"};
    return names[axis];
}

// An axis that shows values must show enough of them to be read: a range
// with two labels leaves the reader to guess its step.
inline QStringList sparseAxes(const QwtPlot* plot, int leastLabels = 3)
{
    QStringList faults;
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (!plot->axisEnabled(axis) || !plot->axisWidget(axis)->scaleDraw()->hasComponent(QwtAbstractScaleDraw::Labels))
            continue;
        const int labels = labelledTicks(plot, axis).size();
        if (labels < leastLabels)
            faults << QString("%1: the %2 axis \"%3\" shows %4 tick labels")
                          .arg(plotName(plot), axisName(axis), plot->axisWidget(axis)->title().text())
                          .arg(labels);
    }
    return faults;
}

// An axis with tick labels but no title, for plots whose axes all carry one.
inline QStringList untitledAxes(const QwtPlot* plot)
{
    QStringList faults;
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        if (plot->axisEnabled(axis) && plot->axisWidget(axis)->scaleDraw()->hasComponent(QwtAbstractScaleDraw::Labels) &&
            plot->axisWidget(axis)->title().text().isEmpty())
            faults << QString("%1: the %2 axis has no title").arg(plotName(plot), axisName(axis));
    return faults;
}

// A title that wraps only at spaces cuts a word wider than its room at both
// ends (a long file name in a small plot).
inline QStringList cutTitleWords(const QwtPlot* plot)
{
    QStringList faults;
    const QwtTextLabel* label = plot->titleLabel();
    if (!label || !(label->text().renderFlags() & Qt::TextWordWrap) ||
        (label->text().renderFlags() & Qt::TextWrapAnywhere))
        return faults;
    const QFontMetricsF metrics(label->text().usedFont(label->font()));
    const int room = label->contentsRect().width();
    for (const QString& word : label->text().text().split(' ', Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > room + 1)
            faults << QString("%1: the title's word \"%2\" is %3 wide in %4")
                          .arg(plotName(plot), word)
                          .arg(std::ceil(metrics.horizontalAdvance(word)))
                          .arg(room);
    return faults;
}

// An axis title as drawn: the text at the outer edge of the room its scale
// takes, centred along it.
struct PlacedTitle
{
    QString plot, text;
    QRectF rect;
};

inline PlacedTitle placedAxisTitle(const QwtPlot* plot, int axis, const QRectF& scaleRoom)
{
    const QwtScaleWidget* scale = plot->axisWidget(axis);
    const QSizeF text = scale->title().textSize(scale->font());
    QRectF rect(QPointF(0, 0), vertical(axis) ? text.transposed() : text);
    rect.moveCenter(scaleRoom.center());
    switch (axis) {
    case QwtPlot::yLeft: rect.moveLeft(scaleRoom.left()); break;
    case QwtPlot::yRight: rect.moveRight(scaleRoom.right()); break;
    case QwtPlot::xBottom: rect.moveBottom(scaleRoom.bottom()); break;
    default: rect.moveTop(scaleRoom.top()); break;
    }
    return {plotName(plot), scale->title().text(), rect};
}

// Axis titles of different plots closer than `gap` read as one line.
inline QStringList meetingAxisTitles(const QList<PlacedTitle>& titles, double gap)
{
    QStringList faults;
    for (int i = 0; i < titles.size(); ++i)
        for (int j = i + 1; j < titles.size(); ++j) {
            const PlacedTitle& a = titles[i];
            const PlacedTitle& b = titles[j];
            if (a.plot != b.plot && a.rect.adjusted(-gap, -gap, gap, gap).intersects(b.rect))
                faults << QString("axis title \"%1\" of %2 meets \"%3\" of %4")
                              .arg(a.text, a.plot, b.text, b.plot);
        }
    return faults;
}

// The titled axes of a plot whose scales take the rooms `room` gives.
template <typename Room>
QList<PlacedTitle> axisTitlesOf(const QwtPlot* plot, Room room)
{
    QList<PlacedTitle> titles;
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        if (plot->axisEnabled(axis) && !plot->axisWidget(axis)->title().isEmpty())
            titles << placedAxisTitle(plot, axis, room(axis));
    return titles;
}

// The axis titles of the visible plots of `window`, where the screen shows them.
inline QList<PlacedTitle> shownAxisTitles(const QWidget* window)
{
    QList<PlacedTitle> titles;
    for (const QwtPlot* plot : window->findChildren<QwtPlot*>())
        if (plot->isVisible())
            titles << axisTitlesOf(plot, [&](int axis) {
                const QwtScaleWidget* scale = plot->axisWidget(axis);
                return QRectF(scale->mapTo(window, QPoint(0, 0)), scale->size());
            });
    return titles;
}

// A plot as the plot renderer draws it into `rect` of a device of
// `deviceDpi` (exports leave out the background and the canvas frame): the
// renderer lays the plot out in the plot's own pixels, so the rect is scaled
// by the ratio of the two resolutions. Its faults: a title, axis title or
// legend without the room it needs, tick labels that run into each other.
// The placed axis titles, in the same pixels, go to `titles`.
inline QStringList renderedPlotFaults(const QwtPlot* plot, const QRectF& rect, double deviceDpi,
                                      QList<PlacedTitle>* titles = nullptr)
{
    QStringList faults;
    const double scale = plot->logicalDpiX() / deviceDpi;
    QwtPlotLayout layout;
    layout.activate(plot, QRectF(rect.topLeft() * scale, rect.size() * scale),
                    QwtPlotLayout::IgnoreScrollbars | QwtPlotLayout::IgnoreFrames);
    const QString name = plotName(plot) + " as exported";
    const QwtTextLabel* title = plot->titleLabel();
    if (title && !title->text().isEmpty()) {
        const QRectF room = layout.titleRect();
        if (title->text().heightForWidth(room.width(), title->font()) > room.height() + 1)
            faults << QString("%1: title cut in %2x%3").arg(name).arg(room.width()).arg(room.height());
    }
    if (const auto* legend = qobject_cast<const QwtAbstractLegend*>(plot->legend())) {
        const QRectF room = layout.legendRect();
        if (!legend->isEmpty() && room.height() < legend->heightForWidth(int(room.width())))
            faults << QString("%1: legend cut in %2x%3").arg(name).arg(room.width()).arg(room.height());
    }
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (!plot->axisEnabled(axis))
            continue;
        const QwtScaleWidget* widget = plot->axisWidget(axis);
        const QRectF room = layout.scaleRect(axis);
        const double length = vertical(axis) ? room.height() : room.width();
        const double depth = vertical(axis) ? room.width() : room.height();
        const QwtText axisTitle = widget->title();
        if (!axisTitle.isEmpty() && axisTitle.textSize(widget->font()).width() > length)
            faults << QString("%1: axis title \"%2\" is %3 long on an axis of %4")
                          .arg(name, axisTitle.text())
                          .arg(std::ceil(axisTitle.textSize(widget->font()).width()))
                          .arg(std::round(length));
        if (widget->dimForLength(int(length), widget->font()) > depth + 1)
            faults << QString("%1: axis \"%2\" needs %3 across, has %4")
                          .arg(name, axisTitle.text())
                          .arg(widget->dimForLength(int(length), widget->font()))
                          .arg(depth);
        int start = 0, end = 0;
        widget->getBorderDistHint(start, end);
        checkTickLabelsOver(plot, name, axis, length - start - end, faults);
    }
    if (titles)
        *titles << axisTitlesOf(plot, [&](int axis) { return layout.scaleRect(axis); });
    return faults;
}

} // namespace plotcheck
