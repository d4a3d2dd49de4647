#pragma once

#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;
class QwtPlotMarker;

// Probability that each grain belongs to each component of one model,
// against the grain's sampled age.
class Tessalyn_plotClass : public QwtPlot
{
    Q_OBJECT

public:
    Tessalyn_plotClass(QWidget* parent, const QString& filename, int NORM, int Single, int Monitor);

    std::vector<QwtPlotCurve*> d_crv1; // one per component, in component order
    QwtPlotMarker* d_mrk1 = nullptr;
};
