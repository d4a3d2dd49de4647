#include "zovez_plottt_pdf.h"
#include "text_file_bytes.h"

#include "zovez_plotpred_items.h"
#include "zovez_plottt_io.h"

#include "shell_globals.h"

#include <QBrush>
#include <QFile>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

using plottt::number;
using plottt::word;

namespace {

struct Window
{
    QString firstTime, lastTime;
    QVector<double> temperature, mean, upper, lower;
    double xmin = 1e10, xmax = -1e10, ymin = 1e10, ymax = -1e10;
};

// Reads "PDF.txt"; false with a message naming the file and line when it
// is cut short before its rows.
bool readWindow(QFile& file, Window& w, QString* error)
{
    plottt::LineReader in(&file);
    QStringList words;
    auto fail = [&](const QString& what) {
        *error = QString("%1, line %2: %3").arg(file.fileName()).arg(in.lineNumber() + 1).arg(what);
        return false;
    };
    if (!in.nextWords(words))
        return fail("the file ends where the window's times were expected");
    w.firstTime = word(words, 1);
    w.lastTime = word(words, 3);
    if (!in.nextWords(words) || !in.nextWords(words))
        return fail("the file ends where the window's size was expected");
    const int rows = plottt::integer(words, 3) + 1;
    if (rows < 1 || rows > 100000 || !in.nextWords(words))
        return fail("the window's size (\"nx <columns> ny <cells>\") was expected");
    for (int k = 0; k < rows; ++k) {
        double t = 0, p = 0, up = 0, down = 0;
        if (in.nextWords(words) && words.size() == 4) {
            t = number(words, 0);
            p = number(words, 2);
            up = std::min(1.0, p + 2 * number(words, 3));
            down = std::max(0.0, p - 2 * number(words, 3));
            w.xmin = std::min(w.xmin, t);
            w.xmax = std::max(w.xmax, t);
            w.ymax = std::max(w.ymax, up);
            w.ymin = std::min(w.ymin, down);
        }
        w.temperature << t;
        w.mean << p;
        w.upper << up;
        w.lower << down;
    }
    return true;
}

// The last temperature whose running sum is below 0.025 and the first at
// which it exceeds 0.975 (both absolute: a total below 0.975 has no upper point).
void percentiles(const Window& w, const QVector<double>& values, double factor, double* lower, double* upper)
{
    double running = 0;
    for (int k = 0; k < values.size(); ++k) {
        running += values.at(k) * factor;
        if (running < 0.025)
            *lower = w.temperature.at(k);
        if (*upper < 0 && running > 0.975)
            *upper = w.temperature.at(k);
    }
}

QwtPlotCurve* lineCurve(QwtPlot* plot, const QString& title, const QVector<double>& x, const QVector<double>& y,
                        const QColor& colour, double width)
{
    auto* c = new QwtPlotCurve(title);
    c->setPen(QPen(QBrush(colour), width));
    c->setSamples(x, y);
    c->setItemAttribute(QwtPlotItem::Legend, !title.isEmpty());
    c->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    c->attach(plot);
    return c;
}

QwtPlotMarker* label(QwtPlot* plot, const QString& text, double x, double y)
{
    return predplot::textLabel(plot, text, QFont(MyFontName, 12, QFont::Bold), Qt::black,
                               Qt::AlignRight | Qt::AlignBottom, x, y);
}

} // namespace

ZOVEZ_plotPDF::ZOVEZ_plotPDF(QWidget* parent, QString filename) : QwtPlot(parent)
{
    const bool doReplot = autoReplot();
    setAutoReplot(false);
    QFile file(MyPath + "/PDF.txt");
    Window w;
    QString error, why;
    if (!file.exists())
        error = file.fileName() + ": the picked time-window file does not exist";
    else if (!openRunOutputForReading(&file, &why))
        error = file.fileName() + ": the picked time-window file cannot be read: " + why;
    else if (readWindow(file, w, &error)) {
        for (int k = 0; k < w.mean.size(); ++k) {
            sum[0] += w.mean.at(k);
            sum[1] += w.upper.at(k);
            sum[2] += w.lower.at(k);
        }
        if (sum[0] == 0 || (w.ymax == 0 && w.ymin == 0))
            error = file.fileName() + ": no sampled history passes through the picked window";
    }
    if (!error.isEmpty()) {
        predplot::leaveEmpty(this, parent, filename, error, doReplot);
        return;
    }
    file.close();

    percentiles(w, w.mean, 1.0, &CIL[0], &CIU[0]);
    // The envelopes scaled to the mean's total; an envelope without any
    // probability has no percentile points.
    if (sum[1] > 0)
        percentiles(w, w.upper, sum[0] / sum[1], &CIL[1], &CIU[1]);
    if (sum[2] > 0)
        percentiles(w, w.lower, sum[0] / sum[2], &CIL[2], &CIU[2]);

    setCanvasBackground(QBrush(Qt::white));
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
    setTitle(plottt::titled(filename));
    d_crv1 = lineCurve(this, "Mean", w.temperature, w.mean, Qt::red, 2);
    d_crv2[0] = lineCurve(this, QString(), w.temperature, w.upper, Qt::lightGray, 1.5);
    d_crv2[1] = lineCurve(this, QString(), w.temperature, w.lower, Qt::lightGray, 1.5);
    const double top = 1.05 * w.ymax;
    for (int i = 0; i < 3; ++i) {
        const double h = i == 0 ? 0.1 : 0.075;
        const QColor colour = i == 0 ? QColor(Qt::red) : QColor(Qt::green);
        const double y0 = w.ymin - w.ymax, y1 = w.ymin + h * (top - w.ymin);
        d_crv4[2 * i] = lineCurve(this, QString(), {CIL[i], CIL[i]}, {y0, y1}, colour, 1);
        d_crv4[2 * i + 1] = lineCurve(this, QString(), {CIU[i], CIU[i]}, {y0, y1}, colour, 1);
    }
    d_mrk = label(this, "Sum probability = " + QString::number(sum[0], 'f', 3), w.xmin,
                  w.ymin + 0.9 * (top - w.ymin));
    d_mrk2 = label(this, " Pdf for " + w.firstTime + " to " + w.lastTime + " Ma ", w.xmin,
                   w.ymin + 0.98 * (top - w.ymin));
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());
    setAxisTitle(QwtPlot::yLeft, plottt::titled("Probability"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Temperature (°C)"));
    setAxisScale(QwtPlot::yLeft, w.ymin, top);
    setAxisScale(QwtPlot::xBottom, w.xmin, w.xmax);
    setAutoReplot(doReplot);
    replot();
    setAutoReplot(true);
    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, w.xmin, w.xmax, plottt::majorStep(this, QwtPlot::xBottom)},
                                                 {2, w.ymin, top, plottt::majorStep(this, QwtPlot::yLeft)}});
}
