#pragma once

// The intra-grain profile of one (U-Th-Sm)/He grain of a finished run: the
// ages measured along the grain's radius with their errors and the age
// profile that one chosen model predicts (left axis, Ma), and the predicted
// helium, the model's uranium alpha placement and, for a zoned grain, the eU
// across the radius, with the concentration measured at the points (right
// axis, normalised). Built once from the run summary "CorvaneSummary.txt".

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plotProfile : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 to 99 expected
    // model, 100 and above mode. Sample: 0-based index of the run's sample.
    ZOVEZ_plotProfile(QWidget* parent, QString filename, int Single, int Sample);

    static constexpr int kMaxObserved = 32;
    static constexpr int kMaxNodes = 202;

    QwtPlotCurve* d_crv1 = nullptr;            // "Observed"
    QwtPlotCurve* d_crv2[3] = {};              // "He conc", "U conc" / "Alpha Redist.", "eU"
    QwtPlotCurve* d_crv3[3] = {};              // [0] "Predicted"
    QwtPlotCurve* d_crv4[kMaxObserved] = {};   // error bar of each observed point
    QwtPlotCurve* d_crvMeasured = nullptr;     // "Measured conc" at the observed points
    QwtPlotMarker* d_mrk3 = nullptr;           // likelihood, predicted age, closure time
};
