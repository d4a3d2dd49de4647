// A run's results are saved once, when the run ends, under that run's name:
// Exit never saves them again over what another session or the user put
// there since; a run that made no results saves nothing; the working folder
// is never an output folder; and from the end of a run until its save is done
// a note in the working folder lets the next start keep the results and tidy
// what a killed save left beside the user's files.
#include <QtTest>

#include <QProgressBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <QPushButton>

#include "checked_file.h"
#include "run_outputs.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "prior_file.h" // PriorFileMessage
#include "track_mcmc_fix.h"
#include "track_mcmc_records.h" // RestartFileMessage
#include "working_files.h"

namespace {

QByteArray bytes(const QString &path)
{
    return ScratchSession::readFile(path);
}

// Every file of a folder with its content.
QHash<QString, QByteArray> contents(const QString &dir)
{
    QHash<QString, QByteArray> all;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) all[name] = bytes(dir + '/' + name);
    return all;
}

// What another session's save does: a new file renamed over path.
bool saveOverAsAnotherSession(const QString &path, const QByteArray &content)
{
    return ScratchSession::writeFile(path + ".other", content) &&
           ::rename(QFile::encodeName(path + ".other").constData(), QFile::encodeName(path).constData()) == 0;
}

// What a kill leaves: the session's folder as it is at this moment, copied
// to a folder of its own that no running session holds.
QString copyAsKilledSession(const QString &startDir)
{
    const QString killed = startDir + "/.corvane-session-killed";
    QDir().mkpath(killed);
    for (const QString &name : QDir(MyDir).entryList(QDir::Files | QDir::Hidden))
        if (name != "session.lock") QFile::copy(MyDir + '/' + name, killed + '/' + name);
    return killed;
}

// Answers as scripted, and first lets the test look at the moment the
// window asks its question.
class WatchingPrompts : public ScriptedPrompts
{
public:
    std::function<void()> atQuestion;
    Button question(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                    Button def) override
    {
        if (atQuestion) atQuestion();
        return ScriptedPrompts::question(parent, title, text, buttons, def);
    }
};

} // namespace

class CorvaneResultsKeptTest : public RunTestCase
{
    Q_OBJECT

    // A run named runName whose sampler leaves the small real run's outputs
    // and then does `more` (nothing by default).
    void run(MainWindow &w, const QString &runName, const std::function<void()> &more = {})
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runData.hasRunNameDialog = true;
        w.runData.runName = runName;
        const auto fixture = fixtureSampler(session, "run_one");
        w.runSampler = [fixture, more](const SamplerArguments &a) {
            fixture(a);
            if (more) more();
        };
        w.RunAction->trigger();
    }

private slots:
    void cleanup()
    {
        ClearWriteFaults();
        PriorFileMessage[0] = '\0';
        RestartFileMessage[0] = '\0';
    }

    // The outputs a run saved change before Exit: another session of the
    // same folder saved its run of the same name over them, the user edited
    // one, or the disk filled. Exit leaves every one as it is, asks nothing
    // and says nothing failed; the session's folder goes.
    void exitLeavesSavedOutputsAsTheyAre_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another session saved over them") << "replaced";
        QTest::newRow("the user edited one") << "edited";
        QTest::newRow("the disk is full by Exit") << "full";
    }
    void exitLeavesSavedOutputsAsTheyAre()
    {
        QFETCH(QString, change);
        const QString out = session.workPath("data/");
        QString folder;
        QHash<QString, QByteArray> before;
        {
            ScriptedPrompts prompts;
            prompts.answerDialog({"OK"});
            MainWindow w;
            folder = MyDir;
            run(w, "r");
            QVERIFY(bytes(out + "r.txt").size() > 5000);
            if (change == "replaced") {
                for (const char *name : {"r.txt", "r.run", "r_tto_fix.txt"})
                    QVERIFY(saveOverAsAnotherSession(out + name, "the other session's run\n"));
            } else if (change == "edited") {
                QFile edited(out + "r.txt");
                QVERIFY(edited.open(QIODevice::Append));
                edited.write("the user's note\n");
            } else {
                WriteFaults full;
                full.diskSpace = 0;
                full.pathPart = out.toStdString();
                SetWriteFaults(full);
            }
            before = contents(out);
        }
        QCOMPARE(contents(out), before);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // The outputs of a name this session saved are asked about by the next
    // run of that name, as written, replaced by another session's save, or
    // edited (even to the same size and time), and No keeps them byte for byte.
    void aFileChangedSinceThisSessionSavedItIsAskedAbout_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "";
        QTest::newRow("another session saved over it") << "replaced";
        QTest::newRow("edited, same size and time") << "edited";
    }
    void aFileChangedSinceThisSessionSavedItIsAskedAbout()
    {
        QFETCH(QString, change);
        const QString out = session.workPath("data/");
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        run(w, "r");
        const QString summary = out + "r.txt";
        QByteArray changed = bytes(summary);
        if (change == "replaced") {
            changed = "the other session's run\n";
            QVERIFY(saveOverAsAnotherSession(summary, changed));
        } else if (change == "edited") {
            const QByteArray path = QFile::encodeName(summary);
            struct stat written;
            QVERIFY(::stat(path.constData(), &written) == 0);
            changed[0] = changed[0] == 'x' ? 'y' : 'x';
            QFile file(summary);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(changed.left(1)), qint64(1));
            file.close();
            const struct timespec times[2] = {written.st_atim, written.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
        }
        prompts.asked.clear();
        prompts.answerQuestion(QMessageBox::No);
        run(w, "r");
        // The next run's save asks about them all: the unchanged ones hold
        // the first run, which the user saved; one written after its run
        // file says when.
        const QString question = prompts.lastMessage("question");
        QVERIFY2(question.contains(summary + "\n") || question.contains(summary + " (last written ") ||
                     question.endsWith(summary),
                 qPrintable(question));
        QVERIFY(question.contains(out + "r_tto_fix.txt"));
        QCOMPARE(bytes(summary), changed);
    }

    // A cancelled run saved its partial outputs where no earlier ones were:
    // Exit asks nothing about them and leaves them byte for byte.
    void exitAsksNothingAboutACancelledRunsOwnOutputs()
    {
        const QString out = session.workPath("data/");
        QString folder;
        QHash<QString, QByteArray> saved;
        {
            ScriptedPrompts prompts;
            prompts.answerDialog({"OK"});
            MainWindow w;
            folder = MyDir;
            writeRunInputs(session, {"apatite_ft_sample.txt"});
            setChain(w, 10, 80, 1);
            QObject::connect(&w, &MainWindow::progressDialogOpened, [](QProgressDialog *dialog) {
                auto *cancel = dialog->findChild<QPushButton *>();
                QObject::connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                                 [cancel](int value) {
                                     if (value == 20) cancel->click();
                                 });
            });
            w.RunAction->trigger();
            QVERIFY(logLines(w).contains("Cancelled: stopped at iteration 20 of 90"));
            saved = contents(out);
            QVERIFY(saved.contains("Corvane.txt"));
        }
        QCOMPARE(contents(out), saved);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Quitting during a run whose name an earlier session's run saved: Yes
    // stops the run, and the cancelled run's save asks once whether its
    // partial outputs replace the earlier ones; the answer holds for Exit.
    void quittingDuringARunAsksOnceAboutTheEarlierOutputs_data()
    {
        QTest::addColumn<int>("replace");
        QTest::newRow("Yes") << int(QMessageBox::Yes);
        QTest::newRow("No") << int(QMessageBox::No);
    }
    void quittingDuringARunAsksOnceAboutTheEarlierOutputs()
    {
        QFETCH(int, replace);
        const QString out = session.workPath("data/");
        QByteArray complete;
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.checkAllUsed = false;
            {
                MainWindow earlier;
                writeRunInputs(session, {"apatite_ft_sample.txt"});
                setChain(earlier, 10, 80, 1);
                earlier.RunAction->trigger();
            }
            complete = bytes(out + "Corvane.txt");
            QVERIFY(complete.size() > 1000);
            prompts.asked.clear();
            prompts.answerQuestion(QMessageBox::Yes).answerQuestion(QMessageBox::StandardButton(replace));
            {
                MainWindow w;
                w.show();
                writeRunInputs(session, {"apatite_ft_sample.txt"});
                setChain(w, 10, 80, 1);
                QObject::connect(&w, &MainWindow::progressDialogOpened, [&w](QProgressDialog *dialog) {
                    QObject::connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                                     [&w](int value) {
                                         if (value == 20) w.close();
                                     });
                });
                w.RunAction->trigger();
                QVERIFY(!w.isVisible());
            }
            // Asked at the run's end and at Exit, which the window's end finishes.
            QStringList replaceQuestions;
            for (const AskedQuestion &q : prompts.asked)
                if (q.kind == "question" && q.text.contains("Replace them")) replaceQuestions << q.text;
            QCOMPARE(replaceQuestions.size(), 1);
            QVERIFY2(replaceQuestions.first().contains("The run was cancelled (stopped at iteration 20 of 90)"),
                     qPrintable(replaceQuestions.first()));
        }
        QUITALL = 0;
        QCOMPARE(bytes(out + "Corvane.txt") == complete, replace == QMessageBox::No);
    }

    // A second run of a saved run's name that does not make every file of
    // the first (a cancelled run, or one without the detrital output): the
    // question names the first run's file it leaves, and Yes keeps that file
    // under a name of its own, so that no name of the set holds the first
    // run's file beside the second's; No keeps the first set whole.
    void aSavedSetHoldsOneRunsFiles_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("answer");
        QTest::newRow("complete, Yes") << false << int(QMessageBox::Yes);
        QTest::newRow("cancelled, Yes") << true << int(QMessageBox::Yes);
        QTest::newRow("cancelled, No") << true << int(QMessageBox::No);
    }
    void aSavedSetHoldsOneRunsFiles()
    {
        QFETCH(bool, cancelled);
        QFETCH(int, answer);
        const QString out = session.workPath("data/");
        QHash<QString, QByteArray> first;
        QString question;
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            MainWindow w;
            run(w, "r", [] {
                QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("Detrital.txt"), "run 1's\n"));
            });
            first = contents(out);
            QCOMPARE(first.value("r_Detrital.txt"), QByteArray("run 1's\n"));
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
            if (!cancelled) {
                run(w, "r", [] {
                    QFile summary(ScratchSession::workingFile("CorvaneSummary.txt"));
                    QVERIFY(summary.open(QIODevice::Append));
                    summary.write("the second run\n");
                });
            } else {
                writeRunInputs(session, {"apatite_ft_sample.txt"});
                setChain(w, 10, 80, 1);
                w.runSampler = {};
                QObject::connect(&w, &MainWindow::progressDialogOpened, [](QProgressDialog *dialog) {
                    auto *cancel = dialog->findChild<QPushButton *>();
                    QObject::connect(dialog->findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                                     [cancel](int value) {
                                         if (value == 20) cancel->click();
                                     });
                });
                w.RunAction->trigger();
                QVERIFY(logLines(w).contains("Cancelled: stopped at iteration 20 of 90"));
            }
            question = prompts.lastMessage("question");
        }
        QVERIFY2(question.contains("Of run r, saved "), qPrintable(question));
        QVERIFY2(question.contains(out + "r_Detrital.txt (not made by this run: kept as r_earlier_Detrital.txt)"),
                 qPrintable(question));
        if (answer == QMessageBox::No) {
            QCOMPARE(contents(out), first);
            return;
        }
        QVERIFY(!QFile::exists(out + "r_Detrital.txt"));
        QCOMPARE(bytes(out + "r_earlier_Detrital.txt"), QByteArray("run 1's\n"));
        QVERIFY(bytes(out + "r.txt") != first.value("r.txt"));
    }

    // A run whose sampler refused its prior or restart file stopped before
    // its chain: the outputs saved before stay byte for byte, nothing says
    // they were saved, the warning says nothing was, and the next run asks
    // about no unsaved results.
    void aRunThatStoppedBeforeItsChainSavesNothing_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("prior refused") << false;
        QTest::newRow("restart refused") << true;
    }
    void aRunThatStoppedBeforeItsChainSavesNothing()
    {
        QFETCH(bool, restart);
        const QString out = session.workPath("data/");
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"});
        MainWindow w;
        run(w, "T");
        const QHash<QString, QByteArray> saved = contents(out);
        QVERIFY(saved.value("T.txt").size() > 5000);

        prompts.answerWarning();
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.runSampler = [restart](const SamplerArguments &) {
            // What a refusal leaves: the summary's header, empty logs.
            ScratchSession::writeFile(ScratchSession::workingFile("MCMC_tto_fix.txt"), "");
            ScratchSession::writeFile(ScratchSession::workingFile("OldestTrack.txt"), "");
            std::snprintf(restart ? RestartFileMessage : PriorFileMessage, 200, "%s",
                          "MTdata.txt: cannot open the prior file");
        };
        w.RunAction->trigger();
        QCOMPARE(contents(out), saved);
        QCOMPARE(prompts.count("dialog"), 1); // only the first run's notice
        QVERIFY2(prompts.lastMessage().contains("The run stopped before its chain") &&
                     prompts.lastMessage().contains("Nothing of it was saved"),
                 qPrintable(prompts.lastMessage()));
        QVERIFY(notedUnsavedResults(MyDir).isEmpty());
    }

    // The working folder (this session's, a folder inside it, or another
    // session's) is refused as the output folder, through both choosers;
    // the run then saves beside its data and Exit leaves the outputs there.
    void theWorkingFolderIsNeverAnOutputFolder_data()
    {
        QTest::addColumn<bool>("saveDialog");
        QTest::addColumn<QString>("inside");
        QTest::newRow("select output directory") << false << "";
        QTest::newRow("select a folder inside it") << false << "/sub";
        QTest::newRow("save run output") << true << "";
        QTest::newRow("another session's, save run output") << true << "other";
    }
    void theWorkingFolderIsNeverAnOutputFolder()
    {
        QFETCH(bool, saveDialog);
        QFETCH(QString, inside);
        const QString out = session.workPath("data/");
        {
            ScriptedPrompts prompts;
            MainWindow w;
            QString refused = MyDir + (inside == "other" ? QString() : inside);
            if (inside == "other") refused = session.workPath(".corvane-session-other");
            QVERIFY(QDir().mkpath(refused));
            const QString before = w.outdirectory;
            if (saveDialog) {
                prompts.answerSaveFile(refused + "/Corvane.txt").answerWarning();
                w.saveOutput();
            } else {
                prompts.answerDirectory(refused).answerWarning();
                w.BrowseAction->trigger();
            }
            QVERIFY2(prompts.lastMessage().contains(refused + " is a working folder of Corvane"),
                     qPrintable(prompts.lastMessage()));
            QCOMPARE(w.outdirectory, before);
            QVERIFY(!w.OUTPUTSAVE);
            prompts.answerDialog({"OK"});
            run(w, "R");
            QVERIFY(QFile::exists(out + "R.txt"));
        }
        QVERIFY(bytes(out + "R.txt").size() > 5000);
        QVERIFY(QFile::exists(out + "R.run"));
    }

    // A detrital run's resampling log is saved with that run; a later run
    // that made none saves none, at its end or at Exit.
    void aDetritalLogIsSavedWithItsOwnRunOnly()
    {
        const QString out = session.workPath("data/");
        {
            ScriptedPrompts prompts;
            prompts.answerDialog({"OK"}).answerDialog({"OK"});
            MainWindow w;
            run(w, "det", [] {
                ScratchSession::writeFile(ScratchSession::workingFile("DetritalResampler.txt"), "det's log\n");
            });
            run(w, "same2");
        }
        QCOMPARE(bytes(out + "det_DetritalResampler.txt"), QByteArray("det's log\n"));
        QVERIFY(!QFile::exists(out + "same2_DetritalResampler.txt"));
    }

    // Outputs the run left empty are not saved as empty files.
    void emptyOutputsAreNotSaved()
    {
        const QString out = session.workPath("data/");
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"});
        MainWindow w;
        run(w, "APT1", [] {
            for (const char *name : {"Corvane_predictions.txt", "OldestTrack.txt", "MCMC_tto_fix.txt"})
                ScratchSession::writeFile(ScratchSession::workingFile(name), "");
        });
        QVERIFY(QFile::exists(out + "APT1.txt"));
        for (const char *name : {"APT1_pred.txt", "APT1_OldestTrack.txt", "APT1_tto_fix.txt"})
            QVERIFY2(!QFile::exists(out + name), name);
    }

    // Killed while the question before replacing another run's files is
    // open, or while it is asked again after Yes because another session
    // saved over them meanwhile: the next start keeps the finished run, says
    // which run it is and where it was to be saved, and the files beside the
    // data are as they were at the kill.
    void aKillDuringTheQuestionLosesNothing_data()
    {
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("the first question") << false;
        QTest::newRow("the question asked again") << true;
    }
    void aKillDuringTheQuestionLosesNothing()
    {
        QFETCH(bool, askedAgain);
        const QString out = session.workPath("data/");
        QDir().mkpath(out);
        QVERIFY(ScratchSession::writeFile(out + "big.txt", "an earlier run's summary\n"));
        const QByteArray atKill = askedAgain ? "another session's summary\n" : "an earlier run's summary\n";
        QString killed;
        QByteArray summary;
        {
            WatchingPrompts prompts;
            int questions = 0;
            prompts.atQuestion = [&] {
                if (++questions == 1 && askedAgain) QVERIFY(saveOverAsAnotherSession(out + "big.txt", atKill));
                if (questions != (askedAgain ? 2 : 1)) return;
                killed = copyAsKilledSession(session.workPath());
                summary = bytes(MyDir + "/CorvaneSummary.txt");
            };
            prompts.acceptUnscriptedMessages = true;
            if (askedAgain) prompts.answerQuestion(QMessageBox::Yes);
            MainWindow w;
            run(w, "big");
        }
        QVERIFY(!killed.isEmpty());
        QCOMPARE(bytes(out + "big.txt"), atKill);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        MainWindow next;
        const QString said = prompts.lastMessage();
        // (The session that went on, answered No, kept its results too.)
        QVERIFY2(said.contains(killed + "/CorvaneSummary.txt (run big, to be saved as " + out + "big.txt)"),
                 qPrintable(said));
        QVERIFY(said.contains(killed + "/RunFile.run (run big, to be saved as " + out + "big.run)"));
        QCOMPARE(bytes(killed + "/CorvaneSummary.txt"), summary);
        QVERIFY(summary.size() > 5000);
    }

    // Run r's results are unsaved (the user kept the earlier r.txt) when an
    // earlier run, alpha, comes back for plotting: its summary opened for
    // plotting, or its run file reopened with its summary beside it. The
    // user is asked first, as before a new run: Cancel keeps r's results and
    // brings nothing back, Discard lets alpha's take their place, Save saves
    // r's under r's name first. Whatever the answer, no file kept or saved
    // under r's name holds alpha's summary, in the data folder or, after
    // Exit, in the session's folder.
    void unsavedResultsAreAskedAboutBeforeAnEarlierRunComesBack_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<int>("answer");
        for (bool reopen : {false, true})
            for (int answer : {int(QMessageBox::Cancel), int(QMessageBox::Discard), int(QMessageBox::Save)})
                QTest::addRow("%s, %s", reopen ? "run reopened" : "summary re-plotted",
                              answer == QMessageBox::Cancel ? "Cancel" : answer == QMessageBox::Discard ? "Discard" : "Save")
                    << reopen << answer;
    }
    void unsavedResultsAreAskedAboutBeforeAnEarlierRunComesBack()
    {
        QFETCH(bool, reopen);
        QFETCH(int, answer);
        const QString out = session.workPath("data/");
        QDir().mkpath(out);
        QVERIFY(ScratchSession::writeFile(out + "r.txt", "the user's own r.txt\n"));
        QString folder;
        QByteArray alpha, unsaved;
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            MainWindow w;
            folder = MyDir;
            run(w, "alpha");
            alpha = bytes(out + "alpha.txt");
            QVERIFY(alpha.size() > 5000);
            prompts.answerQuestion(QMessageBox::No); // r.txt is the user's: kept, and r's results unsaved
            run(w, "r", [] {
                QFile summary(ScratchSession::workingFile("CorvaneSummary.txt"));
                QVERIFY(summary.open(QIODevice::Append));
                summary.write("run r\n");
            });
            unsaved = bytes(MyDir + "/CorvaneSummary.txt");
            QVERIFY(unsaved.endsWith("run r\n"));
            QVERIFY(notedUnsavedResults(MyDir).contains("CorvaneSummary.txt"));

            prompts.asked.clear();
            prompts.answerOpenFile(out + (reopen ? "alpha.run" : "alpha.txt"));
            prompts.answerQuestion(QMessageBox::StandardButton(answer));
            if (answer == QMessageBox::Save) prompts.answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
            if (reopen && answer != QMessageBox::Cancel)
                prompts.answerDialog({"Start from last model in previous run", "OK"});
            (reopen ? w.openPrevRunAction : w.replotfileAction)->trigger();

            QString asked;
            for (const AskedQuestion &q : prompts.asked)
                if (q.kind == "question" && asked.isEmpty()) asked = q.text;
            QVERIFY2(asked.contains("results were not saved") && asked.contains(MyDir + "/CorvaneSummary.txt"),
                     qPrintable(asked));
            QCOMPARE(prompts.buttonMnemonics(), QStringList({"c", "d", "s"}));
            const bool broughtBack = answer != QMessageBox::Cancel;
            QCOMPARE(w.ReplotFile, broughtBack);
            QCOMPARE(bytes(MyDir + "/CorvaneSummary.txt"), broughtBack ? alpha : unsaved);
            QCOMPARE(notedUnsavedResults(MyDir).contains("CorvaneSummary.txt"), !broughtBack);
            if (answer == QMessageBox::Save) QCOMPARE(bytes(out + "r.txt"), unsaved);
        }
        QCOMPARE(bytes(out + "r.txt"), answer == QMessageBox::Save ? unsaved : QByteArray("the user's own r.txt\n"));
        QCOMPARE(bytes(out + "alpha.txt"), alpha);
        QCOMPARE(QFileInfo::exists(folder), answer == QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) QCOMPARE(bytes(folder + "/r.txt"), unsaved);
    }

    // Run r saved, then an earlier run brought back for plotting and another
    // output folder chosen: Exit saves nothing there, since the files in the
    // working folder are no longer r's.
    void anEarlierRunBroughtBackIsNotSavedUnderTheLastRunsName_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("summary re-plotted") << false;
        QTest::newRow("run reopened") << true;
    }
    void anEarlierRunBroughtBackIsNotSavedUnderTheLastRunsName()
    {
        QFETCH(bool, reopen);
        const QString out = session.workPath("data/");
        const QString other = session.workPath("other");
        QDir().mkpath(other);
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            MainWindow w;
            run(w, "alpha");
            run(w, "r");
            QVERIFY(QFile::exists(out + "r.txt"));
            prompts.answerOpenFile(out + (reopen ? "alpha.run" : "alpha.txt"));
            if (reopen) prompts.answerDialog({"Start from last model in previous run", "OK"});
            (reopen ? w.openPrevRunAction : w.replotfileAction)->trigger();
            QVERIFY(w.ReplotFile);
            prompts.answerDirectory(other);
            w.BrowseAction->trigger();
            QCOMPARE(w.outdirectory, other);
        }
        QCOMPARE(QDir(other).entryList(QDir::Files), QStringList());
    }

    // Run r left more than its summary in the working folder (oldest-track
    // ages, zoning trace, detrital logs, synthetic data, luminescence log, run
    // file) when an earlier run, alpha, comes back for plotting, after r's
    // results were saved or let go (Discard). None of r's files stays under
    // a working name beside alpha's, where a plot or a save would take it
    // for alpha's, and Exit saves none of them, in alpha's folder or anywhere.
    void theLastRunsOutputsGoWhenAnEarlierRunComesBack_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("saved");
        for (bool reopen : {false, true})
            for (bool saved : {true, false})
                QTest::addRow("%s, r's results %s", reopen ? "run reopened" : "summary re-plotted",
                              saved ? "saved" : "let go")
                    << reopen << saved;
    }
    void theLastRunsOutputsGoWhenAnEarlierRunComesBack()
    {
        QFETCH(bool, reopen);
        QFETCH(bool, saved);
        const QString out = session.workPath("data/");
        QDir().mkpath(out);
        if (!saved) QVERIFY(ScratchSession::writeFile(out + "r.txt", "the user's own r.txt\n"));
        const char *const extras[] = {"OldestTrack.txt",   "HeZoned.txt",        "DetritalResampler.txt",
                                      "SyntheticData.txt", "DetritalHypPDF.txt", "OSL_out.txt"};
        QHash<QString, QByteArray> beforeExit;
        {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            MainWindow w;
            run(w, "alpha");
            QVERIFY(bytes(out + "alpha.txt").size() > 5000);
            if (!saved) prompts.answerQuestion(QMessageBox::No); // r.txt is the user's: kept
            run(w, "r", [&extras] {
                for (const char *name : extras)
                    QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile(name),
                                                      QByteArray("run r's ") + name + '\n'));
            });
            QCOMPARE(notedUnsavedResults(MyDir).isEmpty(), saved);

            prompts.answerOpenFile(out + (reopen ? "alpha.run" : "alpha.txt"));
            if (!saved) prompts.answerQuestion(QMessageBox::Discard);
            if (reopen) prompts.answerDialog({"Start from last model in previous run", "OK"});
            (reopen ? w.openPrevRunAction : w.replotfileAction)->trigger();
            QVERIFY(w.ReplotFile);
            QCOMPARE(bytes(MyDir + "/CorvaneSummary.txt"), bytes(out + "alpha.txt"));
            for (const QString &name : QDir(MyDir).entryList(QDir::Files))
                QVERIFY2(!bytes(MyDir + '/' + name).contains("run r's"), qPrintable(name));
            beforeExit = contents(out);
        }
        QCOMPARE(contents(out), beforeExit);
        if (!saved) QCOMPARE(bytes(out + "r.txt"), QByteArray("the user's own r.txt\n"));
    }

    // Results that Exit could not save (the user kept the other files of
    // their names) stay in the session's folder under the names their copies
    // would have; the next start names the run and where they belong.
    void resultsKeptAtExitCarryTheirRunsNames()
    {
        const QString out = session.workPath("data/");
        QDir().mkpath(out);
        QVERIFY(ScratchSession::writeFile(out + "r.txt", "the user's own r.txt\n"));
        QString folder;
        QByteArray summary;
        {
            ScriptedPrompts prompts;
            prompts.answerQuestion(QMessageBox::No).answerQuestion(QMessageBox::No);
            MainWindow w;
            folder = MyDir;
            run(w, "r");
            summary = bytes(MyDir + "/CorvaneSummary.txt");
        }
        QCOMPARE(bytes(out + "r.txt"), QByteArray("the user's own r.txt\n"));
        QCOMPARE(QDir(folder).entryList({"r.*", "r_*", "CorvaneSummary.txt", "RunFile.run"}, QDir::Files, QDir::Name),
                 QStringList({"r.run", "r.txt", "r_tto_fix.txt"}));
        QCOMPARE(bytes(folder + "/r.txt"), summary);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        MainWindow next;
        QVERIFY2(prompts.lastMessage().contains(folder + "/r.txt (run r, to be saved as " + out + "r.txt)"),
                 qPrintable(prompts.lastMessage()));
        QCOMPARE(bytes(folder + "/r.txt"), summary);
    }

    // The save's stages as a kill would find them: when the copies start to
    // replace their targets, each is written in full beside its target under
    // the exact name the journal gave it, and every target is as it was; once
    // all are replaced, every target holds its copy and the journal knows
    // where each earlier content is kept aside.
    void aSaveTellsItsStagesBeforeItReplacesAnything()
    {
        const QString source = session.workPath("work");
        const QString out = session.workPath("out");
        QDir().mkpath(source);
        QDir().mkpath(out);
        QVERIFY(ScratchSession::writeFile(source + "/CorvaneSummary.txt", "new summary\n"));
        QVERIFY(ScratchSession::writeFile(source + "/RunFile.run", "new run file\n"));
        QVERIFY(ScratchSession::writeFile(out + "/R.txt", "earlier summary\n"));
        const QVector<OutputCopy> copies = {{"CorvaneSummary.txt", ".txt", false}, {"RunFile.run", ".run", false}};
        QStringList atReplacing, atReplaced, stages;
        SaveJournal replacing, replaced;
        QByteArray summaryAtReplacing, summaryAtReplaced, asideAtReplaced;
        QVector<FileIdentity> partialsAtReplacing;
        const JournalRecorder record = [&](const SaveJournal &journal) -> bool {
            if (journal.phase == SaveJournal::Phase::Replacing) {
                stages << "replacing";
                replacing = journal;
                atReplacing = QDir(out).entryList(QDir::Files, QDir::Name);
                summaryAtReplacing = bytes(out + "/R.txt");
                for (const JournalEntry &e : journal.entries)
                    partialsAtReplacing << IdentifyFile(QFile::encodeName(e.partial).toStdString());
            } else if (journal.phase == SaveJournal::Phase::Replaced) {
                stages << "replaced";
                replaced = journal;
                atReplaced = QDir(out).entryList(QDir::Files, QDir::Name);
                summaryAtReplaced = bytes(out + "/R.txt");
                asideAtReplaced = bytes(journal.entries.value(0).earlier);
            }
            return true;
        };
        const SaveResult result = saveOutputs(source, out + "/R", copies, record);
        QVERIFY(result.failedSources.isEmpty());
        QCOMPARE(stages, QStringList({"replacing", "replaced"}));
        QCOMPARE(atReplacing.size(), 3); // R.txt and the two unfinished copies
        QCOMPARE(summaryAtReplacing, QByteArray("earlier summary\n"));
        QCOMPARE(replacing.entries.size(), 2);
        for (int i = 0; i < replacing.entries.size(); ++i) {
            QVERIFY2(atReplacing.contains(QFileInfo(replacing.entries[i].partial).fileName()),
                     qPrintable(replacing.entries[i].partial));
            QCOMPARE(replacing.entries[i].written, partialsAtReplacing[i]);
        }
        QVERIFY(replacing.entries[0].hadEarlier);
        QVERIFY(!replacing.entries[1].hadEarlier);
        QCOMPARE(atReplaced.size(), 3); // R.txt, R.run and R.txt's earlier content
        QCOMPARE(summaryAtReplaced, QByteArray("new summary\n"));
        QCOMPARE(asideAtReplaced, QByteArray("earlier summary\n"));
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), QStringList({"R.run", "R.txt"}));
    }

    // A start after a save that a kill interrupted: the unfinished copies the
    // journal names go and are named; a set caught halfway through its
    // replacement gets its earlier files back; one replaced whole drops what
    // it kept aside and its folder goes. The user's other files, and an
    // unfinished copy the journal does not name (another session's save under
    // way), stay.
    void theNextStartTidiesAKilledSave_data()
    {
        QTest::addColumn<int>("phase");
        QTest::newRow("killed while copying") << int(SaveJournal::Phase::Writing);
        QTest::newRow("killed while replacing") << int(SaveJournal::Phase::Replacing);
        QTest::newRow("killed once all were replaced") << int(SaveJournal::Phase::Replaced);
    }
    void theNextStartTidiesAKilledSave()
    {
        QFETCH(int, phase);
        const auto stage = SaveJournal::Phase(phase);
        const QString out = session.workPath("data");
        const QString killed = session.workPath(".corvane-session-killed");
        QDir().mkpath(out);
        QDir().mkpath(killed);
        const auto identity = [](const QString &path) { return IdentifyFile(QFile::encodeName(path).toStdString()); };
        QVERIFY(ScratchSession::writeFile(killed + "/CorvaneSummary.txt", "the run's summary\n"));
        QVERIFY(ScratchSession::writeFile(killed + "/RunFile.run", "the run's run file\n"));
        QVERIFY(ScratchSession::writeFile(out + "/big.txt.backup", "the user's own\n"));
        const QString anothers = out + "/big.txt.partial-IGxyvG";
        QVERIFY(ScratchSession::writeFile(anothers, "another session's sum"));
        const QString partial = out + "/big.txt.partial-Kd93kq";
        QVERIFY(ScratchSession::writeFile(partial, "the run's sum"));
        UnsavedResultsNote note;
        note.results = QStringList{"CorvaneSummary.txt", "RunFile.run"};
        note.runName = "big";
        note.targets = {{"CorvaneSummary.txt", out + "/big.txt"}, {"RunFile.run", out + "/big.run"}};
        JournalEntry summary{killed + "/CorvaneSummary.txt", out + "/big.txt", partial, out + "/big.txt.earlier-a1B2c3"};
        JournalEntry runFile{killed + "/RunFile.run", out + "/big.run", out + "/big.run.partial-Qw12er",
                             out + "/big.run.earlier-Zx98cv"};
        QVERIFY(ScratchSession::writeFile(out + "/big.txt", "the earlier summary\n"));
        summary.hadEarlier = true;
        summary.before = identity(out + "/big.txt");
        if (stage != SaveJournal::Phase::Writing) {
            // big.txt was replaced (its earlier content kept aside), big.run is new.
            QVERIFY(::rename(QFile::encodeName(out + "/big.txt").constData(),
                             QFile::encodeName(summary.earlier).constData()) == 0);
            QVERIFY(ScratchSession::writeFile(out + "/big.txt", "the run's summary\n"));
            QVERIFY(ScratchSession::writeFile(out + "/big.run", "the run's run file\n"));
            summary.written = identity(out + "/big.txt");
            runFile.written = identity(out + "/big.run");
        }
        note.journal.phase = stage;
        note.journal.entries = {summary, runFile};
        QVERIFY(writeUnsavedResultsNote(killed, note));

        ScriptedPrompts prompts;
        prompts.answerWarning();
        MainWindow next;
        const QString said = prompts.lastMessage();
        QVERIFY2(said.contains(killed + ": removed the unfinished copy " + partial), qPrintable(said));
        QVERIFY(!QFile::exists(partial));
        QCOMPARE(bytes(anothers), QByteArray("another session's sum"));
        QCOMPARE(bytes(out + "/big.txt.backup"), QByteArray("the user's own\n"));
        if (stage == SaveJournal::Phase::Replaced) {
            QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                     QStringList({"big.run", "big.txt", "big.txt.backup", "big.txt.partial-IGxyvG"}));
            QCOMPARE(bytes(out + "/big.txt"), QByteArray("the run's summary\n"));
            QVERIFY(!QFileInfo::exists(killed));
            QVERIFY(!said.contains("were not saved"));
            return;
        }
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 QStringList({"big.txt", "big.txt.backup", "big.txt.partial-IGxyvG"}));
        QCOMPARE(bytes(out + "/big.txt"), QByteArray("the earlier summary\n"));
        QVERIFY2(said.contains(killed + "/CorvaneSummary.txt (run big, to be saved as " + out + "/big.txt)"),
                 qPrintable(said));
        QCOMPARE(bytes(killed + "/CorvaneSummary.txt"), QByteArray("the run's summary\n"));
        if (stage == SaveJournal::Phase::Replacing)
            QVERIFY2(said.contains("put back the earlier " + out + "/big.txt"), qPrintable(said));
    }
};

QTEST_MAIN(CorvaneResultsKeptTest)
#include "test_corvane_results_kept.moc"
