// The density window's time-window extraction: the user drags a rectangle
// over the history density image, the window writes the temperature
// distribution of that time window, averaged over its time columns, to
// "PDF.txt" and shows it as a plot; "Return to T(t)" brings the image back.

#include "zovez_p.h"
#include "zovez_p_density.h"

#include "zovez_plottt_density.h"
#include "zovez_plottt_io.h"
#include "zovez_plottt_pdf.h"

#include "shell_globals.h"

#include <QIcon>
#include <QRectF>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_picker.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_raster_data.h>

namespace {

const char kSelectionPicker[] = "timeWindowSelection";

// The cells below 0 C of the density grid: its first row holds this many
// degrees below zero.
int rowsBelowZero(const QSpectrogramPlot* plot)
{
    if (!plot->m_spectrogram || !plot->m_spectrogram->data())
        return 0;
    return int(std::lround(-plot->m_spectrogram->data()->interval(Qt::YAxis).minValue()));
}

} // namespace

QString timeWindowText(const QSpectrogramPlot* plot, const QRectF& rect, int* columns, int* cells)
{
    const double s = plot->iav_scale > 0 ? plot->iav_scale : 1.0;
    const int offset = rowsBelowZero(plot);
    double t1 = rect.left(), t2 = rect.right(), T1 = rect.top(), T2 = rect.bottom();
    int imin = int(t1 / s), imax = int(t2 / s);
    int jmin = int(T1 + offset), jmax = int(T2 + offset);
    if (jmin < 0) {
        jmin = 0;
        T1 = -offset;
    }
    if (imin < 0) {
        imin = 0;
        t1 = 0;
    }
    // A window reaching past the grid ends at its last cell and column; the
    // zeros the table keeps beyond them are no histories and must not be
    // averaged in (a window reaching the oldest column would lose a share).
    if (jmax >= plot->ny) {
        jmax = plot->ny - 1;
        T2 = plot->ny - offset;
    }
    if (imax >= plot->nx) {
        imax = plot->nx - 1;
        t2 = plot->nx * s;
    }
    // A rectangle wholly outside the grid keeps an empty, ordered window.
    imin = std::min(imin, imax);
    jmin = std::min(jmin, jmax);
    const int nx = std::max(1, imax - imin), ny = std::max(1, jmax - jmin);
    *columns = nx;
    *cells = ny;

    QString text;
    QTextStream out(&text);
    out << "xmin " << int(std::floor(100 * t1) * 0.01) << " xmax " << int(std::ceil(100 * t2) * 0.01) << " ymin " << T1
        << " ymax " << T2 << "\n";
    out << "Imin " << imin << " Imax " << imax << " Jmin " << jmin << " Jmax " << jmax << "\n";
    out << "nx " << nx << " ny " << ny << "\n";
    out << "AVERAGE \n";
    for (int j = jmin; j <= jmax; ++j) {
        double mean = 0, squares = 0;
        int k = 0;
        for (int i = imin; i <= imax; ++i) {
            const double x = plot->Astore ? plot->Astore[i][j] : 0.0;
            ++k;
            if (k == 1) {
                mean = x;
                continue;
            }
            const double d = x - mean;
            mean += d / k;
            squares += (x - mean) * d;
        }
        // The cell's temperature (C) leads its line.
        out << j - offset << " " << j - jmin << " " << mean << " " << std::sqrt(squares / nx) << "\n";
    }
    out.flush();
    return text;
}

void ZOVEZ_P::GetTempProfile()
{
    if (PlotiD != 5)
        return;
    if (PDFCheck) {
        PDFCheck = false;
        return;
    }
    PDFCheck = true;
    auto* density = qobject_cast<QSpectrogramPlot*>(d_plotSpectro);
    if (!density || density->canvas()->findChild<QwtPlotPicker*>(kSelectionPicker))
        return;
    auto* picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::RectRubberBand, QwtPicker::AlwaysOn,
                                     density->canvas());
    picker->setObjectName(kSelectionPicker);
    picker->setStateMachine(new QwtPickerDragRectMachine());
    picker->setRubberBandPen(QColor(Qt::black));
    picker->setTrackerPen(QColor(Qt::black));
    picker->setRubberBand(QwtPicker::RectRubberBand);
    density->canvas()->setCursor(Qt::PointingHandCursor);
    connect(picker, SIGNAL(selected(const QRectF&)), this, SLOT(selected(const QRectF&)));
}

void ZOVEZ_P::selected(const QRectF& rect)
{
    auto* density = qobject_cast<QSpectrogramPlot*>(d_plotSpectro);
    if (PlotiD != 5 || !density)
        return;
    showInfo(QString());
    int columns = 0, cells = 0;
    const QString text = timeWindowText(density, rect.normalized(), &columns, &cells);
    if (!plottt::replaceFile(MyDir + "/PDF.txt", text)) {
        plottt::reportReturning();
        return;
    }
    if (columns <= 1 || cells <= 1)
        return;

    density->hide();
    density->releaseAstore();
    auto* pdf = new ZOVEZ_plotPDF(this, MyFileName);
    d_plotPDF = pdf;
    pdf->setContentsMargins(margin, margin, margin, margin);
    d_picker1 = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand, QwtPicker::AlwaysOn,
                                  pdf->canvas());
    d_picker1->setStateMachine(new QwtPickerTrackerMachine());
    d_picker1->setRubberBandPen(QColor(0, 0, 255, 50));
    d_picker1->setRubberBand(QwtPicker::CrossRubberBand);
    d_picker1->setTrackerPen(QColor(0, 0, 255, 0));
    pdf->canvas()->setCursor(Qt::ArrowCursor);
    connect(d_picker1, SIGNAL(moved(const QPoint&)), this, SLOT(moved(const QPoint&)));
    pdf->show();
    pdf->activateWindow();
    pdf->raise();
    PlotiD = -5;
    d_picker = nullptr; // it goes with the density plot
    d_plotSpectro = nullptr;
    setCentralWidget(pdf);
    if (btnSynthetic) {
        btnSynthetic->setText("Return to T(t)");
        btnSynthetic->setIcon(QIcon(":/images/Stop.png"));
        btnSynthetic->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(btnSynthetic, SIGNAL(clicked()), this, SLOT(RefreshTt()));
    }
}

void ZOVEZ_P::selectedPlim(QRectF)
{
    showInfo(QString());
}

void ZOVEZ_P::RefreshTt()
{
    PlotiD = 5;
    PDFCheck = false;
    if (d_plotPDF)
        d_plotPDF->hide();
    auto* density = new QSpectrogramPlot(this, MyFileName, myCHAIN);
    d_plotSpectro = density;
    density->setContentsMargins(margin, margin, margin, margin);
    density->show();
    density->activateWindow();
    density->raise();
    d_plotPDF = nullptr;
    d_picker1 = nullptr;
    setCentralWidget(density);
    d_picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::CrossRubberBand, QwtPicker::AlwaysOn,
                                 density->canvas());
    d_picker->setStateMachine(new QwtPickerTrackerMachine());
    d_picker->setRubberBandPen(QColor(0, 0, 255, 50));
    d_picker->setTrackerPen(QColor(0, 0, 255, 0));
    connect(d_picker, SIGNAL(moved(const QPoint&)), this, SLOT(moved(const QPoint&)));

    delete btnSynthetic;
    btnSynthetic = new QToolButton(toolBar);
    btnSynthetic->setText("Extract pdf of T(t)");
    btnSynthetic->setIcon(QIcon(":/images/Pdf_button.png"));
    btnSynthetic->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->addWidget(btnSynthetic);
    connect(btnSynthetic, SIGNAL(clicked()), this, SLOT(GetTempProfile()));
}
