#pragma once
// Shared by Tessalyn's window tests: a scratch working directory, an isolated
// settings store, and a catcher that answers the modal message boxes a test
// provokes (recording their texts) so no test waits on a box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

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
class ScratchWorkingDir
{
public:
    ScratchWorkingDir() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~ScratchWorkingDir() { QDir::setCurrent(previous); }
    QString path(const QString &name = QString()) const { return dir.path() + "/" + name; }

private:
    QTemporaryDir dir;
    QString previous;
};

inline void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(text.toUtf8());
}

inline QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

inline bool copyFixture(const char *name, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(tessalynFixture(name), to);
}

// Closes every message box that opens while it lives and keeps its text.
class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    titles << box->windowTitle();
                    texts << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        timer.start(10);
    }
    QStringList titles;
    QStringList texts;

private:
    QTimer timer;
};
