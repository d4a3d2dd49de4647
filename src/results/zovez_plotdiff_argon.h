#pragma once

// The multi-domain step-heating spectrum of one sample of a finished run:
// the observed age of each heating step as a box (age plus and minus its
// error) against the cumulative fraction of gas released, the spectrum of
// one chosen model, and the mean and 95 % band of the spectra recorded along
// the chain. A 40Ar/39Ar spectrum, or a helium one when the run's
// multi-domain data came from a helium file. Built once from the spectrum
// file "4039ArDiff.txt" and the run summary "CorvaneSummary.txt".

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plot4039Ar : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 to 99 expected
    // model, 100 and above mode. Sample: 0-based index of the run's sample.
    ZOVEZ_plot4039Ar(QWidget* parent, QString filename, int Single, int Sample);

    static constexpr int kMaxPoints = 400;
    static constexpr int kMaxLabels = 40;

    QwtPlotCurve* d_crv1 = nullptr;          // "Calculated"
    QwtPlotCurve* d_crv2 = nullptr;          // "Observed": age + error
    QwtPlotCurve* d_crv3 = nullptr;          // age - error
    QwtPlotCurve* d_crv4[kMaxPoints] = {};   // box sides, one per point
    QwtPlotCurve* d_crv5 = nullptr;          // "Average" of the chain
    QwtPlotCurve* d_crvL = nullptr;          // chain 2.5 % bound
    QwtPlotCurve* d_crvU = nullptr;          // chain 97.5 % bound
    QwtPlotMarker* d_mrk2 = nullptr;         // integrated age
    QwtPlotMarker* d_mrk3 = nullptr;         // likelihood line
    QwtPlotMarker* d_mrk4[kMaxLabels] = {};  // observed-value lines from slot 1
};
