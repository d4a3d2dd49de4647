#include "zovez_plotdiff_argon.h"
#include "text_file_bytes.h"

#include "zovez_plotdiff_items.h"
#include "zovez_plotdiff_spectrum.h"
#include "zovez_plotdiff_summary.h"
#include "zovez_plotdiff_text.h"
#include "zovez_plotpred_items.h"

#include "run_state.h"
#include "shell_globals.h"
#include "zovez_p_shell.h"

#include <QBrush>
#include <QFile>
#include <QVector>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <algorithm>

using plotdiff::newCurve;
using plotdiff::RecordFile;
using plottt::number;
using plottt::word;

namespace {

constexpr int kMaxHeLabels = 15;
// The canvas the spectrum keeps at least, whatever its rows.
constexpr int kLeastCanvasHeight = 240;

// The chosen model's spectrum and the texts of its summary block.
struct ModelSpectrum {
    QString likelihood, integratedAge, misfit;
    plotdiff::SampleLabels labels;
    QVector<double> fraction, age;
};

bool readModelSpectrum(RecordFile& in, int single, int sample, ModelSpectrum& m)
{
    QStringList words;
    if (!plotdiff::findModelSample(in, single, sample, words)) return false;
    m.likelihood = word(words, 11);
    if (!plotdiff::readSampleLabels(in, QStringLiteral("Argon"), kMaxHeLabels, m.labels)) return false;
    QString line;
    if (!in.next(line, "the line after \"Argon\"") || !in.nextWords(words, "the step count of the model spectrum"))
        return false;
    const int steps = plottt::integer(words, 0);
    if (steps < 0) {
        in.fail("a step count was expected");
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!in.next(line, "the table of the model spectrum")) return false;
    for (int i = 0; i < steps; ++i) {
        if (!in.next(line, "the last step of the model spectrum")) return false;
        const QStringList f = line.split('\t');
        if (f.size() < 3) {
            in.fail("a step \"fraction<tab>observed age<tab>model age\" was expected");
            return false;
        }
        if (i < plotdiff::kMaxSpectrumSteps) {
            m.fraction << number(f, 0);
            m.age << number(f, 2);
        }
    }
    if (!in.next(line, "the line \"Integrated model age is ...\"")) return false;
    m.integratedAge = line.section(QStringLiteral(" is "), 1).trimmed().section(' ', 0, 0);
    if (!in.next(line, "the misfit line")) return false;
    m.misfit = line;
    return true;
}

// Two points per model step: the staircase of every series.
struct Staircase {
    QVector<double> k, calc, obsUp, obsLow, mean, upper, lower;
    QVector<int> use;
    double ymin = 1.0e10, ymax = -1.0e10;
};

Staircase buildStaircase(const ModelSpectrum& m, const plotdiff::SpectrumChain& c)
{
    Staircase s;
    double previous = 0.0;
    for (int i = 0; i < m.fraction.size(); ++i) {
        const plotdiff::SpectrumStep step = i < c.steps.size() ? c.steps[i] : plotdiff::SpectrumStep{};
        const bool chain = !c.forward && i < c.mean.size();
        for (double x : {previous, m.fraction[i]}) {
            s.k << x;
            s.calc << m.age[i];
            s.obsUp << step.age + step.error;
            s.obsLow << step.age - step.error;
            s.mean << (chain ? c.mean[i] : 0.0);
            s.upper << (chain ? c.upper[i] : 0.0);
            s.lower << (chain ? c.lower[i] : 0.0);
            s.use << step.use;
        }
        previous = m.fraction[i];
        if (chain) {
            s.ymax = std::max(s.ymax, c.upper[i]);
            s.ymin = std::min(s.ymin, c.lower[i]);
        }
        if (step.use > 0 || PlotPlotscale == 0) {
            s.ymax = std::max({s.ymax, m.age[i], step.age + step.error});
            s.ymin = std::min({s.ymin, m.age[i], step.age - step.error});
        }
    }
    if (!s.k.isEmpty()) s.k.last() = 1.0;
    if (s.ymax < s.ymin) {   // no step sets the range
        s.ymin = 0.0;
        s.ymax = 1.0;
    }
    return s;
}

} // namespace

ZOVEZ_plot4039Ar::ZOVEZ_plot4039Ar(QWidget* parent, QString filename, int Single, int Sample) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    filename.remove(':');
    if (Single > 99) Single = 100;
    const QString plainTitle = filename + plotdiff::titleSuffix(Single, 99);

    QFile spectrumFile(MyPath + "/4039ArDiff.txt");
    if (!plotdiff::openRunOutput(&spectrumFile, this, parent, plainTitle)) return;
    const bool binary = runOutputWrittenBinary(spectrumFile.fileName());
    const plotdiff::SpectrumChain chain = binary
                                              ? plotdiff::readBinarySpectrum(&spectrumFile, Sample, MYLITTLEENDIAN != 0)
                                              : plotdiff::readSpectrum(&spectrumFile, Sample);
    spectrumFile.close();
    if (chain.faultLine != 0) {
        const QString where = binary ? QString() : QString(", line %1").arg(chain.faultLine);
        plotdiff::reportDamaged(this, parent, plainTitle,
                                QString("%1%2: %3").arg(spectrumFile.fileName(), where, chain.fault));
        return;
    }

    ModelSpectrum model;
    if (!plotdiff::readRunOutput(this, parent, plainTitle, MyPath + "/CorvaneSummary.txt",
                                 [&model, Single, Sample](RecordFile& in) {
                                     return readModelSpectrum(in, Single, Sample, model);
                                 }))
        return;

    const Staircase s = buildStaircase(model, chain);
    const bool forward = chain.forward;
    setCanvasBackground(QBrush(Qt::white));
    auto* legend = new QwtLegend();
    QFont legendFont(MyFontName, 10);
    legendFont.setBold(true);
    legend->setFont(legendFont);
    insertLegend(legend, QwtPlot::BottomLegend);

    const int points = std::min(int(s.k.size()), kMaxPoints);
    auto side = [this, &s](int i, const QColor& colour) {
        d_crv4[i] = newCurve(this, QString(), colour, 2.5, false);
        d_crv4[i]->setSamples(QVector<double>{s.k[i], s.k[i]}, QVector<double>{s.obsLow[i], s.obsUp[i]});
    };
    if (NoPlotData == 0) {
        d_crv2 = newCurve(this, "Observed", Qt::cyan, 2.5, true);
        d_crv2->setSamples(s.k, s.obsUp);
        d_crv3 = newCurve(this, QString(), Qt::cyan, 2.5, false);
        d_crv3->setSamples(s.k, s.obsLow);
        for (int i = 0; i < points; ++i)
            if (forward || s.use[i] != 0) side(i, Qt::cyan);
    }
    d_crv1 = newCurve(this, "Calculated", Qt::green, 1.5, true);
    d_crv1->setSamples(s.k, s.calc);
    if (!forward) {
        d_crv5 = newCurve(this, "Average", Qt::magenta, 1.5, true);
        d_crv5->setSamples(s.k, s.mean);
        d_crvU = newCurve(this, QString(), Qt::blue, 0, false);
        d_crvU->setSamples(s.k, s.upper);
        d_crvL = newCurve(this, QString(), Qt::blue, 0, false);
        d_crvL->setSamples(s.k, s.lower);
        for (int i = 0; i < points; ++i)
            if (s.use[i] <= 0) side(i, Qt::red);
    }
    for (QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotCurve))
        static_cast<QwtPlotCurve*>(item)->setLegendIconSize(QSize(12, 12));

    const QString gas = He43MDD ? QStringLiteral("He") : QStringLiteral("Ar");
    const QString likeLine = NoPlotData ? QStringLiteral("Predicted")
                                        : "LL= " + plotdiff::cutLikelihood(model.likelihood) + " " + gas + " Like " +
                                              model.misfit;
    d_mrk3 = plotdiff::textMarker(this, likeLine, 0.01, 1.05 * s.ymax);
    d_mrk2 = plotdiff::textMarker(this, "Integrated " + gas + " Age: " + model.integratedAge, 0.01, s.ymax);
    QVector<QwtPlotMarker*> rows{d_mrk3, d_mrk2};
    for (int m = 1; m <= model.labels.lines.size() && m < kMaxLabels; ++m)
        rows << (d_mrk4[m] = plotdiff::textMarker(this, model.labels.lines[m - 1], 0.01, s.ymax));
    // The rows take a band of their own above the spectrum, sized for the
    // least canvas, which keeps at least three fifths of its height for the
    // spectrum below them.
    const int band = predplot::rowsHeight(rows);
    const int leastCanvas = std::max(kLeastCanvasHeight, band * 5 / 2);
    canvas()->setMinimumHeight(leastCanvas);
    const double low = 0.95 * s.ymin;
    const double top = predplot::topAboveBand(low, 1.02 * s.ymax, band, leastCanvas);
    predplot::hangRows(rows, 0.01, low, top, leastCanvas);

    setTitle(plottt::titled(filename + " " + model.labels.elevation + "m" + plotdiff::titleSuffix(Single, 99)));
    setAxisTitle(QwtPlot::yLeft, plottt::titled(He43MDD ? "He age (Ma)" : "Argon age (Ma)"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Fraction Released"));
    setAxisScale(QwtPlot::yLeft, low, top);
    setAxisScale(QwtPlot::xBottom, 0.0, 1.0);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) setAxisFont(axis, plottt::plotFont());
    plotdiff::finishReplot(this, savedAutoReplot);

    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, 0.0, 1.0, plottt::majorStep(this, QwtPlot::xBottom)},
                                                 {2, low, top, plottt::majorStep(this, QwtPlot::yLeft)}});
}
