#include "platform/desktop_system.h"

#include "platform/x11_windows.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QWidget>

namespace kvs {

bool DesktopSystem::PowerOff() {
    // The login manager's ordinary request; it applies the system's own policy.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    call << false;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool DesktopSystem::CloseWindowTitled(const QString& title) {
    // The interpreter's own windows first, then every other program's on the display.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets) {
            if (w->isVisible() && w->windowTitle() == title) {
                w->close();
                return true;
            }
        }
    }
    return CloseX11WindowTitled(title);
}

} // namespace kvs
