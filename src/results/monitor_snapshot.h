#pragma once

// A monitor's snapshot image: each plot of the grid drawn by the plot
// renderer in its cell, the cells dividing the document's size as the grid's
// rows and columns divide the window; and where each plot goes for `size`.

#include <QImage>
#include <QPair>
#include <QRectF>
#include <QVector>

class QWidget;
class QwtPlot;

QImage monitorSnapshot(QWidget* grid);
QVector<QPair<QwtPlot*, QRectF>> monitorSnapshotCells(QWidget* grid, const QSizeF& size);
