#include "zovez_plotdiff.h"
#include "text_file_bytes.h"

#include "zovez_plotdiff_he43.h"
#include "zovez_plotdiff_items.h"
#include "zovez_plotdiff_summary.h"
#include "zovez_plotdiff_text.h"
#include "zovez_plotpred_items.h"
#include "zovez_plottt_io.h"

#include "run_state.h"
#include "shell_globals.h"
#include "zovez_p_shell.h"

#include <QBrush>
#include <QFile>
#include <QPen>
#include <QVector>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <algorithm>
#include <cmath>

using plottt::LineReader;
using plottt::integer;
using plottt::number;
using plottt::word;

namespace {

constexpr int kMaxProfileRows = 202;
// The canvas the plot keeps at least, whatever its text lines.
constexpr int kLeastCanvasHeight = 240;

// Staircase of the summary's step table: two points per heating step.
struct StepCurves {
    int steps = 0;
    QString misfit, weight;
    QVector<double> k, calc, obsUp, obsLow, mean, upper, lower;
    QVector<int> use;
};

struct ZoningCurves {
    int count = 0;   // >0 constant zones, <0 interpolated profile, 0 none
    QVector<double> r, eu, up, low;
};

// The first He analysis's radial profile: radius over the grain's radius,
// helium over its largest value.
struct HeliumProfile {
    QVector<double> r, he;
};

// The observed and predicted values the plot shows as text lines.
struct SampleLines {
    QStringList track;    // fission-track lines, those the sample has data for
    QStringList helium;   // one per He analysis
    int analyses = 0;     // the count of the sample's "He = <n>" line
};

struct SampleSection {
    bool found = false;
    QString elevation, likelihood;
    SampleLines lines;
    StepCurves table;
    ZoningCurves zoning;
    HeliumProfile profile;
};

using plotdiff::newCurve;
using plotdiff::sectionHeading;
using plotdiff::textMarker;
using plotdiff::titleSuffix;

bool isSampleLine(const QStringList& words)
{
    return word(words, 0) == QLatin1String("Sample");
}

// Reads on to the next line whose word 0 is `first`, stopping at the end of
// the file and at the next sample's line, so that a sample without such a
// line never borrows another sample's.
bool findInSampleAny(LineReader& in, const QStringList& firsts, QStringList& words)
{
    while (in.nextWords(words)) {
        if (firsts.contains(word(words, 0))) return true;
        if (isSampleLine(words)) return false;
    }
    return false;
}

bool findInSample(LineReader& in, const QString& first, QStringList& words)
{
    return findInSampleAny(in, {first}, words);
}

bool findSampleLine(LineReader& in, int sample, QStringList& words)
{
    while (in.nextWords(words))
        if (isSampleLine(words) && (words.size() < 3 ? -1 : integer(words, 2)) == sample) return true;
    return false;
}

// A table row: split at tabs, or at blanks when it holds no tab.
QStringList rowFields(const QString& line)
{
    const QStringList fields = line.split('\t');
    return fields.size() > 1 ? fields : plottt::splitLine(line.trimmed());
}

void readStepTable(LineReader& in, const plotdiff::He43Chain& chain, StepCurves& t)
{
    QStringList words;
    if (!in.nextWords(words)) return;
    t.steps = std::clamp(integer(words, 0), 0, ZOVEZ_plot43He::kMaxPoints / 2);
    t.misfit = word(words, 1);
    t.weight = plotdiff::cutWeight(word(words, 2));
    QString line;
    if (!in.next(line)) return;   // column header
    double previous = 0.0;
    for (int i = 0; i < t.steps && in.next(line); ++i) {
        const QStringList f = rowFields(line);
        const double fobs = number(f, 4), calc = number(f, 5), obs = number(f, 6), err = number(f, 7);
        const bool haveChain = !chain.forward && i < chain.mean.size();
        // A sample without a block in the step-heating file counts every step as fitted.
        const int use = i < chain.use.size() ? chain.use[i] : 1;
        for (double x : {previous, fobs}) {
            t.k << x;
            t.calc << calc;
            t.obsUp << obs + err;
            t.obsLow << obs - err;
            t.mean << (haveChain ? chain.mean[i] : 0.0);
            t.upper << (haveChain ? chain.upper[i] : 0.0);
            t.lower << (haveChain ? chain.lower[i] : 0.0);
            t.use << use;
        }
        previous = fobs;
    }
    t.steps = t.k.size() / 2;
    if (!t.k.isEmpty()) t.k.last() = 1.0;   // every staircase ends at a released fraction of 1
}

// eU error of a "HeZoning" row: U and Th errors with Th weighted 0.235.
double euError(const QStringList& f)
{
    const double su = number(f, 2), sth = number(f, 4);
    return std::sqrt(su * su + 0.055225 * sth * sth);
}

void readZoning(LineReader& in, bool expected, ZoningCurves& z)
{
    QStringList words;
    if (!in.nextWords(words) || word(words, 0) != QLatin1String("Zoning")) return;
    if (expected && !findInSample(in, QStringLiteral("HeZoning"), words)) return;
    const int count = integer(words, 1);
    const int rows = std::min(std::abs(count), 201);
    QVector<double> r, eu, err;
    QString line;
    for (int i = 0; i < rows && in.next(line); ++i) {
        const QStringList f = rowFields(line);
        r << number(f, 0);
        eu << number(f, expected ? 8 : 4);
        err << (expected ? euError(f) : 0.0);
    }
    if (r.isEmpty()) return;
    z.count = count;
    auto addPoint = [&z](double radius, double value, double e) {
        z.r << radius;
        z.eu << value;
        z.up << value + 2.0 * e;
        z.low << value - 2.0 * e;
    };
    if (count > 0) {
        for (int i = 0; i + 1 < r.size(); ++i) {
            addPoint(r[i], eu[i], err[i]);
            addPoint(r[i + 1], eu[i], err[i]);
        }
    } else {
        for (int i = 0; i < r.size(); ++i) addPoint(r[i], eu[i], err[i]);
    }
    const double radius = r.last();
    double peak = -1.0;
    for (double v : eu) peak = std::max(peak, v);
    for (int i = 0; i < z.r.size(); ++i) {
        if (radius > 0.0) z.r[i] /= radius;
        if (peak > 0.0) {
            z.eu[i] /= peak;
            z.up[i] /= peak;
            z.low[i] /= peak;
        }
    }
}

// Reads the "HeProfile <rows>" block whose head is in `words`: a column
// header, then radius and helium first in each row.
void readHeliumProfile(LineReader& in, const QStringList& words, HeliumProfile& p)
{
    const int rows = std::clamp(integer(words, 1), 0, kMaxProfileRows);
    QString line;
    if (!in.next(line)) return;   // column header
    double largestHe = -1.0;
    for (int i = 0; i < rows && in.next(line); ++i) {
        const QStringList f = rowFields(line);
        p.r << number(f, 0);
        p.he << number(f, 1);
        largestHe = std::max(largestHe, p.he.last());
    }
    const double radius = p.r.isEmpty() ? 0.0 : p.r.last();
    for (int i = 0; i < p.r.size(); ++i) {
        if (radius > 0.0) p.r[i] /= radius;
        if (largestHe > 0.0) p.he[i] /= largestHe;
    }
}

// Reads on to the sample's "43He" line, taking on the way the fission-track
// lines after its "Oldest" line, the line of each He analysis and the first
// analysis's helium profile. False when the sample has no step table.
bool readToStepTable(LineReader& in, SampleLines& lines, HeliumProfile& profile)
{
    const QStringList marks{QStringLiteral("Oldest"), QStringLiteral("HeR"), QStringLiteral("HeProfile"),
                            QStringLiteral("43He")};
    QStringList words, data, stats, count;
    bool trackRead = false, profileRead = false;
    while (findInSampleAny(in, marks, words)) {
        const QString first = word(words, 0);
        if (first == QLatin1String("43He")) return true;
        if (first == QLatin1String("Oldest") && !trackRead) {
            // Composition groups repeat the block; the first one holds the analyses.
            trackRead = true;
            if (!in.nextWords(data) || !in.nextWords(stats) || !in.nextWords(count)) return false;
            lines.track = plotdiff::fissionTrackLines(data, stats, plotdiff::TrackLines::WhenObserved);
            lines.analyses = std::clamp(integer(count, 2), 0, ZOVEZ_plot43He::kMaxAnalyses);
        } else if (first == QLatin1String("HeR") && lines.helium.size() < lines.analyses) {
            if (!in.nextWords(stats)) return false;
            lines.helium << plotdiff::heliumLine(words, stats);
        } else if (first == QLatin1String("HeProfile") && !profileRead) {
            readHeliumProfile(in, words, profile);
            profileRead = true;
        }
    }
    return false;
}

SampleSection readSampleSection(LineReader& in, int single, int sample, const plotdiff::He43Chain& chain)
{
    SampleSection s;
    QStringList words;
    if (!in.skipToLine(sectionHeading(single))) return s;
    if (single <= 0 && in.nextWords(words)) s.likelihood = word(words, 2);
    if (!findSampleLine(in, sample, words)) return s;
    s.found = true;
    if (single >= 1 && words.size() <= 9) in.skipToFirstWord(QStringLiteral("Sample"), words);
    if (single >= 100) {
        while (in.skipToFirstWord(QStringLiteral("Sample"), words) && words.size() <= 9) {}
    }
    // Taken from the model's own line: the expected and mode blocks open a
    // sample with the shorter "Sample ID = <s> Elevation <z>", where word 4 is
    // the word "Elevation".
    s.elevation = plotdiff::cutNumber(word(words, 4));
    s.likelihood = word(words, 11).isEmpty() ? s.likelihood : word(words, 11);
    if (!readToStepTable(in, s.lines, s.profile)) return s;
    readStepTable(in, chain, s.table);
    readZoning(in, single >= 1 && single < 100, s.zoning);
    return s;
}

plotdiff::He43Chain readChain(int sample, bool& haveFile)
{
    QFile file(MyPath + "/43HeDiff.txt");
    haveFile = file.exists();
    if (!haveFile) return {};
    QString why;
    if (!openRunOutputForReading(&file, &why)) {
        plottt::reportReturning();
        haveFile = false;
        return {};
    }
    // The binary form's chain part is not read yet: the plot then shows the
    // run's chosen model without the chain statistics.
    if (runOutputWrittenBinary(file.fileName())) return {};
    return plotdiff::readHe43Chain(&file, sample);
}

double scaleTop(const StepCurves& t, bool forward)
{
    double ymax = -1.0e10;
    for (int i = 0; i < t.k.size(); ++i) {
        if (t.use[i] <= 0 && PlotPlotscale != 0) continue;
        ymax = std::max({ymax, t.calc[i], t.obsUp[i]});
        if (!forward) ymax = std::max(ymax, t.upper[i]);
    }
    return ymax;
}

// The top of what the plot draws: the steps, and the helium profile and the
// eU zoning, which are normalised to 1.
double dataTop(double ymax, const SampleSection& s)
{
    double top = ymax;
    for (const QVector<double>* values : {&s.profile.he, &s.zoning.eu, &s.zoning.up})
        for (double v : *values) top = std::max(top, v);
    return top;
}

} // namespace

void ZOVEZ_plot43He::piksrt(int n, double* arr)
{
    for (int j = 1; j < n; ++j) {
        const double a = arr[j];
        int i = j - 1;
        while (i >= 0 && arr[i] > a) {
            arr[i + 1] = arr[i];
            --i;
        }
        arr[i + 1] = a;
    }
}

ZOVEZ_plot43He::ZOVEZ_plot43He(QWidget* parent, QString filename, int Single, int Sample) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    filename.remove(':');

    QFile summary(MyPath + "/CorvaneSummary.txt");
    if (!plottt::openRunSummary(&summary)) return;
    bool haveDiff = false;
    const plotdiff::He43Chain chain = readChain(Sample, haveDiff);
    if (!haveDiff) return;
    LineReader in(&summary);
    const SampleSection section = readSampleSection(in, Single, Sample, chain);
    summary.close();

    const StepCurves& t = section.table;
    const ZoningCurves& z = section.zoning;
    const bool expected = Single >= 1 && Single < 100;
    double ymax = scaleTop(t, chain.forward);
    if (expected && z.count != 0) ymax = std::max(ymax, 1.0);
    // No step counts for the scale (none fitted with excluded steps ignored).
    if (ymax <= 0.0) ymax = 1.0;
    const double ymin = 0.0;

    setCanvasBackground(QBrush(Qt::white));
    auto* legend = new QwtLegend();
    QFont legendFont(MyFontName, 10);
    legendFont.setBold(true);
    legend->setFont(legendFont);
    insertLegend(legend, QwtPlot::BottomLegend);

    auto errorBar = [this, &t](int i, const QColor& colour) {
        d_crv4[i] = newCurve(this, QString(), colour, 2.5, false);
        d_crv4[i]->setSamples(QVector<double>{t.k[i], t.k[i]}, QVector<double>{t.obsLow[i], t.obsUp[i]});
    };
    const int points = std::min(int(t.k.size()), kMaxPoints);
    if (NoPlotData == 0) {
        d_crv2 = newCurve(this, "Observed", Qt::cyan, 2.5, true);
        d_crv2->setSamples(t.k, t.obsUp);
        d_crv3 = newCurve(this, QString(), Qt::cyan, 2.5, false);
        d_crv3->setSamples(t.k, t.obsLow);
        for (int i = 0; i < points; ++i)
            if (t.use[i] > 0) errorBar(i, Qt::cyan);
    }
    d_crv1 = newCurve(this, "Calculated", Qt::green, 1.5, true);
    d_crv1->setSamples(t.k, t.calc);
    if (!chain.forward) {
        if (NoPlotData == 0) {
            d_crv5 = newCurve(this, "Average", Qt::magenta, 1, true);
            d_crv5->setSamples(t.k, t.mean);
        }
        d_crvU = newCurve(this, QString(), Qt::blue, 1, false);
        d_crvL = newCurve(this, QString(), Qt::blue, 1, false);
        if (NoPlotData == 0) {
            d_crvU->setSamples(t.k, t.upper);
            d_crvL->setSamples(t.k, t.lower);
        }
        for (int i = 0; i < points; ++i)
            if (t.use[i] < 0) errorBar(i, Qt::red);
    }

    const QString likeLine = NoPlotData ? QStringLiteral("Predicted")
                                        : "LL= " + plotdiff::cutLikelihood(section.likelihood) + " 43He " +
                                              t.misfit + " Weight : " + t.weight;
    // The likelihood line, the fission-track lines, then one line per He
    // analysis, hang from the top left in a band of their own above the
    // steps and the profiles, sized for the least canvas, which keeps at
    // least three fifths of its height for the data below them.
    QVector<QwtPlotMarker*> rows{d_mrk3 = textMarker(this, likeLine, 0.01, ymax)};
    const QStringList& track = section.lines.track;
    const QStringList& helium = section.lines.helium;
    for (int j = 0; j < track.size(); ++j) rows << (d_mrk4[j] = textMarker(this, track[j], 0.01, ymax));
    for (int a = 0; a < helium.size(); ++a) rows << (d_mrk2[a] = textMarker(this, helium[a], 0.01, ymax));
    const int band = predplot::rowsHeight(rows);
    const int leastCanvas = std::max(kLeastCanvasHeight, band * 5 / 2);
    canvas()->setMinimumHeight(leastCanvas);
    const double top = predplot::topAboveBand(ymin, 1.05 * dataTop(ymax, section), band, leastCanvas);
    predplot::hangRows(rows, 0.01, ymin, top, leastCanvas);

    const HeliumProfile& p = section.profile;
    d_crveHe = newCurve(this, "He Profile", Qt::yellow, 1.0, true);
    d_crveHe->setSamples(p.r, p.he);
    if (z.count != 0) {
        d_crveU = newCurve(this, "eU", Qt::darkGreen, 2.0, true);
        d_crveU->setSamples(z.r, z.eu);
        if (expected) {
            d_crveU_U = newCurve(this, QString(), Qt::darkGreen, 1.0, false, Qt::DotLine);
            d_crveU_U->setSamples(z.r, z.up);
            d_crveU_L = newCurve(this, QString(), Qt::darkGreen, 1.0, false, Qt::DotLine);
            d_crveU_L->setSamples(z.r, z.low);
        }
    }
    for (QwtPlotItem* item : itemList(QwtPlotItem::Rtti_PlotCurve))
        static_cast<QwtPlotCurve*>(item)->setLegendIconSize(QSize(12, 12));

    setTitle(plottt::titled(filename + " " + section.elevation + "m" + titleSuffix(Single)));
    setAxisTitle(QwtPlot::yLeft, plottt::titled("4He/3He"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled(z.count > 0 ? "F3He/Radius" : "F3He"));
    setAxisScale(QwtPlot::yLeft, ymin, top);
    setAxisScale(QwtPlot::xBottom, 0.0, 1.0);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) setAxisFont(axis, plottt::plotFont());

    setAutoReplot(savedAutoReplot);
    replot();
    setAutoReplot(true);

    const double delx = plottt::majorStep(this, QwtPlot::xBottom);
    const double dely = plottt::majorStep(this, QwtPlot::yLeft);
    plottt::writeAxisFile(MyPath + "/Axis.txt", {{0, 0.0, 1.0, delx}, {2, ymin, top, dely}});
}
