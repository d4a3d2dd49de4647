#include "zovez_plotpredvobs.h"

#include "zovez_plotpred_profile_data.h"
#include "zovez_plotpred_summary.h"

#include "run_state.h"
#include "shell_globals.h"
#include "zovez_p_shell.h"
#include "zovez_plotdiff_text.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <algorithm>
#include <cmath>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

using plottt::number;
using predplot::bar;
using predplot::sampleColour;
using predplot::symbol;

namespace {

const int kMineralOfFamily[4] = {0, 1, 3, 2};

QPen pen(const QColor& colour, double width)
{
    return QPen(QBrush(colour), width);
}

struct FtPoint
{
    double observed, predicted, error, sampled, sampledError;
    int sample;        // position of the sample among those read: its colour
};

struct Grain
{
    double observed, predicted, error, elevation;
    int sample, mineral, ignored;
};

struct SampledGrain
{
    double value, spread, other; // other: the analysis's observed age (predictions) or predicted age
    int sample, mineral;
};

void widen(double& lo, double& hi, double value)
{
    lo = std::min(lo, value);
    hi = std::max(hi, value);
}

// A sample's vitrinite reflectance as the summary's "VR = predicted observed
// error ..." line gives it; only a line with an observed value counts.
struct VrPoint
{
    double observed, error, predicted;
    int sample;
};

QVector<VrPoint> vitriniteOf(const QVector<const predsum::SampleBlock*>& samples)
{
    QVector<VrPoint> points;
    for (int s = 0; s < samples.size(); ++s) {
        const QStringList& vr = samples.at(s)->vitrinite;
        if (vr.size() > 4 && number(vr, 3) != 0)
            points << VrPoint{number(vr, 3), number(vr, 4), number(vr, 2), s};
    }
    return points;
}

} // namespace

struct ZOVEZ_plotPredvObs::Build
{
    bool doReplot = true;
    QString title;
    predsum::ModelBlocks blocks;
    QVector<const predsum::SampleBlock*> samples; // the samples drawn
    QVector<FtPoint> ft;
    QVector<predplot::MeanEntry> ftMeans;
    QVector<int> ftMeanSamples; // the sample of each mean
    QVector<Grain> grains;
    QVector<SampledGrain> sampledObserved, sampledPredicted;
    QVector<bool> labelled;
    double xmin = 1e10, xmax = -1e10, ymin = 1e10, ymax = -1e10;

    void read();
    void readSample(const predsum::SampleBlock& block, int position);
    double elevationOf(int position) const { return samples.at(position)->elevation; }
};

void ZOVEZ_plotPredvObs::Build::read()
{
    for (int s = 0; s < samples.size(); ++s)
        readSample(*samples.at(s), s);
    labelled.fill(false, samples.size());
}

void ZOVEZ_plotPredvObs::Build::readSample(const predsum::SampleBlock& block, int position)
{
    const bool grouped = block.groups > 0;
    predplot::RunningMean observedMean, predictedMean;
    for (const predsum::GroupPart& part : block.parts) {
        const double error = part.ageError();
        if (error > 0) {
            FtPoint p;
            p.observed = part.observedAge();
            p.predicted = part.predictedAge();
            p.error = error;
            p.sampled = grouped ? p.predicted : number(part.sampled, 0);
            p.sampledError = number(part.sampled, 1);
            p.sample = position;
            ft << p;
            widen(xmin, xmax, p.observed - 2 * error);
            widen(xmin, xmax, p.observed + 2 * error);
            widen(ymin, ymax, p.predicted);
            if (p.sampled > 0 && p.sampledError > 0) {
                widen(ymin, ymax, p.sampled - 2 * p.sampledError);
                widen(ymin, ymax, p.sampled + 2 * p.sampledError);
            }
            observedMean.add(p.observed);
            predictedMean.add(p.predicted);
        }
        if (grouped && ymin < 0 && ymax < 0) {
            ymin = 1e10;
            ymax = -1e10;
        }
        for (const predsum::HeAnalysis& he : part.he) {
            Grain g{he.observed, he.predicted, he.error, block.elevation, position, he.mineral, he.ignored};
            const double observedSpread = he.sampledObservedSpread < 1e-6 ? he.error : he.sampledObservedSpread;
            if (he.sampledObserved > 0 && observedSpread > 0) {
                sampledObserved << SampledGrain{he.sampledObserved, observedSpread, he.predicted, position, he.mineral};
                widen(ymin, ymax, he.sampledObserved - 2 * observedSpread);
                widen(ymin, ymax, he.sampledObserved + 2 * observedSpread);
            }
            if (he.sampledPredicted > 0 && he.sampledPredictedSpread > 0) {
                sampledPredicted << SampledGrain{he.sampledPredicted, he.sampledPredictedSpread, he.observed, position,
                                                 he.mineral};
                widen(ymin, ymax, he.sampledPredicted - 2 * he.sampledPredictedSpread);
                widen(ymin, ymax, he.sampledPredicted + 2 * he.sampledPredictedSpread);
            }
            widen(xmin, xmax, g.observed - 2 * g.error);
            widen(xmin, xmax, g.observed + 2 * g.error);
            widen(ymin, ymax, g.predicted);
            grains << g;
        }
    }
    if (observedMean.count > 0) {
        predplot::MeanEntry m;
        m.elevation = block.elevation;
        m.observed = observedMean.mean;
        m.observedSpread = observedMean.spread();
        m.predicted = predictedMean.mean;
        m.predictedSpread = predictedMean.spread();
        ftMeans << m;
        ftMeanSamples << position;
    }
}

ZOVEZ_plotPredvObs::ZOVEZ_plotPredvObs(QWidget* parent, QString filename, int Single, int Sample) : QwtPlot(parent)
{
    Build b;
    b.doReplot = autoReplot();
    setAutoReplot(false);
    b.title = filename + " : " + predsum::titleWord(Single);
    predsum::ReadError error;
    if (!predsum::readModel(MyPath + "/CorvaneSummary.txt", predsum::modelOf(Single), &b.blocks, &error)) {
        predplot::leaveEmpty(this, parent, b.title, error.message(), b.doReplot);
        return;
    }
    const int skip = HaveDetrital ? 1 : 0;
    if (Sample > 0) {
        for (int s = 0; s < std::min(Sample - skip, int(b.blocks.samples.size())); ++s)
            b.samples << &b.blocks.samples.at(s);
    } else if (!skip) {
        if (const predsum::SampleBlock* block = b.blocks.sample(-Sample))
            b.samples << block;
    }
    b.read();

    setCanvasBackground(QBrush(Qt::white));
    auto* legend = new QwtLegend();
    legend->setFont(QFont(MyFontName, 10, QFont::Bold));
    insertLegend(legend, QwtPlot::BottomLegend);

    iFTAGE = FTSample = b.ft.size();
    MComp = false;
    for (const predsum::SampleBlock* block : b.samples)
        MComp = MComp || block->groups > 0;
    for (const Grain& g : b.grains)
        SHeMineral << g.mineral;
    drawFissionTrack(b);
    for (int family = 0; family < 4; ++family)
        drawFamily(b, family);
    drawSampledGrains(b);
    finish(b);
}

bool ZOVEZ_plotPredvObs::meanDone(int family) const
{
    const bool done[4] = {AMeanDone, ZMeanDone, KMeanDone, OMeanDone};
    return family >= 0 && family < 4 && done[family];
}

int ZOVEZ_plotPredvObs::lastGrain(int family) const
{
    const int count[4] = {NAHe, NZHe, NKHe, NOHe};
    return family >= 0 && family < 4 ? count[family] - 1 : -1;
}

int ZOVEZ_plotPredvObs::lastGroup(int family) const
{
    const int last[4] = {NAHeM, NZHeM, NKHeM, NOHeM};
    return family >= 0 && family < 4 ? last[family] : -1;
}

namespace {

// A sample's legend label: its elevation (depth when negative) in metres; a
// bare number, "0" for a sample at sea level, names nothing on an age plot.
QString elevationLabel(double elevation)
{
    return QString::number(elevation, 'g', 6) + QStringLiteral(" m");
}

} // namespace

// A grain's or an entry's marker in its sample's colour; the first marker of
// a sample names the sample's elevation in the legend.
QwtPlotCurve* ZOVEZ_plotPredvObs::sampleMarker(Build& b, int sample, double x, double y, QwtSymbol* symbol,
                                               const QColor& colour, double width)
{
    auto* c = m_keeper.keep(new QwtPlotCurve(QString()));
    c->setStyle(QwtPlotCurve::NoCurve);
    c->setPen(pen(colour, width));
    if (symbol)
        c->setSymbol(symbol);
    const double xs[1] = {x}, ys[1] = {y};
    c->setSamples(xs, ys, 1);
    const bool first = sample >= 0 && sample < b.labelled.size() && !b.labelled.at(sample);
    if (first) {
        c->setTitle(elevationLabel(b.elevationOf(sample)));
        c->setLegendIconSize(QSize(12, 12));
        b.labelled[sample] = true;
    }
    c->setItemAttribute(QwtPlotItem::Legend, first);
    return c;
}

void ZOVEZ_plotPredvObs::drawFissionTrack(Build& b)
{
    if (b.ft.isEmpty())
        return;
    const QColor darkBlue(Qt::darkBlue);
    QVector<double> x, y;
    for (const FtPoint& p : b.ft) {
        x << p.observed;
        y << p.predicted;
        QwtPlotCurve* e = m_keeper.keep(bar(p.observed - 2 * p.error, p.predicted, p.observed + 2 * p.error,
                                            p.predicted, pen(Qt::blue, 1),
                                            symbol(QwtSymbol::VLine, QBrush(darkBlue), QPen(darkBlue), QSize(12, 12)),
                                            QwtPlot::xBottom, QwtPlot::yLeft));
        e->attach(this);
        d_crv9 << e;
        QwtPlotCurve* s = m_keeper.keep(bar(p.observed, p.sampled - 2 * p.sampledError, p.observed,
                                            p.sampled + 2 * p.sampledError, pen(Qt::cyan, 2), nullptr, QwtPlot::xBottom,
                                            QwtPlot::yLeft));
        s->attach(this);
        d_crv3 << s;
    }
    d_crv1[0] = m_keeper.keep(predplot::pointsCurve(
        "FT Age", x, y, symbol(QwtSymbol::Ellipse, QBrush(darkBlue), QPen(Qt::black), QSize(14, 14)),
        QwtPlot::xBottom, QwtPlot::yLeft));
    d_crv1[0]->attach(this);
    for (const FtPoint& p : b.ft) {
        const QColor colour = sampleColour(p.sample);
        QwtPlotCurve* m = sampleMarker(
            b, p.sample, p.observed, p.predicted,
            symbol(QwtSymbol::Ellipse, QBrush(darkBlue), QPen(QBrush(colour), 2), QSize(14, 14)), colour, 2);
        m->attach(this);
        d_crv19 << m;
    }
    if (!MComp)
        return;
    // The mean view: one mean per sample of its composition groups.
    iAFTMean = b.ftMeans.size();
    QVector<double> mx, my;
    for (int i = 0; i < b.ftMeans.size(); ++i) {
        const predplot::MeanEntry& m = b.ftMeans.at(i);
        const QColor colour = sampleColour(b.ftMeanSamples.at(i));
        mx << m.observed;
        my << m.predicted;
        d_crv9M << m_keeper.keep(bar(m.observed - 2 * m.observedSpread, m.predicted, m.observed + 2 * m.observedSpread,
                                     m.predicted, pen(colour, 1),
                                     symbol(QwtSymbol::VLine, QBrush(darkBlue), pen(colour, 1), QSize(12, 12)),
                                     QwtPlot::xBottom, QwtPlot::yLeft));
        d_crv3M << m_keeper.keep(bar(m.observed, m.predicted - 2 * m.predictedSpread, m.observed,
                                     m.predicted + 2 * m.predictedSpread, pen(colour, 2), nullptr, QwtPlot::xBottom,
                                     QwtPlot::yLeft));
    }
    d_crv1M = m_keeper.keep(predplot::pointsCurve(
        "Mean FT Age", mx, my, symbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::black), QSize(14, 14)),
        QwtPlot::xBottom, QwtPlot::yLeft));
}

namespace {

struct FamilyLook
{
    const char* title;
    const char* prefix;
    QwtSymbol::Style style;
    QColor colour;         // the family curve's brush and pen
    double markerWidth;
    double errorWidth;
    QColor errorColour;
    QColor endColour;
    const char* spreadName; // named colour of the predicted-spread bars (apatite: the group colour)
};

const FamilyLook& familyLook(int family)
{
    static const FamilyLook looks[4] = {
        {"AHe Age", "Ap ", QwtSymbol::Triangle, Qt::green, 2, 1, Qt::green, Qt::green, nullptr},
        {"ZHe Age", "Zr ", QwtSymbol::DTriangle, Qt::darkGreen, 2, 2, Qt::darkGreen, Qt::darkGreen, "darkGreen"},
        {"K-Ar/Ar Age", "KAr ", QwtSymbol::LTriangle, Qt::darkCyan, 2, 2, Qt::darkGreen, Qt::darkCyan, "darkCyan"},
        {"Other Age", "Other ", QwtSymbol::RTriangle, Qt::darkRed, 4, 4, Qt::darkGreen, Qt::darkRed, "darkRed"},
    };
    return looks[family];
}

} // namespace

void ZOVEZ_plotPredvObs::drawFamily(Build& b, int family)
{
    const FamilyLook& look = familyLook(family);
    QVector<const Grain*> grains;
    for (const Grain& g : b.grains)
        if (g.mineral == kMineralOfFamily[family])
            grains << &g;
    if (grains.isEmpty())
        return;

    // Runs of grains at one elevation form the family's groups.
    struct Group
    {
        double elevation;
        int sample;
        predplot::RunningMean observed, predicted;
    };
    QVector<Group> groups;
    for (const Grain* g : grains) {
        if (groups.isEmpty() || groups.last().elevation != g->elevation)
            groups.append(Group{g->elevation, g->sample, {}, {}});
        groups.last().observed.add(g->observed);
        groups.last().predicted.add(g->predicted);
    }
    for (const Group& g : groups) {
        const double os = g.observed.spread(), ps = g.predicted.spread();
        widen(b.xmin, b.xmax, g.observed.mean - 2 * os);
        widen(b.xmin, b.xmax, g.observed.mean + 2 * os);
        widen(b.ymin, b.ymax, g.predicted.mean - 2 * ps);
        widen(b.ymin, b.ymax, g.predicted.mean + 2 * ps);
    }

    QVector<double> x, y;
    for (const Grain* g : grains) {
        x << g->observed;
        y << g->predicted;
    }
    d_crv1[1 + family] = m_keeper.keep(predplot::pointsCurve(
        look.title, x, y, symbol(look.style, QBrush(look.colour), QPen(look.colour), QSize(14, 14)),
        QwtPlot::xBottom, QwtPlot::yLeft));
    d_crv1[1 + family]->attach(this);

    // The mean view: one point per group, with the spreads of its observed
    // and predicted ages.
    for (int g = 0; g < groups.size(); ++g) {
        const Group& group = groups.at(g);
        const double m = group.observed.mean, s = group.observed.spread();
        const double mp = group.predicted.mean, sp = group.predicted.spread();
        const QColor colour = sampleColour(group.sample);
        QString title = elevationLabel(group.elevation);
        if (g == 0)
            title = look.prefix + title;
        QwtSymbol* pointSymbol = family == Apatite
                                     ? symbol(QwtSymbol::Triangle, QBrush(colour), QPen(Qt::green), QSize(14, 14))
                                     : symbol(look.style == QwtSymbol::DTriangle ? QwtSymbol::DTriangle
                                                                                  : QwtSymbol::Triangle,
                                              QBrush(look.colour), QPen(colour), QSize(14, 14));
        QwtPlotCurve* point = m_keeper.keep(new QwtPlotCurve(title));
        point->setStyle(QwtPlotCurve::NoCurve);
        point->setPen(pen(colour, family == Apatite ? 2 : 8));
        point->setSymbol(pointSymbol);
        point->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        point->setLegendIconSize(QSize(12, 12));
        const double px[2] = {m, m}, py[2] = {mp, mp};
        point->setSamples(px, py, 2);
        d_crvM[family] << point;
        const QPen observedPen = pen(colour, 2);
        d_crvSD[family] << m_keeper.keep(
            bar(m - 2 * s, mp, m + 2 * s, mp, observedPen,
                symbol(QwtSymbol::VLine, QBrush(colour), family == Apatite ? observedPen : QPen(colour), QSize(12, 12)),
                QwtPlot::xBottom, QwtPlot::yLeft));
        const QColor predictedColour = look.spreadName ? predplot::namedColour(look.spreadName, 150) : colour;
        const QPen predictedPen = pen(predictedColour, 2);
        d_crvSDP[family] << m_keeper.keep(bar(
            m, mp - 2 * sp, m, mp + 2 * sp, predictedPen,
            symbol(QwtSymbol::VLine, QBrush(predictedColour), family == Apatite ? predictedPen : QPen(predictedColour),
                   QSize(12, 12)),
            QwtPlot::xBottom, QwtPlot::yLeft));
    }

    // One marker per grain in its sample's colour, the colour that the
    // legend names by the sample's elevation.
    for (const Grain* g : grains) {
        const QColor colour = sampleColour(g->sample);
        QwtSymbol* s = nullptr;
        switch (family) {
        case Apatite: s = symbol(QwtSymbol::Triangle, QBrush(colour), QPen(Qt::green), QSize(14, 14)); break;
        case Zircon: s = symbol(QwtSymbol::DTriangle, QBrush(Qt::darkGreen), pen(colour, 2), QSize(14, 14)); break;
        case KAr: s = symbol(QwtSymbol::LTriangle, QBrush(Qt::darkCyan), pen(colour, 2), QSize(14, 14)); break;
        default: s = symbol(QwtSymbol::RTriangle, QBrush(Qt::darkRed), pen(colour, 4), QSize(14, 14)); break;
        }
        QwtPlotCurve* marker = sampleMarker(b, g->sample, g->observed, g->predicted, s, colour, look.markerWidth);
        marker->attach(this);
        d_crvMarkers[family] << marker;
    }
    for (const Grain* g : grains) {
        QwtSymbol* ends = predplot::barEnds(g->ignored, QBrush(look.endColour), QPen(look.endColour), QSize(12, 12),
                                            QSize(24, 24));
        QwtPlotCurve* e = m_keeper.keep(bar(g->observed - 2 * g->error, g->predicted, g->observed + 2 * g->error,
                                            g->predicted, pen(look.errorColour, look.errorWidth), ends,
                                            QwtPlot::xBottom, QwtPlot::yLeft));
        e->attach(this);
        d_crvErrors[family] << e;
    }

    bool* flags[4][2] = {{&AMeanDone, &ASingleDone}, {&ZMeanDone, &ZSingleDone}, {&KMeanDone, &KSingleDone},
                         {&OMeanDone, &OSingleDone}};
    *flags[family][0] = *flags[family][1] = true;
    int* counts[4] = {&NAHe, &NZHe, &NKHe, &NOHe};
    int* lastGroups[4] = {&NAHeM, &NZHeM, &NKHeM, &NOHeM};
    *counts[family] = grains.size();
    *lastGroups[family] = groups.size() - 1;
}

void ZOVEZ_plotPredvObs::drawSampledGrains(Build& b)
{
    bool hasOther = false, hasZirconOrKAr = false;
    for (const Grain& g : b.grains) {
        hasOther = hasOther || g.mineral == 2;
        hasZirconOrKAr = hasZirconOrKAr || g.mineral == 1 || g.mineral == 3;
    }
    const double width = hasOther ? 4 : hasZirconOrKAr ? 2 : 1;
    for (const SampledGrain& s : b.sampledPredicted) {
        const bool apatite = s.mineral == 0;
        const QColor colour = apatite ? sampleColour(s.sample) : sampleColour(s.sample).darker(150);
        QwtPlotCurve* c = m_keeper.keep(bar(s.other, s.value - 2 * s.spread, s.other, s.value + 2 * s.spread,
                                            pen(colour, width), nullptr, QwtPlot::xBottom, QwtPlot::yLeft));
        c->attach(this);
        d_crv5 << (apatite ? c : nullptr);
        d_crv5a << (apatite ? nullptr : c);
        SPHeMineral << s.mineral;
    }
    for (const SampledGrain& s : b.sampledObserved) {
        const bool apatite = s.mineral == 0;
        const QColor colour = apatite ? sampleColour(s.sample) : sampleColour(s.sample).darker(150);
        QwtPlotCurve* c = m_keeper.keep(bar(s.value - 2 * s.spread, s.other, s.value + 2 * s.spread, s.other,
                                            pen(colour, 1), nullptr, QwtPlot::xBottom, QwtPlot::yLeft));
        c->attach(this);
        d_crv6 << (apatite ? c : nullptr);
        d_crv6a << (apatite ? nullptr : c);
        SOHeMineral << s.mineral;
    }
    HeSample1 = b.sampledObserved.size();
    HeSample2 = b.sampledPredicted.size();
}

// Samples without ages but with an observed vitrinite reflectance (a well
// of vitrinite samples) are compared in reflectance: observed with its
// 2-sigma bar against predicted, on axes of their own. The range is that of
// the values and bars; false when there is nothing to draw.
bool ZOVEZ_plotPredvObs::drawVitrinite(const Build& b, double* lo, double* hi)
{
    const QVector<VrPoint> points = vitriniteOf(b.samples);
    if (points.isEmpty())
        return false;
    QVector<double> observed, predicted;
    for (const VrPoint& p : points) {
        observed << p.observed;
        predicted << p.predicted;
        widen(*lo, *hi, p.observed - 2 * p.error);
        widen(*lo, *hi, p.observed + 2 * p.error);
        widen(*lo, *hi, p.predicted);
        m_keeper.keep(bar(p.observed - 2 * p.error, p.predicted, p.observed + 2 * p.error, p.predicted,
                          pen(Qt::blue, 1), symbol(QwtSymbol::VLine, QBrush(Qt::blue), QPen(Qt::blue), QSize(8, 8)),
                          QwtPlot::xBottom, QwtPlot::yLeft))
            ->attach(this);
    }
    m_keeper.keep(predplot::pointsCurve("VR", observed, predicted,
                                        symbol(QwtSymbol::Ellipse, QBrush(Qt::black), QPen(Qt::blue), QSize(10, 10)),
                                        QwtPlot::xBottom, QwtPlot::yLeft))
        ->attach(this);
    // A single value still gets a frame around it.
    const double margin = std::max(0.05 * (*hi - *lo), 0.05 * std::fabs(*hi));
    *lo -= margin;
    *hi += margin;
    return true;
}

void ZOVEZ_plotPredvObs::finish(Build& b)
{
    double lo = std::min(b.xmin, b.ymin), hi = std::max(b.xmax, b.ymax);
    bool empty = lo > hi;
    const bool vitrinite = empty && drawVitrinite(b, &lo, &hi);
    empty = empty && !vitrinite;
    // Nothing to compare (no ages read): an empty frame from 0 to 1.
    const double minimum = empty ? 0 : lo, maximum = empty ? 1 : hi;
    setAxisScale(QwtPlot::yLeft, minimum, maximum);
    setAxisScale(QwtPlot::xBottom, minimum, maximum);
    d_crv2 = m_keeper.keep(bar(minimum, minimum, maximum, maximum, pen(Qt::lightGray, 1.5), nullptr, QwtPlot::xBottom,
                               QwtPlot::yLeft));
    d_crv2->attach(this);

    // At the top left of the frame, inside it whatever the sign of the range.
    d_mrk2 = m_keeper.keep(predplot::textLabel(this, "LL= " + plotdiff::likelihoodText(b.blocks.shownLikelihood()),
                                               QFont(MyFontName, 12, QFont::Bold), Qt::black,
                                               Qt::AlignRight | Qt::AlignBottom, minimum + 0.02 * (maximum - minimum),
                                               minimum + 0.95 * (maximum - minimum)));

    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());
    setAxisFont(QwtPlot::xTop, plottt::plotFont(1.1111));
    const QString quantity = vitrinite ? "VR (%)" : "Age (Ma)";
    setAxisTitle(QwtPlot::yLeft, plottt::titled("Predicted " + quantity));
    canvas()->setMinimumHeight(predplot::leastCanvasForTitle("Predicted " + quantity));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Observed " + quantity));
    setTitle(plottt::titled(b.title));
    setAutoReplot(b.doReplot);
    replot();
    setAutoReplot(true);
    plottt::writeAxisFile(MyPath + "/Axis.txt", {{2, minimum, maximum, plottt::majorStep(this, QwtPlot::yLeft)},
                                                 {0, minimum, maximum, plottt::majorStep(this, QwtPlot::xBottom)}});
}
