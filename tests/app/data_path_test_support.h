#pragma once
// Surroundings for the tests of getting data into a run: a working
// directory of their own, the run-state globals the input dialog writes put
// back after every test, and sample data files made to measure.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "run_state.h"
#include "set_up_fix.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h"

class DataPathSession
{
public:
    // A fresh working directory made current, and the run state released.
    void begin()
    {
        if (originalDir.isEmpty()) originalDir = QDir::currentPath();
        work = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(work->path());
        resetRunState();
    }
    void end()
    {
        resetRunState();
        QDir::setCurrent(originalDir);
        work.reset();
    }

    static void resetRunState()
    {
        freeAllSetupMemory();
        freeEnginePath();
        for (int i = 0; i <= MAXSETS; ++i) IGNORE_ALL[i] = 0;
        for (int i = 0; i < MAXSETS; ++i) DummySample[i] = 0;
        nzr1R = nzr2R = -1;
        nzr1 = nzr2 = 0;
        HaveDetrital = 0;
        QUITALL = 0;
        PredictIgnoredAtEnd = 0;
        DO_NOT_PLOT_DUMMY_DATA = 0;
        SetupRefusedFile = -1;
        PlaceholderProfileAsked = -1;
        PlaceholderProfileWritten = 0;
        currDir.clear();
        ReviewMyDir.clear();
    }

    QString path(const QString &name) const { return work->path() + '/' + name; }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    // Writes a sample data file here and returns its path.
    QString sample(const QString &name, const QByteArray &content) const
    {
        const QString p = path(name);
        write(p, content);
        return p;
    }

private:
    std::unique_ptr<QTemporaryDir> work;
    QString originalDir;
};

// An apatite fission-track sample (one constraint box, two grains, three
// lengths) with its title and elevation.
inline QByteArray apatiteSample(const QByteArray &title, int elevation)
{
    return title + "\n0.0 0.0 " + QByteArray::number(elevation) +
           "\n1 3 2 350 1e+06 2000\n105\n3 0.45 0.1\n1 16.3\n1\n0\n1\n15 5 20.0 20.0\n85.5 4.2\n14.1 1.41\n"
           "1.5 0.15\n10 25 0.4\n12 30 0.5\n14.0 35 0.4\n13.5 60 0.5\n12.2 20 0.45\n";
}

inline QString examplePath()
{
    return QStringLiteral(TEST_DATA_DIR "/../../examples/apatite_ft_sample.txt");
}

inline QString fixturePath(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/") + name;
}
