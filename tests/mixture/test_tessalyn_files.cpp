// The working files a run leaves in the working directory: deleted before a
// run (only the mixture in use), and when the window closes (by Exit or by
// its frame) saved beside the data file all together or not at all, or only
// deleted, as "Delete all files on quitting" says.
#include <QAction>
#include <QDirIterator>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "mainwindow.h"
#include "checked_file.h"
#include "normal_shared.h"
#include "results_io.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

class TessalynFilesTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    QString stem; // the data file's path without its extension

    // Every working file holds its own name, so a copy shows where it came from.
    void makeWorkingFiles(const QStringList &names)
    {
        for (const QString &name : names)
            writeText(session(name), name);
    }
    bool working(const QString &name) const { return QFile::exists(session(name)); }
    QString stemCopy(const QString &name) const { return readText(stem + name); }

    const QStringList allOutputs = {"Axis.txt",          "TESSALYN_LL",          "TESSALYN_MAP",
                                    "TESSALYN_MON",      "Tessalyn_Norm_03.txt", "Tessalyn_Skew_12.txt",
                                    "Tessalyn_Norm.txt", "Tessalyn_Norm_cred.txt", "Tessalyn_Norm_props.txt",
                                    "Tessalyn_Skew.txt", "Tessalyn_Skew_cred.txt", "SampledAges.txt"};

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        openWindow();
        window->show();
        QDir(work->path()).mkdir("data");
        const QString data = work->path("data/site4.run2.txt");
        QVERIFY(copyFixture("site4.txt", data));
        QVERIFY(window->loadFile(data));
        stem = work->path("data/site4.run2");
    }

    void cleanup() { closeWindow(); }

    // File > Exit and the window's close button end the session alike.
    void closeBy(const QString &how)
    {
        if (how == "exit")
            window->exitAction->trigger();
        else
            window->close();
    }
    void addClosingRows()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("File > Exit") << "exit";
        QTest::newRow("close button") << "frame";
    }

    void exitCopiesEveryOutputBesideTheDataFile_data() { addClosingRows(); }
    void exitCopiesEveryOutputBesideTheDataFile()
    {
        QFETCH(QString, how);
        makeWorkingFiles(allOutputs);
        closeBy(how);

        QVERIFY(!window->isVisible());
        for (const QString &name : allOutputs) {
            QVERIFY2(!working(name), qPrintable(name));
            if (name == "Axis.txt")
                QVERIFY(!QFile::exists(stem + name));
            else
                QCOMPARE(stemCopy(name), name);
        }
        QVERIFY(!working(".tessalyndata.txt"));
        QVERIFY(!QFile::exists(stem + ".tessalyndata.txt"));
        // The loaded data set's buffers are released.
        QVERIFY(!xx);
        QVERIFY(!err);
        QVERIFY(!myfoo);
    }

    void deleteAllFilesKeepsOnlyTheModelsAgesAndStoredSummary()
    {
        makeWorkingFiles(allOutputs);
        const QString summary = work->path("data/my_summary.txt");
        writeText(summary, "an older summary");
        window->StoreRunFileNORM = summary;
        window->deleteAllFilesAction->trigger();
        QCOMPARE(window->Idelete, 1);
        QVERIFY(window->deleteAllFilesAction->isChecked());
        window->exitAction->trigger();

        for (const QString &name : allOutputs)
            QVERIFY2(!working(name), qPrintable(name));
        for (const char *kept : {"TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON", "SampledAges.txt"})
            QCOMPARE(stemCopy(kept), QString(kept));
        for (const char *gone : {"Tessalyn_Norm_03.txt", "Tessalyn_Skew_12.txt", "Tessalyn_Norm.txt",
                                 "Tessalyn_Norm_cred.txt", "Tessalyn_Skew.txt"})
            QVERIFY2(!QFile::exists(stem + gone), gone);
        // The name the user chose replaces its earlier file.
        QCOMPARE(readText(summary), QString("Tessalyn_Norm.txt"));
    }

    // Files an earlier Exit left under the names the new set takes that this
    // Exit does not replace are named in its question, and kept under
    // "_earlier" names, whether or not the files are kept: no name of the
    // saved set holds another run's file.
    void earlierCopiesUnderTheNewSetsNamesAreAskedAboutAndKeptAside_data()
    {
        QTest::addColumn<bool>("deleteAll");
        QTest::newRow("files kept") << false;
        QTest::newRow("delete all files on quitting") << true;
    }
    void earlierCopiesUnderTheNewSetsNamesAreAskedAboutAndKeptAside()
    {
        QFETCH(bool, deleteAll);
        window->NORM = true;
        window->Precleanupfiles(); // a normal run's
        makeWorkingFiles({"TESSALYN_LL", "Tessalyn_Norm_03.txt", "SampledAges.txt"});
        writeText(stem + "Tessalyn_Norm_07.txt", "an earlier Exit");
        writeText(stem + "TESSALYN_LL", "an earlier Exit");
        if (deleteAll)
            window->deleteAllFilesAction->trigger();
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::Yes);
        window->exitAction->trigger();
        const QString asked = answers.lastMessage("question");
        QVERIFY2(asked.contains(stem + "TESSALYN_LL\n") &&
                     asked.contains(stem + "Tessalyn_Norm_07.txt (kept as " + stem + "Tessalyn_Norm_07_earlier.txt)"),
                 qPrintable(asked));
        QVERIFY(!QFile::exists(stem + "Tessalyn_Norm_07.txt"));
        QCOMPARE(readText(stem + "Tessalyn_Norm_07_earlier.txt"), QString("an earlier Exit"));
        QCOMPARE(stemCopy("TESSALYN_LL"), QString("TESSALYN_LL"));
        QCOMPARE(answers.count("information"), 0);
    }

    void choosingDeleteTwiceRestoresCopying()
    {
        window->deleteAllFilesAction->trigger();
        window->deleteAllFilesAction->trigger();
        QCOMPARE(window->Idelete, 0);
        QVERIFY(!window->deleteAllFilesAction->isChecked());
    }

    // The run's set replaces the copies of an earlier save all together or
    // not at all: whichever file fails, and however the window closes, every
    // earlier copy stays byte for byte, no copy of the new set is written,
    // every working file stays, and the window names the file that failed.
    void exitReplacesEarlierCopiesAllOrNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("renameFails");
        QTest::newRow("first of the set full, Exit") << "exit" << "TESSALYN_MAP" << false;
        QTest::newRow("last of the set full, close button") << "frame" << "SampledAges.txt" << false;
        QTest::newRow("a chain file full, Exit") << "exit" << "Tessalyn_Norm_02.txt" << false;
        QTest::newRow("a rename fails, close button") << "frame" << "Tessalyn_Norm_props.txt" << true;
    }
    void exitReplacesEarlierCopiesAllOrNone()
    {
        QFETCH(QString, how);
        QFETCH(QString, failing);
        QFETCH(bool, renameFails);
        const QStringList set = {"TESSALYN_LL", "TESSALYN_MAP", "Tessalyn_Norm_02.txt", "Tessalyn_Norm.txt",
                                 "Tessalyn_Norm_props.txt", "SampledAges.txt"};
        makeWorkingFiles(set);
        for (const QString &name : set)
            if (name != "Tessalyn_Norm_02.txt")
                writeText(stem + name, "earlier export");
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::Yes).answerWarning();
        WriteFaults faults;
        if (renameFails)
            faults.failRename = true;
        else
            faults.diskSpace = 0;
        faults.pathPart = (stem + failing).toStdString();
        SetWriteFaults(faults);
        closeBy(how);
        ClearWriteFaults();
        for (const QString &name : set) {
            QVERIFY2(working(name), qPrintable(name));
            if (name == "Tessalyn_Norm_02.txt")
                QVERIFY(!QFile::exists(stem + name));
            else
                QCOMPARE(stemCopy(name), QString("earlier export"));
        }
        const QString box = answers.lastMessage("warning");
        QVERIFY2(box.contains("Cannot write file " + stem + failing), qPrintable(box));
        QVERIFY2(box.contains("stay in " + session()) && !box.contains("not part of it"), qPrintable(box));

        // The next session does not take the kept files for its own: it says
        // where they are, and its Exit leaves the earlier copies.
        const QString kept = session("TESSALYN_MAP");
        window.reset();
        window.reset(new MainWindow);
        QVERIFY2(window->textEdit->toPlainText().contains(QFileInfo(kept).path()), qPrintable(kept));
        QVERIFY(window->loadFile(work->path("data/site4.run2.txt")));
        window->exitAction->trigger();
        QCOMPARE(stemCopy("TESSALYN_MAP"), QString("earlier export"));
        QCOMPARE(readText(kept), QString("TESSALYN_MAP"));
    }

    // An empty output holds no result: it is not saved, and an earlier
    // copy of its name is asked about and kept under an "_earlier" name.
    void emptyOutputsAreNotSaved()
    {
        makeWorkingFiles({"TESSALYN_MAP", "Tessalyn_Norm.txt"});
        for (const char *empty : {"Tessalyn_Norm_cred.txt", "Tessalyn_Norm_04.txt"})
            writeText(session(empty), "");
        writeText(stem + "Tessalyn_Norm_cred.txt", "an earlier Exit");
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::Yes);
        window->exitAction->trigger();
        QVERIFY(!QFile::exists(stem + "Tessalyn_Norm_04.txt"));
        QVERIFY(!QFile::exists(stem + "Tessalyn_Norm_cred.txt"));
        QCOMPARE(readText(stem + "Tessalyn_Norm_cred_earlier.txt"), QString("an earlier Exit"));
        QVERIFY2(answers.lastMessage("question").contains(stem + "Tessalyn_Norm_cred.txt (kept as "),
                 qPrintable(answers.lastMessage("question")));
        QCOMPARE(stemCopy("TESSALYN_MAP"), QString("TESSALYN_MAP"));
        QVERIFY(!working("Tessalyn_Norm_cred.txt") && !working("Tessalyn_Norm_04.txt"));
    }

    // Another data file's load saves the results of the run before it beside
    // that run's data file; when they cannot be saved the user decides: No
    // keeps them and the loaded file, Yes discards them and loads the next.
    void resultsThatCannotBeSavedBeforeAnotherLoadAreAskedAbout_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("kept") << false;
        QTest::newRow("discarded") << true;
    }
    void resultsThatCannotBeSavedBeforeAnotherLoadAreAskedAbout()
    {
        QFETCH(bool, discard);
        makeWorkingFiles({"TESSALYN_MAP", "Tessalyn_Norm.txt"});
        const QString other = work->path("data/other.txt");
        QVERIFY(copyFixture("site4.txt", other));
        ScriptedPrompts answers;
        answers.answerQuestion(discard ? QMessageBox::Yes : QMessageBox::No);
        WriteFaults full;
        full.diskSpace = 0;
        full.pathPart = stem.toStdString();
        SetWriteFaults(full);
        const bool loaded = window->loadFile(other);
        ClearWriteFaults();
        QCOMPARE(loaded, discard);
        const QString asked = answers.lastMessage("question");
        QVERIFY2(asked.contains("Cannot write file " + stem + "TESSALYN_MAP") && asked.contains(other),
                 qPrintable(asked));
        QCOMPARE(working("TESSALYN_MAP"), !discard);
        QCOMPARE(working("Tessalyn_Norm.txt"), !discard);
        QCOMPARE(window->CurrentFileOpen, discard ? other : work->path("data/site4.run2.txt"));
        QVERIFY(!QFile::exists(stem + "TESSALYN_MAP"));
        QVERIFY(!QFile::exists(work->path("data/otherTESSALYN_MAP")));
    }

    // The user's own No to replacing an earlier set is no failure: the
    // question that follows says the results were not saved at the user's
    // choice and where they stay, not that they cannot be saved.
    void resultsTheUserChoseToKeepAreNotCalledUnsaveable()
    {
        makeWorkingFiles({"TESSALYN_MAP", "Tessalyn_Norm.txt"});
        writeText(stem + "TESSALYN_MAP", "an earlier run");
        const QString other = work->path("data/other.txt");
        QVERIFY(copyFixture("site4.txt", other));
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::No).answerQuestion(QMessageBox::No);
        QVERIFY(!window->loadFile(other));
        const QString asked = answers.lastMessage("question");
        QVERIFY2(!asked.contains("cannot be saved") && asked.contains("At your choice") &&
                     asked.contains("they stay in " + session()) && asked.contains(other),
                 qPrintable(asked));
        QCOMPARE(stemCopy("TESSALYN_MAP"), QString("an earlier run"));
        QVERIFY(working("TESSALYN_MAP"));
    }

    // A name stored while the skew method was in use applies to the normal
    // log once the normal method is chosen; the skew log goes to its stem copy.
    void storedSummaryNameFollowsTheMethodInUse()
    {
        makeWorkingFiles({"Tessalyn_Norm.txt", "Tessalyn_Skew.txt"});
        const QString summary = work->path("data/chosen.txt");
        window->MixSkewAction->trigger();
        window->StoreRunFileSKEW = summary;
        window->MixNormalAction->trigger();
        window->exitAction->trigger();
        QCOMPARE(readText(summary), QString("Tessalyn_Norm.txt"));
        QCOMPARE(stemCopy("Tessalyn_Skew.txt"), QString("Tessalyn_Skew.txt"));
        QVERIFY(!QFile::exists(stem + "Tessalyn_Norm.txt"));
    }

    void beforeARunOnlyTheMethodInUseIsCleared()
    {
        makeWorkingFiles(allOutputs);
        for (const QString &name : allOutputs)
            writeText(stem + name, "old copy");
        window->MixNormalAction->trigger();
        window->Precleanupfiles();

        for (const char *gone : {"Axis.txt", "TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON", "Tessalyn_Norm_03.txt",
                                 "Tessalyn_Norm.txt", "Tessalyn_Norm_cred.txt", "Tessalyn_Norm_props.txt",
                                 "SampledAges.txt"})
            QVERIFY2(!working(gone), gone);
        // The loaded data's working copy is no output of a run: the radial
        // plot still reads it.
        QVERIFY(working(".tessalyndata.txt"));
        // The copies an earlier Exit kept beside the data file are the user's.
        for (const QString &name : allOutputs)
            QCOMPARE(readText(stem + name), QString("old copy"));
        for (const char *kept : {"Tessalyn_Skew_12.txt", "Tessalyn_Skew.txt", "Tessalyn_Skew_cred.txt"}) {
            QVERIFY2(working(kept), kept);
            QVERIFY2(QFile::exists(stem + kept), kept);
        }
    }

    void storedSummaryKeepsTheStemCopyOfItsLog()
    {
        makeWorkingFiles({"Tessalyn_Norm.txt"});
        writeText(stem + "Tessalyn_Norm.txt", "old copy");
        window->MixNormalAction->trigger();
        window->StoreRunFileNORM = work->path("data/chosen.txt");
        window->Precleanupfiles();
        QVERIFY(!working("Tessalyn_Norm.txt"));
        QVERIFY(QFile::exists(stem + "Tessalyn_Norm.txt"));
    }

    // One session's results that Exit could not copy stay where that session
    // kept them, are said at the next start, and are never copied under the
    // next session's data file nor deleted by it.
    void unsavedResultsStayWithTheirOwnSession()
    {
        const auto runOutputs = [](const QString &owner, const QStringList &names) {
            for (const QString &name : names)
                writeText(tessalynWorkPath() + name, owner + " " + name);
        };
        runOutputs("A", {"Tessalyn_Norm.txt", "Tessalyn_Norm_07.txt", "Tessalyn_Norm_08.txt",
                         "Tessalyn_Norm_props.txt", "SampledAges.txt"});
        {
            ScriptedPrompts answers;
            answers.answerWarning();
            WriteFaults readOnly;
            readOnly.failOpen = true;
            readOnly.pathPart = "site4.run2";
            SetWriteFaults(readOnly);
            window->exitAction->trigger();
            ClearWriteFaults();
            // The set is saved whole or not at all: the box names the file
            // that failed and the folder that keeps them all.
            const QString box = answers.lastMessage();
            QCOMPARE(box.count("Cannot write file "), 1);
            QVERIFY2(box.contains("stay in " + tessalynWorkPath()), qPrintable(box));
        }
        window.reset();
        const QString dataB = work->path("data/B.txt");
        QVERIFY(copyFixture("site4.txt", dataB));
        window.reset(new MainWindow);
        QVERIFY(window->loadFile(dataB));
        runOutputs("B", {"Tessalyn_Norm.txt", "SampledAges.txt"});
        window->exitAction->trigger();
        window.reset();

        const QString stemB = work->path("data/B");
        QCOMPARE(readText(stemB + "Tessalyn_Norm.txt"), QString("B Tessalyn_Norm.txt"));
        QCOMPARE(readText(stemB + "SampledAges.txt"), QString("B SampledAges.txt"));
        for (const char *name : {"Tessalyn_Norm_07.txt", "Tessalyn_Norm_08.txt", "Tessalyn_Norm_props.txt"})
            QVERIFY2(!QFile::exists(stemB + name), name);
        // A's results are all still there, in one folder, byte for byte.
        QStringList keptA;
        QDirIterator it(work->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (readText(path).startsWith("A "))
                keptA << path;
        }
        QCOMPARE(keptA.size(), 5);
        const QString folder = QFileInfo(keptA.first()).path();
        for (const QString &path : keptA) {
            QCOMPARE(QFileInfo(path).path(), folder);
            QCOMPARE(readText(path), "A " + QFileInfo(path).fileName());
        }

        // The next start says where they are, and keeps them.
        window.reset(new MainWindow);
        const QString log = window->textEdit->toPlainText();
        QVERIFY2(log.contains(folder) && log.contains("SampledAges.txt"), qPrintable(log));
        QVERIFY(QFile::exists(keptA.first()));
    }

    // A session that ends with every result saved leaves no folder behind.
    void aSavedSessionLeavesNothingInTheWorkingDirectory()
    {
        makeWorkingFiles(allOutputs);
        window->exitAction->trigger();
        window.reset();
        QCOMPARE(QDir(work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"data"});
    }
};

QTEST_MAIN(TessalynFilesTest)
#include "test_tessalyn_files.moc"
