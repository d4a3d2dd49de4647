// The He, Ar and VR sampling monitor: per shown analysis of the sample, the
// age in use and the predicted age along the chain, and a histogram of the
// ages in use with the distribution of the predicted ages and the observed
// age with its error drawn over it; likewise the vitrinite value.

#include "sampling_monitors.h"

#include "monitor_records.h"
#include "run_state.h"

#include <qwt_plot_curve.h>

using namespace monitor;

namespace {

constexpr int kAnalysesPerTrace = 5;

// One quantity of the grid: its series and its observation.
struct Sampled
{
    QString histogramTitle;
    QString quantity; // the histogram's bottom axis title
    QString predictedTitle;
    QColor colour;
    QVector<double> inUse, predicted;
    double observed = 0, error = 0;
};

// The series at column `column` of the sample's block, one value per record.
QVector<double> column(const PredictionFile& file, int column)
{
    QVector<double> values;
    for (const QVector<double>& block : file.block)
        values.append(block.value(column));
    return values;
}

class HeGrid
{
public:
    HeGrid(const PredictionFile& file, int single) : m_file(file), m_head(file.sets.at(single)) {}

    // Analyses with a positive observed age and error, in analysis order.
    QVector<int> shownAnalyses() const
    {
        QVector<int> shown;
        for (int a = 0; a < m_head.listed; ++a)
            if (m_head.heAge.at(a) > 0 && m_head.heError.at(a) > 0)
                shown.append(a);
        return shown;
    }
    bool vitriniteShown() const { return m_file.noVitrinite == 0 && m_head.vr > 0 && m_head.vrError > 0; }

    Sampled analysis(int a) const
    {
        const int first = kBlockFirstHe + 4 * a;
        Sampled s;
        s.histogramTitle = "He Accepted " + QString::number(a);
        s.quantity = "He Age";
        s.predictedTitle = "HePred";
        s.colour = listColour(a % 5);
        s.inUse = column(m_file, first + 3);
        s.predicted = column(m_file, first + 2);
        s.observed = m_head.heAge.at(a);
        s.error = m_head.heError.at(a);
        return s;
    }
    Sampled vitrinite() const
    {
        const int first = kBlockFirstHe + 4 * m_head.listed;
        Sampled s;
        s.histogramTitle = "VR Accepted ";
        s.quantity = "VR";
        s.predictedTitle = "VR^red";
        s.colour = listColour(2);
        s.inUse = column(m_file, first + 3);
        s.predicted = column(m_file, first + 2);
        s.observed = m_head.vr;
        s.error = m_head.vrError;
        return s;
    }

private:
    const PredictionFile& m_file;
    const PredictionSetHead& m_head;
};

} // namespace

MyWidgetHe::MyWidgetHe(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves, int* NHistograms)
    : MonitorGrid(parent)
{
    Q_UNUSED(CHAIN);
    *NCurves = *NHistograms = 0;
    PredictionFile file;
    if (!readSamplePredictions(Single, &file))
        return;
    const QString path = predictionsFile();
    const HeGrid grid(file, Single);
    const QVector<int> shown = grid.shownAnalyses();
    const QVector<double>& x = file.iteration;

    // Traces: one plot per five analyses, then the vitrinite plot. All curves
    // share one pen, so a width set for one carries over to the next.
    QPen pen;
    QwtPlot* trace = nullptr;
    for (int q = 0; q < shown.size(); ++q) {
        if (q % kAnalysesPerTrace == 0) {
            trace = newPlot("He Age Sampling " + filename);
            addLegend(trace);
            setAxisTitles(trace, "Iteration", "He Age");
            place(trace, 0, 2 * (q / kAnalysesPerTrace));
            ++*NCurves;
        }
        const Sampled s = grid.analysis(shown.at(q));
        pen.setColor(listColour(q % 5));
        pen.setStyle(Qt::DotLine);
        traceCurve(trace, "He Obs", x, s.inUse, pen, QwtPlot::yLeft, Listed::Not);
        pen.setStyle(Qt::SolidLine);
        traceCurve(trace, "He Acc " + QString::number(shown.at(q)), x, s.inUse, pen);
        pen.setStyle(Qt::DashLine);
        pen.setColor(Qt::black);
        pen.setWidthF(1.2);
        traceCurve(trace, "HePred", x, s.predicted, pen, QwtPlot::yLeft, Listed::Not);
    }
    const int vitriniteColumn = 2 * *NCurves;
    if (grid.vitriniteShown()) {
        trace = newPlot("VR Error scale " + filename);
        addLegend(trace);
        setAxisTitles(trace, "Iteration", "VR Error Scale");
        pen.setColor(listColour(2));
        pen.setStyle(Qt::SolidLine);
        traceCurve(trace, "VR Sampled", x, grid.vitrinite().inUse, pen);
        place(trace, 0, vitriniteColumn);
        ++*NCurves;
    }

    // Histograms: the count axes run to the largest count met so far in the grid.
    double countMax = 0;
    auto histogram = [&](const Sampled& s, int row, int col) {
        QwtPlot* plot = newPlot(s.histogramTitle);
        setHistogramTitles(plot, s.quantity);
        const QVector<double> inUse = sorted(s.inUse), predicted = sorted(s.predicted);
        Range range;
        range.take(inUse);
        range.take(predicted);
        if (!range.empty()) {
            const Bins bars = binSorted(inUse, range.lo, range.hi);
            const Bins expected = binSorted(predicted, range.lo, range.hi);
            attachBars(plot, bars, s.colour);
            pen.setColor(Qt::black);
            pen.setStyle(Qt::SolidLine);
            auto* curve = new QwtPlotCurve(s.predictedTitle);
            curve->setPen(pen);
            curve->setSamples(expected.centres());
            curve->attach(plot);
            countMax = std::max({countMax, bars.largest(), expected.largest()});
            markerLines(plot, s.observed, s.observed - s.error, s.observed + s.error, countMax);
            pen.setWidthF(1);
            plot->setAxisScale(QwtPlot::yLeft, 0, countMax);
            plot->setAxisScale(QwtPlot::xBottom, std::min(range.lo, s.observed - s.error) - bars.margin,
                               std::max(range.hi, s.observed + s.error) + bars.margin);
        }
        place(plot, row, col);
        ++*NHistograms;
    };
    for (int h = 0; h < shown.size(); ++h)
        histogram(grid.analysis(shown.at(h)), h % kAnalysesPerTrace + 1, 2 * (h / kAnalysesPerTrace));
    if (grid.vitriniteShown())
        histogram(grid.vitrinite(), 1, vitriniteColumn);
    finish();

    if (!file.problem.isEmpty())
        report(file.problem);
    else if (x.isEmpty())
        reportNoSamples(path);
    else if (plots().isEmpty())
        report(QString("%1: sample %2 has no He analysis or vitrinite value with a positive value and error, "
                       "so the monitor has nothing to show.").arg(path).arg(Single + 1));
}
