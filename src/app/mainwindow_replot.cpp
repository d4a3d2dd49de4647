// File > "Open previous summary file for plotting": a finished run's saved
// summary and its companions come back under the working names, where every
// plot reads them, and the Plotting menu offers what they support. Nothing is
// recomputed, and nothing is written into the previous run's directory. The
// summary and its step-heating and luminescence companions are read and
// checked before anything of the current session changes.
#include "mainwindow.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTextEdit>

#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "run_outputs.h"
#include "shell_globals.h"
#include "summary_replot.h"
#include "working_files.h"
#include "track_mcmc_fix.h" // Gradient

namespace {

// The working names the plots read, with the saved companions' suffixes.
struct Companion
{
    const char *working;
    const char *suffix;
};
const Companion kCompanions[] = {
    {"MCMC_tto_fix.txt", "_tto_fix.txt"},       {"Corvane_predictions.txt", "_pred.txt"},
    {"Corvane_predep.txt", "_predep.txt"},      {"Detrital.txt", "_Detrital.txt"},
    {"43HeDiff.txt", "_43HeDiff.txt"},          {"4039ArDiff.txt", "_4039ArDiff.txt"},
    {"Corvane_LLo.txt", "_LLo.txt"},            {"OSLSummary.txt", "_OSLSummary.txt"},
    {"Corvane_Hierachical.txt", "_Hierachical.txt"},
    // The luminescence draws of the run's best models: a forward run of one
    // of them after the replot scores it as the run did.
    {"OSLDraws.txt", "_OSLDraws.txt"},
};
enum { kDensity, kPredictions, kPredep, kDetrital, kHe43, kAr, kLLo, kOSL, kHierarchical, kOSLDraws };

QString stemOf(const QString &summaryPath)
{
    return summaryPath.left(summaryPath.lastIndexOf('.'));
}

bool exists(const QString &stem, int companion)
{
    return QFile::exists(stem + QLatin1String(kCompanions[companion].suffix));
}

// What the companions say per sample, read from the saved files.
struct CompanionCounts
{
    QVector<int> he43, ar, osl;
    bool binaryHe43 = false, binaryAr = false;
};

bool scanCompanions(const QString &stem, int count, CompanionCounts *c, QString *problem)
{
    const bool little = MYLITTLEENDIAN != 0;
    c->he43.fill(0, count);
    c->ar.fill(0, count);
    c->osl.fill(0, count);
    if (exists(stem, kHe43) && !scanStepHeatingFile(stem + kCompanions[kHe43].suffix, StepHeatingKind::He43, count,
                                                     little, &c->he43, &c->binaryHe43, problem))
        return false;
    if (exists(stem, kAr) && !scanStepHeatingFile(stem + kCompanions[kAr].suffix, StepHeatingKind::Ar, count, little,
                                                   &c->ar, &c->binaryAr, problem))
        return false;
    return !exists(stem, kOSL) || scanLuminescenceSummary(stem + kCompanions[kOSL].suffix, count, &c->osl, problem);
}

} // namespace

void MainWindow::replotfile()
{
    MYLITTLEENDIAN = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 0;
    const QString chosen = prompts().openFileName(this, tr("Open Previous Corvane Summary file"),
                                                  QDir::currentPath(), tr("Data file (*)"));
    if (chosen.isEmpty()) return;
    QString problem;
    switch (loadSavedSummary(chosen, true, &problem)) {
    case SummaryLoad::Loaded:
        // The summary holds no data a chain could run on, and a run now would
        // write its outputs over the saved run's files under the saved run's
        // name: running needs a data set opened again.
        turnRunMenuOff();
        return;
    case SummaryLoad::ResultsKept:
        return;
    case SummaryLoad::Refused:
        break;
    }
    logLine(Qt::red, problem);
    prompts().warning(this, tr("Open previous summary file for plotting"), problem + '\n' + tr("Nothing was re-plotted."));
}

// The saved summary of the chosen file (and its companions) under the
// working names, and the Plotting menu for them. With newDataSet the summary's
// files become the session's data set (as the re-plot has it), once the user
// agreed that they take the place of the last run's unsaved results;
// otherwise the data set in place (a reopened run, which asked) stays, with
// its prior. Refused, with *problem, or with the results kept, nothing has
// changed.
MainWindow::SummaryLoad MainWindow::loadSavedSummary(const QString &chosen, bool newDataSet, QString *problem)
{
    const QString summaryPath = summaryPathFor(chosen);
    const QString stem = stemOf(summaryPath);
    ReplotSummary summary;
    CompanionCounts counts;
    if (!readReplotSummary(summaryPath, &summary, problem) ||
        !scanCompanions(stem, summary.samples.size(), &counts, problem))
        return SummaryLoad::Refused;
    if (!newDataSet && (!MyMopenfilesDialog || MyMopenfilesDialog->Nfiles != summary.samples.size())) {
        *problem = tr("The saved summary %1 holds %2 data files, not those of the run.")
                       .arg(summaryPath)
                       .arg(summary.samples.size());
        return SummaryLoad::Refused;
    }
    if (newDataSet && !mayReplaceUnsavedResults(ResultsReplacedBy::SavedSummary)) return SummaryLoad::ResultsKept;

    // From here the working folder holds the saved run's files, not the last
    // run's: every output of the last run goes (saved, or let go just now),
    // also those the saved run does not bring back (its oldest-track ages,
    // zoning trace, detrital logs, run file ...), which a plot or a save would
    // otherwise take for the saved run's.
    forgetLastRunResults();
    ++resultsSerial;
    replottedBase = QFileInfo(stem).absoluteFilePath();
    removeFiles(MyDir, savedOutputSources());
    TheCurrentDir = chosen.left(chosen.lastIndexOf('/') + 1);
    outdirectory = summaryPath.left(summaryPath.lastIndexOf('/'));
    logLine(Qt::black, tr("Opening previous run output files"));
    logLine(Qt::red, tr("Setting output directory to  : ") + outdirectory + QStringLiteral(" \n"));
    // The copies made at exit go to the output directory of a run: none of
    // them belongs into the previous run's directory.
    OUTPUTSAVE = false;

    QString copyProblem;
    if (!copyReplacing(summaryPath, MyDir + QStringLiteral("/CorvaneSummary.txt"), false, &copyProblem))
        logLine(Qt::red, copyProblem);
    bool found[sizeof kCompanions / sizeof *kCompanions] = {};
    for (int k = 0; k < int(sizeof kCompanions / sizeof *kCompanions); ++k) {
        if (!exists(stem, k)) continue;
        found[k] = copyReplacing(stem + kCompanions[k].suffix, MyDir + '/' + kCompanions[k].working, false,
                                 &copyProblem);
        if (!found[k]) logLine(Qt::red, copyProblem);
    }

    plot43He = found[kHe43];
    plotAr = found[kAr];
    // The spectra the saved run has, as for its initial lengths and
    // luminescence below: the keys that switch the per-sample view offer
    // none of the last run's.
    HaveHe43 = plot43He ? 1 : 0;
    HaveAr = plotAr ? 1 : 0;
    // The spectra's plots read each file as the kind it was written: the
    // session's output option, for the next run, stays as the user set it.
    if (plot43He)
        logLine(Qt::magenta, tr("Plotting 4He/3He + AHe : hit Ctrl to plot other data"));
    if (plotAr) {
        logLine(Qt::magenta, He43MDD ? tr("Plotting 4He/3He : hit Ctrl to plot other data")
                                     : tr("Plotting 40Ar/39Ar : hit Ctrl to plot other data"));
    }
    HaveLLo = found[kLLo] ? 1 : 0;
    HaveOSLData = found[kOSL] ? 1 : 0;
    for (int v = 0; v < summary.samples.size(); ++v) {
        MNHe43[v] = counts.he43.at(v);
        MNAr[v] = counts.ar.at(v);
        HaveOSL[v] = counts.osl.at(v) > 0 ? 1 : 0;
        NumberOSL[v] = counts.osl.at(v);
    }
    // The detrital sample is the last data file; its companion tells.
    HaveDetrital = found[kDetrital] ? summary.samples.size() : 0;
    takeReplotSummary(summary, newDataSet);
    buildReplotActions(found[kDensity], found[kPredictions], found[kPredep]);
    outputsOfDataSet = dataSetsOpened;
    return SummaryLoad::Loaded;
}

// The summary's header, prior and chain as the current session's data set:
// a new (never shown) input dialog holds the run's files and run name, and the
// run state its per-sample values.
void MainWindow::takeReplotSummary(const ReplotSummary &s, bool newDataSet)
{
    detachSampleActions();
    if (newDataSet) {
        endContinuation();
        // The summary's files are the data set now: an opening left waiting is over.
        closeInputsLeftBehind();
    }
    MopenfilesDialog *input = newDataSet ? new MopenfilesDialog(this, textEdit, REVIEW) : MyMopenfilesDialog;
    MyMopenfilesDialog = input;
    const int count = s.samples.size();
    if (newDataSet) {
        input->MyDir = MyDir;
        input->MyPath = MyDir;
        input->Nfiles = count;
    }
    NDummyFiles = 0;
    runData = RunDataSet();
    runData.workingDir = MyDir;
    for (int v = 0; v < count; ++v) {
        const ReplotSample &r = s.samples.at(v);
        if (newDataSet) {
            input->MyFilenames[v] = r.path;
            input->MyKinValueErr[v] = r.kinValueErr;
            input->NHe[v] = r.nHe;
            input->MyPredep[v] = r.predep;
            input->N_VR[v] = r.nVR;
            input->MySampleFT[v] = r.sampleFT;
        }
        Depth[v] = r.depth;
        DummySample[v] = r.dummy;
        if (r.dummy != 0) ++NDummyFiles;
        MySampleVR[v] = r.sampleVR;
        HaveProfile[v] = r.ageProfile ? 1 : 0;
        logLine(Qt::green, tr("File %1 : %2").arg(v).arg(r.path));
        RunSample sample;
        sample.path = newDataSet ? r.path : input->MyFilenames[v];
        sample.kinValueErr = r.kinValueErr;
        sample.nHe = r.nHe;
        sample.predep = r.predep;
        sample.nVR = r.nVR;
        sample.sampleFT = r.sampleFT;
        runData.samples << sample;
    }
    runData.hasRunNameDialog = true;
    runData.runName = s.runName;
    if (newDataSet) {
        input->MyRunNameDialog = new RunNameDialog(this, count, input->MyFilenames, this);
        input->MyRunNameDialog->RunName = s.runName;
        input->OKed = true;
    }

    Hierachical = s.hierarchy == 1;
    eUvary = s.hierarchy == 2 ? 1 : 0;
    Ebvary = s.hierarchy == 3 ? 1 : 0;
    nzr2 = 0;
    nzr1 = count - 1;
    if (s.hasReference) {
        nzr1 = s.nzr1;
        nzr2 = s.nzr2;
        ElevationDiffModel = s.elevationDiff;
    }
    if (s.hasDoHyp) {
        DoHyp = s.doHyp;
        NHypsometry = s.nHypsometry;
    }
    if (s.hasGradient) Gradient = s.gradient;
    // A reopened run keeps the prior it was run with; the summary's echo only
    // serves the plots' prior boxes.
    if (newDataSet) {
        QByteArray prior;
        for (const QString &line : s.priorLines) prior += line.toLocal8Bit() + '\n';
        if (writeWorkingFile(QStringLiteral("MTdata.txt"), prior)) priorDataFiles = inputDataFiles();
    }

    ReplotFileChain = s.chainLines;
    if (ReplotFileChain == 1)
        logLine(Qt::blue, tr("Some plots disabled as the output is for a single forward model run \n"));
    NFILES = Ndata = count;
}
