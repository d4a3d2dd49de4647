#pragma once
// Scratch surroundings for the main window's tests: a home directory, a
// settings store and a working directory of their own.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

class ScratchSession
{
public:
    // Call once, before any settings are used: the home directory (options
    // file) and the settings store point into a temporary directory.
    void redirectHomeAndSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
        originalDir = QDir::currentPath();
    }

    // A fresh, empty working directory made current, no options file and an
    // empty settings store.
    void freshWorkingDirectory()
    {
        work.reset(new QTemporaryDir);
        QDir::setCurrent(work->path());
        QFile::remove(optionsFile());
        QSettings("VelkThermo", "Corvane").clear();
        forgetEarlierQuit();
    }

    // Closing a main window asks the application to quit; with no event loop
    // running, that request would end the next message box's loop at once.
    // A short run of the application's own loop takes the request back.
    static void forgetEarlierQuit()
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    void restoreWorkingDirectory() { QDir::setCurrent(originalDir); }

    QString workPath(const QString &name = QString()) const
    {
        return name.isEmpty() ? work->path() : work->path() + '/' + name;
    }
    // A working file of the main window made last: its session's own folder
    // inside the working directory.
    static QString workingFile(const QString &name = QString());
    QString optionsFile() const { return home.path() + "/.CorvaneOptions.txt"; }
    QString homePath() const { return home.path(); }

    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir home;
    QScopedPointer<QTemporaryDir> work;
    QString originalDir;
};

#include "shell_globals.h"

inline QString ScratchSession::workingFile(const QString &name)
{
    return name.isEmpty() ? MyDir : MyDir + '/' + name;
}
