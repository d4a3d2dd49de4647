#pragma once
// Which mixture's run a saved output belongs to. Both samplers write their
// models and sampled ages under the same names ("TESSALYN_MAP", ...), and
// each save also keeps them under the mixture's own names ("Tessalyn_Norm_MAP",
// "Tessalyn_Skew_MAP", ...); files an older version saved under the plain
// names only are told apart by their layout.

#include <QString>
#include <QStringList>

enum class RunMixture { Unknown, Normal, Skew };

// The outputs both samplers write under one name.
const QStringList &sharedOutputNames();

// Every fixed name a run's output can have (the models, the chains, the
// logs, the sampled ages, under the shared names and the mixtures' own).
const QStringList &runOutputNames();

// A cancelled run's outputs are saved beside the data file under this
// prefix ("Partial_SampledAges.txt", ...): they never mix with a complete
// set under its names.
const QString &partialRunPrefix();

// "Tessalyn_Skew_MAP", "Tessalyn_Norm_SampledAges.txt", ...: the name a
// shared output keeps under its mixture's own prefix.
QString ownNameOf(const QString &shared, bool normal);

// The mixture's own name (stem + "Tessalyn_Norm_MAP", ...) that holds what
// stem + shared holds, as a save writes both; empty when neither does.
QString ownCopyOf(const QString &stem, const QString &shared);

// The names of a skew run's Corvane export (its summary "SCorv.txt" and its
// component files "MP_1.corvane", "_3_2.corvane", ...) that exist as
// stem + name, stem being a folder with its trailing "/" or a data file's stem.
QStringList exportNamesAt(const QString &stem);
bool isExportName(const QString &name);

// The mixture whose run wrote stem + name: told by the name when it carries
// a mixture's prefix or is an export, by the layout of a model file, and for
// the sampled ages by the model saved beside them.
RunMixture mixtureOfOutput(const QString &stem, const QString &name);

// The mixture whose model file is at path: a normal model has one line per
// component before its likelihood line, a skew-t model three (an expected
// model, "TESSALYN_MON", two).
RunMixture mixtureOfModelFile(const QString &path, bool expectedModel);

// The first line of a cancelled run's log, which its saved set carries:
// "Run cancelled: stopped at iteration 33 of 60; this run's files are
// partial." stoppedAt is "stopped at iteration 33 of 60".
QString cancelledRunLogLine(const QString &stoppedAt);
bool isCancelledRunLogLine(const QString &line);
// The "stopped at iteration N of M" of such a line; empty for another line.
QString stoppedAtIn(const QString &line);
