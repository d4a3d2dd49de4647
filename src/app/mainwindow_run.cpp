// The Run action: one whole inversion from the main window, on the window's
// thread. The sampler runs inside this call; the windows stay alive through
// the progress hook, which the sampler calls once per iteration.
#include "mainwindow.h"
#include "user_prompts.h"

#include <new>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include "checked_save_file.h"
#include "replace_agreement.h"
#include "text_file_bytes.h"
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>

#include <algorithm>
#include <ctime>

#include "hediff_models.h" // ForwardCalculation
#include "mcmcdialog.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "options_file.h"
#include "prior_file.h"
#include "rerun_prompts.h"
#include "run_file.h"
#include "run_name_dialog.h"
#include "run_notices.h"
#include "run_progress.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "thermalhistorypdialog.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h" // MOVE_TIME, MOVE_BIRTH
#include "track_mcmc_records.h" // RestartFileMessage
#include "working_files.h"
#include "zovez_p.h"

namespace {

void callSampler(const SamplerArguments &a)
{
    trackmcmc(a.FixTt, a.RERUN, a.BURN, a.M, a.ITHIN, a.sigtime, a.sigtemp, a.sigoffset, a.TSCALE, a.OFFSCALE,
              a.FTscale, a.MHescale, a.VRscale, a.GaussianProposal, a.RejectComplex);
}

double processorSeconds(std::clock_t since)
{
    return double(std::clock() - since) / CLOCKS_PER_SEC;
}

QString general(double value)
{
    return QString::number(value, 'g', 6);
}

int integerField(const QLineEdit *field)
{
    return field->text().toInt(nullptr, 10);
}

float floatField(const QLineEdit *field)
{
    return field->text().toFloat();
}

// The prior file holds boxes to sample from (its line after the point count
// has the four or more fields of a box), not one thermal history (points of
// two or three fields, the count perhaps after a sample header).
bool priorHoldsBoxes(const QString &path)
{
    QByteArray content;
    QString problem;
    if (!readTextFile(path, &content, &problem)) return false; // the sampler names what is wrong
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(content).split('\n'))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    if (!lines.isEmpty() && (lines.first().contains(QLatin1String("Ref")) || lines.first().contains(QLatin1String("Sta"))))
        lines.removeFirst();
    static const QRegularExpression separators(QStringLiteral("[\\s]+"));
    return lines.size() >= 2 && lines.at(1).split(separators, Qt::SkipEmptyParts).size() >= 4;
}

} // namespace

void MainWindow::MCMCRun()
{
    runAndReport();
    // The user asked to quit while the run went on: its results are in
    // place now, and the window closes as Exit closes it.
    if (quitAfterRun && !runInProgress) {
        quitAfterRun = false;
        close();
    }
}

void MainWindow::runAndReport()
{
    // The progress hook processes events while the sampler runs; a second
    // run must not start inside the first.
    if (runInProgress) return;
    if (MopenfilesDialog *input = usableInput();
        input && !runNameSettled(input->MyRunNameDialog, [this] { return QUIT_SENT != 0; }))
        return;
    if (!mayReplaceUnsavedResults()) return;

    plot43He = HaveHe43 != 0;
    plotAr = HaveAr != 0;
    plotOSL = HaveOSLData != 0;
    if (WindowsOpen && !ForwardRun) offerToClosePlotWindows();
    askAboutBrokenCrystals();
    dismantleScrollArea();

    RunSettings settings = collectRunSettings();
    const ThinningDecision decision = decodeThinning(settings.thinning);
    if (decision.asksForHistory && !OpenSingleTt()) {
        logLine(Qt::red, tr("Run not started: no thermal history file was chosen."));
        return;
    }
    settings.thinning = decision.thinning;
    const QString cannotStart = whyRunCannotStart(settings, decision.thinning);
    if (!cannotStart.isEmpty()) {
        logLine(Qt::red, cannotStart);
        prompts().warning(this, tr("Corvane"), cannotStart);
        return;
    }
    lastRunWasForward = decision.thinning <= 0;
    lastRunTimings = RunTimings();
    const std::clock_t setUpStart = std::clock();
    if (!setUpRun()) return;
    lastRunTimings.setUp = processorSeconds(setUpStart);
    const int restart = takeRestartChoice();
    listRunFiles();

    runInProgress = true;
    const bool callsBack = samplerCallsBack(settings, decision.thinning);
    // No menu action may start while the hook processes events.
    if (callsBack) {
        menuBar()->setEnabled(false);
        holdOtherWindows(true);
    }
    QProgressDialog *progress =
        runShowsProgress(settings, decision.thinning) ? openProgressDialog(settings.burnin + settings.postburn) : nullptr;

    ReplotFile = false;
    PassReplotFile = 0;
    takeWriteFailureTexts();  // failures of earlier work were shown already
    PreRunCleanup();
    outputsOfDataSet = dataSetsOpened;
    writeSummaryHeader();
    logLine(Qt::green, tr("Running...."));

    for (float &rate : acc) rate = 0.0f;
    // Set again only by this run's refusal of its prior or restart file.
    PriorFileMessage[0] = '\0';
    RestartFileMessage[0] = '\0';
    if (!progress) setRunProgressDialog(nullptr);
    fDialog = ffDialog;
    const std::clock_t start = std::clock();
    bool outOfMemory = false;
    try {
        (runSampler ? runSampler : callSampler)(samplerArguments(settings, decision, restart));
    } catch (const std::bad_alloc &) {
        // The sampler could not hold its arrays: its files are closed and the
        // run ends here, with the data and the earlier outputs as they were.
        CloseRunOutputFiles();
        outOfMemory = true;
    }
    const double seconds = processorSeconds(start);
    lastRunTimings.sampler = seconds;
    ++completedRuns;
    ++resultsSerial;
    fDialog = nullptr;

    const int stoppedAt = runStoppedAtIteration();
    closeProgressDialog(progress);
    if (callsBack) {
        menuBar()->setEnabled(true);
        holdOtherWindows(false);
    }
    runInProgress = false;

    if (outOfMemory) {
        MyReRunDialog = nullptr;
        const QString why = tr("The run stopped: the computer has not enough memory for it.");
        if (restart != 0) continuation.refusal = why;
        logLine(Qt::red, why);
        prompts().warning(this, tr("Corvane"), why);
        return;
    }
    // What the run made is known from the run state now; a data set opened
    // before the results are saved puts its own in the run state's place.
    lastRunOutputs = runOutputKindsFromRunState(Hierachical);
    const int limit = settings.burnin + settings.postburn;
    cancelledRunText = stoppedAt > 0 && stoppedAt < limit
                           ? tr("stopped at iteration %1 of %2").arg(stoppedAt).arg(limit)
                           : QString();
    // A refused start made no chain: no "Finished" for it.
    if (reportRefusedRun(restart)) return;
    // From here until they are saved (or the user lets a new run replace
    // them) the results are noted in the working folder: a kill at any
    // moment of the question or the save leaves them for the next start.
    noteRunResultsUnsaved();
    reportRun(seconds);
    MyReRunDialog = nullptr;
    continuation = Continuation(); // taken by this run
    if (reportUnwrittenRunFiles()) {
        // A run that failed or stopped before its chain made no results: it
        // saves nothing, and the earlier outputs stay as they were.
        forgetUnsavedResults(MyDir);
        return;
    }
    writeRunFile(stoppedAt > 0 && stoppedAt < limit ? settingsThatRan(settings, stoppedAt) : settings, seconds);
    noteRunResultsUnsaved();
    // A forward run's results are saved only when the drawing ends, or at
    // Exit: until then a next run asks before it replaces them.
    if (OUTPUTSAVE && !ForwardRun) {
        const std::clock_t saveStart = std::clock();
        fileSaveAs();
        lastRunTimings.save = processorSeconds(saveStart);
    }
    afterRunMenus(decision.thinning, settings.postburn);
    if (runMakesChain(settings, decision.thinning)) {
        explainUncountedTimeMoves();
        // The last run's dialog gives way to this run's: two stacked would
        // each offer their own settings for a rerun.
        if (MyMCMCDialogPost) {
            MyMCMCDialogPost->hide();
            MyMCMCDialogPost->deleteLater();
        }
        MyMCMCDialogPost = new MCMCDialogPost(this, NFILES, ForwardPath, Proposal, RejectComplex);
        MyMCMCDialogPost->show();
        MyMCMCDialogPost->raise();
        MyMCMCDialogPost->activateWindow();
    }
}

// The last run's results that a failed or declined save left in the working
// folder are replaced (by the next run, or by a saved run brought back for
// plotting) only when the user says so: Save tries the save again (the
// replacement goes on once it worked), Discard lets them be replaced, Cancel
// keeps them and nothing is done.
bool MainWindow::mayReplaceUnsavedResults(ResultsReplacedBy by)
{
    QStringList unsaved = notedUnsavedResults(MyDir);
    if (unsaved.isEmpty()) return true;
    for (QString &name : unsaved) name.prepend(MyDir + '/');
    QString question, kept;
    switch (by) {
    case ResultsReplacedBy::NewRun:
        question = tr("The last run's results were not saved; they are in %1:\n%2\n\nThe new run replaces them. Save "
                      "them first? (Discard lets the run replace them; Cancel keeps them and starts no run.)");
        kept = tr("Run not started: the last run's results are kept in %1.");
        break;
    case ResultsReplacedBy::SavedSummary:
        question = tr("The last run's results were not saved; they are in %1:\n%2\n\nThe summary opened for plotting "
                      "takes their place. Save them first? (Discard lets it take their place; Cancel keeps them and "
                      "opens nothing.)");
        kept = tr("Nothing was re-plotted: the last run's results are kept in %1.");
        break;
    case ResultsReplacedBy::ReopenedRun:
        question = tr("The last run's results were not saved; they are in %1:\n%2\n\nThe reopened run's saved "
                      "outputs come back for plotting in their place. Save them first? (Discard lets them take their "
                      "place; Cancel keeps them and reopens nothing.)");
        kept = tr("The run was not reopened: the last run's results are kept in %1.");
        break;
    }
    // Each button is reached from the keyboard by a letter of its own (Alt+S).
    const QMessageBox::StandardButton answer = prompts().questionWithButtonTexts(
        this, tr("Corvane"), question.arg(MyDir, unsaved.join('\n')),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel,
        {{QMessageBox::Save, tr("&Save")}, {QMessageBox::Discard, tr("&Discard")},
         {QMessageBox::Cancel, tr("&Cancel")}});
    if (answer == QMessageBox::Discard) return true;
    if (answer == QMessageBox::Save) {
        if (saveRunOutputs(true).failedSources.isEmpty()) return true;
    }
    logLine(Qt::red, kept.arg(MyDir));
    return false;
}

// The run's results and the copies their save makes, noted in the working
// folder (see MCMCRun).
void MainWindow::noteRunResultsUnsaved()
{
    UnsavedResultsNote note;
    note.runName = runSavesAsForward() ? forwardOutputName() : (MyRunName.isEmpty() ? QStringLiteral("Corvane") : MyRunName);
    // The run file is named only after this first note: the run decides.
    const QString base = runSavesAsForward() ? forwardOutputBase() : takeInversionOutputBase();
    resultsName = QFileInfo(base).fileName();
    for (const OutputCopy &c : outputCopies(MyDir, lastRunOutputs)) {
        note.results << c.source;
        note.targets.append({c.source, QFileInfo(base + c.suffix).absoluteFilePath()});
    }
    writeUnsavedResultsNote(MyDir, note);
}

// A prior or restart file the sampler refused ends the run before its
// chain: said plainly, and no results are offered for a chain that never ran.
bool MainWindow::reportRefusedRun(int restart)
{
    const QString refusal = QString::fromLocal8Bit(PriorFileMessage[0] ? PriorFileMessage : RestartFileMessage);
    if (refusal.isEmpty()) return false;
    // The outputs the sampler began stand for no results.
    forgetUnsavedResults(MyDir);
    MyReRunDialog = nullptr;
    if (restart != 0) continuation.refusal = refusal;
    logStartNotes();
    logLine(Qt::red, tr("The run stopped before its chain:"));
    logLine(Qt::red, refusal);
    prompts().warning(this, tr("Corvane"),
                      tr("The run stopped before its chain:\n%1\n\nNothing of it was saved; the outputs saved "
                         "before stay as they were.")
                          .arg(refusal));
    return true;
}

// Files of the run that could not be written (a full or read-only disk):
// named in the log and the window. Nothing then goes to the output folder,
// so the outputs of earlier runs there are not replaced by incomplete ones.
bool MainWindow::reportUnwrittenRunFiles()
{
    const QStringList problems = takeWriteFailureTexts();
    if (problems.isEmpty()) return false;
    for (const QString &problem : problems) logLine(Qt::red, problem);
    prompts().warning(this, tr("Corvane"),
                      tr("The run could not write all its files, so nothing was saved to %1:\n\n%2")
                          .arg(outdirectory, problems.join(QStringLiteral("\n\n"))));
    return true;
}

// Plot windows of the previous run: from the first visible one on, every
// listed window is closed and deleted when the user agrees.
void MainWindow::offerToClosePlotWindows()
{
    bool closing = false;
    bool asked = false;
    for (ZOVEZ_P *&window : plot1) {
        if (!window) continue;
        if (!asked && window->isVisible()) {
            asked = true;
            closing = askToClosePlotWindows();
        }
        if (!closing) continue;
        window->close();
        delete window;
        window = nullptr;
    }
}

void MainWindow::askAboutBrokenCrystals()
{
    if (HaveBrokenCrystals == 0) return;
    QPointer<MyBroken_Dialog> notice = new MyBroken_Dialog(this);
    const bool answered = prompts().awaitDialog(
        notice, [&notice] { return !notice || notice->answered(); }, [this] { return QUIT_SENT != 0; });
    // Only OK chooses the approximation; Cancel, Escape and the frame keep the complete solution.
    HaveBrokenCrystals = notice && answered && notice->isOKed ? 2 : 1;
    delete notice;
}

bool MainWindow::askToClosePlotWindows()
{
    QPointer<OpenGraphics_Dialog> notice = new OpenGraphics_Dialog(this);
    const bool answered = prompts().awaitDialog(
        notice, [&notice] { return !notice || notice->answered(); }, [this] { return QUIT_SENT != 0; });
    const bool closing = notice && answered && notice->isOKed;
    delete notice;
    return closing;
}

// The helium monitor's scroll container goes; the window it held survives.
void MainWindow::dismantleScrollArea()
{
    if (!scrollArea) return;
    QWidget *held = scrollArea->takeWidget();
    if (held) held->hide();
    delete scrollArea;
    scrollArea = nullptr;
}

// The settings come from the post-run dialog once its "Save for Rerun" was
// used, else from the settings dialog's fields (made with its defaults when
// the user never opened it).
RunSettings MainWindow::collectRunSettings()
{
    RunSettings s;
    if (MyMCMCDialogPost && MyMCMCDialogPost->RERUN) {
        const MCMCDialogPost &d = *MyMCMCDialogPost;
        s.burnin = d.Burnin;
        s.postburn = d.PostBurnin;
        s.thinning = d.Thinning;
        s.sigtime = d.TimeSigma;
        s.sigtemp = d.TempSigma;
        s.sigoff = d.OffsetSigma;
        s.TSCALE = d.TSCALE;
        s.OFFSCALE = d.OFFSCALE;
        s.FTscale = d.FTscale;
        s.MHescale = d.Hescale;
        s.VRscale = d.VRscale;
        s.proposal = d.GaussianProposal;
        s.rejectComplex = d.RejectComplex;
    } else {
        countOpenedDataFiles();
        if (!MyMCMCDialog) MyMCMCDialog = new MCMCDialog(this, NFILES, TimeMaxTt, CRASH, ForwardPath);
        const MCMCDialog &d = *MyMCMCDialog;
        s.burnin = integerField(d.BurninlineEdit);
        s.postburn = integerField(d.PostBurninlineEdit);
        s.thinning = integerField(d.ThinninglineEdit);
        s.sigtime = floatField(d.TimesigmalineEdit);
        s.sigtemp = floatField(d.TempsigmalineEdit);
        s.sigoff = floatField(d.OffsetsigmalineEdit);
        s.TSCALE = floatField(d.TSCALElineEdit);
        s.OFFSCALE = floatField(d.OFFSCALElineEdit);
        s.FTscale = floatField(d.FTsigmalineEdit);
        s.MHescale = floatField(d.HesigmalineEdit);
        s.VRscale = floatField(d.VRsigmalineEdit);
        s.proposal = d.GaussianProposal;
        s.rejectComplex = d.RejectComplex;
    }
    Proposal = s.proposal;
    RejectComplex = s.rejectComplex;
    return s;
}

// The fixed history of a run that samples along one (or evaluates one): a
// copy of the chosen file takes the prior file's place. A cancelled choice,
// or the prior file itself, leaves the prior file as it is; false when no
// history is in place for the run.
bool MainWindow::OpenSingleTt()
{
    const QString target = MyDir + QStringLiteral("/MTdata.txt");
    const QString current = QDir::currentPath();
    const QString chosen =
        prompts().openFileName(this, tr("Open Thermal history file"), currDir, tr("txt file (*)"));
    QDir::setCurrent(current);
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen) == QFileInfo(target)) return true;
    QString problem;
    if (!copyReplacing(chosen, target, false, &problem)) {
        prompts().warning(this, tr("Corvane"), problem);
        return false;
    }
    return true;
}

// The run state is read afresh from the run's data files: those of the
// opened data set when there is one (the file-input dialog), else those of
// the run's file list as it stands. A refused file is named with its line,
// and nothing runs.
bool MainWindow::setUpRun()
{
    runData.workingDir = MyDir;
    MopenfilesDialog *input = usableInput();
    QStringList paths;
    QString problem;
    const bool listed = readRunFileList(MyDir, &paths, &problem);
    const int count = input ? input->Nfiles : paths.size();
    if (count < 1 || (!input && !listed)) {
        // Without a list there is no data set: the user hears that, not the
        // name of a working file.
        if (problem.isEmpty() || (!input && !QFileInfo::exists(runFileListPath(MyDir))))
            problem = tr("No data file has been opened yet: open one with File > Open existing Corvane data file(s) first.");
        prompts().warning(this, tr("Corvane"), problem);
        return false;
    }

    MyPath = MyDir + '/';
    QByteArray directory = MyPath.toLocal8Bit();
    int hierarchical = 0;
    const float oldest = setup(count, &TimeMaxTt, &hierarchical, directory.size(), directory.data());
    MyPath = MyDir;
    if (oldest < 0) {
        const QString message = QString::fromLocal8Bit(SetupMessage);
        logLine(Qt::red, message);
        prompts().warning(this, tr("Corvane"), tr("The run did not start:\n%1").arg(message));
        return false;
    }
    Hierachical = hierarchical != 0;
    runData.timeMaxTt = TimeMaxTt;
    NFILES = Ndata = count;
    runData.samples.resize(count);
    for (int i = 0; i < count; ++i) runData.samples[i].path = paths.value(i, input ? input->MyFilenames[i] : QString());
    if (input)
        takeRunDataFromInput(input);
    else
        takeSampleValuesFromRunState(&runData);
    return true;
}

// The opened data set's samples as the run lists them, and the run name of
// its run-name dialog.
void MainWindow::takeRunDataFromInput(MopenfilesDialog *input)
{
    for (int i = 0; i < runData.count() && i < MAXFILES; ++i) {
        RunSample &s = runData.samples[i];
        input->MyFilenames[i] = s.path;
        s.kinValueErr = input->MyKinValueErr[i];
        s.nHe = input->NHe[i];
        s.predep = input->MyPredep[i];
        s.nVR = input->N_VR[i];
        s.sampleFT = input->MySampleFT[i];
        s.mtl = input->MyMTL[i];
        s.centralAge = input->MyCentralAge[i];
    }
    runData.hasRunNameDialog = input->MyRunNameDialog != nullptr;
    runData.runName = input->MyRunNameDialog ? input->MyRunNameDialog->RunName : QString();
}

// A run that evaluates one given thermal history cannot start on a prior of
// boxes: said in the settings' terms, with the way to set them, rather than
// as the sampler's refusal of its working copy of the prior. Empty when the
// run can start. The drawing window puts its history in place itself.
QString MainWindow::whyRunCannotStart(const RunSettings &s, int decodedThinning) const
{
    const int restart = MyReRunDialog && !MyReRunDialog->CANCELLED ? MyReRunDialog->runID : continuation.restart;
    if (ForwardRun || !runEvaluatesOneHistory(s, decodedThinning, restart)
        || !priorHoldsBoxes(MyDir + QStringLiteral("/MTdata.txt")))
        return QString();
    const QString settingsPlace = tr("MCMC run > Set MCMC parameters (Ctrl+M), then OK");
    QString why;
    if (s.burnin + s.postburn == 0)
        why = tr("Run not started: the MCMC settings ask for no iterations (Burn-in 0 and Post-burn-in 0), so "
                 "there is no chain to sample the thermal-history prior. Set the iterations with %1.")
                  .arg(settingsPlace);
    else if (decodedThinning == 0)
        why = tr("Run not started: Thinning 0 in the MCMC settings asks for one forward calculation of a given "
                 "thermal history, but the prior holds boxes to sample from. For an inversion set a Thinning of 1 "
                 "or more with %1; to evaluate a history, give Thinning -1 and choose its file.")
                  .arg(settingsPlace);
    else
        why = tr("Run not started: the MCMC settings ask for one iteration in all (Burn-in %1, Post-burn-in %2), "
                 "which evaluates a given thermal history, but the prior holds boxes to sample from. Set more "
                 "iterations with %3.")
                  .arg(s.burnin)
                  .arg(s.postburn)
                  .arg(settingsPlace);
    if (MyMCMCDialog && MyMCMCDialog->closedWithCancel)
        why += tr(" (The MCMC settings dialog was last closed with Cancel: the settings it shows were never set.)");
    return why;
}

// The dialogs built for the opened data set (the MCMC settings, the prior)
// take its number of data files, whichever of them opens first.
void MainWindow::countOpenedDataFiles()
{
    if (MopenfilesDialog *input = usableInput()) NFILES = Ndata = input->Nfiles;
}

// The restart choice of a reopened run serves one run only. A continuation
// the sampler refused at the last Run is tried again unless the user gives
// it up for a fresh chain: a fresh chain under the continuation's run name
// is never started unasked.
int MainWindow::takeRestartChoice()
{
    int restart = MyReRunDialog && !MyReRunDialog->CANCELLED ? MyReRunDialog->runID : 0;
    delete MyReRunDialog;
    MyReRunDialog = nullptr;
    if (continuation.pending()) restart = startsAfreshAfterRefusal() ? 0 : continuation.restart;
    runContinued = restart != 0 ? continuation : Continuation();
    return restart;
}

bool MainWindow::startsAfreshAfterRefusal()
{
    if (continuation.refusal.isEmpty()) return false;
    const QString model = continuation.restart == ReRunDialog::MaxLikelihoodModel ? tr("maximum-likelihood model")
                                                                                 : tr("last model");
    const QString question =
        tr("The last Run was to continue the run %1 from its %2, and the continuation was refused:\n%3\n\nStart "
           "a fresh chain from the prior instead? (No tries the continuation again.)")
            .arg(continuation.runFile, model, continuation.refusal);
    if (prompts().question(this, tr("Corvane"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return false;
    logLine(Qt::darkRed, tr("The continuation of %1 is given up: this Run starts a fresh chain from the prior.")
                             .arg(continuation.runFile));
    QFile::remove(MyDir + QStringLiteral("/MTReRun.txt"));
    continuation = Continuation();
    return true;
}

// Other data take the place of a reopened run's: the chain it left is not
// theirs, and the next Run starts afresh.
void MainWindow::endContinuation()
{
    delete MyReRunDialog;
    MyReRunDialog = nullptr;
    if (!continuation.pending()) return;
    logLine(Qt::darkRed, tr("The continuation of %1 ends: other data take the place of its data, and the next Run "
                            "starts a fresh chain.")
                             .arg(continuation.runFile));
    QFile::remove(MyDir + QStringLiteral("/MTReRun.txt"));
    continuation = Continuation();
}

// The run's data files in the log and, once per data set, the output
// directory: where the last data file lives.
void MainWindow::listRunFiles()
{
    logLine(Qt::red, QString::number(runData.count()) + tr(" data files read"));
    for (const RunSample &sample : runData.samples) logLine(Qt::blue, sample.path);
    if (OUTPUTSAVE) return;
    // A relative data file path is read from the directory Corvane started in.
    outdirectory = runData.count() > 0 ? QFileInfo(runData.samples.last().path).absolutePath() : ForwardDir;
    // A data file kept in a working folder: that folder goes with its session.
    if (liesInSessionFolder(outdirectory)) outdirectory = ForwardDir;
    logLine(Qt::red, tr("Setting post-run output directory : ") + outdirectory + " \n");
    OUTPUTSAVE = true;
}

QProgressDialog *MainWindow::openProgressDialog(int limit)
{
    auto *progress = new QProgressDialog(tr("Running Corvane"), QStringLiteral("Cancel run"), 0, limit, this);
    setRunProgressDialog(progress);
    // Not modal: a modal dialog would keep the main window's close button
    // and Ctrl+Q from being heard. The other windows are held instead.
    progress->addAction(exitAction);
    emit progressDialogOpened(progress);
    progress->show();
    progress->raise();
    return progress;
}

void MainWindow::holdOtherWindows(bool hold)
{
    if (!hold) {
        for (const QPointer<QWidget> &window : heldWindows)
            if (window) window->setEnabled(true);
        heldWindows.clear();
        return;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible() || !window->isEnabled()) continue;
        window->setEnabled(false);
        heldWindows << window;
    }
}

bool MainWindow::agreesToStopRunAndQuit()
{
    const QMessageBox::StandardButton answer = prompts().question(
        this, tr("Quit Corvane"),
        tr("A run is going on. It is stopped first, as \"Cancel run\" stops it, and Corvane quits once the run "
           "has ended.\n\nStop the run and quit?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void MainWindow::closeProgressDialog(QProgressDialog *progress)
{
    if (!progress) return;
    progress->close();
    delete progress;
}

void MainWindow::PreRunCleanup()
{
    removeFiles(MyDir, preRunFileNames());
    // A new run takes the place of the last one's results, saved or not.
    forgetLastRunResults();
    MyPath = MyDir;
}

// The working folder is about to hold other results than the last run's
// (the user let them go, or they were saved): they are no longer to be
// saved, or copied again, under that run's name.
void MainWindow::forgetLastRunResults()
{
    forgetUnsavedResults(MyDir);
    savedResultsBase.clear();
    resultsName.clear();
    resultsKeepOutputDirectory = false;
}

// The top of the run summary: run name, the data files with their elevation
// and placeholder flag, and what each sample holds. The sampler appends the
// rest. A summary that cannot be written leaves the run to go on without it.
void MainWindow::writeSummaryHeader()
{
    if (runData.count() >= 1 && runData.hasRunNameDialog) {
        MyRunName = runData.runName;
        OutFileName.clear();
    } else {
        MyRunName = QStringLiteral("Corvane");
    }
    QVector<SummarySample> samples;
    for (int i = 0; i < runData.count() && i < MAXSETS; ++i) {
        const RunSample &r = runData.samples.at(i);
        samples.append({r.path, Depth[i], DummySample[i], r.kinValueErr, r.nHe, r.predep, r.nVR, r.sampleFT,
                        MySampleVR[i]});
    }
    CheckedSaveFile summary(MyDir + QStringLiteral("/CorvaneSummary.txt"));
    const QByteArray text = summaryHeaderText(MyRunName, samples);
    if (!summary.open(QIODevice::WriteOnly) || summary.write(text) != text.size() || !summary.commit())
        logLine(Qt::red, tr("Cannot write file %1:\n%2.").arg(summary.fileName(), summary.errorString()));
}

// A cancelled run's chain holds its iterations up to the one it stopped at:
// the run file records those, burn-in first.
RunSettings MainWindow::settingsThatRan(RunSettings settings, int stoppedAt)
{
    settings.postburn = std::max(0, stoppedAt - settings.burnin);
    settings.burnin = std::min(settings.burnin, stoppedAt);
    return settings;
}

// A chain whose history held no free point counts no time move, and the
// post-run dialog then shows Time 0.000: the log says why, and what helps.
void MainWindow::explainUncountedTimeMoves()
{
    // nmoves: the moves counted after the burn-in; none when no chain ran.
    if (!cancelledRunText.isEmpty() || nmoves == 0 || icount[MOVE_TIME] != 0) return;
    QString why = tr("No time move was counted after the burn-in (the post-run dialog shows Time 0.000): the "
                     "history held no free point to move. A constraint box is a fixed point, whose moves are not "
                     "counted; free points come from births, and %1 of %2 births were accepted.")
                      .arg(iaccept[MOVE_BIRTH])
                      .arg(icount[MOVE_BIRTH]);
    if (RejectComplex)
        why += tr(" With \"Reject more complex model for equivalent likelihood\" a birth that changes the "
                  "log-likelihood by less than 0.1 is always rejected.");
    why += tr(" A general prior box over the times and temperatures that the data record gives births room to "
              "improve the fit.");
    logLine(Qt::red, why);
}

// What a continued run took from the samples as they are now in place of
// the chain's carried values, and what a new run drew again to start inside
// the prior and samples.
void MainWindow::logStartNotes()
{
    for (const QString &note : QString::fromLocal8Bit(ContinuedRunNotes()).split('\n', Qt::SkipEmptyParts))
        logLine(Qt::darkRed, note);
}

void MainWindow::reportRun(double runSeconds)
{
    if (cancelledRunText.isEmpty())
        logLine(Qt::green, tr("Finished...,"));
    else
        logLine(Qt::red, tr("Cancelled: ") + cancelledRunText);
    logStartNotes();
    logLine(Qt::red, tr("Time to burnin ") + general(time_taken_burn) + tr(" seconds\n"));
    logLine(Qt::green, runTimeText(runSeconds));
    logLine(Qt::magenta, QStringLiteral("*"));
    logLine(Qt::blue, GaussianProposalStore ? tr("Resampling if proposed outside prior")
                                            : tr("Reject if proposed outside prior"));
    logLine(Qt::blue, RejectComplexStore ? tr("Reject more complex model for equivalent likelihood ")
                                         : tr("Accept more complex model for equivalent likelihood "));
    logLine(Qt::magenta, QStringLiteral("*"));
    logLine(Qt::magenta, tr("Options currently set as :"));
    const QString options[] = {
        GraphicsFormat ? tr("Using SVG plot output") : tr("Using pdf plot output"),
        BinaryOutput ? tr("Using Binary output") : tr("Using Text output"),
        PlotTscale < 0 ? tr("Increasing Temperature Scale") : tr("Decreasing Temperature Scale"),
        Plottimescale < 0 ? tr("Increasing time Scale") : tr("Decreasing time Scale"),
        PlotPlotscale ? tr("Plot scales do not use excluded data") : tr("Plot scales use all data"),
        WindowsOpen ? tr("Multiple graphics windows open") : tr("One graphics window open"),
        PlotSingleTt ? tr("Allow plotting of single thermal histories")
                     : tr("Do not allow plotting of single thermal histories"),
        Gradient ? tr("Using temperature gradient for profiles") : tr("Using temperature offset for profiles"),
    };
    for (const QString &line : options) logLine(Qt::blue, line);
    logLine(Qt::red, MyRunName.isEmpty() ? tr("Run Name: Corvane.run \n")
                                         : tr("Run Name: ") + MyRunName + QStringLiteral(" \n"));
    logLine(Qt::red, tr("Post-run output directory : ") + outdirectory + QStringLiteral(" \n"));
    textEdit->moveCursor(QTextCursor::End);
    textEdit->setTextColor(Qt::black);
}

// The run file is written in the working directory; the save puts it beside
// the outputs with them, after the question, so that it never replaces an
// earlier run's file on its own. The restart file it takes in is removed only
// once the run file is written.
void MainWindow::writeRunFile(const RunSettings &settings, double runSeconds)
{
    if (runSavesAsForward()) {
        MyRunFile = forwardOutputBase() + QStringLiteral(".run");
    } else if (MyRunName.isEmpty()) {
        MyRunFile = outdirectory + QStringLiteral("/Corvane.run");
    } else {
        MyRunNamestore = MyRunName;
        MyRunFile = outdirectory + '/' + MyRunName + QStringLiteral(".run");
    }
    outdirectorystore = outdirectory;

    RunFileContent content;
    for (int i = 0; i < runData.count() && i < MAXSETS; ++i) {
        content.paths << runData.samples.at(i).path;
        content.dummy << DummySample[i];
    }
    content.predictIgnoredAtEnd = PredictIgnoredAtEnd;
    content.settings = settings;
    for (int i = 0; i < 9; ++i) content.acc[i] = acc[i];
    content.nzr1 = nzr1;
    content.nzr2 = nzr2;
    content.continuedRestart = runContinued.restart;
    content.continuedFrom = runContinued.runFile;
    // The prior the sampler read: the reopening of the run rebuilds it from here.
    const QString prior =
        MyThermalHistoryPDialog ? MyThermalHistoryPDialog->TFilename : MyDir + QStringLiteral("/MTdata.txt");
    content.priorLines = fileLines(prior);
    const QString restart = MyDir + QStringLiteral("/MTReRun.txt");
    content.restartLines = fileLines(restart);
    content.runTimeText = runTimeText(runSeconds);

    CheckedSaveFile file(MyDir + '/' + workingRunFileName());
    const QByteArray text = runFileText(content);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        const QString message = tr("Cannot write file %1:\n%2.").arg(file.fileName(), file.errorString());
        logLine(Qt::red, message);
        prompts().warning(this, tr("Corvane"), message);
        return;
    }
    QFile::remove(restart);
}

// ---- Output directory and saved outputs ---------------------------------------------

// A file this session saved of the run whose results are in the working
// folder now, and that nobody changed or replaced since: the same file,
// content and time as when it was written (an earlier run's copy, another
// session's save of the same name, or a user's edit is not).
bool MainWindow::holdsThisRun(const QFileInfo &target) const
{
    const auto written = sessionOutputs.constFind(target.absoluteFilePath());
    return written != sessionOutputs.constEnd() && written->run == resultsSerial &&
           written->identity == IdentifyFile(QFile::encodeName(target.absoluteFilePath()).toStdString());
}

// Saves copies under base (journalled in the session's note) and remembers
// them as the current run's, each with the content the save's journal says
// it wrote before the rename: the file under its name a moment later may be
// another session's already.
SaveResult MainWindow::saveOutputsRecorded(const QString &base, const QVector<OutputCopy> &copies,
                                           const QVector<KeptAside> &leftBeside)
{
    SaveJournal written;
    const JournalRecorder inNote = journalInNote();
    const SaveResult result = saveOutputs(
        MyDir, base, copies,
        [&written, inNote](const SaveJournal &journal) {
            written = journal;
            return inNote(journal);
        },
        leftBeside);
    recordSavedOutputs(result.copied, written, base);
    return result;
}

// Remembers the copies a save wrote under base as the current run's, each
// with the content its journal says it wrote: one that another session or
// the user changed since is no longer this session's.
void MainWindow::recordSavedOutputs(const QStringList &copied, const SaveJournal &journal, const QString &base)
{
    const QString heldRun = savedRunDescription(QFileInfo(base).fileName(), MyDir + '/' + workingRunFileName(),
                                                QDateTime::currentDateTime());
    QSet<QString> saved;
    for (const QString &file : copied) saved.insert(QFileInfo(file).absoluteFilePath());
    for (const JournalEntry &e : journal.entries) {
        const QString path = QFileInfo(e.target).absoluteFilePath();
        if (saved.contains(path)) sessionOutputs.insert(path, {e.written, resultsSerial, heldRun});
    }
}

bool MainWindow::runSavesAsForward() const
{
    return ForwardRun || lastRunWasForward;
}

void MainWindow::browse()
{
    const QString chosen = prompts().existingDirectory(this, tr("Find Files"), outdirectory);
    if (chosen.isEmpty() || refuseSessionFolder(chosen)) return;
    outdirectory = chosen;
    OUTPUTSAVE = true;
    logLine(Qt::red, tr("Current output directory : ") + outdirectory + QStringLiteral(" \n"));
    textEdit->moveCursor(QTextCursor::End);
    textEdit->setTextColor(Qt::red);
}

void MainWindow::saveOutput()
{
    const QString chosen = prompts().saveFileName(this, tr("Save Run Output to Text File"), outdirectory,
                                                  QStringLiteral("Corv_output.txt"));
    if (!chosen.isEmpty() && refuseSessionFolder(QFileInfo(chosen).absolutePath())) return;
    OutFileName = chosen;
    if (OutFileName.isEmpty()) return;
    OUTPUTSAVE = true;
    if (OutFileName.endsWith(QLatin1String(".txt"))) OutFileName.chop(4);
    outdirectory = OutFileName.left(OutFileName.lastIndexOf('/'));
    // The name given is that of the copies of the results in the working folder.
    if (!resultsName.isEmpty()) resultsName = OutFileName.mid(OutFileName.lastIndexOf('/') + 1);
}

// A session's working folder goes at Exit (or at a later start) with
// everything in it: it is never an output directory. True, after saying so,
// when folder is one.
bool MainWindow::refuseSessionFolder(const QString &folder)
{
    if (!liesInSessionFolder(folder)) return false;
    const QString why = tr("%1 is a working folder of Corvane, which is removed when its session ends: outputs "
                           "saved there would be lost. Choose another folder.")
                            .arg(folder);
    logLine(Qt::red, why);
    prompts().warning(this, tr("Corvane"), why);
    return true;
}

void MainWindow::fileSaveAs()
{
    saveRunOutputs(true);
}

// The base of the run's copies: the output directory and the name of the
// results in the working folder, else the name kept in OutFileName (the
// run's name, or "Corvane", when none is kept).
QString MainWindow::takeOutputBase()
{
    // Another data set opened, a run reopened or a history drawn since have
    // names of their own: the results keep theirs.
    if (!resultsName.isEmpty()) return outdirectory + '/' + resultsName;
    // The results in the working folder are a drawn history's evaluation:
    // they go under its own name, never the inversion's the drawing restored.
    if (QFileInfo(MyRunFile).completeBaseName() == forwardOutputName()) return forwardOutputBase();
    return takeInversionOutputBase();
}

QString MainWindow::forwardOutputBase() const
{
    return outdirectory + '/' + forwardOutputName();
}

QString MainWindow::takeInversionOutputBase()
{
    if (OutFileName.isEmpty())
        OutFileName = '/' + (MyRunName.isEmpty() ? QStringLiteral("Corvane") : MyRunName);
    OutFileName = outdirectory + OutFileName.mid(OutFileName.lastIndexOf('/'));
    return OutFileName;
}

SaveResult MainWindow::saveRunOutputs(bool showNotice, const QStringList &skip, SetFiles files)
{
    const QString base = takeOutputBase();
    QVector<OutputCopy> copies = outputCopies(MyDir, lastRunOutputs);
    copies.erase(std::remove_if(copies.begin(), copies.end(),
                                [&skip](const OutputCopy &c) { return skip.contains(c.source); }),
                 copies.end());
    SaveResult declined;
    for (const OutputCopy &c : copies) declined.failedSources << c.source;
    // What the caller keeps out of this save stays unsaved: the note keeps
    // naming it whatever becomes of the save.
    QStringList keptOut;
    for (const QString &source : skip)
        if (QFileInfo::exists(MyDir + '/' + source)) keptOut << source;
    // The note follows the save: its targets before anything is written
    // beside them, then each stage of their replacement.
    UnsavedResultsNote note = readUnsavedResultsNote(MyDir);
    note.results = declined.failedSources + keptOut;
    note.targets.clear();
    note.journal = SaveJournal();
    for (const OutputCopy &c : copies) note.targets.append({c.source, QFileInfo(base + c.suffix).absoluteFilePath()});
    writeUnsavedResultsNote(MyDir, note);
    QVector<KeptAside> leftBeside;
    runSaveDeclined =
        liesInSessionFolder(QFileInfo(base).absolutePath()) || !mayReplaceOutputs(base, copies, skip, &leftBeside, files);
    if (runSaveDeclined) {
        logLine(Qt::red, tr("The run outputs were not saved under %1; they stay in %2.").arg(base, MyDir));
        return declined;
    }
    // The earlier set's files the run does not make take names of their
    // own within the save, so that no name of the set holds two runs' files.
    const SaveResult result = saveOutputsRecorded(base, copies, leftBeside);
    if (result.failedSources.isEmpty())
        for (const KeptAside &o : leftBeside)
            logLine(Qt::red, tr("%1, of the earlier run of that name, is kept as %2.").arg(o.path, o.keptAs));
    if (result.failedSources.isEmpty()) {
        if (keptOut.isEmpty())
            forgetUnsavedResults(MyDir);
        else
            noteUnsavedResults(MyDir, keptOut);
        savedResultsBase = QFileInfo(base).absoluteFilePath();
    } else {
        noteUnsavedResults(MyDir, result.failedSources + keptOut);
    }
    for (const QString &problem : result.problems) logLine(Qt::red, problem);
    if (!result.problems.isEmpty())
        prompts().warning(this, tr("Corvane"),
                          tr("Some run outputs could not be saved; they stay in %1:\n%2")
                              .arg(MyDir, result.problems.join('\n')));
    // The notice says the run is saved: only when every output was.
    if (showNotice && result.summarySaved && result.problems.isEmpty() && !MyplotDraw && !QUIT_SENT)
        showSavedOutputNotice(base + ".txt");
    return result;
}

// Keeps a save's journal in the session folder's note, beside the results
// it names.
JournalRecorder MainWindow::journalInNote() const
{
    const QString folder = MyDir;
    return [folder](const SaveJournal &journal) {
        UnsavedResultsNote note = readUnsavedResultsNote(folder);
        note.journal = journal;
        return writeUnsavedResultsNote(folder, note);
    };
}

// OK and Cancel both just close the notice.
void MainWindow::showSavedOutputNotice(const QString &summary)
{
    QPointer<OutputFileDialog> notice = new OutputFileDialog(this, summary);
    prompts().awaitDialog(
        notice, [&notice] { return !notice || notice->isOKed || notice->isCancelled; },
        [this] { return QUIT_SENT != 0; });
    delete notice;
}

// A run's named copies replace without a question only the copies this
// session saved of the same run (a second save of the results now in the
// working folder), as they are on disk now. Any other file of those names (a
// sample, another session's run, an earlier run of this session that was
// saved, the run a continued run started from, whatever name was reopened),
// a write-protected one, and any earlier file
// at all when the run was cancelled, is replaced only when the user agrees;
// the question names the run each file holds. The user may answer long after
// the question was put, when another session has saved under these names:
// the save is planned again after every answer, and asks again while what it
// would replace is not what the user agreed to. With leftBeside, the earlier
// files under base that the copies (and the `skip`ped sources) do not make
// are part of the plan: kept under names of their own (*leftBeside, as the
// last plan has them).
bool MainWindow::mayReplaceOutputs(const QString &base, const QVector<OutputCopy> &copies, const QStringList &skip,
                                   QVector<KeptAside> *leftBeside, SetFiles files)
{
    ReplaceQuestion question;
    const auto plan = [&] {
        QVector<KeptAside> left;
        if (leftBeside) {
            // This run's own files saved before (its detrital log moved at
            // Exit, the plots made of it) stay.
            left = outputsLeftBeside(base, copies, skip, files);
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [this](const KeptAside &o) { return holdsThisRun(QFileInfo(o.path)); }),
                       left.end());
            *leftBeside = left;
        }
        question = replaceQuestion(base, copies, left, files);
        return question.named;
    };
    const QString title = files == SetFiles::OutputsAndPlots ? tr("Corvane") : tr("Generate all plots");
    return agreeToReplace(plan, [&] {
        return prompts().question(this, title, question.text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    });
}

// The question before the copies replace what is under their names now, and
// the files it names; no question (and no file) when nothing but this run's
// own copies is in the way.
MainWindow::ReplaceQuestion MainWindow::replaceQuestion(const QString &base, const QVector<OutputCopy> &copies,
                                                        const QVector<KeptAside> &leftBeside, SetFiles files) const
{
    // Plots made again of the same results take their own earlier copies'
    // places, a cancelled run's too.
    const bool plots = files == SetFiles::Plots;
    ReplaceQuestion asked;
    QStringList holders;
    QHash<QString, QStringList> held;
    for (const OutputCopy &c : copies) {
        const QFileInfo target(base + c.suffix);
        // A folder in the way is not replaced: the save names it.
        if (!target.exists() || target.isDir()) continue;
        QString file = target.filePath();
        // The owner's write permission taken away: the user protected the file
        // (root could still write it).
        if (!(target.permissions() & QFileDevice::WriteOwner))
            file = tr("%1 (write-protected)").arg(target.filePath());
        else if ((plots || cancelledRunText.isEmpty()) && holdsThisRun(target))
            continue;
        const QString holder = runHeldBy(target, base);
        if (!holders.contains(holder)) holders << holder;
        // Plots are made after their set's run file by their nature.
        held[holder] << file + (plots ? QString() : changedAfterItsRun(target, base));
        asked.named << target.filePath();
    }
    // The earlier set's files the run does not make leave its names with it.
    for (const KeptAside &o : leftBeside) {
        const QFileInfo earlier(o.path);
        const QString holder = runHeldBy(earlier, base);
        if (!holders.contains(holder)) holders << holder;
        held[holder] << (plots ? tr("%1 (not made again of these results: kept as %2)")
                               : tr("%1 (not made by this run: kept as %2)"))
                              .arg(o.path, QFileInfo(o.keptAs).fileName());
        asked.named << o.path << o.keptAs;
    }
    if (holders.isEmpty()) return asked;
    QStringList groups;
    for (const QString &holder : holders) groups << holder + ":\n  " + held[holder].join(QStringLiteral("\n  "));
    const QString question =
        plots ? tr("These files exist already and were not made of the results now in Corvane's working "
                   "folder:\n%1\n\nReplace them with these results' plots? (No keeps them; the plots are then not "
                   "written, and the results stay in %2.)")
        : files == SetFiles::ResultsForPlots
            ? tr("The results now in Corvane's working folder%3 are not saved under their name, and plots go only "
                 "beside their own run's files. These files exist already under that name:\n%1\n\nSave the "
                 "results with their plots in place of them? (No keeps them; no plot is written, and the results "
                 "stay in %2.)")
                  .arg(QStringLiteral("%1"), QStringLiteral("%2"),
                       cancelledRunText.isEmpty() ? QString() : tr(" (of a cancelled run, %1)").arg(cancelledRunText))
        : cancelledRunText.isEmpty()
            ? tr("These files exist already and were not written by this run:\n%1\n\nReplace "
                 "them with the run's outputs? (No keeps them; the outputs then stay in %2.)")
            : tr("The run was cancelled (%3). These files exist already:\n%1\n\nReplace them with "
                 "the cancelled run's partial outputs? (No keeps them; the outputs then stay in %2.)")
                  .arg(QStringLiteral("%1"), QStringLiteral("%2"), cancelledRunText);
    asked.text = question.arg(groups.join(QStringLiteral("\n\n")), MyDir);
    return asked;
}

// What a file of a saved set holds, for the question before it is replaced:
// the run this session saved there, else the run whose run file is beside
// it (saved when its run file was written: a save writes the run file last,
// and a file edited since keeps its run), else a file of no run.
QString MainWindow::runHeldBy(const QFileInfo &target, const QString &base) const
{
    const auto saved = sessionOutputs.constFind(target.absoluteFilePath());
    if (saved != sessionOutputs.constEnd() &&
        saved->identity == IdentifyFile(QFile::encodeName(target.absoluteFilePath()).toStdString()))
        return tr("Of %1 (this session)").arg(saved->heldRun);
    const QFileInfo runFile(base + QStringLiteral(".run"));
    if (!runFile.isFile())
        return tr("Of no run Corvane can name (no run file %1 beside it)").arg(runFile.filePath());
    return tr("Of %1").arg(
        savedRunDescription(QFileInfo(base).fileName(), runFile.filePath(), runFile.lastModified()));
}

// A file of a saved set written after its run file, which the save wrote
// last: changed since (by the user, say), said with when.
QString MainWindow::changedAfterItsRun(const QFileInfo &target, const QString &base) const
{
    const QFileInfo runFile(base + QStringLiteral(".run"));
    if (!runFile.isFile() || runFile.absoluteFilePath() == target.absoluteFilePath() ||
        target.lastModified() <= runFile.lastModified())
        return QString();
    return tr(" (last written %1, after its run file)")
        .arg(target.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
