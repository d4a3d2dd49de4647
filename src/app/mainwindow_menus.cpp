// The main window's actions and menus, the Edit forwarding slots, the review
// command, the about box and the keyboard switch of the prediction plots.
#include "mainwindow.h"
#include "user_prompts.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "countsdialog.h"
#include "lengthsdialog.h"
#include "hedialog.h"
#include "hezoneddialog.h"
#include "vitrinitedialog.h"
#include "run_state.h"
#include "shell_globals.h"

QAction *MainWindow::newAction(const QString &text, const QKeySequence &shortcut,
                               const QString &statusTip)
{
    auto *action = new QAction(text, this);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (!statusTip.isEmpty()) action->setStatusTip(statusTip);
    return action;
}

// Plotting actions have nothing to show until a run or a replot has made results.
void MainWindow::connectPlotAction(QAction *action, void (MainWindow::*slot)())
{
    connect(action, &QAction::triggered, this, slot);
    action->setEnabled(false);
}

void MainWindow::createActions()
{
    openAction = newAction(tr("&Open existing Corvane data file(s)..."), QKeySequence::Open,
                           tr("Open Corvane data files"));
    connect(openAction, &QAction::triggered, this, &MainWindow::Mopen);

    BuildAction = newAction(tr("Build &New Corvane data file"), QKeySequence(tr("Ctrl+N")),
                            tr("Input data and allow to save to file"));
    // The loaded data and the last run's files stay until new data are
    // built: Build New left with Cancel changes nothing of them.
    connect(BuildAction, &QAction::triggered, this, &MainWindow::newFTAge);

    reviewAction = newAction(tr("Review existing Corvane data file"), QKeySequence(),
                             tr("Edit Corvane data files"));
    // Review asks before it gives up a sample under way, and opens nothing
    // when the user keeps it; then it opens the file to review.
    connect(reviewAction, &QAction::triggered, this, &MainWindow::reviewFile);

    convertAction = newAction(tr("Convert HeFTy to Corvane data file(s)..."), QKeySequence(),
                              tr("Convery HeFTy to Corvane data files"));
    connect(convertAction, &QAction::triggered, this, &MainWindow::ConvertHeFTy);

    openPrevRunAction = newAction(tr("Open previous Corvane run"), QKeySequence(),
                                  tr("Open File with details of a previous run"));
    connect(openPrevRunAction, &QAction::triggered, this, &MainWindow::Prevopen);

    replotfileAction = newAction(tr("Open previous summary file for plotting"), QKeySequence(),
                                 tr("Plot results under a new from a previous run file"));
    connect(replotfileAction, &QAction::triggered, this, &MainWindow::replotfile);

    BrowseAction = newAction(tr("Select output directory"), QKeySequence(),
                             tr("Selects a directory for storing all output"));
    connect(BrowseAction, &QAction::triggered, this, &MainWindow::browse);

    exitAction = newAction(tr("E&xit"), QKeySequence(tr("Ctrl+Q")), tr("Quit Corvane"));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    // Ctrl+Q is heard also while a run keeps the menu bar off.
    addAction(exitAction);

    // The data-sheet launchers connect these to the sheet on screen.
    cutAction = newAction(tr("Cu&t"), QKeySequence::Cut,
                          tr("Cut the current selection's contents to the clipboard"));
    copyAction = newAction(tr("&Copy"), QKeySequence::Copy,
                           tr("Copy the current selection's contents to the clipboard"));
    pasteAction = newAction(tr("&Paste"), QKeySequence::Paste,
                            tr("Paste the clipboard's contents into the current selection"));
    deleteAction = newAction(tr("&Delete"), QKeySequence::Delete,
                             tr("Delete the current selection's contents"));

    ThermalHistPAction = newAction(tr("Inverse model prior"), QKeySequence(tr("Ctrl+T")),
                                   tr("Enter general thermal history constraints for all samples"));
    connectPlotAction(ThermalHistPAction, &MainWindow::THPDialog);
    SingleTtAction = newAction(tr("Draw forward thermal history"), QKeySequence(tr("Ctrl+F")),
                               tr("Enter a thermal history for one sample"));
    connectPlotAction(SingleTtAction, &MainWindow::plotMyTt);
    setRunAction = newAction(tr("Set MCMC parameters"), QKeySequence(tr("Ctrl+M")),
                             tr("Enter parameters for MCMC chain run"));
    connectPlotAction(setRunAction, &MainWindow::SMCMCDialog);
    RunAction = newAction(tr("&Run"), QKeySequence(tr("Ctrl+R")), tr("Run MCMC chain run"));
    connectPlotAction(RunAction, &MainWindow::MCMCRun);
    listenForRunWhileNotOffered();

    setOptionsAction = newAction(tr("Corvane run and plot options"), QKeySequence(),
                                 tr("Corvane run and plot options"));
    connect(setOptionsAction, &QAction::triggered, this, &MainWindow::PlotOptions);

    struct PlotEntry {
        QAction **member;
        const char *text;
        const char *statusTip;
        void (MainWindow::*slot)();
    };
    const PlotEntry plotEntries[] = {
        {&plotLLChainAction, QT_TR_NOOP("Likelihood Chain"), QT_TR_NOOP("Plots log likelihood v iteration for run"), &MainWindow::plotChain0},
        {&plotMAPChainAction, QT_TR_NOOP("Posterior Chain"), QT_TR_NOOP("Plots log posterior v iteration for run"), &MainWindow::plotChain1},
        {&plotActionTtLL, QT_TR_NOOP("Thermal History"), QT_TR_NOOP("Plots Max Like Thermal Historyfor run"), &MainWindow::plotTtLL},
        {&plotActionPredLL, QT_TR_NOOP("Summary Model Predictions"), QT_TR_NOOP("Plots Max Like Predictions"), &MainWindow::plotPredLL},
        {&SummaryStatsActionLL, QT_TR_NOOP("Summary Information"), QT_TR_NOOP("Plots Max Like Predictions"), &MainWindow::SummaryStatsLL},
        {&plotActionTtMAP, QT_TR_NOOP("Thermal History"), QT_TR_NOOP(""), &MainWindow::plotTtMAP},
        {&plotActionPredMAP, QT_TR_NOOP("Summary Model Predictions"), QT_TR_NOOP("Plots Max Post Predictions"), &MainWindow::plotPredMAP},
        {&SummaryStatsActionMAP, QT_TR_NOOP("Summary Information"), QT_TR_NOOP("Plots Max Post Predictions"), &MainWindow::SummaryStatsMAP},
        {&plotActionTtMode, QT_TR_NOOP("Thermal History"), QT_TR_NOOP("Plots Max Mode Thermal History"), &MainWindow::plotTtMode},
        {&plotActionPredMode, QT_TR_NOOP("Summary Model Predictions"), QT_TR_NOOP("Plots Max Mode Predictions"), &MainWindow::plotPredMode},
        {&SummaryStatsActionMode, QT_TR_NOOP("Summary Information"), QT_TR_NOOP("Plots Max Mode Predictions"), &MainWindow::SummaryStatsMode},
        {&plotActionTtExp, QT_TR_NOOP("Thermal History"), QT_TR_NOOP("Plots Expected Thermal History"), &MainWindow::plotTtExp},
        {&plotActionOffsetExp, QT_TR_NOOP("Offset temperature history"), QT_TR_NOOP("Plots offset temperature history"), &MainWindow::plotOffsetExp},
        {&plotActionOffHist1, QT_TR_NOOP("Present day Offset histogram"), QT_TR_NOOP("Plots present day offset histgram"), &MainWindow::plotOffHist1},
        {&plotActionOffHist, QT_TR_NOOP("Palaeo-Offset histogram"), QT_TR_NOOP("Plots palaeo-offset histogram"), &MainWindow::plotOffHist},
        {&plotActionPredExp, QT_TR_NOOP("Summary Model Predictions"), QT_TR_NOOP("PlotsExpected Predictions"), &MainWindow::plotPredExp},
        {&SummaryStatsActionExp, QT_TR_NOOP("Summary Information"), QT_TR_NOOP("PlotsExpected Predictions"), &MainWindow::SummaryStatsExp},
        {&PlotAllAction, QT_TR_NOOP("Generate all plots"), QT_TR_NOOP("produce all plots..."), &MainWindow::Autoplot},
    };
    for (const PlotEntry &entry : plotEntries) {
        *entry.member = newAction(tr(entry.text), QKeySequence(), tr(entry.statusTip));
        connectPlotAction(*entry.member, entry.slot);
    }

    aboutAction = newAction(tr("&About"), QKeySequence(), tr("Show the application's About box"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::about);

    for (QAction *&recent : recentFileActions) {
        recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &MainWindow::openRecentFile);
    }
}

void MainWindow::turnRunMenuOff()
{
    runMenu->setEnabled(false);
    setRunAction->setEnabled(false);
    RunAction->setEnabled(false);
}

void MainWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addActions({openAction, BuildAction, reviewAction, convertAction});
    fileMenu->addSeparator();
    fileMenu->addActions({openPrevRunAction, replotfileAction, BrowseAction});
    fileMenu->addSeparator();
    separatorAction = fileMenu->addSeparator();
    for (QAction *recent : recentFileActions) fileMenu->addAction(recent);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->addActions({cutAction, copyAction, pasteAction, deleteAction});

    thermalMenu = menuBar()->addMenu(tr("&Thermal History Constraints"));
    thermalMenu->addActions({ThermalHistPAction, SingleTtAction});

    runMenu = menuBar()->addMenu(tr("&MCMC  run"));
    runMenu->addActions({setRunAction, RunAction});
    runMenu->setEnabled(true);

    plotMenu = menuBar()->addMenu(tr("&Plotting"));
    plotMenu->addAction(setOptionsAction);
    plotMenu->addSeparator();

    plotSubMenu = plotMenu->addMenu(tr("&Examine Chain.."));
    plotSubMenu->addActions({plotLLChainAction, plotMAPChainAction});

    const QString individualPredictions = tr("Plot Individual Predictions");
    const QString individualTt = tr("Plot Individual T(t)");

    plotLLSubMenu = plotMenu->addMenu(tr("Max. Likelihood Model"));
    plotLLSubMenu->addAction(plotActionTtLL);
    plotLLSubMenui = plotLLSubMenu->addMenu(individualPredictions);
    plotLLSubMenu->addActions({plotActionPredLL, SummaryStatsActionLL});

    plotMAPSubMenu = plotMenu->addMenu(tr("Max. Posterior Model"));
    plotMAPSubMenu->addAction(plotActionTtMAP);
    plotMAPSubMenui = plotMAPSubMenu->addMenu(individualPredictions);
    plotMAPSubMenu->addActions({plotActionPredMAP, SummaryStatsActionMAP});

    plotModeSubMenu = plotMenu->addMenu(tr("Max. Mode Model"));
    plotModeSubMenu->addAction(plotActionTtMode);
    plotModeSubMenuTti = plotModeSubMenu->addMenu(individualTt);
    plotModeSubMenui = plotModeSubMenu->addMenu(individualPredictions);
    plotModeSubMenu->addActions({plotActionPredMode, SummaryStatsActionMode});

    plotEXPSubMenu = plotMenu->addMenu(tr("Expected Model"));
    plotEXPSubMenu->addActions({plotActionTtExp, plotActionOffsetExp});
    plotEXPSubMenOff = plotEXPSubMenu->addMenu(tr("Plot Offset Histograms"));
    plotEXPSubMenOff->addActions({plotActionOffHist1, plotActionOffHist});
    plotEXPSubMenuTti = plotEXPSubMenu->addMenu(individualTt);
    plotEXPSubMenui = plotEXPSubMenu->addMenu(individualPredictions);
    plotEXPSubMenu->addAction(plotActionPredExp);
    plotExpSubMenKin = plotEXPSubMenu->addMenu(tr("Plot Individual FT sampling"));
    plotExpSubMenHe = plotEXPSubMenu->addMenu(tr("Plot Individual He/VR sampling"));
    plotExpSubMenPredep = plotEXPSubMenu->addMenu(tr("Plot Individual PreDeposition sampling"));
    plotEXPSubMenu->addAction(SummaryStatsActionExp);

    plotMenu->addSeparator();
    plotMenu->addAction(PlotAllAction);

    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->addAction(aboutAction);
    helpMenu->setEnabled(true);

    // The per-sample submenus fill only after a run.
    for (QMenu *perSample : {plotLLSubMenui, plotMAPSubMenui, plotModeSubMenuTti, plotModeSubMenui,
                             plotEXPSubMenuTti, plotEXPSubMenui})
        perSample->setEnabled(false);
}

namespace {
// What the prediction plots show once no special view is chosen: a run
// without fission-track or He ages keeps each sample's own data (a
// luminescence sample its luminescence), so it is not told AFT and AHe.
QString ordinaryViewMessage()
{
    const bool tracksOrHe = HaveFT || HaveFTZr || HaveHe || HaveHeZr || HaveKAr;
    return tracksOrHe ? QObject::tr("Plotting AFT + AHe")
                      : QObject::tr("Plotting each sample's own data (the run has no AFT or AHe)");
}
} // namespace

// Releasing Shift, Control or "$" chooses which special data the per-sample
// prediction plots show; any other key goes back to the ordinary view.
void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    // A run took its data view as it started and plots in it afterwards: a
    // key typed into the window while it goes leaves the view as it was.
    if (runInProgress) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    // "$" is typed with Shift held: the Shift released after it keeps the
    // luminescence view it chose.
    const bool shiftOfDollar = dollarReleased && event->key() == Qt::Key_Shift;
    dollarReleased = event->key() == Qt::Key_Dollar;
    if (shiftOfDollar) return;
    plot43He = plotAr = plotOSL = false;
    if (HaveHe43 == 0 && HaveAr == 0 && HaveOSLData == 0) return;

    const QString multiDomain = He43MDD == 1 ? tr("Plotting 4He/3He") : tr("Plotting 40Ar/39Ar");
    QString message;
    switch (event->key()) {
    case Qt::Key_Shift:
        if (HaveHe43) {
            plot43He = true;
            message = tr("Plotting 4He/3He + AHe");
        } else if (HaveAr) {
            plotAr = true;
            message = multiDomain;
        } else {
            plotOSL = true;
            message = tr("Plotting OSL");
        }
        break;
    case Qt::Key_Control:
        if (HaveAr) {
            plotAr = true;
            message = multiDomain;
        } else if (HaveHe43) {
            plot43He = true;
            message = tr("Plotting 4He/3He + AHe");
        } else {
            return;
        }
        break;
    case Qt::Key_Dollar:
        plotOSL = true;
        message = tr("Plotting OSL");
        break;
    default:
        QMainWindow::keyReleaseEvent(event);
        logLine(Qt::yellow, ordinaryViewMessage());
        return;
    }
    logLine(Qt::magenta, message);
}

// Edit forwarding. Each slot reaches its sheet only while the sheet exists and
// has not been cancelled; the data-sheet launchers connect the Edit actions to
// the slots of the sheet on screen.
namespace {
template <typename Sheet>
Sheet *openSheet(Sheet *sheet)
{
    return sheet && !sheet->CANCELLED ? sheet : nullptr;
}
} // namespace

void MainWindow::Mcut()
{
    if (CountsDialog *sheet = openSheet(MyCountsDialog)) sheet->cut();
}
void MainWindow::Mcopy()
{
    if (CountsDialog *sheet = openSheet(MyCountsDialog)) sheet->copy();
}
void MainWindow::Mpaste()
{
    if (CountsDialog *sheet = openSheet(MyCountsDialog)) sheet->Mypaste();
}
void MainWindow::Mdel()
{
    if (CountsDialog *sheet = openSheet(MyCountsDialog)) sheet->del();
}

void MainWindow::Mcut1()
{
    if (LengthsDialog *sheet = openSheet(MyLengthsDialog)) sheet->cut();
}
void MainWindow::Mcopy1()
{
    if (LengthsDialog *sheet = openSheet(MyLengthsDialog)) sheet->copy();
}
void MainWindow::Mpaste1()
{
    if (LengthsDialog *sheet = openSheet(MyLengthsDialog)) sheet->Mypaste();
}
void MainWindow::Mdel1()
{
    if (LengthsDialog *sheet = openSheet(MyLengthsDialog)) sheet->del();
}

// The vitrinite sheet.
void MainWindow::Mcut2()
{
    if (VitriniteDialog *sheet = openSheet(MyVitriniteDialog)) sheet->cut();
}
void MainWindow::Mcopy2()
{
    if (VitriniteDialog *sheet = openSheet(MyVitriniteDialog)) sheet->copy();
}
void MainWindow::Mpaste2()
{
    if (VitriniteDialog *sheet = openSheet(MyVitriniteDialog)) sheet->Mypaste();
}
void MainWindow::Mdel2()
{
    if (VitriniteDialog *sheet = openSheet(MyVitriniteDialog)) sheet->del();
}

// The helium sheet's zoned-grain sheet.
namespace {
HeZonedDialog *zonedSheet(HeDialog *heSheet)
{
    return heSheet ? openSheet(heSheet->MyHeZonedDialog) : nullptr;
}
} // namespace

void MainWindow::Mcut3()
{
    if (HeZonedDialog *sheet = zonedSheet(MyHeDialog)) sheet->cut();
}
void MainWindow::Mcopy3()
{
    if (HeZonedDialog *sheet = zonedSheet(MyHeDialog)) sheet->copy();
}
void MainWindow::Mpaste3()
{
    if (HeZonedDialog *sheet = zonedSheet(MyHeDialog)) sheet->Mypaste();
}
void MainWindow::Mdel3()
{
    if (HeZonedDialog *sheet = zonedSheet(MyHeDialog)) sheet->del();
}

// Review: every sheet reloads the reviewed file's working file, which the
// opening writes from the file chosen; the working files of the earlier
// sample go only once a file to review was chosen (the file-input dialog's
// open). A sample under way is given up first, once the user agrees to lose
// what was typed: kept, nothing changes.
void MainWindow::reviewFile()
{
    if (!sampleGivenUpFor(tr("Review existing Corvane data file"), tr("Reviewing a data file"),
                          tr("review a data file")))
        return;
    REVIEW = true;
    REVIEWDATAFILE = 1;
    RELOADCOUNTS = RELOADLENGTHS = RELOADHE = RELOADVR = true;
    openDataFiles();
}

void MainWindow::about()
{
    prompts().about(this, tr("About Corvane"),
                       tr("<h2>Corvane 1.0</h2>"
                          "<p>Inverse thermal-history modelling of low-temperature "
                          "thermochronological data by trans-dimensional Markov chain Monte Carlo.</p>"));
}
