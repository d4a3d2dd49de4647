#pragma once

#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;
class QwtPlotMarker;

// Posterior probability of each number of components, from the
// distribution block at the end of the run log.
class Tessalyn_plotHist : public QwtPlot
{
    Q_OBJECT

public:
    Tessalyn_plotHist(QWidget* parent, const QString& filename, int NORM);

    QwtPlotCurve* d_crv1 = nullptr;
    std::vector<QwtPlotCurve*> d_crv2; // bar lines, then the base line
    QwtPlotMarker* d_mrk1 = nullptr;
};
