#pragma once

// The chain plot: log likelihood or log posterior of every kept sample of
// the last run against its iteration (left axis) and the number of
// time-temperature points of its history (right axis). Built once from the
// chain section of the run summary; also leaves the records it used in
// "CorvaneCHAIN.txt".

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plotChain : public QwtPlot
{
    Q_OBJECT

public:
    // Single: 0 log likelihood, 1 log posterior. CHAIN: the most records
    // stored and drawn.
    ZOVEZ_plotChain(QWidget* parent, QString filename, int Single, int CHAIN);

    QwtPlotCurve* d_crv1 = nullptr;
    QwtPlotCurve* d_crv2 = nullptr;
    QwtPlotMarker* d_mrk1 = nullptr;
};
