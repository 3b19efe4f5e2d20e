/*
 * Lists, reads and closes the top-level windows of the X display for the desktop system service.
 * Each of the three entry points opens its own connection to the default display, held so that it
 * closes on every return, and ignores X errors for as long as it runs, so a window that vanishes
 * during the walk costs nothing. Listing skips windows that have an owner and windows that are
 * neither mapped nor marked hidden. Closing asks the first window whose title matches exactly to
 * close itself instead of destroying it.
 */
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

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Ignores X errors while it lives: a window that went away meanwhile is not an error here.
class QuietErrors {
public:
    // The handler is process-wide; each function declares this after the display, so the previous
    // handler is back before the display closes.
    QuietErrors() : previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
    ~QuietErrors() { XSetErrorHandler(previous_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    XErrorHandler previous_;
};

// A minimised window is unmapped but carries _NET_WM_STATE_HIDDEN, so it still counts; a window
// that cannot be read (gone already) does not.
bool ShownOrMinimised(Display* d, Window w) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, w, &attributes)) return false;
    if (attributes.map_state == IsViewable) return true;
    const Atom hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
    for (const unsigned long state : x11::LongProperty(d, w, "_NET_WM_STATE", XA_ATOM))
        if (state == hidden) return true;
    return false;
}

} // namespace

QStringList X11WindowTitles() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return {};
    Display* d = display.get();
    const QuietErrors quiet;
    QStringList titles;
    for (const Window w : x11::TopLevelWindows(d)) {
        Window owner = 0;
        // Windows with an owner (dialogs) are left out, as the program's own parented windows are.
        if (XGetTransientForHint(d, w, &owner) && owner) continue;
        if (!ShownOrMinimised(d, w)) continue;
        const QString title = x11::WindowTitle(d, w);
        if (!title.isEmpty()) titles.append(title);
    }
    return titles;
}

QString X11ActiveWindowTitle() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return {};
    Display* d = display.get();
    const QuietErrors quiet;
    const Window root = DefaultRootWindow(d);
    const std::vector<unsigned long> active =
        x11::LongProperty(d, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // A window manager that reports 0 means no window is active, which gives an empty title with
    // no fallback to the focus.
    if (!active.empty())
        return active.front() ? x11::WindowTitle(d, Window(active.front())) : QString();
    // Without a window manager: the window with the keyboard focus, or the top-level window
    // that holds it.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Climbs from the focus window through its parents to the first one with a title; None,
    // PointerRoot or the root ends the search empty.
    while (focus != 0 && focus != PointerRoot && focus != root) {
        const QString title = x11::WindowTitle(d, focus);
        if (!title.isEmpty()) return title;
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, focus, &rootReturn, &parent, &children, &count)) break;
        if (children) XFree(children);
        focus = parent;
    }
    return {};
}

bool CloseX11WindowTitled(const QString& title) {
    // An empty title would match every untitled window, so it closes nothing.
    if (title.isEmpty()) return false;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return false;
    Display* d = display.get();
    const QuietErrors quiet;
    for (const Window w : x11::TopLevelWindows(d)) {
        if (x11::WindowTitle(d, w) != title) continue;
        // WM_PROTOCOLS with WM_DELETE_WINDOW is the request a title bar's close button makes; the
        // client may refuse it, so true means only that it was sent.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &event);
        // Sends the request now; only the first window with the title is asked.
        XFlush(d);
        return true;
    }
    return false;
}

} // namespace kvs
