// Getting data into a run from the main window: opening sample files (File
// > Open, the recent-file list, review), the prior launcher's use of the
// opened files, the sample settings launcher, and the placeholder question
// of a detrital sample opened alone.
#include "mainwindow.h"
#include "text_file_bytes.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "countsdialog.h"
#include "detrital_dialogs.h"
#include "file_set_save.h"
#include "hediff_models.h" // ForwardCalculation
#include "hedialog.h"
#include "input_limits.h"
#include "user_prompts.h"
#include "lengthsdialog.h"
#include "mcmc_settings_file.h"
#include "mcmcdialogpost.h"
#include "mopenfilesdialog.h"
#include "offsetdialog.h"
#include "polling.h"
#include "run_state.h"
#include "run_name_dialog.h"
#include "samplesettingsdialog.h"
#include "samplesettingsvrnotice.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "thermalhistorypdialog.h"
#include "vitrinitedialog.h"
#include "track_mcmc_fix.h" // PredictIgnoredAtEnd

// ---- Opening sample files ----------------------------------------------------------

// The previous data set goes: its file names and, with it, what its runs
// left in the menus and in the run state.
void MainWindow::dismantleInput()
{
    if (MopenfilesDialog *old = MyMopenfilesDialog) {
        old->IPREVIOUS = false;
        for (int i = 0; i < old->Nfiles && i < MAXFILES; ++i) old->MyFilenames[i].clear();
        old->Nfiles = 0;
        MyMopenfilesDialog = nullptr;
        old->discard();
    }
    forgetRunsOfDataSet();
}

// The one place where a data set that is opened, built or given up takes
// leave of the runs made on the one before: the per-sample plot entries and
// the result entries no longer belong to the data, nor what the engine kept
// of it or the acceptance rates its runs measured, and the output directory
// that a run took (the folder of its data, or one chosen since) is chosen
// anew for the next. An output directory chosen before any run stays.
void MainWindow::forgetRunsOfDataSet()
{
    QAction **perSample[] = {PlotActionIndL,   PlotActionIndM,       PlotActionIndE,
                             PlotActionIndTti, PlotActionIndTtModei, PlotActionIndMode,
                             PlotActionIndKin, PlotActionIndHe,      PlotActionIndPredep,
                             PlotActionIndHier};
    for (QAction **actions : perSample) {
        for (int i = 0; i < MAXSETS; ++i) {
            delete actions[i]; // leaves its submenu
            actions[i] = nullptr;
        }
    }
    heMonitors.clear();
    endContinuation();
    // Settings saved from the last run's post-run dialog belong to that run.
    if (MyMCMCDialogPost) MyMCMCDialogPost->RERUN = false;
    // What the engine keeps of a data set between its runs, and the
    // acceptance rates its runs measured, are not the new data set's.
    ForgetDataSet();
    QString problem;
    if (!forgetMeasuredRates(ForwardPath, &problem))
        logLine(Qt::red, tr("The acceptance rates of the runs before stay in the MCMC settings: %1").arg(problem));
    if (OUTPUTSAVE && !resultsName.isEmpty()) resultsKeepOutputDirectory = true;
    if (ALREADYRUN || ReplotFile || completedRuns > completedRunsOfEarlierData) OUTPUTSAVE = false;
    ALREADYRUN = false;
    completedRunsOfEarlierData = completedRuns;
    for (QAction *a : {plotLLChainAction, plotMAPChainAction, plotActionTtLL, plotActionPredLL, SummaryStatsActionLL,
                       plotActionTtMAP, plotActionPredMAP, SummaryStatsActionMAP, plotActionTtMode,
                       plotActionPredMode, SummaryStatsActionMode})
        a->setEnabled(false);
    plotModeSubMenuTti->setEnabled(false);
    plotModeSubMenui->setEnabled(false);
    for (QAction *a : {plotActionTtExp, plotActionPredExp, SummaryStatsActionExp, plotActionOffsetExp})
        a->setEnabled(false);
    for (QMenu *m : {plotEXPSubMenuTti, plotEXPSubMenui, plotLLSubMenui, plotMAPSubMenui}) m->setEnabled(false);
    plotActionOffHist->setEnabled(false);
    plotActionOffHist1->setEnabled(false);
    // The outputs in the working folder are no longer this data set's.
    ++dataSetsOpened;
}

// Every opening of data files gets an input dialog of its own and starts
// from the run state of the program's first opening.
MopenfilesDialog *MainWindow::startOpening(bool review)
{
    endContinuation();
    closeInputsLeftBehind();
    MopenfilesDialog::forgetEarlierOpening();
    MopenfilesDialog *input = new MopenfilesDialog(this, textEdit, review);
    MyMopenfilesDialog = input;
    // The working files then hold what a data file holds: nothing of them is unsaved.
    input->workingFilesWritten = [this] { takeDraftSnapshot(); };
    QPointer<MopenfilesDialog> self = input;
    input->mayWriteWorkingFiles = [this, self] { return self && inputMayWriteWorkingFiles(self); };
    input->mayFinish = [this, self] { return self && inputIsCurrent(self); };
    return input;
}

// The draft's working files have one owner, the sample being built: a file
// input window that is not the current opening's (another opening, Build New
// or a sheet's OK came since) writes nothing and closes.
bool MainWindow::inputIsCurrent(MopenfilesDialog *input)
{
    if (input == MyMopenfilesDialog) return true;
    prompts().warning(input, tr("Corvane File Input"),
                      tr("This file input window was left from an earlier opening of data files; it opens "
                         "nothing now and closes. Use File > Open or File > Review to open a data file."));
    input->reject();
    return false;
}

// A data file chosen in the file input window replaces the sheets' working
// files: a sample built meanwhile (its draft taken up, a sheet typed) is
// named and given up only when the user agrees.
bool MainWindow::inputMayWriteWorkingFiles(MopenfilesDialog *input)
{
    if (!inputIsCurrent(input)) return false;
    if (input->IRECENT || input->INPUTDATA || !draftHeld()) return true;
    if (!agreesToGiveUpSample(input->windowTitle(), tr("Opening a data file"), tr("open it"))) return false;
    giveUpSampleWindows();
    removeSampleWorkingFiles();
    return true;
}

// File input windows on screen that no Finish has taken yet belong to an
// opening that is over once another opening, Build New or a sheet's OK
// comes: each goes (its wait ends with it).
void MainWindow::closeInputsLeftBehind()
{
    for (MopenfilesDialog *input : findChildren<MopenfilesDialog *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!input->isVisible() || input->OKed) continue;
        if (input == MyMopenfilesDialog) MyMopenfilesDialog = nullptr;
        input->discard();
    }
}

// Opening files writes the sheets' working files: a sample under way in the
// sheets is given up first, once the user agrees to lose what was typed.
bool MainWindow::sampleGivenUpFor(const QString &title, const QString &doing, const QString &goOn)
{
    if (!agreesToGiveUpSample(title, doing, goOn)) return false;
    if (draftHeld()) {
        giveUpSampleWindows();
        removeSampleWorkingFiles();
    }
    return true;
}

// File > Open: the flag of a review left at its file chooser goes too, so
// that this opening is no review.
void MainWindow::Mopen()
{
    if (!sampleGivenUpFor(tr("Open existing Corvane data files"), tr("Opening data files"), tr("open data files")))
        return;
    REVIEW = false;
    openDataFiles();
}

void MainWindow::openDataFiles()
{
    if (!ReplotFile && !REVIEW)
        dismantleInput();
    else if (!REVIEW)
        ++dataSetsOpened; // the re-plotted summary is not the new data's
    ReplotFile = false;
    PassReplotFile = 0;

    QPointer<MopenfilesDialog> input = startOpening(REVIEW);
    showInFront(input);
    input->show();
    ThermalHistPAction->setEnabled(true);
    SingleTtAction->setEnabled(true);
    turnRunMenuOff();
    input->Review = REVIEW;
    ReviewMyDir.clear();

    // The wait ends with Finish, or with Cancel (which hides the dialog); a
    // cancelled file chooser leaves the dialog open and the wait going.
    pollUntil([&input] { return !input || input->OKed || (input->CANCELLED && !input->isVisible()); }, QUIT_SENT);
    if (!input || !input->OKed || QUIT_SENT) return;
    // The title names the data in use from now on, not the earlier data set's.
    if (input->Nfiles > 0) showFileInTitle(input->MyFilenames[std::min(input->Nfiles, int(MAXFILES)) - 1]);

    if (input->Review) {
        ReviewMyDir = input->MyFilenames[0].left(input->MyFilenames[0].lastIndexOf('/'));
        REVIEW = false;
        startSampleRecord();
        CDialog();
        return;
    }
    PredictIgnoredAtEnd = input->Nfiles > 1 ? input->PredictIgnoredAtEnd : 0;
    if (input->MyRunNameDialog) showInFront(input->MyRunNameDialog);
}

// A file of the recent-file list is opened as File > Open opens one file,
// without a file chooser and without Finish.
void MainWindow::openRecentData(const QString &fileName)
{
    dismantleInput();
    ReplotFile = false;
    PassReplotFile = 0;
    QPointer<MopenfilesDialog> input = startOpening(false);
    input->MyFilenames[0] = fileName;
    input->IRECENT = true;
    if (!input->MDFRecent()) return;
    input->update();
    if (!input) return;
    showFileInTitle(fileName);
    input->raise();
    Hierachical = input->Hierachical != 0;
    PredictIgnoredAtEnd = 0;
}

// The file-input dialog when it holds a data set (it exists and was not
// cancelled).
MopenfilesDialog *MainWindow::usableInput() const
{
    return MyMopenfilesDialog && !MyMopenfilesDialog->CANCELLED ? MyMopenfilesDialog : nullptr;
}

// The data files of the opened data set, in the run's order; none without one.
QStringList MainWindow::inputDataFiles() const
{
    QStringList files;
    if (const MopenfilesDialog *input = usableInput())
        for (int i = 0; i < input->Nfiles && i < MAXFILES; ++i) files << input->MyFilenames[i];
    return files;
}

// The prior file in the working directory was written for the opened data
// (or for no data set in particular). A prior of other data would offer
// their time span, boxes and profile offsets for these.
bool MainWindow::workingPriorFitsTheData() const
{
    return priorDataFiles.isEmpty() || !usableInput() || priorDataFiles == inputDataFiles();
}

// ---- The prior launcher ---------------------------------------------------------------

// A sample built in the data sheets and saved from the sample settings
// becomes the run's one data file, named after the file.
void MainWindow::loadAssembledSample()
{
    dismantleInput();
    MopenfilesDialog *input = startOpening(REVIEW);
    input->INPUTDATA = true;
    input->MyFilenames[0] = MyThermalHistorySDialog->MyfileName;
    input->Hierachical = 0;
    Hierachical = false;
    input->IRECENT = false;
    input->MDopen();
    input->update();
    if (!usableInput() || input->Nfiles < 1) return;
    QString name = input->MyFilenames[0].mid(input->MyFilenames[0].lastIndexOf('/') + 1);
    const int dot = name.lastIndexOf('.');
    if (dot >= 0) name.truncate(dot);
    MyRunName = name + QLatin1String("run");
    if (input->MyRunNameDialog) input->MyRunNameDialog->RunName = MyRunName;
    OutFileName.clear();
}

void MainWindow::THPDialog()
{
    float MaxAge = 0;
    ForwardCalculation = 0;
    delete MyThermalHistoryPDialog;
    MyThermalHistoryPDialog = nullptr;
    if (!usableInput() && FTAGEDONE && MyCountsDialog)
        MaxAge = MyCountsDialog->CentralAgelineEdit->text().simplified().section(' ', 0, 0).toFloat();
    if (MyThermalHistorySDialog && !MyMopenfilesDialog && MyThermalHistorySDialog->LOCALINPUTDATA)
        loadAssembledSample();
    if (MopenfilesDialog *input = usableInput()) {
        MaxAge = input->MaxAge;
        TimeMaxTt = input->TimeMaxTt;
        countOpenedDataFiles();
        Hierachical = input->Hierachical != 0;
    }
    const bool offerWorkingPrior = workingPriorFitsTheData();
    if (!offerWorkingPrior && QFile::exists(ForwardPath + QStringLiteral("/MTdata.txt")))
        logLine(Qt::blue, tr("The prior of the earlier data files is not offered for these: the prior dialog starts "
                             "from their own defaults (\"Open Existing Thermal history file\" reads a saved prior)."));
    MyThermalHistoryPDialog =
        new ThermalHistoryPDialog(this, MaxAge, TimeMaxTt, NFILES, CRASH, ForwardPath, offerWorkingPrior);
    connect(MyThermalHistoryPDialog, &ThermalHistoryPDialog::workingPriorWritten, this,
            [this] { priorDataFiles = inputDataFiles(); });

    // A prior read with a zero offset puts up its notice first; the user
    // answers it before the prior dialog shows. Cancel, Escape or the
    // window's close button answer it as well, so the wait always ends.
    QPointer<OffsetDialog> notice = MyThermalHistoryPDialog->MyOffsetDialog;
    if (notice && std::fabs(ElevationDiffModel) > 0) {
        if (!pollUntil([&notice] { return !notice || notice->isOKed || notice->isCancelled; }, QUIT_SENT)) return;
    }
    if (notice) notice->hide();
    MyThermalHistoryPDialog->show();
    MyThermalHistoryPDialog->raise();
    MyThermalHistoryPDialog->activateWindow();

    // A new prior makes the previous run's result plots stale.
    QAction *const stale[] = {plotLLChainAction,   plotMAPChainAction,    plotActionTtLL,       plotActionPredLL,
                              SummaryStatsActionLL, plotActionTtMAP,      plotActionPredMAP,    SummaryStatsActionMAP,
                              plotActionTtExp,      plotActionPredExp,    SummaryStatsActionExp, plotActionOffsetExp};
    for (QAction *a : stale) a->setEnabled(false);
    for (QMenu *m : {plotEXPSubMenuTti, plotEXPSubMenui, plotLLSubMenui, plotMAPSubMenui}) m->setEnabled(false);
    plotActionOffHist->setEnabled(false);
    plotActionOffHist1->setEnabled(false);

    THERMALDONE = true;
    if (MopenfilesDialog *input = usableInput())
        for (int i = 0; i < input->Nfiles; ++i) setCurrentFile(input->MyFilenames[i]);
    runMenu->setEnabled(true);
    setRunAction->setEnabled(true);
}

// ---- The sample settings launcher ---------------------------------------------------

// What the sample settings dialog is built with, at its defaults.
struct MainWindow::SampleSettingsArgs
{
    float MaxAge = -1, MTL = -1, SD = -1;
    QString name;
    int Anneal = -100, KinPar = -100;
    float KinValue = -100, KinValueErr = -100;
    int CalcInitialLength = -100;
    float InitialLength = 16.3f;
    int Projtracks = 0, Cftracks = 0, UCLEtch = DEFAULT_ETCHANT;
    float AlphaDam = 0;
    int VRConstrain = 0;
    float VRObserved = 0;
    bool sheetInput = false;
    float Tmin = 0, Tmax = 0, Temin = 0, Temax = 0, PTemin = 0, PTemax = 0;
    QString StoreDir;
    bool multi = false;
};

// The length sheet's kinetic parameter and value, pooled with the counts'
// value over grains and tracks when `counts` carries one too.
void MainWindow::takeLengthKinetics(const LengthsDialog &lengths, const CountsDialog *counts,
                                    SampleSettingsArgs &args)
{
    // Tracks of no named kind pooled with counts keep the counts' kind.
    if (!counts || lengths.KinPar >= 0)
        args.KinPar = lengths.KinPar;
    if (!counts || args.KinValue == -100.0f) {
        args.KinValue = static_cast<float>(lengths.KinAv);
        args.KinValueErr = static_cast<float>(lengths.KinSD);
    } else if (lengths.KinAv >= 0 && lengths.KinSD >= 0) {
        const double nc = counts->N_crystals, nl = lengths.NLengths;
        args.KinValue = static_cast<float>((nl * lengths.KinAv + nc * counts->KinAv) / (nc + nl));
        args.KinValueErr = static_cast<float>(
            std::sqrt((nl * lengths.KinSD * lengths.KinSD + nc * counts->KinSD * counts->KinSD) / (nc + nl)));
    }
}

// Two named kinds (kinetic codes) that differ: their values are no one mean.
bool MainWindow::twoKinds(int countsKind, int lengthsKind)
{
    return countsKind >= 0 && lengthsKind >= 0 && countsKind != lengthsKind;
}

// The count sheet's kind and value stand; the user is told why the length
// sheet's are not in them.
void MainWindow::refusePoolingKinds(int countsKind, int lengthsKind)
{
    const auto name = [](int code) {
        const KineticRange r = KineticParameterRange(code);
        return r.unit[0] ? QStringLiteral("%1 (%2)").arg(QLatin1String(r.name), QLatin1String(r.unit))
                         : QString::fromLatin1(r.name);
    };
    prompts().warning(this, QStringLiteral("Corvane"),
                      tr("The count sheet's compositions are %1 and the length sheet's %2: values of two kinds "
                         "are not pooled into one. The sample settings take the count sheet's %1.")
                          .arg(name(countsKind), name(lengthsKind)));
}

// The count and length sheets' values; the kinetic value and its error are
// pooled over grains and tracks when both sheets carry one. Tracks without
// compositions leave the counts' kinetic parameter and value as they are.
void MainWindow::gatherFromSheets(SampleSettingsArgs &args)
{
    const CountsDialog *counts = MyCountsDialog;
    const bool countsUsable = counts && !counts->CANCELLED && counts->N_crystals > 0;
    if (countsUsable) {
        args.MaxAge = counts->central_age;
        args.name = counts->SampleID->text();
        args.KinPar = counts->KinPar;
        args.KinValue = static_cast<float>(counts->KinAv);
        args.KinValueErr = static_cast<float>(counts->KinSD);
    }
    const LengthsDialog *lengths = MyLengthsDialog;
    if (lengths && !lengths->CANCELLED && lengths->NLengths > 0) {
        args.MTL = lengths->MTL;
        args.SD = lengths->SD;
        args.Projtracks = lengths->Projtracks;
        args.Cftracks = lengths->Cftracks;
        args.UCLEtch = lengths->UCLEtch;
        args.multi = lengths->MyMultiComp;
        args.name = lengths->SampleID->text();
        const bool lengthCompositions = lengths->Composition || lengths->MyMultiComp;
        if (countsUsable && lengthCompositions && twoKinds(counts->KinPar, lengths->KinPar))
            refusePoolingKinds(counts->KinPar, lengths->KinPar);
        else if (!countsUsable || lengthCompositions)
            takeLengthKinetics(*lengths, countsUsable ? counts : nullptr, args);
    }
    args.sheetInput = FTAGEDONE || LENGTHSDONE || HEDONE || VRDONE;
}

// The helium and vitrinite sheets' values: the number of analyses and the
// damage model of a helium sheet with analyses, the vitrinite use of a sheet
// with a VR value; either sheet names an unnamed sample.
void MainWindow::gatherHeliumAndVitrinite(SampleSettingsArgs &args)
{
    NHe = 0;
    NFILES = 1;
    const LengthsDialog *lengths = MyLengthsDialog;
    if (!(lengths && !lengths->CANCELLED && lengths->NLengths > 0)) {
        if (MyHeDialog)
            args.name = MyHeDialog->SampleID->text();
        else if (MyVitriniteDialog)
            args.name = MyVitriniteDialog->SampleID->text();
    }
    const HeDialog *he = MyHeDialog;
    if (he && !he->CANCELLED && he->NHe > 0) {
        NHe = he->NHe;
        args.AlphaDam = static_cast<float>(he->RadDamcomboBox->currentIndex());
        if (args.name.isEmpty())
            args.name = he->SampleID->text();
    }
    const VitriniteDialog *vr = MyVitriniteDialog;
    if (vr && !vr->CANCELLED && vr->N_VR != 0) {
        args.VRConstrain = vr->Calibrate ? 1 : 0;
        N_VR = vr->N_VR;
        args.VRObserved = vr->VRObs;
        args.sheetInput = true;
    }
}

// The reviewed sample's own settings, from the data check's summary.
void MainWindow::readReviewedSettings(SampleSettingsArgs &args)
{
    QFile file(QString::fromLocal8Bit(myfoo ? myfoo : "") + QLatin1String("CentralAges.txt"));
    QString why;
    if (!openTextFileForReading(&file, &why, QIODevice::Text)) return;
    QTextStream in(&file);
    const auto next = [&in] { return in.readLine().simplified().split(' ', Qt::SkipEmptyParts); };
    // Central age, mean length, SD: the sheets give these, but a count sheet
    // that has computed no central age shows the file's.
    QStringList f = next();
    if (MyCountsDialog && args.MaxAge == 0.0f && !f.isEmpty()) args.MaxAge = f[0].toFloat();
    f = next();
    if (f.size() < 4) return;
    args.Anneal = f[0].toInt();
    args.KinPar = f[1].toInt();
    args.KinValue = f[2].toFloat();
    args.KinValueErr = f[3].toFloat();
    f = next();
    if (f.size() < 2) return;
    args.CalcInitialLength = f[0].toInt();
    args.InitialLength = f[1].toFloat();
    f = next();
    if (f.size() < 2) return;
    const int strat = f[0].toInt(), points = f[1].toInt();
    if (strat != 0) {
        f = next();
        args.Tmin = f.value(0).toFloat();
        args.Tmax = f.value(1).toFloat();
        args.Temin = f.value(2).toFloat();
        args.Temax = f.value(3).toFloat();
    }
    if (points == 1 || (strat == 0 && points == 0)) {
        f = next();
        args.PTemin = f.value(0).toFloat();
        args.PTemax = f.value(1).toFloat();
    }
    args.StoreDir = curFile.left(curFile.lastIndexOf('/') + 1);
}

void MainWindow::THSDialog()
{
    delete MyThermalHistorySDialog;
    MyThermalHistorySDialog = nullptr;
    SampleSettingsArgs a;
    a.StoreDir = MyDir;
    gatherFromSheets(a);
    gatherHeliumAndVitrinite(a);
    if (MyMopenfilesDialog && MyMopenfilesDialog->Review) readReviewedSettings(a);

    MyThermalHistorySDialog = new ThermalHistorySDialog(
        this, a.MaxAge, a.MTL, a.SD, a.name, a.Anneal, a.KinPar, a.KinValue, a.KinValueErr, a.CalcInitialLength,
        a.InitialLength, a.Projtracks, a.Cftracks, a.UCLEtch, NHe, a.AlphaDam, N_VR, a.VRConstrain, a.VRObserved,
        NFILES, a.sheetInput, a.Tmin, a.Tmax, a.Temin, a.Temax, a.PTemin, a.PTemax, a.StoreDir, a.multi);
    QPointer<ThermalHistorySDialog> settings = MyThermalHistorySDialog;
    settingsOfSample = settings;
    settings->mayClose = [this, settings] { return settingsMayClose(settings); };
    settings->sampleSaved = [this] { takeDraftSnapshot(); };
    // Once the refusal's message is answered and the save has returned.
    settings->openSheetToCorrect = [this](const QString &title, const QString &refusal) {
        QTimer::singleShot(0, this, [this, title, refusal] { openSheetToCorrect(title, refusal); });
    };
    if (MyMopenfilesDialog && MyMopenfilesDialog->Review)
        settings->showReviewedFile(MyMopenfilesDialog->MyFilenames[0]);
    if (VRStrat_Dialog *shown = settings->MyVRStratDialog) {
        QPointer<VRStrat_Dialog> notice = shown;
        notice->setWindowModality(Qt::ApplicationModal);
        notice->show();
        if (!pollUntil([&notice] { return !notice || notice->isOKed; }, QUIT_SENT) || !settings) return;
        delete notice.data();
        settings->MyVRStratDialog = nullptr;
    }
    showInFront(settings);
    // The pointer is read afresh each time: a later call may replace the dialog.
    if (!pollUntil(
            [this] {
                const ThermalHistorySDialog *d = MyThermalHistorySDialog;
                return !d || d->SAVEed || d->OKed || d->CANCELLED;
            },
            QUIT_SENT))
        return;
    // Given up meanwhile (a new sample, other data opened): it goes now that
    // none of its own code runs any more, and what a later sample's settings
    // did is not this launcher's to finish.
    if (settings.data() != MyThermalHistorySDialog) {
        delete settings.data();
        return;
    }
    ThermalHistorySDialog *d = MyThermalHistorySDialog;
    if (!d) return;
    if (d->SAVEed) {
        // The sample file keeps what the sheets took: the draft is saved.
        startSampleRecord();
        settingsOfSample = d;
        setCurrentFile(d->MyfileName);
    }
    INDTHERMALDONE = true;
}

// ---- The placeholder question of a detrital sample opened alone -------------------

int MainWindow::GetNElevation(int, float zmin, float zmax)
{
    delete MyDetritalInputs_Dialog;
    MyDetritalInputs_Dialog = new DetritalInputs_Dialog(this, zmin, zmax);
    QPointer<DetritalInputs_Dialog> question = MyDetritalInputs_Dialog;
    // The engine's set-up waits in the middle of its work for the answer:
    // nothing else may start another set-up (or open other files) meanwhile.
    question->setWindowModality(Qt::ApplicationModal);
    showInFront(question);
    pollUntil([&question] { return !question || question->isOKed || question->isCancelled; }, QUIT_SENT);
    // Cancel, Escape, the frame or closing the program: nothing is written.
    return question && question->isOKed ? question->spinBox->value() : 0;
}

namespace {
// The window that puts the engine's placeholder question to the user.
MainWindow *placeholderAsker = nullptr;

int SetUpDummyFiles(int i, float zmin, float zmax)
{
    return placeholderAsker ? placeholderAsker->GetNElevation(i, zmin, zmax) : 0;
}

// The placeholder files go beside the user's sample, where files of the same
// names may be the user's own: they are written as any save's set is.
int WritePlaceholderFiles(const std::vector<PlaceholderFile> &placeholders, std::string *problem)
{
    const auto plan = [&placeholders] {
        FileSetPlan p;
        for (const PlaceholderFile &f : placeholders)
            p.files.push_back({QString::fromLocal8Bit(f.path.c_str()), QByteArray::fromStdString(f.text)});
        p.closing = MainWindow::tr("Write the %1 placeholder sample files?").arg(placeholders.size());
        return p;
    };
    QStringList problems;
    switch (writeFileSet(placeholderAsker, QStringLiteral("Corvane"), plan, &problems)) {
    case FileSetOutcome::Written:
        return PLACEHOLDERS_WRITTEN;
    case FileSetOutcome::Declined:
        return PLACEHOLDERS_DECLINED;
    case FileSetOutcome::Refused:
    case FileSetOutcome::Failed:
        break;
    }
    *problem = problems.join(QLatin1Char(' ')).toLocal8Bit().toStdString();
    return PLACEHOLDERS_FAILED;
}
} // namespace

void installPlaceholderQuestion(MainWindow *window)
{
    placeholderAsker = window;
    SetUpDummyFilesHook = window ? &SetUpDummyFiles : nullptr;
    WritePlaceholderFilesHook = window ? &WritePlaceholderFiles : nullptr;
}

void removePlaceholderQuestion(MainWindow *window)
{
    if (placeholderAsker == window) installPlaceholderQuestion(nullptr);
}
