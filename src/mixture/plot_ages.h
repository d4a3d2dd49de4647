#pragma once

#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;
class QwtPlotMarker;

// Sampled (true) against observed ages of one model, with error bars both
// ways, the one-to-one line and an L-shaped guide per component.
class Tessalyn_plotAges : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, k > 0 the expected
    // model of k components (Monitor 1: the monitored summary file).
    Tessalyn_plotAges(QWidget* parent, const QString& filename, int NORM, int Single, int Monitor);

    QwtPlotCurve* d_crv1 = nullptr;
    std::vector<QwtPlotCurve*> d_crv2; // horizontal bars, then the one-to-one line
    std::vector<QwtPlotCurve*> d_crv3; // vertical bars
    QwtPlotMarker* d_mrk1 = nullptr;
    QwtPlotMarker* d_mrk2 = nullptr;
    std::vector<QwtPlotCurve*> d_crvcomp; // central, upper and lower guide per component
};

// What the ages plot shows of one model, read from the sampler's files.
struct AgesModel {
    std::vector<double> centre, spread; // per component
    std::vector<double> observed, shownError, sampled, sampledSpread; // per grain
    double errorScale = 1.0;
    double meanErrorScale = 1.0;
    double errorScaleSd = 0.0;
    int samples = 0;          // records of the chain taken (expected model)
    bool fromChain = false;
};
// False when a file it needs cannot be opened.
bool readAgesModel(int norm, int single, int monitor, AgesModel& model);
