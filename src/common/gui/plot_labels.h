#pragma once
// The plots write captions and scale values as marker labels at chosen data
// points, some at or beyond the edge of the axes' range, where the canvas
// that clips them cuts the text. keepLabelsOnCanvas moves such a label (never
// the data) inward until its text lies wholly on the canvas, each time the
// canvas changes size or the axes their scales, starting from where the plot
// put it.

#include <QList>
#include <QRectF>

class QwtPlot;
class QwtPlotMarker;

// Call once, after the plot's markers are attached.
void keepLabelsOnCanvas(QwtPlot *plot);
// Also keeps the labels of `values` and `captions` off the plot's other
// labels and off each other, each time the labels are kept on the canvas:
// a scale value without room (over another label or over the plotted points
// and lines, the lines of line markers among them) is hidden (the earlier in `values`, the sooner it is shown), a
// caption moves up or down to the nearest place free of labels, points and
// lines; where only the scale values stand in its way, those it would meet
// are hidden instead.
void keepLabelsApart(QwtPlot *plot, const QList<QwtPlotMarker *> &values, const QList<QwtPlotMarker *> &captions);
// Where a marker without lines draws its label of `size` for its point at `at`
// (canvas pixels), as Qwt places it by the marker's alignment and spacing.
QRectF markerLabelRect(const QwtPlotMarker *marker, const QPointF &at, const QSizeF &size);
// Whether a label drawn at `label` (canvas pixels) would lie over a point or
// line of the plot's visible curves, or over the line of a line marker.
bool liesOverPlottedData(const QwtPlot *plot, const QRectF &label);
