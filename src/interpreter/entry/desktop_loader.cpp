#include "desktop_loader.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace kvs {

std::unique_ptr<DesktopSession> DesktopModule::Open(int& argc, char** argv) {
    const auto open = reinterpret_cast<OpenDesktopFunction>(Entry(kOpenDesktopEntry));
    return std::unique_ptr<DesktopSession>(open ? open(argc, argv) : nullptr);
}

SystemService* DesktopModule::System() {
    const auto system = reinterpret_cast<SystemServiceFunction>(Entry(kSystemServiceEntry));
    return system ? system() : nullptr;
}

QFunctionPointer DesktopModule::Entry(const char* name) {
    if (!tried_) {
        tried_ = true;
        QStringList paths{QFileInfo(programPath_).absolutePath() +
                          QStringLiteral("/" QUILLMOR_DESKTOP_MODULE_NAME)};
        if (!paths.contains(QStringLiteral(QUILLMOR_DESKTOP_MODULE_PATH)))
            paths.append(QStringLiteral(QUILLMOR_DESKTOP_MODULE_PATH));
        QString errors;
        for (const QString& path : std::as_const(paths)) {
            library_.setFileName(path);
            // Every symbol now: a module that does not fit the program fails here, not in
            // the middle of a run.
            library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (library_.load()) break;
            errors += QStringLiteral("\n  ") + library_.errorString();
        }
        if (!library_.isLoaded())
            std::fprintf(stderr,
                         "quillmor: windows are not available: the desktop module cannot be "
                         "loaded:%s\n",
                         qPrintable(errors));
    }
    return library_.isLoaded() ? library_.resolve(name) : nullptr;
}

bool TerminalSystem::PowerOff() {
    SystemService* system = module_.System();
    return system && system->PowerOff();
}

bool TerminalSystem::CloseWindowTitled(const QString& title) {
    SystemService* system = module_.System();
    return system && system->CloseWindowTitled(title);
}

} // namespace kvs
