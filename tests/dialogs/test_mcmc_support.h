#pragma once
// Shared by the MCMC dialog tests: a scratch working directory, the globals
// the dialogs read reset to the program's start values, and a catcher that
// answers the dialogs' warning boxes and keeps what they said.

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "run_state.h"
#include "shell_globals.h"
#include "track.h"
#include "track_mcmc_fix.h"

struct CaughtBox
{
    QString title;
    QString text;
};

class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher()
    {
        connect(&timer_, &QTimer::timeout, this, &MessageBoxCatcher::poll);
        timer_.start(10);
    }
    QList<CaughtBox> boxes;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxes << CaughtBox{box->windowTitle(), box->text()};
        box->done(QMessageBox::Ok);
    }
    QTimer timer_;
};

inline void resetMcmcGlobals()
{
    GaussianProposalStore = 0;
    RejectComplexStore = 1;
    ForwardRun = 0;
    HaveAr = 0;
    Gradient = 0;
    ElevationDiff = 1.0f;
    for (int &count : NForwardSkip)
        count = 0;
}

inline void writeTextFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
}

inline QByteArray readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QByteArray fixture(const char *name)
{
    return readTextFile(QStringLiteral(TEST_DATA_DIR "/mcmc_settings/") + QLatin1String(name));
}
