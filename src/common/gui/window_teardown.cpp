#include "window_teardown.h"

#include <QObject>

void detachChildrenFrom(QObject *owner)
{
    for (QObject *child : owner->findChildren<QObject *>()) {
        QObject::disconnect(child, nullptr, owner, nullptr);
        child->removeEventFilter(owner);
    }
}
