#include "zovez_plottt.h"

#include "plot_labels.h"
#include "zovez_plotpred_items.h"
#include "zovez_plottt_io.h"
#include "zovez_plottt_prior.h"

#include "run_state.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"

#include <QBrush>
#include <QFile>
#include <QMessageBox>
#include <QPen>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_widget.h>

using plottt::integer;
using plottt::LineReader;
using plottt::number;

namespace {

constexpr double kUnsetDepth = -100000.0;
constexpr double kIgnoredLikelihood = 1e-4; // a sample's log likelihood this close to 0: left out of the inversion
// The least canvas height the plot's curves keep below the band of the run name.
constexpr int kLeastDataCanvas = 200;
const char* const kTemperatureTitle = "Temperature (C)";

// A sample's model as read from the run summary.
struct SampleModel
{
    QVector<double> time, temperature, offset, lower, upper;
    bool hasBox = false;
    double boxTime[5] = {}, boxTemp[5] = {};
};

// The closed rectangle of a box line (time centre and half-width,
// temperature centre and half-width), first corner at the hot young end.
void stratigraphicBox(const QStringList& w, SampleModel& model)
{
    const double tc = number(w, 0), tw = number(w, 1), Tc = number(w, 2), Tw = number(w, 3);
    const double t[5] = {tc + tw, tc - tw, tc - tw, tc + tw, tc + tw};
    const double T[5] = {Tc - Tw, Tc - Tw, Tc + Tw, Tc + Tw, Tc - Tw};
    for (int i = 0; i < 5; ++i) {
        model.boxTime[i] = t[i];
        model.boxTemp[i] = T[i];
    }
    model.hasBox = true;
}

bool validSampleIndex(int i)
{
    return i >= 0 && i < MAXSETS;
}

QwtPlotCurve* newCurve(QwtPlot* plot, const QPen& pen)
{
    auto* curve = new QwtPlotCurve(QString());
    curve->setPen(pen);
    curve->setYAxis(QwtPlot::yLeft);
    curve->attach(plot);
    return curve;
}

QPen solidPen(const QColor& colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine);
}

} // namespace

// Working state of one construction: the running extents and the export rows.
struct ZOVEZ_plotTt::Build
{
    Build(ZOVEZ_plotTt& owner, const QString& name) : plot(owner), filename(name) {}

    ZOVEZ_plotTt& plot;
    QString filename;
    double oldest = -1e10, coolest = 1e10, hottest = -1e10;
    int drawn = 0; // index into d_crv1 of the next drawn sample
    int ignored[kMaxSamples + 1] = {};
    QString exportText;
    QTextStream exportOut{&exportText};

    void widenTemperature(double T)
    {
        coolest = std::min(coolest, T);
        hottest = std::max(hottest, T);
    }

    bool isReference2(int k) const { return k - 1 == nzr2; }
    bool isReference1(int k) const { return k - 1 == nzr1; }

    bool readSamples(LineReader& in);
    bool readSample(LineReader& in, int k, SampleModel& model);
    bool readStratigraphy(LineReader& in, QStringList& words, SampleModel& model);
    void markIgnoredFromHeader(const QStringList& header, int k, bool alsoField10);
    double exportScale() const;
    void exportSample(int k, const SampleModel& model);
    void drawSample(int k, const SampleModel& model);
    void drawReferenceMarkers();
    bool drawPrior();
    void setAxes();
    void writeAxisFile();
};

ZOVEZ_plotTt::ZOVEZ_plotTt(QWidget* parent, QString filename, int Single, int Sample) : QwtPlot(parent)
{
    Build build(*this, filename);

    mySingle = Single;
    mySample = Sample;
    multiple = Sample > 1;
    if (multiple) {
        llimit = 1;
        ulimit = Sample;
    } else {
        llimit = ulimit = std::abs(Sample);
    }
    if (HaveDetrital)
        ulimit -= 1;
    // Sample numbers address fixed arrays of kMaxSamples entries.
    llimit = std::max(llimit, 1);
    ulimit = std::min(ulimit, kMaxSamples);
    NTt = 0;

    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);

    const QString exportPath = TmpPath + "/Tt.txt";
    auto finishExport = [&] {
        build.exportOut.flush();
        dataExport = build.exportText;
        if (!plottt::replaceFile(exportPath, build.exportText))
            plottt::reportReturning();
    };

    QFile summary(MyPath + "/CorvaneSummary.txt");
    if (!plottt::openRunSummary(&summary)) {
        finishExport();
        return;
    }
    LineReader in(&summary);
    if (PlotSingleTt) {
        const int records = plottt::countChainRecords(in);
        if (plottt::reportUnreadableLine(parent, in, summary.fileName())) {
            finishExport();
            return;
        }
        in.rewind();
        in.skipToLineContaining("CHAIN");
        buildRankedHistories(in, records);
    } else {
        in.skipToLineContaining("CHAIN");
    }

    build.readSamples(in);
    finishExport();
    summary.close();

    for (int axis : {QwtPlot::yLeft, QwtPlot::xBottom, QwtPlot::xTop})
        setAxisFont(axis, QFont(MyFontName, 12, QFont::Bold));

    if (!build.drawPrior())
        return;
    build.setAxes();

    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());
    const QwtText timeTitle = plottt::titled("Time (Ma)");
    setAxisTitle(QwtPlot::xBottom, timeTitle);
    setAxisTitle(QwtPlot::xTop, timeTitle);
    setAxisTitle(QwtPlot::yLeft, plottt::titled(kTemperatureTitle));
    // The title keeps what the constructor gave it; only its font changes.
    QwtText plotTitle = title();
    plotTitle.setFont(timeTitle.font());
    setTitle(plotTitle);

    setAutoReplot(savedAutoReplot);
    replot();
    setAutoReplot(true);
    build.writeAxisFile();
}

ZOVEZ_plotTt::~ZOVEZ_plotTt()
{
    releaseDetachedItems();
}

// Items that the results window detached are no longer released by the plot
// base, so the plot releases them itself.
void ZOVEZ_plotTt::releaseDetachedItems()
{
    auto release = [](QwtPlotItem*& item) {
        if (item && !item->plot())
            delete item;
        item = nullptr;
    };
    for (auto* vec : {&d_crvPlotAllL, &d_crvPlotAllP, &d_crvPlotAllOffsetL, &d_crvPlotAllOffsetP})
        for (QwtPlotCurve*& c : *vec) {
            QwtPlotItem* item = c;
            release(item);
        }
    auto releaseCurve = [&](QwtPlotCurve*& c) {
        QwtPlotItem* item = c;
        release(item);
        c = nullptr;
    };
    for (QwtPlotCurve*& c : d_crv1) releaseCurve(c);
    for (QwtPlotCurve*& c : d_crvp) releaseCurve(c);
    for (QwtPlotCurve*& c : d_crvn) releaseCurve(c);
    for (QwtPlotCurve*& c : d_box) releaseCurve(c);
    for (QwtPlotCurve*& c : s_box) releaseCurve(c);
    for (QwtPlotMarker** m : {&d_mrk1, &d_mrk2, &d_mrk3}) {
        QwtPlotItem* item = *m;
        release(item);
        *m = nullptr;
    }
}

void ZOVEZ_plotTt::updateLayout()
{
    QwtPlot::updateLayout();
    placeRunNameInFreeCorner();
}

// The band above the data keeps the top left corner free while the ranges
// follow the data; ranges the user set, at building or later, may put any
// corner on a curve, and the name moves to a corner they leave free.
void ZOVEZ_plotTt::placeRunNameInFreeCorner()
{
    if (!d_mrk1 || canvas()->size().isEmpty())
        return;
    const QwtScaleDiv& time = axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& temperature = axisScaleDiv(QwtPlot::yLeft);
    struct Corner
    {
        double x, y;
        Qt::Alignment side;
    };
    const Corner corners[] = {
        {time.lowerBound(), temperature.upperBound(), Qt::AlignRight | Qt::AlignBottom},
        {time.upperBound(), temperature.upperBound(), Qt::AlignLeft | Qt::AlignBottom},
        {time.lowerBound(), temperature.lowerBound(), Qt::AlignRight | Qt::AlignTop},
        {time.upperBound(), temperature.lowerBound(), Qt::AlignLeft | Qt::AlignTop},
    };
    const QSizeF size = d_mrk1->label().textSize(canvas()->font());
    const QwtScaleMap x = canvasMap(QwtPlot::xBottom), y = canvasMap(QwtPlot::yLeft);
    QwtPlotMarker probe; // the name's label tried at each corner
    probe.setSpacing(d_mrk1->spacing());
    const Corner* chosen = &corners[0];
    for (const Corner& corner : corners) {
        probe.setLabelAlignment(corner.side);
        const QPointF at(x.transform(corner.x), y.transform(corner.y));
        if (!liesOverPlottedData(this, markerLabelRect(&probe, at, size))) {
            chosen = &corner;
            break;
        }
    }
    // Placed anew only when the corner moves, so that the label keeper's
    // small shift off the canvas frame stays.
    const QPointF point(chosen->x, chosen->y);
    if (point == m_runNameCorner)
        return;
    m_runNameCorner = point;
    d_mrk1->setLabelAlignment(chosen->side);
    d_mrk1->setValue(point);
}

// Finds the chosen model's section and reads every drawn sample's model.
bool ZOVEZ_plotTt::Build::readSamples(LineReader& in)
{
    const int single = plot.mySingle;
    const QString header = single < 0 ? "Max Like" : single <= 0 ? "Max Post" : "EXPECTED";
    if (!in.skipToLine(header))
        return false;
    QStringList words;
    if (single <= 0) {
        in.nextWords(words); // log likelihood and log posterior
        in.nextWords(words); // number of points
    }
    if (!plot.multiple) {
        while (in.nextWords(words))
            if (!(plottt::word(words, 0) != "Sample" && integer(words, 2) < plot.llimit - 1))
                break;
    }

    plot.setCanvasBackground(QBrush(Qt::white));
    plot.enableAxis(QwtPlot::xTop);
    const QString suffix = single < 0 ? "Max Like" : single <= 0 ? "Max Post" : single > 99 ? "Mode" : "EXPECTED";
    plot.setTitle(filename + " : " + suffix);

    for (int k = plot.llimit; k <= plot.ulimit; ++k) {
        SampleModel model;
        const bool complete = readSample(in, k, model);
        exportSample(k, model);
        if (!complete)
            return false; // the summary ends early: keep what was drawn
        if (model.time.size() > 0)
            drawSample(k, model);
    }
    return true;
}

void ZOVEZ_plotTt::Build::markIgnoredFromHeader(const QStringList& header, int k, bool alsoField10)
{
    if (header.size() <= 10)
        return;
    if (std::fabs(number(header, 11)) < kIgnoredLikelihood)
        ignored[k] = 1;
    if (alsoField10 && std::fabs(number(header, 10)) < kIgnoredLikelihood)
        ignored[k] = 1;
}

// Reads the stratigraphic count line and, when it announces one, the box
// line (left in words); false when the summary ends first.
bool ZOVEZ_plotTt::Build::readStratigraphy(LineReader& in, QStringList& words, SampleModel& model)
{
    if (!in.nextWords(words))
        return false;
    plot.Nstrat = integer(words, 0);
    if (plot.Nstrat == 1) {
        if (!in.nextWords(words))
            return false;
        stratigraphicBox(words, model);
    }
    return true;
}

// Reads sample k's model; false when the summary ends before it is complete.
bool ZOVEZ_plotTt::Build::readSample(LineReader& in, int k, SampleModel& model)
{
    const int single = plot.mySingle;
    QStringList words;
    if (single > 99 && !in.skipToFirstWord("MODE", words))
        return false;
    if (!in.skipToFirstWord("Sample", words))
        return false;
    markIgnoredFromHeader(words, k, false);
    if (single <= 0 && !readStratigraphy(in, words, model))
        return false;
    if (!in.nextWords(words))
        return false;
    const int n = integer(words, 0) + 1;

    const bool withOffset = plot.multiple && single <= 99;
    for (int i = 0; i < n; ++i) {
        if (!in.nextWords(words))
            return false;
        const double t = number(words, 0), T = number(words, 1);
        oldest = std::max(oldest, t);
        widenTemperature(T);
        double off = 0.0;
        if (withOffset) {
            if (single <= 0)
                off = number(words, 2);
            else if (words.size() > 9)
                off = number(words, 9);
            if (Gradient)
                off *= ElevationDiffModel;
        }
        model.time << t;
        model.temperature << T;
        model.offset << off;
        if (single >= 1) {
            const bool lastExpected = single <= 99 && i == n - 1;
            const double lo = number(words, lastExpected ? 6 : 3);
            const double hi = number(words, lastExpected ? 7 : 4);
            widenTemperature(lo);
            widenTemperature(hi);
            model.lower << lo;
            model.upper << hi;
        }
    }

    if (single >= 1) {
        if (!in.skipToFirstWord("Sample", words))
            return false;
        markIgnoredFromHeader(words, k, true);
        if (!readStratigraphy(in, words, model))
            return false;
        if (plot.Nstrat == 1) {
            widenTemperature(number(words, 2) - number(words, 3));
            widenTemperature(number(words, 2) + number(words, 3));
        }
    }
    if (single >= 1 && single <= 99 && !in.skipToFirstWord("MODEEND", words))
        return false;
    return true;
}

// Elevation span of the drawn samples over that of the two reference
// samples; 1 when either is unknown or the reference samples coincide.
double ZOVEZ_plotTt::Build::exportScale() const
{
    if (Depth[0] <= kUnsetDepth)
        return 1.0;
    const int top = plot.llimit - 1, bottom = plot.ulimit - 1;
    if (!validSampleIndex(top) || !validSampleIndex(bottom) || !validSampleIndex(nzr1) || !validSampleIndex(nzr2))
        return 1.0;
    const double divisor = std::fabs(Depth[nzr2] - Depth[nzr1]);
    if (divisor == 0.0)
        return 1.0;
    return std::fabs(Depth[top] - Depth[bottom]) / divisor;
}

void ZOVEZ_plotTt::Build::exportSample(int k, const SampleModel& model)
{
    const int n = model.time.size();
    const bool reference = isReference2(k) && plot.ulimit > plot.llimit;
    if (reference)
        exportOut << "Reference sample  " << k << "\n" << n << " 0 " << nzr1 << " " << nzr2 << "\n";
    else
        exportOut << "Standard sample  " << k << "\n" << n << "\n";
    const int single = plot.mySingle;
    const bool withOffset = plot.multiple && single <= 99;
    const double scale = k == 1 ? exportScale() : 1.0;
    for (int i = 0; i < n; ++i) {
        exportOut << model.time[i] << "\t" << model.temperature[i];
        if (withOffset && isReference2(k))
            exportOut << "\t" << model.offset[i];
        if (withOffset && k == 1)
            exportOut << "\t" << model.offset[i] * scale;
        if (single >= 1)
            exportOut << "\t" << model.lower[i] << "\t" << model.upper[i];
        exportOut << "\n";
    }
}

void ZOVEZ_plotTt::Build::drawSample(int k, const SampleModel& model)
{
    oldest = std::max(oldest, model.time[0]);
    if (drawn >= kMaxSamples)
        return;
    QPen pen;
    if (isReference2(k))
        pen = solidPen(Qt::blue, 1.5);
    else if (isReference1(k))
        pen = solidPen(Qt::red, 1.5);
    else
        pen = solidPen(ignored[k] ? Qt::yellow : Qt::darkGray, 1.2);
    plot.d_crv1[drawn] = newCurve(&plot, pen);
    plot.d_crv1[drawn]->setSamples(model.time, model.temperature);

    const bool bounds = plot.mySingle >= 1;
    if (bounds && isReference2(k)) {
        plot.d_crvp[0] = newCurve(&plot, solidPen(Qt::cyan, 1));
        plot.d_crvp[0]->setSamples(model.time, model.upper);
        plot.d_crvn[0] = newCurve(&plot, solidPen(Qt::cyan, 1));
        plot.d_crvn[0]->setSamples(model.time, model.lower);
    }
    if (bounds && isReference1(k) && !plot.d_crvp[1]) {
        plot.d_crvp[1] = newCurve(&plot, solidPen(Qt::magenta, 1));
        plot.d_crvp[1]->setSamples(model.time, model.upper);
        plot.d_crvn[1] = newCurve(&plot, solidPen(Qt::magenta, 1));
        plot.d_crvn[1]->setSamples(model.time, model.lower);
        plot.SecondPlot = true;
    }
    if (plot.Nstrat == 1 && model.hasBox && !plot.s_box[k]) {
        plot.s_box[k] = newCurve(&plot, solidPen(Qt::green, 1));
        plot.s_box[k]->setSamples(model.boxTime, model.boxTemp, 5);
    }
    if (isReference2(k))
        drawReferenceMarkers();
    ++drawn;
}

void ZOVEZ_plotTt::Build::drawReferenceMarkers()
{
    if (plot.d_mrk1)
        return;
    plot.d_mrk1 = new QwtPlotMarker();
    QwtText label(filename);
    label.setFont(QFont(MyFontName, 12, QFont::Bold));
    label.setColor(Qt::black);
    plot.d_mrk1->setLabel(label);
    plot.d_mrk1->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
    plot.d_mrk1->attach(&plot);

    const QPen dashDot(QBrush(Qt::black), 0, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin);
    QwtPlotMarker** lines[2] = {&plot.d_mrk2, &plot.d_mrk3};
    const double temperatures[2] = {60.0, 120.0};
    for (int i = 0; i < 2; ++i) {
        auto* marker = new QwtPlotMarker();
        marker->setLineStyle(QwtPlotMarker::HLine);
        marker->setValue(temperatures[i], temperatures[i]);
        marker->setLinePen(dashDot);
        marker->attach(&plot);
        *lines[i] = marker;
    }
}

// The prior and constraint boxes of the prior file. A missing file leaves
// only the boxes out; an unreadable one ends construction as far as it got
// (false). Either way the user has been told.
bool ZOVEZ_plotTt::Build::drawPrior()
{
    plottt::PriorOverlay prior;
    const plottt::PriorFileState state = plottt::readPriorOverlay(&plot, MyPath + "/MTdata.txt", prior);
    if (state != plottt::PriorFileState::Read)
        return state == plottt::PriorFileState::Missing;
    QPen pen = solidPen(Qt::black, 1.5);
    int slot = 0;
    for (int i = 0; i < prior.boxes.size(); ++i) {
        const plottt::PriorBox& b = prior.boxes.at(i);
        // The general box (first line) and the points of a drawn history are
        // red, the constraint boxes black.
        pen.setColor((b.negativeTemperatureWidth || (i > 0 && b.box)) ? Qt::black : Qt::red);
        widenTemperature(b.temperature - b.temperatureHalfWidth);
        widenTemperature(b.temperature + b.temperatureHalfWidth);
        if (slot >= kBoxSlots)
            continue; // more boxes than the prior dialog writes: not drawn
        double x[5], y[5];
        b.outline(x, y);
        plot.d_box[slot] = newCurve(&plot, pen);
        plot.d_box[slot]->setSamples(x, y, 5);
        ++slot;
    }
    if (prior.presentBar && slot < kBoxSlots) {
        double x[2], y[2];
        prior.bar(x, y);
        plot.d_box[slot] = newCurve(&plot, pen);
        plot.d_box[slot]->setSamples(x, y, 2);
        widenTemperature(y[0]);
        widenTemperature(y[1]);
    }
    return true;
}

void ZOVEZ_plotTt::Build::setAxes()
{
    double tOld = oldest, tNew = 0.0, Tmin = coolest, Tmax = hottest;
    // Nothing drawn at all: a unit range rather than one of 1e10.
    if (tOld < tNew)
        tOld = 1.0;
    if (Tmin > Tmax) {
        Tmin = 0.0;
        Tmax = 1.0;
    }
    if (MYAUTOPLOT && PlotTimeMax > 0 && PlotTempMax > 0) {
        tOld = PlotTimeMax;
        tNew = PlotTimeMin;
        Tmax = PlotTempMax;
        Tmin = PlotTempMin;
    }
    plot.PyminL = std::min(plot.PyminL, Tmin);
    plot.PyminP = std::min(plot.PyminP, Tmin);
    plot.PymaxL = std::max(plot.PymaxL, Tmax);
    plot.PymaxP = std::max(plot.PymaxP, Tmax);
    plot.PxmaxL = std::min(plot.PxmaxL, tNew);
    plot.PxmaxP = std::min(plot.PxmaxP, tNew);
    plot.PxminL = std::max(plot.PxminL, tOld);
    plot.PxminP = std::max(plot.PxminP, tOld);

    const double tLeft = Plottimescale > 0 ? tOld : tNew;
    const double tRight = Plottimescale > 0 ? tNew : tOld;
    plot.setAxisScale(QwtPlot::xBottom, tLeft, tRight);
    plot.setAxisScale(QwtPlot::xTop, tLeft, tRight);
    const double TBottom = PlotTscale == 1 ? 1.05 * Tmax : 0.95 * Tmin;
    double TTop = PlotTscale == 1 ? 0.95 * Tmin : 1.05 * Tmax;
    // The run name hangs from the top left corner, where a history that
    // starts cold (or hot, with the axis turned) runs along the top edge.
    // Ranges that follow the data therefore gain a band of the name's height
    // above the data's end of the axis, whichever end that is; ranges the
    // user set are kept as set.
    const bool rangesSet = MYAUTOPLOT && PlotTimeMax > 0 && PlotTempMax > 0;
    const int band = plot.d_mrk1 ? predplot::rowsHeight({plot.d_mrk1}) : 0;
    // The least canvas on which the temperature axis shows its title and
    // values whole in the plot's font, with the band of the run name.
    const int leastCanvas = std::max(kLeastDataCanvas + band, predplot::leastCanvasForTitle(kTemperatureTitle));
    plot.canvas()->setMinimumHeight(std::max(plot.canvas()->minimumHeight(), leastCanvas));
    if (plot.d_mrk1 && !rangesSet)
        TTop = predplot::topAboveBand(TBottom, TTop, band, leastCanvas);
    plot.setAxisScale(QwtPlot::yLeft, TBottom, TTop);
    // The run name starts in the upper left corner of the final ranges
    // (placeRunNameInFreeCorner moves it where those put a curve there).
    if (plot.d_mrk1) {
        plot.m_runNameCorner = QPointF(tLeft, TTop);
        plot.d_mrk1->setValue(plot.m_runNameCorner);
    }
}

void ZOVEZ_plotTt::Build::writeAxisFile()
{
    const QwtScaleDiv& time = plot.axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& temp = plot.axisScaleDiv(QwtPlot::yLeft);
    const double timeStep = plottt::majorStep(&plot, QwtPlot::xBottom);
    const double tempStep = plottt::majorStep(&plot, QwtPlot::yLeft);
    plottt::writeAxisFile(MyPath + "/Axis.txt",
                          {{0, time.lowerBound(), time.upperBound(), timeStep},
                           {1, time.lowerBound(), time.upperBound(), timeStep},
                           {2, temp.lowerBound(), temp.upperBound(), tempStep}});
}
