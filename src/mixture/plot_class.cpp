#include "plot_class.h"

#include "results_io.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// One block of the classification: a grain's age and its probability for
// each of the k components.
struct ClassBlock {
    std::vector<double> age;
    std::vector<std::vector<double>> prob; // [component][grain]
};

void readBlock(ResultsFile& in, const QString& endMarker, int k, ClassBlock& block, double& amin, double& amax,
               double& pmin, double& pmax)
{
    block.prob.assign(k, std::vector<double>());
    QStringList f;
    while (in.nextBefore(endMarker, f)) {
        if (!grainFits(in, static_cast<int>(block.age.size()))) {
            in.skipThrough(endMarker);
            return;
        }
        block.age.push_back(fieldNumber(f, 0));
        amin = std::min(amin, block.age.back());
        amax = std::max(amax, block.age.back());
        for (int j = 0; j < k; ++j) {
            block.prob[j].push_back(fieldNumber(f, j + 1));
            pmin = std::min(pmin, block.prob[j].back());
            pmax = std::max(pmax, block.prob[j].back());
        }
    }
}

QwtSymbol* componentSymbol(int j, const QColor& colour)
{
    QwtSymbol::Style style = QwtSymbol::NoSymbol;
    if (j <= 5)
        style = QwtSymbol::Ellipse;
    else if (j <= 13)
        style = QwtSymbol::XCross;
    else if (j <= 20)
        style = QwtSymbol::Diamond;
    else if (j <= 27)
        style = QwtSymbol::Triangle;
    else
        return nullptr;
    return new QwtSymbol(style, QBrush(colour), QPen(colour), QSize(5, 5));
}

} // namespace

Tessalyn_plotClass::Tessalyn_plotClass(QWidget* parent, const QString& filename, int NORM, int Single, int Monitor)
    : QwtPlot(parent)
{
    Q_UNUSED(filename);
    const bool autoReplot = beginPlot(this);
    // The chain of a k that was not monitored holds no classification.
    if (Single > 0 && Monitor != 1) {
        reportMissingInput();
        return;
    }
    ResultsFile in(modelFileName(NORM, Single, Monitor));
    if (!inputOpened(in))
        return;
    QStringList f;
    in.next(f);
    const int k = checkedComponentCount(in, fieldInt(f, 0));
    in.skipThrough("Cluster Observed");
    double amin = 1e30, amax = -1e30, pmin = 1e30, pmax = -1e30;
    ClassBlock observed, inferred;
    readBlock(in, "Cluster Inferred", k, observed, amin, amax, pmin, pmax);
    readBlock(in, "END", k, inferred, amin, amax, pmin, pmax);
    if (amin > amax)
        amin = amax = 0.0;
    if (pmin > pmax)
        pmin = pmax = 0.0;

    // The grains come in the order of their observed ages; each curve runs
    // along the sampled ages instead, from youngest to oldest.
    const int N = static_cast<int>(inferred.age.size());
    std::vector<int> order(N);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return inferred.age[a] < inferred.age[b]; });
    std::vector<double> sortedAge(N);
    for (int g = 0; g < N; ++g)
        sortedAge[g] = inferred.age[order[g]];

    setAxisTitle(QwtPlot::xBottom, "Age (Ma)");
    setAxisTitle(QwtPlot::yLeft, "Classification Probability");
    static const char* colourNames[7] = {"red", "green", "blue", "cyan", "magenta", "yellow", "black"};
    std::vector<double> sortedProb(N);
    for (int j = 0; j < k; ++j) {
        for (int g = 0; g < N; ++g)
            sortedProb[g] = inferred.prob[j][order[g]];
        const QColor colour(colourNames[j % 7]);
        QwtPlotCurve* curve = addCurve(this, QString(), QPen(colour, 1, Qt::SolidLine), sortedAge.data(),
                                       sortedProb.data(), N);
        if (QwtSymbol* symbol = componentSymbol(j, colour))
            curve->setSymbol(symbol);
        d_crv1.push_back(curve);
        for (int g = 0; g < N; ++g)
            std::printf(" erkA %d %d %lf %lf \n", j, g, sortedAge[g], sortedProb[g]);
        const int observedGrains = static_cast<int>(observed.age.size());
        for (int g = 0; g < observedGrains; ++g)
            std::printf(" erkB %d %d %lf %lf \n", j, g, observed.age[g], observed.prob[j][g]);
    }
    std::fflush(stdout);

    const double xr = amax - amin;
    const AxisLine bottom{true, amin - 0.05 * xr, amax + 0.05 * xr};
    const AxisLine left{true, pmin, 1.1 * pmax};
    scaleAxesAndRecord(this, bottom, left);
    d_mrk1 = addLabel(this, modelLabel(NORM, Single), 0.92 * bottom.minimum, 1.1 * left.maximum);
    finishPlot(this, autoReplot);
}
