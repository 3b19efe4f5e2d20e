// The narrow interface to the system: powering off, other programs' windows. Every
// default answers as a system without a display: no windows.
#pragma once

#include <QString>
#include <QStringList>

namespace kvs {

class SystemService {
public:
    virtual ~SystemService() = default;
    // Asks the system to power off; false when the request could not be made.
    virtual bool PowerOff() { return false; }
    // Asks the top-level window with exactly that title to close; false when none has it.
    virtual bool CloseWindowTitled(const QString& title) {
        (void)title;
        return false;
    }
    // The titles of the visible top-level windows that no other window owns, empty titles
    // left out.
    virtual QStringList WindowTitles() { return {}; }
    // The title of the window that has the focus; empty when none.
    virtual QString ActiveWindowTitle() { return {}; }
};

} // namespace kvs
