// The Plotting menu after a run or a re-plot: the result entries that the
// outputs support, and one action per data file in each per-sample submenu.
#include "mainwindow.h"

#include <QAction>
#include <QMenu>

#include "shell_globals.h"
#include "thermalhistorypdialog.h"

namespace {

const char *const kPredictionsTip = QT_TRANSLATE_NOOP("MainWindow", "Plot predictions for an individual sample");
const char *const kTtTip = QT_TRANSLATE_NOOP("MainWindow", "Plot T(t) for an individual sample");
const char *const kFTTip = QT_TRANSLATE_NOOP("MainWindow", "Plot FT sampling for an individual sample");

void enableAll(std::initializer_list<QAction *> actions, bool on = true)
{
    for (QAction *a : actions) a->setEnabled(on);
}

void enableAll(std::initializer_list<QMenu *> menus, bool on = true)
{
    for (QMenu *m : menus) m->setEnabled(on);
}

} // namespace

void MainWindow::afterRunMenus(int thinning, int postburn)
{
    enableResultActions(thinning, postburn);
    if (!ALREADYRUN) {
        // The entries of a re-plotted summary give way to the run's own.
        detachSampleActions();
        buildSampleActions();
    }
    ALREADYRUN = true;
}

void MainWindow::enableResultActions(int thinning, int postburn)
{
    // A run without a chain (the evaluation of a drawn history, a forward
    // model) leaves only its Max Like model in the summary: the entries of
    // the chain and of its other models go grey, also those an earlier
    // inversion turned on, rather than each failing on the missing section.
    const bool chain = thinning > 0 && postburn > 1;
    enableAll({plotLLChainAction, plotMAPChainAction, plotActionTtMAP, plotActionPredMAP, SummaryStatsActionMAP,
               plotActionTtMode, plotActionPredMode, SummaryStatsActionMode, plotActionTtExp, plotActionPredExp,
               SummaryStatsActionExp, PlotAllAction},
              chain);
    enableAll({plotEXPSubMenuTti, plotEXPSubMenui, plotMAPSubMenui, plotModeSubMenui, plotModeSubMenuTti,
               plotEXPSubMenOff, plotExpSubMenKin, plotExpSubMenHe, plotExpSubMenPredep},
              chain);
    plotActionOffsetExp->setEnabled(chain && runData.count() > 1);
    if (!chain) {
        plotActionOffHist->setEnabled(false);
        plotActionOffHist1->setEnabled(false);
    } else if (runData.count() > 1) {
        // Offsets that vary over time ("Allow offset to vary over time"
        // checked, iOffsetVary 0) have a palaeo-offset of their own to
        // show; fixed ones only the present-day one. Without a prior
        // dialog the offsets' variation is unknown: the entry stays as it was.
        if (MyThermalHistoryPDialog)
            plotActionOffHist->setEnabled(MyThermalHistoryPDialog->iOffsetVary == 0);
        plotActionOffHist1->setEnabled(true);
    }
    enableAll({plotActionTtLL, plotActionPredLL, SummaryStatsActionLL});
    plotLLSubMenui->setEnabled(true);
}

// The He submenu's title and its actions' tip follow what the run sampled.
void MainWindow::retitleHeSubmenu(QString *statusTip)
{
    if (Hierachical) {
        plotExpSubMenHe->setTitle(QStringLiteral("Individual Error Scale sampling"));
        *statusTip = tr("Plot error scale sampling for an individual sample");
    } else if (eUvary) {
        plotExpSubMenHe->setTitle(QStringLiteral("Individual eU/VR sampling"));
        *statusTip = tr("Plot eU sampling for an individual sample");
    } else if (Ebvary) {
        plotExpSubMenHe->setTitle(QStringLiteral("Individual Eb/VR sampling"));
        *statusTip = tr("Plot Eb sampling for an individual sample");
    } else {
        plotExpSubMenHe->setTitle(QStringLiteral("Individual He/VR sampling"));
        *statusTip = tr("Plot He sampling for an individual sample");
    }
}

// Entry i of `array`: unchecked; an active action is checkable, enabled,
// connected and in its submenu, an inactive one neither checkable nor enabled
// (but still listed, so that every sample shows).
QAction *MainWindow::newSampleAction(QAction **array, int i, QMenu *menu, const QString &tip,
                                     void (MainWindow::*slot)(), bool active)
{
    auto *action = new QAction(runData.fileName(i), this);
    if (!tip.isEmpty()) action->setStatusTip(tip);
    action->setCheckable(active);
    action->setEnabled(active);
    action->setChecked(false);
    array[i] = action;
    menu->addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void MainWindow::buildSampleActions()
{
    NFILES = runData.count();
    TimeMaxTt = runData.timeMaxTt;
    QString heTip;
    retitleHeSubmenu(&heTip);
    for (int i = 0; i < runData.count() && i < MAXSETS; ++i) {
        const RunSample &s = runData.samples.at(i);
        setCurrentFile(s.path);
        newSampleAction(PlotActionIndL, i, plotLLSubMenui, tr(kPredictionsTip), &MainWindow::plotPredLLi, true);
        newSampleAction(PlotActionIndM, i, plotMAPSubMenui, tr(kPredictionsTip), &MainWindow::plotPredMAPi, true);
        newSampleAction(PlotActionIndMode, i, plotModeSubMenui, tr(kPredictionsTip), &MainWindow::plotPredModei,
                        true);
        newSampleAction(PlotActionIndTtModei, i, plotModeSubMenuTti, tr(kTtTip), &MainWindow::plotTtModei, true);
        newSampleAction(PlotActionIndE, i, plotEXPSubMenui, tr(kPredictionsTip), &MainWindow::plotPredExpi, true);
        newSampleAction(PlotActionIndTti, i, plotEXPSubMenuTti, tr(kTtTip), &MainWindow::plotTtExpi, true);
        newSampleAction(PlotActionIndKin, i, plotExpSubMenKin, tr(kFTTip), &MainWindow::MyPlotWidgeKin,
                        s.mtl > 0 || s.centralAge > 0 || s.sampleFT != 0);
        newSampleAction(PlotActionIndHe, i, plotExpSubMenHe, heTip, &MainWindow::MyPlotWidgeHe,
                        s.nHe > 0 || (Hierachical && s.nVR > 0) || MySampleVR[i] != 0);
        newSampleAction(PlotActionIndPredep, i, plotExpSubMenPredep, QString(), &MainWindow::MyPlotWidgePredep,
                        s.predep == 1 || s.predep == 3);
    }
}

void MainWindow::detachSampleActions()
{
    const struct {
        QAction **array;
        QMenu *menu;
    } groups[] = {{PlotActionIndL, plotLLSubMenui},         {PlotActionIndM, plotMAPSubMenui},
                  {PlotActionIndMode, plotModeSubMenui},    {PlotActionIndTtModei, plotModeSubMenuTti},
                  {PlotActionIndE, plotEXPSubMenui},        {PlotActionIndTti, plotEXPSubMenuTti},
                  {PlotActionIndKin, plotExpSubMenKin},     {PlotActionIndHe, plotExpSubMenHe},
                  {PlotActionIndPredep, plotExpSubMenPredep}};
    for (int k = 0; k < MAXSETS; ++k)
        for (const auto &g : groups)
            if (g.array[k]) g.menu->removeAction(g.array[k]);
}

void MainWindow::buildReplotActions(bool haveDensity, bool havePredictions, bool havePredep)
{
    const bool chain = ReplotFileChain > 1;
    enableAll({plotLLChainAction, plotMAPChainAction}, false);
    enableAll({plotActionTtLL, plotActionPredLL, SummaryStatsActionLL});
    plotLLSubMenui->setEnabled(true);
    if (chain) {
        enableAll({plotLLChainAction, plotMAPChainAction, plotActionTtMAP, plotActionPredMAP, SummaryStatsActionMAP,
                   plotActionTtMode, plotActionPredMode, SummaryStatsActionMode, plotActionTtExp, plotActionPredExp,
                   SummaryStatsActionExp});
        plotActionOffsetExp->setEnabled(false);
        enableAll({plotMAPSubMenui, plotModeSubMenui, plotModeSubMenuTti});
        PlotAllAction->setEnabled(true);
        if (runData.count() > 1) enableAll({plotActionOffsetExp, plotActionOffHist, plotActionOffHist1});
        enableAll({plotEXPSubMenuTti, plotEXPSubMenui});
    }

    // An action that is only built exists in its array but is neither
    // connected nor in a submenu.
    const auto build = [this](QAction **array, int v, const QString &tip) {
        auto *action = new QAction(runData.fileName(v), this);
        action->setStatusTip(tip);
        array[v] = action;
        return action;
    };
    const auto activate = [](QAction *action, QMenu *menu, MainWindow *w, void (MainWindow::*slot)()) {
        action->setCheckable(true);
        action->setChecked(false);
        connect(action, &QAction::triggered, w, slot);
        menu->addAction(action);
    };
    const auto offerDisabled = [](QAction *action, QMenu *menu, MainWindow *w, void (MainWindow::*slot)(),
                                  bool usable) {
        action->setCheckable(usable);
        action->setEnabled(usable);
        action->setChecked(false);
        connect(action, &QAction::triggered, w, slot);
        menu->addAction(action);
    };

    for (int v = 0; v < runData.count() && v < MAXSETS; ++v) {
        const RunSample &s = runData.samples.at(v);
        setCurrentFile(s.path);
        activate(build(PlotActionIndL, v, tr(kPredictionsTip)), plotLLSubMenui, this, &MainWindow::plotPredLLi);
        if (chain) {
            activate(build(PlotActionIndM, v, tr(kPredictionsTip)), plotMAPSubMenui, this, &MainWindow::plotPredMAPi);
            activate(build(PlotActionIndMode, v, tr(kPredictionsTip)), plotModeSubMenui, this,
                     &MainWindow::plotPredModei);
            activate(build(PlotActionIndTtModei, v, tr(kTtTip)), plotModeSubMenuTti, this, &MainWindow::plotTtModei);
            activate(build(PlotActionIndE, v, tr(kPredictionsTip)), plotEXPSubMenui, this, &MainWindow::plotPredExpi);
            QAction *tt = build(PlotActionIndTti, v, tr(kTtTip));
            if (haveDensity) activate(tt, plotEXPSubMenuTti, this, &MainWindow::plotTtExpi);
            QAction *kin = build(PlotActionIndKin, v, tr(kFTTip));
            if (havePredictions)
                offerDisabled(kin, plotExpSubMenKin, this, &MainWindow::MyPlotWidgeKin,
                              s.sampleFT != 0 || HaveLLo != 0);
            QString heTip;
            retitleHeSubmenu(&heTip);
            QAction *he = build(PlotActionIndHe, v, heTip);
            he->setCheckable(false);
            he->setEnabled(false);
            if (havePredictions || Hierachical || eUvary || Ebvary)
                offerDisabled(he, plotExpSubMenHe, this, &MainWindow::MyPlotWidgeHe,
                              s.nHe > 0 || (Hierachical && s.nVR > 0) || MySampleVR[v] != 0);
            QAction *predep = build(PlotActionIndPredep, v, tr("Plot He sampling for an individual sample"));
            predep->setCheckable(false);
            predep->setEnabled(false);
            if (havePredep)
                offerDisabled(predep, plotExpSubMenPredep, this, &MainWindow::MyPlotWidgePredep,
                              s.predep > 0 && s.predep != 2);
        }
        ReplotFile = true;
        PassReplotFile = 1;
    }
}
