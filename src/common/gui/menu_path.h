#pragma once
// The menu entries a user follows to reach an action: the texts (without
// their mnemonic marks) of the submenus below `top` and of the action, as in
// {"Max. Likelihood Model", "Thermal History"}. Empty when the action cannot
// be reached from top: it stands in another menu, only on a tool bar, or it
// is no action. A menu without a title on the way (the overflow menu of a
// tool bar or of the menu bar) is no step of the path.

#include <QStringList>

class QAction;
class QMenu;

QStringList menuPathTo(const QAction *action, const QMenu *top);
