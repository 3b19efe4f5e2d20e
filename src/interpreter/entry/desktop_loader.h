// Finding and loading the desktop module (desktop_module.h).
#pragma once

#include "desktop_module.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <memory>

namespace kvs {

// The desktop module: beside the program file, else where it was built, so that a
// standalone program (a copy of the program file, anywhere) finds it too. Loaded at most
// once and never unloaded.
class DesktopModule {
public:
    explicit DesktopModule(const QString& programPath) : programPath_(programPath) {}

    // The session with a display (it makes the application object); null, after a warning
    // on stderr, when the module cannot be loaded.
    std::unique_ptr<DesktopSession> Open(int& argc, char** argv);
    // The system service; null when the module cannot be loaded.
    SystemService* System();

private:
    QFunctionPointer Entry(const char* name);

    QString programPath_;
    QLibrary library_;
    bool tried_ = false;
};

// The objects of a run whose message boxes use the terminal: the desktop module is loaded,
// and the application object with windows made in place of the plain one, when the script
// first makes an object or names one (a text "object の property"). A script that never
// does runs as quickly and as small as without a display.
class LazyObjects : public ObjectHost {
public:
    LazyObjects(DesktopModule& module, int& argc, char** argv,
                std::unique_ptr<QCoreApplication>& app, std::unique_ptr<DesktopSession>& session)
        : module_(module), argc_(argc), argv_(argv), app_(app), session_(session) {}
    // The interpreter whose procedures the windows' events run, now or once they exist.
    void SetInterpreter(Kvs* kvs);

    // Asked before an object is made: the desktop opens.
    bool HasObjects() const override {
        return const_cast<LazyObjects*>(this)->Objects(true) != nullptr;
    }
    bool GetProperty(const QString& text, QString& value) override;
    bool Exists(const QString& name) override;
    bool SetProperty(const QString& target, const QString& valueText) override;
    bool ShowWindow(const QString& target, const QString& where, const QString& style) override;
    bool CreateObject(const QString& kindText, const QString& alias, bool visible) override;
    bool UseObject(const QString& kindText, const QString& alias) override;
    bool RemoveObject(const QString& text) override;
    bool RemoveItem(const QString& objectText, const QString& item) override;
    void HideObject(const QString& text) override;
    void BeginAbout(const QString& text) override;
    void EndAbout() override;
    void CloseObject(const QString& text) override;
    void KeepOpen() override;
    void AddTrayIcon() override;
    void RemoveTrayIcon() override;
    void ShowTrayBalloon(const QString& text, int style) override;
    bool SendKeys(const QString& keys, const QString& target, bool raw, QString& error) override;
    QString EventValue(EventField field) override;
    void SetPressedKey(const QString& keyName) override;
    QString ScreenValue(ScreenFact fact) override;
    bool KeyDown(int virtualKey) override;
    int WindowPointer() override;
    QString ContainerPosition() override;
    SelectionOutcome EditSelection(const QString& text, SelectionEdit edit) override;
    bool ApplySetting(WindowSetting setting, const QString& value) override;
    QString NameOf(quint64 object) override;
    quint64 ResolveName(const QString& text) override;
    void UseHostWindow(quint64 window) override;
    void ResetObjectState() override;
    void CloseDown() override;
    void Collect() override;
    bool HasEventSources() const override;

private:
    // The objects of the opened desktop (opened now when `open`); null without one.
    ObjectHost* Objects(bool open);
    // Calls `call` with the desktop's objects, or, without a desktop, with a host that
    // answers as a host without objects does.
    template <typename Call> auto With(bool open, Call call) {
        ObjectHost* objects = Objects(open);
        return call(objects ? *objects : none_);
    }
    // Whether a text can name an object's property (and so an object that may exist
    // without being made, as the prototypes do).
    static bool NamesProperty(const QString& text);

    DesktopModule& module_;
    int& argc_;
    char** argv_;
    std::unique_ptr<QCoreApplication>& app_;
    std::unique_ptr<DesktopSession>& session_;
    ObjectHost* objects_ = nullptr;
    bool tried_ = false;
    Kvs* kvs_ = nullptr;
    ObjectHost none_;
};

// The system service of a run in a terminal: the desktop module's, loaded on first use.
class TerminalSystem : public SystemService {
public:
    explicit TerminalSystem(DesktopModule& module) : module_(module) {}
    bool PowerOff() override;
    bool CloseWindowTitled(const QString& title) override;
    QStringList WindowTitles() override;
    QString ActiveWindowTitle() override;

private:
    DesktopModule& module_;
};

} // namespace kvs
