#pragma once
// Checks that a form shows every text whole with the fonts of this platform:
// each label, button, check box, radio button and group box title has room
// for its text as the font measures it (QFontMetrics::horizontalAdvance and
// height) inside what its style draws around it, and no ancestor cuts it off.
// Also that widgets the designer form kept apart still do not cover each
// other, that no two buttons with a text cover each other, and that a label's
// words do not lie over the widgets beside it. Each function
// returns one line per fault, naming the widget, so that a failing test says
// what it found.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QAbstractScrollArea>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVector>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <climits>

#include "form_text_fit.h"

namespace formcheck {

inline QString describe(const QWidget *w)
{
    return QString("%1 \"%2\"").arg(w->metaObject()->className(), w->objectName());
}

inline QString plainText(const QLabel *label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

inline int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

inline void noteTooSmall(const QWidget *w, const QSize &text, const QRect &room, QStringList &faults)
{
    if (text.width() > room.width() || text.height() > room.height())
        faults << QString("%1: text %2x%3 in %4x%5")
                      .arg(describe(w))
                      .arg(text.width())
                      .arg(text.height())
                      .arg(room.width())
                      .arg(room.height());
}

// Where the widget draws its text, in its own coordinates, noting in faults
// when the text does not fit.
inline QRect labelTextRect(const QLabel *label, QStringList &faults)
{
    const QFontMetrics metrics(label->font());
    const QString text = plainText(label);
    const int m = label->margin();
    const QRect contents = label->contentsRect().adjusted(m, m, -m, -m);
    if (label->wordWrap()) {
        for (const QString &word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > contents.width())
                faults << QString("%1: word \"%2\" is wider than %3").arg(describe(label), word).arg(contents.width());
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, contents.width(), INT_MAX), Qt::TextWordWrap, text);
        if (wrapped.height() > contents.height())
            faults << QString("%1: %2 pixels of lines, room for %3")
                          .arg(describe(label))
                          .arg(wrapped.height())
                          .arg(contents.height());
        return contents;
    }
    const QSize size(widestLine(metrics, text), metrics.height() * (text.count('\n') + 1));
    noteTooSmall(label, size, contents, faults);
    const Qt::LayoutDirection direction = label->layoutDirection();
    return QStyle::alignedRect(direction, QStyle::visualAlignment(direction, label->alignment()), size, contents);
}

inline QRect buttonTextRect(const QAbstractButton *button, QStringList &faults)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    int iconRoom = 0;
    if (qobject_cast<const QCheckBox *>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton *>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else {
        if (const auto *push = qobject_cast<const QPushButton *>(button))
            if (push->autoDefault() || push->isDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    }
    const QRect contents = button->style()->subElementRect(element, &option, button);
    const QFontMetrics metrics(button->font());
    const QString text = QString(button->text()).remove('&');
    const QSize size(metrics.horizontalAdvance(text) + iconRoom, metrics.height());
    noteTooSmall(button, size, contents, faults);
    if (element == QStyle::SE_PushButtonContents)
        return QStyle::alignedRect(button->layoutDirection(), Qt::AlignCenter, size, contents);
    return QRect(contents.topLeft(), size);
}

inline QRect groupTitleRect(const QGroupBox *box, QStringList &faults)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const int advance = QFontMetrics(box->font()).horizontalAdvance(QString(box->title()).remove('&'));
    if (title.width() < advance || !box->rect().contains(title))
        faults << QString("%1: title %2 wide in %3").arg(describe(box)).arg(advance).arg(box->width());
    return title;
}

// A tool button drawn as its icon alone: its text is never shown.
inline bool showsIconOnly(const QAbstractButton *button)
{
    const auto *tool = qobject_cast<const QToolButton *>(button);
    return tool && !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly;
}

// Every text the form shows, whole, and not cut off by any widget holding it.
inline QStringList cutTexts(const QWidget *form)
{
    QStringList faults;
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(form))
            continue;
        QRect text;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (plainText(label).trimmed().isEmpty())
                continue;
            text = labelTextRect(label, faults);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->text().isEmpty() || showsIconOnly(button))
                continue;
            text = buttonTextRect(button, faults);
        } else if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
            if (box->title().isEmpty())
                continue;
            text = groupTitleRect(box, faults);
        } else {
            continue;
        }
        for (const QWidget *holder = w->parentWidget(); holder && !text.isEmpty(); holder = holder->parentWidget()) {
            const QRect inHolder(w->mapTo(holder, text.topLeft()), text.size());
            if (!holder->rect().contains(inHolder))
                faults << QString("%1: text cut off by %2").arg(describe(w), describe(holder));
            if (holder == form)
                break;
        }
    }
    return faults;
}

// The width a line edit leaves its text: what its style draws inside the
// frame, less its text margins, the two pixels it keeps on either side and
// the cursor. A wider text scrolls, and a field the user cannot edit then
// shows it cut.
inline int lineEditTextRoom(const QLineEdit *field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

// The named line edits of the form that cannot show every one of texts whole
// (the widest values they may have to show), or that lie partly outside it.
inline QStringList narrowFields(const QWidget *form, const QStringList &names, const QStringList &texts)
{
    QStringList faults;
    for (const QString &name : names) {
        const auto *field = form->findChild<const QLineEdit *>(name);
        if (!field) {
            faults << QString("no line edit \"%1\"").arg(name);
            continue;
        }
        const int room = lineEditTextRoom(field);
        for (const QString &text : texts) {
            const int advance = field->fontMetrics().horizontalAdvance(text);
            if (advance > room)
                faults << QString("%1: \"%2\" is %3 wide, room for %4")
                              .arg(describe(field), text)
                              .arg(advance)
                              .arg(room);
        }
        if (!form->rect().contains(QRect(field->mapTo(form, QPoint(0, 0)), field->size())))
            faults << QString("%1: cut off by the form").arg(describe(field));
    }
    return faults;
}

// The geometry each widget of a designer form was given there, with the name
// of the widget holding it.
struct DesignedWidget
{
    QString parent;
    QRect rect;
};

// Widgets placed by a layout have no geometry there. Fails the running test
// when the file cannot be read.
inline QHash<QString, DesignedWidget> designedGeometry(const QString &uiFile)
{
    QHash<QString, DesignedWidget> widgets;
    QFile file(uiFile);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable("cannot read " + uiFile), __FILE__, __LINE__);
        return widgets;
    }
    QXmlStreamReader xml(&file);
    QStringList open;  // names of the <widget> elements enclosing the reader
    QVector<int> values;
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("widget"))
                open << xml.attributes().value("name").toString();
            else if (xml.name() == QLatin1String("property"))
                property = xml.attributes().value("name").toString();
            else if (property == "geometry" && QStringList{"x", "y", "width", "height"}.contains(xml.name().toString()))
                values << xml.readElementText().toInt();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("widget"))
                open.removeLast();
            else if (xml.name() == QLatin1String("property")) {
                if (property == "geometry" && values.size() == 4 && open.size() > 1)
                    widgets[open.last()] = {open.at(open.size() - 2),
                                            QRect(values[0], values[1], values[2], values[3])};
                values.clear();
                property.clear();
            }
        }
    }
    return widgets;
}

// Where the widget was before its texts were fitted: as designed, unless a
// layout set up by the window's own code places it now.
inline QRect placedBefore(const QWidget *w, const QRect &designed)
{
    return placedByLayout(w) ? w->geometry() : designed;
}

// Sibling widgets covering each other now although the form kept them apart.
inline QStringList newOverlaps(const QWidget *form, const QString &uiFile)
{
    QStringList faults;
    const QHash<QString, DesignedWidget> designed = designedGeometry(uiFile);
    const QStringList names = designed.keys();
    for (int i = 0; i < names.size(); ++i) {
        for (int j = i + 1; j < names.size(); ++j) {
            const DesignedWidget &a = designed[names[i]], &b = designed[names[j]];
            if (a.parent != b.parent)
                continue;
            const QWidget *wa = form->findChild<QWidget *>(names[i]);
            const QWidget *wb = form->findChild<QWidget *>(names[j]);
            if (!wa || !wb)
                continue;
            const bool before =
                drawnArea(wa, placedBefore(wa, a.rect)).intersects(drawnArea(wb, placedBefore(wb, b.rect)));
            if (!before && drawnArea(wa, wa->geometry()).intersects(drawnArea(wb, wb->geometry())))
                faults << QString("%1 covers %2").arg(describe(wa), describe(wb));
        }
    }
    return faults;
}

// Buttons with a text covering each other, wherever they sit in the form;
// two placed in the form overlapping by design are left to it, unless both
// are push buttons.
inline QStringList coveredButtons(const QWidget *form, const QString &uiFile)
{
    QStringList faults;
    const QHash<QString, DesignedWidget> designed = designedGeometry(uiFile);
    QList<const QAbstractButton *> buttons;
    for (const QAbstractButton *b : form->findChildren<QAbstractButton *>())
        if (b->isVisibleTo(form) && !b->text().isEmpty())
            buttons << b;
    const auto inForm = [form](const QWidget *w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
    for (int i = 0; i < buttons.size(); ++i) {
        for (int j = i + 1; j < buttons.size(); ++j) {
            const QAbstractButton *a = buttons[i], *b = buttons[j];
            if (!inForm(a).intersects(inForm(b)))
                continue;
            // Two push buttons are never meant to lie on each other: each
            // would hide the other's frame and part of its text.
            const bool pushButtons = qobject_cast<const QPushButton *>(a) && qobject_cast<const QPushButton *>(b);
            const auto da = designed.constFind(a->objectName()), db = designed.constFind(b->objectName());
            if (!pushButtons && da != designed.constEnd() && db != designed.constEnd() && da->rect.intersects(db->rect))
                continue;
            faults << QString("%1 covers %2").arg(describe(a), describe(b));
        }
    }
    return faults;
}

// Where a label draws the ink of its text, in its parent's coordinates: the
// advance and line height the font keeps around the glyphs left out.
inline QRect labelInk(const QLabel *label)
{
    QStringList ignored;
    const QRect local = labelTextRect(label, ignored).adjusted(2, 3, -2, -3);
    return QRect(label->mapToParent(local.topLeft()), local.size());
}

// The label's text lying over a sibling widget (a button's frame, a field,
// another label's text), where the text cannot be read.
inline QStringList textOverSiblings(const QLabel *label)
{
    QStringList faults;
    const QWidget *parent = label->parentWidget();
    if (!parent || plainText(label).trimmed().isEmpty())
        return faults;
    const QRect ink = labelInk(label);
    for (const QObject *child : parent->children()) {
        const auto *other = qobject_cast<const QWidget *>(child);
        if (!other || other == label || !other->isVisibleTo(parent) || other->isWindow())
            continue;
        const auto *otherLabel = qobject_cast<const QLabel *>(other);
        if (otherLabel && plainText(otherLabel).trimmed().isEmpty())
            continue;
        const QRect covered = otherLabel ? labelInk(otherLabel) : drawnArea(other, other->geometry());
        if (covered.intersects(ink))
            faults << QString("%1: text at %2,%3 (%4x%5) lies over %6")
                          .arg(describe(label))
                          .arg(ink.x()).arg(ink.y())
                          .arg(ink.width()).arg(ink.height())
                          .arg(describe(other));
    }
    return faults;
}

// Where a widget shows its text, in `window`'s coordinates: a label's ink,
// or all of a label that draws a frame around it; a push button's face; a
// check box's or radio button's mark and text; a group box's title. Empty
// for a widget that shows no text.
inline QRect shownTextArea(const QWidget *w, const QWidget *window)
{
    QStringList ignored;
    QRect local;
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (plainText(label).trimmed().isEmpty())
            return {};
        if (label->frameShape() != QFrame::NoFrame) {
            local = label->rect();
        } else {
            local = labelTextRect(label, ignored).adjusted(2, 3, -2, -3);
        }
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        if (button->text().isEmpty() || showsIconOnly(button))
            return {};
        if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
            // The mark and the ink of the text, without the line height the
            // font keeps above and below its glyphs.
            const QRect text = buttonTextRect(button, ignored).adjusted(0, 3, -2, -3);
            local = QRect(0, text.top(), text.right() + 1, text.height());
        } else {
            local = button->rect();
        }
    } else if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
        if (box->title().isEmpty())
            return {};
        local = groupTitleRect(box, ignored);
    } else {
        return {};
    }
    return local.isEmpty() ? QRect() : QRect(w->mapTo(window, local.topLeft()), local.size());
}

// Texts of the window lying over one another, wherever in the window they
// sit and whatever a designer form had: a label over another label's words,
// a framed notice over a label, a label over a button. Works on any window,
// built from a form or in code.
inline QStringList overlappingTexts(const QWidget *window)
{
    QList<QPair<const QWidget *, QRect>> shown;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        const QRect area = shownTextArea(w, window);
        if (!area.isEmpty())
            shown.append({w, area});
    }
    QStringList faults;
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            const QWidget *a = shown[i].first, *b = shown[j].first;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (shown[i].second.intersects(shown[j].second))
                faults << QString("%1 lies over %2").arg(describe(a), describe(b));
        }
    }
    // A field, list or table drawn over a label's words hides them.
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        const bool opaque = qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
                            || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
        if (!opaque || !w->isVisibleTo(window) || w->window() != window)
            continue;
        // Its outer two pixels are frame: a word's edge there stays legible.
        const QRect area = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(2, 2, -2, -2);
        for (const auto &text : shown)
            if (qobject_cast<const QLabel *>(text.first) && !w->isAncestorOf(text.first)
                && !text.first->isAncestorOf(w) && area.intersects(text.second))
                faults << QString("%1 lies over %2 (its words at %3,%4 %5x%6)")
                              .arg(describe(w), describe(text.first))
                              .arg(text.second.x()).arg(text.second.y())
                              .arg(text.second.width()).arg(text.second.height());
    }
    return faults;
}

// Columns that a table shows only in part as it opens: a column that starts
// within the table's view ends within it too, so that no title reads cut
// ("Com" for "Comp"). For tables of a few columns, which are meant to show
// them all; a wide sheet's further columns are reached by scrolling.
inline QStringList partlyShownColumns(const QWidget *window)
{
    QStringList faults;
    for (const QTableView *table : window->findChildren<QTableView *>()) {
        const QHeaderView *header = table->horizontalHeader();
        if (!table->isVisibleTo(window) || header->isHidden())
            continue;
        const int view = header->viewport()->width();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const int start = header->sectionViewportPosition(column);
            const int end = start + header->sectionSize(column);
            if (start < view && end > view)
                faults << QString("%1: column \"%2\" shows %3 of its %4 pixels")
                              .arg(describe(table), table->model()->headerData(column, Qt::Horizontal).toString())
                              .arg(view - start)
                              .arg(header->sectionSize(column));
        }
    }
    return faults;
}

// Column titles of the form's tables that their columns cut: each title
// needs its width in the header's font and the style's margin either side.
inline QStringList cutColumnTitles(const QWidget *form)
{
    QStringList faults;
    for (const QTableView *table : form->findChildren<QTableView *>()) {
        const QHeaderView *header = table->horizontalHeader();
        if (!table->isVisibleTo(form) || header->isHidden())
            continue;
        const QFontMetrics metrics(header->font());
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column = 0; column < header->count(); ++column) {
            const QString title = table->model()->headerData(column, Qt::Horizontal).toString();
            const int need = widestLine(metrics, title) + margins;
            if (!header->isSectionHidden(column) && header->sectionSize(column) < need)
                faults << QString("%1: column \"%2\" %3 wide, its title needs %4")
                              .arg(describe(table), title)
                              .arg(header->sectionSize(column))
                              .arg(need);
        }
    }
    return faults;
}

// Entries of the form's lists that their list shows only in part: the
// entry's text and the few pixels either side of it must fit inside the
// list's frame beside a vertical scroll bar, without scrolling sideways.
inline QStringList cutListEntries(const QWidget *form)
{
    QStringList faults;
    for (const QListWidget *list : form->findChildren<QListWidget *>()) {
        if (!list->isVisibleTo(form))
            continue;
        const int room = list->contentsRect().width()
                         - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        for (int row = 0; row < list->count(); ++row) {
            const QString text = list->item(row)->text();
            const int need = list->fontMetrics().horizontalAdvance(text) + 6;
            if (need > room)
                faults << QString("%1: entry \"%2\" needs %3 pixels, room for %4")
                              .arg(describe(list), text)
                              .arg(need)
                              .arg(room);
        }
    }
    return faults;
}

// Filled-in fields that show only part of their value: a value written into
// a field by the window (a result, a setting read from a file) must be read
// whole without scrolling through it.
inline QStringList cutFieldValues(const QWidget *form)
{
    QStringList faults;
    for (const QLineEdit *field : form->findChildren<QLineEdit *>()) {
        if (!field->isVisibleTo(form) || field->text().isEmpty())
            continue;
        const QMargins m = field->textMargins();
        // QLineEdit keeps two pixels each side inside its frame.
        const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field) : 0;
        const int room = field->width() - 2 * frame - 4 - m.left() - m.right();
        const int need = field->fontMetrics().horizontalAdvance(field->displayText());
        if (need > room)
            faults << QString("%1: value \"%2\" needs %3 pixels, room for %4")
                          .arg(describe(field), field->text())
                          .arg(need)
                          .arg(room);
    }
    return faults;
}

// Shows the widgets a form places by hand but keeps hidden until some state
// needs them, so that their texts are checked too.
inline void showHandPlacedWidgets(QWidget *form)
{
    const auto placesByHand = [form](const QWidget *parent) {
        const QMetaObject *kind = parent->metaObject();
        return parent == form || kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject
               || qobject_cast<const QGroupBox *>(parent);
    };
    for (QWidget *w : form->findChildren<QWidget *>()) {
        QWidget *parent = w->parentWidget();
        if (w->isHidden() && !w->isWindow() && parent && !parent->layout() && placesByHand(parent))
            w->show();
    }
}

// Every fault of the form above, with the form shown as the user sees it and
// with the widgets it keeps hidden for some state shown too.
// A window's title says what it is: an empty one, or the designer's default
// for a new form, tells the user nothing.
inline bool saysNothing(const QString &title)
{
    return QStringList{"", "Dialog", "Form", "MainWindow"}.contains(title.trimmed());
}

inline QStringList untitled(const QWidget *form)
{
    if (!saysNothing(form->windowTitle())) return {};
    return {QString("%1: window title \"%2\" says nothing of what it is").arg(describe(form), form->windowTitle())};
}

inline QStringList formFaults(QWidget *form, const QString &uiFile)
{
    form->show();
    QCoreApplication::processEvents();
    // Widgets a form keeps hidden for another state may share a place with
    // those shown: texts over texts are judged as the user sees the form.
    const QStringList overTexts = overlappingTexts(form);
    showHandPlacedWidgets(form);
    QCoreApplication::processEvents();
    return untitled(form) + cutTexts(form) + newOverlaps(form, uiFile) + coveredButtons(form, uiFile) +
           cutColumnTitles(form) + overTexts;
}

} // namespace formcheck
