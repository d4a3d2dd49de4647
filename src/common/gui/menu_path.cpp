#include "menu_path.h"

#include <QAction>
#include <QMenu>

namespace {

// Menus hold an action in more than one place (a tool bar's overflow menu
// lists it too); the path goes through the menu that leads to top.
QStringList pathThrough(const QAction *action, const QMenu *top, int depth)
{
    if (!action || !top || depth > 16) return {};
    const QString text = QString(action->text()).remove(QLatin1Char('&'));
    if (text.isEmpty()) return {};
    for (QWidget *holder : action->associatedWidgets()) {
        const auto *menu = qobject_cast<const QMenu *>(holder);
        if (!menu) continue;
        if (menu == top) return {text};
        QStringList path = pathThrough(menu->menuAction(), top, depth + 1);
        if (!path.isEmpty()) return path << text;
    }
    return {};
}

} // namespace

QStringList menuPathTo(const QAction *action, const QMenu *top)
{
    return pathThrough(action, top, 0);
}
