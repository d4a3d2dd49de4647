#pragma once

#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;

// Distribution of the data error scale factor over the recorded iterations
// after the burn-in, in 20 bins, from the run log.
class Tessalyn_plotAlphaHist : public QwtPlot
{
    Q_OBJECT

public:
    // BURN: the number of chain lines that belong to the burn-in.
    Tessalyn_plotAlphaHist(QWidget* parent, const QString& filename, int NORM, int BURN);

    QwtPlotCurve* d_crvh = nullptr;
    std::vector<QwtPlotCurve*> d_crvh1; // 21 bar lines, then the base line
};

// Bins values into 21 step points x[0..20] around 20 bins of width dx
// (smallest on point 1, largest on point 20; point 0 repeats point 1) and
// returns the fractions in y. Equal values get a nominal bin width.
struct ErrorScaleBins {
    double x[21];
    double y[21];
    double dx;
    double largestFraction;
};
ErrorScaleBins binErrorScales(const std::vector<double>& counted, double smallest, double largest);
