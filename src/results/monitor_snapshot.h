#pragma once

// A monitor's snapshot image: each plot of the grid drawn by the plot
// renderer in its cell, the cells dividing the document's size as the grid's
// occupied rows and columns divide the window; and where each plot goes.

#include <QImage>
#include <QPair>
#include <QRectF>
#include <QVector>

class QWidget;
class QwtPlot;

// Document pixels left between neighbouring cells.
constexpr double kSnapshotCellGap = 14;

// Where the plots of a grid go in a snapshot of `size` pixels at
// `dotsPerInch`: the drawing is reduced by `reduction` (at least 1) so that
// each cell has the room the grid asks for on screen, and each cell is given
// in the units drawn before that reduction.
struct MonitorSnapshotLayout
{
    double reduction = 1;
    QVector<QPair<QwtPlot*, QRectF>> cells;
};

QImage monitorSnapshot(QWidget* grid);
MonitorSnapshotLayout monitorSnapshotLayout(QWidget* grid, const QSizeF& size, double dotsPerInch);
