// Other programs' windows on an X display, found by their titles.
#pragma once

#include <QString>

namespace kvs {

// Asks the top-level window whose title is exactly `title` to close, with the request that
// every X toolkit answers as if its close button was pressed (WM_DELETE_WINDOW). False when
// there is no X display or no window with that title.
bool CloseX11WindowTitled(const QString& title);

} // namespace kvs
