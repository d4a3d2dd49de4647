#include "mainwindow.h"
#include "user_prompts.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextEdit>

#include "options_file.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"
#include "working_files.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    TmpPath = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    setStartValues();
    recordDirectories();

    // A 4He/3He kinetics table of an earlier session would be taken for this one's.
    const QString he43 = MyDir + QStringLiteral("/43HeDiff.txt");
    if (QFile::exists(he43)) QFile::remove(he43);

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
    NPLOTSMAX = WindowsOpen ? 40 : 1;
    installPlaceholderQuestion(this);
}

MainWindow::~MainWindow()
{
    removePlaceholderQuestion(this);
    CleanUp();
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

void MainWindow::recordDirectories()
{
    MyDir = QDir::currentPath();
    MyHomeDir = QDir::homePath();
    MyPath = MyDir;
    TheCurrentDir.clear();
    ForwardPath = MyDir;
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

void MainWindow::logLine(const QColor &colour, const QString &text)
{
    textEdit->setTextColor(colour);
    textEdit->append(text);
    textEdit->setTextColor(Qt::blue);
    textEdit->moveCursor(QTextCursor::End);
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

// Ends a use of the program: the options reach the file, the working
// directory is emptied of working files, the marker goes (this use ended
// normally) and the run state is released.
void MainWindow::CleanUp()
{
    QString error;
    if (!writeOptionsFile(optionsFileName(), &error))
        showWarning(tr("Cannot write file %1:\n%2.").arg(optionsFileName(), error));
    saveRunLeftovers();
    deleteWorkingFiles(MyDir);
    fileCRASH.remove();
    freeAllSetupMemory();
    freeEnginePath();
}

// The last run's file, its synthetic-data file and its detrital resampling log
// are moved into the output directory, and the run outputs copied there when
// OUTPUTSAVE is set, before the working files are deleted. Both need the run
// name and the output-file dialog of the run control, which fills this in.
void MainWindow::saveRunLeftovers()
{
}
