#include "unsaved_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QChildEvent>
#include <QDialog>
#include <QDynamicPropertyChangeEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

#include <algorithm>

#include "personal_spinbox.h"
#include "user_prompts.h"

namespace unsaved_input {

namespace {
const char *const Property = "unsavedInput";
const char *const CheckedWhenPressed = "checkedWhenPressed";
const char *const TypedInto = "typedInto";

bool isWatched(const QWidget *w)
{
    return w->property(Property).isValid();
}

// A cell's editor is made anew for each edit: each is told, as it comes up
// in its table, to note the user's first key or paste into it.
class CellEditorWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished)
            if (auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child()))
                QObject::connect(editor, &QLineEdit::textEdited, editor,
                                 [editor] { editor->setProperty(TypedInto, true); });
        return QObject::eventFilter(watched, event);
    }
};

QList<QLineEdit *> openCellEditors(const QAbstractItemView *view)
{
    QList<QLineEdit *> open;
    for (QLineEdit *editor : view->viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            open << editor;
    return open;
}

bool isTypedInto(const QLineEdit *editor)
{
    return editor->property(TypedInto).toBool();
}

// A cell's editor holds what the user typed until it hands the text to its
// table, which it does only when the focus leaves it: a close request of the
// window manager comes without that, so the editor itself is asked.
bool holdsTypedCellEditor(const QWidget *window)
{
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        for (const QLineEdit *editor : openCellEditors(view))
            if (isTypedInto(editor))
                return true;
    return false;
}

// The editor of a cell handing back the text the table gave it.
bool handsBackUntypedEditor(const QAbstractItemView *view)
{
    for (const QLineEdit *editor : openCellEditors(view))
        if (!isTypedInto(editor))
            return true;
    return false;
}

// The user chose to throw away what the window holds: a close that follows
// (the program's own closing of every window) has nothing left to ask about.
void forgetTypedInput(QWidget *window)
{
    markSaved(window);
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        for (QLineEdit *editor : openCellEditors(view))
            editor->setProperty(TypedInto, false);
}

// How many windows the window was opened from: a dialog over a sheet (the
// G2015 parameters over the He sheet) lies deeper than the sheet.
int windowDepth(const QWidget *w)
{
    int depth = 0;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow())
            ++depth;
    return depth;
}

// Tells of a window, or a window opened from it, that has come to hold
// unsaved input; windows opened from it are its children, each told of as
// it is added.
class InputNotice : public QObject
{
public:
    InputNotice(QWidget *window, std::function<void()> noted) : QObject(window), noted(std::move(noted)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange) {
            if (static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == Property
                && watched->property(Property).toBool())
                noted();
        } else if (event->type() == QEvent::ChildAdded && watched == parent()) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> noted;
};

} // namespace

void onInput(QWidget *window, std::function<void()> noted)
{
    auto *notice = new InputNotice(window, std::move(noted));
    window->installEventFilter(notice);
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(notice);
}

bool holdsUnsavedInput(const QWidget *w)
{
    return w->isVisible() && isWatched(w) && (w->property(Property).toBool() || holdsTypedCellEditor(w));
}

void watch(QDialog *dialog)
{
    dialog->setProperty(Property, false);
    for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
        QObject::connect(field, &QLineEdit::textEdited, dialog, [dialog] { markTyped(dialog); });
    // A box ticked or a choice picked by the user is input of the form too;
    // these signals come from the user's click or key only.
    // A click on an option already chosen changes nothing and is no input.
    for (QAbstractButton *box : dialog->findChildren<QAbstractButton *>()) {
        if (!box->isCheckable())
            continue;
        QObject::connect(box, &QAbstractButton::pressed, box,
                         [box] { box->setProperty(CheckedWhenPressed, box->isChecked()); });
        QObject::connect(box, &QAbstractButton::clicked, dialog, [dialog, box] {
            if (box->property(CheckedWhenPressed).toBool() != box->isChecked())
                markTyped(dialog);
        });
    }
    // A spin box's digits come through its line edit above; its arrows,
    // Page Up or Down and the wheel change its text without an edit.
    for (QPersonalSpinBox *box : dialog->findChildren<QPersonalSpinBox *>())
        QObject::connect(box, &QPersonalSpinBox::stepped, dialog, [dialog] { markTyped(dialog); });
    for (QComboBox *choice : dialog->findChildren<QComboBox *>())
        QObject::connect(choice, QOverload<int>::of(&QComboBox::activated), dialog, [dialog] { markTyped(dialog); });
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
        view->viewport()->installEventFilter(new CellEditorWatch(view));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] { markSaved(dialog); });
}

void watchCells(QWidget *dialog, QTableWidget *table)
{
    // Only a cell's entry counts: the sheet tinting its groups or centring a
    // clicked cell changes no value.
    QObject::connect(table->model(), &QAbstractItemModel::dataChanged, dialog,
                     [dialog, table](const QModelIndex &, const QModelIndex &, const QVector<int> &roles) {
                         const bool entry = roles.isEmpty() || roles.contains(Qt::DisplayRole)
                                            || roles.contains(Qt::EditRole);
                         if (entry && !handsBackUntypedEditor(table))
                             markTyped(dialog);
                     });
}

void markTyped(QWidget *dialog)
{
    if (dialog->isVisible())
        markUnsaved(dialog);
}

void markUnsaved(QWidget *dialog)
{
    dialog->setProperty(Property, true);
}

void markSaved(QWidget *dialog)
{
    dialog->setProperty(Property, false);
}

QList<QWidget *> windowsHoldingUnsavedInput()
{
    QList<QWidget *> holding;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (holdsUnsavedInput(w))
            holding << w;
    // The dialog the user works in, over the window it was opened from,
    // comes first; else by title, the same order at every question.
    std::sort(holding.begin(), holding.end(), [](const QWidget *a, const QWidget *b) {
        const int da = windowDepth(a), db = windowDepth(b);
        return da != db ? da > db : a->windowTitle() < b->windowTitle();
    });
    return holding;
}

bool agreesToDrop(QWidget *parent, const QString &title, const QList<QWidget *> &holding, const QStringList &taken,
                  const QString &doing, const QString &goOn)
{
    QStringList titles;
    for (const QWidget *w : holding)
        titles << QStringLiteral("\"%1\"").arg(w->windowTitle());
    for (const QString &name : taken) {
        const QString quoted = QStringLiteral("\"%1\"").arg(name);
        if (!titles.contains(quoted))
            titles << quoted;
    }
    if (titles.isEmpty())
        return true;
    const char *const text =
        titles.size() == 1 ? QT_TRANSLATE_NOOP("unsaved_input",
                                               "%1 holds values typed but not saved. %2 now throws them away."
                                               "\n\nDiscard them and %3, or cancel and keep editing?")
                           : QT_TRANSLATE_NOOP("unsaved_input",
                                               "%1 hold values typed but not saved. %2 now throws them away."
                                               "\n\nDiscard them and %3, or cancel and keep editing?");
    const QMessageBox::StandardButton answer = prompts().question(
        parent, title,
        QApplication::translate("unsaved_input", text).arg(titles.join(QStringLiteral(", ")), doing, goOn),
        QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Discard) {
        for (QWidget *w : holding)
            forgetTypedInput(w);
        return true;
    }
    // Every window holding input comes to the front, the first named on top.
    for (auto w = holding.crbegin(); w != holding.crend(); ++w)
        (*w)->raise();
    if (!holding.isEmpty())
        holding.first()->activateWindow();
    return false;
}

bool agreesToDropUnsavedInput(QWidget *parent, const QString &title, const QStringList &taken)
{
    return agreesToDrop(parent, title, windowsHoldingUnsavedInput(), taken,
                        QApplication::translate("unsaved_input", "Quitting"),
                        QApplication::translate("unsaved_input", "quit"));
}

} // namespace unsaved_input
