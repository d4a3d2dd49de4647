#pragma once
// The run's list of data files (TRACKMCMCFILES.txt) as the windows read and
// edit it, through the engine's own reader.

#include <QString>
#include <QStringList>

// dir + "/TRACKMCMCFILES.txt".
QString runFileListPath(const QString &dir);

// Reads the run's file list: one path per line, empty lines ignored, at most
// the program's limit of data files. False, with what is wrong (file and line)
// in *problem, when the list cannot be read or holds too many files.
bool readRunFileList(const QString &dir, QStringList *paths, QString *problem);

// Puts newPath in place of oldPath in the run's file list, read as above and
// replaced only by a complete new copy. False with *problem (file and line)
// when the list cannot be read or written; it is then left as it was.
bool renameInRunFileList(const QString &dir, const QString &oldPath, const QString &newPath, QString *problem);
