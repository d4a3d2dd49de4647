// The results window's tool bar: which buttons each plot code gets, their
// texts, icons, order, starting state and connections.

#include "zovez_p.h"

#include "plot_factory.h"
#include "zovez_p_shell.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "run_state.h"

// The icons live in this library's resources; a static library's resources
// are linked in only when something names them.
static void loadToolBarIcons()
{
    Q_INIT_RESOURCE(results_icons);
}

namespace {

QString exportText(bool drawingWindow)
{
    if (drawingWindow)
        return GraphicsFormat != 0 ? "Plot T(t) (SVG)" : "Plot T(t) (pdf)";
    return GraphicsFormat != 0 ? "Save Plot (SVG)" : "Save Plot (pdf)";
}

// A button whose text takes turns with `other` keeps the width of the wider
// of the two, so that the tool bar, sized to fit when the window opens, does
// not grow past the window when the text changes.
void reserveWidthForBoth(QToolButton* button, const QString& other)
{
    const QString shown = button->text();
    const int shownWidth = button->sizeHint().width();
    button->setText(other);
    const int otherWidth = button->sizeHint().width();
    button->setText(shown);
    button->setMinimumWidth(std::max(shownWidth, otherWidth));
}

} // namespace

QToolButton* ZOVEZ_P::newButton(const QString& text, const QString& icon)
{
    auto* button = new QToolButton(toolBar);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (!text.isEmpty())
        button->setText(text);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    return button;
}

QAction* ZOVEZ_P::newAction(const QString& text, const QString& icon)
{
    return new QAction(QIcon(icon), text, this);
}

QToolButton* ZOVEZ_P::newActionButton(QAction* action)
{
    QToolButton* button = newButton(QString(), QString());
    button->setDefaultAction(action);
    return button;
}

void ZOVEZ_P::buildToolBar(int Single)
{
    loadToolBarIcons();
    toolBar = new QToolBar(this);
    // Tool buttons take their style from the tool bar they sit on.
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const bool drawing = PlotiD == 0;
    const bool lengthHistogram = PlotiD == 4 && plotOSL == 0 && plot43He == 0;
    const bool luminescenceElevation = PlotiD == -3 && plotOSL != 0;

    if (drawing) {
        btnPrint = newButton("Run", ":/images/Run.png");
        btnSynthetic = newButton("No synthetic datafile", ":/images/new.png");
        reserveWidthForBoth(btnSynthetic, "Yes synthetic datafile");
        if (Single > 1) {
            btnOffsetHot = newButton("Edit Hot", ":/images/HotBW.png");
            btnOffsetCold = newButton("Edit Cold", ":/images/Cold.png");
        }
    } else {
        btnPrint = newButton("Print", ":/images/print.png");
    }

    switch (drawing ? 0 : PlotiD) {
    case 5:
        btnSynthetic = newButton("Extract pdf of T(t)", ":/images/Pdf_button.png");
        [[fallthrough]]; // the density shares the sampled-model buttons
    case 2:
        if (!drawing) {
            PredvObs = newAction("Sampled Like", ":/images/PlotLikeSampled.png");
            PredvElev = newAction("Sampled Post", ":/images/PlotLikeSampled.png");
            btnOffsetCold = newActionButton(PredvObs);
            btnOffsetHot = newActionButton(PredvElev);
            if (PlotiD == 2) {
                OutputTt = newAction("Save T(t) to file", ":/images/save.png");
                btnOutput = newActionButton(OutputTt);
            }
        }
        break;
    case 12:
        PredvObs = newAction("Plot Age v Age", ":/images/PredvObs.png");
        PredvElev = newAction("Plot Age v Comp", ":/images/PredvObs.png");
        btnSynthetic = newActionButton(ageCompositionVariant() == 0 ? PredvObs : PredvElev);
        break;
    default:
        break;
    }
    if (PlotiD == 3 || luminescenceElevation || lengthHistogram) {
        PredvObs = newAction("Plot Obs v Pred", ":/images/PredvObs.png");
        PredvElev = newAction("Plot Profile", ":/images/PredvObs.png");
        btnSynthetic = newActionButton(PredvObs);
    }
    if (PlotiD == 3 || lengthHistogram) {
        getmean = newAction("Plot Mean Ages", ":/images/MeanAges.png");
        refreshmean = newAction("Plot Single Grain Ages", ":/images/MeanAges.png");
        btnMean = newActionButton(getmean);
        reserveWidthForBoth(btnMean, "Plot Single grain ages");
        MeanDone = false;
    }
    if (PlotiD == 3) {
        tClosureDone = false;
        plot_tClosure = newAction("Plot Closure Ages", ":/images/MeanAges.png");
        btn_tClosure = newActionButton(plot_tClosure);
        if (HaveDetrital != 0) {
            PlotDetritalHist = newAction("Plot Detrital Age", ":/images/Pdf_button.png");
            PlotDetritalHistLen = newAction("Plot Detrital Length", ":/images/Pdf_button.png");
            btnDetrital = newActionButton(PlotDetritalHist);
            btnDetritalLength = newActionButton(PlotDetritalHistLen);
            if (DoHyp != 0) {
                PlotDetritalTSDH = newAction("Plot TSD", ":/images/Hypso.png");
                btnDetritalTSD = newActionButton(PlotDetritalTSDH);
            }
        }
        OutputTt = newAction("Save Data to file", ":/images/save.png");
        btnOutput = newActionButton(OutputTt);
    }

    QToolButton* btnScale = newButton("Set Axes Scales", ":/images/monky.png");
    QToolButton* btnSVG = nullptr;
    if (drawing) {
        btnSVG = newButton("Save T(t) to file", ":/images/save.png");
        btnNoData = newButton(NoPlotData ? "Plot Input Data" : "Ignore Input Data", ":/images/Pdf_button.png");
        toolBar->addWidget(btnNoData);
        QToolButton* btnOpen = newButton("Open T(t) file", ":/images/open.png");
        btnOpen->setObjectName("btnOpen");
        toolBar->addWidget(btnOpen);
    } else {
        btnSVG = newButton(exportText(false), ":/images/save.png");
    }
    btnSVG->setObjectName("btnSVG");
    btnScale->setObjectName("btnScale");
    toolBar->addWidget(btnSVG);
    toolBar->addWidget(btnScale);

    if (drawing) {
        if (btnOffsetCold) {
            toolBar->addWidget(btnOffsetCold);
            toolBar->addWidget(btnOffsetHot);
        }
        toolBar->addWidget(btnPrint);
        QToolButton* btnStop = newButton("Stop", ":/images/Stop.png");
        btnStop->setObjectName("btnStop");
        QToolButton* btnPlot = newButton(exportText(true), ":/images/save.png");
        btnPlot->setObjectName("btnPlot");
        toolBar->addWidget(btnStop);
        toolBar->addWidget(btnPlot);
        toolBar->addWidget(btnSynthetic);
    } else if (PlotiD == 12) {
        toolBar->addWidget(btnSynthetic);
        toolBar->addWidget(btnPrint);
    } else {
        toolBar->addWidget(btnPrint);
        QToolButton* const rest[] = {btnOutput,  btnSynthetic,      btnMean,        btn_tClosure, btnDetrital,
                                     btnDetritalLength, btnDetritalTSD};
        if (PlotiD == 2) {
            toolBar->addWidget(btnOutput);
        } else if (PlotiD == 3) {
            for (QToolButton* button : rest)
                if (button && button != btnOutput)
                    toolBar->addWidget(button);
            toolBar->addWidget(btnOutput);
            if (btnDetritalLength)
                btnDetritalLength->setEnabled(false);
        } else if (btnSynthetic) {
            toolBar->addWidget(btnSynthetic);
        }
        if (PlotiD == 2 || PlotiD == 5) {
            toolBar->addWidget(btnOffsetCold);
            toolBar->addWidget(btnOffsetHot);
            const bool sampled = PlotiD == 2 && PlotSingleTt != 0;
            btnOffsetCold->setEnabled(sampled);
            btnOffsetHot->setEnabled(sampled);
        }
        // The length histogram's mean-age button waits, hidden, until the
        // observed-v-predicted view places it.
        if (lengthHistogram && btnMean)
            btnMean->hide();
    }
    addToolBar(toolBar);
}

void ZOVEZ_P::connectToolBar(int Single)
{
    auto* btnScale = toolBar->findChild<QToolButton*>("btnScale");
    auto* btnSVG = toolBar->findChild<QToolButton*>("btnSVG");
    connect(btnScale, SIGNAL(clicked()), this, SLOT(MyScale()));
    const bool drawing = PlotiD == 0;
    if (!drawing) {
        connect(btnPrint, SIGNAL(clicked()), this, SLOT(print()));
        connect(btnSVG, SIGNAL(clicked()), this, SLOT(exportSVG()));
    }
    if (PlotiD == 5)
        connect(btnSynthetic, SIGNAL(clicked()), this, SLOT(GetTempProfile()));
    if (PlotiD == 12) {
        connect(PredvObs, SIGNAL(triggered()), this, SLOT(GetAgevAge()));
        connect(PredvElev, SIGNAL(triggered()), this, SLOT(GetAgevComp()));
    }
    const bool switchesPrediction = PlotiD == 3 || (PlotiD == -3 && plotOSL != 0) ||
                                    (PlotiD == 4 && plotOSL == 0 && plot43He == 0);
    if (switchesPrediction) {
        connect(PredvObs, SIGNAL(triggered()), this, SLOT(GetObsvPred()));
        connect(PredvElev, SIGNAL(triggered()), this, SLOT(RefreshPred()));
    }
    if (getmean) {
        connect(getmean, SIGNAL(triggered()), this, SLOT(GetMeanPred()));
        connect(refreshmean, SIGNAL(triggered()), this, SLOT(RefresFromMeanPred()));
    }
    if (PlotiD == 3) {
        connect(btnOutput, SIGNAL(clicked()), this, SLOT(Output_to_file()));
        if (btnDetrital) {
            connect(btnDetrital, SIGNAL(clicked()), this, SLOT(PlotDetrital()));
            connect(btnDetritalLength, SIGNAL(clicked()), this, SLOT(PlotDetritalLength()));
        }
        if (btnDetritalTSD)
            connect(btnDetritalTSD, SIGNAL(clicked()), this, SLOT(PlotDetritalTSD()));
    }
    if ((PlotiD == 2 || PlotiD == 5) && PlotSingleTt != 0) {
        connect(btnOffsetHot, SIGNAL(clicked()), this, SLOT(PlotPostSample()));
        connect(btnOffsetCold, SIGNAL(clicked()), this, SLOT(PlotLikeSample()));
    }
    if (PlotiD == 2)
        connect(btnOutput, SIGNAL(clicked()), this, SLOT(Output_to_file()));
    if (PlotiD == 3)
        connect(btn_tClosure, SIGNAL(clicked()), this, SLOT(Closure_Age()));
    if (drawing) {
        connect(btnPrint, SIGNAL(clicked()), this, SLOT(mystop()));
        connect(toolBar->findChild<QToolButton*>("btnStop"), SIGNAL(clicked()), this, SLOT(myquit()));
        connect(btnSVG, SIGNAL(clicked()), this, SLOT(mysave()));
        connect(toolBar->findChild<QToolButton*>("btnOpen"), SIGNAL(clicked()), this, SLOT(myopen()));
        connect(toolBar->findChild<QToolButton*>("btnPlot"), SIGNAL(clicked()), this, SLOT(exportSVG()));
        connect(btnSynthetic, SIGNAL(clicked()), this, SLOT(myGensyn()));
        connect(btnNoData, SIGNAL(clicked()), this, SLOT(SetNoData()));
        if (Single > 1) {
            connect(btnOffsetHot, SIGNAL(clicked()), this, SLOT(myOffsetHot()));
            connect(btnOffsetCold, SIGNAL(clicked()), this, SLOT(myOffsetCold()));
        }
    }
}

