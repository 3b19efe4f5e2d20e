/*
 * Implements the desktop service with Qt dialogs. MessageBox turns the style bits into an icon and
 * up to three answer buttons, which ButtonsOf and DefaultButtonOf choose. It runs the box modally
 * and maps the clicked button back to its answer code. InputBox wraps QInputDialog, while Sleep
 * and ProcessEvents keep the Qt event loop running so that windows stay responsive while a script
 * waits.
 */
#include "menus_dialogs/qt_desktop_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace kvs {
namespace {

QMessageBox::StandardButton ButtonFor(int answer) {
    switch (answer) {
    case kAnswerOk:
        return QMessageBox::Ok;
    case kAnswerCancel:
        return QMessageBox::Cancel;
    case kAnswerAbort:
        return QMessageBox::Abort;
    case kAnswerRetry:
        return QMessageBox::Retry;
    case kAnswerIgnore:
        return QMessageBox::Ignore;
    case kAnswerYes:
        return QMessageBox::Yes;
    case kAnswerNo:
        return QMessageBox::No;
    default:
        // An answer code without a Qt button gives NoButton.
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconFor(int style) {
    // Only the bits under 0x70 choose the icon, and any other value there gives no icon.
    switch (style & 0x70) {
    case kIconError:
        return QMessageBox::Critical;
    case kIconQuestion:
        return QMessageBox::Question;
    case kIconWarning:
        return QMessageBox::Warning;
    case kIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtDesktopService::MessageBox(const QString& text, int style, const QString& title,
                                 BoxKind kind) {
    (void)kind;
    QMessageBox box(IconFor(style), title, text);
    int answers[3];
    const int count = ButtonsOf(style, answers);
    for (int i = 0; i < count; ++i)
        box.addButton(ButtonFor(answers[i]));
    box.setDefaultButton(ButtonFor(answers[DefaultButtonOf(style, count)]));
    // Escape, and closing the box, answer with the last button, or with the only one.
    const auto escape = count == 1 ? answers[0] : (count >= 2 ? answers[count - 1] : answers[0]);
    box.setEscapeButton(ButtonFor(escape));
    box.exec();
    // The clicked button is matched back to the answer it was added for. When the box closed
    // without a click, the escape answer is returned.
    for (int i = 0; i < count; ++i)
        if (box.clickedButton() == box.button(ButtonFor(answers[i]))) return answers[i];
    return escape;
}

std::optional<QString> QtDesktopService::InputBox(const QString& prompt, const QString& defaultText,
                                                  const QString& title) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancel gives no value, while an accepted empty text gives an empty string.
    if (!ok) return std::nullopt;
    return text;
}

void QtDesktopService::ProcessEvents() {
    QApplication::processEvents();
}

bool QtDesktopService::HasEventSources() {
    return AnyWindowOpen();
}

void QtDesktopService::Sleep(int milliseconds) {
    // Events keep running while the interpreter sleeps.
    QElapsedTimer clock;
    clock.start();
    // processEvents may return before the time is up, so the remaining time is recomputed each
    // round. A wait of 0 or less returns at once.
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                    int(milliseconds - clock.elapsed()));
}

bool AnyWindowOpen() {
    const auto widgets = QApplication::topLevelWidgets();
    for (const QWidget* w : widgets)
        if (w->isVisible()) return true;
    return false;
}

} // namespace kvs
