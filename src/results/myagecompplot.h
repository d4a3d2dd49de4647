#pragma once
// The age-composition plot of a fission-track count sample: single-grain
// ages against composition (or against age) with two-sigma bars, the grain
// groups as coloured points between dash-dot boundary lines, and one legend
// entry per group with its central age and P(chi2). Built whole from the
// count sheet's hand-off file "Radial.txt"; afterwards the count sheet and
// the results window regroup it and switch its view through its members.
// MyLenCompPlot is the same plot opened from the length sheet.

#include <QFont>
#include <QStringList>
#include <qwt_plot.h>
#include <qwt_text.h>

class QwtPlotCurve;
class QwtPlotMarker;

class MyAgeCompPlot : public QwtPlot
{
    Q_OBJECT

public:
    MyAgeCompPlot(QWidget *parent, QString filename);
    ~MyAgeCompPlot() override;

    int Ncomponents = 1;
    double AgeMax = -1e10, AgeMin = 1e10;
    double xmin = 1e10, xmax = -1e10;
    double ymin = 1e10, ymax = -1e10;
    double oldage = -1e10, youngage = 1e10;
    double myscale = 1.0;
    double compmax = -1e10, compmin = 1e10;
    double zeta = 0.0, rhod = 0.0, Nd = 0.0;
    double compL[20] = {}, compU[20] = {};
    double chi[20] = {}, cenAge[20] = {};
    bool AgeOnly = false;
    int ArraySize = 0;
    int NArraySize[20] = {};
    int Group[500] = {};
    int imax[20] = {}, imin[20] = {};
    int classify[500] = {};
    double age[500] = {}, error[500] = {}, comp[500] = {};
    double Ap[500] = {}, Ep[500] = {};
    double Ns[500] = {}, Ni[500] = {};
    double Nsp[500] = {}, Nip[500] = {};
    double compmean = 0.0;
    QwtPlotCurve *d_crv[500] = {}, *d_crvR[500] = {};
    QwtPlotCurve *d_crv1 = nullptr, *d_crv1R = nullptr;
    QwtPlotCurve *d_crvGroup[40] = {};
    QwtPlotCurve *d_dot[20] = {}, *d_dotR[20] = {};
    QStringList MyColours;
    QwtPlotMarker *d_mrk3[20] = {}, *d_mrk3R[20] = {};
    QwtText text1;

    // Puts n grains (x[i], y[i]) into group g's point curve of the
    // composition view (and x = y = y[i] into that of the age view), titled
    // by the group's central age and P(chi2) in `font`; a group without
    // grains gets empty curves without a legend entry.
    void setGroupPoints(int g, const double *x, const double *y, int n, const QFont &font);
    // Legend title of group g: "12.3 Ma Pchi : 0.457".
    QString groupTitle(int g) const;
    // True while the age view (age against age) is attached.
    bool showsAgeView() const;

private:
    void readHandOff(class QFile *file, bool &iequal, int &icomp);
    void buildGroups();
};

// The length sheet's view of the same hand-off file: the age-composition
// plot without view switching or group selection.
class MyLenCompPlot : public MyAgeCompPlot
{
    Q_OBJECT

public:
    MyLenCompPlot(QWidget *parent, QString filename);
};
