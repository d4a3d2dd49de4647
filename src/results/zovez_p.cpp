#include "zovez_p.h"

#include "plot_factory.h"
#include "plot_labels.h"
#include "zovez_p_shell.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QPen>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_picker.h>

#include <algorithm>

#include "run_state.h"
#include "zovez_plottt_draw.h"

namespace {

// Codes whose plot reports the pointer in the status bar.
bool isReadoutCode(int code)
{
    return (code >= -7 && code <= 7) || code == 11;
}

bool isSheetCompositionCode(int code)
{
    return code == 12 || code == 13;
}

// The sheets call with Plotit -1 and Single -1; their CHAIN names the plot.
int resolveSheetCode(int chain)
{
    switch (chain) {
    case -1: return 11;
    case -2: return 12;
    case -3: return 13;
    default: return -1;
    }
}

// A title that says what the window holds; the main window's launchers
// name the menu entry that opened it instead.
QString kindTitle(int plotCode, const QString& name)
{
    switch (plotCode) {
    case 0: return QObject::tr("Draw forward thermal history - %1").arg(name);
    case 11: return QObject::tr("Radial plot - %1").arg(name);
    case 12: return QObject::tr("Age-composition plot - %1").arg(name);
    case 13: return QObject::tr("Length-composition plot - %1").arg(name);
    default: return QObject::tr("%1 - Corvane results").arg(name);
    }
}

// The height a plot of this width needs to give its canvas `canvas` pixels,
// with its title, axes and legend laid out around it as Qwt lays them out.
int plotHeightForCanvas(const QwtPlot* plot, int width, int canvas)
{
    const QMargins m = plot->contentsMargins();
    const int probe = 2000;
    QwtPlotLayout layout;
    layout.activate(plot, QRectF(0, 0, width - m.left() - m.right(), probe), QwtPlotLayout::IgnoreScrollbars);
    return probe - int(layout.canvasRect().height()) + m.top() + m.bottom() + canvas;
}

// The part of `wanted` that the window's screen can show, with room left for
// the window's frame and the desktop's panels; a side cut short brings a
// scroll bar, which takes room from the other side.
QSize monitorRoomOnScreen(const QWidget* window, const QSize& wanted)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return wanted;
    constexpr int kFrameAndPanels = 80;
    const QSize room = screen->availableGeometry().size() - QSize(kFrameAndPanels / 4, kFrameAndPanels);
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    QSize least = wanted;
    if (wanted.height() > room.height())
        least.rwidth() += bar;
    if (wanted.width() > room.width())
        least.rheight() += bar;
    return least.boundedTo(room);
}

// Whatever size a caller gives the window, every button of the tool bar shows
// (none falls into the overflow menu) and the plot below keeps room for its
// title and axes.
void keepToolBarWhole(ZOVEZ_P* window)
{
    // Below this a plot's 45-pixel margins leave its canvas too small for
    // the axis titles and the labels written on it.
    constexpr int kLeastWidth = 720, kLeastPlotHeight = 420;
    const QSize bar = window->toolBar->sizeHint();
    const QMargins around = window->contentsMargins();
    const int bars = bar.height() + window->statusBar()->sizeHint().height();
    QSize least(std::max({window->minimumWidth(), kLeastWidth, bar.width() + around.left() + around.right() + 4}),
                std::max(window->minimumHeight(), bars + kLeastPlotHeight));
    // A monitor's small plots need the room its grid asks for, and a plot
    // the least canvas it asks for (the height its axis titles and the rows
    // written on it need), or their texts are cut or run into each other.
    // A grid larger than the screen keeps that room and scrolls.
    if (const QWidget* grid = window->shownMonitor())
        least = least.expandedTo(monitorRoomOnScreen(window, grid->sizeHint() + QSize(0, bars)));
    else if (const QwtPlot* plot = window->shownPlot())
        least.setHeight(std::max(least.height(), bars + plotHeightForCanvas(plot, least.width(),
                                                                            plot->canvas()->minimumHeight())));
    window->setMinimumSize(least);
}

} // namespace

ZOVEZ_P::ZOVEZ_P(QWidget* parent, QString filename, int Plotit, int Single, int CHAIN)
    : QMainWindow(parent), PlotiD(Plotit), PlotiD1(Plotit), plotHier(false), CleanUP(false), plot43He(0),
      plotOSL(0), Gensyn(false), myCHAIN(CHAIN), mySingle(Single), myAxisDialog(nullptr), Max_Age(0),
      comp_store(0), isave(0), myBar(nullptr), toolBar(nullptr), d_plotCh(nullptr), d_plotTt(nullptr),
      d_plotDraw(nullptr), d_plotOff(nullptr), d_plotPred(nullptr), d_plotPredvObs(nullptr),
      d_plotPredvObsOSL(nullptr), d_plotPredvObsOSLv(nullptr), d_plot43He(nullptr), d_plot4039Ar(nullptr),
      d_plotPredHist(nullptr), d_plotProfile(nullptr), d_plotSpectro(nullptr), mySynDataOptionsDialog(nullptr),
      d_plotPDF(nullptr), d_plotOffHist(nullptr), MyPlotWidgetKin(nullptr), MyPlotWidgetHe(nullptr),
      MyPlotWidgetHier(nullptr), MyPlotWidgetPredep(nullptr), MyplotRadialPlot(nullptr),
      MyplotAgeCompPlot(nullptr), MyplotLenCompPlot(nullptr), d_plotDetrital(nullptr),
      d_plotDetritalHypso(nullptr), btnOffsetHot(nullptr), btnOffsetCold(nullptr), btnPrint(nullptr),
      btnSynthetic(nullptr), btnMean(nullptr), btnOutput(nullptr), btnDetrital(nullptr),
      btnDetritalLength(nullptr), btn_tClosure(nullptr), btnDetritalTSD(nullptr), btnNoData(nullptr),
      MeanDone(false), DetritalDone(false), DetritalDoneLen(false), tClosureDone(false), ProfileDone(true),
      DetritalHypsoDone(false), NCurves(0), NHistograms(0), MyFileName(filename), margin(45), PDFCheck(false),
      PvOCheck(false), getmean(nullptr), refreshmean(nullptr), plot_tClosure(nullptr), PredvElev(nullptr),
      PredvObs(nullptr), OutputTt(nullptr), PlotDetritalHist(nullptr), PlotDetritalHistLen(nullptr),
      PlotDetritalTSDH(nullptr), PLOTTED_POST(false), PLOTTED_LIKE(false), MeantcVisible(false),
      tcVisible(false), d_picker(nullptr), d_picker1(nullptr)
{
    if (Plotit == -1 && Single == -1) {
        PlotiD = resolveSheetCode(CHAIN);
    } else {
        switch (Plotit) {
        case -4: plot43He = 1; PlotiD = 4; break;
        case -40: plot43He = 2; PlotiD = 4; break;
        case -400: plot43He = 3; PlotiD = 4; break;
        case -4000: plotOSL = 1; PlotiD = 4; break;
        case -9: plotHier = true; PlotiD = 9; break;
        case -8: PlotiD = 8; break;
        case -30: plotOSL = 2; PlotiD = -3; break;
        default: break;
        }
    }

    hostPlot(Single, CHAIN);
    setWindowTitle(kindTitle(PlotiD, filename));
    setContextMenuPolicy(Qt::NoContextMenu);
    if (d_picker && isReadoutCode(PlotiD)) {
        d_picker->setRubberBandPen(QColor(0, 0, 255, 50));
        d_picker->setRubberBand(QwtPicker::CrossRubberBand);
        // The tracker text is transparent: the status bar carries the read-out.
        d_picker->setTrackerPen(QColor(0, 0, 255, 0));
    }

    buildToolBar(Single);

    myBar = new QStatusBar();
    setStatusBar(myBar);
    if (d_picker && isReadoutCode(PlotiD)) {
        enableZoomMode(false);
        showInfo();
    }

    connectToolBar(Single);
    keepToolBarWhole(this);
    if (QwtPlot* plot = shownPlot())
        keepLabelsOnCanvas(plot);
    if (d_picker && isReadoutCode(PlotiD)) {
        connect(d_picker, SIGNAL(moved(const QPoint&)), this, SLOT(moved(const QPoint&)));
        connect(d_picker, SIGNAL(selected(const QPolygon&)), this, SLOT(selected(const QPolygon&)));
    }
}

ZOVEZ_P::~ZOVEZ_P()
{
    CleanUP = true;
    delete myBar;
    myBar = nullptr;
    // The plots go before the base class tears down the remaining children:
    // a monitor's grid is part of the monitor, and late picker signals must
    // find the pointers already cleared.
    QwtPlot** const plots[] = {&d_plotCh,         &d_plotTt,           &d_plotDraw,   &d_plotOff,
                               &d_plotPred,       &d_plotPredvObs,     &d_plotPredvObsOSL,
                               &d_plotPredvObsOSLv, &d_plot43He,       &d_plot4039Ar, &d_plotPredHist};
    for (QwtPlot** plot : plots) {
        delete *plot;
        *plot = nullptr;
    }
    // After a time-window extraction (-5) the density plot is already gone.
    if (PlotiD > 0) {
        delete d_plotSpectro;
        d_plotSpectro = nullptr;
    }
    delete d_plotOffHist;
    d_plotOffHist = nullptr;
    QWidget** const monitors[] = {&MyPlotWidgetKin, &MyPlotWidgetHe, &MyPlotWidgetHier, &MyPlotWidgetPredep};
    for (QWidget** monitor : monitors) {
        delete *monitor;
        *monitor = nullptr;
    }
    QwtPlot** const laterPlots[] = {&d_plotProfile, &MyplotRadialPlot, &MyplotAgeCompPlot, &MyplotLenCompPlot,
                                    &d_plotDetrital};
    for (QwtPlot** plot : laterPlots) {
        delete *plot;
        *plot = nullptr;
    }
    DetritalDoneLen = false;
    DetritalDone = false;
}

QwtPlot** ZOVEZ_P::shownPlotMember()
{
    const bool predictionCode = PlotiD == 3 || PlotiD == -3;
    const bool sampleCode = PlotiD == 4 || PlotiD == -4;
    if (predictionCode) {
        if (DetritalHypsoDone)
            return &d_plotDetritalHypso;
        if (DetritalDone || DetritalDoneLen)
            return &d_plotDetrital;
        if (plotOSL)
            return &d_plotPredvObsOSLv;
        return PlotiD == 3 ? &d_plotPred : &d_plotPredvObs;
    }
    if (sampleCode) {
        if (plotOSL)
            return &d_plotPredvObsOSL;
        switch (plot43He) {
        case 1: return &d_plot43He;
        case 2: return &d_plot4039Ar;
        case 3: return &d_plotProfile;
        default: return PlotiD == 4 ? &d_plotPredHist : &d_plotPredvObs;
        }
    }
    switch (PlotiD) {
    case 0: return &d_plotDraw;
    case 1: return &d_plotCh;
    case 2: return &d_plotTt;
    case 5: return &d_plotSpectro;
    case -5: return &d_plotPDF;
    case 6: return &d_plotOff;
    case 7: return &d_plotOffHist;
    case 11: return &MyplotRadialPlot;
    case 12: return &MyplotAgeCompPlot;
    case 13: return &MyplotLenCompPlot;
    default: return nullptr;
    }
}

QWidget** ZOVEZ_P::shownMonitorMember()
{
    switch (PlotiD) {
    case 8: return &MyPlotWidgetKin;
    case 9: return plotHier ? &MyPlotWidgetHier : &MyPlotWidgetHe;
    case 10: return &MyPlotWidgetPredep;
    default: return nullptr;
    }
}

QwtPlot* ZOVEZ_P::shownPlot() const
{
    QwtPlot** member = const_cast<ZOVEZ_P*>(this)->shownPlotMember();
    return member ? *member : nullptr;
}

QWidget* ZOVEZ_P::shownMonitor() const
{
    QWidget** member = const_cast<ZOVEZ_P*>(this)->shownMonitorMember();
    return member ? *member : nullptr;
}

void ZOVEZ_P::hostPlot(int Single, int CHAIN)
{
    PlotRequest request;
    request.window = this;
    request.passedCode = PlotiD1;
    request.plotCode = PlotiD;
    request.filename = MyFileName;
    request.single = Single;
    request.chain = CHAIN;
    request.nCurves = &NCurves;
    request.nHistograms = &NHistograms;
    const HostedPlot hosted = createHostedPlot(request);

    if (hosted.grid) {
        QWidget** member = shownMonitorMember();
        if (member)
            *member = hosted.grid;
        if (PlotiD != 9) {
            hosted.grid->show();
            hosted.grid->activateWindow();
            hosted.grid->raise();
        }
        // Each plot keeps the cell its texts need; a grid taller or wider
        // than the window scrolls rather than squeezing them.
        hosted.grid->setMinimumSize(hosted.grid->sizeHint());
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(hosted.grid);
        setCentralWidget(scroll);
        return;
    }
    if (!hosted.plot)
        return;
    QwtPlot** member = shownPlotMember();
    if (!member) {
        // A code outside the table: the window shows the plot it was given,
        // without picker or read-out; no member names it.
        setCentralWidget(hosted.plot);
        return;
    }
    *member = hosted.plot;
    setUpPicker(hosted.plot);
    hosted.plot->show();
    hosted.plot->activateWindow();
    hosted.plot->raise();
    setCentralWidget(hosted.plot);
}

void ZOVEZ_P::setUpPicker(QwtPlot* plot)
{
    plot->setContentsMargins(margin, margin, margin, margin);
    const bool composition = isSheetCompositionCode(PlotiD);
    d_picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft,
                                 composition ? QwtPicker::RectRubberBand : QwtPicker::CrossRubberBand,
                                 QwtPicker::AlwaysOn, plot->canvas());
    if (PlotiD == 0)
        d_picker->setStateMachine(new QwtPickerDragPointMachine());
    else if (composition)
        d_picker->setStateMachine(new QwtPickerDragRectMachine());
    else
        d_picker->setStateMachine(new QwtPickerTrackerMachine());
    // The drawing plot starts by editing the history's points, not its offsets.
    if (auto* drawing = qobject_cast<ZOVEZ_plotTtDraw*>(plot))
        drawing->Offset = false;
    if (composition) {
        d_picker->setRubberBandPen(QColor(Qt::black));
        d_picker->setRubberBand(QwtPicker::RectRubberBand);
        d_picker->setTrackerMode(QwtPicker::AlwaysOn);
        d_picker->setTrackerPen(QColor(Qt::black));
        connect(d_picker, SIGNAL(selected(const QRectF&)), this, SLOT(selectedComp(const QRectF&)));
    }
}
