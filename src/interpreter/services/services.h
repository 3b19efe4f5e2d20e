// Everything the core reaches outside itself, in one struct: the user's boxes and the
// event pump, script objects (by family), the system, drawing, the common dialogs,
// printing, media, the clipboard, messages between programs and plugins. The interpreter
// is handed one Services; a member left null is replaced by an implementation that
// answers as a program without that facility (no user, no display, no printer, no sound
// ...), so the core runs and is tested without any of them.
#pragma once

#include "services/canvas.h"
#include "services/clipboard.h"
#include "services/desktop_service.h"
#include "services/dialogs.h"
#include "services/media.h"
#include "services/messages.h"
#include "services/object_host.h"
#include "services/plugins.h"
#include "services/printing.h"
#include "services/system_service.h"

#include <memory>

namespace kvs {

class Kvs;

// How a module attaches its handlers to the rows of the interpreter's tables once it is
// loaded: Bind is called with the interpreter and with Data, the module's own, which it
// may hand on to the entries it binds (see EntryData).
struct BindingHook {
    void (*Bind)(Kvs& kvs, void* data) = nullptr;
    void* Data = nullptr;
};

// What a module gives the interpreter when it is loaded (Kvs::Load): at the start, and
// later for a module loaded in the middle of a run (the desktop module of a run whose
// boxes use the terminal, with the script's first window; a plugin).
struct Services {
    DesktopService* Desktop = nullptr; // boxes, input, the event pump
    // Script objects, by family (object_host.h). An ObjectHost given as Objects serves the
    // families left null here.
    ScriptObjects* Objects = nullptr; // windows and controls, their properties
    WindowHost* Windows = nullptr;    // shown, hidden, closed; the current window's settings
    ScreenFacts* Screen = nullptr;
    Keyboard* Keys = nullptr;
    EventFacts* Events = nullptr;
    TrayIcon* Tray = nullptr;
    SystemService* System = nullptr; // powering off, other programs' windows
    Canvas* Drawing = nullptr;       // the surface of the current container
    CommonDialogs* Dialogs = nullptr;
    PrintService* Printer = nullptr;
    MediaService* Media = nullptr;
    Clipboard* Clip = nullptr;
    MessageChannels* Messages = nullptr;
    PluginHost* Plugins = nullptr;
    // Run when the module is loaded, once the interpreter has its verb, function and
    // setting tables: the module binds its handlers to their rows (and may add rows).
    BindingHook BindHandlers{};

    // These services with the object families left null taken from the objects, when they
    // are an ObjectHost.
    Services WithObjectFamilies() const;
    // The services that `module` sets (its object families filled in) take the place of
    // these.
    void Take(const Services& module);
};

// A module that may still be loaded: the desktop module of a run whose boxes use the
// terminal, until the script makes its first window. Its families stand in as LateFamily.
class LateModule {
public:
    virtual ~LateModule() = default;
    // The services the module provides (object families filled in); loaded now when `load`
    // and not tried before. Null while it is not loaded, and when it cannot be.
    virtual const Services* Provided(bool load) = 0;
};

// The stand-in for a family of a module not loaded yet: the family's defaults ask it for the
// module's implementation (late_loadable.h), which `member` names among the module's
// services. One template for every family: the methods are listed only by the family.
template <typename Family> class LateFamily final : public Family {
public:
    LateFamily(LateModule& module, Family* Services::*member) : module_(module), member_(member) {}

protected:
    Family* Loaded(bool load) const override {
        const Services* provided = module_.Provided(load);
        return provided ? provided->*member_ : nullptr;
    }

private:
    LateModule& module_;
    Family* Services::*member_;
};

// The stand-ins for members left null, owned by the interpreter.
class NullServices {
public:
    NullServices();
    ~NullServices();
    // `given` with every null member replaced by the stand-in.
    Services Complete(const Services& given);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kvs
