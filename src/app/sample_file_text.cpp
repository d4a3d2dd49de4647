#include "sample_file_text.h"

#include <QString>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "run_state.h" // the reader's capacities

namespace sample_text {

namespace {

bool isBinaryByte(unsigned char c)
{
    if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return false;
    return c < 0x20 || c == 0x7f;
}

// The codec that takes the line back without loss: UTF-8 when the line is
// UTF-8, else Latin-1, which maps every byte to one character and back.
QTextCodec *codecFor(const QByteArray &line)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    utf8->toUnicode(line.constData(), line.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? utf8 : QTextCodec::codecForName("ISO-8859-1");
}

QByteArray commasToPoints(QByteArray line)
{
    return line.replace(',', '.');
}

// Lines of a normalised file, read in order; reading past the end gives
// empty lines.
class LineReader
{
public:
    explicit LineReader(const QList<QByteArray> &lines) : lines(lines) {}
    bool atEnd() const { return pos >= lines.size(); }
    QByteArray next()
    {
        last = atEnd() ? QByteArray() : lines[pos++];
        return last;
    }
    bool lastWasEmpty() const { return last.isEmpty(); }
    QByteArray nextNormalised() { return normaliseLine(next()); }
    QByteArray nextWithPoints() { return commasToPoints(next()); }
    void skip(int n)
    {
        for (int i = 0; i < n && !atEnd(); ++i) next();
    }

private:
    const QList<QByteArray> &lines;
    int pos = 0;
    QByteArray last;
};

// Fields of a normalised line, split at single blanks as the sheets split
// them (an empty line is one empty field).
QList<QByteArray> fieldsOf(const QByteArray &line)
{
    return line.split(' ');
}

QByteArray field(const QList<QByteArray> &fields, int i)
{
    return i < fields.size() ? fields[i] : QByteArray();
}

int intOf(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok) return v;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) && std::fabs(d) < 2e9 ? static_cast<int>(d) : 0;
}

// The integer at the start of a line.
int leadingInt(const QByteArray &line)
{
    return intOf(field(fieldsOf(line.simplified()), 0));
}

// Numbers as a text stream writes them by default: six significant digits.
QByteArray numberText(double v)
{
    return QByteArray::number(v, 'g', 6);
}

// A number as the file wrote it, so that a review saves back the file's own
// digits; a text that is no number is written as the value read from it.
QByteArray keptText(const QByteArray &text, double value)
{
    bool ok = false;
    const double read = text.toDouble(&ok);
    return ok && std::isfinite(read) && !text.startsWith('+') ? text : numberText(value);
}

// Count loops stop at the capacity of what they fill.
int capped(int count, int capacity)
{
    return std::clamp(count, 0, capacity);
}

void appendLine(QByteArray &file, const QByteArray &line)
{
    file += line;
    file += '\n';
}

// The kinetic line of the count and the length sheet. With composition bins
// the value carries a "-" in front and the uncertainty exactly one leading
// "-": the sheets read the negative uncertainty as the mark of bins.
// The kind (the kinetic code) follows as a third field, so that the sheets
// and the sample settings keep the sample's kind.
struct Kinetics
{
    double value = 0, uncertainty = 0;
    QByteArray valueText, uncertaintyText; // as the file wrote them
    bool bins = false;
    int code = 0;
};

QByteArray sheetKineticLine(const Kinetics &k)
{
    const QByteArray kind = ' ' + QByteArray::number(k.code);
    const QByteArray value = keptText(k.valueText, k.value);
    const QByteArray err = keptText(k.uncertaintyText, k.uncertainty);
    if (!k.bins) return value + ' ' + err + kind;
    return '-' + value + ' ' + (k.uncertainty < 0 ? err : '-' + err) + kind;
}

// Published D0 (m2/s) and Ea (J/mol) of the damage models 1 to 3.
void applyDamageModelKinetics(int code, float &d0, float &ea)
{
    switch (code) {
    case 1: d0 = 2.0e-7f; ea = 109200.0f; break;
    case 2: d0 = 6.0714e-5f; ea = 122300.0f; break;
    case 3: d0 = 19.3189f; ea = 165000.0f; break;
    default: break;
    }
}

bool isMineralLineWidth(int m)
{
    return m == 3 || m == 6 || m == 7;
}

class Splitter
{
public:
    explicit Splitter(const QList<QByteArray> &lines) : in(lines) {}
    SplitSample run();

private:
    void toAllFiles(const QByteArray &line);
    void readHeader();
    void readKineticLine();
    void readLengthFlags();
    void readSummaryAndRows();
    void readHeliumBlock(int count);
    void readAnalysis();
    void readMineralLine(const QList<QByteArray> &f);
    void readVitriniteBlock(int count);

    LineReader in;
    SplitSample s;
    int nt = 0, nl = 0, nc = 0;
    Kinetics kin;
    QList<QByteArray> binLines;
};

void Splitter::toAllFiles(const QByteArray &line)
{
    for (QByteArray *file : {&s.counts, &s.lengths, &s.helium, &s.zonedHelium, &s.vitrinite})
        appendLine(*file, line);
}

void Splitter::readHeader()
{
    toAllFiles(in.next());
    const QByteArray place = in.next();
    toAllFiles(place);
    const QList<QByteArray> xyz = fieldsOf(place.simplified());
    s.x = field(xyz, 0).toFloat();
    s.y = field(xyz, 1).toFloat();
    s.elevation = field(xyz, 2).toFloat();

    const QList<QByteArray> f = fieldsOf(in.nextNormalised());
    nt = intOf(field(f, 0));
    nl = intOf(field(f, 1));
    nc = intOf(field(f, 2));
    QList<QByteArray> countLine{QByteArray::number(nc)};
    countLine += f.mid(3, 3);
    appendLine(s.counts, countLine.join(' '));
    in.next(); // annealing model: the sample settings choose it again
}

void Splitter::readKineticLine()
{
    const QList<QByteArray> f = fieldsOf(in.nextNormalised());
    kin.bins = field(f, 0).contains('-');
    kin.code = std::abs(intOf(field(f, 0)));
    kin.valueText = field(f, 1);
    kin.uncertaintyText = f.size() > 2 ? f[2] : QByteArray("0");
    kin.value = kin.valueText.toDouble();
    kin.uncertainty = kin.uncertaintyText.toDouble();
    s.sampleFT = std::fabs(kin.uncertainty) > 0 ? 1 : 0;
    appendLine(s.counts, sheetKineticLine(kin));
    if (!kin.bins) {
        // One age group holding every grain.
        appendLine(s.counts, "1");
        appendLine(s.counts, QByteArray::number(nc) + " 0.0 0.0 ");
        return;
    }
    const int n = leadingInt(in.nextWithPoints());
    appendLine(s.counts, QByteArray::number(n));
    for (int i = 0; i < capped(n, MAXCOMPBINS); ++i) {
        const QByteArray bin = in.next();
        appendLine(s.counts, bin);
        binLines << bin;
    }
    s.multiComp = true;
}

void Splitter::readLengthFlags()
{
    in.nextWithPoints(); // initial length: the sample settings ask for it again
    const int projected = leadingInt(in.next());
    const int cf = leadingInt(in.next());
    const int etchant = leadingInt(in.next());
    appendLine(s.lengths, QByteArray::number(nl) + ' ' + QByteArray::number(projected) + ' ' +
                              QByteArray::number(cf) + ' ' + QByteArray::number(etchant));
    appendLine(s.lengths, sheetKineticLine(kin));
    if (!kin.bins) return;
    appendLine(s.lengths, QByteArray::number(binLines.size()));
    for (const QByteArray &bin : binLines) appendLine(s.lengths, bin);
}

void Splitter::readSummaryAndRows()
{
    in.skip(capped(nt, MAXFIXED + 1));
    // The central age with its uncertainty, so that a sample saved back from
    // the sheets keeps both.
    appendLine(s.counts, fieldsOf(in.nextNormalised()).mid(0, 2).join(' '));
    in.skip(2); // mean track length and its standard deviation
    for (int i = 0; i < capped(nc, MAXGRAINS); ++i) appendLine(s.counts, in.nextNormalised());
    for (int i = 0; i < capped(nl, MAXLENGTHS); ++i) {
        QByteArray row = commasToPoints(in.next()).replace('\t', ' ');
        appendLine(s.lengths, kin.bins ? row : normaliseLine(row));
    }
}

// The mineral (kinetic) line of an analysis: 3 fields ejection, D0, Ea;
// 6 or 7 fields the mineral letter, those three, the damage-model code and
// the geometry (and the eU variation).
void Splitter::readMineralLine(const QList<QByteArray> &f)
{
    const int m = f.size();
    if (m < 3) return;
    s.kineticsRead = true;
    if (m == 3) {
        s.heEject = f[0].toFloat();
        s.d0 = f[1].toFloat();
        s.ea = f[2].toFloat();
        appendLine(s.helium, keptText(f[0], s.heEject) + ' ' + keptText(f[1], s.d0) + ' ' + keptText(f[2], s.ea));
        return;
    }
    s.heEject = f[1].toFloat();
    s.d0 = f[2].toFloat();
    s.ea = field(f, 3).toFloat();
    const int code = intOf(field(f, 4));
    applyDamageModelKinetics(code, s.d0, s.ea);
    // A damage model's own D0 and Ea replace the file's; otherwise the
    // file's digits stay.
    const bool modelKinetics = code >= 1 && code <= 3;
    if (m == 6 || m == 7) {
        QList<QByteArray> out{f[0], keptText(f[1], s.heEject),
                              modelKinetics ? numberText(s.d0) : keptText(f[2], s.d0),
                              modelKinetics ? numberText(s.ea) : keptText(f[3], s.ea), f[4], f[5]};
        if (m == 7) out << f[6];
        appendLine(s.helium, out.join(' '));
    }
    // The G2015 models (either sign) carry their damage parameters on the
    // next line, as the reader takes them.
    if (std::abs(code) >= 4 && std::abs(code) <= 6) appendLine(s.helium, in.nextNormalised());
}

void Splitter::readAnalysis()
{
    appendLine(s.helium, in.nextNormalised());
    QByteArray line = in.nextNormalised();
    bool zoned = false;
    while (!in.atEnd() && !isMineralLineWidth(fieldsOf(line).size())) {
        appendLine(s.helium, line);
        appendLine(s.zonedHelium, line);
        zoned = true;
        line = in.nextNormalised();
    }
    if (zoned) {
        // The zoning block's closing line ends the loop.
        appendLine(s.helium, line);
        appendLine(s.zonedHelium, line);
        line = in.nextNormalised();
    }
    readMineralLine(fieldsOf(line));
}

void Splitter::readHeliumBlock(int count)
{
    s.nHe = count;
    const QByteArray damage = in.nextWithPoints();
    s.nAlpha = leadingInt(damage);
    s.damageRead = true;
    appendLine(s.helium, damage);
    for (int i = 0; i < std::min(s.nHe, MAXHE); ++i) {
        // A file that ends early ends the analyses: this one is the last.
        if (in.atEnd() || in.lastWasEmpty()) s.nHe = i;
        readAnalysis();
    }
}

void Splitter::readVitriniteBlock(int count)
{
    int n = count;
    if (count > 0) n = leadingInt(in.nextNormalised());
    s.nVR = std::abs(n);
    if (s.nVR == 0) return;
    appendLine(s.vitrinite, QByteArray::number(s.nVR));
    appendLine(s.vitrinite, in.nextNormalised());
    const QByteArray calibration = in.next();
    appendLine(s.vitrinite, calibration);
    s.vrConstrain = leadingInt(calibration);
    s.vrConstrainRead = true;
    appendLine(s.vitrinite, in.nextNormalised());
    const QByteArray reactions = in.nextWithPoints();
    appendLine(s.vitrinite, reactions);
    for (int i = 0; i < capped(leadingInt(reactions), MAXVRREACT); ++i)
        appendLine(s.vitrinite, in.nextNormalised());
}

SplitSample Splitter::run()
{
    readHeader();
    readKineticLine();
    readLengthFlags();
    readSummaryAndRows();
    if (in.atEnd()) return s;
    const QByteArray countLine = in.nextWithPoints();
    if (countLine.isEmpty()) return s;
    const int k = leadingInt(countLine);
    if (k > 0) readHeliumBlock(k);
    // A negative number in the helium count's place announces vitrinite
    // data without helium data.
    if (k < 0 || !in.atEnd()) readVitriniteBlock(k);
    return s;
}

} // namespace

BinaryByte firstBinaryByte(const QByteArray &raw)
{
    int line = 1;
    for (int i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (isBinaryByte(c)) return {line, c};
        if (c == '\n' || (c == '\r' && (i + 1 >= raw.size() || raw[i + 1] != '\n'))) ++line;
    }
    return {};
}

QList<QByteArray> splitLines(const QByteArray &raw)
{
    QList<QByteArray> lines;
    int start = 0;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\n' && raw[i] != '\r') continue;
        lines << raw.mid(start, i - start);
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < raw.size()) lines << raw.mid(start);
    return lines;
}

QByteArray normaliseLine(const QByteArray &line)
{
    QTextCodec *codec = codecFor(line);
    QString text = codec->toUnicode(line);
    text.replace('\t', ' ');
    text = text.simplified();
    text.replace(',', '.');
    return codec->fromUnicode(text);
}

QByteArray normaliseText(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size() + 1);
    for (const QByteArray &line : splitLines(raw)) appendLine(out, normaliseLine(line));
    return out;
}

SplitSample splitSample(const QList<QByteArray> &lines)
{
    return Splitter(lines).run();
}

} // namespace sample_text
