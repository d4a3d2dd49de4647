#pragma once

// The per-sample prediction panel: for one sample and one model of a run,
// the observed track-length histogram against the predicted length
// distribution (scaled to the highest observed bar, with its lower and upper
// values), and, as rows of text on the canvas, the observed and predicted
// fission-track age, mean track length, kinetic parameter, vitrinite
// reflectance and single-grain ages with the statistics sampled along the
// chain.

#include "zovez_plotpred_items.h"

#include <QString>
#include <QStringList>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

namespace predsum {
struct SampleBlock;
}

class ZOVEZ_plotPredHist : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 expected, 100
    // mode. Sample: the sample's index, from 0, in the run's file order.
    ZOVEZ_plotPredHist(QWidget* parent, QString filename, int Single, int Sample);

    static constexpr int kShownAnalyses = 15;

    QwtPlotCurve* d_crv1 = nullptr;    // "Observed", the histogram
    QwtPlotCurve* d_crv3[3] = {};      // "Predicted", its upper and lower values
    QwtPlotCurve* d_crv4[22] = {};     // bar edges 0 to 20, zero line 21
    QVector<QwtPlotMarker*> d_mrk2;    // the rows of text, in order
    QwtPlotMarker* d_mrk3 = nullptr;   // "LL= ..."

    // The rows of text of a sample's block, as the panel shows them.
    static QStringList rowTexts(const predsum::SampleBlock& block, bool noPlotData);

private:
    predplot::ItemKeeper m_keeper;
};
