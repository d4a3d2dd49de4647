#include "plot_factory.h"
#include "plot_factory_predictions.h"

#include "countsdialog_globals.h"
#include "myagecompplot.h"
#include "myplotradial.h"
#include "sampling_monitors.h"

#include "zovez_plotdiff.h"
#include "zovez_plotdiff_argon.h"
#include "zovez_plotdiff_profile.h"

#include <QWidget>
#include <qwt_plot.h>

#include "zovez_plottt.h"
#include "zovez_plottt_chain.h"
#include "zovez_plottt_density.h"
#include "zovez_plottt_draw.h"
#include "zovez_plottt_offset.h"


namespace {

struct CodeName
{
    int passedCode;
    const char* name;
};

// Passed codes before resolved ones: the aliases name their own plot.
const CodeName kPassedCodeNames[] = {
    {-30, "Luminescence against elevation"},
    {-4, "4He/3He spectrum"},
    {-40, "40Ar/39Ar spectrum"},
    {-400, "Intra-grain age profile"},
    {-4000, "Luminescence against time"},
    {-9, "Hierarchical-parameter monitor"},
};

const CodeName kPlotCodeNames[] = {
    {0, "Thermal-history drawing"},
    {1, "Chain"},
    {2, "Thermal histories"},
    {3, "Predictions"},
    {-3, "Observed against predicted"},
    {4, "Track-length histogram"},
    {5, "Thermal-history density"},
    {6, "Offsets"},
    {7, "Offset histogram"},
    {8, "Kinetic-parameter monitor"},
    {9, "Helium and vitrinite monitor"},
    {10, "Predepositional monitor"},
    {11, "Radial plot"},
    {12, "Age against composition"},
    {13, "Length against composition"},
};

QString codeName(int passedCode, int plotCode)
{
    for (const CodeName& entry : kPassedCodeNames)
        if (entry.passedCode == passedCode)
            return entry.name;
    for (const CodeName& entry : kPlotCodeNames)
        if (entry.passedCode == plotCode)
            return entry.name;
    return QString("Plot code %1").arg(plotCode);
}

QwtPlot* placeholderPlot(QWidget* parent, const QString& title)
{
    auto* plot = new QwtPlot(parent);
    plot->setTitle(title);
    plot->setAutoReplot(true);
    return plot;
}

// The sampling monitor of codes 8 to 10 (passed -9: the hierarchical one).
// The launchers pass the chosen sample as the window's chain argument.
QWidget* samplingMonitor(const PlotRequest& r)
{
    int curves = 0, histograms = 0;
    int* nCurves = r.nCurves ? r.nCurves : &curves;
    int* nHistograms = r.nHistograms ? r.nHistograms : &histograms;
    switch (r.plotCode) {
    case 8: return new MyWidgetKin(r.window, r.filename, -1, r.chain, nCurves, nHistograms);
    case 10: return new MyWidgetPredep(r.window, r.filename, -1, r.chain, nCurves, nHistograms);
    default:
        if (r.passedCode == -9)
            return new MyWidgetHier(r.window, r.filename, -1, r.chain, nCurves, nHistograms);
        return new MyWidgetHe(r.window, r.filename, -1, r.chain, nCurves, nHistograms);
    }
}

// The count sheet's plots (radial, age-composition, length-composition),
// read from its hand-off file; null for the other codes.
QwtPlot* sheetPlot(const PlotRequest& request)
{
    switch (request.plotCode) {
    case 11: return new MyplotRadial(request.window, request.filename);
    case 12: return new MyAgeCompPlot(request.window, request.filename);
    case 13: return new MyLenCompPlot(request.window, request.filename);
    default: return nullptr;
    }
}

// The step-heating, profile and detrital plots of one sample; null for the
// codes they do not serve.
QwtPlot* createDiffusionPlot(const PlotRequest& request)
{
    switch (request.passedCode) {
    case -4:
        return new ZOVEZ_plot43He(request.window, request.filename, request.single, request.chain);
    case -40:
        return new ZOVEZ_plot4039Ar(request.window, request.filename, request.single, request.chain);
    case -400:
        return new ZOVEZ_plotProfile(request.window, request.filename, request.single, request.chain);
    default:
        return nullptr;
    }
}

} // namespace

bool isMonitorCode(int plotCode)
{
    return plotCode >= 8 && plotCode <= 10;
}

QString plotCodeTitle(int passedCode, int plotCode, const QString& filename)
{
    const QString name = codeName(passedCode, plotCode);
    return filename.isEmpty() ? name : name + "\n" + filename;
}

// The plots whose class is part of the program, by resolved code; null for
// the others.
static QwtPlot* builtPlot(const PlotRequest& r)
{
    switch (r.plotCode) {
    case 0: return new ZOVEZ_plotTtDraw(r.window, r.filename, r.single, r.chain);
    case 1: return new ZOVEZ_plotChain(r.window, r.filename, r.single, r.chain);
    case 2: return new ZOVEZ_plotTt(r.window, r.filename, r.single, r.chain);
    case 5: return new QSpectrogramPlot(r.window, r.filename, r.chain);
    case 6: return new ZOVEZ_plotOffset(r.window, r.filename);
    default: return nullptr;
    }
}

HostedPlot createHostedPlot(const PlotRequest& request)
{
    // A plot class joins in builtPlot; a monitor returns its grid container
    // (its `myparent`) as hosted.grid and fills *request.nCurves and
    // *request.nHistograms.
    HostedPlot hosted;
    if ((hosted.plot = sheetPlot(request)) || (hosted.plot = createDiffusionPlot(request)))
        return hosted;
    const QString title = plotCodeTitle(request.passedCode, request.plotCode, request.filename);
    if (isMonitorCode(request.plotCode))
        hosted.grid = samplingMonitor(request);
    else if (!(hosted.plot = builtPlot(request)) && !(hosted.plot = createPredictionPlot(request)))
        hosted.plot = placeholderPlot(request.window, title);
    return hosted;
}

int ageCompositionVariant()
{
    return PlotAgevAge;
}
