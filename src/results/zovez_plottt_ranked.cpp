// The ranked sampled histories of the sampled-history plot: the chain's kept
// histories, thinned to a drawable number, ranked by likelihood and by
// posterior, one detached curve each, coloured by rank.

#include "zovez_plottt.h"

#include "zovez_plottt_io.h"

#include "present_day_mark.h"
#include "run_state.h"
#include "shell_globals.h"
#include "sorting.h"
#include "track_mcmc_fix.h"

#include <QPen>
#include <algorithm>
#include <qwt_color_map.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

using plottt::number;

namespace {

constexpr int kDrawableHistories = 1000; // thinning aims at this many

QwtLinearColorMap* newRankColourMap()
{
    auto* map = new QwtLinearColorMap(Qt::white, Qt::red, QwtColorMap::RGB);
    map->addColorStop(0.001, Qt::blue);
    map->addColorStop(0.2, Qt::cyan);
    map->addColorStop(0.4, Qt::green);
    map->addColorStop(0.6, Qt::yellow);
    map->addColorStop(0.8, Qt::magenta);
    return map;
}

// Record positions in descending order of `keys` (the heapsort of the
// numerical routines, 1-based, record 0 carried at position K).
std::vector<int> descendingOrder(const std::vector<double>& keys, std::vector<double>& sortedKeys)
{
    const int k = int(keys.size());
    std::vector<double> ra(k + 1);
    std::vector<int> rb(k + 1);
    for (int i = 1; i < k; ++i) {
        ra[i] = keys[i];
        rb[i] = i;
    }
    ra[k] = keys[0];
    rb[k] = 0;
    ra[0] = keys[0];
    sort2(k, ra.data(), rb.data());
    sortedKeys.assign(ra.begin() + 1, ra.end());
    return std::vector<int>(rb.begin() + 1, rb.end());
}

struct History
{
    QVector<double> time, temperature, lowerTime, lowerTemperature;
    double hottest = -1e10, coolest = 1e10, lowerHottest = -1e10, lowerCoolest = 1e10;
};

// The points a record holds, never more than its fields can give.
int pointsHeld(const QStringList& f, int wanted, int first, int stride)
{
    const int held = (f.size() - first) / stride;
    return std::max(0, std::min(wanted, held));
}

History readHistory(const QStringList& f, bool multiple)
{
    History h;
    const int n = plottt::integer(f, 3) + 1;
    const int L = multiple ? 3 * n + 4 : 2 * n + 4;
    const bool stratigraphic = f.size() > L;
    // A profile's history reaches, at its hot end, its lower sample's temperatures.
    const bool lowerSampleExtent = multiple && !stratigraphic;
    auto addUpper = [&](double t, double T) {
        h.time << t;
        h.temperature << T;
        h.coolest = std::min(h.coolest, T);
        if (!lowerSampleExtent)
            h.hottest = std::max(h.hottest, T);
    };
    if (stratigraphic) {
        const int nTop = pointsHeld(f, plottt::integer(f, L) + 1, L + 1, 2);
        for (int p = 0; p < nTop; ++p)
            addUpper(number(f, L + 1 + 2 * p), number(f, L + 2 + 2 * p));
        if (multiple) {
            const int first = L + 2 + 2 * nTop;
            const int nBottom = pointsHeld(f, plottt::integer(f, first - 1) + 1, first, 2);
            for (int p = 0; p < nBottom; ++p) {
                const double T = number(f, first + 1 + 2 * p);
                h.lowerTime << number(f, first + 2 * p);
                h.lowerTemperature << T;
                h.lowerCoolest = std::min(h.lowerCoolest, T);
                h.lowerHottest = std::max(h.lowerHottest, T);
            }
        }
        return h;
    }
    const int stride = multiple ? 3 : 2;
    const int count = pointsHeld(f, n, 4, stride);
    bool present = false; // the offsets from here on are marked temperatures
    for (int p = 0; p < count; ++p) {
        const double t = number(f, 4 + stride * p), T = number(f, 5 + stride * p);
        addUpper(t, T);
        if (!multiple)
            continue;
        double off = number(f, 6 + stride * p);
        present = present || IsPresentDayMark(off);
        if (!present && Gradient)
            off *= ElevationDiffModel;
        const double lower = present ? PresentDayTemperatureOfMark(off) : T + off;
        h.lowerTime << t;
        h.lowerTemperature << lower;
        h.hottest = std::max(h.hottest, lower);
    }
    return h;
}

} // namespace

void ZOVEZ_plotTt::buildRankedHistories(plottt::LineReader& in, int chainRecords)
{
    const int thinning = chainRecords > kDrawableHistories ? chainRecords / kDrawableHistories : 1;
    QVector<QStringList> kept;
    std::vector<double> likeKeys, postKeys;
    plottt::ChainRecordAssembler assembler;
    QString line, record;
    for (int i = 0; in.next(line) && line != "CHAIN END";) {
        if (!assembler.take(line, record))
            continue;
        if (i++ % thinning != 0)
            continue;
        const QStringList fields = record.split(' ');
        kept << fields;
        likeKeys.push_back(-number(fields, 1));
        postKeys.push_back(-number(fields, 2));
    }
    NTt = kept.size();
    d_crvPlotAllL.assign(NTt, nullptr);
    d_crvPlotAllP.assign(NTt, nullptr);
    d_crvPlotAllOffsetL.assign(NTt, nullptr);
    d_crvPlotAllOffsetP.assign(NTt, nullptr);

    m_colorMap = newRankColourMap();
    const QVector<QRgb> table = m_colorMap->colorTable(QwtInterval(0.0, 1.0));
    if (NTt >= 2 && table.size() == 256) {
        const std::vector<int> byLike = descendingOrder(likeKeys, store_like);
        const std::vector<int> byPost = descendingOrder(postKeys, store_post);
        makeRankedCurves(kept, byLike, false, table.constData());
        makeRankedCurves(kept, byPost, true, table.constData());
    }
    initRankColourBar();
}

void ZOVEZ_plotTt::makeRankedCurves(const QVector<QStringList>& kept, const std::vector<int>& order,
                                    bool posterior, const QRgb* colours)
{
    for (int r = 1; r < NTt; ++r) {
        const History h = readHistory(kept.at(order[r]), multiple);
        const int entry = 255 * r / NTt;
        QColor colour = QColor::fromRgb(colours[entry]);
        colour.setAlpha(posterior ? entry : 100);
        const QPen pen(QBrush(colour), 1.5);

        if (!h.time.isEmpty()) {
            PyminL = std::min(PyminL, h.coolest);
            PymaxL = std::max(PymaxL, h.hottest);
        }
        double& oldest = posterior ? PxminP : PxminL;
        (posterior ? PxmaxP : PxmaxL) = 0.0;
        if (!h.time.isEmpty())
            oldest = std::max(oldest, h.time.first());
        if (posterior) {
            PymaxP = PymaxL;
            PyminP = PyminL;
        }
        auto* curve = new QwtPlotCurve(QString());
        curve->setYAxis(QwtPlot::yLeft);
        curve->setPen(pen);
        curve->setSamples(h.time, h.temperature);
        (posterior ? d_crvPlotAllP : d_crvPlotAllL)[r] = curve;

        if (!multiple)
            continue;
        auto* lower = new QwtPlotCurve(QString());
        lower->setYAxis(QwtPlot::yLeft);
        lower->setPen(pen);
        lower->setSamples(h.lowerTime, h.lowerTemperature);
        (posterior ? d_crvPlotAllOffsetP : d_crvPlotAllOffsetL)[r] = lower;
        if (h.lowerCoolest <= h.lowerHottest) {
            // The bottom history of a stratigraphically constrained run.
            (posterior ? PyminP : PyminL) = std::min(posterior ? PyminP : PyminL, h.lowerCoolest);
            (posterior ? PymaxP : PymaxL) = std::max(posterior ? PymaxP : PymaxL, h.lowerHottest);
        }
        if (!h.lowerTime.isEmpty())
            oldest = std::max(oldest, h.lowerTime.first());
    }
}

void ZOVEZ_plotTt::initRankColourBar()
{
    m_rightAxis = axisWidget(QwtPlot::yRight);
    enableAxis(QwtPlot::yRight);
    m_DataRange = QwtInterval(0.0, 100.0);
    m_rightAxis->setColorBarEnabled(false);
    m_rightAxis->setColorMap(m_DataRange, m_colorMap); // the axis owns the map from here
    m_rightAxis->setFont(plottt::plotFont());
    title2.setFont(plottt::plotFont(1.1111));
    title2.setText(mySingle == 0 ? "Posterior %" : "Likelihood %");
    setAxisScale(QwtPlot::yRight, 0.0, 100.0);
    enableAxis(QwtPlot::yRight, false);
    axisScaleDraw(QwtPlot::yRight)->enableComponent(QwtAbstractScaleDraw::Labels, false);
}
