/*
 * Reads windows and their properties from an X display through Xlib. LongProperty and WindowTitle
 * each ask XGetWindowProperty for up to 1 << 16 units of a property and free whatever Xlib hands
 * back. TopLevelWindows builds on LongProperty to read the window manager's client list and falls
 * back to the root window's children. Callers pass a display they have opened; nothing here opens
 * or closes one.
 */
#include "platform/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace kvs::x11 {

std::vector<unsigned long> LongProperty(Display* d, Window w, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &actualType,
                           &format, &items, &after, &data) == Success &&
        data && format == 32) {
        // Xlib returns 32-bit items as an array of C longs, so items is read as unsigned long
        // whatever the platform's long size; a failed call or data of another format leaves the
        // vector empty.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out.assign(values, values + items);
    }
    // Xlib may hand back data even when the format is not the one asked for, so it is freed on
    // every path.
    if (data) XFree(data);
    return out;
}

QString WindowTitle(Display* d, Window w) {
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1 << 16, False,
                           XInternAtom(d, "UTF8_STRING", False), &actualType, &format, &items,
                           &after, &data) == Success &&
        data && format == 8) {
        // For 8-bit data, items is the byte count, so the title does not depend on a terminating
        // zero.
        const QString title =
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(items));
        XFree(data);
        return title;
    }
    if (data) XFree(data);
    XTextProperty text{};
    // WM_NAME may be in another encoding; Xutf8TextPropertyToTextList converts it, and a positive
    // result (characters it could not convert) still yields a usable first string.
    if (!XGetWMName(d, w, &text) || !text.value) return QString();
    QString title;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(d, &text, &list, &count) >= Success && list && count > 0)
        title = QString::fromUtf8(list[0]);
    if (list) XFreeStringList(list);
    XFree(text.value);
    return title;
}

std::vector<Window> TopLevelWindows(Display* d) {
    const Window root = DefaultRootWindow(d);
    // Each client-list item is a window id; an empty list (no window manager, or no such property)
    // selects the fallback.
    const std::vector<unsigned long> clients = LongProperty(d, root, "_NET_CLIENT_LIST", XA_WINDOW);
    if (!clients.empty()) return std::vector<Window>(clients.begin(), clients.end());
    std::vector<Window> windows;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The root's children also include unmapped windows, so callers filter what they need.
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &count) && children) {
        windows.assign(children, children + count);
        XFree(children);
    }
    return windows;
}

} // namespace kvs::x11
