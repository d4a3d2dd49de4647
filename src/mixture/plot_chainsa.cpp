#include "plot_chainsa.h"

#include "plot_chain.h"
#include "results_io.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

#include <cmath>
#include <vector>

int sampledAgesStart(const QStringList& fields, int N)
{
    int end = fields.size();
    if (end > 0 && fields.at(end - 1).isEmpty())
        --end;
    const int start = end - N;
    const int fewestLeadingFields = 5;
    return (N > 0 && start >= fewestLeadingFields) ? start : -1;
}

Tessalyn_plotChainSA::Tessalyn_plotChainSA(QWidget* parent, const QString& filename, int NORM, int Single, int BURN,
                                           int CHAIN)
    : QwtPlot(parent)
{
    Q_UNUSED(Single);
    Q_UNUSED(filename);
    const bool autoReplot = beginPlot(this);
    ResultsFile in("SampledAges.txt");
    if (!inputOpened(in))
        return;
    QString line;
    int N = 0;
    while (in.next(line) && line != "Rescale")
        ++N;
    QStringList f;
    in.next(f);
    const float lo = static_cast<float>(fieldNumber(f, 1));
    const float hi = static_cast<float>(fieldNumber(f, 2));
    const float range = hi - lo;

    std::vector<double> iteration, mean, upper, lower, k;
    float kmin = 1e10f, kmax = -1e10f, ymin = 1e10f, ymax = -1e10f;
    while (in.nextBefore("END", f)) {
        const int j = fieldInt(f, 0);
        const int start = sampledAgesStart(f, N);
        if (j <= BURN || static_cast<int>(iteration.size()) >= CHAIN || start < 0)
            continue;
        float m = 0.0f, M = 0.0f;
        for (int i = 0; i < N; ++i) {
            const float v = static_cast<float>(fieldNumber(f, start + i)) * range + lo;
            const float d = v - m;
            m += d / static_cast<float>(i + 1);
            M += d * (v - m);
        }
        const double sd = N > 1 ? std::sqrt(static_cast<double>(M) / (N - 1)) : 0.0;
        iteration.push_back(j);
        k.push_back(fieldNumber(f, 1));
        mean.push_back(m);
        upper.push_back(m + sd);
        lower.push_back(m - sd);
        kmin = std::min(kmin, static_cast<float>(k.back()));
        kmax = std::max(kmax, static_cast<float>(k.back()));
        ymin = std::min(ymin, static_cast<float>(lower.back()));
        ymax = std::max(ymax, static_cast<float>(upper.back()));
    }
    const ChainSpan span = chainSpan(iteration);
    if (iteration.empty())
        kmin = kmax = ymin = ymax = 0.0f;

    setTitle("Mean Age Resampling Residuals");
    setChainAxisTitles(this, "Normalised Age Residual");

    const int drawn = span.drawn;
    d_crv1 = addCurve(this, "Age Resampling", QPen(Qt::blue), iteration.data(), mean.data(), drawn);
    d_crv2 = addCurve(this, "No. of Components", QPen(Qt::green), iteration.data(), k.data(), drawn, QwtPlot::yRight);
    d_crv3 = addCurve(this, QString(), QPen(Qt::lightGray), iteration.data(), upper.data(), drawn);
    d_crv4 = addCurve(this, QString(), QPen(Qt::lightGray), iteration.data(), lower.data(), drawn);
    d_mrk1 = addLabel(this, methodName(NORM), span.xmin, 1.05 * ymax);

    scaleAxesAndRecord(this, AxisLine{true, span.xmin, span.xmax}, AxisLine{true, ymin, ymax},
                       AxisLine{true, 0.8f * kmin, 1.2f * kmax});
    finishPlot(this, autoReplot);
}
