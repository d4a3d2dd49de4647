#pragma once

// Helpers shared by the thermal-history plot tests: a scratch working
// directory holding fixture copies, the plot globals at their start values,
// and a few readers of what a plot shows or wrote.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_item.h>
#include <qwt_scale_div.h>

#include "run_state.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"

inline QString fixturePath(const QString& name)
{
    return QString(TEST_DATA_DIR) + "/results/tt/" + name;
}

// The plot globals as the shell starts them, with MyPath, MyDir and TmpPath
// in `dir`.
inline void resetPlotGlobals(const QString& dir)
{
    MyPath = MyDir = TmpPath = dir;
    MyFontName = "Helvetica";
    MyFontSize = 16;
    MyFontWeight = 75;
    PlotTscale = 1;
    Plottimescale = 1;
    MYAUTOPLOT = 0;
    PlotTimeMin = PlotTimeMax = PlotTempMin = PlotTempMax = -1;
    PlotSingleTt = 0;
    Gradient = 0;
    ElevationDiffModel = 1;
    HaveDetrital = 0;
    BinaryOutput = 0;
    MYLITTLEENDIAN = 1;
    nzr1 = nzr2 = 0;
    for (float& d : Depth)
        d = -1000000.0f;
}

inline bool copyFixture(const QString& from, const QString& dir, const QString& as)
{
    QFile::remove(dir + "/" + as);
    return QFile::copy(fixturePath(from), dir + "/" + as);
}

// Empties the scratch directory and points the plot globals, at their start
// values, into it, so that no test sees a file or setting an earlier one left.
inline bool startEmptyRun(const QTemporaryDir& scratch)
{
    if (!scratch.isValid())
        return false;
    QDir(scratch.path()).removeRecursively();
    QDir().mkpath(scratch.path());
    resetPlotGlobals(scratch.path());
    return true;
}

inline void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

inline QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The plot's axis range as laid out: (left or bottom end, right or top end).
inline QPair<double, double> axisEnds(const QwtPlot& plot, int axis)
{
    const QwtScaleDiv& div = plot.axisScaleDiv(axis);
    return {div.lowerBound(), div.upperBound()};
}

inline int attachedCurves(const QwtPlot& plot)
{
    return plot.itemList(QwtPlotItem::Rtti_PlotCurve).size();
}

