#pragma once
// The folder of one Tessalyn session inside the working directory. Every
// working file of the session lives there under its fixed name, so no saved
// output, no user file and no other session's results can share a name with
// it, and a clean-up there can only ever touch what this session made.

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

class SessionFolder
{
public:
    // Makes "Tessalyn-session-<date>-<time>" in workingDirectory and marks it
    // as in use for as long as this object lives.
    explicit SessionFolder(const QString &workingDirectory);
    // Removes the session's scratch files and the folder once nothing else is
    // left in it; results that were not saved stay.
    ~SessionFolder();
    SessionFolder(const SessionFolder &) = delete;
    SessionFolder &operator=(const SessionFolder &) = delete;

    // The folder with a trailing "/".
    QString path() const { return path_; }
    // Why the folder could not be made; empty when it was.
    QString problem() const { return problem_; }

    // Tidies the working directory's earlier session folders that no running
    // Tessalyn uses: scratch files go, folders left empty go. Returns one
    // sentence per folder that still holds results, naming it and its files.
    static QStringList keepEarlierResults(const QString &workingDirectory);

    // Notes in folder that its outputs are a run on dataFile: a later start
    // names that file when the outputs were left unsaved. False with *problem.
    static bool noteRunDataFile(const QString &folder, const QString &dataFile, QString *problem);

    // The files a session makes for itself and never hands to the user.
    static const QStringList &scratchFiles();

private:
    QString path_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
};
