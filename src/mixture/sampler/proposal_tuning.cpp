#include "proposal_tuning.h"

#include <cmath>
#include <cstdio>

namespace {
const int kBatch = 50;
const double kTarget = 0.3;
} // namespace

void tuner_attach(ProposalTuner* t, double* scale, double lowest, double highest)
{
    *t = ProposalTuner();
    if (!(*scale > 0.0))
        return;
    t->scale = scale;
    t->lowest = lowest;
    t->highest = highest;
}

void tuner_record(ProposalTuner* t, bool accepted)
{
    if (!t->scale)
        return;
    t->tried++;
    t->accepted += accepted ? 1 : 0;
    if (t->tried < kBatch)
        return;
    t->batches++;
    // Steps of 1/sqrt(batch) settle the scale without freezing it too early;
    // capped so one unlucky batch cannot throw it far.
    const double step = std::fmin(0.5, 1.0 / std::sqrt(static_cast<double>(t->batches)));
    const double rate = static_cast<double>(t->accepted) / t->tried;
    double s = *t->scale * std::exp(rate > kTarget ? step : -step);
    if (s < t->lowest)
        s = t->lowest;
    if (s > t->highest)
        s = t->highest;
    *t->scale = s;
    t->tried = t->accepted = 0;
}

const char* acceptance_text(double accepted, double tried, char* buf, int len)
{
    if (!(tried > 0.0))
        std::snprintf(buf, len, "not sampled");
    else
        std::snprintf(buf, len, "%lf", accepted / tried);
    return buf;
}
