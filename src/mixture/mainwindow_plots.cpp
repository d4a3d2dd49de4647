// The Plotting menu's launchers: each opens the results window with a plot
// code and the numbers that pick the chain, model or parameter, keeping at
// most one results window alive; the three summaries write into the log.
#include "mainwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QTextEdit>

#include "componentdialogs.h"
#include "mainwindow_launch.h"
#include "menu_path.h"

namespace {

enum PlotCode {
    RadialPlot = 1,
    ChainPlot = 2,
    ComponentsHistogram = 3,
    SampledAgesPlot = 4,
    ClassificationPlot = 5,
    DistributionPlot = 6,
    ErrorScaleHistogram = 7,
    ResamplingChainPlot = 8,
    ParameterChainPlot = 9
};

const int MaxLikelihoodModel = -1;
const int MaxPosteriorModel = 0;

} // namespace

void MainWindow::closeResultsWindow()
{
    if (nplots > 0 && plot1) {
        destroyResultsWindow(plot1);
        plot1 = nullptr;
        nplots--;
    }
}

// "Max. Likelihood Model > Sampled v Observed Ages - ages.txt": the Plotting
// menu's entry that opened the window and the data file whose run it shows.
QString MainWindow::resultsWindowTitle() const
{
    const QStringList path = menuPathTo(qobject_cast<const QAction *>(sender()), plotMenu);
    return tr("%1 - %2").arg(path.isEmpty() ? tr("Tessalyn results") : path.join(QStringLiteral(" > ")),
                             QFileInfo(CurrentFileOpen).fileName());
}

void MainWindow::launchPlot(int plotCode, int single, int burn, int monitor)
{
    if (ICANCEL)
        return;
    closeResultsWindow();
    plot1 = openResultsWindow(this, resultsWindowTitle(), NORM, CurrentFileOpen, plotCode, single, burn, monitor);
    nplots = plot1 ? 1 : 0;
}

void MainWindow::launchSummary(int single, int monitor)
{
    if (ICANCEL)
        return;
    closeResultsWindow();
    textEdit->show();
    textEdit->raise();
    textEdit->activateWindow();
    if (centralWidget() != textEdit)
        setCentralWidget(textEdit);
    writeSummaryStatistics(this, CurrentFileOpen, NORM ? 1 : 0, single, monitor);
}

PlotRunLengths plotRunLengths(const MixtureRunSettings &settings)
{
    PlotRunLengths lengths;
    const int thinning = settings.thinning.toInt();
    if (thinning <= 0)
        return lengths;
    lengths.burn = settings.burnin.toInt();
    lengths.retained = settings.postBurnin.toInt() / thinning;
    // Read as single-precision numbers and truncated, as the histogram expects.
    lengths.burnSamples = static_cast<int>(settings.burnin.toFloat() / settings.thinning.toFloat());
    return lengths;
}

// The Expected model's k, and whether it is the k the run monitored. False
// when no k has been chosen since the last choice of mixture.
bool MainWindow::expectedModel(int *single, int *monitor) const
{
    if (!kSelectDialog)
        return false;
    if (kMonitorDialog && kMonitorDialog->kmonitor == kSelectDialog->kcurrent) {
        *single = kMonitorDialog->kmonitor;
        *monitor = 1;
    } else {
        *single = kSelectDialog->kcurrent;
        *monitor = 0;
    }
    return true;
}

void MainWindow::plotRadial()
{
    launchPlot(RadialPlot, 0, 0, 0);
}

void MainWindow::plotChain0()
{
    const PlotRunLengths run = plotRunLengths(runSettings());
    launchPlot(ChainPlot, 0, run.burn, run.retained);
}

void MainWindow::plotChain1()
{
    const PlotRunLengths run = plotRunLengths(runSettings());
    launchPlot(ChainPlot, 1, run.burn, run.retained);
}

void MainWindow::plotChain2()
{
    const PlotRunLengths run = plotRunLengths(runSettings());
    launchPlot(ChainPlot, 2, run.burn, run.retained);
}

void MainWindow::plotChain3()
{
    const PlotRunLengths run = plotRunLengths(runSettings());
    launchPlot(ResamplingChainPlot, 0, run.burn, run.retained);
}

void MainWindow::plotHist()
{
    launchPlot(ComponentsHistogram, 0, 0, 0);
}

void MainWindow::plotHistAlpha()
{
    launchPlot(ErrorScaleHistogram, 0, plotRunLengths(runSettings()).burnSamples, 0);
}

void MainWindow::plotDistribution1()
{
    launchPlot(DistributionPlot, MaxLikelihoodModel, 0, 0);
}

void MainWindow::plotDistribution1a()
{
    launchPlot(DistributionPlot, MaxLikelihoodModel, 1, 0);
}

void MainWindow::plotClassification1()
{
    launchPlot(ClassificationPlot, MaxLikelihoodModel, 0, 0);
}

void MainWindow::plotAges1()
{
    launchPlot(SampledAgesPlot, MaxLikelihoodModel, 0, 0);
}

void MainWindow::SummStats1()
{
    launchSummary(MaxLikelihoodModel, 0);
}

void MainWindow::plotDistribution2()
{
    launchPlot(DistributionPlot, MaxPosteriorModel, 0, 0);
}

void MainWindow::plotDistribution2a()
{
    launchPlot(DistributionPlot, MaxPosteriorModel, 1, 0);
}

void MainWindow::plotClassification2()
{
    launchPlot(ClassificationPlot, MaxPosteriorModel, 0, 0);
}

void MainWindow::plotAges2()
{
    launchPlot(SampledAgesPlot, MaxPosteriorModel, 0, 0);
}

void MainWindow::SummStats2()
{
    launchSummary(MaxPosteriorModel, 0);
}

void MainWindow::plotDistribution3()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(DistributionPlot, k, 0, monitor);
}

void MainWindow::plotDistribution3a()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(DistributionPlot, k, 1, monitor);
}

void MainWindow::plotClassification3()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(ClassificationPlot, k, 0, monitor);
}

void MainWindow::plotAges3()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(SampledAgesPlot, k, 0, monitor);
}

void MainWindow::SummStats3()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchSummary(k, monitor);
}

void MainWindow::plotMU()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(ParameterChainPlot, k, 0, 0);
}

void MainWindow::plotSD()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(ParameterChainPlot, k, 1, 0);
}

void MainWindow::plotPI()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(ParameterChainPlot, k, 2, 0);
}

void MainWindow::plotNU()
{
    int k, monitor;
    if (expectedModel(&k, &monitor))
        launchPlot(ParameterChainPlot, k, 3, 0);
}
