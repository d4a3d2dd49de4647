#pragma once
// Shared by the tests of the parameter dialogs and their post-run views: a
// scratch working directory that MyPath points to, a catcher that answers the
// warning boxes a test provokes (keeping their titles and texts), and small
// helpers that edit a field the way a user does.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "mainwindow.h"

inline QString dialogFixture(const QString &name)
{
    return QString(TEST_DATA_DIR) + "/mixture/dialogs/" + name;
}

// The program runs with English (United States) number formats.
inline void useProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A fresh working directory for one test; MyPath names it with its "/".
class WorkingDir
{
public:
    WorkingDir() : previous(MyPath) { MyPath = dir.path() + "/"; }
    ~WorkingDir() { MyPath = previous; }
    QString path(const QString &name) const { return dir.path() + "/" + name; }

private:
    QTemporaryDir dir;
    QString previous;
};

inline void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(text);
}

inline QByteArray readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline QStringList fileLines(const QString &path)
{
    QString text = QString::fromUtf8(readText(path));
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

// Replaces a field's text and selects it, as a user does who types a value
// and tabs on: the dialogs' rules run on the selection change.
inline void enter(QLineEdit *field, const QString &text)
{
    field->setText(text);
    field->selectAll();
    field->deselect();
}

// Closes every message box that opens while it lives and keeps its texts.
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
