#pragma once

// The sampled-history plot: one summary model per sample of the last run
// (maximum likelihood, maximum posterior, expected or mode), the bounds of
// the reference samples, the prior and constraint boxes and the 60/120 C
// reference lines. Built once from the working directory's run outputs.

#include <QString>
#include <QStringList>
#include <QVector>
#include <QPointF>
#include <QRgb>
#include <qwt_interval.h>
#include <qwt_plot.h>
#include <qwt_text.h>
#include <vector>

class QwtLinearColorMap;
class QwtPlotCurve;
class QwtPlotMarker;
class QwtScaleWidget;
namespace plottt {
class LineReader;
}

class ZOVEZ_plotTt : public QwtPlot
{
    Q_OBJECT

public:
    static constexpr int kMaxSamples = 50; // curves of d_crv1, samples of a run
    static constexpr int kBoxSlots = 7;    // general box, five constraints, present day

    ZOVEZ_plotTt(QWidget* parent, QString filename, int Single, int Sample);
    ~ZOVEZ_plotTt() override;

    int NTt = 0;
    bool multiple = false;
    bool SecondPlot = false;
    int mySingle = 0;
    int mySample = 0;
    int llimit = 1;
    int ulimit = 1;
    int Nstrat = 0;
    double PxmaxL = 1e10, PxminL = -1e10, PymaxL = -1e10, PyminL = 1e10;
    double PxmaxP = 1e10, PxminP = -1e10, PymaxP = -1e10, PyminP = 1e10;
    QwtText title2;
    QwtScaleWidget* m_rightAxis = nullptr;
    QwtInterval m_DataRange;
    std::vector<QwtPlotCurve*> d_crvPlotAllL, d_crvPlotAllP, d_crvPlotAllOffsetL, d_crvPlotAllOffsetP;
    QwtPlotCurve* d_crv1[kMaxSamples] = {};
    QwtPlotCurve* d_crvp[2] = {};
    QwtPlotCurve* d_crvn[2] = {};
    QwtPlotCurve* d_box[kBoxSlots] = {};
    QwtPlotCurve* s_box[kMaxSamples + 1] = {};
    QwtPlotMarker* d_mrk1 = nullptr;
    QwtPlotMarker* d_mrk2 = nullptr;
    QwtPlotMarker* d_mrk3 = nullptr;
    std::vector<double> store_like, store_post;
    QwtLinearColorMap* m_colorMap = nullptr;
    // The histories this plot shows, as it wrote them to its data export
    // ("Save T(t) to file" saves them, whichever plot wrote the export last).
    QString dataExport;

protected:
    void updateLayout() override;

private:
    struct Build;
    // Puts the run name in the first corner of the canvas (top left, top
    // right, bottom left, bottom right) where it lies over no curve.
    void placeRunNameInFreeCorner();
    QPointF m_runNameCorner; // the data point the run name was last put at
    struct RankedSet;
    void releaseDetachedItems();
    // The ranked sampled histories of the chain section; `in` stands after
    // the chain header and is left after the section.
    void buildRankedHistories(plottt::LineReader& in, int chainRecords);
    void makeRankedCurves(const QVector<QStringList>& kept, const std::vector<int>& order, bool posterior,
                          const QRgb* colours);
    void initRankColourBar();
};
