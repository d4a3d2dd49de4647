#pragma once
// Saving a run's outputs: the sampler writes them under fixed names into the
// working directory, where the next run overwrites them; the save copies them
// into the output directory under the run's name ("base" + suffix), and moves
// the synthetic data set there.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "save_journal.h"

// Which optional outputs the run made (from the run state after the run).
struct RunOutputKinds
{
    bool stratAge = false;     // stratigraphic-age constraint sampled
    bool initialLength = false; // initial track lengths sampled
    bool hierarchical = false; // error scales, eU or Eb sampled
    bool he43 = false, ar = false, osl = false;
};

RunOutputKinds runOutputKindsFromRunState(bool hierarchicalRun);

struct OutputCopy
{
    QString source; // name in the working directory
    QString suffix; // appended to the base
    bool move = false;
};

// The copies a save makes, in order, given what the working directory holds.
// The summary's companions are copied only with the summary.
QVector<OutputCopy> outputCopies(const QString &workingDir, const RunOutputKinds &kinds);

// The working names of every output a save can copy: what one run leaves in
// the working directory as its own, and no other run's.
QStringList savedOutputSources();

struct SaveResult
{
    QStringList copied;        // targets written
    QStringList failedSources; // sources whose copy failed (kept in the working directory)
    QStringList problems;      // what went wrong, one text per failed copy
    bool summarySaved = false; // the summary's copy was written
};

// The files of a saved set that a new save under its name takes the place
// of: a run's save the whole set (its run outputs and the plots made of it),
// "Generate all plots" only the plots. ResultsForPlots is a run's save that
// "Generate all plots" makes of results not saved under their name, so that
// their plots stand beside their own run file: the whole set too.
enum class SetFiles { OutputsAndPlots, Plots, ResultsForPlots };

// The earlier files under base that `copies` leave in place: every output
// name a save can make but those copied and those of the `skipped` sources
// (kept out of the save), and every plot "Generate all plots" made of the
// set but those copied, with the free names they would be kept under.
QVector<KeptAside> outputsLeftBeside(const QString &base, const QVector<OutputCopy> &copies,
                                     const QStringList &skipped, SetFiles files = SetFiles::OutputsAndPlots);

// The plots of the set under base, as "Generate all plots" names them (see
// isExportedPlotName), the data files its run file names taken for the
// per-sample ones: file names in base's folder.
QStringList exportedPlotsOf(const QString &base);

// What an evaluation of a drawn history adds to the run name, so that its
// outputs never replace an inversion's.
inline QString forwardRunSuffix() { return QStringLiteral("_forward"); }

// The longest file name, in bytes as the file system stores it, that saving
// the outputs of a run named runName (an inversion's or an evaluation's) or
// exporting its summary plots writes, the names kept beside each target while
// it is replaced included.
int longestSavedFileNameBytes(const QString &runName);

// The suffixes "Generate all plots" appends to the run name for the plots of
// the whole run (the per-sample plots carry the data file's name as well).
QStringList exportedSummaryPlotSuffixes();

// Whether fileName (no folder) is a plot "Generate all plots" writes for the
// run runName: a plot of the whole run, or a per-sample plot of one of
// dataFileNames (when they are not known, of any data file named with an
// extension), never one of the "_earlier" names an earlier set's plot is
// kept under. PDF, SVG and the monitors' JPEG pictures. The data files
// known keep another run's plots out whose name only begins with runName
// and "_" (run "r_x"'s "r_x_S.txt_ModePred.pdf" is none of run r's).
bool isExportedPlotName(const QString &fileName, const QString &runName, const QStringList &dataFileNames);

// "run R, saved 2026-12-16 23:40:12, 100 burn-in and 300 post-burn-in
// iterations": what a saved set holds, named for the question before it is
// replaced. The iterations are those its run file records (a cancelled run's
// file records those that ran); a run file that cannot be read says so.
QString savedRunDescription(const QString &runName, const QString &runFile, const QDateTime &saved);

// The run file as the run writes it in the working directory; the save
// copies it beside the outputs as base + ".run", one of the run's set.
QString workingRunFileName();

// Copies every entry of `copies` from workingDir to base + suffix, all of
// them or none: every new content is written and flushed beside its target
// first, and only when all were written do they replace the earlier files.
// A failure leaves every earlier file of the set as it was. A moved source is
// removed only after its copy replaced the target. record, when given, keeps
// the save's journal at each stage (see save_journal.h), so that a start
// after a kill finishes or undoes exactly this save.
// keepAside: the earlier set's files under base that the copies do not
// replace, kept under names of their own as part of the same save (see
// copyAllOrNoneJournaled).
SaveResult saveOutputs(const QString &workingDir, const QString &base, const QVector<OutputCopy> &copies,
                       const JournalRecorder &record = {}, const QVector<KeptAside> &keepAside = {});

// Copies `source` over `target` (replacing it whole once the copy is complete)
// and, when that worked and `removeSource` is set, removes the source. False,
// with the reason in *problem, when the copy failed; the source then stays.
bool copyReplacing(const QString &source, const QString &target, bool removeSource, QString *problem);
