#pragma once

// The sampling monitors of the results window: for one sample of a finished
// run, how the sampler moved its resampled data and parameters along the
// chain, as traces against the iteration number and histograms of the kept
// values. Each reads its run output file once, in its constructor, from the
// working directory MyPath, text or binary as it was written
// (runOutputWrittenBinary), whatever the output option is now.
//
// Constructor arguments: the results window, the name appended to the trace
// plots' titles, the chain argument (not used), the sample (from 0, in the
// run's order) and the two counts the window keeps: trace plots and
// histogram plots built (both 0 when nothing could be read).
//
// A missing file leaves the monitor empty without a word; a run that kept no
// samples, or a file that departs from its layout, gives the titled plots
// with what could be read and one message naming the file and line.

#include "monitor_frame.h"

// Plot code 9: the resampled single-grain ages and vitrinite values
// ("Corvane_predictions.txt").
class MyWidgetHe : public monitor::MonitorGrid
{
public:
    MyWidgetHe(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves, int* NHistograms);
};

// Plot code 8: the kinetic parameter, the initial track length, and the
// predicted fission-track age and mean track length (or the first two He
// ages of a sample without fission-track data) ("Corvane_predictions.txt",
// "Corvane_LLo.txt").
class MyWidgetKin : public monitor::MonitorGrid
{
public:
    MyWidgetKin(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves, int* NHistograms);
};

// Plot code 10: stratigraphic age and temperature, predepositional time and
// temperature ("Corvane_predep.txt"). Its four plots are fixed; the counts
// are 2 trace plots and 2 scatter plots when built.
class MyWidgetPredep : public monitor::MonitorGrid
{
public:
    MyWidgetPredep(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves, int* NHistograms);
};

// Passed plot code -9: the He error scales (or eU / Eb variations) and the
// 4He/3He and vitrinite error scales of a hierarchical run
// ("Corvane_Hierachical.txt").
class MyWidgetHier : public monitor::MonitorGrid
{
public:
    MyWidgetHier(QWidget* parent, QString filename, int CHAIN, int Single, int* NCurves, int* NHistograms);
};
