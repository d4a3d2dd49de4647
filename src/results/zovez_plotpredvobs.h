#pragma once

// Observed against predicted ages of one model of a run: every fission-track
// age (one per composition group) and every single-grain age of the four
// families (apatite and zircon He, K-Ar/Ar, other), observed along the
// bottom axis and predicted up the left axis over one shared range, with the
// one-to-one line, the observed two-sigma error bars and, where the run
// sampled them, the two-sigma spreads of the sampled predictions and
// observations. Markers coloured by sample carry the samples' elevations in
// the legend. A second set of items, the mean view (per-sample fission-track
// means of composition groups, per-elevation means of each single-grain
// family), is built but left detached for the results window to swap in.

#include "zovez_plotpred_items.h"

#include <QString>
#include <QVector>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plotPredvObs : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 expected, 100
    // mode. Sample: the number of samples of the run, or zero or less for
    // the one sample whose index is -Sample.
    ZOVEZ_plotPredvObs(QWidget* parent, QString filename, int Single, int Sample);

    enum Family { Apatite = 0, Zircon = 1, KAr = 2, Other = 3 };

    bool AMeanDone = false, ZMeanDone = false, KMeanDone = false, OMeanDone = false;
    bool ASingleDone = false, ZSingleDone = false, KSingleDone = false, OSingleDone = false;
    int NAHeM = 0, NZHeM = 0, NKHeM = 0, NOHeM = 0; // last group index of each family
    int NAHe = 0, NZHe = 0, NKHe = 0, NOHe = 0;     // grains of each family
    int HeSample1 = 0, HeSample2 = 0;
    QVector<int> SHeMineral, SPHeMineral, SOHeMineral;
    bool MComp = false;
    int iAFTMean = 0, FTSample = 0, iFTAGE = 0;

    // d_crv1: [0] "FT Age", then the families' curves [1 + Family].
    QwtPlotCurve* d_crv1[5] = {};
    QwtPlotCurve* d_crv1M = nullptr; // "Mean FT Age"
    QwtPlotCurve* d_crv2 = nullptr;  // the one-to-one line
    QVector<QwtPlotCurve*> d_crv9, d_crv3, d_crv19; // fission track: error bars, sampled bars, markers
    QVector<QwtPlotCurve*> d_crv9M, d_crv3M;        // their mean-view counterparts
    QVector<QwtPlotCurve*> d_crv5, d_crv5a, d_crv6, d_crv6a; // sampled single-grain bars (one of each pair exists)
    // Per family: the grains' markers and error bars, and the mean view's
    // group points and spread bars.
    QVector<QwtPlotCurve*> d_crvMarkers[4], d_crvErrors[4];
    QVector<QwtPlotCurve*> d_crvM[4], d_crvSD[4], d_crvSDP[4];
    QwtPlotMarker* d_mrk2 = nullptr; // the likelihood label

    bool meanDone(int family) const;
    int lastGrain(int family) const; // index of the family's last grain
    int lastGroup(int family) const;

private:
    struct Build;
    void drawFissionTrack(Build& b);
    void drawFamily(Build& b, int family);
    void drawSampledGrains(Build& b);
    QwtPlotCurve* sampleMarker(Build& b, int sample, double x, double y, QwtSymbol* symbol, const QColor& colour,
                               double width);
    bool drawVitrinite(const Build& b, double* lo, double* hi);
    void finish(Build& b);

    predplot::ItemKeeper m_keeper;
};
