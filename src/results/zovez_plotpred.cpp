#include "zovez_plotpred.h"

#include "zovez_plotpred_build.h"

#include "run_state.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"
#include "zovez_p_shell.h"
#include "zovez_plotdiff_text.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <QFontMetrics>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

using predplot::bar;
using predplot::barEnds;
using predplot::pointsCurve;
using predplot::symbol;

namespace {

const QSize kTick(12, 12), kTallTick(12, 20), kStar(12, 12), kBigStar(20, 20);

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(colour), width, style);
}

// A bar from value - 2 spread to value + 2 spread; `clamped` bars start at 0
// at the least.
void barEndsOf(double value, double spread, bool clamped, double* from, double* to)
{
    *from = value - 2 * spread;
    *to = value + 2 * spread;
    if (clamped && *from < 0)
        *from = 0;
}

// The vitrinite value scale's band below the profile, in pixels of the least
// canvas: from the top, a gap, the labels, a gap, the base line with its
// ticks hanging below it, a gap.
struct VitriniteBand
{
    static constexpr int kGap = 3, kTick = 6;
    int label;
    int height() const { return 3 * kGap + label + kTick; }
};

// Values the profile would draw; a profile of placeholder samples that hold
// no data (a detrital run's profile, when the river sample has no grain
// ages of its own) has none.
bool hasNothingToDraw(const predplot::ProfileData& d)
{
    return d.ages.isEmpty() && d.lengths.isEmpty() && d.grains.isEmpty() && d.vitrinite.isEmpty() &&
           d.sampledAges.isEmpty() && d.sampledLengths.isEmpty() && d.sampledKinetics.isEmpty();
}

// In place of an empty frame whose axes would span a made-up range, the
// plot says in words that it has nothing to show.
void sayNothingToPlot(QwtPlot* plot, predplot::ItemKeeper& keeper, QwtPlotMarker* likelihood)
{
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        plot->enableAxis(axis, false);
    if (likelihood)
        likelihood->detach(); // the title carries it
    plot->setAxisScale(QwtPlot::xBottom, 0, 1);
    plot->setAxisScale(QwtPlot::yLeft, 0, 1);
    const QString said = "Nothing to plot:\nno sample of the profile has data or predictions to show";
    keeper.keep(predplot::textLabel(plot, said, QFont(MyFontName, 12, QFont::Bold), Qt::black, Qt::AlignCenter, 0.5,
                                    0.5));
    plot->replot();
}

} // namespace

ZOVEZ_plotPred::ZOVEZ_plotPred(QWidget* parent, QString filename, int Single, int Sample)
    : QwtPlot(parent)
{
    Build b;
    b.doReplot = autoReplot();
    setAutoReplot(false);
    b.single = Single;
    b.samplesInRun = Sample;
    b.runName = filename;
    b.titlePrefix = filename + " : " + (NoPlotData ? QString("Predictions") : predsum::titleWord(Single));

    predsum::ReadError error;
    const QString summary = MyPath + "/CorvaneSummary.txt";
    if (!predsum::readModel(summary, predsum::modelOf(Single), &b.blocks, &error)) {
        predplot::leaveEmpty(this, parent, b.titlePrefix, error.message(), b.doReplot);
        return;
    }
    predplot::ProfileOptions options;
    options.samples = Sample;
    options.detrital = HaveDetrital != 0;
    options.noPlotData = NoPlotData != 0;
    options.dummy = DO_NOT_PLOT_DUMMY_DATA ? DummySample : nullptr;
    b.data = predplot::profileData(b.blocks, options);
    b.likelihood = b.blocks.shownLikelihood();
    b.writeExportHeader();

    observedDataShown = NoPlotData == 0;
    MComp = b.data.composition;
    vitrinite = !b.data.vitrinite.isEmpty();
    ClosureMax = b.data.closureMax;
    iFTAGE = b.data.ages.size();
    iMTL = b.data.lengths.size();
    iAFTMean = MComp ? b.data.ageMeans.size() : 0;
    iMTLMean = MComp ? b.data.lengthMeans.size() : 0;
    FTSample = b.data.sampledAges.size();
    FTMSample = b.data.sampledLengths.size();
    HeSample1 = b.data.sampledGrainObserved.size();
    HeSample2 = b.data.sampledGrainPredicted.size();
    for (const predplot::GrainEntry& g : b.data.grains)
        SHeMineral << g.mineral;
    for (const predplot::SampledValue& v : b.data.sampledGrainObserved)
        SOHeMineral << v.mineral;
    for (const predplot::SampledValue& v : b.data.sampledGrainPredicted)
        SPHeMineral << v.mineral;

    setCanvasBackground(QBrush(Qt::white));
    Mylegend = new QwtLegend();
    Mylegend->setDefaultItemMode(QwtLegendData::Checkable);
    insertLegend(Mylegend, QwtPlot::BottomLegend);
    enableAxis(QwtPlot::yRight);
    enableAxis(QwtPlot::xTop);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());

    drawFissionTrack(b);
    if (!b.data.grains.isEmpty()) {
        drawSampledGrains(b);
        drawGrainFamilies(b);
    }
    setRanges(b);
    drawVitrinite(b);
    const bool exported = b.exportFile.commit(TmpPath + "/PlotData.txt");
    dataExport = b.exportFile.text();
    if (!exported)
        predplot::reportUnreadable(parent, TmpPath + "/PlotData.txt: the prediction data file cannot be written");
    finishFrame(b);
    if (hasNothingToDraw(b.data))
        sayNothingToPlot(this, m_keeper, d_mrk2);
}

ZOVEZ_plotPred::~ZOVEZ_plotPred() = default;

int ZOVEZ_plotPred::leastCanvasHeight()
{
    return predplot::leastCanvasForTitle("Elevation (m)");
}

void ZOVEZ_plotPred::Build::writeExportHeader()
{
    const QString heading = predsum::sectionHeading(blocks.model);
    QString values;
    QTextStream out(&values);
    // The expected and mode models have no posterior of their own: their
    // header carries the model's log-likelihood alone.
    if (blocks.model == predsum::Model::MaxLikelihood || blocks.model == predsum::Model::MaxPosterior)
        out << blocks.likelihood << " " << blocks.posterior;
    else
        out << likelihood;
    out.flush();
    exportFile.header(runName, heading, values);
}

bool ZOVEZ_plotPred::Build::oneSample() const
{
    return samplesInRun == 1;
}

void ZOVEZ_plotPred::attachCoded(QwtPlotCurve* curve, int code)
{
    curve->attach(this);
    Plotted << code;
}

void ZOVEZ_plotPred::attachCodedMarker(QwtPlotMarker* marker, int code)
{
    marker->attach(this);
    PlottedMrk << code;
}

int ZOVEZ_plotPred::codeOf(const QwtPlotItem* item) const
{
    const int n = items.indexOf(const_cast<QwtPlotItem*>(item));
    return n >= 0 && n < Plotted.size() ? Plotted.at(n) : 0;
}

bool ZOVEZ_plotPred::meanDone(int family) const
{
    const bool done[4] = {AMeanDone, ZMeanDone, KMeanDone, OMeanDone};
    return family >= 0 && family < 4 && done[family];
}

int ZOVEZ_plotPred::observedCurve(int family)
{
    const int curve[4] = {4, 6, 14, 16};
    return curve[family & 3];
}

int ZOVEZ_plotPred::predictedCurve(int family)
{
    return observedCurve(family) + 1;
}

int ZOVEZ_plotPred::lastGrain(int family) const
{
    const int last[4] = {NAHe, NZHe, NKHe, NOHe};
    return family >= 0 && family < 4 ? last[family] : -1;
}

int ZOVEZ_plotPred::lastGroup(int family) const
{
    const int last[4] = {NAHeM, NZHeM, NKHeM, NOHeM};
    return family >= 0 && family < 4 ? last[family] : -1;
}

// ---- Fission track ----------------------------------------------------------------

void ZOVEZ_plotPred::drawFissionTrack(Build& b)
{
    b.meanAgesPrepared = MComp && iAFTMean > 0;
    if (iFTAGE > 0) {
        drawAges(b);
        if (b.meanAgesPrepared)
            drawAgeMeans(b);
    }
    // Sampled fission-track ages, on the age axis.
    const Qt::PenStyle style = b.meanAgesPrepared ? Qt::DashLine : Qt::SolidLine;
    for (int i = 0; i < FTSample; ++i) {
        const predplot::SampledValue& v = b.data.sampledAges.at(i);
        double from, to;
        barEndsOf(v.mean, v.spread, true, &from, &to);
        QwtPlotCurve* c = m_keeper.keep(bar(from, v.elevation, to, v.elevation, pen(Qt::cyan, 1.5, style), nullptr,
                                            QwtPlot::xTop, QwtPlot::yLeft));
        if (i == 0 && !NoPlotData)
            b.titleFirstBar(c, "Sampled FTA Pred", QwtPlotCurve::LegendShowLine);
        d_crv3 << c;
        if (!NoPlotData)
            attachCoded(c, -11);
    }
    if (iMTL > 0)
        drawLengths(b);
    if (!MComp)
        drawKinetics(b);
}

void ZOVEZ_plotPred::drawAges(Build& b)
{
    const predplot::ProfileData& d = b.data;
    QVector<double> observed, predicted, oldest, elevation;
    for (const predplot::FtEntry& e : d.ages) {
        observed << e.observed;
        predicted << e.predicted;
        oldest << e.oldest;
        elevation << e.elevation;
    }
    d_crv1[0] = m_keeper.keep(pointsCurve("FT Age Obs", observed, elevation,
                                          symbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::black), kTick),
                                          QwtPlot::xTop, QwtPlot::yLeft));
    d_crv1[0]->setPen(pen(Qt::blue, 1));
    if (!NoPlotData)
        attachCoded(d_crv1[0], 1);

    b.exportFile.section("FT age", {"Depth", "FT Age Obs", "Obs Error", "FT Age Pred", "Pred Error", "Oldest Track",
                                    "Oldest Track Mean", "Oldest Track SD"});
    for (const predplot::FtEntry& e : d.ages) {
        // The summary gives no error of the predicted age: its column stays empty.
        b.exportFile.row({e.elevation, e.observed, e.error, e.predicted, PredictionExport::emptyCell(), e.oldest,
                          e.oldestMean, e.oldestSpread},
                         true);
        QwtPlotCurve* c = m_keeper.keep(bar(e.observed - 2 * e.error, e.elevation, e.observed + 2 * e.error, e.elevation,
                                            pen(Qt::blue, 1),
                                            barEnds(e.ignored, QBrush(Qt::blue), e.ignored ? QPen(Qt::lightGray)
                                                                                           : QPen(Qt::blue),
                                                    kTick, kStar),
                                            QwtPlot::xTop, QwtPlot::yLeft));
        d_crv9 << c;
        if (!NoPlotData)
            attachCoded(c, 1);
        d_crv9tc << m_keeper.keep(bar(e.oldestMean - 2 * e.oldestSpread, e.elevation,
                                      e.oldestMean + 2 * e.oldestSpread, e.elevation, pen(Qt::blue, 1),
                                      symbol(QwtSymbol::VLine, QBrush(Qt::blue), QPen(Qt::blue), kTick),
                                      QwtPlot::xTop, QwtPlot::yLeft));
    }

    const bool dots = b.oneSample() || MComp;
    QwtPlotCurve* pred = m_keeper.keep(predplot::lineCurve("FT Age Pred", predicted, elevation,
                                                           dots ? pen(Qt::blue, 5.5) : pen(Qt::blue, 1.5, Qt::DashLine),
                                                           QwtPlot::xTop, QwtPlot::yLeft));
    if (dots)
        pred->setStyle(QwtPlotCurve::NoCurve);
    if (NoPlotData || dots)
        pred->setSymbol(symbol(QwtSymbol::Ellipse, QBrush(Qt::cyan), QPen(Qt::cyan), QSize(10, 10)));
    pred->setLegendAttribute(QwtPlotCurve::LegendShowLine, !NoPlotData);
    pred->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, pred->symbol() != nullptr);
    d_crv1[1] = pred;
    attachCoded(pred, -1);

    QwtPlotCurve* old = m_keeper.keep(pointsCurve("FT Oldest Track", oldest, elevation,
                                                  symbol(QwtSymbol::Ellipse, QBrush(Qt::lightGray), QPen(Qt::blue), kTick),
                                                  QwtPlot::xTop, QwtPlot::yLeft));
    old->setPen(pen(Qt::blue, 1));
    old->setStyle(dots ? QwtPlotCurve::NoCurve : QwtPlotCurve::Lines);
    old->setItemAttribute(QwtPlotItem::Legend, false);
    d_crvtc[0] = old;
    attachCoded(old, 4);
    old->setVisible(false);
}

void ZOVEZ_plotPred::drawAgeMeans(Build& b)
{
    const bool one = b.oneSample();
    QVector<double> observed, predicted, oldest, elevation;
    for (const predplot::MeanEntry& m : b.data.ageMeans) {
        observed << m.observed;
        predicted << m.predicted;
        oldest << m.oldest;
        elevation << m.elevation;
        const QPen lightOutline(Qt::lightGray);
        d_crv9M << m_keeper.keep(bar(m.observed - 2 * m.observedSpread, m.elevation, m.observed + 2 * m.observedSpread,
                                     m.elevation, pen(Qt::blue, 1),
                                     barEnds(m.ignored, QBrush(Qt::blue), m.ignored ? lightOutline : QPen(Qt::blue),
                                             kTallTick, kStar),
                                     QwtPlot::xTop, QwtPlot::yLeft));
        d_crv9Mtc << m_keeper.keep(bar(m.oldest - 2 * m.oldestSpread, m.elevation, m.oldest + 2 * m.oldestSpread,
                                       m.elevation, pen(Qt::blue, 1),
                                       barEnds(m.ignored, QBrush(Qt::blue), m.ignored ? lightOutline : QPen(Qt::blue),
                                               kTallTick, kBigStar),
                                       QwtPlot::xTop, QwtPlot::yLeft));
        d_crv9MP << m_keeper.keep(bar(m.predicted - 2 * m.predictedSpread, m.elevation,
                                      m.predicted + 2 * m.predictedSpread, m.elevation,
                                      pen(Qt::cyan, one ? 5.5 : 1.5, Qt::DashLine),
                                      barEnds(m.ignored, QBrush(Qt::cyan), m.ignored ? lightOutline : QPen(Qt::cyan),
                                              kTallTick, kStar),
                                      QwtPlot::xTop, QwtPlot::yLeft));
    }
    d_crv1M[0] = m_keeper.keep(pointsCurve("FT Mean Age Obs", observed, elevation,
                                           symbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::black), kTick),
                                           QwtPlot::xTop, QwtPlot::yLeft));
    d_crv1M[2] = m_keeper.keep(pointsCurve("FT Mean Oldest track", oldest, elevation,
                                           symbol(QwtSymbol::Ellipse, QBrush(Qt::lightGray), QPen(Qt::blue), kTick),
                                           QwtPlot::xTop, QwtPlot::yLeft));
    d_crv1M[2]->setStyle(QwtPlotCurve::Lines);
    QwtPlotCurve* pred = m_keeper.keep(predplot::lineCurve("FT Mean Age Pred", predicted, elevation,
                                                           one ? pen(Qt::cyan, 5.5) : pen(Qt::cyan, 1.5, Qt::DashLine),
                                                           QwtPlot::xTop, QwtPlot::yLeft));
    if (one) {
        pred->setStyle(QwtPlotCurve::NoCurve);
        pred->setSymbol(symbol(QwtSymbol::Ellipse, QBrush(Qt::cyan), QPen(Qt::cyan), QSize(10, 10)));
        pred->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    }
    d_crv1MP[0] = pred;
}

void ZOVEZ_plotPred::drawLengths(Build& b)
{
    const predplot::ProfileData& d = b.data;
    const bool dots = b.oneSample() || MComp;
    QVector<double> observed, predicted, elevation;
    for (const predplot::LengthEntry& e : d.lengths) {
        observed << e.observed;
        predicted << e.predicted;
        elevation << e.elevation;
    }
    d_crv1[2] = m_keeper.keep(pointsCurve(d.projected ? "MTL Proj" : "MTL Obs", observed, elevation,
                                          symbol(QwtSymbol::Diamond, QBrush(Qt::red), QPen(Qt::black), kTick),
                                          QwtPlot::xBottom, QwtPlot::yLeft));
    d_crv1[2]->setPen(pen(Qt::red, 1));
    if (!NoPlotData)
        attachCoded(d_crv1[2], 3);

    b.exportFile.section("FT MTL", {"Depth", "FT MTL Obs", "Obs Error", "FT MTL Pred", "Pred Error"});
    const Qt::PenStyle style = b.meanAgesPrepared ? Qt::DashLine : Qt::SolidLine;
    for (const predplot::LengthEntry& e : d.lengths) {
        b.exportFile.row({e.elevation, e.observed, e.error, e.predicted});
        double from, to;
        barEndsOf(e.observed, e.error, true, &from, &to);
        QwtPlotCurve* c = m_keeper.keep(
            bar(from, e.elevation, to, e.elevation, pen(Qt::red, 1.0, style),
                barEnds(e.ignored, QBrush(Qt::red), e.ignored ? QPen(Qt::lightGray) : QPen(Qt::red), kTallTick, kStar),
                QwtPlot::xBottom, QwtPlot::yLeft));
        d_crv9a << c;
        if (!NoPlotData)
            attachCoded(c, 3);
    }

    QwtPlotCurve* pred = m_keeper.keep(predplot::lineCurve("MTL Pred", predicted, elevation,
                                                           dots ? pen(Qt::red, 5.5) : pen(Qt::red, 1.5, Qt::DotLine),
                                                           QwtPlot::xBottom, QwtPlot::yLeft));
    if (dots && !NoPlotData)
        pred->setStyle(QwtPlotCurve::NoCurve);
    if (NoPlotData || dots)
        pred->setSymbol(symbol(QwtSymbol::Diamond, QBrush(Qt::magenta), QPen(Qt::magenta), QSize(10, 10)));
    pred->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, pred->symbol() != nullptr);
    d_crv1[3] = pred;
    attachCoded(pred, -3);

    if (MComp && !d.lengthMeans.isEmpty()) {
        const bool one = b.oneSample();
        QVector<double> mObserved, mPredicted, mElevation;
        for (const predplot::MeanEntry& m : d.lengthMeans) {
            mObserved << m.observed;
            mPredicted << m.predicted;
            mElevation << m.elevation;
            double from, to;
            barEndsOf(m.observed, m.observedSpread, true, &from, &to);
            d_crv9aM << m_keeper.keep(bar(from, m.elevation, to, m.elevation, pen(Qt::red, 1.0, Qt::DashLine),
                                          barEnds(m.ignored, QBrush(Qt::red),
                                                  m.ignored ? QPen(Qt::lightGray) : QPen(Qt::red), kTallTick, kStar),
                                          QwtPlot::xBottom, QwtPlot::yLeft));
            barEndsOf(m.predicted, m.predictedSpread, true, &from, &to);
            d_crv9aMP << m_keeper.keep(bar(from, m.elevation, to, m.elevation, pen(Qt::magenta, 1.0, Qt::DashLine),
                                           barEnds(m.ignored, QBrush(Qt::magenta), QPen(Qt::magenta), kTallTick, kStar),
                                           QwtPlot::xBottom, QwtPlot::yLeft));
        }
        d_crv1M[1] = m_keeper.keep(pointsCurve(
            "FT Mean MTL Obs", mObserved, mElevation,
            one ? symbol(QwtSymbol::Ellipse, QBrush(Qt::red), QPen(Qt::red), QSize(10, 10))
                : symbol(QwtSymbol::Diamond, QBrush(Qt::red), QPen(Qt::black), kTick),
            QwtPlot::xBottom, QwtPlot::yLeft));
        d_crv1M[1]->setPen(pen(Qt::red, one ? 5.5 : 1.5));
        QwtPlotCurve* mpred = m_keeper.keep(
            predplot::lineCurve("FT Mean MTL Pred", mPredicted, mElevation,
                                one ? pen(Qt::magenta, 5.5) : pen(Qt::magenta, 1.5, Qt::DashLine), QwtPlot::xBottom,
                                QwtPlot::yLeft));
        if (one) {
            mpred->setStyle(QwtPlotCurve::NoCurve);
            mpred->setSymbol(symbol(QwtSymbol::Ellipse, QBrush(Qt::magenta), QPen(Qt::red), QSize(10, 10)));
            mpred->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        }
        d_crv1MP[1] = mpred;
    }

    for (int i = 0; i < d.sampledLengths.size(); ++i) {
        const predplot::SampledValue& v = d.sampledLengths.at(i);
        double from, to;
        barEndsOf(v.mean, v.spread, true, &from, &to);
        QwtPlotCurve* c = m_keeper.keep(
            bar(from, v.elevation, to, v.elevation, pen(Qt::magenta, 1.5), nullptr, QwtPlot::xBottom, QwtPlot::yLeft));
        if (i == 0 && !NoPlotData)
            b.titleFirstBar(c, "Sampled MTL Pred.", QwtPlotCurve::LegendShowLine);
        d_crv4 << c;
        if (!NoPlotData)
            attachCoded(c, -31);
    }
}

void ZOVEZ_plotPred::drawKinetics(Build& b)
{
    const predplot::ProfileData& d = b.data;
    QVector<double> observed, predicted, elevation;
    for (const predplot::FtEntry& e : d.ages) {
        observed << e.kineticObserved;
        predicted << e.kineticPredicted;
        elevation << e.elevation;
        double from, to;
        barEndsOf(e.kineticObserved, e.kineticError, true, &from, &to);
        QwtPlotCurve* c = m_keeper.keep(bar(from, e.elevation, to, e.elevation, pen(Qt::yellow, 1.0),
                                            symbol(QwtSymbol::VLine, QBrush(Qt::yellow), QPen(Qt::yellow), kTick),
                                            QwtPlot::xBottom, QwtPlot::yLeft));
        d_crv8 << c;
        if (!NoPlotData)
            attachCoded(c, 2);
    }
    const int sampled = d.sampledKinetics.size();
    if (sampled > 0) {
        b.exportFile.section("FT Kin Parameter", {"Depth", "FT Kin Obs", "Obs Error", "FT Kin Pred", "Pred Error"});
        d_crv1[8] = m_keeper.keep(pointsCurve("Kin In", observed, elevation,
                                              symbol(QwtSymbol::Rect, QBrush(Qt::yellow), QPen(Qt::black), QSize(10, 10)),
                                              QwtPlot::xBottom, QwtPlot::yLeft));
        d_crv1[8]->setPen(pen(Qt::yellow, 1));
        attachCoded(d_crv1[8], 2);
    }
    for (int i = 0; i < d.ages.size(); ++i) {
        const predplot::FtEntry& e = d.ages.at(i);
        const predplot::SampledValue s = i < sampled ? d.sampledKinetics.at(i) : predplot::SampledValue();
        b.exportFile.row({e.elevation, e.kineticObserved, e.kineticError, s.mean, s.spread});
    }
    if (sampled == 0 || d.positiveSampledKinetics == 0)
        return;
    const bool dots = b.oneSample() && !NoPlotData;
    QwtPlotCurve* pred = m_keeper.keep(predplot::lineCurve("Kin Pred", predicted, elevation,
                                                           pen(predplot::namedColour("yellow"), 1.5, Qt::DotLine),
                                                           QwtPlot::xBottom, QwtPlot::yLeft));
    if (dots) {
        pred->setStyle(QwtPlotCurve::NoCurve);
        pred->setSymbol(symbol(QwtSymbol::XCross, QBrush(Qt::black), QPen(Qt::black), kTick));
        pred->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    }
    d_crv1[9] = pred;
    if (!NoPlotData)
        attachCoded(pred, -2);
    const QColor dark = predplot::namedColour("yellow", 150);
    for (int i = 0; i < sampled; ++i) {
        const predplot::SampledValue& v = d.sampledKinetics.at(i);
        double from, to;
        barEndsOf(v.mean, v.spread, true, &from, &to);
        QwtPlotCurve* c = m_keeper.keep(bar(from, v.elevation, to, v.elevation, pen(dark, 2.5),
                                            symbol(QwtSymbol::VLine, QBrush(dark), QPen(dark), kTick),
                                            QwtPlot::xBottom, QwtPlot::yLeft));
        if (i == 0) {
            c->setTitle("Kin Sampled");
            c->setItemAttribute(QwtPlotItem::Legend, !NoPlotData);
        }
        d_crv7 << c;
        if (!NoPlotData)
            attachCoded(c, -2);
    }
}

void ZOVEZ_plotPred::Build::titleFirstBar(QwtPlotCurve* curve, const QString& title,
                                          QwtPlotCurve::LegendAttribute shown)
{
    curve->setTitle(title);
    curve->setItemAttribute(QwtPlotItem::Legend, true);
    curve->setLegendAttribute(shown, true);
    curve->setLegendIconSize(QSize(12, 12));
}

// ---- Ranges, vitrinite, frame -------------------------------------------------------

void ZOVEZ_plotPred::setRanges(Build& b)
{
    predplot::ProfileData& d = b.data;
    const int ages = d.grains.size() + iFTAGE;
    double xmin = d.xmin, xmax = d.xmax;
    const float spread = float(xmax - xmin);
    if (xmin == 0)
        xmin = -xmax / 10;
    if (spread == 0) {
        xmax += 1;
        xmin -= 1;
    }
    if (vitrinite && ages > 0)
        xmin *= xmin < 0 ? 1.05 : 0.95;
    const float fmin = xmin < 0 ? 1.05f : 0.95f;
    const float fmax = xmax > 0 ? 1.05f : 0.95f;
    b.v0 = fmin * xmin;
    b.v1 = fmax * xmax;
    b.depths = !(xmin >= 0 || xmax >= 0);
    if (iMTL == 0) {
        d.y2min = 0;
        d.y2max = 1;
    }
    if (d.y1min < 0)
        d.y1min = 0;
    if (ages > 0) {
        setAxisScale(QwtPlot::xTop, 0.95 * d.y1min, 1.05 * d.y1max);
        setAxisScale(QwtPlot::xBottom, 0.95 * d.y1min, 1.05 * d.y1max);
    }
    if (iMTL > 0)
        setAxisScale(QwtPlot::xBottom, 0.95 * d.y2min, 1.05 * d.y2max);
    else if (!d.sampledKinetics.isEmpty() && !MComp)
        setAxisScale(QwtPlot::xBottom, 0, 4);
    ClosureMax = std::max(1.05 * ClosureMax, 1.05 * d.y1max);
    Ymax = 1.05 * d.y1max;
    ClosureMin = Ymin = 0.95 * d.y1min;
    // The vitrinite value scale stands just below the profile; room is made
    // for it when it is drawn (drawVitrinite).
    setAxisScale(QwtPlot::yLeft, b.v0, b.v1);
    setAxisScale(QwtPlot::yRight, b.v0, b.v1);
}

void ZOVEZ_plotPred::drawVitrinite(Build& b)
{
    if (!vitrinite)
        return;
    predplot::ProfileData& d = b.data;
    const int ages = d.grains.size() + iFTAGE;
    const QColor gold("gold"), orange("orange");
    b.exportFile.section("Vitrinite", {"Depth", "VR Obs", "Obs Error", "VR Pred", "Error Scaling"});
    d.vrMax *= 1.05;
    d.vrMin *= 0.95;
    // Without track lengths the bottom axis is the vitrinite axis itself;
    // with them the values are mapped onto the length axis and read through
    // the value scale.
    double b0 = 0.95 * d.y2min, b1 = 1.05 * d.y2max;
    if (iMTL == 0) {
        d.y2min = b0 = d.vrMin;
        d.y2max = b1 = d.vrMax;
        setAxisScale(QwtPlot::xBottom, d.y2min, d.y2max);
    }
    // Without ages the top axis reads the vitrinite values as well.
    if (ages == 0) {
        d.y1min = d.vrMin;
        d.y1max = d.vrMax;
        setAxisScale(QwtPlot::xTop, b0, b1);
    }
    const double span = d.vrMax - d.vrMin;
    auto S = [&](double v) { return span != 0 ? b0 + (b1 - b0) * (v - d.vrMin) / span : v; };
    const bool single = d.vitrinite.size() == 1;
    if (single)
        d.vitrinite[0].elevation *= 0.95;

    QVector<double> predicted, observed, elevation;
    for (const predplot::VitriniteEntry& vr : d.vitrinite) {
        predicted << S(vr.predicted);
        observed << S(vr.observed);
        elevation << vr.elevation;
    }
    QwtPlotCurve* pred = m_keeper.keep(
        predplot::lineCurve("VR Pred", predicted, elevation, pen(gold, 1.5), QwtPlot::xBottom, QwtPlot::yLeft));
    if (b.oneSample() || single || NoPlotData) {
        pred->setSymbol(symbol(QwtSymbol::Diamond, QBrush(Qt::black), QPen(gold), kTick));
        pred->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
        if (!NoPlotData)
            pred->setStyle(QwtPlotCurve::NoCurve);
    }
    d_crv1[10] = pred;
    attachCoded(pred, -9);

    for (const predplot::VitriniteEntry& vr : d.vitrinite) {
        b.exportFile.row({vr.elevation, vr.observed, vr.error, vr.predicted, vr.scale});
        QwtPlotCurve* c = m_keeper.keep(bar(S(vr.observed - 2 * vr.error), vr.elevation, S(vr.observed + 2 * vr.error),
                                            vr.elevation, pen(orange, 1),
                                            barEnds(vr.ignored, QBrush(Qt::black), QPen(orange), kTick, kBigStar),
                                            QwtPlot::xBottom, QwtPlot::yLeft));
        d_crv11 << c;
        if (!NoPlotData)
            attachCoded(c, 9);
    }
    QwtPlotCurve* obs = m_keeper.keep(pointsCurve("VR Obs", observed, elevation,
                                                  symbol(QwtSymbol::Star2, QBrush(Qt::black), QPen(orange), kTick),
                                                  QwtPlot::xBottom, QwtPlot::yLeft));
    obs->setPen(pen(Qt::black, 1.5));
    d_crv1[11] = obs;
    if (!NoPlotData)
        attachCoded(obs, 9);

    if (ages == 0 || iMTL == 0)
        return;
    // The value scale, in a band of its own below the profile: six ticks
    // reading the vitrinite value at their place on the length axis, labelled
    // above the base line. The band is sized in pixels from the labels' font
    // for the least canvas (it only grows with a taller one), so the labels
    // never run into the profile's points or off the canvas, whatever the
    // elevations' span; the end labels stand inside their ticks.
    const QFont font(MyFontName, 12, QFont::Bold);
    const VitriniteBand band{QFontMetrics(font).height()};
    const double perPixel = (b.v1 - b.v0) / (leastCanvasHeight() - band.height());
    const double base = b.v0 - (2 * VitriniteBand::kGap + band.label) * perPixel;
    for (int i = 0; i < 6; ++i) {
        const double x = b0 + (b1 - b0) * i / 5;
        d_crv12[i] = m_keeper.keep(bar(x, base - VitriniteBand::kTick * perPixel, x, base, pen(orange, 1), nullptr,
                                       QwtPlot::xBottom, QwtPlot::yLeft));
        attachCoded(d_crv12[i], 91);
        const Qt::Alignment side = i == 0 ? Qt::AlignRight : i == 5 ? Qt::AlignLeft : Qt::AlignHCenter;
        d_mrk12[i] = m_keeper.keep(
            predplot::textLabel(nullptr, QString::number((x - b0) * (d.vrMax - d.vrMin) / (b1 - b0) + d.vrMin, 'f', 2),
                                font, orange, side | Qt::AlignTop, x, base));
        attachCodedMarker(d_mrk12[i], 91);
    }
    d_crv12[6] = m_keeper.keep(bar(b0, base, b1, base, pen(orange, 1), nullptr, QwtPlot::xBottom, QwtPlot::yLeft));
    attachCoded(d_crv12[6], 91);
    b.v0 -= band.height() * perPixel;
    setAxisScale(QwtPlot::yLeft, b.v0, b.v1);
    setAxisScale(QwtPlot::yRight, b.v0, b.v1);
}

void ZOVEZ_plotPred::finishFrame(Build& b)
{
    const QString likelihoodText = "LL= " + plotdiff::likelihoodText(b.likelihood);
    d_mrk2 = m_keeper.keep(predplot::textLabel(NoPlotData ? nullptr : this, likelihoodText,
                                               QFont(MyFontName, 12, QFont::Bold), Qt::black,
                                               Qt::AlignRight | Qt::AlignBottom, 0, b.v1));
    // The likelihood hangs at the left end of the bottom axis, whatever that
    // axis shows, in a band of its own above the highest sample, so that it
    // covers none of the points drawn at either age axis. The band is added
    // to the least canvas, where the value scale below was sized.
    int leastCanvas = leastCanvasHeight();
    if (!NoPlotData) {
        const int band = predplot::rowsHeight({d_mrk2});
        leastCanvas += band;
        b.v1 = predplot::topAboveBand(b.v0, b.v1, band, leastCanvas);
        setAxisScale(QwtPlot::yLeft, b.v0, b.v1);
        setAxisScale(QwtPlot::yRight, b.v0, b.v1);
    }
    canvas()->setMinimumHeight(leastCanvas);
    updateAxes();
    predplot::hangRows({d_mrk2}, axisScaleDiv(QwtPlot::xBottom).lowerBound(), b.v0, b.v1, leastCanvas);

    const QString elevationTitle = b.depths ? "Depth (m)" : "Elevation (m)";
    setAxisTitle(QwtPlot::yLeft, plottt::titled(elevationTitle));
    setAxisTitle(QwtPlot::yRight, plottt::titled(elevationTitle));
    const bool ages = !b.data.grains.isEmpty() || iFTAGE > 0;
    setAxisTitle(QwtPlot::xTop, plottt::titled(ages ? "Age (Ma)" : "VR (%)"));
    QString bottom = "Age (Ma)";
    if (iMTL > 0)
        bottom = "MTL microns";
    else if (vitrinite)
        bottom = "VR (%)";
    else if (!b.data.sampledKinetics.isEmpty() && !MComp)
        bottom = "Kinetic parameter";
    setAxisTitle(QwtPlot::xBottom, plottt::titled(bottom));
    setTitle(plottt::titled(b.titlePrefix + " " + (NoPlotData ? QString() : likelihoodText)));

    setAutoReplot(b.doReplot);
    connect(Mylegend, SIGNAL(checked(const QVariant&, bool, int)), this, SLOT(showItem(const QVariant&, bool)));
    replot();
    items = itemList(QwtPlotItem::Rtti_PlotCurve);
    itemsMarker = itemList(QwtPlotItem::Rtti_PlotMarker);
    for (int n = 0; n < items.size(); ++n) {
        const int code = n < Plotted.size() ? Plotted.at(n) : 0;
        items.at(n)->setVisible(!(code == 4 || code == 50 || code == 60));
    }
    setAutoReplot(true);
    replot();

    QVector<plottt::AxisLine> lines;
    for (int axis : {QwtPlot::yLeft, QwtPlot::xTop, QwtPlot::xBottom}) {
        const QwtScaleDiv& div = axisScaleDiv(axis);
        const int id = axis == QwtPlot::yLeft ? 2 : axis == QwtPlot::xTop ? 1 : 0;
        lines.append({id, div.lowerBound(), div.upperBound(), plottt::majorStep(this, axis)});
    }
    plottt::writeAxisFile(MyPath + "/Axis.txt", lines);
}

// ---- Legend -------------------------------------------------------------------------

void ZOVEZ_plotPred::showItem(const QVariant& itemInfo, bool on)
{
    const bool saved = autoReplot();
    setAutoReplot(false);
    QwtPlotItem* clicked = infoToItem(itemInfo);
    if (clicked)
        clicked->setVisible(on);
    int p = -1;
    for (int n = 0; n < items.size(); ++n) {
        QwtPlotItem* item = items.at(n);
        if (item == clicked)
            p = n;
        if (!item->testItemAttribute(QwtPlotItem::Legend))
            continue;
        auto* label = qobject_cast<QwtLegendLabel*>(Mylegend->legendWidget(itemToInfo(item)));
        if (!label)
            continue;
        const bool blocked = label->blockSignals(true);
        label->setChecked(item == clicked);
        label->blockSignals(blocked);
    }
    if (p >= 0 && p < Plotted.size())
        for (int n = 0; n < items.size() && n < Plotted.size(); ++n)
            if (n != p && Plotted.at(n) == Plotted.at(p))
                items.at(n)->setVisible(on);
    syncMeanBars();
    if (vitrinite) {
        const bool predHidden = d_crv1[10] && !d_crv1[10]->isVisible();
        const bool obsHidden = NoPlotData || (d_crv1[11] && !d_crv1[11]->isVisible());
        const int code = p >= 0 && p < Plotted.size() ? Plotted.at(p) : 0;
        if (predHidden && obsHidden)
            setVitriniteScaleVisible(false);
        else if (code == 9 || code == -9)
            setVitriniteScaleVisible(true);
    }
    if (iMTL > 0 && d_crv1[2] && d_crv1[3]) {
        const bool shown = (d_crv1[2]->plot() && d_crv1[2]->isVisible()) || d_crv1[3]->isVisible();
        enableAxis(QwtPlot::xBottom, shown);
    }
    setAutoReplot(saved);
    replot();
}

void ZOVEZ_plotPred::syncMeanBars()
{
    auto follow = [](const QVector<QwtPlotCurve*>& bars, const QwtPlotCurve* curve) {
        if (!curve)
            return;
        for (QwtPlotCurve* c : bars)
            if (c)
                c->setVisible(curve->isVisible());
    };
    if (AFTMeanVisible) {
        follow(d_crv9M, d_crv1M[0]);
        follow(d_crv9MP, d_crv1MP[0]);
    }
    if (MTLMeanVisible) {
        follow(d_crv9aM, d_crv1M[1]);
        follow(d_crv9aMP, d_crv1MP[1]);
    }
    const bool visible[4] = {AMeanVisible, ZMeanVisible, KMeanVisible, OMeanVisible};
    for (int f = 0; f < 4; ++f)
        if (visible[f]) {
            follow(d_crvSD[f], d_crvM[f]);
            follow(d_crvSDP[f], d_crvMP[f]);
        }
}

void ZOVEZ_plotPred::setVitriniteScaleVisible(bool on)
{
    for (QwtPlotMarker* m : d_mrk12)
        if (m)
            m->setVisible(on);
    for (int n = 0; n < items.size() && n < Plotted.size(); ++n)
        if (Plotted.at(n) == 91)
            items.at(n)->setVisible(on);
}
