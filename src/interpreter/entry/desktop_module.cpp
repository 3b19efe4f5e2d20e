// The desktop module: the session with a display that the program loads when it uses one.
#include "desktop_module.h"

#include "menus_dialogs/qt_desktop_service.h"
#include "objects/object_layer.h"
#include "platform/desktop_system.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QFileDialog>

namespace kvs {
namespace {

class QtSession : public DesktopSession {
public:
    // The application object is the first member, so it already exists when the fonts are set up.
    QtSession(int& argc, char** argv) : app_(argc, argv) { SetUpFonts(); }
    // Detaches the objects first, so no window event reaches the interpreter while the members go,
    // last of all the application object.
    ~QtSession() override { objects_.SetInterpreter(nullptr); }

    bool ScreenVisible() const override {
        const QString platform = QGuiApplication::platformName();
        // Any other platform name counts as visible; when this is false, main uses the terminal
        // for boxes.
        return platform != u"offscreen" && platform != u"minimal";
    }
    DesktopService& Boxes() override { return boxes_; }
    // The boxes are left out, so the caller chooses between these windows and the terminal.
    void Provide(Services& services) override {
        services.Objects = &objects_;
        services.System = &system_;
    }
    bool AnyWindowOpen() override { return kvs::AnyWindowOpen(); }
    void SetInterpreter(Kvs* kvs) override { objects_.SetInterpreter(kvs); }
    QString AskScriptFile() override {
        return QFileDialog::getOpenFileName(nullptr,
                                            QStringLiteral("Kavunoプログラムを指定して実行"),
                                            QString(), QStringLiteral("Kavunoファイル (*.kvs)"));
    }
    void SetBusyCursor(bool busy) override {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

private:
    QApplication app_; // first made, last gone
    QtDesktopService boxes_;
    DesktopSystem system_;
    ObjectLayer objects_;
};

} // namespace
} // namespace kvs

// The caller owns the new session; DesktopModule::Open wraps it in a unique_ptr.
extern "C" Q_DECL_EXPORT kvs::DesktopSession* quillmor_open_desktop(int& argc, char** argv) {
    return new kvs::QtSession(argc, argv);
}

extern "C" Q_DECL_EXPORT kvs::SystemService* quillmor_system_service() {
    // Made on the first call and shared by every later one, without any session or application
    // object with windows.
    static kvs::DesktopSystem system;
    return &system;
}
