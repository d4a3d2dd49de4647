#pragma once
// Shared by the tests that kill Tessalyn while its close saves a run beside
// the data file: the earlier and the new sets, a session over them, the
// close killed at a chosen step of the save in a child process, and a start.
#include <QAction>
#include <QTextEdit>
#include <QtTest>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "mainwindow.h"
#include "save_journal.h"
#include "session_folder.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

// The exit status of a child stopped at its step.
const int kKilled = 3;

// The kill steps of a save in test function rows, each well inside the time
// one has on a slow machine; the last row reaches the step at which the save
// ends.
inline void addKillStepRows(const char *setUp, const std::function<void(QTestData &)> &columns)
{
    const int ranges[][2] = {{1, 8}, {9, 16}, {17, 24}, {25, 32}, {33, 99}};
    for (const auto &range : ranges) {
        QTestData &row = QTest::addRow("%s, kills at steps %d-%d", setUp, range[0], range[1]);
        columns(row);
        row << range[0] << range[1];
    }
}

class KilledSaveFixture : public MainWindowFixture
{
protected:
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
    // As sameMixtureSets, the earlier run having monitored a number of
    // components, which the new run does not: the save keeps its credible
    // intervals under an "_earlier" name.
    void sameMixtureSetsWithAFileTheNewRunDoesNotMake()
    {
        sameMixtureSets();
        earlierSet["Tessalyn_Norm_cred.txt"] = "earlier Tessalyn_Norm_cred.txt";
    }
    // The files beside the data file after a whole save.
    QHash<QString, QString> renewedSet(bool otherMixture) const
    {
        QHash<QString, QString> renewed;
        for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
            renewed["L" + (!otherMixture && !runSet.contains(it.key()) ? QString(it.key()).replace(".txt", "_earlier.txt")
                                                                       : it.key())] = it.value();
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

    // Kills the close's save at each of its steps in turn (see closeKilledAt).
    // Kills the save at each of the steps first to last (a test function row
    // each, well inside the time one has), or until the save ends before the
    // step; the row that reaches the end has last 99.
    void killAtSteps(bool otherMixture, bool savedHere, bool withUnmadeFile, int first, int last)
    {
        if (otherMixture)
            otherMixtureSets();
        else if (withUnmadeFile)
            sameMixtureSetsWithAFileTheNewRunDoesNotMake();
        else
            sameMixtureSets();
        QHash<QString, QString> earlier;
        for (auto it = earlierSet.begin(); it != earlierSet.end(); ++it)
            earlier["L" + it.key()] = it.value();
        QHash<QString, QString> renewed = renewedSet(otherMixture);
        earlier["L.txt"] = renewed["L.txt"] = readText(tessalynFixture("site4.txt"));
        int step = first;
        for (; step <= last; ++step) {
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
        if (last < 99)
            QVERIFY2(step > last, qPrintable(QString("the save ended at step %1").arg(step)));
        else
            QVERIFY2(step > 10 && step < 99, qPrintable(QString("the save ended at step %1").arg(step)));
    }

};
