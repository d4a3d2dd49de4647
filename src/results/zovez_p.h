#pragma once

#include <QMainWindow>
#include <QString>

#include <vector>

struct FileText;

class AxisDialog;
class MyAgeCompPlot;
class MyplotRadial;
class QAction;
class QPolygon;
class QPrinter;
class QRectF;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;
class QwtPlot;
class QwtPlotPicker;
class ZOVEZ_plotTtDraw;
struct DrawnHistory;

// The results window: hosts the one plot that its plot code selects, with a
// tool bar whose buttons depend on the code, a status-bar read-out of the
// pointer's plot coordinates, an axis-scale dialog, printing and export.
//
// Plot codes (the constructor's Plotit; aliases resolve into PlotiD):
//   0 drawing window, 1 chain, 2 thermal histories, 3 prediction profile,
//   -3 observed v predicted (-30: luminescence v elevation), 4 length
//   histogram (-4 4He/3He, -40 40Ar/39Ar, -400 age profile, -4000
//   luminescence v time), 5 density, 6 offsets, 7 offset histograms,
//   8 (-8) kinetic monitor, 9 He monitor (-9 hierarchical monitor),
//   10 predepositional monitor; with Plotit -1 and Single -1, CHAIN -1, -2
//   and -3 give the sheets' radial (11), age-composition (12) and
//   length-composition (13) plots.
//
// The plots are built by createHostedPlot (plot_factory.h). Until a plot's
// own class is part of the program its member holds the plot as a QwtPlot
// (a monitor as its grid widget). Printing, export, the read-out and the
// rescale find the shown plot from PlotiD and the view flags (shownPlot).
class ZOVEZ_P : public QMainWindow
{
    Q_OBJECT

public:
    ZOVEZ_P(QWidget* parent, QString filename, int Plotit, int Single, int CHAIN);
    ~ZOVEZ_P() override;

    int PlotiD;
    int PlotiD1;
    bool plotHier;
    bool CleanUP;
    int plot43He;
    int plotOSL;
    bool Gensyn;
    int myCHAIN;
    int mySingle;
    AxisDialog* myAxisDialog;
    double Max_Age;
    double comp_store;
    bool comp_stored = false; // comp_store holds an offset read out on the drawing window
    int isave;
    QStatusBar* myBar;
    QToolBar* toolBar;

    QwtPlot* d_plotCh;
    QwtPlot* d_plotTt;
    QwtPlot* d_plotDraw;
    QwtPlot* d_plotOff;
    QwtPlot* d_plotPred;
    QwtPlot* d_plotPredvObs;
    QwtPlot* d_plotPredvObsOSL;
    QwtPlot* d_plotPredvObsOSLv;
    QwtPlot* d_plot43He;
    QwtPlot* d_plot4039Ar;
    QwtPlot* d_plotPredHist;
    QwtPlot* d_plotProfile;
    QwtPlot* d_plotSpectro;
    QWidget* mySynDataOptionsDialog;
    QwtPlot* d_plotPDF;
    QwtPlot* d_plotOffHist;
    QWidget* MyPlotWidgetKin;
    QWidget* MyPlotWidgetHe;
    QWidget* MyPlotWidgetHier;
    QWidget* MyPlotWidgetPredep;
    QwtPlot* MyplotRadialPlot;
    QwtPlot* MyplotAgeCompPlot;
    QwtPlot* MyplotLenCompPlot;
    QwtPlot* d_plotDetrital;
    QwtPlot* d_plotDetritalHypso;

    QToolButton *btnOffsetHot, *btnOffsetCold, *btnPrint, *btnSynthetic, *btnMean, *btnOutput, *btnDetrital,
        *btnDetritalLength, *btn_tClosure, *btnDetritalTSD, *btnNoData;
    bool MeanDone;
    bool DetritalDone;
    bool DetritalDoneLen;
    bool tClosureDone;
    bool ProfileDone;
    bool DetritalHypsoDone;
    int NCurves;
    int NHistograms;
    QString MyFileName;
    const int margin;
    bool PDFCheck;
    bool PvOCheck;
    QAction *getmean, *refreshmean, *plot_tClosure, *PredvElev, *PredvObs, *OutputTt, *PlotDetritalHist,
        *PlotDetritalHistLen, *PlotDetritalTSDH;
    bool PLOTTED_POST;
    bool PLOTTED_LIKE;
    bool MeantcVisible;
    bool tcVisible;

    // Writes the shown plot to fileName1 without a dialog (batch export).
    void AutoexportSVG(QString fileName1);
    // The same, returning what went wrong (empty when the file was written,
    // or when plots of this window's kind are not part of a batch).
    QString exportForBatch(const QString& fileName1);
    // The files of the export of all plots for this window, rendered in
    // memory into *files; why the window cannot give them, or empty.
    QString renderForBatch(const QString& fileName1, std::vector<FileText>* files);

    // The plot that the window shows, by PlotiD and the view flags; null for
    // the monitors (codes 8 to 10) and for a code without a plot.
    QwtPlot* shownPlot() const;
    // The count sheet's plots of codes 11 and 12 (length composition: 13),
    // null in windows of other codes.
    MyplotRadial* radialPlot() const;
    MyAgeCompPlot* ageCompPlot() const;

    // Central age (Ma) of N_crystal grains with its standard error and
    // P(chi2); one grain, or no spontaneous or no induced tracks, give the
    // last grain's own age (its error with a 2.5 % zeta error) and P(chi2) 1.
    float GetCentral_age(double* Ns, double* Ni, int N_crystal, int Nd, float zeta, float rho_d, float* std_err,
                         float* Pchi);

    // The grid of the shown monitor (codes 8 to 10), else null.
    QWidget* shownMonitor() const;
    // The status-bar text for a pointer at canvas position pos; empty where
    // the shown plot has no read-out.
    QString readoutText(const QPoint& pos);
    // Writes the shown plot to fileName, the format taken from its suffix
    // (forceFormat, when given, wins). Returns an empty text on success,
    // otherwise what went wrong. Nothing is written for an unknown format.
    QString writeShownPlot(const QString& fileName, const QString& forceFormat = QString());
    // The drawing plot of a drawing window (code 0), else null.
    ZOVEZ_plotTtDraw* drawingPlot() const;

public slots:
    void GetMeanPred();
    void PlotDetrital();
    void PlotDetritalLength();
    void PlotDetritalTSD();
    void selectedComp(const QRectF&);

private slots:
    void moved(const QPoint&);
    void selected(const QPolygon&);
    void appended(const QPoint&);
    void enableZoomMode(bool);
    void selected(const QRectF&);
    void selectedPlim(QRectF);
    void GetTempProfile();
    void RefreshTt();
    void print();
    void exportSVG();
    void MyScale();
    void mystop();
    void mysave();
    void myquit();
    void myopen();
    void myOffsetCold();
    void myOffsetHot();
    void myGensyn();
    void GetObsvPred();
    void RefreshPred();
    void RefresFromMeanPred();
    void GetAgevAge();
    void GetAgevComp();
    void PlotLikeSample();
    void PlotPostSample();
    void Closure_Age();
    void Output_to_file();
    void SetNoData();
    void showInfo(QString text = QString());

private:
    QwtPlotPicker* d_picker;
    QwtPlotPicker* d_picker1;

    QwtPlot** shownPlotMember();
    QWidget** shownMonitorMember();
    void hostPlot(int Single, int CHAIN);
    void setUpPicker(QwtPlot* plot);
    void buildToolBar(int Single);
    void connectToolBar(int Single);
    QToolButton* newButton(const QString& text, const QString& icon);
    QToolButton* newActionButton(QAction* action);
    QAction* newAction(const QString& text, const QString& icon);
    bool hasReadout() const;
    std::vector<FileText> exportedFiles(const QString& name);
    void applyScales(double values[4][3], const double shownTop[3]);
    bool sampledBandShown() const;
    void writeAxisFile(const double values[4][3]);
    // Drawing window (zovez_p_drawing.cpp).
    void trackDrawingPointer(const QPoint& pos);
    bool drawingOffsetAt(double t, double T, double* offset) const;
    QString drawingReadout(double t, double T) const;
    void endDrawingDrag(const QPolygon& pa);
    void completeDrawnHistory();
    bool writeDrawnHistory(const QString& path, int precision, QString* problem);
    void takeOpenedHistory(const DrawnHistory& history, double* Tmax, double* Tmin);
    void rescaleOpenedHistory(double Tmax, double Tmin);
    // Detrital views (zovez_p_detrital.cpp).
    void hostDetritalView(QwtPlot* plot);
    void dropHostedView(QwtPlot*& plot);
    void leaveProfileForDetrital();
    void backToProfile(QwtPlot*& shown, bool& shownFlag);
};

// Drawing window: the adjustments that the typed axis rows get before they
// are applied. A typed X top value that differs from the top axis as it was
// (shownTop: first bound, second bound, step) replaces the X bottom value;
// then each row's step is widened so that an axis has at most 10 (time) or
// 20 (temperature) major steps.
void adjustDrawingScales(double values[4][3], const double shownTop[3]);

// Sampled-history band of the history plot: curve i of the likelihood (or
// posterior) coloured set, 1 to NTt - 1, is shown when 100 i / (NTt - 1)
// lies within [lowest, highest]; a profile's offset curve goes with it.
class ZOVEZ_plotTt;
void showSampledHistoryBand(ZOVEZ_plotTt* plot, bool likelihood, double lowest, double highest);

// Maps the density image's colours, and its colour bar, onto [lowest, highest].
class QSpectrogramPlot;
void mapDensityColours(QSpectrogramPlot* plot, double lowest, double highest);

// Radial plot read-out: the age and its error at plot point (x, y) for the
// plot's reference value meanage (log(central age + Ca) on a log plot).
void radialAgeAndError(double x, double y, double meanage, int logRadial, double Ca, double* age, double* error);
