// The hierarchical sampling monitor: per He analysis of the sample the
// quantity the run varies (its error scale, or its eU or Eb variation), and
// the sample's 4He/3He and vitrinite error scales, along the chain and as
// histograms with the posterior mean and one standard deviation either side.

#include "sampling_monitors.h"

#include "monitor_records.h"
#include "run_state.h"

#include <qwt_plot_curve.h>

using namespace monitor;

namespace {

constexpr int kAnalysesPerTrace = 5;

struct HeLabels
{
    QString tracePrefix, traceAxis, histogramAxis;
};

HeLabels heLabels()
{
    // The trace's title is its prefix followed by the run and file name.
    if (eUvary)
        return {"eU % variation ", "eU % variation", "eU % variation"};
    if (Ebvary)
        return {"Eb (kJ/mol) ", "Eb (kJ/mol)", "Eb (kJ/mol)"};
    return {"He Error scale ", "He Error Scale", "Error Scale"};
}

// One varied quantity: its values along the chain, mean and spread.
struct Varied
{
    QString histogramTitle, axisTitle;
    QColor colour;
    QVector<double> values;
    double mean = 0, sd = 0;
};

QVector<double> scaled(const QVector<double>& values, double factor)
{
    QVector<double> out = values;
    for (double& v : out)
        v *= factor;
    return out;
}

} // namespace

MyWidgetHier::MyWidgetHier(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves,
                           int* NHistograms)
    : MonitorGrid(parent)
{
    Q_UNUSED(CHAIN);
    *NCurves = *NHistograms = 0;
    const QString path = runFile("Corvane_Hierachical.txt");
    const HierarchicalFile file = readHierarchical(path, BinaryOutput != 0, littleEndianHost(), Single, Detrital);
    if (file.missing)
        return;
    const HeLabels labels = heLabels();
    // Eb is sampled in J/mol and shown in kJ/mol.
    const double factor = Ebvary ? 0.001 : 1.0;
    const bool varies = eUvary || Ebvary;

    QVector<Varied> shown;
    QVector<int> shownAnalysis;
    for (int a = 0; a < file.listed; ++a) {
        Varied v{"He Sampled " + QString::number(a), labels.histogramAxis, listColour(shown.size() % 5),
                 scaled(file.he.at(a), factor), file.heMean.value(a) * factor, file.heSd.value(a) * factor};
        if ((v.mean > 0 && v.sd > 0) || varies) {
            shown.append(v);
            shownAnalysis.append(a);
        }
    }
    const int heShown = shown.size();
    const bool he43 = file.he43Mean > 0 && file.he43Sd > 0;
    const bool vr = file.vrMean > 0 && file.vrSd > 0;
    if (he43)
        shown.append({"43He Sampled ", "Error Scale", listColour(1), file.he43, file.he43Mean, file.he43Sd});
    if (vr)
        shown.append({"VR Sampled ", "Error Scale", listColour(2), file.vr, file.vrMean, file.vrSd});

    // Traces: one plot per five analyses, then 4He/3He, then vitrinite.
    const QVector<double>& x = file.iteration;
    QwtPlot* trace = nullptr;
    QVector<int> traceColumn; // per shown quantity, the column of its trace plot
    auto newTrace = [&](const QString& title, const QString& axis) {
        trace = newPlot(title + filename);
        addLegend(trace);
        setAxisTitles(trace, "Iteration", axis);
        place(trace, 0, 2 * *NCurves, 1, 2);
        ++*NCurves;
    };
    for (int k = 0; k < heShown; ++k) {
        if (k % kAnalysesPerTrace == 0)
            newTrace(labels.tracePrefix, labels.traceAxis);
        traceCurve(trace, "He Sampled " + QString::number(shownAnalysis.at(k)), x, shown.at(k).values,
                   QPen(QBrush(listColour(k % 5)), 0, Qt::DotLine), QwtPlot::yLeft, Listed::Plainly);
        traceColumn.append(2 * (*NCurves - 1));
    }
    if (he43) {
        newTrace("He43 Error scale ", "He43 Error Scale");
        traceCurve(trace, "He43 Sampled", x, file.he43, QPen(listColour(1)), QwtPlot::yLeft, Listed::Plainly);
        traceColumn.append(2 * (*NCurves - 1));
    }
    if (vr) {
        newTrace("VR Error scale ", "VR Error Scale");
        traceCurve(trace, "VR Sampled", x, file.vr, QPen(listColour(2)), QwtPlot::yLeft, Listed::Plainly);
        traceColumn.append(2 * (*NCurves - 1));
    }

    // Histograms: each range takes in the ranges of the histograms before it.
    Range range;
    for (int k = 0; k < heShown; ++k)
        for (double v : shown.at(k).values)
            if (v > 0)
                range.take(v);
    if (he43)
        for (double v : file.he43)
            if (v > 0)
                range.take(v);
    for (int h = 0; h < shown.size(); ++h) {
        const Varied& v = shown.at(h);
        QwtPlot* plot = newPlot(v.histogramTitle);
        setHistogramTitles(plot, v.axisTitle);
        const QVector<double> values = sorted(v.values);
        if (!values.isEmpty()) {
            range.take(values.first());
            range.take(values.last());
            const Bins bins = binSorted(values, range.lo, range.hi);
            attachBars(plot, bins, v.colour);
            const double top = bins.largest();
            const double low = float(v.mean) - float(v.sd), high = float(v.mean) + float(v.sd);
            markerLines(plot, v.mean, low, high, top);
            range.take(low);
            range.take(high);
            plot->setAxisScale(QwtPlot::yLeft, 0, top);
            plot->setAxisScale(QwtPlot::xBottom, range.lo - bins.margin, range.hi + bins.margin);
        }
        const bool heAnalysis = h < heShown;
        place(plot, heAnalysis ? 1 + h % kAnalysesPerTrace : 1, traceColumn.at(h));
        ++*NHistograms;
    }
    finish();

    if (!file.problem.isEmpty())
        report(file.problem);
    else if (x.isEmpty())
        reportNoSamples(path);
    else if (!file.haveSummary)
        report(QString("%1: the file holds no end-of-run means for sample %2.").arg(path).arg(Single + 1));
    else if (shown.isEmpty())
        report(QString("%1: the run sampled no error scale or He quantity of sample %2, so the monitor has "
                       "nothing to show.").arg(path).arg(Single + 1));
}
