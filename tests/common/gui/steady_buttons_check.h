#pragma once
// A form's buttons stay where it first drew them while the user types. A
// line that comes, changes or goes as a field is typed (the hint that says
// why OK is held back, one line or several) must not push a button away
// from under the pointer: a click where OK was drawn would land on the hint,
// and the form would stay open holding what was typed.
//
// Each number field the user can type in is typed a text it refuses (one
// past a bound, then a long one: the same value written with many leading
// zeros), and its own text again, key by key; a cell of each table is typed
// a text the sheet refuses. After each, every button of the form must have
// the place and size it had as the form opened, and the form its size. Then,
// on forms built afresh, the user types and clicks where OK or Cancel was
// drawn: the button takes the click and ends the dialog or says why not.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>

#include "button_answer_check.h"
#include "number_field_check.h"
#include "ok_hint.h"
#include "user_typing.h"

namespace steadycheck {

struct DrawnButton
{
    QPointer<QPushButton> button;
    QString name;
    QRect place; // in the form's coordinates
};

inline QRect placeIn(const QWidget *form, const QWidget *w)
{
    return QRect(w->mapTo(form, QPoint(0, 0)), w->size());
}

inline QString rectText(const QRect &r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every push button the form shows, enabled or grey.
inline QList<DrawnButton> drawnButtons(QWidget *form)
{
    QList<DrawnButton> drawn;
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (b->window() == form && b->isVisible())
            drawn << DrawnButton{b, buttoncheck::describeWidget(b), placeIn(form, b)};
    return drawn;
}

struct Opening
{
    QList<DrawnButton> buttons;
    QSize size;
};

inline Opening openingOf(QWidget *form)
{
    return Opening{drawnButtons(form), form->size()};
}

// Buttons gone or moved since the form opened (and what a click where one
// was drawn would now reach), and a form that changed its size, after what
// the user did.
inline QStringList movedSinceOpening(QWidget *form, const Opening &opening, const QString &after)
{
    QCoreApplication::processEvents();
    QStringList faults;
    if (form->size() != opening.size)
        faults << QString("after %1 the form is %2x%3, it opened %4x%5")
                      .arg(after)
                      .arg(form->width()).arg(form->height())
                      .arg(opening.size.width()).arg(opening.size.height());
    for (const DrawnButton &drawn : opening.buttons) {
        if (!drawn.button || !drawn.button->isVisible())
            faults << QString("after %1 %2 is gone").arg(after, drawn.name);
        else if (placeIn(form, drawn.button) != drawn.place)
            faults << QString("after %1 %2 lies at %3, it was drawn at %4")
                          .arg(after, drawn.name, rectText(placeIn(form, drawn.button)), rectText(drawn.place));
        else
            continue;
        QWidget *under = form->childAt(drawn.place.center());
        if (!buttoncheck::reaches(under, drawn.button))
            faults << QString("after %1 a click where %2 was drawn reaches %3")
                          .arg(after, drawn.name, buttoncheck::describeWidget(under));
    }
    return faults;
}

// The number fields the user can type in, as the number rule finds them.
inline QList<QLineEdit *> typeableFields(QWidget *form)
{
    QList<QLineEdit *> fields;
    for (QLineEdit *field : form->findChildren<QLineEdit *>()) {
        if (field->window() != form || !field->validator() || !field->isVisible() || !field->isEnabled()
            || field->isReadOnly())
            continue;
        const QValidator *rule = numberfieldcheck::ruleOf(field);
        if (qobject_cast<const QPersonalDoubleValidator *>(rule) || qobject_cast<const QPersonalIntValidator *>(rule))
            fields << field;
    }
    return fields;
}

inline QWidget *keysTarget(QLineEdit *field)
{
    return numberfieldcheck::spinBoxOf(field) ? field->parentWidget() : field;
}

// Types the text key by key; true when the field shows it and cannot take it.
inline bool typedAndRefused(QLineEdit *field, const QString &text)
{
    field->setFocus();
    retype(keysTarget(field), text);
    return field->text() == text && !field->hasAcceptableInput();
}

// The same value with many leading zeros: a long text as typed, refused
// for the same bound.
inline QString padded(const QString &text)
{
    const QString zeros(40, QLatin1Char('0'));
    return text.startsWith('-') ? QString("-") + zeros + text.mid(1) : zeros + text;
}

// Texts the field refuses that the keys can type: one past a bound, and the
// longest of those written with leading zeros.
inline QStringList refusedTexts(QLineEdit *field)
{
    QStringList refused;
    for (const numberfieldcheck::Probe &probe : numberfieldcheck::probesFor(numberfieldcheck::ruleOf(field)))
        if (!probe.bound.isEmpty() && !probe.mustTake && typedAndRefused(field, probe.text)) {
            refused << probe.text;
            if (typedAndRefused(field, padded(probe.text))) {
                refused << padded(probe.text);
                break;
            }
        }
    return refused;
}

// A cell typed as the user types it: its first key opens its editor, the
// rest go into the editor, Return hands the text to the sheet.
inline void typeIntoCell(QTableWidget *table, int row, int column, const QString &text)
{
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, text.at(0).toLatin1());
    QWidget *editor = QApplication::focusWidget();
    if (!editor || !table->isAncestorOf(editor))
        return; // a cell the user cannot type in
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the posted call runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

inline QList<QTableWidget *> typeableTables(QWidget *form)
{
    QList<QTableWidget *> tables;
    for (QTableWidget *table : form->findChildren<QTableWidget *>())
        if (table->window() == form && table->isVisible() && table->isEnabled() && table->rowCount() > 0
            && table->columnCount() > 0 && table->editTriggers() != QAbstractItemView::NoEditTriggers)
            tables << table;
    return tables;
}

// What a sheet refuses in a cell: a negative number and a word where a
// number belongs.
inline QStringList refusedCellTexts()
{
    return {"-7", "not a number but many words typed into one cell of the table"};
}

inline QString hintShown(QWidget *form)
{
    const auto *hint = form->findChild<QLabel *>(QStringLiteral("okHint"));
    return hint && hint->isVisible() ? hint->text() : QString();
}

// A hint too long for its room shows shortened: the pointer resting on it
// brings the whole text.
inline QStringList wholeTextAsTip(QWidget *form, const QString &whole)
{
    auto *hint = form->findChild<QLabel *>(QStringLiteral("okHint"));
    const QPoint middle = hint->rect().center();
    QHelpEvent rest(QEvent::ToolTip, middle, hint->mapToGlobal(middle));
    QApplication::sendEvent(hint, &rest);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    if (tip != whole)
        return {QString("resting on a hint of many lines shows \"%1\"").arg(tip)};
    return {};
}

// A refusal of a value as short as the user types it fits the hint's room
// whole: only a text typed very long may show shortened.
inline QStringList hintCutShort(QWidget *form, const QString &after)
{
    const auto *hint = form->findChild<QLabel *>(QStringLiteral("okHint"));
    if (!hint || !hint->isVisible() || hint->text().isEmpty())
        return {};
    const QRect room = hint->contentsRect();
    const QRect needed = hint->fontMetrics().boundingRect(QRect(0, 0, room.width(), INT_MAX / 2),
                                                          Qt::TextWordWrap, hint->text());
    if (needed.height() <= room.height())
        return {};
    return {QString("after %1 the hint \"%2\" needs %3 pixels of height, it has %4")
                .arg(after, hint->text()).arg(needed.height()).arg(room.height())};
}

// The faults of every button and of the form's size as the user types each
// number field and each table's first cells (every question the form asks
// is answered by the caller's UserCancelsEverything).
inline QStringList movedWhileTyping(QWidget *form)
{
    QStringList faults;
    const Opening opening = openingOf(form);
    const auto check = [&](const QString &after) {
        faults += movedSinceOpening(form, opening, after);
    };
    for (QLineEdit *field : typeableFields(form)) {
        const QString original = field->text();
        const QString name = numberfieldcheck::describeField(field);
        for (const QString &text : refusedTexts(field)) {
            typedAndRefused(field, text);
            const QString after = QString("typing \"%1\" into %2").arg(text, name);
            check(after);
            if (text.size() < 20)
                faults += hintCutShort(form, after);
        }
        // A decimal comma is refused with the longest reason a short value gets.
        const QString comma = QStringLiteral("1,5");
        if (qobject_cast<const QPersonalDoubleValidator *>(numberfieldcheck::ruleOf(field))
            && typedAndRefused(field, comma)) {
            const QString after = QString("typing \"%1\" into %2").arg(comma, name);
            check(after);
            faults += hintCutShort(form, after);
        }
        field->setFocus();
        retype(keysTarget(field), original);
        check(QString("typing its text \"%1\" again into %2").arg(original, name));
        field->clearFocus();
        check(QString("leaving %1").arg(name));
    }
    for (QTableWidget *table : typeableTables(form)) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->isColumnHidden(column))
                continue;
            for (const QString &text : refusedCellTexts()) {
                typeIntoCell(table, 0, column, text);
                check(QString("typing \"%1\" into the cell 1,%2 of %3").arg(text).arg(column + 1).arg(table->objectName()));
            }
        }
    }
    // Whatever a form may come to say: a refusal longer than the hint's room.
    if (form->findChild<QLabel *>(QStringLiteral("okHint"))) {
        if (QPushButton *ok = numberfieldcheck::okButtonOf(form)) {
            const QString longest = QString("To save the sheet: Age \"%1\" is below 0.001.").arg(QString(150, '0'))
                                    + QString(" Then more words of the reason.").repeated(12);
            showHeldBackHint(ok, longest);
            check("a hint of many lines");
            faults += wholeTextAsTip(form, longest);
            showHeldBackHint(ok, QString());
            check("the hint going");
        }
    }
    return faults;
}

// The buttons of the form that end it: OK and Cancel.
inline QList<QPushButton *> endingButtons(QWidget *form)
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : buttoncheck::pressableButtons(form))
        if (buttoncheck::endsTheDialog(b))
            buttons << b;
    return buttons;
}

// On a form built afresh for each of OK and Cancel: the user types the
// longest refused text into the first number field (the hint comes), then
// its text again (the hint goes), and clicks where the button was drawn as the form
// opened. The click must reach the button, and the button end the dialog
// or say why not (ask through the user, who cancels).
inline QStringList clicksWhereDrawnAfterTyping(const std::function<QDialog *()> &make,
                                               const buttoncheck::UserCancelsEverything &user)
{
    QStringList faults;
    int count = 0;
    {
        std::unique_ptr<QDialog> form(make());
        buttoncheck::showAt(form.get(), QSize());
        count = endingButtons(form.get()).size();
    }
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<QDialog> form(make());
        buttoncheck::showAt(form.get(), QSize());
        QPushButton *button = endingButtons(form.get()).value(i);
        if (!button)
            continue;
        const QString name = buttoncheck::describeWidget(button);
        const QPoint drawnAt = buttoncheck::centreIn(form.get(), button);
        const QList<QLineEdit *> fields = typeableFields(form.get());
        if (!fields.isEmpty()) {
            QLineEdit *field = fields.first();
            const QString original = field->text();
            const QStringList refused = refusedTexts(field);
            if (!refused.isEmpty())
                typedAndRefused(field, refused.last());
            field->setFocus();
            retype(keysTarget(field), original);
        }
        QCoreApplication::processEvents();
        QSignalSpy finished(form.get(), &QDialog::finished);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        const int askedBefore = user.asked;
        const bool offered = button->isEnabled();
        const QString hint = hintShown(form.get());
        QWidget *found = form->childAt(drawnAt);
        QTest::mouseClick(found ? found : form.get(), Qt::LeftButton, Qt::NoModifier,
                          found ? found->mapFrom(form.get(), drawnAt) : drawnAt);
        if (!buttoncheck::reaches(found, button))
            faults << QString("typed, a click where %1 was drawn reaches %2").arg(name, buttoncheck::describeWidget(found));
        else if (!offered && hint.isEmpty())
            faults << QString("typed, %1 is grey and no hint says why").arg(name);
        else if (offered && clicked.count() != 1)
            faults << QString("typed, %1 does not take a click where it was drawn").arg(name);
        else if (offered && finished.isEmpty() && form->isVisible() && user.asked == askedBefore)
            faults << QString("typed, %1 clicked where drawn neither ends the dialog nor says why").arg(name);
    }
    return faults;
}

// Every fault of the form make() builds, shown at its opening size: a click
// where OK or Cancel was drawn that misses it or does nothing after typing,
// buttons moved or a form resized by typing. At most a dozen are told, with the count.
inline QString faultsWhileTyping(const std::function<QDialog *()> &make)
{
    buttoncheck::UserCancelsEverything user;
    QStringList faults = clicksWhereDrawnAfterTyping(make, user);
    {
        std::unique_ptr<QDialog> form(make());
        buttoncheck::showAt(form.get(), QSize());
        QApplication::setActiveWindow(form.get());
        faults += movedWhileTyping(form.get());
    }
    const int told = 12;
    if (faults.size() > told)
        return (faults.mid(0, told) << QString("and %1 more").arg(faults.size() - told)).join('\n');
    return faults.join('\n');
}

} // namespace steadycheck
