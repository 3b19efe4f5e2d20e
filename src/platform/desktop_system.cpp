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

namespace {

// Whether the program's own windows are windows of the X display (and so listed there).
bool OwnWindowsOnX11() {
    return QGuiApplication::platformName() == u"xcb";
}

} // namespace

QStringList DesktopSystem::WindowTitles() {
    QStringList titles;
    const bool ownWindows = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (ownWindows && !OwnWindowsOnX11()) {
        const auto widgets = QApplication::topLevelWidgets();
        for (const QWidget* w : widgets) {
            // Dialogs and tool windows have an owner; a window without a parent has none.
            if (w->isVisible() && !w->parentWidget() && !w->windowTitle().isEmpty() &&
                (w->windowType() == Qt::Window || w->windowType() == Qt::Widget))
                titles.append(w->windowTitle());
        }
    }
    titles += X11WindowTitles();
    return titles;
}

QString DesktopSystem::ActiveWindowTitle() {
    QString title;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (const QWidget* active = QApplication::activeWindow()) title = active->windowTitle();
    }
    if (title.isEmpty()) title = X11ActiveWindowTitle();
    // The system's answer holds at most 255 characters.
    return title.left(255);
}

} // namespace kvs
