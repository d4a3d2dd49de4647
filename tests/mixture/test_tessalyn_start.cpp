// Tessalyn's main window as it starts: title, log, menus with the enabled
// state of every entry, the recent-file list and the settings store, and the
// log's tool bar.
#include <QAction>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "checked_file.h"
#include "mainwindow.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

namespace {

QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->text());
    return texts;
}

} // namespace

class TessalynStartTest : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<ScratchWorkingDir> work;

    QString makeDataFile(const QString &name)
    {
        const QString path = work->path(name);
        copyFixture("site4.txt", path);
        return path;
    }

private slots:
    void initTestCase() { isolateSettings(home); }

    void init()
    {
        QSettings(TessalynSettingsOrganisation, TessalynSettingsApplication).clear();
        work.reset(new ScratchWorkingDir);
    }

    void cleanup() { work.reset(); }

    void mainWindowShowsWithItsTitleAndSize()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Untitled[*] - Tessalyn"));
        QCOMPARE(w.size(), QSize(800, 600));
        QCOMPARE(MyPath, work->path());
        QCOMPARE(MyDir + "/", work->path());
        QVERIFY(w.textEdit->toPlainText().startsWith("Welcome to Tessalyn"));
        QVERIFY(w.textEdit->toPlainText().contains(": Maximum number of data = 10000"));
        QVERIFY(!w.windowIcon().isNull());
    }

    void menusHoldTheirEntriesInOrder()
    {
        MainWindow w;
        QCOMPARE(entryTexts(w.fileMenu).mid(0, 4),
                 (QStringList{"&Open data file...", "Save Run Summary file as...", "Delete all files on quitting", "-"}));
        QCOMPARE(entryTexts(w.fileMenu).mid(9), (QStringList{"-", "Exit"}));
        QCOMPARE(entryTexts(w.editMenu),
                 (QStringList{"Normal Distribution Run Parameters", "Skew Distribution Run Parameters", "-",
                              "Select Number of components to monitor", "Run Model"}));
        QCOMPARE(entryTexts(w.plotMenu),
                 (QStringList{"Radial Plot", "-", "&Examine Chain..", "Number of components histogram",
                              "Data Scaling Error Factor histogram", "Max. Likelihood Model", "Max. Posterior Model",
                              "Expected Model"}));
        QCOMPARE(entryTexts(w.plotEXPSubMenu),
                 (QStringList{"Select number of components", "-", "Model Joint Distribution",
                              "Individual Component Distributions", "Classification Probabilities",
                              "Sampled v Observed Ages", "Summary Statistics", "Parameter sampling chain"}));
        QCOMPARE(entryTexts(w.plotEXPSubChainMenu),
                 (QStringList{"Mean (Mu)", "Std Deviation", "Proportions", "Skewness"}));
        QStringList bar;
        for (QAction *a : w.menuBar()->actions())
            bar << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(bar, (QStringList{"&File", "&Run Parameters", "&Plotting", "-", "&Help"}));
        QCOMPARE(w.exitAction->shortcut(), QKeySequence("Ctrl+Q"));
        QCOMPARE(w.MixRunAction->shortcut(), QKeySequence("Ctrl+R"));
        QCOMPARE(w.exitAction->statusTip(), QString("Quit Tessalyn"));
        QVERIFY(w.deleteAllFilesAction->isCheckable());
    }

    // The status bar reads each entry's tip as words: none runs into the next.
    void statusTipsKeepTheirWordsApart()
    {
        MainWindow w;
        const QRegularExpression runTogether("[a-z]{3,}(for|of)\\b|[a-z][A-Z]");
        for (QAction *a : w.findChildren<QAction *>())
            QVERIFY2(!runTogether.match(a->statusTip()).hasMatch(), qPrintable(a->statusTip()));
    }

    // Only opening, saving, the delete switch, Exit and About work before data.
    void onlyTheFileAndHelpEntriesStartEnabled()
    {
        MainWindow w;
        const QList<QAction *> enabled = {w.openAction, w.saveAsAction, w.deleteAllFilesAction, w.exitAction,
                                          w.aboutAction};
        for (QAction *a : w.findChildren<QAction *>()) {
            if (a->parent() != &w || a->isSeparator() || !a->isVisible())
                continue;
            QVERIFY2(a->isEnabled() == enabled.contains(a), qPrintable(a->text()));
        }
    }

    void recentFilesShowFiveAndKeepAll()
    {
        QStringList loaded;
        {
            MainWindow w;
            for (int i = 1; i <= 6; i++) {
                loaded << makeDataFile(QString("s%1.txt").arg(i));
                QVERIFY(w.loadFile(loaded.last()));
            }
            QVERIFY(w.loadFile(loaded[3])); // again: one entry, at the top
            QCOMPARE(w.recentFiles.size(), 6);
            QCOMPARE(w.recentFiles.first(), loaded[3]);
            QCOMPARE(w.recentFileActions[0]->text(), QString("&1 s4.txt"));
            QCOMPARE(w.recentFileActions[1]->text(), QString("&2 s6.txt"));
            QCOMPARE(w.recentFileActions[4]->text(), QString("&5 s2.txt"));
            QCOMPARE(w.recentFileActions[4]->data().toString(), loaded[1]);
            for (QAction *a : w.recentFileActions)
                QVERIFY(a->isVisible());
            QVERIFY(w.separatorAction->isVisible());
            w.close();
        }
        QCOMPARE(QSettings(TessalynSettingsOrganisation, TessalynSettingsApplication).value("recentFiles").toStringList().size(), 6);
        // Kept under the program's own names, not those of an example program.
        QVERIFY(QSettings(TessalynSettingsOrganisation, TessalynSettingsApplication).fileName().endsWith("/VelkThermo/Tessalyn.conf"));
        QVERIFY(!QSettings("Software Inc.", "Spreadsheet").contains("recentFiles"));

        // A file that disappeared is dropped when the list is read again.
        QFile::remove(loaded[3]);
        MainWindow again;
        QCOMPARE(again.recentFiles.size(), 5);
        QCOMPARE(again.recentFiles.first(), loaded[5]);
        QCOMPARE(again.recentFileActions[0]->text(), QString("&1 s6.txt"));
    }

    void recentEntryLoadsItsFile()
    {
        MainWindow w;
        const QString file = makeDataFile("again.txt");
        QVERIFY(w.loadFile(file));
        w.CurrentFileOpen.clear();
        w.recentFileActions[0]->trigger();
        QCOMPARE(w.CurrentFileOpen, file);
    }

    void emptyStoreStartsWithoutRecentEntries()
    {
        MainWindow w;
        QVERIFY(w.recentFiles.isEmpty());
        QVERIFY(!w.separatorAction->isVisible());
        for (QAction *a : w.recentFileActions)
            QVERIFY(!a->isVisible());
    }

    // The run summary's name is only recorded, for the mixture in use.
    void saveRunSummaryRecordsTheName()
    {
        MainWindow w;
        const QString chosen = work->path("summary.txt");
        ScriptedPrompts user;
        user.answerSaveFile(chosen);
        QVERIFY(w.saveAs());
        QCOMPARE(user.last("saveFile")->title, QString("Save Output"));
        QCOMPARE(w.StoreRunFileNORM, chosen);
        QVERIFY(w.StoreRunFileSKEW.isEmpty());
        QVERIFY(!QFile::exists(chosen));
        QCOMPARE(w.statusBar()->currentMessage(), QString("File will be saved"));
    }

    void logToolBarWorksOnTheLog()
    {
        MainWindow w;
        QStringList texts;
        QList<QToolButton *> buttons = w.logToolBar->findChildren<QToolButton *>();
        for (QToolButton *b : buttons)
            if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                texts << b->text();
        QCOMPARE(texts, (QStringList{"Copy Selection", "Cut Selection", "Clear Window", "Save Window", "Print"}));
        for (QToolButton *b : buttons)
            if (b->text() == "Clear Window")
                b->click();
        QVERIFY(w.textEdit->toPlainText().isEmpty());
    }

    void savedLogIsPlainTextAndTheDocumentClean()
    {
        MainWindow w;
        w.textEdit->setTextColor(Qt::red);
        w.textEdit->append("8 data read");
        QVERIFY(w.textEdit->document()->isModified());
        w.WindowFileName = work->path("log.txt");
        w.fileSaveW();
        const QString saved = readText(w.WindowFileName);
        QVERIFY(saved.contains("Welcome to Tessalyn"));
        QVERIFY(saved.contains("8 data read"));
        QVERIFY(!saved.contains('<')); // plain text, no markup
        QVERIFY(!w.textEdit->document()->isModified());

        // A file that cannot be written is said, leaves the earlier file as
        // it was and the document modified: a read-only folder, a missing one.
        w.textEdit->append("more");
        const QString earlier = w.WindowFileName;
        for (const QString &target : {earlier, work->path("no/such/dir/log.txt")}) {
            ScriptedPrompts answers;
            answers.answerWarning();
            WriteFaults readOnly;
            readOnly.failOpen = true;
            readOnly.pathPart = "log.txt";
            SetWriteFaults(readOnly);
            w.WindowFileName = target;
            w.fileSaveW();
            ClearWriteFaults();
            QVERIFY(w.textEdit->document()->isModified());
            QVERIFY2(answers.lastMessage().startsWith("Tessalyn|Cannot write file " + target + ":\n"),
                     qPrintable(answers.lastMessage()));
            QCOMPARE(readText(earlier), saved);
        }
    }

    // The chooser asked about the name chosen, "log"; the log is saved as
    // "log.txt", a file of the user's that is replaced only after a question
    // naming it.
    void aLogSavedUnderANameWithTxtAddedAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the file") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void aLogSavedUnderANameWithTxtAddedAsksBeforeReplacing()
    {
        QFETCH(bool, yes);
        MainWindow w;
        w.textEdit->append("8 data read");
        const QString target = work->path("log.txt");
        QFile users(target);
        QVERIFY(users.open(QIODevice::WriteOnly) && users.write("the user's own notes\n") > 0);
        users.close();
        ScriptedPrompts answers;
        answers.answerSaveFile(work->path("log"));
        answers.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
        w.fileSaveAs();
        QVERIFY2(answers.lastMessage("question").contains("These files exist and will be replaced:\n  " + target),
                 qPrintable(answers.lastMessage("question")));
        QCOMPARE(readText(target).contains("8 data read"), yes);
        QCOMPARE(w.textEdit->document()->isModified(), !yes);
    }
};

QTEST_MAIN(TessalynStartTest)
#include "test_tessalyn_start.moc"
