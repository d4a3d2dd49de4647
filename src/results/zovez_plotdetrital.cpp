#include "zovez_plotdetrital.h"

#include "zovez_plotdetrital_data.h"
#include "zovez_plotdiff_items.h"
#include "zovez_plotdiff_text.h"

#include "shell_globals.h"

#include <QBrush>
#include <QFile>
#include <QPen>
#include <QVector>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <algorithm>
#include <array>

using plotdetrital::DetritalRecords;
using plotdetrital::Distribution;

namespace {

constexpr int kEdges = 23;
constexpr int kDrawnEdges = 21;

struct Histogram {
    std::array<double, kEdges> edge{};
    std::array<double, kEdges> height{};
    double top = -1.0;   // largest height of the drawn bins
};

// Counts `values` into bins of `edge`, the count of the bin from edge i-1 to
// edge i kept at index i: the step outline draws each height from the edge
// before it, so every bin stands over its own ages.
void countInto(const QVector<double>& values, Histogram& h)
{
    for (double a : values)
        for (int i = 1; i < kEdges; ++i)
            if (h.edge[i - 1] <= a && a < h.edge[i]) h.height[i] += 1.0;
}

void scaleHeights(Histogram& h, int count, double binOverSpacing)
{
    double sum = 0.0;
    for (int i = 0; i < kEdges - 1; ++i) {
        h.height[i] /= count;
        sum += h.height[i] * binOverSpacing;
    }
    for (int i = 0; i < kEdges - 1; ++i) {
        if (sum > 0.0) h.height[i] /= sum;
        h.top = std::max(h.top, h.height[i]);
    }
}

// Equal-width bins over the observed range plus a twentieth on each side;
// the heights are a density on the scale of the grid distributions (which
// sum to 1 over grid points `spacing` apart). All ages equal give zero-width
// bins and no height.
Histogram ageHistogram(const QVector<double>& ages, double spacing)
{
    Histogram h;
    double hi = *std::max_element(ages.begin(), ages.end());
    double lo = *std::min_element(ages.begin(), ages.end());
    const double range = hi - lo;
    hi += range / 20.0;
    lo -= range / 20.0;
    const double width = (hi - lo) / 20.0;
    for (int i = 0; i < kEdges; ++i) h.edge[i] = lo + i * width;
    countInto(ages, h);
    scaleHeights(h, ages.size(), spacing > 0.0 ? width / spacing : 0.0);
    return h;
}

// One-micron bins of track length, heights as fractions per bin.
Histogram lengthHistogram(const QVector<double>& lengths)
{
    Histogram h;
    for (int i = 0; i < kEdges; ++i) h.edge[i] = i;
    countInto(lengths, h);
    scaleHeights(h, lengths.size(), 1.0);
    return h;
}

double sumOf(const QVector<double>& v)
{
    double s = 0.0;
    for (double x : v) s += x;
    return s > 0.0 ? s : 1.0;
}

void divide(QVector<double>& v, double by)
{
    for (double& x : v) x /= by;
}

// The observed, model and mean columns each sum to 1 over the grid; the
// band goes with the mean.
void normaliseAges(Distribution& t)
{
    const double mean = sumOf(t.mean);
    divide(t.observed, sumOf(t.observed));
    divide(t.model, sumOf(t.model));
    divide(t.mean, mean);
    divide(t.upper, mean);
    divide(t.lower, mean);
}

// The predicted length distribution integrates to 1 over length.
void normaliseLengths(Distribution& t)
{
    double integral = 0.0;
    for (int i = 1; i < t.x.size(); ++i) integral += (t.x[i] - t.x[i - 1]) * (t.model[i] + t.model[i - 1]) / 2.0;
    if (integral <= 0.0) integral = 1.0;
    for (QVector<double>* v : {&t.model, &t.mean, &t.upper, &t.lower}) divide(*v, integral);
}

double spacingOf(const Distribution& t)
{
    return t.x.size() > 2 ? t.x[2] - t.x[1] : 0.0;
}

double peakOf(const Distribution& t)
{
    double m = 0.0;
    for (int i = 0; i < t.x.size(); ++i) m = std::max({m, t.observed[i], t.model[i], t.upper[i]});
    return m;
}

QColor darker(Qt::GlobalColor c) { return QColor(c).darker(150); }
QColor lighter(Qt::GlobalColor c) { return QColor(c).lighter(175); }

// Which data kinds a predicted-age group stands for.
enum Kind { AFT, AHe, ZHe };

} // namespace

void ZOVEZ_plotDetrital::attachCoded(QwtPlotCurve* curve, int code)
{
    curve->attach(this);
    if (NCurves + 1 >= kMaxCurves) return;
    Plotted[++NCurves] = code;
}

ZOVEZ_plotDetrital::ZOVEZ_plotDetrital(QWidget* parent, QString filename, int Single, int CHAIN) : QwtPlot(parent)
{
    Q_UNUSED(CHAIN);
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    const QString title = filename + " : " + plotdetrital::titleWord(Single);

    DetritalRecords d;
    if (!plotdiff::readRunOutput(this, parent, title, MyPath + "/Detrital.txt", [&d, Single](plotdiff::RecordFile& in) {
            return plotdetrital::readDetritalRecords(in, Single, d);
        }))
        return;

    Nages = d.aftAges.size();
    Nlengths = d.lengths.size();
    NAHe = d.aheAges.size();
    NZHe = d.zheAges.size();
    Np = d.aft.rows;
    Nplen = d.length.rows;
    NpAHe = d.ahe.rows;
    NpZHe = d.zhe.rows;
    for (const Distribution* t : {&d.aft, &d.ahe, &d.zhe})
        for (double x : t->x) xmin = std::min(xmin, x);
    for (Distribution* t : {&d.aft, &d.ahe, &d.zhe}) normaliseAges(*t);

    Histogram hAFT, hAHe, hZHe, hLen;
    if (Nages > 0) {
        hAFT = ageHistogram(d.aftAges, spacingOf(d.aft));
        xmaxAFT = *std::max_element(d.aftAges.begin(), d.aftAges.end());
        ymaxAFT = hAFT.top;
        ymax = hAFT.top;
    }
    if (NAHe > 0) {
        hAHe = ageHistogram(d.aheAges, spacingOf(d.ahe));
        xmaxAHe = *std::max_element(d.aheAges.begin(), d.aheAges.end());
        ymaxAHe = hAHe.top;
    }
    if (NZHe > 0) {
        hZHe = ageHistogram(d.zheAges, spacingOf(d.zhe));
        xmaxZHe = *std::max_element(d.zheAges.begin(), d.zheAges.end());
        ymaxZHe = hZHe.top;
    }
    if (Nlengths > 0) {
        hLen = lengthHistogram(d.lengths);
        ymaxL = hLen.top;
    }

    setCanvasBackground(QBrush(Qt::white));
    Mylegend = new QwtLegend();
    Mylegend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(Mylegend, QwtPlot::BottomLegend);

    double pmax = 0.0;
    if (Np > 0) {
        pmax = peakOf(d.aft);
        ymaxAFT = std::max(ymaxAFT, pmax);
    }
    if (Nplen > 0) normaliseLengths(d.length);
    if (NpAHe > 0) {
        pmax = std::max(pmax, peakOf(d.ahe));
        ymaxAHe = std::max(ymaxAHe, peakOf(d.ahe));
    }
    if (NpZHe > 0) {
        pmax = std::max(pmax, peakOf(d.zhe));
        ymaxZHe = std::max(ymaxZHe, peakOf(d.zhe));
    }
    setAxisTitle(QwtPlot::yLeft, plottt::titled("Probability"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Age (Ma)"));

    const std::pair<int, const Histogram*> kinds[] = {{Nages, &hAFT}, {NAHe, &hAHe}, {NZHe, &hZHe}};
    for (const auto& kind : kinds)
        if (kind.first > 0) {
            xmin = std::min(xmin, kind.second->edge[0]);
            xmax = std::max(xmax, kind.second->edge[kDrawnEdges]);
        }
    // Without observed ages the grids give the age range.
    if (xmax < xmin)
        for (const Distribution* t : {&d.aft, &d.ahe, &d.zhe})
            for (double x : t->x) xmax = std::max(xmax, x);
    if (xmin > xmax) {
        xmin = 0.0;
        xmax = 1.0;
    }
    xmin = std::max(xmin, 0.0);
    ymin = 0.0;
    ymax = std::max({ymax, pmax, ymaxAHe, ymaxZHe});
    if (ymax <= 0.0) ymax = 1.0;

    auto histogramGroup = [this](const Histogram& h, int code, Qt::GlobalColor colour, const QString& name,
                                 QwtPlotCurve*& outline, QwtPlotCurve** bars, double from, double to) {
        outline = new QwtPlotCurve(name);
        outline->setPen(QPen(darker(colour)));
        outline->setStyle(QwtPlotCurve::Steps);
        outline->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
        outline->setSamples(h.edge.data(), h.height.data(), kDrawnEdges);
        attachCoded(outline, code);
        for (int i = 0; i < kDrawnEdges; ++i) {
            bars[i] = new QwtPlotCurve();
            bars[i]->setPen(QPen(darker(colour)));
            bars[i]->setItemAttribute(QwtPlotItem::Legend, false);
            bars[i]->setSamples(QVector<double>{h.edge[i], h.edge[i]}, QVector<double>{0.0, h.height[i]});
            attachCoded(bars[i], code);
        }
        bars[21] = new QwtPlotCurve();
        bars[21]->setPen(QPen(Qt::black));
        bars[21]->setItemAttribute(QwtPlotItem::Legend, false);
        bars[21]->setSamples(QVector<double>{from, to}, QVector<double>{0.0, 0.0});
        attachCoded(bars[21], code);
    };
    if (Nages > 0) histogramGroup(hAFT, 1, Qt::blue, "AFT Age hist", d_Hcrv1, d_crv4, xmin, xmax);
    if (Nlengths > 0) histogramGroup(hLen, 2, Qt::red, "Lengths Hist", d_Hcrv1TL, d_crv4TL, 0.0, 20.0);
    if (NAHe > 0) histogramGroup(hAHe, 3, Qt::green, "AHe Hist", d_Hcrv1He, d_crv4He, xmin, xmax);
    if (NZHe > 0) histogramGroup(hZHe, 4, Qt::magenta, "ZHe Hist", d_Hcrv1ZHe, d_crv4ZHe, xmin, xmax);

    auto line = [this](const QString& name, const QColor& colour, double width, const QVector<double>& x,
                       const QVector<double>& y, int code) {
        auto* curve = new QwtPlotCurve(name);
        curve->setPen(QPen(QBrush(colour), width));
        curve->setItemAttribute(QwtPlotItem::Legend, !name.isEmpty());
        if (!name.isEmpty()) curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
        curve->setSamples(x, y);
        attachCoded(curve, code);
        return curve;
    };
    auto band = [&line](const Distribution& t, const QString& name, int code, QwtPlotCurve** curves) {
        curves[1] = line(QString(), Qt::lightGray, 1.5, t.x, t.upper, code);
        curves[2] = line(QString(), Qt::lightGray, 1.5, t.x, t.lower, code);
        curves[0] = line(name, Qt::black, 1.5, t.x, t.mean, code);
    };
    // A distribution group of an age kind: predicted, observed, average and band.
    auto ageGroup = [&line, &band](const Distribution& t, const QString& kind, const QString& average,
                                   Qt::GlobalColor colour, int code, QwtPlotCurve*& predicted,
                                   QwtPlotCurve*& observed, QwtPlotCurve** mean) {
        predicted = line("Predicted " + kind, colour, 3, t.x, t.model, code);
        observed = line("Observed " + kind, lighter(colour), 3, t.x, t.observed, code + 1);
        band(t, average, code + 2, mean);
    };
    if (Nages > 0) ageGroup(d.aft, "AFT", "Average AFT Age", Qt::blue, 10, d_crv1, d_crv3, d_crv2);
    if (Nplen > 0) {
        d_crv1TL = line("Predicted Lengths", Qt::red, 3, d.length.x, d.length.model, 20);
        band(d.length, "Average AFTL", 21, d_crv2TL);
    }
    if (NAHe > 0) ageGroup(d.ahe, "AHe", "Average AHe", Qt::green, 30, d_crv1He, d_crv3AHe, d_crv2AHe);
    if (NZHe > 0) ageGroup(d.zhe, "ZHe", "Average ZHe", Qt::magenta, 40, d_crv1ZHe, d_crv3ZHe, d_crv2ZHe);

    const QString label =
        "LL= " + plotdiff::likelihoodText(d.likelihood) + " : " + plotdiff::likelihoodText(d.likelihoodTotal);
    d_mrk1 = plotdiff::textMarker(this, label, 0.7 * xmax, ymin + 0.9 * (ymax - ymin), 12);

    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) setAxisFont(axis, plottt::plotFont());
    setTitle(plottt::titled(title));
    setAxisScale(QwtPlot::yLeft, ymin, 1.05 * ymax);
    setAxisScale(QwtPlot::xBottom, xmin, xmax);
    plotdiff::finishReplot(this, savedAutoReplot);
    connect(Mylegend, &QwtLegend::checked, this, &ZOVEZ_plotDetrital::showItem);

    items = itemList(QwtPlotItem::Rtti_PlotCurve);
    itemsMarker = itemList(QwtPlotItem::Rtti_PlotMarker);
    for (int i = 0; i < items.size() && i < kMaxCurves; ++i) {
        const int code = Plotted[i];
        items[i]->setVisible(code != 2 && code != 20 && code != 21);
    }
    replot();

    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, xmin, xmax, plottt::majorStep(this, QwtPlot::xBottom)},
                                                 {2, ymin, 1.05 * ymax, plottt::majorStep(this, QwtPlot::yLeft)}});
}

void ZOVEZ_plotDetrital::setGroupVisible(int code, bool visible)
{
    for (int i = 0; i < items.size() && i < kMaxCurves; ++i)
        if (Plotted[i] == code) items[i]->setVisible(visible);
}

bool ZOVEZ_plotDetrital::groupVisible(int code) const
{
    for (int i = 0; i < items.size() && i < kMaxCurves; ++i)
        if (Plotted[i] == code && items[i]->isVisible()) return true;
    return false;
}

void ZOVEZ_plotDetrital::showItem(const QVariant& itemInfo, bool on)
{
    const int position = plotdiff::checkOnlyClicked(this, Mylegend, items, itemInfo);
    const int group = position < kMaxCurves ? Plotted[position] : 0;
    setGroupVisible(group, !on);
    // A predicted age curve hides or shows its whole data kind.
    if (group == 10 || group == 30 || group == 40) {
        const int histogram = group / 10;   // 10 -> 1, 30 -> 3, 40 -> 4
        for (int code : {histogram, group + 1, group + 2}) setGroupVisible(code, !on);
        rescaleFor(group, !on);
    }
    replot();
}

// The axes follow the age kinds left shown: each rule sets the bottom scale
// to 1.05 times a kind's largest observed age and the left one to 1.05
// times its largest plotted value.
void ZOVEZ_plotDetrital::rescaleFor(int group, bool visible)
{
    const double xs[] = {xmaxAFT, xmaxAHe, xmaxZHe};
    const double ys[] = {ymaxAFT, ymaxAHe, ymaxZHe};
    auto X = [&](int t) { setAxisScale(QwtPlot::xBottom, xmin, 1.05 * xs[t]); };
    auto Y = [&](int t) { setAxisScale(QwtPlot::yLeft, ymin, 1.05 * ys[t]); };
    auto both = [&](int t, bool xIf, bool yIf) {
        if (xIf) X(t);
        if (yIf) Y(t);
    };
    const bool aheShown = (group == 10 || group == 40) && groupVisible(30);
    const bool aftShown = (group == 30 || group == 40) && groupVisible(10);
    const bool zheShown = (group == 10 || group == 30) && groupVisible(40);
    if (group == 10) {
        if (visible) both(AFT, true, true);
        if (aheShown)
            visible ? both(AHe, xs[AHe] > xs[AFT], ys[AHe] > ys[AFT]) : both(AHe, xs[AHe] != xs[AFT], ys[AHe] != ys[AFT]);
        if (!zheShown) return;
        if (visible && aheShown)
            both(ZHe, xs[ZHe] > xs[AFT] && xs[ZHe] > xs[AHe], ys[ZHe] > ys[AFT] && ys[ZHe] > ys[AHe]);
        else if (visible)
            both(ZHe, xs[ZHe] > xs[AFT], ys[ZHe] > ys[AFT]);
        else if (aheShown)
            both(ZHe, xs[ZHe] > xs[AHe], ys[ZHe] > ys[AHe]);
        else
            both(ZHe, xs[ZHe] != xs[AFT], ys[ZHe] != ys[AFT]);
        return;
    }
    // Groups 30 (AHe) and 40 (ZHe): the kind itself, then AFT, then the third kind.
    const int self = group == 30 ? AHe : ZHe;
    const int other = group == 30 ? ZHe : AHe;
    const bool otherShown = group == 30 ? zheShown : aheShown;
    if (visible) both(self, true, true);
    if (aftShown) both(AFT, xs[self] != xs[AFT], ys[self] != ys[AFT]);
    if (!otherShown) return;
    if (aftShown)
        both(other, xs[other] > xs[AFT], ys[other] > ys[AFT]);
    else
        both(other, xs[self] != xs[other], ys[self] != ys[other]);
}
