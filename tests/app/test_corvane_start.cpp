#include <QtTest>

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextEdit>

#include "app_test_support.h"
#include "mainwindow.h"
#include "options_file.h"
#include "plot_font.h"
#include "run_state.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"
#include "working_files.h"

class CorvaneStartTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    // Builds the window as the entry function does: construction, then the
    // fixed size, then show.
    static void showAsAtStartUp(MainWindow &w)
    {
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init() { session.freshWorkingDirectory(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void firstStartRecordsTheSessionAndWritesTheMarker()
    {
        MainWindow w;
        showAsAtStartUp(w);

        QCOMPARE(w.CRASH, false);
        QCOMPARE(ScratchSession::readFile(session.workPath("CorvaneCRASH")), QByteArray("true\n"));
        QCOMPARE(MyDir, QDir::currentPath());
        QCOMPARE(MyPath, MyDir);
        QCOMPARE(w.outdirectory, MyDir);
        QCOMPARE(w.ForwardPath, MyDir);
        QCOMPARE(MyHomeDir, session.homePath());
        QVERIFY(!TmpPath.isEmpty());

        const QString log = w.textEdit->toPlainText();
        QVERIFY(log.startsWith("Welcome to Corvane"));
        QVERIFY(log.contains("Maximum number of data files for a profile =50"));
        QVERIFY(log.contains("Home Directory = " + session.homePath()));
        QVERIFY(!log.contains("Options currently set as"));

        QCOMPARE(w.NPLOTSMAX, 1);
        QCOMPARE(MinHeErrorScale, 1.0f);
        QCOMPARE(MaxHeErrorScale, 100.0f);
        QCOMPARE(MyFontSize, 10);
        QCOMPARE(MyFontStyle, 0);
        QCOMPARE(MyFontWeight, 75);
        // A real family: an empty one leaves the plots' faces to the platform.
        QCOMPARE(MyFontName, defaultPlotFontFamily());
        // ... one this machine has, by the name the options file will hold.
        const QRegularExpression installed("^" + QRegularExpression::escape(MyFontName) + "( \\[.*\\])?$");
        QVERIFY2(!QFontDatabase().families().filter(installed).isEmpty(), qPrintable(MyFontName));
        QVERIFY(currDir.isEmpty());
        QCOMPARE(w.styleSheet(), QString("font: Normal Bold 10pt \"%1\";").arg(MyFontName));
        QCOMPARE(w.size(), QSize(800, 600));
        QVERIFY(w.windowTitle().isEmpty());
    }

    void startClearsLeftoverWorkingFiles_data()
    {
        QTest::addColumn<bool>("markerLeftBehind");
        QTest::newRow("previous use ended normally") << false;
        QTest::newRow("previous use crashed") << true;
    }
    void startClearsLeftoverWorkingFiles()
    {
        QFETCH(bool, markerLeftBehind);
        const QStringList leftovers = {"43HeDiff.txt", "MCMCCOUNTS.txt", "TRACKMCMCFILES.txt",
                                       "MTdata.txt", "DetritalResampler.txt", "Axis2.txt"};
        for (const QString &name : leftovers)
            QVERIFY(ScratchSession::writeFile(session.workPath(name), "left over\n"));
        QVERIFY(ScratchSession::writeFile(session.workPath("sample1.txt"), "user data\n"));
        if (markerLeftBehind)
            QVERIFY(ScratchSession::writeFile(session.workPath("CorvaneCRASH"), "true\n"));

        MainWindow w;
        QCOMPARE(w.CRASH, markerLeftBehind);
        for (const QString &name : leftovers) QVERIFY2(!QFile::exists(session.workPath(name)), qPrintable(name));
        QCOMPARE(ScratchSession::readFile(session.workPath("sample1.txt")), QByteArray("user data\n"));
        QCOMPARE(ScratchSession::readFile(session.workPath("CorvaneCRASH")), QByteArray("true\n"));
    }

    void startValuesReplaceWhatAnEarlierWindowLeft()
    {
        PlotTscale = -7;
        QUITALL = 1;
        NTIME_MIN = 5;
        Reload43[MAXSETS - 1] = 1;
        nzr1R = 3;
        nzr2R = 4;
        Marrick = 0;
        BinaryOutput = 1;
        Gradient = 1;
        REVIEWDATAFILE = 1;

        MainWindow w;
        QCOMPARE(PlotTscale, 1);
        QCOMPARE(QUITALL, 0);
        QCOMPARE(w.QUIT_SENT, 0);
        QCOMPARE(NTIME_MIN, 1);
        QCOMPARE(Reload43[MAXSETS - 1], 0);
        QCOMPARE(nzr1R, -1);
        QCOMPARE(nzr2R, -1);
        QCOMPARE(Marrick, -1);
        QCOMPARE(BinaryOutput, 0);
        QCOMPARE(Gradient, 0);
        QCOMPARE(REVIEWDATAFILE, 0);
    }

    void optionsFileIsReadAtStart()
    {
        QVERIFY(ScratchSession::writeFile(session.optionsFile(),
                                          "TemperatureScale -1\nPlotScale 0\nBinary 1\nGraphics 1\nTime 1\n"
                                          "150 150\nArial/12/1/50\n1\n/data\n"));
        MainWindow w;
        QCOMPARE(w.NPLOTSMAX, 40);
        QCOMPARE(MyFontName, QString("Arial"));
        QCOMPARE(currDir, QString("/data"));
        QCOMPARE(w.styleSheet(), QString("font: Italic Medium 12pt \"Arial\";"));
        const QString log = w.textEdit->toPlainText();
        QVERIFY(log.contains("Options currently set as :\nUsing SVG for plot format\nUsing Binary output\n"
                             "Increasing Temperature Scale\n"));
        QVERIFY(log.contains("Multiple graphics windows open"));
    }

    void malformedOptionsFileIsNamedAndDefaultsKept()
    {
        QVERIFY(ScratchSession::writeFile(session.optionsFile(), "TemperatureScale -1\nPlotScale 1\n"));
        MessageBoxCatcher boxes;
        MainWindow w;
        QCOMPARE(boxes.titles, QStringList{"Corvane"});
        QVERIFY(boxes.texts.value(0).contains(session.optionsFile()));
        QVERIFY(boxes.texts.value(0).contains("line 3"));
        QCOMPARE(PlotTscale, 1);
        QCOMPARE(PlotPlotscale, 0);
        QCOMPARE(MyFontSize, 10);
        QVERIFY(!w.textEdit->toPlainText().contains("Options currently set as"));
    }

    void savedGeometryGivesThePositionButNotTheSize()
    {
        QWidget big;
        big.setGeometry(120, 90, 1200, 900);
        QSettings("VelkThermo", "Corvane").setValue("geometry", big.saveGeometry());

        MainWindow w;
        showAsAtStartUp(w);
        QCOMPARE(w.size(), QSize(800, 600));
        QCOMPARE(w.geometry().topLeft(), QPoint(120, 90));
    }

    void normalEndWritesOptionsClearsFilesAndRemovesMarker()
    {
        {
            MainWindow w;
            QVERIFY(QFile::exists(session.workPath("CorvaneCRASH")));
            QVERIFY(ScratchSession::writeFile(session.workPath("MCMC_out.txt"), "run output\n"));
            currDir = "/somewhere/else";
            Gradient = 1;
            MaxHeErrorScale = 5000.0f;
        }
        QVERIFY(!QFile::exists(session.workPath("CorvaneCRASH")));
        QVERIFY(!QFile::exists(session.workPath("MCMC_out.txt")));

        const QList<QByteArray> lines = ScratchSession::readFile(session.optionsFile()).split('\n');
        QCOMPARE(lines.size(), 17); // sixteen lines, each ended by a line feed
        QCOMPARE(lines.at(8), QByteArray("/somewhere/else"));
        QCOMPARE(lines.at(9), QByteArray("1 1000"));
        QCOMPARE(lines.at(12), QByteArray("1"));
    }
};

QTEST_MAIN(CorvaneStartTest)
#include "test_corvane_start.moc"
