#pragma once

// The history density image of one sample: the share of the kept histories
// in each time column and one-degree temperature cell, drawn as a raster
// under the sample's maximum-likelihood, maximum-posterior, expected and mode
// histories, the prior boxes and the stratigraphic box, with a colour bar
// titled "Relative Probability" on the right axis.

#include <QList>
#include <QString>
#include <qwt_color_map.h>
#include <qwt_interval.h>
#include <qwt_plot.h>

class QHBoxLayout;
class QwtMatrixRasterData;
class QwtPlotCurve;
class QwtPlotMarker;
class QwtPlotSpectrogram;
class QwtPlotZoomer;
class QwtScaleWidget;

// The "jet" ramp, dark blue to dark red; the colour bar always shows it.
class ColorMap : public QwtLinearColorMap
{
public:
    ColorMap();
    ~ColorMap() override = default;
};

class QSpectrogramPlot : public QwtPlot
{
    Q_OBJECT

public:
    enum colormap { standard = 0, gray = 1, jet = 2 };

    // MySample: the sample's number as the grid file and the run summary
    // number it (from 0).
    QSpectrogramPlot(QWidget* parent, QString filename, int MySample);
    ~QSpectrogramPlot() override;

    void setColorMap(colormap map);
    void initColorMap();
    void initColorBar();
    void setDataRange(double min, double max);
    void setRangeX(double min, double max);
    void setRangeY(double min, double max);

    // Releases the probability table; the results window calls it when it
    // no longer needs the table (the destructor does so otherwise).
    void releaseAstore();

    QHBoxLayout* hboxLayout = nullptr;
    QwtPlotSpectrogram* m_spectrogram = nullptr;
    QwtInterval m_DataRange;
    QwtMatrixRasterData* matrix = nullptr;
    double** Astore = nullptr; // [nx + 1][ny + 1]; row nx and column ny are 0
    int nx = 0, ny = 0;
    int normalise = 0;
    double amax1 = -1e10, amin1 = 1e10;
    double iav_scale = 1.0;
    QwtScaleWidget* m_rightAxis = nullptr;
    QwtLinearColorMap* m_colorMap = nullptr;
    QwtPlotZoomer* zoomer = nullptr;
    QwtPlotCurve *d_crv1 = nullptr, *d_crv2 = nullptr, *d_crv3 = nullptr, *d_crv4 = nullptr;
    QwtPlotCurve *d_crv5 = nullptr, *d_crv6 = nullptr, *d_crv7 = nullptr, *d_crv8 = nullptr;
    QList<QwtPlotCurve*> d_box;
    QwtPlotMarker *d_mrk1 = nullptr, *d_mrk2 = nullptr;
    QwtPlotCurve* s_box = nullptr;
    colormap m_colormapID = standard;

private:
    struct Grid;
    struct Models;
    bool readGrid(int sample, Grid& grid);
    void storeGrid(const Grid& grid);
    void drawModels(const Models& models);
    bool drawPrior();
    void writeAxisFile(double timeMax, double tempMax);
};
