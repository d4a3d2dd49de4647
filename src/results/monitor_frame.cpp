#include "monitor_frame.h"
#include "text_file_bytes.h"

#include "monitor_records.h"
#include "run_state.h"

#include "shell_globals.h"
#include "sorting.h"
#include "user_prompts.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <QDebug>
#include <QGridLayout>
#include <QPalette>
#include <QSet>
#include <QFontMetricsF>
#include <QSysInfo>
#include <qwt_interval.h>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text_label.h>
#include <qwt_text.h>

#include <algorithm>
#include <utility>

Histogram::Histogram(const QString& title, const QColor& symbolColor) : QwtPlotHistogram(title)
{
    setStyle(QwtPlotHistogram::Columns);
    setColor(symbolColor);
}

void Histogram::setColor(const QColor& color)
{
    QColor c = color;
    c.setAlpha(180);
    setBrush(QBrush(c));
}

void Histogram::setValues(uint numValues, const double* values)
{
    QVector<QwtIntervalSample> samples(static_cast<int>(numValues));
    for (uint i = 0; i < numValues; ++i) {
        QwtInterval interval(double(i), i + 1.0);
        interval.setBorderFlags(QwtInterval::ExcludeMaximum);
        samples[static_cast<int>(i)] = QwtIntervalSample(values[i], interval);
    }
    setData(new QwtIntervalSeriesData(samples));
}

void sort1(int n, double* ra)
{
    sort(n, ra);  // the engine's ascending heap sort of ra[1..n]
}

namespace monitor {

QColor listColour(int i)
{
    static const char* const names[] = {"red", "green", "blue", "cyan", "magenta", "yellow", "black"};
    return QColor(names[((i % 7) + 7) % 7]);
}

QVector<double> sorted(const QVector<double>& values)
{
    // sort1 works on a 1-based array: the values go to 1 .. n.
    QVector<double> work(values.size() + 1, 0.0);
    std::copy(values.begin(), values.end(), work.begin() + 1);
    sort1(values.size(), work.data());
    work.removeFirst();
    return work;
}

double Bins::largest() const
{
    double top = 0;
    for (double c : count)
        top = std::max(top, c);
    return top;
}

QVector<QwtIntervalSample> Bins::samples() const
{
    QVector<QwtIntervalSample> out;
    double p = lower;
    for (int i = 0; i < kBins; ++i) {
        const double q = p + width;
        out.append(QwtIntervalSample(count.at(i), QwtInterval(p, q, QwtInterval::IncludeBorders)));
        p = q;
    }
    return out;
}

QVector<QPointF> Bins::centres() const
{
    QVector<QPointF> out;
    double p = lower;
    for (int i = 0; i < kBins; ++i) {
        const double q = p + width;
        out.append(QPointF(q - width / 2, count.at(i)));
        p = q;
    }
    return out;
}

Bins binSorted(const QVector<double>& ascending, double lo, double hi)
{
    Bins bins;
    bins.margin = 0.1 * (hi - lo);
    bins.width = (hi - lo + 2 * bins.margin) / kBins;
    bins.lower = lo - bins.margin;
    double q = bins.lower;
    int k = 0;
    for (int i = 0; i < kBins; ++i) {
        q += bins.width;
        while (k < ascending.size() && ascending.at(k) <= q) {
            ++k;
            bins.count[i] += 1;
        }
    }
    return bins;
}

void Range::take(double v)
{
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

void Range::take(const QVector<double>& values)
{
    for (double v : values)
        take(v);
}

MonitorGrid::MonitorGrid(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    // Neighbouring plots draw their axis titles at their facing edges: the
    // gap keeps one plot's right axis title apart from the next one's left.
    constexpr int kColumnGap = 16;
    m_grid->setHorizontalSpacing(kColumnGap);
    QPalette white = palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255, 255));
    setPalette(white);
    setAutoFillBackground(true);
}

QwtPlot* MonitorGrid::plotAt(int row, int column) const
{
    QLayoutItem* item = m_grid->itemAtPosition(row, column);
    return item ? qobject_cast<QwtPlot*>(item->widget()) : nullptr;
}

QSize MonitorGrid::sizeHint() const
{
    // The room a plot's titles, legend and tick labels ask for; a grid of
    // four columns and two rows shares what a 1280 x 800 screen holds with the
    // window's bars and frame (a wider grid would open with its right-hand
    // plots cut at the window's edge). The He monitors' taller grids scroll.
    constexpr int kCellWidth = 360, kCellHeight = 340;
    constexpr int kScreenWideGrid = 1240, kScreenHighGrid = 620;
    QSet<int> rows, columns;
    for (int i = 0; i < m_grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        m_grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        for (int r = row; r < row + rowSpan; ++r)
            rows.insert(r);
        for (int c = column; c < column + columnSpan; ++c)
            columns.insert(c);
    }
    if (rows.isEmpty())
        return QWidget::sizeHint();
    const int width = std::min(kCellWidth, kScreenWideGrid / int(columns.size()));
    const int height = rows.size() <= 2 ? std::min(kCellHeight, kScreenHighGrid / int(rows.size())) : kCellHeight;
    return QSize(width * columns.size(), height * rows.size());
}

QwtPlot* MonitorGrid::newPlot(const QString& title)
{
    // A long title wraps rather than being cut in a small cell.
    QwtText wrapped(title);
    wrapped.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap);
    auto* plot = new QwtPlot(wrapped, this);
    // Small enough that a grid fits the results window's 600 x 500 pixels;
    // the window can be made larger.
    plot->setMinimumSize(120, 100);
    // As many ticks as a range of a few tens needs for three or more labels
    // (the scale engine rounds the step up to 1, 2 or 5 times a power of
    // 10); finish() lowers the count where the labels would not fit.
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::yRight})
        plot->setAxisMaxMajor(axis, kMostMajorTicks);
    plot->setCanvasBackground(QBrush(Qt::white));
    plot->setAxisFont(QwtPlot::xBottom, plottt::plotFont());
    plot->setAxisFont(QwtPlot::yLeft, plottt::plotFont());
    m_plots.append(plot);
    return plot;
}

void MonitorGrid::addLegend(QwtPlot* plot)
{
    plot->insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
}

void MonitorGrid::setAxisTitles(QwtPlot* plot, const QString& bottom, const QString& left)
{
    if (!bottom.isEmpty())
        plot->setAxisTitle(QwtPlot::xBottom, plottt::titled(bottom));
    if (!left.isEmpty())
        plot->setAxisTitle(QwtPlot::yLeft, plottt::titled(left));
}

void MonitorGrid::setHistogramTitles(QwtPlot* plot, const QString& quantity)
{
    setAxisTitles(plot, quantity, "N");
}

void MonitorGrid::place(QwtPlot* plot, int row, int column, int rowSpan, int columnSpan)
{
    m_grid->addWidget(plot, row, column, rowSpan, columnSpan);
    // Every row and column that holds a plot of its own gets an equal share:
    // left to the plots' size hints, a row of wrapped titles would take room
    // from a row whose axes need it. A line that a wide plot only crosses
    // gets none, so that no empty cell takes room beside a histogram.
    if (rowSpan == 1)
        m_grid->setRowStretch(row, 1);
    if (columnSpan == 1)
        m_grid->setColumnStretch(column, 1);
    plot->replot();
}

void MonitorGrid::finish()
{
    // Laid out at the least size the window allows (a saved picture gives
    // each plot at least as much room), each plot gets the tick counts and
    // title wrapping that fit it there.
    resize(sizeHint());
    m_grid->activate();
    for (QwtPlot* plot : m_plots) {
        plot->updateAxes();
        fitTitle(plot);
        // Fewer ticks widen the left axis's labels at most a little: a second
        // pass settles the bottom axis on the canvas that leaves.
        for (int pass = 0; pass < 2; ++pass) {
            fitTickCounts(plot);
            plot->updateAxes();
        }
        plot->replot();
    }
}

namespace {

// The widest (or, along a vertical axis, tallest) tick label an axis shows now.
double widestTickLabel(const QwtPlot* plot, int axis)
{
    const QwtScaleWidget* scale = plot->axisWidget(axis);
    const QwtScaleDraw* draw = scale->scaleDraw();
    const bool vertical = axis == QwtPlot::yLeft || axis == QwtPlot::yRight;
    double widest = 0;
    for (double value : draw->scaleDiv().ticks(QwtScaleDiv::MajorTick)) {
        const QSizeF size = draw->labelSize(scale->font(), value);
        widest = std::max(widest, vertical ? size.height() : size.width());
    }
    return widest;
}

} // namespace

void MonitorGrid::fitTickCounts(QwtPlot* plot)
{
    // Each label keeps half its own extent free on either side.
    constexpr double kLabelPitch = 1.5;
    const QMargins m = plot->contentsMargins();
    QwtPlotLayout layout;
    layout.activate(plot, QRectF(plot->rect()).adjusted(m.left(), m.top(), -m.right(), -m.bottom()),
                    QwtPlotLayout::IgnoreScrollbars);
    const QRectF canvas = layout.canvasRect();
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::yRight}) {
        if (!plot->axisEnabled(axis))
            continue;
        const double length = axis == QwtPlot::xBottom ? canvas.width() : canvas.height();
        const double pitch = kLabelPitch * std::max(1.0, widestTickLabel(plot, axis));
        const int count = std::clamp(int(length / pitch), 2, kMostMajorTicks);
        if (count != plot->axisMaxMajor(axis))
            plot->setAxisMaxMajor(axis, count);
    }
}

void MonitorGrid::fitTitle(QwtPlot* plot)
{
    // A title wraps at its spaces; a word wider than the plot (a long run
    // and file name) may also break inside, or it would be cut at both ends.
    QwtText title = plot->title();
    const QFontMetricsF metrics(title.usedFont(plot->titleLabel()->font()));
    double widest = 0;
    for (const QString& word : title.text().split(' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int room = plot->contentsRect().width();
    title.setRenderFlags(Qt::AlignCenter | Qt::TextWordWrap | (widest > room ? Qt::TextWrapAnywhere : 0));
    plot->setTitle(title);
}

void MonitorGrid::report(const QString& message)
{
    if (MYAUTOPLOT) {
        qWarning().noquote() << message;
        return;
    }
    prompts().warning(this, "Corvane", message);
}

void MonitorGrid::reportNoSamples(const QString& path)
{
    report(QString("%1: the run kept no samples, so the monitor has nothing to show.").arg(path));
}

bool MonitorGrid::readSamplePredictions(int single, PredictionFile* file)
{
    *file = readPredictions(predictionsFile(), runOutputWrittenBinary(predictionsFile()), littleEndianHost(), single,
                            Detrital);
    if (file->missing)
        return false;
    if (single < 0 || single >= file->sets.size()) {
        report(file->problem);
        return false;
    }
    return true;
}

QwtPlotCurve* traceCurve(QwtPlot* plot, const QString& title, const QVector<double>& x, const QVector<double>& y,
                         const QPen& pen, int axis, Listed listed)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(pen);
    // Set before the curve is attached: the legend takes its entry then.
    if (listed == Listed::Not)
        curve->setItemAttribute(QwtPlotItem::Legend, false);
    else if (listed == Listed::WithLine)
        curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    const int n = std::min(x.size(), y.size());
    curve->setSamples(x.constData(), y.constData(), n);
    curve->setAxes(QwtPlot::xBottom, axis);
    curve->attach(plot);
    return curve;
}

QwtPlotCurve* verticalLine(QwtPlot* plot, double x, double top, const QPen& pen, const QString& title)
{
    auto* line = new QwtPlotCurve(title);
    line->setPen(pen);
    const double xs[2] = {x, x}, ys[2] = {0.0, top};
    line->setSamples(xs, ys, 2);
    line->attach(plot);
    return line;
}

void markerLines(QwtPlot* plot, double centre, double low, double high, double top)
{
    verticalLine(plot, centre, top, QPen(QBrush(Qt::black), 2, Qt::SolidLine));
    const QPen dashed(QBrush(Qt::black), 1, Qt::DashLine);
    verticalLine(plot, low, top, dashed);
    verticalLine(plot, high, top, dashed);
}

Histogram* attachBars(QwtPlot* plot, const Bins& bins, const QColor& colour)
{
    auto* bars = new Histogram(" ", colour);
    bars->setData(new QwtIntervalSeriesData(bins.samples()));
    bars->attach(plot);
    return bars;
}

QString runFile(const QString& name)
{
    return MyPath + "/" + name;
}

QString predictionsFile()
{
    return runFile("Corvane_predictions.txt");
}

bool littleEndianHost()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

} // namespace monitor
