#include <QtTest>

#include "mainwindow.h"

class CorvaneStartTest : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowShowsWithItsTitleAndSize()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Corvane"));
        QCOMPARE(w.size(), QSize(800, 600));
    }
};

QTEST_MAIN(CorvaneStartTest)
#include "test_corvane_start.moc"
