#include "myplotradial.h"

#include "plot_labels.h"
#include "sheet_plot_support.h"
#include "shell_globals.h"
#include "zovez_plottt_io.h"

#include <QFile>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

using plottt::number;

int log_radial = 0;
const float Ca = 0.01f;

namespace {

const int ArcPoints = 50;

bool plottable(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

QFont labelFont()
{
    return QFont(MyFontName, 12, 75);
}

QwtPlotCurve *lineCurve(QwtPlot *plot, const QPen &pen, const double *x, const double *y, int n)
{
    auto *curve = new QwtPlotCurve(QString());
    curve->setPen(pen);
    curve->setItemAttribute(QwtPlotItem::Legend, false);
    curve->setSamples(x, y, n);
    curve->attach(plot);
    return curve;
}

QwtPlotMarker *labelMarker(QwtPlot *plot, double x, double y, const QString &text, const QColor &colour,
                           Qt::Alignment alignment)
{
    auto *marker = new QwtPlotMarker();
    QwtText label(text);
    label.setFont(labelFont());
    label.setColor(colour);
    marker->setLabel(label);
    marker->setLabelAlignment(alignment);
    marker->setValue(x, y);
    marker->attach(plot);
    return marker;
}

// Where the line y = s x + offset leaves the ellipse x^2/a^2 + y^2/b^2 = 1 at
// positive x. When the line passes outside the ellipse it ends at x = a.
double bandEnd(double s, double offset, double a, double b)
{
    const double alpha = 1.0 / (a * a) + s * s / (b * b);
    const double beta = 2.0 * offset * s / (b * b);
    const double gamma = offset * offset / (b * b) - 1.0;
    const double discriminant = beta * beta - 4.0 * alpha * gamma;
    if (discriminant < 0.0)
        return a;
    return (std::sqrt(discriminant) - beta) / (2.0 * alpha);
}

} // namespace

MyplotRadial::MyplotRadial(QWidget *parent, QString filename) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    log_radial = 0;
    QFile file;
    if (!sheetplot::openHandOffFile(&file))
        return;
    readHandOff(&file);
    file.close();
    MyColours = sheetplot::groupColours(true);

    // Extremes in Ma before the transform replaces ages and errors.
    double tOld = -1e30, tYoung = 1e30, cmin = 1e30, cmax = -1e30;
    for (int i = 0; i < NGrains; ++i) {
        cmin = std::min(cmin, comp[i]);
        cmax = std::max(cmax, comp[i]);
    }
    transform();
    double xMax = 0.0, yMin = 0.0, yMax = 0.0;
    bool any = false;
    for (int i = 0; i < NGrains; ++i) {
        if (!plottable(error[i], age[i]))
            continue;
        any = true;
        xMax = std::max(xMax, error[i]);
        yMin = std::min(yMin, age[i]);
        yMax = std::max(yMax, age[i]);
        tOld = std::max(tOld, agelog[i] + 2.0 * errorlog[i]);
        tYoung = std::min(tYoung, agelog[i] - 2.0 * errorlog[i]);
    }
    if (log_radial != 0 && any) {
        tOld = std::log(tOld + Ca);
        // Below -Ca the logarithm does not exist: the young end is then 0
        // in plot units, as for every other negative value.
        tYoung = tYoung + Ca > 0.0 ? std::log(tYoung + Ca) : 0.0;
    }
    tYoung = std::max(tYoung, 0.0);
    if (cmin <= cmax) {
        cmin *= cmin > 0.0 ? 0.999 : 1.001;
        cmax *= cmax > 0.0 ? 1.001 : 0.999;
    } else {
        cmin = cmax = 0.0;
    }
    if (Ncomponents == 1) {
        compL[0] = cmin;
        compU[0] = cmax;
    }
    Zmax = std::max(std::fabs(yMin), yMax);
    if (!(Zmax > 0.0))
        Zmax = 1.0; // every grain at the reference age: a unit scale
    if (!(xMax > 0.0))
        xMax = 1.0;

    setCanvasBackground(Qt::white);
    resize(540, 400);
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);

    if (any)
        drawScale(tOld, tYoung, xMax);
    else {
        Xradius = xMax * scaleFactor;
        Yradius = Zmax * scaleFactor;
    }

    // The lower-composition entry heads the legend; it rides on a tick.
    if (d_crvr[5]) {
        d_crvr[5]->setTitle(QString::number(cmin, 'f', 3) + " >");
        d_crvr[5]->setItemAttribute(QwtPlotItem::Legend, true);
        d_crvr[5]->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        d_crvr[5]->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::white), QPen(Qt::white), QSize(1, 1)));
    }

    d_mrk1 = new QwtPlotMarker();
    d_mrk1->setLineStyle(QwtPlotMarker::VLine);
    d_mrk1->setLinePen(QPen(Qt::black, 0, Qt::DashDotLine));
    d_mrk1->setSymbol(new QwtSymbol(QwtSymbol::Diamond, QBrush(Qt::black), QPen(Qt::black), QSize(7, 7)));
    d_mrk1->setValue(0.0, 0.0);
    d_mrk1->attach(this);
    d_mrk2 = new QwtPlotMarker();
    d_mrk2->setLineStyle(QwtPlotMarker::HLine);
    d_mrk2->setLinePen(QPen(Qt::black, 0, Qt::DashDotLine));
    d_mrk2->setValue(0.0, 0.0);
    d_mrk2->attach(this);

    if (any)
        drawGroups();

    const QFont axisFont = plottt::plotFont();
    for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom})
        setAxisFont(axis, axisFont);
    setAxisTitle(QwtPlot::xBottom, log_radial != 0 ? "log 1/Error" : "1/Error");
    setAxisTitle(QwtPlot::yLeft, log_radial != 0 ? "log(Age)/Error" : "Age/Error");
    setTitle(plottt::titled(filename));
    const double xTop = 1.2 * Xradius, yTop = 1.1 * Zmax * scaleFactor;
    setAxisScale(QwtPlot::xBottom, 0.0, xTop);
    setAxisScale(QwtPlot::yLeft, -yTop, yTop);

    keepScaleAndGroupLabelsApart();
    setAutoReplot(savedAutoReplot);
    replot();
    setAutoReplot(true);
    sheetplot::writeAxisFile(0.0, xTop, plottt::majorStep(this, QwtPlot::xBottom), -yTop, yTop,
                             plottt::majorStep(this, QwtPlot::yLeft));
}

MyplotRadial::~MyplotRadial() = default;

// On a small canvas the arcs' tick labels crowd each other and the group
// labels, which end on the same ellipse. The arcs' end values come before
// their inner ones, and a value without room is left out (its tick stays);
// the reference age, written where its line meets the arc, and a group label
// move up or down off them, the lines and each other.
void MyplotRadial::keepScaleAndGroupLabelsApart()
{
    QList<QwtPlotMarker *> values, captions;
    if (d_mrkr[0])
        captions << d_mrkr[0];
    for (int slot : {1, 4, 2, 5, 3, 6})
        if (d_mrkr[slot])
            values << d_mrkr[slot];
    for (QwtPlotMarker *label : d_mrkrage)
        if (label)
            captions << label;
    keepLabelsApart(this, values, captions);
}

void MyplotRadial::readHandOff(QFile *file)
{
    sheetplot::HandOffReader in(file);
    log_radial = in.wholeNumber() != 0 ? 1 : 0;
    const int groups = std::max(0, in.wholeNumber());
    Ncomponents = std::min(groups, sheetplot::MaxGroups);
    int k = 0;
    for (int g = 0; g < groups; ++g) {
        const bool kept = g < sheetplot::MaxGroups;
        QStringList f = in.fields();
        const int size = std::max(0, in.wholeNumber());
        if (kept) {
            compL[g] = number(f, 0);
            compU[g] = number(f, 1);
            NArraySize[g] = size;
        }
        for (int j = 0; j < size; ++j) {
            f = in.fields();
            if (k >= sheetplot::MaxGrains || !kept)
                continue;
            agelog[k] = age[k] = number(f, 0);
            errorlog[k] = error[k] = number(f, 1);
            comp[k] = number(f, 2);
            Ns[k] = number(f, 3);
            Ni[k] = number(f, 4);
            ++k;
        }
        f = in.fields();
        if (kept) {
            cenAgelog[g] = cenAge[g] = number(f, 0);
            chi[g] = number(f, 1);
        }
    }
    const QStringList f = in.fields();
    zeta = number(f, 0);
    rhod = number(f, 1);
    Nd = number(f, 2);
    meanagelog = meanage = number(f, 3);
    NGrains = k;
}

void MyplotRadial::transform()
{
    const bool logMode = log_radial != 0;
    const double z0 = logMode ? std::log(meanagelog + Ca) : meanagelog;
    for (int i = 0; i < NGrains; ++i) {
        const double t = agelog[i], s = errorlog[i];
        const double z = logMode ? std::log(t + Ca) : t;
        const double x = logMode ? (t + Ca) / s : 1.0 / s;
        error[i] = x;
        age[i] = float((z - z0) * x);
    }
    meanage = z0;
    if (logMode)
        for (int g = 0; g < Ncomponents; ++g)
            cenAge[g] = std::log(cenAgelog[g] + Ca);
}

void MyplotRadial::drawScale(double tOld, double tYoung, double xMax)
{
    const double z0 = meanage;
    double ax[ArcPoints], ay[ArcPoints], by[ArcPoints];
    int upperEnd = ArcPoints, lowerEnd = ArcPoints;
    // Widen the ellipse until every grain lies inside it with a margin; at
    // most ten passes, and the factor of the last pass is the one drawn.
    for (int pass = 1; pass <= 10; ++pass) {
        Xradius = xMax * scaleFactor;
        Yradius = Zmax * scaleFactor;
        const double theta = std::atan(tOld - z0);
        upperEnd = lowerEnd = ArcPoints;
        for (int k = 0; k < ArcPoints; ++k) {
            const double t = k * theta / (ArcPoints - 1);
            ax[k] = Xradius * std::cos(t);
            ay[k] = Yradius * std::sin(t);
            by[k] = -ay[k];
            if (k >= 1 && upperEnd == ArcPoints && ay[k] / ax[k] > tOld - z0)
                upperEnd = k;
            if (k >= 1 && lowerEnd == ArcPoints && by[k] / ax[k] < tYoung - z0)
                lowerEnd = k;
        }
        bool outside = false;
        for (int i = 0; i < NGrains && !outside; ++i) {
            const double x = error[i], y = age[i];
            if (!plottable(x, y))
                continue;
            const double e = std::copysign(Yradius * std::sin(std::acos(std::min(1.0, x / Xradius))), y);
            outside = 1.1 * std::sqrt(x * x + y * y) > std::sqrt(x * x + e * e);
        }
        if (!outside || pass == 10)
            break;
        scaleFactor += 0.1;
    }

    const QPen black(Qt::black);
    d_radialscale1 = lineCurve(this, black, ax, ay, upperEnd);
    d_radialscale2 = lineCurve(this, black, ax, by, lowerEnd);
    d_mrkr[0] = labelMarker(this, Xradius, 0.0, QString::number(meanagelog, 'f', 1), Qt::black,
                            Qt::AlignRight | Qt::AlignVCenter);
    drawArcTicks(0, ax, ay, upperEnd, true, xMax);
    drawArcTicks(3, ax, by, lowerEnd, false, xMax);
}

// Three labelled ticks on one arc, at its last point and at one and two
// thirds of its length.
void MyplotRadial::drawArcTicks(int first, const double *x, const double *y, int count, bool upper, double xMax)
{
    const int third = count / 3;
    const int at[3] = {count - 1, third, 2 * third};
    for (int j = 0; j < 3; ++j) {
        const int k = std::max(0, std::min(at[j], ArcPoints - 1));
        double tickAge = meanage + y[k] / x[k];
        if (log_radial != 0)
            tickAge = std::exp(tickAge) - Ca;
        d_mrkr[1 + first + j] = labelMarker(this, x[k], y[k], QString::number(tickAge, 'f', 1), Qt::black,
                                            Qt::AlignRight | (upper ? Qt::AlignTop : Qt::AlignBottom));
        const double tx[2] = {x[k], x[k] - 0.05 * xMax};
        const double ty[2] = {y[k], y[k] - y[k] * 0.05 * xMax / x[k]};
        d_crvr[first + j] = lineCurve(this, QPen(Qt::black), tx, ty, 2);
    }
}

void MyplotRadial::drawGroups()
{
    const double z0 = meanage, a = Xradius, b = Yradius;
    for (int g = 0; g < Ncomponents; ++g) {
        int n = 0;
        for (int i = 0; i < NGrains; ++i) {
            const bool member = Ncomponents == 1 || (compL[g] <= comp[i] && comp[i] < compU[g]);
            if (member && plottable(error[i], age[i])) {
                Ep[n] = error[i];
                Ap[n] = age[i];
                ++n;
            }
        }
        if (n == 0)
            continue;
        const QColor colour(MyColours.value(g));
        QString title = "< " + QString::number(compU[g], 'f', 3);
        if (g != Ncomponents - 1)
            title += " >";
        d_dot[g] = new QwtPlotCurve(title);
        d_dot[g]->setRenderHint(QwtPlotItem::RenderAntialiased);
        d_dot[g]->setStyle(QwtPlotCurve::NoCurve);
        d_dot[g]->setSymbol(sheetplot::groupSymbol(colour));
        d_dot[g]->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        d_dot[g]->setLegendIconSize(QSize(12, 12));
        d_dot[g]->setSamples(Ep, Ap, n);
        d_dot[g]->attach(this);
        if (NArraySize[g] <= 1)
            continue;

        const double s = cenAge[g] - z0;
        double xEnd = a, yEnd = 0.0;
        if (Ncomponents != 1) {
            const double theta = std::atan(s * a / b);
            xEnd = a * std::cos(theta);
            yEnd = b * std::sin(theta);
        }
        const double upperEnd = Ncomponents == 1 ? bandEnd(0.0, 2.0, a, b) : bandEnd(s, 2.0, a, b);
        const double lowerEnd = Ncomponents == 1 ? upperEnd : bandEnd(s, -2.0, a, b);
        xbars[2 * g] = 0.0;
        ybars[2 * g] = 0.0;
        xbars[2 * g + 1] = xEnd;
        ybars[2 * g + 1] = yEnd;
        xbarsU[2 * g] = xbarsL[2 * g] = 0.0;
        ybarsU[2 * g] = 2.0;
        ybarsL[2 * g] = -2.0;
        xbarsU[2 * g + 1] = upperEnd;
        ybarsU[2 * g + 1] = s * upperEnd + 2.0;
        xbarsL[2 * g + 1] = lowerEnd;
        ybarsL[2 * g + 1] = s * lowerEnd - 2.0;
        const QPen band(colour, 2, Qt::SolidLine);
        d_crvage[4 * g] = lineCurve(this, band, xbarsL + 2 * g, ybarsL + 2 * g, 2);
        d_crvage[4 * g + 1] = lineCurve(this, band, xbarsU + 2 * g, ybarsU + 2 * g, 2);
        d_crvage[4 * g + 2] = lineCurve(this, QPen(colour, 2, Qt::DashLine), xbars + 2 * g, ybars + 2 * g, 2);
        const double raise = cenAge[g] > z0 ? 0.05 * 1.1 * scaleFactor * 2.0 * Zmax : 0.0;
        d_mrkrage[g] = labelMarker(this, xEnd, yEnd + raise,
                                   QString::number(cenAgelog[g], 'f', 1) + " Ma " + QString::number(chi[g], 'f', 2),
                                   colour, Qt::AlignRight | Qt::AlignBottom);
    }
}
