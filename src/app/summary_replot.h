#pragma once
// Reading a finished run's saved summary ("<run>.txt" in its output
// directory) back for plotting: the header the run control wrote, the
// sampler's prior echo, the chain's length and the samples' profile marks.
// The summary is read and checked whole before anything changes; a summary
// that cannot be read, holds more samples than a run can have or ends before
// a part every summary has is refused with its name and line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct ReplotSample
{
    QString path;
    float depth = -1000000;
    int dummy = 0;
    float kinValueErr = 0;
    int nHe = 0, predep = 0, nVR = 0, sampleFT = 0, sampleVR = 0;
    bool ageProfile = false; // the forward model wrote an intra-grain age profile
};

struct ReplotSummary
{
    QString runName;
    QVector<ReplotSample> samples;
    int hierarchy = 0;          // 1 error scales, 2 eU, 3 Eb sampled; 0 none
    QStringList priorLines;     // "MTdata.txt" rebuilt from the prior echo, as a prior file when it echoes one
    bool hasReference = false;
    int nzr1 = 0, nzr2 = 0;     // reference samples as the sampler names them
    float elevationDiff = 0;
    bool hasDoHyp = false;
    int doHyp = 0, nHypsometry = 0;
    bool hasGradient = false;
    int gradient = 0;
    int chainLines = 0;         // lines of the chain section; 1 for a forward model
};

// The summary path for a file the user chose: the summary itself, one of its
// companions ("<run>_pred.txt", "<run>_tto_fix.txt", ...) or the run file
// "<run>.run" all give "<run>.txt".
QString summaryPathFor(const QString &chosen);

// Reads the summary at path. False with "<file>, line N: why" (or why it
// cannot be read) in *problem.
bool readReplotSummary(const QString &path, ReplotSummary *summary, QString *problem);

// Step-heating companions (4He/3He, 40Ar/39Ar): the number of steps of each
// sample's block (binary files: 1 for each sample that has a block), for
// samples 0 .. count - 1. *binary tells the layout found (runOutputWrittenBinary). False with the
// problem when the file cannot be read.
enum class StepHeatingKind { He43, Ar };
bool scanStepHeatingFile(const QString &path, StepHeatingKind kind, int count, bool littleEndian,
                         QVector<int> *steps, bool *binary, QString *problem);

// The luminescence summary: the number of measurements of each sample that
// has a block, for samples 0 .. count - 1.
bool scanLuminescenceSummary(const QString &path, int count, QVector<int> *measurements, QString *problem);
