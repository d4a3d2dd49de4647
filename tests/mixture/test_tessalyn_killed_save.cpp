// Tessalyn killed while its close saves the run beside the data file, at each
// step of the save in turn: the next start leaves the earlier set or the new
// set whole, says which, removes what the save left beside the data file,
// and a second start says nothing more of it. The save of a skew run over
// an earlier normal run also keeps the normal run's models and sampled ages
// under its own names and saves the skew run's Corvane export: a kill at any
// of those steps leaves the earlier or the new set whole as well.
#include <QAction>
#include <QTextEdit>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include "damaged_journal.h"
#include "mainwindow.h"
#include "save_journal.h"
#include "session_folder.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

namespace {
const int kKilled = 3; // the exit status of a child stopped at its step
}

class TessalynKilledSaveTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    QString data, stem;
    // What is beside the data file before the save, and what the session's
    // folder holds to save, by name.
    QHash<QString, QString> earlierSet, runSet;

    // The earlier run beside the data file has no chain file 03.
    void sameMixtureSets()
    {
        const QStringList names = {"TESSALYN_LL", "TESSALYN_MAP", "Tessalyn_Norm_02.txt", "Tessalyn_Norm_03.txt",
                                   "Tessalyn_Norm.txt", "Tessalyn_Norm_props.txt", "SampledAges.txt"};
        earlierSet.clear();
        runSet.clear();
        for (const QString &name : names) {
            if (name != "Tessalyn_Norm_03.txt")
                earlierSet[name] = "earlier " + name;
            runSet[name] = "new " + name;
        }
    }
    // An earlier normal run (and another session's export) beside the data
    // file, a skew run with its export in the session.
    void otherMixtureSets()
    {
        earlierSet = {{"TESSALYN_MAP", mixtureModelText(true, "earlier MAP")},
                      {"SampledAges.txt", "earlier SampledAges.txt"},
                      {"Tessalyn_Norm.txt", "earlier Tessalyn_Norm.txt"},
                      {"MP_1.corvane", "earlier MP_1.corvane"}};
        runSet = {{"TESSALYN_MAP", mixtureModelText(false, "new MAP")},
                  {"SampledAges.txt", "new SampledAges.txt"},
                  {"Tessalyn_Skew.txt", "new Tessalyn_Skew.txt"},
                  {"SCorv.txt", "new SCorv.txt"},
                  {"MP_1.corvane", "new MP_1.corvane"}};
    }
    // The files beside the data file after a whole save.
    QHash<QString, QString> renewedSet(bool otherMixture) const
    {
        QHash<QString, QString> renewed;
        for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
            renewed["L" + it.key()] = it.value();
        for (auto it = runSet.begin(); it != runSet.end(); ++it)
            renewed["L" + it.key()] = it.value();
        // The run's models and sampled ages go under its mixture's name too;
        // the earlier normal run's are kept under theirs.
        const QHash<QString, QString> sharedAs = {
            {"TESSALYN_MAP", "MAP"}, {"TESSALYN_LL", "LL"}, {"SampledAges.txt", "SampledAges.txt"}};
        for (auto it = sharedAs.begin(); it != sharedAs.end(); ++it) {
            if (!runSet.contains(it.key()))
                continue;
            renewed[(otherMixture ? "LTessalyn_Skew_" : "LTessalyn_Norm_") + it.value()] = runSet[it.key()];
            if (otherMixture)
                renewed["LTessalyn_Norm_" + it.value()] = earlierSet[it.key()];
        }
        return renewed;
    }

    QHash<QString, QString> besideTheData() const
    {
        QHash<QString, QString> all;
        for (const QString &name : QDir(QFileInfo(data).path()).entryList(QDir::Files | QDir::Hidden))
            all[name] = readText(QFileInfo(data).path() + "/" + name);
        return all;
    }

    // The earlier set is another session's, or with savedHere one this
    // session saved beside the data file when it loaded another file.
    void freshSession(bool otherMixture, bool savedHere = false)
    {
        closeWindow();
        openWindow();
        QDir(work->path()).mkdir("data");
        data = work->path("data/L.txt");
        QVERIFY(copyFixture("site4.txt", data));
        stem = work->path("data/L");
        if (savedHere) {
            QVERIFY(window->loadFile(data));
            for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
                writeText(session(it.key()), it.value());
            const QString other = work->path("M.txt");
            QVERIFY(copyFixture("site4.txt", other));
            QVERIFY(window->loadFile(other));
            for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
                QCOMPARE(readText(stem + it.key()), it.value());
        } else {
            for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
                writeText(stem + it.key(), it.value());
        }
        QVERIFY(window->loadFile(data));
        // What a run on the file notes in the session's folder.
        QString problem;
        QVERIFY(SessionFolder::noteRunDataFile(session(), data, &problem));
        window->NORM = !otherMixture;
        window->Precleanupfiles();
        for (auto it = runSet.begin(); it != runSet.end(); ++it)
            writeText(session(it.key()), it.value());
    }

    // The window's close saves in a child process, which is asked first and
    // agrees to replace the earlier run, and is killed at its step-th step
    // of the save (a save that began before the question ends it otherwise).
    bool closeKilledAt(int step)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(120); // a child that hangs ends, and the test says so
            ScriptedPrompts answers;
            answers.acceptUnscriptedMessages = true;
            answers.checkAllUsed = false;
            answers.answerQuestion(QMessageBox::Yes);
            int steps = 0;
            setSaveStepHook([&steps, step, &answers] {
                if (answers.count("question") != 1)
                    ::_exit(kKilled + 1);
                if (++steps == step)
                    ::_exit(kKilled);
            });
            window->cleanupfiles();
            ::_exit(0);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == kKilled;
    }

    // A start in the working directory: what its log says.
    QString start()
    {
        window.reset(new MainWindow);
        return window->textEdit->toPlainText();
    }

    // A save of a run over an earlier run of its mixture, killed once two
    // targets took their new content; the killed session's folder.
    QString killedOnceTwoTargetsAreReplaced()
    {
        sameMixtureSets();
        int step = 1;
        for (; step < 100; ++step) {
            freshSession(false);
            if (!closeKilledAt(step))
                return QString();
            if (QDir(QFileInfo(data).path()).entryList({"*.earlier-*"}, QDir::Files).size() >= 2)
                break;
        }
        const QString killed = session();
        window.reset();
        return step < 100 ? killed : QString();
    }
    // Every file beside the data and in the killed session's folder, but its
    // journal and lock.
    QHash<QString, QString> everythingOf(const QString &killed) const
    {
        QHash<QString, QString> all = besideTheData();
        for (const QString &name : QDir(killed).entryList(QDir::Files | QDir::Hidden))
            if (name != ".save-journal" && name != "save-journal-unreadable.txt" && name != ".lock")
                all[killed + name] = readText(killed + name);
        return all;
    }

private slots:
    void initTestCase() { isolate(); }
    void cleanup()
    {
        setSaveStepHook({});
        closeWindow();
    }

    void aKillAtAnyStepLeavesOneSetWholeAndIsSaidOnce_data()
    {
        QTest::addColumn<bool>("otherMixture");
        QTest::newRow("a run over an earlier run of its mixture") << false;
        QTest::newRow("a skew run with its export over an earlier normal run") << true;
        QTest::newRow("a run over a run this session saved") << false;
    }
    void aKillAtAnyStepLeavesOneSetWholeAndIsSaidOnce()
    {
        QFETCH(bool, otherMixture);
        const bool savedHere = QString(QTest::currentDataTag()).contains("this session");
        if (otherMixture)
            otherMixtureSets();
        else
            sameMixtureSets();
        QHash<QString, QString> earlier;
        for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
            earlier["L" + it.key()] = it.value();
        QHash<QString, QString> renewed = renewedSet(otherMixture);
        earlier["L.txt"] = renewed["L.txt"] = readText(tessalynFixture("site4.txt"));
        int step = 1;
        for (; step < 100; ++step) {
            freshSession(otherMixture, savedHere);
            if (!closeKilledAt(step))
                break;
            const QString label = QString("killed at step %1").arg(step);
            window.reset(); // the killed session's window is gone; its folder stays
            const QString said = start();
            const QHash<QString, QString> after = besideTheData();
            QVERIFY2(after == earlier || after == renewed,
                     qPrintable(label + ": " + QStringList(after.keys()).join(' ') + "\n" + said));
            if (after == renewed && said.contains("stopped"))
                QVERIFY2(said.contains("the new set of the run on " + data + " is whole"), qPrintable(said));
            // A complete save's results are not called unsaved.
            if (after == renewed)
                QVERIFY2(!said.contains("did not save"), qPrintable(label + ": " + said));
            if (after == earlier)
                QVERIFY2(said.contains("the earlier files beside it are whole") &&
                             said.contains("Results of the run on " + data),
                         qPrintable(label + ": " + said));
            const QString again = start();
            QVERIFY2(!again.contains("stopped"), qPrintable(label + ": " + again));
            QCOMPARE(besideTheData(), after);
        }
        QVERIFY2(step > 10 && step < 100, qPrintable(QString::number(step)));
    }

    // A journal damaged after a kill left a mixed set: the start names it
    // and the files it names, touches nothing, keeps it under another name
    // and says so once.
    void aJournalThatCannotBeReadIsNamedOnceAndNothingChanges_data()
    {
        QTest::addColumn<QString>("damage");
        for (const QString &how : journalDamages()) QTest::newRow(qPrintable(how)) << how;
    }
    void aJournalThatCannotBeReadIsNamedOnceAndNothingChanges()
    {
        QFETCH(QString, damage);
        const QString killed = killedOnceTwoTargetsAreReplaced();
        const QString journal = killed + ".save-journal";
        const QByteArray whole = readText(journal).toUtf8();
        writeText(journal, QString::fromUtf8(damagedJournal(whole, damage)));
        const auto everything = [&] { return everythingOf(killed); };
        const QHash<QString, QString> atKill = everything();
        const QString said = start();
        QVERIFY2(said.contains("cannot be read") && said.contains(journal), qPrintable(said));
        QVERIFY2(said.contains(stem + "TESSALYN_LL"), qPrintable(said));
        QVERIFY2(said.contains(killed + "save-journal-unreadable.txt"), qPrintable(said));
        QCOMPARE(everything(), atKill);
        const QString again = start();
        QVERIFY2(!again.contains(killed), qPrintable(again));
        QCOMPARE(everything(), atKill);
    }

    // A journal that is empty, that cannot be read, or that was cut after
    // its first entry says nothing sure of what the save did: the start
    // names it with every file beside the data the save could have touched,
    // not only those it names, and touches nothing.
    void aDamagedJournalNamesEveryFileTheSaveCouldTouch_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("empty") << "empty";
        QTest::newRow("a folder, not a file") << "folder";
        QTest::newRow("cut after its first entry") << "cut";
    }
    void aDamagedJournalNamesEveryFileTheSaveCouldTouch()
    {
        QFETCH(QString, damage);
        const QString killed = killedOnceTwoTargetsAreReplaced();
        QVERIFY(!killed.isEmpty());
        const QString journal = killed + ".save-journal";
        const QString whole = readText(journal);
        if (damage == "empty") {
            writeText(journal, "");
        } else if (damage == "folder") {
            QVERIFY(QFile::remove(journal));
            QVERIFY(QDir().mkdir(journal));
        } else {
            const int second = whole.indexOf("\nentry\t", whole.indexOf("\nentry\t") + 1);
            QVERIFY(second > 0);
            writeText(journal, whole.left(second + 1));
        }
        const QHash<QString, QString> atKill = everythingOf(killed);
        const QString said = start();
        QVERIFY2(said.contains("cannot be read") && said.contains(journal), qPrintable(said));
        for (const QString &name : earlierSet.keys())
            QVERIFY2(said.contains(stem + name), qPrintable(name + " is not named: " + said));
        QCOMPARE(said.count("cannot be read"), 1);
        QCOMPARE(everythingOf(killed), atKill);
        const QString again = start();
        QVERIFY2(!again.contains(killed), qPrintable(again));
        QCOMPARE(everythingOf(killed), atKill);
    }

    // What a write of the folder's own notes leaves when it is killed, and
    // an output that holds nothing, never keep an earlier session's folder.
    void onlyResultsKeepAFolder()
    {
        sameMixtureSets();
        freshSession(false);
        const QString earlier = work->path("Tessalyn-session-19990101-000000/");
        QVERIFY(QDir().mkpath(earlier));
        writeText(earlier + ".save-journal.partial-Ab12Cd", "save\tre");
        writeText(earlier + ".run-data-file.partial-Xy34Zw", "/data/L");
        writeText(earlier + "Tessalyn_Norm_cred.txt", "");
        QString problem;
        QVERIFY(SessionFolder::noteRunDataFile(earlier, data, &problem));
        const QString said = start();
        QVERIFY2(!said.contains(earlier), qPrintable(said));
        QVERIFY(!QDir(earlier).exists());
        // A result with content keeps its folder and is named.
        QVERIFY(QDir().mkpath(earlier));
        writeText(earlier + "Tessalyn_Norm_cred.txt", "1 2 3\n");
        QVERIFY2(start().contains(earlier), "a result is named");
        QVERIFY(QFile::exists(earlier + "Tessalyn_Norm_cred.txt"));
    }
};

QTEST_MAIN(TessalynKilledSaveTest)
#include "test_tessalyn_killed_save.moc"
