#include "zovez_plotdiff_spectrum.h"

#include "zovez_plotdiff_he43.h"
#include "zovez_plotdiff_items.h"

#include <QIODevice>

#include <algorithm>

using plottt::integer;
using plottt::number;
using plottt::splitLine;
using plottt::word;

namespace plotdiff {
namespace {

void fail(SpectrumChain& c, int line, const QString& what)
{
    if (c.faultLine != 0) return;
    c.faultLine = line;
    c.fault = what;
}

// The file's lines; a line too long to read ends them as a fault there, so
// that the records before it are not taken for the whole chain.
class Lines
{
public:
    Lines(QIODevice* device, SpectrumChain& chain) : m_in(device), m_chain(chain) {}
    bool next(QString& line)
    {
        if (m_in.next(line)) return true;
        if (!m_in.problem().isEmpty()) fail(m_chain, m_in.lineNumber(), m_in.fault());
        return false;
    }
    int number() const { return m_in.lineNumber(); }

private:
    plottt::LineReader m_in;
    SpectrumChain& m_chain;
};

// Reads the observed blocks; returns the first record line in `first`
// (empty when the blocks run to the end of the file or to an empty line).
QString readBlocks(Lines& in, int sample, SpectrumChain& c)
{
    QString line;
    while (in.next(line)) {
        const QStringList words = splitLine(line.trimmed());
        if (word(words, 0) != QLatin1String("Sample")) return line;
        ++c.blocks;
        const int n = integer(words, 2);
        if (words.size() < 3 || n < 0) {
            fail(c, in.number(), "a block header \"Sample <set> <steps>\" was expected");
            return QString();
        }
        const bool mine = !c.found && integer(words, 1) == sample;
        c.found = c.found || mine;
        for (int i = 0; i < n; ++i) {
            if (!in.next(line)) {
                fail(c, in.number() + 1, QString("the file ends within the block of set %1").arg(integer(words, 1)));
                return QString();
            }
            const QStringList f = splitLine(line.trimmed());
            if (f.size() < 4) {
                fail(c, in.number(), "a step line \"fraction age error use ...\" was expected");
                return QString();
            }
            if (mine && i < kMaxSpectrumSteps)
                c.steps.append({number(f, 0), number(f, 1), number(f, 2), static_cast<int>(number(f, 3))});
        }
    }
    return QString();
}

// Calls `use` with the words of every non-empty record line from `first` on.
template <typename Use>
void forEachRecord(Lines& in, QString line, Use use)
{
    for (;;) {
        if (!line.trimmed().isEmpty()) use(splitLine(line.trimmed()), in.number());
        if (!in.next(line)) return;
    }
}

} // namespace

SpectrumChain readSpectrum(QIODevice* device, int sample)
{
    SpectrumChain c;
    Lines in(device, c);
    const QString first = readBlocks(in, sample, c);
    if (c.faultLine != 0 || first.trimmed().isEmpty() || !c.found) return c;
    c.forward = false;

    // The tail size depends on the record count: the records are counted
    // first and summed in a second pass; no record is held in memory.
    forEachRecord(in, first, [&c](const QStringList&, int) { ++c.records; });
    if (c.faultLine != 0) return c;
    c.tail = he43TailSize(c.records, c.blocks);

    if (!device->seek(0)) return c;
    Lines again(device, c);
    SpectrumChain blocksAgain;
    const QString firstAgain = readBlocks(again, sample, blocksAgain);
    const int n = c.steps.size();
    QVector<StepStats> stats(n, StepStats(c.tail));
    // A record: iteration, set, one age per step of the set, the misfit.
    forEachRecord(again, firstAgain, [&](const QStringList& words, int line) {
        if (integer(words, 1) != sample) return;
        if (words.size() < n + 3) {
            fail(c, line, QString("a record of set %1 with %2 step ages and the misfit was expected").arg(sample).arg(n));
            return;
        }
        ++c.kept;
        for (int j = 0; j < n; ++j) stats[j].offer(number(words, j + 2));
    });
    appendStepBounds(stats, c.kept, c.mean, c.lower, c.upper);
    return c;
}

} // namespace plotdiff
