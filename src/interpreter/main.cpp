// The program: runs a script file, in a window session or in a terminal.
#include "interpreter/console_desktop.h"
#include "interpreter/kvs.h"
#include "interpreter/protection.h"
#include "menus_dialogs/desktop_system.h"
#include "menus_dialogs/qt_desktop_service.h"
#include "objects/object_layer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Shown by --help; the exit statuses listed are those main returns.
constexpr char kUsage[] =
    "Usage: quillmor [--console] [/run] SCRIPT.kvs\n"
    "Runs a Kavuno script.\n"
    "\n"
    "  --console   message boxes and input boxes use the terminal\n"
    "              (automatic when no display is available)\n"
    "  /run FILE   run FILE (the same as giving FILE)\n"
    "  --protection GROUPS\n"
    "              forbid the groups of system-affecting commands named by the\n"
    "              digits of GROUPS (0 registry, 1 files, 2 programs and the system,\n"
    "              3 native calls, 4 ask before each); \"\" allows everything\n"
    "  --protection-show\n"
    "              show the stored protection setting\n"
    "  --help      show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when the script ran to its end, 1 when it could not be read,\n"
    "2 when the run was ended from an error box.\n";

// Any non-empty DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM counts as a display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (x && *x) || (wayland && *wayland) || (platform && *platform);
}

} // namespace

int main(int argc, char** argv) {
    bool console = false;
    QStringList rest;
    // Options are recognised only before the first other argument; after that every argument is
    // part of the command line.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (rest.isEmpty() && arg == u"--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (rest.isEmpty() && arg == u"--version") {
            std::printf("quillmor %s\n", QUILLMOR_VERSION);
            return 0;
        }
        if (rest.isEmpty() && arg == u"--protection-show") {
            const QString key = kvs::ReadProtectionKey();
            // The stored key has one extra character at each end; a key of two characters or fewer
            // shows as "none".
            const QString groups = key.size() > 2 ? key.mid(1, key.size() - 2) : QString();
            std::printf("groups: %s%s\n",
                        qPrintable(groups.isEmpty() ? QStringLiteral("none") : groups),
                        kvs::ProtectionKeyValid(key) ? "" : " (damaged)");
            return 0;
        }
        if (rest.isEmpty() && arg == u"--protection") {
            // A missing value counts as empty and clears the setting.
            QString groups = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
            QString unique;
            for (QChar c : groups) {
                // Any non-digit rejects the whole value with status 2 and writes nothing.
                if (c < u'0' || c > u'9') {
                    std::fputs("quillmor: --protection takes the digits 0 to 9\n", stderr);
                    return 2;
                }
                // Repeated digits are kept once, so "1101" becomes "10".
                if (!unique.contains(c)) unique += c;
            }
            const QString key = unique.isEmpty() ? QString() : kvs::MakeProtectionKey(unique);
            if (!kvs::WriteProtectionKey(key)) {
                std::fputs("quillmor: the protection setting could not be written\n", stderr);
                return 1;
            }
            return 0;
        }
        if (rest.isEmpty() && arg == u"--console") {
            console = true;
            continue;
        }
        rest.append(arg);
    }
    // The command line as one text; "/run " before the file name is a switch.
    QString commandLine = rest.join(u' ');
    // The "/run " prefix is matched without regard to letter case.
    if (commandLine.left(5).toLower() == u"/run ") commandLine = commandLine.mid(5);

    const bool display = HasDisplay();
    // Without a display the terminal is the only place dialogs can appear.
    if (!display) console = true;
    std::unique_ptr<QCoreApplication> app;
    // Widgets need a QApplication; without a display a QCoreApplication is used instead.
    if (display)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    std::unique_ptr<kvs::DesktopService> desktop;
    if (console) {
        auto consoleDesktop = std::make_unique<kvs::ConsoleDesktop>();
        // The callback reports whether any window is still open.
        if (display) consoleDesktop->SetEventSources([] { return kvs::AnyWindowOpen(); });
        desktop = std::move(consoleDesktop);
    } else {
        desktop = std::make_unique<kvs::QtDesktopService>();
    }

    kvs::DesktopSystem system;
    // Windows and controls need a display; without one, scripts that make them are told so.
    std::unique_ptr<kvs::ObjectLayer> objects;
    // Without a display, objects stays null and the interpreter gets no object layer.
    if (display) objects = std::make_unique<kvs::ObjectLayer>();
    kvs::Kvs interpreter(desktop.get(), objects.get(), &system);
    // The objects outlive the interpreter: they must not reach it once it is gone.
    struct Detach {
        kvs::ObjectLayer* objects;
        ~Detach() {
            if (objects) objects->SetInterpreter(nullptr);
        }
    } detach{objects.get()};
    // Links the layer back to the interpreter; Detach undoes this before the interpreter is
    // destroyed, since it is declared after it.
    if (objects) objects->SetInterpreter(&interpreter);
    if (commandLine.isEmpty()) {
        // With no file given, the terminal asks for a name and the window session opens a file
        // dialog; an empty answer or a cancel ends with status 0.
        if (console) {
            const auto answer =
                desktop->InputBox(QStringLiteral("Kavunoプログラムファイル名を入力してください。"),
                                  QString(), interpreter.ProgramTitle);
            if (!answer || answer->isEmpty()) return 0;
            commandLine = *answer;
        } else {
            commandLine = QFileDialog::getOpenFileName(
                nullptr, QStringLiteral("Kavunoプログラムを指定して実行"), QString(),
                QStringLiteral("Kavunoファイル (*.kvs)"));
            if (commandLine.isEmpty()) return 0;
        }
    }
    // Status 1 when the file could not be run, 2 when the user ended the run from an error box,
    // otherwise 0.
    if (!interpreter.RunFile(commandLine)) return 1;
    return interpreter.GetStatus() == kvs::kEndedByUser ? 2 : 0;
}
