#pragma once
// Acting on a window of the program once it shows, from the event loop: the
// launchers wait for their windows while processing events.

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

// Answers a window of type W once it is shown: the answer runs from the
// event loop right after the window has appeared (the launchers wait for
// their windows while processing events).
template <typename W>
class WhenShown : public QObject
{
public:
    explicit WhenShown(std::function<void(W *)> answer) : answer(std::move(answer)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        W *window = qobject_cast<W *>(watched);
        if (event->type() == QEvent::Show && window && !answered) {
            answered = true;
            QPointer<W> shown = window;
            QTimer::singleShot(0, this, [this, shown] {
                QVERIFY(shown);
                answer(shown);
            });
        }
        return false;
    }
    bool answered = false;

private:
    std::function<void(W *)> answer;
};

// Runs `answer` for every window shown, once its show is over (so inside the
// wait of the launcher that showed it).
class EveryWindowShown : public QObject
{
public:
    explicit EveryWindowShown(std::function<void(QWidget *)> answer) : answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }
    ~EveryWindowShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType() && static_cast<QWidget *>(object)->isWindow()) {
            QPointer<QWidget> window = static_cast<QWidget *>(object);
            QTimer::singleShot(0, this, [this, window] {
                if (window)
                    answer(window);
            });
        }
        return false;
    }

private:
    std::function<void(QWidget *)> answer;
};
