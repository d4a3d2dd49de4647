#pragma once
// The windows' side of the checked file layer (checked_file.h): a device that
// QTextStream and QDataStream write into, which replaces its file only when
// every byte reached the disk, and the texts that tell the user what failed.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "checked_file.h"

class CheckedSaveFile : public QIODevice
{
public:
    explicit CheckedSaveFile(const QString& fileName);
    ~CheckedSaveFile() override;

    QString fileName() const { return fileName_; }
    // Only writing (with or without Text) is supported.
    bool open(OpenMode mode) override;
    // True only when the file now holds exactly what was written; otherwise
    // the earlier file is untouched and errorString() says why.
    bool commit();
    void cancelWriting();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    QString fileName_;
    ReplacementFile file_;
};

// "Cannot write file <path>:\n<why>." as every window says it.
QString cannotWriteText(const QString& path, const QString& reason);

// Copies source over target completely or not at all; false with
// *problem a sentence naming the file that failed.
bool copyFileReplacing(const QString& source, const QString& target, QString* problem);

// Writes data as the whole new content of path; false with *problem.
bool writeFileReplacing(const QString& path, const QByteArray& data, QString* problem);

// A file of a set and its whole new content.
struct FileText
{
    QString name;
    QByteArray text;
};

// Writes every file of the set in full before any earlier one is replaced,
// and keeps the earlier ones aside until every new one took its place: a
// failure at any step leaves each earlier file as it was and writes none.
// False with *failed naming each file that failed (cannotWriteText).
bool writeAllOrNone(const std::vector<FileText>& files, QStringList* failed);

// A file to copy and the path its copy takes.
struct FileCopy
{
    QString source;
    QString target;
};

// The same for copies of files that may be too large to hold in memory:
// every copy is complete before any target is replaced, and all targets are
// replaced together or none is.
bool copyAllOrNone(const std::vector<FileCopy>& copies, QStringList* failed);

// The writes that failed since the last call (see TakeWriteFailures), each as
// cannotWriteText; the same file is named once.
QStringList takeWriteFailureTexts();
