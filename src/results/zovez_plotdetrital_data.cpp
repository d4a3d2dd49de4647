#include "zovez_plotdetrital_data.h"

#include <algorithm>

using plotdiff::RecordFile;
using plottt::integer;
using plottt::number;
using plottt::word;

namespace plotdetrital {
namespace {

bool readObserved(RecordFile& in, const QString& title, QVector<double>& values)
{
    QString line;
    QStringList words;
    if (!in.findLine(title) || !in.nextWords(words, "the grain count of \"" + title + "\"")) return false;
    const int count = integer(words, 0);
    if (count < 0 || (count == 0 && words.value(0).trimmed() != QLatin1String("0"))) {
        in.fail("a grain count was expected");
        return false;
    }
    if (!in.next(line, "the column header of \"" + title + "\"")) return false;
    for (int i = 0; i < count; ++i) {
        if (!in.next(line, "the last grain of \"" + title + "\"")) return false;
        values << number(line.split('\t'), 0);
    }
    return true;
}

// A table "<name>\t<rows>\t<grains>", its header and its rows (one more
// than announced for the lengths).
bool readTable(RecordFile& in, const QString& name, int column, int limit, int extraRow, bool withObserved,
               Distribution& t)
{
    QString line;
    if (!in.next(line, "the table \"" + name + "\"")) return false;
    QStringList f = line.split('\t');
    if (word(f, 0) != name) {
        in.fail("the table \"" + name + "\" was expected");
        return false;
    }
    t.rows = std::clamp(integer(f, 1), 0, limit);
    const int rows = integer(f, 1) + extraRow;
    if (!in.next(line, "the column header of \"" + name + "\"")) return false;
    for (int i = 0; i < rows; ++i) {
        if (!in.next(line, "the last row of \"" + name + "\"")) return false;
        f = line.split('\t');
        if (f.size() < 10) {
            in.fail("a row of 10 columns was expected");
            return false;
        }
        if (i >= t.rows + extraRow) continue;
        t.x << number(f, 0);
        t.model << number(f, column);
        t.mean << number(f, 3);
        t.upper << number(f, 5);
        t.lower << number(f, 6);
        t.observed << (withObserved ? number(f, 9) : 0.0);
    }
    return true;
}

} // namespace

int distributionColumn(int single)
{
    if (single == -1) return 1;
    if (single == 0) return 2;
    return single > 99 ? 8 : 7;
}

QString titleWord(int single)
{
    if (single == -1) return QStringLiteral("Max Like");
    if (single == 0) return QStringLiteral("Max Post");
    return single > 0 ? QStringLiteral("Average") : QString();
}

bool readDetritalRecords(RecordFile& in, int single, DetritalRecords& d)
{
    if (!readObserved(in, QStringLiteral("Observed AFT ages"), d.aftAges) ||
        !readObserved(in, QStringLiteral("Observed AFT Lengths"), d.lengths) ||
        !readObserved(in, QStringLiteral("Observed AHe ages"), d.aheAges) ||
        !readObserved(in, QStringLiteral("Observed ZHe ages"), d.zheAges))
        return false;
    // The four likelihood lines: maximum likelihood, maximum posterior,
    // expected and mode model, each "... Detrital = <detrital> <overall>".
    QString line;
    if (!in.findContaining(QStringLiteral("Max Like Detrital"), line)) return false;
    QStringList words = plottt::splitLine(line);
    const int wanted = single < 0 ? 0 : single == 0 ? 1 : single < 100 ? 2 : 3;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !in.nextWords(words, "the four likelihood lines")) return false;
        if (i == wanted) {
            d.likelihood = number(words, 4);
            d.likelihoodTotal = number(words, 5);
        }
    }
    const int column = distributionColumn(single);
    return readTable(in, QStringLiteral("FTA"), column, 201, 0, true, d.aft) &&
           readTable(in, QStringLiteral("FTL"), column, 200, 1, false, d.length) &&
           readTable(in, QStringLiteral("AHe"), column, 201, 0, true, d.ahe) &&
           readTable(in, QStringLiteral("ZHe"), column, 201, 0, true, d.zhe);
}

bool readHypsometryRecords(RecordFile& in, int single, HypsometryRecords& h)
{
    const bool mode = single >= 99;
    const int weightColumn = single == -1 ? 2 : single == 0 ? 3 : mode ? 9 : 10;
    const int cdfColumn = single == -1 ? 2 : single == 0 ? 3 : mode ? 8 : 9;
    QString line;
    if (!in.findContaining(QStringLiteral("Elevation\t"), line)) return false;
    while (in.next(line, "the end of the weights table") && !line.trimmed().isEmpty()) {
        const QStringList f = line.split('\t');
        if (f.size() < 11) {
            in.fail("a weights row of 11 columns was expected");
            return false;
        }
        if (h.elevation.size() >= 51) continue;
        h.elevation << number(f, 0);
        h.inputW << number(f, 1);
        h.modelW << number(f, weightColumn);
        h.lowerW << number(f, 6);
        h.centralW << number(f, 7);
        h.upperW << number(f, 8);
    }
    if (in.failed()) return false;
    if (h.elevation.isEmpty()) {
        in.fail("the weights table has no rows");
        return false;
    }
    if (!in.findContaining(QStringLiteral("Elevation\t"), line)) return false;
    // A complete distribution has one row more than the weights; a shorter
    // table is rebuilt from the weights by the plot.
    QString shortLine;
    for (int i = 0; i <= h.elevation.size(); ++i) {
        if (!in.next(line, "the end of the distribution table")) return false;
        const QStringList f = line.split('\t');
        if (f.size() <= 7) {
            shortLine = line;
            break;
        }
        h.elevationP << number(f, 0);
        h.input << number(f, 1);
        h.model << number(f, std::min(cdfColumn, int(f.size()) - 1));
        h.lower << number(f, 5);
        h.central << number(f, 6);
        h.upper << number(f, 7);
    }
    const QString key = single == -1 ? "MaxLikeSamp" : single == 0 ? "MaxPostSamp" : mode ? "ModeSamp" : "ExpSamp";
    QStringList words = plottt::splitLine(shortLine);
    if (word(words, 0) != key && !in.findFirstWord(key, words)) return false;
    if (words.size() == 3) {
        h.likelihood = number(words, 1);
        h.likelihoodNoDetrital = number(words, 2);
    }
    return true;
}

} // namespace plotdetrital
