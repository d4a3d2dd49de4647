#include "ok_hint.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVariant>

#include "personal_validators.h"

#include <algorithm>

namespace {

const char kHintName[] = "okHint";

// The widget the hint stands above: OK's button box, or OK itself.
QWidget *buttonsOf(QPushButton *ok)
{
    if (auto *box = qobject_cast<QDialogButtonBox *>(ok->parentWidget()))
        return box;
    return ok;
}

// The index of the layout item holding widget, searched down nested layouts;
// the layout that holds it comes back in *holder.
int itemHolding(QLayout *layout, const QWidget *widget, QLayout **holder)
{
    for (int i = 0; i < layout->count(); i++) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget) {
            *holder = layout;
            return i;
        }
        if (item->layout() && itemHolding(item->layout(), widget, holder) >= 0)
            return i;
    }
    return -1;
}

void placeInLayout(QLabel *hint, QLayout *layout, QWidget *buttons)
{
    QLayout *holder = nullptr;
    if (itemHolding(layout, buttons, &holder) >= 0) {
        if (auto *box = qobject_cast<QBoxLayout *>(holder)) {
            if (box->direction() == QBoxLayout::TopToBottom) {
                box->insertWidget(box->indexOf(buttons), hint);
                return;
            }
        }
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addWidget(hint);
}

// A form without a layout grows by a strip below everything it shows.
void placeBelowForm(QLabel *hint, QWidget *dialog)
{
    const int margin = 10, lines = 2;
    const int height = lines * hint->fontMetrics().lineSpacing() + margin;
    int bottom = 0;
    for (const QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != hint && !child->isWindow())
            bottom = std::max(bottom, child->geometry().bottom());
    hint->setGeometry(margin, bottom + margin / 2, dialog->width() - 2 * margin, height);
    const int grownHeight = std::max(dialog->height(), hint->geometry().bottom() + margin);
    const bool keepsItsSize = dialog->minimumHeight() > 0;
    dialog->setMaximumHeight(std::max(dialog->maximumHeight(), grownHeight));
    if (keepsItsSize)
        dialog->setMinimumHeight(grownHeight);
    dialog->resize(dialog->width(), grownHeight);
}

// A form of fixed size laid out by its layout makes room for the hint's
// lines (at least two) instead of squeezing them between its buttons and its
// edge; the height it had without the hint is kept on the hint.
const char kFormHeight[] = "formHeightWithoutHint";

void fitFixedForm(QLabel *hint)
{
    const QVariant without = hint->property(kFormHeight);
    if (!without.isValid())
        return;
    QWidget *dialog = hint->window();
    dialog->layout()->activate();
    const int width = hint->width() > 0 ? hint->width() : dialog->width();
    const int lines = std::max(2 * hint->fontMetrics().lineSpacing(), hint->heightForWidth(width));
    hint->setMinimumHeight(lines);
    dialog->setFixedHeight(without.toInt() + lines);
}

void keepFixedFormHeight(QLabel *hint, QWidget *dialog)
{
    if (dialog->minimumHeight() > 0 && dialog->minimumHeight() == dialog->maximumHeight())
        hint->setProperty(kFormHeight, dialog->minimumHeight());
}

} // namespace

QString firstFieldRefusal(const QList<NamedField> &fields, bool skipEmpty)
{
    for (const NamedField &field : fields) {
        if (skipEmpty && field.first->text().isEmpty())
            continue;
        const QString refused = numberFieldRefusal(field.first, field.second);
        if (!refused.isEmpty())
            return refused;
    }
    return QString();
}

QString refusalFor(const QString &toDo, const QString &refused)
{
    return refused.isEmpty() ? refused : QObject::tr("%1: %2.").arg(toDo, refused);
}

QLabel *okHintOf(QPushButton *ok)
{
    QWidget *dialog = ok->window();
    if (auto *hint = dialog->findChild<QLabel *>(QLatin1String(kHintName)))
        return hint;
    auto *hint = new QLabel(dialog);
    hint->setObjectName(QLatin1String(kHintName));
    hint->setWordWrap(true);
    QPalette colours = hint->palette();
    colours.setColor(QPalette::WindowText, QColor(200, 0, 0));
    hint->setPalette(colours);
    if (dialog->layout()) {
        keepFixedFormHeight(hint, dialog);
        placeInLayout(hint, dialog->layout(), buttonsOf(ok));
        fitFixedForm(hint);
    } else
        placeBelowForm(hint, dialog);
    hint->show();
    return hint;
}

void showHeldBackHint(QPushButton *button, const QString &refused)
{
    button->setToolTip(refused);
    QLabel *hint = okHintOf(button);
    hint->setText(refused);
    fitFixedForm(hint);
}

void holdBack(QPushButton *button, const QString &refused)
{
    button->setEnabled(refused.isEmpty());
    showHeldBackHint(button, refused);
}
