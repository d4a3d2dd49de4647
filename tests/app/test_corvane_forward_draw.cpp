// "Draw forward thermal history": the drawing window opens, and the main
// window waits for its buttons. Run evaluates the drawn history once with
// the real sampler (one forward calculation, or synthetic data with the
// window's switch on) and shows the predictions; Stop, or closing the
// drawing window, ends the drawing mode and gives the run state back.
#include <QToolBar>
#include <QtTest>

#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"
#include "working_files.h"
#include "zovez_p.h"
#include "zovez_plottt_draw.h"

namespace {

// Acts on each results window once it is shown, from inside the main
// window's wait: the drawing window (code 0) and the prediction windows.
class WindowScript : public QObject
{
public:
    std::function<void(ZOVEZ_P *drawing)> onDrawing;
    std::function<void(ZOVEZ_P *predictions)> onPredictions;
    QList<int> predictionCodes;

    WindowScript() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *window = qobject_cast<ZOVEZ_P *>(object);
        if (event->type() != QEvent::Show || !window) return false;
        QPointer<ZOVEZ_P> guarded = window;
        if (window->PlotiD == 0 && onDrawing) {
            QMetaObject::invokeMethod(this, [this, guarded] { if (guarded) onDrawing(guarded); }, Qt::QueuedConnection);
        } else if (window->PlotiD != 0 && onPredictions) {
            predictionCodes << window->PlotiD;
            QMetaObject::invokeMethod(this, [this, guarded] { if (guarded) onPredictions(guarded); },
                                      Qt::QueuedConnection);
        }
        return false;
    }
};

void drawThreePoints(ZOVEZ_plotTtDraw *p, bool offsets)
{
    const double points[3][3] = {{120, 110, 20}, {60, 80, 20}, {20, 40, 20}};
    p->npoints = 3;
    p->OffsetDone = offsets;
    for (int k = 1; k <= 3; ++k) {
        p->timep[k] = points[k - 1][0];
        p->temperaturep[k] = points[k - 1][1];
        p->offset[k] = offsets ? points[k - 1][2] : 0.0;
    }
    p->timep[0] = p->timep[1];
    p->temperaturep[0] = p->temperaturep[1];
}

void press(ZOVEZ_P *window, const char *button)
{
    QVERIFY(QMetaObject::invokeMethod(window, button));
}

struct Evaluation
{
    SamplerArguments arguments;
    QByteArray history;        // the prior file the sampler read
    int forwardCalculation = 0;
    int generated = 0;         // GEN_SYNTHETIC after the run
};

} // namespace

class CorvaneForwardDrawTest : public RunTestCase
{
    Q_OBJECT

    // The real sampler, recording what each evaluation was given.
    static void recordEvaluations(MainWindow &w, QList<Evaluation> *evaluations, const QString &work)
    {
        w.runSampler = [evaluations, work](const SamplerArguments &a) {
            Evaluation e;
            e.arguments = a;
            e.history = ScratchSession::readFile(work + "/MTdata.txt");
            e.forwardCalculation = ForwardCalculation;
            trackmcmc(a.FixTt, a.RERUN, a.BURN, a.M, a.ITHIN, a.sigtime, a.sigtemp, a.sigoffset, a.TSCALE,
                      a.OFFSCALE, a.FTscale, a.MHescale, a.VRscale, a.GaussianProposal, a.RejectComplex);
            e.generated = GEN_SYNTHETIC;
            *evaluations << e;
        };
    }

    // One drawn history evaluated once, then Stop.
    static void drawAndEvaluateOnce(MainWindow &w)
    {
        QPointer<ZOVEZ_P> drawingWindow;
        WindowScript script;
        script.onDrawing = [&](ZOVEZ_P *drawing) {
            drawingWindow = drawing;
            drawThreePoints(drawing->drawingPlot(), false);
            press(drawing, "mystop");
        };
        script.onPredictions = [&](ZOVEZ_P *) {
            QVERIFY(drawingWindow);
            press(drawingWindow, "myquit");
        };
        w.SingleTtAction->setEnabled(true);
        w.SingleTtAction->trigger();
        QCOMPARE(script.predictionCodes.size(), 1);
    }

private slots:
    // The run set up before a drawing is the next Run after it: the MCMC
    // settings, the prior (or its absence), the post-run dialog and the Run
    // action are as they were, and the next Run is that inversion.
    void theRunSetUpBeforeADrawingComesBack_data()
    {
        QTest::addColumn<bool>("withPrior");
        QTest::addColumn<bool>("inversionFirst");
        QTest::newRow("settings and prior set") << true << false;
        QTest::newRow("after an inversion, its post-run dialog up") << true << true;
        QTest::newRow("no prior set") << false << false;
    }

    void theRunSetUpBeforeADrawingComesBack()
    {
        QFETCH(bool, withPrior);
        QFETCH(bool, inversionFirst);
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        if (!withPrior) QVERIFY(QFile::remove(ScratchSession::workingFile("MTdata.txt")));
        const QByteArray prior = ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt"));
        QList<Evaluation> evaluations;
        recordEvaluations(w, &evaluations, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        setChain(w, 20, 30, 2);
        if (inversionFirst) w.RunAction->trigger();
        QPointer<MCMCDialogPost> postRun = w.MyMCMCDialogPost;
        QCOMPARE(postRun != nullptr, inversionFirst);

        drawAndEvaluateOnce(w);

        QVERIFY(w.MyMCMCDialog);
        QCOMPARE(w.MyMCMCDialog->BurninlineEdit->text(), QString("20"));
        QCOMPARE(w.MyMCMCDialog->PostBurninlineEdit->text(), QString("30"));
        QCOMPARE(w.MyMCMCDialog->ThinninglineEdit->text(), QString("2"));
        QCOMPARE(QFile::exists(ScratchSession::workingFile("MTdata.txt")), withPrior);
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")), prior);
        QVERIFY(w.RunAction->isEnabled());
        QCOMPARE(w.MyMCMCDialogPost, postRun.data());
        if (postRun) QVERIFY(postRun->isVisible());
        if (!withPrior) return;

        evaluations.clear();
        // The inversion run before the drawing saved its outputs: replaced once the user agrees.
        if (inversionFirst) prompts.answerQuestion(QMessageBox::Yes);
        w.RunAction->trigger();
        QCOMPARE(evaluations.size(), 1);
        QCOMPARE(evaluations[0].arguments.BURN, 20);
        QCOMPARE(evaluations[0].arguments.M, 30);
        QCOMPARE(evaluations[0].history, prior);
        QCOMPARE(prompts.count("warning"), 0);
        QVERIFY(w.plotLLChainAction->isEnabled());
        QCOMPARE(prompts.last("dialog")->text,
                 "The run output is saved to the file :\n" + session.workPath("data/Corvane.txt"));
        // One post-run dialog, the new run's: the last run's does not stay
        // stacked under it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int shown = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<MCMCDialogPost *>(top) && top->isVisible()) ++shown;
        QCOMPARE(shown, 1);
        QVERIFY(!postRun || postRun == w.MyMCMCDialogPost || postRun->isHidden());
    }

    // An output directory chosen for the data set holds the next inversion
    // after a drawing too.
    void aChosenOutputDirectoryOutlivesADrawing()
    {
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        QList<Evaluation> evaluations;
        recordEvaluations(w, &evaluations, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        const QString out = session.workPath("out");
        QVERIFY(QDir().mkpath(out));
        prompts.answerDirectory(out);
        w.BrowseAction->trigger();
        setChain(w, 20, 30, 2);
        w.RunAction->trigger();
        QVERIFY(QFile::exists(out + "/Corvane.txt"));

        drawAndEvaluateOnce(w);
        QVERIFY(QFile::exists(out + "/Corvane_forward.txt"));
        QVERIFY(QFile::remove(out + "/Corvane.txt"));
        prompts.answerQuestion(QMessageBox::Yes); // the rest of the first inversion's set, replaced once agreed
        w.RunAction->trigger();

        QVERIFY(QFile::exists(out + "/Corvane.txt"));
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.txt")));
        QCOMPARE(prompts.last("dialog")->text, "The run output is saved to the file :\n" + out + "/Corvane.txt");
    }

    // Exit after an inversion and a drawing whose evaluation was saved:
    // the evaluation's results stay under their own name, and the
    // inversion's saved outputs are not replaced by them.
    void exitKeepsTheInversionsOutputsAfterADrawing()
    {
        const QString out = session.workPath("out");
        QVERIFY(QDir().mkpath(out));
        QByteArray inversion;
        QByteArray evaluation;
        {
            MainWindow w;
            writeRunInputs(session, {"apatite_ft_sample.txt"});
            QList<Evaluation> evaluations;
            recordEvaluations(w, &evaluations, ScratchSession::workingFile());
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.answerDirectory(out);
            w.BrowseAction->trigger();
            setChain(w, 20, 30, 2);
            w.RunAction->trigger();
            inversion = ScratchSession::readFile(out + "/Corvane.txt");
            QVERIFY(inversion.contains("CHAIN"));
            drawAndEvaluateOnce(w);
            evaluation = ScratchSession::readFile(out + "/Corvane_forward.txt");
            QVERIFY(!evaluation.isEmpty());
        }
        QCOMPARE(ScratchSession::readFile(out + "/Corvane.txt"), inversion);
        QCOMPARE(ScratchSession::readFile(out + "/Corvane_forward.txt"), evaluation);
    }

    // A drawn history's saved evaluation opened for plotting leaves that
    // history where the prior is kept: the prior dialog says so, not that a
    // prior cannot be read.
    void thePriorDialogAfterAReplottedDrawingSaysItHeldADrawing()
    {
        MainWindow w; // with the real sampler
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        drawAndEvaluateOnce(w);
        const QString evaluation = session.workPath("data/Corvane_forward.txt");
        QVERIFY(QFile::exists(evaluation));
        prompts.answerOpenFile(evaluation);
        w.replotfileAction->trigger();
        QVERIFY(w.ReplotFile);
        const int before = prompts.count("information");
        w.THPDialog();
        QCOMPARE(prompts.count("information"), before + 1);
        const QString told = prompts.last("information")->text;
        QVERIFY2(told.contains("drawn thermal history") && !told.contains("cannot be read"), qPrintable(told));
    }

    // While the drawing window waits, before or after an evaluation, no
    // inversion is offered: Set MCMC parameters and Run say why in the log
    // and nothing runs. After Stop the run set up before the drawing comes
    // back, and its Run is an inversion saved under the run's own name.
    void noInversionRunsWhileTheDrawingWaits_data()
    {
        QTest::addColumn<bool>("afterAnEvaluation");
        QTest::newRow("before any evaluation") << false;
        QTest::newRow("after an evaluation") << true;
    }

    void noInversionRunsWhileTheDrawingWaits()
    {
        QFETCH(bool, afterAnEvaluation);
        MainWindow w;
        w.show();
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        QList<Evaluation> evaluations;
        recordEvaluations(w, &evaluations, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        setChain(w, 20, 30, 2);
        // What the user tries in the main window while the drawing waits.
        auto tryAnInversion = [&w] {
            const QPointer<MCMCDialog> earlier = w.MyMCMCDialog;
            w.setRunAction->trigger();
            if (w.MyMCMCDialog != earlier) {
                w.MyMCMCDialog->BurninlineEdit->setText("40");
                w.MyMCMCDialog->PostBurninlineEdit->setText("40");
                w.MyMCMCDialog->ThinninglineEdit->setText("2");
            }
            QVERIFY(!w.RunAction->isEnabled());
            // The user clicks into the main window, in front of the drawing.
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        };
        QPointer<ZOVEZ_P> drawingWindow;
        WindowScript script;
        script.onDrawing = [&](ZOVEZ_P *drawing) {
            drawingWindow = drawing;
            if (afterAnEvaluation) {
                drawThreePoints(drawing->drawingPlot(), false);
                press(drawing, "mystop");
                return;
            }
            tryAnInversion();
            press(drawing, "myquit");
        };
        script.onPredictions = [&](ZOVEZ_P *) {
            tryAnInversion();
            press(drawingWindow, "myquit");
        };
        w.SingleTtAction->setEnabled(true);
        w.SingleTtAction->trigger();

        QCOMPARE(evaluations.size(), afterAnEvaluation ? 1 : 0);
        for (const Evaluation &e : evaluations) QCOMPARE(e.arguments.M, 1);
        const QString log = w.textEdit->toPlainText();
        QVERIFY2(log.contains("The drawing window is open: its Run evaluates the drawn history."),
                 qPrintable(log.right(1000)));
        QVERIFY(!QFile::exists(session.workPath("data/Corvane.txt")));

        QVERIFY(w.RunAction->isEnabled());
        w.RunAction->trigger();
        QCOMPARE(evaluations.size(), afterAnEvaluation ? 2 : 1);
        QCOMPARE(evaluations.last().arguments.BURN, 20);
        QCOMPARE(evaluations.last().arguments.M, 30);
        QVERIFY(ScratchSession::readFile(session.workPath("data/Corvane.txt")).contains("CHAIN"));
        QCOMPARE(prompts.last("dialog")->text,
                 "The run output is saved to the file :\n" + session.workPath("data/Corvane.txt"));
    }

    // Stop, or closing the drawing window, before any Run: nothing runs and
    // the menus are as they were.
    void anEndBeforeTheFirstRunRunsNothing_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("Stop") << false;
        QTest::newRow("window closed") << true;
    }

    void anEndBeforeTheFirstRunRunsNothing()
    {
        QFETCH(bool, close);
        MainWindow w;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        const QByteArray prior = ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt"));
        QList<Evaluation> evaluations;
        recordEvaluations(w, &evaluations, ScratchSession::workingFile());
        WindowScript script;
        script.onDrawing = [close](ZOVEZ_P *drawing) {
            QVERIFY(QFile::exists(MyDir + "/Axis1.txt"));
            if (close)
                drawing->close();
            else
                press(drawing, "myquit");
        };
        w.SingleTtAction->setEnabled(true);
        w.SingleTtAction->trigger();

        QVERIFY(evaluations.isEmpty());
        QVERIFY(!w.plot1a);
        QCOMPARE(ForwardRun, 0);
        QCOMPARE(w.MyplotDraw, 0);
        QVERIFY(!QFile::exists(ScratchSession::workingFile("Axis1.txt")));
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")), prior);
        QVERIFY(w.ThermalHistPAction->isEnabled());
        QVERIFY(w.SingleTtAction->isEnabled());
    }

    // Each Run evaluates the history as drawn, completed to the present;
    // the predictions are shown and their ages written to the log.
    void aDrawnHistoryRunsForward_data()
    {
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<int>("thinning");
        QTest::addColumn<int>("generated");
        QTest::addColumn<int>("predictionCode");
        const QByteArray reference("4\n120 110\n60 80\n20 40\n0 40\n");
        const QByteArray withOffsets("4\n120 110 20\n60 80 20\n20 40 20\n0 40 20\n");
        QTest::newRow("one sample") << QStringList{"apatite_ft_sample.txt"} << false << 1 << reference << 0 << 1
                                    << 4;
        QTest::newRow("one sample, Run twice")
            << QStringList{"apatite_ft_sample.txt"} << false << 2 << reference << 0 << 1 << 4;
        QTest::newRow("synthetic data") << QStringList{"apatite_ft_sample.txt"} << true << 1 << reference << -1 << 2
                                        << 4;
        QTest::newRow("profile of two") << QStringList{runDataPath("apatite_top.txt"), "apatite_ft_sample.txt"}
                                        << false << 1 << withOffsets << 0 << 1 << 3;
    }

    void aDrawnHistoryRunsForward()
    {
        QFETCH(QStringList, samples);
        QFETCH(bool, synthetic);
        QFETCH(int, runs);
        QFETCH(QByteArray, history);
        QFETCH(int, thinning);
        QFETCH(int, generated);
        QFETCH(int, predictionCode);
        MainWindow w;
        writeRunInputs(session, samples);
        const QByteArray prior = ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt"));
        // The outputs of an inversion of the same run name, saved earlier.
        const QHash<QString, QByteArray> inversion = {{"data/Corvane.txt", "an inversion's summary\n"},
                                                      {"data/Corvane_tto_fix.txt", "its chain\n"},
                                                      {"data/Corvane.run", "its run file\n"}};
        for (auto it = inversion.cbegin(); it != inversion.cend(); ++it)
            QVERIFY(ScratchSession::writeFile(session.workPath(it.key()), it.value()));
        QList<Evaluation> evaluations;
        recordEvaluations(w, &evaluations, ScratchSession::workingFile());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        // A next Run asks before it replaces the unsaved results of the last.
        for (int i = 1; i < runs; ++i) prompts.answerQuestion(QMessageBox::Discard);
        QPointer<ZOVEZ_P> drawingWindow;
        WindowScript script;
        script.onDrawing = [&](ZOVEZ_P *drawing) {
            drawingWindow = drawing;
            QCOMPARE(drawing->mySingle, samples.size());
            // The whole tool bar shows: Stop does not hide behind its overflow.
            QVERIFY(drawing->width() >= drawing->toolBar->sizeHint().width());
            drawing->Gensyn = synthetic;
            drawThreePoints(drawing->drawingPlot(), samples.size() > 1);
            press(drawing, "mystop");
        };
        QStringList predictionTitles;
        script.onPredictions = [&](ZOVEZ_P *predictions) {
            QVERIFY(drawingWindow);
            QCOMPARE(drawingWindow->drawingPlot()->isave, 0);
            predictionTitles << predictions->windowTitle();
            press(drawingWindow, evaluations.size() < runs ? "mystop" : "myquit");
        };
        w.SingleTtAction->setEnabled(true);
        w.SingleTtAction->trigger();

        QCOMPARE(evaluations.size(), runs);
        for (int i = 0; i < runs; ++i) {
            const Evaluation &e = evaluations.at(i);
            QCOMPARE(e.arguments.BURN, 0);
            QCOMPARE(e.arguments.M, 1);
            QCOMPARE(e.arguments.ITHIN, thinning);
            QCOMPARE(e.history, history);
            QCOMPARE(e.forwardCalculation, i == 0 ? 1 : 0);
            QCOMPARE(e.generated, generated);
        }
        QCOMPARE(script.predictionCodes.value(0), predictionCode);
        // The predictions' window says what it shows, not a menu path that led elsewhere.
        QCOMPARE(predictionTitles.size(), runs);
        for (const QString &title : predictionTitles)
            QVERIFY2(title.startsWith("Predictions of the drawn thermal history - Corvane"), qPrintable(title));
        const QString log = w.textEdit->toPlainText();
        QVERIFY2(log.contains("Predictions of the drawn thermal history"), qPrintable(log.right(2000)));
        QVERIFY2(log.contains(QRegularExpression("apatite_ft_sample.txt: predicted fission-track age [0-9.]+ Ma")),
                 qPrintable(log.right(2000)));
        // No chain ran: there is nothing for a sampling monitor to show, nor to doubt.
        QVERIFY2(!log.contains("monitor"), qPrintable(log.right(2000)));
        // Stop: the drawing mode is over and the next Run is an ordinary one.
        QVERIFY(!w.plot1a);
        QVERIFY(!drawingWindow);
        QCOMPARE(ForwardRun, 0);
        QCOMPARE(w.MyplotDraw, 0);
        QCOMPARE(w.MyplotDrawRun, 1);
        QVERIFY(!w.ALREADYRUN);
        // The drawn history stood in for the prior only while the drawing lasted.
        QCOMPARE(ScratchSession::readFile(ScratchSession::workingFile("MTdata.txt")), prior);
        QVERIFY(w.RunAction->isEnabled());
        QVERIFY(w.ThermalHistPAction->isEnabled());
        QCOMPARE(w.nplots > 0 ? w.plot1[w.nplots - 1] : nullptr, nullptr);
        // The evaluation saves under a name of its own: the inversion's
        // outputs stay, and nothing had to be asked about them.
        for (auto it = inversion.cbegin(); it != inversion.cend(); ++it)
            QCOMPARE(ScratchSession::readFile(session.workPath(it.key())), it.value());
        QCOMPARE(prompts.count("question"), runs - 1);
        if (runs > 1)
            QVERIFY(prompts.lastMessage("question").startsWith("Corvane|The last run's results were not saved"));
        QVERIFY(QFile::exists(session.workPath("data/Corvane_forward.txt")));
    }

    // Run r's results are unsaved (the user kept the earlier r.txt) when an
    // earlier run, alpha, is reopened without its summary beside its run
    // file, and a drawn history is evaluated: the evaluation asks first, and
    // Save saves r's results as r's, not under the reopened run's name that
    // the drawing took (alpha1).
    void theLastRunsResultsKeepTheirNameWhenSavedForADrawing()
    {
        const QString out = session.workPath("data/");
        QDir().mkpath(out);
        QVERIFY(ScratchSession::writeFile(out + "r.txt", "the user's own r.txt\n"));
        MainWindow w;
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setChain(w, 100, 300, 3);
        w.runSampler = fixtureSampler(session, "run_one");
        w.runData.hasRunNameDialog = true;
        w.runData.runName = "alpha";
        w.RunAction->trigger();
        QVERIFY(QFile::exists(out + "alpha.run"));
        QVERIFY(QFile::rename(out + "alpha.txt", session.workPath("alpha_summary_kept_apart.txt")));
        prompts.answerQuestion(QMessageBox::No); // r.txt is the user's: kept, and r's results unsaved
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        w.runData.runName = "r";
        w.runSampler = [](const SamplerArguments &a) {
            fixtureSampler(ScratchSession(), "run_one")(a);
            QFile summary(ScratchSession::workingFile("CorvaneSummary.txt"));
            QVERIFY(summary.open(QIODevice::Append));
            summary.write("run r\n");
        };
        w.RunAction->trigger();
        const QByteArray runR = ScratchSession::readFile(MyDir + "/CorvaneSummary.txt");
        QVERIFY(runR.endsWith("run r\n"));

        prompts.answerOpenFile(out + "alpha.run").answerDialog({"Start from last model in previous run", "OK"});
        w.openPrevRunAction->trigger();
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->MyRunNameDialog);
        // The user takes the run name proposed for the rerun.
        RunNameDialog *runName = w.MyMopenfilesDialog->MyRunNameDialog;
        if (runName->isVisible()) runName->buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(runName->RunName, QString("alpha1"));
        QVERIFY(notedUnsavedResults(MyDir).contains("CorvaneSummary.txt"));

        QList<Evaluation> evaluations;
        recordEvaluations(w, &evaluations, ScratchSession::workingFile());
        prompts.answerQuestion(QMessageBox::Save).answerQuestion(QMessageBox::Yes);
        drawAndEvaluateOnce(w);
        QCOMPARE(evaluations.size(), 1);
        const QStringList saved = QDir(out).entryList({"alpha1.*", "alpha1_*", "r.*", "r_*"}, QDir::Files, QDir::Name);
        QVERIFY2(!saved.contains("alpha1.txt") && !saved.contains("alpha1.run"), qPrintable(saved.join(' ')));
        QCOMPARE(ScratchSession::readFile(out + "r.txt"), runR);
        QVERIFY2(saved.contains("r.run") && saved.contains("r_tto_fix.txt"), qPrintable(saved.join(' ')));
    }
};

QTEST_MAIN(CorvaneForwardDrawTest)
#include "test_corvane_forward_draw.moc"
