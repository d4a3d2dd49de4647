#pragma once

#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

// One parameter of every component of a chosen number of components k,
// against the sample number, from the chain file of k.
class Tessalyn_plotChainParams : public QwtPlot
{
    Q_OBJECT

public:
    // BURN: 0 mean, 1 standard deviation, 2 proportion, 3 skewness (two
    // curves per component); Single: the number of components k.
    Tessalyn_plotChainParams(QWidget* parent, const QString& filename, int NORM, int BURN, int Single);

    static const int MaxComponents = 50;
    QwtPlotCurve* d_crv1[MaxComponents] = {};
    QwtPlotCurve* d_crv2[MaxComponents] = {};
    QwtPlotMarker* d_mrk1 = nullptr;
};
