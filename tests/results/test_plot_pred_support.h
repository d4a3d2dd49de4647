#pragma once

// Helpers shared by the prediction-plot tests: the outputs of the real
// sampler runs kept under tests/data/results/pred (remade by
// make_prediction_fixtures), copied into a scratch working directory, and
// readers of what a plot shows.

#include "scripted_prompts.h"
#include "test_plot_tt_support.h"

#include "shell_globals.h"
#include "zovez_p_shell.h"

#include <qwt_legend.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

inline QString predFixture(const QString& name)
{
    return QString(TEST_DATA_DIR) + "/results/pred/" + name;
}

// Copies the outputs of one fixture run (example, helium, vitrinite,
// luminescence, profile) into `dir`.
inline bool usePredRun(const QString& kind, const QString& dir)
{
    bool any = false;
    for (const char* name : {"CorvaneSummary.txt", "MCMC_tto_fix.txt", "OSLSummary.txt", "MTdata.txt"}) {
        const QString from = predFixture(kind + "/" + name);
        if (!QFile::exists(from))
            continue;
        QFile::remove(dir + "/" + name);
        if (!QFile::copy(from, dir + "/" + name))
            return false;
        any = true;
    }
    return any;
}

// The prediction plots' globals at their start values, in `dir`.
inline void resetPredictionGlobals(const QString& dir)
{
    resetPlotGlobals(dir);
    NoPlotData = 0;
    DO_NOT_PLOT_DUMMY_DATA = 0;
    for (int& d : DummySample)
        d = 0;
}

inline QStringList curveTitles(const QwtPlot& plot)
{
    QStringList titles;
    for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve))
        if (!item->title().text().isEmpty())
            titles << item->title().text();
    return titles;
}

// The titles of the attached curves listed in the legend, in order.
inline QStringList legendTitles(const QwtPlot& plot)
{
    QStringList titles;
    for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve))
        if (item->testItemAttribute(QwtPlotItem::Legend))
            titles << item->title().text();
    return titles;
}

inline QwtPlotCurve* curveTitled(const QwtPlot& plot, const QString& title)
{
    for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotCurve))
        if (item->title().text() == title)
            return static_cast<QwtPlotCurve*>(item);
    return nullptr;
}

inline QVector<QPointF> points(const QwtPlotCurve* curve)
{
    QVector<QPointF> out;
    if (!curve)
        return out;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        out << curve->sample(int(i));
    return out;
}

inline bool attached(const QwtPlotItem* item, const QwtPlot& plot)
{
    return item && item->plot() == &plot;
}

// The marker stands within the ranges of its plot's axes, where it is seen.
inline bool insideFrame(const QwtPlot& plot, const QwtPlotMarker* marker)
{
    if (!marker)
        return false;
    const QPair<double, double> x = axisEnds(plot, marker->xAxis()), y = axisEnds(plot, marker->yAxis());
    auto within = [](double v, QPair<double, double> r) {
        return v >= std::min(r.first, r.second) && v <= std::max(r.first, r.second);
    };
    return within(marker->xValue(), x) && within(marker->yValue(), y);
}
