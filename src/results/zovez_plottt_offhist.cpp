#include "zovez_plottt_offhist.h"
#include "text_file_bytes.h"

#include "zovez_plotpred_items.h"
#include "zovez_plottt_io.h"

#include "present_day_mark.h"
#include "shell_globals.h"

#include <QBrush>
#include <QFile>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <qwt_plot_curve.h>

using plottt::number;

namespace {

// The offsets of the chain's kept samples: at the oldest point (field 6) or
// at the present-day point (field 3 N + 6). A marked present-day field holds
// the lower sample's temperature: the offset is that temperature less the
// upper sample's (field 3 N + 5).
bool readOffsets(QFile& summary, bool present, QVector<double>& values, QString* error)
{
    plottt::LineReader in(&summary);
    if (!in.skipToLineContaining("CHAIN")) {
        *error = summary.fileName() + ": the run summary has no chain section";
        return false;
    }
    plottt::ChainRecordAssembler assembler;
    QString line, record;
    while (in.next(line) && line != "CHAIN END") {
        if (!assembler.take(line, record))
            continue;
        const QStringList fields = record.split(QLatin1Char(' '));
        const int last = plottt::integer(fields, 3);
        const int field = present ? 3 * last + 6 : 6;
        if (last < 0 || fields.size() < 3 * last + 7) {
            *error = QString("%1, line %2: the chain's histories carry no temperature offsets (the run has one "
                             "sample, not a profile)")
                         .arg(summary.fileName())
                         .arg(in.lineNumber());
            return false;
        }
        double value = number(fields, field);
        if (present && IsPresentDayMark(value))
            value = PresentDayTemperatureOfMark(value) - number(fields, field - 1);
        values << value;
    }
    if (!in.problem().isEmpty()) {
        *error = in.problemIn(summary.fileName());
        return false;
    }
    if (values.isEmpty()) {
        *error = QString("%1, line %2: the chain section holds no kept sample").arg(summary.fileName()).arg(in.lineNumber());
        return false;
    }
    return true;
}

// The cell drawn over the value: cell i spans edges[i] to edges[i + 1]. The
// edges are sums of steps, so the division is only the first guess.
int cellHolding(const double* edges, double step, double value)
{
    const int last = ZOVEZ_plotOffHist::kCells - 1;
    int cell = std::max(0, std::min(last, int(std::floor((value - edges[0]) / step))));
    while (cell > 0 && value < edges[cell])
        --cell;
    while (cell < last && value >= edges[cell + 1])
        ++cell;
    return cell;
}

QwtPlotCurve* blueCurve(QwtPlot* plot, const QColor& colour)
{
    auto* c = new QwtPlotCurve(QString());
    c->setPen(QPen(colour));
    c->setItemAttribute(QwtPlotItem::Legend, false);
    c->attach(plot);
    return c;
}

} // namespace

ZOVEZ_plotOffHist::ZOVEZ_plotOffHist(QWidget* parent, QString filename, int Single, int CHAIN) : QwtPlot(parent)
{
    Q_UNUSED(CHAIN);
    const bool doReplot = autoReplot();
    setAutoReplot(false);
    const bool present = Single == 1;
    const QString title = filename + " : " + (present ? "Present Day Offset" : "PalaeoOffset");
    QFile summary(MyPath + "/CorvaneSummary.txt");
    QVector<double> values;
    QString error, why;
    if (!summary.exists())
        error = summary.fileName() + ": the run summary does not exist: no run has written it here yet";
    else if (!openRunOutputForReading(&summary, &why))
        error = summary.fileName() + ": the run summary cannot be read: " + why;
    else
        readOffsets(summary, present, values, &error);
    if (!error.isEmpty()) {
        predplot::leaveEmpty(this, parent, title, error, doReplot);
        return;
    }
    records = values.size();

    double lo = *std::min_element(values.begin(), values.end());
    double hi = *std::max_element(values.begin(), values.end());
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    const double widen = (hi - lo) / 20;
    lo -= widen;
    hi += widen;
    const double width = hi - lo, step = width / 20;
    edges[0] = lo;
    for (int i = 1; i < 23; ++i)
        edges[i] = edges[i - 1] + step;
    for (double v : values)
        cells[cellHolding(edges, step, v)] += 1;
    double ymax = -1e10;
    for (int i = 0; i < kCells; ++i) {
        cells[i] /= records;
        ymax = std::max(ymax, cells[i]);
    }
    cells[21] = cells[20];
    const double xmin = edges[0], xmax = edges[21];

    setCanvasBackground(QBrush(Qt::white));
    d_crv1 = new QwtPlotCurve("Observed");
    d_crv1->setPen(QPen(Qt::blue));
    // Each cell is held from its edge up to the next edge.
    d_crv1->setStyle(QwtPlotCurve::Steps);
    d_crv1->setCurveAttribute(QwtPlotCurve::Inverted, true);
    d_crv1->setSamples(edges, cells, 22);
    d_crv1->attach(this);
    for (int i = 0; i < kCells; ++i) {
        d_crv4[i] = blueCurve(this, Qt::blue);
        const double x[2] = {edges[i], edges[i]}, y[2] = {0, cells[i]};
        d_crv4[i]->setSamples(x, y, 2);
    }
    d_crv4[22] = blueCurve(this, Qt::black);
    const double x[2] = {xmin, xmax}, y[2] = {0, 0};
    d_crv4[22]->setSamples(x, y, 2);

    setTitle(plottt::titled(title));
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());
    setAxisTitle(QwtPlot::yLeft, plottt::titled("Probability"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Temperature Offset (°C)"));
    setAxisScale(QwtPlot::yLeft, 0, 1.05 * ymax);
    setAxisScale(QwtPlot::xBottom, xmin, xmax);
    setAutoReplot(doReplot);
    replot();
    setAutoReplot(true);
    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, xmin, xmax, plottt::majorStep(this, QwtPlot::xBottom)},
                                                 {2, 0, 1.05 * ymax, plottt::majorStep(this, QwtPlot::yLeft)}});
}
