// Reading the windows of an X display: titles, the top-level windows, window properties.
// Include after every Qt header: X's headers define macros (None, Bool ...) that clash.
#pragma once

#include <QString>

#include <X11/Xlib.h>

#include <vector>

namespace kvs::x11 {

// A property of 32-bit items (windows, atoms, cardinals); empty when missing.
std::vector<unsigned long> LongProperty(Display* d, Window w, const char* name, Atom type);
// A window's title: _NET_WM_NAME, else WM_NAME.
QString WindowTitle(Display* d, Window w);
// The window manager's clients, or without a window manager the root window's children.
std::vector<Window> TopLevelWindows(Display* d);

} // namespace kvs::x11
