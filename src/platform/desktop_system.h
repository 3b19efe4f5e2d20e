// The system service of a desktop session: power-off through the login manager, closing
// windows by title.
#pragma once

#include "services/system_service.h"

namespace kvs {

class DesktopSystem : public SystemService {
public:
    bool PowerOff() override;
    bool CloseWindowTitled(const QString& title) override;
    // The program's own windows where the X display does not show them (Qt's offscreen
    // platform), then the display's.
    QStringList WindowTitles() override;
    // The program's own active window, else the display's.
    QString ActiveWindowTitle() override;
};

} // namespace kvs
