#include "zovez_plottt_density.h"
#include "text_file_bytes.h"

#include "zovez_plottt_io.h"
#include "zovez_plottt_prior.h"

#include "run_state.h"
#include "shell_globals.h"

#include <QBrush>
#include <QDataStream>
#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPen>
#include <QSizePolicy>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <qwt_legend.h>
#include <qwt_matrix_raster_data.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

using plottt::integer;
using plottt::LineReader;
using plottt::number;

namespace {

// A grid past these sizes is not one the sampler writes (its columns are
// 1 Ma or a hundredth of the prior span, its cells one degree).
constexpr int kMaxGridSide = 100000;
constexpr qint64 kMaxGridCells = 20000000;
constexpr int kRecordMarker = -100;

bool plausibleGrid(int columns, int cells)
{
    return columns >= 1 && cells >= 1 && columns <= kMaxGridSide && cells <= kMaxGridSide &&
           qint64(columns) * cells <= kMaxGridCells;
}

void reportBadFile(const QString& file, const QString& where, const QString& what)
{
    std::printf("%s, %s: %s\n", qPrintable(file), qPrintable(where), qPrintable(what));
    std::fflush(stdout);
}

QwtPlotCurve* modelCurve(QwtPlot* plot, const QString& title, const QColor& colour, double width)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(QPen(QBrush(colour), width, Qt::SolidLine));
    curve->setAxes(QwtPlot::xBottom, QwtPlot::yLeft);
    if (title.isEmpty())
        curve->setItemAttribute(QwtPlotItem::Legend, false);
    else
        curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    curve->attach(plot);
    return curve;
}

// The 5-point quadratic Savitzky-Golay smoothing; the two points at each end
// keep their values.
QVector<double> smoothedMode(const QVector<double>& m)
{
    QVector<double> s = m;
    for (int i = 2; i + 2 < m.size(); ++i)
        s[i] = (-3.0 * (m[i - 2] + m[i + 2]) + 12.0 * (m[i - 1] + m[i + 1]) + 17.0 * m[i]) / 35.0;
    return s;
}

QwtLinearColorMap* newRamp(QSpectrogramPlot::colormap id)
{
    switch (id) {
    case QSpectrogramPlot::standard: {
        auto* ramp = new QwtLinearColorMap(Qt::white, Qt::red, QwtColorMap::RGB);
        ramp->addColorStop(0.025, Qt::blue);
        ramp->addColorStop(0.2, Qt::cyan);
        ramp->addColorStop(0.35, Qt::green);
        ramp->addColorStop(0.5, Qt::yellow);
        ramp->addColorStop(0.8, Qt::magenta);
        return ramp;
    }
    case QSpectrogramPlot::gray:
        return new QwtLinearColorMap(Qt::black, Qt::white, QwtColorMap::RGB);
    case QSpectrogramPlot::jet:
        return new ColorMap();
    }
    return nullptr;
}

} // namespace

ColorMap::ColorMap() : QwtLinearColorMap(QColor(0, 0, 189), QColor(132, 0, 0), QwtColorMap::RGB)
{
    const QColor stops[] = {{0, 0, 255},   {0, 66, 255},  {0, 132, 255}, {0, 189, 255},
                            {0, 255, 255}, {66, 255, 189}, {132, 255, 132}, {189, 255, 66},
                            {255, 255, 0}, {255, 189, 0}};
    for (int i = 0; i < 10; ++i)
        addColorStop((i + 1) / 13.0, stops[i]);
    addColorStop(12.0 / 13.0, QColor(255, 66, 0));
    addColorStop(1.0, QColor(189, 0, 0));
}

// One sample's record of the grid file.
struct QSpectrogramPlot::Grid
{
    int columns = 0, cells = 0, toffset = 0;
    double width = 1.0;
    QVector<int> counts; // cells values per column, columns rows
    int firstTotal = 0;
};

// The sample's histories from the run summary.
struct QSpectrogramPlot::Models
{
    QVector<double> mlTime, mlTemp, mpTime, mpTemp;
    QVector<double> expTime, expTemp, modeTemp, lower, upper;
    bool strat = false;
    double boxTime[5] = {}, boxTemp[5] = {};
};

namespace {

bool readTextRecord(LineReader& in, const QString& path, int sample, int& columns,
                    int& cells, double& width, int& toffset, QVector<int>& counts, int& firstTotal)
{
    QStringList words;
    do {
        if (!in.skipToFirstWord("Sample", words))
            return false; // no record for this sample
    } while (integer(words, 1) != sample);
    if (!in.nextWords(words))
        return false;
    columns = integer(words, 0);
    cells = integer(words, 1);
    width = words.size() > 2 ? number(words, 2) : 1.0;
    toffset = words.size() > 3 ? integer(words, 3) : 0;
    if (!plausibleGrid(columns, cells)) {
        reportBadFile(path, QString("line %1").arg(in.lineNumber()),
                      QString("grid of %1 columns and %2 cells").arg(columns).arg(cells));
        return false;
    }
    counts.resize(columns * cells);
    for (int c = 0; c < columns; ++c) {
        QString line;
        if (!in.next(line)) {
            reportBadFile(path, QString("line %1").arg(in.lineNumber() + 1), "the file ends inside the grid");
            return false;
        }
        const QStringList values = line.split(' ', Qt::SkipEmptyParts);
        if (values.size() != cells + 1) {
            reportBadFile(path, QString("line %1").arg(in.lineNumber()),
                          QString("%1 values where %2 counts and a total were expected").arg(values.size()).arg(cells));
            return false;
        }
        for (int k = 0; k < cells; ++k)
            counts[c * cells + k] = values.at(k).toInt();
        if (c == 0)
            firstTotal = values.at(cells).toInt();
    }
    return true;
}

bool readBinaryRecord(QDataStream& in, const QString& path, int sample, int& columns, int& cells, double& width,
                      int& toffset, QVector<int>& counts, int& firstTotal)
{
    for (int record = 0;; ++record) {
        qint32 marker1 = 0, number = 0, marker2 = 0, elevation = 0;
        in >> marker1 >> number >> marker2 >> elevation;
        if (in.status() != QDataStream::Ok)
            return false; // no record for this sample
        if (marker1 != kRecordMarker || marker2 != kRecordMarker) {
            reportBadFile(path, QString("record %1").arg(record + 1), "no record marker where one was expected");
            return false;
        }
        qint32 c = 0, k = 0, offset = 0;
        double w = 0.0;
        in >> c >> k >> w >> offset;
        if (in.status() != QDataStream::Ok || !plausibleGrid(c + 1, k + 1)) {
            reportBadFile(path, QString("record %1").arg(record + 1),
                          QString("grid of %1 columns and %2 cells").arg(c).arg(k));
            return false;
        }
        if (number != sample) {
            // Every record holds c + 1 columns of k counts and a total.
            const qint64 skip = qint64(c + 1) * (k + 1) * 4;
            if (in.skipRawData(int(skip)) != skip)
                return false;
            continue;
        }
        if (!plausibleGrid(c, k)) {
            reportBadFile(path, QString("record %1").arg(record + 1), "a grid without columns or cells");
            return false;
        }
        columns = c;
        cells = k;
        width = w;
        toffset = offset;
        counts.resize(columns * cells);
        for (int col = 0; col < columns; ++col) {
            for (int cell = 0; cell < cells; ++cell) {
                qint32 v = 0;
                in >> v;
                counts[col * cells + cell] = v;
            }
            qint32 total = 0;
            in >> total;
            if (col == 0)
                firstTotal = total;
        }
        if (in.status() != QDataStream::Ok) {
            reportBadFile(path, QString("record %1").arg(record + 1), "the file ends inside the grid");
            return false;
        }
        return true;
    }
}

// Reads one best model (maximum likelihood or posterior) of `sample`:
// stratigraphic flag, box, point count and points.
bool readBestModel(LineReader& in, const QString& kind, int sample, QVector<double>& time, QVector<double>& temp,
                   bool& strat, double* boxTime, double* boxTemp)
{
    QStringList words;
    do {
        if (!in.nextWords(words))
            return false;
    } while (!(words.size() >= 2 && words.at(0) == "Max" && words.at(1) == kind));
    QString line;
    in.next(line); // log likelihood and log posterior
    in.next(line); // point count of the run's model
    do {
        if (!in.nextWords(words))
            return false;
    } while (!(words.size() >= 3 && words.at(0) == "Sample" && integer(words, 2) == sample));
    if (!in.next(line))
        return false;
    strat = line.trimmed().toInt() == 1;
    if (strat) {
        if (!in.nextWords(words))
            return false;
        const double a = number(words, 0), b = number(words, 1), c = number(words, 2), d = number(words, 3);
        if (boxTime) {
            const double t[5] = {a + b, a - b, a - b, a + b, a + b};
            const double T[5] = {c - d, c - d, c + d, c + d, c - d};
            std::copy(t, t + 5, boxTime);
            std::copy(T, T + 5, boxTemp);
        }
    }
    if (!in.next(line))
        return false;
    const int n = line.trimmed().toInt() + 1;
    for (int i = 0; i < n && in.nextWords(words); ++i) {
        time << number(words, 0);
        temp << number(words, 1);
    }
    return true;
}

bool readExpectedModel(LineReader& in, int sample, QVector<double>& time, QVector<double>& mean,
                       QVector<double>& mode, QVector<double>& lower, QVector<double>& upper)
{
    if (!in.skipToLine("EXPECTED"))
        return false;
    QStringList words;
    do {
        if (!in.nextWords(words))
            return false;
    } while (!(words.size() >= 4 && words.at(0) == "Sample" && integer(words, 3) == sample));
    if (!in.nextWords(words))
        return false;
    const int n = integer(words, 0) + 1;
    for (int i = 0; i < n && in.nextWords(words); ++i) {
        if (words.size() < 8)
            continue; // a short point line is not drawn
        time << number(words, 0);
        mean << number(words, 1);
        mode << number(words, 2);
        lower << number(words, 3);
        upper << number(words, 4);
    }
    return true;
}

} // namespace

QSpectrogramPlot::QSpectrogramPlot(QWidget* parent, QString filename, int MySample) : QwtPlot(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(20);
    policy.setVerticalStretch(20);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setAutoFillBackground(false);
    hboxLayout = new QHBoxLayout(this);
    matrix = new QwtMatrixRasterData();

    Grid grid;
    if (!readGrid(MySample, grid)) {
        delete matrix;
        matrix = nullptr;
        return;
    }
    storeGrid(grid);

    const double xmin = 0.0, xmax = nx * iav_scale;
    const double ymin = -grid.toffset, ymax = ny - grid.toffset;
    double timeMin = xmin, timeMax = xmax, tempMin = ymin, tempMax = ymax;
    if (MYAUTOPLOT && PlotTimeMax > 0 && PlotTempMax > 0) {
        timeMin = PlotTimeMin;
        timeMax = PlotTimeMax;
        tempMin = PlotTempMin;
        tempMax = PlotTempMax;
    }

    const bool savedAutoReplot = autoReplot();
    setAutoReplot(false);
    setRangeX(timeMax, timeMin);
    setRangeY(tempMax, tempMin);
    setDataRange(amin1, 0.75 * amax1);

    matrix->setInterval(Qt::XAxis, QwtInterval(xmin, xmax));
    matrix->setInterval(Qt::YAxis, QwtInterval(ymin, ymax));
    matrix->setInterval(Qt::ZAxis, QwtInterval(amin1, 0.75 * amax1));
    plotLayout()->setAlignCanvasToScales(true);
    setCanvasBackground(QBrush(QColor(255, 255, 255, 255)));

    auto* legend = new QwtLegend();
    legend->setFont(plottt::plotFont());
    insertLegend(legend, QwtPlot::BottomLegend);
    const QFont titleFont = plottt::plotFont(1.11);
    QwtText timeTitle("Time (Ma)");
    timeTitle.setFont(titleFont);
    setAxisTitle(QwtPlot::xBottom, timeTitle);
    QwtText tempTitle("Temperature (C)");
    tempTitle.setFont(titleFont);
    setAxisTitle(QwtPlot::yLeft, tempTitle);

    QFile summary(MyDir + "/CorvaneSummary.txt");
    if (!summary.exists())
        return;
    QString why;
    if (!openRunOutputForReading(&summary, &why)) {
        plottt::warnCannotOpenParameters(this, summary, why);
        return;
    }
    Models models;
    {
        LineReader in(&summary);
        bool mlStrat = false;
        if (readBestModel(in, "Like", MySample, models.mlTime, models.mlTemp, mlStrat, models.boxTime,
                          models.boxTemp) &&
            readBestModel(in, "Post", MySample, models.mpTime, models.mpTemp, models.strat, nullptr, nullptr))
            readExpectedModel(in, MySample, models.expTime, models.expTemp, models.modeTemp, models.lower,
                              models.upper);
        // The box comes from the maximum-likelihood block; it is drawn when
        // that block had one too.
        models.strat = models.strat && mlStrat;
    }
    summary.close();

    const QFont tickFont = plottt::plotFont();
    setAxisFont(QwtPlot::yLeft, tickFont);
    setAxisFont(QwtPlot::xBottom, tickFont);
    setAxisScale(QwtPlot::yLeft, PlotTscale == 1 ? tempMax : tempMin, PlotTscale == 1 ? tempMin : tempMax);
    setAxisScale(QwtPlot::xBottom, Plottimescale > 0 ? timeMax : timeMin, Plottimescale > 0 ? timeMin : timeMax);
    QwtText plotTitle(filename);
    plotTitle.setFont(tickFont);
    setTitle(plotTitle);

    drawModels(models);
    if (!drawPrior())
        return;
    if (models.strat) {
        s_box = modelCurve(this, QString(), Qt::green, 1);
        s_box->setSamples(models.boxTime, models.boxTemp, 5);
    }

    m_spectrogram = new QwtPlotSpectrogram();
    m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ImageMode, true);
    m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, false);
    m_spectrogram->setItemAttribute(QwtPlotItem::Legend, false);
    m_spectrogram->setZ(0.0); // beneath every curve
    m_spectrogram->attach(this);
    m_spectrogram->setData(matrix); // the item owns the raster from here
    setColorMap(standard);

    setAutoReplot(savedAutoReplot);
    replot();
    setAutoReplot(true);
    writeAxisFile(timeMax, tempMax);
}

QSpectrogramPlot::~QSpectrogramPlot()
{
    releaseAstore();
    // The raster belongs to the spectrogram item once it was given to it.
    if (!m_spectrogram)
        delete matrix;
}

void QSpectrogramPlot::releaseAstore()
{
    if (!Astore)
        return;
    for (int c = 0; c <= nx; ++c)
        delete[] Astore[c];
    delete[] Astore;
    Astore = nullptr;
}

bool QSpectrogramPlot::readGrid(int sample, Grid& grid)
{
    QFile file(MyDir + "/MCMC_tto_fix.txt");
    if (!file.exists())
        return false;
    QString why;
    if (!openRunOutputForReading(&file, &why)) {
        plottt::warnCannotOpenParameters(this, file, why);
        return false;
    }
    if (runOutputWrittenBinary(file.fileName())) {
        QDataStream in(&file);
        in.setByteOrder(MYLITTLEENDIAN ? QDataStream::LittleEndian : QDataStream::BigEndian);
        in.setFloatingPointPrecision(QDataStream::DoublePrecision);
        return readBinaryRecord(in, file.fileName(), sample, grid.columns, grid.cells, grid.width, grid.toffset,
                                grid.counts, grid.firstTotal);
    }
    LineReader in(&file);
    return readTextRecord(in, file.fileName(), sample, grid.columns, grid.cells, grid.width, grid.toffset,
                          grid.counts, grid.firstTotal);
}

// Relative probabilities into the raster (rows of constant temperature) and
// into Astore (by time column).
void QSpectrogramPlot::storeGrid(const Grid& grid)
{
    nx = grid.columns;
    ny = grid.cells;
    iav_scale = grid.width;
    // An empty first column would make every share infinite: shares of 0.
    const double normaliser = grid.firstTotal != 0 ? double(grid.firstTotal) : 0.0;
    Astore = new double*[nx + 1];
    for (int c = 0; c <= nx; ++c)
        Astore[c] = new double[ny + 1]();
    QVector<double> raster(nx * ny);
    amax1 = -1e10;
    amin1 = 1e10;
    for (int c = 0; c < nx; ++c)
        for (int k = 0; k < ny; ++k) {
            const double value = normaliser != 0.0 ? grid.counts[c * ny + k] / normaliser : 0.0;
            raster[k * nx + c] = value;
            Astore[c][k] = value;
            amax1 = std::max(amax1, value);
            amin1 = std::min(amin1, value);
        }
    matrix->setValueMatrix(raster, nx);
}

void QSpectrogramPlot::drawModels(const Models& m)
{
    d_crv1 = modelCurve(this, "Max Like. Model", Qt::darkRed, 1.5);
    d_crv1->setSamples(m.mlTime, m.mlTemp);
    d_crv2 = modelCurve(this, "Max. Post. Model", Qt::darkYellow, 2);
    d_crv2->setSamples(m.mpTime, m.mpTemp);
    d_crv3 = modelCurve(this, "Expected Model", Qt::black, 2);
    d_crv3->setSamples(m.expTime, m.expTemp);
    d_crv8 = modelCurve(this, "Max. Mode Model", Qt::white, 2);
    d_crv8->setSamples(m.expTime, smoothedMode(m.modeTemp));
    d_crv4 = modelCurve(this, QString(), Qt::black, 2);
    d_crv4->setSamples(m.expTime, m.lower);
    d_crv5 = modelCurve(this, QString(), Qt::black, 2);
    d_crv5->setSamples(m.expTime, m.upper);
}

// The prior boxes and the present-day bar. A missing prior file leaves only
// them out; an unreadable one ends construction here (false). Either way the
// user has been told.
bool QSpectrogramPlot::drawPrior()
{
    plottt::PriorOverlay prior;
    const plottt::PriorFileState state = plottt::readPriorOverlay(this, MyDir + "/MTdata.txt", prior);
    if (state != plottt::PriorFileState::Read)
        return state == plottt::PriorFileState::Missing;
    QColor colour = Qt::red;
    for (int i = 0; i < prior.boxes.size(); ++i) {
        const plottt::PriorBox& b = prior.boxes.at(i);
        colour = (i == 0 && !b.negativeTemperatureWidth) ? QColor(Qt::red) : QColor(Qt::black);
        double x[5], y[5];
        b.outline(x, y);
        QwtPlotCurve* box = modelCurve(this, QString(), colour, 1.5);
        box->setSamples(x, y, 5);
        d_box << box;
    }
    if (prior.presentBar) {
        double x[2], y[2];
        prior.bar(x, y);
        QwtPlotCurve* bar = modelCurve(this, QString(), colour, 1.5);
        bar->setSamples(x, y, 2);
        d_box << bar;
    }
    return true;
}

void QSpectrogramPlot::writeAxisFile(double timeMax, double tempMax)
{
    const double timeStep = plottt::majorStep(this, QwtPlot::xBottom);
    const double tempStep = plottt::majorStep(this, QwtPlot::yLeft);
    const double rightStep = plottt::majorStep(this, QwtPlot::yRight);
    plottt::writeAxisFile(MyDir + "/Axis.txt",
                          {{0, Plottimescale > 0 ? timeMax : 0.0, Plottimescale > 0 ? 0.0 : timeMax, timeStep},
                           {2, PlotTscale == 1 ? tempMax : 0.0, PlotTscale == 1 ? 0.0 : tempMax, tempStep},
                           {3, amin1, amax1, rightStep}});
}

void QSpectrogramPlot::setColorMap(colormap map)
{
    m_colormapID = map;
    initColorMap();
    initColorBar();
}

void QSpectrogramPlot::initColorMap()
{
    // An unknown choice keeps the ramp the image has; handing the same ramp
    // to the item again would make it release the ramp it keeps.
    QwtLinearColorMap* ramp = m_spectrogram ? newRamp(m_colormapID) : nullptr;
    if (!ramp)
        return;
    m_colorMap = ramp;
    m_spectrogram->setColorMap(m_colorMap);
}

void QSpectrogramPlot::initColorBar()
{
    m_rightAxis = axisWidget(QwtPlot::yRight);
    enableAxis(QwtPlot::yRight);
    m_rightAxis->setColorBarEnabled(true);
    m_rightAxis->setColorMap(m_DataRange, new ColorMap());
    m_rightAxis->setFont(plottt::plotFont());
    QwtText barTitle("Relative Probability");
    barTitle.setFont(plottt::plotFont(1.1111));
    setAxisTitle(QwtPlot::yRight, barTitle);
    setAxisScale(QwtPlot::yRight, m_DataRange.minValue(), m_DataRange.maxValue());
    axisScaleDraw(QwtPlot::yRight)->enableComponent(QwtAbstractScaleDraw::Labels, false);
}

void QSpectrogramPlot::setDataRange(double min, double max)
{
    m_DataRange = QwtInterval(min, max, QwtInterval::IncludeBorders);
}

void QSpectrogramPlot::setRangeX(double min, double max)
{
    if (Plottimescale > 0)
        setAxisScale(QwtPlot::xBottom, min, max);
    else
        setAxisScale(QwtPlot::xBottom, max, min);
}

void QSpectrogramPlot::setRangeY(double min, double max)
{
    if (PlotTscale == 1)
        setAxisScale(QwtPlot::yLeft, min, max);
    else
        setAxisScale(QwtPlot::yLeft, max, min);
}
