#pragma once
// Shared by Tessalyn's window tests: a scratch working directory, an isolated
// settings store and the window fixture built on them.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <memory>

#include "mainwindow.h"
#include "mixture_test_support.h"

// A skew run of a few dozen iterations.
const char *const kTinySkewParams =
    "BAYESSKEW\nsite4.txt\n1\n2\n33.33 33.33 33.33\n1.0\n0\n0\n0.035 0\n0.2 0\n0.4 0\n0.45 0\n"
    "1.0 0\n0.2 0\n20 40 2\n";

inline QString tessalynFixture(const char *name)
{
    return QString(TEST_DATA_DIR) + "/tessalyn/" + name;
}

// Settings go to a throw-away store rather than the user's.
inline void isolateSettings(const QTemporaryDir &home)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
}

// A fresh directory made current, as the working directory of a main window
// built afterwards.
using ScratchWorkingDir = ScratchCurrentDir;

inline void writeText(const QString &path, const QString &text)
{
    QVERIFY2(writeFileBytes(path, text.toUtf8()), qPrintable(path));
}

inline QString readText(const QString &path)
{
    return QString::fromUtf8(readFileBytes(path));
}

// A model file ("TESSALYN_MAP", "TESSALYN_LL") as the mixture's sampler lays
// it out, with two components (a skew model has its modal ages, mean ages
// and skewness lines), marked with mark.
inline QString mixtureModelText(bool normal, const QString &mark)
{
    QString text = "2 -1.5 -2.5\n";
    for (int block = 0; block < (normal ? 1 : 3); ++block)
        for (int c = 1; c <= 2; ++c)
            text += block == 2 ? QString("1.0 2.0\n") : QString("%1 %2 1.0 0.5\n").arg(c).arg(10 * c);
    return text + "-1.5 -2.5\nAlpha\n1.000000\nSampled data\n" + mark + "\nEND\n";
}

inline bool copyFixture(const char *name, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(tessalynFixture(name), to);
}

// A working directory as the run tests start from: a site's ages in
// data/site4.txt and a few iterations' parameters for both mixtures.
inline bool writeTinyRunFiles(const QString &dir)
{
    const QDir work(dir);
    if (!work.mkpath("data") || !copyFixture("site4.txt", work.filePath("data/site4.txt"))
        || !copyFixture("normprevious_tiny.txt", work.filePath("normprevious.txt")))
        return false;
    writeText(work.filePath("skewprevious.txt"), kTinySkewParams);
    return true;
}

// A main window over a fresh working directory for every test, with the
// settings kept in a throw-away store for the whole test program.
class MainWindowFixture
{
protected:
    QTemporaryDir home;
    std::unique_ptr<ScratchWorkingDir> work;
    std::unique_ptr<MainWindow> window;

    void isolate() { isolateSettings(home); }
    // Where the window keeps its working files: its session's own folder.
    QString session(const QString &name = QString()) const { return SessionPath + name; }
    void openWindow()
    {
        work.reset(new ScratchWorkingDir);
        window.reset(new MainWindow);
    }
    void closeWindow()
    {
        window.reset();
        work.reset();
    }
};
