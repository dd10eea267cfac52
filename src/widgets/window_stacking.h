#pragma once
// The order in which the window manager stacks the program's windows, as the
// user sees them: on an X11 desktop the manager's own list, read afresh
// (a window manager need not keep an owned window above its owner, and the
// user may have brought another to the front); elsewhere (Wayland, the
// offscreen platform) no such list is to be had.
#include <QList>
#include <QWidget>
#include <vector>

namespace window_stacking {

// The managed windows bottom first, by window id; empty where the window
// system gives no stacking list.
std::vector<WId> system_order();

// Asks the window manager to keep w in front of the window that owns it
// (its parent's window), as dialogs are: an X11 window manager keeps a
// window above the one it is "transient for", while Qt names that owner
// only for dialogs and tools (and clears it for others as they show).
// Called after each show; does nothing without an owner or off X11.
void keep_above_owner(QWidget* w);

// Asks the window manager to keep w in front of every window of the
// program: on X11 w becomes transient for the program's window group (all
// of a program's windows are one group; a window transient for the root
// window stands for the whole group), as a progress window that belongs to
// no one window wants. A modal box of the program then goes below it, so a
// box's time is keep_above_owner's. Called after each show; does nothing
// off X11.
void keep_above_program(QWidget* w);

// windows bottom first: by their place in `system` (windows it does not
// list, such as pop-up menus, on top); without a system order pop-ups on
// top, owned windows above their owner and, among equals, `active` on top
// (the order of a window manager that keeps owned windows in front).
QList<QWidget*> arrange(QList<QWidget*> windows, const std::vector<WId>& system,
                        const QWidget* active);

}  // namespace window_stacking
