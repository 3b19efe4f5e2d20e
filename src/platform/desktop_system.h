// The system service of a desktop session: power-off through the login manager, closing
// windows by title.
#pragma once

#include "services/system_service.h"

namespace kvs {

class DesktopSystem : public SystemService {
public:
    bool PowerOff() override;
    bool CloseWindowTitled(const QString& title) override;
};

} // namespace kvs
