// The bundled example sample with the example prior is a working inversion:
// the prior opened in the prior dialog as the examples' README says and
// written back by its OK, a run with the MCMC settings dialog's defaults
// proposes and accepts time moves and births, and its first run fits the
// sample. A prior that leaves the history no free point counts no time
// move, and the log says why.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

#include "run_test_support.h"
#include "scripted_prompts.h"
#include "thermalhistorypdialog.h"
#include "track_mcmc_moves.h"
#include "zovez_plotpred_summary.h"

#include <cmath>

namespace {

// The prior file chosen with "Open Existing Thermal history file" and OK.
void setPriorInTheDialog(MainWindow &w, ScriptedPrompts &prompts, const QString &prior)
{
    w.THPDialog();
    ThermalHistoryPDialog *dialog = w.MyThermalHistoryPDialog;
    QVERIFY(dialog);
    prompts.answerOpenFile(prior);
    QTest::mouseClick(dialog->findChild<QPushButton *>("OpenButton"), Qt::LeftButton);
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Moves counted after the burn-in, as the run report gives them.
struct MoveCounts
{
    int timeProposed, timeAccepted, birthsProposed, birthsAccepted;
};

MoveCounts movesOfTheLastRun()
{
    return {icount[MOVE_TIME], iaccept[MOVE_TIME], icount[MOVE_BIRTH], iaccept[MOVE_BIRTH]};
}

} // namespace

class CorvaneExamplesTest : public RunTestCase
{
    Q_OBJECT

    // A run of the example sample with the prior as the dialog wrote it, by
    // the real sampler with the settings dialog's default steps.
    static MoveCounts runTheExampleSample(MainWindow &w, ScriptedPrompts &prompts, const QString &prior,
                                          const ScratchSession &session)
    {
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setPriorInTheDialog(w, prompts, prior);
        w.runSampler = [](const SamplerArguments &a) {
            trackmcmc(a.FixTt, a.RERUN, a.BURN, a.M, a.ITHIN, a.sigtime, a.sigtemp, a.sigoffset, a.TSCALE,
                      a.OFFSCALE, a.FTscale, a.MHescale, a.VRscale, a.GaussianProposal, a.RejectComplex);
        };
        setChain(w, 500, 500, 1);
        w.RunAction->trigger();
        return movesOfTheLastRun();
    }

private slots:
    void theExamplePriorMakesAWorkingInversion()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        const MoveCounts moves = runTheExampleSample(w, prompts, examplePath("MTdata.txt"), session);
        QVERIFY2(moves.timeProposed > 20 && moves.timeAccepted > 5,
                 qPrintable(QString("time moves %1/%2").arg(moves.timeAccepted).arg(moves.timeProposed)));
        QVERIFY2(moves.birthsAccepted > 2,
                 qPrintable(QString("births %1/%2").arg(moves.birthsAccepted).arg(moves.birthsProposed)));
        QVERIFY(!w.textEdit->toPlainText().contains("No time move was counted"));
    }

    // The first run of the examples' README: the example sample under the
    // example prior, with the MCMC settings dialog's own defaults. Its best
    // model predicts the central age of the sample's two grains, 69.62 +-
    // 17.63 Ma, within that error (a prior capping histories at 40 Ma gave
    // 36.65 Ma).
    void theExampleRunFitsTheSamplesAge()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        writeRunInputs(session, {"apatite_ft_sample.txt"});
        setPriorInTheDialog(w, prompts, examplePath("MTdata.txt"));
        w.runSampler = [](const SamplerArguments &a) {
            trackmcmc(a.FixTt, a.RERUN, a.BURN, a.M, a.ITHIN, a.sigtime, a.sigtemp, a.sigoffset, a.TSCALE,
                      a.OFFSCALE, a.FTscale, a.MHescale, a.VRscale, a.GaussianProposal, a.RejectComplex);
        };
        w.setRunAction->setEnabled(true);
        w.setRunAction->trigger();
        QVERIFY(w.MyMCMCDialog);
        QCOMPARE(w.MyMCMCDialog->BurninlineEdit->text(), QString("10000"));
        QCOMPARE(w.MyMCMCDialog->PostBurninlineEdit->text(), QString("10000"));
        w.RunAction->trigger();
        predsum::ModelBlocks model;
        predsum::ReadError error;
        QVERIFY2(predsum::readModel(ScratchSession::workingFile("CorvaneSummary.txt"), predsum::Model::MaxLikelihood,
                                    &model, &error),
                 qPrintable(error.message()));
        QVERIFY(!model.samples.isEmpty() && !model.samples.first().parts.isEmpty());
        const predsum::GroupPart &sample = model.samples.first().parts.first();
        QCOMPARE(sample.observedAge(), 69.62);
        QVERIFY2(std::fabs(sample.predictedAge() - sample.observedAge()) <= sample.ageError(),
                 qPrintable(QString("Max Like %1 Ma, observed %2 +- %3 Ma")
                                .arg(sample.predictedAge())
                                .arg(sample.observedAge())
                                .arg(sample.ageError())));
        // The examples' README gives the run's numbers.
        QFile readme(QFileInfo(examplePath("MTdata.txt")).dir().filePath("README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString said = QString::fromUtf8(readme.readAll()).simplified();
        const QString predicted = QString::number(sample.predictedAge(), 'f', 2);
        QVERIFY2(said.contains("Max Like model that predicts " + predicted + " Ma for the sample's 69.62 "),
                 qPrintable(predicted));
    }

    // The general box 100-140 Ma lies before the sample's deposition, where
    // the data tell no free point apart, and the constraint box is a fixed
    // point: no time move is counted, and the log says why.
    void aHistoryWithoutAFreePointSaysWhyNoTimeMoveIsCounted()
    {
        MainWindow w;
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        const MoveCounts moves = runTheExampleSample(w, prompts, runDataPath("two_box_MTdata.txt"), session);
        QCOMPARE(moves.timeProposed, 0);
        const QString log = w.textEdit->toPlainText();
        QVERIFY2(log.contains(QString("No time move was counted after the burn-in (the post-run dialog shows Time "
                                      "0.000): the history held no free point to move. A constraint box is a fixed "
                                      "point, whose moves are not counted; free points come from births, and %1 of "
                                      "%2 births were accepted.")
                                  .arg(moves.birthsAccepted)
                                  .arg(moves.birthsProposed)),
                 qPrintable(log.right(1500)));
    }
};

QTEST_MAIN(CorvaneExamplesTest)
#include "test_corvane_examples.moc"
