// The chain part of the step-heating file as the 4He/3He plot reads it: the
// use flags of a sample's block, the fit's notes inside a block, records of
// several samples, forward runs and files cut short.

#include <QtTest>

#include "zovez_plotdiff_he43.h"

#include <QBuffer>

using plotdiff::He43Chain;

namespace {

He43Chain readText(const QByteArray& text, int sample)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return plotdiff::readHe43Chain(&buffer, sample);
}

const char* const kTwoSamples =
    "Sample 0 2\n"
    "1 12 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "-2 12 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "Sample 1 3\n"
    "Problem Timestep 1 40 1e-9 0.5 \n"
    "Repeat\n"
    "1 12 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "Problem Timestep 2 40 1e-9 0.5 \n"
    "Repeat\n"
    "2 30 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "-3 12 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "10 0 0 0.1 0.2\n"
    "10 1 0 0.3 0.6 0.9\n"
    "20 0 0 0.3 0.4\n"
    "20 1 0 0.1 0.2 0.7\n"
    "30 0 0 0.2 0.3\n"
    "30 1 0 0.2 0.4 0.8\n";

} // namespace

class PlotDiffHe43Test : public QObject
{
    Q_OBJECT

private slots:
    void readsSampleBlockAndChain_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("sample");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QVector<int>>("use");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QVector<double>>("mean");
        QTest::addColumn<QVector<double>>("lower");
        QTest::addColumn<QVector<double>>("upper");

        const QByteArray two(kTwoSamples);
        QTest::newRow("first sample") << two << 0 << true << false << QVector<int>{1, -2} << 3
                                      << QVector<double>{0.2, 0.3} << QVector<double>{0.1, 0.2}
                                      << QVector<double>{0.3, 0.4};
        QTest::newRow("fit notes inside the block")
            << two << 1 << true << false << QVector<int>{1, 2, -3} << 3 << QVector<double>{0.2, 0.4, 0.8}
            << QVector<double>{0.1, 0.2, 0.7} << QVector<double>{0.3, 0.6, 0.9};
        QTest::newRow("sample without a block")
            << two << 4 << false << true << QVector<int>{} << 0 << QVector<double>{} << QVector<double>{}
            << QVector<double>{};
        QTest::newRow("forward run, end of file after the blocks")
            << QByteArray("Sample 0 1\nRepeat\n1 12 0 0 0 0 0 0 0 0 0 0 0 0\n") << 0 << true << true
            << QVector<int>{1} << 0 << QVector<double>{} << QVector<double>{} << QVector<double>{};
        QTest::newRow("forward run, empty line after the blocks")
            << QByteArray("Sample 0 1\n1 12 0 0 0 0 0 0 0 0 0 0 0 0\n\n") << 0 << true << true
            << QVector<int>{1} << 0 << QVector<double>{} << QVector<double>{} << QVector<double>{};
        QTest::newRow("block cut short")
            << QByteArray("Sample 0 3\n1 12 0 0 0 0 0 0 0 0 0 0 0 0\n") << 0 << true << true
            << QVector<int>{1} << 0 << QVector<double>{} << QVector<double>{} << QVector<double>{};
        QTest::newRow("record cut short reads missing values as 0")
            << QByteArray("Sample 0 2\n1 1 0\n2 1 0\n5 0 0 0.5 0.7\n6 0 0 0.3\n") << 0 << true << false
            << QVector<int>{1, 2} << 2 << QVector<double>{0.4, 0.35} << QVector<double>{0.3, 0.0}
            << QVector<double>{0.5, 0.7};
    }

    void readsSampleBlockAndChain()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, sample);
        const He43Chain chain = readText(text, sample);
        QTEST(chain.found, "found");
        QTEST(chain.forward, "forward");
        QTEST(chain.use, "use");
        QTEST(chain.kept, "kept");
        QFETCH(QVector<double>, mean);
        QFETCH(QVector<double>, lower);
        QFETCH(QVector<double>, upper);
        QCOMPARE(chain.mean.size(), mean.size());
        for (int j = 0; j < mean.size(); ++j) {
            QVERIFY2(qAbs(chain.mean[j] - mean[j]) < 1e-12, qPrintable(QString("mean of step %1").arg(j)));
            QCOMPARE(chain.lower[j], lower[j]);
            QCOMPARE(chain.upper[j], upper[j]);
        }
    }

    // With L values per tail the bounds are the L-th smallest and the L-th
    // largest value: 400 records of one block keep 10 values in each tail.
    void boundsAreTheTailValues_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("tail");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("79 records: extremes") << 79 << 1 << 1.0 << 79.0;
        QTest::newRow("400 records: tenth from each end") << 400 << 10 << 10.0 << 391.0;
    }

    void boundsAreTheTailValues()
    {
        QFETCH(int, records);
        QByteArray text("Sample 0 1\n1 1 0\n");
        // Values in a scrambled order so that every insertion rule is used.
        for (int i = 0; i < records; ++i) {
            const int v = (i * 37) % records + 1;
            text += QByteArray::number(i) + " 0 0 " + QByteArray::number(v) + "\n";
        }
        const He43Chain chain = readText(text, 0);
        QTEST(chain.tail, "tail");
        QCOMPARE(chain.kept, records);
        QTEST(chain.lower.value(0), "lower");
        QTEST(chain.upper.value(0), "upper");
    }

    void tailSize_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("tail");
        QTest::newRow("few records") << 10 << 1 << 1;
        QTest::newRow("two blocks share the records") << 800 << 2 << 10;
        QTest::newRow("no block") << 100 << 0 << 1;
    }

    void tailSize()
    {
        QFETCH(int, records);
        QFETCH(int, blocks);
        QTEST(plotdiff::he43TailSize(records, blocks), "tail");
    }
};

QTEST_GUILESS_MAIN(PlotDiffHe43Test)
#include "test_plotdiff_he43.moc"
