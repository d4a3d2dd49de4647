#include "plot_ages.h"

#include "plot_chainsa.h"
#include "results_io.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <QtMath>
#include <qwt_symbol.h>

#include <cmath>
#include <cstdio>

namespace {

int componentCount(const ResultsFile& in, const QStringList& f)
{
    return checkedComponentCount(in, fieldInt(f, 0));
}

bool grainRoomLeft(const ResultsFile& in, const AgesModel& model)
{
    return grainFits(in, static_cast<int>(model.observed.size()));
}

// Component block of a maximum-likelihood, maximum-posterior or monitored
// file; the skew files' later blocks replace or complete the first.
void readModelComponents(ResultsFile& in, int k, bool norm, bool monitored, AgesModel& model)
{
    model.centre.assign(k, 0.0);
    model.spread.assign(k, 0.0);
    QStringList f;
    for (int j = 0; j < k && in.next(f); ++j) {
        model.centre[j] = fieldNumber(f, monitored ? (norm ? 0 : 3) : 1);
        model.spread[j] = fieldNumber(f, monitored ? 3 : 2);
    }
    if (norm)
        return;
    for (int j = 0; j < k && in.next(f); ++j) {
        if (monitored) {
            model.spread[j] = fieldNumber(f, 0);
        } else {
            model.centre[j] = fieldNumber(f, 1);
            model.spread[j] = fieldNumber(f, 2);
        }
    }
    for (int j = 0; j < k && !monitored && in.next(f); ++j) {
    }
}

bool readModelFile(const QString& name, bool norm, bool monitored, AgesModel& model)
{
    ResultsFile in(name);
    if (!in.isOpen())
        return false;
    QStringList f;
    in.next(f);
    readModelComponents(in, componentCount(in, f), norm, monitored, model);
    in.skipThrough("Alpha");
    in.next(f);
    model.errorScale = model.meanErrorScale = fieldNumber(f, 0);
    model.errorScaleSd = monitored ? fieldNumber(f, 1) : 0.0;
    in.next(f); // "Sampled data"
    while (in.nextBefore("Individual Densities", f) && grainRoomLeft(in, model)) {
        model.sampled.push_back(fieldNumber(f, 0));
        model.observed.push_back(fieldNumber(f, 1));
        model.shownError.push_back(fieldNumber(f, 3));
        model.sampledSpread.push_back(fieldNumber(f, 3));
    }
    return true;
}

// The observed ages and errors before the "Rescale" line, which is read
// too: grains past the plot's capacity are passed over up to it.
void readObservedGrains(ResultsFile& ages, AgesModel& model, std::vector<double>& fileError)
{
    QStringList f;
    while (ages.nextBefore("Rescale", f)) {
        if (!grainRoomLeft(ages, model)) {
            ages.skipThrough("Rescale");
            return;
        }
        model.observed.push_back(fieldNumber(f, 0));
        fileError.push_back(fieldNumber(f, 1));
    }
}

bool readChainModel(bool norm, int k, AgesModel& model)
{
    model.fromChain = true;
    ResultsFile ages("SampledAges.txt");
    if (!ages.isOpen())
        return false;
    std::vector<double> fileError;
    readObservedGrains(ages, model, fileError);
    QStringList f;
    const int N = static_cast<int>(model.observed.size());
    ages.next(f);
    const double a = fieldNumber(f, 0);
    const double L = fieldNumber(f, 1);
    const double R = fieldNumber(f, 2) - L;
    model.errorScale = a;
    std::vector<double> m(N, 0.0), q(N, 0.0);
    int n = 0;
    while (ages.nextBefore("END", f)) {
        const int start = sampledAgesStart(f, N);
        if (fieldInt(f, 1) != k || start < 0)
            continue;
        ++n;
        const float w = 1.0f / static_cast<float>(n);
        for (int g = 0; g < N; ++g) {
            const float v = static_cast<float>(fieldNumber(f, start + g) * R + L);
            const float d = static_cast<float>(v - m[g]);
            m[g] += static_cast<float>(d * w);
            q[g] = (q[g] + static_cast<float>(d * d * w)) * (1.0 - w);
        }
    }
    ages.next(f);
    model.meanErrorScale = fieldNumber(f, 0);
    model.errorScaleSd = fieldNumber(f, 1);
    model.samples = n;
    for (int g = 0; g < N; ++g) {
        model.sampled.push_back(m[g]);
        model.sampledSpread.push_back(std::sqrt(q[g]));
        model.shownError.push_back(a != 0.0 ? fileError[g] / a * model.meanErrorScale : fileError[g]);
    }

    ResultsFile chain(chainFileName(norm, k));
    if (!chain.isOpen())
        return false;
    chain.skipThrough("Summary");
    chain.next(f);
    const int kk = componentCount(chain, f);
    for (int j = 0; j < kk && chain.next(f); ++j) {
        model.centre.push_back(fieldNumber(f, 0));
        model.spread.push_back(fieldNumber(f, 1));
    }
    return true;
}

} // namespace

bool readAgesModel(int norm, int single, int monitor, AgesModel& model)
{
    if (single > 0 && monitor != 1)
        return readChainModel(norm != 0, single, model);
    return readModelFile(modelFileName(norm, single, monitor), norm != 0, single > 0, model);
}

Tessalyn_plotAges::Tessalyn_plotAges(QWidget* parent, const QString& filename, int NORM, int Single, int Monitor)
    : QwtPlot(parent)
{
    const bool autoReplot = beginPlot(this);
    AgesModel model;
    if (!readAgesModel(NORM, Single, Monitor, model)) {
        reportMissingInput();
        return;
    }
    const int N = static_cast<int>(model.observed.size());
    double lo = 1e30, hi = -1e30;
    for (int g = 0; g < N; ++g) {
        lo = std::min(lo, model.observed[g] - model.shownError[g]);
        hi = std::max(hi, model.observed[g] + model.shownError[g]);
        const double spread = model.fromChain ? model.sampledSpread[g] : 0.0;
        lo = std::min(lo, model.sampled[g] - spread);
        hi = std::max(hi, model.sampled[g] + spread);
    }
    if (N == 0)
        lo = hi = 0.0;
    const double r = hi - lo;
    const float axisLo = static_cast<float>(lo - 0.1 * r);
    const float axisHi = static_cast<float>(hi + 0.1 * r);

    setTitle(filename);
    // Created first so that it lies behind the bars; kept after them.
    QwtPlotCurve* oneToOne = addSegment(this, QPen(Qt::black, 0), axisLo, axisLo, axisHi, axisHi);
    for (int g = 0; g < N; ++g)
        d_crv2.push_back(addSegment(this, QPen(Qt::blue, 0), model.observed[g] - model.shownError[g],
                                    model.sampled[g], model.observed[g] + model.shownError[g], model.sampled[g]));
    d_crv2.push_back(oneToOne);
    for (int g = 0; g < N; ++g)
        d_crv3.push_back(addSegment(this, QPen(Qt::black, 0), model.observed[g],
                                    model.sampled[g] - model.sampledSpread[g], model.observed[g],
                                    model.sampled[g] + model.sampledSpread[g]));
    const int k = static_cast<int>(model.centre.size());
    for (int j = 0; j < k; ++j) {
        const double guide[3] = {model.centre[j], model.centre[j] + model.spread[j], model.centre[j] - model.spread[j]};
        for (int family = 0; family < 3; ++family) {
            const double v = guide[family];
            const double gx[3] = {axisLo, v, v};
            const double gy[3] = {v, v, axisLo};
            QPen pen(componentColour(j));
            pen.setWidthF(family == 0 ? 1.5 : 1.0);
            d_crvcomp.push_back(addCurve(this, QString(), pen, gx, gy, 3));
        }
    }
    d_crv1 = addCurve(this, "Normalised Age", QPen(Qt::NoPen), model.observed.data(), model.sampled.data(), N);
    d_crv1->setStyle(QwtPlotCurve::NoCurve);
    d_crv1->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::green), QSize(10, 10)));

    setAxisTitle(QwtPlot::xBottom, "Observed Age (Ma)");
    setAxisTitle(QwtPlot::yLeft, "Sampled Age (Ma)");
    setAxisScale(QwtPlot::xBottom, axisLo, axisHi);
    setAxisScale(QwtPlot::yLeft, axisLo, axisHi);

    QString label = modelLabel(NORM, Single);
    if (Single > 0) {
        label = methodName(NORM) + " : k = " + QString::number(Single);
        // The monitored summary carries no sample count.
        if (model.fromChain)
            label += " Nsamples = " + QString::number(model.samples);
    }
    // The two captions hang from the canvas's top left corner, the second
    // below the first by the first's height in pixels: placed by data values
    // they ran into each other whenever the canvas was short.
    const double labelX = lo - 0.1 * r + 0.02 * r;
    d_mrk1 = addLabel(this, label, labelX, axisHi);
    const bool spreadShown = model.errorScaleSd > 1e-10;
    QString scaleText = "Error scaling " + QString::number(spreadShown ? model.meanErrorScale : model.errorScale, 'g', 6);
    if (Single > 0 && spreadShown)
        scaleText += "  " + QString::number(model.errorScaleSd, 'g', 6);
    d_mrk2 = addLabel(this, scaleText, labelX, axisHi);
    d_mrk2->setSpacing(2 * d_mrk1->spacing() + qCeil(d_mrk1->label().textSize().height()));

    writePlotAxisFile(AxisLine{true, axisLo, axisHi}, AxisLine{true, axisLo, axisHi}, AxisLine());
    finishPlot(this, autoReplot);
}
