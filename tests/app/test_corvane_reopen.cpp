// Coming back to a finished run: File > "Open previous Corvane run" (the run
// file's data files, settings, prior and restart state, the rerun question,
// missing data files, refused run files), the next Run's restart mode,
// File > "Open previous summary file for plotting" (working copies, menus,
// refused summaries, nothing written into the previous run's directory) and
// Plotting > "Generate all plots" (the files written, a file that cannot be
// written). The run outputs are those of a small real run made once
// (tests/data/results).
#include <QtTest>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "../../src/app/ui_rerundialog.h"
#include "../../src/app/ui_rerunfilesnotfound.h"
#include "checked_file.h"
#include "mopenfilesdialog.h"
#include "rerun_prompts.h"
#include "run_name_dialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "thermalhistorypdialog.h"
#include "when_shown.h"
#include "zovez_p.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QToolButton>
#include <QRadioButton>

namespace {

const char *const kLastModel = "Start from last model in previous run";
const char *const kMaxLikelihood = "Start from previous Max. Likelihood model";
const char *const kRandom = "Start from random model";

QStringList filesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Stands in for the sampler: keeps the restart mode it is given.
struct RestartRecorder
{
    QList<int> restarts;
    void attach(MainWindow &w)
    {
        w.runSampler = [this](const SamplerArguments &a) { restarts << a.RERUN; };
    }
};

// The kept records of a summary's chain section, split into fields.
QList<QStringList> chainFields(const QString &summary)
{
    QList<QStringList> records;
    for (const QString &record : chainRecords(summary)) records << record.split(' ');
    return records;
}

} // namespace

class CorvaneReopenTest : public WindowTestCase
{
    Q_OBJECT


    // A finished run's saved outputs in a directory of their own, under the
    // run name "alpha".
    QString placeSavedRun(const QString &run = "run_profile")
    {
        QDir(session.workPath()).mkpath("saved");
        const QString dir = session.workPath("saved");
        const QString results = QString(TEST_DATA_DIR) + "/results/" + run + '/';
        QFile::copy(results + "CorvaneSummary.txt", dir + "/alpha.txt");
        QFile::copy(results + "MCMC_tto_fix.txt", dir + "/alpha_tto_fix.txt");
        return dir;
    }

    // The user then takes the run name proposed for the rerun: a Run
    // pressed while the name is still asked waits for the answer.
    void reopen(const QString &runFile, const QString &choice)
    {
        prompts->answerOpenFile(runFile).answerDialog({choice, "OK"});
        w->openPrevRunAction->trigger();
        if (w->MyMopenfilesDialog && w->MyMopenfilesDialog->MyRunNameDialog &&
            w->MyMopenfilesDialog->MyRunNameDialog->isVisible())
            w->MyMopenfilesDialog->MyRunNameDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    }

private slots:
    // The run file rebuilds the run's working files and dialogs; the next
    // Run continues from the chosen model.
    void reopeningRebuildsTheRun_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("restart");
        QTest::newRow("last model") << kLastModel << 1;
        QTest::newRow("maximum likelihood") << kMaxLikelihood << 2;
        QTest::newRow("random") << kRandom << 0;
        // Shown, but no starting model can be entered: the preselection stays.
        QTest::newRow("starting model not offered") << "Enter starting model" << 1;
    }

    void reopeningRebuildsTheRun()
    {
        QFETCH(QString, choice);
        QFETCH(int, restart);
        const QString runFile = placeTwoSampleRun(session);
        reopen(runFile, choice);
        QCOMPARE(prompts->last("openFile")->title, QString("Open Corvane run file"));
        QCOMPARE(prompts->last("openFile")->filter, QString("Corvane run file (*.run)"));

        QVERIFY(w->MyMopenfilesDialog && w->MyMopenfilesDialog->OKed);
        QCOMPARE(w->MyMopenfilesDialog->Nfiles, 2);
        QCOMPARE(textLines(ScratchSession::workingFile("TRACKMCMCFILES.txt")),
                 QStringList({"data/apatite_top.txt", "data/apatite_ft_sample.txt"}));
        QCOMPARE(textLines(ScratchSession::workingFile("MCMC_run.txt")),
                 QStringList({"2000 5000 5 0 1", "30.000|-1.000|10.000|30.000|10.000|1.000|1.000|1.000",
                              "0.00000|0.12500|0.25000|0.37500|0.50000|0.62500|0.75000|0.87500"}));
        QCOMPARE(textLines(ScratchSession::workingFile("MTdata.txt")),
                 QStringList({"3", "120 20 100 50 10 0 0", "40 30 60 40", "10 5", "1 20 10 5 2", "0"}));
        QCOMPARE(textLines(ScratchSession::workingFile("MTReRun.txt")),
                 QStringList({"2", "restart line", "Time for run 0.5 seconds", ""}));
        QCOMPARE(PredictIgnoredAtEnd, 1);
        QCOMPARE(nzr1R, 1);
        QCOMPARE(nzr2R, 0);
        for (int reload : {Reload43[0], Reload43[49]}) QCOMPARE(reload, 1);

        // The settings dialog holds the run's settings, the prior dialog the prior.
        QVERIFY(w->MyMCMCDialog && w->MyThermalHistoryPDialog);
        QCOMPARE(w->MyMCMCDialog->BurninlineEdit->text(), QString("2000"));
        QCOMPARE(w->MyMCMCDialog->TempsigmalineEdit->text(), QString("-1.000"));
        QCOMPARE(w->MyMCMCDialog->TempsigmalineEdit_2->text(), QString("0.00000"));
        QCOMPARE(w->MyMCMCDialog->VRsigmalineEdit_1->text(), QString("0.87500"));
        QVERIFY(w->MyMCMCDialog->radioButton_2->isChecked());
        QVERIFY(w->MyMCMCDialog->radioButtonRejectComplex->isChecked());
        QVERIFY(w->RunAction->isEnabled() && w->runMenu->isEnabled() && w->setRunAction->isEnabled());
        QVERIFY(w->SingleTtAction->isEnabled());
        // The run name proposed for the rerun.
        QVERIFY(w->MyMopenfilesDialog->MyRunNameDialog);
        QCOMPARE(w->MyMopenfilesDialog->MyRunNameDialog->TitlelineEdit->text(), QString("chain3"));

        RestartRecorder sampler;
        sampler.attach(*w);
        // The second run replaces the first one's saved outputs once the user agrees.
        prompts->answerDialog({"OK"}).answerQuestion(QMessageBox::Yes).answerDialog({"OK"});
        w->RunAction->trigger();
        w->RunAction->trigger(); // the choice serves one run only
        QCOMPARE(sampler.restarts, QList<int>({restart, 0}));
    }

    // A real chain, then its rerun from the last model: the rerun's chain
    // starts where the first one ended. The run file's saved summary beside
    // it brings the Plotting menu back, which the rerun's own entries
    // replace.
    void rerunContinuesTheChain()
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(*w, 0, 20, 1);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        const QList<QStringList> first = chainFields(session.workPath("data/Corvane.txt"));
        QVERIFY(first.size() > 2);

        w.reset(new MainWindow);
        reopen(session.workPath("data/Corvane.run"), kLastModel);
        QVERIFY(w->ReplotFile);
        QCOMPARE(actionTexts(w->plotEXPSubMenuTti), QStringList({"apatite_ft_sample.txt"}));
        QCOMPARE(w->MyMCMCDialog->PostBurninlineEdit->text(), QString("20"));
        QVERIFY(QFile::exists(ScratchSession::workingFile("MTReRun.txt")));
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        // Saved under the name proposed for the rerun, beside the first run's.
        const QList<QStringList> second = chainFields(session.workPath("data/Corvane1.txt"));
        QVERIFY(second.size() > 2);
        // The same history (its points from field 3 on) with the same likelihood:
        // the restart file keeps the history to six decimals, so the rescored
        // likelihood may differ in its last printed digit.
        QVERIFY(qAbs(second.first().value(1).toDouble() - first.last().value(1).toDouble()) <= 2e-6);
        QCOMPARE(second.first().mid(3), first.last().mid(3));
        QCOMPARE(actionTexts(w->plotEXPSubMenuTti), QStringList({"apatite_ft_sample.txt"}));
    }

    // A continued run takes the sample as it is now: an eU variation
    // narrowed after the first run past the chain's carried value starts the
    // analysis at the measured eU, and the log names the sample, the
    // analysis and both values.
    void continuedRunLogsWhatTheNarrowedSampleChanged()
    {
        auto sample = [](const QString &eU) {
            return QByteArray("HeVary\n0 0 100\n0 2 2 350 1e6 2000\n105\n0 2 0\n1 16.3\n1\n0\n1\n50 2\n14 1.4\n"
                              "1.5 0.15\n10 20\n12 25\n14 30\n13 40\n1\n7\n0 20 30 50 -60 3 60 0 0\n"
                              "A 20 0.005 138000 2 2 ") + eU.toLatin1() + "\n";
        };
        const QString source = session.workPath("he_source.txt");
        QVERIFY(ScratchSession::writeFile(source, sample("10")));
        writeRunInputs(session, {source});
        setChain(*w, 0, 20, 1);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();

        w.reset(new MainWindow);
        reopen(session.workPath("data/Corvane.run"), kLastModel);
        // The eU variation the chain ended with (code 1 on its He line).
        double carried = 0;
        for (const QString &line : textLines(ScratchSession::workingFile("MTReRun.txt"))) {
            const QStringList f = line.split(' ', Qt::SkipEmptyParts);
            if (f.size() == 4 && f[0] == "0" && f[3] == "1") {
                carried = f[2].toDouble();
                break;
            }
        }
        QVERIFY2(qAbs(carried) > 0.002, qPrintable(QString::number(carried)));
        const QString narrowed = QString::number(qAbs(carried) / 2, 'f', 3);
        QVERIFY(ScratchSession::writeFile(session.workPath("data/he_source.txt"), sample(narrowed)));
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        const QString expected = QString("Continued run: he_source.txt, He analysis 1: the carried eU variation %1 % "
                                         "lies outside the sample's present -%2 to %2 %; the run starts it at 0 %")
                                     .arg(QString::number(carried, 'g', 6), QString::number(narrowed.toDouble(), 'g', 6));
        QVERIFY2(w->textEdit->toPlainText().contains(expected), qPrintable(w->textEdit->toPlainText()));
    }

    // A continued chain whose restart block is refused stops before its
    // chain: the window names the file and line, and no chain from the prior
    // passes for the continued one.
    void refusedRestartBlockIsShownAndNoChainRuns()
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(*w, 0, 20, 1);
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();

        w.reset(new MainWindow);
        reopen(session.workPath("data/Corvane.run"), kLastModel);
        const QString restart = ScratchSession::workingFile("MTReRun.txt");
        QStringList lines = textLines(restart);
        QVERIFY(lines.size() > 3);
        lines[1] = " -1 50.000000 1e30 0.000000";
        ScratchSession::writeFile(restart, lines.join('\n').toLocal8Bit() + '\n');
        const QByteArray reopened = ScratchSession::readFile(session.workPath("data/Corvane.run"));
        prompts->answerWarning();
        w->RunAction->trigger();
        const QString why = restart + ", line 2: the temperature (C) of a history point is 1e+30";
        QVERIFY2(prompts->lastMessage().contains("The run stopped before its chain"), qPrintable(prompts->lastMessage()));
        QVERIFY2(prompts->lastMessage().contains(why), qPrintable(prompts->lastMessage()));
        QVERIFY(!ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")).contains("CHAIN "));
        // Nothing of the run is saved: the reopened run's file stays as it
        // was, and the refused block is not lost (the restart file keeps it).
        QCOMPARE(ScratchSession::readFile(session.workPath("data/Corvane.run")), reopened);
        QVERIFY(ScratchSession::readFile(restart).contains(" -1 50.000000 1e30 0.000000"));
        QVERIFY(!QFile::exists(session.workPath("data/Corvane1.run")));
    }

    // Cancelling the run file or the rerun question changes nothing; Escape
    // and the frame's close button cancel the question too.
    void cancellingChangesNothing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("Cancel") << QStringList{"Cancel"};
        QTest::newRow("Escape") << QStringList{kRandom, "Escape"};
        QTest::newRow("frame") << QStringList{"close"};
    }

    void cancellingChangesNothing()
    {
        QFETCH(QStringList, steps);
        const QString runFile = placeTwoSampleRun(session);
        const QByteArray prior = ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt"));
        prompts->answerOpenFile(QString());
        w->openPrevRunAction->trigger();
        prompts->answerOpenFile(runFile).answerDialog(steps);
        w->openPrevRunAction->trigger();
        QVERIFY(!w->MyMopenfilesDialog);
        QVERIFY(!w->MyReRunDialog);
        QVERIFY(!w->RunAction->isEnabled());
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")), prior);
        QVERIFY(!QFile::exists(ScratchSession::workingFile("MCMC_run.txt")));
    }

    // A missing data file is asked for; the files after it are taken from
    // where it was found, even when they are still in the old place.
    void missingDataFileIsLocated()
    {
        const QString runFile = placeTwoSampleRun(session);
        QDir(session.workPath()).mkpath("moved");
        QVERIFY(QFile::rename(session.workPath("data/apatite_top.txt"), session.workPath("moved/apatite_top.txt")));
        QVERIFY(QFile::copy(session.workPath("data/apatite_ft_sample.txt"),
                            session.workPath("moved/apatite_ft_sample.txt")));
        prompts->answerOpenFile(runFile).answerDialog({kLastModel, "OK"}).answerDialog({"OK"}).answerOpenFile(
            session.workPath("moved/apatite_top.txt"));
        w->openPrevRunAction->trigger();
        QCOMPARE(prompts->last("dialog")->dir, QString("RerunFilesNotFound"));
        QVERIFY(prompts->last("dialog")->text.contains("Data file in run file not found :"));
        QVERIFY(prompts->last("dialog")->text.endsWith("\napatite_top.txt"));
        QCOMPARE(prompts->last("openFile")->title, QString("Locate the data file apatite_top.txt"));
        // The chooser looks for a data file, which may have any name.
        QCOMPARE(prompts->last("openFile")->filter, QString("Data file (*.*)"));
        QCOMPARE(textLines(ScratchSession::workingFile("TRACKMCMCFILES.txt")),
                 QStringList({session.workPath("moved/apatite_top.txt"),
                              session.workPath("moved/apatite_ft_sample.txt")}));
    }

    // Refused run files: damaged, or naming a data file the user does not
    // find. The message names the file (and line); the current data set and
    // its working files stay as they were.
    void refusedRunFileChangesNothing_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("noticeSteps");
        QTest::addColumn<QString>("presentDay"); // line 10 of the run file, the prior's present day
        QTest::newRow("prior cut short") << true << QStringList() << QString();
        // A prior the next Run would refuse, naming only its working copy,
        // after the data set had been replaced and the log said it continues.
        QTest::newRow("prior at -600 C") << true << QStringList() << "-600 5";
        QTest::newRow("data file not found") << false << QStringList{"OK"} << QString();
        QTest::newRow("missing-file notice closed") << false << QStringList{"close"} << QString();
    }

    void refusedRunFileChangesNothing()
    {
        QFETCH(bool, damaged);
        QFETCH(QStringList, noticeSteps);
        QFETCH(QString, presentDay);
        const QString runFile = placeTwoSampleRun(session);
        reopen(runFile, kLastModel);
        MopenfilesDialog *current = w->MyMopenfilesDialog;
        MCMCDialog *settings = w->MyMCMCDialog;
        const QStringList kept{"TRACKMCMCFILES.txt", "MCMC_run.txt", "MTdata.txt", "MTReRun.txt"};
        QMap<QString, QByteArray> before;
        for (const QString &name : kept) before[name] = ScratchSession::readFile(session.workPath(name));

        const QString other = session.workPath("data/other.run");
        QStringList lines = textLines(runDataPath("two_samples.run"));
        const int logBefore = logLines(*w).size();
        if (damaged) {
            if (presentDay.isEmpty()) {
                lines = lines.mid(0, 8);
            } else {
                lines[9] = presentDay;
            }
            ScratchSession::writeFile(other, lines.join('\n').toLocal8Bit() + '\n');
            prompts->answerOpenFile(other).answerWarning();
        } else {
            lines[1] = "data/gone.txt\t0";
            ScratchSession::writeFile(other, lines.join('\n').toLocal8Bit() + "\n\n");
            prompts->answerOpenFile(other).answerDialog({kLastModel, "OK"}).answerDialog(noticeSteps);
            if (noticeSteps == QStringList{"OK"}) prompts->answerOpenFile(QString());
            prompts->answerWarning();
        }
        w->openPrevRunAction->trigger();
        const QString message = prompts->lastMessage();
        const QString line = presentDay.isEmpty() ? ", line 7:" : ", line 10:";
        QVERIFY2(damaged ? message.contains(other + line) : message.contains("data/gone.txt"), qPrintable(message));
        QVERIFY2(message.startsWith("Open previous Corvane run|"), qPrintable(message)); // titled by what it is about
        QVERIFY(!logLines(*w).mid(logBefore).join('\n').contains("continues"));
        QCOMPARE(w->MyMopenfilesDialog, current);
        QCOMPARE(w->MyMCMCDialog, settings);
        QVERIFY(w->MyReRunDialog);
        for (const QString &name : kept) QCOMPARE(ScratchSession::readFile(session.workPath(name)), before[name]);
    }

    // A previous summary comes back for plotting from any of its files; its
    // directory is only read.
    // A run saved with binary outputs, reopened after the output option went
    // back to text (and the other way round): its record files are read as
    // they were written, so its He monitors are offered and nothing is
    // quoted from them; the option stays the user's for the next run.
    void savedOutputsAreReadAsWritten_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("option");
        QTest::newRow("binary run, text option") << "resampled_binary" << 0;
        QTest::newRow("text run, binary option") << "resampled" << 1;
    }

    void savedOutputsAreReadAsWritten()
    {
        QFETCH(QString, written);
        QFETCH(int, option);
        const QString runFile = placeTwoSampleRun(session);
        const QString stem = runFile.left(runFile.lastIndexOf('.'));
        const QString results = QString(TEST_DATA_DIR) + "/results/";
        QVERIFY(QFile::copy(results + "run_profile/CorvaneSummary.txt", stem + ".txt"));
        QVERIFY(QFile::copy(results + "run_profile/MCMC_tto_fix.txt", stem + "_tto_fix.txt"));
        const QString records = results + "monitors/" + written + '/';
        QVERIFY(QFile::copy(records + "Corvane_predictions.txt", stem + "_pred.txt"));
        QVERIFY(QFile::copy(records + "Corvane_Hierachical.txt", stem + "_Hierachical.txt"));
        const int optionBefore = BinaryOutput;
        BinaryOutput = option;
        reopen(runFile, kLastModel);
        const QString log = w->textEdit->toPlainText();
        const int optionAfter = BinaryOutput;
        BinaryOutput = optionBefore;

        QVERIFY2(!log.contains("cannot tell"), qPrintable(log.right(1500)));
        QCOMPARE(optionAfter, option);
        QVERIFY(w->plotExpSubMenHe->isEnabled());
        QCOMPARE(actionTexts(w->plotExpSubMenHe),
                 QStringList({"apatite_top.txt: He Age Sampling, VR Error scale", "apatite_ft_sample.txt"}));
        QAction *ages = w->PlotActionIndHe[0];
        QVERIFY(ages && ages->isEnabled());
        const int windows = w->nplots;
        ages->trigger();
        QCOMPARE(w->nplots, windows + 1);
        QCOMPARE(w->plot1[w->nplots - 1]->PlotiD1, 9);
    }

    void replotBringsBackTheMenus()
    {
        const QString saved = placeSavedRun();
        const QStringList savedFiles = filesIn(saved);
        // As an earlier run of the session leaves them.
        for (QAction *a : {w->RunAction, w->setRunAction}) a->setEnabled(true);
        w->runMenu->setEnabled(true);
        prompts->answerOpenFile(saved + "/alpha_tto_fix.txt");
        w->replotfileAction->trigger();
        QCOMPARE(prompts->last("openFile")->title, QString("Open Previous Corvane Summary file"));
        // A run now would have no data and would write over the saved run.
        QVERIFY(!w->RunAction->isEnabled() && !w->setRunAction->isEnabled() && !w->runMenu->isEnabled());

        QCOMPARE(w->outdirectory, saved);
        QCOMPARE(w->TheCurrentDir, saved + '/');
        QVERIFY(w->ReplotFile);
        QCOMPARE(w->ReplotFileChain, 823);
        QCOMPARE(w->Ndata, 2);
        QCOMPARE(actionTexts(w->plotLLSubMenui), QStringList({"apatite_top.txt", "apatite_ft_sample.txt"}));
        QCOMPARE(actionTexts(w->plotEXPSubMenuTti), QStringList({"apatite_top.txt", "apatite_ft_sample.txt"}));
        QVERIFY(w->PlotAllAction->isEnabled());
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")),
                 ScratchSession::readFile(saved + "/alpha.txt"));
        QVERIFY(QFile::exists(ScratchSession::workingFile("MCMC_tto_fix.txt")));
        QCOMPARE(textLines(ScratchSession::workingFile("MTdata.txt")).first(), QString("3"));
        // The prior dialog starts from the run's prior, read back from the
        // summary's echo, without a word about an unreadable prior.
        const int told = prompts->count("information") + prompts->count("warning");
        w->THPDialog();
        QCOMPARE(prompts->count("information") + prompts->count("warning"), told);
        QCOMPARE(w->MyThermalHistoryPDialog->findChild<QLineEdit *>("TimeMinlineEdit")->text(), QString("120"));
        QCOMPARE(w->MyThermalHistoryPDialog->findChild<QLineEdit *>("MaxRateEdit")->text(), QString("10"));
        QCOMPARE(nzr1, 1);
        QCOMPARE(nzr2, 0);
        QCOMPARE(HaveDetrital, 0);
        QVERIFY(!w->OUTPUTSAVE);

        // The plots read the copies: the sampled histories of the run.
        w->plotTtLL();
        ZOVEZ_P *window = w->plot1[w->nplots - 1];
        QCOMPARE(window->MyFileName, QString("Corvane"));
        QVERIFY(window->d_plotTt);
        QCOMPARE(filesIn(saved), savedFiles);
    }

    // The luminescence draws kept with a run come back with it, chosen by
    // their own file too, so that a forward run of a best model after the
    // replot scores it as the run did.
    void replotBringsBackTheLuminescenceDraws()
    {
        const QString saved = placeSavedRun();
        const QByteArray draws = "Model Max Like 2\n100 120\n0 10\nSets 1\nSet 0 0\n";
        QVERIFY(ScratchSession::writeFile(saved + "/alpha_OSLDraws.txt", draws));
        QVERIFY(ScratchSession::writeFile(ScratchSession::workingFile("OSLDraws.txt"), "an earlier run's\n"));
        prompts->answerOpenFile(saved + "/alpha_OSLDraws.txt");
        w->replotfileAction->trigger();
        QVERIFY(w->ReplotFile);
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")),
                 ScratchSession::readFile(saved + "/alpha.txt"));
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("OSLDraws.txt")), draws);
    }

    // A summary that cannot be read whole is refused; nothing of the session changes.
    void refusedSummaryChangesNothing()
    {
        const QString saved = placeSavedRun();
        QStringList lines = textLines(saved + "/alpha.txt");
        ScratchSession::writeFile(saved + "/beta.txt", lines.mid(0, 30).join('\n').toLocal8Bit());
        ScratchSession::writeFile(ScratchSession::workingFile("CorvaneSummary.txt"), "current run\n");
        prompts->answerOpenFile(saved + "/beta.txt").answerWarning();
        w->replotfileAction->trigger();
        QVERIFY(prompts->lastMessage().contains(saved + "/beta.txt, line 31:"));
        QVERIFY(prompts->lastMessage().startsWith("Open previous summary file for plotting|"));
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")), QByteArray("current run\n"));
        QVERIFY(!w->ReplotFile);
        QVERIFY(!w->MyMopenfilesDialog);
    }

    // Every plot of a re-plotted two-sample run goes beside its summary,
    // under the summary's name (alpha.txt, whose run was named Corvane: its
    // plots are alpha's set, never beside a Corvane.run of another run),
    // each a real PDF; a plot that cannot be written is reported and the
    // others are still written.
    void exportWritesEveryPlot()
    {
        const QString saved = placeSavedRun();
        prompts->answerOpenFile(saved + "/alpha.txt");
        w->replotfileAction->trigger();
        // A directory in the place of one plot file: that file cannot be written.
        QVERIFY(QDir(saved).mkdir("alpha_MaxLikeTt.pdf"));
        prompts->answerWarning();
        w->PlotAllAction->trigger();

        const QStringList summary{"_LikelihoodChain.pdf", "_PosteriorChain.pdf", "_MaxLikePred.pdf",
                                  "_MaxLikeMeanPred.pdf", "_MaxLikePredvObs.pdf", "_MaxLikeMeanPredvObs.pdf",
                                  "_MaxPostTt.pdf", "_ModeTt.pdf", "_MaxPostPred.pdf", "_MaxPostMeanPred.pdf",
                                  "_MaxPostPredvObs.pdf", "_MaxPostMeanPredvObs.pdf", "_ModePred.pdf",
                                  "_ModeMeanPred.pdf", "_MaxModePredvObs.pdf", "_ModPredvObs.pdf", "_ExpectedTt.pdf",
                                  "_ExpectedSummPred.pdf", "_ExpectedSummMeanPred.pdf", "_ExpPredvObs.pdf",
                                  "_ExpMeanPredvObs.pdf", "_ExpectedOffset.pdf", "_ExpectedOffsetHistogram.pdf",
                                  "_ExpectedOffsetHistogram1.pdf"};
        QStringList expected;
        for (const QString &suffix : summary) expected << "alpha" + suffix;
        for (const QString &file : {QString("apatite_top.txt"), QString("apatite_ft_sample.txt")})
            for (const char *suffix : {"_MaxLPred.pdf", "_MaxPPred.pdf", "_ModePred.pdf", "_ExpPred.pdf",
                                       "_ExpectedTt.pdf"})
                expected << "alpha_" + file + suffix;
        for (const QString &name : expected) {
            const QByteArray content = ScratchSession::readFile(saved + '/' + name);
            QVERIFY2(content.startsWith("%PDF") && content.size() > 1000, qPrintable(name));
        }
        QVERIFY(QFileInfo(saved + "/alpha_MaxLikeTt.pdf").isDir());
        QVERIFY(QDir(saved).entryList({"Corvane*"}).isEmpty());
        QVERIFY(prompts->lastMessage().contains("alpha_MaxLikeTt.pdf"));
        QVERIFY(prompts->lastMessage().startsWith("Generate all plots|"));
        QVERIFY(logLines(*w).join('\n').contains(" Plots done : Stored in " + saved));
        // Nothing came on screen, and one window stays listed.
        QCOMPARE(w->nplots, 1);
        QCOMPARE(w->NPLOTSMAX, 1);
        QVERIFY(w->plot1[0] && !w->plot1[0]->isVisible());
        QCOMPARE(w->AUTOPLOT, 0);
        QCOMPARE(MYAUTOPLOT, 0);
    }

    // A file of the user's under a plot's name is replaced only after the
    // question naming it; after a No no plot is written.
    void exportAsksBeforeReplacingAFileOfTheUsers_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps it, and writes no plot") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void exportAsksBeforeReplacingAFileOfTheUsers()
    {
        QFETCH(bool, yes);
        const QString saved = placeSavedRun();
        prompts->answerOpenFile(saved + "/alpha.txt");
        w->replotfileAction->trigger();
        const QString users = saved + "/alpha_MaxLikeTt.pdf";
        ScratchSession::writeFile(users, "the user's own document\n");
        prompts->answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
        w->PlotAllAction->trigger();
        const QString asked = prompts->lastMessage("question");
        QVERIFY2(asked.startsWith("Generate all plots|These files exist already") &&
                     asked.contains("\n  " + users + "\n"),
                 qPrintable(asked));
        QCOMPARE(ScratchSession::readFile(users).startsWith("%PDF"), yes);
        QCOMPARE(QFile::exists(saved + "/alpha_ModeTt.pdf"), yes);
        QCOMPARE(w->AUTOPLOT, 0);
    }

    // On a full disk every plot fails: the box names the first few and says
    // how many more the log names, so that it fits the screen with its OK
    // in reach (it listed all of them, 1,382 pixels tall).
    void everyPlotFailingFitsTheBox()
    {
        const QString saved = placeSavedRun();
        prompts->answerOpenFile(saved + "/alpha.txt");
        w->replotfileAction->trigger();
        WriteFaults full;
        full.diskSpace = 0;
        full.pathPart = (saved + "/alpha_").toStdString();
        SetWriteFaults(full);
        prompts->answerWarning();
        w->PlotAllAction->trigger();
        ClearWriteFaults();
        const QString said = prompts->lastMessage();
        const QStringList log = logLines(*w);
        const int failed = log.filter(QRegularExpression("alpha_.*\\.pdf")).size();
        QVERIFY2(failed >= 30, qPrintable(log.join('\n')));
        QVERIFY2(said.contains(QString("%1 plot(s) could not be written").arg(failed)), qPrintable(said));
        QVERIFY2(said.contains(QString("... and %1 more, every one named in the log.").arg(failed - 5)),
                 qPrintable(said));
        QCOMPARE(said.count("Cannot write file"), 5);
    }

    // A recent file after a run or a re-plot: the per-sample entries of the
    // last data set go, the result entries and the run menu are off, the
    // prior and drawing entries on, and the file is the new data set.
    void recentFileReplacesTheDataSet_data()
    {
        QTest::addColumn<bool>("replot");
        QTest::newRow("after a run") << false;
        QTest::newRow("after a re-plot") << true;
    }

    void recentFileReplacesTheDataSet()
    {
        QFETCH(bool, replot);
        const QString rock = session.workPath("S12.txt");
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), rock));
        w->setCurrentFile(rock);
        if (replot) {
            prompts->answerOpenFile(placeSavedRun() + "/alpha.txt");
            w->replotfileAction->trigger();
        } else {
            w->recentFileActions[0]->trigger();
            QFile::copy(examplePath("MTdata.txt"), ScratchSession::workingFile("MTdata.txt"));
            setChain(*w, 100, 300, 3);
            w->runSampler = fixtureSampler(session, "run_one");
            // The run name still asked, then the saved-output notice.
            prompts->answerDialog({"OK"}).answerDialog({"OK"});
            w->RunAction->trigger();
        }
        QVERIFY(!w->plotLLSubMenui->actions().isEmpty());
        w->setCurrentFile(rock);
        w->recentFileActions[0]->trigger();

        for (QMenu *menu : {w->plotLLSubMenui, w->plotEXPSubMenuTti, w->plotExpSubMenKin})
            QVERIFY(menu->actions().isEmpty());
        for (QAction *a : {w->plotLLChainAction, w->plotActionTtLL, w->plotActionPredExp, w->RunAction})
            QVERIFY(!a->isEnabled());
        QVERIFY(!w->runMenu->isEnabled());
        QVERIFY(w->ThermalHistPAction->isEnabled() && w->SingleTtAction->isEnabled());
        QVERIFY(!w->ALREADYRUN && !w->OUTPUTSAVE && !w->ReplotFile);
        QCOMPARE(PassReplotFile, 0);
        QCOMPARE(w->MyMopenfilesDialog->Nfiles, 1);
        QCOMPARE(w->MyMopenfilesDialog->MyFilenames[0], rock);
        QCOMPARE(w->MyplotDraw, 0);
    }

    // After a run, a reopened run without a saved summary beside its run
    // file, another data file opened, or data opened after a re-plot, has no
    // results of its own: the working folder holds the last run's (or the
    // re-plotted summary's). "Generate all plots" says so and exports
    // nothing, rather than the last run's plots under the new run name.
    void noPlotOfTheLastRunIsExportedForTheNextDataSet_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("run reopened without its summary") << "reopen";
        QTest::newRow("another data file opened") << "recent";
        QTest::newRow("data opened after a re-plot") << "open after replot";
    }
    void noPlotOfTheLastRunIsExportedForTheNextDataSet()
    {
        QFETCH(QString, next);
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(*w, 100, 300, 3);
        w->runSampler = fixtureSampler(session, "run_one");
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        QVERIFY(w->PlotAllAction->isEnabled());

        const QString rock = session.workPath("S12.txt");
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), rock));
        if (next == "reopen") {
            reopen(placeTwoSampleRun(session), kLastModel);
            QCOMPARE(w->MyMopenfilesDialog->Nfiles, 2);
        } else if (next == "recent") {
            w->setCurrentFile(rock);
            w->recentFileActions[0]->trigger();
        } else {
            const QString saved = placeSavedRun();
            prompts->answerOpenFile(saved + "/alpha.txt");
            w->replotfileAction->trigger();
            QVERIFY(w->ReplotFile);
            prompts->acceptUnscriptedMessages = true;
            WhenShown<MopenfilesDialog> input([this, rock](MopenfilesDialog *d) {
                prompts->answerOpenFiles({rock});
                d->OpenNextButton->click();
                d->FinishButton->click();
            });
            w->openAction->trigger();
        }
        QCOMPARE(w->MyMopenfilesDialog->MyFilenames[0], next == "reopen" ? QString("data/apatite_top.txt") : rock);
        QVERIFY(!w->ReplotFile);
        if (w->PlotAllAction->isEnabled()) {
            prompts->answerWarning();
            w->PlotAllAction->trigger();
            QVERIFY2(prompts->lastMessage().contains("No plots were made"), qPrintable(prompts->lastMessage()));
        }
        QDirIterator pdfs(session.workPath(), {"*.pdf", "*.svg"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!pdfs.hasNext(), qPrintable(pdfs.hasNext() ? pdfs.next() : QString()));
    }

    // A window of the last run, left open (many windows) while a saved run
    // is re-plotted: its "Save T(t) to file" / "Save Data to file" saves the
    // last run's values, the re-plotted run's window that run's, whichever
    // of them wrote the shared export last.
    void aWindowLeftOpenAcrossAReplotSavesItsOwnRunsData_data()
    {
        QTest::addColumn<bool>("predictions");
        QTest::newRow("thermal histories") << false;
        QTest::newRow("predictions") << true;
    }
    void aWindowLeftOpenAcrossAReplotSavesItsOwnRunsData()
    {
        QFETCH(bool, predictions);
        const QString exportFile = ScratchSession::workingFile(predictions ? "PlotData.txt" : "Tt.txt");
        const auto launch = predictions ? &MainWindow::plotPredLL : &MainWindow::plotTtLL;
        w->NPLOTSMAX = 40;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(*w, 100, 300, 3);
        w->runSampler = fixtureSampler(session, "run_one");
        prompts->answerDialog({"OK"});
        w->RunAction->trigger();
        (w.data()->*launch)();
        ZOVEZ_P *lastRuns = w->plot1[w->nplots - 1];
        const QByteArray lastRunsValues = ScratchSession::readFile(exportFile);

        prompts->answerOpenFile(placeSavedRun() + "/alpha.txt");
        w->replotfileAction->trigger();
        QVERIFY(w->ReplotFile);
        (w.data()->*launch)();
        ZOVEZ_P *replotted = w->plot1[w->nplots - 1];
        QVERIFY(replotted != lastRuns && lastRuns->isVisible());
        const QByteArray replottedValues = ScratchSession::readFile(exportFile);
        QVERIFY(replottedValues != lastRunsValues);

        const QString saved = session.workPath("saved.txt");
        prompts->answerSaveFile(saved);
        lastRuns->btnOutput->click();
        QCOMPARE(ScratchSession::readFile(saved), lastRunsValues);
        prompts->answerSaveFile(saved);
        replotted->btnOutput->click();
        QCOMPARE(ScratchSession::readFile(saved), replottedValues);
    }

    // The last run had 4He/3He and 40Ar/39Ar spectra, the re-plotted run
    // none: Shift or Control switches its per-sample plots to no spectrum
    // view, as after a run that made none.
    void aReplottedRunOffersOnlyItsOwnSpectra()
    {
        HaveHe43 = HaveAr = 1; // as a run of samples with spectra leaves them
        prompts->answerOpenFile(placeSavedRun() + "/alpha.txt");
        w->replotfileAction->trigger();
        QVERIFY(w->ReplotFile);
        for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control}) {
            QTest::keyRelease(w.data(), key);
            QVERIFY(!w->plot43He && !w->plotAr);
        }
        QVERIFY(!logLines(*w).join('\n').contains("Plotting 4He/3He"));
        w->PlotActionIndL[1]->trigger();
        QCOMPARE(w->plot1[w->nplots - 1]->PlotiD1, 4);
    }

    // A re-plotted summary saved without its predictions, pre-depositional
    // or density files: the menus do not offer the monitors and density
    // views those files hold, and "Generate all plots" makes none of them
    // either (it wrote them as blank pages).
    void exportMakesNoViewOfFilesTheSummaryHasNot()
    {
        const QString saved = placeSavedRun();
        QVERIFY(QFile::remove(saved + "/alpha_tto_fix.txt"));
        prompts->answerOpenFile(saved + "/alpha.txt");
        w->replotfileAction->trigger();
        QVERIFY(w->ReplotFile);
        for (QMenu *menu : {w->plotExpSubMenKin, w->plotExpSubMenHe, w->plotExpSubMenPredep, w->plotEXPSubMenuTti})
            QVERIFY2(menu->actions().isEmpty(), qPrintable(menu->title()));
        w->PlotAllAction->trigger();
        QVERIFY(QFile::exists(saved + "/alpha_apatite_top.txt_MaxLPred.pdf"));
        const QStringList made = QDir(saved).entryList(
            {"*_FTKin.*", "*_Predep.*", "*_HeAge.*", "*_HeErrorScale.*", "*_Vary.*", "*.txt_ExpectedTt.*"}, QDir::Files);
        QVERIFY2(made.isEmpty(), qPrintable(made.join(' ')));
    }

    // With SVG output chosen, the plot windows write SVG files.
    void exportWritesSvgWhenChosen()
    {
        const QString saved = placeSavedRun();
        prompts->answerOpenFile(saved + "/alpha.txt");
        w->replotfileAction->trigger();
        GraphicsFormat = 1;
        w->PlotAllAction->trigger();
        GraphicsFormat = 0;
        QVERIFY(ScratchSession::readFile(saved + "/alpha_MaxLikeTt.svg").startsWith("<?xml"));
        QVERIFY(ScratchSession::readFile(saved + "/alpha_apatite_top.txt_ExpectedTt.svg").startsWith("<?xml"));
        QVERIFY(!QFile::exists(saved + "/alpha_MaxLikeTt.pdf"));
    }
};

QTEST_MAIN(CorvaneReopenTest)
#include "test_corvane_reopen.moc"
