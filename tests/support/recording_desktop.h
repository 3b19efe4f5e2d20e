// A desktop service for tests without a user: it records the text of every box, answers OK
// and cancels every input.
#pragma once

#include "services/desktop_service.h"

#include <QStringList>

namespace kvs::test {

class RecordingDesktop : public DesktopService {
public:
    QStringList boxes;
    int MessageBox(const QString& text, int, const QString&, BoxKind) override {
        boxes.append(text);
        return kAnswerOk;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void ProcessEvents() override {}
    bool HasEventSources() override { return false; }
};

} // namespace kvs::test
