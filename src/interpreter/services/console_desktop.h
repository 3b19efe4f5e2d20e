// The desktop service of a terminal: boxes are printed, answers and input read from the
// standard input.
#pragma once

#include "services/desktop_service.h"

#include <cstdio>
#include <functional>

namespace kvs {

class ConsoleDesktop : public DesktopService {
public:
    ConsoleDesktop(std::FILE* in = stdin, std::FILE* out = stdout, std::FILE* err = stderr);

    int MessageBox(const QString& text, int style, const QString& title, BoxKind kind) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& defaultText,
                                    const QString& title) override;
    void ProcessEvents() override;
    bool HasEventSources() override;

    // Where windows are real (a display is present), the caller tells whether any can
    // still deliver events.
    void SetEventSources(std::function<bool()> sources) { sources_ = std::move(sources); }

    // The text as printed: CR LF and lone CR become LF.
    static QByteArray ConsoleText(const QString& text);

private:
    std::optional<QString> ReadLine();
    void Write(std::FILE* stream, const QString& text);

    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    std::function<bool()> sources_;
};

} // namespace kvs
