// The single-grain ages of the prediction profile: apatite and zircon He,
// K-Ar/Ar and other ages, each grain observed and predicted with its error
// bar, the means of each run of grains at one sample elevation with their
// spreads (prepared for the results window's mean view), the closure times
// of the He grains, and the bars of the values sampled along the chain.

#include "zovez_plotpred.h"

#include "zovez_plotpred_build.h"

#include "zovez_p_shell.h"

#include <QBrush>
#include <qwt_plot_curve.h>

using predplot::bar;
using predplot::barEnds;
using predplot::namedColour;
using predplot::pointsCurve;
using predplot::sampleColour;
using predplot::symbol;

namespace {

const QSize kTick(12, 12), kTallTick(12, 20), kStar(12, 12), kBigStar(20, 20), kGrainStar(24, 24);

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(colour), width, style);
}

struct SymbolStyle
{
    QwtSymbol::Style style;
    QColor brush, outline;
    int size;
    double outlineWidth = 1;

    QwtSymbol* make(int sizeOverride = 0) const
    {
        const int s = sizeOverride > 0 ? sizeOverride : size;
        return symbol(style, QBrush(brush), QPen(QBrush(outline), outlineWidth), QSize(s, s));
    }
};

// How one family is drawn.
struct FamilyStyle
{
    int mineral;                     // the sampler's mineral code
    int observedCurve, predictedCurve; // entries of d_crv1
    const char *observedTitle, *predictedTitle, *meanObservedTitle, *meanPredictedTitle;
    int code;                        // observed items; predictions take -code
    int closureCode;                 // 0: the family has no closure items
    const char* closureTitle;
    const char* meanClosureTitle;
    const char *exportTitle, *exportMeanTitle, *exportName;
    SymbolStyle observedSymbol;
    QPen predictedPen;
    SymbolStyle predictedSymbol;
    int predictedSymbolOneSample;    // its size in a one-sample run
    QPen closurePen;
    SymbolStyle closureSymbol;
    SymbolStyle meanObservedSymbol;
    QPen meanPredictedPen;
    SymbolStyle meanPredictedSymbol;
    QPen meanClosurePen;
    SymbolStyle meanClosureSymbol;
    QColor observedBarColour;        // invalid: the group's sample colour
    SymbolStyle observedBarEnds;
    QSize observedBarStar;           // empty: the family has no star ends on its groups
    QColor predictedBarColour;
    QSize predictedBarTick;
    QSize predictedBarStar;
    double grainBarWidth;            // with sampled predictions: 3 (apatite keeps its width)
    QColor grainEndBrush, grainEndPen; // invalid pen: the sample colour
    QColor grainStarBrush, grainStarPen;
    bool observedFirst;              // attach order: observed before predicted
};

const FamilyStyle& familyStyle(int family)
{
    const QColor none;
    static const FamilyStyle styles[4] = {
        {0, 4, 5, "AHe Age Obs", "AHe Age Pred", "AHe Mean Age Obs", "AHe Mean Age Pred", 5, 50, "AHe Closure",
         "AHe Mean Closure time", "AHe Ages", "AHe Mean Ages", "AHe",
         {QwtSymbol::Triangle, Qt::green, Qt::black, 12}, pen(Qt::green, 1.5, Qt::DashLine),
         {QwtSymbol::DTriangle, Qt::green, Qt::lightGray, 12}, 12, pen(Qt::green, 1),
         {QwtSymbol::DTriangle, Qt::lightGray, Qt::green, 12}, {QwtSymbol::Triangle, Qt::green, Qt::lightGray, 14},
         pen(Qt::green, 2, Qt::DashLine), {QwtSymbol::DTriangle, Qt::green, namedColour("green", 150), 12, 2},
         QPen(), {QwtSymbol::DTriangle, Qt::lightGray, Qt::green, 12}, none,
         {QwtSymbol::VLine, Qt::green, Qt::green, 0}, QSize(12, 12), namedColour("green", 150), kTick, QSize(),
         1.5, Qt::green, none, Qt::yellow, none, false},
        {1, 6, 7, "ZHe Age Obs", "ZHe Age Pred", "ZHe Mean Age Obs", "ZHe Mean Age Pred", 6, 60, "ZHe Closure",
         "ZHe Mean Closure time", "ZHe Ages", "ZHe Mean Ages", "ZHe",
         {QwtSymbol::Triangle, Qt::darkGreen, Qt::black, 12}, pen(namedColour("darkGreen"), 1, Qt::DashLine),
         {QwtSymbol::DTriangle, Qt::darkGreen, Qt::lightGray, 10}, 12, pen(Qt::darkGreen, 1, Qt::DashLine),
         {QwtSymbol::DTriangle, Qt::lightGray, Qt::darkGreen, 10},
         {QwtSymbol::Triangle, Qt::darkGreen, Qt::lightGray, 14}, pen(Qt::darkGreen, 2, Qt::DashLine),
         {QwtSymbol::DTriangle, Qt::darkGreen, namedColour("green", 200), 12, 2}, pen(Qt::darkGreen, 1),
         {QwtSymbol::DTriangle, Qt::lightGray, namedColour("green", 200), 12, 2}, none,
         {QwtSymbol::VLine, Qt::darkGreen, Qt::darkGreen, 0}, QSize(), namedColour("green", 200), kTallTick,
         kBigStar, 1, Qt::darkGreen, Qt::darkGreen, Qt::darkYellow, Qt::darkYellow, true},
        {3, 14, 15, "K-Ar/Ar Age Obs", "K-Ar/Ar Age Pred", "KAr Mean Age Obs", "KAr Mean Age Pred", 7, 0, nullptr,
         nullptr, "K-Ar Ages", "K-Ar Mean Ages", "K-Ar",
         {QwtSymbol::LTriangle, Qt::darkCyan, Qt::black, 12}, pen(namedColour("darkCyan"), 1, Qt::DashLine),
         {QwtSymbol::RTriangle, Qt::darkCyan, Qt::lightGray, 10}, 10, QPen(), {},
         {QwtSymbol::Triangle, Qt::darkCyan, Qt::lightGray, 14}, pen(Qt::darkCyan, 1, Qt::DashLine),
         {QwtSymbol::DTriangle, Qt::darkCyan, namedColour("cyan", 200), 12}, QPen(), {}, Qt::cyan,
         {QwtSymbol::VLine, Qt::darkCyan, Qt::darkCyan, 0}, kBigStar, namedColour("cyan", 200), kTick, QSize(), 1,
         Qt::darkCyan, Qt::darkCyan, Qt::darkBlue, Qt::darkBlue, true},
        {2, 16, 17, "Other Age Obs", "Other Age  Pred", "Other Mean Age Obs", "Other Mean Age Pred", 8, 0, nullptr,
         nullptr, "Other Ages", "Other Mean Ages", "Other",
         {QwtSymbol::LTriangle, Qt::darkRed, Qt::black, 12}, pen(namedColour("darkCyan"), 1.5, Qt::DashLine),
         {QwtSymbol::RTriangle, Qt::darkRed, Qt::lightGray, 10}, 10, QPen(), {},
         {QwtSymbol::Triangle, Qt::darkRed, Qt::lightGray, 14}, pen(Qt::darkRed, 1, Qt::DashLine),
         {QwtSymbol::DTriangle, Qt::darkRed, namedColour("red", 200), 12}, QPen(), {}, Qt::red,
         {QwtSymbol::VLine, Qt::darkRed, Qt::darkRed, 0}, kBigStar, namedColour("red", 200), kTick, QSize(), 1,
         Qt::darkRed, Qt::darkRed, Qt::darkMagenta, Qt::darkMagenta, true},
    };
    return styles[family];
}

// A group of grains of one family at one sample elevation.
struct GrainGroup
{
    double elevation = 0;
    predplot::RunningMean observed, predicted, closure;
    int ignored = 0;
    int sample = 0;
};

QVector<GrainGroup> groupsOf(const QVector<const predplot::GrainEntry*>& grains)
{
    QVector<GrainGroup> groups;
    for (const predplot::GrainEntry* g : grains) {
        if (groups.isEmpty() || g->sampleElevation != groups.last().elevation) {
            groups.append(GrainGroup());
            groups.last().elevation = g->sampleElevation;
        }
        GrainGroup& group = groups.last();
        group.observed.add(g->observed);
        group.predicted.add(g->predicted);
        group.closure.add(g->closure);
        group.ignored = g->ignored;
        group.sample = g->sample;
    }
    return groups;
}

} // namespace

void ZOVEZ_plotPred::drawSampledGrains(Build& b)
{
    const predplot::ProfileData& d = b.data;
    struct Kind
    {
        QVector<QwtPlotCurve*>* bars;
        QColor colour;
        QwtSymbol::Style style;
        const char* title;
        int code;
        bool titled = false;
    };
    Kind kinds[4] = {{&d_crv5, Qt::green, QwtSymbol::Star2, "Sampled Pred. Ap", -51},
                     {&d_crv5a, namedColour("darkGreen", 150), QwtSymbol::Star1, "Sampled Pred. Zr", -61},
                     {&d_crv6, Qt::green, QwtSymbol::Cross, "Sampled AHe Obs.", 51},
                     {&d_crv6a, Qt::darkGreen, QwtSymbol::XCross, "Sampled ZHe Obs.", 61}};
    auto draw = [&](const QVector<predplot::SampledValue>& values, Kind& apatite, Kind& other) {
        for (const predplot::SampledValue& v : values) {
            Kind& kind = v.mineral == 0 ? apatite : other;
            Kind& notKind = v.mineral == 0 ? other : apatite;
            double from = v.mean - 2 * v.spread;
            if (from < 0)
                from = 0;
            QwtPlotCurve* c = m_keeper.keep(bar(from, v.elevation, v.mean + 2 * v.spread, v.elevation,
                                                pen(kind.colour, 1),
                                                symbol(kind.style, QBrush(kind.colour), QPen(kind.colour), QSize(8, 8)),
                                                QwtPlot::xTop, QwtPlot::yLeft));
            if (!kind.titled && !NoPlotData) {
                Build::titleFirstBar(c, kind.title, QwtPlotCurve::LegendShowSymbol);
                kind.titled = true;
            }
            *kind.bars << c;
            *notKind.bars << nullptr; // one of the two exists at each position
            if (!NoPlotData)
                attachCoded(c, kind.code);
        }
    };
    draw(d.sampledGrainPredicted, kinds[0], kinds[1]);
    draw(d.sampledGrainObserved, kinds[2], kinds[3]);
}

void ZOVEZ_plotPred::drawGrainFamilies(Build& b)
{
    for (int family = 0; family < 4; ++family)
        drawGrainFamily(b, family);
}

void ZOVEZ_plotPred::drawGrainFamily(Build& b, int family)
{
    const FamilyStyle& st = familyStyle(family);
    QVector<const predplot::GrainEntry*> grains;
    for (const predplot::GrainEntry& g : b.data.grains)
        if (g.mineral == st.mineral)
            grains << &g;
    if (grains.isEmpty())
        return;
    const QVector<GrainGroup> groups = groupsOf(grains);
    const bool one = b.oneSample();
    const bool closure = st.closureCode != 0;

    // The family's section of the data file, before its curves.
    QStringList columns = {"SampleID", "Depth", QString("%1 Obs").arg(st.exportName), "Obs Error",
                           QString("%1 Pred").arg(st.exportName), "Pred Error"};
    if (closure)
        columns << "Closure Time";
    b.exportFile.section(st.exportTitle, columns);
    // The plot spreads a sample's grains vertically to keep them apart; the
    // file gives each grain its sample's own depth or elevation.
    for (const predplot::GrainEntry* g : grains) {
        if (closure)
            b.exportFile.grainRow(g->sample, {g->sampleElevation, g->observed, g->error, g->predicted,
                                              PredictionExport::emptyCell(), g->closure});
        else
            b.exportFile.grainRow(g->sample, {g->sampleElevation, g->observed, g->error, g->predicted});
    }
    bool* done[4][2] = {{&AMeanDone, &ASingleDone}, {&ZMeanDone, &ZSingleDone}, {&KMeanDone, &KSingleDone},
                        {&OMeanDone, &OSingleDone}};
    *done[family][0] = *done[family][1] = true;
    int* lastGrainOf[4] = {&NAHe, &NZHe, &NKHe, &NOHe};
    int* lastGroupOf[4] = {&NAHeM, &NZHeM, &NKHeM, &NOHeM};
    *lastGrainOf[family] = grains.size() - 1;
    *lastGroupOf[family] = groups.size() - 1;

    // Group curves and spread bars, kept for the mean view.
    QVector<double> gz, gObserved, gPredicted, gClosure;
    b.exportFile.section(st.exportMeanTitle, {"Depth", QString("%1 Mean Obs").arg(st.exportName), "Obs Error",
                                              QString("%1 Mean Pred").arg(st.exportName), "Pred Error"});
    predplot::ProfileData& d = b.data;
    for (const GrainGroup& g : groups) {
        const double om = g.observed.mean, os = g.observed.spread();
        const double pm = g.predicted.mean, ps = g.predicted.spread();
        gz << g.elevation;
        gObserved << om;
        gPredicted << pm;
        gClosure << g.closure.mean;
        b.exportFile.row({g.elevation, om, os, pm, ps});
        const QColor observedColour = st.observedBarColour.isValid() ? st.observedBarColour : sampleColour(g.sample);
        QwtSymbol* observedEnds =
            g.ignored && st.observedBarStar.isValid()
                ? symbol(QwtSymbol::Star1, QBrush(family == Apatite ? QColor(Qt::lightGray) : st.observedBarEnds.brush),
                         QPen(st.observedBarEnds.outline), st.observedBarStar)
                : symbol(QwtSymbol::VLine, QBrush(st.observedBarEnds.brush), QPen(st.observedBarEnds.outline),
                         family <= Zircon ? kTallTick : kTick);
        d_crvSD[family] << m_keeper.keep(
            bar(om - 2 * os, g.elevation, om + 2 * os, g.elevation, pen(observedColour, 3), observedEnds, QwtPlot::xTop,
                QwtPlot::yLeft));
        QwtSymbol* predictedEnds =
            g.ignored && st.predictedBarStar.isValid()
                ? symbol(QwtSymbol::Star1, QBrush(st.predictedBarColour), QPen(st.predictedBarColour), st.predictedBarStar)
                : symbol(QwtSymbol::VLine, QBrush(st.predictedBarColour), QPen(st.predictedBarColour), st.predictedBarTick);
        d_crvSDP[family] << m_keeper.keep(bar(pm - 2 * ps, g.elevation, pm + 2 * ps, g.elevation,
                                              pen(st.predictedBarColour, 1), predictedEnds, QwtPlot::xTop, QwtPlot::yLeft));
        for (double end : {om - 2 * os, om + 2 * os, pm - 2 * ps, pm + 2 * ps}) {
            d.y1min = std::min(d.y1min, end);
            d.y1max = std::max(d.y1max, end);
        }
        if (closure) {
            const double cm = g.closure.mean, cs = g.closure.spread();
            QwtSymbol* ends = g.ignored ? symbol(QwtSymbol::Star1, QBrush(Qt::lightGray), QPen(Qt::green), kStar)
                                        : symbol(QwtSymbol::VLine, QBrush(Qt::green), QPen(Qt::green), kTallTick);
            d_crvSDPtc[family + 1] << m_keeper.keep(
                bar(cm - 2 * cs, g.elevation, cm + 2 * cs, g.elevation, QPen(), ends, QwtPlot::xTop, QwtPlot::yLeft));
        }
    }
    d_crvM[family] = m_keeper.keep(pointsCurve(st.meanObservedTitle, gObserved, gz, st.meanObservedSymbol.make(),
                                               QwtPlot::xTop, QwtPlot::yLeft));
    QwtPlotCurve* meanPred = m_keeper.keep(pointsCurve(st.meanPredictedTitle, gPredicted, gz,
                                                       st.meanPredictedSymbol.make(), QwtPlot::xTop, QwtPlot::yLeft));
    meanPred->setStyle(QwtPlotCurve::Lines);
    meanPred->setPen(st.meanPredictedPen);
    d_crvMP[family] = meanPred;
    if (closure) {
        QwtPlotCurve* meanClosure = m_keeper.keep(pointsCurve(st.meanClosureTitle, gClosure, gz,
                                                              st.meanClosureSymbol.make(), QwtPlot::xTop,
                                                              QwtPlot::yLeft));
        meanClosure->setStyle(QwtPlotCurve::Lines);
        meanClosure->setPen(st.meanClosurePen);
        d_crvMPtc[family + 1] = meanClosure;
    }

    // Grain error bars, then the family's curves in their attach order.
    const double grainWidth = family != Apatite && HeSample2 > 0 ? 3 : st.grainBarWidth;
    QVector<double> z, observed, predicted, closures;
    for (const predplot::GrainEntry* g : grains) {
        z << g->elevation;
        observed << g->observed;
        predicted << g->predicted;
        closures << g->closure;
        const QColor colour = sampleColour(g->sample);
        const QColor endPen = st.grainEndPen.isValid() ? st.grainEndPen : colour;
        const QColor starPen = st.grainStarPen.isValid() ? st.grainStarPen : colour;
        QwtSymbol* ends = g->ignored ? symbol(QwtSymbol::Star1, QBrush(st.grainStarBrush), QPen(starPen), kGrainStar)
                                     : symbol(QwtSymbol::VLine, QBrush(st.grainEndBrush), QPen(endPen), kTick);
        QwtPlotCurve* c = m_keeper.keep(bar(g->observed - 2 * g->error, g->elevation, g->observed + 2 * g->error,
                                            g->elevation, pen(colour, grainWidth), ends, QwtPlot::xTop, QwtPlot::yLeft));
        d_crvHeerror[family] << c;
        if (!NoPlotData)
            attachCoded(c, st.code);
    }
    QwtPlotCurve* obs = m_keeper.keep(pointsCurve(st.observedTitle, observed, z, st.observedSymbol.make(),
                                                  QwtPlot::xTop, QwtPlot::yLeft));
    obs->setItemAttribute(QwtPlotItem::Legend, !NoPlotData);
    d_crv1[st.observedCurve] = obs;
    QwtPlotCurve* pred = m_keeper.keep(pointsCurve(st.predictedTitle, predicted, z,
                                                   st.predictedSymbol.make(one ? st.predictedSymbolOneSample : 0),
                                                   QwtPlot::xTop, QwtPlot::yLeft));
    pred->setPen(st.predictedPen);
    pred->setStyle(one ? QwtPlotCurve::NoCurve : QwtPlotCurve::Lines);
    d_crv1[st.predictedCurve] = pred;
    if (st.observedFirst && !NoPlotData)
        attachCoded(obs, st.code);
    attachCoded(pred, -st.code);
    if (!st.observedFirst && !NoPlotData)
        attachCoded(obs, st.code);
    if (closure) {
        QwtPlotCurve* c = m_keeper.keep(pointsCurve(st.closureTitle, closures, z,
                                                    st.closureSymbol.make(one && family == Zircon ? 12 : 0),
                                                    QwtPlot::xTop, QwtPlot::yLeft));
        c->setPen(st.closurePen);
        c->setStyle(one ? QwtPlotCurve::NoCurve : QwtPlotCurve::Lines);
        c->setItemAttribute(QwtPlotItem::Legend, false);
        d_crvtc[family + 1] = c;
        attachCoded(c, st.closureCode);
        c->setVisible(false);
    }
}
