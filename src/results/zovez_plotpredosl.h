#pragma once

// The two luminescence plots of a run, read from "OSLSummary.txt": the
// predicted trapped-charge level nN of one sample against time, with its
// observed value and the prediction's two-sigma range at the end of the
// history; and the observed and predicted values of every sample against
// the samples' elevations.

#include "zovez_plotpred_items.h"

#include <QString>
#include <QVector>
#include <qwt_plot.h>

class QwtPlotMarker;

namespace predplot {

// One analysis's series of one evaluation: the trapped fraction from the
// start of the history to the present, where it is the prediction.
struct LuminescenceSeries
{
    int analysis = 1; // from 1
    QVector<double> time, level;
};

// What the luminescence summary holds, as far as the plots read it.
struct LuminescenceSample
{
    int sample = 0;        // the sample's number in the run, from 0
    int analyses = 0;
    double elevation = 0;
    double likelihood = 0; // the sample's log-likelihood term
    double observed = 0, observedError = 0, predicted = 0, predictedError = 0;
    // Every analysis's observation and error (the first is `observed`).
    QVector<double> observations, observationErrors;
    // The chosen evaluation's series, one per analysis, and what they give:
    // each analysis's prediction (the end of its series) and the model's
    // log-likelihood term, -((observed - predicted) / error)^2 summed over
    // the analyses. Empty when the summary holds no such evaluation.
    QVector<LuminescenceSeries> model;
    QVector<double> modelPredictions;
    double modelLikelihood = 0;

    bool hasModel() const { return !model.isEmpty(); }
    // The model's prediction of analysis `a` (from 0), or the chain's mean
    // prediction when the model has none for it.
    double predictionOf(int a) const;
};

struct LuminescenceSummary
{
    QVector<LuminescenceSample> samples; // one per "MEAN" line
    QVector<double> time, level;         // the chosen evaluation's first series of the chosen sample
    // The samples' log-likelihood terms summed: those of the chosen model
    // when an evaluation is chosen, else those the "MEAN" lines give.
    double likelihoodSum = 0;

    const LuminescenceSample* sample(int number) const;
};

// Reads the summary at `path`; `ordinal` picks every sample's evaluation
// (1 maximum likelihood, 2 maximum posterior, 3 expected, 4 mode; 0 reads
// none), and `time`/`level` take the first series of sample `sample`. False with a message naming
// the file and line when the file is missing, cannot be read or is cut short.
bool readLuminescence(const QString& path, int sample, int ordinal, LuminescenceSummary* out, QString* error);

// The evaluation whose series a model's plot shows. The run evaluates each
// sample's models in the order of its summary: maximum likelihood, maximum
// posterior, then the expected model and the mode model: 1, 2, 3 or 4.
int luminescenceOrdinal(int single);

} // namespace predplot

// What both luminescence plots hold: the likelihood label and their items.
class LuminescencePlot : public QwtPlot
{
    Q_OBJECT

public:
    explicit LuminescencePlot(QWidget* parent) : QwtPlot(parent) {}
    QwtPlotMarker* d_mrk2 = nullptr; // "LL= " and the sum of the samples' terms

protected:
    predplot::ItemKeeper m_keeper;
};

// Luminescence against time for one sample.
class ZOVEZ_plotPredvObsOSL : public LuminescencePlot
{
    Q_OBJECT

public:
    ZOVEZ_plotPredvObsOSL(QWidget* parent, QString filename, int Single, int Sample);
};

// Luminescence against elevation for all samples.
class ZOVEZ_plotPredvObsOSLv : public LuminescencePlot
{
    Q_OBJECT

public:
    ZOVEZ_plotPredvObsOSLv(QWidget* parent, QString filename, int Single, int Sample);
};
