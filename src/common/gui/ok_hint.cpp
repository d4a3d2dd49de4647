#include "ok_hint.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QToolTip>

#include "personal_validators.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace {

const char kHintName[] = "okHint";

// The hint's room, in lines of its font (at the least): kept from the moment
// the hint is made, whatever it says later, so that nothing below or beside
// it moves.
constexpr int kHintLines = 2;

// The height the font draws `lines` lines of wrapped text in.
int heightOfLines(const QFontMetrics &metrics, int lines)
{
    QStringList rows;
    for (int row = 0; row < std::max(lines, 1); ++row)
        rows << QStringLiteral("X");
    const QString text = rows.join(QLatin1Char('\n'));
    return metrics.boundingRect(QRect(0, 0, INT_MAX / 2, INT_MAX / 2), Qt::TextWordWrap, text).height();
}

bool fitsIn(const QFontMetrics &metrics, const QSize &room, const QString &text)
{
    const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), INT_MAX / 2), Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// The most of `most` characters kept for which fits(kept) holds; -1 when
// not even none does.
int mostThatFits(int most, const std::function<bool(int)> &fits)
{
    if (!fits(0))
        return -1;
    int lo = 0, hi = most;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The text as it fits the room. Only a text longer than the room is
// shortened: first the text as typed, between quotes, which may be of any
// length, loses its middle; then, if still too long, the end goes.
QString fittedText(const QFontMetrics &metrics, const QSize &room, const QString &text)
{
    if (room.width() <= 0 || room.height() <= 0 || fitsIn(metrics, room, text))
        return text;
    const QString ellipsis(QChar(0x2026));
    QRegularExpressionMatch longest;
    QRegularExpressionMatchIterator quoted = QRegularExpression("\"([^\"]+)\"").globalMatch(text);
    while (quoted.hasNext()) {
        const QRegularExpressionMatch match = quoted.next();
        if (!longest.hasMatch() || match.capturedLength(1) > longest.capturedLength(1))
            longest = match;
    }
    if (longest.hasMatch()) {
        const QString typed = longest.captured(1);
        const QString head = text.left(longest.capturedStart(1));
        const QString tail = text.mid(longest.capturedEnd(1));
        const auto cut = [&](int kept) {
            return head + typed.left((kept + 1) / 2) + ellipsis + typed.right(kept / 2) + tail;
        };
        const int kept = mostThatFits(typed.size() - 1, [&](int k) { return fitsIn(metrics, room, cut(k)); });
        if (kept >= 0)
            return cut(kept);
    }
    const auto start = [&](int kept) { return text.left(kept) + ellipsis; };
    const int kept = mostThatFits(text.size() - 1, [&](int k) { return fitsIn(metrics, room, start(k)); });
    return start(std::max(kept, 0));
}

// Keeps a label to the height of its lines: draws a text too long for them
// shortened (text() stays whole) and offers the whole text as its tool tip.
class TextRoom : public QObject
{
public:
    TextRoom(QLabel *label, int lines) : QObject(label), label_(label), lines_(lines)
    {
        label->setWordWrap(true);
        // Its text never widens the form, nor its lines heighten it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        keepHeight();
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
            keepHeight();
            return false;
        case QEvent::Paint:
            return drawShortened();
        case QEvent::ToolTip:
            return showWholeText(static_cast<QHelpEvent *>(event));
        default:
            return false;
        }
    }

private:
    QLabel *label_;
    int lines_;

    QRect textRect() const
    {
        const int m = label_->margin();
        return label_->contentsRect().adjusted(m, m, -m, -m);
    }

    void keepHeight()
    {
        const int around = label_->height() - textRect().height();
        label_->setFixedHeight(heightOfLines(label_->fontMetrics(), lines_) + std::max(around, 0));
    }

    QString shownText() const { return fittedText(label_->fontMetrics(), textRect().size(), label_->text()); }

    // Draws the text shortened when it does not fit; the label draws a text
    // that fits itself.
    bool drawShortened()
    {
        const QString shown = shownText();
        if (shown == label_->text())
            return false;
        QPainter painter(label_);
        const Qt::Alignment align = QStyle::visualAlignment(label_->layoutDirection(), label_->alignment());
        label_->style()->drawItemText(&painter, textRect(), int(align) | Qt::TextWordWrap, label_->palette(),
                                      label_->isEnabled(), shown, label_->foregroundRole());
        return true;
    }

    bool showWholeText(const QHelpEvent *help)
    {
        if (!label_->toolTip().isEmpty() || shownText() == label_->text())
            return false;
        QToolTip::showText(help->globalPos(), label_->text(), label_);
        return true;
    }
};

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

// Places the hint in the layout; returns the layout that holds it.
QLayout *placeInLayout(QLabel *hint, QLayout *layout, QWidget *buttons)
{
    QLayout *holder = nullptr;
    if (itemHolding(layout, buttons, &holder) >= 0) {
        if (auto *box = qobject_cast<QBoxLayout *>(holder)) {
            if (box->direction() == QBoxLayout::TopToBottom) {
                box->insertWidget(box->indexOf(buttons), hint);
                return box;
            }
        }
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addWidget(hint);
    return layout;
}

// A form of fixed height makes room for the hint's lines instead of
// squeezing them between its buttons and its edge.
void growFixedForm(QWidget *dialog, const QLabel *hint, const QLayout *holder)
{
    if (dialog->minimumHeight() <= 0 || dialog->minimumHeight() != dialog->maximumHeight())
        return;
    dialog->setFixedHeight(dialog->minimumHeight() + hint->height() + std::max(0, holder->spacing()));
}

// A form without a layout grows by a strip below everything it shows.
void placeBelowForm(QLabel *hint, QWidget *dialog)
{
    const int margin = 10;
    int bottom = 0;
    for (const QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child != hint && !child->isWindow())
            bottom = std::max(bottom, child->geometry().bottom());
    hint->setGeometry(margin, bottom + margin / 2, dialog->width() - 2 * margin, hint->height());
    const int grownHeight = std::max(dialog->height(), hint->geometry().bottom() + margin);
    const bool keepsItsSize = dialog->minimumHeight() > 0;
    dialog->setMaximumHeight(std::max(dialog->maximumHeight(), grownHeight));
    if (keepsItsSize)
        dialog->setMinimumHeight(grownHeight);
    dialog->resize(dialog->width(), grownHeight);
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

void keepRoomForLines(QLabel *label, int lines)
{
    new TextRoom(label, lines);
}

namespace {

QLabel *hintMadeWith(QPushButton *ok, int lines)
{
    QWidget *dialog = ok->window();
    if (auto *hint = dialog->findChild<QLabel *>(QLatin1String(kHintName)))
        return hint;
    auto *hint = new QLabel(dialog);
    hint->setObjectName(QLatin1String(kHintName));
    hint->setTextFormat(Qt::PlainText);
    QPalette colours = hint->palette();
    colours.setColor(QPalette::WindowText, QColor(200, 0, 0));
    hint->setPalette(colours);
    keepRoomForLines(hint, lines);
    if (QLayout *layout = dialog->layout())
        growFixedForm(dialog, hint, placeInLayout(hint, layout, buttonsOf(ok)));
    else
        placeBelowForm(hint, dialog);
    hint->show();
    return hint;
}

} // namespace

QLabel *okHintOf(QPushButton *ok)
{
    return hintMadeWith(ok, kHintLines);
}

void reserveOkHint(QPushButton *ok, int lines)
{
    hintMadeWith(ok, std::max(lines, kHintLines));
}

void showHeldBackHint(QPushButton *button, const QString &refused)
{
    button->setToolTip(refused);
    okHintOf(button)->setText(refused);
}

void holdBack(QPushButton *button, const QString &refused)
{
    button->setEnabled(refused.isEmpty());
    showHeldBackHint(button, refused);
}
