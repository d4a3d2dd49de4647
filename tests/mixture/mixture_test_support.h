#pragma once
// What every Tessalyn window and dialog test needs: a scratch directory made
// current for one test, whole-file reads and writes, and a catcher that
// answers the modal message boxes a test provokes (keeping their titles and
// texts) so that no test waits on a box.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include "scripted_prompts.h"

// A fresh directory made current while it lives, as the program's working
// directory is.
class ScratchCurrentDir
{
public:
    ScratchCurrentDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchCurrentDir() { QDir::setCurrent(previous_); }
    QString path(const QString &name = QString()) const { return dir_.path() + "/" + name; }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Replaces the file with bytes; false when it cannot be opened.
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(bytes);
    return true;
}

// The whole file; empty when it cannot be opened.
inline QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

