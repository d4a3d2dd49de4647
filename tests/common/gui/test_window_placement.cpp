// Where windows open: wholly within the screen's available room, a cascade
// starting again where its next window would reach past the screen.

#include <QtTest>

#include <memory>

#include <QDialog>
#include <QMainWindow>
#include <QScreen>

#include "window_placement.h"

namespace {

// Grows the window it watches by 200 pixels each way when it shows.
class GrowsOnShow : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            static_cast<QWidget *>(watched)->resize(static_cast<QWidget *>(watched)->size() + QSize(200, 200));
        return false;
    }
};

} // namespace

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void framesAreBroughtWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1280, 1000);
        // A plot window that once opened at y 512 with 503 pixels of height.
        QTest::newRow("past the lower edge") << QRect(100, 512, 600, 503) << screen << QRect(100, 497, 600, 503);
        QTest::newRow("past the right edge") << QRect(900, 10, 600, 500) << screen << QRect(680, 10, 600, 500);
        QTest::newRow("above and left") << QRect(-50, -20, 600, 500) << screen << QRect(0, 0, 600, 500);
        QTest::newRow("already inside") << QRect(10, 20, 600, 500) << screen << QRect(10, 20, 600, 500);
        QTest::newRow("taller than the screen") << QRect(0, 300, 600, 1200) << screen << QRect(0, 0, 600, 1000);
        QTest::newRow("a panel at the top") << QRect(0, 0, 600, 500) << QRect(0, 30, 1280, 970)
                                            << QRect(0, 30, 600, 500);
        QTest::newRow("a second screen") << QRect(1250, 900, 600, 500) << QRect(1280, 0, 1920, 1080)
                                         << QRect(1280, 580, 600, 500);
    }
    void framesAreBroughtWithinTheScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(placement::fittedFrame(frame, available), fitted);
    }

    void cascadesStartAgainBeforeLeavingTheScreen_data()
    {
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("corner");
        // 600 x 500 windows from (100, 300) on a 1280 x 1000 screen: 20 steps
        // of 10 pixels fit below, the 21st window starts again.
        const QPoint origin(100, 300);
        QTest::newRow("first") << origin << 0 << QPoint(100, 300);
        QTest::newRow("second") << origin << 1 << QPoint(110, 310);
        QTest::newRow("last that fits") << origin << 20 << QPoint(300, 500);
        QTest::newRow("starts again") << origin << 21 << QPoint(100, 300);
        QTest::newRow("second round") << origin << 23 << QPoint(120, 320);
        // A main window whose frame reaches past the screen's corner.
        QTest::newRow("origin off the screen") << QPoint(-2, -2) << 0 << QPoint(0, 0);
        QTest::newRow("from the screen's corner") << QPoint(-2, -2) << 1 << QPoint(10, 10);
        QTest::newRow("origin low on the screen") << QPoint(100, 700) << 0 << QPoint(100, 500);
    }
    void cascadesStartAgainBeforeLeavingTheScreen()
    {
        QFETCH(QPoint, origin);
        QFETCH(int, index);
        QFETCH(QPoint, corner);
        const QRect screen(0, 0, 1280, 1000);
        const QSize frame(600, 500);
        const QPoint at = placement::cascadeCorner(origin, 10, index, frame, screen);
        QCOMPARE(at, corner);
        QVERIFY(screen.contains(QRect(at, frame)));
    }

    // Once the program keeps its windows on the screen, any window or dialog
    // asked to open partly past the screen's edges, or larger than it, opens
    // wholly on it.
    void everyShownWindowComesOnScreen_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QPoint>("fromCorner"); // where it is asked to open, from the room's lower right
        QTest::addColumn<QSize>("growth");      // beyond half the room
        QTest::addColumn<bool>("growsAsItShows"); // as a form fitted to its texts does
        QTest::newRow("window past the lower right") << false << QPoint(-100, -50) << QSize(0, 0) << false;
        QTest::newRow("dialog past the lower right") << true << QPoint(-100, -50) << QSize(0, 0) << false;
        QTest::newRow("dialog taller than the screen") << true << QPoint(-300, -300) << QSize(0, 1000) << false;
        QTest::newRow("window above and left") << false << QPoint(-5000, -5000) << QSize(0, 0) << false;
        QTest::newRow("dialog growing as it shows") << true << QPoint(-500, -400) << QSize(0, 0) << true;
    }
    void everyShownWindowComesOnScreen()
    {
        QFETCH(bool, dialog);
        QFETCH(QPoint, fromCorner);
        QFETCH(QSize, growth);
        QFETCH(bool, growsAsItShows);
        static const bool kept = [] {
            placement::keepWindowsOnScreen(qApp);
            return true;
        }();
        Q_UNUSED(kept);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        std::unique_ptr<QWidget> window(dialog ? static_cast<QWidget *>(new QDialog) : new QMainWindow);
        window->resize(room.size() / 2 + growth);
        window->move(room.bottomRight() + fromCorner);
        GrowsOnShow grower;
        if (growsAsItShows) window->installEventFilter(&grower);
        window->show();
        QCoreApplication::processEvents();
        QVERIFY2(room.contains(window->frameGeometry()), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                                        .arg(window->frameGeometry().x())
                                                                        .arg(window->frameGeometry().y())
                                                                        .arg(window->frameGeometry().width())
                                                                        .arg(window->frameGeometry().height())
                                                                        .arg(room.width())
                                                                        .arg(room.height())));
    }

    // A window larger than the screen is cut to it and opens at its corner.
    void aWindowOpensWithinItsScreen()
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QMainWindow window;
        window.resize(room.width() / 2, room.height() + 200);
        placement::showWithinScreen(&window, room.bottomRight() - QPoint(50, 50));
        QVERIFY2(room.contains(window.frameGeometry()), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                                       .arg(window.frameGeometry().x())
                                                                       .arg(window.frameGeometry().y())
                                                                       .arg(window.frameGeometry().width())
                                                                       .arg(window.frameGeometry().height())
                                                                       .arg(room.width())
                                                                       .arg(room.height())));
        QCOMPARE(window.frameGeometry().height(), room.height());
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "test_window_placement.moc"
