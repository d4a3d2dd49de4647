// The drawing window's own actions and its pointer read-out: Run, Stop,
// saving and opening a drawn history, and the switch between editing the
// reference history and the lowest sample's offsets. The main window's
// forward run waits on the drawing plot's outcome code (isave): 0 keep
// waiting, 1 run the history in "MTdata1.txt", 2 stop.

#include "zovez_p.h"

#include "drawn_history_file.h"
#include "user_prompts.h"
#include "zovez_p_shell.h"
#include "zovez_plottt_draw.h"
#include "zovez_plottt_io.h"
#include "track_mcmc_fix.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include "checked_save_file.h"
#include <QToolButton>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_scale_div.h>

namespace {

const QPoint kNoDrag(-1000, -1000);

QString historyLine(const ZOVEZ_plotTtDraw& p, int k, int precision)
{
    QString line = QString::number(p.timep[k], 'g', precision) + ' ' +
                   QString::number(p.temperaturep[k], 'g', precision);
    if (p.OffsetDone)
        line += ' ' + QString::number(p.offset[k], 'g', precision);
    return line;
}

// An axis as laid out now, each value to the six significant digits in
// which the axis-scale dialog shows it: first bound, second bound, step.
void sixDigitScale(const QwtPlot* plot, int axis, double out[3])
{
    const QwtScaleDiv& div = plot->axisScaleDiv(axis);
    const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
    const double values[3] = {div.lowerBound(), div.upperBound(),
                              ticks.size() >= 2 ? ticks.at(1) - ticks.at(0) : div.upperBound() - div.lowerBound()};
    for (int i = 0; i < 3; ++i)
        out[i] = QString::number(values[i], 'g', 6).toDouble();
}

void setButtonIcon(QToolButton* button, const char* icon)
{
    if (!button)
        return;
    button->setIcon(QIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

} // namespace

ZOVEZ_plotTtDraw* ZOVEZ_P::drawingPlot() const
{
    return qobject_cast<ZOVEZ_plotTtDraw*>(d_plotDraw);
}

// ---- Read-out ------------------------------------------------------------------

// The lowest sample's offset under the pointer: the pointer's temperature
// less the reference temperature of the drawn point nearest in time.
bool ZOVEZ_P::drawingOffsetAt(double t, double T, double* offset) const
{
    const ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p || !p->Offset || p->npoints <= 1)
        return false;
    double best = 1e10;
    int nearest = 1;
    for (int j = 1; j <= p->npoints; ++j) {
        const double dt = std::fabs(p->timep[j] - t);
        if (dt < best) {
            best = dt;
            nearest = j;
        }
    }
    *offset = T - p->temperaturep[nearest];
    return true;
}

QString ZOVEZ_P::drawingReadout(double t, double T) const
{
    double offset = 0;
    if (drawingOffsetAt(t, T, &offset))
        return QString::asprintf("Time (Ma) =%lg Temperature (C) =%g Offset (C) = %g Gradient (C/km) = %g", t, T,
                                 offset, offset / ElevationDiff);
    return QString::asprintf("Time (Ma) =%lg Temperature (C) =%g ", t, T);
}

// A drag catches the drawn point within a fortieth of both axes of the
// pointer, and, while no constant offset is fixed, the offset under the
// pointer is kept as its candidate.
void ZOVEZ_P::trackDrawingPointer(const QPoint& pos)
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p)
        return;
    p->lastPoint = pos;
    p->nomove = false;
    const auto value = [](double v) {
        const double r = std::floor(100.0 * v + 0.5) * 0.01;
        return r < 0 ? 0.0 : r;
    };
    const double t = value(p->invTransform(QwtPlot::xBottom, pos.x()));
    const double T = value(p->invTransform(QwtPlot::yLeft, pos.y()));
    if (p->m_lastPoint.y() < 0) {
        double bestTime = 1e10, bestTemperature = 1e10;
        for (int j = 1; j <= p->npoints; ++j) {
            const double dt = std::fabs(p->timep[j] - t);
            const double dT = std::fabs(p->temperaturep[j] - T);
            if (dt < bestTime && dT < bestTemperature) {
                bestTime = dt;
                bestTemperature = dT;
                if (dT < p->toly && dt < p->tolx) {
                    p->jx = j;
                    p->m_lastPoint = pos;
                }
            }
        }
    }
    double offset = 0;
    if (drawingOffsetAt(t, T, &offset) && p->ConstantOffset < 0) {
        comp_store = offset;
        comp_stored = true;
    }
}

// The end of a drag: the release point becomes the position the drawing
// plot's release handler works on; in offset-edit mode it picks the point
// whose offset changes, and the first drag fixes the constant offset.
void ZOVEZ_P::endDrawingDrag(const QPolygon& pa)
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p || pa.isEmpty())
        return;
    p->lastPoint = pa.first();
    p->nomove = false;
    if (p->Offset && !p->ConstOffset)
        p->mouseMoveDraw();
    if (p->Offset && p->npoints > 1 && p->ConstantOffset < 0 && comp_stored)
        p->ConstantOffset = comp_store;
}

// ---- Run, Stop, Save, Open -----------------------------------------------------------

// A history that stops short of the present goes on at its last temperature
// to time 0; the plot then shows the completed history.
void ZOVEZ_P::completeDrawnHistory()
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    const int j = p->npoints;
    if (j < 1 || p->timep[j] <= 0 || j >= ZOVEZ_plotTtDraw::kCapacity - 1)
        return;
    p->npoints = j + 1;
    p->timep[j + 1] = 0;
    p->temperaturep[j + 1] = p->temperaturep[j];
    if (p->OffsetDone)
        p->offset[j + 1] = p->offset[j];
    for (int k = 0; k <= p->npoints; ++k) {
        p->time[k] = p->timep[k];
        p->temperature[k] = p->temperaturep[k];
        p->temperatureo[k] = p->temperaturep[k] + (p->OffsetDone ? p->offset[k] : 0.0);
    }
    p->copyTt();
}

// Count line, then one point a line (time, temperature and, when the
// history carries offsets, the offset), oldest first.
bool ZOVEZ_P::writeDrawnHistory(const QString& path, int precision, QString* problem)
{
    const ZOVEZ_plotTtDraw* p = drawingPlot();
    QString text = QString::number(p->npoints) + '\n';
    Max_Age = p->timep[1];
    for (int k = 1; k <= p->npoints; ++k)
        text += historyLine(*p, k, precision) + '\n';
    CheckedSaveFile file(path);
    const QByteArray bytes = text.toLocal8Bit();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *problem = tr("Cannot write file %1:\n%2.").arg(path, file.errorString());
    return false;
}

// "Run": the drawn history goes to "MTdata1.txt" at full precision and the
// forward run is told to run it.
void ZOVEZ_P::mystop()
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p)
        return;
    completeDrawnHistory();
    QString problem;
    if (!writeDrawnHistory(MyDir + "/MTdata1.txt", 20, &problem)) {
        prompts().warning(this, "Corvane", problem);
        return;
    }
    if (p->isave == 0)
        p->isave = 1;
    isave = p->isave;
}

// "Stop": the forward run ends the drawing mode.
void ZOVEZ_P::myquit()
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (p)
        p->isave = 2;
    isave = 2;
}

// "Save T(t) to file": the completed history, to six significant digits,
// into a file of the user's choice.
void ZOVEZ_P::mysave()
{
    if (!drawingPlot())
        return;
    completeDrawnHistory();
    const QString chosen =
        prompts().saveFileName(this, "Save Output", QDir::currentPath(), "text file only (*.txt)");
    if (chosen.isEmpty())
        return;
    QString problem;
    if (!writeDrawnHistory(chosen, 6, &problem))
        prompts().warning(this, "Corvane", problem);
}

void ZOVEZ_P::takeOpenedHistory(const DrawnHistory& history, double* Tmax, double* Tmin)
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    const QStringList& count = history.countFields;
    Gradient = 0;
    if (count.size() == 4) {
        Gradient = count[1].toInt();
        nzr1 = count[2].toInt();
        nzr2 = count[3].toInt();
    }
    p->npoints = history.time.size();
    for (int k = 1; k <= p->npoints; ++k) {
        p->timep[k] = p->time[k] = history.time[k - 1];
        p->temperaturep[k] = p->temperature[k] = history.temperature[k - 1];
        p->offset[k] = 0;
        *Tmax = std::max(*Tmax, p->temperature[k]);
        *Tmin = std::min(*Tmin, p->temperature[k]);
        if (history.hasOffset[k - 1] && mySingle > 1) {
            // A negative offset is a gradient over the profile's elevation span.
            const double offset = history.offset[k - 1];
            p->offset[k] = offset < 0 ? std::fabs(offset) * p->zmax : offset;
            *Tmax = std::max(*Tmax, p->temperature[k] + p->offset[k]);
        }
    }
    p->timep[0] = p->time[0] = p->timep[1];
    p->temperaturep[0] = p->temperature[0] = p->temperaturep[1];
    if (mySingle > 1) {
        p->offset[0] = p->offset[1];
        p->OffsetDone = true;
    }
    p->firstpoint = false;
}

// The temperature axis spans the opened history with a tenth to spare; the
// time axes keep their scale.
void ZOVEZ_P::rescaleOpenedHistory(double Tmax, double Tmin)
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    double scales[4][3];
    const int axes[4] = {QwtPlot::xBottom, QwtPlot::xTop, QwtPlot::yLeft, QwtPlot::yRight};
    for (int row = 0; row < 4; ++row)
        sixDigitScale(p, axes[row], scales[row]);
    const double coldEnd = Tmin < 0 ? 1.1 * Tmin : 0.0;
    if (PlotTscale > 0) {
        scales[2][0] = 1.1 * Tmax;
        scales[2][1] = coldEnd;
    } else {
        scales[2][0] = coldEnd;
        scales[2][1] = 1.1 * Tmax;
    }
    p->setAxisScale(QwtPlot::yLeft, scales[2][0], scales[2][1], scales[2][2]);
    p->setAxisScale(QwtPlot::xBottom, scales[0][0], scales[0][1], scales[0][2]);
    p->setAxisScale(QwtPlot::xTop, scales[0][0], scales[0][1], scales[0][2]);
    p->xmin = scales[0][0];
    p->xmax = scales[0][1];
    p->ymin = scales[2][0];
    p->ymax = scales[2][1];
    p->tolx = std::fabs(p->xmin - p->xmax) / 40;
    p->toly = std::fabs(p->ymin - p->ymax) / 40;
    QVector<plottt::AxisLine> lines;
    for (int row = 0; row < 4; ++row)
        lines.append({row, scales[row][0], scales[row][1], scales[row][2]});
    plottt::writeAxisFile(MyDir + "/Axis.txt", lines);
}

// "Open T(t) file": a history file replaces the drawn history. A file that
// cannot be used is refused with its line and the drawing stays as it was.
void ZOVEZ_P::myopen()
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p)
        return;
    currDir = QDir::currentPath();
    const QString chosen = prompts().openFileName(this, "Open Thermal history file", currDir, "txt file (*)");
    QDir::setCurrent(currDir);
    if (chosen.isEmpty())
        return;
    DrawnHistory history;
    QString problem;
    if (!readDrawnHistory(chosen, ZOVEZ_plotTtDraw::kMaxPoints, true, &history, &problem)) {
        prompts().warning(this, "Corvane",
                          problem.isEmpty() ? tr("The thermal history file %1 does not exist.").arg(chosen) : problem);
        return;
    }
    double Tmax = -1, Tmin = 100000;
    takeOpenedHistory(history, &Tmax, &Tmin);
    // Working copies for the forward run; files of these names are kept.
    QFile::copy(chosen, MyDir + "/MTdata.txt");
    QFile::copy(chosen, MyDir + "/MTdata1.txt");
    p->copyTt();
    p->isave = 0;
    isave = 0;
    rescaleOpenedHistory(Tmax, Tmin);
}

// ---- Edit Hot / Edit Cold ----------------------------------------------------------------

void ZOVEZ_P::myOffsetHot()
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p)
        return;
    p->Offset = true;
    p->OffsetDone = true;
    p->dblclick = false;
    p->firstpoint = true;
    setButtonIcon(btnOffsetHot, ":/images/Hot.png");
    setButtonIcon(btnOffsetCold, ":/images/ColdBW.png");
}

void ZOVEZ_P::myOffsetCold()
{
    ZOVEZ_plotTtDraw* p = drawingPlot();
    if (!p)
        return;
    p->Offset = false;
    p->dblclick = false;
    p->firstpoint = false;
    setButtonIcon(btnOffsetHot, ":/images/HotBW.png");
    setButtonIcon(btnOffsetCold, ":/images/Cold.png");
}
