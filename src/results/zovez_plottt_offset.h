#pragma once

// The offset plot of a vertical profile: the mean temperature offset (or
// gradient) between the reference samples over the kept histories, with one
// standard deviation either side, against time. Built once from the
// "Offset average" section of the run summary.

#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;

class ZOVEZ_plotOffset : public QwtPlot
{
    Q_OBJECT

public:
    ZOVEZ_plotOffset(QWidget* parent, QString filename);

    QwtPlotCurve* d_crv1 = nullptr;
    QwtPlotCurve* d_crvp = nullptr;
    QwtPlotCurve* d_crvn = nullptr;
};
