// The hierarchical sampling monitor: per He analysis of the sample the
// quantity the chain varied of it (its error scale, or its eU or Eb), and
// the sample's 4He/3He and vitrinite error scales, along the chain and as
// histograms with the posterior mean and one standard deviation either side.

#include "sampling_monitors.h"
#include "text_file_bytes.h"

#include "he_monitor_contents.h"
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

HeLabels heLabels(HeQuantity q)
{
    // The trace's title is its prefix followed by the run and file name.
    if (q == HeQuantity::EU)
        return {"eU % variation ", "eU % variation", "eU % variation"};
    if (q == HeQuantity::Eb)
        return {"Eb (kJ/mol) ", "Eb (kJ/mol)", "Eb (kJ/mol)"};
    return {"He Error scale ", "He Error Scale", "Error Scale"};
}

// The histograms' x ranges grow per quantity: error scales, eU, Eb.
int rangeIndex(HeQuantity q)
{
    return q == HeQuantity::EU ? 1 : q == HeQuantity::Eb ? 2 : 0;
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
    const HierarchicalFile file =
        readHierarchical(path, runOutputWrittenBinary(path), littleEndianHost(), Single, Detrital);
    if (file.missing)
        return;
    // Each analysis the chain varied, grouped by what it varied (error
    // scales, eU, Eb): a trace plot holds up to five of one quantity. An
    // analysis that varied nothing, or its age alone (the He age monitor
    // shows that), has a constant value here and is not shown.
    struct HeShown
    {
        int analysis;
        HeQuantity quantity;
    };
    const HierarchicalShown drawn =
        hierarchicalShown(file, codesPerAnalysis(file.summaries), RunSwitches{eUvary != 0, Ebvary != 0});
    QVector<HeShown> heShown;
    for (const HeQuantity q : {HeQuantity::ErrorScale, HeQuantity::EU, HeQuantity::Eb})
        for (int a = 0; a < file.listed; ++a)
            if (drawn.analyses.value(a, HeQuantity::Nothing) == q)
                heShown.append({a, q});

    QVector<Varied> shown;
    QVector<int> traceColumn, traceRow; // per shown quantity, the column of its trace plot and its row below it
    const QVector<double>& x = file.iteration;
    QwtPlot* trace = nullptr;
    auto newTrace = [&](const QString& title, const QString& axis) {
        trace = newPlot(title + filename);
        addLegend(trace);
        setAxisTitles(trace, "Iteration", axis);
        place(trace, 0, 2 * *NCurves, 1, 2);
        ++*NCurves;
    };
    int inTrace = 0;
    for (int k = 0; k < heShown.size(); ++k) {
        const HeShown& h = heShown.at(k);
        const HeLabels labels = heLabels(h.quantity);
        if (k == 0 || inTrace == kAnalysesPerTrace || heShown.at(k - 1).quantity != h.quantity) {
            newTrace(labels.tracePrefix, labels.traceAxis);
            inTrace = 0;
        }
        // Eb is sampled in J/mol and shown in kJ/mol.
        const double factor = h.quantity == HeQuantity::Eb ? 0.001 : 1.0;
        const int a = h.analysis;
        shown.append({"He Sampled " + QString::number(a), labels.histogramAxis, listColour(inTrace % 5),
                      scaled(file.he.at(a), factor), file.heMean.value(a) * factor, file.heSd.value(a) * factor});
        traceCurve(trace, "He Sampled " + QString::number(a), x, shown.last().values,
                   QPen(QBrush(listColour(inTrace % 5)), 0, Qt::DotLine), QwtPlot::yLeft, Listed::Plainly);
        traceColumn.append(2 * (*NCurves - 1));
        traceRow.append(1 + inTrace);
        ++inTrace;
    }
    const bool he43 = drawn.he43, vr = drawn.vitrinite;
    if (he43) {
        shown.append({"43He Sampled ", "Error Scale", listColour(1), file.he43, file.he43Mean, file.he43Sd});
        newTrace("He43 Error scale ", "He43 Error Scale");
        traceCurve(trace, "He43 Sampled", x, file.he43, QPen(listColour(1)), QwtPlot::yLeft, Listed::Plainly);
        traceColumn.append(2 * (*NCurves - 1));
        traceRow.append(1);
    }
    if (vr) {
        shown.append({"VR Sampled ", "Error Scale", listColour(2), file.vr, file.vrMean, file.vrSd});
        newTrace("VR Error scale ", "VR Error Scale");
        traceCurve(trace, "VR Sampled", x, file.vr, QPen(listColour(2)), QwtPlot::yLeft, Listed::Plainly);
        traceColumn.append(2 * (*NCurves - 1));
        traceRow.append(1);
    }

    // Histograms: each range takes in the ranges of the histograms of its
    // quantity before it; the 4He/3He and vitrinite scales go with the He
    // error scales.
    Range ranges[3];
    auto rangeOf = [&](int h) -> Range& {
        return ranges[h < heShown.size() ? rangeIndex(heShown.at(h).quantity) : 0];
    };
    for (int k = 0; k < heShown.size(); ++k)
        for (double v : shown.at(k).values)
            if (v > 0)
                rangeOf(k).take(v);
    if (he43)
        for (double v : file.he43)
            if (v > 0)
                ranges[0].take(v);
    for (int h = 0; h < shown.size(); ++h) {
        const Varied& v = shown.at(h);
        Range& range = rangeOf(h);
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
        place(plot, traceRow.at(h), traceColumn.at(h));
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
