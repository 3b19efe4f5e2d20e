// The desktop service with Qt widgets: real message boxes and input boxes.
#pragma once

#include "services/desktop_service.h"

namespace kvs {

class QtDesktopService : public DesktopService {
public:
    int MessageBox(const QString& text, int style, const QString& title, BoxKind kind) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& defaultText,
                                    const QString& title) override;
    void ProcessEvents() override;
    bool HasEventSources() override;
    void Sleep(int milliseconds) override;
};

// Whether any visible top-level window is open.
bool AnyWindowOpen();

} // namespace kvs
