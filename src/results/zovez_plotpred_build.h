#pragma once

// What the prediction profile's constructor carries from one drawing step
// to the next (shared by its source files only).

#include "zovez_plotpred.h"
#include "zovez_plotpred_export.h"
#include "zovez_plotpred_profile_data.h"

#include <qwt_plot_curve.h>

struct ZOVEZ_plotPred::Build
{
    bool doReplot = true;
    int single = -1;
    int samplesInRun = 1;
    QString runName, titlePrefix;
    predsum::ModelBlocks blocks;
    predplot::ProfileData data;
    double likelihood = 0;
    bool meanAgesPrepared = false;
    double v0 = 0, v1 = 1; // the vertical range
    bool depths = false;   // every vertical value is below 0
    PredictionExport exportFile;

    void writeExportHeader();
    bool oneSample() const;
    // Gives the first bar of a sampled kind the kind's title and a legend entry.
    static void titleFirstBar(QwtPlotCurve* curve, const QString& title, QwtPlotCurve::LegendAttribute shown);
};
