#pragma once
// The data set of a run as the run control, the run file and the plot
// launchers see it: the data files in run order, the working directory, the
// run name and what each sample holds. The run control takes the file list
// from "TRACKMCMCFILES.txt" and the sample values from the run state once the
// set-up has read the files.

#include <QString>
#include <QStringList>
#include <QVector>
#include "run_file_list_io.h"

struct RunSample
{
    QString path;           // data file, as listed in the run's file list
    float kinValueErr = 0;  // kinetic-parameter uncertainty; above 0: the parameter is sampled
    int nHe = 0;            // (U-Th-Sm)/He analyses
    int predep = 0;         // 0 none, 1 stratigraphic age, 2 present-day temperature, 3 both
    int nVR = 0;            // vitrinite observations
    int sampleFT = 0;       // 1: the kinetic parameter is resampled
    float mtl = 0;          // mean track length (um)
    float centralAge = 0;   // fission-track central age (Ma)
};

struct RunDataSet
{
    QString workingDir;
    QVector<RunSample> samples;
    // The run name, when a run-name dialog holds one; otherwise runs are
    // named "Corvane".
    bool hasRunNameDialog = false;
    QString runName;
    double timeMaxTt = 0;

    int count() const { return samples.size(); }
    // The data file name of sample i: its path after the last "/".
    QString fileName(int i) const;
};


// The per-sample values of data sets 0 .. count - 1 from the run state that
// the set-up filled.
void takeSampleValuesFromRunState(RunDataSet *data);
