#include "form_text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Designed overlaps of up to this many pixels are neighbours drawn edge to
// edge: once one of them reaches further, they are pulled apart. Widgets
// starting this close to each other line up in a column (or a row).
const int kTouchTolerance = 4;
// Space left between a widget and the sibling it moved, within the designed
// gap where there was one; also the margin kept around children that
// overflowed their container by design.
const int kMinGap = 6;
const int kMaxGap = 12;
// Bounds the passes that pull widgets apart, whatever the form.
const int kMaxSeparationPasses = 100;

const Qt::Orientation kAxes[] = {Qt::Horizontal, Qt::Vertical};

struct Span
{
    int lo, hi;  // inclusive, as QRect's edges
};

Span span(const QRect &r, Qt::Orientation along)
{
    return along == Qt::Horizontal ? Span{r.left(), r.right()} : Span{r.top(), r.bottom()};
}

int overlap(Span a, Span b)
{
    return std::min(a.hi, b.hi) - std::max(a.lo, b.lo) + 1;
}

int length(Span s)
{
    return s.hi - s.lo + 1;
}

QRect translated(const QRect &r, Qt::Orientation along, int by)
{
    return along == Qt::Horizontal ? r.translated(by, 0) : r.translated(0, by);
}

bool layoutHolds(const QLayout *layout, const QWidget *w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || (item->layout() && layoutHolds(item->layout(), w)))
            return true;
    }
    return false;
}

// The widgets a form places its own children in. Others (tables, spin
// boxes, combo boxes, button boxes) arrange their parts themselves.
bool plainContainer(const QWidget *w)
{
    const QMetaObject *kind = w->metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject
           || qobject_cast<const QGroupBox *>(w);
}

QList<QWidget *> childWidgets(const QWidget *w)
{
    QList<QWidget *> children;
    for (QWidget *c : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->isWindow())
            children.append(c);
    return children;
}

QString shownText(const QLabel *label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// A word-wrapped label keeps its width unless one word is wider; it grows
// downwards to hold all its lines.
QSize wrappedLabelNeed(const QLabel *label, int designedWidth)
{
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString &word : shownText(label).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const QMargins m = label->contentsMargins();
    const int width =
        std::max(designedWidth, widest + m.left() + m.right() + 2 * label->margin() + std::max(label->indent(), 0));
    return {width, label->heightForWidth(width)};
}

// A button takes the width its size hint asks, but in height only what its
// text needs inside the frame and margins its style draws: the hint's extra
// padding would push every row below it down for nothing.
QSize buttonNeed(const QAbstractButton *button, const QSize &designed)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(0, 0), designed);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (const auto *push = qobject_cast<const QPushButton *>(button))
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    const int frame = designed.height() - button->style()->subElementRect(contents, &option, button).height();
    const int textHeight = QFontMetrics(button->font()).height();
    return {button->sizeHint().width(), std::max(textHeight + frame, 0)};
}

// The size a hand-placed widget needs to show its text (or the layout it
// holds) whole; invalid when it has nothing to show.
QSize textNeed(const QWidget *w, const QSize &designed)
{
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty())
            return {};
        return label->wordWrap() ? wrappedLabelNeed(label, designed.width()) : label->sizeHint();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text().isEmpty() ? QSize() : buttonNeed(button, designed);
    if (qobject_cast<const QGroupBox *>(w) || w->layout())
        return w->minimumSizeHint();
    return {};
}

// How a widget's content sits in it, which decides the side it grows to.
Qt::Alignment contentAlignment(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->alignment();
    if (qobject_cast<const QPushButton *>(w))
        return Qt::AlignCenter;
    if (qobject_cast<const QAbstractButton *>(w))
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignTop;
}

Span grownSpan(Span s, int need, bool towardsLow, bool centred)
{
    const int grow = need - length(s);
    if (grow <= 0)
        return s;
    if (towardsLow)
        return {s.lo - grow, s.hi};
    if (centred)
        return {s.lo - grow / 2, s.hi + (grow - grow / 2)};
    return {s.lo, s.hi + grow};
}

// The designed rectangle grown to need, away from the edge the content keeps
// to, or from its top left corner.
QRect grown(const QRect &r, const QSize &need, Qt::Alignment keep)
{
    const Span x = grownSpan(span(r, Qt::Horizontal), need.width(), keep & Qt::AlignRight, keep & Qt::AlignHCenter);
    const Span y = grownSpan(span(r, Qt::Vertical), need.height(), keep & Qt::AlignBottom, keep & Qt::AlignVCenter);
    return QRect(QPoint(x.lo, y.lo), QPoint(x.hi, y.hi));
}

class FormTextFitter : public QObject
{
public:
    explicit FormTextFitter(QWidget *form);

    void fit();
    void keepSpacerBelowFitted(QWidget *spacer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Rects = QHash<const QWidget *, QRect>;

    // The hand-placed children of one container being fitted, where they are
    // to go, and the places of its children that a layout puts (which the
    // hand-placed ones must not be moved onto).
    struct Placement
    {
        std::vector<QWidget *> kids;
        Rects now;
        std::vector<QRect> laidOut;
    };

    struct Move
    {
        const QWidget *first = nullptr;  // stays
        const QWidget *second = nullptr; // moves, with what it carries
        Qt::Orientation along = Qt::Horizontal;
        int by = 0;
    };

    QWidget *form_;
    Rects designed_;                              // every hand-placed widget
    QHash<const QWidget *, QSize> designedSize_;  // every widget holding hand-placed ones
    bool fitting_ = false;
    std::vector<QWidget *> spacers_;              // fixed-height widgets a layout stacks above the rest

    void growSpacers();

    void record(QWidget *container);
    QSize fitChildren(QWidget *container);
    QSize enclosing(const QWidget *container, const Placement &p) const;
    bool after(const QWidget *first, const QWidget *second, Qt::Orientation along) const;
    bool pressed(const QWidget *first, const QRect &nowFirst, const QWidget *second, const QRect &nowSecond,
                 Qt::Orientation along) const;
    bool conflict(const QWidget *a, const QRect &nowA, const QWidget *b, const QRect &nowB) const;
    bool landsOnLaidOut(const Placement &p, const QRect &from, const QRect &to) const;
    QRect leastCovering(const QWidget *w, const QSize &need, const Placement &p) const;
    std::vector<const QWidget *> carried(const Placement &p, const Move &move) const;
    int clearance(const Placement &p, const QWidget *first, const QWidget *second, Qt::Orientation along) const;
    bool better(const Placement &p, const Move &candidate, const Move &best, bool *bestHits) const;
    void separate(Placement &p) const;
};

FormTextFitter::FormTextFitter(QWidget *form)
    : QObject(form), form_(form)
{
    designedSize_[form] = form->size();
    record(form);
    form->installEventFilter(this);
    // Sheets rename their columns as the data they hold changes (counts or
    // laser-ablation ages, for example); each new title gets its room too.
    for (QTableView *table : form->findChildren<QTableView *>())
        if (QAbstractItemModel *model = table->model())
            connect(model, &QAbstractItemModel::headerDataChanged, this,
                    [table](Qt::Orientation along, int first, int last) {
                        if (along == Qt::Horizontal)
                            fitRenamedColumns(table, first, last);
                    });
}

void FormTextFitter::record(QWidget *container)
{
    for (QWidget *child : childWidgets(container)) {
        if (!placedByLayout(child)) {
            designed_[child] = child->geometry();
            designedSize_[container] = container->size();
        }
        if (plainContainer(child)) {
            record(child);
            child->installEventFilter(this);
        }
    }
}

bool FormTextFitter::eventFilter(QObject *watched, QEvent *event)
{
    // A label's new text asks its parent to lay out again; a layout asks the
    // widget holding it. Either may now need more room.
    const bool shown = watched == form_ && event->type() == QEvent::Show;
    if (!fitting_ && (shown || event->type() == QEvent::LayoutRequest))
        fit();
    return false;
}

void FormTextFitter::fit()
{
    fitting_ = true;
    form_->ensurePolished();
    const QSize need = fitChildren(form_);
    growSpacers();
    if (QLayout *layout = form_->layout()) {
        // A form of fixed size keeps a fixed size, but one its layout fits in.
        const QSize least = layout->totalMinimumSize();
        form_->setMaximumSize(form_->maximumSize().expandedTo(least));
        if (!form_->minimumSize().isNull())
            form_->setMinimumSize(form_->minimumSize().expandedTo(least));
    }
    if (need.isValid())
        form_->resize(form_->size().expandedTo(need));
    for (QTableView *table : form_->findChildren<QTableView *>())
        fitColumnTitles(table);
    fitting_ = false;
}

void FormTextFitter::keepSpacerBelowFitted(QWidget *spacer)
{
    if (designed_.contains(spacer))
        spacers_.push_back(spacer);
}

// Each spacer grows by as much as the fit pushed the lowest of the widgets
// designed above its bottom further down, so that what the layout stacks
// below it starts below them.
void FormTextFitter::growSpacers()
{
    for (QWidget *spacer : spacers_) {
        const QRect &designedSpacer = designed_[spacer];
        int reach = designedSpacer.bottom();
        for (QWidget *kid : childWidgets(spacer->parentWidget()))
            if (kid != spacer && designed_.contains(kid) && !placedByLayout(kid) && !kid->isHidden() &&
                designed_[kid].bottom() <= designedSpacer.bottom())
                reach = std::max(reach, kid->geometry().bottom());
        spacer->setFixedHeight(designedSpacer.height() + reach - designedSpacer.bottom());
    }
}

// Fits the hand-placed children of container (and theirs, first) and returns
// the size the container needs to hold them; invalid when it holds none.
QSize FormTextFitter::fitChildren(QWidget *container)
{
    Placement p;
    QHash<const QWidget *, QSize> needs;
    for (QWidget *child : childWidgets(container)) {
        const QSize inner = plainContainer(child) ? fitChildren(child) : QSize();
        if (!designed_.contains(child) || placedByLayout(child)) {
            // Laid out by a layout (perhaps one set up after the form was
            // built), or added later: the layout gives it room.
            if (inner.isValid())
                child->setMinimumSize(child->minimumSize().expandedTo(inner));
            if (!child->isHidden())
                p.laidOut.push_back(child->geometry());
            continue;
        }
        p.kids.push_back(child);
        const QSize text = textNeed(child, designed_[child].size());
        needs[child] = text.isValid() ? text.expandedTo(inner) : inner;
        // A least size the window's code gave (a field sized for the widest
        // value it can show) holds as well; the siblings it would cover move.
        if (!child->minimumSize().isNull())
            needs[child] = needs[child].isValid() ? needs[child].expandedTo(child->minimumSize())
                                                  : child->minimumSize();
    }
    if (p.kids.empty())
        return {};
    std::sort(p.kids.begin(), p.kids.end(), [this](const QWidget *a, const QWidget *b) {
        const QRect &ra = designed_[a], &rb = designed_[b];
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });

    for (const QWidget *kid : p.kids)
        p.now[kid] = designed_[kid];
    for (const QWidget *kid : p.kids) {
        const QSize need = needs[kid];
        const QRect &designed = designed_[kid];
        if (need.isValid() && (need.width() > designed.width() || need.height() > designed.height()))
            p.now[kid] = leastCovering(kid, need, p);
    }
    separate(p);
    for (QWidget *kid : p.kids)
        if (kid->geometry() != p.now[kid])
            kid->setGeometry(p.now[kid]);
    return enclosing(container, p);
}

// The container's designed size, grown by what its children now reach beyond
// the place they reached by design.
QSize FormTextFitter::enclosing(const QWidget *container, const Placement &p) const
{
    const std::vector<QWidget *> &kids = p.kids;
    const Rects &now = p.now;
    const QSize designedSize = designedSize_.value(container, container->size());
    int designedRight = 0, designedBottom = 0, right = 0, bottom = 0;
    for (const QWidget *kid : kids) {
        designedRight = std::max(designedRight, designed_[kid].right() + 1);
        designedBottom = std::max(designedBottom, designed_[kid].bottom() + 1);
        right = std::max(right, now[kid].right() + 1);
        bottom = std::max(bottom, now[kid].bottom() + 1);
    }
    const auto margin = [](int designedMargin) { return designedMargin < 0 ? kMinGap : designedMargin; };
    return {std::max(designedSize.width(), right + margin(designedSize.width() - designedRight)),
            std::max(designedSize.height(), bottom + margin(designedSize.height() - designedBottom))};
}

// By design, second follows first along this axis (at most touching it).
bool FormTextFitter::after(const QWidget *first, const QWidget *second, Qt::Orientation along) const
{
    const Span a = span(drawnArea(first, designed_[first]), along);
    const Span b = span(drawnArea(second, designed_[second]), along);
    return overlap(a, b) <= kTouchTolerance && b.lo > a.lo;
}

// Whether first, followed by second along this axis, now covers it: they
// overlap more than by design. A button box's buttons fill it whole once it
// had to grow, so then it covers whatever it overlaps.
bool FormTextFitter::pressed(const QWidget *first, const QRect &nowFirst, const QWidget *second,
                             const QRect &nowSecond, Qt::Orientation along) const
{
    const Span df = span(drawnArea(first, designed_[first]), along);
    const Span ds = span(drawnArea(second, designed_[second]), along);
    const Span nf = span(drawnArea(first, nowFirst), along), ns = span(drawnArea(second, nowSecond), along);
    if (overlap(nf, ns) <= 0)
        return false;
    const auto filledWhole = [](const QWidget *w, Span now, Span designed) {
        return qobject_cast<const QDialogButtonBox *>(w) && length(now) > length(designed);
    };
    return overlap(nf, ns) > overlap(df, ds) || filledWhole(first, nf, df) || filledWhole(second, ns, ds);
}

// Widgets apart by design must stay apart. Widgets touching by design along
// an axis cover each other only if they are pressed together along every
// such axis: two widgets one above the other that overlap as little as
// designed never collide, however far either grows sideways. Widgets
// overlapping by design are left so.
bool FormTextFitter::conflict(const QWidget *a, const QRect &nowA, const QWidget *b, const QRect &nowB) const
{
    if (!drawnArea(a, nowA).intersects(drawnArea(b, nowB)))
        return false;
    if (!drawnArea(a, designed_[a]).intersects(drawnArea(b, designed_[b])))
        return true;
    bool apart = false;
    for (Qt::Orientation along : kAxes) {
        const bool aFirst = after(a, b, along), bFirst = after(b, a, along);
        if (!aFirst && !bFirst)
            continue;
        apart = true;
        if (!(aFirst ? pressed(a, nowA, b, nowB, along) : pressed(b, nowB, a, nowA, along)))
            return false;
    }
    return apart;
}

// Whether a widget moved from `from` to `to` would cover a widget a layout
// places, which it did not cover before.
bool FormTextFitter::landsOnLaidOut(const Placement &p, const QRect &from, const QRect &to) const
{
    for (const QRect &laidOut : p.laidOut)
        if (to.intersects(laidOut) && !from.intersects(laidOut))
            return true;
    return false;
}

// The designed rectangle grown to need in the way that covers the fewest
// siblings (to be moved out of the way afterwards) and widgets a layout
// places. It never grows past the container's top or left edge.
QRect FormTextFitter::leastCovering(const QWidget *w, const QSize &need, const Placement &p) const
{
    const QRect &designed = designed_[w];
    const Qt::Alignment keep = contentAlignment(w);
    // Centred content may grow to either side; other content only away from
    // the side it keeps to, or from the left.
    std::vector<Qt::Alignment> across{keep & Qt::AlignHorizontal_Mask, Qt::AlignLeft};
    if (keep & Qt::AlignHCenter)
        across.push_back(Qt::AlignRight);
    const Qt::Alignment upDown[] = {keep & Qt::AlignVertical_Mask, Qt::AlignBottom, Qt::AlignTop};
    QRect best = grown(designed, need, Qt::AlignLeft | Qt::AlignTop);
    int fewest = INT_MAX;
    for (Qt::Alignment h : across) {
        for (Qt::Alignment v : upDown) {
            const QRect candidate = grown(designed, need, h | v);
            if (candidate.left() < std::min(0, designed.left()) || candidate.top() < std::min(0, designed.top()))
                continue;
            int covered = landsOnLaidOut(p, designed, candidate) ? 1 : 0;
            for (const QWidget *other : p.kids)
                if (other != w && conflict(w, candidate, other, p.now[other]))
                    ++covered;
            if (covered < fewest) {
                fewest = covered;
                best = candidate;
            }
        }
    }
    return best;
}

// What moves with second: what was designed to line up with it or to lie
// behind it, that is widgets starting where it starts (a column, or a row)
// and widgets starting further along that face it (the rest of its row, or of
// its column, and what overlaps it from there), and so on from each of those.
// Rows and columns stay lined up, and the gaps behind it stay as designed.
std::vector<const QWidget *> FormTextFitter::carried(const Placement &p, const Move &move) const
{
    const Qt::Orientation across = move.along == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
    std::vector<const QWidget *> moving{move.second};
    for (size_t i = 0; i < moving.size(); ++i) {
        const QRect &m = designed_[moving[i]];
        for (const QWidget *kid : p.kids) {
            if (kid == move.first || std::find(moving.begin(), moving.end(), kid) != moving.end())
                continue;
            const QRect &k = designed_[kid];
            const bool lined = std::abs(span(k, move.along).lo - span(m, move.along).lo) <= kTouchTolerance;
            const bool behind = span(k, move.along).lo > span(m, move.along).lo
                                && overlap(span(k, across), span(m, across)) > kTouchTolerance;
            if (lined || behind)
                moving.push_back(kid);
        }
    }
    return moving;
}

// How far second has to move along the axis to clear first, keeping the
// designed gap between them within bounds.
int FormTextFitter::clearance(const Placement &p, const QWidget *first, const QWidget *second,
                              Qt::Orientation along) const
{
    const int designedGap =
        span(drawnArea(second, designed_[second]), along).lo - span(drawnArea(first, designed_[first]), along).hi - 1;
    return span(drawnArea(first, p.now[first]), along).hi + 1 + qBound(kMinGap, designedGap, kMaxGap)
           - span(drawnArea(second, p.now[second]), along).lo;
}

// A move that leaves widgets a layout places uncovered is better than one
// that does not; then the shorter move.
bool FormTextFitter::better(const Placement &p, const Move &candidate, const Move &best, bool *bestHits) const
{
    bool hits = false;
    for (const QWidget *w : carried(p, candidate))
        hits = hits || landsOnLaidOut(p, p.now[w], translated(p.now[w], candidate.along, candidate.by));
    const bool wins = !best.second || (!hits && *bestHits) || (hits == *bestHits && candidate.by < best.by);
    if (wins)
        *bestHits = hits;
    return wins;
}

// Moves widgets further right or down until none covers another: for each
// pair that collides, the one designed after the other along an axis moves,
// along the axis and by the amount that do least harm.
void FormTextFitter::separate(Placement &p) const
{
    for (int pass = 0; pass < kMaxSeparationPasses; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < p.kids.size(); ++i) {
            for (size_t j = i + 1; j < p.kids.size(); ++j) {
                const QWidget *a = p.kids[i], *b = p.kids[j];
                if (!conflict(a, p.now[a], b, p.now[b]))
                    continue;
                Move best;
                bool bestHits = false;
                for (Qt::Orientation along : kAxes) {
                    for (const auto &order : {std::make_pair(a, b), std::make_pair(b, a)}) {
                        if (!after(order.first, order.second, along))
                            continue;
                        const Move candidate{order.first, order.second, along,
                                             clearance(p, order.first, order.second, along)};
                        if (candidate.by > 0 && better(p, candidate, best, &bestHits))
                            best = candidate;
                    }
                }
                if (!best.second)
                    continue;
                for (const QWidget *w : carried(p, best))
                    p.now[w] = translated(p.now[w], best.along, best.by);
                moved = true;
            }
        }
        if (!moved)
            return;
    }
}

} // namespace

QRect drawnArea(const QWidget *w, const QRect &rect)
{
    const auto *frame = qobject_cast<const QFrame *>(w);
    const int thickness = frame ? frame->lineWidth() * 2 + frame->midLineWidth() : 0;
    if (frame && frame->frameShape() == QFrame::HLine)
        return QRect(rect.left(), rect.top() + (rect.height() - thickness) / 2, rect.width(), thickness);
    if (frame && frame->frameShape() == QFrame::VLine)
        return QRect(rect.left() + (rect.width() - thickness) / 2, rect.top(), thickness, rect.height());
    return rect;
}

bool placedByLayout(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && parent->layout() && layoutHolds(parent->layout(), w);
}

void fitColumnTitles(QTableView *table)
{
    // Only ever widens: a column the sheet or the user made wider stays so.
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        const int need = header->sectionSizeHint(column);
        if (!header->isSectionHidden(column) && header->sectionSize(column) < need)
            header->resizeSection(column, need);
    }
}

void fitRenamedColumns(QTableView *table, int first, int last)
{
    // A renamed column takes the width its new title needs, so one that held
    // a longer title before does not stay wide and push the others aside.
    QHeaderView *header = table->horizontalHeader();
    for (int column = std::max(first, 0); column <= std::min(last, header->count() - 1); ++column)
        header->resizeSection(column, std::max(header->defaultSectionSize(), header->sectionSizeHint(column)));
}

void fitFormToText(QWidget *form)
{
    (new FormTextFitter(form))->fit();
}

void keepSpacerBelowFittedText(QWidget *spacer)
{
    QWidget *form = spacer->parentWidget();
    if (!form)
        return;
    for (QObject *child : form->children())
        if (auto *fitter = dynamic_cast<FormTextFitter *>(child)) {
            fitter->keepSpacerBelowFitted(spacer);
            fitter->fit();
        }
}
