#pragma once

// The picked time-window file "PDF.txt" of the density window: for the
// rectangle `rect` (time in Ma, temperature in C) dragged over the density
// image `plot`, the window's times, grid columns and cells, and per
// temperature cell its temperature, its place in the window, and the mean
// and spread of its probability over the window's time columns. `columns`
// and `cells` receive the window's size (each at least 1).

#include <QRectF>
#include <QString>

class QSpectrogramPlot;

QString timeWindowText(const QSpectrogramPlot* plot, const QRectF& rect, int* columns, int* cells);
