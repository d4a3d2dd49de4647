#pragma once

#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;
class ResultsFile;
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

// True when the run log is open, then read up to and including its start
// line, which the chain records follow; otherwise prints the plots'
// missing-input diagnostic.
bool readyForChainRecords(ResultsFile& in);

// What a chain plot draws of the records it kept: every record but the last,
// which still ends the x range. An empty chain draws nothing over 0..0.
struct ChainSpan {
    int drawn;
    float xmin;
    float xmax;
};
ChainSpan chainSpan(const std::vector<double>& iteration);

// The legend below and the axis titles of a chain plot: iterations along
// the bottom, leftTitle on the left, the number of components on the right.
void setChainAxisTitles(QwtPlot* plot, const QString& leftTitle);
