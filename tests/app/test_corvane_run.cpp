// A whole run from the main window's Run action with the real sampler, on
// the example sample: progress with cancel, the report in the log, the run
// file and the saved outputs in the output directory, the plotting menus and
// the post-run dialog.
#include <QtTest>

#include <QMenuBar>

#include <QDialogButtonBox>

// The forms are generated for this program from their paths.
#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "zovez_p.h"
#include "run_progress.h"
#include "run_test_support.h"
#include "scripted_prompts.h"

class CorvaneRunTest : public RunTestCase
{
    Q_OBJECT

    // Presses "Cancel run" when the progress bar reaches `iteration`.
    static void cancelAt(MainWindow &w, int iteration, int *highest)
    {
        QObject::connect(&w, &MainWindow::progressDialogOpened, [iteration, highest](QProgressDialog *dialog) {
            auto *bar = dialog->findChild<QProgressBar *>();
            auto *cancel = dialog->findChild<QPushButton *>();
            QObject::connect(bar, &QProgressBar::valueChanged, [=](int value) {
                *highest = std::max(*highest, value);
                if (value == iteration) cancel->click();
            });
        });
    }

private slots:

    void wholeRunReportsSavesAndOpensThePlottingMenu()
    {
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 20, 40, 2);
        int highest = 0;
        cancelAt(w, -1, &highest);
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"});

        w.RunAction->trigger();

        QCOMPARE(highest, 60); // the progress reached the end of the range
        QVERIFY(!pDialog);
        QVERIFY(w.menuBar()->isEnabled());
        const QString out = session.workPath("data");
        QCOMPARE(w.outdirectory, out);
        QVERIFY(w.OUTPUTSAVE);

        const QStringList log = logLines(w);
        const int running = log.indexOf("Running....");
        QVERIFY(running > 0);
        QCOMPARE(log.mid(running - 4, 4),
                 QStringList({"1 data files read", "data/apatite_ft_sample.txt",
                              "Setting post-run output directory : " + out + " ", ""}));
        QCOMPARE(log.at(running + 1), QString("Finished...,"));
        QVERIFY(log.at(running + 2).startsWith("Time to burnin "));
        QVERIFY(log.at(running + 4).startsWith("Time for run "));
        QVERIFY(log.contains("Run Name: Corvane "));
        QVERIFY(log.contains("Post-run output directory : " + out + " "));

        // The summary's header, then the sampler's chain: kept every second
        // iteration after the burn-in.
        const QStringList summary = textLines(ScratchSession::workingFile("CorvaneSummary.txt"));
        QCOMPARE(summary.mid(0, 3), QStringList({"Corvane", "1", "data/apatite_ft_sample.txt : 0 : 0"}));
        QCOMPARE(summary.at(3), QString("0.1 0 1 0 1 0"));
        QList<int> expectedKept;
        for (int i = 22; i <= 60; i += 2) expectedKept << i;
        QCOMPARE(keptIterations(ScratchSession::workingFile("CorvaneSummary.txt")), expectedKept);

        // Run file and the outputs under the run's name, beside the data.
        QCOMPARE(w.MyRunFile, out + "/Corvane.run");
        const QStringList run = textLines(out + "/Corvane.run");
        QCOMPARE(run.mid(0, 3), QStringList({"1", "data/apatite_ft_sample.txt\t0", "0"}));
        QCOMPARE(run.at(3).split(' ').size(), 22);
        QVERIFY(run.at(3).startsWith("20 40 2 0 1 "));
        QCOMPARE(run.at(4), QString("Reference 0 0"));
        const QStringList prior = textLines(examplePath("MTdata.txt"));
        QCOMPARE(run.mid(5, prior.size()), prior);
        QVERIFY(QRegularExpression("^Time for run [0-9.e+-]+ seconds$").match(run.at(run.size() - 2)).hasMatch());
        QCOMPARE(run.last(), QString()); // the run-time text ends with its own line end
        QVERIFY(!QFile::exists(ScratchSession::workingFile("MTReRun.txt"))); // taken into the run file
        for (const char *copy : {"Corvane.txt", "Corvane_pred.txt", "Corvane_tto_fix.txt", "Corvane_OldestTrack.txt"})
            QVERIFY2(QFile::exists(out + '/' + copy), copy);
        QCOMPARE(ScratchSession::readFile(out + "/Corvane.txt"),
                 ScratchSession::readFile(ScratchSession::workingFile("CorvaneSummary.txt")));
        QCOMPARE(prompts.last("dialog")->text,
                 "The run output is saved to the file :\n" + out + "/Corvane.txt");

        // Every result entry of a chain run, one action per data file, and
        // the post-run dialog with the run's acceptance rates.
        for (QAction *a : {w.plotLLChainAction, w.plotMAPChainAction, w.plotActionTtLL, w.plotActionTtExp,
                           w.plotActionTtMode, w.plotActionTtMAP, w.PlotAllAction})
            QVERIFY(a->isEnabled());
        QVERIFY(!w.plotActionOffsetExp->isEnabled()); // one sample: no offsets
        QCOMPARE(actionTexts(w.plotEXPSubMenuTti), QStringList({"apatite_ft_sample.txt"}));
        QVERIFY(w.PlotActionIndKin[0]->isEnabled());
        QVERIFY(w.PlotActionIndPredep[0]->isEnabled()); // a stratigraphic constraint
        QVERIFY(!w.PlotActionIndHe[0]->isEnabled());
        QVERIFY(w.ALREADYRUN);
        QVERIFY(w.MyMCMCDialogPost);
        QVERIFY(w.MyMCMCDialogPost->isVisible());
        QCOMPARE(w.MyMCMCDialogPost->BurninlineEdit->text(), QString("20"));
    }

    // "Cancel run" at iteration 20 makes it the last; the end-of-run outputs
    // follow, and the log says the run was cancelled where it stopped. The
    // run file records the iterations that ran. A cancelled run's partial
    // outputs replace no earlier outputs without the question: answered No,
    // the earlier ones stay byte for byte. Cancelled during the burn-in, the
    // burn-in time is 0. (A run of at most 100 iterations shows each one in
    // the progress bar.)
    void cancelAtIterationTwentyEndsTheChainWithItsOutputs()
    {
        // The window goes first: its Exit still asks.
        ScriptedPrompts prompts;
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 10, 80, 1);
        int highest = 0;
        cancelAt(w, 20, &highest);
        prompts.answerDialog({"OK"});

        w.RunAction->trigger();

        QCOMPARE(highest, 20);
        // The cancelled iteration is the chain's last: the sampler records it
        // under the iteration that ran, so the chain ends where the run stopped.
        QList<int> expectedKept;
        for (int i = 11; i <= 20; ++i) expectedKept << i;
        QCOMPARE(keptIterations(ScratchSession::workingFile("CorvaneSummary.txt")), expectedKept);
        QVERIFY(textLines(ScratchSession::workingFile("CorvaneSummary.txt")).contains("CHAIN END"));
        QCOMPARE(textLines(ScratchSession::workingFile("MCMC_run.txt")).value(0).section(' ', 0, 1), QString("10 80"));
        const QString out = session.workPath("data");
        QVERIFY(textLines(out + "/Corvane.run").value(3).startsWith("10 10 1 "));
        QVERIFY(QFile::exists(out + "/Corvane.txt"));
        QVERIFY(QFile::exists(out + "/Corvane_tto_fix.txt"));
        QVERIFY(!logLines(w).contains("Finished...,"));
        QVERIFY(logLines(w).contains("Cancelled: stopped at iteration 20 of 90"));
        QVERIFY(w.MyMCMCDialogPost);
        QVERIFY(w.plotLLChainAction->isEnabled());

        // The next run, cancelled before its burn-in ends: the question, and No keeps the first run's files.
        QHash<QString, QByteArray> earlier;
        for (const char *name : {"Corvane.txt", "Corvane_tto_fix.txt", "Corvane.run"})
            earlier[name] = ScratchSession::readFile(out + '/' + name);
        setChain(w, 50, 40, 1);
        prompts.answerQuestion(QMessageBox::No);
        w.RunAction->trigger();
        QCOMPARE(keptIterations(ScratchSession::workingFile("CorvaneSummary.txt")), QList<int>({20}));
        QVERIFY(logLines(w).contains("Time to burnin 0 seconds"));
        QVERIFY2(prompts.lastMessage("question").contains("The run was cancelled (stopped at iteration 20 of 90)"),
                 qPrintable(prompts.lastMessage("question")));
        QVERIFY(prompts.lastMessage("question").contains(out + "/Corvane.txt"));
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            QCOMPARE(ScratchSession::readFile(out + '/' + it.key()), it.value());
        QVERIFY(textLines(ScratchSession::workingFile("RunFile.run")).value(3).startsWith("20 0 1 "));
        // A second run on the data set sets no new output directory.
        QCOMPARE(logLines(w).filter("Setting post-run output directory").size(), 1);
        // Exit asks once more for the outputs that were not saved.
        prompts.answerQuestion(QMessageBox::No);
    }

    // A data set opened in the program (here from the recent-file list):
    // the run takes its files and its run name, and the run file, the saved
    // outputs and the plot windows are named after the run.
    void runOfAnOpenedDataSet()
    {
        ScriptedPrompts prompts;
        MainWindow w;
        QDir(session.workPath()).mkpath("data");
        const QString rock = session.workPath("data/S12.txt");
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), rock));
        w.setCurrentFile(rock);
        w.recentFileActions[0]->trigger();
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->MyRunNameDialog);
        RunNameDialog *name = w.MyMopenfilesDialog->MyRunNameDialog;
        name->TitlelineEdit->setText("Profile1");
        name->buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(name->RunName, QString("Profile1"));
        QFile::remove(ScratchSession::workingFile("MTdata.txt"));
        QVERIFY(QFile::copy(examplePath("MTdata.txt"), ScratchSession::workingFile("MTdata.txt")));
        setChain(w, 20, 40, 2);
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();

        QCOMPARE(textLines(ScratchSession::workingFile("CorvaneSummary.txt")).mid(0, 3),
                 QStringList({"Profile1", "1", rock + " : 0 : 0"}));
        QVERIFY(QFile::exists(session.workPath("data/Profile1.run")));
        QVERIFY(QFile::exists(session.workPath("data/Profile1.txt")));
        QCOMPARE(prompts.last("dialog")->text,
                 "The run output is saved to the file :\n" + session.workPath("data/Profile1.txt"));
        QVERIFY(logLines(w).contains("Run Name: Profile1 "));
        w.PlotActionIndTti[0]->trigger();
        QCOMPARE(w.plot1[0]->MyFileName, QString("Profile1_S12.txt"));
        QCOMPARE(w.MyMopenfilesDialog->MyFilenames[0], rock);
        QCOMPARE(prompts.count("warning"), 0);
    }

    // A profile of the example sample at 1000 m and 500 m: each with the
    // deposition box "t e" on line 10, or none ("").
    static QStringList profileOf(const ScratchSession &session, const QStringList &boxes)
    {
        QDir(session.workPath()).mkpath("made");
        QStringList paths;
        for (int k = 0; k < boxes.size(); ++k) {
            QStringList lines = textLines(examplePath("apatite_ft_sample.txt"));
            lines[1] = QString("0.0 0.0 %1").arg(1000 - 500 * k);
            if (boxes[k].isEmpty()) {
                lines[2].replace(0, 1, "0"); // no constraint line
                lines.removeAt(9);
            } else {
                lines[9] = boxes[k] + " 20.0 20.0";
            }
            paths << session.workPath(QString("made/profile%1.txt").arg(k));
            ScratchSession::writeFile(paths.last(), (lines.join('\n') + '\n').toLocal8Bit());
        }
        return paths;
    }

    // The deposition times of each kept record of the run's
    // pre-depositional file, set by set.
    static QVector<QVector<double>> keptDepositionTimes(int sets)
    {
        QVector<QVector<double>> records;
        for (const QString &line : textLines(ScratchSession::workingFile("Corvane_predep.txt"))) {
            const QStringList fields = line.split('\t', Qt::SkipEmptyParts);
            if (fields.size() != 1 + 9 * sets) continue; // the head and the count
            QVector<double> times;
            for (int s = 0; s < sets; ++s) times << fields.at(2 + 9 * s).toDouble();
            records << times;
        }
        return records;
    }

    // A sample's deposition box holds in every kept record of a profile run
    // from the window, the sample above or below one without a box (which
    // keeps no time); a deposition time drawn again is said in the log;
    // boxes that cannot be ordered as the samples lie stop the run before
    // its chain, the log naming both files and their boxes' lines.
    void depositionBoxesOfAProfile_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("said");
        QTest::newRow("a box above a sample without one") << QStringList{"15 5", ""} << QString();
        QTest::newRow("a box below a sample without one") << QStringList{"", "15 5"} << QString();
        QTest::newRow("a narrow box below a wide one")
            << QStringList{"20 8", "16 1"} << "New run: profile1.txt, line 10: the deposition time ";
        QTest::newRow("boxes against the elevations")
            << QStringList{"40 5", "15 5"}
            << "The run cannot start: the deposition box 35 to 45 Ma (profile0.txt, line 10) lies wholly older than "
               "the box 10 to 20 Ma (profile1.txt, line 10)";
    }
    void depositionBoxesOfAProfile()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, said);
        MainWindow w;
        writeRunInputs(session, profileOf(session, boxes));
        setChain(w, 10, 20, 1);
        ScriptedPrompts prompts;
        const bool refused = said.startsWith("The run cannot start");
        if (refused)
            prompts.answerWarning();
        else
            prompts.answerDialog({"OK"});
        w.RunAction->trigger();

        const QStringList log = logLines(w);
        if (!said.isEmpty())
            QVERIFY2(std::any_of(log.begin(), log.end(), [&](const QString &l) { return l.startsWith(said); }),
                     qPrintable(log.join('\n')));
        QCOMPARE(log.contains("The run stopped before its chain:"), refused);
        if (refused) return;
        const QVector<QVector<double>> kept = keptDepositionTimes(boxes.size());
        QCOMPARE(kept.size(), 20);
        for (const QVector<double> &times : kept) {
            double above = 0;
            for (int s = 0; s < boxes.size(); ++s) {
                if (boxes[s].isEmpty()) {
                    QCOMPARE(times[s], 0.0);
                    continue;
                }
                const double t = boxes[s].section(' ', 0, 0).toDouble(), e = boxes[s].section(' ', 1, 1).toDouble();
                QVERIFY2(times[s] >= t - e - 1e-4 && times[s] <= t + e + 1e-4, qPrintable(QString::number(times[s])));
                QVERIFY(times[s] >= above - 1e-4);
                above = times[s];
            }
        }
    }

    // Runs repeat exactly: the same settings give the same summary, but for
    // the processor times it reports.
    void runsRepeatExactly()
    {
        const auto withoutTimes = [](const QString &path) {
            QStringList lines = textLines(path);
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString &l) { return l.contains("seconds"); }),
                        lines.end());
            return lines;
        };
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 10, 30, 1);
        ScriptedPrompts prompts;
        prompts.answerDialog({"OK"}).answerQuestion(QMessageBox::Yes).answerDialog({"OK"}); // the second run replaces the first once agreed
        w.RunAction->trigger();
        const QStringList first = withoutTimes(session.workPath("data/Corvane.txt"));
        QVERIFY(first.size() > 100);
        w.RunAction->trigger();
        QCOMPARE(withoutTimes(session.workPath("data/Corvane.txt")), first);
    }
};

QTEST_MAIN(CorvaneRunTest)
#include "test_corvane_run.moc"
