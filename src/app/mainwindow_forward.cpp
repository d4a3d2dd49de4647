// "Draw forward thermal history": the user draws one thermal history in the
// drawing window, and each press of its Run button evaluates that history
// once against the open samples (a forward calculation: burn-in 0, one
// post-burn-in iteration, thinning 0, or -3 with synthetic data) and shows
// the predictions; Stop, or closing the drawing window, ends the drawing
// mode. The slot waits on the drawing plot's outcome code while the windows
// stay usable.
#include "mainwindow.h"
#include "polling.h"
#include "checked_save_file.h"
#include "text_file_bytes.h"
#include "window_placement.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <qwt_scale_div.h>

#include <cmath>

#include "hediff_models.h" // ForwardCalculation
#include "mcmcdialog.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "osl_draws_file.h"
#include "run_data.h"
#include "run_name_dialog.h"
#include "run_outputs.h"
#include "run_state.h"
#include "shell_globals.h"
#include "track.h"
#include "track_mcmc_fix.h"
#include "zovez_p.h"
#include "zovez_plotpred_summary.h"
#include "zovez_plottt_draw.h"

namespace {

ZOVEZ_plotTtDraw *drawingOf(const QPointer<ZOVEZ_P> &window)
{
    return window ? window->drawingPlot() : nullptr;
}

// The user has answered: Run (1), Stop (2), or the window is gone or hidden.
bool drawingAnswered(const QPointer<ZOVEZ_P> &window)
{
    ZOVEZ_plotTtDraw *drawing = drawingOf(window);
    if (!drawing) return true;
    if (!window->isVisible()) drawing->isave = 10;
    return drawing->isave != 0;
}

QString ageText(double value)
{
    return QString::number(value, 'g', 4);
}

// Cut after its second decimal, as the prediction panel shows it.
QString likelihoodText(double value)
{
    const QString text = QString::number(value, 'f', 6);
    return text.left(text.indexOf('.') + 3);
}

} // namespace

// What the drawing mode changes and gives back when it ends: the next Run
// after it is the run the user had set up before it.
struct MainWindow::DrawingModeState
{
    int gradient = 0;
    bool runActionEnabled = false;
    bool outputSave = false;
    QString outFileName; // the inversion's output name; the drawing saves under its own
    // The prior file that the drawn history stands in for; `priorProblem`
    // says why an existing one could not be read.
    bool hadPrior = false;
    QByteArray prior;
    QString priorProblem;
    // The MCMC settings typed before (none when the dialog did not exist),
    // and the post-run dialog, whose settings a Run takes once saved.
    QStringList mcmcTexts;
    QPointer<MCMCDialogPost> postRunDialog;
    bool postRunDialogShown = false;
};

namespace {

// The MCMC settings fields that an evaluation fills with its one-step setting.
QList<QLineEdit *> evaluationFields(const MCMCDialog &d)
{
    return {d.BurninlineEdit,      d.PostBurninlineEdit, d.ThinninglineEdit, d.TempsigmalineEdit,
            d.TimesigmalineEdit,   d.OffsetsigmalineEdit, d.TSCALElineEdit,  d.OFFSCALElineEdit,
            d.FTsigmalineEdit,     d.HesigmalineEdit,    d.VRsigmalineEdit};
}

} // namespace

void MainWindow::keepRunSetUp(DrawingModeState &state)
{
    state.gradient = Gradient;
    state.runActionEnabled = RunAction->isEnabled();
    state.outputSave = OUTPUTSAVE;
    state.outFileName = OutFileName;
    const QString prior = MyDir + QStringLiteral("/MTdata.txt");
    state.hadPrior = QFileInfo::exists(prior);
    if (state.hadPrior && !readTextFile(prior, &state.prior, &state.priorProblem) && state.priorProblem.isEmpty())
        state.priorProblem = tr("Unknown error");
    if (MyMCMCDialog)
        for (const QLineEdit *field : evaluationFields(*MyMCMCDialog)) state.mcmcTexts << field->text();
}

// The settings, the post-run dialog and the prior of the run set up before
// the drawing come back; false (said in the log) when the prior could not.
bool MainWindow::restoreRunSetUp(const DrawingModeState &state)
{
    if (state.mcmcTexts.isEmpty()) {
        delete MyMCMCDialog;
        MyMCMCDialog = nullptr;
    } else if (MyMCMCDialog) {
        const QList<QLineEdit *> fields = evaluationFields(*MyMCMCDialog);
        for (int i = 0; i < fields.size() && i < state.mcmcTexts.size(); ++i) fields[i]->setText(state.mcmcTexts[i]);
    }
    if (state.postRunDialog && !MyMCMCDialogPost) {
        MyMCMCDialogPost = state.postRunDialog;
        if (state.postRunDialogShown) MyMCMCDialogPost->show();
    }
    const QString prior = MyDir + QStringLiteral("/MTdata.txt");
    QString problem = state.priorProblem;
    if (!state.hadPrior) {
        if (!QFile::remove(prior) && QFileInfo::exists(prior)) problem = tr("it cannot be removed");
    } else if (problem.isEmpty()) {
        writeFileReplacing(prior, state.prior, &problem);
    }
    if (problem.isEmpty()) return true;
    logLine(Qt::red, tr("The prior file %1 that the drawn history stood in for could not be put back (%2): set "
                        "the prior again with Thermal History Constraints > Inverse model prior before the next "
                        "run.")
                         .arg(prior, problem));
    return false;
}

void MainWindow::plotMyTt()
{
    if (ICANCEL) return;
    DrawingModeState state;
    keepRunSetUp(state);
    ForwardRun = 1;
    ForwardCalculation = 1;
    drawingOpen = true;
    ThermalHistPAction->setEnabled(false);
    RunAction->setEnabled(false);
    // One drawing at a time: a second one would take the window this one waits on.
    SingleTtAction->setEnabled(false);

    const int samples = drawingSampleCount();
    if (nplots > 1) dismantleScrollArea();
    delete plot1a;
    plot1a = new ZOVEZ_P(this, MyRunName, 0, samples, 1);
    QPointer<ZOVEZ_P> window = plot1a;
    // Wide enough for the whole tool bar: Stop must not hide behind its overflow.
    window->resize(std::max(700, window->toolBar->sizeHint().width()), 500);
    // A profile's drawing window is at least 850 pixels wide, and never
    // narrower than its tool bar: a window cut to fit the screen keeps it whole.
    if (samples > 1) window->setMinimumWidth(std::max(850, window->minimumWidth()));
    if (!AUTOPLOT) {
        placement::showWithinScreen(window, frameGeometry().topLeft());
        showInFront(window);
    }
    // A history left from an earlier drawing is shown, and runs when the user says so.
    window->drawingPlot()->isave = 0;
    window->drawingPlot()->zmax = ElevationDiff;
    for (int i = 0; i < samples && i < MAXSETS; ++i) qDebug() << "sample" << i << "elevation" << Depth[i];

    if (!waitForDrawnHistory(window)) {
        drawingOpen = false;
        if (!QUIT_SENT) endDrawingMode(state, false, false);
        return;
    }
    // Run stays greyed while the drawing waits: the drawing window's Run
    // evaluates the drawn history, and an inversion waits for Stop.
    MyplotDraw = 1;
    // The evaluations take the one-step setting of the settings dialog; a
    // post-run dialog's saved settings wait until the drawing ends.
    state.postRunDialog = MyMCMCDialogPost;
    if (MyMCMCDialogPost) {
        state.postRunDialogShown = MyMCMCDialogPost->isVisible();
        MyMCMCDialogPost->hide();
        MyMCMCDialogPost = nullptr;
    }
    bool shown = evaluateDrawnHistory(window);
    while (waitForDrawnHistory(window)) shown = evaluateDrawnHistory(window) || shown;
    if (QUIT_SENT) {
        drawingOpen = false;
        OutFileName = '/' + forwardOutputName();
        fileSaveAs();
        OUTPUTSAVE = false;
        Gradient = state.gradient;
        return;
    }
    endDrawingMode(state, true, shown);
}

// The outputs of a drawn history's evaluation never take the place of an
// inversion's outputs of the same run name.
QString MainWindow::forwardOutputName() const
{
    return (MyRunName.isEmpty() ? QStringLiteral("Corvane") : MyRunName) + forwardRunSuffix();
}

// The samples of the drawing: those of the opened data set, else those of
// the run's file list, at least one.
int MainWindow::drawingSampleCount()
{
    if (MopenfilesDialog *input = usableInput()) {
        if (input->MyRunNameDialog) {
            MyRunName = input->MyRunNameDialog->RunName;
            OutFileName.clear();
        } else {
            MyRunName = QStringLiteral("Corvane");
        }
        return std::max(1, input->Nfiles);
    }
    MyRunName = QStringLiteral("Corvane");
    QStringList paths;
    QString problem;
    readRunFileList(MyDir, &paths, &problem);
    return std::max(1, int(paths.size()));
}

// True when the user pressed Run; false for Stop, a closed drawing window
// or the program closing.
bool MainWindow::waitForDrawnHistory(ZOVEZ_P *window)
{
    QPointer<ZOVEZ_P> guarded = window;
    pollUntil([&guarded] { return drawingAnswered(guarded); }, QUIT_SENT);
    ZOVEZ_plotTtDraw *drawing = drawingOf(guarded);
    return !QUIT_SENT && drawing && drawing->isave == 1;
}

// One evaluation of the history in "MTdata1.txt"; true when its
// predictions were shown.
bool MainWindow::evaluateDrawnHistory(ZOVEZ_P *window)
{
    QPointer<ZOVEZ_P> guarded = window;
    QString problem;
    if (!copyReplacing(MyDir + QStringLiteral("/MTdata1.txt"), MyDir + QStringLiteral("/MTdata.txt"), false,
                       &problem)) {
        logLine(Qt::red, problem);
        if (ZOVEZ_plotTtDraw *drawing = drawingOf(guarded)) drawing->isave = 0;
        return false;
    }
    const int runsBefore = completedRuns;
    runDrawnHistory(window);
    if (!guarded) return false;
    const bool ran = completedRuns > runsBefore;
    ForwardCalculation = 0;
    MyplotDraw = -1;
    MyplotDrawRun = 1;
    NFILES = Ndata = runData.count();
    ZOVEZ_plotTtDraw *drawing = guarded->drawingPlot();
    drawing->isave = 0;
    // The next drawing window opens with this one's ends.
    const QwtScaleDiv &temperatures = drawing->axisScaleDiv(QwtPlot::yLeft);
    const QwtScaleDiv &times = drawing->axisScaleDiv(QwtPlot::xBottom);
    TempMaxForward = float(PlotTscale > 0 ? temperatures.lowerBound() : temperatures.upperBound());
    TimeMaxForward = float(Plottimescale > 0 ? times.lowerBound() : times.upperBound());
    QFile::copy(MyDir + QStringLiteral("/Axis.txt"), MyDir + QStringLiteral("/Axis1.txt"));
    // A run that did not start has said why; there is nothing to show.
    if (!ran) return false;
    logForwardPredictions();
    showForwardResults();
    return true;
}

// The Run action with a one-step setting: the sampler evaluates the
// history that stands in the prior file's place.
void MainWindow::runDrawnHistory(ZOVEZ_P *window)
{
    ForwardRun = 1;
    if (!MyMCMCDialog) MyMCMCDialog = new MCMCDialog(this, 1, TimeMaxTt, CRASH, ForwardPath);
    MyMCMCDialog->BurninlineEdit->setText(QStringLiteral("0"));
    MyMCMCDialog->PostBurninlineEdit->setText(QStringLiteral("1"));
    MyMCMCDialog->ThinninglineEdit->setText(window->Gensyn ? QStringLiteral("-3") : QStringLiteral("0"));
    for (QLineEdit *field :
         {MyMCMCDialog->TempsigmalineEdit, MyMCMCDialog->TimesigmalineEdit, MyMCMCDialog->OffsetsigmalineEdit,
          MyMCMCDialog->TSCALElineEdit, MyMCMCDialog->OFFSCALElineEdit, MyMCMCDialog->FTsigmalineEdit,
          MyMCMCDialog->HesigmalineEdit, MyMCMCDialog->VRsigmalineEdit})
        field->setText(QStringLiteral("1.0"));
    QFile::remove(MyDir + QStringLiteral("/Axis1.txt"));
    const int gradient = Gradient;
    Gradient = 0;
    MCMCRun();
    Gradient = gradient;
}

void MainWindow::showForwardResults()
{
    if (runData.count() == 1)
        plotPredLLi();
    else
        plotPredLL();
    plotLLChainAction->setEnabled(false);
    plotMAPChainAction->setEnabled(false);
    for (QAction *action : {plotActionTtLL, plotActionPredLL, SummaryStatsActionLL}) action->setEnabled(true);
    plotLLSubMenui->setEnabled(true);
    if (nplots > 0 && plot1[nplots - 1]) {
        ZOVEZ_P *newest = plot1[nplots - 1];
        // No menu entry opened it: its title says what it shows.
        newest->setWindowTitle(tr("Predictions of the drawn thermal history - %1").arg(newest->MyFileName));
        if (!AUTOPLOT) showInFront(newest);
        placement::openWithinScreen(newest, QPoint(100, 50));
    }
}

// The predicted ages of the evaluated history, sample by sample, beside the
// observed ones.
void MainWindow::logForwardPredictions()
{
    predsum::ModelBlocks model;
    predsum::ReadError error;
    if (!predsum::readModel(MyDir + QStringLiteral("/CorvaneSummary.txt"), predsum::Model::MaxLikelihood, &model,
                            &error)) {
        logLine(Qt::red, tr("No predictions to show: %1").arg(error.message()));
        return;
    }
    logLine(Qt::magenta, tr("Predictions of the drawn thermal history (log-likelihood %1):")
                             .arg(likelihoodText(model.shownLikelihood())));
    // Which luminescence kinetics scored it: a best model's own, or new ones.
    if (ForwardLuminescenceNote[0]) logLine(Qt::black, QString::fromUtf8(ForwardLuminescenceNote));
    for (const predsum::SampleBlock &sample : model.samples) {
        const QString name = runData.fileName(sample.index);
        for (const predsum::GroupPart &part : sample.parts) {
            if (part.observedAge() >= 0 && part.ageError() > 0)
                logLine(Qt::black, tr("%1: predicted fission-track age %2 Ma (observed %3 +- %4 Ma), predicted "
                                      "mean track length %5 um (observed %6 um)")
                                       .arg(name, ageText(part.predictedAge()), ageText(part.observedAge()),
                                            ageText(part.ageError()), ageText(part.predictedLength()),
                                            ageText(std::fabs(part.observedLength()))));
            for (const predsum::HeAnalysis &he : part.he)
                logLine(Qt::black, tr("%1: predicted (U-Th)/He age %2 Ma (observed %3 Ma)")
                                       .arg(name, ageText(he.predicted), ageText(he.observed)));
        }
    }
}

// Stop, or a closed drawing window: the drawing window and the newest
// prediction window go, and the next Run is the ordinary run set up before
// the drawing, with its settings, its prior and its output directory.
void MainWindow::endDrawingMode(const DrawingModeState &state, bool evaluated, bool predictionsShown)
{
    drawingOpen = false;
    ThermalHistPAction->setEnabled(true);
    SingleTtAction->setEnabled(true);
    RunAction->setEnabled(state.runActionEnabled);
    MyplotDraw = 0;
    delete plot1a;
    plot1a = nullptr;
    if (predictionsShown && nplots > 0) {
        delete plot1[nplots - 1];
        plot1[nplots - 1] = nullptr;
    }
    ForwardRun = 0;
    ForwardCalculation = 0;
    if (!evaluated) {
        QFile::remove(MyDir + QStringLiteral("/Axis1.txt"));
        Gradient = state.gradient;
        return;
    }
    // The prior file held the drawn history for the evaluations.
    const bool priorBack = restoreRunSetUp(state);
    RunAction->setEnabled(priorBack && (state.runActionEnabled || state.hadPrior));
    ALREADYRUN = false;
    if (OUTPUTSAVE) {
        OutFileName = '/' + forwardOutputName();
        fileSaveAs();
    }
    OUTPUTSAVE = state.outputSave;
    OutFileName = state.outFileName;
    Gradient = state.gradient;
}
