#include <QtTest>

#include "app_test_support.h"
#include "options_file.h"
#include "plot_font.h"
#include "run_state.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"

namespace {

// The file as the writers produce it from the start values of a session.
const QStringList defaultLines = {
    "TemperatureScale 1", "PlotScale 0", "Binary 0", "Graphics 0", "Time 1", "150 150",
    "Helvetica/10/0/75", "0", "/data/samples", "1 100", "-1000 -1000 -1000 -1000",
    "0", "0", "0", "1", "-1",
};

QByteArray joined(const QStringList &lines)
{
    return (lines.join('\n') + '\n').toLocal8Bit();
}

void setStartValues()
{
    PlotTscale = 1; PlotPlotscale = 0; BinaryOutput = 0; GraphicsFormat = 0; Plottimescale = 1;
    TimeMaxForward = TempMaxForward = 150.0f;
    MyFontName.clear(); MyFontSize = 10; MyFontStyle = 0; MyFontWeight = 75;
    WindowsOpen = 0; currDir.clear();
    MinHeErrorScale = 1.0f; MaxHeErrorScale = 100.0f;
    PlotTimeMin = PlotTimeMax = PlotTempMin = PlotTempMax = 0.0f;
    PlotSingleTt = 0; Gradient = 0; GaussianProposalStore = 0; RejectComplexStore = 1; Marrick = -1;
}

QString n(float v) { return QString::number(double(v)); }

// Every option the file carries, in file order, as one comparable text.
QString snapshot()
{
    return QStringList{
        QString::number(PlotTscale), QString::number(PlotPlotscale), QString::number(BinaryOutput),
        QString::number(GraphicsFormat), QString::number(Plottimescale),
        n(TimeMaxForward), n(TempMaxForward),
        MyFontName, QString::number(MyFontSize), QString::number(MyFontStyle), QString::number(MyFontWeight),
        QString::number(WindowsOpen), currDir, n(MinHeErrorScale), n(MaxHeErrorScale),
        n(PlotTimeMin), n(PlotTimeMax), n(PlotTempMin), n(PlotTempMax),
        QString::number(PlotSingleTt), QString::number(Gradient), QString::number(GaussianProposalStore),
        QString::number(RejectComplexStore), QString::number(Marrick),
    }.join('|');
}

} // namespace

class CorvaneOptionsTest : public QObject
{
    Q_OBJECT

    ScratchSession session;
    QString file() const { return session.workPath("options.txt"); }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init()
    {
        session.freshWorkingDirectory();
        setStartValues();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void writeThenReadGivesTheSameOptions()
    {
        PlotTscale = -1; PlotPlotscale = 1; BinaryOutput = 1; GraphicsFormat = 1; Plottimescale = -1;
        TimeMaxForward = 400.5f; TempMaxForward = 0.001f;
        MyFontName = "DejaVu Sans"; MyFontSize = 14; MyFontStyle = 2; MyFontWeight = 63;
        WindowsOpen = 1; currDir = "/data/my samples";
        MinHeErrorScale = 0.5f; MaxHeErrorScale = 250.0f;
        PlotTimeMin = 0.0f; PlotTimeMax = 500.0f; PlotTempMin = 10.0f; PlotTempMax = 200.0f;
        PlotSingleTt = 1; Gradient = 1; GaussianProposalStore = 1; RejectComplexStore = 0; Marrick = 0;
        const QString written = snapshot();

        QString error;
        QVERIFY2(writeOptionsFile(file(), &error), qPrintable(error));
        setStartValues();
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Read);
        QCOMPARE(snapshot(), written);
    }

    // The file never holds an empty family, which would leave the plots' faces
    // to the platform; the family read back is the one written.
    void fontFamilyIsNeverStoredEmpty_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString() << defaultPlotFontFamily();
        QTest::newRow("blank") << QString(" ") << defaultPlotFontFamily();
        QTest::newRow("chosen") << QString("Nimbus Sans") << QString("Nimbus Sans");
    }
    void fontFamilyIsNeverStoredEmpty()
    {
        QFETCH(QString, family);
        QFETCH(QString, stored);
        QVERIFY(!defaultPlotFontFamily().isEmpty());
        MyFontName = family;
        QVERIFY(writeOptionsFile(file(), nullptr));
        const QList<QByteArray> lines = ScratchSession::readFile(file()).split('\n');
        QCOMPARE(QString::fromLocal8Bit(lines.at(6)), stored + "/10/0/75");
        MyFontName = "Other";
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Read);
        QCOMPARE(MyFontName, stored);
    }

    void writerLimitsAndMarksAbsentRanges()
    {
        MinHeErrorScale = 0.0f;
        MaxHeErrorScale = 5000.0f;
        PlotTimeMin = 5.0f; PlotTimeMax = 0.0f; PlotTempMin = 1.0f; PlotTempMax = 100.0f;
        QVERIFY(writeOptionsFile(file(), nullptr));

        const QList<QByteArray> lines = ScratchSession::readFile(file()).split('\n');
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines.at(9), QByteArray("1 1000"));
        QCOMPARE(lines.at(10), QByteArray("-1000 -1000 -1000 -1000"));
        QCOMPARE(MinHeErrorScale, 1.0f); // the globals keep the limited values
        QCOMPARE(MaxHeErrorScale, 1000.0f);

        QVERIFY(readOptionsFile(file(), nullptr) == OptionsRead::Read);
        QCOMPARE(PlotTimeMin, -1.0f);
        QCOMPARE(PlotTempMax, -1.0f);
    }

    void writeFailureReportsTheDeviceError()
    {
        QString error;
        QVERIFY(!writeOptionsFile(session.workPath("no such folder/options.txt"), &error));
        QVERIFY(!error.isEmpty());
    }

    void threeLineFileTakesTheShortFileValues()
    {
        QVERIFY(ScratchSession::writeFile(file(), "TemperatureScale -1\nPlotScale 1\nBinary 1\n"));
        currDir = "/kept";
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Read);
        QCOMPARE(snapshot(), QString("-1|1|1|0|1|150|150|Helvetica|16|0|75|0|/kept|1|100|-1|-1|-1|-1|0|0|0|1|-1"));
        const QStringList report = optionsReportLines();
        QVERIFY(report.contains("Increasing Temperature Scale"));
        QVERIFY(report.contains("Plot scales do not use excluded data"));
        QVERIFY(report.contains("Allow negative compositions"));
    }

    void singleLineValues_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstField"); // index in the snapshot
        QTest::addColumn<QString>("expected");

        QTest::newRow("any keyword on line 1") << 1 << "Whatever 1" << 0 << "1";
        QTest::newRow("not a number reads 0") << 3 << "Binary yes" << 2 << "0";
        QTest::newRow("forward maxima <= 0") << 6 << "0 -5" << 5 << "150|150";
        QTest::newRow("font size and weight 0") << 7 << "Arial/0/1/0" << 7 << "Arial|16|1|75";
        // An empty family, as earlier versions wrote it, reads as the default one.
        QTest::newRow("empty font family") << 7 << "/10/0/75" << 7 << defaultPlotFontFamily() + "|10|0|75";
        QTest::newRow("blank font family") << 7 << "  /10/0/75" << 7 << defaultPlotFontFamily() + "|10|0|75";
        QTest::newRow("windows open") << 8 << "1" << 11 << "1";
        QTest::newRow("empty directory") << 9 << "" << 12 << "";
        QTest::newRow("error scale zeros") << 10 << "0 0" << 13 << "1|100";
        QTest::newRow("error scale limits") << 10 << "0.0001 5000" << 13 << "0.001|1000";
        QTest::newRow("error scale empty first") << 10 << " 5" << 13 << "1|5";
        QTest::newRow("axis range kept") << 11 << "0 500 0 200" << 15 << "0|500|0|200";
        QTest::newRow("axis range absent") << 11 << "-1000 -1000 -1000 -1000" << 15 << "-1|-1|-1|-1";
        QTest::newRow("axis range three fields") << 11 << "0 500 0" << 15 << "-1|-1|-1|-1";
        QTest::newRow("gradient") << 13 << "1" << 20 << "1";
        QTest::newRow("marrick") << 16 << "0" << 23 << "0";
    }
    void singleLineValues()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(int, firstField);
        QFETCH(QString, expected);

        QStringList lines = defaultLines;
        lines[line - 1] = text;
        lines << "lines after the sixteenth are ignored";
        QVERIFY(ScratchSession::writeFile(file(), joined(lines)));
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Read);

        const QStringList fields = snapshot().split('|');
        const int count = expected.split('|').size();
        QCOMPARE(fields.mid(firstField, count).join('|'), expected);
    }

    void windowsLineEndsAreNotPartOfValues()
    {
        QVERIFY(ScratchSession::writeFile(file(), joined(defaultLines).replace("\n", "\r\n")));
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Read);
        QCOMPARE(currDir, QString("/data/samples"));
        QCOMPARE(Marrick, -1);
    }

    void malformedFileIsNamedAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("badLine");

        QTest::newRow("two lines") << QByteArray("TemperatureScale -1\nPlotScale 1\n") << 3;
        QTest::newRow("no value on line 1") << joined(QStringList{"TemperatureScale"} + defaultLines.mid(1)) << 1;
        QStringList shortFont = defaultLines;
        shortFont[6] = "Arial/16";
        QTest::newRow("font of two fields") << joined(shortFont) << 7;
        QStringList oneMaximum = defaultLines;
        oneMaximum[5] = "150";
        QTest::newRow("one forward maximum") << joined(oneMaximum) << 6;
        QStringList oneScale = defaultLines;
        oneScale[9] = "5";
        QTest::newRow("one error scale") << joined(oneScale) << 10;
    }
    void malformedFileIsNamedAndChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, badLine);
        QVERIFY(ScratchSession::writeFile(file(), content));
        const QString before = snapshot();

        QString message;
        QCOMPARE(readOptionsFile(file(), &message), OptionsRead::Malformed);
        QVERIFY2(message.contains(file()), qPrintable(message));
        QVERIFY2(message.contains(QString("line %1:").arg(badLine)), qPrintable(message));
        QCOMPARE(snapshot(), before);
    }

    // What the user is told names the line and says what it holds or lacks,
    // never a value the file does not hold.
    void malformedFileIsToldTruthfully_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QTest::newRow("two lines") << QByteArray("TemperatureScale -1\nPlotScale 1\n")
                                   << "line 3: the file ends after line 2, where the line \"Binary\" and its value "
                                      "belong";
        QTest::newRow("one line") << QByteArray("TemperatureScale -1\n")
                                  << "line 2: the file ends after line 1, where the line \"PlotScale\"";
        QStringList commaRange = defaultLines;
        commaRange[10] = "0 500,5 0 200";
        QTest::newRow("decimal comma in the plot range")
            << joined(commaRange) << "line 11: the plot range value \"500,5\" is not a number written with a "
                                     "decimal point";
        QStringList pastTheEarth = defaultLines;
        pastTheEarth[10] = "0 4600.001 0 200";
        QTest::newRow("plot range just past the Earth's age")
            << joined(pastTheEarth) << "line 11: the plot range of time 0 to 4600.001 Ma";
    }
    void malformedFileIsToldTruthfully()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        QVERIFY(ScratchSession::writeFile(file(), content));
        QString message;
        QCOMPARE(readOptionsFile(file(), &message), OptionsRead::Malformed);
        QVERIFY2(message.contains(file() + ", " + said), qPrintable(message));
    }

    void missingOrEmptyFileIsNotRead()
    {
        const QString before = snapshot();
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Absent);
        QVERIFY(ScratchSession::writeFile(file(), ""));
        QCOMPARE(readOptionsFile(file(), nullptr), OptionsRead::Absent);
        QCOMPARE(snapshot(), before);
    }

    void unopenableFileIsReportedAndChangesNothing()
    {
        QVERIFY(QDir().mkpath(file())); // a folder where the file should be
        const QString before = snapshot();
        QString message;
        QCOMPARE(readOptionsFile(file(), &message), OptionsRead::Unreadable);
        QVERIFY2(message.startsWith("Cannot read file " + file() + ":\n"), qPrintable(message));
        QCOMPARE(snapshot(), before);
    }

    void reportLines()
    {
        PlotTscale = 5; // stored unchanged, reported as not negative
        Marrick = 0;
        QCOMPARE(optionsReportLines(),
                 QStringList({"Using pdf for plot format", "Using Text output", "Decreasing Temperature Scale",
                              "Decreasing time Scale", "Plot scales use all data", "One graphics window open",
                              "Do not allow plotting of single thermal histories",
                              "Using temperature offset for profiles", "Do not allow negative compositions"}));
    }

    void fontWords_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("word");
        const QList<QPair<int, QString>> rows = {
            {0, "Thin"}, {-3, "ExtraLight"}, {12, "ExtraLight"}, {13, "Light"}, {25, "Light"},
            {26, "DemiBold"}, {49, "DemiBold"}, {50, "Medium"}, {57, "Medium"}, {58, "DemiBold"},
            {63, "DemiBold"}, {64, "Bold"}, {75, "Bold"}, {76, "ExtraBold"}, {81, "ExtraBold"},
            {82, "Black"}, {99, "Black"}};
        for (const auto &row : rows) QTest::newRow(qPrintable(QString::number(row.first))) << row.first << row.second;
    }
    void fontWords()
    {
        QFETCH(int, weight);
        QFETCH(QString, word);
        QCOMPARE(fontWeightWord(weight), word);
    }

    void fontDeclaration()
    {
        QCOMPARE(fontStyleWord(0), QString("Normal"));
        QCOMPARE(fontStyleWord(1), QString("Italic"));
        QCOMPARE(fontStyleWord(2), QString("Oblique"));
        QCOMPARE(fontStyleWord(3), QString());
        MyFontName = "Arial";
        MyFontSize = 12;
        MyFontStyle = 7;
        MyFontWeight = 0;
        QCOMPARE(applicationFontDeclaration(), QString("font:  Thin 12pt \"Arial\";"));
    }
};

QTEST_MAIN(CorvaneOptionsTest)
#include "test_corvane_options.moc"
