// The settings store (geometry and recent files), the current file, and closing.
#include "mainwindow.h"
#include "run_progress.h"
#include "text_file_bytes.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>

#include "shell_globals.h"
#include "track.h"
#include "zovez_p.h"

namespace {
const char *const SettingsOrganisation = "VelkThermo";
const char *const SettingsApplication = "Corvane";
} // namespace

void MainWindow::readSettings()
{
    QSettings settings(SettingsOrganisation, SettingsApplication);
    restoreGeometry(settings.value("geometry").toByteArray());
    recentFiles = settings.value("recentFiles").toStringList();
    updateRecentFileActions();
}

void MainWindow::writeSettings()
{
    QSettings settings(SettingsOrganisation, SettingsApplication);
    settings.setValue("geometry", saveGeometry());
    settings.setValue("recentFiles", recentFiles);
}

// Files that no longer exist leave the list; the menu shows the first ten of
// the rest.
void MainWindow::updateRecentFileActions()
{
    for (auto it = recentFiles.begin(); it != recentFiles.end();) {
        if (QFile::exists(*it))
            ++it;
        else
            it = recentFiles.erase(it);
    }
    for (int j = 0; j < MaxRecentFiles; ++j) {
        if (j < recentFiles.size()) {
            recentFileActions[j]->setText(tr("&%1 %2").arg(j + 1).arg(strippedName(recentFiles[j])));
            recentFileActions[j]->setData(recentFiles[j]);
            recentFileActions[j]->setVisible(true);
        } else {
            recentFileActions[j]->setVisible(false);
        }
    }
    separatorAction->setVisible(!recentFiles.isEmpty());
}

QString MainWindow::strippedName(const QString &fullFileName)
{
    return QFileInfo(fullFileName).fileName();
}

void MainWindow::setCurrentFile(const QString &fileName)
{
    curFile = fileName;

    // The file dialogs start where this file lies; inside an application bundle
    // that is the folder holding the bundle.
    QString directory = fileName;
    const int bundle = directory.lastIndexOf(QStringLiteral(".app"));
    if (bundle >= 0) directory.truncate(bundle);
    const int slash = directory.lastIndexOf('/');
    if (slash >= 0) directory.truncate(slash);
    currDir = QDir(directory).exists() && !directory.isEmpty() ? directory : TheCurrentDir;

    setWindowModified(false);
    if (!curFile.isEmpty()) {
        recentFiles.removeAll(curFile);
        recentFiles.prepend(curFile);
        updateRecentFileActions();
    }
    showFileInTitle(curFile);
}

void MainWindow::showFileInTitle(const QString &fileName)
{
    const QString shownName = fileName.isEmpty() ? tr("Untitled") : strippedName(fileName);
    setWindowTitle(tr("%1[*] - %2").arg(shownName, tr("Corvane")));
}

void MainWindow::openRecentFile()
{
    if (!sampleGivenUpFor(tr("Open existing Corvane data files"), tr("Opening data files"), tr("open data files")))
        return;
    okToContinue();
    if (auto *action = qobject_cast<QAction *>(sender())) loadFile(action->data().toString());
    if (ICANCEL) return;

    // The results of an earlier run no longer belong to the data.
    for (QAction *action : {plotLLChainAction, plotMAPChainAction, plotActionTtLL, plotActionPredLL,
                            SummaryStatsActionLL, plotActionTtMAP, plotActionPredMAP, SummaryStatsActionMAP,
                            plotActionTtExp, plotActionPredExp, SummaryStatsActionExp, plotActionOffsetExp,
                            plotActionTtMode, plotActionPredMode, SummaryStatsActionMode})
        action->setEnabled(false);
    for (QMenu *menu : {plotModeSubMenuTti, plotModeSubMenui, plotEXPSubMenuTti, plotEXPSubMenui,
                        plotLLSubMenui, plotMAPSubMenui})
        menu->setEnabled(false);
    plotActionOffHist->setEnabled(false);
    plotActionOffHist1->setEnabled(false);

    turnRunMenuOff();
    ThermalHistPAction->setEnabled(true);
    SingleTtAction->setEnabled(true);
    MyplotDraw = 0;
    openRecentData(CurrentFileOpen);
}

bool MainWindow::loadFile(const QString &fileName)
{
    if (!readFile(fileName)) {
        statusBar()->showMessage(tr("Loading cancelled"), 2000);
        ICANCEL = true;
        return false;
    }
    setCurrentFile(fileName);
    CurrentFileOpen = fileName;
    statusBar()->showMessage(tr("File loaded"), 2000);
    ICANCEL = false;
    MyplotDraw = 0;
    MyplotDrawRun = 0;
    return true;
}

// Only checks that the file can be opened, and is a file: the file-input
// dialog reads it.
bool MainWindow::readFile(const QString &fileName)
{
    QFile file(fileName);
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        showWarning(tr("Cannot read file %1:\n%2.").arg(fileName, why));
        return false;
    }
    Ndata = 1;
    return true;
}

// The main window holds no document of its own, so nothing is ever lost by
// closing or by opening another file.
bool MainWindow::okToContinue()
{
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (runInProgress) {
        // The sampler runs inside the Run action: the run ends first, and
        // the window closes once it has returned.
        if (!quitAfterRun && agreesToStopRunAndQuit()) {
            quitAfterRun = true;
            quitDuringRun = true;
            stopRunAtNextIteration();
        }
        event->ignore();
        return;
    }
    // A sheet or dialog holding values the user typed and has not saved, or
    // a sample being built whose sheets took typed values that no data file
    // keeps yet: quitting would throw them away, so the user is asked first.
    if (!unsaved_input::agreesToDropUnsavedInput(this, tr("Quit Corvane"), sampleValuesTakenNotSaved())) {
        if (sampleWindowsHoldingInput().isEmpty()) bringSampleToFront();
        event->ignore();
        return;
    }
    if (ForwardRun != 0) {
        // The drawing window of a forward model is told to quit, as its own
        // Quit does; the forward model's outputs are not saved at the end.
        if (plot1a) plot1a->isave = 2;
        OUTPUTSAVE = false;
    }
    writeSettings();
    event->accept();

    // Every waiting loop, of this window and of the others, ends at its next test.
    QUIT_SENT = 1;
    QUITALL = 1;
    QApplication::closeAllWindows();
    QApplication::quit();
}
