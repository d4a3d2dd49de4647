// The Run action's decisions, with the sampler call recorded instead of
// made (the forward modes are also run for real): what the sampler is given
// for each chain setting and thinning code, the run file it leaves (golden
// files for one and two samples), the fixed-history prompt, the run notices,
// a refused data file, and the output directory and its saves.
#include <QtTest>

#include <new>

#include <limits>

#include <QMenuBar>
#include <QTextBlock>
#include <QWindow>

#include <QDialogButtonBox>
#include <QLineEdit>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "run_file.h"
#include "run_progress.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "zovez_p.h"

Q_DECLARE_METATYPE(SamplerArguments)

namespace {

// Stands in for the sampler: keeps its arguments and leaves what a run
// leaves for the run file (acceptance rates and a restart file).
struct RecordedRuns
{
    QList<SamplerArguments> calls;
    QList<bool> progressShown;
    QList<bool> menuBarEnabled;

    void attach(MainWindow &w, const QString &workDir)
    {
        w.runSampler = [this, &w, workDir](const SamplerArguments &a) {
            calls << a;
            progressShown << (pDialog != nullptr);
            menuBarEnabled << w.menuBar()->isEnabled();
            for (int i = 0; i < 9; ++i) acc[i] = 0.125f * i;
            ScratchSession::writeFile(workDir + "/MTReRun.txt", "2\nrestart line\n");
        };
    }
};

QString withoutRunTime(QStringList lines)
{
    // The run time is processor time: it differs from run to run.
    if (lines.size() >= 2) lines[lines.size() - 2].replace(QRegularExpression("[0-9.e+-]+ seconds$"), "T seconds");
    return lines.join('\n');
}

} // namespace

class CorvaneRunControlTest : public RunTestCase
{
    Q_OBJECT

    // The example sample's run, its sampler recorded into `runs`.
    void recordedRun(MainWindow &w, RecordedRuns &runs, int burnin, int postburn, int thinning)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, burnin, postburn, thinning);
        runs.attach(w, ScratchSession::workingFile());
    }

private slots:

    // From (burn-in, post-burn-in, thinning) to the sampler's arguments, and
    // what the run shows for them.
    void samplerArguments_data()
    {
        QTest::addColumn<int>("burnin");
        QTest::addColumn<int>("postburn");
        QTest::addColumn<int>("thinning");
        QTest::addColumn<int>("passedThinning");
        QTest::addColumn<int>("fixTt");
        QTest::addColumn<bool>("asksForHistory");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<bool>("chainResults");
        QTest::newRow("chain") << 2000 << 5000 << 10 << 10 << 0 << false << true << true;
        QTest::newRow("every iteration") << 0 << 50 << 1 << 1 << 0 << false << true << true;
        QTest::newRow("forward calculation") << 0 << 1 << 0 << 0 << 0 << false << false << false;
        QTest::newRow("forward after a burn-in") << 100 << 1 << 0 << 0 << 0 << false << false << false;
        QTest::newRow("synthetic data of a chosen history") << 0 << 1 << -1 << -1 << 0 << true << false << false;
        QTest::newRow("data parameters along a history") << 100 << 400 << -2 << 1 << 1 << true << true << true;
        QTest::newRow("synthetic data, history in place") << 0 << 1 << -3 << -1 << 0 << false << false << false;
        QTest::newRow("other negative code") << 10 << 20 << -7 << -7 << 0 << true << false << false;
        QTest::newRow("one iteration") << 1 << 0 << 1 << 1 << 0 << false << false << false;
        QTest::newRow("one post-burn-in iteration") << 5 << 1 << 1 << 1 << 0 << false << true << false;
    }

    void samplerArguments()
    {
        QFETCH(int, burnin);
        QFETCH(int, postburn);
        QFETCH(int, thinning);
        QFETCH(int, passedThinning);
        QFETCH(int, fixTt);
        QFETCH(bool, asksForHistory);
        QFETCH(bool, progress);
        QFETCH(bool, chainResults);

        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, burnin, postburn, thinning);
        w.MyMCMCDialog->TimesigmalineEdit->setText("12.5");
        w.MyMCMCDialog->TempsigmalineEdit->setText("-3");
        w.MyMCMCDialog->VRsigmalineEdit->setText("not a number");
        w.MyMCMCDialog->GaussianProposal = 1;
        w.MyMCMCDialog->RejectComplex = 0;
        // Settings that evaluate one history take it from the prior file.
        if (!asksForHistory && (passedThinning == 0 || burnin + postburn <= 1)) {
            QFile::remove(ScratchSession::workingFile("MTdata.txt"));
            QVERIFY(QFile::copy(runDataPath("single_path.txt"), ScratchSession::workingFile("MTdata.txt")));
        }
        RecordedRuns runs;
        runs.attach(w, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        if (asksForHistory) prompts.answerOpenFile(runDataPath("single_path.txt"));
        prompts.answerDialog({"OK"});

        w.RunAction->trigger();

        QCOMPARE(runs.calls.size(), 1);
        const SamplerArguments &a = runs.calls.first();
        QCOMPARE(a.BURN, burnin);
        QCOMPARE(a.M, postburn);
        QCOMPARE(a.ITHIN, passedThinning);
        QCOMPARE(a.FixTt, fixTt);
        QCOMPARE(a.RERUN, 0);
        QCOMPARE(a.sigtime, 12.5f);
        QCOMPARE(a.sigtemp, -3.0f);
        QCOMPARE(a.VRscale, 0.0f);
        QCOMPARE(a.GaussianProposal, 1);
        QCOMPARE(a.RejectComplex, 0);
        QCOMPARE(runs.progressShown.first(), progress);
        if (asksForHistory)
            QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")),
                     ScratchSession::readFile(runDataPath("single_path.txt")));
        QCOMPARE(w.plotLLChainAction->isEnabled(), chainResults);
        QCOMPARE(w.plotActionTtExp->isEnabled(), chainResults);
        QVERIFY(w.plotActionTtLL->isEnabled());
        QVERIFY(w.plotActionPredLL->isEnabled());
        QCOMPARE(w.MyMCMCDialogPost != nullptr, chainResults);
        // The run file holds the thinning as the sampler got it; a run of
        // one history is saved under the forward names.
        const QString runFile = passedThinning <= 0 ? "data/Corvane_forward.run" : "data/Corvane.run";
        QCOMPARE(textLines(session.workPath(runFile)).value(3).section(' ', 0, 2),
                 QString("%1 %2 %3").arg(burnin).arg(postburn).arg(passedThinning));
    }

    // Settings that evaluate one given thermal history cannot start on a
    // prior of boxes: the run says so in the settings' terms, never as the
    // sampler's refusal of its hidden working copy of the prior, and the
    // sampler is not called.
    void aRunThatCannotStartSaysWhy_data()
    {
        QTest::addColumn<int>("burnin");
        QTest::addColumn<int>("postburn");
        QTest::addColumn<int>("thinning");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("no iterations") << 0 << 0 << 1 << false
                                       << QStringList{"no iterations", "Burn-in 0 and Post-burn-in 0"};
        QTest::newRow("no iterations, dialog cancelled")
            << 0 << 0 << 1 << true << QStringList{"no iterations", "closed with Cancel"};
        QTest::newRow("thinning 0") << 100 << 200 << 0 << false << QStringList{"Thinning 0", "forward calculation"};
        QTest::newRow("one iteration") << 1 << 0 << 1 << false
                                       << QStringList{"one iteration in all", "Burn-in 1, Post-burn-in 0"};
    }

    void aRunThatCannotStartSaysWhy()
    {
        QFETCH(int, burnin);
        QFETCH(int, postburn);
        QFETCH(int, thinning);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, said);
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, burnin, postburn, thinning);
        if (cancelled) QTest::keyClick(w.MyMCMCDialog, Qt::Key_Escape);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        w.RunAction->trigger();
        QCOMPARE(runs.calls.size(), 0);
        QCOMPARE(prompts.count("warning"), 1);
        const QString message = prompts.lastMessage();
        for (const QString &part : said) QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY2(message.contains("Set MCMC parameters"), qPrintable(message));
        QVERIFY2(!message.contains("MTdata") && !message.contains(".corvane-session"), qPrintable(message));
        QVERIFY(logLines(w).join('\n').contains(said.first()));
    }

    // A run of one sample has no offset between samples: the post-run dialog
    // shows the offset steps as 0, greyed, whatever the sampler recorded for
    // them (1), as the settings dialog does, and the continued run's file
    // writes the 0 they show.
    void oneSampleRunShowsNoOffset()
    {
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, 1);
        w.MyMCMCDialog->OffsetsigmalineEdit->setText("10");
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MCMC_run.txt"),
                                          "10 20 1 0 0\n20.000|30.000| 1.000|45.000| 1.000| 1.000| 1.000| 1.000|\n"
                                          "0.2500|0.3000|0.0000|0.1000|0.2000|0.000|0.0000|0.0000|0.0000|0.0000|\n"));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
        QCOMPARE(runs.calls.size(), 1);
        MCMCDialogPost *post = w.MyMCMCDialogPost;
        QVERIFY(post);
        QCOMPARE(post->Nfiles, 1);
        for (QLineEdit *offset : {post->OffsetsigmalineEdit, post->OFFSCALElineEdit}) {
            QCOMPARE(offset->text(), QString("0.0"));
            QVERIFY(!offset->isEnabled());
            QVERIFY(offset->toolTip().contains("One sample"));
        }
        post->BurninlineEdit->selectAll();
        QVERIFY(post->ReRunpushButton->isEnabled());
        QTest::mouseClick(post->ReRunpushButton, Qt::LeftButton);
        QVERIFY(post->RERUN);
        // The continued run replaces the first run's saved set: asked, and agreed.
        prompts.answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
        w.RunAction->trigger();
        QCOMPARE(runs.calls.size(), 2);
        QCOMPARE(runs.calls.last().sigoffset, 0.0f);
        const QStringList settings = textLines(session.workPath("data/Corvane.run")).value(3).split(' ');
        QCOMPARE(settings.value(7), QString("0.000"));
    }

    // The forward modes run for real: one evaluation of the prior's history
    // (thinning 0) or of a chosen one that also makes synthetic data (-1).
    void forwardModesRunTheSampler_data()
    {
        QTest::addColumn<int>("thinning");
        QTest::addColumn<int>("mode");
        QTest::newRow("forward calculation") << 0 << 1;
        QTest::newRow("synthetic data") << -1 << 2;
    }

    void forwardModesRunTheSampler()
    {
        QFETCH(int, thinning);
        QFETCH(int, mode);
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        // A forward calculation evaluates the history in place: a single path.
        if (thinning == 0) {
            QFile::remove(ScratchSession::workingFile("MTdata.txt"));
            QVERIFY(QFile::copy(runDataPath("single_path.txt"), ScratchSession::workingFile("MTdata.txt")));
        }
        setChain(w, 0, 1, thinning);
        ScriptedPrompts prompts;
        if (thinning == -1) prompts.answerOpenFile(runDataPath("single_path.txt"));
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
        QCOMPARE(GEN_SYNTHETIC, mode);
        QCOMPARE(M, 1);
        QCOMPARE(ITHIN, 1);
        QVERIFY(textLines(ScratchSession::workingFile("CorvaneSummary.txt")).size() > 4);
        QVERIFY(QFile::exists(session.workPath("data/Corvane_forward.run")));
        QVERIFY(!w.MyMCMCDialogPost);
        QVERIFY(!w.plotLLChainAction->isEnabled());
    }

    // The run file against golden files: one sample, and a profile of two
    // (the highest first) with a placeholder flag and the prediction flag.
    void runFileMatchesItsGoldenFile_data()
    {
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<QString>("prior");
        QTest::addColumn<QString>("golden");
        QTest::newRow("one sample") << QStringList{"apatite_ft_sample.txt"} << runDataPath("two_box_MTdata.txt")
                                    << "one_sample.run";
        QTest::newRow("two samples") << QStringList{runDataPath("apatite_top.txt"), "apatite_ft_sample.txt"}
                                     << runDataPath("profile_MTdata.txt") << "two_samples.run";
    }

    void runFileMatchesItsGoldenFile()
    {
        QFETCH(QStringList, samples);
        QFETCH(QString, prior);
        QFETCH(QString, golden);
        MainWindow w;
        writeRunInputs(session, samples);
        QFile::remove(ScratchSession::workingFile("MTdata.txt"));
        QVERIFY(QFile::copy(prior, ScratchSession::workingFile("MTdata.txt")));
        setChain(w, 2000, 5000, 5);
        w.MyMCMCDialog->TimesigmalineEdit->setText("30");
        w.MyMCMCDialog->TempsigmalineEdit->setText("-1");
        PredictIgnoredAtEnd = samples.size() > 1 ? 1 : 0;
        RecordedRuns runs;
        runs.attach(w, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();

        const QStringList written = textLines(session.workPath("data/Corvane.run"));
        QCOMPARE(withoutRunTime(written), withoutRunTime(textLines(runDataPath(golden))));
        QVERIFY(!QFile::exists(ScratchSession::workingFile("MTReRun.txt")));
        // The summary's header names the same files, with their elevations.
        const QStringList header = textLines(ScratchSession::workingFile("CorvaneSummary.txt"));
        QCOMPARE(header.at(1), QString::number(samples.size()));
        if (samples.size() == 2)
            QCOMPARE(header.mid(2, 2), QStringList({"data/apatite_top.txt : 1000 : 0",
                                                    "data/apatite_ft_sample.txt : 0 : 0"}));
    }

    // A move the chain never proposed (a prior of fixed points has no time,
    // birth or death moves) has a rate of 0/0: the run file says 0, never nan.
    void movesNeverProposedAreWrittenAsZero()
    {
        RunSettings settings;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float acc[9] = {nan, 0.71429f, nan, 0, nan, 0.71513f, 0, 0, 0};
        const QStringList fields = runSettingsLine(settings, acc).split(' ');
        QCOMPARE(fields.size(), 22);
        QCOMPARE(fields.mid(13), QStringList({"0.00000", "0.71429", "0.00000", "0.00000", "0.00000", "0.71513",
                                              "0.00000", "0.00000", "0.00000"}));
    }

    // The report's colours, and text of the log that the user selected
    // before a run keeps its own.
    void reportColours()
    {
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, 1);
        ScriptedPrompts prompts;
        // The second run replaces the first one's saved outputs once the user agrees.
        prompts.answerDialog({"OK"}).answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
        w.RunAction->trigger();
        w.textEdit->selectAll();
        w.RunAction->trigger();
        QMap<QString, QList<QColor>> colours;
        for (QTextBlock b = w.textEdit->document()->begin(); b.isValid(); b = b.next())
            if (b.begin() != b.end()) colours[b.text()] << b.begin().fragment().charFormat().foreground().color();
        const QList<QColor> red{Qt::red, Qt::red};
        const QList<QColor> green{Qt::green, Qt::green};
        const QList<QColor> blue{Qt::blue, Qt::blue};
        const QList<QColor> magenta{Qt::magenta, Qt::magenta};
        QCOMPARE(colours.value("1 data files read"), red);
        QCOMPARE(colours.value("data/apatite_ft_sample.txt"), blue);
        QCOMPARE(colours.value("Running...."), green);
        QCOMPARE(colours.value("Finished...,"), green);
        QCOMPARE(colours.value("Options currently set as :"), magenta);
        QCOMPARE(colours.value("Using Text output"), blue);
        QCOMPARE(colours.value("Run Name: Corvane "), red);
    }

    // A run file that cannot be written is reported; the restart file it
    // would have taken in stays.
    void unwritableRunFileKeepsTheRestartFile()
    {
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, 1);
        QVERIFY(QDir().mkpath(ScratchSession::workingFile("RunFile.run"))); // a folder in its place
        ScriptedPrompts prompts;
        prompts.answerWarning().answerDialog({"OK"});
        w.RunAction->trigger();
        QVERIFY2(prompts.lastMessage("warning").startsWith("Corvane|Cannot write file " +
                                                           ScratchSession::workingFile("RunFile.run")),
                 qPrintable(prompts.lastMessage("warning")));
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.run")));
        QVERIFY(QFile::exists(ScratchSession::workingFile("MTReRun.txt")));
    }

    // Run inputs the set-up refuses are named (file and line), and nothing
    // runs: a malformed data file; without data (no file list, or an empty
    // one) the user hears that no data file has been opened, not the name
    // of a working file.
    void refusedInputsStopTheRun_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("said");
        const QStringList noData{"No data file has been opened yet: open one with File > Open existing Corvane data "
                                 "file(s) first."};
        QTest::newRow("malformed data file") << QByteArray("sample") << QStringList{"apatite_ft_sample.txt", "line 3"};
        QTest::newRow("no data files") << QByteArray() << noData;
        QTest::newRow("an empty file list") << QByteArray("empty") << noData;
    }

    void refusedInputsStopTheRun()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, said);
        MainWindow w;
        if (list == "sample") {
            writeRunInputs(session, {"apatite_ft_sample.txt"});
            QByteArray text = ScratchSession::readFile(session.workPath("data/apatite_ft_sample.txt"));
            text.replace("1 3 2 350 1e+06 2000\n", "1 3\n");
            QVERIFY(ScratchSession::writeFile(session.workPath("data/apatite_ft_sample.txt"), text));
        } else if (list == "empty") {
            QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("TRACKMCMCFILES.txt"), ""));
        }
        setChain(w, 10, 20, 1);
        RecordedRuns runs;
        runs.attach(w, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        prompts.answerWarning();
        w.RunAction->trigger();
        QVERIFY(runs.calls.isEmpty());
        for (const QString &part : said)
            QVERIFY2(prompts.lastMessage("warning").contains(part), qPrintable(prompts.lastMessage("warning")));
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.run")));
        QVERIFY(!w.plotActionTtLL->isEnabled());
    }

    // A prior the sampler refuses (here a temperature range reaching below
    // absolute zero) is named with its file and line, and no results of the
    // chain that never ran are offered or saved (no run file either).
    void refusedPriorIsReported()
    {
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        QByteArray prior = ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt"));
        const int secondLine = prior.indexOf('\n') + 1;
        prior.replace(secondLine, prior.indexOf('\n', secondLine) - secondLine, "120 20 100 1e7 10 0 0");
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("MTdata.txt"), prior));
        setChain(w, 10, 20, 1);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        w.RunAction->trigger();
        const QString said = prompts.lastMessage("warning");
        QVERIFY2(said.contains("MTdata.txt, line 2") && said.contains("below absolute zero"), qPrintable(said));
        QVERIFY(said.contains("Nothing of it was saved"));
        QVERIFY(!w.MyMCMCDialogPost);
        QVERIFY(!w.plotLLChainAction->isEnabled());
        QVERIFY(!w.plotActionTtLL->isEnabled());
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.run")));
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.txt")));
    }

    // A sampler that cannot hold its arrays throws (it never ends the
    // program): the run stops with a word, no run file or results come of
    // it, and the window stays usable for the next run.
    void aRunOutOfMemoryStopsWithAMessage()
    {
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 10, 20, 1);
        w.runSampler = [](const SamplerArguments &) { throw std::bad_alloc(); };
        ScriptedPrompts prompts;
        prompts.answerWarning();
        w.RunAction->trigger();
        QVERIFY2(prompts.lastMessage("warning").contains("not enough memory"), qPrintable(prompts.lastMessage()));
        QVERIFY(!w.MyMCMCDialogPost);
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.run")));
        QVERIFY(w.menuBar()->isEnabled());
        QVERIFY(w.RunAction->isEnabled());
    }

    // A key typed into the main window while a run goes (the window is no
    // longer blocked by the progress dialog) leaves the data view the run
    // took as it started.
    void keysDuringARunKeepTheRunsView()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.checkAllUsed = false;
        prompts.answerDialog({"OK"});
        MainWindow w;
        w.show();
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 10, 20, 1);
        HaveOSLData = 1;
        const auto fixture = fixtureSampler(session, "run_one");
        w.runSampler = [&](const SamplerArguments &a) {
            fixture(a);
            QTest::keyRelease(&w, Qt::Key_A);
            fDialog(1);
        };
        w.RunAction->trigger();
        const bool view = w.plotOSL;
        HaveOSLData = 0;
        QVERIFY(view);
    }

    // The evaluation of a drawn history after an inversion: its summary holds
    // only the Max Like model, so the entries of the chain and of the other
    // models go grey instead of each failing on a missing section; the next
    // inversion brings them back.
    void anEvaluationGreysTheChainsEntries()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerDialog({"OK"});
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.runSampler = fixtureSampler(session, "run_one");
        const QList<QAction *> chainEntries = {
            w.plotLLChainAction, w.plotMAPChainAction, w.plotActionTtMAP,    w.plotActionPredMAP,
            w.SummaryStatsActionMAP, w.plotActionTtMode, w.plotActionPredMode, w.SummaryStatsActionMode,
            w.plotActionTtExp,   w.plotActionPredExp,  w.SummaryStatsActionExp, w.PlotAllAction};
        const auto enabledOnes = [&chainEntries] {
            QStringList on;
            for (QAction *a : chainEntries)
                if (a->isEnabled()) on << a->text() + " (" + a->statusTip() + ")";
            return on;
        };
        setChain(w, 10, 20, 1);
        w.RunAction->trigger();
        QCOMPARE(enabledOnes().size(), chainEntries.size());

        setChain(w, 0, 1, 0);
        ForwardRun = 1;
        w.RunAction->trigger();
        ForwardRun = 0;
        QVERIFY2(enabledOnes().isEmpty(), qPrintable(enabledOnes().join('\n')));
        QVERIFY(w.plotActionTtLL->isEnabled());
        QVERIFY(w.plotActionPredLL->isEnabled());

        // The evaluation's results, not saved yet, give way to the new run.
        // The first run's saved outputs are replaced once the user agrees.
        prompts.answerQuestion(QMessageBox::Discard).answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
        setChain(w, 10, 20, 1);
        w.RunAction->trigger();
        QCOMPARE(enabledOnes().size(), chainEntries.size());
    }

    // Closing the main window while a run goes on, by its frame's close
    // button or by Ctrl+Q in the run's progress dialog, is heard: the user is
    // asked, Yes stops the run at its next iteration and closes the window
    // once the run has ended, No lets the run go on. Meanwhile the other
    // windows take no input.
    void closingDuringARunAsksFirst_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::addColumn<bool>("stop");
        QTest::newRow("close button, Yes") << false << true;
        QTest::newRow("close button, No") << false << false;
        QTest::newRow("Ctrl+Q, Yes") << true << true;
        QTest::newRow("Ctrl+Q, No") << true << false;
    }

    void closingDuringARunAsksFirst()
    {
        QFETCH(bool, byShortcut);
        QFETCH(bool, stop);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        // The question, then the notice of the saved outputs.
        prompts.answerQuestion(stop ? QMessageBox::Yes : QMessageBox::No).answerDialog({"OK"});
        MainWindow w;
        w.show();
        QWidget sheet;
        sheet.show();
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 10, 20, 1);
        constexpr int kAskedAt = 5, kIterations = 30;
        int ranTo = 0;
        bool sheetHeld = false;
        const auto fixture = fixtureSampler(session, "run_one");
        w.runSampler = [&](const SamplerArguments &a) {
            fixture(a);
            for (int i = 1; i <= kIterations; ++i) {
                ranTo = i;
                if (i == kAskedAt) {
                    sheetHeld = !sheet.isEnabled();
                    if (byShortcut) {
                        QApplication::setActiveWindow(pDialog);
                        QTest::keyClick(pDialog, Qt::Key_Q, Qt::ControlModifier);
                    } else {
                        w.windowHandle()->close();
                    }
                }
                if (fDialog(i)) break;
            }
        };
        w.RunAction->trigger();

        QCOMPARE(prompts.count("question"), 1);
        QVERIFY2(prompts.last("question")->text.contains("stopped first"), qPrintable(prompts.last("question")->text));
        QCOMPARE(prompts.last("question")->title, QString("Quit Corvane"));
        QVERIFY(sheetHeld);
        QCOMPARE(ranTo, stop ? kAskedAt : kIterations);
        QCOMPARE(w.isVisible(), !stop);
        QVERIFY(!stop || QUITALL);
        if (!stop) QVERIFY(sheet.isEnabled());
        QUITALL = 0;
    }

    // The fixed-history prompt: a cancel keeps the prior file and starts no
    // run; choosing the prior file itself copies nothing and runs along it.
    void fixedHistoryPrompt()
    {
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, -2);
        const QByteArray prior = ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt"));
        ScriptedPrompts prompts;
        prompts.answerOpenFile(QString());
        w.RunAction->trigger();
        QVERIFY(runs.calls.isEmpty());
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")), prior);
        QCOMPARE(prompts.last("openFile")->title, QString("Open Thermal history file"));
        QCOMPARE(prompts.last("openFile")->filter, QString("txt file (*)"));

        prompts.answerOpenFile(ScratchSession::workingFile("MTdata.txt")).answerDialog({"OK"});
        w.RunAction->trigger();
        QCOMPARE(runs.calls.size(), 1);
        QCOMPARE(runs.calls.first().FixTt, 1);
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")), prior);
        QCOMPARE(QDir::currentPath(), session.workPath());
    }

    // The broken-crystal notice: OK chooses the faster approximation (2);
    // Cancel, Escape and the frame's close button the complete solution (1);
    // the sampler runs with the choice.
    void brokenCrystalNotice_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("choice");
        QTest::newRow("OK") << QStringList{"OK"} << 2;
        QTest::newRow("Cancel") << QStringList{"Cancel"} << 1;
        QTest::newRow("Escape") << QStringList{"Escape"} << 1;
        QTest::newRow("frame") << QStringList{"close"} << 1;
    }

    void brokenCrystalNotice()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, choice);
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 10, 20, 1);
        int seenBySampler = -1;
        w.runSampler = [&seenBySampler](const SamplerArguments &) { seenBySampler = HaveBrokenCrystals; };
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"});
        w.RunAction->trigger(); // the data set is read, as opening the files does
        HaveBrokenCrystals = 1; // as a set-up that met fragments leaves it
        // The first run's saved outputs are replaced once the user agrees.
        prompts.answerDialog(steps).answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
        w.RunAction->trigger();
        const AskedQuestion &notice = prompts.asked.at(prompts.asked.size() - 3);
        QCOMPARE(notice.dir, QString("MyBroken_Dialog"));
        QVERIFY(notice.text.contains("1T and/or 0T fragments for AHe samples"));
        QCOMPARE(seenBySampler, choice);
    }

    // Many-window mode: a visible plot window of the previous run brings the
    // offer to close them; OK closes that one and every later one, Cancel
    // keeps them. One-window mode makes no offer.
    void previousPlotWindowsOffer_data()
    {
        QTest::addColumn<int>("windowsOpen");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("kept");
        QTest::newRow("OK closes from the first visible on")
            << 1 << QStringList{"OK"} << QList<bool>{true, false, false};
        QTest::newRow("Cancel keeps them") << 1 << QStringList{"Cancel"} << QList<bool>{true, true, true};
        QTest::newRow("the frame keeps them") << 1 << QStringList{"close"} << QList<bool>{true, true, true};
        QTest::newRow("one-window mode") << 0 << QStringList() << QList<bool>{true, true, true};
    }

    void previousPlotWindowsOffer()
    {
        QFETCH(int, windowsOpen);
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, kept);
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, 1);
        WindowsOpen = windowsOpen;
        for (int i = 0; i < 3; ++i) w.plot1[i] = new ZOVEZ_P(&w, "r", 42, 0, 0);
        w.plot1[1]->show();
        w.plot1[2]->show();
        QPointer<ZOVEZ_P> windows[3] = {w.plot1[0], w.plot1[1], w.plot1[2]};
        ScriptedPrompts prompts;
        if (!steps.isEmpty()) prompts.answerDialog(steps);
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
        QStringList asked;
        for (const AskedQuestion &q : prompts.asked) asked << q.dir;
        QCOMPARE(asked.contains("OpenGraphics_Dialog"), !steps.isEmpty());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(!windows[i].isNull(), kept.at(i));
            QCOMPARE(w.plot1[i] != nullptr, kept.at(i));
        }
    }

    // The output directory: fixed by the first run at the last data file's
    // folder, chosen with "Select output directory", or from a save name.
    void outputDirectoryChoices()
    {
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, 1);
        QVERIFY(QDir().mkpath(session.workPath("chosen")));
        ScriptedPrompts prompts;
        prompts.answerDirectory(QString()); // cancelled: nothing changes
        w.BrowseAction->trigger();
        QVERIFY(!w.OUTPUTSAVE);
        prompts.answerDirectory(session.workPath("chosen"));
        w.BrowseAction->trigger();
        QVERIFY(w.OUTPUTSAVE);
        QCOMPARE(logLines(w).filter("Current output directory : ").last(),
                 "Current output directory : " + session.workPath("chosen") + " ");
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
        QVERIFY(logLines(w).filter("Setting post-run output directory").isEmpty());
        QVERIFY(QFile::exists(session.workPath("chosen/Corvane.run")));
        QVERIFY(QFile::exists(session.workPath("chosen/Corvane.txt")));

        prompts.answerSaveFile(session.workPath("chosen/out.txt"));
        w.saveOutput();
        QCOMPARE(w.outdirectory, session.workPath("chosen"));
        QCOMPARE(w.OutFileName, session.workPath("chosen/out"));
        prompts.answerDialog({"OK"});
        w.fileSaveAs();
        QCOMPARE(ScratchSession::readFile(session.workPath("chosen/out.txt")),
                 ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")));
        QCOMPARE(prompts.last("saveFile")->title, QString("Save Run Output to Text File"));
        QCOMPARE(prompts.last("saveFile")->filter, QString("Corv_output.txt"));
    }

    // The notice of a saved output names the summary's copy; OK, Cancel and
    // the frame's close button each end it, and the copies stay.
    void savedOutputNoticeEnds_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("OK") << QStringList{"OK"};
        QTest::newRow("Cancel") << QStringList{"Cancel"};
        QTest::newRow("frame") << QStringList{"close"};
    }

    void savedOutputNoticeEnds()
    {
        QFETCH(QStringList, steps);
        MainWindow w;
        RecordedRuns runs;
        recordedRun(w, runs, 10, 20, 1);
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();
        prompts.answerDialog(steps);
        w.fileSaveAs();
        QCOMPARE(prompts.last("dialog")->dir, QString("OutputFileDialog"));
        QCOMPARE(prompts.last("dialog")->text, "The run output is saved to the file :\n" + w.OutFileName + ".txt");
        QCOMPARE(ScratchSession::readFile(w.OutFileName + ".txt"),
                 ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")));
        QVERIFY(!w.findChild<QDialog *>("OutputFileDialog"));
    }

    // A copy that fails is reported, the notice of a saved output is not
    // given, and the run's files stay in the working directory.
    void failedOutputCopyIsReported()
    {
        ScriptedPrompts prompts; // the exit's save asks too
        {
            MainWindow w;
            writeRunInputs(session, {"apatite_ft_sample.txt"});
            setChain(w, 10, 20, 1);
            w.OUTPUTSAVE = true;
            w.outdirectory = session.workPath("no/such/folder");
            // One warning: the run file is written in the working folder and
            // is one of the copies that fail.
            prompts.answerWarning();
            w.RunAction->trigger();
            QCOMPARE(prompts.count("dialog"), 0);
            QVERIFY(prompts.messages().last().contains(session.workPath("no/such/folder/Corvane.run")));
            QVERIFY(prompts.messages().last().contains("could not be saved"));
            prompts.answerWarning();
        }
        // At exit the copies fail again: the run's outputs stay in the
        // session's folder, under the names of the copies they were to be.
        QCOMPARE(prompts.count("warning"), 2);
        QVERIFY(QFile::exists(ScratchSession::workingFile("Corvane.txt")));
        QVERIFY(QFile::exists(ScratchSession::workingFile("Corvane_tto_fix.txt")));
        QVERIFY(!QFile::exists(ScratchSession::workingFile("TRACKMCMCFILES.txt")));
    }

    // Which files of a folder are run r's plots, as a save of r's set names
    // them: its summary plots in either format, its per-sample plots and
    // monitor pictures of its data files, never another run's whose name
    // begins with "r_", nor a plot kept under an "_earlier" name.
    void aRunsPlotsAreToldByTheirNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("dataFiles");
        QTest::addColumn<bool>("plot");
        const QStringList s12{"S12.txt"};
        QTest::newRow("summary PDF") << "r_MaxLikeTt.pdf" << s12 << true;
        QTest::newRow("summary SVG") << "r_LikelihoodChain.svg" << s12 << true;
        QTest::newRow("per-sample") << "r_S12.txt_MaxLPred43He.pdf" << s12 << true;
        QTest::newRow("monitor picture") << "r_S12.txt_FTKin.jpg" << s12 << true;
        QTest::newRow("hierarchical monitor") << "r_S12.txt_He_eU_Eb_Vary.pdf" << s12 << true;
        QTest::newRow("data file with blanks and underscores") << "r_my s_1.txt_ExpectedTt.pdf"
                                                              << QStringList{"my s_1.txt"} << true;
        QTest::newRow("data files unknown: any with an extension") << "r_S7.txt_ModePred.pdf" << QStringList() << true;
        QTest::newRow("another run's summary plot") << "r_x_ModePred.pdf" << s12 << false;
        QTest::newRow("another run's per-sample plot") << "r_x_S12.txt_ModePred.pdf" << s12 << false;
        QTest::newRow("a run output") << "r_pred.txt" << s12 << false;
        QTest::newRow("kept under an earlier name") << "r_earlier_S12.txt_ModePred.pdf" << QStringList() << false;
        QTest::newRow("kept summary plot") << "r_earlier_MaxLikeTt.pdf" << s12 << false;
        QTest::newRow("other picture") << "r_MaxLikeTt.png" << s12 << false;
    }
    void aRunsPlotsAreToldByTheirNames()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, dataFiles);
        QFETCH(bool, plot);
        QCOMPARE(isExportedPlotName(file, "r", dataFiles), plot);
    }

    // The synthetic data set is moved with the save; the predictions and the
    // grid need the summary.
    void saveCopiesWhatTheRunMade()
    {
        const QString dir = session.workPath();
        QVector<OutputCopy> copies = outputCopies(dir, RunOutputKinds());
        QVERIFY(copies.isEmpty());
        for (const char *name : {"CorvaneSummary.txt", "MCMC_tto_fix.txt", "Corvane_LLo.txt", "SyntheticData.txt",
                                 "Corvane_predep.txt"})
            QVERIFY(ScratchSession::writeFile(dir + '/' + name, name));
        RunOutputKinds kinds;
        kinds.stratAge = true;
        copies = outputCopies(dir, kinds);
        QStringList suffixes;
        for (const OutputCopy &c : copies) suffixes << c.suffix + (c.move ? " moved" : "");
        QCOMPARE(suffixes, QStringList({".txt", "_tto_fix.txt", "_predep.txt", "_SyntheticData.txt moved"}));
        QVERIFY(QDir().mkpath(dir + "/out"));
        const SaveResult result = saveOutputs(dir, dir + "/out/R", copies);
        QVERIFY(result.summarySaved);
        QVERIFY(result.failedSources.isEmpty());
        QCOMPARE(ScratchSession::readFile(dir + "/out/R_SyntheticData.txt"), QByteArray("SyntheticData.txt"));
        QVERIFY(!QFile::exists(dir + "/SyntheticData.txt"));
        QVERIFY(QFile::exists(dir + "/Corvane_LLo.txt")); // no initial lengths sampled: not copied
        QVERIFY(!QFile::exists(dir + "/out/R_LLo.txt"));
    }

    // Ctrl+R while Run is greyed (after a second data set is opened, until
    // its prior and its MCMC parameters are set) starts nothing and says in
    // the log what Run needs; once they are set it runs.
    void ctrlRSaysWhatRunNeedsWhileRunIsGreyed()
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        MainWindow w;
        int runs = 0;
        w.runSampler = countingFixtureSampler(session, "run_one", &runs);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QVERIFY2(logLines(w).last().startsWith("Run needs a data set and its thermal-history prior: open or build "
                                               "the data (File menu)"),
                 qPrintable(logLines(w).last()));
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 20, 40, 2);
        w.RunAction->trigger();
        QCOMPARE(runs, 1);

        const QString second = session.workPath("second/B.txt");
        QVERIFY(QDir().mkpath(session.workPath("second")));
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), second));
        w.setCurrentFile(second);
        w.recentFileActions[0]->trigger();
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->MyRunNameDialog);
        RunNameDialog *name = w.MyMopenfilesDialog->MyRunNameDialog;
        name->TitlelineEdit->setText("R2");
        name->buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!w.RunAction->isEnabled());

        struct Step
        {
            std::function<void()> before;
            const char *said; // null: Run runs
        };
        const Step steps[] = {
            {[] {}, "Run needs the thermal-history prior of this data set"},
            {[&w] { w.THPDialog(); }, "Run needs the MCMC parameters of this data set"},
            {[&w] { setChain(w, 20, 40, 2); }, nullptr},
        };
        for (const Step &step : steps) {
            step.before();
            // The user clicks into the main window (a dialog may have been in front).
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            const int logged = logLines(w).size();
            QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
            if (!step.said) {
                QCOMPARE(runs, 2);
                continue;
            }
            QCOMPARE(runs, 1);
            const QStringList lines = logLines(w);
            QVERIFY2(lines.size() > logged && lines.last().startsWith(step.said), qPrintable(lines.last()));
        }
    }
};

QTEST_MAIN(CorvaneRunControlTest)
#include "test_corvane_run_control.moc"
