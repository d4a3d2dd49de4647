#pragma once
// The fixed names of the working files and run outputs that Corvane keeps in
// its working directory, and the crash marker that tells a start-up whether
// the previous use of the program ended without its clean-up.

#include <QString>
#include <QStringList>

// Every working file and run output the program can leave behind, in the order
// the start-up clean-up removes them (the density grid comes twice).
QStringList workingFileNames();

// The previous run's outputs, removed before each run.
QStringList preRunFileNames();

// What a normal exit removes: first the working files (before the last run's
// leftovers are moved and its outputs saved once more), then the run outputs
// (after that save, which still needs them). The restart file is in neither.
QStringList exitWorkingFileNames();
QStringList exitRunOutputNames();

// Removes every working file present in `directory`; the crash marker stays.
void deleteWorkingFiles(const QString &directory);

// Removes the files `names` that are present in `directory`, except those in
// `keep`. A missing file is no error.
void removeFiles(const QString &directory, const QStringList &names, const QStringList &keep = {});

// directory + "/CorvaneCRASH".
QString crashMarkerName(const QString &directory);

// Writes the marker ("true" and a line feed). Returns false when it cannot be
// created; start-up then goes on without one.
bool writeCrashMarker(const QString &markerName);
