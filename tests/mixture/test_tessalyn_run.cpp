// Running a sampler from the main window: a tiny normal run ends with its
// result in the log and the plot entries enabled; Cancel in the progress
// dialog ends the run at once and changes no entry but the monitor's; a
// parameter file the sampler refuses is reported instead of passing for a run.
#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <qwt_plot_curve.h>

#include <algorithm>
#include <memory>

#include "checked_file.h"
#include "mainwindow.h"
#include "mix_random.h"
#include "normal_mixture.h"
#include "plot_ages.h"
#include "plot_radial.h"
#include "results_window.h"
#include "tessalynnormdialog.h"
#include "tessalynnormdialogs.h"
#include "tessalynskewdialog.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"
#include "sampler/many_grains_file.h"

namespace {

// Presses the progress dialog's Cancel button as soon as the run shows it.
void cancelWhenProgressShows(int *seenValue)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seenValue] {
        if (!pDialog || !pDialog->isVisible())
            return;
        *seenValue = pDialog->value();
        QPushButton *cancel = pDialog->findChild<QPushButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QString("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        timer->stop();
        timer->deleteLater();
    });
    timer->start(0);
}

// A parameter file whose last run, on dataFile, measured a mean-move rate of 0.25.
QString paramsMeasuredOn(bool normal, const QString &dataFile)
{
    if (normal)
        return "BAYESNORM\n" + dataFile + "\n1\n0\n0\n0.1 0.25\n0.2 0.3\n0.3 0.35\n0.15 0.4\n0.03 0.45\n20 40 2\n";
    return "BAYESSKEW\n" + dataFile +
           "\n1\n2\n33.33 33.33 33.33\n1.0\n0\n0\n0.035 0.25\n0.2 0.3\n0.4 0.35\n0.45 0.4\n1.0 0.45\n0.2 0.5\n"
           "20 40 2\n";
}

} // namespace

class TessalynRunTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    void loadAndChooseNormal(const char *params)
    {
        QVERIFY(copyFixture("site4.txt", work->path("site4.txt")));
        QVERIFY(copyFixture(params, work->path("normprevious.txt")));
        QVERIFY(window->loadFile(work->path("site4.txt")));
        window->MixNormalAction->trigger();
        QVERIFY(window->MixRunAction->isEnabled());
        QVERIFY(window->NORM);
    }

    QList<QAction *> afterRunEntries() const
    {
        MainWindow *w = window.get();
        return {w->plotLLChainAction, w->plotMAPChainAction, w->plotSampleAgeAction, w->plotHistKAction,
                w->plotDistributionAction1, w->plotComponentsAction1, w->plotClassificationAction1,
                w->plotPredictedAgesAction1, w->SummaryStats1, w->plotDistributionAction2, w->plotComponentsAction2,
                w->plotClassificationAction2, w->plotPredictedAgesAction2, w->SummaryStats2, w->kDialogAction};
    }

    // The grains the radial plot draws, opened afresh from the Plotting menu.
    QVector<QPointF> radialPoints()
    {
        window->plotRadialAction->trigger();
        QVector<QPointF> points;
        if (!window->plot1 || !window->plot1->d_plotRa || !window->plot1->d_plotRa->d_crv1)
            return points;
        const QwtSeriesData<QPointF> *grains = window->plot1->d_plotRa->d_crv1->data();
        for (size_t i = 0; i < grains->size(); ++i)
            points << grains->sample(i);
        return points;
    }

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        openWindow();
        window->show();
    }

    void cleanup() { closeWindow(); }

    void tinyRunShowsItsResult()
    {
        loadAndChooseNormal("normprevious_tiny.txt");
        window->StoreRunFileNORM = work->path("summary.txt");
        window->MixRunAction->trigger();

        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        QCOMPARE(ICANCEL, 0);
        QVERIFY(!pDialog);
        QVERIFY(window->menuBar()->isEnabled());
        const QString log = window->textEdit->toPlainText();
        QVERIFY2(!log.contains("Cleanup"), qPrintable(log));
        QVERIFY2(log.contains("Run completed"), qPrintable(log));
        QVERIFY(log.contains("Posterior probability of the number of components:"));
        QVERIFY(window->kmin >= 1);
        QVERIFY(window->kmax >= window->kmin);
        QVERIFY(QFile::exists(session("Tessalyn_Norm.txt")));
        QVERIFY(QFile::exists(session("TESSALYN_MAP")));
        // The sampler rewrote the parameter file with its acceptance rates.
        QVERIFY(readText(work->path("normprevious.txt")).startsWith("BAYESNORM\n"));
        // The data copy outlives the run's clean-up of the previous outputs.
        QVERIFY(QFile::exists(session(".tessalyndata.txt")));

        for (QAction *a : afterRunEntries())
            QVERIFY2(a->isEnabled(), qPrintable(a->statusTip()));
        QVERIFY(window->saveAsAction->isEnabled());
        QVERIFY(!window->plotAlphaChainAction->isEnabled());
        QVERIFY(!window->plotHistAlphaAction->isEnabled());
        QVERIFY(!window->plotDistributionAction3->isEnabled());
        QVERIFY(!window->MixMonitorAction->isEnabled());
        QVERIFY(window->MixRunAction->isEnabled());
        QVERIFY(window->StoreRunFileNORM.isEmpty());
        // The post-run view shows the rewritten parameters.
        QVERIFY(window->normDialogS);
        QVERIFY(window->normDialogS->isVisible());
    }

    // The radial plot of the loaded ages reads the data copy; a run's clean-up
    // of the previous outputs must leave it, so the plot is the same after.
    void radialPlotShowsTheSameAgesAfterARun()
    {
        loadAndChooseNormal("normprevious_tiny.txt");
        const QVector<QPointF> before = radialPoints();
        QVERIFY(!before.isEmpty());

        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        QCOMPARE(radialPoints(), before);
    }

    // The run takes its chain lengths from the parameter dialog, and a dialog
    // left with Cancel means no run at all.
    void runFollowsTheParameterDialog()
    {
        loadAndChooseNormal("normprevious_tiny.txt");
        QVERIFY(window->normDialog);
        QVERIFY(window->normDialog->isVisible());
        QCOMPARE(window->normDialog->SavedParamsFile, work->path("normprevious.txt"));

        window->normDialog->reject();
        QVERIFY(window->normDialog->ICANCEL);
        NormRunStatus = -1;
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, -1);
        QVERIFY(!QFile::exists(session("Tessalyn_Norm.txt")));

        // Choosing the mixture again reopens the dialog; its OK lets the run go.
        window->MixNormalAction->trigger();
        QVERIFY(window->normDialog->isVisible());
        window->normDialog->WriteParams();
        QVERIFY(window->normDialog->IOK);
        QVERIFY(!window->normDialog->ICANCEL);
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
    }

    void sampledErrorScaleEnablesItsPlots()
    {
        loadAndChooseNormal("normprevious_sampled.txt");
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        QVERIFY(window->plotAlphaChainAction->isEnabled());
        QVERIFY(window->plotHistAlphaAction->isEnabled());
    }

    void cancelFromTheProgressDialogReturns()
    {
        loadAndChooseNormal("normprevious_tiny.txt");
        window->kmin = 7;
        window->kmax = 9;
        const QString paramsBefore = readText(work->path("normprevious.txt"));
        int seen = -1;
        cancelWhenProgressShows(&seen);
        window->MixRunAction->trigger();

        QCOMPARE(NormRunStatus, int(NORM_RUN_CANCELLED));
        QCOMPARE(ICANCEL, 1);
        QCOMPARE(seen, 0);
        QVERIFY(!pDialog);
        QVERIFY(window->textEdit->toPlainText().contains("Run cancelled"));
        QCOMPARE(window->kmin, 7);
        QCOMPARE(window->kmax, 9);
        QCOMPARE(readText(work->path("normprevious.txt")), paramsBefore);
        for (QAction *a : afterRunEntries())
            QVERIFY(!a->isEnabled());
        QVERIFY(!window->MixMonitorAction->isEnabled());
        QVERIFY(window->menuBar()->isEnabled());
        // While the cancel stands, the launchers and the component choices do nothing.
        window->getK();
        QVERIFY(!window->kSelectDialog);
    }

    // The skew run's progress dialog is modeless, as the normal run's is, so
    // that quitting is heard during the run; Cancel ends the run.
    void skewRunCancelsFromItsProgressDialog()
    {
        QVERIFY(copyFixture("site4.txt", work->path("site4.txt")));
        writeText(work->path("skewprevious.txt"), kTinySkewParams);
        QVERIFY(window->loadFile(work->path("site4.txt")));
        window->MixSkewAction->trigger();
        QVERIFY(!window->NORM);
        bool modeless = false;
        QTimer::singleShot(0, [&modeless] { modeless = pDialog && pDialog->windowModality() == Qt::NonModal; });
        int seen = -1;
        cancelWhenProgressShows(&seen);
        window->MixRunAction->trigger();
        QVERIFY(modeless);
        QCOMPARE(ICANCEL, 1);
        QVERIFY(!pDialog);
    }

    // A completed skew run writes the fitted components as Corvane sample
    // files into the session's folder; they go beside the loaded data file,
    // named from its stem, with the rest of the run's set when it is saved.
    void completedSkewRunExportsComponentsBesideTheDataFile()
    {
        QDir(work->path()).mkdir("data");
        const QString data = work->path("data/site4.txt");
        QVERIFY(copyFixture("site4.txt", data));
        writeText(work->path("skewprevious.txt"), kTinySkewParams);
        // Files of an earlier export that this one does not make.
        const QStringList earlier = {work->path("data/site4MP_9.corvane"), work->path("data/site4_9_1.corvane")};
        for (const QString &path : earlier)
            writeText(path, "earlier export");
        QVERIFY(window->loadFile(data));
        window->MixSkewAction->trigger();
        window->MixRunAction->trigger();
        QCOMPARE(ICANCEL, 0);
        QVERIFY(window->textEdit->toPlainText().contains("Run completed"));
        QVERIFY(QFile::exists(session("SCorv.txt")) && QFile::exists(session("MP_1.corvane")));
        QVERIFY(!QFile::exists(work->path("data/site4SCorv.txt")));
        QVERIFY(!QFile::exists(work->path("data/site4MP_1.corvane")));

        // The earlier export's files are asked about and kept under
        // "_earlier" names: none stays under a name of the new set.
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::Yes);
        window->exitAction->trigger();
        const QString asked = answers.lastMessage("question");
        for (const QString &path : earlier) {
            const QString kept = QString(path).replace(".corvane", "_earlier.corvane");
            QVERIFY2(asked.contains(path + " (kept as " + kept + ")"), qPrintable(asked));
            QVERIFY(!QFile::exists(path));
            QCOMPARE(readText(kept), QString("earlier export"));
        }
        QCOMPARE(answers.count("information"), 0);

        const QString summary = readText(work->path("data/site4SCorv.txt"));
        QVERIFY2(summary.startsWith("Site 4 detrital apatite\nMax Post : k = "), qPrintable(summary));
        const QString first = readText(work->path("data/site4MP_1.corvane"));
        const QStringList lines = first.split('\n');
        QVERIFY(lines.size() > 14);
        QCOMPARE(lines[0], QString("Site 4 detrital apatite"));
        QCOMPARE(lines[3], QString("105"));
        // Every exported grain line holds counts of the loaded file.
        const int grains = lines[2].split(' ').at(2).toInt();
        QVERIFY(grains >= 1 && grains <= 8);
        const QStringList counted = {"30", "55", "25", "20", "60", "28", "70", "27"};
        for (int i = 0; i < grains; i++)
            QVERIFY2(counted.contains(lines[14 + i].split(' ').first()), qPrintable(lines[14 + i]));
    }

    // An export into a full folder is said in the window with the file's
    // name, and the earlier export beside the data file stays byte for byte.
    void exportIntoAFullFolderIsReportedAndKeepsTheEarlierFiles()
    {
        QDir(work->path()).mkdir("data");
        const QString data = work->path("data/site4.txt");
        QVERIFY(copyFixture("site4.txt", data));
        writeText(work->path("skewprevious.txt"), kTinySkewParams);
        writeText(work->path("data/site4MP_1.corvane"), "an earlier export\n");
        // The generator is seeded once per session, so the run's components
        // (and with them how many files fail) would follow the runs before
        // it; the box's shortening needs more than four failures.
        sgenrand(4357);
        QVERIFY(window->loadFile(data));
        window->MixSkewAction->trigger();
        ScriptedPrompts answers;
        answers.answerWarning();
        WriteFaults full;
        full.diskSpace = 0;
        full.pathPart = session().toStdString();
        SetWriteFaults(full);
        window->MixRunAction->trigger();
        ClearWriteFaults();
        QCOMPARE(readText(work->path("data/site4MP_1.corvane")), QString("an earlier export\n"));
        const QString warning = answers.lastMessage();
        QVERIFY2(warning.contains("Cannot write file " + session("MP_1.corvane")), qPrintable(warning));
        // The box stays small enough for any screen; the log, which scrolls,
        // names every file.
        QVERIFY2(warning.count('\n') <= 14, qPrintable(warning));
        QVERIFY2(warning.contains("more, all listed in the log"), qPrintable(warning));
        const QString log = window->textEdit->toPlainText();
        QVERIFY(log.contains("Some of the run's files were not written:"));
        QVERIFY2(log.contains("Cannot write file " + session("MP_1.corvane")), qPrintable(log));
        // No temporary file is left behind.
        QCOMPARE(QDir(session()).entryList({"*.corvane*"}, QDir::Files), QStringList());
        QCOMPARE(QDir(work->path("data")).entryList({"*.corvane*"}, QDir::Files), QStringList({"site4MP_1.corvane"}));
    }

    // A file of the size detrital samples have runs with its progress shown
    // and the window served while it runs, and every grain reaches the plots.
    void thousandGrainRunShowsProgressAndPlotsEveryGrain()
    {
        const QString data = work->path("many.txt");
        writeText(data, QString::fromStdString(many_grains_text(1000, 50)));
        QVERIFY(copyFixture("normprevious_tiny.txt", work->path("normprevious.txt")));
        QVERIFY(window->loadFile(data));
        window->MixNormalAction->trigger();
        QCOMPARE(radialPoints().size(), 1000);

        // A timer of the window's event loop: it fires only while the run
        // hands the loop its turn, and notes the progress shown then.
        QList<int> shown;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&shown] {
            if (pDialog && pDialog->isVisible())
                shown << pDialog->value();
        });
        watcher.start(0);
        window->MixRunAction->trigger();
        watcher.stop();

        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        QVERIFY2(std::any_of(shown.begin(), shown.end(), [](int v) { return v > 0 && v < 60; }),
                 qPrintable(QString("progress seen during the run: %1 values").arg(shown.size())));
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        window->plotPredictedAgesAction2->trigger();
        QVERIFY(window->plot1 && window->plot1->d_plotAg && window->plot1->d_plotAg->d_crv1);
        QCOMPARE(int(window->plot1->d_plotAg->d_crv1->dataSize()), 1000);
    }

    void refusedParameterFileIsReported()
    {
        loadAndChooseNormal("normprevious_tiny.txt");
        writeText(work->path("normprevious.txt"), "BAYESNORM\nsite4.txt\nnot-a-number\n");
        MessageBoxCatcher boxes;
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_REFUSED));
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts()[0].contains("normprevious.txt"), qPrintable(boxes.texts()[0]));
        QVERIFY(!window->plotHistKAction->isEnabled());
    }

    // Each data file's run is saved beside that file, whatever comes between
    // the run and the end of the session: another file's run or only its
    // load, and however the window closes.
    void eachDataFilesRunIsSavedBesideItsOwnFile_data()
    {
        QTest::addColumn<bool>("runSecond");
        QTest::addColumn<bool>("byFrame");
        QTest::newRow("second file run, File > Exit") << true << false;
        QTest::newRow("second file run, close button") << true << true;
        QTest::newRow("second file only loaded, File > Exit") << false << false;
    }
    void eachDataFilesRunIsSavedBesideItsOwnFile()
    {
        QFETCH(bool, runSecond);
        QFETCH(bool, byFrame);
        QVERIFY(QDir(work->path()).mkpath("da") && QDir(work->path()).mkpath("db"));
        const QString a = work->path("da/A.txt");
        const QString b = work->path("db/B.txt");
        QVERIFY(copyFixture("site4.txt", a) && copyFixture("site4.txt", b));
        QVERIFY(copyFixture("normprevious_tiny.txt", work->path("normprevious.txt")));
        writeText(work->path("skewprevious.txt"), kTinySkewParams);

        // What each run leaves in the session folder, byte for byte.
        const auto runOutputs = [this](const QStringList &names) {
            QMap<QString, QByteArray> outputs;
            for (const QString &name : names) {
                outputs[name] = readFileBytes(session(name));
                [&] { QVERIFY2(!outputs[name].isEmpty(), qPrintable(name)); }();
            }
            return outputs;
        };
        QVERIFY(window->loadFile(a));
        window->MixNormalAction->trigger();
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        const QMap<QString, QByteArray> runA = runOutputs(
            {"TESSALYN_LL", "TESSALYN_MAP", "SampledAges.txt", "Tessalyn_Norm.txt", "Tessalyn_Norm_props.txt"});
        QMap<QString, QByteArray> runB;
        QVERIFY(window->loadFile(b));
        if (runSecond) {
            window->MixSkewAction->trigger();
            window->MixRunAction->trigger();
            QCOMPARE(ICANCEL, 0);
            runB = runOutputs({"TESSALYN_LL", "TESSALYN_MAP", "SampledAges.txt", "Tessalyn_Skew.txt"});
        }
        if (byFrame)
            window->close();
        else
            window->exitAction->trigger();
        QVERIFY(!window->isVisible());

        for (auto it = runA.cbegin(); it != runA.cend(); ++it)
            QVERIFY2(readFileBytes(work->path("da/A" + it.key())) == it.value(), qPrintable(it.key()));
        for (auto it = runB.cbegin(); it != runB.cend(); ++it)
            QVERIFY2(readFileBytes(work->path("db/B" + it.key())) == it.value(), qPrintable(it.key()));
        // Nothing of the other file's run beside either.
        QStringList besideA = QDir(work->path("da")).entryList(QDir::Files);
        besideA.removeAll("A.txt");
        QVERIFY2(besideA.filter("Skew").isEmpty(), qPrintable(besideA.join(' ')));
        QStringList besideB = QDir(work->path("db")).entryList(QDir::Files);
        besideB.removeAll("B.txt");
        QVERIFY2(besideB.filter("Norm").isEmpty(), qPrintable(besideB.join(' ')));
        if (!runSecond)
            QVERIFY2(besideB.isEmpty(), qPrintable(besideB.join(' ')));
    }

    // A run whose outputs could not be saved is kept in its session's folder,
    // and the next start says which data file they are the results of.
    void nextStartNamesTheDataFileOfUnsavedResults()
    {
        QVERIFY(QDir(work->path()).mkpath("da"));
        const QString a = work->path("da/A.txt");
        QVERIFY(copyFixture("site4.txt", a));
        QVERIFY(copyFixture("normprevious_tiny.txt", work->path("normprevious.txt")));
        QVERIFY(window->loadFile(a));
        window->MixNormalAction->trigger();
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        const QString folder = session();
        {
            ScriptedPrompts answers;
            answers.answerWarning();
            WriteFaults full;
            full.diskSpace = 0;
            full.pathPart = work->path("da/").toStdString();
            SetWriteFaults(full);
            window->exitAction->trigger();
            ClearWriteFaults();
        }
        window.reset();
        window.reset(new MainWindow);
        const QString log = window->textEdit->toPlainText();
        QVERIFY2(log.contains("Results of the run on " + a + " that an earlier session did not save are kept in " +
                              folder + ": SampledAges.txt, TESSALYN_LL"),
                 qPrintable(log));
        QVERIFY(QFile::exists(folder + "TESSALYN_MAP"));
    }

    // A mixture's dialog opens with the settings its file last held, and with
    // the acceptance rates only for the data file whose run measured them:
    // opened for a newly read file it shows none, and its OK names that file.
    // A folder without the file opens the dialog silently every time.
    void parameterDialogShowsTheRatesOfItsOwnDataFileOnly_data()
    {
        QTest::addColumn<bool>("normal");
        QTest::newRow("normal") << true;
        QTest::newRow("skew-t") << false;
    }
    void parameterDialogShowsTheRatesOfItsOwnDataFileOnly()
    {
        QFETCH(bool, normal);
        const QString a = work->path("A.txt"), b = work->path("B.txt");
        QVERIFY(copyFixture("site4.txt", a) && copyFixture("site4.txt", b));
        const QString params = work->path(normal ? "normprevious.txt" : "skewprevious.txt");
        writeText(params, paramsMeasuredOn(normal, a));
        ScriptedPrompts prompts;  // no message expected
        // The rate and chain fields of the dialog as it opens, and its answer to Cancel.
        const auto open = [&]() -> QStringList {
            (normal ? window->MixNormalAction : window->MixSkewAction)->trigger();
            QDialog *dialog = normal ? static_cast<QDialog *>(window->normDialog) : window->skewDialog;
            const ParamDialogAnswer *answer = normal ? static_cast<ParamDialogAnswer *>(window->normDialog)
                                                     : static_cast<ParamDialogAnswer *>(window->skewDialog);
            const QStringList shown{dialog->findChild<QLineEdit *>("MuAccept")->text(),
                                    dialog->findChild<QLineEdit *>("Burnin")->text(), answer->CurrentFile};
            dialog->reject();
            return shown;
        };
        QVERIFY(window->loadFile(a));
        QCOMPARE(open(), (QStringList{"0.25", "20", a}));
        QCOMPARE(open(), (QStringList{"0.25", "20", a}));
        QVERIFY(window->loadFile(b));
        QCOMPARE(open(), (QStringList{"0.0", "20", b}));

        QVERIFY(QFile::remove(params));
        QCOMPARE(open(), (QStringList{"0.0", "20", b}));
        QCOMPARE(open(), (QStringList{"0.0", "20", b}));
        QVERIFY2(prompts.asked.isEmpty(), qPrintable(prompts.lastMessage()));
    }

    // Closing the window while the sampler runs inside it ends the run first,
    // once the user agrees.
    void closingDuringARunCancelsItAndThenCloses()
    {
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::Yes);
        loadAndChooseNormal("normprevious_tiny.txt");
        QTimer::singleShot(0, window.get(), [this] { window->close(); });
        window->MixRunAction->trigger();
        QCOMPARE(ICANCEL, 1);
        QVERIFY(!window->isVisible());
    }

    // Leaving the parameter dialog with Cancel starts no run: the last run's
    // results stay byte for byte and every plot of them stays offered. A run
    // that does start removes them, and its plots go until it completes.
    void cancelledParameterDialogKeepsTheLastRunsResults()
    {
        loadAndChooseNormal("normprevious_tiny.txt");
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        const QStringList outputs = {"TESSALYN_LL", "TESSALYN_MAP", "SampledAges.txt", "Tessalyn_Norm.txt"};
        QMap<QString, QByteArray> before;
        for (const QString &name : outputs) {
            before[name] = readFileBytes(session(name));
            QVERIFY2(!before[name].isEmpty(), qPrintable(name));
        }

        window->MixNormalAction->trigger();
        window->normDialog->reject();
        NormRunStatus = -1;
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, -1);
        for (const QString &name : outputs)
            QVERIFY2(readFileBytes(session(name)) == before[name], qPrintable(name));
        for (QAction *a : afterRunEntries())
            QVERIFY2(a->isEnabled(), qPrintable(a->statusTip()));

        window->MixNormalAction->trigger();
        window->normDialog->WriteParams();
        int seen = -1;
        cancelWhenProgressShows(&seen);
        ScriptedPrompts answers;
        answers.answerQuestion(QMessageBox::Discard); // the unsaved results may go
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_CANCELLED));
        for (QAction *a : afterRunEntries())
            QVERIFY2(!a->isEnabled(), qPrintable(a->statusTip()));
    }
};

QTEST_MAIN(TessalynRunTest)
#include "test_tessalyn_run.moc"
