#include "zovez_plotpred_summary.h"
#include "text_file_bytes.h"

#include "zovez_plottt_io.h"

#include <QFile>

using plottt::integer;
using plottt::number;
using plottt::word;

namespace predsum {

Model modelOf(int single)
{
    if (single == -1)
        return Model::MaxLikelihood;
    if (single == 0)
        return Model::MaxPosterior;
    return single >= 100 ? Model::Mode : Model::Expected;
}

QString sectionHeading(Model model)
{
    switch (model) {
    case Model::MaxLikelihood: return "Max Like";
    case Model::MaxPosterior: return "Max Post";
    default: return "EXPECTED";
    }
}

QString titleWord(int single)
{
    if (single == -1)
        return "Max. Likelihood";
    if (single == 0)
        return "Max Posterior";
    return single >= 99 ? "Mode" : "Expected";
}

double GroupPart::elevation() const { return number(data, 0); }
double GroupPart::predictedAge() const { return number(data, 1); }
double GroupPart::observedAge() const { return number(data, 2); }
double GroupPart::ageError() const { return number(data, 3); }
double GroupPart::predictedLength() const { return number(data, 4); }
double GroupPart::observedLength() const { return number(data, 5); }
double GroupPart::lengthError() const { return number(data, 6); }
double GroupPart::predictedLengthSpread() const { return number(data, 7); }
double GroupPart::observedLengthSpread() const { return number(data, 8); }
double GroupPart::oldestTrack() const { return number(data, 9); }
double GroupPart::observedKinetic() const { return number(data, 11); }
double GroupPart::predictedKinetic() const { return number(data, 12); }
double GroupPart::kineticError() const { return number(data, 13); }
int GroupPart::exclusion() const { return sampled.size() == 7 ? integer(sampled, 6) : 0; }

double ModelBlocks::shownLikelihood() const
{
    if (forward && hasForwardLikelihood)
        return forwardLikelihood;
    if (model == Model::Expected || model == Model::Mode)
        return samples.isEmpty() ? 0.0 : samples.last().modelLikelihoodSum;
    return likelihood;
}

const SampleBlock* ModelBlocks::sample(int index) const
{
    for (const SampleBlock& block : samples)
        if (block.index == index)
            return &block;
    return nullptr;
}

QString ReadError::message() const
{
    return line > 0 ? QString("%1, line %2: %3").arg(file).arg(line).arg(what) : QString("%1: %2").arg(file, what);
}

QString shortened(const QString& word, int extra)
{
    const int point = word.indexOf(QLatin1Char('.'));
    QString text = word;
    text.chop(point + extra);
    return text;
}

namespace {

constexpr int kDataWords = 14;
constexpr int kMaxGroups = 20;   // composition bins of a sample
constexpr int kMaxAnalyses = 30; // He analyses of a sample
constexpr int kMaxPoints = 100000;

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

int leadingNumbers(const QStringList& words)
{
    int n = 0;
    while (n < words.size() && isNumber(words.at(n)))
        ++n;
    return n;
}

// Lines that end a model's block: the next block, the closing likelihood
// lines and the headings of the summary's later sections.
bool endsBlock(const QStringList& words, const QString& line)
{
    static const QStringList headings = {"Max Like", "Max Post", "EXPECTED", "MODE", "MODEEND",
                                         "Offset average", "HISTOGRAM", "CHAIN END"};
    if (headings.contains(line))
        return true;
    const QString first = word(words, 0);
    if (first == "Sample" && word(words, 1) == "ID")
        return true;
    return first == "ActualLIKE" || (first == "Like" && word(words, 1) == "for") || first == "Monitoring";
}

bool isBlockHeader(const QStringList& words)
{
    return word(words, 0) == "Sample" && word(words, 1) == "ID" && word(words, 2) != "=";
}

// A line reader with one line of look-ahead, that names the line it stands on.
class Cursor
{
public:
    Cursor(QIODevice* device, const QString& file) : m_in(device), m_file(file) {}

    bool next(QString& line)
    {
        if (m_pushed) {
            m_pushed = false;
            line = m_line;
            return true;
        }
        if (!m_in.next(m_line))
            return false;
        line = m_line;
        return true;
    }
    bool nextWords(QStringList& words)
    {
        QString line;
        if (!next(line))
            return false;
        words = plottt::splitLine(line);
        return true;
    }
    void pushBack() { m_pushed = true; }
    // The line of the line returned last (which a push-back returns again).
    int line() const { return m_in.lineNumber(); }

    bool failAt(ReadError* error, const QString& what, int atLine) const
    {
        error->file = m_file;
        error->line = atLine;
        error->what = what;
        return false;
    }
    bool failHere(ReadError* error, const QString& what) const { return failAt(error, what, line()); }
    bool failAtEnd(ReadError* error, const QString& expected) const
    {
        if (stoppedShort())
            return failAtStop(error);
        return failAt(error, "the file ends where " + expected + " was expected", m_in.lineNumber() + 1);
    }
    // A line too long to read ended the reading before the file's end.
    bool stoppedShort() const { return !m_in.problem().isEmpty(); }
    bool failAtStop(ReadError* error) const { return failAt(error, m_in.fault(), m_in.lineNumber()); }

private:
    plottt::LineReader m_in;
    QString m_file;
    QString m_line;
    bool m_pushed = false;
};

bool readLineOf(Cursor& in, QStringList& words, const QString& what, ReadError* error)
{
    return in.nextWords(words) || in.failAtEnd(error, what);
}

// The stratigraphic flag, its box and the path of the block (not kept).
bool skipPath(Cursor& in, ReadError* error)
{
    QStringList words;
    if (!readLineOf(in, words, "the stratigraphic flag", error))
        return false;
    if (leadingNumbers(words) != 1)
        return in.failHere(error, "the stratigraphic flag (0 or 1) was expected");
    if (integer(words, 0) == 1 && !readLineOf(in, words, "the stratigraphic box", error))
        return false;
    if (!readLineOf(in, words, "the number of history points", error))
        return false;
    const int last = integer(words, 0);
    if (leadingNumbers(words) != 1 || last < -1 || last > kMaxPoints)
        return in.failHere(error, "the index of the history's last point was expected");
    for (int k = 0; k <= last; ++k)
        if (!readLineOf(in, words, "a history point", error))
            return false;
    return true;
}

bool readDataLines(Cursor& in, GroupPart* part, ReadError* error)
{
    if (!readLineOf(in, part->data, "the fission-track data line", error))
        return false;
    if (leadingNumbers(part->data) < kDataWords)
        return in.failHere(error, QString("the fission-track data line of %1 numbers was expected").arg(kDataWords));
    if (!readLineOf(in, part->sampled, "the sampled fission-track line", error))
        return false;
    if (leadingNumbers(part->sampled) < 6)
        return in.failHere(error, "the sampled fission-track line of 7 values was expected");
    return true;
}

// Words after the first occurrence of `key` (a key of two words joins them
// with a blank); empty when the line has no such key.
QString valueAfter(const QStringList& words, const QStringList& key, int offset = 1)
{
    for (int i = 0; i + key.size() <= words.size(); ++i) {
        bool match = true;
        for (int k = 0; k < key.size() && match; ++k)
            match = words.at(i + k) == key.at(k);
        if (match)
            return word(words, i + key.size() - 1 + offset);
    }
    return QString();
}

bool parseAnalysis(const QStringList& words, HeAnalysis* he)
{
    he->words = words;
    he->radius = valueAfter(words, {"HeR", "="}).toDouble();
    he->predicted = valueAfter(words, {"Pred", "Age", "="}).toDouble();
    he->observed = valueAfter(words, {"Obs", "Age", "="}).toDouble();
    const double error = valueAfter(words, {"Error", "="}).toDouble();
    const double scaling = valueAfter(words, {"Error", "Scaling", "="}).toDouble();
    const bool errorScaled = !valueAfter(words, {"Error", "Scaling", "="}).isEmpty();
    he->eUScaled = !valueAfter(words, {"eU", "Scaling", "="}).isEmpty();
    he->error = errorScaled ? error * scaling : error;
    const QString closure = valueAfter(words, {"HeClosureTime"});
    he->closure = closure.toDouble();
    he->mineral = valueAfter(words, {"HeClosureTime"}, 2).toInt();
    he->eU = valueAfter(words, {"eU", "="});
    he->corrected = valueAfter(words, {"CorrAge", "="});
    return !closure.isEmpty() && isNumber(closure);
}

// The lines that the writer puts before an analysis line: running-age
// notes of the grain model, and the previous analysis' profile tables.
bool skipToAnalysisLine(Cursor& in, QStringList& words, ReadError* error)
{
    while (readLineOf(in, words, "a He analysis line", error)) {
        const QString first = word(words, 0);
        if (first == "HeR")
            return true;
        if (words.join(' ').contains("RunningAge"))
            continue;
        return in.failHere(error, "a He analysis line (\"HeR = ...\") was expected");
    }
    return false;
}

// The age profile and the He profile tables that follow an analysis of a
// sample without composition groups.
bool skipProfileTables(Cursor& in, ReadError* error)
{
    QStringList words;
    while (in.nextWords(words)) {
        const QString first = word(words, 0);
        int rows = 0;
        if (first == "AGEPROFILE") {
            if (!readLineOf(in, words, "the age profile's size", error))
                return false;
            rows = integer(words, 0);
        } else if (first == "HeProfile") {
            rows = integer(words, 1) + 1; // its column line and its rows
        } else {
            in.pushBack();
            return true;
        }
        if (rows < 0 || rows > kMaxPoints)
            return in.failHere(error, "a profile table of a reasonable size was expected");
        for (int r = 0; r < rows; ++r)
            if (!readLineOf(in, words, "a profile row", error))
                return false;
    }
    return true;
}

bool readHelium(Cursor& in, GroupPart* part, ReadError* error)
{
    QStringList words;
    if (!readLineOf(in, words, "the He line", error))
        return false;
    if (word(words, 0) != "He")
        return in.failHere(error, "the He line (\"He = <analyses> <misfit>\") was expected");
    const int n = integer(words, 2);
    if (n < 0 || n > kMaxAnalyses)
        return in.failHere(error, QString("%1 He analyses, at most %2").arg(n).arg(kMaxAnalyses));
    for (int a = 0; a < n; ++a) {
        if (!skipToAnalysisLine(in, words, error))
            return false;
        HeAnalysis he;
        he.line = in.line();
        if (!parseAnalysis(words, &he))
            return in.failHere(error, "the He analysis line has no closure time and mineral");
        if (!readLineOf(in, he.sampledWords, "the sampled He line", error))
            return false;
        if (leadingNumbers(he.sampledWords) < 4)
            return in.failHere(error, "the sampled He line of 5 values was expected");
        he.sampledObserved = number(he.sampledWords, 0);
        he.sampledObservedSpread = number(he.sampledWords, 1);
        he.sampledPredicted = number(he.sampledWords, 2);
        he.sampledPredictedSpread = number(he.sampledWords, 3);
        he.ignored = he.sampledWords.size() == 5 ? integer(he.sampledWords, 4) : 0;
        part->he << he;
        if (!skipProfileTables(in, error))
            return false;
    }
    return true;
}

// Passes over a block of single-grain predictions ("Pred He " and one line
// per analysis) that some summaries hold before the length table.
void skipSingleGrainPredictions(Cursor& in, int analyses)
{
    QStringList words;
    if (!in.nextWords(words))
        return;
    if (!(words.join(' ').trimmed().isEmpty()) ) {
        in.pushBack();
        return;
    }
    if (!in.nextWords(words))
        return;
    if (word(words, 0) != "Pred" || word(words, 1) != "He") {
        in.pushBack();
        return;
    }
    for (int a = 0; a < analyses && in.nextWords(words); ++a) {
    }
}

bool readLengthTable(Cursor& in, LengthTable* table, ReadError* error)
{
    QStringList words;
    for (int b = 0; b < kHistogramBins; ++b) {
        if (!readLineOf(in, words, "a track-length histogram line", error))
            return false;
        if (leadingNumbers(words) < 3)
            return in.failHere(error, "a track-length histogram line (bin, centre, count) was expected");
        table->bin[b] = number(words, 0);
        table->count[b] = number(words, 2);
    }
    for (int k = 0; k < 2; ++k)
        if (!readLineOf(in, words, "the empty line after the histogram", error))
            return false;
    for (int b = 0; b < kDistributionBins; ++b) {
        if (!readLineOf(in, words, "a predicted length-distribution line", error))
            return false;
        if (leadingNumbers(words) < 5)
            return in.failHere(error, "a predicted length-distribution line of 5 numbers was expected");
        table->length[b] = number(words, 1);
        table->predicted[b] = number(words, 2);
        table->lower[b] = number(words, 3);
        table->upper[b] = number(words, 4);
    }
    table->present = true;
    return true;
}

bool readGroupPart(Cursor& in, const QStringList& oldestWords, GroupPart* part, ReadError* error)
{
    part->line = in.line();
    part->oldestMean = number(oldestWords, 6);
    part->oldestSpread = number(oldestWords, 7);
    if (!readDataLines(in, part, error) || !readHelium(in, part, error))
        return false;
    skipSingleGrainPredictions(in, part->he.size());
    return readLengthTable(in, &part->table, error);
}

void takeComposition(const QStringList& words, GroupPart* part)
{
    part->composition = true;
    if (words.size() > 7) {
        part->grains = integer(words, 7);
        part->totalGrains = integer(words, 8);
        part->lengths = integer(words, 10);
        part->totalLengths = integer(words, 11);
    }
}

bool readBlockBody(Cursor& in, SampleBlock* block, ReadError* error)
{
    QStringList words;
    GroupPart pending;
    while (in.nextWords(words)) {
        const QString line = words.join(' ');
        if (endsBlock(words, line)) {
            in.pushBack();
            break;
        }
        const QString first = word(words, 0);
        if (first == "MultiComp") {
            const int groups = integer(words, 2);
            if (groups < 1 || groups > kMaxGroups)
                return in.failHere(error, QString("%1 composition groups, at most %2").arg(groups).arg(kMaxGroups));
            block->groups = groups;
            pending = GroupPart();
            takeComposition(words, &pending);
        } else if (first == "VR" && block->parts.isEmpty()) {
            block->vitrinite = words;
        } else if (first == "Oldest") {
            GroupPart part = pending;
            pending = GroupPart();
            if (!readGroupPart(in, words, &part, error))
                return false;
            block->parts << part;
        } else if (first == "MultiTotal") {
            block->hasTotals = true;
            if (!readDataLines(in, &block->totals, error) || !readLengthTable(in, &block->totals.table, error))
                return false;
        }
    }
    if (block->parts.isEmpty())
        return in.failAt(error, "the sample's block has no oldest-track line (\"Oldest trk = ...\")", block->line);
    if (block->groups > 0 && block->parts.size() != block->groups)
        return in.failAt(error,
                       QString("the sample's block announces %1 composition groups and holds %2")
                           .arg(block->groups)
                           .arg(block->parts.size()),
                       block->line);
    return true;
}

bool readBlock(Cursor& in, const QStringList& header, SampleBlock* block, ReadError* error)
{
    block->line = in.line();
    block->index = integer(header, 2);
    block->elevation = number(header, 4);
    block->sampleLikelihood = number(header, 11);
    if (block->index < 0 || block->index >= 50 || header.size() < 12)
        return in.failHere(error, "a sample header \"Sample ID <set> Elevation ... LL = ...\" was expected");
    return skipPath(in, error) && readBlockBody(in, block, error);
}

bool skipToLine(Cursor& in, const QString& text)
{
    QString line;
    while (in.next(line))
        if (line == text)
            return true;
    return false;
}

// The blocks of the maximum-likelihood or maximum-posterior model: one per
// sample up to the next section; a forward calculation ends them with its
// "ActualLIKE" line.
bool readBestModel(Cursor& in, ModelBlocks* out, ReadError* error)
{
    QStringList words;
    if (!readLineOf(in, words, "the model line \"LL = ... Posterior ...\"", error))
        return false;
    if (word(words, 0) != "LL")
        return in.failHere(error, "the model line \"LL = <log-likelihood> Posterior <log-posterior>\" was expected");
    out->likelihood = number(words, 2);
    out->posterior = number(words, 4);
    out->forward = out->model == Model::MaxLikelihood && out->likelihood > 999 && out->posterior > 999;
    while (in.nextWords(words)) {
        if (isBlockHeader(words)) {
            SampleBlock block;
            if (!readBlock(in, words, &block, error))
                return false;
            out->samples << block;
            continue;
        }
        if (word(words, 0) == "ActualLIKE") {
            out->hasForwardLikelihood = true;
            out->forwardLikelihood = number(words, 2);
        }
        const QString line = words.join(' ');
        if (line == "Max Post" || line == "EXPECTED" || line == "Offset average")
            break;
    }
    return true;
}

// The next block of a model of the expected section (after "MODE" for the
// mode model) and its "Like for" line; false at the end of the section.
bool readExpectedBlock(Cursor& in, Model model, SampleBlock* block, ReadError* error, bool* found)
{
    *found = false;
    QStringList words;
    bool inMode = false;
    while (in.nextWords(words)) {
        const QString line = words.join(' ');
        if (line == "Offset average" || line == "HISTOGRAM")
            return true;
        if (line == "MODE" || line == "MODEEND")
            inMode = line == "MODE";
        if (!isBlockHeader(words) || inMode != (model == Model::Mode))
            continue;
        if (!readBlock(in, words, block, error))
            return false;
        if (!readLineOf(in, words, "the model's likelihood line \"Like for ...\"", error))
            return false;
        if (!(word(words, 0) == "Like" && word(words, 1) == "for"))
            return in.failHere(error, "the model's likelihood line \"Like for ... = <ll> <sum>\" was expected");
        block->hasModelLikelihood = true;
        block->modelLikelihood = number(words, 4);
        block->modelLikelihoodSum = number(words, 5);
        *found = true;
        return true;
    }
    return true;
}

bool readExpectedModel(Cursor& in, ModelBlocks* out, ReadError* error)
{
    for (;;) {
        SampleBlock block;
        bool found = false;
        if (!readExpectedBlock(in, out->model, &block, error, &found))
            return false;
        if (!found)
            return true;
        out->samples << block;
    }
}

} // namespace

bool readModel(const QString& path, Model model, ModelBlocks* out, ReadError* error)
{
    *out = ModelBlocks();
    out->model = model;
    error->file = path;
    error->line = 0;
    QFile file(path);
    if (!file.exists()) {
        error->what = "the run summary does not exist: no run has written it here yet";
        return false;
    }
    QString why;
    if (!openRunOutputForReading(&file, &why)) {
        error->what = "the run summary cannot be read: " + why;
        return false;
    }
    Cursor in(&file, path);
    const QString heading = sectionHeading(model);
    if (!skipToLine(in, heading))
        return in.failAtEnd(error, QString("the section \"%1\" of the model").arg(heading));
    out->headingLine = in.line();
    const bool read = model == Model::Expected || model == Model::Mode ? readExpectedModel(in, out, error)
                                                                         : readBestModel(in, out, error);
    if (read && in.stoppedShort())
        return in.failAtStop(error);
    if (read && out->samples.isEmpty())
        return in.failAt(error, QString("the section \"%1\" holds no sample's predictions").arg(heading),
                       out->headingLine);
    return read;
}

} // namespace predsum
