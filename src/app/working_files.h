#pragma once
// The fixed names of the working files and run outputs that Corvane keeps in
// its working directory, and the crash marker that tells a start-up whether
// the previous use of the program ended without its clean-up.

#include <QString>
#include <QStringList>

// Sheets' working files, the run's file list, the prior and MCMC settings
// files, the axis files and the sampler's outputs, in the order they are removed.
QStringList workingFileNames();

// Removes every working file present in `directory`; the crash marker stays.
void deleteWorkingFiles(const QString &directory);

// directory + "/CorvaneCRASH".
QString crashMarkerName(const QString &directory);

// Writes the marker ("true" and a line feed). Returns false when it cannot be
// created; start-up then goes on without one.
bool writeCrashMarker(const QString &markerName);
