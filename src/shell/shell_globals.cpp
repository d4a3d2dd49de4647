#include "shell_globals.h"

QString MyDir;
QString MyPath;
QString MyHomeDir;
QString TmpPath;
QString currDir;

int QUITALL = 0;

int PlotTscale = 1;
int Plottimescale = 1;
int PlotPlotscale = 0;
int GraphicsFormat = 0;
int WindowsOpen = 0;
int PlotSingleTt = 0;
float TimeMaxForward = 150.0f;
float TempMaxForward = 150.0f;
int GaussianProposalStore = 0;
int RejectComplexStore = 1;
float PlotTimeMin = 0.0f, PlotTimeMax = 0.0f, PlotTempMin = 0.0f, PlotTempMax = 0.0f;

// The main window replaces it by the sans-serif family this machine has.
QString MyFontName = QStringLiteral("DejaVu Sans");
int MyFontSize = 10;
int MyFontStyle = 0;
int MyFontWeight = 75;

int PassReplotFile = 0;
int MYAUTOPLOT = 0;
int PlotSwitch = 0;
int REVIEWDATAFILE = 0;
int DO_NOT_PLOT_DUMMY_DATA = 0;
QString ReviewMyDir;
