#include "desktop_loader.h"
#include "resources/window_kinds.h"
#include "text/brackets.h"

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

void LazyObjects::SetInterpreter(Kvs* kvs) {
    kvs_ = kvs;
    if (session_) session_->SetInterpreter(kvs);
}

ObjectHost* LazyObjects::Objects(bool open) {
    if (objects_ || !open || tried_) return objects_;
    tried_ = true;
    // The application object with windows takes the place of the plain one.
    app_.reset();
    session_ = module_.Open(argc_, argv_);
    if (!session_) {
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        return nullptr;
    }
    Services provided;
    session_->Provide(provided);
    objects_ = provided.Objects;
    session_->SetInterpreter(kvs_);
    // The state a run starts with (its main window), as if the objects had been there.
    objects_->ResetObjectState();
    return objects_;
}

bool LazyObjects::NamesProperty(const QString& text) {
    return FindOutsideBrackets(text, u"の") > 0;
}

bool LazyObjects::GetProperty(const QString& text, QString& value) {
    return With(NamesProperty(text), [&](ObjectHost& h) { return h.GetProperty(text, value); });
}
bool LazyObjects::Exists(const QString& name) {
    return With(true, [&](ObjectHost& h) { return h.Exists(name); });
}
bool LazyObjects::SetProperty(const QString& target, const QString& valueText) {
    return With(NamesProperty(target),
                [&](ObjectHost& h) { return h.SetProperty(target, valueText); });
}
bool LazyObjects::ShowWindow(const QString& target, const QString& where, const QString& style) {
    // Only a window word can name a window before any object was made.
    return With(res::WindowKindOf(target.trimmed()) != nullptr,
                [&](ObjectHost& h) { return h.ShowWindow(target, where, style); });
}
bool LazyObjects::CreateObject(const QString& kindText, const QString& alias, bool visible) {
    return With(true, [&](ObjectHost& h) { return h.CreateObject(kindText, alias, visible); });
}
bool LazyObjects::UseObject(const QString& kindText, const QString& alias) {
    return With(true, [&](ObjectHost& h) { return h.UseObject(kindText, alias); });
}
bool LazyObjects::RemoveObject(const QString& text) {
    return With(true, [&](ObjectHost& h) { return h.RemoveObject(text); });
}
bool LazyObjects::RemoveItem(const QString& objectText, const QString& item) {
    return With(true, [&](ObjectHost& h) { return h.RemoveItem(objectText, item); });
}
void LazyObjects::HideObject(const QString& text) {
    With(!text.isEmpty(), [&](ObjectHost& h) { return h.HideObject(text); });
}
void LazyObjects::BeginAbout(const QString& text) {
    With(true, [&](ObjectHost& h) { return h.BeginAbout(text); });
}
void LazyObjects::EndAbout() {
    With(false, [&](ObjectHost& h) { return h.EndAbout(); });
}
void LazyObjects::CloseObject(const QString& text) {
    With(false, [&](ObjectHost& h) { return h.CloseObject(text); });
}
void LazyObjects::KeepOpen() {
    With(false, [&](ObjectHost& h) { return h.KeepOpen(); });
}
void LazyObjects::AddTrayIcon() {
    With(true, [&](ObjectHost& h) { return h.AddTrayIcon(); });
}
void LazyObjects::RemoveTrayIcon() {
    With(false, [&](ObjectHost& h) { return h.RemoveTrayIcon(); });
}
void LazyObjects::ShowTrayBalloon(const QString& text, int style) {
    With(true, [&](ObjectHost& h) { return h.ShowTrayBalloon(text, style); });
}
bool LazyObjects::SendKeys(const QString& keys, const QString& target, bool raw, QString& error) {
    return With(true, [&](ObjectHost& h) { return h.SendKeys(keys, target, raw, error); });
}
QString LazyObjects::EventValue(EventField field) {
    return With(false, [&](ObjectHost& h) { return h.EventValue(field); });
}
void LazyObjects::SetPressedKey(const QString& keyName) {
    With(false, [&](ObjectHost& h) { return h.SetPressedKey(keyName); });
}
QString LazyObjects::ScreenValue(ScreenFact fact) {
    // The screen is known only to the desktop: it opens for the question.
    return With(true, [&](ObjectHost& h) { return h.ScreenValue(fact); });
}
bool LazyObjects::KeyDown(int virtualKey) {
    return With(true, [&](ObjectHost& h) { return h.KeyDown(virtualKey); });
}
int LazyObjects::WindowPointer() {
    return With(false, [&](ObjectHost& h) { return h.WindowPointer(); });
}
QString LazyObjects::ContainerPosition() {
    // The main window is there as soon as the desktop is.
    return With(true, [&](ObjectHost& h) { return h.ContainerPosition(); });
}
// Before the desktop opens no object can hold a selection.
ObjectHost::SelectionOutcome LazyObjects::EditSelection(const QString& text, SelectionEdit edit) {
    return With(false, [&](ObjectHost& h) { return h.EditSelection(text, edit); });
}
bool LazyObjects::ApplySetting(WindowSetting setting, const QString& value) {
    return With(true, [&](ObjectHost& h) { return h.ApplySetting(setting, value); });
}
QString LazyObjects::NameOf(quint64 object) {
    return With(false, [&](ObjectHost& h) { return h.NameOf(object); });
}
quint64 LazyObjects::ResolveName(const QString& text) {
    return With(true, [&](ObjectHost& h) { return h.ResolveName(text); });
}
void LazyObjects::UseHostWindow(quint64 window) {
    With(true, [&](ObjectHost& h) { return h.UseHostWindow(window); });
}
void LazyObjects::ResetObjectState() {
    With(false, [&](ObjectHost& h) { return h.ResetObjectState(); });
}
void LazyObjects::CloseDown() {
    With(false, [&](ObjectHost& h) { return h.CloseDown(); });
}
void LazyObjects::Collect() {
    With(false, [&](ObjectHost& h) { return h.Collect(); });
}
bool LazyObjects::HasEventSources() const {
    return objects_ && objects_->HasEventSources();
}

bool TerminalSystem::PowerOff() {
    SystemService* system = module_.System();
    return system && system->PowerOff();
}

bool TerminalSystem::CloseWindowTitled(const QString& title) {
    SystemService* system = module_.System();
    return system && system->CloseWindowTitled(title);
}

QStringList TerminalSystem::WindowTitles() {
    SystemService* system = module_.System();
    return system ? system->WindowTitles() : QStringList();
}

QString TerminalSystem::ActiveWindowTitle() {
    SystemService* system = module_.System();
    return system ? system->ActiveWindowTitle() : QString();
}

} // namespace kvs
