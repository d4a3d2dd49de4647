#include "binned_lengths.h"

#include "sheet_random.h"

#include <cmath>

namespace {

struct Spread
{
    double mean = 0.0, sum = 0.0;
    int n = 0;
};

void addSample(Spread &s, double x)
{
    ++s.n;
    const double d = x - s.mean;
    s.mean += d / s.n;
    s.sum += d * (x - s.mean);
}

// The running population variance with single-precision differences.
void addPopulation(Spread &s, double x)
{
    const double d = float(x - s.mean);
    const double t = 1.0 / (s.n + 1);
    s.mean += d * t;
    s.sum = (s.sum + d * d * t) * (1.0 - t);
    ++s.n;
}

} // namespace

BinnedDraw drawBinnedLengths(const int counts[LengthClasses], double targetMean, double targetSD,
                             const BinnedDrawRule &rule, SheetRandom &random)
{
    int total = 0;
    for (int c = 0; c < LengthClasses; ++c)
        total += counts[c] > 0 ? counts[c] : 0;
    BinnedDraw best;
    best.lengths.assign(total, 0.0);
    double bestMean = rule.startMean, bestSD = rule.startSD;
    std::vector<double> draw(total);
    for (int attempt = 0; attempt < rule.limit && total > 0; ++attempt) {
        Spread s;
        int k = 0;
        for (int c = 0; c < LengthClasses; ++c) {
            for (int j = 0; j < counts[c]; ++j) {
                draw[k] = (c + 1) - random.unit();
                rule.populationVariance ? addPopulation(s, draw[k]) : addSample(s, draw[k]);
                ++k;
            }
        }
        const double sd = rule.populationVariance ? std::sqrt(s.sum) : (total > 1 ? std::sqrt(s.sum / (total - 1)) : 0.0);
        const double dMean = std::fabs(s.mean - targetMean), dSD = std::fabs(sd - targetSD);
        ++best.draws;
        if (dMean < bestMean && dSD < bestSD) {
            bestMean = dMean;
            bestSD = dSD;
            best.lengths = draw;
            best.mean = s.mean;
            best.sd = sd;
        }
        if (dMean < 0.01 && dSD < 0.005)
            break;
    }
    return best;
}
