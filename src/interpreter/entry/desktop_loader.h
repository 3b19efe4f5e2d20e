// Finding and loading the desktop module (desktop_module.h).
#pragma once

#include "desktop_module.h"

#include <QCoreApplication>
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

// The desktop of a run whose boxes use the terminal: the desktop module is loaded, and the
// application object with windows made in place of the plain one, for the first call that
// needs it (object_host.h tells which: making or naming an object, a question about the
// screen ...). Until then its object families stand in for the desktop's; then the
// interpreter loads the desktop (Kvs::Load): its services take their places and its
// handlers their rows. A script that never needs it runs as quickly and as small as
// without a display.
class LateDesktop final : public LateModule {
public:
    LateDesktop(DesktopModule& module, int& argc, char** argv,
                std::unique_ptr<QCoreApplication>& app, std::unique_ptr<DesktopSession>& session)
        : module_(module), argc_(argc), argv_(argv), app_(app), session_(session) {}
    // The interpreter whose procedures the windows' events run, now or once they exist.
    void SetInterpreter(Kvs* kvs);
    // Puts the stand-ins for the desktop's object families into `services`.
    void StandIn(Services& services);

    const Services* Provided(bool load) override;

private:
    DesktopModule& module_;
    int& argc_;
    char** argv_;
    std::unique_ptr<QCoreApplication>& app_;
    std::unique_ptr<DesktopSession>& session_;
    Services provided_;
    bool tried_ = false;
    Kvs* kvs_ = nullptr;
    LateFamily<ScriptObjects> objects_{*this, &Services::Objects};
    LateFamily<WindowHost> windows_{*this, &Services::Windows};
    LateFamily<ScreenFacts> screen_{*this, &Services::Screen};
    LateFamily<Keyboard> keys_{*this, &Services::Keys};
    LateFamily<EventFacts> events_{*this, &Services::Events};
    LateFamily<TrayIcon> tray_{*this, &Services::Tray};
};

// The system service of a run in a terminal: the desktop module's, loaded without windows
// for the first call that needs it.
class TerminalSystem final : public LateModule {
public:
    explicit TerminalSystem(DesktopModule& module) : module_(module) {}
    // Puts the stand-in for the module's system service into `services`.
    void StandIn(Services& services) { services.System = &system_; }

    const Services* Provided(bool load) override;

private:
    DesktopModule& module_;
    Services provided_;
    bool tried_ = false;
    LateFamily<SystemService> system_{*this, &Services::System};
};

} // namespace kvs
