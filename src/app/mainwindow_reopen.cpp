// File > "Open previous Corvane run": a run file brings back the data files,
// settings, prior and restart state of a finished run, so that the next Run
// continues (or repeats) it. The run file is read and checked whole, the
// rerun question answered and every data file found before anything of the
// current data set changes; a refused run file leaves it as it was.
#include "mainwindow.h"
#include "text_file_bytes.h"
#include "user_prompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QCheckBox>
#include "checked_save_file.h"

#include "hediff_models.h" // Reload43
#include "mcmcdialog.h"
#include "mopenfilesdialog.h"
#include "rerun_prompts.h"
#include "run_file_reader.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "summary_replot.h"
#include "thermalhistorypdialog.h"
#include "track_mcmc_fix.h"

namespace {

bool canOpen(const QString &path)
{
    QFile file(path);
    QString why;
    return !path.isEmpty() && openTextFileForReading(&file, &why);
}

QByteArray joinedLines(const QStringList &lines)
{
    QByteArray text;
    for (const QString &line : lines) text += line.toLocal8Bit() + '\n';
    return text;
}

} // namespace

void MainWindow::Prevopen()
{
    if (!sampleGivenUpFor(tr("Open previous Corvane run"), tr("Opening a previous run"), tr("open a previous run")))
        return;
    const QString start = ALREADYRUN ? outdirectory : QDir::currentPath();
    const QString path =
        prompts().openFileName(this, tr("Open Corvane run file"), start, tr("Corvane run file (*.run)"));
    if (path.isEmpty()) return;

    ReopenedRun run;
    QString problem;
    if (!readRunFile(path, &run, &problem)) {
        refuseRunFile(problem);
        return;
    }
    // The run's saved outputs beside its run file come back for plotting in
    // the place of the last run's results: unsaved, they go only as the user says.
    if (QFile::exists(summaryPathFor(path)) && !mayReplaceUnsavedResults(ResultsReplacedBy::ReopenedRun)) return;
    ReRunDialog *rerun = askHowTheChainStarts(this, QUIT_SENT);
    if (!rerun || QUIT_SENT || !locateDataFiles(path, &run.paths)) {
        delete rerun;
        return;
    }
    takeReopenedRun(run, path, rerun);
}

void MainWindow::refuseRunFile(const QString &problem)
{
    logLine(Qt::red, problem);
    prompts().warning(this, tr("Open previous Corvane run"), problem + '\n' + tr("The run is not reopened."));
}

// A data file missing from its place is asked for; the files after it are
// then looked for in the directory where it was found, under their own
// names. False, with the missing file named, when the user does not find it.
bool MainWindow::locateDataFiles(const QString &runFile, QStringList *paths)
{
    QString relocatedDir;
    for (QString &dataFile : *paths) {
        if (!relocatedDir.isEmpty()) dataFile = relocatedDir + dataFile.mid(dataFile.lastIndexOf('/') + 1);
        if (canOpen(dataFile)) continue;
        const QString found = locateMissingDataFile(this, dataFile, QDir::currentPath(), QUIT_SENT);
        if (QUIT_SENT) return false;
        if (!canOpen(found)) {
            refuseRunFile(tr("The data file %1 named in the run file %2 was not found.").arg(dataFile, runFile));
            return false;
        }
        dataFile = found;
        relocatedDir = found.left(found.lastIndexOf('/') + 1);
    }
    return true;
}

// The current data set gives way to the reopened run: its files, settings,
// prior and restart state are written into the working directory, and the
// run assembly checks the data as after File > Open.
void MainWindow::takeReopenedRun(const ReopenedRun &run, const QString &runFile, ReRunDialog *rerun)
{
    delete MyThermalHistoryPDialog;
    MyThermalHistoryPDialog = nullptr;
    dismantleInput();
    OutFileName.clear();
    for (int &reload : Reload43) reload = 1;

    // The run's own choices (ignored samples, reference samples) follow.
    MopenfilesDialog *input = startOpening(REVIEW);
    input->MyDir = MyDir;
    input->MyPath = MyDir;
    input->ReRunNameFile = rerunName(runFile);
    THERMALDONE = true;
    NDummyFiles = 0;
    const int count = run.paths.size();
    input->Nfiles = count - 1;
    Ndata = count;
    for (int i = 0; i < count; ++i) {
        input->MyFilenames[i] = run.paths.at(i);
        const int dummy = run.dummy.at(i);
        DummySample[i] = dummy < 0 ? 0 : dummy;
        if (dummy >= 0) IGNORE_ALL[i] = dummy;
        if (dummy > 0) ++NDummyFiles;
    }
    NTIME_MIN = 1;
    if (run.hasPredictionFlag) PredictIgnoredAtEnd = run.predictIgnoredAtEnd;

    input->IPREVIOUS = true;
    input->update();
    input->IPREVIOUS = false;
    if (!input->OKed) {
        delete rerun;
        logLine(Qt::red, tr("The data files of %1 did not pass the data check: the run is not reopened.").arg(runFile));
        return;
    }
    // The data set in place of the earlier one ended its continuation:
    // this run's starts now.
    MyReRunDialog = rerun;
    if (rerun->runID == ReRunDialog::LastModel || rerun->runID == ReRunDialog::MaxLikelihoodModel)
        continuation = {runFile, rerun->runID, QString()};
    reopenSettings(run.settings);
    if (run.hasReference) {
        nzr1R = run.nzr1R;
        nzr2R = run.nzr2R;
    }
    const bool recorded = !run.priorLines.isEmpty();
    if (writeWorkingFile(QStringLiteral("MTdata.txt"),
                         joinedLines(recorded ? run.priorLines : defaultPriorLines(TimeMaxTt, count))))
        priorDataFiles = inputDataFiles();
    // A restart file of some other run must not start this one's chain.
    if (run.restartLines.isEmpty())
        QFile::remove(MyDir + QStringLiteral("/MTReRun.txt"));
    else
        writeWorkingFile(QStringLiteral("MTReRun.txt"), joinedLines(run.restartLines));

    MyThermalHistoryPDialog =
        new ThermalHistoryPDialog(this, input->MaxAge, input->TimeMaxTt, input->Nfiles, CRASH, ForwardPath);
    for (QAction *a : {ThermalHistPAction, SingleTtAction, setRunAction, RunAction}) a->setEnabled(true);
    runMenu->setEnabled(true);
    CRASH = false;
    ALREADYRUN = false;
    logLine(Qt::blue, continuation.pending() ? tr("Reopened run %1: the next Run continues it.").arg(runFile)
                                             : tr("Reopened run %1: the next Run starts a chain of its own from a "
                                                  "random model.")
                                                   .arg(runFile));
    // The run's saved outputs beside its run file come back for plotting.
    QString problem;
    if (QFile::exists(summaryPathFor(runFile)) && loadSavedSummary(runFile, false, &problem) == SummaryLoad::Refused)
        logLine(Qt::red, problem);
}

// The settings file the MCMC settings dialog reads, and the dialog filled
// with the run's settings.
void MainWindow::reopenSettings(const QStringList &s)
{
    if (!writeWorkingFile(QStringLiteral("MCMC_run.txt"), settingsFileText(s))) return;
    MyMCMCDialog = new MCMCDialog(this, MyMopenfilesDialog->Nfiles, TimeMaxTt, false, ForwardPath);
    MCMCDialog *d = MyMCMCDialog;
    QLineEdit *const fields[] = {d->BurninlineEdit,     d->PostBurninlineEdit,  d->ThinninglineEdit,
                                 nullptr,               nullptr,                d->TimesigmalineEdit,
                                 d->TempsigmalineEdit,  d->OffsetsigmalineEdit, d->TSCALElineEdit,
                                 d->OFFSCALElineEdit,   d->FTsigmalineEdit,     d->HesigmalineEdit,
                                 d->VRsigmalineEdit,    d->TempsigmalineEdit_2, d->TimesigmalineEdit_2,
                                 d->OffsetsigmalineEdit_2, d->BirthlineEdit,    d->DeathlineEdit,
                                 d->FTsigmalineEdit_1,  d->HesigmalineEdit_1,   d->VRsigmalineEdit_1};
    for (int k = 0; k < int(sizeof fields / sizeof *fields); ++k)
        if (fields[k]) fields[k]->setText(s.value(k));
    const int proposal = s.value(3).toInt();
    if (proposal == 0 || proposal == 1) {
        (proposal ? d->radioButton : d->radioButton_2)->setChecked(true);
        d->GaussianProposal = Proposal = proposal;
    }
    const int rejectComplex = s.value(4).toInt();
    if (rejectComplex == 0 || rejectComplex == 1) {
        d->radioButtonRejectComplex->setChecked(rejectComplex == 1);
        d->RejectComplex = RejectComplex = rejectComplex;
    }
}

// A working file written whole; one that cannot be written is reported and
// the reopening goes on without it.
bool MainWindow::writeWorkingFile(const QString &name, const QByteArray &text)
{
    CheckedSaveFile file(MyDir + '/' + name);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit()) return true;
    logLine(Qt::red, tr("Cannot write file %1:\n%2.").arg(file.fileName(), file.errorString()));
    return false;
}
