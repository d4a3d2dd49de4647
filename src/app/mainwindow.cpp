#include "mainwindow.h"
#include "rerun_prompts.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextEdit>

#include <cstdio>

#include "checked_file.h"
#include "options_file.h"
#include "plot_font.h"
#include "run_outputs.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"
#include "working_files.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // The plots' data exports go to a private folder of this session, never
    // to fixed names in the shared temporary folder.
    TmpPath = plotExportFolder.isValid() ? plotExportFolder.path() : MyDir;
    setStartValues();
    recordDirectories();

    // A 4He/3He kinetics table of an earlier session would be taken for this one's.
    const QString he43 = MyDir + QStringLiteral("/43HeDiff.txt");
    if (QFile::exists(he43)) QFile::remove(he43);

    // A real sans-serif family: an empty one is left to the platform, which
    // may give a serif face for some of a plot's texts.
    MyFontName = defaultPlotFontFamily();
    MyFontSize = 10;
    MyFontStyle = 0;
    MyFontWeight = 75;
    applyApplicationFont();

    createLogArea();
    createActions();
    createMenus();
    readSettings();
    handleCrashMarker();
    readOptions();
    reportUnwritableWorkingFolder();
    NPLOTSMAX = WindowsOpen ? 40 : 1;
    installPlaceholderQuestion(this);
}

MainWindow::~MainWindow()
{
    removePlaceholderQuestion(this);
    CleanUp();
    delete MyReRunDialog;
}

// The option and run globals that every session starts from; the options file
// then overrides the ones it carries.
void MainWindow::setStartValues()
{
    PlotTscale = 1;
    Plottimescale = 1;
    NoPlotData = 0;
    WindowsOpen = 0;
    GraphicsFormat = 0;
    BinaryOutput = 0;
    PlotPlotscale = 0;
    TimeMaxForward = 150.0f;
    TempMaxForward = 150.0f;
    Gradient = 0;
    PlotSingleTt = 0;
    nzr1R = -1;
    nzr2R = -1;
    ForwardCalculation = 0;
    GaussianProposalStore = 0;
    RejectComplexStore = 1;
    Marrick = -1;
    MinHeErrorScale = 1.0f;
    MaxHeErrorScale = 100.0f;
    QUITALL = 0;
    QUIT_SENT = 0;

    plot43He = HaveHe43 != 0;
    plotAr = HaveAr != 0;
    plotOSL = HaveOSLData != 0;
    REVIEWDATAFILE = 0;
    NTIME_MIN = 1;
    PassReplotFile = 0;
    MYAUTOPLOT = 0;
    PlotSwitch = 0;
    ForwardRun = 0;
    for (int &reload : Reload43) reload = 0;
}

// Every run keeps its working files in the folder Corvane started in: one
// that cannot be written is said at once, not at the first run.
void MainWindow::reportUnwritableWorkingFolder()
{
    std::string reason;
    if (DirectoryIsWritable(QFile::encodeName(MyDir).toStdString(), &reason)) return;
    const QString message = tr("The working folder %1 cannot be written:\n%2.\nCorvane keeps each run's working "
                               "files there, so no run can start. Start Corvane in a folder you can write to.")
                                .arg(MyDir, QString::fromStdString(reason));
    logLine(Qt::red, message);
    prompts().warning(this, tr("Corvane"), message);
}

void MainWindow::recordDirectories()
{
    MyDir = QDir::currentPath();
    MyHomeDir = QDir::homePath();
    MyPath = MyDir;
    TheCurrentDir.clear();
    ForwardPath = MyDir;
    // A run without data files keeps its run file and outputs here.
    ForwardDir = MyDir;
    outdirectory = MyDir;
}

void MainWindow::createLogArea()
{
    textEdit = new QTextEdit;
    textEdit->setFrameStyle(QFrame::NoFrame);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textEdit->setReadOnly(true);
    textEdit->setHtml(tr("<b>Welcome to Corvane</b><br>Current known limitations and problems include.... "
                         "<br>: Maximum number of data files for a profile =%1<br>")
                          .arg(MAXSETS));
    setCentralWidget(textEdit);
    logLine(Qt::green, tr("Home Directory = ") + MyHomeDir);
}

// The cursor goes to the end first: a colour set while the user has text of
// the log selected would recolour that text.
void MainWindow::logLine(const QColor &colour, const QString &text)
{
    textEdit->moveCursor(QTextCursor::End);
    textEdit->setTextColor(colour);
    textEdit->append(text);
    textEdit->moveCursor(QTextCursor::End);
    textEdit->setTextColor(Qt::blue);
    textEdit->ensureCursorVisible();
}

// A marker left behind means the last use ended without its clean-up. Either
// way the leftover working files go, and the marker is written again for this use.
void MainWindow::handleCrashMarker()
{
    fileCRASH.setFileName(crashMarkerName(MyDir));
    CRASH = fileCRASH.exists();
    CrashCleanUp();
    writeCrashMarker(fileCRASH.fileName());
}

void MainWindow::readOptions()
{
    QString message;
    switch (readOptionsFile(optionsFileName(), &message)) {
    case OptionsRead::Absent:
        return;
    case OptionsRead::Unreadable:
    case OptionsRead::Malformed:
        logLine(Qt::red, message);
        showWarning(message);
        return;
    case OptionsRead::Read:
        break;
    }
    applyApplicationFont();
    logLine(Qt::magenta, tr("Options currently set as :"));
    for (const QString &line : optionsReportLines()) logLine(Qt::blue, line);
}

void MainWindow::showWarning(const QString &text)
{
    prompts().warning(this, tr("Corvane"), text);
}

void MainWindow::CrashCleanUp()
{
    deleteWorkingFiles(MyDir);
}

// Ends a use of the program: the options reach the file, the working files
// go, the last run's leftovers move into the output directory and its
// outputs are saved there once more, then the run outputs go, the marker
// goes (this use ended normally) and the run state is released. Nothing that
// could not be copied out is removed.
void MainWindow::CleanUp()
{
    QString error;
    if (!writeOptionsFile(optionsFileName(), &error))
        showWarning(tr("Cannot write file %1:\n%2.").arg(optionsFileName(), error));
    if (centralWidget() != textEdit) setCentralWidget(textEdit);
    delete scrollArea;
    scrollArea = nullptr;
    removeFiles(MyDir, exitWorkingFileNames());
    QStringList kept = saveRunLeftovers();
    if (OUTPUTSAVE) kept += saveRunOutputs(false, kept).failedSources;
    removeFiles(MyDir, exitRunOutputNames(), kept);
    fileCRASH.remove();
    freeAllSetupMemory();
    freeEnginePath();
}

// Copies a working file to `target` and removes it once the copy is written;
// a failed copy is reported and the file stays where it is.
bool MainWindow::moveLeftover(const QString &name, const QString &target)
{
    QString problem;
    if (copyReplacing(MyDir + '/' + name, target, true, &problem)) return true;
    std::printf("%s\n", qPrintable(problem));
    std::fflush(stdout);
    showWarning(problem);
    return false;
}

// The last run's detrital resampling log and synthetic data set move into
// the output directory, and its run file follows the output directory when
// that was changed after the run. Returns the working files that had to stay.
QStringList MainWindow::saveRunLeftovers()
{
    QStringList kept;
    bool detritalLogMoved = false;
    if (QFile::exists(MyDir + QStringLiteral("/DetritalResampler.txt"))) {
        detritalLogMoved = moveLeftover(QStringLiteral("DetritalResampler.txt"),
                                        outdirectory + '/' + MyRunNamestore + QStringLiteral("_DetritalResampler.txt"));
        if (!detritalLogMoved) kept << QStringLiteral("DetritalResampler.txt");
    }
    const bool defaultRun = QFileInfo(MyRunFile).fileName() == QLatin1String("Corvane.run");
    if (QFile::exists(MyDir + QStringLiteral("/SyntheticData.txt"))) {
        const QString target = outdirectory + (defaultRun ? QStringLiteral("/Corvane_SyntheticData.txt")
                                                          : '/' + MyRunNamestore + QStringLiteral("_SyntheticData.txt"));
        if (!moveLeftover(QStringLiteral("SyntheticData.txt"), target)) kept << QStringLiteral("SyntheticData.txt");
    }
    const QString runFileTarget =
        outdirectory + (defaultRun ? QStringLiteral("/Corvane.run") : '/' + MyRunNamestore + QStringLiteral(".run"));
    if (!MyRunFile.isEmpty() && QFile::exists(MyRunFile) && QFileInfo(MyRunFile) != QFileInfo(runFileTarget) &&
        !detritalLogMoved) {
        QString problem;
        if (!copyReplacing(MyRunFile, runFileTarget, true, &problem)) showWarning(problem);
    }
    return kept;
}
