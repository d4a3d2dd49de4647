// The sampling monitors' readers of the sampler's record files, on the
// outputs of small real runs (text and binary) and on files cut short,
// malformed or holding a detrital sample; and the shared histogram pieces.

#include <QtTest>

#include "monitor_frame.h"
#include "monitor_records.h"
#include "text_file_bytes.h"

#include <QDataStream>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace monitor;

namespace {

const bool kLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

QString fixture(const QString& run, const QString& name)
{
    return QString(TEST_DATA_DIR) + "/results/monitors/" + run + "/" + name;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.path() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void compareSeries(const QVector<double>& text, const QVector<double>& binary, double tolerance)
{
    QCOMPARE(text.size(), binary.size());
    for (int i = 0; i < text.size(); ++i)
        QVERIFY2(qAbs(text.at(i) - binary.at(i)) <= tolerance,
                 qPrintable(QString("value %1: %2 against %3").arg(i).arg(text.at(i)).arg(binary.at(i))));
}

// A binary predictions head of `sets` samples, each with `he` He analyses,
// without vitrinite data; the records hold `columns` columns.
QByteArray binaryPredictionsHead(int sets, int he, bool listAll, int columns)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(kLittle ? QDataStream::LittleEndian : QDataStream::BigEndian);
    out << qint32(sets) << qint32(1);
    for (int s = 0; s < sets; ++s) {
        out << qint32(s) << 10.0 << 12.0 << 1.5 << 0.1 << qint32(he);
        out.setFloatingPointPrecision(QDataStream::SinglePrecision);
        const bool listed = listAll || s + 1 < sets;
        for (int a = 0; listed && a < he; ++a)
            out << 20.0f << 2.0f;
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    out << qint32(1) << qint32(columns);
    return bytes;
}

} // namespace

class MonitorRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // The same run written as text and as binary reads alike (the text has six decimals).
    void textAndBinaryRunsReadAlike_data()
    {
        QTest::addColumn<int>("single");
        QTest::newRow("He and vitrinite sample") << 0;
        QTest::newRow("fission-track sample after it") << 1;
    }
    void textAndBinaryRunsReadAlike()
    {
        QFETCH(int, single);
        const PredictionFile text =
            readPredictions(fixture("resampled", "Corvane_predictions.txt"), false, kLittle, single, nullptr);
        const PredictionFile binary =
            readPredictions(fixture("resampled_binary", "Corvane_predictions.txt"), true, kLittle, single, nullptr);
        QVERIFY2(text.problem.isEmpty(), qPrintable(text.problem));
        QVERIFY2(binary.problem.isEmpty(), qPrintable(binary.problem));
        // Burn-in 500, 2000 iterations, thinning 20: iterations 520 to 2500.
        QCOMPARE(text.iteration.size(), 100);
        QCOMPARE(text.iteration.first(), 520.0);
        QCOMPARE(text.iteration.last(), 2500.0);
        compareSeries(text.iteration, binary.iteration, 0);
        QCOMPARE(text.block.first().size(), single == 0 ? 7 + 12 + 4 : 7 + 4);
        for (int r = 0; r < text.block.size(); ++r)
            compareSeries(text.block.at(r), binary.block.at(r), 1e-5 * (1 + qAbs(text.block.at(r).at(3))));
        QCOMPARE(text.block.first().at(0), double(single)); // the block starts at the sample's index
        QCOMPARE(text.sets.at(0).listed, 3);
        QCOMPARE(text.sets.at(0).heAge.at(1), 48.0f);
        QCOMPARE(text.sets.at(0).vr, 0.55f);
        QCOMPARE(binary.sets.at(1).kineticError, 0.1);
    }

    void otherFilesReadAlike()
    {
        const InitialLengthFile lt = readInitialLengths(fixture("resampled", "Corvane_LLo.txt"), false, kLittle);
        const InitialLengthFile lb = readInitialLengths(fixture("resampled_binary", "Corvane_LLo.txt"), true, kLittle);
        QVERIFY(lt.problem.isEmpty() && lb.problem.isEmpty());
        QCOMPARE(lt.ratio.size(), 100);
        compareSeries(lt.ratio, lb.ratio, 1e-6);

        const PredepFile pt = readPredep(fixture("resampled", "Corvane_predep.txt"), false, kLittle, 1);
        const PredepFile pb = readPredep(fixture("resampled_binary", "Corvane_predep.txt"), true, kLittle, 1);
        QVERIFY2(pt.problem.isEmpty(), qPrintable(pt.problem));
        QVERIFY2(pb.problem.isEmpty(), qPrintable(pb.problem));
        QCOMPARE(pt.iteration.size(), 100);
        QVERIFY(pt.haveAverage && pt.haveBest && pb.haveAverage && pb.haveBest);
        for (int q = 0; q < kPredepQuantities; ++q) {
            compareSeries(pt.value[q], pb.value[q], 1e-4);
            compareSeries(pt.companion[q], pb.companion[q], 1e-4);
            QVERIFY(qAbs(pt.average[q] - pb.average[q]) < 1e-4);
            QVERIFY(qAbs(pt.best[q] - pb.best[q]) < 1e-4);
        }
        QVERIFY(pt.value[kStratAge].first() > 0); // the deposition box of the second sample

        const HierarchicalFile ht = readHierarchical(fixture("hierarchical", "Corvane_Hierachical.txt"), false,
                                                     kLittle, 0, nullptr);
        const HierarchicalFile hb = readHierarchical(fixture("hierarchical_binary", "Corvane_Hierachical.txt"),
                                                     true, kLittle, 0, nullptr);
        QVERIFY2(ht.problem.isEmpty(), qPrintable(ht.problem));
        QVERIFY2(hb.problem.isEmpty(), qPrintable(hb.problem));
        QCOMPARE(ht.listed, 3);
        QCOMPARE(ht.iteration.size(), 100);
        QVERIFY(ht.haveSummary && hb.haveSummary);
        for (int a = 0; a < 3; ++a) {
            compareSeries(ht.he.at(a), hb.he.at(a), 1e-5);
            QVERIFY(ht.heMean.at(a) > 1 && ht.heSd.at(a) > 0);
            QVERIFY(qAbs(ht.heMean.at(a) - hb.heMean.at(a)) < 1e-5);
        }
        compareSeries(ht.vr, hb.vr, 1e-6);
    }

    // Each record file says by its bytes whether the run wrote it in binary,
    // whatever the session's output option is when it is read again.
    void everyOutputTellsItsKind()
    {
        const QString results = QString(TEST_DATA_DIR) + "/results/";
        for (const QString& run : {"resampled", "resampled_binary", "hierarchical", "hierarchical_binary"})
            for (const QString& name : {"Corvane_predictions.txt", "Corvane_Hierachical.txt", "Corvane_LLo.txt",
                                        "Corvane_predep.txt"}) {
                const QString path = fixture(run, name);
                if (!QFile::exists(path))
                    continue;
                // An empty file (a run without a deposition box) reads alike either way.
                const bool binary = run.endsWith("_binary") && QFileInfo(path).size() > 0;
                QVERIFY2(runOutputWrittenBinary(path) == binary, qPrintable(path));
            }
        for (const QString& run : {"argon", "argon_binary"})
            for (const QString& name : {"4039ArDiff.txt", "MCMC_tto_fix.txt"})
                QCOMPARE(runOutputWrittenBinary(results + "diff/" + run + "/" + name), run == "argon_binary");
        QVERIFY(!runOutputWrittenBinary(results + "diff/argon_binary/CorvaneSummary.txt")); // always text
        QVERIFY(!runOutputWrittenBinary("/nonexistent/Corvane_predictions.txt"));
    }

    // A file read as the wrong kind is refused with a short, readable excerpt
    // of what it holds, not kilobytes of raw bytes.
    void aFaultQuotesAReadableExcerpt_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("predictions") << "resampled_binary";
        QTest::newRow("hierarchical") << "hierarchical_binary";
    }
    void aFaultQuotesAReadableExcerpt()
    {
        QFETCH(QString, run);
        const PredictionFile asText =
            readPredictions(fixture(run, "Corvane_predictions.txt"), false, kLittle, 0, nullptr);
        const HierarchicalFile hierarchicalAsText =
            readHierarchical(fixture(run, "Corvane_Hierachical.txt"), false, kLittle, 0, nullptr);
        for (const QString& problem : {asText.problem, hierarchicalAsText.problem}) {
            QVERIFY(!problem.isEmpty());
            QVERIFY2(problem.size() < fixture(run, "Corvane_predictions.txt").size() + 120, qPrintable(problem));
            for (const QChar c : problem)
                QVERIFY2(c.isPrint(), qPrintable(problem.toUtf8().toPercentEncoding()));
        }
    }

    // A run that kept no sample: heads and no records, and nothing wrong.
    void runWithoutKeptSamples()
    {
        const PredictionFile p =
            readPredictions(fixture("no_samples", "Corvane_predictions.txt"), false, kLittle, 1, nullptr);
        QVERIFY2(p.problem.isEmpty(), qPrintable(p.problem));
        QCOMPARE(p.sets.size(), 2);
        QVERIFY(p.iteration.isEmpty());
        const PredepFile d = readPredep(fixture("no_samples", "Corvane_predep.txt"), false, kLittle, 1);
        QVERIFY2(d.problem.isEmpty(), qPrintable(d.problem));
        QVERIFY(d.iteration.isEmpty() && d.haveAverage);
        const InitialLengthFile l = readInitialLengths(fixture("no_samples", "Corvane_LLo.txt"), false, kLittle);
        QVERIFY(l.problem.isEmpty() && l.ratio.isEmpty() && !l.missing);
        const PredepFile none = readPredep(fixture("hierarchical", "Corvane_predep.txt"), false, kLittle, 0);
        QVERIFY(none.noConstraint);
        QVERIFY(readPredictions("/nonexistent/Corvane_predictions.txt", false, kLittle, 0, nullptr).missing);
    }

    // Malformed text names the file and the line; the records before it are kept.
    void malformedTextNamesFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("kept");
        const QByteArray head = "1\n1\n0\t10.0\t12.0\t1.5\t0.1\t0\t\n3\nnames\n";
        QTest::newRow("short record") << head + "10\t1\t0\t0\t1\t0\t1.5\t0.1\t9\t12\t1.5\t0\t\n20\t2\t0\n"
                                      << ", line 7: the line ends before field 6" << 1;
        QTest::newRow("word for a number") << head + "10\t1\t0\t0\t1\t0\t1.5\t0.1\tx\t12\t1.5\t0\t\n"
                                           << ", line 6: field 9 \"x\" is not a number" << 0;
        QTest::newRow("head with stray fields")
            << QByteArray("1\n1\n0\t10.0\t12.0\t1.5\t0.1\t2\t20\t2\t21\t\n") << ", line 3: 9 fields" << 0;
        QTest::newRow("sample count not a number") << QByteArray("two\n") << ", line 1: the number of samples" << 0;
        QTest::newRow("empty file") << QByteArray() << ", line 1: the file is empty" << 0;
    }
    void malformedTextNamesFileAndLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "Corvane_predictions.txt", text);
        const PredictionFile file = readPredictions(path, false, kLittle, 0, nullptr);
        QVERIFY2(file.problem.startsWith(path + where), qPrintable(file.problem));
        QCOMPARE(file.iteration.size(), kept);
    }

    // More records than announced (a burn-in that is not a multiple of the
    // thinning) are all read; a detrital sample's text head has no pairs.
    void recordsReadToTheEndAndDetritalHeads()
    {
        QTemporaryDir dir;
        const QByteArray text = "2\n1\n0\t10\t12\t1.5\t0.1\t1\t20\t2\t\n1\t-1\t-1\t0\t0\t3\t\n1\nnames\n"
                                "10\t1\t0\t0\t1\t0\t1.5\t0.1\t9\t12\t1.5\t1\t20\t2\t19\t21\t1\t0\t0\t-1\t-1\t0\t3\t\n"
                                "20\t2\t0\t0\t1\t0\t1.6\t0.1\t9\t12\t1.6\t1\t20\t2\t18\t22\t1\t0\t0\t-1\t-1\t0\t3\t\n";
        const QString path = writeFile(dir, "Corvane_predictions.txt", text);
        const PredictionFile file = readPredictions(path, false, kLittle, 1, nullptr);
        QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        QCOMPARE(file.iteration, QVector<double>({10, 20}));
        QCOMPARE(file.sets.at(1).heCount, 3);
        QCOMPARE(file.sets.at(1).listed, 0);
        QCOMPARE(file.block.at(1).at(0), 1.0);
        QCOMPARE(file.block.at(1).at(6), 3.0);
        const PredictionFile first = readPredictions(path, false, kLittle, 0, nullptr);
        QCOMPARE(first.block.at(1).at(kBlockFirstHe + 3), 22.0);
    }

    // Binary heads: a detrital last sample lists no analyses; without the
    // run's detrital flags the column count gives the mismatch away.
    void binaryDetritalSample()
    {
        QTemporaryDir dir;
        // Two samples of two analyses each, the second detrital: 5 + (7 + 8) + 7 columns.
        QByteArray bytes = binaryPredictionsHead(2, 2, false, 27);
        QDataStream out(&bytes, QIODevice::Append);
        out.setByteOrder(kLittle ? QDataStream::LittleEndian : QDataStream::BigEndian);
        out << qint32(30) << qint32(1) << 0.5 << 0.5 << qint32(1);
        for (int c = 0; c < 22; ++c)
            out << double(c);
        out << -42.42;
        const QString path = writeFile(dir, "Corvane_predictions.txt", bytes);
        const int detrital[50] = {0, 1};
        const PredictionFile file = readPredictions(path, true, kLittle, 1, detrital);
        QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        QCOMPARE(file.iteration, QVector<double>({30}));
        QCOMPARE(file.block.at(0).at(0), 15.0);
        const PredictionFile unflagged = readPredictions(path, true, kLittle, 1, nullptr);
        QVERIFY2(unflagged.problem.contains("columns, where the samples of the head have 35"),
                 qPrintable(unflagged.problem));
    }

    // A detrital last sample has no analysis entries in the hierarchical file either.
    void binaryHierarchicalFileWithDetritalSample()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(kLittle ? QDataStream::LittleEndian : QDataStream::BigEndian);
        auto f32 = [&out](float v) {
            out.setFloatingPointPrecision(QDataStream::SinglePrecision);
            out << v;
            out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        };
        out << qint32(2) << qint32(1);
        for (int s = 0; s < 2; ++s) {
            out << qint32(s) << 0.0 << 0.0 << 1.5 << 0.1 << qint32(2);
            for (int a = 0; s == 0 && a < 2; ++a) {
                f32(40);
                f32(3);
            }
        }
        out << qint32(-42) << qint32(2);
        for (int r = 0; r < 2; ++r) {
            out << qint32(10 * (r + 1)) << -5.0;
            out << qint32(0);
            f32(1);
            out << 1.5 << qint32(2) << qint32(0);
            f32(1.1f + r);
            out << qint32(-1);
            f32(0);
            out << qint32(1);
            f32(2.2f);
            f32(1);
            out << qint32(1);
            f32(1);
            out << 1.5 << qint32(2);
            f32(1);
        }
        out << qint32(1) << qint32(0) << qint32(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        out << qint32(0) << qint32(2) << 40.0 << 0.0 << 1.6 << 0.5 << qint32(-1) << qint32(0) << 0.0 << 0.0;
        out << qint32(1) << qint32(2) << 40.0 << 0.0 << 2.2 << 0.1;
        out << qint32(0) << 0.0 << 0.0 << 0.0 << 0.0;
        out << qint32(1) << qint32(1) << qint32(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        out << qint32(0) << 0.0 << 0.0 << 0.0 << 0.0;
        QTemporaryDir dir;
        const QString path = writeFile(dir, "Corvane_Hierachical.txt", bytes);
        const int detrital[50] = {0, 1};
        const HierarchicalFile file = readHierarchical(path, true, kLittle, 0, detrital);
        QVERIFY2(file.problem.isEmpty(), qPrintable(file.problem));
        QCOMPARE(file.iteration, QVector<double>({10, 20}));
        QCOMPARE(file.he.at(0), QVector<double>({double(1.1f), double(2.1f)}));
        QCOMPARE(file.heMean, QVector<double>({1.6, 2.2}));
        QVERIFY(file.haveSummary);
        const HierarchicalFile unflagged = readHierarchical(path, true, kLittle, 0, nullptr);
        QVERIFY2(unflagged.problem.contains("no end-of-head marker (-42)"),
                 qPrintable(unflagged.problem));
    }

    void binaryFilesCutShort_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("what");
        QTest::newRow("predictions") << "resampled_binary" << "Corvane_predictions.txt" << 100
                                     << ", record 100: the file ends inside the record";
        QTest::newRow("initial lengths") << "resampled_binary" << "Corvane_LLo.txt" << 10
                                         << ", record 100: the file ends inside the record";
        QTest::newRow("pre-depositional") << "resampled_binary" << "Corvane_predep.txt" << 8
                                          << ": its 7708 bytes after the head are not whole records and a summary";
        QTest::newRow("hierarchical") << "hierarchical_binary" << "Corvane_Hierachical.txt" << 40
                                      << "bytes after the head are not whole records and an end-of-run block";
    }
    void binaryFilesCutShort()
    {
        QFETCH(QString, run);
        QFETCH(QString, name);
        QFETCH(int, cut);
        QFETCH(QString, what);
        QFile source(fixture(run, name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray all = source.readAll();
        QTemporaryDir dir;
        const QString path = writeFile(dir, name, all.left(all.size() - cut));
        QString problem;
        if (name.contains("predictions"))
            problem = readPredictions(path, true, kLittle, 1, nullptr).problem;
        else if (name.contains("LLo"))
            problem = readInitialLengths(path, true, kLittle).problem;
        else if (name.contains("predep"))
            problem = readPredep(path, true, kLittle, 1).problem;
        else
            problem = readHierarchical(path, true, kLittle, 0, nullptr).problem;
        QVERIFY2(problem.startsWith(path) && problem.contains(what), qPrintable(problem));
    }

    void textFilesOfUnfinishedRuns()
    {
        QTemporaryDir dir;
        QFile source(fixture("resampled", "Corvane_predep.txt"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray all = source.readAll();
        const QString path = writeFile(dir, "Corvane_predep.txt", all.left(all.indexOf("SUMMARY")));
        const PredepFile predep = readPredep(path, false, kLittle, 1);
        QCOMPARE(predep.iteration.size(), 100);
        QVERIFY(!predep.haveAverage);
        QVERIFY2(predep.problem.contains("the file ends before its summary"), qPrintable(predep.problem));

        QFile hier(fixture("hierarchical", "Corvane_Hierachical.txt"));
        QVERIFY(hier.open(QIODevice::ReadOnly));
        const QByteArray h = hier.readAll();
        const QString hpath = writeFile(dir, "Corvane_Hierachical.txt", h.left(h.indexOf(" 1000 ")));
        const HierarchicalFile cut = readHierarchical(hpath, false, kLittle, 0, nullptr);
        QCOMPARE(cut.iteration.size(), 24);
        QCOMPARE(cut.he.at(2).size(), 24);
        QVERIFY(!cut.haveSummary);
        QVERIFY2(cut.problem.contains("the file ends before its end-of-run block"), qPrintable(cut.problem));
    }

    void sampleOutsideTheRun()
    {
        const PredictionFile p =
            readPredictions(fixture("resampled", "Corvane_predictions.txt"), false, kLittle, 2, nullptr);
        QVERIFY2(p.problem.contains("the run has 2 sample(s); sample 3 is not one of them"), qPrintable(p.problem));
        const HierarchicalFile h = readHierarchical(fixture("hierarchical_binary", "Corvane_Hierachical.txt"), true,
                                                    kLittle, 1, nullptr);
        QVERIFY2(h.problem.contains("sample 2 is not one of them"), qPrintable(h.problem));
    }

    // Bins: a value on an edge counts in the lower bin; equal values all in bin 0.
    void twentyBins_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<QVector<int>>("nonEmpty"); // bin, count pairs
        QTest::newRow("spread") << QVector<double>{0, 4.9, 10} << 0.0 << 10.0 << QVector<int>{1, 1, 9, 1, 18, 1};
        // Bins of width 0.75 from 0: 3.0 lies on the upper edge of bin 3.
        QTest::newRow("on an edge") << QVector<double>{1.25, 3.0, 13.75} << 1.25 << 13.75
                                    << QVector<int>{1, 1, 3, 1, 18, 1};
        QTest::newRow("all equal") << QVector<double>{3, 3, 3} << 3.0 << 3.0 << QVector<int>{0, 3};
        QTest::newRow("none") << QVector<double>{} << 0.0 << 1.0 << QVector<int>{};
    }
    void twentyBins()
    {
        QFETCH(QVector<double>, values);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(QVector<int>, nonEmpty);
        const Bins bins = binSorted(values, lo, hi);
        QVector<double> expected(kBins, 0.0);
        for (int i = 0; i + 1 < nonEmpty.size(); i += 2)
            expected[nonEmpty.at(i)] = nonEmpty.at(i + 1);
        QCOMPARE(bins.count, expected);
        QCOMPARE(bins.samples().first().interval.minValue(), lo - 0.1 * (hi - lo));
    }

    void sortAndColour()
    {
        double ra[4] = {-7, 3, 1, 2};
        sort1(3, ra);
        QCOMPARE(QVector<double>({ra[0], ra[1], ra[2], ra[3]}), QVector<double>({-7, 1, 2, 3}));
        double two[3] = {9, 5, 4};
        sort1(2, two);
        QCOMPARE(QVector<double>({two[0], two[1], two[2]}), QVector<double>({9, 4, 5}));
        QCOMPARE(sorted({}), QVector<double>());
        QCOMPARE(sorted({2}), QVector<double>({2}));
        Histogram bars("h", QColor(10, 20, 30, 40));
        QCOMPARE(bars.brush().color(), QColor(10, 20, 30, 180));
        const double heights[2] = {4, 6};
        bars.setValues(2, heights);
        QCOMPARE(bars.sample(1).value, 6.0);
        QCOMPARE(bars.sample(1).interval.minValue(), 1.0);
        QVERIFY(!bars.sample(1).interval.contains(2.0));
    }
};

QTEST_MAIN(MonitorRecordsTest)
#include "test_monitor_records.moc"
