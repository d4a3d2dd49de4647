#include <QtTest>

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTextEdit>

#include "app_test_support.h"
#include "mainwindow.h"
#include "../../src/app/ui_mopenfilesdialog.h"
#include "mopenfilesdialog.h"
#include "shell_globals.h"

namespace {

QStringList visibleRecentEntries(const MainWindow &w)
{
    QStringList out;
    for (QAction *action : w.recentFileActions)
        if (action->isVisible()) out << action->text();
    return out;
}

QStringList storedRecentFiles()
{
    return QSettings("VelkThermo", "Corvane").value("recentFiles").toStringList();
}

} // namespace

class CorvaneSettingsTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    QString sampleFile(const QString &name)
    {
        const QString path = session.workPath(name);
        if (!QFile::exists(path)) ScratchSession::writeFile(path, "sample\n");
        return path;
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init() { session.freshWorkingDirectory(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void menuShowsTheTenMostRecentOfEleven()
    {
        MainWindow w;
        QStringList opened;
        for (int i = 1; i <= 11; ++i) {
            opened.prepend(sampleFile(QString("s%1.txt").arg(i)));
            w.setCurrentFile(opened.first());
        }
        QCOMPARE(w.recentFiles, opened);
        const QStringList shown = visibleRecentEntries(w);
        QCOMPARE(shown.size(), 10);
        QCOMPARE(shown.first(), QString("&1 s11.txt"));
        QCOMPARE(shown.last(), QString("&10 s2.txt"));
        QCOMPARE(w.recentFileActions[0]->data().toString(), opened.first());
        QVERIFY(w.separatorAction->isVisible());

        w.close();
        QCOMPARE(storedRecentFiles().size(), 11);
    }

    void fileOpenedTwiceIsListedOnceOnTop()
    {
        MainWindow w;
        const QString a = sampleFile("a.txt");
        const QString b = sampleFile("b.txt");
        w.setCurrentFile(a);
        w.setCurrentFile(b);
        w.setCurrentFile(a);
        QCOMPARE(w.recentFiles, QStringList({a, b}));

        // Another spelling of the same path is another entry.
        const QString other = session.workPath("./a.txt");
        w.setCurrentFile(other);
        QCOMPARE(w.recentFiles, QStringList({other, a, b}));
    }

    void storedFilesThatVanishedAreDropped()
    {
        const QString kept = sampleFile("kept.txt");
        const QString gone = session.workPath("gone.txt");
        QSettings("VelkThermo", "Corvane").setValue("recentFiles", QStringList({gone, kept}));

        MainWindow w;
        QCOMPARE(w.recentFiles, QStringList({kept}));
        QCOMPARE(visibleRecentEntries(w), QStringList({"&1 kept.txt"}));
        w.close();
        QCOMPARE(storedRecentFiles(), QStringList({kept}));
    }

    void emptyListHidesTheEntries()
    {
        MainWindow w;
        QVERIFY(visibleRecentEntries(w).isEmpty());
        QVERIFY(!w.separatorAction->isVisible());
    }

    void currentFileSetsTitleAndStartDirectory_data()
    {
        QTest::addColumn<QString>("file");        // relative to the working directory
        QTest::addColumn<QString>("expectedDir"); // relative; "<fallback>" for TheCurrentDir
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "data/s1.txt" << "data" << "s1.txt[*] - Corvane";
        QTest::newRow("inside a bundle") << "Users/a/Corvane.app/Contents/x.txt" << "Users/a" << "x.txt[*] - Corvane";
        QTest::newRow(".app inside a folder name") << "data/my.application/s.txt" << "data" << "s.txt[*] - Corvane";
        QTest::newRow("folder gone") << "nowhere/s.txt" << "<fallback>" << "s.txt[*] - Corvane";
    }
    void currentFileSetsTitleAndStartDirectory()
    {
        QFETCH(QString, file);
        QFETCH(QString, expectedDir);
        QFETCH(QString, title);
        for (const char *dir : {"data/my.application", "Users/a/Corvane.app/Contents"})
            QVERIFY(QDir(session.workPath()).mkpath(dir));

        MainWindow w;
        w.TheCurrentDir = "/fallback";
        w.setCurrentFile(session.workPath(file));
        QCOMPARE(currDir, expectedDir == "<fallback>" ? QString("/fallback") : session.workPath(expectedDir));
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.curFile, session.workPath(file));
    }

    void emptyCurrentFileIsUntitled()
    {
        MainWindow w;
        const QString a = sampleFile("a.txt");
        w.setCurrentFile(a);
        w.setCurrentFile(QString());
        QCOMPARE(w.windowTitle(), QString("Untitled[*] - Corvane"));
        QCOMPARE(w.recentFiles, QStringList({a}));
    }

    void openingAVanishedRecentFileWarnsAndCancels()
    {
        MainWindow w;
        const QString doomed = sampleFile("doomed.txt");
        w.setCurrentFile(doomed);
        QFile::remove(doomed);

        MessageBoxCatcher boxes;
        w.recentFileActions[0]->trigger();
        QCOMPARE(boxes.titles, QStringList{"Corvane"});
        QVERIFY(boxes.texts.value(0).startsWith("Cannot read file " + doomed + ":\n"));
        QVERIFY(boxes.texts.value(0).endsWith("."));
        QVERIFY(w.ICANCEL);
        QCOMPARE(w.statusBar()->currentMessage(), QString("Loading cancelled"));
        QVERIFY(!w.ThermalHistPAction->isEnabled()); // nothing else changed
    }

    void openingARecentFileSwitchesTheMenus()
    {
        MainWindow w;
        // A real sample: the recent file goes through the data check.
        const QString a = session.workPath("a.txt");
        QVERIFY(QFile::copy(QStringLiteral(TEST_DATA_DIR "/../../examples/apatite_ft_sample.txt"), a));
        w.setCurrentFile(a);
        w.plotActionTtLL->setEnabled(true);
        w.plotLLSubMenui->setEnabled(true);
        w.PlotAllAction->setEnabled(true);
        w.setRunAction->setEnabled(true);

        w.recentFileActions[0]->trigger();
        QVERIFY(!w.ICANCEL);
        QCOMPARE(w.CurrentFileOpen, a);
        QCOMPARE(w.Ndata, 1);
        QCOMPARE(w.statusBar()->currentMessage(), QString("File loaded"));
        QVERIFY(!w.plotActionTtLL->isEnabled());
        QVERIFY(!w.plotLLSubMenui->isEnabled());
        QVERIFY(w.PlotAllAction->isEnabled()); // keeps its state
        QVERIFY(!w.runMenu->isEnabled());
        QVERIFY(!w.setRunAction->isEnabled());
        QVERIFY(!w.RunAction->isEnabled());
        QVERIFY(w.ThermalHistPAction->isEnabled());
        QVERIFY(w.SingleTtAction->isEnabled());
        // The file is the run's one data file, checked and summarised.
        QVERIFY(w.MyMopenfilesDialog);
        QVERIFY(w.MyMopenfilesDialog->OKed);
        QCOMPARE(w.MyMopenfilesDialog->Nfiles, 1);
        QCOMPARE(w.MyMopenfilesDialog->MyFilenames[0], a);
        QVERIFY(!w.MyMopenfilesDialog->isVisible());
        QVERIFY(w.textEdit->toPlainText().contains("FT central age 69.62"));
    }

    void exitStoresSettingsAndStopsTheWaitingLoops()
    {
        MainWindow w;
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString a = sampleFile("a.txt");
        w.setCurrentFile(a);

        w.exitAction->trigger();
        QCOMPARE(w.QUIT_SENT, 1);
        QCOMPARE(QUITALL, 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(storedRecentFiles(), QStringList({a}));

        QWidget restored;
        QVERIFY(restored.restoreGeometry(QSettings("VelkThermo", "Corvane").value("geometry").toByteArray()));
        QCOMPARE(restored.size(), QSize(800, 600));
    }
};

QTEST_MAIN(CorvaneSettingsTest)
#include "test_corvane_settings.moc"
