/*
 * Closes another application's window by its title under X11. CloseX11WindowTitled opens its own
 * display connection and lists the top-level windows through TopLevelWindows. It reads each title
 * with TitleOf; both helpers build on Property, which copies an X property into a vector and frees
 * the X buffer. The first window whose title matches exactly is sent a WM_DELETE_WINDOW request,
 * which leaves the closing to the window's owner.
 */
#include "menus_dialogs/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

namespace kvs {
namespace {

struct DisplayCloser {
    // Lets unique_ptr close the display connection on every return.
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// A window property as bytes; empty when missing.
std::vector<unsigned char> Property(Display* d, Window w, Atom property, Atom type, int* format,
                                    unsigned long* items) {
    Atom actualType = None;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    *items = 0;
    // The length argument counts 32-bit units, so up to 1 << 20 of them are read. A failure or a
    // missing property gives an empty vector.
    if (XGetWindowProperty(d, w, property, 0, 1 << 20, False, type, &actualType, format, items,
                           &after, &data) != Success ||
        !data)
        return {};
    // Xlib hands back 32-bit items as longs, so each takes sizeof(long) bytes in the buffer, while
    // 8- and 16-bit items take 1 and 2 bytes.
    const size_t unit = *format == 32 ? sizeof(long) : size_t(*format / 8);
    std::vector<unsigned char> out(data, data + *items * unit);
    XFree(data);
    return out;
}

QString TitleOf(Display* d, Window w) {
    int format = 0;
    unsigned long items = 0;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const std::vector<unsigned char> name = Property(d, w, netName, utf8, &format, &items);
    // The UTF-8 name is preferred; without it, WM_NAME is converted.
    if (!name.empty() && format == 8)
        return QString::fromUtf8(reinterpret_cast<const char*>(name.data()),
                                 qsizetype(name.size()));
    XTextProperty text{};
    if (!XGetWMName(d, w, &text) || !text.value) return QString();
    QString title;
    char** list = nullptr;
    int count = 0;
    // The conversion returns a negative code on error and otherwise a count of characters it could
    // not convert, hence >= Success.
    if (Xutf8TextPropertyToTextList(d, &text, &list, &count) >= Success && list && count > 0)
        title = QString::fromUtf8(list[0]);
    if (list) XFreeStringList(list);
    XFree(text.value);
    return title;
}

// The top-level windows: the window manager's list of clients, or without a window
// manager the children of the root window.
std::vector<Window> TopLevelWindows(Display* d) {
    const Window root = DefaultRootWindow(d);
    int format = 0;
    unsigned long items = 0;
    const std::vector<unsigned char> clients =
        Property(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False), XA_WINDOW, &format, &items);
    std::vector<Window> windows;
    // The client list is used only in format 32, read as unsigned long to match that buffer
    // layout.
    if (!clients.empty() && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(clients.data());
        windows.assign(ids, ids + items);
        return windows;
    }
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &count) && children) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

} // namespace

bool CloseX11WindowTitled(const QString& title) {
    // An empty title would match every window that has no title.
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
    for (const Window w : TopLevelWindows(d)) {
        if (TitleOf(d, w) != title) continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // Only the first window with that title is asked. XFlush sends the request before the
        // connection closes, and true means the request was sent, not that the window closed.
        XSendEvent(d, w, False, NoEventMask, &event);
        XFlush(d);
        return true;
    }
    return false;
}

} // namespace kvs
