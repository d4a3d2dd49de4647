#pragma once

#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

// Log likelihood, log posterior or data error scale of every recorded
// iteration after the burn-in, with the number of components on the right
// axis, from the run log.
class Tessalyn_plotChain : public QwtPlot
{
    Q_OBJECT

public:
    // Single: 0 log likelihood, 1 log posterior, other: data error scale.
    // BURN: burn-in in iterations; CHAIN: the most records drawn.
    Tessalyn_plotChain(QWidget* parent, const QString& filename, int NORM, int Single, int BURN, int CHAIN);

    QwtPlotCurve* d_crv1 = nullptr;
    QwtPlotCurve* d_crv2 = nullptr;
    QwtPlotMarker* d_mrk1 = nullptr;
};

// True for the run log's start line, whatever starting number it names: the
// skew-t sampler with a Poisson prior on k starts above one component.
bool isStartModelLine(const QString& line);
