#pragma once

#include <qwt_plot.h>

class QwtPlotCurve;
class QwtPlotMarker;
class QStringList;

// Mean of the resampled (true) ages of every recorded iteration with a band
// of one standard deviation, and the number of components, from
// "SampledAges.txt".
class Tessalyn_plotChainSA : public QwtPlot
{
    Q_OBJECT

public:
    Tessalyn_plotChainSA(QWidget* parent, const QString& filename, int NORM, int Single, int BURN, int CHAIN);

    QwtPlotCurve* d_crv1 = nullptr;
    QwtPlotCurve* d_crv2 = nullptr;
    QwtPlotCurve* d_crv3 = nullptr;
    QwtPlotCurve* d_crv4 = nullptr;
    QwtPlotMarker* d_mrk1 = nullptr;
};

// Index of the first of the N rescaled ages of a "SampledAges.txt" record,
// or -1 when the record is too short to hold them. The ages are the last N
// fields (before the trailing blank's empty field): the normal sampler puts
// six fields before them, the skew-t sampler five or six.
int sampledAgesStart(const QStringList& fields, int N);
