#pragma once
// Globals that Corvane's application shell owns and every window reads: the
// directories of a session, the run and plot options kept in the options
// file, the plot style, and the quit flag that stops the waiting loops of the
// other windows. The run flags that the engine also reads (BinaryOutput,
// Gradient, MinHeErrorScale, MaxHeErrorScale, NoPlotData, ForwardRun,
// ForwardCalculation, NTIME_MIN, Reload43, nzr1R, nzr2R, Marrick) are the
// engine's own: include run_state.h / track_mcmc_fix.h for those.
//
// The main window's constructor gives each of these its start value.

#include <QString>

// ---- Directories -------------------------------------------------------------
extern QString MyDir;     // working directory: every working file and run output lives here
extern QString MyPath;    // the same directory, from which the plots build file names
extern QString MyHomeDir; // the user's home directory, holding ".CorvaneOptions.txt"
extern QString TmpPath;   // writable temporary directory for the plots' data exports
extern QString currDir;   // directory in which the file dialogs start

// ---- Closing --------------------------------------------------------------------
extern int QUITALL;       // set when the main window closes: other windows' waiting loops end

// ---- Run and plot options (kept in the options file) ----------------------------
extern int PlotTscale;            // negative: temperature axis increases upwards
extern int Plottimescale;         // negative: time axis increases to the right
extern int PlotPlotscale;         // non-zero: plot scales ignore excluded data
extern int GraphicsFormat;        // non-zero: plots exported as SVG, else PDF
extern int WindowsOpen;           // non-zero: all results windows stay open
extern int PlotSingleTt;          // non-zero: single thermal histories may be plotted
extern float TimeMaxForward;      // time axis maximum (Ma) of the forward-model drawing window
extern float TempMaxForward;      // temperature axis maximum (deg C) of that window
extern int GaussianProposalStore; // remembered proposal policy of the MCMC settings dialogs
extern int RejectComplexStore;    // remembered "Reject more complex models ..." choice
extern float PlotTimeMin, PlotTimeMax, PlotTempMin, PlotTempMax; // fixed axis ranges; max <= 0: none

// ---- Plot and interface font ------------------------------------------------------
extern QString MyFontName; // family, never empty: a sans-serif one until the user picks another
extern int MyFontSize;     // point size
extern int MyFontStyle;    // 0 normal, 1 italic, 2 oblique
extern int MyFontWeight;   // Qt's weight scale, 0 to 99

// ---- Plot and run modes ----------------------------------------------------------------
extern int PassReplotFile;
extern int MYAUTOPLOT;
extern int PlotSwitch;
extern int REVIEWDATAFILE; // 1 once a data file has been reviewed, until the program ends
extern int DO_NOT_PLOT_DUMMY_DATA; // 1: prediction plots leave out the data of ignored samples
extern QString ReviewMyDir;        // directory of the file under review, without a trailing "/"
