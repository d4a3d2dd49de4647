// "Set Axes Scales": the axis-scale dialog, the rescale of the shown plot
// and the record of the new scales in "Axis.txt".

#include "zovez_p.h"

#include "axisdialog.h"
#include "zovez_p_shell.h"
#include "zovez_plottt.h"
#include "zovez_plottt_density.h"

#include <QLineEdit>
#include <QPointer>
#include "checked_save_file.h"
#include "user_prompts.h"
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <qwt_matrix_raster_data.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

namespace {

// Axis rows of the dialog and the axis file, and the plot axis of each.
enum AxisRow { XBottom = 0, XTop = 1, YLeft = 2, YRight = 3 };
const QwtPlot::Axis kRowAxis[4] = {QwtPlot::xBottom, QwtPlot::xTop, QwtPlot::yLeft, QwtPlot::yRight};

// How each shown plot takes the typed rows: the row for its left axis is
// always Y left and for its bottom axis X bottom; these say what the right
// and top axes get (-1: left alone).
struct ApplyRule
{
    int yRightRow;
    int xTopRow;
    bool replot;
};

void readScale(QwtPlot* plot, int row, double out[3], bool* enabled)
{
    const QwtScaleDiv& div = plot->axisScaleDiv(kRowAxis[row]);
    out[0] = div.lowerBound();
    out[1] = div.upperBound();
    const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
    out[2] = ticks.size() >= 2 ? ticks.at(1) - ticks.at(0) : out[1] - out[0];
    *enabled = plot->axisEnabled(kRowAxis[row]);
}

void setScale(QwtPlot* plot, QwtPlot::Axis axis, const double row[3])
{
    plot->setAxisScale(axis, row[0], row[1], row[2]);
}

void limitSteps(double row[3], int maxSteps)
{
    const double range = row[1] - row[0];
    if (row[2] == 0)
        return;
    if (std::abs(std::trunc(range / row[2])) > maxSteps)
        row[2] = range / maxSteps;
}

// Attaches `curve` to `plot` or detaches it; a curve already where it is
// asked to be is left alone.
void showCurve(QwtPlotCurve* curve, QwtPlot* plot, bool shown)
{
    if (!curve)
        return;
    if (shown && curve->plot() != plot)
        curve->attach(plot);
    else if (!shown && curve->plot())
        curve->detach();
}

} // namespace

void showSampledHistoryBand(ZOVEZ_plotTt* plot, bool likelihood, double lowest, double highest)
{
    const int n = plot->NTt - 1;
    const auto& curves = likelihood ? plot->d_crvPlotAllL : plot->d_crvPlotAllP;
    const auto& offsets = likelihood ? plot->d_crvPlotAllOffsetL : plot->d_crvPlotAllOffsetP;
    for (int i = 1; i <= n && i < int(curves.size()); ++i) {
        const double percent = 100.0 * i / n;
        const bool shown = lowest <= percent && percent <= highest;
        showCurve(curves[i], plot, shown);
        if (plot->multiple && i < int(offsets.size()))
            showCurve(offsets[i], plot, shown);
    }
}

void mapDensityColours(QSpectrogramPlot* plot, double lowest, double highest)
{
    plot->matrix->setInterval(Qt::ZAxis, QwtInterval(lowest, highest));
    plot->m_spectrogram->setData(plot->matrix);
    plot->setDataRange(lowest, highest);
    plot->axisWidget(QwtPlot::yRight)->setColorMap(plot->m_DataRange, new ColorMap());
    plot->setColorMap(plot->m_colormapID);
    plot->setAxisScale(QwtPlot::yRight, plot->m_DataRange.minValue(), plot->m_DataRange.maxValue(), 0);
    plot->raise();
    plot->show();
}

void adjustDrawingScales(double values[4][3], const double shownTop[3])
{
    for (int i = 0; i < 3; ++i) {
        // Exact comparison: a changed X top value wins over the X bottom row.
        if (!(values[XTop][i] == shownTop[i]))
            values[XBottom][i] = values[XTop][i];
    }
    limitSteps(values[XBottom], 10);
    limitSteps(values[XTop], 10);
    limitSteps(values[YLeft], 20);
    limitSteps(values[YRight], 20);
}

void ZOVEZ_P::applyScales(double values[4][3], const double shownTop[3])
{
    QwtPlot* plot = shownPlot();
    if (!plot)
        return; // sampling monitors: no single plot to rescale
    ApplyRule rule{-1, -1, false};
    switch (PlotiD) {
    case 0:
        adjustDrawingScales(values, shownTop);
        rule = {-1, XBottom, false};
        // The drawing plot's xmin, xmax, ymin, ymax and picking tolerances
        // follow the new scales once its class joins.
        break;
    case 1: rule = {YRight, -1, false}; break;
    case 2:
        // The time axes move together; the right axis is the band of the
        // sampled histories shown, when they are.
        rule = {sampledBandShown() ? YRight : -1, XBottom, false};
        break;
    case 3:
    case -3:
        if (DetritalHypsoDone || DetritalDone || DetritalDoneLen || plotOSL || PlotiD == -3)
            rule = {YLeft, -1, false};
        else
            rule = {YLeft, XTop, false};
        break;
    case 4:
    case -4:
        if (plot43He == 3 && !plotOSL)
            rule = {YRight, -1, false};
        else if (PlotiD == -4 && !plotOSL && plot43He == 0)
            rule = {YLeft, -1, false};
        break;
    case 5: rule = {YRight, -1, false}; break;
    case 6: rule = {-1, XTop, false}; break;
    case 11:
    case 12:
    case 13: rule = {-1, -1, true}; break;
    default: break;
    }
    setScale(plot, QwtPlot::yLeft, values[YLeft]);
    if (rule.yRightRow >= 0)
        setScale(plot, QwtPlot::yRight, values[rule.yRightRow]);
    setScale(plot, QwtPlot::xBottom, values[XBottom]);
    if (rule.xTopRow >= 0)
        setScale(plot, QwtPlot::xTop, values[rule.xTopRow]);
    if (rule.replot)
        plot->replot();
    auto* histories = qobject_cast<ZOVEZ_plotTt*>(plot);
    if (PlotiD == 2 && histories && sampledBandShown())
        showSampledHistoryBand(histories, PLOTTED_LIKE, values[YRight][0], values[YRight][1]);
    auto* density = qobject_cast<QSpectrogramPlot*>(plot);
    if (PlotiD == 5 && density && density->matrix && density->m_spectrogram)
        mapDensityColours(density, values[YRight][0], values[YRight][1]);
}

bool ZOVEZ_P::sampledBandShown() const
{
    return PlotSingleTt != 0 && (PLOTTED_LIKE || PLOTTED_POST);
}

void ZOVEZ_P::writeAxisFile(const double values[4][3])
{
    CheckedSaveFile file(MyDir + "/Axis.txt");
    if (!file.open(QIODevice::WriteOnly)) {
        std::printf(" returning \n");
        std::fflush(stdout);
        return;
    }
    QTextStream out(&file);
    for (int row = 0; row < 4; ++row)
        out << QString::asprintf("%d|%g|%g|%g|\n", row, values[row][0], values[row][1], values[row][2]);
    out.flush();
    if (!file.commit()) {
        std::printf(" returning \n");
        std::fflush(stdout);
    }
}

void ZOVEZ_P::MyScale()
{
    if (myAxisDialog) { // one open axis dialog per window: bring it forward
        myAxisDialog->raise();
        myAxisDialog->activateWindow();
        return;
    }
    double current[4][3] = {};
    bool enabled[4] = {false, false, false, false};
    if (QwtPlot* plot = shownPlot())
        for (int row = 0; row < 4; ++row)
            readScale(plot, row, current[row], &enabled[row]);

    QPointer<ZOVEZ_P> self(this);
    QPointer<AxisDialog> dialog =
        new AxisDialog(this, PlotiD, enabled, current[0][0], current[0][1], current[0][2], current[1][0],
                       current[1][1], current[1][2], current[2][0], current[2][1], current[2][2], current[3][0],
                       current[3][1], current[3][2]);
    myAxisDialog = dialog;
    // Escape and the frame's close button reject the dialog without a flag;
    // they count as Cancel, so the wait below always ends. The window's end
    // takes its dialog with it, which ends the wait too.
    connect(dialog.data(), &QDialog::rejected, dialog.data(), [d = dialog.data()] {
        if (!d->isOKed)
            d->isCANCELLed = true;
    });
    prompts().awaitDialog(
        dialog.data(), [&dialog] { return !dialog || dialog->isOKed || dialog->isCANCELLed; },
        [] { return QUITALL != 0; });
    if (!self)
        return; // the window, and its dialog with it, was deleted meanwhile
    if (QUITALL != 0 || !dialog) {
        myAxisDialog = nullptr;
        return;
    }
    double typed[4][3];
    QString problem;
    const bool checked[4] = {enabled[0], enabled[1], enabled[2], enabled[3]};
    const bool readable = dialog->readScales(typed, checked, &problem);
    const bool cancelled = dialog->isCANCELLed;
    delete dialog.data();
    myAxisDialog = nullptr;
    if (cancelled)
        return;
    if (!readable) {
        // A nan or absurd interval would have the plotting library build
        // ticks without end; the plot and the axis file stay as they were.
        prompts().warning(this, tr("Axis scales"), tr("The axis scales were not changed.\n%1.").arg(problem));
        return;
    }
    applyScales(typed, current[XTop]);
    show();
    raise();
    writeAxisFile(typed);
}
