#include "platform/x11_windows.h"

#include "platform/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace kvs {
namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

} // namespace

bool CloseX11WindowTitled(const QString& title) {
    if (title.isEmpty()) return false;
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return false;
    Display* d = display.get();
    // A window that went away meanwhile is not an error here.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Restore {
        XErrorHandler handler;
        ~Restore() { XSetErrorHandler(handler); }
    } restore{previous};
    for (const Window w : x11::TopLevelWindows(d)) {
        if (x11::WindowTitle(d, w) != title) continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &event);
        XFlush(d);
        return true;
    }
    return false;
}

} // namespace kvs
