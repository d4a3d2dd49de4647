#include <QtTest>

#include <cerrno>

#include "../common/system_error_text.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QLockFile>
#include <QTextEdit>

#include "app_test_support.h"
#include "checked_file.h"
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
        // The working files go into a folder of the session's own.
        QCOMPARE(QFileInfo(MyDir).absolutePath(), QDir::currentPath());
        QVERIFY2(QFileInfo(MyDir).fileName().startsWith(".corvane-session-"), qPrintable(MyDir));
        QCOMPARE(ScratchSession::readFile(MyDir + "/CorvaneCRASH"), QByteArray("true\n"));
        QCOMPARE(MyPath, MyDir);
        QCOMPARE(w.outdirectory, QDir::currentPath());
        QCOMPARE(w.ForwardPath, MyDir);
        QCOMPARE(MyHomeDir, session.homePath());
        QVERIFY(!TmpPath.isEmpty());
        // The plots' data files too: a killed session's are then removed by
        // the next start with the folder (a folder of their own in the
        // shared temporary folder stayed for ever).
        QCOMPARE(TmpPath, MyDir);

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

    // Earlier sessions' folders: one that ended (normally or not) loses its
    // working files and the temporary files of a killed run's writes; the
    // results it could not save stay where they are and the start says so;
    // a folder of a Corvane still running is not touched; the user's files
    // beside them, even under working files' names, are never touched.
    void startTidiesEarlierSessions_data()
    {
        QTest::addColumn<bool>("markerLeftBehind");
        QTest::addColumn<bool>("resultsUnsaved");
        QTest::newRow("ended normally") << false << false;
        QTest::newRow("crashed, or was killed during a run") << true << false;
        QTest::newRow("ended with results it could not save") << false << true;
        QTest::newRow("crashed with results it could not save") << true << true;
    }
    void startTidiesEarlierSessions()
    {
        QFETCH(bool, markerLeftBehind);
        QFETCH(bool, resultsUnsaved);
        const QString earlier = session.workPath(".corvane-session-AbC123");
        const QString running = session.workPath(".corvane-session-XyZ789");
        QVERIFY(QDir().mkpath(earlier) && QDir().mkpath(running));
        // (No sheet's working file: one holding values is a draft, kept.)
        const QStringList leftovers = {"Profile.txt", "TRACKMCMCFILES.txt", "MTdata.txt",
                                       "Corvane_predictions.txt.q1W2e3", "MCMC_tto_fix.txt.Zx9Yt7"};
        for (const QString &name : leftovers) QVERIFY(ScratchSession::writeFile(earlier + '/' + name, "left over\n"));
        QVERIFY(ScratchSession::writeFile(earlier + "/CorvaneSummary.txt", "the only copy of a run\n"));
        if (resultsUnsaved) noteUnsavedResults(earlier, {"CorvaneSummary.txt"});
        if (markerLeftBehind) QVERIFY(ScratchSession::writeFile(crashMarkerName(earlier), "true\n"));
        QLockFile inUse(running + "/session.lock");
        QVERIFY(inUse.tryLock(0));
        QVERIFY(ScratchSession::writeFile(running + "/MCMCCOUNTS.txt", "in use\n"));
        for (const char *name : {"CorvaneSummary.txt", "Corvane_predep.txt", "sample1.txt"})
            QVERIFY(ScratchSession::writeFile(session.workPath(name), "user data\n"));

        MessageBoxCatcher boxes;
        MainWindow w;
        QCOMPARE(w.CRASH, markerLeftBehind);
        QVERIFY(MyDir != earlier && MyDir != running);
        for (const QString &name : leftovers) QVERIFY2(!QFile::exists(earlier + '/' + name), qPrintable(name));
        QCOMPARE(QFile::exists(earlier), resultsUnsaved);
        if (resultsUnsaved) {
            QCOMPARE(ScratchSession::readFile(earlier + "/CorvaneSummary.txt"), QByteArray("the only copy of a run\n"));
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.texts.value(0).contains("they are kept in " + earlier), qPrintable(boxes.texts.join('\n')));
            QVERIFY(boxes.texts.value(0).contains(earlier + "/CorvaneSummary.txt"));
        } else {
            QCOMPARE(boxes.texts, QStringList());
            QVERIFY(w.textEdit->toPlainText().contains("Removed the working files of an earlier session: " + earlier));
        }
        QCOMPARE(ScratchSession::readFile(running + "/MCMCCOUNTS.txt"), QByteArray("in use\n"));
        for (const char *name : {"CorvaneSummary.txt", "Corvane_predep.txt", "sample1.txt"})
            QCOMPARE(ScratchSession::readFile(session.workPath(name)), QByteArray("user data\n"));
        QCOMPARE(ScratchSession::readFile(crashMarkerName(MyDir)), QByteArray("true\n"));
    }

    // The folder of an earlier session that can no longer be written (made
    // read-only, or on a disk mounted read-only) cannot be cleared: every
    // start says so, naming it, where before each start passed over it
    // without a word. Writable again, the next start clears it.
    void anEarlierFolderThatCannotBeWrittenIsNamed()
    {
        const QString earlier = session.workPath(".corvane-session-R3adOn");
        QVERIFY(QDir().mkpath(earlier));
        QVERIFY(ScratchSession::writeFile(earlier + "/Profile.txt", "left over\n"));
        WriteFaults readOnly;
        readOnly.failOpen = true;
        readOnly.pathPart = ".corvane-session-R3adOn/";
        for (int start = 0; start < 2; ++start) {
            SetWriteFaults(readOnly);
            MessageBoxCatcher boxes;
            MainWindow w;
            ClearWriteFaults();
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.texts.value(0).contains("cannot be cleared") &&
                         boxes.texts.value(0).contains(earlier + ": " + systemErrorText(EACCES)),
                     qPrintable(boxes.texts.join('\n')));
            QVERIFY(w.textEdit->toPlainText().contains(earlier + ": " + systemErrorText(EACCES)));
            QCOMPARE(ScratchSession::readFile(earlier + "/Profile.txt"), QByteArray("left over\n"));
        }
        MessageBoxCatcher boxes;
        MainWindow w;
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(!QFile::exists(earlier));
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
        QString folder;
        {
            MainWindow w;
            folder = MyDir;
            QVERIFY(QFile::exists(folder + "/CorvaneCRASH"));
            QVERIFY(ScratchSession::writeFile(folder + "/MCMC_out.txt", "run output\n"));
            currDir = "/somewhere/else";
            Gradient = 1;
            MaxHeErrorScale = 5000.0f;
        }
        // Nothing was left unsaved: the session's folder goes with its files.
        QVERIFY(!QFile::exists(folder));
        QCOMPARE(QDir(session.workPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());

        const QList<QByteArray> lines = ScratchSession::readFile(session.optionsFile()).split('\n');
        QCOMPARE(lines.size(), 17); // sixteen lines, each ended by a line feed
        QCOMPARE(lines.at(8), QByteArray("/somewhere/else"));
        QCOMPARE(lines.at(9), QByteArray("1 1000"));
        QCOMPARE(lines.at(12), QByteArray("1"));
    }
};

QTEST_MAIN(CorvaneStartTest)
#include "test_corvane_start.moc"
