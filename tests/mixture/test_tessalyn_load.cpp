// Loading the user's file of single-grain ages: the samplers' data sorted by
// age, the export's grain arrays moving with their grains, the working copy
// in file order, the log echo, and malformed files refused with the file and
// line named while nothing already loaded changes.
#include <QAction>
#include <QFile>
#include <QTextEdit>
#include <QtTest>

#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "mainwindow.h"
#include "sampler/many_grains_file.h"
#include "mixture_data.h"
#include "tessalyn_test_support.h"

class TessalynLoadTest : public QObject, MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        openWindow();
    }

    void cleanup() { closeWindow(); }

    void fixtureFillsTheDataSortedByAge()
    {
        const QString file = work->path("site4.txt");
        QVERIFY(copyFixture("site4.txt", file));
        QVERIFY(window->loadFile(file));

        QCOMPARE(R1, 8);
        QCOMPARE(window->Ndata, 8);
        const double ages[] = {48.0, 48.0, 49.5, 51.0, 52.0, 118.0, 121.5, 125.0};
        // Each grain's error, counts, composition and identifier as in the file.
        struct Grain {
            float age, error, ns, ni, comp;
        };
        const std::map<int, Grain> byId = {
            {1, {52.0f, 4.0f, 30, 60, 1.5f}},  {2, {118.0f, 9.0f, 55, 50, 2.0f}},
            {3, {48.0f, 3.5f, 25, 55, -1.0f}}, {4, {49.5f, 4.2f, 20, 45, 1.8f}},
            {5, {121.5f, 8.0f, 60, 52, 2.2f}}, {6, {48.0f, 3.0f, 28, 58, 1.6f}},
            {7, {125.0f, 10.0f, 70, 55, 2.4f}}, {8, {51.0f, 4.1f, 27, 57, 1.7f}}};
        for (int i = 0; i < 8; i++) {
            QCOMPARE(xx[i], ages[i]);
            const Grain &g = byId.at(NewAgeID[i]);
            QCOMPARE(NewAge[i], g.age);
            QCOMPARE(err[i], double(g.error));
            QCOMPARE(NewAgeError[i], g.error);
            QCOMPARE(New_Ns[i], g.ns);
            QCOMPARE(New_Ni[i], g.ni);
            QCOMPARE(New_AgeComp[i], g.comp);
        }
        QCOMPARE(QString(dataTitle), QString("Site 4 detrital apatite"));
        QCOMPARE(Depth, 1250.5f);
        QCOMPARE(NConstraints, 2);
        QCOMPARE(NLengthsNew, 3);
        QCOMPARE(NCountsNew, 8);
        QCOMPARE(zeta, 350.0f);
        QCOMPARE(Nd, 5000.0f);
        QCOMPARE(Constraint[1], 20.0f);
        QCOMPARE(PConstraint[1], 10.0f);
        QCOMPARE(Length[1], 13.1f);
        QCOMPARE(NewLenID[2], 1);
        QCOMPARE(QString(myfoo), SessionPath);
        // The export's stem: the path before its first dot.
        QCOMPARE(QString(filer), work->path("site4"));
        QCOMPARE(il, int(std::strlen(filer)));
    }

    void workingCopyKeepsFileOrderAndTheLogEchoesIt()
    {
        const QString file = work->path("site4.txt");
        QVERIFY(copyFixture("site4.txt", file));
        QVERIFY(window->loadFile(file));

        const QStringList lines = readText(session(".tessalyndata.txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QString("8"));
        QCOMPARE(lines[1], QString("52.000000 4.000000"));
        QCOMPARE(lines[3], QString("48.000000 3.500000"));
        const QString log = window->textEdit->toPlainText();
        QVERIFY(log.contains("52.000000 4.000000"));
        QVERIFY(log.contains("8 data read"));
        QVERIFY(log.contains(file));

        QVERIFY(window->MixNormalAction->isEnabled());
        QVERIFY(window->MixSkewAction->isEnabled());
        QVERIFY(window->plotRadialAction->isEnabled());
        QCOMPARE(window->CurrentFileOpen, file);
        QCOMPARE(MyDir, work->path().chopped(1));
        QCOMPARE(window->windowTitle(), QString("site4.txt[*] - Tessalyn"));
    }

    // Only the order of the numbers matters after the title line. A "." in a
    // folder's name is no extension: the outputs stay beside the data file.
    void recordsMayShareLinesAndAFolderDotKeepsTheStem()
    {
        QDir(work->path()).mkdir("run.1");
        const QString file = work->path("run.1/sample.txt");
        QVERIFY(copyFixture("one_line_records.txt", file));
        QVERIFY(window->loadFile(file));
        QCOMPARE(R1, 3);
        QCOMPARE(xx[0], 10.0);
        QCOMPARE(xx[1], 20.0);
        QCOMPARE(xx[2], 30.0);
        QCOMPARE(err[1], 1.5);
        QCOMPARE(NewAgeID[0], 2);
        QCOMPARE(QString(filer), work->path("run.1/sample"));
    }

    void zeroGrainsLoad()
    {
        const QString file = work->path("empty.txt");
        writeText(file, "No grains\n0\n2 0 0 350 1e6 5000\n2 1 3 4\n0 10\n");
        QVERIFY(window->loadFile(file));
        QCOMPARE(R1, 0);
        QCOMPARE(readText(session(".tessalyndata.txt")), QString("0\n"));
        QVERIFY(window->textEdit->toPlainText().contains("0 data read"));
    }

    // A loaded file stays loaded, and its log and working copy unchanged, when
    // bytes are refused with reason.
    void expectRefusedKeepingTheLoadedFile(const QByteArray &bytes, const QString &reason)
    {
        const QString good = work->path("site4.txt");
        QVERIFY(copyFixture("site4.txt", good));
        QVERIFY(window->loadFile(good));
        const QString logBefore = window->textEdit->toPlainText();
        const QString copyBefore = readText(session(".tessalyndata.txt"));
        double *const agesBefore = xx;

        const QString bad = work->path("bad.txt");
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        MessageBoxCatcher boxes;
        QVERIFY(!window->loadFile(bad));
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts()[0].startsWith("Cannot read file " + bad + ":\n"), qPrintable(boxes.texts()[0]));
        QVERIFY2(boxes.texts()[0].contains(reason), qPrintable(boxes.texts()[0]));
        QVERIFY2(boxes.texts()[0].count(bad) == 1, qPrintable(boxes.texts()[0]));

        QCOMPARE(R1, 8);
        QCOMPARE(xx, agesBefore);
        QCOMPARE(xx[7], 125.0);
        QCOMPARE(NCountsNew, 8);
        QCOMPARE(QString(dataTitle), QString("Site 4 detrital apatite"));
        QCOMPARE(window->CurrentFileOpen, good);
        QCOMPARE(window->textEdit->toPlainText(), logBefore);
        QCOMPARE(readText(session(".tessalyndata.txt")), copyBefore);
        QCOMPARE(window->recentFiles.first(), good);
    }

    void malformedFileIsRefusedWithItsLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        const QString head = "Bad sample\n100\n2 0 2 350 1e6 5000\n2 1 3 4\n0 10\n";
        QTest::newRow("decimal comma in an age") << head + "10 1 5 6 1 1\n12,5 1 5 6 1 2\n" << "line 7: the age of grain 2 of 2";
        QTest::newRow("file ends inside the grains") << head + "10 1 5 6 1 1\n" << "line 6: the file ends where the age of grain 2 of 2";
        QTest::newRow("identifier not whole") << head + "10 1 5 6 1 1.5\n" << "line 6: the identifier of grain 1 of 2";
        QTest::newRow("error not positive") << head + "10 0 5 6 1 1\n11 1 5 6 1 2\n" << "line 6: the error of grain 1 of 2 is 0";
        QTest::newRow("grains past the most") << "Big\n100\n2 0 10001 350 1e6 5000\n"
                                              << "line 3: 10001 grains is outside 0 to 10000";
        QTest::newRow("lengths past capacity") << "Big\n100\n2 501 1 350 1e6 5000\n" << "line 3: 501 track lengths is outside 0 to 500";
        QTest::newRow("negative count") << "Neg\n100\n2 0 -1 350 1e6 5000\n" << "line 3: -1 grains";
        QTest::newRow("missing track record") << "L\n100\n2 1 1 350 1e6 5000\n2 1 3 4\n0 10\n10 1 5 6 1 1\n14.0 30\n" << "line 7: the file ends where the grain identifier of track 1 of 1";
        QTest::newRow("title only") << "Just a title\n" << "line 2: the file ends where the depth";
        // Values no measurement gives: each would reach the samplers or the
        // exported Corvane files.
        QTest::newRow("negative Ns") << head + "10 1 -5 6 1 1\n11 1 5 6 1 2\n" << "line 6: Ns of grain 1 of 2 is -5";
        QTest::newRow("Ns not whole") << head + "10 1 5.5 6 1 1\n11 1 5 6 1 2\n" << "line 6: Ns of grain 1 of 2 is 5.5";
        QTest::newRow("Ni of 1e9") << head + "10 1 5 1e9 1 1\n11 1 5 6 1 2\n" << "line 6: Ni of grain 1 of 2 is 1e+09";
        QTest::newRow("negative age") << head + "-10 1 5 6 1 1\n11 1 5 6 1 2\n"
                                      << "line 6: the age of grain 1 of 2 is -10, outside 0 to 4600";
        QTest::newRow("age past the Earth") << head + "10 1 5 6 1 1\n5000 1 5 6 1 2\n"
                                            << "line 7: the age of grain 2 of 2 is 5000";
        QTest::newRow("error of 1e-4 Ma") << head + "10 1e-4 5 6 1 1\n10 1e-4 5 6 1 2\n"
                                          << "line 6: the error of grain 1 of 2 is 0.0001, outside 0.001 to 4600";
        QTest::newRow("zeta 0") << "Z\n100\n2 0 2 0 1e6 5000\n2 1 3 4\n0 10\n10 1 5 6 1 1\n11 1 5 6 1 2\n"
                                << "line 3: zeta 0, rhod 1e+06 and Nd 5000 must be positive";
        QTest::newRow("constraint temperature 1e9") << "T\n100\n2 0 2 350 1e6 5000\n1 2 1e9 4\n0 10\n"
                                                    << "line 4: the constraint temperature 1e+09 +- 4 C";
        QTest::newRow("constraint time past the Earth") << "T\n100\n2 0 2 350 1e6 5000\n-5000 2 30 4\n0 10\n"
                                                        << "line 4: the constraint time plus its range (Ma) is 5002";
        // The component files carry the box to Corvane, which takes no
        // deposition after the present.
        QTest::newRow("constraint time past the present") << "T\n100\n2 0 2 350 1e6 5000\n-1 2 30 4\n0 10\n"
                                                          << "line 4: the constraint time 1 +- 2 Ma reaches past the present";
        QTest::newRow("present day below absolute zero") << "T\n100\n2 0 2 350 1e6 5000\n2 1 3 4\n-300 10\n"
                                                         << "line 5: the present-day temperature -300 +- 10 C";
        QTest::newRow("track length 40 um")
            << "L\n100\n2 1 1 350 1e6 5000\n2 1 3 4\n0 10\n10 1 5 6 1 1\n40 30 1\n"
            << "line 7: the length of track 1 of 1 is 40, outside 0 to 25";
        QTest::newRow("c-axis angle 100")
            << "L\n100\n2 1 1 350 1e6 5000\n2 1 3 4\n0 10\n10 1 5 6 1 1\n14 100 1\n"
            << "line 7: the angle of track 1 of 1 is 100, outside 0 to 90";
        // What Corvane's reader refuses in the exported component files.
        QTest::newRow("composition 500") << head + "10 1 5 6 500 1\n11 1 5 6 1 2\n"
                                         << "line 6: the composition of grain 1 of 2 is 500, outside -100 to 10";
        QTest::newRow("composition -1e30") << head + "10 1 5 6 1 1\n11 1 5 6 -1e30 2\n"
                                           << "line 7: the composition of grain 2 of 2 is -1e+30";
        QTest::newRow("zeta 2e5") << "Z\n100\n2 0 2 2e5 1e6 5000\n" << "line 3: zeta 200000 is above 10000";
        QTest::newRow("rhod 5e9") << "Z\n100\n2 0 2 350 5e9 5000\n" << "line 3: rhod 5e+09 is above 1e+08";
        QTest::newRow("Nd 1e8") << "Z\n100\n2 0 2 350 1e6 1e8\n" << "line 3: Nd 1e+08 is above 1e+07";
        // The limits Corvane's reader holds the exported files to, told with
        // the digits that set the value apart from its bound.
        QTest::newRow("zeta 10000.001") << "Z\n100\n2 0 2 10000.001 1e6 5000\n"
                                        << "line 3: zeta 10000.001 is above 10000,";
        QTest::newRow("Nd 10000001") << "Z\n100\n2 0 2 350 1e6 10000001\n" << "line 3: Nd 10000001 is above 10000000,";
        QTest::newRow("Nd 0.5") << "Z\n100\n2 0 2 350 1e6 0.5\n" << "line 3: Nd 0.5 is below 1:";
        QTest::newRow("Nd with a point between thousands") << "Z\n100\n2 0 2 350 1e6 5.000\n"
                                                           << "line 3: Nd \"5.000\" is written with a point between";
        QTest::newRow("Ni with a point between thousands") << head + "10 1 5 1.000 1 1\n11 1 5 6 1 2\n"
                                                           << "line 6: Ni of grain 1 of 2 \"1.000\" is written with";
        QTest::newRow("depth 1e30") << "D\n1e30\n2 0 2 350 1e6 5000\n"
                                    << "line 2: the depth (m) is 1e+30, outside -50000 to 50000";
        QTest::newRow("depth 50001") << "D\n50001\n2 0 2 350 1e6 5000\n"
                                     << "line 2: the depth (m) is 50001, outside -50000 to 50000";
        QTest::newRow("constraint count -5") << "C\n100\n-5 0 2 350 1e6 5000\n"
                                             << "line 3: -5 constraints is outside 0 to 6";
        QTest::newRow("constraint count 99999") << "C\n100\n99999 0 2 350 1e6 5000\n"
                                                << "line 3: 99999 constraints is outside 0 to 6";
        QTest::newRow("Ns and Ni past one grain's")
            << head + "10 1 60000 50000 1 1\n11 1 5 6 1 2\n"
            << "line 6: Ns 60000 and Ni 50000 of grain 1 of 2 are more than the 100000 tracks one grain can show";
        QTest::newRow("counts older than the Earth") << head + "10 1 500 1 1 1\n11 1 5 6 1 2\n"
                                                     << "line 6: Ns 500 and Ni 1 date grain 1 of 2 to 17";
        QTest::newRow("track length 0")
            << "L\n100\n2 1 1 350 1e6 5000\n2 1 3 4\n0 10\n10 1 5 6 1 1\n0 30 1\n"
            << "line 7: the length of track 1 of 1 is 0, outside 0 to 25";
        QTest::newRow("hexadecimal age") << head + "0x10 1 5 6 1 1\n11 1 5 6 1 2\n"
                                         << "line 6: the age of grain 1 of 2 must be a number";
        QTest::newRow("infinite error") << head + "10 inf 5 6 1 1\n11 1 5 6 1 2\n"
                                        << "line 6: the error of grain 1 of 2 must be a number";
    }

    void malformedFileIsRefusedWithItsLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        expectRefusedKeepingTheLoadedFile(text.toUtf8(), reason);
    }

    // Bytes that a reader built on C strings and strtod would misread
    // without a word; a UTF-8 byte-order mark is read past.
    void bytesThatAreNoTextAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "Bad sample\n100\n2 0 2 350 1e6 5000\n2 1 3 4\n0 10\n";
        QTest::newRow("NUL byte cutting an age short") << head + QByteArray("10 1 5 6 1 1\n12\0" "0 1 5 6 1 2\n", 26)
                                                       << ":\nline 7: holds a NUL byte";
        QByteArray utf16("\xff\xfe", 2);
        for (char c : head + "10 1 5 6 1 1\n11 1 5 6 1 2\n") utf16 += QByteArray(1, c) + QByteArray(1, '\0');
        QTest::newRow("UTF-16") << utf16 << ":\nline 1: holds UTF-16 text";
    }

    void bytesThatAreNoTextAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        expectRefusedKeepingTheLoadedFile(bytes, reason);
    }

    void byteOrderMarkIsReadPast()
    {
        const QString file = work->path("bom.txt");
        writeText(file, QString::fromUtf8("\xEF\xBB\xBFMarked\n100\n2 0 2 350 1e6 5000\n2 1 3 4\n0 10\n"
                                          "10 1 5 6 1 1\n11 1 5 6 1 2\n"));
        QVERIFY(window->loadFile(file));
        QCOMPARE(R1, 2);
        QCOMPARE(QString(dataTitle), QString("Marked"));
    }

    // The sizes detrital samples reach load whole, and the log shows them.
    void tenThousandGrainsLoad()
    {
        const QString file = work->path("many.txt");
        writeText(file, QString::fromStdString(many_grains_text(10000, 300)));
        QVERIFY(window->loadFile(file));
        QCOMPARE(R1, 10000);
        QCOMPARE(window->Ndata, 10000);
        QCOMPARE(int(NewAgeID.size()), 10000);
        const QStringList log = window->textEdit->toPlainText().split('\n');
        const QStringList copy = readText(session(".tessalyndata.txt")).split('\n', Qt::SkipEmptyParts).mid(1);
        QCOMPARE(copy.size(), 10000);
        const int first = log.indexOf(copy.first());
        QVERIFY(first > 0);
        QCOMPARE(log.mid(first, 10000), copy);
        QCOMPARE(log.value(first + 10000), QString("10000 data read"));
    }

    // A file that needs more memory than is left is refused like a damaged
    // one, and says why: the data loaded before stay, and so does the window.
    void outOfMemoryWhileReadingKeepsTheLoadedFile()
    {
        const QString good = work->path("site4.txt");
        QVERIFY(copyFixture("site4.txt", good));
        QVERIFY(window->loadFile(good));
        const QString logBefore = window->textEdit->toPlainText();
        const QString big = work->path("big.txt");
        writeText(big, QString::fromStdString(many_grains_text(10000, 0)));
        window->readData = [](const char *, int, char *) -> int { throw std::bad_alloc(); };

        MessageBoxCatcher boxes;
        QVERIFY(!window->loadFile(big));
        QCOMPARE(boxes.texts(),
                 QStringList{"Cannot read file " + big + ":\nthe computer has not enough memory for it."});
        QCOMPARE(R1, 8);
        QCOMPARE(window->Ndata, 8);
        QCOMPARE(window->CurrentFileOpen, good);
        QCOMPARE(window->textEdit->toPlainText(), logBefore);
        QVERIFY(window->MixNormalAction->isEnabled());
    }

    void unreadableFileNamesTheSystemReason()
    {
        MessageBoxCatcher boxes;
        const QString missing = work->path("missing.txt");
        QVERIFY(!window->loadFile(missing));
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts()[0].startsWith("Cannot read file " + missing + ":\n"));
        QVERIFY(!window->MixNormalAction->isEnabled());
    }

    // Equal ages may change places when a smaller age passes them; every
    // companion moves with its grain.
    void exchangeSortMovesCompanions()
    {
        float age[] = {5, 3, 3, 1}, e[] = {0.5f, 0.3f, 0.31f, 0.1f}, ns[] = {50, 30, 31, 10};
        float ni[] = {1, 2, 3, 4}, comp[] = {5, 6, 7, 8};
        int id[] = {1, 2, 3, 4};
        sort_array6(age, e, ns, ni, comp, id, 4);
        const float sortedAge[] = {1, 3, 3, 5};
        const int sortedId[] = {4, 3, 2, 1};
        for (int i = 0; i < 4; i++) {
            QCOMPARE(age[i], sortedAge[i]);
            QCOMPARE(id[i], sortedId[i]);
            QCOMPARE(ns[i], age[i] * 10 + (id[i] == 3 ? 1 : 0));
            QCOMPARE(comp[i], float(4 + id[i]));
        }
        double a[] = {5, 3, 3, 1}, b[] = {1, 2, 3, 4};
        sort_array(a, b, 4);
        QCOMPARE(b[0], 4.0);
        QCOMPARE(b[1], 3.0);
        QCOMPARE(b[2], 2.0);
        QCOMPARE(b[3], 1.0);
    }
};

QTEST_MAIN(TessalynLoadTest)
#include "test_tessalyn_load.moc"
