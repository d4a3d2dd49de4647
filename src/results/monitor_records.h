#pragma once

// Reading the sampler's record files for the sampling monitors: the
// predictions, initial-length, pre-depositional and hierarchical files of a
// run (docs/sampler-output-files.md), text or binary as its caller
// tells (runOutputWrittenBinary). Each reader keeps only the chosen sample's values.
//
// The record counts the files announce are not trusted: a run keeps one
// record more when its burn-in is not a multiple of the thinning, and fewer
// when it was cancelled, so the records are read to the end of their section.
// A file that departs from the layout is read as far as it fits; what went
// wrong is told as "<file>, line <n>: <what>" (text) or "<file>, record <n>:
// <what>" (binary), and the records before the fault are kept.

#include <QString>
#include <QVector>

namespace monitor {

struct ReadOutcome
{
    bool missing = false; // no such file: nothing to show, nothing to say
    QString problem;      // empty when the file was read as laid out
};

// ---- "Corvane_predictions.txt" -------------------------------------------------------------

struct PredictionSetHead
{
    double ftAge = 0, mtl = 0;              // negative for a sample without fission-track data
    double kinetic = 0, kineticError = 0;
    int heCount = 0;                        // He analyses of the sample
    int listed = 0;                         // those with record columns (none for a detrital sample)
    QVector<float> heAge, heError;          // observed age and error of the listed analyses
    float vr = 0, vrError = 0;              // observed vitrinite value and error (runs with vitrinite)
};

// Offsets within a sample's block of a prediction record.
enum PredictionColumn {
    kBlockKinetic = 1,       // kinetic value of the chain
    kBlockPredAge = 3,       // predicted fission-track age
    kBlockPredMtl = 4,       // predicted mean track length
    kBlockPredKinetic = 5,   // predicted (accepted) kinetic value
    kBlockFirstHe = 7,       // first He analysis: observed age, error, predicted age, age in use
};

struct PredictionFile : ReadOutcome
{
    int noVitrinite = 1;
    QVector<PredictionSetHead> sets;
    // Per record: the iteration and the chosen sample's block of columns
    // (7, then 4 per listed He analysis, then 4 with vitrinite data).
    QVector<double> iteration;
    QVector<QVector<double>> block;
};

// The chosen sample is `single` (from 0). Detrital samples are told by the
// text head's field count and, in binary, by `detrital` (per sample, may be
// null), checked against the column count.
PredictionFile readPredictions(const QString& path, bool binary, bool littleEndian, int single,
                               const int* detrital);

// ---- "Corvane_LLo.txt" --------------------------------------------------------------------------

struct InitialLengthFile : ReadOutcome
{
    QVector<double> ratio; // the first sample's initial-length value, one per record
};

InitialLengthFile readInitialLengths(const QString& path, bool binary, bool littleEndian);

// ---- "Corvane_predep.txt" -----------------------------------------------------------------------

// The chosen sample's sampled quantities, in the file's order.
enum PredepQuantity { kStratAge, kStratTemp, kPredepTime, kPredepTemp, kPredepQuantities };

struct PredepFile : ReadOutcome
{
    bool noConstraint = false; // the file is empty: the run had no stratigraphic-age constraint
    int sets = 0;
    QVector<double> iteration;
    // Per quantity: the chain's value and its companion (the previous state
    // after an acceptance, the rejected proposal after a rejection).
    QVector<double> value[kPredepQuantities];
    QVector<double> companion[kPredepQuantities];
    bool haveAverage = false, haveBest = false;
    double average[kPredepQuantities] = {};
    double best[kPredepQuantities] = {}; // maximum-likelihood model
};

PredepFile readPredep(const QString& path, bool binary, bool littleEndian, int single);

// ---- "Corvane_Hierachical.txt" --------------------------------------------------------------------

// One sample's end-of-run block of the hierarchical file: the posterior
// means and spreads of what the chain varied of it.
struct HierarchicalSummary
{
    int hierarchical = 0; // the run's hierarchical switch, as the block gives it
    // Per listed analysis, the end-of-run code of what the chain varied of it:
    // -1 left out, 0 nothing, 1 its age, 2 its error scale, 3 its eU, 4 its Eb
    // (files of earlier runs wrote 1 for an analysis whose age was marked,
    // whatever the run varied of it).
    QVector<int> heVaried;
    QVector<double> heMean, heSd; // of the value the records give: error scale, eU or Eb
    int he43Sampled = 0;
    double he43Mean = 0, he43Sd = 0;
    int vrSampled = 0;
    double vrValueMean = 0, vrValueSd = 0; // the vitrinite value in use
    double vrMean = 0, vrSd = 0;           // the vitrinite error scale
};

// The chosen sample's series and end-of-run block (the summary fields), and
// every sample's block.
struct HierarchicalFile : ReadOutcome, HierarchicalSummary
{
    int sets = 0;
    int listed = 0;         // the chosen sample's He analyses with entries
    bool vrInRecords = true; // text: the head carries a vitrinite group with its flag set
    QVector<double> iteration;
    QVector<QVector<double>> he; // per listed analysis, per record: error scale or eU / Eb value
    QVector<double> he43, vr;    // 4He/3He and vitrinite error scales, per record
    bool haveSummary = false;    // the end-of-run block of the chosen sample was found
    // Every sample's end-of-run block, in sample order, as far as they were read.
    QVector<HierarchicalSummary> summaries;
};

HierarchicalFile readHierarchical(const QString& path, bool binary, bool littleEndian, int single,
                                  const int* detrital);

// Only the end-of-run blocks of every sample (summaries), the records passed over.
HierarchicalFile readHierarchicalSummaries(const QString& path, bool binary, bool littleEndian, const int* detrital);

// ---- What the He age monitor shows as resampled ------------------------------------------------------

// Per sample of the predictions file, whether the age in use of one of its
// listed He analyses, or its vitrinite value in use, changes along the chain.
struct ResampledInUse : ReadOutcome
{
    QVector<bool> ages, vitrinite;
};

ResampledInUse readResampledInUse(const QString& path, bool binary, bool littleEndian, const int* detrital);

} // namespace monitor
