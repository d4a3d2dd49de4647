#pragma once

#include <QMainWindow>
#include <QString>

class AxisDialog;
class QPolygon;
class QwtPlot;
class QwtPlotPicker;
class Tessalyn_plotRadial;
class Tessalyn_plotChain;
class Tessalyn_plotHist;
class Tessalyn_plotAges;
class Tessalyn_plotClass;
class Tessalyn_plotDist;
class Tessalyn_plotAlphaHist;
class Tessalyn_plotChainSA;
class Tessalyn_plotChainParams;

// Tessalyn's results window: hosts the one plot of a finished run that its
// plot code names, with a cursor read-out, PDF export, printing and the
// axis-range dialog.
//
// Plot codes: 1 radial plot, 2 chain, 3 histogram of k, 4 sampled against
// observed ages, 5 classification, 6 model density, 7 error-scale histogram,
// 8 age-resampling chain, 9 parameter chains. Single, BURN and Monitor are
// handed to the plot as its class expects them.
class Tessalyn_P : public QMainWindow
{
    Q_OBJECT

public:
    Tessalyn_P(QWidget* parent, bool NORM, const QString& filename, int Plotit, int Single, int BURN, int Monitor);

    int PlotiD;
    AxisDialog* myAxisDialog = nullptr;
    bool Norm;
    QString MyDirA;
    QString MyPlotFile;

    Tessalyn_plotRadial* d_plotRa = nullptr;
    Tessalyn_plotChain* d_plotCh = nullptr;
    Tessalyn_plotHist* d_plotHi = nullptr;
    Tessalyn_plotAges* d_plotAg = nullptr;
    Tessalyn_plotClass* d_plotCl = nullptr;
    Tessalyn_plotDist* d_plotDi = nullptr;
    Tessalyn_plotAlphaHist* d_plotAl = nullptr;
    Tessalyn_plotChainSA* d_plotSA = nullptr;
    Tessalyn_plotChainParams* d_plotParams = nullptr;
    QwtPlotPicker* d_picker = nullptr;

    // The hosted plot (null only for a plot code outside 1 to 9).
    QwtPlot* plot() const { return m_plot; }
    void showInfo(QString text = QString());
    // Status text for a cursor at canvas position pos.
    QString positionText(const QPoint& pos) const;
    // Renders the plot into fileName (format by extension: pdf, svg or an
    // image format); false with a message box when it cannot be written.
    bool exportTo(const QString& fileName);
    // Applies the twelve axis values (rows X bottom, X top, Y left, Y right;
    // minimum, maximum, interval) and rewrites the axis file.
    void applyScales(const double values[4][3]);

private slots:
    void print();
    void exportSVG();
    void MyScale();
    void moved(const QPoint& pos);
    void selected(const QPolygon& poly);
    void enableZoomMode(bool on);

private:
    QwtPlot* createPlot(const QString& filename, int Single, int BURN, int Monitor);
    QString plotFileSuffix(int Single) const;
    QwtPlot* m_plot = nullptr;
};
