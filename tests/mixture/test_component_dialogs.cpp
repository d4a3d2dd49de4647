// Choosing a number of components: the dialogs are waited for while the
// application keeps running, OK enables the Expected-model entries by the
// monitored k, and every way of leaving without OK (Cancel, Escape, the close
// button, the dialog being discarded) ends the wait as a Cancel.
#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <functional>
#include <memory>

#include "componentdialogs.h"
#include "mainwindow.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"
#include "user_typing.h"

namespace {

// Runs action on the dialog once the slot under test has shown it.
template <class Dialog>
void whenShown(std::function<Dialog *()> find, std::function<void(Dialog *)> action)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        Dialog *d = find();
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(d);
    });
    timer->start(0);
}

template <class Dialog>
void chooseAndPressOk(Dialog *d, int k)
{
    d->spinBox->setValue(k);
    QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

class ComponentDialogsTest : public QObject, MainWindowFixture
{
    Q_OBJECT

    std::function<ComponentSelectDialog *()> selectDialog()
    {
        return [this] { return window->kSelectDialog; };
    }
    std::function<ComponentMonitorDialog *()> monitorDialog()
    {
        return [this] { return window->kMonitorDialog; };
    }

    void monitor(int k)
    {
        whenShown<ComponentMonitorDialog>(monitorDialog(), [k](ComponentMonitorDialog *d) { chooseAndPressOk(d, k); });
        window->kMonitor();
    }
    void select(int k)
    {
        whenShown<ComponentSelectDialog>(selectDialog(), [k](ComponentSelectDialog *d) { chooseAndPressOk(d, k); });
        window->getK();
    }

private slots:
    void initTestCase() { isolate(); }

    void init()
    {
        openWindow();
        window->show();
        window->kmin = 2;
        window->kmax = 5;
        window->Ndata = 8;
    }

    void cleanup() { closeWindow(); }

    void selectionOffersTheVisitedRange()
    {
        int minimum = 0, maximum = 0, start = 0;
        whenShown<ComponentSelectDialog>(selectDialog(), [&](ComponentSelectDialog *d) {
            minimum = d->spinBox->minimum();
            maximum = d->spinBox->maximum();
            start = d->spinBox->value();
            chooseAndPressOk(d, 4);
        });
        window->getK();
        QCOMPARE(minimum, 2);
        QCOMPARE(maximum, 5);
        QCOMPARE(start, 2);
        QCOMPARE(window->kSelectDialog->kcurrent, 4);
        QVERIFY(window->plotDistributionAction3->isEnabled());
        QVERIFY(window->plotPredictedAgesAction3->isEnabled());
        QVERIFY(window->SummaryStats3->isEnabled());
        QVERIFY(window->plotMuAction->isEnabled());
        // Without a monitored k these need the chain file's summary only.
        QVERIFY(!window->plotClassificationAction3->isEnabled());
        QVERIFY(!window->plotComponentsAction3->isEnabled());
        QVERIFY(!window->plotNUAction->isEnabled()); // normal mixture
    }

    void monitoredKEnablesEveryExpectedPlot_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("allPlots");
        QTest::newRow("the monitored k") << 3 << true;
        QTest::newRow("another k") << 4 << false;
    }

    void monitoredKEnablesEveryExpectedPlot()
    {
        QFETCH(int, selected);
        QFETCH(bool, allPlots);
        window->MixSkewAction->setEnabled(true);
        window->MixSkewAction->trigger();
        monitor(3);
        QVERIFY(window->kMonitorDialog);
        QCOMPARE(window->kMonitorDialog->kmonitor, 3);
        QCOMPARE(window->kSelectDialog->kcurrent, 3);
        QVERIFY(window->plotNUAction->isEnabled());
        QVERIFY(window->plotClassificationAction3->isEnabled());

        select(selected);
        QCOMPARE(window->plotClassificationAction3->isEnabled(), allPlots);
        QCOMPARE(window->plotComponentsAction3->isEnabled(), allPlots);
        QVERIFY(window->plotDistributionAction3->isEnabled());
    }

    void leavingWithoutOkIsCancel_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close button") << 2;
    }

    void leavingWithoutOkIsCancel()
    {
        QFETCH(int, how);
        auto leave = [how](QDialog *d, QDialogButtonBox *box) {
            if (how == 0)
                QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            else if (how == 1)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        };
        whenShown<ComponentSelectDialog>(selectDialog(),
                                         [&](ComponentSelectDialog *d) { leave(d, d->buttonBox); });
        window->getK();
        QCOMPARE(window->kSelectDialog->kcurrent, 0);
        QCOMPARE(window->kSelectDialog->Cancelled, 1);
        QVERIFY(!window->plotDistributionAction3->isEnabled());

        whenShown<ComponentMonitorDialog>(monitorDialog(),
                                          [&](ComponentMonitorDialog *d) { leave(d, d->buttonBox); });
        window->kMonitor();
        QVERIFY(!window->kMonitorDialog);
    }

    // Choosing a mixture discards the dialogs, even one being waited for.
    void discardedDialogEndsTheWait()
    {
        whenShown<ComponentSelectDialog>(selectDialog(), [this](ComponentSelectDialog *) {
            window->MixNormalAction->setEnabled(true);
            window->MixNormalAction->trigger();
        });
        window->getK();
        QVERIFY(!window->kSelectDialog);
        QVERIFY(!window->plotDistributionAction3->isEnabled());
    }

    void cancelledRunOpensNeitherDialog()
    {
        ICANCEL = 1;
        window->getK();
        window->kMonitor();
        QVERIFY(!window->kSelectDialog);
        QVERIFY(!window->kMonitorDialog);
        ICANCEL = 0;
    }

    // A number the box cannot take stays as typed; OK names the box, the
    // text and the bound, and the choice stays open until a number it takes.
    void numberRefusedAtOkNamesTheBox_data()
    {
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("select, past the visited k") << false << "6" << "Number of components \"6\" is above 5";
        QTest::newRow("select, below the visited k") << false << "1" << "Number of components \"1\" is below 2";
        QTest::newRow("monitor, past the grains") << true << "9" << "Number of components \"9\" is above 8";
        QTest::newRow("monitor, decimal comma") << true << "2,5" << "Number of components \"2,5\" is not a whole number";
        QTest::newRow("monitor, empty") << true << "" << "Number of components is empty";
    }

    void numberRefusedAtOkNamesTheBox()
    {
        QFETCH(bool, monitor);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        ScriptedPrompts user;
        user.answerWarning();
        std::unique_ptr<ComponentChoiceDialog> d;
        if (monitor)
            d.reset(new ComponentMonitorDialog(nullptr, 8, 1));
        else
            d.reset(new ComponentSelectDialog(nullptr, 5, 2));
        d->show();
        retype(d->spinBox, typed);
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(d->spinBox->findChild<QLineEdit *>()->text(), typed);
        QVERIFY(!d->OKed && !d->Cancelled);
        QVERIFY(d->isVisible());
        QVERIFY2(user.lastMessage().contains(hint), qPrintable(user.lastMessage()));
        retype(d->spinBox, "4");
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(d->OKed);
        QCOMPARE(monitor ? static_cast<ComponentMonitorDialog *>(d.get())->kmonitor
                         : static_cast<ComponentSelectDialog *>(d.get())->kcurrent,
                 4);
    }

    void formsHoldTheirTexts()
    {
        ComponentSelectDialog select(nullptr, 5, 2);
        ComponentMonitorDialog monitor(nullptr, 8, 1);
        QCOMPARE(select.windowTitle(), QString("Components of the Expected model"));
        QCOMPARE(monitor.windowTitle(), QString("Components to monitor"));
        // The designed size at least: the form grows where its texts need it.
        QCOMPARE(select.size().expandedTo(QSize(370, 256)), select.size());
        QCOMPARE(select.label1->text(), QString("Enter the number of components "));
        QCOMPARE(monitor.label1->text() + " " + monitor.label1_2->text(),
                 QString("Enter the number of components to monitor during the model run"));
        QCOMPARE(monitor.spinBox->maximum(), 8);
    }
};

QTEST_MAIN(ComponentDialogsTest)
#include "test_component_dialogs.moc"
