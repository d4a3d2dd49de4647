#pragma once
// What the two He sampling monitors of a run show of each sample as varied
// by the chain, read from the run's record files as the monitors read them:
// the He age monitor (plot code 9) the ages and vitrinite values in use that
// the chain resampled, the hierarchical monitor (plot code -9) the error
// scales, eU and Eb it varied. The Plotting menu offers a monitor of a sample
// only where it shows something of this, and names it by what it shows.

#include <QString>
#include <QStringList>
#include <QVector>

#include "monitor_records.h"

namespace monitor {

// What the chain varied of one He analysis.
enum class HeQuantity { Nothing, Age, ErrorScale, EU, Eb };

// Files of earlier runs coded every analysis marked for resampling 1, whatever
// the run varied of it; their run-wide switches tell what that was.
struct RunSwitches
{
    bool eU = false, eb = false;
};

// The file gives each analysis its own code: some analysis is coded 3 or 4,
// which the files of earlier runs never wrote.
bool codesPerAnalysis(const QVector<HierarchicalSummary>& summaries);

// What the chain varied of an analysis coded `code` in `sample`'s block.
HeQuantity heQuantity(int code, const HierarchicalSummary& sample, bool perAnalysisCodes, RunSwitches switches);

// What the hierarchical monitor shows of a sample: per listed analysis the
// quantity it draws (Nothing for one it leaves out), and whether it draws the
// 4He/3He and the vitrinite error scales.
struct HierarchicalShown
{
    QVector<HeQuantity> analyses;
    bool he43 = false, vitrinite = false;
};

HierarchicalShown hierarchicalShown(const HierarchicalSummary& sample, bool perAnalysisCodes, RunSwitches switches);

// What one sample's He monitors show as varied.
struct HeMonitorContents
{
    // The He age monitor: resampled ages, resampled vitrinite values.
    bool ages = false, vitriniteValues = false;
    // The hierarchical monitor.
    bool errorScales = false, eU = false, eb = false, he43Scale = false, vitriniteScale = false;

    bool ageMonitor() const { return ages || vitriniteValues; }
    bool hierarchicalMonitor() const { return anyErrorScale() || eU || eb; }
    // An error scale of a He analysis, of the 4He/3He data or of vitrinite.
    bool anyErrorScale() const { return errorScales || he43Scale || vitriniteScale; }
    // The monitors' trace titles of what they show: "He Age Sampling",
    // "VR Error scale"; "He Error scale", "eU % variation", "Eb (kJ/mol)",
    // "He43 Error scale", "VR Error scale".
    QStringList ageMonitorParts() const;
    QStringList hierarchicalMonitorParts() const;
};

// The contents of samples 0 .. samples - 1 of the run whose record files are
// in `directory`: from the end-of-run blocks of "Corvane_Hierachical.txt",
// which every run writes, or, without that file (a saved run that varied no
// error scale, eU or Eb keeps none), from the records of
// "Corvane_predictions.txt". What the files do not tell stays false; a file
// that cannot be read whole is named in *problem. Each file is read as the
// kind (text or binary) it was written.
QVector<HeMonitorContents> heMonitorContents(const QString& directory, bool littleEndian, const int* detrital,
                                             int samples, RunSwitches switches, QString* problem);

} // namespace monitor
