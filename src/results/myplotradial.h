#pragma once
// The radial plot of a fission-track count sample (Galbraith's radial plot):
// every grain at x = 1/error, y = (age - reference age)/error, so that a
// grain's age is the slope of the line from the origin through its point;
// the age scale is an arc of an ellipse around the points. Each grain group
// of the count sheet has its colour, a dashed line at its central age and a
// band of +-2 around it. Built whole from the count sheet's hand-off file
// "Radial.txt" in its constructor.

#include <QStringList>
#include <qwt_plot.h>
#include <qwt_text.h>

class QwtPlotCurve;
class QwtPlotMarker;

extern int log_radial; // 1: the last radial plot shows ln(age + Ca)
extern const float Ca; // offset added to ages before the logarithm

class MyplotRadial : public QwtPlot
{
    Q_OBJECT

public:
    MyplotRadial(QWidget *parent, QString filename);
    ~MyplotRadial() override;

    double meanage = 0.0;    // reference age in plot units
    double meanagelog = 0.0; // reference age as read (Ma)
    int Ncomponents = 0;
    double zeta = 0.0, rhod = 0.0, Nd = 0.0;
    double compL[20] = {}, compU[20] = {};
    double chi[20] = {};
    double cenAge[20] = {};    // plot units
    double cenAgelog[20] = {}; // as read (Ma)
    int NArraySize[20] = {};
    double age[500] = {};      // age as read, then the grain's ordinate y
    double agelog[500] = {};
    double error[500] = {};    // error as read, then the grain's abscissa x
    double errorlog[500] = {};
    double comp[500] = {};
    double Ap[500] = {}, Ep[500] = {};
    double Ns[500] = {}, Ni[500] = {};
    double xbars[40] = {}, ybars[40] = {};
    double xbarsU[40] = {}, ybarsU[40] = {}, xbarsL[40] = {}, ybarsL[40] = {};
    QwtPlotMarker *d_mrk1 = nullptr, *d_mrk2 = nullptr;
    QwtPlotMarker *d_mrkr[7] = {};
    QwtPlotMarker *d_mrkrage[20] = {};
    QwtPlotCurve *d_crvr[7] = {};
    QwtPlotCurve *d_dot[20] = {};
    QwtPlotCurve *d_crvage[80] = {};
    QwtPlotCurve *d_radialscale1 = nullptr, *d_radialscale2 = nullptr;
    QStringList MyColours;
    QwtText text1;

    // Number of grains read; the scale factor of the ellipse and its half
    // axes, and the largest |y| (kept for the read-out and the tests).
    int NGrains = 0;
    double scaleFactor = 1.2, Xradius = 0.0, Yradius = 0.0, Zmax = 0.0;

private:
    void readHandOff(class QFile *file);
    void transform();
    void drawScale(double tOld, double tYoung, double xMax);
    void drawGroups();
    void keepScaleAndGroupLabelsApart();
    void drawArcTicks(int firstMarker, const double *x, const double *y, int count, bool upper, double xMax);
};
