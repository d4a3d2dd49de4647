// The main window's construction: log, actions, menus, settings store,
// recent-file list, about box and closing.
#include "mainwindow.h"
#include "unsaved_input.h"
#include "user_prompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSettings>
#include <QStatusBar>
#include <QTextEdit>

#include "componentdialogs.h"
#include "mixture_data.h"
#include "session_folder.h"

QString MyDir;
QString MyPath;
QString SessionPath;
QProgressDialog *pDialog = nullptr;
int ICANCEL = 0;

// The settings store's names: the makers of both programs, and this program.
// Settings kept by earlier versions under the names of an example program
// are left where they are; a first start here begins with none.
const char *const TessalynSettingsOrganisation = "VelkThermo";
const char *const TessalynSettingsApplication = "Tessalyn";

namespace {

const char *const kWelcome = "<b>Welcome to Tessalyn</b><br>Current known limitations and problems include...."
                             "                       <br>: Maximum number of data = 10000 <br> ";

} // namespace

// The images are compiled into this library; a static library drops them
// unless something refers to them.
static void initTessalynResources()
{
    Q_INIT_RESOURCE(tessalyn);
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), readData(myreader)
{
    initTessalynResources();
    MyDir = QDir::currentPath();
    MyPath = MyDir + "/";

    textEdit = new QTextEdit(this);
    textEdit->setFrameStyle(QFrame::NoFrame);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textEdit->setHtml(kWelcome);
    setCentralWidget(textEdit);

    resize(800, 600);
    createPrint();
    createActions();
    createMenus();
    statusBar();
    readSettings();

    Idelete = 0;
    kmin = 1;
    kmax = 50;
    nplots = 0;
    ICANCEL = 0;

    setWindowIcon(QIcon(":/images/tessalyn.png"));
    setCurrentFile(QString());
    startSession();
}

// Results an earlier session could not save are said and kept where they
// are; this session's working files go to a folder of its own.
void MainWindow::startSession()
{
    const QStringList earlier = SessionFolder::keepEarlierResults(MyDir);
    session.reset(new SessionFolder(MyDir));
    SessionPath = session->path();
    QStringList notes = earlier;
    if (!session->problem().isEmpty())
        notes << session->problem();
    logInRed(notes);
}

// The Qt parent relation destroys the dialogs, the results window and the
// actions; the run's progress dialog has no parent but lives only inside a run.
MainWindow::~MainWindow() = default;

void MainWindow::createActions()
{
    auto make = [this](const QString &text, const QString &tip, void (MainWindow::*slot)(), bool enabled) {
        QAction *action = new QAction(text, this);
        action->setStatusTip(tip);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    openAction = make(tr("&Open data file..."), tr("Open a 2 column text data file"), &MainWindow::open, true);
    openAction->setShortcut(QKeySequence::Open);
    saveAsAction = new QAction(tr("Save Run Summary file as..."), this);
    saveAsAction->setStatusTip(tr("Save the runs results under a new name"));
    connect(saveAsAction, &QAction::triggered, this, &MainWindow::saveAs);
    deleteAllFilesAction = make(tr("Delete all files on quitting"),
                                tr("Allows us to keep all the output files when we quit - may be useful for debugging"),
                                &MainWindow::deleteAllFiles, true);
    deleteAllFilesAction->setCheckable(true);
    deleteAllFilesAction->setChecked(false);
    for (QAction *&entry : recentFileActions) {
        entry = new QAction(this);
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, &MainWindow::openRecentFile);
    }
    // Exit closes the window, and closing saves the run's files: the same
    // whichever way the user quits.
    exitAction = new QAction(tr("Exit"), this);
    exitAction->setStatusTip(tr("Quit Tessalyn"));
    exitAction->setShortcut(tr("Ctrl+Q"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    MixNormalAction = make(tr("Normal Distribution Run Parameters"), tr("Use Normal/Gaussian Distributions"),
                           &MainWindow::LoadNormDialog, false);
    MixSkewAction = make(tr("Skew Distribution Run Parameters"), tr("Use Skew Distributions"),
                         &MainWindow::LoadSkewDialog, false);
    MixMonitorAction = make(tr("Select Number of components to monitor"),
                            tr("Choose the number of components to monitor during the run"), &MainWindow::kMonitor,
                            false);
    MixRunAction = make(tr("Run Model"), tr("Run Model"), &MainWindow::runBayes, false);
    MixRunAction->setShortcut(tr("Ctrl+R"));

    plotLLChainAction = make(tr("Likelihood Chain"), tr("Plots log likelihood v iteration for run"),
                             &MainWindow::plotChain0, false);
    plotMAPChainAction = make(tr("Posterior Chain"), tr("Plots log posterior v iteration for run"),
                              &MainWindow::plotChain1, false);
    plotAlphaChainAction = make(tr("Data Error Scaling Chain"),
                                tr("Plots Data error scaling factor v iteration for run"), &MainWindow::plotChain2,
                                false);
    plotSampleAgeAction = make(tr("Data Resampling Chain"), tr("Plots Data resampling v iteration for run"),
                               &MainWindow::plotChain3, false);
    plotHistKAction = make(tr("Number of components histogram"),
                           tr("Plots frequency distribution for the number of components"), &MainWindow::plotHist,
                           false);
    plotHistAlphaAction = make(tr("Data Scaling Error Factor histogram"),
                               tr("Plots frequency distribution for the Data scaling parameter"),
                               &MainWindow::plotHistAlpha, false);
    kDialogAction = make(tr("Select number of components"),
                         tr("Selects the number of components for summary statistics on Expected model"),
                         &MainWindow::getK, false);
    SummaryStats1 = make(tr("Summary Statistics"), tr("Summary of model parameter values for Max Likelihood model "),
                         &MainWindow::SummStats1, false);
    SummaryStats2 = make(tr("Summary Statistics"), tr("Summary of model parameter values for MAP model"),
                         &MainWindow::SummStats2, false);
    SummaryStats3 = make(tr("Summary Statistics"),
                         tr("Summary of model parameter values for selected number of components"),
                         &MainWindow::SummStats3, false);
    plotRadialAction = make(tr("Radial Plot"),
                            tr("Plots inverse error against age/error - radial plot of Galbraith"),
                            &MainWindow::plotRadial, false);
    plotPredictedAgesAction1 = make(tr("Sampled v Observed Ages"),
                                    tr("Plots sampled ages v observed for Max Likelihood model"),
                                    &MainWindow::plotAges1, false);
    plotPredictedAgesAction2 = make(tr("Sampled v Observed Ages"), tr("Plots sampled ages v observed for MAP model"),
                                    &MainWindow::plotAges2, false);
    plotPredictedAgesAction3 = make(tr("Sampled v Observed Ages"),
                                    tr("Plots sampled ages v observed for a given number of components"),
                                    &MainWindow::plotAges3, false);
    plotClassificationAction1 = make(
        tr("Classification Probabilities"),
        tr("plots input age classification probabilities for each component in Max Likelihood model"),
        &MainWindow::plotClassification1, false);
    plotClassificationAction2 =
        make(tr("Classification Probabilities"),
             tr("plots input age classification probabilities for each component in MAP model"),
             &MainWindow::plotClassification2, false);
    plotClassificationAction3 = make(
        tr("Classification Probabilities"),
        tr("plots input age classification probabilities for each component for a given number of components"),
        &MainWindow::plotClassification3, false);
    plotDistributionAction1 = make(tr("Model Joint Distribution"),
                                   tr("plots joint probability distribution for Max Likelihood model"),
                                   &MainWindow::plotDistribution1, false);
    plotDistributionAction2 = make(tr("Model Joint Distribution"), tr("plots joint probability distribution for MAP model"),
                                   &MainWindow::plotDistribution2, false);
    plotDistributionAction3 = make(tr("Model Joint Distribution"),
                                   tr("plots joint probability distribution for a given number of components"),
                                   &MainWindow::plotDistribution3, false);
    plotComponentsAction1 = make(tr("Individual Component Distributions"),
                                 tr("plots individual component distributions for  Max Likelihood model"),
                                 &MainWindow::plotDistribution1a, false);
    plotComponentsAction2 = make(tr("Individual Component Distributions"),
                                 tr("plots individual component distributions for MAP model"),
                                 &MainWindow::plotDistribution2a, false);
    plotComponentsAction3 = make(tr("Individual Component Distributions"),
                                 tr("plots individual component distributions for a given number of components"),
                                 &MainWindow::plotDistribution3a, false);
    plotMuAction = make(tr("Mean (Mu)"), tr("plots values of means sampled"), &MainWindow::plotMU, false);
    plotSDAction = make(tr("Std Deviation"), tr("plots values of std dev sampled"), &MainWindow::plotSD, false);
    plotPIAction = make(tr("Proportions"), tr("plots values of proportions sampled"), &MainWindow::plotPI, false);
    plotNUAction = make(tr("Skewness"), tr("plots values of skew parameters sampled"), &MainWindow::plotNU, false);
    aboutAction = make(tr("&About"), tr("Show the application's About box"), &MainWindow::about, true);
}

void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(openAction);
    fileMenu->addAction(saveAsAction);
    fileMenu->addAction(deleteAllFilesAction);
    separatorAction = fileMenu->addSeparator();
    for (QAction *entry : recentFileActions)
        fileMenu->addAction(entry);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    editMenu = menuBar()->addMenu(tr("&Run Parameters"));
    editMenu->addAction(MixNormalAction);
    editMenu->addAction(MixSkewAction);
    editMenu->addSeparator();
    editMenu->addAction(MixMonitorAction);
    editMenu->addAction(MixRunAction);

    plotMenu = menuBar()->addMenu(tr("&Plotting"));
    plotMenu->addAction(plotRadialAction);
    plotMenu->addSeparator();
    plotSubMenu = plotMenu->addMenu(tr("&Examine Chain.."));
    plotSubMenu->addAction(plotLLChainAction);
    plotSubMenu->addAction(plotMAPChainAction);
    plotSubMenu->addAction(plotAlphaChainAction);
    plotSubMenu->addAction(plotSampleAgeAction);
    plotMenu->addAction(plotHistKAction);
    plotMenu->addAction(plotHistAlphaAction);

    auto modelMenu = [this](const QString &title, QAction *distribution, QAction *components,
                            QAction *classification, QAction *ages, QAction *summary) {
        QMenu *menu = plotMenu->addMenu(title);
        menu->addAction(distribution);
        menu->addAction(components);
        menu->addAction(classification);
        menu->addAction(ages);
        menu->addAction(summary);
        return menu;
    };
    plotLLSubMenu = modelMenu(tr("Max. Likelihood Model"), plotDistributionAction1, plotComponentsAction1,
                              plotClassificationAction1, plotPredictedAgesAction1, SummaryStats1);
    plotMAPSubMenu = modelMenu(tr("Max. Posterior Model"), plotDistributionAction2, plotComponentsAction2,
                               plotClassificationAction2, plotPredictedAgesAction2, SummaryStats2);
    plotEXPSubMenu = plotMenu->addMenu(tr("Expected Model"));
    plotEXPSubMenu->addAction(kDialogAction);
    plotEXPSubMenu->addSeparator();
    plotEXPSubMenu->addAction(plotDistributionAction3);
    plotEXPSubMenu->addAction(plotComponentsAction3);
    plotEXPSubMenu->addAction(plotClassificationAction3);
    plotEXPSubMenu->addAction(plotPredictedAgesAction3);
    plotEXPSubMenu->addAction(SummaryStats3);
    plotEXPSubChainMenu = plotEXPSubMenu->addMenu(tr("Parameter sampling chain"));
    plotEXPSubChainMenu->addAction(plotMuAction);
    plotEXPSubChainMenu->addAction(plotSDAction);
    plotEXPSubChainMenu->addAction(plotPIAction);
    plotEXPSubChainMenu->addAction(plotNUAction);

    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(aboutAction);
}

void MainWindow::readSettings()
{
    QSettings settings(TessalynSettingsOrganisation, TessalynSettingsApplication);
    restoreGeometry(settings.value("geometry").toByteArray());
    recentFiles = settings.value("recentFiles").toStringList();
    updateRecentFileActions();
}

void MainWindow::writeSettings()
{
    QSettings settings(TessalynSettingsOrganisation, TessalynSettingsApplication);
    settings.setValue("geometry", saveGeometry());
    settings.setValue("recentFiles", recentFiles);
}

void MainWindow::setCurrentFile(const QString &fileName)
{
    curFile = fileName;
    setWindowModified(false);
    QString shownName = tr("Untitled");
    if (!curFile.isEmpty()) {
        shownName = strippedName(curFile);
        recentFiles.removeAll(curFile);
        recentFiles.prepend(curFile);
        updateRecentFileActions();
    }
    setWindowTitle(tr("%1[*] - %2").arg(shownName).arg(tr("Tessalyn")));
}

void MainWindow::updateRecentFileActions()
{
    QMutableStringListIterator it(recentFiles);
    while (it.hasNext()) {
        if (!QFile::exists(it.next()))
            it.remove();
    }
    for (int j = 0; j < MaxRecentFiles; ++j) {
        if (j < recentFiles.count()) {
            const QString text = tr("&%1 %2").arg(j + 1).arg(strippedName(recentFiles[j]));
            recentFileActions[j]->setText(text);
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

bool MainWindow::saveAs()
{
    const QString fileName =
        prompts().saveFileName(this, tr("Save Output"), MyDir, tr("text file only (*.txt)"));
    if (fileName.isEmpty())
        return false;
    return saveFile(fileName);
}

// The run log is written under this name when the working files are handled
// at Exit; nothing is written now.
bool MainWindow::saveFile(const QString &fileName)
{
    if (NORM)
        StoreRunFileNORM = fileName;
    else
        StoreRunFileSKEW = fileName;
    statusBar()->showMessage(tr("File will be saved"), 2000);
    return true;
}

void MainWindow::about()
{
    prompts().about(this, tr("About Tessalyn"),
                       tr("<h2>Tessalyn 1.0.0</h2>"
                          "<p>Tessalyn is a small application for Mixture Modelling with Gaussian and Skew "
                          "Distributions"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (running) {
        // The sampler runs inside this window's Run slot: when the user agrees,
        // the run ends first, as Cancel ends it, and the window closes once
        // the run has returned.
        if (!closeAfterRun && agreesToStopRunAndQuit()) {
            closeAfterRun = true;
            if (pDialog)
                pDialog->cancel();
        }
        event->ignore();
        return;
    }
    // A parameter dialog holding values the user typed and has not written:
    // quitting would throw them away, so the user is asked first.
    if (!unsaved_input::agreesToDropUnsavedInput(this, tr("Quit Tessalyn"))) {
        event->ignore();
        return;
    }
    cleanupfiles();
    writeSettings();
    event->accept();
    // A choice still waited for (the components to monitor, an axis scale)
    // ends with its dialog: every other window closes too, so no wait
    // outlives the program's window.
    QApplication::closeAllWindows();
}
