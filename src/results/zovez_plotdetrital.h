#pragma once

// The detrital sample's age and track-length distributions: the observed
// fission-track, apatite and zircon (U-Th-Sm)/He ages as histograms, and for
// each the distribution of one chosen model, the observed distribution on
// the same grid and the mean over the kept models with a band of two
// standard deviations; the same for track lengths, hidden until the results
// window switches to its length view. Built once from "Detrital.txt". The
// checkable legend hides and shows groups of curves.

#include <QString>
#include <QVariant>
#include <qwt_plot.h>
#include <qwt_plot_item.h>

class QwtLegend;
class QwtPlotCurve;
class QwtPlotMarker;

class ZOVEZ_plotDetrital : public QwtPlot
{
    Q_OBJECT

public:
    // Single: -1 maximum likelihood, 0 maximum posterior, 1 to 99 expected
    // model, 100 and above mode. CHAIN: the run's data-set count (not used).
    ZOVEZ_plotDetrital(QWidget* parent, QString filename, int Single, int CHAIN);

    static constexpr int kMaxCurves = 120;

    QwtLegend* Mylegend = nullptr;
    int Plotted[kMaxCurves] = {};   // group code of each curve, by attach order
    int NCurves = -1;
    QwtPlotItemList items;
    QwtPlotItemList itemsMarker;
    int Nages = 0, Nlengths = 0, NAHe = 0, NZHe = 0;
    int Np = 0, Nplen = 0, NpAHe = 0, NpZHe = 0;
    double xmin = 1.0e10, xmax = -1.0e10, ymin = 1.0e10, ymax = -1.0e10;
    double ymaxL = -1.0e10;
    double ymaxZHe = 0.0, ymaxAHe = 0.0, ymaxAFT = 0.0;
    double xmaxAHe = 0.0, xmaxZHe = 0.0, xmaxAFT = 0.0;

    QwtPlotCurve *d_crv1 = nullptr, *d_crv1He = nullptr, *d_crv1ZHe = nullptr, *d_crv1TL = nullptr;
    QwtPlotCurve *d_Hcrv1 = nullptr, *d_Hcrv1He = nullptr, *d_Hcrv1ZHe = nullptr, *d_Hcrv1TL = nullptr;
    QwtPlotCurve* d_crv2[3] = {};
    QwtPlotCurve* d_crv2AHe[3] = {};
    QwtPlotCurve* d_crv2ZHe[3] = {};
    QwtPlotCurve* d_crv2TL[3] = {};
    QwtPlotCurve *d_crv3 = nullptr, *d_crv3AHe = nullptr, *d_crv3ZHe = nullptr;
    QwtPlotCurve* d_crv4[22] = {};
    QwtPlotCurve* d_crv4He[22] = {};
    QwtPlotCurve* d_crv4ZHe[22] = {};
    QwtPlotCurve* d_crv4TL[22] = {};
    QwtPlotMarker* d_mrk1 = nullptr;

    // Shows or hides every curve of one group code (the track-length view
    // switch of the results window uses it too).
    void setGroupVisible(int code, bool visible);

public slots:
    // A legend click: the clicked entry is left checked, the others
    // unchecked, and the entry's group hidden (`on`) or shown; a predicted
    // age entry takes its whole data kind along and rescales the axes.
    void showItem(const QVariant& itemInfo, bool on);

private:
    void attachCoded(QwtPlotCurve* curve, int code);
    bool groupVisible(int code) const;
    void rescaleFor(int group, bool visible);
};
