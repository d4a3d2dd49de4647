#include "composition_summary.h"

#include <cmath>

CompositionSummary summariseCompositions(const std::vector<double> &values)
{
    // Welford's running mean and sum of squared deviations: no cancellation
    // when the compositions are large and close together.
    CompositionSummary s;
    double squares = 0.0;
    for (double x : values) {
        ++s.count;
        const double previous = s.mean;
        s.mean += (x - previous) / s.count;
        squares += (x - s.mean) * (x - previous);
    }
    s.sd = s.count > 1 ? std::sqrt(squares / (s.count - 1)) : 0.0;
    return s;
}

int compositionKindOf(const QStringList &fields)
{
    bool ok = false;
    const int code = fields.value(2).toInt(&ok);
    return ok && code >= 0 && code <= 5 ? code : -1;
}

QString compositionKindField(int code)
{
    return code >= 0 && code <= 5 ? QStringLiteral(" ") + QString::number(code) : QString();
}
