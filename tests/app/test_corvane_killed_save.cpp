// A session killed while it saves a run's outputs beside the user's files,
// and the sessions that meet it in the same folder: whatever step the kill
// stopped, the next start leaves the earlier set or the new set whole, says
// so once and never again, never undoes a later save of another session,
// never breaks another session's save under way, and names the session
// that was killed. A file the user put inside a session's folder stays.
#include <QtTest>

#include <QLockFile>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "checked_file.h"
#include "damaged_journal.h"
#include "run_test_support.h"
#include "save_journal.h"
#include "scripted_prompts.h"
#include "working_files.h"

namespace {

const int kKilled = 3; // the exit status of a child stopped at its step

QByteArray bytes(const QString &path)
{
    return ScratchSession::readFile(path);
}

// The run's outputs in folder ("r.txt", "r_pred.txt", ... "r.run") with their content.
QHash<QString, QByteArray> runOutputs(const QString &folder, const QString &runName)
{
    QHash<QString, QByteArray> all;
    for (const QString &name : QDir(folder).entryList({runName + ".*", runName + "_*"}, QDir::Files | QDir::Hidden))
        if (!name.contains(".partial-") && !name.contains(".earlier-")) all[name] = bytes(folder + '/' + name);
    return all;
}

QStringList leftoversIn(const QString &folder)
{
    return QDir(folder).entryList({"*.partial-*", "*.earlier-*"}, QDir::Files | QDir::Hidden);
}

QStringList sessionFolders(const QString &dir)
{
    return QDir(dir).entryList({".corvane-session-*"}, QDir::Dirs | QDir::Hidden, QDir::Name);
}

bool noteSays(const QString &folder, const char *what)
{
    return bytes(unsavedResultsNoteName(folder)).contains(what);
}

} // namespace

class CorvaneKilledSaveTest : public RunTestCase
{
    Q_OBJECT

    const QHash<QString, QByteArray> earlierSet{{"r.txt", "the user's r.txt\n"},
                                                {"r_tto_fix.txt", "the user's r_tto_fix.txt\n"},
                                                {"r.run", "the user's r.run\n"}};

    QString out() const { return session.workPath("data"); }

    // A run named runName whose sampler leaves the small real run's outputs.
    void run(MainWindow &w, const QString &runName)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runData.hasRunNameDialog = true;
        w.runData.runName = runName;
        w.runSampler = fixtureSampler(session, "run_one");
        w.RunAction->trigger();
    }

    void writeEarlierSet(const QHash<QString, QByteArray> &set)
    {
        QDir().mkpath(out());
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            QVERIFY(ScratchSession::writeFile(out() + '/' + it.key(), it.value()));
    }
    void writeEarlierSet() { writeEarlierSet(earlierSet); }

    // A session in a child process runs `r`, agrees to replace the earlier
    // files, and is killed (nothing of its own clean-up runs) at the first
    // step of its save where stopHere holds. True when it was.
    bool runKilled(const std::function<bool()> &stopHere)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(120); // a child that hangs ends, and the test says so
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.checkAllUsed = false;
            prompts.answerQuestion(QMessageBox::Yes);
            MainWindow w;
            setSaveStepHook([stopHere] {
                if (stopHere()) ::_exit(kKilled);
            });
            run(w, "r");
            ::_exit(0);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == kKilled;
    }

    bool runKilledAtStep(int step)
    {
        auto steps = std::make_shared<int>(0);
        return runKilled([steps, step] { return ++*steps == step; });
    }

    // Killed while replacing, once `replaced` targets took their new content.
    bool runKilledWhileReplacing(int replaced)
    {
        const QString folder = out();
        return runKilled([folder, replaced] {
            return QDir(folder).entryList({"r*.earlier-*"}, QDir::Files).size() > replaced;
        });
    }

    // What a start in the working directory says (all its boxes, one text).
    QString start(std::unique_ptr<MainWindow> *kept = nullptr)
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        std::unique_ptr<MainWindow> w(new MainWindow);
        const QString said = prompts.messages().join('\n');
        if (kept) *kept = std::move(w);
        return said;
    }

    // A later session runs `r` again, agrees to replace, saves and exits.
    QHash<QString, QByteArray> saveAgainInAnotherSession()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        prompts.answerQuestion(QMessageBox::Yes);
        MainWindow w;
        run(w, "r");
        return runOutputs(out(), "r");
    }

    // What a start must leave alone: the run's outputs and leftovers beside
    // the data, and the killed session's files other than its note and lock.
    QHash<QString, QByteArray> outputsAndKilledFolder(const QString &killed)
    {
        QHash<QString, QByteArray> all = runOutputs(out(), "r");
        for (const QString &name : leftoversIn(out())) all[name] = bytes(out() + '/' + name);
        for (const QString &name : QDir(killed).entryList(QDir::Files | QDir::Hidden))
            if (name != "UnsavedResults.txt" && name != "UnsavedResults-unreadable.txt" && name != "session.lock")
                all[killed + '/' + name] = bytes(killed + '/' + name);
        return all;
    }

private slots:
    void cleanup() { setSaveStepHook({}); }

    // Kill at each step of the save in turn: the next start leaves the
    // earlier set or the new one whole and nothing of the save beside them;
    // a later session's save of the same run stays through every later start.
    // An earlier file the run does not make is part of the save: it is back
    // under its name with the earlier set, or under its own beside the new
    // set, and the start names it where the kill had left it otherwise.
    // In rows of kill steps, each well inside the time a test function has;
    // the last row of each set-up reaches the step at which the save ends.
    void aKillAtAnyStepIsRepairedOnceAndKeepsLaterSaves_data()
    {
        QTest::addColumn<QString>("notMade");
        QTest::addColumn<int>("firstStep");
        QTest::addColumn<int>("lastStep");
        const QString notMade[2] = {QString(), QString("r_Detrital.txt")};
        const char *setUp[2] = {"the run makes every earlier file", "an earlier file the run does not make"};
        const int steps[][2] = {{1, 6}, {7, 12}, {13, 99}};
        for (int k = 0; k < 2; ++k)
            for (const auto &range : steps)
                QTest::addRow("%s, kills at steps %d-%d", setUp[k], range[0], range[1])
                    << notMade[k] << range[0] << range[1];
    }
    void aKillAtAnyStepIsRepairedOnceAndKeepsLaterSaves()
    {
        QFETCH(QString, notMade);
        QFETCH(int, firstStep);
        QFETCH(int, lastStep);
        QHash<QString, QByteArray> earlier = earlierSet;
        if (!notMade.isEmpty()) earlier[notMade] = "the user's " + notMade.toUtf8() + '\n';
        const QString keptAs = "r_earlier_Detrital.txt";
        writeEarlierSet(earlier);
        QVERIFY(!runKilledAtStep(1000));
        const QStringList newNames = runOutputs(out(), "r").keys();
        QCOMPARE(newNames.contains(keptAs), !notMade.isEmpty());
        QVERIFY2(newNames.size() >= 3, qPrintable(newNames.join(' ')));
        int step = firstStep;
        for (; step <= lastStep; ++step) {
            session.freshWorkingDirectory();
            resetRunGlobals();
            writeEarlierSet(earlier);
            if (!runKilledAtStep(step)) break;
            const QString label = QString("killed at step %1").arg(step);
            const bool keptAtKill = QFile::exists(out() + '/' + keptAs);
            const QString said = start();
            const QHash<QString, QByteArray> repaired = runOutputs(out(), "r");
            const bool earlierWhole = repaired == earlier;
            bool newWhole = repaired.keys().toSet() == newNames.toSet();
            for (auto it = earlierSet.cbegin(); it != earlierSet.cend(); ++it)
                newWhole = newWhole && repaired.value(it.key()) != it.value();
            if (!notMade.isEmpty()) newWhole = newWhole && repaired.value(keptAs) == earlier.value(notMade);
            QVERIFY2(earlierWhole || newWhole, qPrintable(label + ": " + QStringList(repaired.keys()).join(' ')));
            QVERIFY2(leftoversIn(out()).isEmpty(), qPrintable(label + ": " + leftoversIn(out()).join(' ')));
            // A save found complete is said to be, and where; its results
            // are not called unsaved, by this start or a later one.
            if (newWhole) {
                QVERIFY2(said.contains("its outputs are saved whole in " + out()), qPrintable(label + ": " + said));
                QVERIFY2(!said.contains("were not saved"), qPrintable(label + ": " + said));
                QVERIFY2(!start().contains("were not saved"), qPrintable(label));
            }
            if (keptAtKill)
                QVERIFY2(said.contains(out() + '/' + (newWhole ? keptAs : notMade)), qPrintable(label + ": " + said));

            const QHash<QString, QByteArray> later = saveAgainInAnotherSession();
            QCOMPARE(later.keys().toSet(), newNames.toSet());
            const QString laterSaid = start();
            QVERIFY2(!laterSaid.contains("tidied up"), qPrintable(label + ": " + laterSaid));
            QVERIFY2(runOutputs(out(), "r") == later, qPrintable(label));
        }
        // The save has more steps than the rows before the last; the last
        // reaches its end.
        if (lastStep < 99)
            QVERIFY2(step > lastStep, qPrintable(QString("the save ended at step %1").arg(step)));
        else
            QVERIFY2(step > 10 && step < 99, qPrintable(QString::number(step)));
    }

    // A session killed halfway through replacing its set, and another that
    // saved the same run after the kill: the next start puts nothing of the
    // killed session's earlier files back over the other's save, and names
    // what it leaves.
    void aRepairNeverPutsBackOverAnotherSessionsSave()
    {
        writeEarlierSet();
        QHash<QString, QByteArray> other;
        {
            // The other session started before the kill.
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.answerQuestion(QMessageBox::Yes);
            MainWindow b;
            QVERIFY(runKilledWhileReplacing(2));
            run(b, "r");
            other = runOutputs(out(), "r");
        }
        const QString said = start();
        QCOMPARE(runOutputs(out(), "r"), other);
        QVERIFY2(said.contains("was changed since the interrupted save"), qPrintable(said));
        // What it leaves is what it names: the killed session's earlier
        // contents of the targets the other session saved over.
        const QStringList left = leftoversIn(out());
        QCOMPARE(left.size(), 3);
        for (const QString &name : left) QVERIFY2(said.contains(out() + '/' + name), qPrintable(name));
        QVERIFY2(!said.contains("put back the earlier"), qPrintable(said));
    }

    // A start while another session's save is under way (its copies
    // written beside the targets, not yet renamed) repairs a killed save of
    // the same run without touching the live session's copies: that save
    // goes through.
    void aStartLeavesALiveSessionsSaveAlone()
    {
        writeEarlierSet();
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerQuestion(QMessageBox::Yes);
        MainWindow w;
        const QString live = MyDir;
        QVERIFY(runKilledWhileReplacing(0));
        QString killed;
        for (const QString &name : sessionFolders(session.workPath()))
            if (session.workPath(name) != live) killed = session.workPath(name);
        EarlierSessions found;
        bool started = false;
        setSaveStepHook([&] {
            if (started || !noteSays(live, "save\treplacing")) return;
            started = true;
            found = tidyEarlierSessions(session.workPath());
        });
        run(w, "r");
        setSaveStepHook({});
        QVERIFY(started);
        QVERIFY2(found.repairs.join('\n').contains(killed + ": removed the unfinished copy"),
                 qPrintable(found.repairs.join('\n')));
        const QString said = prompts.messages().join('\n');
        QVERIFY2(!said.contains("could not be saved"), qPrintable(said));
        QCOMPARE(bytes(out() + "/r.txt"), bytes(live + "/CorvaneSummary.txt"));
        QVERIFY(leftoversIn(out()).isEmpty());
    }

    // Two starts that meet the same killed save: the one that holds the
    // killed session's folder repairs it, the other leaves it alone, and the
    // repair is done once.
    void twoStartsRepairAKilledSaveOnce()
    {
        writeEarlierSet();
        QVERIFY(runKilledWhileReplacing(1));
        const QString killed = session.workPath(sessionFolders(session.workPath()).value(0));
        const QHash<QString, QByteArray> atKill = runOutputs(out(), "r");
        {
            // The other start holds the folder while it repairs.
            QLockFile other(killed + "/session.lock");
            other.setStaleLockTime(0);
            QVERIFY(other.tryLock(0));
            const EarlierSessions meanwhile = tidyEarlierSessions(session.workPath());
            QVERIFY(meanwhile.repairs.isEmpty());
            QCOMPARE(runOutputs(out(), "r"), atKill);
        }
        const EarlierSessions first = tidyEarlierSessions(session.workPath());
        QVERIFY2(first.repairs.join('\n').contains(killed + ": put back the earlier"), qPrintable(first.repairs.join('\n')));
        QCOMPARE(runOutputs(out(), "r"), earlierSet);
        const EarlierSessions second = tidyEarlierSessions(session.workPath());
        QVERIFY2(second.repairs.isEmpty(), qPrintable(second.repairs.join('\n')));
        QCOMPARE(second.keptFolders, QStringList{killed});
    }

    // A note of an earlier version, killed while it replaced its targets,
    // named no file of its save: what lies beside its targets may be another
    // session's, so the start names it and leaves it, once.
    void aKilledSaveThatNamedNoFilesIsOnlyNamedOnce()
    {
        const QString killed = session.workPath(".corvane-session-oldver");
        QVERIFY(QDir().mkpath(killed) && QDir().mkpath(out()));
        QVERIFY(ScratchSession::writeFile(killed + "/CorvaneSummary.txt", "the run's summary\n"));
        QVERIFY(ScratchSession::writeFile(killed + "/UnsavedResults.txt",
                                          "CorvaneSummary.txt\nrun\tr\ntarget\tCorvaneSummary.txt\t" +
                                              QFile::encodeName(out()) + "/r.txt\nnew\t" +
                                              QFile::encodeName(out()) + "/r.txt\nphase\treplacing\n"));
        QVERIFY(ScratchSession::writeFile(out() + "/r.txt", "another session's r.txt\n"));
        QVERIFY(ScratchSession::writeFile(out() + "/r.txt.partial-Live01", "another session's copy"));
        const QString said = start();
        QVERIFY2(said.contains(killed + ": left " + out() + "/r.txt.partial-Live01"), qPrintable(said));
        QCOMPARE(bytes(out() + "/r.txt"), QByteArray("another session's r.txt\n"));
        QCOMPARE(bytes(out() + "/r.txt.partial-Live01"), QByteArray("another session's copy"));
        const QString again = start();
        QVERIFY2(!again.contains(killed + ": "), qPrintable(again));
        QVERIFY2(again.contains(killed + "/CorvaneSummary.txt"), qPrintable(again));
    }

    // Two killed sessions: each repair is said under the folder of the
    // session whose save it was.
    void theRepairNamesTheKilledSessionsFolder()
    {
        writeEarlierSet();
        QVERIFY(runKilledWhileReplacing(1));
        start();
        const QString first = session.workPath(".corvane-session-0first");
        QVERIFY(QDir().rename(session.workPath(sessionFolders(session.workPath()).value(0)), first));
        QVERIFY(runKilledWhileReplacing(1));
        QString second;
        for (const QString &name : sessionFolders(session.workPath()))
            if (session.workPath(name) != first) second = session.workPath(name);
        const QString said = start();
        QVERIFY2(said.contains(second + ": put back the earlier " + out() + "/r"), qPrintable(said));
        QVERIFY2(!said.contains(first + ": "), qPrintable(said));
        QCOMPARE(runOutputs(out(), "r"), earlierSet);
    }

    // A note whose journal was damaged after a kill left a mixed set: the
    // start names the note and the files it names, changes nothing, keeps
    // the note under another name and says so once.
    void aNoteThatCannotBeReadIsNamedOnceAndNothingChanges_data()
    {
        QTest::addColumn<QString>("damage");
        for (const QString &how : journalDamages()) QTest::newRow(qPrintable(how)) << how;
    }
    void aNoteThatCannotBeReadIsNamedOnceAndNothingChanges()
    {
        QFETCH(QString, damage);
        writeEarlierSet();
        QVERIFY(runKilledWhileReplacing(1));
        const QString killed = session.workPath(sessionFolders(session.workPath()).value(0));
        const QString note = unsavedResultsNoteName(killed);
        QVERIFY(ScratchSession::writeFile(note, damagedJournal(bytes(note), damage)));
        const auto everything = [&] { return outputsAndKilledFolder(killed); };
        const QHash<QString, QByteArray> atKill = everything();
        const QByteArray noteText = bytes(note);
        QVERIFY(!leftoversIn(out()).isEmpty());

        const QString said = start();
        QVERIFY2(said.contains(note + ": the journal of a save this session was making cannot be read"), qPrintable(said));
        QVERIFY2(said.contains(out() + "/r.txt"), qPrintable(said));
        QVERIFY2(said.contains(killed + "/UnsavedResults-unreadable.txt"), qPrintable(said));
        QCOMPARE(everything(), atKill);
        QCOMPARE(bytes(killed + "/UnsavedResults-unreadable.txt"), noteText);
        const QString again = start();
        QVERIFY2(!again.contains(killed), qPrintable(again));
        QCOMPARE(everything(), atKill);
    }

    // A note emptied by the kill (a full disk as it was rewritten) names
    // neither the unsaved results nor the save: the start keeps the killed
    // session's folder with the run's outputs in it, names it and the files
    // beside the data that the save of its run could have touched, changes
    // nothing, and says so once.
    void anEmptyNoteKeepsTheFolderAndIsNamedOnce()
    {
        writeEarlierSet();
        QVERIFY(runKilledWhileReplacing(1));
        const QString killed = session.workPath(sessionFolders(session.workPath()).value(0));
        const QString note = unsavedResultsNoteName(killed);
        QVERIFY(ScratchSession::writeFile(note, ""));
        // The summary's first line names the run, as the run's own header does
        // (the stand-in sampler's summary names another).
        const QByteArray summary = bytes(killed + "/CorvaneSummary.txt");
        QVERIFY(ScratchSession::writeFile(killed + "/CorvaneSummary.txt", "r" + summary.mid(summary.indexOf('\n'))));
        const auto everything = [&] { return outputsAndKilledFolder(killed); };
        const QHash<QString, QByteArray> atKill = everything();
        QVERIFY(atKill.value(killed + "/CorvaneSummary.txt").size() > 5000);

        const QString said = start();
        QVERIFY2(said.contains(note + ": the journal of a save this session was making cannot be read (it is empty)"),
                 qPrintable(said));
        QVERIFY2(!said.contains("Removed"), qPrintable(said));
        for (const QString &name : QStringList{"r.txt", "r_tto_fix.txt", "r.run"} + leftoversIn(out()))
            QVERIFY2(said.contains(out() + '/' + name), qPrintable(name + ": " + said));
        QVERIFY2(said.contains(killed + "/UnsavedResults-unreadable.txt"), qPrintable(said));
        QCOMPARE(everything(), atKill);
        const QString again = start();
        QVERIFY2(!again.contains(killed), qPrintable(again));
        QCOMPARE(everything(), atKill);
    }

    // A file the user put into the session's folder is not the session's:
    // Exit leaves it there (and the folder with it) and names it; so does a
    // later start tidying that folder.
    void aFileTheUserPutInTheSessionFolderStays()
    {
        QString folder;
        ScriptedPrompts prompts;
        prompts.answerWarning();
        {
            MainWindow w;
            folder = MyDir;
            QVERIFY(ScratchSession::writeFile(folder + "/my notes.txt", "the user's\n"));
            QVERIFY(ScratchSession::writeFile(folder + "/MCMCCOUNTS.txt", "the session's\n"));
        }
        QVERIFY2(prompts.lastMessage("warning").contains(folder + "/my notes.txt"),
                 qPrintable(prompts.lastMessage("warning")));
        QCOMPARE(bytes(folder + "/my notes.txt"), QByteArray("the user's\n"));
        QVERIFY(!QFile::exists(folder + "/MCMCCOUNTS.txt"));
        const QString said = start();
        QVERIFY2(said.contains(folder + "/my notes.txt"), qPrintable(said));
        QCOMPARE(bytes(folder + "/my notes.txt"), QByteArray("the user's\n"));
    }
};

QTEST_MAIN(CorvaneKilledSaveTest)
#include "test_corvane_killed_save.moc"
