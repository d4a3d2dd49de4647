#include "zovez_plotpredosl.h"
#include "text_file_bytes.h"

#include "zovez_plotdiff_text.h"
#include "zovez_plotpred_summary.h"

#include "shell_globals.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <QFile>
#include <QMap>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

using plottt::integer;
using plottt::number;
using plottt::word;
using predplot::bar;
using predplot::symbol;

namespace predplot {

const LuminescenceSample* LuminescenceSummary::sample(int number) const
{
    for (const LuminescenceSample& s : samples)
        if (s.sample == number)
            return &s;
    return nullptr;
}

double LuminescenceSample::predictionOf(int a) const
{
    if (!hasModel())
        return predicted;
    return a >= 0 && a < modelPredictions.size() ? modelPredictions[a] : qQNaN();
}

int luminescenceOrdinal(int single)
{
    if (single == -1)
        return 1;
    if (single == 0)
        return 2;
    return single >= 99 ? 4 : 3; // as the title names the model
}

namespace {

constexpr int kMaxSeries = 100000;
constexpr int kObservationFields = 4; // the kinetic parameters' line holds more

// Why the reading stopped short: a line too long to read, or else the end
// of the file, told as `what`, on the line after the last one read.
QString stopMessage(const plottt::LineReader& in, const QString& path, const QString& what)
{
    const QString longLine = in.problemIn(path);
    return longLine.isEmpty() ? QString("%1, line %2: %3").arg(path).arg(in.lineNumber() + 1).arg(what) : longLine;
}

bool readLine(plottt::LineReader& in, QStringList& words, const QString& path, const QString& what, QString* error)
{
    if (in.nextWords(words))
        return true;
    *error = stopMessage(in, path, "the file ends where " + what + " was expected");
    return false;
}

// A "MEAN" line, then one line per analysis with its observation and the
// mean and spread of the sample's prediction (summaries of earlier runs hold
// the first analysis' line only), then a line of the kinetic parameters.
bool readMean(plottt::LineReader& in, const QStringList& head, const QString& path, LuminescenceSummary* out,
              QString* error)
{
    LuminescenceSample s;
    s.sample = integer(head, 1);
    s.analyses = integer(head, 2);
    s.elevation = number(head, 3);
    s.likelihood = number(head, 4);
    QStringList words;
    if (!readLine(in, words, path, "the observed and predicted luminescence", error))
        return false;
    s.observed = number(words, 0);
    s.observedError = number(words, 1);
    s.predicted = number(words, 2);
    s.predictedError = number(words, 3);
    do {
        s.observations << number(words, 0);
        s.observationErrors << number(words, 1);
        if (!readLine(in, words, path, "the line of the kinetic parameters", error))
            return false;
    } while (words.size() == kObservationFields && s.observations.size() < s.analyses);
    out->likelihoodSum += s.likelihood;
    out->samples << s;
    return true;
}

bool readSeries(plottt::LineReader& in, int points, const QString& path, LuminescenceSeries* out, QString* error)
{
    if (points < 0 || points > kMaxSeries) {
        *error = QString("%1, line %2: a series of %3 points").arg(path).arg(in.lineNumber()).arg(points);
        return false;
    }
    for (int k = 0; k < points; ++k) {
        QString line;
        if (!in.next(line)) {
            *error = stopMessage(in, path, "the file ends within a luminescence series");
            return false;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        out->time << number(fields, 0);
        out->level << number(fields, 1);
    }
    return true;
}

// The model's own numbers come from its series: each ends at the present,
// where its level is the analysis's prediction.
void attachModel(LuminescenceSample* s, const QVector<LuminescenceSeries>& series)
{
    s->model = series;
    s->modelPredictions.fill(qQNaN(), s->observations.size());
    s->modelLikelihood = 0;
    for (const LuminescenceSeries& one : series) {
        const int a = one.analysis - 1;
        if (a < 0 || a >= s->observations.size() || one.level.isEmpty())
            continue;
        const double prediction = one.level.last();
        s->modelPredictions[a] = prediction;
        const double z = (s->observations[a] - prediction) / s->observationErrors[a];
        s->modelLikelihood -= z * z;
    }
}

} // namespace

bool readLuminescence(const QString& path, int sample, int ordinal, LuminescenceSummary* out, QString* error)
{
    *out = LuminescenceSummary();
    QFile file(path);
    if (!file.exists()) {
        *error = path + ": the luminescence summary does not exist: the run had no luminescence data";
        return false;
    }
    QString why;
    if (!openRunOutputForReading(&file, &why)) {
        *error = path + ": the luminescence summary cannot be read: " + why;
        return false;
    }
    plottt::LineReader in(&file);
    QStringList words;
    // Per sample: its evaluations so far (the first analysis' series count
    // them) and the series of the chosen one.
    QMap<int, int> evaluations;
    QMap<int, QVector<LuminescenceSeries>> chosen;
    while (in.nextWords(words)) {
        const QString first = word(words, 0);
        if (first == "MEAN" && !readMean(in, words, path, out, error))
            return false;
        if (first != "Sample")
            continue;
        const int number = integer(words, 1), analysis = integer(words, 3);
        if (analysis == 1)
            ++evaluations[number];
        if (ordinal <= 0 || evaluations.value(number) != ordinal)
            continue; // its lines are passed over as lines of no meaning here
        LuminescenceSeries series;
        series.analysis = analysis;
        if (!readSeries(in, integer(words, 4) + 1, path, &series, error))
            return false;
        chosen[number] << series;
    }
    if (!in.problem().isEmpty()) {
        *error = in.problemIn(path);
        return false;
    }
    if (out->samples.isEmpty()) {
        *error = path + ": the luminescence summary holds no sample's results (no \"MEAN\" line)";
        return false;
    }
    double modelSum = 0;
    bool anyModel = false;
    for (LuminescenceSample& s : out->samples) {
        attachModel(&s, chosen.value(s.sample));
        if (s.hasModel()) {
            modelSum += s.modelLikelihood;
            anyModel = true;
        }
    }
    if (anyModel)
        out->likelihoodSum = modelSum;
    const QVector<LuminescenceSeries> shown = chosen.value(sample);
    if (!shown.isEmpty()) {
        out->time = shown.first().time;
        out->level = shown.first().level;
    }
    return true;
}

} // namespace predplot

namespace {

QString modelName(int single)
{
    if (single < -1)
        return QString();
    return predsum::titleWord(single);
}

void setLuminescenceFonts(QwtPlot* plot, const QString& left, const QString& bottom, const QString& title)
{
    for (int axis : {QwtPlot::yLeft, QwtPlot::xBottom, QwtPlot::xTop})
        plot->setAxisFont(axis, plottt::plotFont());
    plot->setAxisTitle(QwtPlot::yLeft, plottt::titled(left));
    plot->setAxisTitle(QwtPlot::xBottom, plottt::titled(bottom));
    plot->setTitle(plottt::titled(title));
}

void insertLuminescenceLegend(QwtPlot* plot)
{
    plot->setCanvasBackground(QBrush(Qt::white));
    auto* legend = new QwtLegend();
    legend->setFont(QFont(MyFontName, 10, QFont::Bold));
    plot->insertLegend(legend, QwtPlot::BottomLegend);
}

QwtPlotMarker* likelihoodLabel(QwtPlot* plot, double sum, const QString& family)
{
    plot->updateAxes(); // the scales just set
    const QwtScaleDiv& x = plot->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& y = plot->axisScaleDiv(QwtPlot::yLeft);
    return predplot::textLabel(plot, "LL= " + plotdiff::likelihoodText(sum), QFont(family, 12, QFont::Bold),
                               Qt::black, Qt::AlignRight | Qt::AlignBottom, x.lowerBound() + 0.02 * x.range(),
                               y.lowerBound() + 0.95 * y.range());
}

void finishLuminescence(QwtPlot* plot, bool doReplot)
{
    plot->setAutoReplot(doReplot);
    plot->replot();
    plot->setAutoReplot(true);
    const QwtScaleDiv& x = plot->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& y = plot->axisScaleDiv(QwtPlot::yLeft);
    plottt::writeAxisFile(MyPath + "/Axis.txt",
                          {{0, x.lowerBound(), x.upperBound(), plottt::majorStep(plot, QwtPlot::xBottom)},
                           {2, y.lowerBound(), y.upperBound(), plottt::majorStep(plot, QwtPlot::yLeft)}});
}

bool readOrReport(QwtPlot* plot, QWidget* parent, int sample, int ordinal, const QString& title,
                  predplot::LuminescenceSummary* summary, bool doReplot)
{
    QString error;
    if (predplot::readLuminescence(MyPath + "/OSLSummary.txt", sample, ordinal, summary, &error))
        return true;
    predplot::leaveEmpty(plot, parent, title, error, doReplot);
    return false;
}

} // namespace

ZOVEZ_plotPredvObsOSL::ZOVEZ_plotPredvObsOSL(QWidget* parent, QString filename, int Single, int Sample)
    : LuminescencePlot(parent)
{
    const bool doReplot = autoReplot();
    setAutoReplot(false);
    predplot::LuminescenceSummary summary;
    const QString plainTitle = filename + " : " + modelName(Single);
    if (!readOrReport(this, parent, Sample, predplot::luminescenceOrdinal(Single), plainTitle, &summary, doReplot))
        return;
    // Opened for all samples (Sample names none): the first sample of the file.
    const predplot::LuminescenceSample* shown = summary.sample(Sample);
    if (!shown) {
        shown = &summary.samples.first();
        readOrReport(this, parent, shown->sample, predplot::luminescenceOrdinal(Single), plainTitle, &summary,
                     doReplot);
        shown = &summary.samples.first();
    }
    if (summary.time.isEmpty()) {
        predplot::leaveEmpty(this, parent, plainTitle,
                             MyPath + "/OSLSummary.txt: the summary holds no luminescence series of this model for "
                                      "sample " + QString::number(shown->sample),
                             doReplot);
        return;
    }
    const QString title = filename + " : " + QString::number(shown->elevation, 'g', 6) + " m " + modelName(Single);
    insertLuminescenceLegend(this);

    double tmin = 1e10, tmax = -1e10, lmin = 1e10, lmax = -1e10;
    for (const predplot::LuminescenceSeries& one : shown->model)
        for (int k = 0; k < one.time.size(); ++k) {
            tmin = std::min(tmin, one.time.at(k));
            tmax = std::max(tmax, one.time.at(k));
            lmin = std::min(lmin, one.level.at(k));
            lmax = std::max(lmax, one.level.at(k));
        }
    const double tEnd = summary.time.last();
    // Every analysis's series, the first in the legend; the others dashed.
    for (const predplot::LuminescenceSeries& one : shown->model) {
        const bool firstAnalysis = &one == &shown->model.first();
        auto* series = m_keeper.keep(new QwtPlotCurve(firstAnalysis ? "Predicted" : ""));
        series->setPen(QPen(Qt::red, 1, firstAnalysis ? Qt::SolidLine : Qt::DashLine));
        series->setLegendAttribute(QwtPlotCurve::LegendShowLine);
        series->setLegendIconSize(QSize(12, 12));
        series->setItemAttribute(QwtPlotItem::Legend, firstAnalysis);
        series->setSamples(one.time, one.level);
        series->attach(this);
    }
    // Every analysis's observation with its two-sigma bar at the present.
    double lo = lmin, hi = lmax;
    for (int a = 0; a < shown->observations.size(); ++a) {
        const double value = shown->observations.at(a), error = shown->observationErrors.at(a);
        auto* observed = m_keeper.keep(predplot::pointsCurve(
            a == 0 ? "Observed" : "", {tEnd, tEnd}, {value, value},
            symbol(QwtSymbol::Ellipse, QBrush(Qt::black), QPen(Qt::blue), QSize(12, 12)), QwtPlot::xBottom,
            QwtPlot::yLeft));
        observed->setItemAttribute(QwtPlotItem::Legend, a == 0);
        observed->attach(this);
        m_keeper.keep(bar(tEnd, value - 2 * error, tEnd, value + 2 * error, QPen(),
                          symbol(QwtSymbol::VLine, QBrush(Qt::blue), QPen(Qt::blue), QSize(12, 12)), QwtPlot::xBottom,
                          QwtPlot::yLeft))
            ->attach(this);
        lo = std::min(lo, value - 2 * error);
        hi = std::max(hi, value + 2 * error);
    }
    // The chain's spread of the prediction, about its mean: two short red
    // lines, thicker than the predicted series, that the legend names once,
    // so they are not taken for a second prediction.
    const double predLo = shown->predicted - 2 * shown->predictedError;
    const double predHi = shown->predicted + 2 * shown->predictedError;
    const double bounds[2] = {predLo, predHi};
    for (int k = 0; k < 2; ++k) {
        QwtPlotCurve* bound = m_keeper.keep(
            bar(tEnd, bounds[k], 0.9 * tEnd, bounds[k], QPen(Qt::red, 2), nullptr, QwtPlot::xBottom, QwtPlot::yLeft));
        if (k == 0) {
            bound->setTitle(QString::fromUtf8("Chain mean \u00b1 2 sd"));
            bound->setLegendAttribute(QwtPlotCurve::LegendShowLine);
            bound->setItemAttribute(QwtPlotItem::Legend, true);
        }
        bound->attach(this);
    }
    lmin = std::min({lmin, lo, predLo});
    lmax = std::max({lmax, hi, predHi});
    setAxisScale(QwtPlot::xBottom, tmin, 1.05 * tmax);
    setAxisScale(QwtPlot::yLeft, lmin, 1.05 * lmax);
    d_mrk2 = m_keeper.keep(likelihoodLabel(this, summary.likelihoodSum, MyFontName));
    // The series runs from the start of the history (empty traps, at 0) to
    // the present at its end, the other way from the history plots' time
    // before present: the axis says so.
    setLuminescenceFonts(this, "Predicted nN", "Time since the history's start (Ma)", title);
    finishLuminescence(this, doReplot);
}

ZOVEZ_plotPredvObsOSLv::ZOVEZ_plotPredvObsOSLv(QWidget* parent, QString filename, int Single, int Sample)
    : LuminescencePlot(parent)
{
    Q_UNUSED(Sample);
    const bool doReplot = autoReplot();
    setAutoReplot(false);
    predplot::LuminescenceSummary summary;
    const QString title = filename + " : " + modelName(Single);
    // The model the title names gives the predictions and the likelihood.
    const int ordinal = Single < -1 ? 0 : predplot::luminescenceOrdinal(Single);
    if (!readOrReport(this, parent, -1, ordinal, title, &summary, doReplot))
        return;
    insertLuminescenceLegend(this);
    double vmin = 1e10, vmax = -1e10, zmin = 1e10, zmax = -1e10;
    bool first = true;
    for (const predplot::LuminescenceSample& s : summary.samples) {
        const double z = s.elevation;
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
        vmin = std::min(vmin, s.predicted - 2 * s.predictedError);
        vmax = std::max(vmax, s.predicted + 2 * s.predictedError);
        for (double prediction : s.modelPredictions)
            if (std::isfinite(prediction)) {
                vmin = std::min(vmin, prediction);
                vmax = std::max(vmax, prediction);
            }
        // Observations in blue, as on the time plot; predictions in the
        // sample's colour of the other prediction plots.
        const QColor sampleColour = predplot::sampleColour(s.sample);
        const QPen observedPen(QBrush(Qt::blue), 2);
        for (int a = 0; a < s.observations.size(); ++a) {
            const double value = s.observations[a], e = s.observationErrors[a];
            vmin = std::min(vmin, value - 2 * e);
            vmax = std::max(vmax, value + 2 * e);
            m_keeper.keep(bar(value - 2 * e, z, value + 2 * e, z, observedPen,
                              symbol(QwtSymbol::VLine, QBrush(Qt::black), observedPen, QSize(12, 12)),
                              QwtPlot::xBottom, QwtPlot::yLeft))
                ->attach(this);
        }
        const QPen predictedPen(QBrush(sampleColour), 1);
        m_keeper.keep(bar(s.predicted - 2 * s.predictedError, z, s.predicted + 2 * s.predictedError, z, predictedPen,
                          symbol(QwtSymbol::VLine, QBrush(Qt::black), predictedPen, QSize(12, 12)), QwtPlot::xBottom,
                          QwtPlot::yLeft))
            ->attach(this);
        auto points = [&](const char* name, double value, QwtSymbol::Style style, const QColor& fill, const QColor& ring) {
            QwtPlotCurve* c = m_keeper.keep(predplot::pointsCurve(first ? name : "", {value}, {z},
                                                                  symbol(style, QBrush(fill), QPen(fill), QSize(14, 14)),
                                                                  QwtPlot::xBottom, QwtPlot::yLeft));
            c->setPen(QPen(Qt::black));
            c->setItemAttribute(QwtPlotItem::Legend, first);
            c->attach(this);
            QwtPlotCurve* r = m_keeper.keep(predplot::pointsCurve(
                "", {value}, {z},
                symbol(style, QBrush(style == QwtSymbol::Ellipse ? QColor(Qt::black) : QColor(Qt::lightGray)),
                       QPen(QBrush(ring), 2), QSize(14, 14)),
                QwtPlot::xBottom, QwtPlot::yLeft));
            r->setItemAttribute(QwtPlotItem::Legend, false);
            r->attach(this);
        };
        points("Observed", s.observed, QwtSymbol::Ellipse, Qt::black, Qt::blue);
        points("Predicted", s.predictionOf(0), QwtSymbol::Triangle, Qt::darkGray, sampleColour);
        first = false;
        for (int a = 1; a < s.observations.size(); ++a) {
            points("", s.observations[a], QwtSymbol::Ellipse, Qt::black, Qt::blue);
            if (s.hasModel() && std::isfinite(s.predictionOf(a)))
                points("", s.predictionOf(a), QwtSymbol::Triangle, Qt::darkGray, sampleColour);
        }
    }
    setAxisScale(QwtPlot::xBottom, 0.95 * vmin, 1.05 * vmax);
    double lo = zmin, hi = zmax;
    if (zmin > 0) {
        lo = 0.95 * zmin;
        hi = 1.05 * zmax;
    } else if (zmax <= 0) {
        lo = 1.05 * zmin;
        hi = 0.95 * zmax;
    } else {
        const double margin = 0.05 * (zmax - zmin);
        lo = zmin - margin;
        hi = zmax + margin;
    }
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    setAxisScale(QwtPlot::yLeft, lo, hi);
    d_mrk2 = m_keeper.keep(likelihoodLabel(this, summary.likelihoodSum, MyFontName));
    setLuminescenceFonts(this, "Elevation (m)", "OSL", title);
    finishLuminescence(this, doReplot);
}
