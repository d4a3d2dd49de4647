// Printing and export of the shown plot. Files go through CheckedSaveFile, so a
// failed export never leaves a half-written file in place of the old one.

#include "zovez_p.h"
#include "monitor_snapshot.h"
#include "user_prompts.h"

#include "plot_factory.h"
#include "zovez_p_shell.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include "checked_save_file.h"
#include "file_set_save.h"
#include <QBuffer>
#include <QSvgGenerator>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>
#include <qwt_text.h>

#include <algorithm>

namespace {

const QSizeF kPageMm(297, 210);
const int kDotsPerInch = 85;

QRectF documentRect()
{
    const QSizeF size = kPageMm * (kDotsPerInch / 25.4);
    return QRectF(QPointF(0, 0), size);
}

// Pixels per metre of an image drawn at the document's resolution, so that
// its fonts have the size they have in the document.
int documentDotsPerMeter()
{
    return qRound(kDotsPerInch * 1000 / 25.4);
}

void setExportDiscards(QwtPlotRenderer& renderer)
{
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground);
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasFrame);
}

bool isKnownFormat(const QString& format)
{
    return format == "pdf" || format == "svg" || QImageWriter::supportedImageFormats().contains(format.toLatin1());
}

QString withSuffix(const QString& fileName, const QString& from, const QString& to)
{
    if (QFileInfo(fileName).suffix() != from)
        return fileName;
    return fileName.left(fileName.size() - from.size()) + to;
}

// A document written as PDF whatever name was chosen keeps the chosen name
// and, unless it already ends so, ".pdf" after it: under a name ending in
// ".jpg" or ".svg" the PDF would not open as the name says.
QString pdfDocumentName(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare("pdf", Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + ".pdf";
}

void renderDocument(QwtPlot* plot, QIODevice* device, const QString& format)
{
    QwtPlotRenderer renderer;
    setExportDiscards(renderer);
    const QRectF rect = documentRect();
    if (format == "pdf") {
        QPdfWriter writer(device);
        writer.setTitle(plot->title().text());
        writer.setPageSize(QPageSize(kPageMm, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(kDotsPerInch);
        QPainter painter(&writer);
        renderer.render(plot, &painter, rect);
    } else if (format == "svg") {
        QSvgGenerator generator;
        generator.setOutputDevice(device);
        generator.setTitle(plot->title().text());
        generator.setSize(rect.size().toSize());
        generator.setViewBox(rect);
        generator.setResolution(kDotsPerInch);
        QPainter painter(&generator);
        renderer.render(plot, &painter, rect);
    } else {
        QImage image(rect.size().toSize(), QImage::Format_ARGB32);
        image.setDotsPerMeterX(documentDotsPerMeter());
        image.setDotsPerMeterY(documentDotsPerMeter());
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(plot, &painter, rect);
        painter.end();
        image.save(device, format.toLatin1().constData());
    }
}

void renderGridPages(QWidget* grid, QPagedPaintDevice& device, const QRectF& page, QwtPlotRenderer& renderer)
{
    const QList<QwtPlot*> plots = grid->findChildren<QwtPlot*>();
    QPainter painter(&device);
    for (int i = 0; i < plots.size(); ++i) {
        if (i > 0)
            device.newPage();
        renderer.render(plots.at(i), &painter, page);
    }
}

QString cannotWrite(const QString& fileName, const QString& reason)
{
    return QString("Cannot write file %1:\n%2.").arg(fileName, reason);
}

} // namespace

QString ZOVEZ_P::writeShownPlot(const QString& fileName, const QString& forceFormat)
{
    QwtPlot* plot = shownPlot();
    if (!plot)
        return QString();
    const QString format = forceFormat.isEmpty() ? QFileInfo(fileName).suffix().toLower() : forceFormat;
    if (!isKnownFormat(format))
        return QString(); // an unknown suffix writes nothing
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(fileName, file.errorString());
    plot->replot();
    renderDocument(plot, &file, format);
    if (!file.commit())
        return cannotWrite(fileName, file.errorString());
    return QString();
}

// One page per plot of the monitor's grid, in the grid's order.
static void renderMonitorDocument(QWidget* grid, QIODevice* device)
{
    QPdfWriter writer(device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QwtPlotRenderer renderer;
    setExportDiscards(renderer);
    renderGridPages(grid, writer, QRectF(0, 0, writer.width(), writer.height()), renderer);
}

namespace {

// The rows (or columns) of a grid that share its room, numbered from 0 in
// order, as the screen shares it: those holding a plot of their own; a line
// that a wide plot only crosses takes no room, unless no line it crosses
// holds a plot of its own.
QMap<int, int> sharingLines(const QGridLayout* layout, bool rows)
{
    QMap<int, int> lines;
    QVector<QPair<int, int>> wide; // first line and span of each wider plot
    for (int i = 0; i < layout->count(); ++i) {
        if (!qobject_cast<QwtPlot*>(layout->itemAt(i)->widget()))
            continue;
        int row, column, rowSpan, columnSpan;
        layout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        const int first = rows ? row : column, span = rows ? rowSpan : columnSpan;
        if (span == 1)
            lines.insert(first, 0);
        else
            wide.append({first, span});
    }
    for (const auto& plot : wide) {
        auto it = lines.lowerBound(plot.first);
        if (it == lines.end() || it.key() >= plot.first + plot.second)
            lines.insert(plot.first, 0);
    }
    int index = 0;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        it.value() = index++;
    return lines;
}

// The first and one past the last shared line that a plot's lines cross.
QPair<int, int> sharedSpan(const QMap<int, int>& lines, int first, int span)
{
    const auto from = lines.lowerBound(first);
    const auto to = lines.lowerBound(first + span);
    const int begin = from == lines.end() ? lines.size() : from.value();
    const int end = to == lines.end() ? lines.size() : to.value();
    return {begin, end};
}

} // namespace

MonitorSnapshotLayout monitorSnapshotLayout(QWidget* grid, const QSizeF& size, double dotsPerInch)
{
    MonitorSnapshotLayout out;
    auto* layout = qobject_cast<QGridLayout*>(grid->layout());
    if (!layout)
        return out;
    const QMap<int, int> rows = sharingLines(layout, true), columns = sharingLines(layout, false);
    if (rows.isEmpty() || columns.isEmpty())
        return out;
    // The plots are laid out in screen pixels: a cell smaller than the one
    // the grid asks for on screen would cut axis titles, so the drawing is
    // reduced until each cell has that room.
    const QSizeF laidOut = size * (grid->logicalDpiX() / dotsPerInch);
    const QSize wanted = grid->sizeHint();
    out.reduction = std::max({1.0, wanted.width() / laidOut.width(), wanted.height() / laidOut.height()});
    const QSizeF drawn = size * out.reduction;
    const double width = drawn.width() / columns.size(), height = drawn.height() / rows.size();
    // Neighbouring plots draw their axis titles at their cells' edges: the
    // gap keeps one plot's right axis title apart from the next one's left.
    const double gap = kSnapshotCellGap * out.reduction;
    for (int i = 0; i < layout->count(); ++i) {
        auto* plot = qobject_cast<QwtPlot*>(layout->itemAt(i)->widget());
        if (!plot)
            continue;
        int row, column, rowSpan, columnSpan;
        layout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        const QPair<int, int> across = sharedSpan(columns, column, columnSpan);
        const QPair<int, int> down = sharedSpan(rows, row, rowSpan);
        const QRectF cell(across.first * width, down.first * height, (across.second - across.first) * width,
                          (down.second - down.first) * height);
        out.cells.append({plot, cell.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2)});
    }
    return out;
}

QImage monitorSnapshot(QWidget* grid)
{
    const QRectF page = documentRect();
    QImage image(page.size().toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(documentDotsPerMeter());
    image.setDotsPerMeterY(documentDotsPerMeter());
    image.fill(Qt::white);
    QwtPlotRenderer renderer;
    setExportDiscards(renderer);
    QPainter painter(&image);
    const MonitorSnapshotLayout layout = monitorSnapshotLayout(grid, page.size(), image.logicalDpiX());
    painter.scale(1 / layout.reduction, 1 / layout.reduction);
    for (const auto& cell : layout.cells)
        renderer.render(cell.first, &painter, cell.second);
    return image;
}

void ZOVEZ_P::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QwtPlot* plot = shownPlot();
    if (plot) {
        QString docName = plot->title().text();
        if (!docName.isEmpty()) {
            docName.replace(QLatin1String("\n"), tr(" -- "));
            printer.setDocName(docName);
        }
    }
    printer.setCreator("ZOVEZ");
    printer.setPageOrientation(QPageLayout::Landscape);
    QWidget* grid = shownMonitor();
    if (!prompts().choosePrinter(this, &printer) || (!plot && !grid))
        return;
    QwtPlotRenderer renderer;
    if (printer.colorMode() == QPrinter::GrayScale) {
        renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground);
        renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasBackground);
        renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasFrame);
    }
    if (grid) {
        // A monitor prints a page for each plot of its grid.
        renderGridPages(grid, printer, printer.pageLayout().paintRectPixels(printer.resolution()), renderer);
        return;
    }
    if (PlotiD == 2)
        plot->replot();
    renderer.renderTo(plot, printer);
}

namespace {

// A monitor's document under pdfName and, unless that name ends in no
// ".pdf" to put ".jpg" in place of, its snapshot beside it (which would
// otherwise take the document's name).
// The snapshot is drawn from the same plots as the document, by the same
// renderer, each in its cell of the grid over the document's size: a grab of
// the widgets would copy whatever the screen shows, cramped tick labels and
// cut legends, and leave what no widget covers undrawn.
void monitorFiles(QWidget* grid, const QString& pdfName, int snapshotQuality, std::vector<FileText>* files)
{
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    renderMonitorDocument(grid, &document);
    files->push_back({pdfName, document.data()});
    const QString imageName = withSuffix(pdfName, "pdf", "jpg");
    if (imageName == pdfName)
        return;
    QBuffer image;
    image.open(QIODevice::WriteOnly);
    monitorSnapshot(grid).save(&image, "JPG", snapshotQuality);
    files->push_back({imageName, image.data()});
}

FileText plotDocument(QwtPlot* plot, const QString& name, const QString& format)
{
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    plot->replot();
    renderDocument(plot, &document, format);
    return {name, document.data()};
}

} // namespace

// What the export writes, rendered in memory: the document under the name
// chosen (or with ".pdf" after it where it is always a PDF) and, for a
// monitor, its snapshot beside it.
std::vector<FileText> ZOVEZ_P::exportedFiles(const QString& name)
{
    std::vector<FileText> files;
    if (QWidget* grid = shownMonitor()) {
        const bool svg = GraphicsFormat != 0;
        monitorFiles(grid, pdfDocumentName(svg ? withSuffix(name, "svg", "pdf") : name), -1, &files);
        return files;
    }
    QwtPlot* plot = shownPlot();
    if (!plot)
        return files;
    // The thermal-history ensemble is always written as PDF.
    const bool ensemble = PlotiD == 2;
    const QString format = ensemble ? QString("pdf") : QFileInfo(name).suffix().toLower();
    if (isKnownFormat(format)) // an unknown suffix writes nothing
        files.push_back(plotDocument(plot, ensemble ? pdfDocumentName(name) : name, format));
    return files;
}

// The files of the export of all plots for this window, rendered in memory
// into *files; why the window cannot give them, or empty.
QString ZOVEZ_P::renderForBatch(const QString& fileName1, std::vector<FileText>* files)
{
    QString name = fileName1;
    if (GraphicsFormat != 0 && PlotiD <= 7)
        name = withSuffix(name, "pdf", "svg");
    if (name.isEmpty())
        return QString();
    if (QWidget* grid = shownMonitor()) {
        monitorFiles(grid, name, 100, files);
        return QString();
    }
    const bool written = (PlotiD >= 1 && PlotiD <= 7) || (PlotiD >= -4 && PlotiD <= -3);
    if (!written)
        return QString();
    QwtPlot* plot = shownPlot();
    if (!plot)
        return cannotWrite(name, QString("the window holds no plot"));
    const QString format = QFileInfo(name).suffix().toLower();
    if (isKnownFormat(format))
        files->push_back(plotDocument(plot, name, format));
    return QString();
}

void ZOVEZ_P::exportSVG()
{
    const bool svg = GraphicsFormat != 0;
    const QString name = prompts().saveFileName(
        this, tr(svg ? "Save File as *.svg" : "Save File as *.pdf"),
        currDir + "/" + MyFileName + (svg ? "_.svg" : "_.pdf"),
        tr(svg ? "Pdf File Format (*.svg)" : "Pdf File Format (*.pdf)"));
    if (name.isEmpty())
        return;
    const std::vector<FileText> files = exportedFiles(name);
    if (QwtPlot* plot = shownPlot())
        plot->replot();
    if (files.empty())
        return;
    // The chooser asked about the name chosen only: a file under a name the
    // export gave it (".pdf" added, the snapshot beside) is named in the
    // question before it is replaced.
    const auto plan = [&files] {
        FileSetPlan p;
        p.files = files;
        p.closing = files.size() > 1 ? tr("Export the plots to these %1 files?").arg(files.size())
                                     : tr("Export the plot to %1?").arg(files.front().name);
        return p;
    };
    writeFileSetOrWarn(this, "Corvane", plan, {name});
}

void ZOVEZ_P::AutoexportSVG(QString fileName1)
{
    // A batch of plots must not stop at a message box: a failure is logged.
    const QString error = exportForBatch(fileName1);
    if (!error.isEmpty())
        qWarning().noquote() << error;
}

QString ZOVEZ_P::exportForBatch(const QString& fileName1)
{
    std::vector<FileText> files;
    const QString problem = renderForBatch(fileName1, &files);
    if (!problem.isEmpty())
        return problem;
    // The document's failure is the export's; a snapshot that cannot be
    // written beside it is only logged.
    for (size_t i = 0; i < files.size(); ++i) {
        QString failed;
        if (writeFileReplacing(files[i].name, files[i].text, &failed))
            continue;
        if (i == 0)
            return failed;
        qDebug() << failed;
    }
    return QString();
}
