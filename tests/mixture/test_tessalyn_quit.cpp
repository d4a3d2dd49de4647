// Quitting Tessalyn with values typed into a parameter dialog or a number
// of components chosen and not taken: every way out asks first, Cancel keeps
// the program and what was typed, Discard quits. Going through a dialog
// without changing a field is no typing and asks nothing.
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

#include "../app/when_shown.h"
#include "../common/gui/user_typing.h"
#include "componentdialogs.h"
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

    // The dialog of the table's name, shown as the program shows it, and
    // the field the test changes: a parameter dialog's burn-in, a component
    // dialog's number.
    QDialog *openForm(const QString &form, QWidget **field)
    {
        if (form == "components to monitor" || form == "components of the Expected model") {
            QDialog *choice = nullptr;
            if (form == "components to monitor") {
                auto *monitor = new ComponentMonitorDialog(window.get(), 20, 1);
                *field = monitor->spinBox;
                choice = monitor;
            } else {
                auto *select = new ComponentSelectDialog(window.get(), 6, 2);
                *field = select->spinBox;
                choice = select;
            }
            choice->show();
            return choice;
        }
        if (form == "normal parameters" || form == "skew parameters") {
            if (!window->loadFile(data()))
                return nullptr;
            if (form == "normal parameters") {
                window->MixNormalAction->trigger();
                *field = window->normDialog->Burnin;
                return window->normDialog;
            }
            window->MixSkewAction->trigger();
            *field = window->skewDialog->Burnin;
            return window->skewDialog;
        }
        if (form == "normal post-run view") {
            auto *view = new TessalynNormDialogS(window.get());
            view->show();
            *field = view->Burnin;
            return view;
        }
        auto *view = new TessalynSkewDialogS(window.get());
        *field = view->Burnin;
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

    // What the field shows: a line edit's text, a spin box's number.
    static QString shown(const QWidget *field)
    {
        if (auto *box = qobject_cast<const QAbstractSpinBox *>(field))
            return box->text();
        return static_cast<const QLineEdit *>(field)->text();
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
    // A number of components counts once changed by its digits, its arrows
    // (keys or buttons) or the wheel; a step at its bound changes nothing.
    void everyWayOutAsksForTypedParameters_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("entry"); // empty: gone through without typing
        QTest::addColumn<QString>("way");
        const QString manager = "window manager's close request";
        const QStringList everyWay = {"File > Exit", "Ctrl+Q", "close button", manager};
        for (const char *form : {"normal parameters", "normal post-run view", "components to monitor"})
            for (const QString &way : everyWay)
                QTest::addRow("%s typed, %s", form, qPrintable(way)) << QString(form) << "1234" << way;
        for (const char *form : {"skew parameters", "skew post-run view"})
            for (const char *way : {"File > Exit", "window manager's close request"})
                QTest::addRow("%s typed, %s", form, way) << QString(form) << "1234" << QString(way);
        for (const QString &way : everyWay)
            QTest::addRow("components to monitor by the Up key, %s", qPrintable(way))
                << "components to monitor" << "Up key" << way;
        for (const char *form : {"components to monitor", "components of the Expected model"})
            for (const QString &step : spinBoxSteps())
                if (step != "Down key")
                    QTest::addRow("%s by %s", form, qPrintable(step)) << QString(form) << step << manager;
        for (const char *form : {"normal parameters", "skew parameters", "normal post-run view", "skew post-run view",
                                 "components to monitor", "components of the Expected model"})
            QTest::addRow("%s gone through, window manager", form) << QString(form) << QString() << manager;
        QTest::newRow("components to monitor, Down key at the least, window manager")
            << "components to monitor" << "Down key" << manager;
    }
    void everyWayOutAsksForTypedParameters()
    {
        QFETCH(QString, form);
        QFETCH(QString, entry);
        QFETCH(QString, way);
        ScriptedPrompts prompts;
        QWidget *field = nullptr;
        QDialog *dialog = openForm(form, &field);
        QVERIFY(dialog && dialog->isVisible() && field && field->isEnabled());
        const QString before = shown(field);
        auto *box = qobject_cast<QAbstractSpinBox *>(field);
        const bool stepped = spinBoxSteps().contains(entry);
        if (stepped) {
            stepSpinBox(box, entry);
        } else {
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            if (!entry.isEmpty())
                QTest::keyClicks(field, entry);
        }
        const QString changed = shown(field);
        if (changed == before) {
            if (!stepped) {
                QTest::keyClick(field, Qt::Key_End);
                QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
                QTest::keyClick(field, Qt::Key_Tab);
            }
            QVERIFY(quitBy(way));
            QVERIFY2(prompts.lastMessage("question").isEmpty(), qPrintable(prompts.lastMessage("question")));
            QCOMPARE(shown(field), before);
            return;
        }
        QVERIFY(!entry.isEmpty());

        prompts.answerQuestion(QMessageBox::Cancel);
        QVERIFY(!quitBy(way));
        const QString question = prompts.lastMessage("question");
        QVERIFY2(question.startsWith("Quit Tessalyn|") && question.contains(dialog->windowTitle()) &&
                     question.contains("not saved"),
                 qPrintable(question));
        QVERIFY(window->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(shown(field), changed);

        prompts.answerQuestion(QMessageBox::Discard);
        QVERIFY(quitBy(way));
        QCOMPARE(prompts.count("question"), 2);
    }

    // The number of components to monitor, waited for by the main window,
    // changed by its arrow key: a quit asks, naming the dialog; Cancel keeps
    // it open with its number, Discard quits and ends the wait.
    void aQuitAsksWhileTheMonitorChoiceIsWaitedFor()
    {
        ScriptedPrompts prompts;
        QVERIFY(window->loadFile(data()));
        QString question, kept;
        bool open = false;
        WhenShown<ComponentMonitorDialog> stepAndQuit([&](ComponentMonitorDialog *d) {
            stepSpinBox(d->spinBox, "Up key");
            prompts.answerQuestion(QMessageBox::Cancel);
            quitBy("Ctrl+Q");
            question = prompts.lastMessage("question");
            open = window->isVisible() && d->isVisible();
            kept = d->spinBox->text();
            prompts.answerQuestion(QMessageBox::Discard);
            quitBy("Ctrl+Q");
        });
        window->kMonitor();
        QVERIFY(stepAndQuit.answered);
        QVERIFY2(question.startsWith("Quit Tessalyn|\"Components to monitor\" holds"), qPrintable(question));
        QVERIFY(open);
        QCOMPARE(kept, QString("2"));
        QCOMPARE(prompts.count("question"), 2);
        QVERIFY(!window->isVisible());
    }

    // Choosing the mixture again while its dialog is open with typed values
    // brings the dialog up as it is: reading the parameter file again would
    // throw the values away without a word. Untyped, it reads the file anew.
    void choosingTheOpenMixtureAgainKeepsTypedValues()
    {
        ScriptedPrompts prompts;
        QWidget *field = nullptr;
        QDialog *dialog = openForm("normal parameters", &field);
        auto *burnin = qobject_cast<QLineEdit *>(field);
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
