// The working files of the runs: deleted before every run, and at Exit either
// copied beside the user's data file and deleted, or only deleted.
#include "mainwindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

#include "normal_shared.h"

namespace {

const char *const kModelFiles[] = {"TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON"};

// "Tessalyn_Norm_01.txt" ... "Tessalyn_Norm_50.txt" and the same for Skew.
QString chainFileName(const char *prefix, int k)
{
    return QString("%1%2.txt").arg(prefix).arg(k, 2, 10, QChar('0'));
}

// Copies the file to a name the user chose, replacing an earlier file of
// that name only once the copy is complete.
bool copyReplacing(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(in.readAll()) < 0)
        return false;
    return out.commit();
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
    const int dot = CurrentFileOpen.lastIndexOf('.');
    if (dot > CurrentFileOpen.lastIndexOf('/'))
        return CurrentFileOpen.left(dot);
    return CurrentFileOpen;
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

// Copies a working file to target (never replacing an existing file) and
// deletes it. A file that cannot be copied, or has nowhere to go, stays in the
// working directory rather than being lost.
void MainWindow::copyThenDelete(const QString &name, const QString &target)
{
    const QString working = MyPath + name;
    if (!QFile::exists(working))
        return;
    if (target.isEmpty() || !QFile::copy(working, target))
        return;
    QFile::remove(working);
}

void MainWindow::deleteWithStemCopy(const QString &name, const QString &stem)
{
    QFile::remove(MyPath + name);
    if (!stem.isEmpty())
        QFile::remove(stem + name);
}

void MainWindow::Precleanupfiles()
{
    const QString stem = cleanupStem();
    QFile::remove(MyPath + "Axis.txt");
    exchangeStoredNames();
    for (const char *name : kModelFiles)
        deleteWithStemCopy(name, stem);
    const char *prefix = NORM ? "Tessalyn_Norm_" : "Tessalyn_Skew_";
    for (int k = 1; k <= 50; k++)
        deleteWithStemCopy(chainFileName(prefix, k), stem);
    const QString log = NORM ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt";
    const QString &stored = NORM ? StoreRunFileNORM : StoreRunFileSKEW;
    if (stored.isEmpty())
        deleteWithStemCopy(log, stem);
    else
        QFile::remove(MyPath + log);
    const QString method = NORM ? "Tessalyn_Norm" : "Tessalyn_Skew";
    deleteWithStemCopy(method + "_cred.txt", stem);
    deleteWithStemCopy(method + "_props.txt", stem);
    // The data copy is not an output: the radial plot of the loaded ages
    // reads it after the run as before it.
    deleteWithStemCopy("SampledAges.txt", stem);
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
            QFile::remove(MyPath + name);
        else
            copyThenDelete(name, stemCopy(name));
    };
    const auto runLog = [&](const QString &name, const QString &stored) {
        const QString working = MyPath + name;
        if (!QFile::exists(working))
            return;
        if (stored.isEmpty())
            keepOrDelete(name);
        else if (copyReplacing(working, stored))
            QFile::remove(working);
    };

    QFile::remove(MyPath + "Axis.txt");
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
    QFile::remove(MyPath + ".tessalyndata.txt");
    copyThenDelete("SampledAges.txt", stemCopy("SampledAges.txt"));

    std::free(myfoo);
    myfoo = nullptr;
    foolength = 0;
    std::free(xx);
    std::free(err);
    xx = nullptr;
    err = nullptr;
    R1 = 0;
}
