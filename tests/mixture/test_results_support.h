#pragma once
// Scratch working directories for the results-window tests: the plots read
// the sampler's files from the current directory, as in the program.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>
#include <QTextStream>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

#include "mixture_test_support.h"

class ScratchWorkDir : public ScratchCurrentDir
{
public:
    // Copies every file (hidden ones too) of tests/data/mixture/results/<set>.
    void copyFixtures(const QString& set) const
    {
        QDir source(QString(TEST_DATA_DIR) + "/mixture/results/" + set);
        for (const QString& name : source.entryList(QDir::Files | QDir::Hidden))
            QFile::copy(source.filePath(name), path(name));
    }

    void write(const QString& name, const QString& text) const { writeFileBytes(path(name), text.toUtf8()); }

    QString read(const QString& name) const { return QString::fromUtf8(readFileBytes(path(name))); }

    bool exists(const QString& name) const { return QFile::exists(path(name)); }

    // Keeps the first `percent` of a file's bytes: a run log cut short.
    void truncate(const QString& name, int percent) const
    {
        const QString text = read(name);
        write(name, text.left(text.size() * percent / 100));
    }
};

// Everything written to standard output while `run` runs.
template <typename F>
QByteArray captureStdout(F run)
{
    std::fflush(stdout);
    QTemporaryFile capture;
    capture.open();
    const int saved = ::dup(::fileno(stdout));
    ::dup2(capture.handle(), ::fileno(stdout));
    run();
    std::fflush(stdout);
    ::dup2(saved, ::fileno(stdout));
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

inline int itemCount(const QwtPlot* plot, int rtti)
{
    return plot->itemList(rtti).size();
}

inline int curveCount(const QwtPlot* plot)
{
    return itemCount(plot, QwtPlotItem::Rtti_PlotCurve);
}

inline QPair<double, double> axisRange(const QwtPlot* plot, int axis)
{
    const QwtScaleDiv& div = plot->axisScaleDiv(axis);
    return qMakePair(div.lowerBound(), div.upperBound());
}

inline QStringList axisLines(const ScratchWorkDir& dir)
{
    QString text = dir.read("Axis.txt");
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
