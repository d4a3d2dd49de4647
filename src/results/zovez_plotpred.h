#pragma once

// The prediction profile: for every sample of a run, the observed data and
// the predictions of one thermal-history model against the sample's
// elevation (or depth): fission-track ages and oldest tracks, mean track
// lengths and the kinetic parameter, single-grain ages of four families
// (apatite and zircon He, K-Ar/Ar, other) with their closure times,
// vitrinite reflectance, and the values sampled along the chain. Ages run
// along the top axis, lengths and kinetic values along the bottom axis. A
// checkable legend shows and hides each kind of item; the results window
// switches between single values and per-sample means and shows the closure
// times through the public members. The plotted values are also written to
// "PlotData.txt" in the session's private folder for plot exports.

#include "zovez_plotpred_items.h"

#include <QString>
#include <QVector>
#include <qwt_plot.h>

class QTextStream;
class QwtLegend;
class QwtPlotCurve;
class QwtPlotMarker;

namespace predplot {
struct ProfileData;
}

class ZOVEZ_plotPred : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 expected, 100
    // mode. Sample: the number of samples (data files) of the run.
    ZOVEZ_plotPred(QWidget* parent, QString filename, int Single, int Sample);
    ~ZOVEZ_plotPred() override;

    // The least height of the canvas, which the window hosting the plot keeps:
    // the elevation axes run along it and need the length of their title,
    // with a tick label beyond each end; the vitrinite value scale's band is
    // sized for it.
    static int leastCanvasHeight();

    // Family indices of the single-grain items.
    enum Family { Apatite = 0, Zircon = 1, KAr = 2, Other = 3 };

    bool MComp = false;
    bool vitrinite = false;
    double ClosureMax = -1e10, ClosureMin = 0, Ymax = 0, Ymin = 0;
    int iFTAGE = 0, iMTL = 0, iAFTMean = 0, iMTLMean = 0, FTSample = 0, FTMSample = 0;
    int HeSample1 = 0, HeSample2 = 0;
    QVector<int> SHeMineral, SOHeMineral, SPHeMineral;
    // The values this plot shows, as it wrote them to its data export
    // ("Save Data to file" saves them, whichever plot wrote the export
    // last); empty when the plot had nothing to show.
    QString dataExport;

    // Fission track: d_crv1 [0] "FT Age Obs", [1] "FT Age Pred", [2] observed
    // and [3] predicted lengths, [8] "Kin In", [9] "Kin Pred"; single-grain
    // families [4]/[5] AHe, [6]/[7] ZHe, [14]/[15] K-Ar/Ar, [16]/[17] other
    // (observed / predicted); [10] "VR Pred", [11] "VR Obs".
    QwtPlotCurve* d_crv1[18] = {};
    // Closure curves: [0] "FT Oldest Track", [1] "AHe Closure", [2] "ZHe Closure".
    QwtPlotCurve* d_crvtc[3] = {};
    // Per-sample means: [0] observed age, [1] observed length, [2] oldest
    // track; predicted: [0] age, [1] length.
    QwtPlotCurve* d_crv1M[3] = {};
    QwtPlotCurve* d_crv1MP[2] = {};
    QVector<QwtPlotCurve*> d_crv9, d_crv9tc, d_crv9M, d_crv9Mtc, d_crv9MP; // age bars
    QVector<QwtPlotCurve*> d_crv9a, d_crv9aM, d_crv9aMP;                   // length bars
    QVector<QwtPlotCurve*> d_crv3, d_crv4, d_crv7, d_crv8; // sampled ages, lengths, kinetics; kinetic errors
    QVector<QwtPlotCurve*> d_crv5, d_crv5a, d_crv6, d_crv6a; // sampled single-grain predictions, observations

    // Single-grain families, indexed by Family.
    bool AMeanDone = false, ZMeanDone = false, KMeanDone = false, OMeanDone = false;
    bool ASingleDone = false, ZSingleDone = false, KSingleDone = false, OSingleDone = false;
    int NAHe = 0, NZHe = 0, NKHe = 0, NOHe = 0;     // last grain index
    int NAHeM = 0, NZHeM = 0, NKHeM = 0, NOHeM = 0; // last group index
    QwtPlotCurve* d_crvM[4] = {};     // group mean observed
    QwtPlotCurve* d_crvMP[4] = {};    // group mean predicted
    QwtPlotCurve* d_crvMPtc[3] = {};  // group mean closure, [1] AHe and [2] ZHe
    QVector<QwtPlotCurve*> d_crvSD[4], d_crvSDP[4]; // group spread bars, observed and predicted
    QVector<QwtPlotCurve*> d_crvSDPtc[3];           // group closure bars, [1] AHe and [2] ZHe
    QVector<QwtPlotCurve*> d_crvHeerror[4];         // grain error bars

    // Legend and visibility.
    QwtLegend* Mylegend = nullptr;
    QwtPlotItemList items, itemsMarker; // snapshots at the end of construction
    QVector<int> Plotted;               // legend code of each attached curve, in attach order
    QVector<int> PlottedMrk;
    bool AFTMeanVisible = false, MTLMeanVisible = false;
    bool AMeanVisible = false, ZMeanVisible = false, KMeanVisible = false, OMeanVisible = false;

    QVector<QwtPlotCurve*> d_crv11; // vitrinite error bars
    QwtPlotCurve* d_crv12[7] = {};  // vitrinite value scale: ticks and base line
    QwtPlotMarker* d_mrk12[6] = {}; // its labels
    QwtPlotMarker* d_mrk2 = nullptr; // the likelihood label

    // The observed data were drawn (the "Ignore Input Data" switch was off
    // when the plot was built): their items go back on the plot with the
    // single-value view.
    bool observedDataShown = true;

    // The family flags by index, and the entries of d_crv1 that hold a
    // family's observed and predicted ages.
    bool meanDone(int family) const;
    static int observedCurve(int family);
    static int predictedCurve(int family);
    int lastGrain(int family) const;
    int lastGroup(int family) const;
    // The legend code of an attached curve (0 when it has none).
    int codeOf(const QwtPlotItem* item) const;

public slots:
    // The legend's callback: shows or hides the clicked item and every item
    // of its code, and keeps the mean bars, the vitrinite scale and the
    // length axis in step.
    void showItem(const QVariant& itemInfo, bool on);

private:
    struct Build;
    void attachCoded(QwtPlotCurve* curve, int code);
    void attachCodedMarker(QwtPlotMarker* marker, int code);
    void drawFissionTrack(Build& b);
    void drawAges(Build& b);
    void drawAgeMeans(Build& b);
    void drawLengths(Build& b);
    void drawKinetics(Build& b);
    void drawSampledGrains(Build& b);
    void drawGrainFamilies(Build& b);
    void drawGrainFamily(Build& b, int family);
    void setRanges(Build& b);
    void drawVitrinite(Build& b);
    void finishFrame(Build& b);
    void syncMeanBars();
    void setVitriniteScaleVisible(bool on);

    predplot::ItemKeeper m_keeper;
};
