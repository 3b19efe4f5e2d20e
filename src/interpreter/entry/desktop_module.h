// The desktop side of the program (windows and controls, Qt boxes and dialogs, the X11 and
// login-manager system service) is a module of its own, loaded only when a run uses a
// display: a run in a terminal then loads no window libraries and starts quicker.
//
// The module finds the interpreter's code in the program that loads it (the program
// exports its symbols), so there is one interpreter, with one set of tables and state.
#pragma once

#include "services/services.h"

#include <QString>

namespace kvs {

class Kvs;

// A session with a display: the application object with windows and the desktop
// services. Made by the module's OpenDesktop; deleting it ends the application object.
class DesktopSession {
public:
    virtual ~DesktopSession() = default;

    // Whether anybody sees the windows: Qt's offscreen and minimal platforms draw into
    // memory only, so a box there would wait for an answer that cannot come.
    virtual bool ScreenVisible() const = 0;
    // Message and input boxes as windows.
    virtual DesktopService& Boxes() = 0;
    // Fills in the services of the desktop side (objects, the system ...) and the hook that
    // binds its handlers, as the interpreter loads them (Kvs::Load) at the start or when
    // the session is opened late; the boxes are left to the caller, who may keep them in
    // the terminal.
    virtual void Provide(Services& services) = 0;
    // Whether any window of the program can still deliver events.
    virtual bool AnyWindowOpen() = 0;
    // The interpreter whose procedures the windows' events run (null: none any more).
    virtual void SetInterpreter(Kvs* kvs) = 0;
    // Asks for a script with the open dialog; empty when cancelled.
    virtual QString AskScriptFile() = 0;
    // The hourglass pointer on or off.
    virtual void SetBusyCursor(bool busy) = 0;
};

// The module's entries, looked up by name (C linkage).
// Makes the application object with windows (from argc and argv, which must outlive it)
// and the session.
using OpenDesktopFunction = DesktopSession* (*)(int& argc, char** argv);
inline constexpr char kOpenDesktopEntry[] = "quillmor_open_desktop";
// The system service (powering off, closing other programs' windows) without windows of
// the program's own, for a run in a terminal.
using SystemServiceFunction = SystemService* (*)();
inline constexpr char kSystemServiceEntry[] = "quillmor_system_service";

} // namespace kvs
