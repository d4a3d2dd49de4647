// What a user saved is never lost: a run's copies that cannot be written on a
// full disk leave the earlier files byte for byte and say so with the file's
// name; a run's names never silently replace a file the run did not write;
// an unwritable working folder is said at start.
#include <QtTest>

#include <QRegularExpression>

#include <cerrno>

#include "../common/system_error_text.h"

#include "checked_file.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "working_files.h"

class CorvaneSavedFilesTest : public RunTestCase
{
    Q_OBJECT

    void run(MainWindow &w, const QString &runName)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runData.hasRunNameDialog = !runName.isEmpty();
        w.runData.runName = runName;
        w.runSampler = fixtureSampler(session, "run_one");
        w.RunAction->trigger();
    }
    static QByteArray bytes(const QString &path) { return ScratchSession::readFile(path); }

private slots:
    void cleanup()
    {
        ClearWriteFaults();
        ForwardRun = 0;
    }

    // The output folder fills up (or breaks) after a first run: the second
    // run's copies and run file fail, the window names them, nothing says
    // "saved", and the first run's files are byte-identical.
    void aFullOutputFolderKeepsTheEarlierRun_data()
    {
        QTest::addColumn<long long>("space");
        QTest::addColumn<bool>("failClose");
        QTest::newRow("full") << 0LL << false;
        QTest::newRow("fills during the copies") << 100LL << false;
        QTest::newRow("error at close") << -1LL << true;
    }
    void aFullOutputFolderKeepsTheEarlierRun()
    {
        QFETCH(long long, space);
        QFETCH(bool, failClose);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        run(w, "R");
        const QString out = session.workPath("data/");
        QCOMPARE(prompts.count("dialog"), 1);
        QHash<QString, QByteArray> earlier;
        for (const char *name : {"R.txt", "R_tto_fix.txt", "R.run"}) earlier[name] = bytes(out + name);
        QVERIFY(earlier["R.txt"].size() > 5000);

        WriteFaults faults;
        faults.diskSpace = space;
        faults.failClose = failClose;
        faults.pathPart = out.toStdString();
        SetWriteFaults(faults);
        prompts.asked.clear();
        prompts.answerQuestion(QMessageBox::Yes); // the first run, saved, is replaced only when the user agrees
        run(w, "R");
        ClearWriteFaults();

        QCOMPARE(prompts.count("dialog"), 0);
        const QString warnings = prompts.messages().join('\n');
        for (const char *name : {"R.txt", "R_tto_fix.txt", "R.run"}) {
            QVERIFY2(warnings.contains(QString("Cannot write file %1%2:").arg(out, name)), qPrintable(warnings));
            QCOMPARE(bytes(out + name), earlier[name]);
        }
        QCOMPARE(QDir(out).entryList({"*.txt.*", "*.run.*"}, QDir::Files), QStringList());
    }

    // One copy of the set fails, while it is written or when it takes its
    // target's name after others did: none of the run's copies replaces the
    // earlier run's (no mixed set under one name), the warning names the
    // copy, no notice calls the run saved, and the outputs stay in the
    // session's folder.
    void oneFailedCopyReplacesNothingOfTheSet_data()
    {
        QTest::addColumn<bool>("atRename");
        QTest::newRow("cannot be written") << false;
        QTest::newRow("cannot be renamed") << true;
    }
    void oneFailedCopyReplacesNothingOfTheSet()
    {
        QFETCH(bool, atRename);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        run(w, "R");
        const QString out = session.workPath("data/");
        const QStringList set = {"R.txt", "R_pred.txt", "R_tto_fix.txt", "R.run"};
        for (const QString &name : set) QVERIFY(ScratchSession::writeFile(out + name, name.toLatin1() + " of the earlier run\n"));
        WriteFaults faults;
        faults.failOpen = !atRename;
        faults.failRename = atRename;
        faults.pathPart = (out + "R_tto_fix.txt").toStdString();
        SetWriteFaults(faults);
        prompts.asked.clear();
        // Changed since this session wrote them: replaced only when the user agrees.
        prompts.answerQuestion(QMessageBox::Yes);
        run(w, "R");
        ClearWriteFaults();
        QVERIFY(prompts.lastMessage("question").contains(out + "R_tto_fix.txt"));
        for (const QString &name : set) QCOMPARE(bytes(out + name), name.toLatin1() + " of the earlier run\n");
        QCOMPARE(prompts.count("dialog"), 0);
        QVERIFY2(prompts.messages().join('\n').contains("Cannot write file " + out + "R_tto_fix.txt"),
                 qPrintable(prompts.messages().join('\n')));
        QVERIFY(prompts.lastMessage("warning").contains("they stay in " + MyDir));
        QVERIFY(bytes(MyDir + "/CorvaneSummary.txt").size() > 5000);
        QCOMPARE(QDir(out).entryList({"*.txt.*", "*.run.*"}, QDir::Files), QStringList());
    }

    // A save fails on a full output folder; the next Run asks before it
    // replaces the unsaved results: Cancel keeps them and runs nothing,
    // Discard runs, Save saves them under the run's name first; Alt+C, Alt+D
    // and Alt+S answer from the keyboard.
    void aNewRunAsksBeforeItReplacesUnsavedResults_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true;
        QTest::newRow("save") << int(QMessageBox::Save) << true;
    }
    void aNewRunAsksBeforeItReplacesUnsavedResults()
    {
        QFETCH(int, answer);
        QFETCH(bool, runs);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        const QString out = session.workPath("data/");
        WriteFaults full;
        full.diskSpace = 0;
        full.pathPart = out.toStdString();
        SetWriteFaults(full);
        run(w, "R");
        ClearWriteFaults();
        QVERIFY(!QFile::exists(out + "R.txt"));
        const QByteArray unsaved = bytes(MyDir + "/CorvaneSummary.txt");
        QVERIFY(unsaved.size() > 5000);
        // The next run's summary differs from the unsaved one.
        QVERIFY(ScratchSession::writeFile(MyDir + "/CorvaneSummary.txt", unsaved + "the unsaved run\n"));

        prompts.asked.clear();
        prompts.answerQuestion(QMessageBox::StandardButton(answer));
        // Saved now, the earlier run is replaced by the new one's save only when the user agrees.
        if (answer == QMessageBox::Save) prompts.answerQuestion(QMessageBox::Yes);
        int samplerCalls = 0;
        w.runSampler = countingFixtureSampler(session, "run_one", &samplerCalls);
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.RunAction->trigger();

        QString rerunQuestion;
        for (const AskedQuestion &q : prompts.asked)
            if (q.kind == "question" && rerunQuestion.isEmpty()) rerunQuestion = q.text;
        QVERIFY2(rerunQuestion.contains(MyDir + "/CorvaneSummary.txt"), qPrintable(rerunQuestion));
        // Each button is reached from the keyboard by a letter of its own (Alt+S saves).
        QCOMPARE(prompts.buttonMnemonics(), QStringList({"c", "d", "s"}));
        QCOMPARE(samplerCalls, runs ? 1 : 0);
        if (!runs) {
            QCOMPARE(bytes(MyDir + "/CorvaneSummary.txt"), unsaved + "the unsaved run\n");
            QVERIFY(notedUnsavedResults(MyDir).contains("CorvaneSummary.txt"));
            return;
        }
        if (answer == QMessageBox::Save) QCOMPARE(prompts.count("dialog"), 2); // two saved-output notices
        QCOMPARE(bytes(out + "R.txt"), bytes(MyDir + "/CorvaneSummary.txt")); // the new run's, saved
        QVERIFY(notedUnsavedResults(MyDir).isEmpty());
    }

    // A forward run's results are saved only when its drawing ends: a run
    // before that (the drawing's next Run) asks before it replaces them, and
    // Save puts them under the forward run's own name, never the inversion's.
    void aRunAsksBeforeItReplacesAForwardRunsResults_data()
    {
        aNewRunAsksBeforeItReplacesUnsavedResults_data();
    }
    void aRunAsksBeforeItReplacesAForwardRunsResults()
    {
        QFETCH(int, answer);
        QFETCH(bool, runs);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        const QString out = session.workPath("data/");
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 0, 1, 0);
        w.runData.hasRunNameDialog = true;
        w.runData.runName = "R";
        int samplerCalls = 0;
        w.runSampler = countingFixtureSampler(session, "run_one", &samplerCalls);
        ForwardRun = 1;
        w.RunAction->trigger();
        QCOMPARE(samplerCalls, 1);
        QCOMPARE(prompts.count("question"), 0);
        QVERIFY(notedUnsavedResults(MyDir).contains("CorvaneSummary.txt"));
        const QByteArray forward = bytes(MyDir + "/CorvaneSummary.txt") + "the forward run\n";
        QVERIFY(ScratchSession::writeFile(MyDir + "/CorvaneSummary.txt", forward));

        prompts.answerQuestion(QMessageBox::StandardButton(answer));
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.RunAction->trigger();

        QVERIFY2(prompts.lastMessage("question").contains(MyDir + "/CorvaneSummary.txt"),
                 qPrintable(prompts.lastMessage("question")));
        QCOMPARE(samplerCalls, runs ? 2 : 1);
        QVERIFY(!QFile::exists(out + "R.txt"));
        if (!runs) QCOMPARE(bytes(MyDir + "/CorvaneSummary.txt"), forward);
        if (answer == QMessageBox::Save) QCOMPARE(bytes(out + "R_forward.txt"), forward);
        else QVERIFY(!QFile::exists(out + "R_forward.txt"));
        // The results now in the working folder, the kept ones or the next
        // forward run's, are still unsaved.
        QVERIFY(notedUnsavedResults(MyDir).contains("CorvaneSummary.txt"));
    }

    // Files an earlier run left that this run did not make (a detrital
    // hypsometry density of a detrital run) are not saved under this run's
    // name, nor is an empty zoned-grain log.
    void aRunSavesOnlyWhatItMade()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("DetritalHypPDF.txt"), "an earlier run's\n"));
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("HeZoned.txt"), ""));
        const auto fixture = fixtureSampler(session, "run_one");
        w.runSampler = [fixture](const SamplerArguments &a) {
            fixture(a);
            ScratchSession::writeFile(ScratchSession::workingFile("HeZoned.txt"), "");
        };
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runData.hasRunNameDialog = true;
        w.runData.runName = "he43";
        w.RunAction->trigger();
        const QString out = session.workPath("data/");
        QVERIFY(QFile::exists(out + "he43.txt"));
        QVERIFY(!QFile::exists(out + "he43_DetritalHypPDF.txt"));
        QVERIFY(!QFile::exists(out + "he43_HeZoned.txt"));
    }

    // The working folder fills during a run: the run says which file it could
    // not write and copies nothing over the outputs of the earlier run.
    void aFullWorkingFolderSavesNothing()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        run(w, "R");
        WriteFaults full;
        full.diskSpace = 0;
        full.pathPart = ScratchSession::workingFile("CorvaneSummary.txt").toStdString();
        SetWriteFaults(full);
        prompts.asked.clear();
        QVERIFY(ScratchSession::writeFile(session.workPath("data/R.txt"), "the user's own edit\n"));
        run(w, "R");
        ClearWriteFaults();
        QCOMPARE(prompts.count("dialog"), 0);
        QVERIFY2(prompts.lastMessage().contains("Cannot write file " + ScratchSession::workingFile("CorvaneSummary.txt")),
                 qPrintable(prompts.lastMessage()));
        QCOMPARE(bytes(session.workPath("data/R.txt")), QByteArray("the user's own edit\n"));
    }

    // A file of a run's output name that this session did not write (a
    // sample named like the run, a file named like the default run when the
    // run-name dialog was cancelled) is replaced only when the user agrees.
    void aRunNameNeverSilentlyReplacesAUsersFile_data()
    {
        QTest::addColumn<QString>("runName");
        QTest::addColumn<QString>("usersFile");
        QTest::addColumn<int>("answer");
        QTest::newRow("named like a sample, kept") << "rock2" << "rock2.txt" << int(QMessageBox::No);
        QTest::newRow("no run name, kept") << "" << "Corvane.txt" << int(QMessageBox::No);
        QTest::newRow("named like a sample, replaced") << "rock2" << "rock2.txt" << int(QMessageBox::Yes);
        // The run file is one of the run's outputs: written only after the question.
        QTest::newRow("a run file of the name, kept") << "rock2_Run" << "rock2_Run.run" << int(QMessageBox::No);
        QTest::newRow("the default run file, kept") << "" << "Corvane.run" << int(QMessageBox::No);
    }
    void aRunNameNeverSilentlyReplacesAUsersFile()
    {
        QFETCH(QString, runName);
        QFETCH(QString, usersFile);
        QFETCH(int, answer);
        const QString path = session.workPath("data/" + usersFile);
        QDir().mkpath(session.workPath("data"));
        QVERIFY(ScratchSession::writeFile(path, "the user's sample\n"));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerQuestion(QMessageBox::StandardButton(answer));
        MainWindow w;
        run(w, runName);
        QVERIFY2(prompts.lastMessage("question").contains(path), qPrintable(prompts.lastMessage("question")));
        if (answer == QMessageBox::No) {
            QCOMPARE(bytes(path), QByteArray("the user's sample\n"));
            QCOMPARE(prompts.count("dialog"), 0);
            QVERIFY(QFile::exists(ScratchSession::workingFile("CorvaneSummary.txt")));
            QVERIFY(QFile::exists(ScratchSession::workingFile("RunFile.run")));
        } else {
            QCOMPARE(bytes(path), bytes(QString(TEST_DATA_DIR) + "/results/run_one/CorvaneSummary.txt"));
        }
        // A copy the user made write-protected is replaced only after the question, also one this session wrote.
        if (answer == QMessageBox::Yes) {
            const QString summary = session.workPath("data/" + runName + ".txt");
            QVERIFY(QFile::setPermissions(summary, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
            const QByteArray before = bytes(summary);
            prompts.asked.clear();
            prompts.answerQuestion(QMessageBox::No);
            run(w, runName);
            QVERIFY2(prompts.lastMessage("question").contains(summary + " (write-protected)"),
                     qPrintable(prompts.lastMessage("question")));
            QCOMPARE(bytes(summary), before);
            QFile::setPermissions(summary, QFile::ReadOwner | QFile::WriteOwner);
        }
        // A second run of the same name asks before it replaces the run this
        // session saved. (The results the No above left unsaved are discarded first.)
        if (answer == QMessageBox::Yes) {
            prompts.asked.clear();
            prompts.answerQuestion(QMessageBox::Discard).answerQuestion(QMessageBox::No);
            run(w, runName);
            QCOMPARE(prompts.count("question"), 2);
            QVERIFY(prompts.asked.first().text.contains("results were not saved"));
            QVERIFY2(prompts.lastMessage("question").contains("Of run " + runName + ", saved "),
                     qPrintable(prompts.lastMessage("question")));
        }
    }

    // One run name, two runs in one session, the first one saved (at its
    // end, or by Save at the next Run's question after its own save failed):
    // the second run's save asks before it replaces the first, naming that
    // run, when it was saved and its iterations. No keeps the first run's set
    // byte for byte through Exit; Yes replaces it whole.
    void aSecondRunOfOneNameAsksBeforeItReplacesTheFirst_data()
    {
        QTest::addColumn<bool>("savedAtRerunQuestion");
        QTest::addColumn<int>("answer");
        QTest::newRow("saved at its end, No") << false << int(QMessageBox::No);
        QTest::newRow("saved at its end, Yes") << false << int(QMessageBox::Yes);
        QTest::newRow("saved at the rerun question, No") << true << int(QMessageBox::No);
        QTest::newRow("saved at the rerun question, Yes") << true << int(QMessageBox::Yes);
    }
    void aSecondRunOfOneNameAsksBeforeItReplacesTheFirst()
    {
        QFETCH(bool, savedAtRerunQuestion);
        QFETCH(int, answer);
        const QString out = session.workPath("data/");
        const QStringList firstSet = {"R.txt", "R_tto_fix.txt", "R.run"};
        QHash<QString, QByteArray> first;
        QString question;
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            MainWindow w;
            if (savedAtRerunQuestion) {
                WriteFaults full;
                full.diskSpace = 0;
                full.pathPart = out.toStdString();
                SetWriteFaults(full);
            }
            run(w, "R");
            ClearWriteFaults();
            if (savedAtRerunQuestion) {
                QVERIFY(!QFile::exists(out + "R.txt"));
                prompts.answerQuestion(QMessageBox::Save);
            }
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
            if (answer == QMessageBox::No) prompts.answerQuestion(QMessageBox::No); // asked again at Exit
            writeRunInputs(session, {"apatite_ft_sample.txt"});
            setChain(w, 110, 310, 3);
            const auto fixture = fixtureSampler(session, "run_one");
            w.runSampler = [fixture, &first, out, firstSet](const SamplerArguments &a) {
                // The first run's set as its save left it, before the second run.
                for (const QString &name : firstSet) first[name] = bytes(out + name);
                fixture(a);
                QFile summary(ScratchSession::workingFile("CorvaneSummary.txt"));
                QVERIFY(summary.open(QIODevice::Append));
                summary.write("the second run\n");
            };
            w.RunAction->trigger();
            question = prompts.lastMessage("question");
        }
        for (const QString &name : firstSet) QVERIFY2(first[name].size() > 20, qPrintable(name));
        QVERIFY2(question.contains(QRegularExpression("Of run R, saved [0-9-]+ [0-9:]+, 100 burn-in and 300 "
                                                      "post-burn-in iterations \\(this session\\):\n  " +
                                                      QRegularExpression::escape(out + "R.txt"))),
                 qPrintable(question));
        for (const QString &name : firstSet) QVERIFY2(question.contains(out + name), qPrintable(name));
        if (answer == QMessageBox::No) {
            for (const QString &name : firstSet) QCOMPARE(bytes(out + name), first[name]);
        } else {
            QVERIFY(bytes(out + "R.txt").endsWith("the second run\n"));
            QVERIFY(textLines(out + "R.run").value(3).startsWith("110 310 3 "));
        }
    }

    // A run of one history from the run settings (thinning -1 with a chosen
    // history, or 0) after an inversion of the same name: its outputs take
    // the forward names, and the inversion's set stays byte for byte.
    void aForwardRunFromTheSettingsLeavesTheInversionsSet_data()
    {
        QTest::addColumn<int>("thinning");
        QTest::newRow("synthetic data of a chosen history") << -1;
        QTest::newRow("one model") << 0;
    }
    void aForwardRunFromTheSettingsLeavesTheInversionsSet()
    {
        QFETCH(int, thinning);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        run(w, "lumtry");
        const QString out = session.workPath("data/");
        QHash<QString, QByteArray> inversion;
        for (const QString &name : QDir(out).entryList({"lumtry*"}, QDir::Files)) inversion[name] = bytes(out + name);
        QVERIFY(inversion.contains("lumtry.run"));
        prompts.asked.clear();
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        if (thinning == 0) {
            QFile::remove(ScratchSession::workingFile("MTdata.txt"));
            QVERIFY(QFile::copy(runDataPath("single_path.txt"), ScratchSession::workingFile("MTdata.txt")));
        }
        setChain(w, 0, 1, thinning);
        if (thinning == -1) prompts.answerOpenFile(runDataPath("single_path.txt"));
        w.runData.hasRunNameDialog = true;
        w.runData.runName = "lumtry";
        const auto fixture = fixtureSampler(session, "run_one");
        w.runSampler = [fixture](const SamplerArguments &a) {
            fixture(a);
            ScratchSession::writeFile(ScratchSession::workingFile("OSL_out.txt"), "the forward run's\n");
        };
        w.RunAction->trigger();
        QCOMPARE(prompts.count("question"), 0);
        for (auto it = inversion.cbegin(); it != inversion.cend(); ++it) QCOMPARE(bytes(out + it.key()), it.value());
        QVERIFY(QFile::exists(out + "lumtry_forward.txt"));
        QVERIFY(textLines(out + "lumtry_forward.run").value(3).startsWith(QString("0 1 %1 ").arg(thinning)));
    }

    // A working folder that cannot be written, or that is full (where an
    // empty file can still be made), is said at start.
    void anUnwritableWorkingFolderIsSaidAtStart_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only") << false << systemErrorText(EACCES);
        QTest::newRow("full") << true << systemErrorText(ENOSPC);
    }
    void anUnwritableWorkingFolderIsSaidAtStart()
    {
        QFETCH(bool, full);
        QFETCH(QString, reason);
        WriteFaults refused;
        refused.failOpen = !full;
        refused.diskSpace = full ? 0 : -1;
        refused.pathPart = session.workPath().toStdString();
        SetWriteFaults(refused);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        MainWindow w;
        ClearWriteFaults();
        QVERIFY2(prompts.lastMessage().contains("The working folder " + session.workPath() + " cannot be written:\n" +
                                                reason),
                 qPrintable(prompts.lastMessage()));
    }
};

QTEST_MAIN(CorvaneSavedFilesTest)
#include "test_corvane_saved_files.moc"
