// The normal form of a sample data file and its split into the data sheets'
// working files, byte for byte.
#include <QtTest>

#include "run_state.h"
#include "sample_file_text.h"

using sample_text::SplitSample;

namespace {

QByteArray fixture(const QString &path)
{
    QFile file(QStringLiteral(TEST_DATA_DIR) + "/" + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SplitSample splitText(const QByteArray &text)
{
    return sample_text::splitSample(sample_text::splitLines(sample_text::normaliseText(text)));
}

// The apatite example: one constraint box, two grains, three lengths.
const QByteArray kExample = "S12_EDM\n0.0 0.0 0.0\n1 3 2 350 1e+06 2000\n105\n3 0.45 0.1\n1 16.3\n1\n0\n1\n"
                            "15 5 20.0 20.0\n85.5 4.2\n14.1 1.41\n1.5 0.15\n10 25 0.4\n12 30 0.5\n"
                            "14.0 35 0.4\n13.5 60 0.5\n12.2 20 0.45\n";

// A sample with a kinetic line and the He block given.
QByteArray withKineticAndHelium(const QByteArray &kinetic, const QByteArray &helium)
{
    return "Rock\n1 2 300\n0 1 1 350 1e6 2000\n105\n" + kinetic + "\n1 16.3\n0\n0\n1\n80 4\n14 1.4\n1.5 0.15\n"
           "10 20\n14.5\n" + helium;
}

} // namespace

class SampleFileTextTest : public QObject
{
    Q_OBJECT

private slots:
    void normalForm_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("normal");
        QTest::newRow("already normal") << kExample << kExample;
        QTest::newRow("Windows line ends") << QByteArray("a b\r\nc\r\n") << QByteArray("a b\nc\n");
        QTest::newRow("carriage returns only") << QByteArray("a\rb\r\rc") << QByteArray("a\nb\n\nc\n");
        QTest::newRow("mixed ends, no last end") << QByteArray("a\r\nb\rc\nd") << QByteArray("a\nb\nc\nd\n");
        QTest::newRow("tabs and runs of blanks") << QByteArray("\t1\t 2   3 \n") << QByteArray("1 2 3\n");
        QTest::newRow("decimal commas") << QByteArray("1,5 2,25\n") << QByteArray("1.5 2.25\n");
        QTest::newRow("empty lines kept") << QByteArray("a\n\n \nb\n") << QByteArray("a\n\n\nb\n");
        QTest::newRow("UTF-8 kept") << QByteArray("Ro\xc3\xa9  \xc2\xb1 2\n") << QByteArray("Ro\xc3\xa9 \xc2\xb1 2\n");
        QTest::newRow("Latin-1 kept byte for byte") << QByteArray("85,5 \xb1\t4,2\n") << QByteArray("85.5 \xb1 4.2\n");
        QTest::newRow("a line longer than 4095 bytes stays whole")
            << QByteArray(5000, 'x') + "\r" + QByteArray(10, 'y') << QByteArray(5000, 'x') + "\n" + QByteArray(10, 'y') + "\n";
        QTest::newRow("empty file") << QByteArray() << QByteArray();
    }

    void normalForm()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, normal);
        QCOMPARE(sample_text::normaliseText(raw), normal);
        // The normal form is a fixed point: opening a file twice changes nothing.
        QCOMPARE(sample_text::normaliseText(normal), normal);
    }

    void binaryBytesAreFoundWithTheirLine_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("byte");
        QTest::newRow("text") << kExample << 0 << 0;
        QTest::newRow("form feed and vertical tab are text") << QByteArray("a\f\vb\n") << 0 << 0;
        QTest::newRow("NUL on line 3") << QByteArray("a\r\nb\rc\0d", 8) << 3 << 0;
        QTest::newRow("escape on line 1") << QByteArray("\x1b[0m") << 1 << 0x1b;
        QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1a\n", 8) << 2 << 0x1a;
    }

    void binaryBytesAreFoundWithTheirLine()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, line);
        QFETCH(int, byte);
        const sample_text::BinaryByte found = sample_text::firstBinaryByte(raw);
        QCOMPARE(found.line, line);
        if (line) QCOMPARE(int(found.byte), byte);
    }

    void exampleSplitsIntoTheSheetsFiles()
    {
        const SplitSample s = splitText(kExample);
        QCOMPARE(s.counts, QByteArray("S12_EDM\n0.0 0.0 0.0\n2 350 1e+06 2000\n0.45 0.1 3\n1\n2 0.0 0.0 \n85.5 4.2\n"
                                      "10 25 0.4\n12 30 0.5\n"));
        QCOMPARE(s.lengths, QByteArray("S12_EDM\n0.0 0.0 0.0\n3 1 0 1\n0.45 0.1 3\n14.0 35 0.4\n13.5 60 0.5\n"
                                       "12.2 20 0.45\n"));
        for (const QByteArray *titleOnly : {&s.helium, &s.zonedHelium, &s.vitrinite})
            QCOMPARE(*titleOnly, QByteArray("S12_EDM\n0.0 0.0 0.0\n"));
        QCOMPARE(s.elevation, 0.0f);
        QCOMPARE(s.sampleFT, 1);
        QVERIFY(!s.multiComp);
        QCOMPARE(s.nHe, 0);
        QCOMPARE(s.nVR, 0);
    }

    // Composition bins, a zoned grain, both G2015 damage codes (+5 and -5,
    // each followed by its damage-parameter line) and a vitrinite block.
    void fullSampleSplitsIntoTheSheetsFiles()
    {
        const SplitSample s = splitText(fixture("set_up/assembled.txt"));
        const QByteArray head = "Rock A\n100 200 1500\n";
        const QByteArray bins = "3\n0.0 0.5\n0.5 1.0\n1.0 2.0\n";
        QCOMPARE(s.counts, head + "2 350 1.23457e+06 5000\n-0.8 -0.22 0\n" + bins + "95.2 6.1\n12 30 1.5\n7 20 -0.7\n");
        QCOMPARE(s.lengths, head + "3 1 0 1\n-0.8 -0.22 0\n" + bins + "14.2 30 1.5\n13.1 1.2\n12.0 45 0.3\n");
        const QByteArray zoning = "2\n0 20 30 5\n45.5 20 30 5\n5 2 2\n";
        QCOMPARE(s.helium, head + "5\n10.5 -20 -30 -5 45.6 2.3 120 80 80\n" + zoning +
                               "A 20 0.005 138000 5 2 10\n0.1 34 0.5 0.2 0.3\n"
                               "15.2 30 40 0 -45.6 -2.3 120 -80 80\nA 20 0.005 138000 -5 2 0\n"
                               "0.1 34 0.5 0.2 0.3 30 40\n");
        QCOMPARE(s.zonedHelium, head + zoning);
        QCOMPARE(s.vitrinite, head + "1\n0.85 -0.05\n1\n-1.6 3.7 0 0\n2\n142.2560 0.030 3.156e+26\n"
                                     "150.0000 0.970 3.156e+26\n");
        QCOMPARE(s.elevation, 1500.0f);
        QVERIFY(s.multiComp);
        QCOMPARE(s.nHe, 2);
        QCOMPARE(s.nAlpha, 5);
        QCOMPARE(s.nVR, 1);
        QCOMPARE(s.vrConstrain, 1);
    }

    void kineticLinesOfTheSheets_data()
    {
        QTest::addColumn<QByteArray>("kinetic");
        QTest::addColumn<QByteArray>("sheetLine");
        QTest::addColumn<int>("sampleFT");
        // The kind (kinetic code) follows the value, so that the sheets keep it.
        QTest::newRow("no uncertainty") << QByteArray("0 1.8") << QByteArray("1.8 0 0") << 0;
        QTest::newRow("decimal comma") << QByteArray("0\t1,8\t0,2") << QByteArray("1.8 0.2 0") << 1;
        QTest::newRow("bins, negative uncertainty") << QByteArray("-0 0.8 -0.22") << QByteArray("-0.8 -0.22 0") << 1;
        QTest::newRow("bins, positive uncertainty") << QByteArray("-3 0.8 0.22") << QByteArray("-0.8 -0.22 3") << 1;
        // The file's digits, whatever their number, so that a review saves them back.
        QTest::newRow("small values") << QByteArray("3 0.00001 0.0000025") << QByteArray("0.00001 0.0000025 3") << 1;
        QTest::newRow("seven digits") << QByteArray("0 1.2345678 0.0123456") << QByteArray("1.2345678 0.0123456 0") << 1;
        QTest::newRow("bins, seven digits") << QByteArray("-0 0.8765432 0.2345678") << QByteArray("-0.8765432 -0.2345678 0")
                                            << 1;
        QTest::newRow("plus sign") << QByteArray("0 +1.8 0.2") << QByteArray("1.8 0.2 0") << 1;
        QTest::newRow("Dpar 4.5") << QByteArray("0 4.5 0.22") << QByteArray("4.5 0.22 0") << 1;
        QTest::newRow("effective Cl") << QByteArray("5 -0.3 0.1") << QByteArray("-0.3 0.1 5") << 1;
    }

    void kineticLinesOfTheSheets()
    {
        QFETCH(QByteArray, kinetic);
        QFETCH(QByteArray, sheetLine);
        QFETCH(int, sampleFT);
        const bool bins = kinetic.startsWith('-');
        const SplitSample s = splitText(withKineticAndHelium(kinetic + (bins ? "\n1\n0 2" : ""), ""));
        const QList<QByteArray> counts = s.counts.split('\n'), lengths = s.lengths.split('\n');
        QCOMPARE(counts.value(3), sheetLine);
        QCOMPARE(lengths.value(3), sheetLine);
        QCOMPARE(s.sampleFT, sampleFT);
        QCOMPARE(s.multiComp, bins);
        if (bins) {
            QCOMPARE(counts.mid(4, 2), QList<QByteArray>({"1", "0 2"}));
            QCOMPARE(lengths.mid(4, 2), QList<QByteArray>({"1", "0 2"}));
        } else {
            QCOMPARE(counts.mid(4, 2), QList<QByteArray>({"1", "1 0.0 0.0 "}));
        }
    }

    void mineralLinesOfTheHeliumSheet_data()
    {
        QTest::addColumn<QByteArray>("mineral");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<float>("d0");
        QTest::addColumn<float>("ea");
        QTest::newRow("three fields") << QByteArray("20 0.005 138000") << QByteArray("20 0.005 138000") << 0.005f
                                      << 138000.0f;
        QTest::newRow("three fields, seven digits")
            << QByteArray("18.01234 1.2345678e-05 138400.5") << QByteArray("18.01234 1.2345678e-05 138400.5")
            << 1.2345678e-5f << 138400.5f;
        QTest::newRow("no damage model, seven digits")
            << QByteArray("A 18.01234 0.0051234 138400.5 0 2") << QByteArray("A 18.01234 0.0051234 138400.5 0 2")
            << 0.0051234f << 138400.5f;
        QTest::newRow("damage code 1") << QByteArray("A 20 1 1 1 2") << QByteArray("A 20 2e-07 109200 1 2") << 2.0e-7f
                                       << 109200.0f;
        QTest::newRow("damage code 2") << QByteArray("A 20 0.005 138000 2 2")
                                       << QByteArray("A 20 6.0714e-05 122300 2 2") << 6.0714e-5f << 122300.0f;
        QTest::newRow("damage code 3") << QByteArray("Z 20,5 1 1 3 2 15")
                                       << QByteArray("Z 20.5 19.3189 165000 3 2 15") << 19.3189f << 165000.0f;
    }

    void mineralLinesOfTheHeliumSheet()
    {
        QFETCH(QByteArray, mineral);
        QFETCH(QByteArray, written);
        QFETCH(float, d0);
        QFETCH(float, ea);
        const SplitSample s = splitText(withKineticAndHelium("0 2 0.1", "1\n0\n5 10 20 0 50 2 100 80 80\n" + mineral + "\n"));
        QCOMPARE(s.helium, QByteArray("Rock\n1 2 300\n0\n5 10 20 0 50 2 100 80 80\n") + written + "\n");
        QCOMPARE(s.nHe, 1);
        QVERIFY(s.kineticsRead);
        QCOMPARE(s.d0, d0);
        QCOMPARE(s.ea, ea);
    }

    // A negative number in the He count's place: vitrinite data alone.
    void vitriniteWithoutHelium()
    {
        const SplitSample s = splitText(fixture("set_up/W1_VR_0.txt"));
        QCOMPARE(s.nHe, 0);
        QCOMPARE(s.nVR, 1);
        QCOMPARE(s.vrConstrain, 0);
        QCOMPARE(s.vitrinite, QByteArray("W1_VR_0\n512 4000 -250.00\n1\n0.85 0.05\n0\n-1.6 3.7 0 0\n2\n"
                                         "142.2560 0.030 3.156e+26\n150.0000 0.970 3.156e+26\n"));
    }

    // A file shorter than its counts: the missing lines are empty, and a
    // count far beyond the sheets' capacity writes no more than it.
    void shortFilesAndHugeCounts()
    {
        const SplitSample shortFile = splitText("Rock\n1 2 300\n0 2 3 350 1e6 2000\n105\n0 2 0.1\n");
        QCOMPARE(shortFile.counts, QByteArray("Rock\n1 2 300\n3 350 1e6 2000\n2 0.1 0\n1\n3 0.0 0.0 \n\n\n\n\n"));
        QCOMPARE(shortFile.lengths, QByteArray("Rock\n1 2 300\n2 0 0 0\n2 0.1 0\n\n\n"));
        const SplitSample huge = splitText("Rock\n1 2 300\n2000000000 2000000000 2000000000 350 1e6 2000\n");
        QCOMPARE(huge.counts.count('\n'), 7 + MAXGRAINS);
        QCOMPARE(huge.lengths.count('\n'), 4 + MAXLENGTHS);
    }
};

QTEST_MAIN(SampleFileTextTest)
#include "test_sample_file_text.moc"
