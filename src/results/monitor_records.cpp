#include "monitor_records.h"
#include "text_file_bytes.h"

#include "zovez_plottt_io.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace monitor {
namespace {

constexpr int kMaxSamples = 50;   // data files of a run
constexpr int kMaxHe = 30;        // He analyses of a sample
constexpr double kRecordEnd = -42.42;
constexpr int kSectionMarker = -42;

// ---- Opening -----------------------------------------------------------------------------------

// False when there is nothing to read: the file is missing (outcome.missing)
// or cannot be opened (outcome.problem, after the plots' terse note).
bool openRecordFile(QFile& file, ReadOutcome& outcome)
{
    if (!file.exists()) {
        outcome.missing = true;
        return false;
    }
    QString why;
    if (openRunOutputForReading(&file, &why))
        return true;
    plottt::reportReturning();
    outcome.problem = QString("Cannot read file %1:\n%2.").arg(file.fileName(), why);
    return false;
}

// ---- Text --------------------------------------------------------------------------------------

class TextIn
{
public:
    TextIn(QIODevice* device, const QString& path) : m_reader(device), m_path(path) {}

    // The next line split at `separator`, empty fields kept; false at the end.
    bool next(QStringList& fields, QChar separator = '\t')
    {
        QString line;
        if (!m_reader.next(line))
            return false;
        fields = line.split(separator);
        return true;
    }
    // The next line as it stands; false at the end.
    bool nextLine(QString& line) { return m_reader.next(line); }
    // "<file>, line <n>: what" for the line read last.
    QString here(const QString& what) const { return where(m_reader.lineNumber(), what); }
    // The same for the line that was expected after it.
    QString ahead(const QString& what) const { return where(m_reader.lineNumber() + 1, what); }

private:
    QString where(int line, const QString& what) const
    {
        return QString("%1, line %2: %3").arg(m_path).arg(line).arg(what);
    }
    plottt::LineReader m_reader;
    QString m_path;
};

// Fields of a line without the empty one after a closing separator.
int fieldCount(const QStringList& fields)
{
    return fields.size() - (!fields.isEmpty() && fields.last().trimmed().isEmpty() ? 1 : 0);
}

bool isBlank(const QStringList& fields)
{
    return fields.join(QString()).trimmed().isEmpty();
}

bool number(const QStringList& fields, int i, double* value)
{
    if (i < 0 || i >= fields.size())
        return false;
    bool ok = false;
    *value = fields.at(i).trimmed().toDouble(&ok);
    return ok;
}

bool integer(const QStringList& fields, int i, int* value)
{
    if (i < 0 || i >= fields.size())
        return false;
    bool ok = false;
    *value = fields.at(i).trimmed().toInt(&ok, 10);
    return ok;
}

QString notNumber(const QStringList& fields, int i)
{
    if (i >= fields.size())
        return QString("the line ends before field %1").arg(i + 1);
    return QString("field %1 \"%2\" is not a number").arg(i + 1).arg(readableExcerpt(fields.at(i).trimmed()));
}

// Reads `count` numbers from field `first` on into `to`; false (with *what
// set) at the first one that is missing or not a number.
bool numbers(const QStringList& fields, int first, int count, double* to, QString* what)
{
    for (int k = 0; k < count; ++k)
        if (!number(fields, first + k, &to[k])) {
            *what = notNumber(fields, first + k);
            return false;
        }
    return true;
}

// The sample count of a head's first line.
bool sampleCount(const QStringList& fields, int* sets, QString* what)
{
    if (!integer(fields, 0, sets) || *sets < 0 || *sets > kMaxSamples) {
        *what = QString("the number of samples \"%1\" is not one of 0 to %2")
                    .arg(readableExcerpt(fields.value(0)))
                    .arg(kMaxSamples);
        return false;
    }
    return true;
}

// The first line of a text head: the number of samples.
bool readSampleCount(TextIn& in, int* sets, QString* problem)
{
    QStringList f;
    QString what;
    if (!in.next(f)) {
        *problem = in.ahead("the file is empty");
        return false;
    }
    if (!sampleCount(f, sets, &what)) {
        *problem = in.here(what);
        return false;
    }
    return true;
}

QString notInRun(int single, int sets)
{
    return QString("the run has %1 sample(s); sample %2 is not one of them").arg(sets).arg(single + 1);
}

// He analyses with entries, from a text head line of `fields` fields that
// carries `extra` fields after the pairs: all of them, or none for a
// detrital sample (whose pairs the sampler leaves out). -1 when neither fits.
int listedFromFields(int fields, int count, int extra)
{
    if (fields == 6 + 2 * count + extra)
        return count;
    if (fields == 6 + extra)
        return 0;
    return -1;
}

// ---- Binary -------------------------------------------------------------------------------------

class BinaryIn
{
public:
    BinaryIn(QIODevice* device, bool littleEndian, const QString& path) : m_stream(device), m_path(path)
    {
        m_stream.setByteOrder(littleEndian ? QDataStream::LittleEndian : QDataStream::BigEndian);
    }
    qint32 i32()
    {
        qint32 v = 0;
        m_stream >> v;
        return v;
    }
    float f32()
    {
        m_stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
        float v = 0;
        m_stream >> v;
        return v;
    }
    double f64()
    {
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        double v = 0;
        m_stream >> v;
        return v;
    }
    void skip(qint64 bytes)
    {
        // skipRawData takes an int: a long stretch of records goes in steps.
        while (bytes > 0) {
            const int step = static_cast<int>(std::min<qint64>(bytes, 1 << 30));
            if (m_stream.skipRawData(step) != step)
                return;
            bytes -= step;
        }
    }
    bool ok() const { return m_stream.status() == QDataStream::Ok; }
    qint64 left() const { return m_stream.device()->size() - m_stream.device()->pos(); }
    QString head(const QString& what) const { return QString("%1: %2").arg(m_path, what); }
    QString record(int r, const QString& what) const
    {
        return QString("%1, record %2: %3").arg(m_path).arg(r + 1).arg(what);
    }

private:
    QDataStream m_stream;
    QString m_path;
};

bool isDetrital(const int* detrital, int s)
{
    return detrital && detrital[s] != 0;
}

int clampedCount(int n)
{
    return std::max(0, n);
}

// ---- Predictions ---------------------------------------------------------------------------------

int blockSize(const PredictionSetHead& head, int noVitrinite)
{
    return 7 + 4 * head.listed + (noVitrinite == 0 ? 4 : 0);
}

// First record column (0-based, the leading fields counted) of sample `single`.
int blockStart(const PredictionFile& file, int single)
{
    int column = 5;
    for (int s = 0; s < single; ++s)
        column += blockSize(file.sets.at(s), file.noVitrinite);
    return column;
}

bool readTextSetHead(const QStringList& f, int noVitrinite, PredictionSetHead& head, QString* what)
{
    double values[4];
    if (!numbers(f, 1, 4, values, what))
        return false;
    head.ftAge = values[0];
    head.mtl = values[1];
    head.kinetic = values[2];
    head.kineticError = values[3];
    if (!integer(f, 5, &head.heCount) || head.heCount > kMaxHe) {
        *what = QString("the number of He analyses \"%1\" is not one of 0 to %2")
                    .arg(readableExcerpt(f.value(5)))
                    .arg(kMaxHe);
        return false;
    }
    const int count = clampedCount(head.heCount);
    const int vitrinite = noVitrinite == 0 ? 4 : 0;
    head.listed = listedFromFields(fieldCount(f), count, vitrinite);
    if (head.listed < 0) {
        *what = QString("%1 fields, a sample with %2 He analyses has %3").arg(fieldCount(f)).arg(count)
                    .arg(6 + 2 * count + vitrinite);
        return false;
    }
    for (int a = 0; a < head.listed; ++a) {
        double pair[2];
        if (!numbers(f, 6 + 2 * a, 2, pair, what))
            return false;
        head.heAge.append(static_cast<float>(pair[0]));
        head.heError.append(static_cast<float>(pair[1]));
    }
    if (vitrinite) {
        double vr[2];
        if (!numbers(f, 8 + 2 * head.listed, 2, vr, what))
            return false;
        head.vr = static_cast<float>(vr[0]);
        head.vrError = static_cast<float>(vr[1]);
    }
    return true;
}

// The head of a text predictions file: the number of samples, the vitrinite
// flag and each sample's head line. False with out.problem set.
bool readPredictionsTextHead(TextIn& in, PredictionFile& out)
{
    QStringList f;
    QString what;
    int sets = 0;
    if (!readSampleCount(in, &sets, &out.problem))
        return false;
    if (!in.next(f) || !integer(f, 0, &out.noVitrinite)) {
        out.problem = in.here("the vitrinite flag is missing or not an integer");
        return false;
    }
    for (int s = 0; s < sets; ++s) {
        PredictionSetHead head;
        if (!in.next(f)) {
            out.problem = in.ahead(QString("the file ends where the head of sample %1 was expected").arg(s + 1));
            return false;
        }
        if (!readTextSetHead(f, out.noVitrinite, head, &what)) {
            out.problem = in.here(what);
            return false;
        }
        out.sets.append(head);
    }
    return true;
}

void readPredictionsText(QFile& file, int single, PredictionFile& out)
{
    TextIn in(&file, file.fileName());
    QStringList f;
    QString what;
    if (!readPredictionsTextHead(in, out))
        return;
    if (single < 0 || single >= out.sets.size()) {
        out.problem = in.here(notInRun(single, out.sets.size()));
        return;
    }
    // The announced count and the column names (written with the first record).
    if (!in.next(f) || !in.next(f))
        return;
    const int first = blockStart(out, single);
    const int size = blockSize(out.sets.at(single), out.noVitrinite);
    while (in.next(f)) {
        if (isBlank(f))
            continue;
        double iteration = 0;
        QVector<double> block(size);
        if (!number(f, 0, &iteration) || !numbers(f, first, size, block.data(), &what)) {
            out.problem = in.here(what.isEmpty() ? notNumber(f, 0) : what);
            return;
        }
        out.iteration.append(iteration);
        out.block.append(block);
    }
}

bool readBinarySetHead(BinaryIn& in, int s, int noVitrinite, bool detrital, PredictionSetHead& head)
{
    const int index = in.i32();
    head.ftAge = in.f64();
    head.mtl = in.f64();
    head.kinetic = in.f64();
    head.kineticError = in.f64();
    head.heCount = in.i32();
    if (index != s || head.heCount > kMaxHe)
        return false;
    head.listed = detrital ? 0 : clampedCount(head.heCount);
    for (int a = 0; a < head.listed; ++a) {
        head.heAge.append(in.f32());
        head.heError.append(in.f32());
    }
    if (noVitrinite == 0) {
        in.i32();
        in.i32();
        head.vr = in.f32();
        head.vrError = in.f32();
    }
    return in.ok();
}

// The head of a binary predictions file, up to the records' column count
// (*columns; -1 when the run kept no record). False with out.problem set.
bool readPredictionsBinaryHead(BinaryIn& in, const int* detrital, PredictionFile& out, int* columns)
{
    const int sets = in.i32();
    out.noVitrinite = in.i32();
    if (!in.ok() || sets < 0 || sets > kMaxSamples) {
        out.problem = in.head("the head does not begin with a number of samples from 0 to 50");
        return false;
    }
    for (int s = 0; s < sets; ++s) {
        PredictionSetHead head;
        if (!readBinarySetHead(in, s, out.noVitrinite, isDetrital(detrital, s), head)) {
            out.problem = in.head(QString("the head of sample %1 is cut short or out of order").arg(s + 1));
            return false;
        }
        out.sets.append(head);
    }
    in.i32(); // the announced count
    *columns = in.i32();
    if (!in.ok()) {
        *columns = -1; // no record was kept
        return true;
    }
    const int expected = blockStart(out, sets);
    if (*columns != expected) {
        out.problem = in.head(QString("records of %1 columns, where the samples of the head have %2")
                                  .arg(*columns).arg(expected));
        return false;
    }
    return true;
}

// Bytes of a binary prediction record of `columns` columns, its end marker counted.
qint64 predictionRecordBytes(int columns)
{
    return 28 + 8 * qint64(columns - 5) + 8;
}

void readPredictionsBinary(QFile& file, bool littleEndian, int single, const int* detrital, PredictionFile& out)
{
    BinaryIn in(&file, littleEndian, file.fileName());
    int columns = -1;
    if (!readPredictionsBinaryHead(in, detrital, out, &columns))
        return;
    if (single < 0 || single >= out.sets.size()) {
        out.problem = in.head(notInRun(single, out.sets.size()));
        return;
    }
    if (columns < 0)
        return;
    const int first = blockStart(out, single) - 5;
    const int size = blockSize(out.sets.at(single), out.noVitrinite);
    const qint64 recordBytes = predictionRecordBytes(columns);
    for (int r = 0; in.left() > 0; ++r) {
        if (in.left() < recordBytes) {
            out.problem = in.record(r, "the file ends inside the record");
            return;
        }
        const double iteration = in.i32();
        in.skip(24);
        in.skip(8 * qint64(first));
        QVector<double> block(size);
        for (double& v : block)
            v = in.f64();
        in.skip(8 * qint64(columns - 5 - first - size));
        if (in.f64() != kRecordEnd) {
            out.problem = in.record(r, "no record-end marker where one belongs");
            return;
        }
        out.iteration.append(iteration);
        out.block.append(block);
    }
}

// ---- Ages and vitrinite values in use that change along the chain -----------------------------------

// The record columns (0-based, the leading fields counted) of every sample's
// He ages in use and vitrinite value in use.
struct InUseColumns
{
    QVector<QVector<int>> ages; // per sample
    QVector<int> vitrinite;     // per sample; -1 without vitrinite data
};

InUseColumns inUseColumns(const PredictionFile& head)
{
    InUseColumns c;
    for (int s = 0; s < head.sets.size(); ++s) {
        const int first = blockStart(head, s) + kBlockFirstHe;
        const int listed = head.sets.at(s).listed;
        QVector<int> ages;
        for (int a = 0; a < listed; ++a)
            ages.append(first + 4 * a + 3);
        c.ages.append(ages);
        c.vitrinite.append(head.noVitrinite == 0 ? first + 4 * listed + 3 : -1);
    }
    return c;
}

// Marks the samples whose values in use differ from those of the first record.
class InUseChanges
{
public:
    InUseChanges(const PredictionFile& head, ResampledInUse& out) : m_columns(inUseColumns(head)), m_out(out)
    {
        m_out.ages.fill(false, head.sets.size());
        m_out.vitrinite.fill(false, head.sets.size());
    }
    // One record; value(c) gives its column c.
    template <typename Value>
    void take(Value value)
    {
        for (int s = 0; s < m_columns.ages.size(); ++s) {
            for (int c : m_columns.ages.at(s))
                m_out.ages[s] = m_out.ages[s] || changed(c, value(c));
            const int v = m_columns.vitrinite.at(s);
            if (v >= 0)
                m_out.vitrinite[s] = m_out.vitrinite[s] || changed(v, value(v));
        }
    }

private:
    bool changed(int column, double value)
    {
        const auto first = m_first.constFind(column);
        if (first == m_first.constEnd()) {
            m_first.insert(column, value);
            return false;
        }
        return value != first.value();
    }
    InUseColumns m_columns;
    ResampledInUse& m_out;
    QHash<int, double> m_first;
};

void readResampledInUseText(QFile& file, ResampledInUse& out)
{
    TextIn in(&file, file.fileName());
    PredictionFile head;
    if (!readPredictionsTextHead(in, head)) {
        out.problem = head.problem;
        return;
    }
    InUseChanges changes(head, out);
    QStringList f;
    if (!in.next(f) || !in.next(f))
        return;
    while (in.next(f)) {
        if (isBlank(f))
            continue;
        QString what;
        changes.take([&](int c) {
            double v = 0;
            if (!number(f, c, &v) && what.isEmpty())
                what = notNumber(f, c);
            return v;
        });
        if (!what.isEmpty()) {
            out.problem = in.here(what);
            return;
        }
    }
}

void readResampledInUseBinary(QFile& file, bool littleEndian, const int* detrital, ResampledInUse& out)
{
    BinaryIn in(&file, littleEndian, file.fileName());
    PredictionFile head;
    int columns = -1;
    if (!readPredictionsBinaryHead(in, detrital, head, &columns)) {
        out.problem = head.problem;
        return;
    }
    InUseChanges changes(head, out);
    if (columns < 0)
        return;
    QVector<double> values(columns - 5);
    for (int r = 0; in.left() > 0; ++r) {
        if (in.left() < predictionRecordBytes(columns)) {
            out.problem = in.record(r, "the file ends inside the record");
            return;
        }
        in.skip(28);
        for (double& v : values)
            v = in.f64();
        if (in.f64() != kRecordEnd) {
            out.problem = in.record(r, "no record-end marker where one belongs");
            return;
        }
        changes.take([&](int c) { return values.value(c - 5); });
    }
}

// ---- Pre-depositional file -----------------------------------------------------------------------

constexpr int kPredepValues = 2 * kPredepQuantities; // value and companion of each quantity

void takePredepRecord(PredepFile& out, double iteration, const double* values)
{
    out.iteration.append(iteration);
    for (int q = 0; q < kPredepQuantities; ++q) {
        out.value[q].append(values[2 * q]);
        out.companion[q].append(values[2 * q + 1]);
    }
}

// The averages (fields 1, 3, 5, 7) and the best model (fields 1 to 4) of the chosen sample.
void readPredepSummaryText(TextIn& in, int sets, int single, PredepFile& out)
{
    QStringList f;
    QString what;
    for (int s = 0; s < sets && in.next(f); ++s) {
        double v[8];
        if (s != single)
            continue;
        if (!numbers(f, 1, 8, v, &what)) {
            out.problem = in.here(what);
            return;
        }
        for (int q = 0; q < kPredepQuantities; ++q)
            out.average[q] = v[2 * q];
        out.haveAverage = true;
    }
    for (int s = 0; s < sets && in.next(f); ++s) {
        if (s != single)
            continue;
        if (!numbers(f, 1, kPredepQuantities, out.best, &what)) {
            out.problem = in.here(what);
            return;
        }
        out.haveBest = true;
    }
}

void readPredepText(QFile& file, int single, PredepFile& out)
{
    TextIn in(&file, file.fileName());
    QStringList f;
    QString what;
    if (!readSampleCount(in, &out.sets, &out.problem))
        return;
    if (single < 0 || single >= out.sets) {
        out.problem = in.here(notInRun(single, out.sets));
        return;
    }
    for (int k = 0; k < 2 * out.sets + 1; ++k)
        if (!in.next(f))
            return; // the head is cut short: no record was kept
    const int first = 2 + 9 * single;
    while (in.next(f)) {
        if (f.value(0).trimmed() == QLatin1String("SUMMARY")) {
            readPredepSummaryText(in, out.sets, single, out);
            return;
        }
        double iteration = 0, values[kPredepValues];
        if (!number(f, 0, &iteration) || !numbers(f, first, kPredepValues, values, &what)) {
            out.problem = in.here(what.isEmpty() ? notNumber(f, 0) : what);
            return;
        }
        takePredepRecord(out, iteration, values);
    }
    out.problem = in.ahead("the file ends before its summary: the run did not finish");
}

void readPredepSummaryBinary(BinaryIn& in, int single, bool withBest, PredepFile& out)
{
    for (int s = 0; s < out.sets; ++s) {
        float v[9];
        for (float& x : v)
            x = in.f32();
        if (s != single)
            continue;
        for (int q = 0; q < kPredepQuantities; ++q)
            out.average[q] = v[1 + 2 * q];
        out.haveAverage = true;
    }
    for (int s = 0; withBest && s < out.sets; ++s) {
        float v[5];
        for (float& x : v)
            x = in.f32();
        if (s != single)
            continue;
        for (int q = 0; q < kPredepQuantities; ++q)
            out.best[q] = v[1 + q];
        out.haveBest = true;
    }
}

void readPredepBinary(QFile& file, bool littleEndian, int single, PredepFile& out)
{
    BinaryIn in(&file, littleEndian, file.fileName());
    out.sets = in.i32();
    if (!in.ok() || out.sets < 0 || out.sets > kMaxSamples) {
        out.problem = in.head("the head does not begin with a number of samples from 0 to 50");
        return;
    }
    if (single < 0 || single >= out.sets) {
        out.problem = in.head(notInRun(single, out.sets));
        return;
    }
    in.skip(48 * qint64(out.sets));
    in.i32(); // the announced count
    if (!in.ok())
        return;
    // The records, the summary marker, the averages and (after a finished run) the best model.
    const qint64 recordBytes = 4 + 36 * qint64(out.sets);
    const qint64 averages = 4 + 36 * qint64(out.sets), best = 20 * qint64(out.sets);
    const qint64 left = in.left();
    bool withBest = left >= averages + best && (left - averages - best) % recordBytes == 0;
    if (!withBest && (left < averages || (left - averages) % recordBytes != 0)) {
        out.problem = in.head(QString("its %1 bytes after the head are not whole records and a summary").arg(left));
        return;
    }
    const qint64 records = (left - averages - (withBest ? best : 0)) / recordBytes;
    for (qint64 r = 0; r < records; ++r) {
        const double iteration = in.i32();
        in.skip(36 * qint64(single) + 4);
        double values[kPredepValues];
        for (double& v : values)
            v = in.f32();
        in.skip(36 * qint64(out.sets - single - 1));
        takePredepRecord(out, iteration, values);
    }
    if (in.i32() != kSectionMarker) {
        out.problem = in.head("no summary marker (-42) after the records");
        return;
    }
    readPredepSummaryBinary(in, single, withBest, out);
}

// ---- Hierarchical file -----------------------------------------------------------------------------

struct HierarchicalHead
{
    int count = 0;  // He analyses of a sample
    int listed = 0; // those with entries
};

// Text head line of one sample; the vitrinite group (flag, value, error) is optional.
bool readHierarchicalTextHead(const QStringList& f, int s, int single, HierarchicalHead& head,
                              HierarchicalFile& out, QString* what)
{
    if (!integer(f, 5, &head.count) || head.count > kMaxHe) {
        *what = QString("the number of He analyses \"%1\" is not one of 0 to %2")
                    .arg(readableExcerpt(f.value(5)))
                    .arg(kMaxHe);
        return false;
    }
    const int count = clampedCount(head.count);
    const int fields = fieldCount(f);
    head.listed = listedFromFields(fields, count, 0);
    if (head.listed < 0)
        head.listed = listedFromFields(fields, count, 3);
    if (head.listed < 0) {
        *what = QString("%1 fields, a sample with %2 He analyses has %3 or %4").arg(fields).arg(count)
                    .arg(6 + 2 * count).arg(9 + 2 * count);
        return false;
    }
    if (s == single) {
        const int flag = 6 + 2 * head.listed;
        int vrFlag = 0;
        out.vrInRecords = flag < fields && !(integer(f, flag, &vrFlag) && vrFlag == 0);
    }
    return true;
}

// The chosen sample's line of a text record: its set index at b, then the
// FT scale, kinetic value and count, the analyses (-1 and the 4He/3He scale
// after analysis 0) and the vitrinite scale.
bool takeHierarchicalLine(const QStringList& f, int b, int single, int listed, HierarchicalFile& out,
                          QString* what)
{
    int index = -1;
    if (!integer(f, b, &index) || index != single) {
        *what = QString("the line of sample %1 names sample \"%2\"").arg(single + 1).arg(readableExcerpt(f.value(b)));
        return false;
    }
    double v = 0;
    for (int a = 0; a < listed; ++a) {
        const int at = a == 0 ? b + 5 : b + 7 + 2 * a;
        if (!number(f, at, &v)) {
            *what = notNumber(f, at);
            return false;
        }
        out.he[a].append(v);
    }
    const bool withHe43 = listed > 0;
    if (withHe43 && !number(f, b + 7, &v)) {
        *what = notNumber(f, b + 7);
        return false;
    }
    out.he43.append(withHe43 ? v : 0.0);
    const int vrAt = listed > 0 ? b + 6 + 2 * listed : b + 4;
    if (!number(f, vrAt, &v)) {
        *what = notNumber(f, vrAt);
        return false;
    }
    out.vr.append(out.vrInRecords ? v : 0.0);
    return true;
}

// Keeps only the records whose every series is complete.
void trimToWholeRecords(HierarchicalFile& out)
{
    int n = std::min(out.iteration.size(), std::min(out.he43.size(), out.vr.size()));
    for (const QVector<double>& series : out.he)
        n = std::min(n, series.size());
    out.iteration.resize(n);
    out.he43.resize(n);
    out.vr.resize(n);
    for (QVector<double>& series : out.he)
        series.resize(n);
}

// One sample's end-of-run lines after its "Sample" line: the fission-track
// line, the line of its index and count, one line per listed analysis (the
// 4He/3He line after analysis 0) and the vitrinite line.
bool readSampleSummaryText(TextIn& in, int listed, HierarchicalSummary& out, QString* problem)
{
    QStringList f;
    QString what;
    double v[2];
    const auto fail = [&] {
        *problem = what.isEmpty() ? in.ahead("the file ends inside the summary") : in.here(what);
        return false;
    };
    if (!in.next(f, ' ') || !in.next(f, ' '))
        return fail();
    for (int a = 0; a < listed; ++a) {
        if (!in.next(f, ' ') || !numbers(f, 4, 2, v, &what))
            return fail();
        int varied = 0;
        out.heVaried.append(integer(f, 1, &varied) ? varied : 0);
        out.heMean.append(v[0]);
        out.heSd.append(v[1]);
        if (a > 0)
            continue;
        if (!in.next(f, ' ') || !numbers(f, 2, 2, v, &what))
            return fail();
        integer(f, 1, &out.he43Sampled);
        out.he43Mean = v[0];
        out.he43Sd = v[1];
    }
    if (!in.next(f, ' ') || !numbers(f, 3, 2, v, &what))
        return fail();
    out.vrMean = v[0];
    out.vrSd = v[1];
    integer(f, 0, &out.vrSampled);
    number(f, 1, &out.vrValueMean);
    number(f, 2, &out.vrValueSd);
    return true;
}

// The end-of-run blocks of the samples in order, each after its "HIERACHICAL"
// and "Sample" lines; `hierarchical` is the switch of the line read last.
void readHierarchicalSummariesText(TextIn& in, const QVector<HierarchicalHead>& heads, int single, int hierarchical,
                                   HierarchicalFile& out)
{
    QStringList f;
    for (int s = 0; s < heads.size(); ++s) {
        int index = -1;
        bool found = false;
        while (!found && in.next(f, ' ')) {
            if (f.value(0) == QLatin1String("HIERACHICAL"))
                integer(f, 1, &hierarchical);
            else
                found = f.value(0) == QLatin1String("Sample") && integer(f, 1, &index) && index == s;
        }
        if (!found)
            return;
        HierarchicalSummary summary;
        summary.hierarchical = hierarchical;
        if (!readSampleSummaryText(in, heads.at(s).listed, summary, &out.problem))
            return;
        out.summaries.append(summary);
        if (s == single) {
            static_cast<HierarchicalSummary&>(out) = summary;
            out.haveSummary = true;
        }
    }
}

int switchOf(const QStringList& fields)
{
    int value = 0;
    return integer(fields, 1, &value) ? value : 0;
}

// With `records` the chosen sample's records and every end-of-run block are
// read; without, the records are passed over for the blocks.
void readHierarchicalText(QFile& file, int single, bool records, HierarchicalFile& out)
{
    TextIn in(&file, file.fileName());
    QStringList f;
    QString what;
    if (!readSampleCount(in, &out.sets, &out.problem))
        return;
    QVector<HierarchicalHead> heads(out.sets);
    for (int s = 0; s < out.sets; ++s) {
        if (!in.next(f)) {
            out.problem = in.ahead(QString("the file ends where the head of sample %1 was expected").arg(s + 1));
            return;
        }
        if (!readHierarchicalTextHead(f, s, single, heads[s], out, &what)) {
            out.problem = in.here(what);
            return;
        }
    }
    if (records && (single < 0 || single >= out.sets)) {
        out.problem = in.here(notInRun(single, out.sets));
        return;
    }
    if (!in.next(f))
        return; // no count: no record was kept
    if (!records) {
        QString line;
        while (in.nextLine(line))
            if (line.startsWith(QLatin1String("HIERACHICAL"))) {
                readHierarchicalSummariesText(in, heads, -1, switchOf(line.split(' ')), out);
                return;
            }
        return;
    }
    out.listed = heads.at(single).listed;
    out.he.resize(out.listed);
    for (int line = 0; in.next(f, ' '); ++line) {
        if (f.value(0) == QLatin1String("HIERACHICAL")) {
            trimToWholeRecords(out);
            readHierarchicalSummariesText(in, heads, single, switchOf(f), out);
            return;
        }
        const int s = line % out.sets;
        double iteration = 0;
        if (s == 0 && !number(f, 1, &iteration)) {
            out.problem = in.here(notNumber(f, 1));
            break;
        }
        if (s == 0)
            out.iteration.append(iteration);
        if (s == single && !takeHierarchicalLine(f, s == 0 ? 3 : 0, single, out.listed, out, &what)) {
            out.problem = in.here(what);
            break;
        }
    }
    trimToWholeRecords(out);
    if (out.problem.isEmpty())
        out.problem = in.ahead("the file ends before its end-of-run block: the run did not finish");
}

qint64 hierarchicalRecordBytes(const QVector<HierarchicalHead>& heads)
{
    qint64 bytes = 12;
    for (const HierarchicalHead& h : heads)
        bytes += 24 + 8 * h.listed + (h.listed > 0 ? 8 : 0);
    return bytes;
}

qint64 hierarchicalSummaryBytes(const QVector<HierarchicalHead>& heads)
{
    qint64 bytes = 0;
    for (const HierarchicalHead& h : heads)
        bytes += 60 + 40 * h.listed + (h.listed > 0 ? 24 : 0) + 36;
    return bytes;
}

// One binary record; the chosen sample's values are kept. False when an
// index or marker is not where the layout puts it.
bool readHierarchicalRecord(BinaryIn& in, const QVector<HierarchicalHead>& heads, int single,
                            HierarchicalFile& out)
{
    const double iteration = in.i32();
    in.f64();
    for (int s = 0; s < heads.size(); ++s) {
        const bool mine = s == single;
        if (in.i32() != s)
            return false;
        in.f32();
        in.f64();
        in.i32();
        double he43 = 0;
        for (int a = 0; a < heads.at(s).listed; ++a) {
            if (in.i32() != a)
                return false;
            const double v = in.f32();
            if (mine)
                out.he[a].append(v);
            if (a == 0 && in.i32() != -1)
                return false;
            if (a == 0)
                he43 = in.f32();
        }
        const double vr = in.f32();
        if (mine) {
            out.he43.append(he43);
            out.vr.append(vr);
        }
    }
    out.iteration.append(iteration);
    return true;
}

void readHierarchicalSummaryBinary(BinaryIn& in, const QVector<HierarchicalHead>& heads, int single,
                                   HierarchicalFile& out)
{
    for (int s = 0; s < heads.size(); ++s) {
        HierarchicalSummary summary;
        summary.hierarchical = in.i32();
        in.skip(8 + 48);
        for (int a = 0; a < heads.at(s).listed; ++a) {
            in.skip(4);
            summary.heVaried.append(in.i32());
            in.skip(16);
            summary.heMean.append(in.f64());
            summary.heSd.append(in.f64());
            if (a > 0)
                continue;
            in.skip(4);
            summary.he43Sampled = in.i32();
            summary.he43Mean = in.f64();
            summary.he43Sd = in.f64();
        }
        summary.vrSampled = in.i32();
        summary.vrValueMean = in.f64();
        summary.vrValueSd = in.f64();
        summary.vrMean = in.f64();
        summary.vrSd = in.f64();
        if (!in.ok())
            return;
        out.summaries.append(summary);
        if (s == single) {
            static_cast<HierarchicalSummary&>(out) = summary;
            out.haveSummary = true;
        }
    }
}

// With `records` the chosen sample's records and every end-of-run block are
// read; without, the records are passed over for the blocks.
void readHierarchicalBinary(QFile& file, bool littleEndian, int single, bool records, const int* detrital,
                            HierarchicalFile& out)
{
    BinaryIn in(&file, littleEndian, file.fileName());
    out.sets = in.i32();
    const int noVitrinite = in.i32();
    if (!in.ok() || out.sets < 0 || out.sets > kMaxSamples) {
        out.problem = in.head("the head does not begin with a number of samples from 0 to 50");
        return;
    }
    QVector<HierarchicalHead> heads(out.sets);
    for (int s = 0; s < out.sets; ++s) {
        const int index = in.i32();
        in.skip(32);
        heads[s].count = in.i32();
        heads[s].listed = isDetrital(detrital, s) ? 0 : clampedCount(heads[s].count);
        in.skip(8 * qint64(heads[s].listed) + (noVitrinite == 0 ? 12 : 0));
        if (!in.ok() || index != s || heads[s].count > kMaxHe) {
            out.problem = in.head(QString("the head of sample %1 is cut short or out of order").arg(s + 1));
            return;
        }
    }
    const int marker = in.i32();
    in.i32(); // the announced count
    if (marker != kSectionMarker || !in.ok()) {
        out.problem = in.head("no end-of-head marker (-42) and record count after the head");
        return;
    }
    if (records && (single < 0 || single >= out.sets)) {
        out.problem = in.head(notInRun(single, out.sets));
        return;
    }
    if (records) {
        out.listed = heads.at(single).listed;
        out.he.resize(out.listed);
    }
    const qint64 recordBytes = hierarchicalRecordBytes(heads), summary = hierarchicalSummaryBytes(heads);
    const qint64 left = in.left();
    if (left < summary || (left - summary) % recordBytes != 0) {
        out.problem = in.head(QString("its %1 bytes after the head are not whole records and an end-of-run block")
                                  .arg(left));
        return;
    }
    const qint64 kept = (left - summary) / recordBytes;
    if (!records)
        in.skip(kept * recordBytes);
    for (qint64 r = 0; records && r < kept; ++r)
        if (!readHierarchicalRecord(in, heads, single, out)) {
            out.problem = in.record(static_cast<int>(r), "a set index, analysis index or marker out of place");
            trimToWholeRecords(out);
            return;
        }
    readHierarchicalSummaryBinary(in, heads, single, out);
}

template <typename File>
File readFile(const QString& path, const std::function<void(QFile&, File&)>& read)
{
    File out;
    QFile file(path);
    if (openRecordFile(file, out))
        read(file, out);
    return out;
}

} // namespace

PredictionFile readPredictions(const QString& path, bool binary, bool littleEndian, int single,
                               const int* detrital)
{
    return readFile<PredictionFile>(path, [&](QFile& file, PredictionFile& out) {
        if (binary)
            readPredictionsBinary(file, littleEndian, single, detrital, out);
        else
            readPredictionsText(file, single, out);
    });
}

InitialLengthFile readInitialLengths(const QString& path, bool binary, bool littleEndian)
{
    return readFile<InitialLengthFile>(path, [&](QFile& file, InitialLengthFile& out) {
        if (binary) {
            BinaryIn in(&file, littleEndian, file.fileName());
            for (int r = 0; in.left() > 0; ++r) {
                if (in.left() < 44) {
                    out.problem = in.record(r, "the file ends inside the record");
                    return;
                }
                in.skip(4 + 16);
                out.ratio.append(in.f64());
                in.skip(8 + 8);
            }
            return;
        }
        TextIn in(&file, file.fileName());
        QStringList f;
        double ratio = 0;
        while (in.next(f)) {
            if (isBlank(f))
                continue;
            if (!number(f, 3, &ratio)) {
                out.problem = in.here(notNumber(f, 3));
                return;
            }
            out.ratio.append(ratio);
        }
    });
}

PredepFile readPredep(const QString& path, bool binary, bool littleEndian, int single)
{
    return readFile<PredepFile>(path, [&](QFile& file, PredepFile& out) {
        if (file.size() == 0) {
            out.noConstraint = true;
            return;
        }
        if (binary)
            readPredepBinary(file, littleEndian, single, out);
        else
            readPredepText(file, single, out);
    });
}

HierarchicalFile readHierarchical(const QString& path, bool binary, bool littleEndian, int single,
                                  const int* detrital)
{
    return readFile<HierarchicalFile>(path, [&](QFile& file, HierarchicalFile& out) {
        if (binary)
            readHierarchicalBinary(file, littleEndian, single, true, detrital, out);
        else
            readHierarchicalText(file, single, true, out);
    });
}

HierarchicalFile readHierarchicalSummaries(const QString& path, bool binary, bool littleEndian, const int* detrital)
{
    return readFile<HierarchicalFile>(path, [&](QFile& file, HierarchicalFile& out) {
        if (binary)
            readHierarchicalBinary(file, littleEndian, -1, false, detrital, out);
        else
            readHierarchicalText(file, -1, false, out);
    });
}

ResampledInUse readResampledInUse(const QString& path, bool binary, bool littleEndian, const int* detrital)
{
    return readFile<ResampledInUse>(path, [&](QFile& file, ResampledInUse& out) {
        if (binary)
            readResampledInUseBinary(file, littleEndian, detrital, out);
        else
            readResampledInUseText(file, out);
    });
}

} // namespace monitor
