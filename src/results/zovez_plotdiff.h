#pragma once

// The 4He/3He step-heating plot of one sample of a finished run: observed and
// predicted ratio of each heating step against the cumulative 3He fraction
// released, the chain's mean and 95 % range of the recorded step values, the
// first He analysis's helium profile and the sample's eU zoning on the same
// normalised axes, and text lines with the sample's likelihood and the
// observed and predicted fission-track and He values. Built once from the run
// summary "CorvaneSummary.txt" and the step-heating file "43HeDiff.txt".

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plot43He : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 to 99 expected
    // model, 100 and above mode. Sample: 0-based index of the run's sample.
    ZOVEZ_plot43He(QWidget* parent, QString filename, int Single, int Sample);

    // Straight-insertion sort of arr[0..n-1], ascending; equal values keep
    // their order.
    static void piksrt(int n, double* arr);

    static constexpr int kMaxPoints = 100;
    static constexpr int kMaxAnalyses = 30;

    QwtPlotCurve* d_crv1 = nullptr;  // "Calculated"
    QwtPlotCurve* d_crv2 = nullptr;  // "Observed": observed + error
    QwtPlotCurve* d_crv3 = nullptr;  // observed - error
    QwtPlotCurve* d_crv4[kMaxPoints] = {}; // error bar of each point
    QwtPlotCurve* d_crv5 = nullptr;  // "Average" of the chain
    QwtPlotCurve* d_crveU = nullptr; // "eU" zoning
    QwtPlotCurve* d_crveHe = nullptr;      // "He Profile"
    QwtPlotCurve* d_crveUeject = nullptr;  // "Usp"
    QwtPlotCurve* d_crveTheject = nullptr; // "ThSp"
    QwtPlotCurve* d_crveU_U = nullptr; // eU band, upper edge
    QwtPlotCurve* d_crveU_L = nullptr; // eU band, lower edge
    QwtPlotCurve* d_crvL = nullptr;    // chain 2.5 % bound
    QwtPlotCurve* d_crvU = nullptr;    // chain 97.5 % bound
    QwtPlotMarker* d_mrk2[kMaxAnalyses] = {}; // one line per (U-Th-Sm)/He analysis
    QwtPlotMarker* d_mrk3 = nullptr;   // likelihood line
    QwtPlotMarker* d_mrk4[3] = {};     // fission-track lines
};
