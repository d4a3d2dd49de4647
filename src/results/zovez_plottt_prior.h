#pragma once

// The prior file as the history plots overlay it: the general prior box,
// the constraint boxes (or the points of a drawn history) and the
// present-day temperature bar. Both history plots read it here, so that a
// missing or unreadable file is told the same way on either.

#include <QString>
#include <QVector>

class QWidget;

namespace plottt {

// One line of the box list. Half-widths are kept by magnitude; a line of
// three words or fewer is a point (both half-widths 0).
struct PriorBox
{
    double time = 0.0, timeHalfWidth = 0.0, temperature = 0.0, temperatureHalfWidth = 0.0;
    bool box = false;                      // the line had more than three words
    bool negativeTemperatureWidth = false; // the file gave the temperature half-width negative

    // The closed rectangle through its four corners, starting at the old, hot one.
    void outline(double x[5], double y[5]) const;
};

struct PriorOverlay
{
    QVector<PriorBox> boxes;
    // The present-day range is drawn as a bar at time 0 only when the file
    // gives its half-width negative.
    bool presentBar = false;
    double presentTemperature = 0.0, presentHalfWidth = 0.0;

    // The two ends of the present-day bar.
    void bar(double x[2], double y[2]) const;
};

enum class PriorFileState { Read, Missing, Unreadable };

// Reads the prior file `path` into `overlay`. When the file is missing or
// cannot be opened the user is told ("Cannot Open Previous Parameters
// file ..."), with `parent` over the notice, and the overlay stays empty: a
// plot without its prior boxes must not pass for one whose prior allows
// every history. A file shorter than its count line announces gives the
// lines it has.
PriorFileState readPriorOverlay(QWidget* parent, const QString& path, PriorOverlay& overlay);

} // namespace plottt
