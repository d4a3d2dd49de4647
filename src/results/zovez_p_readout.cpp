// The status-bar read-out of the pointer's plot coordinates.

#include "zovez_p.h"

#include "myplotradial.h"

#include <QStatusBar>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_plot_picker.h>

namespace {

const char* const kDefaultHint = "Cursor Position: Click mouse button in plot region";

int nearest(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

// The drawing window reads times and temperatures to 0.01, never below 0.
double drawingValue(double value)
{
    const double rounded = std::floor(100.0 * value + 0.5) * 0.01;
    return rounded < 0 ? 0 : rounded;
}

} // namespace

void radialAgeAndError(double x, double y, double meanage, int logRadial, double Ca, double* age, double* error)
{
    if (logRadial == 0) {
        *age = meanage + y / x;
        *error = 1.0 / x;
    } else {
        *age = std::exp(meanage + y / x) - Ca;
        *error = (*age + Ca) / x;
    }
}

void ZOVEZ_P::showInfo(QString text)
{
    if (CleanUP || !myBar)
        return;
    if (text.isEmpty())
        text = kDefaultHint;
    myBar->showMessage(text);
}

void ZOVEZ_P::enableZoomMode(bool on)
{
    if (d_picker)
        d_picker->setEnabled(!on);
    showInfo();
}

QString ZOVEZ_P::readoutText(const QPoint& pos)
{
    QwtPlot* plot = shownPlot();
    if (!plot)
        return QString();
    const double x = plot->invTransform(QwtPlot::xBottom, pos.x());
    const double y = plot->invTransform(QwtPlot::yLeft, pos.y());
    const double yR = plot->invTransform(QwtPlot::yRight, pos.y());
    const double xT = plot->invTransform(QwtPlot::xTop, pos.x());
    const bool predictionCode = PlotiD == 3 || PlotiD == -3;
    const bool sampleCode = PlotiD == 4 || PlotiD == -4;

    if (predictionCode) {
        if (DetritalHypsoDone)
            return QString::asprintf("Elevation =%g Prob) = %g ", x, y);
        if (DetritalDone || DetritalDoneLen)
            return QString::asprintf("Age =%g Prob) = %g ", x, y);
        if (plotOSL)
            return QString::asprintf("OSL =%g Elevation (m) = %g ", x, y);
        if (PlotiD == 3)
            return QString::asprintf("Elevation (m) =%lg Age (Ma) =%g MTL (microns) =%g ", y, xT, x);
        return QString::asprintf("Obs. Age (Ma) =%g Pred. Age (Ma) =%g ", x, y);
    }
    if (sampleCode) {
        if (plotOSL)
            return QString::asprintf("Obs. Lum. =%g Pred. Lum = %g ", x, y);
        switch (plot43He) {
        case 1: return QString::asprintf("F3He =%lf 4He/3He =%lf ", x, y);
        case 2: return QString::asprintf("Fraction Loss =%lf Ar age =%lf ", x, y);
        case 3: return QString::asprintf("Radius =%lf Age =%lf Conc =%lf", x, y, yR);
        default: break;
        }
        if (PlotiD == 4)
            return QString::asprintf("Length (microns) =%d No. of lengths =%d ", nearest(x), nearest(y));
        return QString::asprintf("Obs. Age (Ma) =%g Pred. Age (Ma) =%g ", x, y);
    }
    switch (PlotiD) {
    case 0: return drawingReadout(drawingValue(x), drawingValue(y));
    case 1: return QString::asprintf("Iterations =%d  LL/LP =%g k =%d", nearest(x), y, nearest(yR));
    case 2: return QString::asprintf("Time (Ma) =%lg Temperature (C) =%g ", x, y);
    case 5:
    case -5: return QString::asprintf("Time (Ma) =%g Temperature (C)=%g ", x, y);
    case 6: return QString::asprintf("Time = %g Offset = %g", x, y);
    case 7: return QString::asprintf("Offset = %g Probability= %g ", x, y);
    case 11: {
        const MyplotRadial* radial = radialPlot();
        double age = 0;
        double error = 0;
        radialAgeAndError(x, y, radial ? radial->meanage : 0.0, log_radial, Ca, &age, &error);
        return QString::asprintf("X = %g Y= %g Age = %g Error = %g", x, y, age, error);
    }
    case 12: return QString::asprintf("Age = %g Comp = %g", y, x);
    case 13: return QString::asprintf("Length = %g Comp = %g", y, x);
    default: return QString();
    }
}

void ZOVEZ_P::moved(const QPoint& pos)
{
    if (PlotiD == 0)
        trackDrawingPointer(pos);
    showInfo(readoutText(pos));
}

void ZOVEZ_P::selected(const QPolygon& pa)
{
    showInfo();
    if (PlotiD == 0)
        endDrawingDrag(pa);
}

void ZOVEZ_P::appended(const QPoint&)
{
}
