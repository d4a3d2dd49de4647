// Quitting Tessalyn with values typed into a parameter dialog and not
// written: every way out asks first, Cancel keeps the program and what was
// typed, Discard quits. Going through a dialog without changing a field is
// no typing and asks nothing.
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

#include "mainwindow.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"
#include "tessalynnormdialog.h"
#include "tessalynnormdialogs.h"
#include "tessalynskewdialog.h"
#include "tessalynskewdialogs.h"

class TessalynQuitTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    QString data() const { return work->path("data/site4.txt"); }

    // The parameter dialog of the table's name, shown as the program shows
    // it, and its burn-in field.
    QDialog *openForm(const QString &form, QLineEdit **burnin)
    {
        if (form == "normal parameters" || form == "skew parameters") {
            if (!window->loadFile(data()))
                return nullptr;
            if (form == "normal parameters") {
                window->MixNormalAction->trigger();
                *burnin = window->normDialog->Burnin;
                return window->normDialog;
            }
            window->MixSkewAction->trigger();
            *burnin = window->skewDialog->Burnin;
            return window->skewDialog;
        }
        if (form == "normal post-run view") {
            auto *view = new TessalynNormDialogS(window.get());
            view->show();
            *burnin = view->Burnin;
            return view;
        }
        auto *view = new TessalynSkewDialogS(window.get());
        *burnin = view->Burnin;
        return view;
    }

    // The ways out of Tessalyn. The frame's close button is clicked in the
    // window, which takes the focus first; the window manager's close request
    // comes with no click into Tessalyn. True when the window agreed to close.
    bool quitBy(const QString &way)
    {
        if (way == "File > Exit") {
            window->exitAction->trigger();
        } else if (way == "Ctrl+Q") {
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        } else if (way == "close button") {
            QApplication::setActiveWindow(window.get());
            window->windowHandle()->close();
        } else {
            QCloseEvent request;
            QCoreApplication::sendEvent(window.get(), &request);
            return request.isAccepted();
        }
        return !window->isVisible();
    }

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        work.reset(new ScratchWorkingDir);
        QVERIFY(writeTinyRunFiles(work->path()));
        window.reset(new MainWindow);
        window->show();
    }

    void cleanup() { closeWindow(); }

    // The skew dialogs are modal: the main window takes no click or key
    // while one is up, and is left by File > Exit or the window manager.
    void everyWayOutAsksForTypedParameters_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("way");
        const QString manager = "window manager's close request";
        for (const char *form : {"normal parameters", "normal post-run view"})
            for (const char *way : {"File > Exit", "Ctrl+Q", "close button", "window manager's close request"})
                QTest::addRow("%s typed, %s", form, way) << QString(form) << true << QString(way);
        for (const char *form : {"skew parameters", "skew post-run view"})
            for (const char *way : {"File > Exit", "window manager's close request"})
                QTest::addRow("%s typed, %s", form, way) << QString(form) << true << QString(way);
        for (const char *form : {"normal parameters", "skew parameters", "normal post-run view", "skew post-run view"})
            QTest::addRow("%s gone through, window manager", form) << QString(form) << false << manager;
    }
    void everyWayOutAsksForTypedParameters()
    {
        QFETCH(QString, form);
        QFETCH(bool, typed);
        QFETCH(QString, way);
        ScriptedPrompts prompts;
        QLineEdit *burnin = nullptr;
        QDialog *dialog = openForm(form, &burnin);
        QVERIFY(dialog && dialog->isVisible() && burnin && burnin->isEnabled());
        const QString before = burnin->text();
        QTest::keyClick(burnin, Qt::Key_A, Qt::ControlModifier);
        if (!typed) {
            QTest::keyClick(burnin, Qt::Key_End);
            QTest::keyClick(burnin, Qt::Key_Home, Qt::ShiftModifier);
            QTest::keyClick(burnin, Qt::Key_Tab);
            QVERIFY(quitBy(way));
            QVERIFY2(prompts.lastMessage("question").isEmpty(), qPrintable(prompts.lastMessage("question")));
            QCOMPARE(burnin->text(), before);
            return;
        }
        QTest::keyClicks(burnin, "1234");
        QCOMPARE(burnin->text(), QString("1234"));

        prompts.answerQuestion(QMessageBox::Cancel);
        QVERIFY(!quitBy(way));
        const QString question = prompts.lastMessage("question");
        QVERIFY2(question.startsWith("Quit Tessalyn|") && question.contains(dialog->windowTitle()) &&
                     question.contains("not saved"),
                 qPrintable(question));
        QVERIFY(window->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(burnin->text(), QString("1234"));

        prompts.answerQuestion(QMessageBox::Discard);
        QVERIFY(quitBy(way));
        QCOMPARE(prompts.count("question"), 2);
    }

    // Choosing the mixture again while its dialog is open with typed values
    // brings the dialog up as it is: reading the parameter file again would
    // throw the values away without a word. Untyped, it reads the file anew.
    void choosingTheOpenMixtureAgainKeepsTypedValues()
    {
        ScriptedPrompts prompts;
        QLineEdit *burnin = nullptr;
        QDialog *dialog = openForm("normal parameters", &burnin);
        QVERIFY(dialog && burnin);
        const QString fromFile = burnin->text();
        QTest::keyClick(burnin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(burnin, "1234");
        window->MixNormalAction->trigger();
        QCOMPARE(window->normDialog->Burnin->text(), QString("1234"));

        dialog->reject();
        window->MixNormalAction->trigger();
        QCOMPARE(window->normDialog->Burnin->text(), fromFile);
        QVERIFY(quitBy("File > Exit"));
        QVERIFY2(prompts.lastMessage("question").isEmpty(), qPrintable(prompts.lastMessage("question")));
    }
};

QTEST_MAIN(TessalynQuitTest)
#include "test_tessalyn_quit.moc"
