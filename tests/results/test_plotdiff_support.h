#pragma once

// Helpers of the spectrum, intra-grain profile and detrital plot tests: the
// run outputs of small real runs under tests/data/results/diff, copied into
// the test's working directory, and the points of a curve.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include "test_plot_tt_support.h"

inline QString diffRunFile(const QString& run, const QString& name)
{
    return QString(TEST_DATA_DIR) + "/results/diff/" + run + "/" + name;
}

// Copies the named outputs of `run` into `dir`.
inline bool useDiffRun(const QString& run, const QString& dir, const QStringList& names)
{
    for (const QString& name : names) {
        QFile::remove(dir + "/" + name);
        if (!QFile::copy(diffRunFile(run, name), dir + "/" + name)) return false;
        QFile(dir + "/" + name).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

// The first `count` lines of `run`'s output `name`, written to `dir`
// (count < 0 keeps all but the last -count lines); `replace` swaps line
// `at` (1-based) for `with` when `at` > 0.
inline void writeCutOutput(const QString& run, const QString& name, const QString& dir, int count, int at = 0,
                           const QString& with = QString())
{
    QFile in(diffRunFile(run, name));
    in.open(QIODevice::ReadOnly);
    QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
    if (at > 0 && at <= lines.size()) lines[at - 1] = with;
    const int keep = count < 0 ? lines.size() + count : count;
    writeText(dir + "/" + name, lines.mid(0, keep).join('\n') + "\n");
}

inline QVector<double> curveXs(const QwtPlotCurve* curve)
{
    QVector<double> v;
    for (size_t i = 0; curve && i < curve->dataSize(); ++i) v << curve->sample(int(i)).x();
    return v;
}

inline QVector<double> curveYs(const QwtPlotCurve* curve)
{
    QVector<double> v;
    for (size_t i = 0; curve && i < curve->dataSize(); ++i) v << curve->sample(int(i)).y();
    return v;
}

inline QString markerText(const QwtPlotMarker* marker)
{
    return marker ? marker->label().text() : QString();
}
