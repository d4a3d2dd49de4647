#pragma once
// Tessalyn's main window: loads a file of single-grain ages, runs the normal
// or skew-t mixture sampler with a progress dialog, opens the result plots and
// looks after the working files the runs leave in its session's folder.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "checked_save_file.h" // FileCopy, FileIdentity

class QAction;
class QCloseEvent;
class QMenu;
class QProgressDialog;
class QTextEdit;
class QToolBar;

class ComponentMonitorDialog;
class ComponentSelectDialog;
class TessalynNormDialog;
class TessalynNormDialogS;
class TessalynSkewDialog;
class TessalynSkewDialogS;
class Tessalyn_P;
class SessionFolder;
enum class RunMixture;

// Start directory of the open and run-summary dialogs: the current directory
// at start-up, then the directory of the last loaded data file.
extern QString MyDir;
// The working directory with a trailing "/": the parameter files live there.
extern QString MyPath;
// This session's own folder inside the working directory, with a trailing
// "/": every working file is SessionPath followed by its fixed name.
extern QString SessionPath;
// Progress dialog of the run in progress; null outside a run.
extern QProgressDialog *pDialog;
// 1 once the user has cancelled the run in progress (or the last run).
extern int ICANCEL;

// Organisation and application under which the settings store keeps the
// window's geometry and recent files.
extern const char *const TessalynSettingsOrganisation;
extern const char *const TessalynSettingsApplication;

// Progress callback of both samplers: shows iteration i, lets pending window
// events run and returns 1 once the user has pressed Cancel.
int ffDialog(int i);

// The settings a run takes from the parameter dialog of its mixture.
struct MixtureRunSettings {
    bool cancelled = false;          // the user left the parameter dialog with Cancel
    bool errorScaleSampled = false;  // the data-error scale is sampled
    QString paramFile;               // parameter file the sampler reads
    QString burnin, postBurnin, thinning;
};

// What the chain plots are told about the last run: the burn-in, the number
// of retained samples (post-burn-in / thinning) and, for the error-scale
// histogram, the burn-in in retained samples. All 0 when the thinning is not
// a positive number.
struct PlotRunLengths {
    int burn = 0;
    int retained = 0;
    int burnSamples = 0;
};
PlotRunLengths plotRunLengths(const MixtureRunSettings &settings);

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool loadFile(const QString &fileName);
    static QString strippedName(const QString &fullFileName);
    // The data file's reader a load calls (myreader's arguments and result);
    // tests put one in its place that runs out of memory.
    std::function<int(const char *path, int dirlength, char *directory)> readData;

    // State shared with the dialogs, the results window and the summary
    // statistics (which write into textEdit).
    TessalynNormDialog *normDialog = nullptr;
    TessalynSkewDialog *skewDialog = nullptr;
    TessalynNormDialogS *normDialogS = nullptr;
    TessalynSkewDialogS *skewDialogS = nullptr;
    ComponentSelectDialog *kSelectDialog = nullptr;
    ComponentMonitorDialog *kMonitorDialog = nullptr;
    QTextEdit *textEdit = nullptr;
    Tessalyn_P *plot1 = nullptr;

    bool NORM = true;  // true: normal mixture; until a parameter dialog is chosen, normal
    int Ndata = 0;
    int nplots = 0;
    int Idelete = 0;
    QString CurrentFileOpen;
    QString StoreRunFileNORM, StoreRunFileSKEW;
    QString WindowFileName;
    QStringList recentFiles;
    QString curFile;
    int kmin = 1, kmax = 50;

    // Actions, in the order they are created.
    QAction *openAction, *saveAsAction, *deleteAllFilesAction;
    enum { MaxRecentFiles = 5 };
    QAction *recentFileActions[MaxRecentFiles];
    QAction *separatorAction;
    QAction *exitAction;
    QAction *MixNormalAction, *MixSkewAction, *MixMonitorAction, *MixRunAction;
    QAction *plotLLChainAction, *plotMAPChainAction, *plotAlphaChainAction, *plotSampleAgeAction;
    QAction *plotHistKAction, *plotHistAlphaAction, *kDialogAction;
    QAction *SummaryStats1, *SummaryStats2, *SummaryStats3;
    QAction *plotRadialAction;
    QAction *plotPredictedAgesAction1, *plotPredictedAgesAction2, *plotPredictedAgesAction3;
    QAction *plotClassificationAction1, *plotClassificationAction2, *plotClassificationAction3;
    QAction *plotDistributionAction1, *plotDistributionAction2, *plotDistributionAction3;
    QAction *plotComponentsAction1, *plotComponentsAction2, *plotComponentsAction3;
    QAction *plotMuAction, *plotSDAction, *plotPIAction, *plotNUAction;
    QAction *aboutAction;

    QMenu *fileMenu, *editMenu, *plotMenu, *plotSubMenu, *plotLLSubMenu, *plotMAPSubMenu, *plotEXPSubMenu,
        *plotEXPSubChainMenu, *helpMenu;
    QToolBar *logToolBar = nullptr;

    bool runInProgress() const { return running; }

signals:
    // A run's progress dialog has just been made: tests follow the run's
    // iterations through it.
    void progressDialogOpened(QProgressDialog *dialog);

public slots:
    void open();
    void openRecentFile();
    bool saveAs();
    void deleteAllFiles();
    void cleanupfiles();
    void Precleanupfiles();
    void LoadNormDialog();
    void LoadSkewDialog();
    void runBayes();
    void kMonitor();
    void getK();
    void plotChain0();
    void plotChain1();
    void plotChain2();
    void plotChain3();
    void plotHist();
    void plotHistAlpha();
    void plotRadial();
    void plotAges1();
    void plotAges2();
    void plotAges3();
    void plotClassification1();
    void plotClassification2();
    void plotClassification3();
    void plotDistribution1();
    void plotDistribution2();
    void plotDistribution3();
    void plotDistribution1a();
    void plotDistribution2a();
    void plotDistribution3a();
    void SummStats1();
    void SummStats2();
    void SummStats3();
    void plotMU();
    void plotSD();
    void plotPI();
    void plotNU();
    void Myprint();
    void Myclear();
    void Mycopy();
    void Mycut();
    void fileSaveAs();
    void fileSaveW();
    void about();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createPrint();
    // Writes the log to WindowFileName; agreed is the name whose replacement
    // the user was asked about already.
    void saveLog(const QString &agreed);
    void createActions();
    void createMenus();
    void readSettings();
    void writeSettings();
    void setCurrentFile(const QString &fileName);
    void updateRecentFileActions();
    bool saveFile(const QString &fileName);
    bool readFile(const QString &fileName);
    bool readDataFile(const QString &fileName);
    bool echoWorkingCopy(const QString &fileName);
    void warnFile(const QString &format, const QString &fileName, const QString &reason);

    // Parameter dialogs and runs.
    void chooseMixture(bool normal);
    MixtureRunSettings runSettings() const;
    void deleteMainOutputs();
    bool runSampler(const QByteArray &paramFile, int kkk);
    void reportRefusedRun(const MixtureRunSettings &settings);
    void openProgressDialog(int iterations);
    void holdDuringRun(bool hold);
    bool agreesToStopRunAndQuit();
    bool mayReplaceUnsavedResults();
    void reportCancelledRun(int iterations);
    void markRunLogCancelled(const QString &stoppedAt);
    void afterCompletedRun(const MixtureRunSettings &settings);
    void enableRunResults(bool available);
    template <class View>
    void showPostRunView(View *&view);
    void reloadUnlessTyped(QWidget *dialog, const std::function<void()> &reload);
    void logRunResult();
    void reportWriteFailures();
    void logInRed(const QStringList &lines);
    static QString firstFew(const QStringList &problems, const QString &more);

    // Working files.
    QString resultsDataFile;  // the data file the last run read; empty once its outputs are saved
    QString resultsOwner() const;
    void exchangeStoredNames();
    bool hasUnsavedResults() const;
    bool saveRunOutputs(const QString &dataFile, QStringList *failed, bool *declined = nullptr);
    QStringList filesHoldingEarlierResults(const std::vector<FileCopy> &copies) const;
    bool savedByThisSession(const QStringList &paths) const;
    QStringList outputsTheNextRunReplaces() const;
    QHash<QString, FileIdentity> savedBySession; // what this session's saves wrote, as they wrote it
    // "stopped at iteration N of M" while the session folder holds the
    // partial outputs of a cancelled run of the mixture; empty while it holds
    // a complete run's or none. Each mixture's outputs keep their own, so
    // that a later run of the other mixture changes nothing of it.
    QString cancelledNormalRun, cancelledSkewRun;
    QString &cancelledRunText(bool normal) { return normal ? cancelledNormalRun : cancelledSkewRun; }
    QString cancelledRunInFolder(bool normal) const;
    // The mixture whose run wrote the outputs both samplers name alike (true:
    // normal); none before a run and after a save.
    std::optional<bool> sharedOutputsNormal;
    RunMixture sharedOutputsMixture() const;
    void setAsideTheOtherMixturesOutputs();
    bool saveResultsOfAnotherDataFile(const QString &dataFile);
    void reportSavedOutputs();
    // What the last save put beside its data file and kept aside there, for
    // the log; empty once reported.
    QStringList savedReport;
    void noteGrainlessComponents();
    std::unique_ptr<SessionFolder> session;
    void startSession();

    // Results window and the component dialogs.
    void closeResultsWindow();
    bool expectedModel(int *single, int *monitor) const;
    void launchPlot(int plotCode, int single, int burn, int monitor);
    QString resultsWindowTitle() const;
    void launchSummary(int single, int monitor);
    void enableExpectedModel(bool withMonitoredPlots);

    bool running = false;
    bool closeAfterRun = false;
    // What a run holds back until it ends: every action but Exit, and the
    // other windows.
    QList<QPointer<QAction>> heldActions;
    QList<QPointer<QWidget>> heldWindows;
};
