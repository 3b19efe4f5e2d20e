// Other programs' windows on an X display, found by their titles.
#pragma once

#include <QString>
#include <QStringList>

namespace kvs {

// Asks the top-level window whose title is exactly `title` to close, with the request that
// every X toolkit answers as if its close button was pressed (WM_DELETE_WINDOW). False when
// there is no X display or no window with that title.
bool CloseX11WindowTitled(const QString& title);

// The titles of the visible (or minimised) top-level windows on the X display that are not
// owned by another window (WM_TRANSIENT_FOR), empty titles left out; empty without a display.
QStringList X11WindowTitles();

// The title of the window the window manager calls active (_NET_ACTIVE_WINDOW), or without
// a window manager of the window with the keyboard focus; empty without a display or an
// active window.
QString X11ActiveWindowTitle();

} // namespace kvs
