#pragma once

#include <QString>

class QWidget;
class QwtPlot;

// What a results window asks of the plot that its plot code selects.
struct PlotRequest
{
    QWidget* window = nullptr; // the results window: parent of the new plot
    int passedCode = 0;        // the plot code exactly as passed (aliases -4, -30, -400, ... kept)
    int plotCode = 0;          // the resolved code (PlotiD)
    QString filename;          // text for the plot's title
    int single = 0;
    int chain = 0;
    int* nCurves = nullptr;     // filled by a sampling monitor (codes 8 to 10)
    int* nHistograms = nullptr; // likewise
};

// The plot built for a request. A single plot (every code but 8 to 10) comes
// as `plot`; a sampling monitor comes as `grid`, the widget that holds its
// plots and that the window shows.
struct HostedPlot
{
    QwtPlot* plot = nullptr;
    QWidget* grid = nullptr;
};

// True for the plot codes that host a grid of monitor plots.
bool isMonitorCode(int plotCode);

// Builds the plot of a request: the chain (1), the sampled histories (2), the
// history density (5) and the offsets (6), each read from the run outputs in
// the working directory. Codes whose plot class is not part of the
// program yet get a placeholder: an empty plot titled by plotCodeTitle. The
// sampling monitors (8 to 10, passed -9) show the sample given as `chain`.
HostedPlot createHostedPlot(const PlotRequest& request);

// The title that names a plot code: the kind of plot, then the window's name.
QString plotCodeTitle(int passedCode, int plotCode, const QString& filename);

// Which variant the age-composition plot shows (the count sheet's
// PlotAgevAge): 0 age against composition, otherwise age against age.
int ageCompositionVariant();
