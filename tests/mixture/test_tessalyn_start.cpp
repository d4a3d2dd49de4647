#include <QtTest>

#include "mainwindow.h"

class TessalynStartTest : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowShowsWithItsTitleAndSize()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QString("Tessalyn"));
        QCOMPARE(w.size(), QSize(800, 600));
    }
};

QTEST_MAIN(TessalynStartTest)
#include "test_tessalyn_start.moc"
