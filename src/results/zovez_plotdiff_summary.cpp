#include "zovez_plotdiff_summary.h"

#include "zovez_plotdiff_text.h"

#include <algorithm>

using plottt::integer;
using plottt::word;

namespace plotdiff {
namespace {

// The sample line that carries the model's log-likelihoods; the headings
// "Sample ID = <s> Elevation ..." of the expected and mode blocks are shorter.
bool isFullSampleLine(const QStringList& words, int sample)
{
    return word(words, 0) == QLatin1String("Sample") && words.size() > 9 && integer(words, 2) == sample;
}

bool findFullSampleLine(RecordFile& in, int sample, QStringList& words)
{
    while (in.lines().nextWords(words))
        if (isFullSampleLine(words, sample)) return true;
    in.failAtEnd(QString("no line \"Sample ID %1 ...\" of the sample").arg(sample));
    return false;
}

// The corrected age loses as many characters as its first "." has before it.
QString cutByPoint(const QString& text)
{
    const int k = text.indexOf('.');
    return k > 0 ? text.left(text.size() - k) : text;
}

QStringList cutFields(const QStringList& words, int count)
{
    QStringList cut;
    for (int i = 0; i < count; ++i) cut << cutNumber(word(words, i));
    return cut;
}

} // namespace

QStringList fissionTrackLines(const QStringList& data, const QStringList& stats, TrackLines rule)
{
    const QStringList f = cutFields(data, 13), s = cutFields(stats, 6);
    QString length = word(data, 5);
    const double observedLength = length.toDouble();
    length = cutNumber(length.remove('-'));
    const bool spectrum = rule == TrackLines::WhenPredicted;
    QStringList lines;
    if (f[9] != QLatin1String("-1.00"))
        lines << "FTA O:" + f[2] + " P:" + f[1] + " SP: " + s[0] + "+" + s[1] + " Oldest track:" + f[9];
    // An observed mean length of -1 is a sample without lengths.
    const bool haveLengths = f[5] != QLatin1String("-1.00");
    if (haveLengths && (!spectrum || f[4].toDouble() > 0.0))
        lines << (observedLength < 0.0 ? "MTL Op : " : "MTL O: ") + length + " P: " + f[4] + " SP: " + s[2] + "+" +
                     s[3];
    if (haveLengths && (!spectrum || (s[5] != QLatin1String("0.000") && f[12].toDouble() > 0.0)))
        lines << "Kin O:" + f[11] + " P:" + f[12] + " S: " + s[4] + "+" + s[5];
    return lines;
}

QString heliumLine(const QStringList& a, const QStringList& stats)
{
    const QString observed = cutNumber(word(a, 10)), predicted = cutNumber(word(a, 6));
    const QString closure = " tc: " + cutNumber(word(a, 19));
    const QStringList s = cutFields(stats, 4);
    const QString head = "HeO: " + observed + " P:" + predicted;
    if (s[1] != QLatin1String("0.000"))
        return head + " SO: " + s[0] + "+" + s[1] + " SP: " + s[2] + "+" + s[3] + closure;
    if (s[3] != QLatin1String("0.000")) return head + " SP: " + s[2] + "+" + s[3] + closure;
    const bool full = a.size() > 20;
    const QString eu = full ? word(a, 23) : QString();
    const QString corrected = full ? cutByPoint(word(a, 29)) : observed;
    return head + " FtC: " + corrected + " eU: " + eu + " Req = " + cutNumber(word(a, 2)) + closure;
}

bool findModelSample(RecordFile& in, int single, int sample, QStringList& words)
{
    if (!in.findLine(sectionHeading(single))) return false;
    if (!findFullSampleLine(in, sample, words)) return false;
    if (single < 100) return true;
    return in.findLine(QStringLiteral("MODE")) && findFullSampleLine(in, sample, words);
}

bool readSampleLabels(RecordFile& in, const QString& stopWord, int maxAnalyses, SampleLabels& labels)
{
    QStringList words, stats, count;
    if (!in.findFirstWord(QStringLiteral("Oldest"), words)) return false;
    if (!in.nextWords(words, "the fission-track line") || !in.nextWords(stats, "the fission-track statistics") ||
        !in.nextWords(count, "the line \"He = ...\""))
        return false;
    labels.elevation = cutNumber(word(words, 0));
    labels.lines = fissionTrackLines(words, stats, TrackLines::WhenPredicted);
    const int analyses = std::min(integer(count, 2), maxAnalyses);
    int found = 0;
    while (in.lines().nextWords(words)) {
        const QString first = word(words, 0);
        if (first == stopWord) return true;
        if (first != QLatin1String("HeR") || found >= analyses) continue;
        if (!in.nextWords(stats, "the statistics line of a He analysis")) return false;
        labels.lines << heliumLine(words, stats);
        ++found;
    }
    in.failAtEnd(QString("no line \"%1\" after the sample's data").arg(stopWord));
    return false;
}

} // namespace plotdiff
