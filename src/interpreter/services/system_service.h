// The narrow interface to the system: powering off and closing other programs' windows.
#pragma once

#include <QString>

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
};

} // namespace kvs
