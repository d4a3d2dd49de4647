// Plotting > "Generate all plots": every plot of the last run (or of a
// re-plotted summary) that its data support is built by the launcher of its
// own menu entry, hidden, and written into the output directory under the run
// name and a fixed suffix. The export writes whatever window a launcher
// makes, so that a launcher makes its plot part of the export by placing its
// window in the window list. A plot that cannot be written is reported; the
// others are still written.
#include "mainwindow.h"
#include "user_prompts.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>

#include "checked_save_file.h"
#include "file_set_save.h"
#include "input_limits.h"
#include "run_outputs.h"
#include "shell_globals.h"
#include "thermalhistorypdialog.h"
#include "zovez_p.h"

namespace {

// What a row of the summary plots does: open a window through a launcher,
// or change the view of the window opened last.
enum class Step { Launch, MeanAges, MeanAgesObsvPred, Detrital };
enum class When { Always, Detrital, Luminescence, Profile, ProfileWithHeight, PresentOffset };

struct SummaryRow
{
    Step step;
    void (MainWindow::*launcher)();
    int plotSwitch; // of a launcher row: 0 against elevation (or time), 1 observed against predicted
    When when;
    const char *suffix;
};

const SummaryRow kSummaryRows[] = {
    {Step::Launch, &MainWindow::plotChain0, 0, When::Always, "_LikelihoodChain.pdf"},
    {Step::Launch, &MainWindow::plotChain1, 0, When::Always, "_PosteriorChain.pdf"},
    {Step::Launch, &MainWindow::plotPredLL, 0, When::Always, "_MaxLikePred.pdf"},
    {Step::MeanAges, nullptr, 0, When::Always, "_MaxLikeMeanPred.pdf"},
    {Step::Launch, &MainWindow::plotPredLL, 1, When::Always, "_MaxLikePredvObs.pdf"},
    {Step::MeanAgesObsvPred, nullptr, 0, When::Always, "_MaxLikeMeanPredvObs.pdf"},
    {Step::Detrital, nullptr, 0, When::Detrital, "_MaxLikeDetrital.pdf"},
    {Step::Launch, &MainWindow::plotTtLL, 0, When::Always, "_MaxLikeTt.pdf"},
    {Step::Launch, &MainWindow::plotTtMAP, 0, When::Always, "_MaxPostTt.pdf"},
    {Step::Launch, &MainWindow::plotTtMode, 0, When::Always, "_ModeTt.pdf"},
    {Step::Launch, &MainWindow::plotPredMAP, 0, When::Always, "_MaxPostPred.pdf"},
    {Step::MeanAges, nullptr, 0, When::Always, "_MaxPostMeanPred.pdf"},
    {Step::Launch, &MainWindow::plotPredMAP, 1, When::Always, "_MaxPostPredvObs.pdf"},
    {Step::MeanAgesObsvPred, nullptr, 0, When::Always, "_MaxPostMeanPredvObs.pdf"},
    {Step::Detrital, nullptr, 0, When::Detrital, "_MaxPostDetrital.pdf"},
    {Step::Launch, &MainWindow::plotPredMode, 0, When::Always, "_ModePred.pdf"},
    {Step::MeanAges, nullptr, 0, When::Always, "_ModeMeanPred.pdf"},
    {Step::Launch, &MainWindow::plotPredMode, 1, When::Always, "_MaxModePredvObs.pdf"},
    {Step::MeanAgesObsvPred, nullptr, 0, When::Always, "_ModPredvObs.pdf"},
    {Step::Detrital, nullptr, 0, When::Detrital, "_ModeDetrital.pdf"},
    {Step::Launch, &MainWindow::plotTtExp, 0, When::Always, "_ExpectedTt.pdf"},
    {Step::Launch, &MainWindow::plotPredExp, 0, When::Always, "_ExpectedSummPred.pdf"},
    {Step::MeanAges, nullptr, 0, When::Always, "_ExpectedSummMeanPred.pdf"},
    {Step::Launch, &MainWindow::plotPredExp, 1, When::Always, "_ExpPredvObs.pdf"},
    {Step::MeanAgesObsvPred, nullptr, 0, When::Always, "_ExpMeanPredvObs.pdf"},
    {Step::Detrital, nullptr, 0, When::Detrital, "_ExpDetrital.pdf"},
    {Step::Launch, &MainWindow::plotPredLL, 0, When::Luminescence, "_MaxLikePred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredMAP, 0, When::Luminescence, "_MaxPostPred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredMode, 0, When::Luminescence, "_ModePred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredExp, 0, When::Luminescence, "_ExpectedSummPred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredLL, 1, When::Luminescence, "_MaxLikeObsvPred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredMAP, 1, When::Luminescence, "_MaxPostObsvPred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredMode, 1, When::Luminescence, "_ModeObsvPred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotPredExp, 1, When::Luminescence, "_ExpectedSummObsvPred_OSL.pdf"},
    {Step::Launch, &MainWindow::plotOffsetExp, 0, When::ProfileWithHeight, "_ExpectedOffset.pdf"},
    {Step::Launch, &MainWindow::plotOffHist, 0, When::Profile, "_ExpectedOffsetHistogram.pdf"},
    {Step::Launch, &MainWindow::plotOffHist1, 0, When::PresentOffset, "_ExpectedOffsetHistogram1.pdf"},
};

// The view of a per-sample row, with the data a sample needs for it.
enum class View { Plain, He43, Ar, Luminescence, FissionTrackMonitor, HeMonitor, HierMonitor, PredepMonitor };

struct SampleRow
{
    void (MainWindow::*launcher)();
    QAction *(MainWindow::*actions)[MAXSETS];
    int MainWindow::*toggle;
    View view;
    const char *suffix;
};

const SampleRow kSampleRows[] = {
    {&MainWindow::plotPredLLi, &MainWindow::PlotActionIndL, &MainWindow::toggleLL, View::Plain, "_MaxLPred.pdf"},
    {&MainWindow::plotPredLLi, &MainWindow::PlotActionIndL, &MainWindow::toggleLL, View::He43, "_MaxLPred43He.pdf"},
    {&MainWindow::plotPredLLi, &MainWindow::PlotActionIndL, &MainWindow::toggleLL, View::Ar, "_MaxLPredAr.pdf"},
    {&MainWindow::plotPredLLi, &MainWindow::PlotActionIndL, &MainWindow::toggleLL, View::Luminescence,
     "_MaxLPredOSL.pdf"},
    {&MainWindow::plotPredMAPi, &MainWindow::PlotActionIndM, &MainWindow::toggleMAP, View::Plain, "_MaxPPred.pdf"},
    {&MainWindow::plotPredMAPi, &MainWindow::PlotActionIndM, &MainWindow::toggleMAP, View::He43,
     "_MaxPPred43He.pdf"},
    {&MainWindow::plotPredMAPi, &MainWindow::PlotActionIndM, &MainWindow::toggleMAP, View::Ar, "_MaxPPredAr.pdf"},
    {&MainWindow::plotPredMAPi, &MainWindow::PlotActionIndM, &MainWindow::toggleMAP, View::Luminescence,
     "_MaxPPredOSL.pdf"},
    {&MainWindow::plotPredModei, &MainWindow::PlotActionIndMode, &MainWindow::toggleMode, View::Plain,
     "_ModePred.pdf"},
    {&MainWindow::plotPredModei, &MainWindow::PlotActionIndMode, &MainWindow::toggleMode, View::He43,
     "_ModePred43He.pdf"},
    {&MainWindow::plotPredModei, &MainWindow::PlotActionIndMode, &MainWindow::toggleMode, View::Ar,
     "_ModePredAr.pdf"},
    {&MainWindow::plotPredModei, &MainWindow::PlotActionIndMode, &MainWindow::toggleMode, View::Luminescence,
     "_ModePredOSL.pdf"},
    {&MainWindow::plotPredExpi, &MainWindow::PlotActionIndE, &MainWindow::toggleExp, View::Plain, "_ExpPred.pdf"},
    {&MainWindow::plotPredExpi, &MainWindow::PlotActionIndE, &MainWindow::toggleExp, View::He43,
     "_ExpPred43He.pdf"},
    {&MainWindow::plotPredExpi, &MainWindow::PlotActionIndE, &MainWindow::toggleExp, View::Ar, "_ExpPredAr.pdf"},
    {&MainWindow::plotPredExpi, &MainWindow::PlotActionIndE, &MainWindow::toggleExp, View::Luminescence,
     "_ExpPredOSL.pdf"},
    {&MainWindow::plotTtExpi, &MainWindow::PlotActionIndTti, &MainWindow::toggleExpTt, View::Plain,
     "_ExpectedTt.pdf"},
    {&MainWindow::MyPlotWidgeKin, &MainWindow::PlotActionIndKin, &MainWindow::toggleKin,
     View::FissionTrackMonitor, "_FTKin.pdf"},
    {&MainWindow::MyPlotWidgeHe, &MainWindow::PlotActionIndHe, &MainWindow::toggleHe, View::HeMonitor, "_HeAge.pdf"},
    {&MainWindow::MyPlotWidgeHier, &MainWindow::PlotActionIndHier, &MainWindow::toggleHier, View::HierMonitor,
     nullptr},
    {&MainWindow::MyPlotWidgePredep, &MainWindow::PlotActionIndPredep, &MainWindow::togglePredep,
     View::PredepMonitor, "_Predep.pdf"},
};

// The hierarchical monitor's file by what it shows of the sample:
// "_HeErrorScale.pdf", "_He_eU_Vary.pdf", "_He_Eb_Vary.pdf", or for more
// than one of them "_He_eU_Eb_Vary.pdf" and the like.
QString hierarchicalSuffix(const monitor::HeMonitorContents &c)
{
    QStringList kinds;
    if (c.anyErrorScale())
        kinds << QStringLiteral("ErrorScale");
    if (c.eU)
        kinds << QStringLiteral("eU");
    if (c.eb)
        kinds << QStringLiteral("Eb");
    if (kinds.size() == 1 && kinds.first() == QLatin1String("ErrorScale"))
        return QStringLiteral("_HeErrorScale.pdf");
    return QStringLiteral("_He_%1_Vary.pdf").arg(kinds.join('_'));
}

// The first of many failures, and how many more the log names: a box
// listing every plot of a full disk would stand taller than the screen, its
// OK out of reach.
QString firstFailures(const QStringList &problems)
{
    constexpr int shown = 5;
    if (problems.size() <= shown) return problems.join('\n');
    return QStringList(problems.mid(0, shown)).join('\n') + '\n' +
           QObject::tr("... and %n more, every one named in the log.", nullptr, int(problems.size()) - shown);
}

} // namespace

QStringList exportedSummaryPlotSuffixes()
{
    QStringList suffixes;
    for (const SummaryRow &row : kSummaryRows) suffixes << QString::fromLatin1(row.suffix);
    return suffixes;
}

namespace {

// The data file part of a per-sample plot's name (after the run name and
// "_", before the row's suffix), or an empty text when stem names none.
QString sampleOfPlotStem(const QString &stem)
{
    static const QRegularExpression hierarchical(
        QStringLiteral("^_(.+)_He(ErrorScale|_(ErrorScale_)?(eU_)?(Eb_)?Vary)$"));
    const QRegularExpressionMatch m = hierarchical.match(stem);
    if (m.hasMatch()) return m.captured(1);
    for (const SampleRow &row : kSampleRows) {
        if (!row.suffix) continue;
        const QString rowStem = QString::fromLatin1(row.suffix).chopped(4); // without ".pdf"
        if (stem.size() > rowStem.size() + 1 && stem.startsWith('_') && stem.endsWith(rowStem))
            return stem.mid(1, stem.size() - rowStem.size() - 1);
    }
    return QString();
}

} // namespace

bool isExportedPlotName(const QString &fileName, const QString &runName, const QStringList &dataFileNames)
{
    if (!fileName.startsWith(runName)) return false;
    const QString rest = fileName.mid(runName.size());
    const int dot = rest.lastIndexOf('.');
    const QString extension = rest.mid(dot + 1);
    if (dot < 0 || (extension != QLatin1String("pdf") && extension != QLatin1String("svg") &&
                    extension != QLatin1String("jpg")))
        return false;
    const QString stem = rest.left(dot);
    for (const SummaryRow &row : kSummaryRows)
        if (stem + QLatin1String(".pdf") == QLatin1String(row.suffix)) return true;
    const QString sample = sampleOfPlotStem(stem);
    static const QRegularExpression keptEarlier(QStringLiteral("^earlier\\d*_"));
    if (sample.isEmpty() || keptEarlier.match(sample).hasMatch()) return false;
    return dataFileNames.isEmpty() ? sample.contains('.') : dataFileNames.contains(sample);
}

void MainWindow::Autoplot()
{
    // The entry keeps its state when other data are opened, but the outputs
    // in the working folder are then the last run's (or a re-plotted
    // summary's): they are not exported under the new data set's run name.
    if (outputsOfDataSet != dataSetsOpened) {
        const QString why = tr("No plots were made: the outputs in Corvane's working folder are those of the last "
                               "run or re-plotted summary, not of the data opened since. Run these data, or open a "
                               "previous summary for plotting, first.");
        logLine(Qt::red, why);
        prompts().warning(this, tr("Generate all plots"), why);
        return;
    }
    if (!OUTPUTSAVE && !ReplotFile) saveOutput();
    const QString base = plotsBase();
    if (!resultsSavedForTheirPlots(base)) return;
    AUTOPLOT = MYAUTOPLOT = 1;
    clearPlotList();
    const int keptLuminescence = HaveOSLData;
    HaveOSLData = 0;

    QStringList problems;
    renderedPlots.clear();
    exportSummaryPlots(base, keptLuminescence != 0, &problems);
    exportSamplePlots(base, &problems);
    PlotSwitch = 0;
    plot43He = plotAr = plotOSL = false;
    const bool written = writeRenderedPlots(base, &problems);

    for (const QString &problem : problems) logLine(Qt::red, problem);
    textEdit->setTextColor(Qt::green);
    const QString folder = QFileInfo(base).absolutePath();
    textEdit->append(written ? tr("\n Plots done : Stored in ") + folder + '\n'
                             : tr("\n No plot was written: at your choice the files in %1 stay as they were.\n")
                                   .arg(folder));
    textEdit->setTextColor(Qt::black);
    textEdit->ensureCursorVisible();
    textEdit->moveCursor(QTextCursor::End);
    AUTOPLOT = MYAUTOPLOT = 0;
    HaveOSLData = keptLuminescence;
    if (!problems.isEmpty())
        prompts().warning(this, tr("Generate all plots"),
                          tr("%n plot(s) could not be written; the others are in %1:\n", nullptr, problems.size())
                                  .arg(folder) +
                              firstFailures(problems));
}

// The plots of a run's results go under the name the results are saved (or
// to be saved) under; a reopened run's or a re-plotted summary's beside the
// saved set they came from, under its name.
QString MainWindow::plotsBase() const
{
    if (ReplotFile && !replottedBase.isEmpty()) return replottedBase;
    return outdirectory + '/' + (resultsName.isEmpty() ? currentRunName() : resultsName);
}

// A plot set stands beside the run file of the results it shows. Results
// whose run file is not under base as this session saved it (their save
// declined or failed, saved into another output directory, or another
// session's save under that name since) are saved there first, asking as any
// save asks before it takes the place of a saved set, naming that set. False,
// after saying why, when they were not saved: no plot is written then.
bool MainWindow::resultsSavedForTheirPlots(const QString &base)
{
    if (ReplotFile || resultsName.isEmpty() || holdsThisRun(QFileInfo(base + QStringLiteral(".run")))) return true;
    const SaveResult saved = saveRunOutputs(false, {}, SetFiles::ResultsForPlots);
    if (saved.failedSources.isEmpty()) {
        logLine(Qt::red, tr("The results are saved under %1, with their plots.").arg(base));
        return true;
    }
    const QString why =
        runSaveDeclined
            ? tr("No plots were made: the results now in Corvane's working folder are not saved under %1, whose "
                 "files stay as they were, and plots go only beside their own run's files. Select another output "
                 "directory to save and plot them there.")
                  .arg(base)
            : tr("No plots were made: the results now in Corvane's working folder could not be saved under %1, "
                 "and plots go only beside their own run's files.")
                  .arg(base);
    // The question answered, or the save's own warning shown: the log says the rest.
    logLine(Qt::red, why);
    return false;
}

ZOVEZ_P *MainWindow::newestPlotWindow() const
{
    return nplots > 0 && nplots <= MaxResultsWindows ? plot1[nplots - 1] : nullptr;
}

// Every listed window goes; the export then works in one-window mode, which
// it leaves set.
void MainWindow::clearPlotList()
{
    for (ZOVEZ_P *&window : plot1) {
        delete window;
        window = nullptr;
    }
    NPLOTSMAX = 1;
    nplots = 1;
}

// Runs a launcher and returns the window it made, or null when it made none.
// The window the launcher replaced in the list is no longer used: it goes.
static ZOVEZ_P *launchHidden(MainWindow *w, void (MainWindow::*launcher)(), ZOVEZ_P *listedBefore)
{
    QPointer<ZOVEZ_P> before = listedBefore;
    (w->*launcher)();
    ZOVEZ_P *made = w->nplots > 0 ? w->plot1[w->nplots - 1] : nullptr;
    if (!made || made == before.data()) return nullptr;
    bool stillListed = false;
    for (ZOVEZ_P *entry : w->plot1) stillListed = stillListed || (before && entry == before.data());
    if (before && !stillListed) delete before.data();
    return made;
}

// The window's files are rendered now, while it exists, and written with
// the others once the user agreed to what they replace.
bool MainWindow::exportNewestWindow(ZOVEZ_P *window, const QString &fileName, QStringList *problems)
{
    if (!window) return false;
    std::vector<FileText> files;
    const QString problem = window->renderForBatch(fileName, &files);
    if (!problem.isEmpty()) *problems << problem;
    for (const FileText &f : files) renderedPlots.append({f.name, f.text});
    return problem.isEmpty();
}

// The plots rendered, written under base after the question a run's save
// asks (the same plan): it names every file of the user's they replace and
// the saved set's other plots, each under the run it holds, unless they are
// this session's plots of the same results. The set's plots not made again
// are kept under names of their own, so that no name of the set holds two
// runs' plots. Each plot is written on its own, so one that fails leaves
// the others written. False after a No: nothing was written.
bool MainWindow::writeRenderedPlots(const QString &base, QStringList *problems)
{
    if (renderedPlots.isEmpty()) return true;
    QVector<OutputCopy> copies;
    QStringList names;
    for (const auto &plot : renderedPlots) {
        copies.append({QString(), plot.first.mid(base.size())});
        names << plot.first;
    }
    QVector<KeptAside> leftBeside;
    if (!mayReplaceOutputs(base, copies, {}, &leftBeside, SetFiles::Plots)) {
        renderedPlots.clear();
        return false;
    }
    for (const KeptAside &o : leftBeside) {
        QString problem;
        if (copyReplacing(o.path, o.keptAs, true, &problem))
            logLine(Qt::red, tr("%1, a plot of the earlier run of that name, is kept as %2.").arg(o.path, o.keptAs));
        else
            *problems << problem;
    }
    const auto plan = [this, &base] {
        FileSetPlan p;
        for (const auto &plot : renderedPlots) p.files.push_back({plot.first, plot.second});
        p.closing = tr("Write the %1 plot files into %2?")
                        .arg(renderedPlots.size())
                        .arg(QFileInfo(base).absolutePath());
        p.eachOnItsOwn = true;
        return p;
    };
    // The question above was the user's word on every one of them.
    const FileSetOutcome outcome = writeFileSet(this, tr("Generate all plots"), plan, problems, names);
    // Written as rendered: this session's plots of these results.
    const QString heldRun = savedRunDescription(QFileInfo(base).fileName(), MyDir + '/' + workingRunFileName(),
                                                QDateTime::currentDateTime());
    for (const auto &plot : renderedPlots) {
        const QString path = QFileInfo(plot.first).absoluteFilePath();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == plot.second)
            sessionOutputs.insert(path, {IdentifyFile(QFile::encodeName(path).toStdString()), resultsSerial, heldRun});
    }
    renderedPlots.clear();
    return outcome != FileSetOutcome::Declined;
}

// The summary plots; the luminescence views only for a run with
// luminescence data (which the caller holds back from the other views).
void MainWindow::exportSummaryPlots(const QString &base, bool luminescence, QStringList *problems)
{
    const int nfiles = runData.count();
    const bool offsetsVary = MyThermalHistoryPDialog && MyThermalHistoryPDialog->iOffsetVary != 0;
    ZOVEZ_P *window = nullptr;
    for (const SummaryRow &row : kSummaryRows) {
        bool wanted = true;
        switch (row.when) {
        case When::Always: break;
        case When::Detrital: wanted = HaveDetrital != 0; break;
        case When::Luminescence: wanted = luminescence; break;
        case When::Profile: wanted = nfiles > 1; break;
        case When::ProfileWithHeight: wanted = nfiles > 1 && ProfileHasHeight(ElevationDiffModel); break;
        case When::PresentOffset: wanted = nfiles > 1 && (ReplotFile || offsetsVary); break;
        }
        if (!wanted) continue;
        if (row.when == When::Luminescence) {
            HaveOSLData = 1;
            plotOSL = true;
        }
        switch (row.step) {
        case Step::Launch:
            PlotSwitch = row.plotSwitch;
            window = launchHidden(this, row.launcher, newestPlotWindow());
            PlotSwitch = 0;
            exportNewestWindow(window, base + row.suffix, problems);
            break;
        case Step::MeanAges:
            if (!window) break;
            window->GetMeanPred();
            exportNewestWindow(window, base + row.suffix, problems);
            break;
        case Step::MeanAgesObsvPred:
            if (!window) break;
            window->PvOCheck = true;
            window->btnMean = nullptr;
            window->GetMeanPred();
            exportNewestWindow(window, base + row.suffix, problems);
            break;
        case Step::Detrital:
            if (!window) break;
            window->DetritalDone = false;
            window->PlotDetrital();
            // A window whose view did not change must not stand for the
            // detrital plot.
            if (window->DetritalDone) exportNewestWindow(window, base + row.suffix, problems);
            window->DetritalDone = false;
            break;
        }
    }
    plotOSL = false;
}

void MainWindow::exportSamplePlots(const QString &base, QStringList *problems)
{
    // In a run with a detrital sample, the last data file gets no plots of its own.
    const int samples = runData.count() - (HaveDetrital != 0 ? 1 : 0);
    for (int i = 0; i < samples && i < MAXSETS; ++i) {
        const RunSample &s = runData.samples.at(i);
        const QString sampleBase = base + '_' + runData.fileName(i);
        plot43He = plotAr = plotOSL = false;
        HaveOSLData = 0;
        for (const SampleRow &row : kSampleRows) {
            bool wanted = true;
            switch (row.view) {
            case View::Plain: break;
            case View::He43: wanted = MNHe43[i] > 0; break;
            case View::Ar: wanted = MNAr[i] > 0; break;
            case View::Luminescence: wanted = HaveOSL[i] > 0; break;
            case View::FissionTrackMonitor: wanted = s.kinValueErr > 0.0f; break;
            case View::HeMonitor: wanted = heMonitors.value(i).ageMonitor(); break;
            case View::HierMonitor: wanted = heMonitors.value(i).hierarchicalMonitor(); break;
            case View::PredepMonitor: wanted = s.predep > 0 && s.predep != 2; break;
            }
            QAction *action = (this->*row.actions)[i];
            // A view its menu does not offer (a re-plotted summary without
            // the file it shows) is not exported either: it would be empty.
            if (!wanted || !action || action->associatedWidgets().isEmpty()) continue;
            plot43He = row.view == View::He43;
            plotAr = row.view == View::Ar;
            plotOSL = row.view == View::Luminescence;
            if (plotOSL) HaveOSLData = 1;

            // The launcher takes the sample from its actions' check marks.
            this->*row.toggle = -1;
            for (QAction *a : this->*row.actions)
                if (a) a->setChecked(false);
            const bool checkable = action->isCheckable();
            action->setCheckable(true);
            action->setChecked(true);
            ZOVEZ_P *window = launchHidden(this, row.launcher, newestPlotWindow());
            action->setChecked(false);
            action->setCheckable(checkable);
            exportNewestWindow(window,
                               sampleBase + (row.suffix ? QString(row.suffix) : hierarchicalSuffix(heMonitors.value(i))),
                               problems);

            plot43He = plotAr = plotOSL = false;
            if (row.view == View::Luminescence) HaveOSLData = 0;
        }
    }
}
