#pragma once
// Where a program's own windows open: always wholly on the screen, so that no
// edge (a window's tool bar or its lower buttons) opens out of reach below or
// beside the desktop.

#include <QPoint>
#include <QRect>
#include <QSize>

class QCoreApplication;
class QWidget;

namespace placement {

// The frame moved as little as needed to lie within `available`; a frame
// larger than `available` is cut to its size first.
QRect fittedFrame(const QRect& frame, const QRect& available);

// The top-left corner of the index-th window of a cascade that starts at
// `origin` (brought within `available`) and steps `step` pixels right and
// down per window. A window that would reach past `available` starts the
// cascade again from its start, so that the windows stay apart and on the
// screen.
QPoint cascadeCorner(const QPoint& origin, int step, int index, const QSize& frame, const QRect& available);

// The available geometry (the desktop without its panels) of the screen that
// holds the point, or of the primary screen when none does.
QRect availableAround(const QPoint& at);

// The size of the window with its frame; until the window system reports the
// window's own frame, it is taken to be as wide as that of the window it
// belongs to.
QSize frameSizeOf(const QWidget* window);

// Moves, and shrinks if need be, a window whose frame's top-left corner is
// asked at `corner` so that its whole frame opens within its screen.
void openWithinScreen(QWidget* window, const QPoint& corner);

// Shows the window with its frame's top-left corner at `corner`, within its
// screen: placed before it shows, so that no window manager puts it partly
// off the screen, and placed again once its frame is known.
void showWithinScreen(QWidget* window, const QPoint& corner);

// From now on every window and dialog of the program that shows (a sheet,
// a settings dialog, a message box, a plot window) is brought wholly onto
// the screen it opens on, moved and if need be cut to its room, wherever
// it was asked to open. Call once, after the application object exists.
void keepWindowsOnScreen(QCoreApplication* app);

// Whether the window, shown now, lies wholly within its screen's room;
// brings it there otherwise. Popups and tool tips are left as they are.
void bringOnScreen(QWidget* window);

} // namespace placement
