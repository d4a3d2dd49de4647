#pragma once

// What the prediction profile draws, taken from one model's blocks of the run
// summary: the fission-track ages and lengths of every sample (one entry per
// composition group, the groups of a sample drawn 5 m apart), their
// per-sample means, the values sampled along the chain, the single-grain
// ages (spread upwards from their sample's elevation, oldest observed age at
// the top), the vitrinite values, and the data ranges.

#include "zovez_plotpred_summary.h"

#include <QVector>

namespace predplot {

struct FtEntry
{
    double elevation = 0, observed = 0, predicted = 0, error = 0;
    double oldest = 0, oldestMean = 0, oldestSpread = 0;
    double kineticObserved = 0, kineticError = 0, kineticPredicted = 0;
    int ignored = 0;
};

struct LengthEntry
{
    double elevation = 0, observed = 0, predicted = 0, error = 0;
    int ignored = 0;
};

// A value sampled along the chain (its mean and spread) at an elevation.
struct SampledValue
{
    double elevation = 0, mean = 0, spread = 0;
    int mineral = 0; // single-grain values only
};

// A sample's mean over its composition groups.
struct MeanEntry
{
    double elevation = 0;
    double observed = 0, observedSpread = 0, predicted = 0, predictedSpread = 0;
    double oldest = 0, oldestSpread = 0;
    int ignored = 0;
};

struct GrainEntry
{
    double observed = 0, predicted = 0, error = 0;
    double elevation = 0;       // drawn elevation, spread within the sample
    double sampleElevation = 0; // the sample's own elevation
    double closure = 0;
    int sample = 0;             // position of the sample in the run, from 0
    int mineral = 0;
    int ignored = 0;
};

struct VitriniteEntry
{
    double predicted = 0, observed = 0, error = 0, mean = 0, spread = 0, scale = 1;
    double elevation = 0;
    int ignored = 0;
};

struct ProfileData
{
    bool composition = false; // some sample has composition groups (MComp)
    QVector<FtEntry> ages;
    QVector<LengthEntry> lengths;
    bool projected = false;   // the last length read was c-axis projected
    QVector<MeanEntry> ageMeans, lengthMeans;
    QVector<SampledValue> sampledAges, sampledKinetics;
    int positiveSampledKinetics = 0;
    QVector<SampledValue> sampledLengths; // one per length entry that has one, at its elevation
    QVector<GrainEntry> grains;           // in reading order, each sample's oldest first
    QVector<SampledValue> sampledGrainObserved, sampledGrainPredicted;
    QVector<VitriniteEntry> vitrinite;
    QVector<double> sampleElevations;     // per sample read, in order
    double xmin = 1e10, xmax = -1e10;      // elevations
    double y1min = 1e10, y1max = -1e10;    // ages
    double y2min = 1e10, y2max = -1e10;    // lengths and kinetic values
    double vrMin = 100, vrMax = -1;
    double closureMax = -1e10;
};

struct ProfileOptions
{
    int samples = 1;            // samples of the run (data files)
    bool detrital = false;      // the run's last sample is detrital and is not read
    bool noPlotData = false;    // observed data left out of the plots
    const int* dummy = nullptr; // per sample: a placeholder whose data are not plotted
};

ProfileData profileData(const predsum::ModelBlocks& blocks, const ProfileOptions& options);

// The running statistics of a group of values: the mean and the sum of
// squared deviations, updated one value at a time, and the spread, the
// sample standard deviation sqrt(sum / (n - 1)), once the group is closed.
struct RunningMean
{
    int count = 0;
    double mean = 0, squares = 0;
    void add(double x);
    double spread() const;
};

} // namespace predplot
