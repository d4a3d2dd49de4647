#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTemporaryDir>
#include <QStringList>

#include <functional>

#include "checked_file.h" // FileIdentity
#include "he_monitor_contents.h"
#include "run_data.h"
#include "run_outputs.h"
#include "run_settings.h"
#include "run_state.h" // MAXSETS: a run has at most this many data files
#include "working_files.h"

class QAction;
class QCloseEvent;
class QColor;
class QKeyEvent;
class QMenu;
class QProgressDialog;
class QScrollArea;
class QShortcut;
class QTextEdit;

// The windows the main window launches; each launcher creates its own.
class CountsDialog;
class LengthsDialog;
class VitriniteDialog;
class HeDialog;
class ThermalHistoryPDialog;
class ThermalHistorySDialog;
class MopenfilesDialog;
class MCMCDialog;
class MCMCDialogPost;
class ReRunDialog;
class DetritalInputs_Dialog;
class PlotOptionsDialog;
class ZOVEZ_P;
class MainWindow;
struct ReopenedRun;
struct ReplotSummary;

// The engine's reader asks its placeholder question (SetUpDummyFiles)
// through the main window installed here; nullptr removes the question.
void installPlaceholderQuestion(MainWindow *window);
void removePlaceholderQuestion(MainWindow *window);

// Corvane's main window: the hub from which sheets, dialogs, runs and plots
// open. Its constructor prepares the session (directories, crash marker, the
// clean-up of leftover working files, the options file); its destructor ends it
// (CleanUp).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum { MaxRecentFiles = 10, MaxResultsWindows = 41 };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Makes a file current: the window title, the file dialogs' start directory
    // and the top of the recent-file list.
    void setCurrentFile(const QString &fileName);
    // The window's title names the file (the last of a data set), or
    // "Untitled" when there is none.
    void showFileInTitle(const QString &fileName);
    static QString strippedName(const QString &fullFileName);

    // Central age (Ma) of N_crystal grains with its standard error and P(chi2),
    // for the batch conversion of outside exports.
    static float GetCentral_age(double *Ns, double *Ni, int N_crystal, double Nd, double zeta, double rho_d,
                                float *std_err, float *Pchi);
    // Equivalent induced counts of laser-ablation ages (Ma) with errors, and
    // the calibration found for them (the values passed in are not used).
    static void GetNi(int N_crystals, double *Ns, double *age, double *ageError, double *Ni, double *zeta,
                      double *rhoD, double *Nd);

    // Writes a line into the log area in `colour`; the log's normal colour blue
    // is set again afterwards.
    void logLine(const QColor &colour, const QString &text);

    // --- Session state read by the launchers, the run control and the plots ---
    QTextEdit *textEdit = nullptr;
    QFile fileCRASH;
    SessionFolder sessionFolder;  // MyDir: this session's own working folder
    QString sessionFolderProblem; // why it could not be made, else empty
    bool CRASH = false;
    int NPLOTSMAX = 1;
    int QUIT_SENT = 0;

    ZOVEZ_P *plot1[MaxResultsWindows] = {};
    int nplots = 0;
    ZOVEZ_P *plot1a = nullptr;
    QScrollArea *scrollArea = nullptr;

    QString outdirectory;
    QString outdirectorystore;
    QString OutFileName;
    QString MyRunName, MyRunNamestore, MyRunFile;
    // The run outputs this session wrote (absolute paths), each with the
    // identity it had once written and the run it holds: a file changed or
    // replaced since then is no longer this session's.
    struct SavedOutput {
        FileIdentity identity;
        int run = 0;        // resultsSerial of the results saved
        QString heldRun;    // "run R, saved <when>, <iterations>"
    };
    QHash<QString, SavedOutput> sessionOutputs;
    QString savedResultsBase;      // where the results now in the working folder were saved (absolute base), if they were
    // The results now in the working folder were made on a data set that
    // another has replaced since: they keep the output directory fixed for
    // them, so that Exit saves them there (and asks) as it would have.
    bool resultsKeepOutputDirectory = false;
    // The name the results now in the working folder are saved under: their
    // run's, or the one the user gave their copies since; empty when there
    // are none. Data opened or drawn since name their own runs, not these.
    QString resultsName;
    QString replottedBase; // the saved set a re-plotted summary (or reopened run) came from: its plots go beside it
    QString ForwardPath;
    QStringList priorDataFiles;    // the data files the working prior file was written for (none: any)
    QString ForwardDir;
    QString TheCurrentDir;
    QString curFile;
    QString CurrentFileOpen;
    QStringList recentFiles;

    CountsDialog *MyCountsDialog = nullptr;
    LengthsDialog *MyLengthsDialog = nullptr;
    VitriniteDialog *MyVitriniteDialog = nullptr;
    HeDialog *MyHeDialog = nullptr;
    ThermalHistoryPDialog *MyThermalHistoryPDialog = nullptr;
    ThermalHistorySDialog *MyThermalHistorySDialog = nullptr;
    MopenfilesDialog *MyMopenfilesDialog = nullptr;
    MCMCDialog *MyMCMCDialog = nullptr;
    MCMCDialogPost *MyMCMCDialogPost = nullptr;
    ReRunDialog *MyReRunDialog = nullptr;
    // A reopened run's chain continued by the next Run (from its last or
    // maximum-likelihood model): it belongs to that run and its data, so
    // other data opened end it, and a continuation the sampler refused is
    // not given up without the user's word (refusal: why it was refused).
    struct Continuation {
        QString runFile;
        int restart = 0; // ReRunDialog::LastModel or MaxLikelihoodModel
        QString refusal;
        bool pending() const { return !runFile.isEmpty(); }
    };
    Continuation continuation;
    Continuation runContinued; // what the last Run continued; none for a fresh chain
    DetritalInputs_Dialog *MyDetritalInputs_Dialog = nullptr;
    PlotOptionsDialog *MyPlotOptionsDialog = nullptr;

    bool LENGTHSDONE = false, FTAGEDONE = false, HEDONE = false, VRDONE = false;
    bool THERMALDONE = false, INDTHERMALDONE = false;
    bool ALREADYRUN = false, OUTPUTSAVE = false, REVIEW = false, ReplotFile = false;
    bool Hierachical = false, ICANCEL = false, InputStartingModel = false;
    bool RELOADCOUNTS = false, RELOADLENGTHS = false, RELOADHE = false, RELOADVR = false;
    bool plot43He = false, plotAr = false, plotOSL = false;
    bool dollarReleased = false; // the last key released was "$", typed with Shift held

    int NHe = 0, NFILES = 0, N_VR = 0, Ndata = 0;
    int AUTOPLOT = 0, MyplotDraw = 0, MyplotDrawRun = 0;
    int ReplotFileChain = 0;
    double TimeMaxTt = 0.0;
    int toggleLL = -1, toggleMAP = -1, toggleExp = -1, toggleExpTt = -1, toggleMode = -1;
    int toggleModeTt = -1, toggleKin = -1, toggleHe = -1, togglePredep = -1;
    int toggleHier = -1;

    // --- Actions and menus ---
    QAction *openAction, *BuildAction, *reviewAction, *convertAction;
    QAction *openPrevRunAction, *replotfileAction, *BrowseAction, *exitAction;
    QAction *cutAction, *copyAction, *pasteAction, *deleteAction;
    QAction *ThermalHistPAction, *SingleTtAction, *setRunAction, *RunAction;
    QAction *setOptionsAction, *plotLLChainAction, *plotMAPChainAction;
    QAction *plotActionTtLL, *plotActionPredLL, *SummaryStatsActionLL;
    QAction *plotActionTtMAP, *plotActionPredMAP, *SummaryStatsActionMAP;
    QAction *plotActionTtMode, *plotActionPredMode, *SummaryStatsActionMode;
    QAction *plotActionTtExp, *plotActionOffsetExp, *plotActionOffHist1, *plotActionOffHist;
    QAction *plotActionPredExp, *SummaryStatsActionExp, *PlotAllAction, *aboutAction;
    QAction *recentFileActions[MaxRecentFiles];
    QAction *separatorAction;

    QMenu *fileMenu, *editMenu, *thermalMenu, *runMenu, *plotMenu, *helpMenu;
    QMenu *plotSubMenu, *plotLLSubMenu, *plotMAPSubMenu, *plotModeSubMenu, *plotEXPSubMenu;
    QMenu *plotEXPSubMenOff;
    QMenu *plotLLSubMenui, *plotMAPSubMenui, *plotModeSubMenuTti, *plotModeSubMenui;
    QMenu *plotEXPSubMenuTti, *plotEXPSubMenui, *plotExpSubMenKin, *plotExpSubMenHe;
    QMenu *plotExpSubMenPredep;

    // One entry per data file of a run; created by the run and the replot.
    QAction *PlotActionIndL[MAXSETS] = {}, *PlotActionIndM[MAXSETS] = {};
    QAction *PlotActionIndMode[MAXSETS] = {}, *PlotActionIndTtModei[MAXSETS] = {};
    QAction *PlotActionIndE[MAXSETS] = {}, *PlotActionIndTti[MAXSETS] = {};
    QAction *PlotActionIndKin[MAXSETS] = {}, *PlotActionIndHe[MAXSETS] = {};
    QAction *PlotActionIndPredep[MAXSETS] = {};
    // The He submenu holds, per sample, an entry of the He age monitor
    // (PlotActionIndHe) and one of the hierarchical monitor (PlotActionIndHier)
    // where each shows what the chain varied of the sample; a sample with
    // neither has one entry that offers nothing (PlotActionIndHe).
    QAction *PlotActionIndHier[MAXSETS] = {};
    // What the He monitors show of each sample of the run on the menus.
    QVector<monitor::HeMonitorContents> heMonitors;

    // --- Run control ---
    // The data set of the last run (file list, samples, run name).
    RunDataSet runData;
    int Proposal = 0;      // outside-prior policy of the last run: 1 resample, 0 reject
    int RejectComplex = 0; // 1: the last run rejected more complex models of equal fit
    bool runInProgress = false;
    // The drawing window waits for its Run or Stop: the drawing owns the run
    // set-up (its prior stands in the prior file, its one-step settings in the
    // MCMC settings), so no inversion is offered meanwhile.
    bool drawingOpen = false;
    QShortcut *runNotOfferedShortcut = nullptr; // Ctrl+R while Run is greyed
    void listenForRunWhileNotOffered();
    void explainUncountedTimeMoves();
    // The user asked to quit while a run went on: the window closes once the
    // run has stopped.
    bool quitAfterRun = false;
    // The user quit during a run and declined its save at the run's end: the
    // session's end keeps the results unsaved instead of asking once more.
    bool quitDuringRun = false;
    bool runSaveDeclined = false;
    // The sampler call of a run; the run control's tests and benchmark put
    // their own in its place.
    std::function<void(const SamplerArguments &)> runSampler;
    // Seconds of processor time of the last run's parts: the set-up of the
    // run state, the sampler call (with its progress hook) and the copies of
    // the outputs.
    int completedRuns = 0; // sampler calls that ran to their end
    // Raised whenever other results take the working folder (a run's, or a
    // saved run's brought back for plotting): what this session saved of
    // the results before is no longer of the results there.
    int resultsSerial = 0;
    int completedRunsOfEarlierData = 0; // completedRuns when the data set in use was opened
    // Data sets opened (or given up) so far, and which of them the outputs in
    // the working folder belong to (a run of it, or a summary brought back
    // for it); -1 for none.
    int dataSetsOpened = 0;
    int outputsOfDataSet = -1;
    QString cancelledRunText; // "stopped at iteration N of M" of a cancelled last run, else empty
    // The last run evaluated one history (thinning -1 or 0 from the run
    // settings): its outputs take the forward names, as a drawing's do.
    bool lastRunWasForward = false;
    // Which outputs the last run made, taken from the run state when it
    // ended: its save copies those, whatever data are open by then.
    RunOutputKinds lastRunOutputs;
    struct RunTimings {
        double setUp = 0, sampler = 0, save = 0;
    } lastRunTimings;

    // Per-sample plot actions of a reopened run: the previous data set's come
    // off their submenus, then the new ones are built (actions only for the
    // outputs that were found).
    void detachSampleActions();
    void buildReplotActions(bool haveDensity, bool havePredictions, bool havePredep);
    // Turns the MCMC run menu and its two actions off until a data set is
    // opened (or a run reopened) again.
    void turnRunMenuOff();

    // Copies the run's outputs into the output directory under the run's
    // name, but for the working files named in `skip`; with showNotice the
    // user is told where they went.
    SaveResult saveRunOutputs(bool showNotice, const QStringList &skip = {},
                              SetFiles files = SetFiles::OutputsAndPlots);

signals:
    // A run opened its progress dialog (for the tests' cancel button).
    void progressDialogOpened(QProgressDialog *dialog);

public slots:
    // Working files and the end of a session.
    void PreRunCleanup();

    // Edit forwarding to the data sheet on screen.
    void Mcut();
    void Mcopy();
    void Mpaste();
    void Mdel();
    void Mcut1();
    void Mcopy1();
    void Mpaste1();
    void Mdel1();
    void Mcut2();
    void Mcopy2();
    void Mpaste2();
    void Mdel2();
    void Mcut3();
    void Mcopy3();
    void Mpaste3();
    void Mdel3();

    void reviewFile();
    void about();
    void openRecentFile();

    // Data-sheet launchers.
    void newFTAge();
    void CDialog();
    void newFTLen();
    void LDialog();
    void newHeAge();
    void newVR();
    void newArAge();

    // Parameter-dialog launchers.
    void Mopen();
    void THPDialog();
    void THSDialog();
    void SMCMCDialog();

public:
    // Why Run is not offered now (greyed in the menu); Ctrl+R then says it in
    // the log instead of doing nothing.
    QString whyRunIsNotOffered() const;
    void sayWhyRunIsNotOffered();

    // Asks how many placeholder samples to spread over the elevations zmin
    // to zmax of a detrital sample's catchment (the engine's reader asks it
    // through SetUpDummyFiles); 0 when the user cancels.
    int GetNElevation(int i, float zmin, float zmax);

public slots:

    // Run control, conversion, options and plotting.
    void ConvertHeFTy();
    void Prevopen();
    void replotfile();
    void browse();
    void saveOutput();
    void fileSaveAs();
    void plotMyTt();
    void MCMCRun();
    bool OpenSingleTt();
    void PlotOptions();
    void plotChain0();
    void plotChain1();
    void plotTtLL();
    void plotPredLL();
    void SummaryStatsLL();
    void plotTtMAP();
    void plotPredMAP();
    void SummaryStatsMAP();
    void plotTtMode();
    void plotPredMode();
    void SummaryStatsMode();
    void plotTtExp();
    void plotOffsetExp();
    void plotOffHist1();
    void plotOffHist();
    void plotPredExp();
    void SummaryStatsExp();
    void plotPredLLi();
    void plotPredMAPi();
    void plotPredModei();
    void plotPredExpi();
    void plotTtModei();
    void plotTtExpi();
    void MyPlotWidgeKin();
    void MyPlotWidgeHe();
    void MyPlotWidgeHier();
    void MyPlotWidgePredep();
    void Autoplot();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Titles a results window by the menu entry that opened it.
    void titleByLauncher(QWidget *window, const QString &name);
    // A run from the Run action (see MCMCRun), up to its report and saves.
    void runAndReport();
    // While a run processes events only its progress dialog and the main
    // window (its log, its close button and Ctrl+Q) take input; the other
    // windows are held until it ends.
    void holdOtherWindows(bool hold);
    QList<QPointer<QWidget>> heldWindows;
    // The user's answer to quitting while a run goes on.
    bool agreesToStopRunAndQuit();

    // The Edit actions' routing to the data sheet on screen.
    struct EditSlots {
        void (MainWindow::*paste)();
        void (MainWindow::*cut)();
        void (MainWindow::*copy)();
        void (MainWindow::*del)();
    };
    static const EditSlots CountSheetEdit, LengthSheetEdit, ZonedSheetEdit, VitriniteSheetEdit;
    void routeEdit(const EditSlots &edit);
    void removeEditRouting(const EditSlots &edit);
    void removeAllEditRouting();

    // The input chain's data sheets (mainwindow_sheets.cpp).
    void discardCountSheet();
    void discardLengthSheet();
    void closeCountSheetPlots();
    // The count sheet follows the groups chosen on its age-composition plot
    // when the user comes back to it from there.
    void followCompositionPlot(CountsDialog *sheet, bool &leftForPlot);
    void takePlotGroups(CountsDialog *sheet);
    void deleteInputUnlessReviewing();
    bool inputIsCurrent(MopenfilesDialog *input);
    bool inputMayWriteWorkingFiles(MopenfilesDialog *input);
    void closeInputsLeftBehind();
    // The helium sheet's part in the count and length sheets' launchers
    // (mainwindow_hesheets.cpp).
    bool heliumSheetGivesTitle() const;
    void openSheetToCorrect(const QString &title, const QString &refusal);
    void showAnalysisNamedIn(HeDialog *sheet, const QString &refusal);
    void workOutAgeOfRefusedContents(HeDialog *sheet, const QString &refusal);
    void openOtherSheetToCorrect(const QString &title, const QString &refusal);
    template <typename Sheet>
    bool waitForCorrection(Sheet *&slot, Sheet *sheet, const EditSlots *edit, bool wayBack,
                           const std::function<void()> &shown = {});
    void markRefusedField(HeDialog *sheet, const QString &refusal);
    static void markField(QWidget *field, const QString &refusal);
    void discardHeliumSheet();
    // The name of the sample under way from the file-input dialog under
    // review, with the number of its (U-Th-Sm)/He analyses.
    bool fileInputNamesSample(QString *name, int *analyses) const;

    // The sample under way in the data sheets (mainwindow_sample.cpp): an
    // action that starts another sample or reads other data into the
    // sheets' working files asks before it throws away what the user typed,
    // and gives the sample up before it goes on.
    QList<QWidget *> sampleWindows() const;
    bool sampleUnderWay() const;
    QList<QWidget *> sampleWindowsHoldingInput() const;
    QStringList sampleValuesTakenNotSaved() const;
    bool draftHeld() const;
    bool agreesToGiveUpSample(const QString &title, const QString &doing, const QString &goOn);
    bool sampleGivenUpFor(const QString &title, const QString &doing, const QString &goOn);
    void resumeDraftWithNoWindow();
    void bringSampleToFront();
    void startSampleRecord();
    void noteTypingIn(QWidget *sheet);
    static void undoNoDataChoice(QWidget *sheet);
    enum class SheetLeaving { Taken, Cancelled, NoData };
    void sheetLeft(QWidget *sheet, SheetLeaving how);
    // How the user left a data sheet: its "no data" choice, Cancel (or the
    // frame's close button), or OK or the way back, which took what it holds.
    template <typename Sheet>
    static SheetLeaving leaving(const Sheet &sheet)
    {
        return sheet.NODATA ? SheetLeaving::NoData : sheet.CANCELLED ? SheetLeaving::Cancelled : SheetLeaving::Taken;
    }
    // The sample settings' Cancel or close button: true when they may close.
    bool settingsMayClose(ThermalHistorySDialog *settings);
    void giveUpSampleWindows();
    void giveUp(QWidget *window);
    void removeSampleWorkingFiles();
    // The working files as the last saved sample file (or the data file
    // read in) has them: the draft holds values no file keeps wherever its
    // working files differ from these. Noted in the session's folder too, so
    // that a start after a kill offers only what was typed since.
    void takeDraftSnapshot();
    void keepDraftSnapshot(const DraftDigests &saved);
    DraftDigests savedDraft;
    // Nothing was typed into the sample's sheets since the snapshot: what
    // they wrote since (each sheet's OK writes its values in its own form)
    // comes from the saved or read-in file alone.
    bool draftUntypedSinceSnapshot = false;
    // The folders of earlier sessions that keep a draft nobody saved; Build
    // New offers to take it up again. False when the user kept editing.
    QStringList keptDrafts;
    bool offerKeptDraft();
    bool takeUpDraftFrom(const QString &folder);
    // Titles of the sample's sheets on screen into which the user typed
    // since they opened; their OK takes the values into the working files.
    QStringList typedSheetsOfSample;
    // The sample settings of the sample under way; once they have saved it,
    // no value taken by a sheet is lost any more.
    QPointer<ThermalHistorySDialog> settingsOfSample;

    // Opening data files (mainwindow_open.cpp).
    void openDataFiles();
    void dismantleInput();
    void forgetRunsOfDataSet();
    MopenfilesDialog *startOpening(bool review);
    void openRecentData(const QString &fileName);
    MopenfilesDialog *usableInput() const;
    QStringList inputDataFiles() const;
    bool workingPriorFitsTheData() const;
    void loadAssembledSample();
    struct SampleSettingsArgs;
    void gatherFromSheets(SampleSettingsArgs &args);
    static bool twoKinds(int countsKind, int lengthsKind);
    void refusePoolingKinds(int countsKind, int lengthsKind);
    static void takeLengthKinetics(const LengthsDialog &lengths, const CountsDialog *counts,
                                   SampleSettingsArgs &args);
    void gatherHeliumAndVitrinite(SampleSettingsArgs &args);
    void readReviewedSettings(SampleSettingsArgs &args);

    void setStartValues();
    void recordDirectories();
    void createLogArea();
    void handleCrashMarker();
    void reportEarlierSessions(const EarlierSessions &found);
    void readOptions();
    void showWarning(const QString &text);

    void createActions();
    void createMenus();
    QAction *newAction(const QString &text, const QKeySequence &shortcut, const QString &statusTip);
    void connectPlotAction(QAction *action, void (MainWindow::*slot)());

    void readSettings();
    void writeSettings();
    void updateRecentFileActions();
    bool loadFile(const QString &fileName);
    bool readFile(const QString &fileName);
    bool okToContinue();

    void CleanUp();
    QStringList saveRunLeftovers();

    // The forward run of a drawn history (mainwindow_forward.cpp).
    struct DrawingModeState;
    int drawingSampleCount();
    bool waitForDrawnHistory(ZOVEZ_P *window);
    bool evaluateDrawnHistory(ZOVEZ_P *window);
    void runDrawnHistory(ZOVEZ_P *window);
    void showForwardResults();
    void logForwardPredictions();
    void endDrawingMode(const DrawingModeState &state, bool evaluated, bool predictionsShown);
    void keepRunSetUp(DrawingModeState &state);
    bool restoreRunSetUp(const DrawingModeState &state);

    // Steps of a run (mainwindow_run.cpp).
    void offerToClosePlotWindows();
    bool askToClosePlotWindows();
    void askAboutBrokenCrystals();
    void showSavedOutputNotice(const QString &summary);
    void dismantleScrollArea();
    RunSettings collectRunSettings();
    bool setUpRun();
    void takeRunDataFromInput(MopenfilesDialog *input);
    int takeRestartChoice();
    bool startsAfreshAfterRefusal();
    void endContinuation();
    void countOpenedDataFiles();
    QString whyRunCannotStart(const RunSettings &settings, int decodedThinning) const;
    void listRunFiles();
    QProgressDialog *openProgressDialog(int limit);
    void closeProgressDialog(QProgressDialog *progress);
    void writeSummaryHeader();
    void reportRun(double runSeconds);
    void logStartNotes();
    static RunSettings settingsThatRan(RunSettings settings, int stoppedAt);
    bool mayReplaceOutputs(const QString &base, const QVector<OutputCopy> &copies, const QStringList &skip,
                           QVector<KeptAside> *leftBeside, SetFiles files = SetFiles::OutputsAndPlots);
    struct ReplaceQuestion {
        QString text;      // empty: nothing to ask
        QStringList named; // the files it names, and the names it keeps some under
    };
    ReplaceQuestion replaceQuestion(const QString &base, const QVector<OutputCopy> &copies,
                                    const QVector<KeptAside> &leftBeside, SetFiles files) const;
    // What would take the place of the last run's unsaved results in the
    // working folder.
    enum class ResultsReplacedBy { NewRun, SavedSummary, ReopenedRun };
    bool mayReplaceUnsavedResults(ResultsReplacedBy by = ResultsReplacedBy::NewRun);
    void forgetLastRunResults();
    void noteRunResultsUnsaved();
    QString takeOutputBase();
    QString forwardOutputBase() const;
    QString takeInversionOutputBase();
    bool savedResultsFollowOutputDirectory();
    bool holdsThisRun(const QFileInfo &target) const;
    QString runHeldBy(const QFileInfo &target, const QString &base) const;
    QString changedAfterItsRun(const QFileInfo &target, const QString &base) const;
    SaveResult saveOutputsRecorded(const QString &base, const QVector<OutputCopy> &copies,
                                   const QVector<KeptAside> &leftBeside = {});
    void recordSavedOutputs(const QStringList &copied, const SaveJournal &journal, const QString &base);
    bool runSavesAsForward() const;
    JournalRecorder journalInNote() const;
    bool refuseSessionFolder(const QString &folder);
    bool reportRefusedRun(int restart);
    QString forwardOutputName() const;
    void reportUnwritableWorkingFolder();
    bool reportUnwrittenRunFiles();
    void writeRunFile(const RunSettings &settings, double runSeconds);
    void afterRunMenus(int thinning, int postburn);
    static bool ranChain(int thinning, int postburn);
    void enableResultActions(int thinning, int postburn);
    void buildSampleActions();
    QAction *newSampleAction(QAction **array, int i, QMenu *menu, const QString &tip,
                             void (MainWindow::*slot)(), bool active);
    void buildHeMonitorActions(bool listed);
    void deleteHeMonitorActions();

    // Reopening a previous run (mainwindow_reopen.cpp).
    void refuseRunFile(const QString &problem);
    bool locateDataFiles(const QString &runFile, QStringList *paths);
    void takeReopenedRun(const ReopenedRun &run, const QString &runFile, ReRunDialog *rerun);
    void reopenSettings(const QStringList &settings);
    bool writeWorkingFile(const QString &name, const QByteArray &text);

    // Re-plotting a previous summary (mainwindow_replot.cpp) and the export
    // of all plots (mainwindow_autoplot.cpp).
    enum class SummaryLoad { Loaded, Refused, ResultsKept };
    SummaryLoad loadSavedSummary(const QString &chosen, bool newDataSet, QString *problem);
    void takeReplotSummary(const ReplotSummary &summary, bool newDataSet);
    ZOVEZ_P *newestPlotWindow() const;
    void clearPlotList();
    bool exportNewestWindow(ZOVEZ_P *before, const QString &fileName, QStringList *problems);
    bool writeRenderedPlots(const QString &base, QStringList *problems);
    QString plotsBase() const;
    bool resultsSavedForTheirPlots(const QString &base);
    QVector<QPair<QString, QByteArray>> renderedPlots; // the export of all plots, rendered, not yet written
    void exportSummaryPlots(const QString &base, bool luminescence, QStringList *problems);
    void exportSamplePlots(const QString &base, QStringList *problems);

    // Plot launching (mainwindow_plots.cpp).
    QString currentRunName() const;
    QString launcherRunName();
    int retainedIterations() const;
    int summaryPlotCode() const;
    int samplePlotCode(int sample) const;
    void reservePlotSlot(bool keepNewestEntry = false);
    void placePlotWindow(ZOVEZ_P *window);
    void compactPlotList();
    int pickCheckedSample(QAction **actions, int *toggle, const std::function<bool(int)> &counts = {});
    ZOVEZ_P *openResultsWindow(const QString &name, int plotit, int single, int chain,
                               bool keepNewestEntry = false);
    void openSummaryWindow(int plotit, int single, bool keepNewestEntry = false);
    void openSampleWindow(QAction **actions, int *toggle, int single, bool density);
    void openSampleMonitor(QAction **actions, int *toggle, int plotCode,
                           const std::function<bool(int)> &counts = {});
};
