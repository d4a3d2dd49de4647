#pragma once

#include <qwt_plot.h>
#include <qwt_text.h>

class QwtPlotCurve;
class QwtPlotMarker;

// Radial plot of the loaded single-grain ages: precision (1 / error) against
// the age's distance from the mean in units of its error, with an age scale
// drawn as two arcs. Reads the data copy ".tessalyndata.txt".
class Tessalyn_plotRadial : public QwtPlot
{
    Q_OBJECT

public:
    Tessalyn_plotRadial(QWidget* parent, const QString& filename);

    double meanage = 0.0; // the results window inverts the plot with it

    QwtPlotCurve* d_crv1 = nullptr;
    QwtPlotMarker* d_mrk1 = nullptr;
    QwtPlotMarker* d_mrk2 = nullptr;
    QwtPlotMarker* d_mrkr[7] = {};
    QwtPlotCurve* d_crvr[7] = {};
    QwtPlotCurve* d_radialscale1 = nullptr;
    QwtPlotCurve* d_radialscale2 = nullptr;
    QwtText text1;

private:
    void addScaleLabel(int slot, double value, double x, double y, Qt::Alignment alignment);
    void addTick(int slot, double x, double y, double tickLength);
    void keepScaleLabelsReadable();
};
