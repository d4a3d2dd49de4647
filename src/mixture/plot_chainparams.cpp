#include "plot_chainparams.h"

#include "results_io.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <cstdio>
#include <vector>

namespace {

// Keeps a malformed sample count from asking for an absurd allocation.
const long long MaxStoredValues = 20000000;

QColor parameterColour(int i)
{
    static const Qt::GlobalColor colours[7] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow,
                                               Qt::black};
    return QColor(colours[i % 7]);
}

} // namespace

Tessalyn_plotChainParams::Tessalyn_plotChainParams(QWidget* parent, const QString& filename, int NORM, int BURN,
                                                   int Single)
    : QwtPlot(parent)
{
    const bool autoReplot = beginPlot(this);
    ResultsFile in(chainFileName(NORM, Single));
    if (!inputOpened(in))
        return;
    QStringList f;
    in.skipThrough("Summary");
    in.next(f);
    int K = checkedComponentCount(in, fieldInt(f, 0));
    int S = fieldInt(f, 1);
    if (S < 0 || static_cast<long long>(K) * S * 2 > MaxStoredValues) {
        std::printf("%s line %d: unusable component or sample count\n", qPrintable(in.path()), in.lineNumber());
        K = S = 0;
    }
    const bool skew = BURN == 3;
    const int field = BURN == 0 ? 1 : (BURN == 1 ? 2 : (BURN == 2 ? 3 : 4));
    std::vector<double> sample(static_cast<size_t>(S) + 1, 0.0);
    std::vector<std::vector<double>> first(K, std::vector<double>(static_cast<size_t>(S) + 1, 0.0));
    std::vector<std::vector<double>> second(skew ? K : 0, std::vector<double>(static_cast<size_t>(S) + 1, 0.0));
    if (!in.rewind()) {
        reportMissingInput();
        return;
    }
    double vmin = 1e10, vmax = -1e10;
    auto store = [&](std::vector<double>& values, int s, double v) {
        values[s - 1] = v;
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    };
    int s = 0;
    QStringList raw;
    while (in.nextBefore("Summary", raw)) {
        const int c = chainComponentLine(raw, K, f);
        if (c == 0)
            continue;
        if (c == 1) {
            ++s;
            if (s <= S)
                sample[s] = s;
        }
        if (s < 1 || s > S)
            continue;
        store(first[c - 1], s, fieldNumber(f, field));
        if (skew)
            store(second[c - 1], s, fieldNumber(f, field + 1));
    }

    setTitle(filename);
    setAxisTitle(QwtPlot::xBottom, "Sample");
    const char* titles[4] = {"Mean", "Std Deviation", "Proportion", "Skew "};
    setAxisTitle(QwtPlot::yLeft, titles[BURN >= 0 && BURN <= 3 ? BURN : 2]);

    std::vector<double> x(static_cast<size_t>(S) + 1, 0.0);
    for (int j = 1; j <= S; ++j)
        x[j - 1] = j - 1;
    for (int i = 0; i < K; ++i) {
        QPen pen(parameterColour(i), 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        d_crv1[i] = addCurve(this, "Parameter", pen, x.data(), first[i].data(), S);
        if (skew) {
            pen.setStyle(Qt::DashLine);
            d_crv2[i] = addCurve(this, QString(), pen, x.data(), second[i].data(), S);
        }
    }
    if (vmin > vmax)
        vmin = vmax = 0.0;
    d_mrk1 = addLabel(this, methodName(NORM), 0.0, 1.05 * vmax);

    const AxisLine bottom{true, 0.0, S > 0 ? S - 1.0 : 0.0};
    const AxisLine left{true, 0.9 * vmin, 1.1 * vmax};
    scaleAxesAndRecord(this, bottom, left);
    finishPlot(this, autoReplot);
}
