#include "zovez_plotdiff_he43.h"

#include "zovez_plotdiff_items.h"
#include "zovez_plottt_io.h"

#include <QIODevice>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace plotdiff {
namespace {

// Lines the fit writes into a block while it recomputes a heating step; they
// belong to no step and are not counted by the block header.
bool isFitNote(const QStringList& words)
{
    const QString first = plottt::word(words, 0);
    return first == QLatin1String("Problem") || first == QLatin1String("Repeat");
}

// Next line of the file that is not a fit note; false at the end of the file.
bool nextDataLine(QTextStream& in, QString& line, QStringList& words)
{
    while (!in.atEnd()) {
        line = in.readLine();
        words = plottt::splitLine(line);
        if (!isFitNote(words)) return true;
    }
    return false;
}

using plotdiff::StepStats;

// Reads the set-up blocks; returns the first record line in `first` (empty
// when the blocks run to the end of the file or to an empty line).
QString readBlocks(QTextStream& in, int sample, He43Chain& chain)
{
    QString line;
    QStringList words;
    while (nextDataLine(in, line, words)) {
        if (plottt::word(words, 0) != QLatin1String("Sample")) return line;
        ++chain.blocks;
        const int s = plottt::integer(words, 1);
        const int n = std::max(0, plottt::integer(words, 2));
        const bool mine = !chain.found && s == sample;
        chain.found = chain.found || mine;
        for (int i = 0; i < n && nextDataLine(in, line, words); ++i)
            if (mine && i < kMaxHe43Steps) chain.use.append(plottt::integer(words, 0));
    }
    return QString();
}

void addRecord(const QStringList& words, QVector<StepStats>& stats)
{
    for (int j = 0; j < stats.size(); ++j) {
        stats[j].offer(plottt::number(words, j + 3));
    }
}

} // namespace

int he43TailSize(int records, int blocks)
{
    if (blocks <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor(0.025 * records / blocks)));
}

// Calls `use` with the words of every non-empty record line from `first` on.
template <typename Use>
void forEachRecord(QTextStream& in, QString line, Use use)
{
    for (;;) {
        if (!line.trimmed().isEmpty()) use(plottt::splitLine(line.trimmed()));
        if (in.atEnd()) return;
        line = in.readLine();
    }
}

He43Chain readHe43Chain(QIODevice* device, int sample)
{
    He43Chain chain;
    QTextStream in(device);
    const QString first = readBlocks(in, sample, chain);
    if (first.trimmed().isEmpty() || !chain.found) return chain;
    chain.forward = false;

    // The tail size depends on the record count, so the records are counted
    // first and summed in a second pass; no record is held in memory.
    forEachRecord(in, first, [&chain](const QStringList&) { ++chain.records; });
    chain.tail = he43TailSize(chain.records, chain.blocks);

    if (!device->seek(0)) return chain;
    QTextStream again(device);
    He43Chain blocksAgain;
    const QString firstAgain = readBlocks(again, sample, blocksAgain);
    QVector<StepStats> stats(chain.use.size(), StepStats(chain.tail));
    // A record line holds iteration, sample and the n + 1 values; the text
    // form carries no step count, so missing values read as 0.
    forEachRecord(again, firstAgain, [&](const QStringList& words) {
        if (plottt::integer(words, 1) != sample) return;
        ++chain.kept;
        addRecord(words, stats);
    });
    appendStepBounds(stats, chain.kept, chain.mean, chain.lower, chain.upper);
    return chain;
}

} // namespace plotdiff
