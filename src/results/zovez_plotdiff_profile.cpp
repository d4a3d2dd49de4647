#include "zovez_plotdiff_profile.h"

#include "zovez_plotdiff_items.h"
#include "zovez_plotdiff_summary.h"
#include "zovez_plotdiff_text.h"
#include "zovez_plotpred_items.h"

#include "shell_globals.h"

#include <QBrush>
#include <QFile>
#include <QVector>
#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include <algorithm>

using plotdiff::RecordFile;
using plottt::integer;
using plottt::number;
using plottt::word;

namespace {

// The canvas the plot keeps at least.
constexpr int kLeastCanvasHeight = 240;

struct GrainProfile {
    QString likelihood, predictedAge, closureTime;
    bool zoned = false;
    QVector<double> radius, age, error, measured;         // observed points
    QVector<double> r, he, uPlacement, predicted, eu;     // radial nodes

    // The points carry the measured concentration, normalised to its
    // largest value, when every one of them has it.
    bool hasMeasured() const { return !radius.isEmpty() && measured.size() == radius.size(); }
};

// A table row split at tabs, each field cut as the summary's six-decimal
// numbers are shown.
QStringList cutRow(const QString& line)
{
    QStringList fields = line.split('\t');
    for (QString& f : fields) f = plotdiff::cutNumber(f.trimmed());
    return fields;
}

QString wordAfter(const QStringList& words, const QString& key)
{
    const int at = words.indexOf(key);
    return at < 0 ? QString() : word(words, at + 1);
}

bool readObserved(RecordFile& in, int count, GrainProfile& g)
{
    QString line;
    for (int k = 0; k < count; ++k) {
        if (!in.next(line, "the last measured point of the profile")) return false;
        const QStringList f = cutRow(line);
        if (f.size() < 4) {
            in.fail("a measured point \"radius<tab>predicted<tab>age<tab>error ...\" was expected");
            return false;
        }
        if (k >= ZOVEZ_plotProfile::kMaxObserved) continue;
        g.radius << number(f, 0);
        g.age << number(f, 2);
        g.error << number(f, 3);
        if (f.size() > 4) g.measured << number(f, 4);
    }
    return true;
}

bool readNodes(RecordFile& in, GrainProfile& g)
{
    QStringList words;
    QString line;
    if (!in.nextWords(words, "the line \"HeProfile <nodes>\"")) return false;
    if (word(words, 0) != QLatin1String("HeProfile")) {
        in.fail("the line \"HeProfile <nodes>\" was expected");
        return false;
    }
    const int nodes = integer(words, 1);
    if (!in.next(line, "the column header of the radial nodes")) return false;
    for (int k = 0; k < nodes; ++k) {
        if (!in.next(line, "the last radial node")) return false;
        const QStringList f = cutRow(line);
        if (f.size() < (g.zoned ? 10 : 6)) {
            in.fail(QString("a radial node of %1 columns was expected").arg(g.zoned ? 10 : 6));
            return false;
        }
        if (k >= ZOVEZ_plotProfile::kMaxNodes) continue;
        g.r << number(f, 0);
        g.he << number(f, 1);
        g.uPlacement << number(f, 2);
        g.predicted << number(f, 5);
        g.eu << (g.zoned ? number(f, 9) : 0.0);
    }
    return true;
}

bool readGrainProfile(RecordFile& in, int single, int sample, GrainProfile& g)
{
    QStringList words;
    if (!plotdiff::findModelSample(in, single, sample, words)) return false;
    g.likelihood = word(words, 11);
    if (!in.findFirstWord(QStringLiteral("HeR"), words)) return false;
    g.predictedAge = plotdiff::cutNumber(word(words, 6));
    g.closureTime = plotdiff::cutNumber(wordAfter(words, QStringLiteral("HeClosureTime")));
    if (!in.findFirstWord(QStringLiteral("AGEPROFILE"), words)) return false;
    if (!in.nextWords(words, "the counts line of the profile")) return false;
    const int count = integer(words, 0);
    g.zoned = integer(words, 1) != 0;
    if (!readObserved(in, count, g) || !readNodes(in, g)) return false;
    if (single <= 0) return true;
    // The expected and the mode model give their likelihood on the line
    // "Like for expected = ..." or "Like for mode = ...".
    while (in.lines().nextWords(words))
        if (word(words, 1) == QLatin1String("for")) {
            g.likelihood = word(words, 4);
            return true;
        }
    in.failAtEnd("no line \"Like for ...\" after the profile");
    return false;
}

// Ranges over the drawn nodes (all but the last one, which marks the rim)
// and, for the maxima, the rim too.
struct Ranges {
    double xmax = 0.0, ymin = 1.0e10, ymax = -1.0e10, ymin1 = 1.0e10, ymax1 = -1.0e10;
};

Ranges rangesOf(GrainProfile& g)
{
    Ranges r;
    const int n = g.r.size();
    double eumin = 1.0e10, eumax = -1.0e10;
    for (int k = 0; k < n; ++k) {
        const bool drawn = k < n - 1;
        r.ymax = std::max(r.ymax, g.predicted[k]);
        r.ymax1 = std::max({r.ymax1, g.he[k], g.uPlacement[k]});
        r.ymin1 = std::min(r.ymin1, g.uPlacement[k]);
        eumax = std::max(eumax, g.eu[k]);
        if (drawn) {
            r.ymin = std::min(r.ymin, g.predicted[k]);
            r.ymin1 = std::min(r.ymin1, g.he[k]);
            eumin = std::min(eumin, g.eu[k]);
        }
    }
    if (g.zoned && eumax > 0.0) {
        for (double& v : g.eu) v /= eumax;
        for (double v : g.eu) eumin = std::min(eumin, v);
        r.ymax1 = std::max(r.ymax1, 1.0);
        r.ymin1 = std::min(r.ymin1, eumin);
    }
    for (int k = 0; k < g.age.size(); ++k) {
        r.ymin = std::min(r.ymin, g.age[k] - g.error[k]);
        r.ymax = std::max(r.ymax, g.age[k] + g.error[k]);
    }
    if (g.hasMeasured())
        for (double u : g.measured) {
            r.ymin1 = std::min(r.ymin1, u);
            r.ymax1 = std::max(r.ymax1, u);
        }
    r.xmax = n > 0 ? g.r.last() : 1.0;
    if (r.ymax < r.ymin) r = Ranges{r.xmax, 0.0, 1.0, 0.0, 1.0};
    if (r.ymax1 < r.ymin1) {
        r.ymin1 = 0.0;
        r.ymax1 = 1.0;
    }
    return r;
}

QVector<double> drawn(const QVector<double>& v)
{
    return v.mid(0, std::max(0, int(v.size()) - 1));
}

} // namespace

ZOVEZ_plotProfile::ZOVEZ_plotProfile(QWidget* parent, QString filename, int Single, int Sample) : QwtPlot(parent)
{
    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    filename.remove(':');
    const QString title = filename + " Profile" + plotdiff::titleSuffix(Single, 99);

    GrainProfile g;
    if (!plotdiff::readRunOutput(this, parent, title, MyPath + "/CorvaneSummary.txt",
                                 [&g, Single, Sample](RecordFile& in) { return readGrainProfile(in, Single, Sample, g); }))
        return;
    const Ranges r = rangesOf(g);

    setCanvasBackground(QBrush(Qt::white));
    insertLegend(new QwtLegend(), QwtPlot::BottomLegend);
    enableAxis(QwtPlot::yRight);
    setAxisTitle(QwtPlot::yLeft, plottt::titled("Age (Ma)"));
    setAxisTitle(QwtPlot::xBottom, plottt::titled("Radius (microns)"));
    setAxisTitle(QwtPlot::yRight, plottt::titled("Norm. Conc."));

    d_crv1 = new QwtPlotCurve("Observed");
    d_crv1->setStyle(QwtPlotCurve::NoCurve);
    d_crv1->setPen(QPen(Qt::blue));
    d_crv1->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::blue), QPen(Qt::black), QSize(6, 6)));
    d_crv1->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    d_crv1->setSamples(g.radius, g.age);
    d_crv1->attach(this);
    for (int k = 0; k < g.radius.size(); ++k) {
        d_crv4[k] = plotdiff::newCurve(this, QString(), Qt::darkBlue, 0, false);
        d_crv4[k]->setSamples(QVector<double>{g.radius[k], g.radius[k]},
                              QVector<double>{g.age[k] - g.error[k], g.age[k] + g.error[k]});
    }
    d_crv3[0] = plotdiff::newCurve(this, "Predicted", Qt::cyan, 1.5, true);
    d_crv3[0]->setSamples(drawn(g.r), drawn(g.predicted));
    auto concentration = [this](const QString& name, const QColor& colour, double width, const QVector<double>& x,
                                const QVector<double>& y, Qt::PenStyle style = Qt::SolidLine) {
        QwtPlotCurve* curve = plotdiff::newCurve(this, name, colour, width, true, style);
        curve->setYAxis(QwtPlot::yRight);
        curve->setSamples(x, y);
        return curve;
    };
    const QVector<double> nodes = drawn(g.r);
    d_crv2[0] = concentration("He conc", Qt::green, 1.5, nodes, drawn(g.he));
    if (g.zoned) {
        d_crv2[1] = concentration("Alpha Redist.", Qt::magenta, 1.0, nodes, drawn(g.uPlacement));
        d_crv2[2] = concentration("eU", Qt::red, 1.5, nodes, drawn(g.eu));
    } else {
        d_crv2[1] = concentration("U conc", Qt::red, 1.5, nodes, drawn(g.uPlacement));
    }
    // The concentration measured at the points, beside the placement the
    // model made of it.
    if (g.hasMeasured()) {
        d_crvMeasured = concentration("Measured conc", Qt::black, 1.0, g.radius, g.measured, Qt::DashLine);
        d_crvMeasured->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(Qt::white), QPen(Qt::black), QSize(7, 7)));
        d_crvMeasured->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);
    }

    const QString label = "LL= " + plotdiff::cutLikelihood(g.likelihood) + " : Pred. Age=" + g.predictedAge +
                          "Ma tc = " + g.closureTime + " Ma";
    d_mrk3 = plotdiff::textMarker(this, label, 0.01, 1.05 * r.ymax);
    // The label hangs from the top left in a band of its own above the ages
    // and the concentrations, sized for the least canvas the plot keeps.
    const int band = predplot::rowsHeight({d_mrk3});
    const int leastCanvas = std::max(kLeastCanvasHeight, band * 5 / 2);
    canvas()->setMinimumHeight(leastCanvas);
    const double top = predplot::topAboveBand(r.ymin, 1.05 * r.ymax, band, leastCanvas);
    const double top1 = predplot::topAboveBand(r.ymin1, 1.05 * r.ymax1, band, leastCanvas);
    predplot::hangRows({d_mrk3}, 0.01, r.ymin, top, leastCanvas);

    setAxisScale(QwtPlot::yLeft, r.ymin, top);
    setAxisScale(QwtPlot::xBottom, 0.0, r.xmax);
    setAxisScale(QwtPlot::yRight, r.ymin1, top1);
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) setAxisFont(axis, plottt::plotFont());
    setTitle(plottt::titled(title));
    plotdiff::finishReplot(this, savedAutoReplot);

    plottt::writeAxisFile(MyPath + "/Axis.txt",
                          {{0, 0.0, r.xmax, plottt::majorStep(this, QwtPlot::xBottom)},
                           {2, r.ymin, top, plottt::majorStep(this, QwtPlot::yLeft)},
                           {3, r.ymin1, top1, plottt::majorStep(this, QwtPlot::yRight)}});
}
