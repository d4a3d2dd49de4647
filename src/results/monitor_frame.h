#pragma once

// What the four sampling monitors share: the bar item, the 20-bin sample
// histogram, the ascending sort, the plot style and the grid that holds a
// monitor's plots. A monitor is itself the grid widget that the results
// window shows, so the window owns (and destroys) it exactly once.

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QWidget>
#include <qwt_plot.h>
#include <qwt_plot_histogram.h>
#include <qwt_samples.h>

class QGridLayout;
class QwtPlotCurve;

// Bars of a histogram: filled with the given colour at alpha 180, so that
// curves and other bars show through.
class Histogram : public QwtPlotHistogram
{
public:
    Histogram(const QString& title, const QColor& symbolColor);
    void setColor(const QColor& color);
    // One bar per value: bar i spans [i, i + 1) with height values[i].
    void setValues(uint numValues, const double* values);
};

// Sorts ra[1] .. ra[n] of a 1-based array ascending (heapsort); ra[0] is
// neither read nor written. Fewer than two values are left as they are.
void sort1(int n, double* ra);

namespace monitor {

struct PredictionFile;

constexpr int kBins = 20;

// Colour i of the monitors' list: red, green, blue, cyan, magenta, yellow, black.
QColor listColour(int i);

// The values in ascending order.
QVector<double> sorted(const QVector<double>& values);

// The 20 bins over [lo - r, hi + r], r = 0.1 (hi - lo), of ascending values:
// a value falls in the first bin whose upper edge is not below it.
struct Bins
{
    double lower = 0, width = 0, margin = 0;
    QVector<double> count = QVector<double>(kBins, 0.0);
    double largest() const;
    QVector<QwtIntervalSample> samples() const;
    QVector<QPointF> centres() const; // (bin centre, count) per bin
};
Bins binSorted(const QVector<double>& ascending, double lo, double hi);

// Smallest and largest of some series; lo > hi while nothing was seen.
struct Range
{
    double lo = 1e10, hi = -1e10;
    void take(double v);
    void take(const QVector<double>& values);
    bool empty() const { return lo > hi; }
};

// The base of every monitor: a white widget holding a grid of small plots.
class MonitorGrid : public QWidget
{
public:
    explicit MonitorGrid(QWidget* parent);

    // The plot in a cell of the grid, null for an empty cell.
    QwtPlot* plotAt(int row, int column) const;
    // Every plot of the grid, in the order the monitor built them.
    QVector<QwtPlot*> plots() const { return m_plots; }
    // Room for every plot of the grid to be read: the results window shows
    // the He monitors at this size, in a scroll area.
    QSize sizeHint() const override;

protected:
    // A plot with the monitors' style: white canvas, the plot font on the
    // bottom and left tick labels.
    QwtPlot* newPlot(const QString& title);
    void addLegend(QwtPlot* plot);
    // Axis titles in the enlarged title font.
    void setAxisTitles(QwtPlot* plot, const QString& bottom, const QString& left);
    // A histogram's axis titles: the quantity below, the count on the left.
    void setHistogramTitles(QwtPlot* plot, const QString& quantity);
    void place(QwtPlot* plot, int row, int column, int rowSpan = 1, int columnSpan = 1);
    // White background behind the plots; each plot's tick counts and title
    // fitted to its room at the grid's least size, and replotted.
    void finish();
    // One message to the user; logged instead while all plots are exported.
    void report(const QString& message);
    // The message for a run that kept no samples.
    void reportNoSamples(const QString& path);
    // The run's prediction records of sample `single`; false when there is
    // nothing to show (a missing file, or a sample the file lacks, which is
    // reported once).
    bool readSamplePredictions(int single, PredictionFile* file);

private:
    // The most major ticks an axis is given.
    static constexpr int kMostMajorTicks = 6;
    // Tick counts whose labels stay apart on the plot's canvas as laid out now.
    void fitTickCounts(QwtPlot* plot);
    // The title's wrapping: at spaces, or anywhere when a word is wider than the plot.
    void fitTitle(QwtPlot* plot);
    QGridLayout* m_grid;
    QVector<QwtPlot*> m_plots;
};

// How a curve is listed in its plot's legend.
enum class Listed { WithLine, Plainly, Not };

// A trace: y against x on `axis`, drawn with a copy of `pen`.
QwtPlotCurve* traceCurve(QwtPlot* plot, const QString& title, const QVector<double>& x,
                         const QVector<double>& y, const QPen& pen, int axis = QwtPlot::yLeft,
                         Listed listed = Listed::WithLine);
// A vertical segment from (x, 0) to (x, top).
QwtPlotCurve* verticalLine(QwtPlot* plot, double x, double top, const QPen& pen, const QString& title = QString());
// The marks of an observed or mean value: a solid black line of width 2 at
// `centre` and dashed black lines of width 1 at `low` and `high`, from 0 to `top`.
void markerLines(QwtPlot* plot, double centre, double low, double high, double top);
// The bars of `bins` in `colour`, attached to `plot`.
Histogram* attachBars(QwtPlot* plot, const Bins& bins, const QColor& colour);

// The file of a run output in the working directory.
QString runFile(const QString& name);
// The run's prediction records, "Corvane_predictions.txt".
QString predictionsFile();
// True when this computer stores the low byte first, as the sampler's binary files then do.
bool littleEndianHost();

} // namespace monitor
