// Editing the drawn history with the mouse. The results window's picker
// sees every mouse event first and reports the canvas position it handled
// (lastPoint, nomove cleared); the handlers here then act on that position.

#include "zovez_plottt_draw.h"

#include <QMouseEvent>
#include <cmath>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include "shell_globals.h"

namespace {

const QPoint kNoDrag(-1000, -1000);

double rounded(double value)
{
    return std::floor(value * 100 + 0.5) * 0.01;
}

} // namespace

// Positions of the plot's own mouse events are the plot widget's; the
// picker's and the axes' are the canvas's.
QPointF ZOVEZ_plotTtDraw::dataAt(const QPoint& canvasPos) const
{
    return QPointF(rounded(invTransform(QwtPlot::xBottom, canvasPos.x())),
                   rounded(invTransform(QwtPlot::yLeft, canvasPos.y())));
}

void ZOVEZ_plotTtDraw::mousePressEvent(QMouseEvent* e)
{
    if (npoints <= 1)
        Offset = false;
    if (e->button() != Qt::LeftButton)
        return;
    Cpoint = nomove ? canvas()->mapFrom(this, e->pos()) : lastPoint;
    const QPointF at = dataAt(Cpoint);
    ax = at.x();
    ay = at.y();
    if (firstpoint) {
        firstpoint = false;
        if (Offset && !previous) {
            ConstOffset = true;
            previous = true;
        }
    }
    if (Offset) {
        mypointj = -1;
        double bestTime = 1e10, bestTemperature = 1e10;
        int pick = -1;
        for (int j = 1; j <= npoints; ++j) {
            const double dt = std::fabs(timep[j] - ax);
            const double dT = std::fabs(temperaturep[j] + offset[j] - ay);
            if (dt < bestTime && dT < bestTemperature) {
                bestTime = dt;
                bestTemperature = dT;
                pick = j;
            }
        }
        if (bestTime <= 2 && !ConstOffset)
            mypointj = pick;
    }
    nomove = true;
}

void ZOVEZ_plotTtDraw::mouseMoveDraw()
{
    Cpoint = lastPoint;
    const QPointF at = dataAt(Cpoint);
    ax = at.x();
    ay = at.y();
    mypointj = -1;
    double best = 1e10;
    int pick = -1;
    for (int j = 1; j <= npoints; ++j) {
        const double dt = std::fabs(timep[j] - ax);
        if (dt < best) {
            best = dt;
            pick = j;
        }
    }
    if (best <= 2 && !ConstOffset)
        mypointj = pick;
}

void ZOVEZ_plotTtDraw::mouseReleaseEvent(QMouseEvent* e)
{
    if (Offset) {
        releaseOffsetEdit();
        return;
    }
    if (!dblclick && e->button() == Qt::LeftButton && scribbling)
        releaseEdit(e);
    dblclick = false;
    m_lastPoint = kNoDrag;
}

void ZOVEZ_plotTtDraw::releaseOffsetEdit()
{
    if (mypointj == -1 && ConstOffset && ConstantOffset > 0)
        setConstantOffset();
    else if (mypointj != -1 && ConstantOffset > 0)
        setPointOffset();
}

// The first offset edit gives every point the one constant offset.
void ZOVEZ_plotTtDraw::setConstantOffset()
{
    const double TmaxWas = Tmax;
    const double xminWas = xmin;
    for (int i = 0; i <= npoints; ++i) {
        offset[i] = ConstantOffset;
        temperatureo[i] = temperaturep[i] + offset[i];
        Tmax = std::max(Tmax, temperatureo[i]);
        xmin = std::max(xmin, timep[i]);
    }
    ConstOffset = false;
    if (Tmax > TmaxWas || xmin > xminWas) {
        hotEnd() = Tmax;
        setAxisScale(QwtPlot::yLeft, ymin * kYminFactor, ymax * kYmaxFactor);
        setTimeAxes();
        refreshLowerCurves();
        replot();
        writeAxisFiles();
    }
    refreshLowerCurves();
    replot();
}

// Later offset edits set the offset of the point picked on the press: the
// lowest sample is never colder than the reference.
void ZOVEZ_plotTtDraw::setPointOffset()
{
    const int j = mypointj;
    if (j < 0 || j > npoints)
        return;
    ay = dataAt(lastPoint).y();
    offset[j] = std::fabs(temperaturep[j] - ay);
    temperatureo[j] = temperaturep[j] + offset[j];
    ay = std::max(ay, temperatureo[j]);
    if (j == 1) {
        temperatureo[0] = temperatureo[1];
        offset[0] = offset[1];
    } else if (j == 0) {
        temperatureo[1] = temperatureo[0];
        offset[1] = offset[0];
    }
    if (ay > Tmax) {
        Tmax = ay;
        hotEnd() = ay;
        setAxisScale(QwtPlot::yLeft, ymin, ymax);
        setTimeAxes();
        refreshLowerCurves();
        replot();
        writeAxisFiles();
    }
    ConstOffset = false;
    refreshLowerCurves();
    replot();
}

// A click adds a point, or selects the drawn point under it for a double
// click; a drag moves the point that the picker caught.
void ZOVEZ_plotTtDraw::releaseEdit(QMouseEvent*)
{
    if (nomove)
        lastPoint = Cpoint;
    const QPointF at = dataAt(lastPoint);
    ax = std::max(0.0, at.x());
    ay = std::max(-100.0, at.y());
    if (ax > xmin)
        xmin = 1.05 * ax;
    if (PlotTscale > 0) {
        if (ay > ymin)
            ymin = Tmax = ay;
        if (ay < ymax)
            ymax = ay;
    } else {
        if (ay > ymax)
            ymax = Tmax = ay;
        if (ay < ymin)
            ymin = ay;
    }
    const bool inTime = xmax <= ax && ax <= xmin;
    const bool inTemperature = ay >= std::min(ymin, ymax) && ay <= std::max(ymin, ymax);
    if (!inTime || !inTemperature)
        return;
    if (m_lastPoint != kNoDrag && jx >= 1 && jx <= npoints) {
        movePoint(jx);
        return;
    }
    int hit = -1;
    for (int j = 1; j <= npoints; ++j)
        if (std::fabs(std::trunc(ax - timep[j])) < tolx && std::fabs(std::trunc(ay - temperaturep[j])) < toly)
            hit = j;
    if (hit >= 0)
        idelete = hit;
    else
        addPoint();
}

void ZOVEZ_plotTtDraw::raiseHotEnd(double temperature)
{
    if (temperature > hotEnd())
        hotEnd() = Tmax = temperature;
}

void ZOVEZ_plotTtDraw::movePoint(int j)
{
    timep[j] = ax;
    temperaturep[j] = ay;
    m_lastPoint = kNoDrag;
    if (OffsetDone) {
        temperatureo[j] = temperaturep[j] + offset[j];
        raiseHotEnd(temperatureo[j]);
    }
    sortPoints();
    copyIndexOneToZero();
    setAxisScale(QwtPlot::yLeft, ymin, ymax);
    setTimeAxes();
    refreshCurves();
    replot();
    writeAxisFiles();
}

void ZOVEZ_plotTtDraw::addPoint()
{
    // The arrays are full: the Run action still needs room for a present-day point.
    if (npoints >= kMaxPoints)
        return;
    ++npoints;
    timep[npoints] = ax;
    temperaturep[npoints] = ay;
    if (OffsetDone) {
        offset[npoints] = offset[npoints - 1];
        temperatureo[npoints] = temperaturep[npoints] + offset[npoints];
        raiseHotEnd(temperatureo[npoints]);
    }
    sortPoints();
    copyIndexOneToZero();
    if (OffsetDone)
        placeNewPointOffset();
    setAxisScale(QwtPlot::yLeft, ymin, ymax);
    setTimeAxes();
    styleAxes();
    refreshCurves();
    replot();
    scribbling = true;
    writeAxisFiles();
}

// A point added between two others takes the mean of their offsets; one
// added at either end takes its neighbour's.
void ZOVEZ_plotTtDraw::placeNewPointOffset()
{
    int j = 0;
    for (int i = 1; i <= npoints; ++i)
        if (std::fabs(timep[i] - ax) <= tolx && std::fabs(temperaturep[i] - ay) <= toly)
            j = i;
    if (j == 0 || npoints < 2)
        return;
    if (j == 1)
        offset[1] = offset[2];
    else if (j == npoints)
        offset[j] = offset[j - 1];
    else
        offset[j] = 0.5 * (offset[j - 1] + offset[j + 1]);
    temperatureo[j] = temperaturep[j] + offset[j];
    copyIndexOneToZero();
}

void ZOVEZ_plotTtDraw::mouseDoubleClickEvent(QMouseEvent*)
{
    if (Offset)
        return;
    dblclick = true;
    if (npoints <= 0)
        return;
    for (int i = std::max(0, idelete); i < npoints; ++i) {
        timep[i] = timep[i + 1];
        temperaturep[i] = temperaturep[i + 1];
        if (OffsetDone) {
            offset[i] = offset[i + 1];
            temperatureo[i] = temperatureo[i + 1];
        }
    }
    --npoints;
    sortPoints();
    copyIndexOneToZero();
    refreshCurves();
    replot();
}
