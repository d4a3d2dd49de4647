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
    setStartValues();
    recordDirectories();
    // The plots' data exports go to this session's own folder, never to fixed
    // names in the shared temporary folder: a session that is killed leaves
    // them where the next start finds and removes them.
    TmpPath = MyDir;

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

// Every run keeps its working files in a folder of the session's own inside
// the folder Corvane started in: one that cannot be written, or is full, is
// said at once, not at the first run.
void MainWindow::reportUnwritableWorkingFolder()
{
    if (sessionFolderProblem.isEmpty()) return;
    const QString folder = QFileInfo(MyDir).absolutePath();
    const std::string reason = sessionFolderProblem.toStdString();
    const QString message = tr("The working folder %1 cannot be written:\n%2.\nCorvane keeps each run's working "
                               "files there, so no run can start. Start Corvane in a folder you can write to.")
                                .arg(folder, QString::fromStdString(reason));
    logLine(Qt::red, message);
    prompts().warning(this, tr("Corvane"), message);
}

// The working files go into a folder of this session's own inside the
// directory Corvane starts in; the outputs of a run without data files go
// into that directory itself, beside the user's files.
void MainWindow::recordDirectories()
{
    const QString start = QDir::currentPath();
    if (!sessionFolder.create(start, &sessionFolderProblem) && sessionFolderProblem.isEmpty())
        sessionFolderProblem = tr("Unknown error");
    MyDir = sessionFolder.path();
    MyHomeDir = QDir::homePath();
    MyPath = MyDir;
    TheCurrentDir.clear();
    ForwardPath = MyDir;
    ForwardDir = start;
    outdirectory = start;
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

// The folders of earlier sessions here that ended: their working files go,
// their unsaved results stay and are said. A marker left in one means that
// session ended without its clean-up. This session's marker is written in its
// own folder.
void MainWindow::handleCrashMarker()
{
    const EarlierSessions found = tidyEarlierSessions(QFileInfo(MyDir).absolutePath());
    CRASH = found.crashed;
    keptDrafts = found.drafts;
    reportEarlierSessions(found);
    fileCRASH.setFileName(crashMarkerName(MyDir));
    if (sessionFolderProblem.isEmpty()) writeCrashMarker(fileCRASH.fileName());
}

void MainWindow::reportEarlierSessions(const EarlierSessions &found)
{
    for (const QString &folder : found.cleared)
        logLine(Qt::blue, tr("Removed the working files of an earlier session: %1").arg(folder));
    if (!found.stuck.isEmpty()) {
        const QString stuck = tr("The folder of an earlier session cannot be cleared, as it cannot be written:\n%1\n\n"
                                 "Its files stay as they are. Make the folder writable again, or copy what you "
                                 "need from it and delete it.")
                                  .arg(found.stuck.join('\n'));
        logLine(Qt::red, stuck);
        showWarning(stuck);
    }
    QStringList parts;
    for (const QString &folder : found.drafts) {
        const QStringList sheets = draftSheetsNotSaved(folder, readSavedDraftNote(folder));
        parts << tr("A sample being built in an earlier session was never saved; what its sheets took (%1) is "
                    "kept in %2.\n\nBuild New offers to take it up again.")
                     .arg(sheets.join(QStringLiteral(", ")), folder);
    }
    if (!found.unreadable.isEmpty()) parts << found.unreadable.join(QStringLiteral("\n\n"));
    if (!found.finished.isEmpty())
        parts << tr("An earlier session was stopped at the end of a save that was complete:\n%1")
                     .arg(found.finished.join('\n'));
    if (!found.repairs.isEmpty())
        parts << tr("An earlier session ended while it saved a run's results; what it left beside your files was "
                    "tidied up:\n%1")
                     .arg(found.repairs.join('\n'));
    if (!found.setRepairs.isEmpty())
        parts << tr("An earlier session ended while it wrote files beside yours; the set it was writing was put "
                    "back as it was before, or finished:\n%1")
                     .arg(found.setRepairs.join('\n'));
    if (!found.foreign.isEmpty())
        parts << tr("These files in the working folder of an earlier session were not made by Corvane; they stay "
                    "there with the folder:\n%1")
                     .arg(found.foreign.join('\n'));
    if (!found.keptFolders.isEmpty())
        parts << tr("Results of an earlier session were not saved; they are kept in %1:\n%2\n\nCopy what you need "
                    "from there, then delete the folder.")
                     .arg(found.keptFolders.join(QStringLiteral(", ")), found.keptResults.join('\n'));
    if (parts.isEmpty()) return;
    const QString message = parts.join(QStringLiteral("\n\n"));
    logLine(Qt::red, message);
    showWarning(message);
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
        if (!message.isEmpty()) logLine(Qt::darkYellow, message);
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

// Ends a use of the program: the options reach the file, the working files
// go, the last run's leftovers move into the output directory, results that
// are still unsaved are saved there (and the saved ones copied once more when
// the output directory changed since), then the run outputs go, the marker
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
    const QStringList unsaved = notedUnsavedResults(MyDir);
    // Quitting during a run, the user answered the run's save a moment ago.
    const bool answeredAtRunEnd = quitDuringRun && runSaveDeclined;
    if (!unsaved.isEmpty())
        kept += (OUTPUTSAVE || resultsKeepOutputDirectory) && !answeredAtRunEnd
                    ? saveRunOutputs(false, kept).failedSources
                    : unsaved;
    else if (OUTPUTSAVE && savedResultsFollowOutputDirectory())
        saveRunOutputs(false, kept); // saved once already: a copy that fails here loses nothing
    kept.removeDuplicates();
    removeFiles(MyDir, exitRunOutputNames(), kept);
    fileCRASH.remove();
    if (kept.isEmpty()) {
        forgetUnsavedResults(MyDir);
    } else {
        noteUnsavedResults(MyDir, kept);
        giveUnsavedResultsTheirRunsNames(MyDir);
    }
    const QStringList foreign = sessionFolder.release();
    if (!foreign.isEmpty())
        showWarning(tr("These files in Corvane's working folder were not made by Corvane; they stay there with "
                       "the folder:\n%1")
                        .arg(foreign.join('\n')));
    freeAllSetupMemory();
    freeEnginePath();
}

// The results in the working folder were saved, and the output directory
// (or the name of the copies) changed after that save: the copies follow.
bool MainWindow::savedResultsFollowOutputDirectory()
{
    return !savedResultsBase.isEmpty() && QFileInfo(takeOutputBase()).absoluteFilePath() != savedResultsBase;
}

// The last run's detrital resampling log and synthetic data set move into
// the output directory under the last run's name (that of its run file, so a
// forward evaluation's never takes an inversion's), together and after the
// same question as the run's outputs. The run file itself is one of the
// run's saved outputs. Returns the working files that had to stay.
QStringList MainWindow::saveRunLeftovers()
{
    QVector<OutputCopy> leftovers;
    for (const QString &name : {QStringLiteral("DetritalResampler.txt"), QStringLiteral("SyntheticData.txt")})
        if (QFile::exists(MyDir + '/' + name)) leftovers.append({name, '_' + name, true});
    if (leftovers.isEmpty()) return {};
    const QString base = outdirectory + '/' + QFileInfo(MyRunFile).completeBaseName();
    QStringList kept;
    if (!mayReplaceOutputs(base, leftovers, {}, nullptr)) {
        for (const OutputCopy &c : leftovers) kept << c.source;
        return kept;
    }
    const SaveResult result = saveOutputsRecorded(base, leftovers);
    if (!result.problems.isEmpty()) {
        const QString problems = result.problems.join('\n');
        std::printf("%s\n", qPrintable(problems));
        std::fflush(stdout);
        showWarning(problems);
    }
    return result.failedSources;
}
