// The Plotting menu after a run or a re-plot: the result entries that the
// outputs support, and one action per data file in each per-sample submenu.
#include "mainwindow.h"

#include <QAction>
#include <QMenu>
#include <QSysInfo>

#include <algorithm>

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
    // What the chain varied of each sample is this run's. A run without a
    // chain (a drawn history's evaluation, a forward model) varied nothing
    // and wrote no record a monitor reads: it has no monitors, nor anything
    // to say about them, and an earlier run's are no longer its own.
    if (ranChain(thinning, postburn)) {
        buildHeMonitorActions(true);
    } else {
        deleteHeMonitorActions();
        heMonitors.clear();
    }
    ALREADYRUN = true;
}

// A run kept samples of a chain: the thinning and the iterations after the
// burn-in that the records, monitors and the chain's models need.
bool MainWindow::ranChain(int thinning, int postburn)
{
    return thinning > 0 && postburn > 1;
}

void MainWindow::enableResultActions(int thinning, int postburn)
{
    // A run without a chain (the evaluation of a drawn history, a forward
    // model) leaves only its Max Like model in the summary: the entries of
    // the chain and of its other models go grey, also those an earlier
    // inversion turned on, rather than each failing on the missing section.
    const bool chain = ranChain(thinning, postburn);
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

namespace {

// "Individual He/eU/VR sampling": what the chain varied of the run's samples,
// as the He submenu's title names it; "Individual Error Scale sampling" for
// error scales alone, "Individual He/VR sampling" for ages or nothing.
QString heSubmenuTitle(const QVector<monitor::HeMonitorContents> &samples)
{
    bool ages = false, scales = false, eU = false, eb = false;
    for (const monitor::HeMonitorContents &c : samples) {
        ages = ages || c.ageMonitor();
        scales = scales || c.anyErrorScale();
        eU = eU || c.eU;
        eb = eb || c.eb;
    }
    QStringList kinds;
    if (ages)
        kinds << QStringLiteral("He");
    if (scales)
        kinds << QStringLiteral("Error Scale");
    if (eU)
        kinds << QStringLiteral("eU");
    if (eb)
        kinds << QStringLiteral("Eb");
    if (kinds == QStringList{QStringLiteral("Error Scale")})
        return QStringLiteral("Individual Error Scale sampling");
    if (kinds.isEmpty())
        kinds << QStringLiteral("He");
    return QStringLiteral("Individual %1/VR sampling").arg(kinds.join('/'));
}

// "Plot eU and Eb sampling for an individual sample": what the hierarchical
// monitor of a sample draws.
QString hierarchicalTip(const monitor::HeMonitorContents &c)
{
    QStringList what;
    if (c.anyErrorScale())
        what << MainWindow::tr("error scale");
    if (c.eU)
        what << MainWindow::tr("eU");
    if (c.eb)
        what << MainWindow::tr("Eb");
    const QString last = what.takeLast();
    const QString listed = what.isEmpty() ? last : MainWindow::tr("%1 and %2").arg(what.join(", "), last);
    return MainWindow::tr("Plot %1 sampling for an individual sample").arg(listed);
}

// "S1.txt: eU % variation, Eb (kJ/mol)": the sample and the titles of what
// the monitor shows of it.
QString monitorEntryText(const QString &file, const QStringList &parts)
{
    return QStringLiteral("%1: %2").arg(file, parts.join(QStringLiteral(", ")));
}

} // namespace

void MainWindow::deleteHeMonitorActions()
{
    for (QAction **array : {PlotActionIndHe, PlotActionIndHier})
        for (int i = 0; i < MAXSETS; ++i) {
            delete array[i]; // leaves its submenu
            array[i] = nullptr;
        }
}

// The He submenu: per sample an entry of each He monitor that shows what the
// chain varied of it, named by the monitor's titles of what it shows (the
// monitors read the run's record files, and so does this); a sample of which
// the chain varied nothing has one entry that offers nothing. Without
// `listed` (a reopened run without predictions or hierarchical samples) the
// entries are made but not put in the submenu.
void MainWindow::buildHeMonitorActions(bool listed)
{
    deleteHeMonitorActions();
    const int samples = std::min(runData.count(), int(MAXSETS));
    QString problem;
    heMonitors = monitor::heMonitorContents(MyDir, QSysInfo::ByteOrder == QSysInfo::LittleEndian, Detrital, samples,
                                            monitor::RunSwitches{eUvary != 0, Ebvary != 0}, &problem);
    if (!problem.isEmpty())
        logLine(Qt::red, tr("The He sampling monitors cannot tell all the chain varied: %1").arg(problem));
    plotExpSubMenHe->setTitle(heSubmenuTitle(heMonitors));
    const QString ageTip = tr("Plot He sampling for an individual sample");
    const auto make = [&](QAction **array, int i, const QString &text, const QString &tip,
                          void (MainWindow::*slot)(), bool active) {
        QAction *action = newSampleAction(array, i, plotExpSubMenHe, tip, slot, active);
        action->setText(text);
        if (!listed)
            plotExpSubMenHe->removeAction(action);
    };
    for (int i = 0; i < samples; ++i) {
        const monitor::HeMonitorContents &c = heMonitors.at(i);
        const QString file = runData.fileName(i);
        if (c.ageMonitor())
            make(PlotActionIndHe, i, monitorEntryText(file, c.ageMonitorParts()), ageTip, &MainWindow::MyPlotWidgeHe,
                 true);
        if (c.hierarchicalMonitor())
            make(PlotActionIndHier, i, monitorEntryText(file, c.hierarchicalMonitorParts()), hierarchicalTip(c),
                 &MainWindow::MyPlotWidgeHier, true);
        if (!c.ageMonitor() && !c.hierarchicalMonitor())
            make(PlotActionIndHe, i, file, ageTip, &MainWindow::MyPlotWidgeHe, false);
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
                  {PlotActionIndHier, plotExpSubMenHe},     {PlotActionIndPredep, plotExpSubMenPredep}};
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
    // The He monitors of a run that kept samples, as its files tell.
    if (chain)
        buildHeMonitorActions(havePredictions || Hierachical || eUvary || Ebvary);
}
