#include "zovez_plottt_draw.h"

#include "drawn_history_file.h"
#include "user_prompts.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <QCloseEvent>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include "run_state.h"
#include "sorting.h"
#include "shell_globals.h"

namespace {

const QPoint kNoDrag(-1000, -1000);

QwtPlotCurve* historyCurve(QwtPlot* plot, Qt::GlobalColor colour)
{
    auto* curve = new QwtPlotCurve("");
    curve->setPen(QPen(colour));
    curve->setSymbol(new QwtSymbol(QwtSymbol::Cross, QBrush(colour), QPen(colour), QSize(9, 9)));
    curve->setXAxis(QwtPlot::xBottom);
    curve->setYAxis(QwtPlot::yLeft);
    curve->attach(plot);
    return curve;
}

} // namespace

ZOVEZ_plotTtDraw::ZOVEZ_plotTtDraw(QWidget* parent, QString filename, int Single, int /*Sample*/)
    : QwtPlot(parent), firstpoint(true), ConstantOffset(-1), zmax(0), npoints(0), MySingle(Single), mypointj(-1),
      jx(-1), scribbling(true), previous(false), dblclick(false), nomove(false), Offset(Single > 1),
      ConstOffset(true), OffsetDone(false), Tmax(0), xmin(0), xmax(0), ymin(0), ymax(0), ax(0), ay(0), tolx(0),
      toly(0), idelete(0), isave(0), StratigraphicAge(0), m_lastPoint(kNoDrag), d_crv2(nullptr), d_crv1(nullptr)
{
    std::fill(std::begin(time), std::end(time), 0.0);
    std::fill(std::begin(temperature), std::end(temperature), 0.0);
    std::fill(std::begin(offset), std::end(offset), 0.0);
    std::fill(std::begin(timep), std::end(timep), 0.0);
    std::fill(std::begin(temperaturep), std::end(temperaturep), 0.0);
    std::fill(std::begin(temperatureo), std::end(temperatureo), 0.0);
    std::fill(std::begin(temperaturei), std::end(temperaturei), 0.0);
    std::fill(std::begin(s_box), std::end(s_box), nullptr);
    std::fill(std::begin(d_crv), std::end(d_crv), nullptr);
    MySingle = std::max(0, std::min(Single, int(kMaxSamples)));
    for (int s = 0; s < MySingle; ++s)
        if (temp_cen_fixed[s][0] > 0)
            ++StratigraphicAge;

    const bool autoReplotWas = autoReplot();
    setAutoReplot(false);
    fitTimeAxisToConstraints();
    Tmax = TempMaxForward;
    if (HaveAr && Tmax < 500)
        Tmax = 500;
    if (PlotTscale > 0) {
        ymin = Tmax;
        ymax = 0;
    } else {
        ymax = Tmax;
        ymin = 0;
    }
    readEarlierHistory();
    hotEnd() = Tmax;
    if (OffsetDone)
        for (int i = 2; i <= npoints; ++i)
            if (offset[i] != offset[i - 1]) {
                ConstOffset = false;
                ConstantOffset = offset[i];
            }

    setTitle(plottt::titled(filename + " Single Thermal History"));
    setCanvasBackground(QBrush(Qt::white));
    enableAxis(QwtPlot::xTop);
    styleAxes();
    setTimeAxes();
    setAxisScale(QwtPlot::yLeft, ymin, ymax);
    makeCurves();
    addConstraintBoxes();

    setAutoReplot(autoReplotWas);
    replot();
    setAutoReplot(true);
    tolx = std::fabs(xmin - xmax) / 40;
    toly = std::fabs(ymin - ymax) / 40;
    writeAxisFiles();
}

double& ZOVEZ_plotTtDraw::hotEnd()
{
    return PlotTscale > 0 ? ymin : ymax;
}

double& ZOVEZ_plotTtDraw::coldEnd()
{
    return PlotTscale > 0 ? ymax : ymin;
}

// The older end reaches past every sample's deposition constraint.
void ZOVEZ_plotTtDraw::fitTimeAxisToConstraints()
{
    xmin = TimeMaxForward;
    for (int s = 0; s < MySingle; ++s) {
        const double t = time_cen_fixed[s][0];
        const double e = time_err_fixed[s][0];
        if (t > 0 && t + e > xmin)
            xmin = t + 1.5 * e;
    }
    xmax = 0;
}

// A history drawn earlier in this working directory is taken up and counts
// as ready to run. A file that cannot be used is reported and the window
// starts empty.
void ZOVEZ_plotTtDraw::readEarlierHistory()
{
    DrawnHistory history;
    QString problem;
    if (!readDrawnHistory(MyPath + "/MTdata1.txt", kMaxPoints, false, &history, &problem)) {
        if (!problem.isEmpty())
            prompts().warning(parentWidget(), "Corvane", problem);
        return;
    }
    npoints = history.time.size();
    bool lastHadOffset = false;
    for (int i = 1; i <= npoints; ++i) {
        timep[i] = history.time[i - 1];
        xmin = std::max(xmin, timep[i]);
        temperaturep[i] = history.temperature[i - 1];
        if (temperaturep[i] < coldEnd())
            coldEnd() = temperaturep[i] * (temperaturep[i] < 0 ? 1.05 : 0.95);
        offset[i] = 0;
        temperatureo[i] = temperaturep[i];
        lastHadOffset = history.hasOffset[i - 1] && MySingle > 1;
        if (lastHadOffset) {
            offset[i] = history.offset[i - 1];
            temperatureo[i] = temperaturep[i] + offset[i];
            Offset = OffsetDone = true;
            ConstOffset = false;
            Tmax = std::max(Tmax, temperatureo[i]);
        }
        Tmax = std::max(Tmax, temperaturep[i]);
    }
    timep[0] = timep[1];
    temperaturep[0] = temperaturep[1];
    if (lastHadOffset) {
        temperatureo[0] = temperatureo[1];
        offset[0] = offset[1];
    }
    previous = true;
    firstpoint = false;
    isave = 1;
}

void ZOVEZ_plotTtDraw::styleAxes()
{
    for (int axis : {QwtPlot::xBottom, QwtPlot::xTop, QwtPlot::yLeft, QwtPlot::yRight})
        setAxisFont(axis, plottt::plotFont());
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Time (Ma)"));
    setAxisTitle(QwtPlot::xTop, plottt::titled("Time (Ma)"));
    setAxisTitle(QwtPlot::yLeft, plottt::titled("Temperature (C)"));
}

void ZOVEZ_plotTtDraw::makeCurves()
{
    d_crv1 = historyCurve(this, Qt::blue);
    if (previous)
        d_crv1->setSamples(timep, temperaturep, npoints + 1);
    d_crv2 = historyCurve(this, Qt::red);
    for (int j = 1; j <= MySingle - 2; ++j) {
        d_crv[j] = new QwtPlotCurve("");
        d_crv[j]->setPen(QPen(Qt::lightGray));
        d_crv[j]->setXAxis(QwtPlot::xBottom);
        d_crv[j]->setYAxis(QwtPlot::yLeft);
        d_crv[j]->attach(this);
    }
    if (previous && Offset)
        refreshLowerCurves();
}

void ZOVEZ_plotTtDraw::addConstraintBoxes()
{
    if (StratigraphicAge <= 0)
        return;
    for (int s = 0; s < MySingle; ++s) {
        if (temp_cen_fixed[s][0] <= 0)
            continue;
        const double t = time_cen_fixed[s][0], e = time_err_fixed[s][0];
        const double T = temp_cen_fixed[s][0], E = temp_err_fixed[s][0];
        const double xs[] = {t + e, t - e, t - e, t + e, t + e};
        const double ys[] = {T - E, T - E, T + E, T + E, T - E};
        s_box[s] = new QwtPlotCurve("");
        if (s == 0)
            s_box[s]->setPen(QPen(Qt::blue, 1, Qt::SolidLine));
        else if (s == MySingle - 1)
            s_box[s]->setPen(QPen(Qt::red, 1, Qt::SolidLine));
        else
            s_box[s]->setPen(QPen(Qt::green, 1, Qt::DotLine));
        s_box[s]->setXAxis(QwtPlot::xBottom);
        s_box[s]->setYAxis(QwtPlot::yLeft);
        s_box[s]->setSamples(xs, ys, 5);
        s_box[s]->attach(this);
    }
}

void ZOVEZ_plotTtDraw::refreshCurves()
{
    d_crv1->setSamples(timep, temperaturep, npoints + 1);
    if (OffsetDone)
        refreshLowerCurves();
}

// The lowest sample follows the reference history by its offsets; each
// intermediate sample lies between the two in proportion to its elevation.
void ZOVEZ_plotTtDraw::refreshLowerCurves()
{
    d_crv2->setSamples(timep, temperatureo, npoints + 1);
    const int last = MySingle - 1;
    const double span = Depth[0] - Depth[last];
    for (int j = 1; j <= MySingle - 2; ++j) {
        // Samples at one elevation leave nothing to interpolate: they follow
        // the reference history.
        const double delz = span != 0 ? std::fabs((Depth[j] - Depth[last]) / span) : 1.0;
        for (int i = 0; i <= npoints; ++i)
            temperaturei[i] = temperatureo[i] - delz * (temperatureo[i] - temperaturep[i]);
        d_crv[j]->setSamples(timep, temperaturei, npoints + 1);
    }
}

void ZOVEZ_plotTtDraw::setTimeAxes()
{
    setAxisScale(QwtPlot::xBottom, xmin, xmax);
    setAxisScale(QwtPlot::xTop, xmin, xmax);
}

bool ZOVEZ_plotTtDraw::writeAxisFiles()
{
    const double delx = plottt::majorStep(this, QwtPlot::xBottom);
    const double dely = plottt::majorStep(this, QwtPlot::yLeft);
    const QVector<plottt::AxisLine> lines = {
        {0, xmin, xmax, delx}, {1, xmin, xmax, delx}, {2, ymin * kYminFactor, ymax * kYmaxFactor, dely}};
    if (!plottt::writeAxisFile(MyPath + "/Axis.txt", lines))
        return false;
    plottt::writeAxisFile(MyPath + "/Axis1.txt", lines, false);
    return true;
}

void ZOVEZ_plotTtDraw::closeEvent(QCloseEvent* event)
{
    isave = 1;
    event->accept();
}

void ZOVEZ_plotTtDraw::copyIndexOneToZero()
{
    timep[0] = timep[1];
    temperaturep[0] = temperaturep[1];
    if (OffsetDone) {
        temperatureo[0] = temperatureo[1];
        offset[0] = offset[1];
    }
}

void ZOVEZ_plotTtDraw::sortPoints()
{
    if (npoints <= 1)
        return;
    if (OffsetDone)
        sort4R(npoints, timep, temperaturep, offset, temperatureo);
    else
        sort2R(npoints, timep, temperaturep);
}

void ZOVEZ_plotTtDraw::copyTt()
{
    npoints = std::max(0, std::min(npoints, int(kMaxPoints) + 1));
    if (npoints > 1)
        sort3D(npoints, time, temperature, offset);
    for (int i = 1; i <= npoints; ++i)
        std::printf("Out %d %lf %lf %f\n", i, time[i], temperature[i], offset[i]);
    std::fflush(stdout);
    time[0] = timep[0] = time[1];
    temperature[0] = temperaturep[0] = temperature[1];
    offset[0] = offset[1];
    for (int i = 0; i <= npoints; ++i) {
        timep[i] = time[i];
        temperaturep[i] = temperature[i];
        temperatureo[i] = temperature[i] + (OffsetDone ? offset[i] : 0.0);
        hotEnd() = std::max(hotEnd(), temperatureo[i]);
        xmin = std::max(xmin, timep[i]);
    }
    coldEnd() = 0;
    xmax = 0;
    hotEnd() = std::max(hotEnd(), temperaturep[0]);
    setTimeAxes();
    tolx = std::fabs(xmin - xmax) / 40;
    toly = std::fabs(ymin - ymax) / 40;
    setAxisScale(QwtPlot::yLeft, ymin * kYminFactor, ymax * kYmaxFactor);
    refreshCurves();
    replot();
    raise();
    show();
    writeAxisFiles();
}
