#pragma once
// The plot and run options dialog: axis directions of the thermal-history
// plots, plot scales from the inverted data only, binary run outputs, SVG
// export, temperature gradient for profiles, the plot font, all graphics
// windows kept open, single thermal histories, the fixed axis ranges of
// "Generate all plots" and the range of the He/VR error rescaling factor.
//
// OK (setParams) fills the eight option members from the check boxes and
// writes the plot ranges and error-scale bounds into their globals; the
// font is taken over as soon as the user confirms one (setFont). Cancel,
// Escape and the frame's close button all set CANCELLED.

#include "answered_dialog.h"
// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_plotoptionsdialog.h")
#include "ui_plotoptionsdialog.h"
#endif

class PlotOptionsDialog : public AnsweredDialog, public Ui::PlotOptionsDialog
{
    Q_OBJECT

public:
    PlotOptionsDialog(QWidget *parent, int PlotTscale, int PlotPlotscale, int BinaryOutput, int GraphicsFormat,
                      int Plottimescale, int PlotWindowsOpen, int PlotSingleTt, int Gradient);

    int TempScale = 1;  // -1 ascending temperature scale, 1 descending
    int PlotScale = 0;  // 1 plot scales from the inverted data only
    int Binary = 0;     // 1 binary run outputs
    int Graphics = 0;   // 1 SVG export, 0 PDF
    int Timescale = 1;  // -1 increasing time scale, 1 decreasing
    int WindowsOpen = 0;
    int PlotSingle = 0;
    int MyGradient = 0; // 1 temperature gradient for profiles
    float MinErrorScale = 0;
    float MaxErrorScale = 0;

    // "Current font is : <family> <size>pt <style><weight>".
    static QString fontText(const QString &family, int size, int style, int weight);

public slots:
    void setParams() override;
    void setFont();
    void accept() override;

private:
    QString rangeProblem() const;
    void showChoices();
    void showRanges();
    void colourLabels();
};
