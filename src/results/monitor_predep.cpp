// The predepositional sampling monitor: the sample's stratigraphic age and
// temperature and its predepositional time and temperature along the chain,
// each with its companion (the previous state or the rejected proposal)
// drawn pale underneath, and the kept pairs as clouds with the posterior
// average and the maximum-likelihood point.

#include "sampling_monitors.h"
#include "text_file_bytes.h"

#include "monitor_records.h"
#include "run_state.h"
#include "zovez_plottt_io.h"

#include <qwt_plot_curve.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

using namespace monitor;

namespace {

// The time (age) and temperature quantities of one pair of plots.
struct PredepPair
{
    PredepQuantity time, temperature;
    QString traceTitle, scatterTitle, timeTitle, temperatureTitle, cloudTitle;
    QColor timeColour, temperatureColour, cloudColour;
    int timeLighter, temperatureLighter;
};

const PredepPair kStratigraphic{kStratAge,     kStratTemp,   "Strat Age ",          "Strat Age ",
                                "Strat Age",   "Strat Temperature", "Stratigraphic Age/Temp",
                                listColour(0), listColour(2), QColor(Qt::red),     190, 190};
const PredepPair kPredepositional{kPredepTime,  kPredepTemp,  "Predeposition ",      "PreDeposition ",
                                  "Predep Time", "Predep Temperature", "Predep Time/Temperature",
                                  listColour(4), QColor(Qt::darkGreen), QColor(Qt::green), 180, 190};

// The bounds of a pair: time (x) and temperature (y).
struct PairRange
{
    Range time, temperature;
};

PairRange chainRange(const PredepFile& file, const PredepPair& pair)
{
    PairRange r;
    r.time.take(file.value[pair.time]);
    r.time.take(file.companion[pair.time]);
    r.temperature.take(file.value[pair.temperature]);
    r.temperature.take(file.companion[pair.temperature]);
    return r;
}

QwtPlotCurve* paleAndBold(QwtPlot* plot, const QString& title, const QVector<double>& x, const QVector<double>& bold,
                          const QVector<double>& pale, const QColor& colour, int lighter, int axis)
{
    traceCurve(plot, QString(), x, pale, QPen(QBrush(colour.lighter(lighter)), 0.75), axis, Listed::Not);
    return traceCurve(plot, title, x, bold, QPen(QBrush(colour), 1.4), axis);
}

void dot(QwtPlot* plot, const QString& title, double x, double y, const QColor& fill)
{
    auto* marker = new QwtPlotCurve(title);
    marker->setStyle(QwtPlotCurve::NoCurve);
    marker->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(fill), QPen(Qt::black), QSize(10, 10)));
    marker->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    marker->setLegendIconSize(QSize(12, 12));
    marker->setSamples(&x, &y, 1);
    marker->attach(plot);
}

// Reversed axes with 5 % margins beyond the extremes.
void reversedScale(QwtPlot* plot, int axis, const Range& r)
{
    if (r.empty())
        return;
    const double margin = 0.05 * (r.hi - r.lo);
    plot->setAxisScale(axis, r.hi + margin, r.lo - margin);
}

} // namespace

MyWidgetPredep::MyWidgetPredep(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves,
                               int* NHistograms)
    : MonitorGrid(parent)
{
    Q_UNUSED(CHAIN);
    *NCurves = *NHistograms = 0;
    const QString path = runFile("Corvane_predep.txt");
    const PredepFile file = readPredep(path, runOutputWrittenBinary(path), littleEndianHost(), Single);
    if (file.missing)
        return;
    const QVector<double>& x = file.iteration;
    int column = 0;
    for (const PredepPair* pair : {&kStratigraphic, &kPredepositional}) {
        const PairRange range = chainRange(file, *pair);
        QwtPlot* trace = newPlot(pair->traceTitle + filename);
        addLegend(trace);
        trace->enableAxis(QwtPlot::yRight);
        trace->setAxisFont(QwtPlot::yRight, plottt::plotFont());
        setAxisTitles(trace, "Iteration", pair->timeTitle);
        trace->setAxisTitle(QwtPlot::yRight, plottt::titled(pair->temperatureTitle));
        paleAndBold(trace, "Time", x, file.value[pair->time], file.companion[pair->time], pair->timeColour,
                    pair->timeLighter, QwtPlot::yLeft);
        paleAndBold(trace, "Temperature", x, file.value[pair->temperature], file.companion[pair->temperature],
                    pair->temperatureColour, pair->temperatureLighter, QwtPlot::yRight);
        if (!range.time.empty())
            trace->setAxisScale(QwtPlot::yLeft, range.time.lo, range.time.hi);
        if (!range.temperature.empty())
            trace->setAxisScale(QwtPlot::yRight, range.temperature.lo, range.temperature.hi);
        place(trace, 0, column);

        QwtPlot* scatter = newPlot(pair->scatterTitle + filename);
        addLegend(scatter);
        setAxisTitles(scatter, pair->timeTitle, pair == &kStratigraphic ? pair->temperatureTitle : QString());
        auto* cloud = new QwtPlotCurve(pair->cloudTitle);
        cloud->setStyle(QwtPlotCurve::NoCurve);
        cloud->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(pair->cloudColour), QPen(pair->cloudColour),
                                       QSize(3, 3)));
        cloud->setSamples(file.value[pair->time], file.value[pair->temperature]);
        cloud->attach(scatter);
        PairRange scatterRange = range;
        if (file.haveAverage) {
            dot(scatter, "AV", file.average[pair->time], file.average[pair->temperature], Qt::yellow);
            scatterRange.time.take(file.average[pair->time]);
            scatterRange.temperature.take(file.average[pair->temperature]);
        }
        if (file.haveBest) {
            dot(scatter, "ML", file.best[pair->time], file.best[pair->temperature], Qt::blue);
            scatterRange.time.take(file.best[pair->time]);
            scatterRange.temperature.take(file.best[pair->temperature]);
        }
        reversedScale(scatter, QwtPlot::xBottom, scatterRange.time);
        reversedScale(scatter, QwtPlot::yLeft, scatterRange.temperature);
        place(scatter, 1, column);
        ++column;
    }
    *NCurves = 2;
    *NHistograms = 2;
    finish();

    if (file.noConstraint)
        report(QString("%1: the run had no stratigraphic-age constraint, so no predepositional values were "
                       "sampled.").arg(path));
    else if (!file.problem.isEmpty())
        report(file.problem);
    else if (x.isEmpty())
        reportNoSamples(path);
}
