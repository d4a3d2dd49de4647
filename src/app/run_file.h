#pragma once
// The run file (".run") that records what is needed to repeat or continue a
// run, and the header the run control writes at the top of the run summary
// before the sampler appends to it.
//
// Run file, N data files:
//   1        N
//   2..N+1   path, a tab, dummy-sample flag
//   N+2      prediction flag for samples left out of the inversion
//   N+3      22 fields: burn-in, post-burn-in, thinning (as passed to the
//            sampler), proposal policy, reject-complex flag, eight widths
//            (3 decimals), nine acceptance rates (5 decimals)
//   N+4      "Reference", nzr1, nzr2
//   N+5      only for a continued run: "Continued", the restart mode (1 the
//            last model, 2 the maximum-likelihood model) and the run file
//            of the run it continued (the rest of the line, blanks and all)
//   then     the prior file's lines, the restart file's lines, the run-time
//            line "Time for run <t> seconds" and an empty line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "run_settings.h"

struct RunFileContent
{
    QStringList paths;
    QVector<int> dummy;           // per data file: 1 a placeholder sample used only for predictions
    int predictIgnoredAtEnd = 0;
    RunSettings settings;         // thinning as passed to the sampler
    float acc[9] = {};            // acceptance rates in the sampler's move order
    int nzr1 = 0, nzr2 = 0;       // reference samples of a profile
    int continuedRestart = 0;     // 1 or 2 for a continued run, else 0
    QString continuedFrom;        // the run file of the run it continued
    QStringList priorLines;
    QStringList restartLines;
    QString runTimeText;          // "Time for run <t> seconds\n"
};

QByteArray runFileText(const RunFileContent &content);

// The settings line (line N+3) alone.
QString runSettingsLine(const RunSettings &settings, const float acc[9]);

// The lines of a text file without their line ends; none when it cannot be read.
QStringList fileLines(const QString &path);

// One data file of the summary header.
struct SummarySample
{
    QString path;
    float depth = 0;
    int dummy = 0;
    float kinValueErr = 0;
    int nHe = 0, predep = 0, nVR = 0, sampleFT = 0, sampleVR = 0;
};

// Run name, N, one "path : elevation : dummy" line per file, then one line of
// six numbers per file; floats with six significant digits.
QByteArray summaryHeaderText(const QString &runName, const QVector<SummarySample> &samples);

// "Time for run <t> seconds\n", t with six significant digits.
QString runTimeText(double seconds);
