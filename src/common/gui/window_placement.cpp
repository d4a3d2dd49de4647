#include "window_placement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace placement {

QRect fittedFrame(const QRect& frame, const QRect& available)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::max(available.left(), std::min(fitted.left(), available.right() - fitted.width() + 1)));
    fitted.moveTop(std::max(available.top(), std::min(fitted.top(), available.bottom() - fitted.height() + 1)));
    return fitted;
}

QPoint cascadeCorner(const QPoint& origin, int step, int index, const QSize& frame, const QRect& available)
{
    // The first window itself opens on the screen.
    const QPoint start = fittedFrame(QRect(origin, frame), available).topLeft();
    if (step <= 0 || index <= 0)
        return start;
    // Steps that keep the frame within the screen's right and lower edges.
    const int roomX = available.right() + 1 - (start.x() + frame.width());
    const int roomY = available.bottom() + 1 - (start.y() + frame.height());
    const int steps = std::max(0, std::min(roomX, roomY) / step);
    return start + QPoint(step, step) * (index % (steps + 1));
}

QRect availableAround(const QPoint& at)
{
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

QMargins decorationOf(const QWidget* window)
{
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

// The window's frame around its contents: its own once the window system has
// said what it is, else that of the window it belongs to (a window just shown
// may not know its frame yet).
QMargins frameMarginsOf(const QWidget* window)
{
    const QMargins own = decorationOf(window);
    if (!own.isNull())
        return own;
    const QWidget* host = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return host ? decorationOf(host) : QMargins();
}

} // namespace

QSize frameSizeOf(const QWidget* window)
{
    const QMargins m = frameMarginsOf(window);
    return window->size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The window's contents are placed rather than its frame: a frame the window
// system has not yet reported would otherwise shift the window by its width.
void openWithinScreen(QWidget* window, const QPoint& corner)
{
    const QMargins margins = frameMarginsOf(window);
    const QRect frame(corner, frameSizeOf(window));
    const QRect available = availableAround(frame.center());
    const QRect fitted = available.isEmpty() ? frame : fittedFrame(frame, available);
    window->setGeometry(fitted.marginsRemoved(margins));
}

void showWithinScreen(QWidget* window, const QPoint& corner)
{
    openWithinScreen(window, corner);
    window->show();
    openWithinScreen(window, corner);
}

void bringOnScreen(QWidget* window)
{
    if (!window || !window->isWindow() || !window->isVisible()) return;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return;
    const QMargins margins = frameMarginsOf(window);
    const QRect frame(window->geometry().marginsAdded(margins));
    const QRect available = availableAround(frame.center());
    if (available.isEmpty() || available.contains(frame)) return;
    window->setGeometry(fittedFrame(frame, available).marginsRemoved(margins));
}

namespace {

// Watches every window of the program as it shows.
class OnScreenKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) return false;
        bringOnScreen(window);
        // A form that fits itself to its texts as it shows grows after this
        // filter has seen the event: it is looked at again once it has.
        QPointer<QWidget> shown(window);
        QTimer::singleShot(0, window, [shown] { bringOnScreen(shown); });
        return false;
    }
};

} // namespace

void keepWindowsOnScreen(QCoreApplication* app)
{
    app->installEventFilter(new OnScreenKeeper(app));
}

} // namespace placement
