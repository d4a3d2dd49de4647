#include "plot_radial.h"

#include "plot_font.h"
#include "plot_labels.h"
#include "results_io.h"

#include <QFontMetrics>

#include <qwt_plot_curve.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int ArcPoints = 50;
const double ScaleFactor = 1.2;

} // namespace

void Tessalyn_plotRadial::addScaleLabel(int slot, double value, double x, double y, Qt::Alignment alignment)
{
    text1.setText(QString::number(value, 'f', 1));
    d_mrkr[slot] = new QwtPlotMarker();
    d_mrkr[slot]->setLabel(text1);
    d_mrkr[slot]->setLabelAlignment(alignment);
    d_mrkr[slot]->setValue(x, y);
    d_mrkr[slot]->attach(this);
}

// The arcs' end values stand above the upper arc and below the lower one,
// where a small canvas leaves less room than a line of their text: the
// vertical scale keeps that room free at both ends. Inner values come after
// the end values, and one without room is left out (its tick stays). The
// reference age, written where its line meets the arc, moves up or down off
// that line and the arc.
void Tessalyn_plotRadial::keepScaleLabelsReadable()
{
    const int room = QFontMetrics(text1.font()).height() + 8;
    plotLayout()->setCanvasMargin(room, QwtPlot::xTop);
    plotLayout()->setCanvasMargin(room, QwtPlot::xBottom);
    QList<QwtPlotMarker*> values;
    for (int slot : {1, 4, 2, 5, 3, 6})
        if (d_mrkr[slot])
            values << d_mrkr[slot];
    keepLabelsApart(this, values, d_mrkr[0] ? QList<QwtPlotMarker*>{d_mrkr[0]} : QList<QwtPlotMarker*>());
}

void Tessalyn_plotRadial::addTick(int slot, double x, double y, double tickLength)
{
    // Along the age's line through the origin, towards the origin.
    const double slope = x != 0.0 ? y / x : 0.0;
    d_crvr[slot] = addSegment(this, QPen(Qt::black), x, y, x - tickLength, y - tickLength * slope);
}

Tessalyn_plotRadial::Tessalyn_plotRadial(QWidget* parent, const QString& filename)
    : QwtPlot(parent)
{
    const bool autoReplot = beginPlot(this);
    ResultsFile in(".tessalyndata.txt");
    if (!inputOpened(in))
        return;
    QStringList f;
    in.next(f);
    const int declared = fieldInt(f, 0);
    std::vector<double> age, x, y;
    double sum = 0.0, oldest = -1e30, youngest = 1e30, xmax = 0.0;
    while (in.next(f)) {
        if (f.size() == 1 && f.at(0).trimmed().isEmpty())
            continue;
        const double a = fieldNumber(f, 0);
        const double e = fieldNumber(f, 1);
        if (!(e > 0.0)) {
            std::printf("%s line %d: error %g is not positive, grain left out\n", qPrintable(in.path()),
                        in.lineNumber(), e);
            continue;
        }
        if (!grainFits(in, static_cast<int>(age.size())))
            break;
        age.push_back(a);
        sum += a;
        oldest = std::max(oldest, a + 2.0 * e);
        youngest = std::min(youngest, a - 2.0 * e);
        x.push_back(1.0 / e);
        xmax = std::max(xmax, x.back());
    }
    const int n = static_cast<int>(age.size());
    if (n == 0) {
        std::printf("%s: no grain to plot\n", qPrintable(in.path()));
        return;
    }
    meanage = sum / (declared > 0 ? declared : n);
    double ymin = 1e30, ymax = -1e30;
    for (int i = 0; i < n; ++i) {
        y.push_back((age[i] - meanage) * x[i]);
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    const double M = std::max(ymax, std::fabs(ymin));

    setTitle(filename);
    resize(540, 400);
    setAxisTitle(QwtPlot::xBottom, "1/Error");
    setAxisTitle(QwtPlot::yLeft, "Age/Error");

    d_crv1 = addCurve(this, "Normalised Age", QPen(Qt::NoPen), x.data(), y.data(), n);
    d_crv1->setStyle(QwtPlotCurve::NoCurve);
    d_crv1->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::green), QSize(10, 10)));
    d_crv1->setRenderHint(QwtPlotItem::RenderAntialiased, true);

    const AxisLine bottom{true, 0.0, 1.1 * ScaleFactor * xmax};
    const AxisLine left{true, -1.1 * ScaleFactor * M, 1.1 * ScaleFactor * M};
    scaleAxesAndRecord(this, bottom, left);

    QFont font(defaultPlotFontFamily(), 12);
    font.setWeight(75);
    text1.setFont(font);
    text1.setColor(Qt::black);

    const double a = ScaleFactor * xmax;
    const double h = ScaleFactor * M;
    addScaleLabel(0, meanage, a, 0.0, Qt::AlignRight | Qt::AlignVCenter);
    const double oldSide = oldest - meanage;
    const double youngSide = meanage - youngest;
    if (h > 0.0 && oldSide > 0.0 && youngSide > 0.0) {
        const double xEnd = std::min(h / oldSide, h / youngSide);
        const double thetaEnd = std::acos(std::max(-1.0, std::min(1.0, xEnd / a)));
        const double b = std::sin(thetaEnd) > 0.0 ? h / std::sin(thetaEnd) : 0.0;
        double ax[ArcPoints], ay[ArcPoints], ly[ArcPoints];
        int upper = ArcPoints, lower = ArcPoints;
        for (int i = 0; i < ArcPoints; ++i) {
            const double theta = i * thetaEnd / (ArcPoints - 1);
            ax[i] = a * std::cos(theta);
            ay[i] = b * std::sin(theta);
            ly[i] = -ay[i];
            const double slope = ax[i] != 0.0 ? ay[i] / ax[i] : 0.0;
            if (upper == ArcPoints && slope > oldest - meanage)
                upper = i;
            if (lower == ArcPoints && -slope < youngest - meanage)
                lower = i;
        }
        d_radialscale1 = addCurve(this, QString(), QPen(Qt::black), ax, ay, upper);
        d_radialscale2 = addCurve(this, QString(), QPen(Qt::black), ax, ly, lower);
        const double tick = 0.05 * xmax;
        const int u = upper - 1, l = lower - 1;
        int slot = 1;
        if (u >= 0) {
            const int idx[3] = {u, (u + 1) / 3, 2 * ((u + 1) / 3)};
            for (int j = 0; j < 3; ++j) {
                const double value = j == 0 ? oldest : meanage + ay[idx[j]] / ax[idx[j]];
                addScaleLabel(slot, value, ax[idx[j]], ay[idx[j]], Qt::AlignRight | Qt::AlignTop);
                addTick(slot - 1, ax[idx[j]], ay[idx[j]], tick);
                ++slot;
            }
        }
        if (l >= 0) {
            const int idx[3] = {l, (l + 1) / 3, 2 * ((l + 1) / 3)};
            for (int j = 0; j < 3; ++j) {
                const double value = j == 0 ? youngest : meanage + ly[idx[j]] / ax[idx[j]];
                addScaleLabel(slot, value, ax[idx[j]], ly[idx[j]], Qt::AlignRight | Qt::AlignBottom);
                addTick(slot - 1, ax[idx[j]], ly[idx[j]], tick);
                ++slot;
            }
        }
    }

    QPen green(Qt::green, 0, Qt::DashDotLine);
    d_mrk1 = new QwtPlotMarker();
    d_mrk1->setLineStyle(QwtPlotMarker::VLine);
    d_mrk1->setLinePen(green);
    d_mrk1->setValue(0.0, 0.0);
    d_mrk1->attach(this);
    d_mrk2 = new QwtPlotMarker();
    d_mrk2->setLineStyle(QwtPlotMarker::HLine);
    d_mrk2->setLinePen(QPen(QColor(200, 150, 0, 255), 0, Qt::DashDotLine));
    d_mrk2->setSymbol(new QwtSymbol(QwtSymbol::Diamond, QBrush(Qt::yellow), QPen(Qt::green), QSize(7, 7)));
    d_mrk2->setValue(0.0, 0.0);
    d_mrk2->attach(this);
    keepScaleLabelsReadable();
    finishPlot(this, autoReplot);
}
