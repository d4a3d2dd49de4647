// The Plotting menu's launchers: each opens one results window with a plot
// code, a model selector and a sample or chain argument, and keeps it in the
// main window's bounded window list (one window, or up to 40 cascaded).
#include "mainwindow.h"
#include "window_placement.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTextEdit>

#include "input_limits.h"
#include "mcmcdialog.h"
#include "menu_path.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "shell_globals.h"
#include "user_prompts.h"
#include "zovez_p.h"

namespace {

constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 500;
constexpr int kCascadeStep = 10;

} // namespace

// ---- The window list --------------------------------------------------------------

// Makes room for a new window at entry nplots - 1. A full list gives up its
// oldest window (many-window mode) or its only one (one-window mode); the
// window given up is closed and deleted once control returns to the event
// loop, since nothing can reach it any more.
void MainWindow::reservePlotSlot(bool keepNewestEntry)
{
    ++nplots;
    if (nplots > NPLOTSMAX && plot1[0]) {
        nplots = NPLOTSMAX;
        ZOVEZ_P *oldest = plot1[0];
        if (NPLOTSMAX > 1) {
            for (int i = 0; i + 1 < NPLOTSMAX; ++i) plot1[i] = plot1[i + 1];
            plot1[NPLOTSMAX - 1] = nullptr;
            if (plot1[0] && !AUTOPLOT) {
                plot1[0]->show();
                plot1[0]->activateWindow();
            }
        } else {
            plot1[0] = nullptr;
        }
        if (AUTOPLOT && NPLOTSMAX == 1) return; // the export still writes it
        oldest->close();
        oldest->deleteLater();
        return;
    }
    if (nplots <= NPLOTSMAX) return;
    if (scrollArea) {
        QWidget *held = scrollArea->widget();
        for (ZOVEZ_P *&entry : plot1)
            if (entry && entry == held) entry = nullptr;
        delete scrollArea;
        scrollArea = nullptr;
        --nplots;
    } else if (plot1[nplots - 1] || AUTOPLOT) {
        if (!keepNewestEntry) {
            delete plot1[nplots - 1];
            plot1[nplots - 1] = nullptr;
        }
        --nplots;
    }
    // Entries emptied by the run's window clean-up leave the count above the
    // list: the windows still listed move to the front, so that every index
    // stays within the list.
    if (nplots > NPLOTSMAX) compactPlotList();
}

void MainWindow::compactPlotList()
{
    int kept = 0;
    for (ZOVEZ_P *&entry : plot1) {
        if (!entry) continue;
        ZOVEZ_P *window = entry;
        entry = nullptr;
        plot1[kept++] = window;
    }
    nplots = kept;
    reservePlotSlot();
}

void MainWindow::placePlotWindow(ZOVEZ_P *window)
{
    plot1[nplots - 1] = window;
    window->resize(kWindowWidth, kWindowHeight);
    if (AUTOPLOT) return;
    // At the main window's corner, later windows cascading from there, each
    // wholly on the screen: placed before it shows, so that no window manager
    // puts it partly off the screen, and again once its frame is known.
    const QPoint origin = frameGeometry().topLeft();
    const int index = NPLOTSMAX > 1 ? nplots - 1 : 0;
    const auto place = [&] {
        placement::openWithinScreen(window, placement::cascadeCorner(origin, kCascadeStep, index,
                                                                     placement::frameSizeOf(window),
                                                                     placement::availableAround(origin)));
    };
    place();
    window->show();
    place();
    window->activateWindow();
    window->raise();
}

// The sample of a per-sample launcher: the checked action that is not the
// previous choice (the highest such); the previous choice is unchecked. With
// none, sample 0. Samples for which `counts` is false are passed over.
int MainWindow::pickCheckedSample(QAction **actions, int *toggle, const std::function<bool(int)> &counts)
{
    int chosen = -1;
    for (int i = 0; i < runData.count() && i < MAXSETS; ++i) {
        if (counts && !counts(i)) continue;
        QAction *action = actions[i];
        if (!action || !action->isChecked()) continue;
        if (i != *toggle)
            chosen = i;
        else
            action->setChecked(false);
    }
    if (chosen < 0) {
        // Nothing newly checked: the click was on the sample shown last,
        // which its click unchecked. It is chosen again.
        chosen = *toggle >= 0 && *toggle < runData.count() && *toggle < MAXSETS ? *toggle : 0;
        if (chosen < runData.count() && actions[chosen]) actions[chosen]->setChecked(true);
    }
    *toggle = chosen;
    return chosen;
}

ZOVEZ_P *MainWindow::openResultsWindow(const QString &name, int plotit, int single, int chain, bool keepNewestEntry)
{
    reservePlotSlot(keepNewestEntry);
    auto *window = new ZOVEZ_P(this, name, plotit, single, chain);
    titleByLauncher(window, name);
    placePlotWindow(window);
    return window;
}

// "Max. Likelihood Model > Thermal History - Run1": the Plotting menu's
// entry that opened the window and the run (and sample) it shows; a window
// opened other than from that menu keeps the title of its kind.
void MainWindow::titleByLauncher(QWidget *window, const QString &name)
{
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action || action == PlotAllAction) return;
    const QStringList path = menuPathTo(action, plotMenu);
    if (path.isEmpty()) return;
    window->setWindowTitle(tr("%1 - %2").arg(path.join(QStringLiteral(" > ")), name));
}

// ---- What the launchers pass ---------------------------------------------------------

// The run name as the run-name dialog of the opened data set holds it now.
QString MainWindow::currentRunName() const
{
    if (MopenfilesDialog *input = usableInput())
        return input->MyRunNameDialog ? input->MyRunNameDialog->RunName : MyRunName;
    return runData.hasRunNameDialog ? runData.runName : MyRunName;
}

QString MainWindow::launcherRunName()
{
    MyRunName = currentRunName();
    return MyRunName;
}

// Kept samples of the chain: post-burn-in over thinning. A thinning of 0 or
// below (the mode codes) keeps every iteration.
int MainWindow::retainedIterations() const
{
    if (ReplotFile) return ReplotFileChain;
    if (!MyMCMCDialog) return 0;
    const int postburn = MyMCMCDialog->PostBurninlineEdit->text().toInt(nullptr, 10);
    int thinning = MyMCMCDialog->ThinninglineEdit->text().toInt(nullptr, 10);
    if (thinning <= 0) thinning = 1;
    return postburn / thinning;
}

int MainWindow::summaryPlotCode() const
{
    const bool luminescence = HaveOSLData != 0 && plotOSL;
    if (PlotSwitch == 0) return luminescence ? -30 : 3;
    return luminescence ? -4000 : -3;
}

int MainWindow::samplePlotCode(int s) const
{
    const bool noTracks = NOTRACKS[s] != 0;
    const bool noViewMode = !plot43He && !plotAr && !plotOSL;
    const bool noSpecialData = MNHe43[s] == 0 && MNAr[s] == 0 && NumberOSL[s] == 0;
    if (!noTracks && HaveProfile[s] == 0 && HaveOSL[s] == 0 && (noViewMode || noSpecialData)) return 4;
    if (plot43He || (noTracks && MNHe43[s] != 0)) return -4;
    if (plotAr || (noTracks && MNAr[s] != 0)) return -40;
    if (HaveProfile[s] != 0) return -400;
    if (plotOSL || (noTracks && HaveOSL[s] != 0)) return -4000;
    return 4;
}

void MainWindow::openSummaryWindow(int plotit, int single, bool keepNewestEntry)
{
    if (ICANCEL) return;
    const QString name = launcherRunName();
    openResultsWindow(name, plotit, single, plotit == 1 ? retainedIterations() : Ndata, keepNewestEntry);
}

void MainWindow::openSampleWindow(QAction **actions, int *toggle, int single, bool density)
{
    if (ICANCEL) return;
    const int sample = pickCheckedSample(actions, toggle);
    if (sample >= runData.count()) return;
    const QString name = launcherRunName() + '_' + runData.fileName(sample);
    openResultsWindow(name, density ? 5 : samplePlotCode(sample), single, sample);
}

// A sampling monitor of the chosen sample (the window's chain argument). The
// He monitors' grids can be large: their window sits in a scroll area of its
// own, titled by the monitor and the run's sample, at the window's own size.
void MainWindow::openSampleMonitor(QAction **actions, int *toggle, int plotCode,
                                   const std::function<bool(int)> &counts)
{
    if (ICANCEL || MyplotDraw) return;
    const int sample = pickCheckedSample(actions, toggle, counts);
    if (sample >= runData.count()) return;
    const QString name = currentRunName() + '_' + runData.fileName(sample);
    reservePlotSlot();
    auto *window = new ZOVEZ_P(this, name, plotCode, -1, sample);
    titleByLauncher(window, name);
    if (plotCode != 9 && plotCode != -9) {
        placePlotWindow(window);
        return;
    }
    plot1[nplots - 1] = window;
    if (!AUTOPLOT) window->show();
    scrollArea = new QScrollArea;
    scrollArea->setWidget(window);
    scrollArea->setWindowTitle(tr("He monitor: %1").arg(name));
    // The frame around the monitor is the scroll area's own: without its
    // room the monitor's right and lower edges would sit under scroll bars.
    const int frame = 2 * scrollArea->frameWidth();
    scrollArea->resize(window->size() + QSize(frame, frame));
    if (AUTOPLOT) return;
    placement::showWithinScreen(scrollArea, frameGeometry().topLeft());
    scrollArea->raise();
    scrollArea->activateWindow();
}

// ---- The launchers -------------------------------------------------------------------

void MainWindow::plotChain0()
{
    // The likelihood chain keeps a window left beyond the counted ones.
    openSummaryWindow(1, 0, true);
}
void MainWindow::plotChain1() { openSummaryWindow(1, 1); }
void MainWindow::plotTtLL() { openSummaryWindow(2, -1); }
void MainWindow::plotTtMAP() { openSummaryWindow(2, 0); }
void MainWindow::plotTtMode() { openSummaryWindow(2, 100); }
void MainWindow::plotTtExp() { openSummaryWindow(2, 1); }
void MainWindow::plotPredLL() { openSummaryWindow(summaryPlotCode(), -1); }
void MainWindow::plotPredMAP() { openSummaryWindow(summaryPlotCode(), 0); }
void MainWindow::plotPredMode() { openSummaryWindow(summaryPlotCode(), 100); }
void MainWindow::plotPredExp() { openSummaryWindow(summaryPlotCode(), 1); }

void MainWindow::plotOffsetExp()
{
    if (ICANCEL) return;
    // Samples at one height share one history: the run held the offset
    // between them at 0, and a flat line would say nothing.
    if (!ProfileHasHeight(ElevationDiffModel)) {
        prompts().information(this, tr("Offset temperature history"),
                              tr("The profile has no elevation difference: its reference samples stand at one "
                                 "elevation, so the run sampled no temperature offset between them and there is "
                                 "no offset history to plot."));
        return;
    }
    openResultsWindow(currentRunName(), 6, 1, 1);
}
void MainWindow::plotOffHist1()
{
    if (ICANCEL) return;
    openResultsWindow(currentRunName(), 7, 1, 1);
}
void MainWindow::plotOffHist()
{
    if (ICANCEL) return;
    openResultsWindow(currentRunName(), 7, 0, 0);
}

void MainWindow::plotPredLLi() { openSampleWindow(PlotActionIndL, &toggleLL, -1, false); }
void MainWindow::plotPredMAPi() { openSampleWindow(PlotActionIndM, &toggleMAP, 0, false); }
void MainWindow::plotPredModei() { openSampleWindow(PlotActionIndMode, &toggleMode, 100, false); }
void MainWindow::plotPredExpi() { openSampleWindow(PlotActionIndE, &toggleExp, 1, false); }
void MainWindow::plotTtModei() { openSampleWindow(PlotActionIndTtModei, &toggleModeTt, 101, true); }
void MainWindow::plotTtExpi() { openSampleWindow(PlotActionIndTti, &toggleExpTt, 1, true); }

void MainWindow::MyPlotWidgeKin()
{
    openSampleMonitor(PlotActionIndKin, &toggleKin, 8);
}
// The He age monitor (ages and vitrinite values in use) and the hierarchical
// monitor (error scales, eU, Eb), each of a sample whose entry offers it.
void MainWindow::MyPlotWidgeHe()
{
    openSampleMonitor(PlotActionIndHe, &toggleHe, 9, [this](int i) { return heMonitors.value(i).ageMonitor(); });
}
void MainWindow::MyPlotWidgeHier()
{
    openSampleMonitor(PlotActionIndHier, &toggleHier, -9,
                      [this](int i) { return heMonitors.value(i).hierarchicalMonitor(); });
}
void MainWindow::MyPlotWidgePredep()
{
    openSampleMonitor(PlotActionIndPredep, &togglePredep, 10);
}

// The "Summary Information" entries have no behaviour of their own.
void MainWindow::SummaryStatsLL() {}
void MainWindow::SummaryStatsMAP() {}
void MainWindow::SummaryStatsMode() {}
void MainWindow::SummaryStatsExp() {}
