#include "project_list_widget.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

#include "unsaved_input.h"

ProjectListWidget::ProjectListWidget(QWidget *parent) : QListWidget(parent)
{
    setAcceptDrops(true);
}

bool ProjectListWidget::acceptsDragFrom(const QObject *source) const
{
    return source != this && qobject_cast<const ProjectListWidget *>(source) != nullptr;
}

namespace {
const char *const FileIndexMime = "application/x-corvane-file-index";
}

void ProjectListWidget::takeDropped(const QString &text, int fileIndex)
{
    auto *item = new QListWidgetItem(text);
    if (fileIndex >= 0) item->setData(FileIndexRole, fileIndex);
    addItem(item);
}

void ProjectListWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) startPos = event->pos();
    QListWidget::mousePressEvent(event);
}

void ProjectListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        if ((event->pos() - startPos).manhattanLength() >= QApplication::startDragDistance()) performDrag();
    }
    QListWidget::mouseMoveEvent(event);
}

// The item leaves this list only when the other list took it.
void ProjectListWidget::performDrag()
{
    QListWidgetItem *item = currentItem();
    if (!item) return;
    auto *mimeData = new QMimeData;
    mimeData->setText(item->text());
    if (item->data(FileIndexRole).isValid())
        mimeData->setData(FileIndexMime, QByteArray::number(item->data(FileIndexRole).toInt()));
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData);
    drag->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));
    if (drag->exec(Qt::MoveAction) == Qt::MoveAction) delete item;
}

void ProjectListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDragFrom(event->source())) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ProjectListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDragFrom(event->source())) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ProjectListWidget::dropEvent(QDropEvent *event)
{
    if (!acceptsDragFrom(event->source())) return event->ignore();
    bool known = false;
    const int fileIndex = event->mimeData()->data(FileIndexMime).toInt(&known);
    takeDropped(event->mimeData()->text(), known ? fileIndex : -1);
    unsaved_input::markTyped(window());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
