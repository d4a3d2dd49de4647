#include "zovez_plotpred_profile_data.h"

#include "sorting.h"
#include "zovez_plottt_io.h"

#include <algorithm>
#include <cmath>
#include <vector>

using plottt::integer;
using plottt::number;

namespace predplot {

// In double precision: the first value's rounding to single precision, times
// the value itself, once stood in the sum as a deviation, so that three equal
// ages of some 30 Ma had a spread of 0.004 Ma.
void RunningMean::add(double x)
{
    ++count;
    const double d = x - mean;
    mean += d / count;
    squares += d * (x - mean);
}

// A sum of squared deviations is never negative; rounding must not make a
// group of nearly equal values a little negative, whose root would be no number.
static double rootOfSquares(double squares)
{
    return std::sqrt(std::max(0.0, squares));
}

double RunningMean::spread() const
{
    return count > 1 ? rootOfSquares(squares / double(count - 1)) : 0.0;
}

namespace {

constexpr double kNoValue = -100.0;       // a placeholder sample's observed data
constexpr double kLengthCap = 400.0 / 21; // largest length the length axis shows

void widen(double& lo, double& hi, double value)
{
    lo = std::min(lo, value);
    hi = std::max(hi, value);
}

// A sample's weighted means over its composition groups: each group weighs
// with its share of the sample's grains (or lengths).
struct WeightedMean
{
    double sum = 0;
    double mean[3] = {}, spread[3] = {};
    bool any = false;

    void add(double weight, const double (&x)[3], int n)
    {
        any = true;
        sum += weight;
        if (sum == 0)
            sum = 1;
        for (int k = 0; k < n; ++k) {
            const float d = float(x[k] - mean[k]);
            mean[k] += double(d) * weight / sum;
            const float dNew = float(x[k] - mean[k]);
            spread[k] += double(dNew * d) * weight;
        }
    }

    double spreadOf(int k) const { return rootOfSquares(spread[k]); }
};

double share(int part, int total)
{
    return total > 0 ? double(part) / total : 1.0;
}

class Reader
{
public:
    Reader(const ProfileOptions& options, ProfileData& data) : m_options(options), m_data(data) {}

    void read(const predsum::SampleBlock& block, int position)
    {
        m_dummy = m_options.dummy && block.index >= 0 && block.index < 50 && m_options.dummy[block.index];
        m_position = position;
        takeVitrinite(block);
        WeightedMean ages, lengths;
        const bool grouped = block.groups > 0;
        if (grouped)
            m_data.composition = true;
        double elevation = block.elevation;
        int lastAge = -1, lastLength = -1;
        for (int g = 0; g < block.parts.size(); ++g) {
            const predsum::GroupPart& part = block.parts.at(g);
            elevation = part.elevation();
            if (!m_data.vitrinite.isEmpty() && m_vitrinitePending)
                m_data.vitrinite.last().elevation = elevation;
            const double ageTest = part.ageError();
            double lengthTest = std::fabs(part.observedLength());
            if (lengthTest > 20)
                lengthTest = 1;
            if (ageTest > 0) {
                lastAge = m_data.ages.size();
                addAge(part, elevation + 5 * g, grouped);
                const double x[3] = {m_data.ages.last().observed, part.predictedAge(), part.oldestTrack()};
                ages.add(share(part.grains, part.totalGrains), x, 3);
            }
            if (lengthTest >= 2) {
                lastLength = m_data.lengths.size();
                addLength(part, elevation + 5 * g);
                const double x[3] = {m_data.lengths.last().observed, part.predictedLength(), 0};
                lengths.add(share(part.lengths, part.totalLengths), x, 2);
            }
            if (part.sampled.size() == 7) {
                if (ageTest > 0)
                    m_data.ages.last().ignored = part.exclusion();
                if (lengthTest >= 2)
                    m_data.lengths.last().ignored = part.exclusion();
            }
            if (!grouped)
                takeSampled(part, elevation, ageTest, lengthTest);
            repairRanges(elevation);
            takeGrains(part, elevation);
        }
        m_vitrinitePending = false;
        const predsum::GroupPart& last = block.parts.last();
        if (ages.any && lastAge >= 0)
            completeAgeMean(ages, grouped && block.groups > 1, m_data.ages.at(lastAge), last, elevation);
        if (lengths.any && lastLength >= 0)
            completeLengthMean(lengths, grouped && block.groups > 1, last, elevation);
        m_previousElevation = elevation;
        m_data.sampleElevations << elevation;
    }

private:
    void takeVitrinite(const predsum::SampleBlock& block)
    {
        const QStringList& words = block.vitrinite;
        if (words.size() <= 3)
            return;
        VitriniteEntry vr;
        vr.predicted = number(words, 2);
        vr.observed = number(words, 3);
        vr.scale = number(words, 7);
        vr.error = number(words, 4) * vr.scale;
        vr.mean = number(words, 5);
        vr.spread = number(words, 6);
        // The writer's use flag: 1 when the value constrains the history.
        vr.ignored = words.size() >= 10 ? (integer(words, 9) == 1 ? 0 : 1) : 0;
        vr.elevation = block.elevation;
        m_data.vrMax = std::max({m_data.vrMax, vr.observed + 2 * vr.error, vr.predicted, vr.mean + 2 * vr.spread});
        m_data.vrMin = std::min({m_data.vrMin, vr.observed - 2 * vr.error, vr.predicted, vr.mean - 2 * vr.spread});
        if (m_data.vrMin < 0)
            m_data.vrMin = 0;
        m_data.vitrinite << vr;
        m_vitrinitePending = true;
    }

    void addAge(const predsum::GroupPart& part, double elevation, bool grouped)
    {
        FtEntry e;
        e.elevation = elevation;
        e.observed = m_dummy ? kNoValue : part.observedAge();
        e.predicted = part.predictedAge();
        e.error = part.ageError();
        e.oldest = part.oldestTrack();
        e.oldestMean = part.oldestMean;
        e.oldestSpread = part.oldestSpread;
        if (!grouped && part.data.size() > 13) {
            e.kineticObserved = part.observedKinetic();
            e.kineticPredicted = part.predictedKinetic();
            e.kineticError = part.kineticError();
        }
        widen(m_data.xmin, m_data.xmax, elevation);
        widen(m_data.y1min, m_data.y1max, e.predicted);
        if (e.observed > 0 && !m_options.noPlotData)
            widen(m_data.y1min, m_data.y1max, e.observed);
        m_data.closureMax = std::max({m_data.closureMax, e.oldest, e.oldestMean + 2 * e.oldestSpread});
        m_data.ages << e;
    }

    void addLength(const predsum::GroupPart& part, double elevation)
    {
        LengthEntry e;
        e.elevation = elevation;
        e.observed = m_dummy ? kNoValue : std::fabs(part.observedLength());
        e.predicted = part.predictedLength();
        e.error = part.lengthError();
        m_data.projected = part.observedLength() < 0;
        widen(m_data.xmin, m_data.xmax, elevation);
        if (e.observed > 0)
            widen(m_data.y2min, m_data.y2max, e.observed);
        widen(m_data.y2min, m_data.y2max, e.predicted);
        m_data.lengths << e;
    }

    void takeSampled(const predsum::GroupPart& part, double elevation, double ageTest, double lengthTest)
    {
        const QStringList& w = part.sampled;
        if (ageTest > 0 || (m_options.detrital && ageTest >= 0)) {
            m_data.sampledAges << SampledValue{elevation, number(w, 0), number(w, 1), 0};
            if (number(w, 0) > 0 && number(w, 1) > 0 && !m_options.noPlotData) {
                widen(m_data.y1min, m_data.y1max, number(w, 0) - 2 * number(w, 1));
                widen(m_data.y1min, m_data.y1max, number(w, 0) + 2 * number(w, 1));
            }
        }
        if (ageTest > 0) {
            const double value = number(w, 4), error = number(w, 5);
            m_data.sampledKinetics << SampledValue{elevation, value, error, 0};
            widen(m_data.y2min, m_data.y2max, value - 2 * error);
            widen(m_data.y2min, m_data.y2max, value + 2 * error);
            if (value > 0)
                ++m_data.positiveSampledKinetics;
        }
        if (lengthTest >= 2) {
            const double value = number(w, 2), spread = number(w, 3);
            m_data.sampledLengths << SampledValue{m_data.lengths.last().elevation, value, spread, 0};
            if (value > 0 && spread > 0) {
                widen(m_data.y2min, m_data.y2max, value - 2 * spread);
                widen(m_data.y2min, m_data.y2max, value + 2 * spread);
            }
        }
    }

    void repairRanges(double elevation)
    {
        if (m_data.y2min < 0 && m_data.y2max < 0) {
            m_data.y2min = 10;
            m_data.y2max = 20;
        }
        if (m_data.y1min < 0 && m_data.y1max < 0) {
            m_data.y1min = 1e10;
            m_data.y1max = -1e10;
        }
        m_data.y2max = std::min(m_data.y2max, kLengthCap);
        widen(m_data.xmin, m_data.xmax, elevation);
    }

    void completeAgeMean(const WeightedMean& w, bool several, const FtEntry& entry, const predsum::GroupPart& last,
                         double elevation)
    {
        MeanEntry m;
        m.elevation = elevation;
        m.observed = w.mean[0];
        m.predicted = w.mean[1];
        m.oldest = w.mean[2];
        if (several) {
            m.observedSpread = w.spreadOf(0);
            m.predictedSpread = w.spreadOf(1);
            m.oldestSpread = w.spreadOf(2);
        } else {
            m.observedSpread = entry.error;
            m.predictedSpread = 0;
            m.oldestSpread = entry.oldestSpread;
        }
        m.ignored = last.exclusion();
        m_data.ageMeans << m;
    }

    void completeLengthMean(const WeightedMean& w, bool several, const predsum::GroupPart& last, double elevation)
    {
        MeanEntry m;
        m.elevation = elevation;
        m.observed = w.mean[0];
        m.predicted = w.mean[1];
        if (several) {
            m.observedSpread = w.spreadOf(0);
            m.predictedSpread = w.spreadOf(1);
        } else {
            m.observedSpread = last.observedLengthSpread();
            m.predictedSpread = last.predictedLengthSpread();
        }
        m.ignored = last.exclusion();
        m_data.lengthMeans << m;
    }

    // The part's analyses, oldest observed age first (the heap sort of the
    // numerical routines, so that equal ages keep the order they always had),
    // spread upwards from the sample's elevation.
    void takeGrains(const predsum::GroupPart& part, double elevation)
    {
        const int n = part.he.size();
        if (n == 0)
            return;
        std::vector<double> keys(n + 1);
        std::vector<int> order(n + 1);
        for (int a = 0; a < n; ++a) {
            keys[a + 1] = part.he.at(a).observed;
            order[a + 1] = a;
        }
        sort2(n, keys.data(), order.data());
        double spread = m_position == 0 ? std::fabs(0.05 * elevation) : std::fabs(0.5 * (elevation - m_previousElevation));
        if (elevation == 0)
            spread = 1;
        for (int k = 0; k < n; ++k)
            takeGrain(part.he.at(order[k + 1]), elevation, n > 1 ? elevation + double(n - k - 1) / n * spread : elevation);
    }

    void takeGrain(const predsum::HeAnalysis& he, double sampleElevation, double elevation)
    {
        GrainEntry g;
        g.observed = m_dummy ? kNoValue : he.observed;
        g.predicted = he.predicted;
        g.error = he.error;
        g.closure = he.closure;
        g.mineral = he.mineral;
        g.ignored = he.ignored;
        g.sample = m_position;
        g.sampleElevation = sampleElevation;
        g.elevation = m_options.samples == 1 ? 1.05 * elevation : elevation;
        m_data.closureMax = std::max(m_data.closureMax, g.closure);
        widen(m_data.xmin, m_data.xmax, g.elevation);
        double observedSpread = he.sampledObservedSpread;
        if (observedSpread == 0 && !he.eUScaled)
            observedSpread = g.error;
        takeSampledGrain(m_data.sampledGrainObserved, g, he.sampledObserved, observedSpread);
        takeSampledGrain(m_data.sampledGrainPredicted, g, he.sampledPredicted, he.sampledPredictedSpread);
        if (g.observed > 0 && !m_options.noPlotData) {
            widen(m_data.y1min, m_data.y1max, g.observed + 2 * g.error);
            widen(m_data.y1min, m_data.y1max, g.observed - 2 * g.error);
        }
        widen(m_data.y1min, m_data.y1max, g.predicted);
        m_data.grains << g;
    }

    void takeSampledGrain(QVector<SampledValue>& list, const GrainEntry& g, double value, double spread)
    {
        if (!(value > 0 && spread > 0) || m_options.noPlotData)
            return;
        list << SampledValue{g.elevation, value, spread, g.mineral};
        widen(m_data.y1min, m_data.y1max, value - 2 * spread);
        widen(m_data.y1min, m_data.y1max, value + 2 * spread);
    }

    const ProfileOptions& m_options;
    ProfileData& m_data;
    bool m_dummy = false;
    bool m_vitrinitePending = false;
    int m_position = 0;
    double m_previousElevation = 0;
};

} // namespace

ProfileData profileData(const predsum::ModelBlocks& blocks, const ProfileOptions& options)
{
    ProfileData data;
    Reader reader(options, data);
    const int wanted = options.samples - (options.detrital ? 1 : 0);
    const int n = std::min(wanted, int(blocks.samples.size()));
    for (int s = 0; s < n; ++s)
        reader.read(blocks.samples.at(s), s);
    return data;
}

} // namespace predplot
