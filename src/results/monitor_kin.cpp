// The kinetic-parameter and initial-length monitor: the sample's kinetic
// parameter as the chain resampled it, the initial track length of the run's
// first sample, and the fission-track age and mean track length the chain
// predicted (for a sample without fission-track data, its first two He
// ages), along the chain and as histograms with the observed values marked.

#include "sampling_monitors.h"
#include "text_file_bytes.h"

#include "monitor_records.h"
#include "run_state.h"
#include "zovez_plottt_io.h"

#include <qwt_plot_curve.h>
#include <qwt_text.h>

using namespace monitor;

namespace {

// Where the sampler starts the initial-length ratio's histogram marker.
constexpr double kInitialLengthInput = 0.893;

// The histogram slots, as the grid places them.
enum Slot { kKineticSampled, kKineticAccepted, kAge, kSecond, kInitialLength, kSlots };

struct KinSeries
{
    QVector<double> values[kSlots];
    Range range[kSlots];
};

// The sample's observed values, the first He analyses standing in for the
// fission-track age and length of a sample without fission-track data.
struct KinObserved
{
    bool noTracks = false;
    int listed = 0;
    double age = 0, mtl = 0, kinetic = 0, kineticError = 0;
};

// The sampler writes a sample without fission-track data with an age and
// length of 0 (-1 where it has no track data at all).
KinObserved observed(const PredictionSetHead& head)
{
    KinObserved o;
    o.noTracks = head.ftAge <= 0 && head.mtl <= 0;
    o.listed = head.listed;
    o.age = head.ftAge;
    o.mtl = head.mtl;
    o.kinetic = head.kinetic;
    o.kineticError = head.kineticError;
    if (o.noTracks && o.listed >= 1) {
        o.age = head.heAge.at(0);
        o.mtl = o.listed >= 2 ? head.heAge.at(1) : head.heError.at(0);
    }
    return o;
}

// Block columns of the age and second series; -1 where the sample has none.
int ageColumn(const KinObserved& o)
{
    if (!o.noTracks)
        return kBlockPredAge;
    return o.listed >= 1 ? kBlockFirstHe + 2 : -1;
}

int secondColumn(const KinObserved& o)
{
    if (!o.noTracks)
        return kBlockPredMtl;
    if (o.listed == 1)
        return kBlockFirstHe + 3;
    return o.listed >= 2 ? kBlockFirstHe + 4 + 2 : -1;
}

KinSeries collect(const PredictionFile& file, const KinObserved& o, bool kinetic, const QVector<double>& lengths)
{
    KinSeries s;
    auto take = [&s](Slot slot, double v) {
        s.values[slot].append(v);
        s.range[slot].take(v);
    };
    const int age = ageColumn(o), second = secondColumn(o);
    for (const QVector<double>& block : file.block) {
        if (kinetic) {
            take(kKineticSampled, block.at(kBlockKinetic));
            take(kKineticAccepted, block.at(kBlockPredKinetic));
        }
        if (age >= 0)
            take(kAge, block.at(age));
        if (second >= 0)
            take(kSecond, block.at(second));
    }
    for (int r = 0; r < std::min(lengths.size(), file.block.size()); ++r) {
        take(kInitialLength, lengths.at(r));
        s.range[kKineticSampled].take(lengths.at(r));
        s.range[kKineticAccepted].take(lengths.at(r));
    }
    // The kinetic histogram spans the sampled and accepted values (and the lengths).
    Range& a = s.range[kKineticSampled];
    Range& b = s.range[kKineticAccepted];
    a.lo = b.lo = std::min(a.lo, b.lo);
    a.hi = b.hi = std::max(a.hi, b.hi);
    return s;
}

struct HistogramLook
{
    Slot slot;
    QString title;
    QColor colour;
    QString observedTitle; // the name of the observed value's line
};

// The bottom-axis range after the observed value's mark is taken in.
void widenForMarker(Slot slot, double x, const KinObserved& o, Range& r)
{
    switch (slot) {
    case kKineticAccepted: {
        const float low = static_cast<float>(o.kinetic) - static_cast<float>(o.kineticError);
        const float high = static_cast<float>(o.kinetic) + static_cast<float>(o.kineticError);
        r.lo = std::min(r.lo, double(low));
        r.hi = std::max(r.hi, double(high));
        break;
    }
    case kAge:
        if (x > r.hi) r.hi = 1.05 * x;
        if (x < r.lo) r.lo = 0.95 * x;
        break;
    case kSecond:
        if (x > r.hi) r.hi = x + 0.1;
        if (x < r.lo) r.lo = x - 0.1;
        break;
    default:
        if (r.hi < 1.0) r.hi = 1.05;
        if (r.lo > 0.7) r.lo = 0.65;
        break;
    }
}

double markerPosition(Slot slot, const KinObserved& o)
{
    switch (slot) {
    case kKineticAccepted: return o.kinetic;
    case kAge: return o.age;
    case kSecond: return o.mtl;
    default: return kInitialLengthInput;
    }
}

} // namespace

MyWidgetKin::MyWidgetKin(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves, int* NHistograms)
    : MonitorGrid(parent)
{
    Q_UNUSED(CHAIN);
    *NCurves = *NHistograms = 0;
    PredictionFile file;
    if (!readSamplePredictions(Single, &file))
        return;
    const QString path = predictionsFile();
    const QString lengthsPath = runFile("Corvane_LLo.txt");
    const InitialLengthFile lengths =
        readInitialLengths(lengthsPath, runOutputWrittenBinary(lengthsPath), littleEndianHost());
    const bool yesLLo = !lengths.missing;
    const KinObserved o = observed(file.sets.at(Single));
    const bool yesKin = o.kineticError > 0;
    const KinSeries s = collect(file, o, yesKin, lengths.ratio);
    const QVector<double>& x = file.iteration;
    const bool heLabels = o.noTracks;
    const bool secondHe = heLabels && o.listed >= 2;

    // The kinetic / initial-length trace.
    QwtPlot* kinTrace = nullptr;
    if (yesKin || yesLLo) {
        const QString prefix = yesKin && yesLLo ? "Kinetic parameter/LLo " : yesKin ? "Kinetic parameter " : "LLo ";
        kinTrace = newPlot(prefix + filename);
        addLegend(kinTrace);
        if (yesKin)
            setAxisTitles(kinTrace, "Iteration", "Kinetic Par.");
        else {
            setAxisTitles(kinTrace, "Iteration", QString());
            QwtText llo("LLo");
            llo.setFont(plottt::plotFont());
            kinTrace->setAxisTitle(QwtPlot::yLeft, llo);
        }
        auto line = [&](const QString& title, const QVector<double>& y, Qt::GlobalColor c, int axis) {
            traceCurve(kinTrace, title, x, y, QPen(QBrush(c), 1), axis);
        };
        if (yesKin) {
            line("Kin Sampled", s.values[kKineticSampled], Qt::green, QwtPlot::yLeft);
            line("Kin Accepted", s.values[kKineticAccepted], Qt::magenta, QwtPlot::yLeft);
        }
        if (yesLLo) {
            const QVector<double> xLLo = x.mid(0, s.values[kInitialLength].size());
            traceCurve(kinTrace, "LLo Accepted", xLLo, s.values[kInitialLength], QPen(QBrush(Qt::yellow), 1),
                       yesKin ? QwtPlot::yRight : QwtPlot::yLeft);
        }
        if (yesKin && yesLLo) {
            kinTrace->enableAxis(QwtPlot::yRight);
            kinTrace->setAxisFont(QwtPlot::yRight, plottt::plotFont());
            kinTrace->setAxisTitle(QwtPlot::yRight, plottt::titled("LLo"));
        }
    }

    // The age and mean-track-length trace.
    QwtPlot* ageTrace = newPlot("Age + Mtl " + filename);
    addLegend(ageTrace);
    ageTrace->enableAxis(QwtPlot::yRight);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        ageTrace->setAxisFont(axis, plottt::plotFont());
    setAxisTitles(ageTrace, "Iteration", heLabels ? "He Age 1 (Ma)" : "FT Age (Ma)");
    ageTrace->setAxisTitle(QwtPlot::yRight, plottt::titled(heLabels ? "He Age 2 (Ma)" : "MTL"));
    traceCurve(ageTrace, heLabels ? "He Age 1" : "Age", x, s.values[kAge], QPen(QBrush(Qt::blue), 1));
    traceCurve(ageTrace, heLabels ? (secondHe ? "He Age 2" : "") : "MTL", x, s.values[kSecond],
               QPen(QBrush(Qt::red), 1), QwtPlot::yRight);

    // The histograms, each with the observed value marked.
    QVector<HistogramLook> looks;
    if (yesKin)
        looks.append({kKineticAccepted, "Kin Accepted", Qt::magenta, "Kin Obs"});
    looks.append({kAge, heLabels ? "He Age 1 predicted" : "FT Age predicted", Qt::blue,
                  heLabels ? "He AgeObs 1" : "FTA Obs"});
    looks.append({kSecond, heLabels ? "He Age 2 predicted" : "MTL predicted", Qt::red,
                  heLabels ? (secondHe ? "He AgeObs 2" : "") : "MTL Obs"});
    if (yesLLo)
        looks.append({kInitialLength, "LLo", Qt::yellow, "LLo Input"});
    QwtPlot* histograms[kSlots] = {};
    for (const HistogramLook& look : looks) {
        QwtPlot* plot = newPlot(look.title);
        histograms[look.slot] = plot;
        Range range = s.range[look.slot];
        if (range.empty())
            continue;
        const Bins bins = binSorted(sorted(s.values[look.slot]), range.lo, range.hi);
        attachBars(plot, bins, look.colour);
        const double top = bins.largest();
        plot->setAxisScale(QwtPlot::yLeft, 0, top);
        const double x0 = markerPosition(look.slot, o);
        verticalLine(plot, x0, top, QPen(QBrush(Qt::black), 2), look.observedTitle);
        if (look.slot == kKineticAccepted) {
            const QPen dashed(QBrush(Qt::black), 1, Qt::DashLine);
            verticalLine(plot, float(o.kinetic) - float(o.kineticError), top, dashed);
            verticalLine(plot, float(o.kinetic) + float(o.kineticError), top, dashed);
        }
        widenForMarker(look.slot, x0, o, range);
        plot->setAxisScale(QwtPlot::xBottom, range.lo - bins.margin, range.hi + bins.margin);
    }

    // The grid: two rows of four columns, or of two without the kinetic trace.
    auto put = [&](QwtPlot* plot, int row, int col, int span, int* count) {
        if (!plot)
            return;
        place(plot, row, col, 1, span);
        ++*count;
    };
    if (kinTrace) {
        put(kinTrace, 0, 0, 2, NCurves);
        put(histograms[kKineticAccepted], 0, 2, 1, NHistograms);
        put(histograms[kInitialLength], 0, yesKin ? 3 : 2, 1, NHistograms);
        put(ageTrace, 1, 1, 1, NCurves);
        put(histograms[kAge], 1, 2, 1, NHistograms);
        put(histograms[kSecond], 1, 3, 1, NHistograms);
    } else {
        put(ageTrace, 0, 0, 2, NCurves);
        put(histograms[kAge], 1, 0, 1, NHistograms);
        put(histograms[kSecond], 1, 1, 1, NHistograms);
    }
    finish();

    if (!file.problem.isEmpty())
        report(file.problem);
    else if (!lengths.problem.isEmpty())
        report(lengths.problem);
    else if (x.isEmpty())
        reportNoSamples(path);
}
