#pragma once

// The offset histogram of a vertical profile: how the temperature offset
// between the reference samples was distributed over the kept samples of the
// chain, as probabilities in 21 cells, either at the oldest point of each
// sampled history (the palaeo-offset) or at its present-day point. Built
// once from the chain section of the run summary.

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;

class ZOVEZ_plotOffHist : public QwtPlot
{
    Q_OBJECT

public:
    static constexpr int kCells = 21;

    // Single: 0 the palaeo-offset, 1 the present-day offset. CHAIN: not used.
    ZOVEZ_plotOffHist(QWidget* parent, QString filename, int Single, int CHAIN);

    QwtPlotCurve* d_crv1 = nullptr;  // the outline, "Observed"
    QwtPlotCurve* d_crv4[23] = {};   // bars of cells 0 to 20; [22] the zero line

    double edges[23] = {};  // the cells' edges
    double cells[23] = {};  // the cells' probabilities
    int records = 0;        // kept samples counted
};
