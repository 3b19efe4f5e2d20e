#include "desktop_loader.h"
#include "runtime/kvs.h"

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

void LateDesktop::SetInterpreter(Kvs* kvs) {
    kvs_ = kvs;
    if (session_) session_->SetInterpreter(kvs);
}

void LateDesktop::StandIn(Services& services) {
    services.Objects = &objects_;
    services.Windows = &windows_;
    services.Screen = &screen_;
    services.Keys = &keys_;
    services.Events = &events_;
    services.Tray = &tray_;
}

const Services* LateDesktop::Provided(bool load) {
    if (session_ && provided_.Objects) return &provided_;
    if (!load || tried_) return nullptr;
    tried_ = true;
    // The application object with windows takes the place of the plain one.
    app_.reset();
    session_ = module_.Open(argc_, argv_);
    if (!session_) {
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        return nullptr;
    }
    session_->Provide(provided_);
    provided_ = provided_.WithObjectFamilies();
    if (!provided_.Objects) return nullptr;
    session_->SetInterpreter(kvs_);
    // The state a run starts with (its main window), as if the objects had been there.
    provided_.Objects->ResetObjectState();
    // The desktop's services take the stand-ins' places, and its handlers their rows.
    if (kvs_) kvs_->Load(provided_);
    return &provided_;
}

const Services* TerminalSystem::Provided(bool load) {
    if (load && !tried_) {
        tried_ = true;
        provided_.System = module_.System();
    }
    return provided_.System ? &provided_ : nullptr;
}

} // namespace kvs
