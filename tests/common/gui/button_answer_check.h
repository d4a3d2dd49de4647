#pragma once
// Every push button a form offers answers where it is drawn and is reached by
// the keyboard: the widget under the button's centre is the button (nothing
// the form placed, no hint line, lies over it), a mouse click there presses
// it, and Tab presses from the form's first field come to it. A table that
// keeps Tab for its cells must give it back, or the buttons after it are
// never reached.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "user_prompts.h"

namespace buttoncheck {

inline QString describeWidget(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return QString("%1 \"%2\" (%3)").arg(w->metaObject()->className(), button->text().remove('&'),
                                              w->objectName());
    return QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
}

// The push buttons of the window a user can press now.
inline QList<QPushButton *> pressableButtons(QWidget *window)
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->window() == window && b->isVisible() && b->isEnabled())
            buttons << b;
    return buttons;
}

inline QPoint centreIn(const QWidget *window, const QPushButton *button)
{
    return button->mapTo(window, button->rect().center());
}

// The widget a click at the button's centre reaches.
inline QWidget *widgetAtCentre(QWidget *window, const QPushButton *button)
{
    return window->childAt(centreIn(window, button));
}

inline bool reaches(const QWidget *found, const QPushButton *button)
{
    return found == button || (found && button->isAncestorOf(found));
}

// Buttons whose centre another widget covers, or that lie outside the window.
inline QStringList buttonsUnderOthers(QWidget *window)
{
    QStringList faults;
    for (QPushButton *button : pressableButtons(window)) {
        const QPoint centre = centreIn(window, button);
        QWidget *found = window->childAt(centre);
        if (!window->rect().contains(centre))
            faults << QString("%1: its centre %2,%3 lies outside the window (%4x%5)")
                          .arg(describeWidget(button))
                          .arg(centre.x()).arg(centre.y())
                          .arg(window->width()).arg(window->height());
        else if (!reaches(found, button))
            faults << QString("%1: a click at its centre reaches %2").arg(describeWidget(button), describeWidget(found));
    }
    return faults;
}

// Clicks with the mouse where the button is drawn, on whatever lies there;
// true when the button took the click.
inline bool clickAnswers(QWidget *window, QPushButton *button)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    const QPoint centre = centreIn(window, button);
    QWidget *found = window->childAt(centre);
    QTest::mouseClick(found ? found : window, Qt::LeftButton, Qt::NoModifier,
                      found ? found->mapFrom(window, centre) : centre);
    return clicked.count() == 1;
}

// How many Tab presses may be needed to come round the window: one for each
// widget, and one for each cell of a view that moves through its cells.
inline int tabPressesAround(const QWidget *window)
{
    int presses = 10;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        presses++;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w))
            if (view->tabKeyNavigation() && view->model())
                presses += view->model()->rowCount() * view->model()->columnCount();
    }
    return presses;
}

inline bool takesTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

// The window's first field in its Tab order.
inline QWidget *firstInTabOrder(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && takesTab(w))
            return w;
    return nullptr;
}

// Buttons that Tab presses from the first field never come to before the
// focus is back where it started.
inline QStringList buttonsTabNeverReaches(QWidget *window)
{
    QWidget *first = firstInTabOrder(window);
    if (!first)
        return {QString("%1: no widget takes Tab").arg(describeWidget(window))};
    first->setFocus(Qt::TabFocusReason);
    QSet<QWidget *> reached{first};
    const int limit = tabPressesAround(window);
    for (int press = 0; press < limit; ++press) {
        QWidget *focus = window->focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
        focus = window->focusWidget();
        if (focus == first && press > 0)
            break;
        reached.insert(focus);
    }
    QStringList faults;
    for (QPushButton *button : pressableButtons(window))
        if (!reached.contains(button))
            faults << QString("%1: Tab from %2 never comes to it (focus ends on %3)")
                          .arg(describeWidget(button), describeWidget(first), describeWidget(window->focusWidget()));
    return faults;
}

// A grey OK says why: the hint line above the buttons holds the reason.
inline QStringList greyOkWithoutHint(QWidget *window)
{
    QStringList faults;
    for (QDialogButtonBox *box : window->findChildren<QDialogButtonBox *>()) {
        QPushButton *ok = box->button(QDialogButtonBox::Ok);
        if (!ok || box->window() != window || !ok->isVisible() || ok->isEnabled())
            continue;
        const auto *hint = window->findChild<QLabel *>(QStringLiteral("okHint"));
        if (!hint || !hint->isVisible() || hint->text().trimmed().isEmpty())
            faults << QString("%1 is grey and no hint says why").arg(describeWidget(ok));
    }
    return faults;
}

// The user cancels every question a pressed button asks (a file chooser, a
// message box, an input prompt), and each is counted, as the window's
// answer to the click.
class UserCancelsEverything : public UserPrompts
{
public:
    UserCancelsEverything() { setPrompts(this); }
    ~UserCancelsEverything() override { setPrompts(nullptr); }
    UserCancelsEverything(const UserCancelsEverything &) = delete;
    UserCancelsEverything &operator=(const UserCancelsEverything &) = delete;

    int asked = 0;

    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return ask(QString()); }
    QStringList openFileNames(QWidget *, const QString &, const QString &, const QString &) override
    {
        asked++;
        return {};
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return ask(QString()); }
    QString existingDirectory(QWidget *, const QString &, const QString &) override { return ask(QString()); }
    Button warning(QWidget *, const QString &, const QString &, Buttons b, Button) override { return escape(b); }
    Button information(QWidget *, const QString &, const QString &, Buttons b, Button) override { return escape(b); }
    Button question(QWidget *, const QString &, const QString &, Buttons b, Button) override { return escape(b); }
    void about(QWidget *, const QString &, const QString &) override { asked++; }
    int getInt(QWidget *, const QString &, const QString &, int value, int, int, int, bool *ok) override
    {
        return cancelled(ok, value);
    }
    double getDouble(QWidget *, const QString &, const QString &, double value, double, double, int, bool *ok) override
    {
        return cancelled(ok, value);
    }
    QString getText(QWidget *, const QString &, const QString &, const QString &, bool *ok) override
    {
        return cancelled(ok, QString());
    }
    QString getItem(QWidget *, const QString &, const QString &, const QStringList &, int, bool, bool *ok) override
    {
        return cancelled(ok, QString());
    }
    bool choosePrinter(QWidget *, QPrinter *) override { return ask(false); }
    QFont chooseFont(QWidget *, const QFont &initial, bool *ok) override { return cancelled(ok, initial); }
    bool awaitDialog(QDialog *, const std::function<bool()> &, const std::function<bool()> &) override
    {
        return ask(false);
    }

private:
    template <class T>
    T ask(T answer)
    {
        asked++;
        return answer;
    }
    template <class T>
    T cancelled(bool *ok, T value)
    {
        if (ok)
            *ok = false;
        return ask(value);
    }
    Button escape(Buttons offered)
    {
        for (Button b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
            if (offered & b)
                return ask(b);
        return ask(QMessageBox::NoButton);
    }
};

// Whether a button is the dialog's OK or Cancel, which end the dialog or
// say why not.
inline bool endsTheDialog(const QPushButton *button)
{
    const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
    if (!box)
        return false;
    const QDialogButtonBox::ButtonRole role = box->buttonRole(const_cast<QPushButton *>(button));
    return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole;
}

// The form shown as it opens, or then resized to size (within its own
// least and largest size), with its layout done.
inline void showAt(QDialog *form, const QSize &size)
{
    form->show();
    if (size.isValid())
        form->resize(size);
    QCoreApplication::processEvents();
}

// Every fault of the buttons of the form make() builds, shown at size: each
// pressable button is found under its centre and reached by Tab, a grey OK
// has its hint; then, on a
// form built afresh for each, a mouse click at its centre presses it, and OK
// or Cancel ends the dialog or says why not (a question or message).
inline QStringList buttonFaults(const std::function<QDialog *()> &make, const QSize &size)
{
    UserCancelsEverything user;
    const QString at = size.isValid() ? QString("at %1x%2: ").arg(size.width()).arg(size.height())
                                      : QString("as it opens: ");
    QStringList faults;
    int buttons = 0;
    {
        std::unique_ptr<QDialog> form(make());
        showAt(form.get(), size);
        faults += buttonsUnderOthers(form.get()) + buttonsTabNeverReaches(form.get()) + greyOkWithoutHint(form.get());
        buttons = pressableButtons(form.get()).size();
    }
    for (int i = 0; i < buttons; ++i) {
        std::unique_ptr<QDialog> form(make());
        showAt(form.get(), size);
        QPushButton *button = pressableButtons(form.get()).value(i);
        if (!button)
            continue;
        const QString name = describeWidget(button);
        const bool ends = endsTheDialog(button);
        QSignalSpy finished(form.get(), &QDialog::finished);
        const int askedBefore = user.asked;
        if (!clickAnswers(form.get(), button))
            faults << QString("%1 does not answer a click at its centre").arg(name);
        else if (ends && finished.isEmpty() && form->isVisible() && user.asked == askedBefore)
            faults << QString("%1, pressed, neither ends the dialog nor says why").arg(name);
    }
    for (QString &fault : faults)
        fault.prepend(at);
    return faults;
}

} // namespace buttoncheck
