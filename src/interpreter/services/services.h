// Everything the core reaches outside itself, in one struct: the user's boxes and the
// event pump, script objects, the system, drawing, the common dialogs, printing, media,
// the clipboard, messages between programs and plugins. The interpreter is handed one
// Services; a member left null is replaced by an implementation that answers as a
// program without that facility (no user, no display, no printer, no sound ...), so the
// core runs and is tested without any of them.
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

struct Services {
    DesktopService* Desktop = nullptr; // boxes, input, the event pump
    ObjectHost* Objects = nullptr;     // windows and controls
    SystemService* System = nullptr;   // powering off, other programs' windows
    Canvas* Drawing = nullptr;         // the surface of the current container
    CommonDialogs* Dialogs = nullptr;
    PrintService* Printer = nullptr;
    MediaService* Media = nullptr;
    Clipboard* Clip = nullptr;
    MessageChannels* Messages = nullptr;
    PluginHost* Plugins = nullptr;
    // Called once the interpreter has built its verb, function and setting tables: the
    // desktop side attaches its handlers to their rows (and adds rows of its own) here.
    void (*BindHandlers)(Kvs& kvs) = nullptr;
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
