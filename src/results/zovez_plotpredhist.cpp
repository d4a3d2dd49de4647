#include "zovez_plotpredhist.h"

#include "zovez_plotdiff_text.h"
#include "zovez_plotpred_summary.h"

#include "shell_globals.h"
#include "zovez_p_shell.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <algorithm>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

using plottt::number;
using plottt::word;
using predsum::shortened;

namespace {

// The canvas the length panel keeps at least, whatever its rows.
constexpr int kLeastCanvasHeight = 200;
const char* const kCountTitle = "No. of tracks (m)";

// The length tables of the sample: the histogram (bins 1 to 20 and a 21st
// point repeating the 20th) and the predicted distribution in tracks per
// 1-um bin (ten times the writer's per-0.1-um values); with composition
// groups, the groups with lengths added together.
struct Lengths
{
    double k1[21] = {}, pk1[21] = {};
    double k[200] = {}, pk[200] = {}, pkl[200] = {}, pku[200] = {};
    double xmin = 1e10, xmax = -1e10, ymin = 1e10, ymax = -1e10, ymax1 = -1e10, ymaxp = -1e10;
};

Lengths lengthsOf(const predsum::SampleBlock& block)
{
    Lengths l;
    const bool grouped = block.groups > 0;
    for (const predsum::GroupPart& part : block.parts) {
        if (!part.table.present || (grouped && number(part.data, 5) < 1 && number(part.data, 5) > -1))
            continue;
        for (int i = 0; i < predsum::kHistogramBins; ++i) {
            l.k1[i] = part.table.bin[i];
            l.pk1[i] = grouped ? l.pk1[i] + part.table.count[i] : part.table.count[i];
            l.ymax1 = std::max(l.ymax1, l.pk1[i]);
        }
        l.k1[20] = l.k1[19];
        l.pk1[20] = l.pk1[19];
        l.xmin = 0;
        l.xmax = l.k1[20];
        l.ymin = 0;
        for (int b = 0; b < predsum::kDistributionBins; ++b) {
            l.k[b] = part.table.length[b];
            l.pk[b] = grouped ? l.pk[b] + 10 * part.table.predicted[b] : 10 * part.table.predicted[b];
            l.pkl[b] = 10 * part.table.lower[b];
            l.pku[b] = 10 * part.table.upper[b];
            l.ymax = std::max(l.ymax, l.pk[b]);
            l.ymaxp = std::max({l.ymaxp, l.pk[b], l.pku[b]});
        }
    }
    return l;
}

QString sampledPair(const QStringList& words, int first)
{
    return shortened(word(words, first)) + "+" + shortened(word(words, first + 1));
}

QString modelSuffix(int single)
{
    if (single == -1)
        return " : Max. Like";
    if (single == 0)
        return " : Max Post";
    return single >= 99 ? " : Mode" : " : Expected";
}

QString analysisRow(const predsum::HeAnalysis& he, bool noPlotData)
{
    const QString observed = shortened(QString::number(he.observed, 'f', 6));
    const QString predicted = shortened(QString::number(he.predicted, 'f', 6));
    const QString closure = " tc: " + shortened(QString::number(he.closure, 'f', 6));
    const QString grain = " FtC: " + shortened(he.corrected, 1) + " eU: " + he.eU + " Req = " +
                          shortened(QString::number(he.radius, 'f', 6));
    if (noPlotData)
        return "HeP :" + predicted + grain + closure;
    const QString head = "HeO: " + observed + " P:" + predicted;
    const QStringList& s = he.sampledWords;
    if (shortened(word(s, 1)) != "0.000")
        return head + " SO: " + sampledPair(s, 0) + " SP: " + sampledPair(s, 2) + closure;
    if (shortened(word(s, 3)) != "0.000")
        return head + " SP: " + sampledPair(s, 2) + closure;
    return head + grain + closure;
}

} // namespace

QStringList ZOVEZ_plotPredHist::rowTexts(const predsum::SampleBlock& block, bool noPlotData)
{
    QStringList rows;
    const bool grouped = block.groups > 0;
    const QVector<predsum::GroupPart>& parts = block.parts;
    const double projected = number(parts.last().data, 5);
    const bool kinetic = shortened(word(parts.first().sampled, 4)) != "0.000";
    for (const predsum::GroupPart& p : parts) {
        const QString observed = shortened(word(p.data, 2)), predicted = shortened(word(p.data, 1));
        const bool hasAge = number(p.data, 2) >= 0;
        if (grouped && !hasAge)
            continue;
        // A sample without fission-track data (helium or vitrinite only) has
        // neither an observed nor a predicted age: no row of zeros.
        if (!(number(p.data, 2) > 0) && !(number(p.data, 1) > 0))
            continue;
        QString row = noPlotData ? "FTA P:" + predicted : "FTA O:" + observed + " P:" + predicted;
        if (!grouped)
            row += " SP: " + sampledPair(p.sampled, 0);
        if (hasAge)
            row += " Oldest track:" + shortened(word(p.data, 9));
        rows << row;
    }
    for (const predsum::GroupPart& p : parts) {
        if (!(std::fabs(number(p.data, 5)) > 0))
            continue;
        const QString observed = shortened(QString(word(p.data, 5)).remove(QLatin1Char('-')));
        const QString predicted = shortened(word(p.data, 4));
        QString row;
        if (projected >= 0)
            row = noPlotData ? "MTL P: " + predicted : "MTL O: " + observed + " P: " + predicted;
        else
            row = noPlotData ? "MTL Pp: " + predicted : "MTL Op : " + observed + " P: " + predicted;
        if (!grouped)
            row += " SP: " + sampledPair(p.sampled, 2);
        rows << row;
    }
    if (kinetic)
        for (const predsum::GroupPart& p : parts) {
            if (!(std::fabs(number(p.data, 5)) > 0))
                continue;
            const QString final = shortened(word(p.data, 12));
            const QString sampled = " S: " + sampledPair(p.sampled, 4);
            rows << (noPlotData ? "Kin P:" + final + sampled
                                : "Kin O:" + shortened(word(p.data, 11)) + " P:" + final + sampled);
        }
    const QStringList& vr = block.vitrinite;
    if (!vr.isEmpty()) {
        const bool observedValue = vr.size() > 3 && number(vr, 3) != 0;
        QString row = "VR";
        if (observedValue && !noPlotData)
            row += " O: " + word(vr, 3) + " " + word(vr, 4);
        row += " P: " + word(vr, 2);
        if (observedValue)
            row += " SP: " + word(vr, 5) + " " + word(vr, 6);
        rows << row;
    }
    int shown = 0;
    for (const predsum::GroupPart& p : parts)
        for (const predsum::HeAnalysis& he : p.he)
            if (shown++ < kShownAnalyses)
                rows << analysisRow(he, noPlotData);
    return rows;
}

ZOVEZ_plotPredHist::ZOVEZ_plotPredHist(QWidget* parent, QString filename, int Single, int Sample) : QwtPlot(parent)
{
    const bool doReplot = autoReplot();
    setAutoReplot(false);
    filename.remove(QLatin1Char(':'));
    predsum::ModelBlocks blocks;
    predsum::ReadError error;
    const QString summary = MyPath + "/CorvaneSummary.txt";
    bool read = predsum::readModel(summary, predsum::modelOf(Single), &blocks, &error);
    const predsum::SampleBlock* block = read ? blocks.sample(Sample) : nullptr;
    if (read && !block) {
        error = {summary, blocks.headingLine,
                 QString("the section \"%1\" holds no predictions of sample %2")
                     .arg(predsum::sectionHeading(blocks.model))
                     .arg(Sample)};
        read = false;
    }
    if (!read) {
        predplot::leaveEmpty(this, parent, filename + modelSuffix(Single), error.message(), doReplot);
        return;
    }
    setCanvasBackground(QBrush(Qt::white));
    Lengths l = lengthsOf(*block);
    const bool noPlotData = NoPlotData != 0;
    const QwtText left = plottt::titled(kCountTitle), bottom = plottt::titled("MTL microns");

    const bool lengths = l.ymax != l.ymin;
    if (lengths) {
        d_crv1 = m_keeper.keep(new QwtPlotCurve("Observed"));
        d_crv1->setPen(QPen(QBrush(Qt::blue), 1));
        // Bin b (1 to 20) counts the tracks from b - 1 to b um: each
        // count is drawn from the previous bin number to its own.
        d_crv1->setStyle(QwtPlotCurve::Steps);
        d_crv1->setSamples(l.k1, l.pk1, 21);
        if (!noPlotData)
            d_crv1->attach(this);
        for (int i = 0; i <= 20; ++i) {
            d_crv4[i] = m_keeper.keep(predplot::bar(i, 0, i, l.pk1[i], QPen(Qt::blue), nullptr, QwtPlot::xBottom,
                                                    QwtPlot::yLeft));
            if (!noPlotData)
                d_crv4[i]->attach(this);
        }
        // A sample without observed lengths shows the distribution as predicted.
        const double scale = l.ymax1 > 0 ? l.ymax1 / l.ymax : 1.0;
        for (int b = 0; b < 200; ++b) {
            l.pk[b] *= scale;
            l.pkl[b] *= scale;
            l.pku[b] *= scale;
        }
        l.ymaxp *= scale;
        const struct
        {
            int entry;
            const double* y;
            Qt::GlobalColor colour;
            const char* title;
        } distribution[3] = {{1, l.pku, Qt::lightGray, ""}, {2, l.pkl, Qt::lightGray, ""}, {0, l.pk, Qt::red, "Predicted"}};
        for (const auto& d : distribution) {
            d_crv3[d.entry] = m_keeper.keep(new QwtPlotCurve(d.title));
            d_crv3[d.entry]->setPen(QPen(QBrush(d.colour), 1));
            d_crv3[d.entry]->setSamples(l.k, d.y, 200);
            d_crv3[d.entry]->attach(this);
        }
        d_crv4[21] = m_keeper.keep(predplot::bar(l.xmin, 0, l.xmax, 0, QPen(Qt::black), nullptr, QwtPlot::xBottom,
                                                 QwtPlot::yLeft));
        if (noPlotData)
            d_crv4[21]->attach(this);
    }
    // A sample without lengths: a frame of 20 um and 20 tracks for the rows.
    if (l.xmin > l.xmax) {
        l.xmin = 0;
        l.xmax = 20;
    }
    if (l.ymin > l.ymax || l.ymax == l.ymin) {
        l.ymin = std::min(l.ymin, 0.0);
        l.ymax = l.ymin + 20;
    }
    if (l.ymaxp <= 0)
        l.ymaxp = l.ymax;

    const bool expected = Single > 0;
    const QString likelihood = plotdiff::cutLikelihood(
        QString::number(expected ? block->modelLikelihood : block->sampleLikelihood, 'f', 6));
    QFont rowFont(MyFontName, 10, QFont::Bold);
    auto textMarker = [&](QwtPlot* plot, const QString& text, double y) {
        return m_keeper.keep(
            predplot::textLabel(plot, text, rowFont, Qt::black, Qt::AlignRight | Qt::AlignBottom, 0.01, y));
    };
    d_mrk3 = textMarker(noPlotData ? nullptr : this, "LL= " + likelihood, l.ymaxp);
    const QStringList rows = rowTexts(*block, noPlotData);
    for (const QString& row : rows)
        d_mrk2 << textMarker(this, row, 0);
    // The rows hang from the top left, the likelihood first, in a band of
    // their own above the histogram and the distribution, sized for the least
    // canvas, which keeps at least three fifths of its height for the data
    // and shows the count axis's title whole in the plot's font.
    QVector<QwtPlotMarker*> shownRows = d_mrk2;
    if (!noPlotData)
        shownRows.prepend(d_mrk3);
    const int band = predplot::rowsHeight(shownRows);
    const int leastCanvas =
        std::max({kLeastCanvasHeight, band * 5 / 2, predplot::leastCanvasForTitle(kCountTitle)});
    canvas()->setMinimumHeight(leastCanvas);
    const double top = predplot::topAboveBand(l.ymin, 1.05 * l.ymaxp, band, leastCanvas);
    predplot::hangRows(shownRows, 0.01, l.ymin, top, leastCanvas);

    setAxisScale(QwtPlot::yLeft, l.ymin, top);
    setAxisScale(QwtPlot::xBottom, l.xmin, l.xmax);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
        setAxisFont(axis, plottt::plotFont());
    // Without lengths the track-length axes would frame an empty histogram:
    // the panel is then its rows alone.
    enableAxis(QwtPlot::yLeft, lengths);
    enableAxis(QwtPlot::xBottom, lengths);
    if (lengths) {
        setAxisTitle(QwtPlot::yLeft, left);
        setAxisTitle(QwtPlot::xBottom, bottom);
    }
    setTitle(plottt::titled(filename + " " + shortened(word(block->parts.first().data, 0)) + "m" + modelSuffix(Single)));
    setAutoReplot(doReplot);
    replot();
    setAutoReplot(true);
    plottt::writeAxisFile(MyPath + "/Axis.txt",
                          {{0, l.xmin, l.xmax, plottt::majorStep(this, QwtPlot::xBottom)},
                           {2, l.ymin, top, plottt::majorStep(this, QwtPlot::yLeft)}});
}
