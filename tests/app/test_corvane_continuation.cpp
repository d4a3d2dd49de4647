// A reopened run's continuation belongs to that run and its data: other
// data opened end it (and the log says so), a continuation the sampler
// refused is never followed by a fresh chain under its name unasked, and
// the run file of a continued run says what it continued.
#include <QtTest>

#include <cstring>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_rerundialog.h"
#include "../../src/app/ui_rerunfilesnotfound.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "mopenfilesdialog.h"
#include "rerun_prompts.h"
#include "run_file_reader.h"
#include "run_name_dialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "track_mcmc_records.h" // RestartFileMessage
#include "when_shown.h"

namespace {

const char *const kLastModel = "Start from last model in previous run";
const char *const kMaxLikelihood = "Start from previous Max. Likelihood model";

// Stands in for the sampler: keeps the restart mode it is given, and
// refuses every continuation (as the sampler refuses a restart file whose
// sets no longer match the data) while `refusing` is set.
struct ContinuationSampler
{
    QList<int> restarts;
    bool refusing = false;
    void attach(MainWindow &w)
    {
        w.runSampler = [this](const SamplerArguments &a) {
            restarts << a.RERUN;
            if (refusing && a.RERUN != 0)
                std::snprintf(RestartFileMessage, 500, "%s, line 8: set 0 has 6 He analyses in the file but 7 in the run",
                              qPrintable(ScratchSession::workingFile("MTReRun.txt")));
        };
    }
};

} // namespace

class CorvaneContinuationTest : public WindowTestCase
{
    Q_OBJECT


    // File > Open previous Corvane run, the chain's start chosen, and the
    // run name proposed for the continuation taken.
    void reopen(const QString &runFile, const QString &choice)
    {
        prompts->answerOpenFile(runFile).answerDialog({choice, "OK"});
        w->openPrevRunAction->trigger();
        QVERIFY(w->MyMopenfilesDialog && w->MyMopenfilesDialog->MyRunNameDialog);
        if (w->MyMopenfilesDialog->MyRunNameDialog->isVisible())
            w->MyMopenfilesDialog->MyRunNameDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    }

    // File > Open existing Corvane data file(s) of one sample, its run name
    // taken.
    void openDataFile(const QString &path)
    {
        WhenShown<MopenfilesDialog> input([this, path](MopenfilesDialog *d) {
            prompts->answerOpenFiles({path});
            d->OpenNextButton->click();
            d->FinishButton->click();
        });
        w->openAction->trigger();
        QVERIFY(w->MyMopenfilesDialog && w->MyMopenfilesDialog->OKed);
        if (w->MyMopenfilesDialog->MyRunNameDialog && w->MyMopenfilesDialog->MyRunNameDialog->isVisible())
            w->MyMopenfilesDialog->MyRunNameDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    }

    // A chain of the example sample run, then reopened in a fresh window to
    // continue from its last model.
    void reopenARunOfTheExampleSample()
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(*w, 0, 20, 1);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        QVERIFY(QFile::exists(session.workPath("data/Corvane.run")));
        w.reset(new MainWindow);
        reopen(session.workPath("data/Corvane.run"), kLastModel);
    }

    static bool saysFinished(const MainWindow &w)
    {
        return !logLines(w).filter("Finished...").isEmpty();
    }

private slots:
    // Run A reopened to continue, then other data opened (File > Open, or a
    // file of the recent-file list): the log says the continuation ends,
    // the restart state goes, and the next Run starts a fresh chain on
    // the data opened. A summary opened for plotting in place of the run's
    // data ends it too.
    void otherDataEndTheContinuation_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("File > Open existing Corvane data file(s)") << "open";
        QTest::newRow("a recent data file") << "recent";
        QTest::newRow("a summary opened for plotting") << "summary";
    }
    void otherDataEndTheContinuation()
    {
        QFETCH(QString, way);
        const QString runFile = placeTwoSampleRun(session);
        const QString other = session.workPath("data/k3.txt");
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), other));
        reopen(runFile, kLastModel);
        QVERIFY(QFile::exists(ScratchSession::workingFile("MTReRun.txt")));
        const int logged = logLines(*w).size();
        if (way == "open") {
            openDataFile(other);
        } else if (way == "recent") {
            w->setCurrentFile(other);
            w->recentFileActions[0]->trigger();
            if (w->MyMopenfilesDialog && w->MyMopenfilesDialog->MyRunNameDialog &&
                w->MyMopenfilesDialog->MyRunNameDialog->isVisible())
                w->MyMopenfilesDialog->MyRunNameDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        } else {
            QDir().mkpath(session.workPath("saved"));
            QVERIFY(QFile::copy(QString(TEST_DATA_DIR) + "/results/run_profile/CorvaneSummary.txt",
                                session.workPath("saved/alpha.txt")));
            prompts->answerOpenFile(session.workPath("saved/alpha.txt"));
            w->replotfileAction->trigger();
            QVERIFY(w->ReplotFile);
        }
        const QStringList said = logLines(*w).mid(logged).filter("The continuation of " + runFile + " ends");
        QVERIFY2(said.size() == 1, qPrintable(logLines(*w).mid(logged).join('\n')));
        QVERIFY(!QFile::exists(ScratchSession::workingFile("MTReRun.txt")));
        QVERIFY(!w->continuation.pending());
        if (way == "summary") return; // no data to run until data are opened

        ContinuationSampler sampler;
        sampler.attach(*w);
        prompts->answerDialog({"OK"}); // the post-run settings
        w->RunAction->trigger();
        QCOMPARE(sampler.restarts, QList<int>({0}));
        QVERIFY(!ScratchSession::readFile(session.workPath("data/k3.run")).contains("Continued"));
    }

    // The sampler refuses the continuation: no "Finished" is shown for it,
    // and the next Run asks before a fresh chain starts under the
    // continuation's name. Yes starts one from the prior (restart 0) and
    // saves it without a word of the continuation in its run file; No tries
    // the continuation again, which is refused again.
    void aRefusedContinuationAsksBeforeAFreshChain_data()
    {
        QTest::addColumn<bool>("afresh");
        QTest::newRow("Yes: a fresh chain") << true;
        QTest::newRow("No: refused again") << false;
    }
    void aRefusedContinuationAsksBeforeAFreshChain()
    {
        QFETCH(bool, afresh);
        const QString runFile = placeTwoSampleRun(session);
        reopen(runFile, kLastModel);
        ContinuationSampler sampler;
        sampler.refusing = true;
        sampler.attach(*w);
        prompts->answerWarning();
        w->RunAction->trigger();
        QVERIFY2(prompts->lastMessage().contains("set 0 has 6 He analyses in the file but 7 in the run"),
                 qPrintable(prompts->lastMessage()));
        QVERIFY2(!saysFinished(*w), qPrintable(logLines(*w).join('\n')));
        QVERIFY(!QFile::exists(session.workPath("data/chain3.run")));

        prompts->answerQuestion(afresh ? QMessageBox::Yes : QMessageBox::No);
        if (afresh)
            prompts->answerDialog({"OK"}); // the post-run settings
        else
            prompts->answerWarning();
        w->RunAction->trigger();
        const AskedQuestion *asked = prompts->last("question");
        QVERIFY(asked);
        QVERIFY2(asked->text.contains("continue the run " + runFile + " from its last model") &&
                     asked->text.contains("set 0 has 6 He analyses in the file but 7 in the run"),
                 qPrintable(asked->text));
        QCOMPARE(sampler.restarts, QList<int>({1, afresh ? 0 : 1}));
        QCOMPARE(saysFinished(*w), afresh);
        QCOMPARE(QFile::exists(session.workPath("data/chain3.run")), afresh);
        if (afresh) {
            QVERIFY(!logLines(*w).filter("The continuation of " + runFile + " is given up").isEmpty());
            QVERIFY(!ScratchSession::readFile(session.workPath("data/chain3.run")).contains("Continued"));
        } else {
            QVERIFY(w->continuation.pending());
        }
    }

    // A chain run with the sample's deposition box, continued after the box
    // was taken out of the sample: the log, not only the run summary, says
    // that the carried deposition values are dropped.
    void aDroppedDepositionConstraintIsSaidInTheLog()
    {
        reopenARunOfTheExampleSample();
        const QString sample = session.workPath("data/apatite_ft_sample.txt");
        QStringList lines = textLines(sample);
        QCOMPARE(lines.value(9), QString("15 5 20.0 20.0")); // the deposition box, the one constraint line
        lines[2].replace(0, 1, "0");
        lines.removeAt(9);
        QVERIFY(ScratchSession::writeFile(sample, lines.join('\n').toLocal8Bit()));
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        const QString dropped = "the samples have no deposition constraint now; the carried constraint values "
                                "are dropped";
        QVERIFY2(ScratchSession::readFile(session.workPath("data/Corvane1.txt")).contains(dropped.toLatin1()),
                 "the run summary says it");
        QVERIFY2(!logLines(*w).filter(dropped).isEmpty(), qPrintable(logLines(*w).join('\n')));
    }

    // A continuation the sampler's start check refuses (the prior's largest
    // rate lowered so that no history keeps it) keeps its restart file: "No"
    // at the next Run tries it again, refused for the same reason and not for
    // a missing file; once the prior allows a start, "No" continues the run.
    void aRefusedContinuationIsTriedAgainFromItsRestartFile()
    {
        reopenARunOfTheExampleSample();
        const QString prior = ScratchSession::workingFile("MTdata.txt");
        const QByteArray allowed = ScratchSession::readFile(prior);
        QVERIFY(allowed.contains("\n100 100 60 60 10 0 0\n"));
        QByteArray slow = allowed;
        slow.replace("\n100 100 60 60 10 0 0\n", "\n100 100 60 60 0.1 0 0\n");
        QVERIFY(ScratchSession::writeFile(prior, slow));
        const QString refused = "above the largest rate 0.1 C/Ma";
        prompts->answerWarning();
        w->RunAction->trigger();
        QVERIFY2(prompts->lastMessage().contains(refused), qPrintable(prompts->lastMessage()));

        prompts->answerQuestion(QMessageBox::No).answerWarning();
        w->RunAction->trigger();
        QVERIFY2(prompts->lastMessage().contains(refused) && !prompts->lastMessage().contains("cannot open"),
                 qPrintable(prompts->lastMessage()));
        QVERIFY(!saysFinished(*w));

        QVERIFY(ScratchSession::writeFile(prior, allowed));
        prompts->answerQuestion(QMessageBox::No).answerDialog({"OK"});
        w->RunAction->trigger();
        QVERIFY2(saysFinished(*w), qPrintable(logLines(*w).join('\n')));
        QVERIFY(!w->continuation.pending());
    }

    // The run file of a continued run records that it continued, and from
    // which run and model; it reopens as any run file does.
    void theRunFileSaysWhatItContinued_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("restart");
        QTest::newRow("last model") << kLastModel << 1;
        QTest::newRow("maximum likelihood") << kMaxLikelihood << 2;
    }
    void theRunFileSaysWhatItContinued()
    {
        QFETCH(QString, choice);
        QFETCH(int, restart);
        const QString runFile = placeTwoSampleRun(session);
        reopen(runFile, choice);
        ContinuationSampler sampler;
        sampler.attach(*w);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        QCOMPARE(sampler.restarts, QList<int>({restart}));
        const QString saved = session.workPath("data/chain3.run");
        QVERIFY(textLines(saved).contains(QString("Continued %1 %2").arg(restart).arg(runFile)));
        ReopenedRun run;
        QString problem;
        QVERIFY2(readRunFile(saved, &run, &problem), qPrintable(problem));
        QCOMPARE(run.continuedRestart, restart);
        QCOMPARE(run.continuedFrom, runFile);
        QCOMPARE(run.priorLines.value(0), QString("3"));
    }

    // The detrital example (a river sample below a profile of a ridge
    // sample and three placeholder samples) run by the real sampler, then
    // reopened and continued unchanged by either restart kind: the sampler
    // reads the restart file the run wrote and runs its chain.
    void theDetritalExampleContinuesByEitherKind_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("last model") << kLastModel;
        QTest::newRow("maximum likelihood") << kMaxLikelihood;
    }
    void theDetritalExampleContinuesByEitherKind()
    {
        QFETCH(QString, choice);
        const QString fixtures = QString(TEST_DATA_DIR) + "/detrital/";
        QStringList samples;
        for (const char *name : {"dummy_top.txt", "profile_real.txt", "dummy_mid.txt", "dummy_base.txt", "river.txt"})
            samples << fixtures + name;
        writeRunInputs(session, samples);
        QVERIFY(QFile::copy(fixtures + "riverHy.txt", session.workPath("data/riverHy.txt")));
        setChain(*w, 4, 6, 1);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        const QString runFile = session.workPath("data/Corvane.run");
        QVERIFY2(QFile::exists(runFile), qPrintable(logLines(*w).join('\n')));

        w.reset(new MainWindow);
        reopen(runFile, choice);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        QCOMPARE(QString(RestartFileMessage), QString());
        QVERIFY2(saysFinished(*w), qPrintable(logLines(*w).join('\n')));
    }
};

QTEST_MAIN(CorvaneContinuationTest)
#include "test_corvane_continuation.moc"
