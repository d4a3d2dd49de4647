#include "run_file_list_io.h"

#include <QFile>
#include <QObject>

#include "checked_save_file.h"
#include "run_file_list.h"
#include "run_state.h"

QString runFileListPath(const QString &dir)
{
    return dir + QStringLiteral("/TRACKMCMCFILES.txt");
}

bool readRunFileList(const QString &dir, QStringList *paths, QString *problem)
{
    paths->clear();
    // The engine's own reader: the window and the set-up see the same paths.
    const QString listPath = runFileListPath(dir);
    std::vector<RunFileListEntry> entries;
    RunFileListProblem listProblem;
    if (!ReadRunFileList(QFile::encodeName(listPath).toStdString(), MAXFILES, &entries, &listProblem)) {
        const QString what = QString::fromLocal8Bit(listProblem.what.c_str());
        *problem = listProblem.line > 0
                       ? QObject::tr("%1, line %2: %3.").arg(listPath).arg(listProblem.line).arg(what)
                       : QObject::tr("Cannot read file %1:\n%2.").arg(listPath, what);
        return false;
    }
    for (const RunFileListEntry &entry : entries)
        paths->append(QString::fromLocal8Bit(entry.path.c_str()));
    return true;
}

bool renameInRunFileList(const QString &dir, const QString &oldPath, const QString &newPath, QString *problem)
{
    QStringList paths;
    if (!readRunFileList(dir, &paths, problem)) return false;
    QByteArray text;
    for (const QString &path : paths) text += (path == oldPath ? newPath : path).toLocal8Bit() + '\n';
    return writeFileReplacing(runFileListPath(dir), text, problem);
}
