#pragma once

// The catchment hypsometry that a run with a detrital sample inferred: the
// cumulative distribution of the grains over elevation (input, the chosen
// model's, and the central estimate with its band) and, in a second view
// that the results window switches to, the weight of each elevation. Two
// labels give the chosen model's log-likelihoods. Built once from
// "Detrital.txt"; the checkable legend hides and shows groups of curves.

#include <QString>
#include <QVariant>
#include <qwt_plot.h>
#include <qwt_plot_item.h>

class QwtLegend;
class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plotDetritalHypso : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 to 98 expected
    // model, 99 and above mode. CHAIN is not used.
    ZOVEZ_plotDetritalHypso(QWidget* parent, QString filename, int Single, int CHAIN);

    QwtLegend* Mylegend = nullptr;
    int Plotted[12] = {};
    int NCurves = -1;
    QwtPlotItemList items;
    QwtPlotItemList itemsMarker;
    int NHypsometry = 0;
    double xmin = 1.0e10, xmax = -1.0e10;
    double yminW = 0.0, ymaxW = -1.0e10;
    double ymin = 0.0, ymax = -1.0e10;

    QwtPlotCurve* d_crv1 = nullptr;    // "Input TSD"
    QwtPlotCurve* d_crv2[3] = {};      // lower band, "Expected TSD", upper band
    QwtPlotCurve* d_crv3 = nullptr;    // "Inferred TSD"
    QwtPlotCurve* d_crv1W = nullptr;   // "Input Weights"
    QwtPlotCurve* d_crv2W[3] = {};     // lower band, "Expected Weights", upper band
    QwtPlotCurve* d_crv3W = nullptr;   // "Inferred Weights"
    QwtPlotMarker* d_mrk1 = nullptr;   // "LL TSD"
    QwtPlotMarker* d_mrk2 = nullptr;   // "LL NTSD"

    // The weighting view (weights shown, distribution hidden) or the
    // distribution view, with the left axis to match.
    void showWeighting(bool weighting);

public slots:
    // A legend click: the clicked entry is left checked, the others
    // unchecked, and the entry's group hidden (`on`) or shown.
    void showItem(const QVariant& itemInfo, bool on);
};
