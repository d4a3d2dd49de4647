#pragma once
// One of the project dialog's two file lists ("Use for Inversion" and
// "Ignore for Inversion"): a list that hands its items to the other list by
// drag and drop. Drops come only from another such list, never from itself.

#include <QListWidget>
#include <QPoint>

class ProjectListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit ProjectListWidget(QWidget *parent = nullptr);

    // Whether a drag from source may be dropped here.
    bool acceptsDragFrom(const QObject *source) const;
    // What a drop from another list does: the file name joins this list,
    // with the index of its file in the run (-1 when the drop did not say).
    void takeDropped(const QString &text, int fileIndex);

    // The item's file in the run, kept so that files of the same name in
    // different folders stay apart.
    static constexpr int FileIndexRole = Qt::UserRole;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void performDrag();

    QPoint startPos;
};
