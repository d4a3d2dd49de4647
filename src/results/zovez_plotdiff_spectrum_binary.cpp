// The binary form of the spectrum file: per sample with spectra an int32
// set index, an int32 step count and per step three doubles (fraction, age,
// error) and an int32 use flag; then per kept sample and set an int32
// iteration, an int32 set index, one double per step of the set and the
// misfit. Nothing marks where the blocks end, so a header is taken for a
// block only when what follows reads as a spectrum: fractions rising within
// 0 to 1, errors not negative and use flags of -1, 0 or 1. A record's first
// values are ages and its step count is known from its set's block.

#include "zovez_plotdiff_spectrum.h"

#include "zovez_plotdiff_he43.h"
#include "zovez_plotdiff_items.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>

#include <cmath>

namespace plotdiff {
namespace {

constexpr qint64 kStepBytes = 3 * 8 + 4;

// Reads the steps of a block at the current position; false (and the
// position restored) when they do not read as a spectrum.
bool readBlockSteps(QDataStream& in, int n, QVector<SpectrumStep>& steps)
{
    QIODevice* device = in.device();
    const qint64 start = device->pos();
    if (n < 1 || n > kMaxSpectrumSteps || device->size() - start < n * kStepBytes) return false;
    double previous = 0.0;
    for (int i = 0; i < n; ++i) {
        SpectrumStep s;
        qint32 use = 0;
        in >> s.fraction >> s.age >> s.error >> use;
        s.use = use;
        const bool plausible = std::isfinite(s.age) && s.fraction >= previous && s.fraction <= 1.0 + 1e-9 &&
                               s.error >= 0.0 && use >= -1 && use <= 1;
        if (!plausible || in.status() != QDataStream::Ok) {
            device->seek(start);
            in.resetStatus();
            steps.clear();
            return false;
        }
        previous = s.fraction;
        steps.append(s);
    }
    return true;
}

} // namespace

SpectrumChain readBinarySpectrum(QIODevice* device, int sample, bool littleEndian)
{
    SpectrumChain c;
    QDataStream in(device);
    in.setByteOrder(littleEndian ? QDataStream::LittleEndian : QDataStream::BigEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    QHash<int, int> stepsOfSet;
    qint64 recordsStart = device->size();
    while (!in.atEnd()) {
        const qint64 at = device->pos();
        qint32 s = 0, n = 0;
        in >> s >> n;
        QVector<SpectrumStep> steps;
        if (in.status() != QDataStream::Ok || stepsOfSet.contains(s) || !readBlockSteps(in, n, steps)) {
            recordsStart = at;
            break;
        }
        ++c.blocks;
        stepsOfSet.insert(s, n);
        if (s == sample) {
            c.found = true;
            c.steps = steps;
        }
    }
    if (!c.found || recordsStart >= device->size()) return c;
    c.forward = false;

    // Two passes as in the text form: count, then sum with tails of the size
    // the count gives.
    auto pass = [&](bool summing, QVector<StepStats>& stats) {
        device->seek(recordsStart);
        in.resetStatus();
        while (!in.atEnd()) {
            const qint64 at = device->pos();
            qint32 iteration = 0, s = 0;
            in >> iteration >> s;
            if (!stepsOfSet.contains(s) || in.status() != QDataStream::Ok) {
                c.faultLine = int(at) + 1;
                c.fault = QString("byte %1: a record of a set with spectra was expected").arg(at);
                return;
            }
            QVector<double> ages(stepsOfSet.value(s) + 1);
            for (double& v : ages) in >> v;
            if (in.status() != QDataStream::Ok) {
                c.faultLine = int(at) + 1;
                c.fault = QString("byte %1: the file ends within a record").arg(at);
                return;
            }
            if (!summing) {
                ++c.records;
            } else if (s == sample) {
                ++c.kept;
                for (int j = 0; j < stats.size(); ++j) stats[j].offer(ages[j]);
            }
        }
    };
    QVector<StepStats> none;
    pass(false, none);
    if (c.faultLine != 0) return c;
    c.tail = he43TailSize(c.records, c.blocks);
    QVector<StepStats> stats(c.steps.size(), StepStats(c.tail));
    pass(true, stats);
    appendStepBounds(stats, c.kept, c.mean, c.lower, c.upper);
    return c;
}

} // namespace plotdiff
