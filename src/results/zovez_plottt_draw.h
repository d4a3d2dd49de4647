#pragma once

// The history drawing window: the plot on which the user draws one thermal
// history of the uppermost (reference) sample by hand and, for a profile,
// the temperature offset of the lowest sample at each point. A click adds a
// point, a drag moves one, a click near a point selects it and a double
// click deletes the selected point; in offset-edit mode the clicks set the
// lowest sample's offsets instead. The results window owns the picker on the
// canvas and the tool-bar actions, reads and sets the public state directly
// and hands whole histories over through copyTt. A history drawn earlier
// ("MTdata1.txt" in the working directory) is taken up at construction.

#include <QPoint>
#include <QString>
#include <qwt_plot.h>

class QwtPlotCurve;

class ZOVEZ_plotTtDraw : public QwtPlot
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 5000;  // indices 0..4999 of every point array
    static constexpr int kMaxPoints = kCapacity - 2; // the Run action may append one present-day point
    static constexpr int kMaxSamples = 50;
    // Margin factors of the temperature axis where a whole history is laid
    // out anew: ymin and ymax are scaled by them.
    static constexpr double kYminFactor = 1.05;
    static constexpr double kYmaxFactor = 0.95;

    ZOVEZ_plotTtDraw(QWidget* parent, QString filename, int Single, int Sample);

    // Takes over the history the caller put into time, temperature and
    // offset (indices 1..npoints, npoints and OffsetDone set): sorts, draws
    // and rescales it and writes the axis files.
    void copyTt();
    // Picks the point whose offset the next offset edit changes: the point
    // nearest in time to the latest picker position, within 2 Ma.
    void mouseMoveDraw();

    bool firstpoint;
    double time[kCapacity], temperature[kCapacity], offset[kCapacity];
    double ConstantOffset;
    double timep[kCapacity], temperaturep[kCapacity];
    double temperatureo[kCapacity];
    double temperaturei[kCapacity];
    float zmax;
    int npoints;
    int MySingle;
    int mypointj;
    int jx;
    bool scribbling;
    QPoint lastPoint;
    QPoint Cpoint;
    bool previous;
    bool dblclick;
    bool nomove;
    bool Offset;
    bool ConstOffset;
    bool OffsetDone;
    double Tmax;
    double xmin, xmax;
    double ymin, ymax;
    double ax, ay;
    double tolx, toly;
    int idelete;
    int isave;
    int StratigraphicAge;
    QPoint m_lastPoint;
    QwtPlotCurve* d_crv2;
    QwtPlotCurve* d_crv1;
    QwtPlotCurve* s_box[kMaxSamples];
    QwtPlotCurve* d_crv[kMaxSamples];

    // The hot end of the temperature axis (ymin when temperatures grow
    // downwards, else ymax) and the cold end.
    double& hotEnd();
    double& coldEnd();
    // Replaces "Axis.txt" with the scales as laid out now and keeps a copy
    // in "Axis1.txt"; false when the axis file cannot be written.
    bool writeAxisFiles();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readEarlierHistory();
    void fitTimeAxisToConstraints();
    void styleAxes();
    void makeCurves();
    void addConstraintBoxes();
    QPointF dataAt(const QPoint& canvasPos) const;
    void copyIndexOneToZero();
    void sortPoints();
    void refreshCurves();
    void refreshLowerCurves();
    void setTimeAxes();
    void releaseOffsetEdit();
    void setConstantOffset();
    void setPointOffset();
    void releaseEdit(QMouseEvent* e);
    void movePoint(int j);
    void addPoint();
    void placeNewPointOffset();
    void raiseHotEnd(double temperature);
};
