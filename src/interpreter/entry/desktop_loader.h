// Finding and loading the desktop module (desktop_module.h).
#pragma once

#include "desktop_module.h"

#include <QLibrary>
#include <QString>
#include <memory>

namespace kvs {

// The desktop module: beside the program file, else where it was built, so that a
// standalone program (a copy of the program file, anywhere) finds it too. Loaded at most
// once and never unloaded.
class DesktopModule {
public:
    explicit DesktopModule(const QString& programPath) : programPath_(programPath) {}

    // The session with a display (it makes the application object); null, after a warning
    // on stderr, when the module cannot be loaded.
    std::unique_ptr<DesktopSession> Open(int& argc, char** argv);
    // The system service; null when the module cannot be loaded.
    SystemService* System();

private:
    QFunctionPointer Entry(const char* name);

    QString programPath_;
    QLibrary library_;
    bool tried_ = false;
};

// The system service of a run in a terminal: the desktop module's, loaded on first use.
class TerminalSystem : public SystemService {
public:
    explicit TerminalSystem(DesktopModule& module) : module_(module) {}
    bool PowerOff() override;
    bool CloseWindowTitled(const QString& title) override;

private:
    DesktopModule& module_;
};

} // namespace kvs
