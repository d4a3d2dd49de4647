#pragma once

// The temperature distribution of a time window picked on the history
// density image: the mean relative probability of each temperature cell
// over the window's time columns ("Mean"), an envelope of two standard
// deviations either side, the 2.5 % and 97.5 % points of the three curves,
// the window's total probability and its times. Built once from the picked
// time-window file "PDF.txt" that the results window writes.

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plotPDF : public QwtPlot
{
    Q_OBJECT

public:
    ZOVEZ_plotPDF(QWidget* parent, QString filename);

    QwtPlotCurve* d_crv1 = nullptr;    // "Mean"
    QwtPlotCurve* d_crv2[2] = {};      // upper and lower envelope
    QwtPlotCurve* d_crv4[6] = {};      // 2.5 % and 97.5 % lines of the mean, upper and lower envelope
    QwtPlotMarker* d_mrk = nullptr;    // the total probability
    QwtPlotMarker* d_mrk2 = nullptr;   // the window's times

    // The 2.5 % and 97.5 % points of distribution i (0 mean, 1 upper, 2
    // lower envelope), as drawn; -1 for a point never reached.
    double CIL[3] = {0, 0, 0};
    double CIU[3] = {-1, -1, -1};
    double sum[3] = {0, 0, 0};
};
