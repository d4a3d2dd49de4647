// Choosing the mixture, running its sampler with a progress dialog and a
// Cancel button, and the main window's state after a run.
#include "mainwindow.h"
#include "unsaved_input.h"

#include "checked_save_file.h"
#include "results_io.h"
#include "saved_runs.h"
#include "text_file_bytes.h"
#include "session_folder.h"
#include "user_prompts.h"

#include <cstring>
#include <new>
#include <vector>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTextEdit>

#include "componentdialogs.h"
#include "tessalynnormdialog.h"
#include "tessalynnormdialogs.h"
#include "tessalynskewdialog.h"
#include "tessalynskewdialogs.h"
#include "normal_mixture.h"
#include "skew_mixture.h"

// The iteration the sampler had reached when the user cancelled the run.
static int cancelledAtIteration = 0;

int ffDialog(int i)
{
    if (!pDialog)
        return ICANCEL;
    pDialog->setValue(i);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (pDialog->wasCanceled()) {
        ICANCEL = 1;
        cancelledAtIteration = i;
        return 1;
    }
    return 0;
}

// Shows a parameter dialog modeless and brings it to the front; the run reads
// its flags and fields when the user starts it.
static void present(QDialog *dialog)
{
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::LoadNormDialog()
{
    if (running)
        return;
    if (normDialog)
        reloadUnlessTyped(normDialog, [this] { normDialog->ParamsFilePrevious(); });
    else
        normDialog = new TessalynNormDialog(this);
    normDialog->CurrentDirectory = QDir::current();
    normDialog->openFor(CurrentFileOpen, normDialog->rateFields());
    present(normDialog);
    delete normDialogS;
    normDialogS = nullptr;
    chooseMixture(true);
}

void MainWindow::LoadSkewDialog()
{
    if (running)
        return;
    if (skewDialog)
        reloadUnlessTyped(skewDialog, [this] { skewDialog->ParamsFilePrevious(); });
    else
        skewDialog = new TessalynSkewDialog(this);
    skewDialog->CurrentDirectory = QDir::current();
    skewDialog->openFor(CurrentFileOpen, skewDialog->rateFields());
    present(skewDialog);
    delete skewDialogS;
    skewDialogS = nullptr;
    chooseMixture(false);
}

// The main window's part of choosing a mixture: the next run uses it, and a
// new choice discards the component numbers chosen for the previous one.
void MainWindow::chooseMixture(bool normal)
{
    MixRunAction->setEnabled(true);
    MixMonitorAction->setEnabled(true);
    delete kMonitorDialog;
    kMonitorDialog = nullptr;
    delete kSelectDialog;
    kSelectDialog = nullptr;
    NORM = normal;
}

// The settings of the dialog in use; a post-run view's chain lengths are
// copied into the dialog first, as the next run takes them from there.
template <class Dialog, class View>
static MixtureRunSettings settingsFrom(Dialog *dialog, View *view, int errorScaleSlot)
{
    MixtureRunSettings s;
    if (view) {
        dialog->Burnin->setText(view->Burnin->text());
        dialog->PostBurnin->setText(view->PostBurnin->text());
        dialog->Thinning->setText(view->Thinning->text());
    }
    s.cancelled = dialog->ICANCEL;
    s.errorScaleSampled = dialog->IALPHA || dialog->eek[errorScaleSlot].contains("-1");
    s.paramFile = dialog->SavedParamsFile;
    s.burnin = dialog->Burnin->text();
    s.postBurnin = dialog->PostBurnin->text();
    s.thinning = dialog->Thinning->text();
    return s;
}

// Without a parameter dialog (the mixture was never chosen through one) the
// run takes its settings from the mixture's parameter file.
MixtureRunSettings MainWindow::runSettings() const
{
    if (NORM && normDialog)
        return settingsFrom(normDialog, normDialogS, 1);
    if (!NORM && skewDialog)
        return settingsFrom(skewDialog, skewDialogS, SkewErrorScaleSlot);
    MixtureRunSettings s;
    s.paramFile = MyPath + (NORM ? "normprevious.txt" : "skewprevious.txt");
    const QByteArray path = s.paramFile.toUtf8();
    char message[600];
    if (NORM) {
        NormSettings p;
        NormDefaultSettings(&p);
        if (ReadNormParameterFile(path.constData(), &p, message, sizeof message) == NORM_PARAMS_MALFORMED)
            NormDefaultSettings(&p);
        s.errorScaleSampled = p.escale < 0.0;
        s.burnin = QString::number(p.buin);
        s.postBurnin = QString::number(p.post);
        s.thinning = QString::number(p.thin);
    } else {
        SkewParams p;
        SkewDefaultParams(&p);
        if (ReadSkewParams(path.constData(), &p, message, sizeof message) != 0)
            SkewDefaultParams(&p);
        s.errorScaleSampled = p.escale < 0.0;
        s.burnin = QString::number(p.BUIN);
        s.postBurnin = QString::number(p.MAX);
        s.thinning = QString::number(p.ithin);
    }
    return s;
}

void MainWindow::deleteMainOutputs()
{
    const char *const normal[] = {"Tessalyn_Norm.txt", "Tessalyn_Norm_cred.txt", "Tessalyn_Norm_props.txt"};
    const char *const skew[] = {"Tessalyn_Skew.txt", "Tessalyn_Skew_cred.txt"};
    if (NORM) {
        for (const char *name : normal)
            QFile::remove(SessionPath + name);
    } else {
        for (const char *name : skew)
            QFile::remove(SessionPath + name);
    }
}

void MainWindow::runBayes()
{
    if (running)
        return;
    // A parameter dialog left with Cancel starts no run, so the previous
    // run's results stay as they were.
    const MixtureRunSettings settings = runSettings();
    if (settings.cancelled)
        return;
    if (!mayReplaceUnsavedResults())
        return;
    // Loading a data file saved another file's results first, so those in the
    // session folder are the loaded file's own.
    resultsDataFile = CurrentFileOpen;
    QString noteProblem;
    if (!SessionFolder::noteRunDataFile(SessionPath, resultsDataFile, &noteProblem))
        logInRed({noteProblem});
    Precleanupfiles();
    enableRunResults(false);
    const int burnin = settings.burnin.toInt();
    const int postBurnin = settings.postBurnin.toInt();

    openProgressDialog(burnin + postBurnin);
    cancelledRunText(NORM).clear();

    const QByteArray paramFile = settings.paramFile.toUtf8();
    MixMonitorAction->setEnabled(false);
    ICANCEL = 0;
    deleteMainOutputs();
    takeWriteFailureTexts();  // failures of earlier work were shown already
    const int kkk = kMonitorDialog ? kMonitorDialog->kmonitor : 0;
    const bool completed = runSampler(paramFile, kkk);

    pDialog->hide();
    delete pDialog;
    pDialog = nullptr;

    if (ICANCEL) {
        reportCancelledRun(burnin + postBurnin);
    } else if (completed) {
        afterCompletedRun(settings);
    } else {
        reportRefusedRun(settings);
    }
    reportWriteFailures();
    if (closeAfterRun) {
        closeAfterRun = false;
        close();
    }
}

// The progress dialog of both mixtures is modeless: a modal one would keep
// the main window's close button, Exit and Ctrl+Q from being heard. The
// other windows are held instead while the run goes on.
void MainWindow::openProgressDialog(int iterations)
{
    pDialog = new QProgressDialog(NORM ? tr("Running BayesNorm") : tr("Running BayesSkew"), tr("Cancel"), 0,
                                  iterations);
    // A run whose file asks for more iterations than the range must not
    // close the dialog half way.
    pDialog->setAutoReset(false);
    pDialog->setAutoClose(false);
    pDialog->addAction(exitAction);
    emit progressDialogOpened(pDialog);
    pDialog->show();
}

// The sampler, its data and its parameter file must not change under a run:
// every action but Exit waits for its end, and so do the other windows (the
// parameter dialogs, the results window). The menu bar stays, for File > Exit.
void MainWindow::holdDuringRun(bool hold)
{
    if (!hold) {
        for (const QPointer<QAction> &action : heldActions)
            if (action)
                action->setEnabled(true);
        for (const QPointer<QWidget> &window : heldWindows)
            if (window)
                window->setEnabled(true);
        heldActions.clear();
        heldWindows.clear();
        return;
    }
    for (QAction *action : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action == exitAction || !action->isEnabled())
            continue;
        action->setEnabled(false);
        heldActions << action;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == this || window == pDialog || !window->isVisible() || !window->isEnabled())
            continue;
        window->setEnabled(false);
        heldWindows << window;
    }
}

bool MainWindow::agreesToStopRunAndQuit()
{
    return prompts().question(this, tr("Quit Tessalyn"),
                              tr("A run is going on. It is stopped first, as \"Cancel\" stops it, and Tessalyn "
                                 "quits once the run has ended.\n\nStop the run and quit?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// A cancelled run leaves what its sampler wrote so far: the window's log
// says so, and so does the first line of the run's log, which goes with the
// partial set when it is saved (under names of its own, see saveRunOutputs).
void MainWindow::reportCancelledRun(int iterations)
{
    cancelledRunText(NORM) = tr("stopped at iteration %1 of %2").arg(cancelledAtIteration).arg(iterations);
    logInRed({tr("Run cancelled: %1; its outputs are partial.").arg(cancelledRunText(NORM))});
    markRunLogCancelled(QStringLiteral("stopped at iteration %1 of %2").arg(cancelledAtIteration).arg(iterations));
}

// Puts the cancel first in the run's log (made when there is none), so that
// every saved partial set says it is one and where the run stopped.
void MainWindow::markRunLogCancelled(const QString &stoppedAt)
{
    const QString log = SessionPath + runLogName(NORM);
    QByteArray earlier;
    QString problem;
    if (QFile::exists(log) && !readTextFile(log, &earlier, &problem)) {
        logInRed({tr("Cannot mark the run's log %1 as cancelled: %2").arg(log, problem)});
        return;
    }
    if (!writeFileReplacing(log, cancelledRunLogLine(stoppedAt).toUtf8() + '\n' + earlier, &problem))
        logInRed({tr("Cannot mark the run's log %1 as cancelled: %2").arg(log, problem)});
}

// The last run's results that no save has taken yet are replaced by the next
// run of the same mixture only when the user says so: Save saves them beside
// their data file (the run starts once they are saved), Discard lets the run
// replace them, Cancel keeps them and starts nothing.
bool MainWindow::mayReplaceUnsavedResults()
{
    const QStringList unsaved = outputsTheNextRunReplaces();
    if (unsaved.isEmpty())
        return true;
    const QString owner = resultsOwner();
    const QMessageBox::StandardButton answer = prompts().questionWithButtonTexts(
        this, tr("Tessalyn"),
        tr("The last run's results were not saved; they are in %1: %2\n\nThe new run replaces them. Save them "
           "beside %3 first? (Discard lets the run replace them; Cancel keeps them and starts no run.)")
            .arg(SessionPath, unsaved.join(", "), owner),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel,
        {{QMessageBox::Save, tr("&Save")}, {QMessageBox::Discard, tr("&Discard")},
         {QMessageBox::Cancel, tr("&Cancel")}});
    if (answer == QMessageBox::Discard)
        return true;
    QStringList failed;
    if (answer == QMessageBox::Save && saveRunOutputs(owner, &failed)) {
        reportSavedOutputs();
        return true;
    }
    logInRed(QStringList{tr("Run not started: the last run's results are kept in %1.").arg(SessionPath)} + failed);
    return false;
}

// Outputs and exports the sampler could not write: said in the log and in
// the window, with each file's name.
void MainWindow::reportWriteFailures()
{
    const QStringList problems = takeWriteFailureTexts();
    if (problems.isEmpty())
        return;
    logInRed({tr("Some of the run's files were not written:"), problems.join('\n')});
    // The box names the first few and leaves the whole list to the log, which
    // scrolls: a box as tall as every failure would not fit on the screen.
    prompts().warning(this, tr("Tessalyn"),
                      tr("Some of the run's files were not written:\n\n%1")
                          .arg(firstFew(problems, tr("... and %1 more, all listed in the log."))));
}

// Lines the user must not miss, in red; the log goes on in black.
void MainWindow::logInRed(const QStringList &lines)
{
    textEdit->setTextColor(Qt::red);
    for (const QString &line : lines)
        textEdit->append(line);
    textEdit->setTextColor(Qt::black);
}

// The first few problems for a message box that fits the screen, and how
// many more there are.
QString MainWindow::firstFew(const QStringList &problems, const QString &more)
{
    const int shown = 4;
    QString text = problems.mid(0, shown).join("\n\n");
    if (problems.size() > shown)
        text += "\n\n" + more.arg(problems.size() - shown);
    return text;
}

namespace {

// A skew run's Corvane export is one of the run's outputs: it is written
// into the session's folder under fixed names ("SCorv.txt", "MP_1.corvane",
// ...) and goes beside the data file only with the rest of the run's set,
// when that is saved. The data file's export stem is put back afterwards.
class ExportIntoSession
{
public:
    ExportIntoSession() : stem(filer, filer + sizeof filer), length(il)
    {
        const QByteArray folder = QFile::encodeName(SessionPath);
        // A folder path too long for the stem exports nothing rather than
        // writing beside the data file.
        il = length > 0 && folder.size() < int(sizeof filer) ? folder.size() : 0;
        std::memcpy(filer, folder.constData(), size_t(il));
        filer[il] = '\0';
    }
    ~ExportIntoSession()
    {
        std::memcpy(filer, stem.data(), sizeof filer);
        il = length;
    }
    ExportIntoSession(const ExportIntoSession &) = delete;
    ExportIntoSession &operator=(const ExportIntoSession &) = delete;

private:
    std::vector<char> stem;
    int length;
};

} // namespace

// Runs the sampler of the mixture in use; true when it ran to its end.
bool MainWindow::runSampler(const QByteArray &paramFile, int kkk)
{
    const ExportIntoSession exportIntoSession;
    QByteArray directory = SessionPath.toLocal8Bit();
    running = true;
    holdDuringRun(true);
    fDialog = ffDialog;
    bool completed = false;
    try {
        if (NORM) {
            bayesnorm(&kmin, &kmax, kkk, paramFile.constData(), directory.size(), directory.data());
            completed = NormRunStatus == NORM_RUN_COMPLETED;
        } else {
            bayesskew(&kmin, &kmax, kkk, paramFile.constData(), directory.size(), directory.data());
            completed = SkewLastRunStatus == SKEW_RUN_COMPLETED;
        }
    } catch (const std::bad_alloc &) {
        // The sampler could not hold its arrays: the run ends, the data stay.
        prompts().warning(this, tr("Tessalyn"), tr("The run stopped: the computer has not enough memory for it."));
    }
    fDialog = nullptr;
    holdDuringRun(false);
    running = false;
    return completed;
}

// The sampler refused to start: say why, and leave every action as it was.
void MainWindow::reportRefusedRun(const MixtureRunSettings &settings)
{
    const QByteArray path = settings.paramFile.toUtf8();
    char message[600] = "";
    bool malformed;
    if (NORM) {
        NormSettings p;
        malformed = ReadNormParameterFile(path.constData(), &p, message, sizeof message) == NORM_PARAMS_MALFORMED;
    } else {
        SkewParams p;
        SkewDefaultParams(&p);
        malformed = ReadSkewParams(path.constData(), &p, message, sizeof message) < 0;
    }
    QString reason;
    if (malformed)
        reason = QString::fromLocal8Bit(message);
    else if (R1 < (NORM ? 1 : 2))
        reason = NORM ? tr("The normal mixture needs at least one age.")
                      : tr("The skew mixture needs at least two ages.");
    else
        reason = tr("The sampler could not write its output files in %1.").arg(SessionPath);
    prompts().warning(this, tr("Tessalyn"), tr("The run did not start:\n%1").arg(reason));
}

// A parameter dialog shown again reads its file again, unless it is still
// open with values the user typed: those stay, and it is only brought up.
// Read again, it holds nothing typed.
void MainWindow::reloadUnlessTyped(QWidget *dialog, const std::function<void()> &reload)
{
    if (unsaved_input::holdsUnsavedInput(dialog))
        return;
    reload();
    unsaved_input::markSaved(dialog);
}

// The post-run view reads the parameter file the sampler has just rewritten.
template <class View>
void MainWindow::showPostRunView(View *&view)
{
    if (view)
        reloadUnlessTyped(view, [view] { view->ParamsFile(); });
    else
        view = new View(this);
    present(view);
}

// Every entry that reads the run's outputs: offered only while they exist.
void MainWindow::enableRunResults(bool available)
{
    QAction *const entries[] = {plotMAPChainAction,        plotLLChainAction,        plotSampleAgeAction,
                                plotAlphaChainAction,      plotHistAlphaAction,      plotHistKAction,
                                plotDistributionAction1,   plotComponentsAction1,    plotClassificationAction1,
                                plotPredictedAgesAction1,  SummaryStats1,            plotDistributionAction2,
                                plotComponentsAction2,     plotClassificationAction2, plotPredictedAgesAction2,
                                SummaryStats2,             kDialogAction,            plotDistributionAction3,
                                plotComponentsAction3,     plotClassificationAction3, plotPredictedAgesAction3,
                                SummaryStats3,             plotMuAction,             plotSDAction,
                                plotPIAction,              plotNUAction};
    for (QAction *action : entries)
        action->setEnabled(available);
}

void MainWindow::afterCompletedRun(const MixtureRunSettings &settings)
{
    if (NORM)
        showPostRunView(normDialogS);
    else
        showPostRunView(skewDialogS);
    plotMAPChainAction->setEnabled(true);
    plotLLChainAction->setEnabled(true);
    plotSampleAgeAction->setEnabled(true);
    plotAlphaChainAction->setEnabled(settings.errorScaleSampled);
    plotHistAlphaAction->setEnabled(settings.errorScaleSampled);
    QAction *const afterRun[] = {plotHistKAction,           plotDistributionAction1,   plotComponentsAction1,
                                 plotClassificationAction1, plotPredictedAgesAction1,  SummaryStats1,
                                 plotDistributionAction2,   plotComponentsAction2,     plotClassificationAction2,
                                 plotPredictedAgesAction2,  SummaryStats2,             kDialogAction,
                                 saveAsAction};
    for (QAction *action : afterRun)
        action->setEnabled(true);
    if (NORM)
        StoreRunFileNORM.clear();
    else
        StoreRunFileSKEW.clear();
    QAction *const expected[] = {plotDistributionAction3, plotComponentsAction3, plotClassificationAction3,
                                 plotPredictedAgesAction3};
    for (QAction *action : expected)
        action->setEnabled(false);
    logRunResult();
    if (!NORM)
        noteGrainlessComponents();
}

// Components of the run's export that took no grain: named as their files
// would be named beside the data file.
void MainWindow::noteGrainlessComponents()
{
    QStringList grainless;
    const QFileInfo data(CurrentFileOpen);
    for (const std::string &name : CorvaneExportGrainless())
        grainless << data.path() + '/' + data.completeBaseName() + QFileInfo(QFile::decodeName(name.c_str())).fileName();
    if (!grainless.isEmpty())
        logInRed({tr("Components that took no grain have nothing to model and were not exported:"),
                  grainless.join('\n')});
}

// Shows the posterior distribution of the number of components from the run
// log, so the outcome is visible without opening a plot.
void MainWindow::logRunResult()
{
    textEdit->setTextColor(Qt::darkGreen);
    textEdit->append(tr("Run completed: numbers of components visited %1 to %2").arg(kmin).arg(kmax));
    ResultsFile log(runLogName(NORM));
    QString line;
    bool inside = false;
    while (log.next(line)) {
        if (line == "Distribution on no. of components") {
            inside = true;
            textEdit->append(tr("Posterior probability of the number of components:"));
            continue;
        }
        if (line == "ENDCOMPONENTS")
            break;
        if (inside)
            textEdit->append(line);
    }
    if (!log.problem().isEmpty()) {
        textEdit->setTextColor(Qt::red);
        textEdit->append(tr("Cannot read %1: %2").arg(log.path(), log.problem()));
    }
    textEdit->setTextColor(Qt::black);
}
