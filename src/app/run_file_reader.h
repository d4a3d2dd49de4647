#pragma once
// Reading a run file (".run", layout in run_file.h) back, to continue or
// repeat the run it records. The whole file is read and checked before
// anything of the current run changes: a file that cannot be read, ends
// early or holds a line of the wrong shape is refused with its name and line.
//
// The prior block is the prior file the run read: the prior form, or for a
// forward run the single-path history it evaluated (told apart by the shape
// of the block's second line).
//
// Older run files are read as well: without the prediction line, without the
// "Reference" line, and with a settings line of 21 fields (no
// reject-more-complex flag) or 20 fields (no proposal policy either). Their
// settings are upgraded to the present 22 fields: an upgraded line rejects
// more complex models, and a 20-field line also rejects proposals outside the
// prior.

#include <QString>
#include <QStringList>
#include <QVector>

#include "run_state.h" // MAXFILES

struct ReopenedRun
{
    QStringList paths;           // data files as the run file names them
    QVector<int> dummy;          // per file: its placeholder flag, -1 when the line has none
    bool hasPredictionFlag = false;
    int predictIgnoredAtEnd = 0;
    QStringList settings;        // 22 fields, copied as text
    bool hasReference = false;
    int nzr1R = 0, nzr2R = 0;
    int continuedRestart = 0;    // 1 or 2: the run continued another (older files: never said)
    QString continuedFrom;       // the run file of the run it continued
    QStringList priorLines;      // the prior file as the run used it; empty: none recorded
    QStringList restartLines;    // the restart file and what follows it to the end
};

// Reads the run file at path into *run. False with "<file>, line N: why" (or
// why the file cannot be read) in *problem; *run is then incomplete.
bool readRunFile(const QString &path, ReopenedRun *run, QString *problem);

// The settings fields of a 20-, 21- or 22-field line as 22 fields (see above);
// other counts are returned unchanged.
QStringList upgradedSettings(QStringList fields);

// The MCMC settings file "MCMC_run.txt" for 22 settings fields: burn-in,
// post-burn-in, thinning and the two policies on one line, the eight proposal
// widths joined by "|", then the first eight acceptance rates joined by "|".
QByteArray settingsFileText(const QStringList &settings);

// The run name proposed for a rerun of the run file at path: its name without
// directory and ".run", its trailing number raised to the next one whose run
// file is not beside it yet (run3 -> run4, run99 -> run100, run09 -> run10);
// a name without a number gets "1" (test -> test1).
QString rerunName(const QString &runFilePath);

// The prior written when the run file records none: the general box over the
// whole time span (timeMaxTt Ma) and 0 to 140 C with the prior dialog's rate
// limit, the present day at 10 +- 10 C, offsets (30 +- 30 C with several
// samples, none for one) and the offset mode, as the prior dialog writes it.
QStringList defaultPriorLines(double timeMaxTt, int nfiles);
