#include "myagecompplot.h"

#include "countsdialog_globals.h"
#include "sheet_plot_support.h"
#include "shell_globals.h"
#include "zovez_plottt_io.h"

#include <QFile>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

using plottt::number;

namespace {

QwtPlotCurve *barCurve(double x, double lower, double upper)
{
    auto *curve = new QwtPlotCurve(QString());
    const double xs[2] = {x, x}, ys[2] = {lower, upper};
    curve->setSamples(xs, ys, 2);
    curve->setItemAttribute(QwtPlotItem::Legend, false);
    return curve;
}

QwtPlotCurve *allGrainsCurve(const double *x, const double *y, int n)
{
    auto *curve = new QwtPlotCurve("Age");
    curve->setRenderHint(QwtPlotItem::RenderAntialiased);
    curve->setYAxis(QwtPlot::yLeft);
    curve->setStyle(QwtPlotCurve::NoCurve);
    curve->setItemAttribute(QwtPlotItem::Legend, false);
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::green), QSize(10, 10)));
    curve->setSamples(x, y, n);
    return curve;
}

} // namespace

MyAgeCompPlot::MyAgeCompPlot(QWidget *parent, QString filename) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    Ncomponents = 1;
    AgeOnly = false;
    QFile file;
    if (!sheetplot::openHandOffFile(&file))
        return;
    bool iequal = true;
    int icomp = 0;
    readHandOff(&file, iequal, icomp);
    file.close();

    AgeOnly = icomp == ArraySize || PlotAgevAge != 0;
    compmean = ArraySize > 0 ? compmean / ArraySize : 0.0;
    if (ArraySize == 0) {
        // Nothing to show: empty axes over a unit range.
        xmin = compmin = ymin = youngage = AgeMin = 0.0;
        xmax = compmax = ymax = oldage = AgeMax = 1.0;
    }
    compmin *= compmin > 0.0 ? 0.999 : 1.001;
    compmax *= compmax > 0.0 ? 1.001 : 0.999;
    youngage = std::max(youngage, 0.0);
    ymax = oldage;
    ymin = youngage;
    if (iequal) {
        ymin = xmin;
        ymax = xmax;
    }
    if (ymax < std::fabs(ymin))
        ymax = std::fabs(ymin);

    setTitle(QwtText(filename));
    setCanvasBackground(Qt::white);
    resize(540, 400);
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);

    d_crv1 = allGrainsCurve(comp, age, ArraySize);
    d_crv1R = allGrainsCurve(age, age, ArraySize);
    if (AgeOnly)
        d_crv1R->attach(this);
    else
        d_crv1->attach(this);

    myscale = 1.0;
    const QFont titleFont = plottt::plotFont(1.1111);
    setAxisFont(QwtPlot::xBottom, titleFont);
    setAxisFont(QwtPlot::yLeft, titleFont);
    setAxisScale(QwtPlot::yLeft, ymin * 0.9 * myscale, ymax * 1.1 * myscale);
    setAxisTitle(QwtPlot::yLeft, "Age (Ma)");
    if (AgeOnly) {
        setAxisScale(QwtPlot::xBottom, ymin * 0.9 * myscale, ymax * 1.1 * myscale);
        setAxisTitle(QwtPlot::xBottom, "Age (Ma)");
    } else {
        setAxisTitle(QwtPlot::xBottom, "Composition");
        setAxisScale(QwtPlot::xBottom, xmin * (xmin > 0.0 ? 0.9 : 1.1), xmax * 1.1);
    }
    QwtText title(filename);
    title.setFont(titleFont);
    setTitle(title);

    for (int i = 0; i < ArraySize; ++i) {
        d_crv[i] = barCurve(comp[i], age[i] - 2.0 * error[i], age[i] + 2.0 * error[i]);
        d_crv[i]->attach(this);
        d_crvR[i] = barCurve(age[i], age[i] - 2.0 * error[i], age[i] + 2.0 * error[i]);
    }
    MyColours = sheetplot::groupColours(false);
    buildGroups();

    const QFont axisFont = plottt::plotFont();
    for (int axis : {QwtPlot::yLeft, QwtPlot::yRight, QwtPlot::xBottom})
        setAxisFont(axis, axisFont);
    setAutoReplot(savedAutoReplot);
    replot();
    sheetplot::writeAxisFile(xmin * 0.9, xmax * myscale * 1.1, plottt::majorStep(this, QwtPlot::xBottom),
                             ymin * myscale * 0.9, ymax * myscale * 1.1, plottt::majorStep(this, QwtPlot::yLeft));
}

// Attached items go with the plot; the plot owns the detached ones of the
// other view as well.
MyAgeCompPlot::~MyAgeCompPlot()
{
    auto release = [this](QwtPlotItem *item) {
        if (item && item->plot() != this)
            delete item;
    };
    for (int i = 0; i < ArraySize; ++i) {
        release(d_crv[i]);
        release(d_crvR[i]);
    }
    release(d_crv1);
    release(d_crv1R);
    for (int g = 0; g < sheetplot::MaxGroups; ++g) {
        release(d_crvGroup[2 * g]);
        release(d_crvGroup[2 * g + 1]);
        release(d_dot[g]);
        release(d_dotR[g]);
        release(d_mrk3[g]);
        release(d_mrk3R[g]);
    }
}

void MyAgeCompPlot::readHandOff(QFile *file, bool &iequal, int &icomp)
{
    sheetplot::HandOffReader in(file);
    in.fields();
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
            if (!kept || k >= sheetplot::MaxGrains)
                continue;
            age[k] = number(f, 0);
            error[k] = number(f, 1);
            comp[k] = number(f, 2);
            Ns[k] = number(f, 3);
            Ni[k] = number(f, 4);
            if (comp[k] == age[k])
                ++icomp;
            if (f.value(0) != f.value(2))
                iequal = false;
            oldage = std::max(oldage, age[k] + 2.0 * error[k]);
            youngage = std::min(youngage, age[k] - 2.0 * error[k]);
            compmean += comp[k];
            compmax = xmax = std::max(xmax, comp[k]);
            compmin = xmin = std::min(xmin, comp[k]);
            AgeMin = std::min(AgeMin, age[k]);
            AgeMax = std::max(AgeMax, age[k]);
            if (PlotAgevAge != 0)
                comp[k] = age[k];
            ++k;
        }
        if (kept) {
            if (xmin > compL[g])
                xmin = compmin = compL[g];
            if (compU[g] > xmax)
                xmax = compmax = compU[g];
        }
        f = in.fields();
        if (kept) {
            cenAge[g] = number(f, 0);
            chi[g] = number(f, 1);
        }
        f = in.fields();
        zeta = number(f, 0);
        rhod = number(f, 1);
        Nd = number(f, 2);
    }
    ArraySize = k;
}

QString MyAgeCompPlot::groupTitle(int g) const
{
    return QString::number(cenAge[g], 'f', 1) + " Ma Pchi : " + QString::number(chi[g], 'f', 3);
}

bool MyAgeCompPlot::showsAgeView() const
{
    return d_crv1R && d_crv1R->plot() == this;
}

void MyAgeCompPlot::setGroupPoints(int g, const double *x, const double *y, int n, const QFont &font)
{
    QwtText title(groupTitle(g));
    title.setFont(font);
    text1 = title;
    const QColor colour(MyColours.value(g));
    for (QwtPlotCurve *curve : {d_dot[g], d_dotR[g]}) {
        curve->setTitle(title);
        curve->setRenderHint(QwtPlotItem::RenderAntialiased);
        curve->setStyle(QwtPlotCurve::NoCurve);
        curve->setItemAttribute(QwtPlotItem::Legend, n > 0);
        if (n > 0) {
            curve->setSymbol(sheetplot::groupSymbol(colour));
            curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        }
    }
    d_dot[g]->setSamples(x, y, n);
    d_dotR[g]->setSamples(y, y, n);
}

void MyAgeCompPlot::buildGroups()
{
    const double dc = Ncomponents > 0 ? (compmax - compmin) / Ncomponents : 0.0;
    const QFont legendFont(MyFontName, 10, 75);
    for (int g = 0; g < sheetplot::MaxGroups; ++g) {
        double lo, hi;
        if (Ncomponents == 1) {
            compL[g] = compmin;
            compU[g] = compmax;
            lo = compmin + g * dc;
            hi = lo + dc;
        } else if (g < Ncomponents) {
            lo = compL[g];
            hi = compU[g];
        } else {
            lo = compmax;
            hi = compmax + dc;
        }
        imax[g] = -1;
        imin[g] = ArraySize + 10;
        int n = 0;
        for (int i = 0; i < ArraySize; ++i) {
            if (!(lo <= comp[i] && comp[i] < hi))
                continue;
            Ap[n] = age[i];
            Ep[n] = AgeOnly ? age[i] : comp[i];
            ++n;
            Group[i] = g;
            classify[i] = g + 1;
            imax[g] = std::max(imax[g], i);
            imin[g] = std::min(imin[g], i);
            compL[g] = lo;
            compU[g] = hi;
        }
        for (int side = 0; side < 2; ++side) {
            const double x = side == 0 ? lo : hi;
            const double xs[2] = {x, x}, ys[2] = {AgeMin, 1.1 * oldage};
            QwtPlotCurve *line = new QwtPlotCurve(QString());
            line->setPen(QPen(QColor(MyColours.value(g)), 1, Qt::DashDotLine));
            line->setItemAttribute(QwtPlotItem::Legend, false);
            line->setSamples(xs, ys, 2);
            if (g < Ncomponents)
                line->attach(this);
            d_crvGroup[2 * g + side] = line;
        }
        d_dot[g] = new QwtPlotCurve(QString());
        d_dotR[g] = new QwtPlotCurve(QString());
        d_mrk3[g] = new QwtPlotMarker();
        d_mrk3R[g] = new QwtPlotMarker();
        const bool shown = g < Ncomponents && n > 0;
        setGroupPoints(g, Ep, Ap, shown ? n : 0, legendFont);
        d_dot[g]->attach(this);
        d_mrk3[g]->attach(this);
        if (!shown) {
            d_dotR[g]->attach(this);
            d_mrk3R[g]->attach(this);
        }
    }
}

MyLenCompPlot::MyLenCompPlot(QWidget *parent, QString filename) : MyAgeCompPlot(parent, filename) {}
