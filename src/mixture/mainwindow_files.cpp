// The working files of the runs, kept in the session's own folder: deleted
// before every run, and at Exit either copied beside the user's data file and
// deleted, or only deleted.
#include "mainwindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include "checked_save_file.h"

#include <cstdlib>

#include "normal_shared.h"
#include "user_prompts.h"

namespace {

const char *const kModelFiles[] = {"TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON"};

// "Tessalyn_Norm_01.txt" ... "Tessalyn_Norm_50.txt" and the same for Skew.
QString chainFileName(const char *prefix, int k)
{
    return QString("%1%2.txt").arg(prefix).arg(k, 2, 10, QChar('0'));
}

} // namespace

void MainWindow::deleteAllFiles()
{
    Idelete = Idelete ? 0 : 1;
    deleteAllFilesAction->setChecked(Idelete != 0);
}

// The data file's path without its extension; copies of working files are
// named by this stem followed by the working file's name. Empty when no data
// file is loaded.
QString MainWindow::cleanupStem() const
{
    if (CurrentFileOpen.isEmpty())
        return QString();
    const QFileInfo data(CurrentFileOpen);
    return data.path() + '/' + data.completeBaseName();
}

// A run-summary name stored under either mixture applies to the run log of
// the mixture now in use.
void MainWindow::exchangeStoredNames()
{
    QString &current = NORM ? StoreRunFileNORM : StoreRunFileSKEW;
    QString &other = NORM ? StoreRunFileSKEW : StoreRunFileNORM;
    if (current.isEmpty())
        current = other;
    other.clear();
}

// Copies a working file to target, replacing an earlier copy only once the
// new one is complete, and deletes it. A file that cannot be copied, or has
// nowhere to go, stays in the working directory rather than being lost.
void MainWindow::copyThenDelete(const QString &name, const QString &target)
{
    const QString working = SessionPath + name;
    if (!QFile::exists(working) || target.isEmpty())
        return;
    QString problem;
    if (copyFileReplacing(working, target, &problem)) {
        QFile::remove(working);
        exitCopies << target;
    } else {
        exitCopyProblems << problem;
    }
}

// Every name a working file can have, as Exit copies it beside the data file.
static QStringList outputNames()
{
    QStringList names;
    for (const char *name : kModelFiles)
        names << name;
    for (const char *prefix : {"Tessalyn_Skew_", "Tessalyn_Norm_"})
        for (int k = 1; k <= 50; k++)
            names << chainFileName(prefix, k);
    names << "Tessalyn_Norm.txt" << "Tessalyn_Norm_cred.txt" << "Tessalyn_Norm_props.txt" << "Tessalyn_Skew.txt"
          << "Tessalyn_Skew_cred.txt" << "Tessalyn_Skew_props.txt" << "SampledAges.txt";
    return names;
}

// Copies an earlier Exit left beside the data file that this Exit did not
// replace: named, so that the new set is not taken for the whole of them.
QStringList MainWindow::earlierCopiesBesideTheNewSet(const QString &stem) const
{
    QStringList earlier;
    if (stem.isEmpty() || exitCopies.isEmpty())
        return earlier;
    for (const QString &name : outputNames())
        if (QFile::exists(stem + name) && !exitCopies.contains(stem + name))
            earlier << stem + name;
    return earlier;
}

// Only the working files go: the copies an earlier Exit kept beside the data
// file are the user's, and the next Exit replaces them safely.
void MainWindow::Precleanupfiles()
{
    QFile::remove(SessionPath + "Axis.txt");
    exchangeStoredNames();
    for (const char *name : kModelFiles)
        QFile::remove(SessionPath + name);
    const char *prefix = NORM ? "Tessalyn_Norm_" : "Tessalyn_Skew_";
    for (int k = 1; k <= 50; k++)
        QFile::remove(SessionPath + chainFileName(prefix, k));
    const QString log = NORM ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt";
    QFile::remove(SessionPath + log);
    const QString method = NORM ? "Tessalyn_Norm" : "Tessalyn_Skew";
    QFile::remove(SessionPath + method + "_cred.txt");
    QFile::remove(SessionPath + method + "_props.txt");
    // The data copy is not an output: the radial plot of the loaded ages
    // reads it after the run as before it.
    QFile::remove(SessionPath + "SampledAges.txt");
}

void MainWindow::cleanupfiles()
{
    // Exit must not pull the files and the data from under a running sampler.
    if (running)
        return;
    const QString stem = cleanupStem();
    const auto stemCopy = [&stem](const QString &name) { return stem.isEmpty() ? QString() : stem + name; };
    // Copies only while the user keeps them; deletes either way.
    const auto keepOrDelete = [&](const QString &name) {
        if (Idelete == 1)
            QFile::remove(SessionPath + name);
        else
            copyThenDelete(name, stemCopy(name));
    };
    const auto runLog = [&](const QString &name, const QString &stored) {
        const QString working = SessionPath + name;
        if (!QFile::exists(working))
            return;
        if (stored.isEmpty())
            keepOrDelete(name);
        else
            copyThenDelete(name, stored);
    };

    QFile::remove(SessionPath + "Axis.txt");
    exchangeStoredNames();
    for (const char *name : kModelFiles)
        copyThenDelete(name, stemCopy(name));
    for (const char *prefix : {"Tessalyn_Skew_", "Tessalyn_Norm_"})
        for (int k = 1; k <= 50; k++)
            keepOrDelete(chainFileName(prefix, k));
    runLog("Tessalyn_Norm.txt", StoreRunFileNORM);
    keepOrDelete("Tessalyn_Norm_cred.txt");
    keepOrDelete("Tessalyn_Norm_props.txt");
    runLog("Tessalyn_Skew.txt", StoreRunFileSKEW);
    keepOrDelete("Tessalyn_Skew_cred.txt");
    keepOrDelete("Tessalyn_Skew_props.txt");
    QFile::remove(SessionPath + ".tessalyndata.txt");
    copyThenDelete("SampledAges.txt", stemCopy("SampledAges.txt"));
    const QStringList earlier = earlierCopiesBesideTheNewSet(stem);
    const QString earlierNote =
        earlier.isEmpty() ? QString()
                          : tr("These files of an earlier session stay beside this session's and are not part of "
                               "it:\n%1")
                                .arg(earlier.join('\n'));
    if (!exitCopyProblems.isEmpty()) {
        QString text = firstFew(exitCopyProblems, tr("... and %1 more.")) +
                       tr("\n\nThe run's files that could not be copied stay in %1.").arg(SessionPath);
        if (!earlierNote.isEmpty())
            text += "\n\n" + earlierNote;
        prompts().warning(this, tr("Tessalyn"), text);
    } else if (!earlierNote.isEmpty()) {
        prompts().information(this, tr("Tessalyn"), earlierNote);
    }
    exitCopyProblems.clear();
    exitCopies.clear();

    std::free(myfoo);
    myfoo = nullptr;
    foolength = 0;
    std::free(xx);
    std::free(err);
    xx = nullptr;
    err = nullptr;
    R1 = 0;
}
