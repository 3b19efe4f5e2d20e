// Drives the key sender for its desktop test:
//   send_keys_driver keys|raw TARGET TEXT   activates TARGET, then types TEXT
//   send_keys_driver keymap                 prints the display's keyboard mapping
// An error is written to stderr with exit status 2.
#include "objects/key_sender.h"

#include <QString>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

int PrintKeymap() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(d, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    for (int code = minCode; code <= maxCode; ++code) {
        std::printf("%d", code);
        for (int level = 0; level < perCode; ++level)
            std::printf(" %lx", map[(code - minCode) * perCode + level]);
        std::printf("\n");
    }
    XFree(map);
    XCloseDisplay(d);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "keymap") == 0) return PrintKeymap();
    if (argc != 4) {
        std::fprintf(stderr, "usage: send_keys_driver keys|raw TARGET TEXT\n");
        return 1;
    }
    const bool raw = std::strcmp(argv[1], "raw") == 0;
    QString error;
    if (!kvs::ActivateX11Window(QString::fromUtf8(argv[2]), &error) ||
        !(raw ? kvs::SendRawKeysX11(QString::fromUtf8(argv[3]), &error)
              : kvs::SendKeysX11(QString::fromUtf8(argv[3]), &error))) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    return 0;
}
