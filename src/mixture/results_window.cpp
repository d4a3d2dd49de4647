#include "results_window.h"
#include "plot_labels.h"
#include "user_prompts.h"

#include "axisdialog.h"
#include "plot_ages.h"
#include "plot_alphahist.h"
#include "plot_chain.h"
#include "plot_chainparams.h"
#include "plot_chainsa.h"
#include "plot_class.h"
#include "plot_dist.h"
#include "plot_hist.h"
#include "plot_radial.h"
#include "results_io.h"

#include <algorithm>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include "checked_save_file.h"
#include <QStatusBar>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>

#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_renderer.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <cmath>
#include <cstdio>

namespace {

QToolButton* addToolButton(QToolBar* bar, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setText(text);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addWidget(button);
    return button;
}

int nearestInt(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// Export page: A4 landscape at 85 dots per inch.
const QSizeF ExportPageMm(297.0, 210.0);
const int ExportDpi = 85;

} // namespace

Tessalyn_P::Tessalyn_P(QWidget* parent, bool NORM, const QString& filename, int Plotit, int Single, int BURN,
                       int Monitor)
    : QMainWindow(parent), PlotiD(Plotit), Norm(NORM)
{
    const int slash = filename.lastIndexOf('/');
    MyDirA = slash >= 0 ? filename.left(slash) : QString();
    MyPlotFile = slash >= 0 ? filename.mid(slash + 1) : filename;
    const int dot = MyPlotFile.lastIndexOf('.');
    if (dot >= 0)
        MyPlotFile.truncate(dot);

    m_plot = createPlot(filename, Single, BURN, Monitor);
    if (!m_plot) // a code outside the table still gets a window, with an empty plot
        m_plot = new QwtPlot(this);
    m_plot->setContentsMargins(45, 45, 45, 45);

    d_picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand, QwtPicker::AlwaysOn,
                                 m_plot->canvas());
    d_picker->setStateMachine(new QwtPickerDragPointMachine());
    MyPlotFile += plotFileSuffix(Single);

    setContextMenuPolicy(Qt::NoContextMenu);
    d_picker->setRubberBandPen(QColor(0, 0, 255, 50));
    d_picker->setRubberBand(QwtPicker::CrossRubberBand);
    d_picker->setTrackerPen(QColor(0, 0, 255, 0));
    setCentralWidget(m_plot);

    auto* toolBar = new QToolBar(this);
    QToolButton* saveButton = addToolButton(toolBar, "Save Plot (pdf)", QIcon(":/images/save.png"));
    QToolButton* printButton = addToolButton(toolBar, "Print", QIcon(":/images/print.png"));
    const QIcon programIcon = parent ? parent->windowIcon() : QApplication::windowIcon();
    QToolButton* scaleButton = addToolButton(toolBar, "Set Axes Scales", programIcon);
    toolBar->addSeparator();
    addToolBar(toolBar);

    statusBar();
    // Below this the plot's 45-pixel margins leave its canvas too small for
    // the axis titles and the captions written on it.
    setMinimumSize(std::max(720, toolBar->sizeHint().width()), 560);
    keepLabelsOnCanvas(m_plot);
    enableZoomMode(false);

    connect(printButton, SIGNAL(clicked()), this, SLOT(print()));
    connect(scaleButton, SIGNAL(clicked()), this, SLOT(MyScale()));
    connect(saveButton, SIGNAL(clicked()), this, SLOT(exportSVG()));
    connect(d_picker, SIGNAL(moved(const QPoint&)), this, SLOT(moved(const QPoint&)));
    connect(d_picker, SIGNAL(selected(const QPolygon&)), this, SLOT(selected(const QPolygon&)));
}

QwtPlot* Tessalyn_P::createPlot(const QString& filename, int Single, int BURN, int Monitor)
{
    const int norm = Norm ? 1 : 0;
    switch (PlotiD) {
    case 1:
        return d_plotRa = new Tessalyn_plotRadial(this, filename);
    case 2:
        return d_plotCh = new Tessalyn_plotChain(this, filename, norm, Single, BURN, Monitor);
    case 3:
        return d_plotHi = new Tessalyn_plotHist(this, filename, norm);
    case 4:
        return d_plotAg = new Tessalyn_plotAges(this, filename, norm, Single, Monitor);
    case 5:
        return d_plotCl = new Tessalyn_plotClass(this, filename, norm, Single, Monitor);
    case 6:
        return d_plotDi = new Tessalyn_plotDist(this, filename, norm, BURN, Single, Monitor);
    case 7:
        return d_plotAl = new Tessalyn_plotAlphaHist(this, filename, norm, BURN);
    case 8:
        return d_plotSA = new Tessalyn_plotChainSA(this, filename, norm, Single, BURN, Monitor);
    case 9:
        return d_plotParams = new Tessalyn_plotChainParams(this, filename, norm, BURN, Single);
    default:
        return nullptr;
    }
}

QString Tessalyn_P::plotFileSuffix(int Single) const
{
    const QString kind = Norm ? "_Norm" : "_Skew";
    auto modelRule = [&](const QString& word) {
        if (Single == -1)
            return "_ML_" + word + kind;
        if (Single == 0)
            return "_MAP_" + word + kind;
        return "_K" + QString::number(Single) + "_" + word + kind;
    };
    switch (PlotiD) {
    case 1:
        return "_Radial";
    case 2:
        return (Single == 0 ? "_LL_Chain" : (Single == 1 ? "_LP_Chain" : "_DataError_Chain")) + kind;
    case 3:
        return "_Hist" + kind;
    case 4:
        return modelRule("Ages");
    case 5:
        return modelRule("Class");
    case 6:
        return modelRule("Dist");
    case 7:
        return modelRule("SampledAges");
    default:
        return QString();
    }
}

void Tessalyn_P::showInfo(QString text)
{
    if (text.isNull())
        text = "Cursor Position: Click mouse button in plot region";
    statusBar()->showMessage(text);
}

void Tessalyn_P::enableZoomMode(bool on)
{
    d_picker->setEnabled(!on);
    showInfo();
}

void Tessalyn_P::selected(const QPolygon&)
{
    showInfo();
}

void Tessalyn_P::moved(const QPoint& pos)
{
    showInfo(positionText(pos));
}

QString Tessalyn_P::positionText(const QPoint& pos) const
{
    const double x = m_plot->invTransform(QwtPlot::xBottom, pos.x());
    const double y = m_plot->invTransform(QwtPlot::yLeft, pos.y());
    const double y2 = m_plot->invTransform(QwtPlot::yRight, pos.y());
    switch (PlotiD) {
    case 1: {
        const double error = 1.0 / x;
        const double mean = d_plotRa ? d_plotRa->meanage : 0.0;
        return QString::asprintf("Age =%g Error=%g ", mean + y * error, error);
    }
    case 2:
        return QString::asprintf("Iterations =%d  LL/LP =%g k =%d", nearestInt(x), y, nearestInt(y2));
    case 3:
        return QString::asprintf("k =%d P(k)=%g ", nearestInt(x), y);
    case 4:
        return QString::asprintf("Obs Age =%g Pred Age =%g ", x, y);
    case 5:
        return QString::asprintf("Age =%g Probability=%g ", x, y);
    case 6:
        return QString::asprintf("Age = %g Probability= %g Proportion= %g", x, y, y2);
    case 7:
        return QString::asprintf("Error Scale Factor = %g Probability= %g ", x, y);
    case 8:
        return QString::asprintf("Iteration = %d  Norm Error = %g  k= %d ", nearestInt(x), y, nearestInt(y2));
    case 9:
        return QString::asprintf("Iteration = %d  Parameter value = %g ", nearestInt(x), y);
    default:
        return QString();
    }
}

void Tessalyn_P::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QString docName = m_plot->title().text();
    if (!docName.isEmpty()) {
        docName.replace(QChar('\n'), " -- ");
        printer.setDocName(docName);
    }
    printer.setCreator("Tessalyn");
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!prompts().choosePrinter(this, &printer))
        return;
    QwtPlotRenderer renderer;
    if (printer.colorMode() == QPrinter::GrayScale) {
        renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground);
        renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasBackground);
        renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasFrame);
        renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales);
    }
    renderer.renderTo(m_plot, printer);
}

void Tessalyn_P::exportSVG()
{
    const QString defaultName = MyDirA + "/" + MyPlotFile + ".pdf";
    const QString fileName =
        prompts().saveFileName(this, "Save File as *.svg", defaultName, "SVG File Format (*.pdf)");
    if (fileName.isEmpty())
        return;
    exportTo(fileName);
}

bool Tessalyn_P::exportTo(const QString& fileName)
{
    const QString format = QFileInfo(fileName).suffix().toLower();
    const bool isImage = QImageWriter::supportedImageFormats().contains(format.toLatin1());
    if (format != "pdf" && format != "svg" && !isImage) {
        prompts().warning(this, "Tessalyn",
                             QString("Cannot write file %1:\n%2.").arg(fileName, "unknown document format"));
        return false;
    }
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        prompts().warning(this, "Tessalyn", QString("Cannot write file %1:\n%2.").arg(fileName, file.errorString()));
        return false;
    }
    m_plot->replot();
    QwtPlotRenderer renderer;
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground);
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasFrame);
    const double mmToPixels = ExportDpi / 25.4;
    const QSizeF sizePx = ExportPageMm * mmToPixels;
    if (format == "pdf") {
        QPdfWriter writer(&file);
        writer.setCreator("Tessalyn");
        writer.setPageSize(QPageSize(ExportPageMm, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(ExportDpi);
        QPainter painter(&writer);
        renderer.render(m_plot, &painter, QRectF(QPointF(0, 0), sizePx));
    } else if (format == "svg") {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setTitle(m_plot->title().text());
        generator.setSize(sizePx.toSize());
        generator.setViewBox(QRectF(QPointF(0, 0), sizePx));
        generator.setResolution(ExportDpi);
        QPainter painter(&generator);
        renderer.render(m_plot, &painter, QRectF(QPointF(0, 0), sizePx));
    } else {
        QImage image(sizePx.toSize(), QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(ExportDpi * 1000 / 25.4);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(m_plot, &painter, QRectF(QPointF(0, 0), sizePx));
        painter.end();
        image.save(&file, format.toLatin1().constData());
    }
    m_plot->replot();
    if (!file.commit()) {
        prompts().warning(this, "Tessalyn", QString("Cannot write file %1:\n%2.").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

void Tessalyn_P::MyScale()
{
    if (myAxisDialog) { // already waiting for one: bring it forward
        myAxisDialog->raise();
        myAxisDialog->activateWindow();
        return;
    }
    QPointer<Tessalyn_P> self(this);
    QPointer<AxisDialog> dialog = new AxisDialog(this, tessalynWorkPath() + "Axis.txt");
    myAxisDialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Escape and the close button hide the dialog without setting a flag;
    // they count as Cancel, so the wait always ends. It also ends when this
    // window, and with it the dialog, is deleted meanwhile.
    while (self && dialog && !dialog->isOKed && !dialog->isCANCELLed && dialog->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!self)
        return;
    myAxisDialog = nullptr;
    if (!dialog)
        return;
    if (!dialog->isOKed) {
        delete dialog;
        return;
    }
    double values[4][3];
    QString problem;
    // The rows that applyScales sets: a nan or absurd interval there would
    // have the plotting library build ticks without end.
    const bool applied[4] = {true, false, true, PlotiD == 2};
    const bool readable = dialog->readScales(values, applied, &problem);
    delete dialog;
    if (!readable) {
        prompts().warning(this, "Tessalyn", QString("The axis scales were not changed.\n%1.").arg(problem));
        return;
    }
    applyScales(values);
}

void Tessalyn_P::applyScales(const double values[4][3])
{
    m_plot->setAxisScale(QwtPlot::yLeft, values[2][0], values[2][1], values[2][2]);
    m_plot->setAxisScale(QwtPlot::xBottom, values[0][0], values[0][1], values[0][2]);
    if (PlotiD == 2)
        m_plot->setAxisScale(QwtPlot::yRight, values[3][0], values[3][1], values[3][2]);
    m_plot->replot();
    if (!writeAxisFile(tessalynWorkPath() + "Axis.txt", values)) {
        std::printf(" returning \n");
        std::fflush(stdout);
    }
}
